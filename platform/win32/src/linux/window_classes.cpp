// RegisterClassW, UnregisterClassW and LoadCursorA. Class names compare without regard to case;
// a name keeps its atom for the life of the process.
#include "window_classes.h"

#include <algorithm>
#include <cwctype>

#include "process_identity.h"

namespace ywin32 {
namespace {

// Folds one wchar_t at a time with towlower, so the result follows the current C locale.
std::wstring Folded(LPCWSTR name) {
    std::wstring folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return folded;
}

// A null instance stands for the executable's module. Registration, lookup and removal all go
// through this, so they agree on the owner of a class.
HINSTANCE EffectiveInstance(HINSTANCE instance) {
    return instance != nullptr ? instance : ExecutableModule();
}

// The atom test must come first: an atom is a small integer in a pointer's clothes, and Folded
// would read it as the address of a text.
bool NameMatches(const WindowClass& window_class, LPCWSTR name) {
    if (IS_INTRESOURCE(name)) {
        return window_class.atom == LOWORD(reinterpret_cast<ULONG_PTR>(name));
    }
    return Folded(name) == Folded(window_class.name.c_str());
}

bool IsGlobal(const WindowClass& window_class) {
    return (window_class.style & CS_GLOBALCLASS) != 0;
}

// Gives a known name its old atom, else the next free one. Atoms run from 0xC000 to 0xFFFF, 16384
// names in all; after the last, next_atom becomes 0 and new names get 0, while known names still
// resolve.
ATOM AtomFor(UserState& state, const std::wstring& folded_name) {
    const auto it = state.atoms.find(folded_name);
    if (it != state.atoms.end()) {
        return it->second;
    }
    if (state.next_atom == 0) {
        return 0;
    }
    const ATOM atom = state.next_atom;
    state.next_atom = atom == 0xFFFF ? 0 : static_cast<ATOM>(atom + 1);
    state.atoms.emplace(folded_name, atom);
    return atom;
}

std::shared_ptr<WindowClass> FindExactLocked(LPCWSTR name, HINSTANCE instance) {
    for (const std::shared_ptr<WindowClass>& window_class : UserState::Get().classes) {
        if (window_class->instance == instance && NameMatches(*window_class, name)) {
            return window_class;
        }
    }
    return nullptr;
}

}  // namespace

// Two passes, so that the module's own class wins even over a global one registered earlier.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE instance) {
    if (std::shared_ptr<WindowClass> local = FindExactLocked(name, EffectiveInstance(instance))) {
        return local;
    }
    for (const std::shared_ptr<WindowClass>& window_class : UserState::Get().classes) {
        if (IsGlobal(*window_class) && NameMatches(*window_class, name)) {
            return window_class;
        }
    }
    return nullptr;
}

}  // namespace ywin32

extern "C" {

ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass) {
    using namespace ywin32;
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const HINSTANCE instance = EffectiveInstance(windowClass->hInstance);
    UserLock lock = LockUser();
    UserState& state = UserState::Get();
    const LPCWSTR name = windowClass->lpszClassName;
    // Within one module a name may be registered once. Across modules it clashes only if the old
    // or the new class is global: two modules may each have a local "Edit", but neither can add a
    // global one after that.
    const bool clash = std::any_of(state.classes.begin(), state.classes.end(), [&](const auto& c) {
        return NameMatches(*c, name) && (c->instance == instance || IsGlobal(*c) ||
                                         (windowClass->style & CS_GLOBALCLASS) != 0);
    });
    if (clash) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // Taken only after the clash test, so a refused registration uses up no atom.
    const ATOM atom = AtomFor(state, Folded(name));
    if (atom == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto registered = std::make_shared<WindowClass>();
    registered->name = name;
    registered->atom = atom;
    registered->instance = instance;
    registered->style = windowClass->style;
    registered->proc = windowClass->lpfnWndProc;
    state.classes.push_back(std::move(registered));
    return atom;
}

// Looks only among the classes of the given module: a global class can be removed only through the
// instance that registered it.
BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    using namespace ywin32;
    if (className == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    UserLock lock = LockUser();
    const std::shared_ptr<WindowClass> found =
        FindExactLocked(className, EffectiveInstance(instance));
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The count is raised in AddWindowLocked for each window created from the class.
    if (found->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::vector<std::shared_ptr<WindowClass>>& classes = UserState::Get().classes;
    // The find cannot miss, because the lock has been held since the class was taken from this
    // same list.
    classes.erase(std::find(classes.begin(), classes.end(), found));
    return TRUE;
}

// Knows one cursor, the predefined arrow. Its handle is allocated on the first call and kept in
// the state, so later calls return the same value and use no further slot.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    using namespace ywin32;
    if (instance != nullptr || cursorName != IDC_ARROW) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    UserLock lock = LockUser();
    UserState& state = UserState::Get();
    if (state.arrow_cursor == nullptr) {
        state.arrow_cursor = reinterpret_cast<HCURSOR>(state.handles.Allocate());
    }
    return state.arrow_cursor;
}
}
