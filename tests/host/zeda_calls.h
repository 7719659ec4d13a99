#pragma once

// Calls of the 2D engine manager's operations and of the 2D group's C functions, made from
// their signatures alone: every in-value is made from its parameter's place (from 1) and every
// out-value starts unset, so that a test row needs no more than the operation or function it
// names. What a call gave comes back as the texts the viewer's log and scenario use.

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/facade/quarn_manager.h"
#include "quarnif.h"
#include "session/zd_plugin_manager.h"

namespace host_test {

using ZdManager = lmplugin::ZdPluginManager;

inline std::string Real(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The values of one type: an in-value and an answered out-value made from a place, the value an
// out-value starts with, and the value's text.
template <class T>
struct Kind;

template <>
struct Kind<yu::Symbol> {
    static yu::Symbol In(int place) { return yu::Symbol("t" + std::to_string(place)); }
    static yu::Symbol Answer(int place) { return yu::Symbol("o" + std::to_string(place)); }
    static yu::Symbol Unset() { return yu::Symbol("unset"); }
    static std::string Text(const yu::Symbol& value) { return "\"" + value.str() + "\""; }
};

template <>
struct Kind<long> {
    static long In(int place) { return 100 + place; }
    static long Answer(int place) { return 200 + place; }
    static long Unset() { return -5; }
    static std::string Text(long value) { return std::to_string(value); }
};

template <>
struct Kind<short> {
    static short In(int place) { return static_cast<short>(10 + place); }
    static short Answer(int place) { return static_cast<short>(20 + place); }
    static short Unset() { return -6; }
    static std::string Text(short value) { return std::to_string(value); }
};

// Neighbouring flags differ, so that two flags passed in the wrong order show.
template <>
struct Kind<bool> {
    static bool In(int place) { return place % 2 == 1; }
    static bool Answer(int) { return true; }
    static bool Unset() { return false; }
    static std::string Text(bool value) { return value ? "true" : "false"; }
};

template <>
struct Kind<float> {
    static float In(int place) { return static_cast<float>(place) + 0.5f; }
    static float Answer(int place) { return static_cast<float>(place) + 0.75f; }
    static float Unset() { return -1.5f; }
    static std::string Text(float value) { return Real(value); }
};

template <>
struct Kind<double> {
    static double In(int place) { return place + 0.25; }
    static double Answer(int place) { return place + 0.125; }
    static double Unset() { return -2.5; }
    static std::string Text(double value) { return Real(value); }
};

// What one call gave: its result ("none" without one) and its out-values.
struct Outcome {
    std::string result;
    std::vector<std::string> outs;
};

// The kinds of out-value that the rules tell apart.
enum class OutKind { Text, Integer, Other };

// A call of an operation or function on a control's handle; null out-pointers instead of the
// out-values' storage when asked.
using Call = std::function<Outcome(lmlib::QuarnManager* handle, bool nullOuts)>;

// An operation or function with the values of its parameters.
struct Operation {
    Call call;
    bool oneWay = false;
    bool hasOuts = false;
    std::vector<std::string> sent;      // the in-values, in order
    std::vector<std::string> answered;  // the out-values that the viewer answers
    std::vector<std::string> unset;     // the out-values before the call
    std::vector<OutKind> kinds;         // the kind of each out-value
};

// A function that no row calls.
inline const Operation kNoFunction;

template <class Param>
using Value = std::remove_cv_t<std::remove_reference_t<Param>>;

template <class Param>
constexpr bool kIsOut =
    std::is_lvalue_reference_v<Param> && !std::is_const_v<std::remove_reference_t<Param>>;

template <class T>
constexpr OutKind kOutKind = std::is_same_v<T, yu::Symbol> ? OutKind::Text
                             : std::is_same_v<T, long>     ? OutKind::Integer
                                                           : OutKind::Other;

template <class Param>
Value<Param> Initial(int place) {
    return kIsOut<Param> ? Kind<Value<Param>>::Unset() : Kind<Value<Param>>::In(place);
}

template <class Param>
void Note(Operation& operation, int place) {
    using K = Kind<Value<Param>>;
    if (kIsOut<Param>) {
        operation.answered.push_back(K::Text(K::Answer(place)));
        operation.unset.push_back(K::Text(K::Unset()));
        operation.kinds.push_back(kOutKind<Value<Param>>);
        operation.hasOuts = true;
    } else {
        operation.sent.push_back(K::Text(K::In(place)));
    }
}

template <class Param>
void Record(Outcome& outcome, const Value<Param>& value) {
    if (kIsOut<Param>) {
        outcome.outs.push_back(Kind<Value<Param>>::Text(value));
    }
}

template <class Result, class... Params, std::size_t... Place>
Operation DescribeOperation(Result (ZdManager::*method)(Params...), std::index_sequence<Place...>) {
    Operation operation;
    operation.oneWay = std::is_void_v<Result>;
    (Note<Params>(operation, static_cast<int>(Place) + 1), ...);
    operation.call = [method](lmlib::QuarnManager* control, bool) {
        ZdManager& manager = *control->GetZdPluginManager();
        std::tuple<Value<Params>...> values{Initial<Params>(static_cast<int>(Place) + 1)...};
        Outcome outcome{"none", {}};
        if constexpr (std::is_void_v<Result>) {
            (manager.*method)(std::get<Place>(values)...);
        } else {
            outcome.result = (manager.*method)(std::get<Place>(values)...) ? "true" : "false";
        }
        (Record<Params>(outcome, std::get<Place>(values)), ...);
        return outcome;
    };
    return operation;
}

// An operation of the control's 2D manager.
template <class Result, class... Params>
Operation Op(Result (ZdManager::*method)(Params...)) {
    return DescribeOperation(method, std::index_sequence_for<Params...>());
}

// The value type whose Kind a C type takes.
template <class T>
using KindOf = std::conditional_t<std::is_same_v<T, ctrlBool>, bool, T>;

// One C argument: a number or flag by value, made from its place.
template <class Param>
class Argument {
  public:
    explicit Argument(int place) : m_value(static_cast<Param>(Kind<KindOf<Param>>::In(place))) {}
    Param Pass(bool) const { return m_value; }
    void Show(Outcome&) {}

  private:
    Param m_value;
};

template <>
class Argument<const char*> {
  public:
    explicit Argument(int place) : m_text(Kind<yu::Symbol>::In(place).str()) {}
    const char* Pass(bool) const { return m_text.c_str(); }
    void Show(Outcome&) {}

  private:
    std::string m_text;
};

// An out-value of a number or flag, starting unset.
template <class Number>
class Argument<Number*> {
  public:
    explicit Argument(int) : m_value(static_cast<Number>(Kind<KindOf<Number>>::Unset())) {}
    Number* Pass(bool nullOuts) { return nullOuts ? nullptr : &m_value; }
    void Show(Outcome& outcome) {
        outcome.outs.push_back(Kind<KindOf<Number>>::Text(static_cast<KindOf<Number>>(m_value)));
    }

  private:
    Number m_value;
};

// An out-text: the pointer keeps a text of the test's own until the function writes a copy,
// which is shown and released.
template <>
class Argument<char**> {
  public:
    explicit Argument(int) {}
    char** Pass(bool nullOuts) { return nullOuts ? nullptr : &m_text; }
    void Show(Outcome& outcome) {
        outcome.outs.push_back("\"" + std::string(m_text) + "\"");
        if (m_text != Unset()) {
            ctrlFreeString(m_text);
        }
    }

  private:
    static char* Unset() {
        static char text[] = "unset";
        return text;
    }
    char* m_text = Unset();
};

template <class Param>
constexpr bool kIsOutPointer =
    std::is_pointer_v<Param> && !std::is_const_v<std::remove_pointer_t<Param>>;

template <class Result, class... Params, std::size_t... Place>
Operation DescribeFunction(Result (*function)(ctrlHandle, Params...),
                           std::index_sequence<Place...>) {
    Operation operation;
    operation.oneWay = std::is_void_v<Result>;
    operation.hasOuts = (kIsOutPointer<Params> || ...);
    operation.call = [function](lmlib::QuarnManager* handle, bool nullOuts) {
        std::tuple<Argument<Params>...> arguments{Argument<Params>(static_cast<int>(Place) + 1)...};
        Outcome outcome{"none", {}};
        if constexpr (std::is_void_v<Result>) {
            function(handle, std::get<Place>(arguments).Pass(nullOuts)...);
        } else {
            outcome.result = function(handle, std::get<Place>(arguments).Pass(nullOuts)...) != 0
                                 ? "true"
                                 : "false";
        }
        (std::get<Place>(arguments).Show(outcome), ...);
        return outcome;
    };
    return operation;
}

// A function of the 2D group; its values come from the same places as its operation's.
template <class Result, class... Params>
Operation Fn(Result (*function)(ctrlHandle, Params...)) {
    return DescribeFunction(function, std::index_sequence_for<Params...>());
}

}  // namespace host_test
