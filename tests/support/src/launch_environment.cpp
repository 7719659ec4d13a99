/*
 * Points the launch variables at this object's files and puts the old values back on destruction.
 * Set records each old value before changing it, and an empty string stands for an unset variable
 * both ways.
 */
#include "support/launch_environment.h"

#include "yp/environment.h"

namespace support {

LaunchEnvironment::LaunchEnvironment(const std::string& scenario)
    : m_logFile("quarnlog", "log"), m_log(m_logFile.Path()) {
    Set("QUARN_INSTALLATION", InstallationFolder());
    Set("QUARN_VIEWER_LOG", m_logFile.Path());
    if (scenario.empty()) {
        Set("QUARN_VIEWER_SCENARIO", "");
    } else {
        m_scenarioFile = std::make_unique<TemporaryFile>("quarnscenario", "txt", scenario);
        Set("QUARN_VIEWER_SCENARIO", m_scenarioFile->Path());
    }
}

LaunchEnvironment::~LaunchEnvironment() {
    // Runs before the members are destroyed, so the variables stop naming the log and scenario
    // files before those are removed.
    for (const Saved& saved : m_saved) {
        if (saved.value.empty()) {
            yp::Environment::Unset(saved.name);
        } else {
            yp::Environment::Set(saved.name, saved.value);
        }
    }
}

void LaunchEnvironment::Set(const char* name, const std::string& value) {
    m_saved.push_back({name, yp::Environment::Get(name)});
    if (value.empty()) {
        yp::Environment::Unset(name);
    } else {
        yp::Environment::Set(name, value);
    }
}

}  // namespace support
