#pragma once

// How every value of a call travels: Write appends one value, Read takes the next one and
// answers false when it is missing or of another type (Read leaves a scalar as it was then).

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "remoting/geometry_values.h"
#include "remoting/interface.h"
#include "remoting/record_fields.h"
#include "yom/helper.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"
#include "yu/smart_ptr.h"
#include "yu/symbol.h"

namespace remoting {

// Where values are written: the writer, and the helper for handles (null when the values hold
// none).
struct Writing {
    yom::MessageWriter& writer;
    yom::Helper* helper;
};

// Where values are read from. capacity is the size of the message in bytes: every value takes at
// least one, so a sequence count larger than what the message can hold fails before anything is
// allocated.
struct Reading {
    yom::MessageReader& reader;
    yom::Helper* helper;
    std::size_t capacity;
};

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(RecordFields<T>::Tie(std::declval<T&>()))>>
    : std::true_type {};

template <class T>
struct IsHandle : std::false_type {};
template <class I>
struct IsHandle<yu::SmartPtr<I>> : std::true_type {};

// Whether writing or reading a T needs a yom::Helper.
template <class T>
struct NeedsHelper : IsHandle<T> {};
template <class T>
struct NeedsHelper<std::vector<T>> : NeedsHelper<T> {};

// The fewest values that one T takes on the wire.
template <class T, class = void>
struct WireValues : std::integral_constant<std::size_t, 1> {};
template <class T>
struct WireValues<T, std::enable_if_t<(GeometryWireValues<T>::value > 0)>> : GeometryWireValues<T> {
};
template <class T>
struct WireValues<T, std::enable_if_t<IsRecord<T>::value>> {
    template <class... F>
    static constexpr std::size_t Sum(std::tuple<F&...>*) {
        return (WireValues<std::decay_t<F>>::value + ... + 0);
    }
    static constexpr std::size_t value =
        Sum(static_cast<decltype(RecordFields<T>::Tie(std::declval<T&>()))*>(nullptr));
};

inline void Write(Writing& out, const yu::Symbol& value) {
    out.writer.PushStringValue(value);
}
inline void Write(Writing& out, std::int32_t value) {
    out.writer.PushInt32Value(value);
}
inline void Write(Writing& out, std::uint32_t value) {
    out.writer.PushUInt32Value(value);
}
inline void Write(Writing& out, std::int16_t value) {
    out.writer.PushInt16Value(value);
}
inline void Write(Writing& out, char value) {
    out.writer.PushCharValue(value);
}
inline void Write(Writing& out, bool value) {
    out.writer.PushBooleanValue(value);
}
inline void Write(Writing& out, double value) {
    out.writer.PushDoubleValue(value);
}
inline void Write(Writing& out, float value) {
    out.writer.PushFloatValue(value);
}
inline void Write(Writing& out, std::int64_t value) {
    out.writer.PushInt64Value(value);
}
inline void Write(Writing& out, std::uint64_t value) {
    out.writer.PushUInt64Value(value);
}

inline bool Read(Reading& in, yu::Symbol& value) {
    return in.reader.GetStringValue(value);
}
inline bool Read(Reading& in, std::int32_t& value) {
    return in.reader.GetInt32Value(value);
}
inline bool Read(Reading& in, std::uint32_t& value) {
    return in.reader.GetUInt32Value(value);
}
inline bool Read(Reading& in, std::int16_t& value) {
    return in.reader.GetInt16Value(value);
}
inline bool Read(Reading& in, char& value) {
    return in.reader.GetCharValue(value);
}
inline bool Read(Reading& in, bool& value) {
    return in.reader.GetBooleanValue(value);
}
inline bool Read(Reading& in, double& value) {
    return in.reader.GetDoubleValue(value);
}
inline bool Read(Reading& in, float& value) {
    return in.reader.GetFloatValue(value);
}
inline bool Read(Reading& in, std::int64_t& value) {
    return in.reader.GetInt64Value(value);
}
inline bool Read(Reading& in, std::uint64_t& value) {
    return in.reader.GetUInt64Value(value);
}

// Geometry values, with the layouts of geometry_values.h.
inline void Write(Writing& out, const yg::DPoint3D& value) {
    WriteGeometry(out.writer, value);
}
inline void Write(Writing& out, const yg::DVec3& value) {
    WriteGeometry(out.writer, value);
}
inline void Write(Writing& out, const yg::Color& value) {
    WriteGeometry(out.writer, value);
}
inline void Write(Writing& out, const yg::Location& value) {
    WriteGeometry(out.writer, value);
}
inline void Write(Writing& out, const yg::FBox& value) {
    WriteGeometry(out.writer, value);
}
inline void Write(Writing& out, const yg::DPlane& value) {
    WriteGeometry(out.writer, value);
}
inline bool Read(Reading& in, yg::DPoint3D& value) {
    return ReadGeometry(in.reader, value);
}
inline bool Read(Reading& in, yg::DVec3& value) {
    return ReadGeometry(in.reader, value);
}
inline bool Read(Reading& in, yg::Color& value) {
    return ReadGeometry(in.reader, value);
}
inline bool Read(Reading& in, yg::Location& value) {
    return ReadGeometry(in.reader, value);
}
inline bool Read(Reading& in, yg::FBox& value) {
    return ReadGeometry(in.reader, value);
}
inline bool Read(Reading& in, yg::DPlane& value) {
    return ReadGeometry(in.reader, value);
}

// An enumeration travels as the UInt32 of its enumerator.
template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
void Write(Writing& out, E value) {
    out.writer.PushUInt32Value(static_cast<std::uint32_t>(value));
}
template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
bool Read(Reading& in, E& value) {
    std::uint32_t number = 0;
    if (!in.reader.GetUInt32Value(number)) {
        return false;
    }
    value = static_cast<E>(number);
    return true;
}

template <class I>
void Write(Writing& out, const yu::SmartPtr<I>& handle) {
    HandleCodec<I>::PushInterfaceHandle(*out.helper, handle, out.writer);
}
template <class I>
bool Read(Reading& in, yu::SmartPtr<I>& handle) {
    return HandleCodec<I>::ReadInterfaceHandle(*in.helper, handle, in.reader);
}

// A record travels as its fields in order.
template <class R, std::enable_if_t<IsRecord<R>::value, int> = 0>
void Write(Writing& out, const R& record) {
    std::apply([&out](const auto&... field) { (Write(out, field), ...); },
               RecordFields<R>::Tie(record));
}
template <class R, std::enable_if_t<IsRecord<R>::value, int> = 0>
bool Read(Reading& in, R& record) {
    return std::apply([&in](auto&... field) { return (Read(in, field) && ...); },
                      RecordFields<R>::Tie(record));
}

// A sequence travels as its UInt32 count and then its elements, first to last.
template <class T>
void Write(Writing& out, const std::vector<T>& sequence) {
    out.writer.PushUInt32Value(static_cast<std::uint32_t>(sequence.size()));
    for (const T& element : sequence) {
        Write(out, element);
    }
}

// Reads the count (a failure there leaves the sequence as it was), checks it against what the
// message can hold, resizes the sequence to it and reads each element into its place; false at
// the first element that cannot be read.
template <class T>
bool Read(Reading& in, std::vector<T>& sequence) {
    std::uint32_t count = 0;
    if (!in.reader.GetUInt32Value(count) || count > in.capacity / WireValues<T>::value) {
        return false;
    }
    sequence.resize(count);
    for (std::size_t index = 0; index < sequence.size(); ++index) {
        if constexpr (std::is_same_v<T, bool>) {
            bool element = false;
            if (!Read(in, element)) {
                return false;
            }
            sequence[index] = element;
        } else if (!Read(in, sequence[index])) {
            return false;
        }
    }
    return true;
}

}  // namespace remoting
