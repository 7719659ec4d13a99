#pragma once

#include "session/plugin_actions.h"
#include "session/servants/report_owner.h"

namespace lmplugin {

// Reports a listing to its owner: the begin, one report per item, then the end. The end is
// reported also when an item fails, before the failure passes on, so that a host never waits for
// the end of a listing that was begun.
template <class Items, class ReportItem>
void ReportListing(const session::ReportOwner& owner, void (LmPluginActions::*begin)(),
                   const Items& items, ReportItem reportItem, void (LmPluginActions::*end)()) {
    const auto report = [&owner](void (LmPluginActions::*operation)()) {
        if (LmPluginActions* const receiver = owner.Get()) {
            (receiver->*operation)();
        }
    };
    report(begin);
    try {
        for (const auto& item : items) {
            reportItem(item);
        }
    } catch (...) {
        report(end);
        throw;
    }
    report(end);
}

}  // namespace lmplugin
