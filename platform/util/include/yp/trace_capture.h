#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "yp/trace_controller.h"
#include "yp/trace_sink.h"

namespace yp {

// A sink that keeps every line it receives, for tests.
class TraceCapture : public TraceSink {
  public:
    void Write(const TraceLine& line) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<TraceLine> Lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // The texts that one module's component wrote, in order.
    std::vector<std::string> Texts(const std::string& module, const std::string& component) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> texts;
        for (const TraceLine& line : m_lines) {
            if (line.module == module && line.component == component) {
                texts.push_back(line.text);
            }
        }
        return texts;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<TraceLine> m_lines;
};

// For its lifetime, applies a configuration (by default: every line of every tracer) and sends
// every line to a TraceCapture; restores the previous filters and sink when destroyed.
class ScopedTraceCapture {
  public:
    explicit ScopedTraceCapture(const std::string& configuration = "*")
        : m_capture(std::make_shared<TraceCapture>()),
          m_previousConfiguration(LMTraceController::Instance().GetConfiguration()) {
        LMTraceController::Instance().Configure(configuration, true);
        m_previousSink = LMTraceController::Instance().SetSink(m_capture);
    }
    ScopedTraceCapture(const ScopedTraceCapture&) = delete;
    ScopedTraceCapture& operator=(const ScopedTraceCapture&) = delete;
    ~ScopedTraceCapture() {
        LMTraceController::Instance().SetSink(m_previousSink);
        LMTraceController::Instance().Configure(m_previousConfiguration, true);
    }

    TraceCapture& operator*() const { return *m_capture; }
    TraceCapture* operator->() const { return m_capture.get(); }

  private:
    std::shared_ptr<TraceCapture> m_capture;
    std::string m_previousConfiguration;
    std::shared_ptr<TraceSink> m_previousSink;
};

}  // namespace yp
