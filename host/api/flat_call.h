#pragma once

// What the generated flat C functions call: one template per shape of function. Each finds the
// live control behind the host's handle and holds it for the call, turns the C values into the
// facade's, calls one facade method and turns its result back into a C value.

#include <vector>

#include "host/facade/quarn_manager.h"
#include "quarnif.h"
#include "win32/windows_api.h"
#include "yu/smart_ptr.h"
#include "yu/symbol.h"

namespace capi {

// The control behind the handle, held for the duration of a call (a host callback inside the
// call may stop it); null for a handle that ctrlStarted did not give or that is stopped.
yu::SmartPtr<lmlib::QuarnManager> LiveControl(ctrlHandle handle);

// A heap copy of the text for the host, which releases it with ctrlFreeString; null when no
// memory is left.
char* CopyText(const yu::Symbol& text);

// C values as the host passes them; each becomes the facade's value when the call is made.
struct Text {
    const char* text;
};
// A text without which the call is not made.
struct RequiredText {
    const char* text;
};
struct Texts {
    const char* const* items;
    int count;
};
struct Flag {
    ctrlBool value;
};
// An out-value: without storage behind it the call is not made.
struct Out {
    double* value;
};
struct Status {
    const short* value;
};
struct Window {
    void* window;
};

// A null text is the empty text.
yu::Symbol Convert(Text text);
yu::Symbol Convert(RequiredText text);
// A null array or a count of 0 or less is the empty list, a null element the empty text.
std::vector<yu::Symbol> Convert(Texts texts);
inline bool Convert(Flag flag) {
    return flag.value != 0;
}
inline double& Convert(Out out) {
    return *out.value;
}
// A missing status reads as -1.
inline short Convert(Status status) {
    return status.value != nullptr ? *status.value : short{-1};
}
inline HWND Convert(Window window) {
    return static_cast<HWND>(window.window);
}
template <class Value>
Value Convert(Value value) {
    return value;
}

// Whether the call can be made with the value.
inline bool Usable(RequiredText text) {
    return text.text != nullptr;
}
inline bool Usable(Out out) {
    return out.value != nullptr;
}
template <class Value>
bool Usable(const Value&) {
    return true;
}

// The element at index of an array with at least index + 1 elements, as a text.
inline Text ElementAt(const char* const* items, int index) {
    return Text{items != nullptr ? items[index] : nullptr};
}

// A method without a result.
template <class Method, class... Values>
void Call(ctrlHandle handle, Method method, Values... values) {
    const auto control = LiveControl(handle);
    if (control && (Usable(values) && ...)) {
        (control.get()->*method)(Convert(values)...);
    }
}

// A method's result as a C value; absent for a null or unknown handle, or an unusable value.
template <class Result, class Method, class... Values>
Result Forward(ctrlHandle handle, Result absent, Method method, Values... values) {
    const auto control = LiveControl(handle);
    if (!control || !(Usable(values) && ...)) {
        return absent;
    }
    return static_cast<Result>((control.get()->*method)(Convert(values)...));
}

// A text result as the host's copy; null for a null or unknown handle.
template <class Method, class... Values>
char* ForwardText(ctrlHandle handle, Method method, Values... values) {
    const auto control = LiveControl(handle);
    if (!control) {
        return nullptr;
    }
    return CopyText((control.get()->*method)(Convert(values)...));
}

// A text result as the host's copy, or null when it is empty.
template <class Method, class... Values>
char* ForwardTextOrNull(ctrlHandle handle, Method method, Values... values) {
    const auto control = LiveControl(handle);
    if (!control) {
        return nullptr;
    }
    const yu::Symbol text = (control.get()->*method)(Convert(values)...);
    return text.length() != 0 ? CopyText(text) : nullptr;
}

// A method whose function gives the same result whenever it has called it.
template <class Method, class... Values>
ctrlBool Notify(ctrlHandle handle, ctrlBool absent, ctrlBool called, Method method,
                Values... values) {
    const auto control = LiveControl(handle);
    if (!control || !(Usable(values) && ...)) {
        return absent;
    }
    (control.get()->*method)(Convert(values)...);
    return called;
}

// The method once for each index below count, with the arrays' texts at that index.
template <class Method, class... Arrays>
void ForEach(ctrlHandle handle, Method method, int count, Arrays... arrays) {
    const auto control = LiveControl(handle);
    for (int index = 0; control && index < count; ++index) {
        (control.get()->*method)(Convert(ElementAt(arrays, index))...);
    }
}

}  // namespace capi
