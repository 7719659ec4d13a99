/*
 * Connects tracers, filter rules and the output. Each registered tracer carries a mask computed
 * from the rules; it is set when the tracer registers and again whenever Configure changes the
 * rules. Lines passed to Write go to the current sink, which is standard error until another is
 * set. One mutex guards the tracers, rules and sink, so these calls may come from several threads.
 */
#include "yp/trace_controller.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "file_system_calls.h"
#include "stream_trace_sink.h"
#include "trace_config.h"
#include "yp/tracer.h"

namespace yp {

struct LMTraceController::State {
    mutable std::mutex mutex;
    // Plain pointers that are not owned: a tracer has to unregister before it is destroyed, or
    // Configure would write to freed memory.
    std::set<LMTracer*> tracers;
    std::vector<detail::TraceRule> rules;
    // Not null once the constructor has run, since SetSink replaces null with standard error;
    // Write relies on this.
    std::shared_ptr<TraceSink> sink;
};

namespace {

std::shared_ptr<TraceSink> StandardErrorSink() {
    // Not owned, so that dropping the sink leaves stderr open for the rest of the program.
    return std::make_shared<detail::StreamTraceSink>(stderr, false);
}

std::shared_ptr<TraceSink> OpenOutput(const std::string& output) {
    if (output == "stderr") {
        return StandardErrorSink();
    }
    std::FILE* file = detail::OpenTraceFile(output);
    return file ? std::make_shared<detail::StreamTraceSink>(file, true) : nullptr;
}

}  // namespace

LMTraceController::LMTraceController() : m_state(std::make_unique<State>()) {
    m_state->sink = StandardErrorSink();
}

LMTraceController::~LMTraceController() = default;

LMTraceController& LMTraceController::Instance() {
    // Never destroyed: tracers of other modules may outlive every static of this one.
    static LMTraceController* const instance = new LMTraceController();
    return *instance;
}

bool LMTraceController::Configure(const std::string& text, bool replace) {
    // Parsing and opening the output come before the lock and before any change, so a failed call
    // leaves the rules and the sink as they were.
    std::optional<detail::TraceConfig> config = detail::ParseTraceConfig(text);
    if (!config) {
        return false;
    }
    std::shared_ptr<TraceSink> sink;
    if (config->output) {
        sink = OpenOutput(*config->output);
        if (!sink) {
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Replacing concerns the rules alone; the sink changes only if the text names an output.
    // Without replace, the new rules are added, so they can enable more types but not turn any
    // off.
    if (replace) {
        m_state->rules.clear();
    }
    m_state->rules.insert(m_state->rules.end(), config->rules.begin(), config->rules.end());
    if (sink) {
        m_state->sink = std::move(sink);
    }
    for (LMTracer* tracer : m_state->tracers) {
        // Relaxed order is enough because the mask is a single value and no other data is handed
        // over through it.
        tracer->m_mask.store(
            detail::MaskFor(m_state->rules, tracer->GetModule(), tracer->GetComponent()),
            std::memory_order_relaxed);
    }
    return true;
}

std::string LMTraceController::GetConfiguration() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return detail::FormatTraceRules(m_state->rules);
}

std::shared_ptr<TraceSink> LMTraceController::SetSink(std::shared_ptr<TraceSink> sink) {
    if (!sink) {
        sink = StandardErrorSink();
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // After the swap, sink holds the previous one, which goes back to the caller. The lock ensures
    // that no Write of this controller is still using it.
    m_state->sink.swap(sink);
    return sink;
}

void LMTraceController::Write(const TraceLine& line) {
    // The lock keeps lines from different threads apart. It is not recursive, so a sink must not
    // call back into the controller from its Write.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->sink->Write(line);
}

void LMTraceController::Register(LMTracer& tracer) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->tracers.insert(&tracer);
    // A tracer that registers after Configure gets its mask from the rules already in force.
    tracer.m_mask.store(detail::MaskFor(m_state->rules, tracer.GetModule(), tracer.GetComponent()),
                        std::memory_order_relaxed);
}

void LMTraceController::Unregister(LMTracer& tracer) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->tracers.erase(&tracer);
}

}  // namespace yp
