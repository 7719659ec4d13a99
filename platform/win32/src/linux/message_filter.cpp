/*
 * Decides whether a message's target window passes the filter; thread messages, whose target is
 * null, never match a specific window.
 */
#include "message_filter.h"

#include "window_tree.h"

namespace ywin32 {

bool MessageFilter::MatchesWindow(HWND target) const {
    if (window == nullptr) {
        return true;
    }
    if (window == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        return target == nullptr;
    }
    return target != nullptr && IsSelfOrDescendant(FindWindowLocked(target), window_object);
}

}  // namespace ywin32
