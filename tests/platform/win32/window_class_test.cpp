// Window classes: registering twice, unregistering, and the layout window's class sequence.
#include <gtest/gtest.h>

#include "recording_window.h"

namespace ywin32_test {
namespace {

// Follows a window class through registration, refusal of a duplicate name, use by a window and
// removal. PaneClass fills the description that the registering tests pass to RegisterClassW, and
// LastError reads the thread's error after a call that is expected to fail; SetLastError comes
// before such a call so that an older error cannot pass for the new one. Classes belong to the
// whole process, so the two registering tests use different names and unregister them before they
// end.
DWORD LastError() {
    return GetLastError();
}

WNDCLASSW PaneClass(LPCWSTR name) {
    WNDCLASSW window_class{};
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    // The number is the value of IDC_ARROW, as the last test confirms by comparing the two
    // cursors.
    window_class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    // A system colour may stand in for a brush when passed as its index plus one, which keeps
    // colour index 0 apart from a null brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    window_class.lpszClassName = name;
    return window_class;
}

TEST(WindowClassTest, SecondRegistrationFailsUntilTheClassIsUnregistered) {
    const WNDCLASSW window_class = PaneClass(L"ywin32TestPane");
    const HINSTANCE instance = window_class.hInstance;
    const ATOM atom = RegisterClassW(&window_class);
    ASSERT_NE(atom, 0);

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(RegisterClassW(&window_class), 0);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    const WNDCLASSW other_case = PaneClass(L"YWIN32TESTPANE");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(RegisterClassW(&other_case), 0) << "class names ignore case";
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    // A window of the class, made by its atom, keeps the class registered.
    const HWND pane = CreateWindowExW(WS_EX_NOPARENTNOTIFY, MAKEINTRESOURCEW(atom), nullptr,
                                      WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(pane, nullptr);
    SetLastError(ERROR_SUCCESS);
    // The refused call leaves the class as it was, so the same call succeeds further down once the
    // window is gone.
    EXPECT_FALSE(UnregisterClassW(L"ywin32TestPane", instance));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    ASSERT_TRUE(DestroyWindow(pane));

    // The layout window's recovery: unregister, then register once more.
    EXPECT_TRUE(UnregisterClassW(L"ywin32TestPane", instance));
    // The description is unchanged, so success here shows that unregistering really freed the
    // name.
    EXPECT_NE(RegisterClassW(&window_class), 0);
    EXPECT_TRUE(UnregisterClassW(L"ywin32TestPane", instance));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(UnregisterClassW(L"ywin32TestPane", instance));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST(WindowClassTest, DefaultProcedureClassHostsPanesAndClosesOnRequest) {
    const WNDCLASSW window_class = PaneClass(L"ywin32TestDefaultPane");
    const ATOM atom = RegisterClassW(&window_class);
    ASSERT_NE(atom, 0);
    MessageLog log;
    WindowGuard parent(CreateRecordingWindow(log, WS_POPUP));
    const HWND pane = CreateWindowExW(WS_EX_NOPARENTNOTIFY, MAKEINTRESOURCEW(atom), nullptr,
                                      WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 50, 60,
                                      parent.get(), nullptr, window_class.hInstance, nullptr);
    ASSERT_NE(pane, nullptr);
    // The pane has WS_CHILD, so GetParent returns the window it sits in and not an owner.
    EXPECT_EQ(GetParent(pane), parent.get());

    // The class uses the default procedure directly, and that answers WM_CLOSE by destroying the
    // window. SendMessageA returns after this is done, so the pane can be checked at once.
    SendMessageA(pane, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(pane));
    // Works while the parent still exists, because the parent is of the recording class; a
    // surviving pane would make it fail with ERROR_CLASS_HAS_WINDOWS.
    EXPECT_TRUE(UnregisterClassW(L"ywin32TestDefaultPane", window_class.hInstance));
}

TEST(WindowClassTest, UnknownClassCreatesNothing) {
    EXPECT_EQ(CreateWindowExW(0, L"ywin32NoSuchClass", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr),
              nullptr);
}

TEST(WindowClassTest, ArrowCursorAndModuleHandleAreStable) {
    const HCURSOR arrow = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    EXPECT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    // A null name gives the handle of the running executable. PaneClass registers with it, and a
    // class is found again by name and instance together, so the value has to stay the same.
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
}

}  // namespace
}  // namespace ywin32_test
