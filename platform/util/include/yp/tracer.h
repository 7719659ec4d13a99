#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

#include "yp/trace_type.h"
#include "yu/api.h"

namespace yp {

class LMTracer;

// One trace line under construction. It takes text only while its type is enabled for its
// tracer, and writes the line when it is destroyed (nothing when no text was taken).
// Streaming a yp::TraceType changes the line's type; text taken before stays when the new
// type is enabled too, and the formatter stops taking text when it is not.
class YUTIL_API TraceFormatter {
  public:
    inline TraceFormatter(const LMTracer& tracer, TraceType type);
    TraceFormatter(TraceFormatter&& other) noexcept
        : m_tracer(other.m_tracer), m_type(other.m_type), m_stream(std::move(other.m_stream)) {}
    TraceFormatter(const TraceFormatter&) = delete;
    TraceFormatter& operator=(const TraceFormatter&) = delete;
    TraceFormatter& operator=(TraceFormatter&&) = delete;
    ~TraceFormatter() {
        if (m_stream) {
            Flush();
        }
    }

    bool IsActive() const noexcept { return m_stream != nullptr; }
    explicit operator bool() const noexcept { return IsActive(); }
    TraceType GetType() const noexcept { return m_type; }
    void SetType(TraceType type);

    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, TraceType>>>
    TraceFormatter& operator<<(const T& value) {
        if (m_stream) {
            *m_stream << value;
        }
        return *this;
    }
    TraceFormatter& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        if (m_stream) {
            *m_stream << manipulator;
        }
        return *this;
    }

  private:
    void Flush();
    void Start();

    const LMTracer* m_tracer;
    TraceType m_type;
    std::unique_ptr<std::ostream> m_stream;
};

YUTIL_API TraceFormatter& operator<<(TraceFormatter& formatter, TraceType type);
YUTIL_API TraceFormatter& operator<<(TraceFormatter&& formatter, TraceType type);

// A named source of trace lines (module and component). Which of its lines are written, and
// where, is set by yp::LMTraceController; with no configuration nothing is written. A disabled
// line costs one load and one test.
class YUTIL_API LMTracer {
  public:
    LMTracer(const char* module, const char* component);
    LMTracer(const LMTracer&) = delete;
    LMTracer& operator=(const LMTracer&) = delete;
    ~LMTracer();

    // A printf-style line without a type. Arguments are what printf takes: numbers, enumerations
    // and pointers (a text as const char*).
    template <class... Arguments>
    void operator()(const char* format, Arguments... arguments) const {
        static_assert((std::is_scalar_v<Arguments> && ...), "printf arguments must be scalars");
        if (IsPlainEnabled()) {
            WritePrintf(nullptr, format, arguments...);
        }
    }
    // A printf-style line of the given type.
    template <class... Arguments>
    void operator()(TraceType type, const char* format, Arguments... arguments) const {
        static_assert((std::is_scalar_v<Arguments> && ...), "printf arguments must be scalars");
        if (IsEnabled(type)) {
            WritePrintf(&type, format, arguments...);
        }
    }
    // A streamed line of the given type.
    TraceFormatter operator()(TraceType type) const { return TraceFormatter(*this, type); }

    bool IsEnabled(TraceType type) const noexcept {
        return (m_mask.load(std::memory_order_relaxed) & TypeBit(type)) != 0;
    }
    bool IsPlainEnabled() const noexcept {
        return (m_mask.load(std::memory_order_relaxed) & kPlainBit) != 0;
    }

    const std::string& GetModule() const noexcept { return m_module; }
    const std::string& GetComponent() const noexcept { return m_component; }

    // Writes one line as given, when its type (or plain lines, for no type) is enabled.
    void Write(std::optional<TraceType> type, std::string text) const;

    static constexpr std::uint32_t kPlainBit = 1u << 31;
    static constexpr std::uint32_t TypeBit(TraceType type) noexcept {
        const int value = static_cast<int>(type);
        return value >= 0 && value <= kMaxTraceType ? 1u << value : 0u;
    }

  private:
    friend class LMTraceController;

    // Formats and writes one line; type null: a line without a type.
    void WritePrintf(const TraceType* type, const char* format, ...) const;

    std::string m_module;
    std::string m_component;
    std::atomic<std::uint32_t> m_mask;
};

inline TraceFormatter::TraceFormatter(const LMTracer& tracer, TraceType type)
    : m_tracer(&tracer), m_type(type) {
    if (tracer.IsEnabled(type)) {
        Start();
    }
}

}  // namespace yp
