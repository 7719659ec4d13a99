#include "command_table.h"

#include <gmock/gmock.h>

namespace host_test {

namespace {

// No case may send this selector itself: Effects would filter the call out, and the count of marks
// would no longer fit the log.
constexpr const char* kMarkSelector = "GetNumberOfSheets";

}  // namespace

lmlib::QuarnManager* CommandTest::Connect(void* cookie, const support::LaunchEnvironment& viewer) {
    HostCallbacks::Clear();
    m_marks = 0;
    lmlib::QuarnManager* control = StartControl(cookie);
    if (control == nullptr) {
        ADD_FAILURE() << "no control";
        return nullptr;
    }
    HandOver(control);
    if (!LoadCompleted(cookie)) {
        // The control is still returned after a failed load, so null means that none was started.
        ADD_FAILURE() << "no load complete\n" << LogText(viewer.Log());
    }
    return control;
}

// The two-way mark is answered after every call that the host sent before it, and the viewer's
// calls back made on its way meanwhile have reached the host.
std::size_t CommandTest::Mark(lmlib::QuarnManager* control, const support::ViewerLog& log) {
    m_host.Run([control] { return control->GetNumberOfSheets(); });
    ++m_marks;
    if (!log.WaitForCall(kMarkSelector, kPatience, m_marks)) {
        ADD_FAILURE() << "mark " << m_marks << " not in the log\n" << LogText(log);
        return 0;
    }
    const auto calls = log.Calls();
    int seen = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // The count goes up on matching calls alone, so with m_marks at 2 the index of the second
        // mark is returned.
        if (support::SelectorMatches(calls[i].selector, kMarkSelector) && ++seen == m_marks) {
            return i;
        }
    }
    return calls.size();
}

CommandEffects CommandTest::Effects(lmlib::QuarnManager* control, const support::ViewerLog& log,
                                    const FacadeCall& call) {
    const std::size_t begin = Mark(control, log) + 1;
    const std::size_t reportsBefore = HostCallbacks::Lines().size();
    CommandEffects effects;
    effects.result = m_host.Run([&call, control] { return call(*control); });
    // What the host sends while it takes the viewer's calls back during the first mark comes
    // before the second.
    Mark(control, log);
    const std::size_t end = Mark(control, log);
    SettleReports();
    const auto calls = log.Calls();
    for (std::size_t i = begin; i < end && i < calls.size(); ++i) {
        if (!support::SelectorMatches(calls[i].selector, kMarkSelector)) {
            effects.viewerCalls.push_back(support::CallText(calls[i]));
        }
    }
    const auto lines = HostCallbacks::Lines();
    effects.reports.assign(lines.begin() + static_cast<std::ptrdiff_t>(reportsBefore), lines.end());
    return effects;
}

// Reports held to a sequence's end reach the host one per turn of its queue, each turn posted
// behind the last: once a turn of the host thread brings no report, none is left to come.
void CommandTest::SettleReports() {
    std::size_t reports = HostCallbacks::Lines().size();
    for (;;) {
        m_host.Run([] {});
        const std::size_t now = HostCallbacks::Lines().size();
        if (now == reports) {
            return;
        }
        reports = now;
    }
}

void CommandTest::ExpectCommands(lmlib::QuarnManager* control, const support::ViewerLog& log,
                                 const std::vector<CommandCase>& cases) {
    for (const CommandCase& command : cases) {
        SCOPED_TRACE(command.name);
        const CommandEffects effects = Effects(control, log, command.call);
        EXPECT_THAT(effects.viewerCalls, ::testing::ElementsAreArray(command.viewerCalls));
        EXPECT_EQ(effects.result, command.result);
        EXPECT_THAT(effects.reports, ::testing::ElementsAreArray(command.reports));
    }
}

void CommandTest::Finish(lmlib::QuarnManager* control, const support::ViewerLog& log) {
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(log)) << LogText(log);
}

std::vector<std::string> Followed(std::vector<std::string> calls, const std::string& last) {
    // The list is taken by value, so a shared prefix can be used again for other cases.
    calls.push_back(last);
    return calls;
}

std::string Report(const std::string& kind, void* cookie, const std::string& values) {
    // Empty values add no trailing space, which an exact comparison would notice.
    return kind + " " + CookieText(cookie) + (values.empty() ? "" : " " + values);
}

}  // namespace host_test
