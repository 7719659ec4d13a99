/*
 * Passes plain or printf-style texts, tagged with module and component, to the shared trace
 * controller. A tracer is registered there from construction to destruction. WritePrintf only
 * formats; Write decides whether the text goes out.
 */
#include "yp/tracer.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "yp/trace_controller.h"

namespace yp {

// A null module or component becomes an empty text.
LMTracer::LMTracer(const char* module, const char* component)
    : m_module(module ? module : ""), m_component(component ? component : ""), m_mask(0) {
    LMTraceController::Instance().Register(*this);
}

LMTracer::~LMTracer() {
    LMTraceController::Instance().Unregister(*this);
}

void LMTracer::Write(std::optional<TraceType> type, std::string text) const {
    const bool enabled = type ? IsEnabled(*type) : IsPlainEnabled();
    if (enabled) {
        LMTraceController::Instance().Write(
            TraceLine{m_module, m_component, type, std::move(text)});
    }
}

void LMTracer::WritePrintf(const TraceType* type, const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    char small[512];
    va_list again;
    // The first vsnprintf uses up arguments, so a second pass needs its own copy.
    va_copy(again, arguments);
    const int length = std::vsnprintf(small, sizeof small, format ? format : "", arguments);
    va_end(arguments);
    if (length < 0) {
        va_end(again);
        return;
    }
    std::string text;
    // length leaves out the closing zero: 511 characters fit in small, 512 need a buffer of 513.
    if (static_cast<std::size_t>(length) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(length));
    } else {
        std::vector<char> large(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text.assign(large.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
    Write(type ? std::optional<TraceType>(*type) : std::nullopt, std::move(text));
}

}  // namespace yp
