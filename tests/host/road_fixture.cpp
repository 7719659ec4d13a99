/*
 * Drives a control from the test thread by running each call to it on the host thread, then waits
 * with a time limit for what follows: a host callback, a line in the viewer's log, a file's
 * removal or a timer's tick. The timer helpers share a locked set of fired ids between the host
 * thread, which adds to it, and the waiting test thread. The remaining functions build text for
 * comparing and reporting logs.
 */
#include "road_fixture.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace host_test {

namespace {

std::mutex g_timersLock;
std::condition_variable g_timerFired;
// Keeping the ids, not just signalling, means a timer that fires before the test thread starts to
// wait is still noticed.
std::set<UINT_PTR> g_firedTimers;

void CALLBACK TimerFired(HWND, UINT, UINT_PTR id, DWORD) {
    // A system timer repeats until killed; this makes it fire once.
    KillTimer(nullptr, id);
    {
        const std::lock_guard<std::mutex> lock(g_timersLock);
        g_firedTimers.insert(id);
    }
    g_timerFired.notify_all();
}

}  // namespace

lmlib::QuarnManager* RoadTest::StartControl(void* cookie, const Params& params) {
    return m_host.Run([cookie, &params] {
        lmlib::QuarnManager* control = ctrlStarted(cookie, nullptr, false);
        for (const auto& [name, value] : params) {
            // A control that failed to start takes no parameters, and the null is returned to the
            // caller.
            if (control != nullptr) {
                control->SetStringParam(yu::Symbol(name), yu::Symbol(value));
            }
        }
        return control;
    });
}

HWND RoadTest::HandOver(lmlib::QuarnManager* control, HWND window) {
    if (window == nullptr) {
        window = CreateHostWindow(m_host);
    }
    m_host.Run([control, window] { control->OnWindowHandle(window, yu::Symbol("main")); });
    return window;
}

bool RoadTest::Stop(lmlib::QuarnManager* control) {
    return m_host.Run([control] { return ctrlStopped(control); });
}

bool RoadTest::LoadCompleted(void* cookie) {
    return HostCallbacks::WaitFor("LoadComplete " + CookieText(cookie), kPatience);
}

bool RoadTest::ViewerEnded(const support::ViewerLog& log) {
    return log
        .WaitForLine(
            [](const support::LogLine& line) { return line.kind == "exit" || line.kind == "end"; },
            kPatience)
        .has_value();
}

// A path that is already absent succeeds at once, since existence is tested before the deadline.
bool RoadTest::Disappears(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The timer has no window, so its callback runs only when the host thread dispatches messages:
// true means that thread was still serving them after the duration.
bool RoadTest::ServeFor(std::chrono::milliseconds duration) {
    const auto ms = static_cast<UINT>(duration.count());
    const UINT_PTR timer = m_host.Run([ms] { return SetTimer(nullptr, 0, ms, &TimerFired); });
    std::unique_lock<std::mutex> lock(g_timersLock);
    const bool fired = g_timerFired.wait_for(lock, duration + kPatience,
                                             [timer] { return g_firedTimers.count(timer) != 0; });
    g_firedTimers.erase(timer);
    return fired;
}

// Puts the cookie's text after the first word: with cookie text C, "Kind a b" becomes "Kind C a
// b", and "Kind" becomes "Kind C".
std::string HostLine(void* cookie, const std::string& kindAndValues) {
    const auto blank = kindAndValues.find(' ');
    if (blank == std::string::npos) {
        return kindAndValues + " " + CookieText(cookie);
    }
    return kindAndValues.substr(0, blank) + " " + CookieText(cookie) + kindAndValues.substr(blank);
}

std::string LogText(const support::ViewerLog& log) {
    std::string text = "viewer log:\n";
    for (const auto& line : log.Lines()) {
        text += line.text + "\n";
    }
    return text;
}

std::vector<std::string> CalledSelectors(const support::ViewerLog& log) {
    std::vector<std::string> selectors;
    for (const auto& call : log.Calls()) {
        selectors.push_back(call.object + " " + call.selector);
    }
    return selectors;
}

}  // namespace host_test
