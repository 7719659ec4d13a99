/*
 * Puts a test in the place of the host program. Starting a control, handing it a window and
 * stopping it go through m_host.Run, so these calls on the control are made on the fixture's host
 * thread, while LoadCompleted and ViewerEnded wait on the calling thread for at most kPatience. A
 * test starts a control, hands over a window, waits for the load and then stops. The free
 * functions turn cookies and viewer logs into text for comparisons and failure messages.
 */
#include "road_fixture.h"

namespace host_test {

lmlib::QuarnManager* RoadTest::StartControl(void* cookie, const Params& params) {
    // Capturing params by reference holds because Run hands back the lambda's result, so the
    // lambda has finished before params can go away.
    return m_host.Run([cookie, &params] {
        lmlib::QuarnManager* control = ctrlStarted(cookie, nullptr, false);
        for (const auto& [name, value] : params) {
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

std::string HostLine(void* cookie, const std::string& kindAndValues) {
    const auto blank = kindAndValues.find(' ');
    if (blank == std::string::npos) {
        return kindAndValues + " " + CookieText(cookie);
    }
    // The tail from substr(blank) still begins with its blank, so none is added after the cookie.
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
