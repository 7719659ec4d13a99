#pragma once

// What the generated functions of the 2D group call: one template per shape, as for the other
// flat functions. Each finds the live control behind the host's handle, calls one operation of
// its 2D engine manager while the control still has its plug-in manager, and passes the C
// values in and the out-values back by the group's rules. A failure inside the operation fires
// the facade's guard, which shuts the plug-in manager down.

#include <tuple>

#include "host/api/flat_call.h"
#include "host/facade/exception_guard.h"
#include "session/zd_plugin_manager.h"
#include "yp/tracer.h"

namespace capi {

// The group's out-values as the host passes them; without storage behind one the call is not
// made.
// An out-text: the host's copy is written only on a true result.
struct OutText {
    char** text;
};
// A flag: written as the viewer's reply gives it, also on a false result; a flag that keeps its
// truth keeps the host's value.
struct OutFlag {
    ctrlBool* value;
};
// A number: the manager writes a long only on a true result, any other as the reply gives it.
template <class Number>
struct OutValue {
    Number* value;
};

inline bool Usable(OutText out) {
    return out.text != nullptr;
}
inline bool Usable(OutFlag out) {
    return out.value != nullptr;
}
template <class Number>
bool Usable(OutValue<Number> out) {
    return out.value != nullptr;
}

// One value for the duration of a call: what the operation takes, and what reaches the host
// afterwards.
template <class Value>
class Held {
  public:
    explicit Held(Value value) : m_value(value) {}
    decltype(auto) Pass() { return Convert(m_value); }
    void Deliver(bool) {}

  private:
    Value m_value;
};

template <class Number>
class Held<OutValue<Number>> {
  public:
    explicit Held(OutValue<Number> out) : m_out(out.value) {}
    Number& Pass() { return *m_out; }
    void Deliver(bool) {}

  private:
    Number* m_out;
};

template <>
class Held<OutText> {
  public:
    explicit Held(OutText out) : m_out(out.text) {}
    yu::Symbol& Pass() { return m_text; }
    void Deliver(bool result) {
        if (result) {
            *m_out = CopyText(m_text);
        }
    }

  private:
    char** m_out;
    yu::Symbol m_text;
};

template <>
class Held<OutFlag> {
  public:
    explicit Held(OutFlag out) : m_out(out.value), m_flag(*out.value != 0) {}
    bool& Pass() { return m_flag; }
    void Deliver(bool) {
        if (m_flag != (*m_out != 0)) {
            *m_out = m_flag ? 1 : 0;
        }
    }

  private:
    ctrlBool* m_out;
    bool m_flag;
};

// The control's 2D manager while the control can use it: null without one, and once its
// plug-in manager is gone.
yu::SmartPtr<lmplugin::ZdPluginManager> ZdManagerOf(
    const yu::SmartPtr<lmlib::QuarnManager>& control);

// The group's tracer: "quarnif" / "ZdPlugin".
const yp::LMTracer& ZdTracer();

// Runs call inside the facade's exception guard with the group's tracer: a failure traces,
// shuts the control's plug-in manager down and drops it, so that every later function of the
// group and every command of the control gives its default. False when it failed or the
// plug-in manager was gone.
template <class Call>
bool ZdGuarded(lmlib::QuarnManager& control, Call&& call) {
    return host::RunGuarded(control.GetLmPluginManager(), ZdTracer(), false,
                            [&call](lmplugin::LmPluginManager&) {
                                call();
                                return true;
                            });
}

// An operation's result as a C value, its out-values delivered; absent for a null or unknown
// handle, a control without its managers, a missing out-pointer or a failure.
template <class Result, class Method, class... Values>
Result ZdForward(ctrlHandle handle, Result absent, Method method, Values... values) {
    const auto control = LiveControl(handle);
    const auto manager = ZdManagerOf(control);
    if (!manager || !(Usable(values) && ...)) {
        return absent;
    }
    std::tuple<Held<Values>...> held{Held<Values>(values)...};
    bool result = false;
    const bool completed = ZdGuarded(*control, [&] {
        result = std::apply([&](auto&... each) { return (manager.get()->*method)(each.Pass()...); },
                            held);
    });
    if (!completed) {
        return absent;
    }
    std::apply([result](auto&... each) { (each.Deliver(result), ...); }, held);
    return static_cast<Result>(result);
}

// An operation without a result.
template <class Method, class... Values>
void ZdCall(ctrlHandle handle, Method method, Values... values) {
    const auto control = LiveControl(handle);
    const auto manager = ZdManagerOf(control);
    if (manager) {
        ZdGuarded(*control, [&] { (manager.get()->*method)(Convert(values)...); });
    }
}

}  // namespace capi
