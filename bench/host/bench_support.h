#pragma once

// What the host benchmarks share: their clock and patience, the recording host and its thread,
// a loaded control, and the figures they report.

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/facade/quarn_manager.h"
#include "host_callbacks.h"
#include "host_window.h"
#include "quarnif.h"
#include "support/launch_environment.h"
#include "support/loop_thread.h"
#include "yp/environment.h"

namespace host_bench {

using Clock = std::chrono::steady_clock;
using host_test::HostCallbacks;
using support::LoopThread;

// Long enough for a viewer to start.
constexpr std::chrono::milliseconds kPatience{30000};

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The time per call of a batch of calls, in the unit the caller names (std::micro, std::nano).
template <class Unit, class Call>
double PerCall(int calls, Call call) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        call();
    }
    return std::chrono::duration<double, Unit>(Clock::now() - start).count() / calls;
}

// A control of the thread, loaded by a viewer that plays the scenario and writes no call log;
// stopped, and its window destroyed, when destroyed.
class LoadedControl {
  public:
    LoadedControl(LoopThread& thread, const std::string& scenario)
        : m_environment(scenario), m_thread(thread) {
        yp::Environment::Unset("QUARN_VIEWER_LOG");
        HostCallbacks::Install();
        HostCallbacks::Clear();
        m_control = thread.Run([] { return ctrlStarted(Cookie(), nullptr, false); });
        m_window = host_test::CreateHostWindow(thread);
        thread.Run([this] { m_control->OnWindowHandle(m_window, yu::Symbol("main")); });
        if (!HostCallbacks::WaitFor("LoadComplete " + host_test::CookieText(Cookie()), kPatience)) {
            throw std::runtime_error("no load-complete callback");
        }
    }
    ~LoadedControl() {
        m_thread.Run([this] { return ctrlStopped(m_control); });
        m_thread.Run([this] { return DestroyWindow(m_window); });
    }
    LoadedControl(const LoadedControl&) = delete;
    LoadedControl& operator=(const LoadedControl&) = delete;

    lmlib::QuarnManager& operator*() const { return *m_control; }
    lmlib::QuarnManager* operator->() const { return m_control; }
    // The handle the flat functions take.
    ctrlHandle Handle() const { return m_control; }

  private:
    static void* Cookie() { return reinterpret_cast<void*>(0xbe7c); }

    support::LaunchEnvironment m_environment;
    LoopThread& m_thread;
    lmlib::QuarnManager* m_control = nullptr;
    HWND m_window = nullptr;
};

// The entries of a folder whose names begin with prefix.
inline int Entries(const std::string& folder, const std::string& prefix = "") {
    int count = 0;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name.rfind(prefix, 0) == 0) {
                ++count;
            }
        }
        closedir(directory);
    }
    return count;
}

// The resident memory in kB, from /proc; -1 when it cannot be read.
inline long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

}  // namespace host_bench
