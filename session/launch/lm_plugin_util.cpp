/*
 * Starts the viewer as a separate process, follows it to its end, and composes the URL that names
 * a model. The constructor looks up the bin folder and executable extension once; StartViewer
 * joins them with the host's values into a path and arguments, admits the coming process to the
 * exchange and only then runs it. The one process object answers every later question about the
 * viewer. The temporary folder is made at the first start and shared by later ones until EndViewer
 * hands it over for removal. Building a URL uses none of this state.
 */
#include "session/launch/lm_plugin_util.h"

#include <vector>

#include "session/launch/viewer_command_line.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yp/lm_info.h"
#include "yp/tracer.h"
#include "yu/file_spec.h"
#include "yu/file_system.h"

namespace {

const yp::LMTracer kTracer("lmplugin", "LmPluginUtil");

constexpr char kNoInstallation[] = "Couldn't find quarn home in the environment or the registry.";

// A ";"-separated list: each piece before a ";" counts, empty ones too; the text after the last
// ";" counts when it is not empty; a text without ";" is an empty list.
std::vector<std::string> SplitParameterList(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
        pieces.push_back(text.substr(start, end - start));
    }
    // For "a;;b" the loop yields "a" and "" and leaves start at 3, so "b" is added here; for
    // "a;b;" start equals the size, 4, and nothing is added.
    if (!pieces.empty() && start < text.size()) {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

// The parameter is unsigned so that bytes from 0x80 up do not compare as negative and fall below
// 0x20; they pass unescaped, as a space does. "%" is in the set so that a literal "%26" in a value
// is not read back as "&".
bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '&' || c == '=' || c == '?' || c == '#' || c == '%';
}

// Appends text with the characters that would end or add a query part written as "%XX".
void AppendEscaped(std::string& url, const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsEscape(byte)) {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xF];
        } else {
            url += c;
        }
    }
}

}  // namespace

// A failed lookup is only traced: StartViewer can still run an absolute executable name without a
// bin folder.
LmPluginUtil::LmPluginUtil() {
    if (!yp::LmInfo::GetBinPath(m_binPath, "Tavrin Client", "QUARN_INSTALLATION")) {
        kTracer(yp::TraceType::Error) << kNoInstallation;
    }
    yp::LmInfo::GetExeExtension(m_exeExtension);
}

LmPluginUtil::~LmPluginUtil() {
    EndViewer(kViewerEndMs);
}

// The folder goes after the viewers, which may hold files of it open until they end.
void LmPluginUtil::EndViewer(int withinMs) {
    std::vector<std::string> folder;
    if (!m_tempDir.empty()) {
        folder.push_back(m_tempDir);
        // Cleared so that a later start makes a new folder instead of using one due for removal.
        m_tempDir.clear();
    }
    m_process.LetGo(withinMs, std::move(folder));
}

bool LmPluginUtil::StartViewer(bool thumbnail, bool batchPrint, const yu::Symbol& hostType,
                               const yu::Symbol& edition, const yu::Symbol& port,
                               const yu::Symbol& windowId, const yu::Symbol& /*unused*/,
                               const yu::Symbol& executableName) {
    if (m_tempDir.empty()) {
        m_tempDir = yu::FileSystem::MkTempDir("Orvek");
    }
    if (m_binPath.empty() && !yu::FileSpec::IsAbsolute(executableName)) {
        kTracer(yp::TraceType::Error) << kNoInstallation;
        return false;
    }
    const std::string executable =
        lmplugin::ViewerExecutablePath(m_binPath, m_exeExtension, executableName);
    lmplugin::ViewerLaunch launch;
    launch.windowId = windowId;
    launch.thumbnail = thumbnail;
    launch.batchPrint = batchPrint;
    launch.hostType = AcceptedSwitchValue("hosttype", hostType);
    launch.edition = AcceptedSwitchValue("edition", edition);
    launch.tempDir = m_tempDir;
    launch.port = port;
    // The port is checked first, so that no process is admitted for a launch that cannot go ahead.
    if (port.empty() || !AdmitViewer()) {
        return false;
    }
    m_process.Run(executable, lmplugin::ViewerArguments(launch), nullptr, false, false, true);
    // A process id of 0 marks a failed start; the temporary folder is then kept for the next
    // attempt or EndViewer.
    if (m_process.GetProcId() != 0) {
        return true;
    }
    kTracer(yp::TraceType::Error) << "Couldn't spawn process: \"" << executable << "\".";
    return false;
}

std::uint32_t LmPluginUtil::GetProcessId() const {
    return m_process.GetProcId();
}

bool LmPluginUtil::ViewerEnded() {
    // The zero wait makes this a poll that returns at once.
    return m_process.GetProcId() != 0 && m_process.WaitForExit(0);
}

bool LmPluginUtil::BuildLocationUrl(const std::string& names, const std::string& values,
                                    const std::string& connectionId, std::string& url) const {
    const std::vector<std::string> nameList = SplitParameterList(names);
    const std::vector<std::string> valueList = SplitParameterList(values);
    if (nameList.size() != valueList.size()) {
        return false;
    }
    int serverIndex = -1;
    int pathIndex = -1;
    for (std::size_t i = 0; i < nameList.size(); ++i) {
        kTracer("Compare param %s\n", nameList[i].c_str());
        // The search runs on after a match, so the last of repeated names counts. This index only
        // proves that the name is present; its value enters the URL as an ordinary pair.
        if (nameList[i] == "serverURL") {
            serverIndex = static_cast<int>(i);
        }
        if (nameList[i] == "pathToModel") {
            pathIndex = static_cast<int>(i);
        }
    }
    kTracer("pathToModelIndex = %d\n", pathIndex);
    if (serverIndex < 0) {
        return false;
    }
    std::string built = "__lmbnfs://";
    if (pathIndex >= 0) {
        AppendEscaped(built, valueList[pathIndex]);
    }
    for (std::size_t i = 0; i < nameList.size(); ++i) {
        built += i == 0 ? '?' : '&';
        AppendEscaped(built, nameList[i]);
        built += '=';
        AppendEscaped(built, valueList[i]);
    }
    // "&" is right here because the serverURL check guarantees at least one pair, and so a "?",
    // before it.
    built += "&LMQConnectionID=";
    AppendEscaped(built, connectionId);
    url = std::move(built);
    return true;
}

yu::Symbol LmPluginUtil::GetVersion() const {
    std::string version;
    if (yp::LmInfo::GetVersion(version, "") && !version.empty()) {
        return yu::Symbol(version);
    }
    return yu::Symbol::EMPTY;
}

// The viewer may connect to the main exchange only with its secret, handed over in the
// environment of the process about to start.
bool LmPluginUtil::AdmitViewer() {
    try {
        yom::Exchange::AdmitChild(m_process);
        return true;
    } catch (const yom::Error& error) {
        kTracer(yp::TraceType::Error) << "Couldn't admit the viewer: " << error.what();
        return false;
    }
}

// A refused value becomes empty, which drops its switch, so the viewer still starts without it.
std::string LmPluginUtil::AcceptedSwitchValue(const char* what, const yu::Symbol& value) const {
    if (lmplugin::IsSafeSwitchValue(value)) {
        return value;
    }
    kTracer(yp::TraceType::Error) << "Leaving out the " << what
                                  << " value: it begins with \"-\" or holds a double quote or NUL.";
    return std::string();
}
