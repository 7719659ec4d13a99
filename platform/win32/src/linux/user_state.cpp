/*
 * Builds the process-wide state on first use, with two parentless windows, the desktop and the
 * message-only root, already in its window table.
 */
#include "user_state.h"

namespace ywin32 {
namespace {

Window* AddRootWindow(UserState& state, DWORD style) {
    auto window = std::make_unique<Window>();
    const ULONG_PTR value = state.handles.Allocate();
    window->handle = reinterpret_cast<HWND>(value);
    window->style = style;
    Window* raw = window.get();
    state.windows.emplace(value, std::move(window));
    return raw;
}

UserState* MakeState() {
    auto* state = new UserState;
    state->desktop =
        AddRootWindow(*state, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // Without WS_VISIBLE, so the walk up the parents in IsWindowVisible ends in FALSE for windows
    // below this root.
    state->message_root = AddRootWindow(*state, WS_POPUP | WS_CLIPSIBLINGS);
    return state;
}

}  // namespace

UserState& UserState::Get() {
    // Never destroyed: threads may still retire their queues while the process exits.
    static UserState* const state = MakeState();
    return *state;
}

}  // namespace ywin32
