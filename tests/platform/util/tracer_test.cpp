/*
 * Checks what reaches a trace sink when an LMTracer is called in its two forms. A printf-style
 * call emits its formatted text at once, while a call with just a type returns a TraceFormatter
 * that gathers streamed pieces and emits them as one line when destroyed. The tests read the lines
 * back through a ScopedTraceCapture, or through a TraceCapture installed by hand where the
 * configuration must stay empty. The controller's configuration and sink are shared by the whole
 * process, so a test that left either behind would disturb the ones after it.
 */
#include "yp/tracer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "yp/trace_capture.h"
#include "yp/trace_controller.h"
#include "yu/symbol.h"

namespace {

using yp::TraceType;

// Built before any test configures tracing, as the static tracers of a library are.
const yp::LMTracer staticTracer("quarnif", "Plugin");

// The sink is set by hand so that the configuration stays empty. With a working sink in place, an
// empty capture shows that the tracer dropped the lines itself.
TEST(LMTracer, WritesNothingWithoutConfiguration) {
    ASSERT_EQ(yp::LMTraceController::Instance().GetConfiguration(), "");
    auto capture = std::make_shared<yp::TraceCapture>();
    auto previous = yp::LMTraceController::Instance().SetSink(capture);
    staticTracer("StartControl\n");
    staticTracer(TraceType::Error, "failed %d\n", 1);
    {
        yp::TraceFormatter formatter = staticTracer(TraceType::Info);
        EXPECT_FALSE(formatter.IsActive());
        formatter << "ignored";
    }
    EXPECT_FALSE(staticTracer.IsPlainEnabled());
    EXPECT_FALSE(staticTracer.IsEnabled(TraceType::Info));
    yp::LMTraceController::Instance().SetSink(previous);
    EXPECT_TRUE(capture->Lines().empty());
}

TEST(LMTracer, PrintfLinesKeepTheirTextExactly) {
    yp::ScopedTraceCapture capture;
    staticTracer("exception: %s\n", "ProtocolError extracting return value");
    staticTracer(TraceType::Info, "Initialise m_hWnd: %d", 4242);
    // Far longer than a typical fixed formatting buffer, so a truncated line would lose its "|end"
    // tail.
    const std::string longText(2000, 'x');
    staticTracer("%s|%s", longText.c_str(), "end");

    const std::vector<yp::TraceLine> lines = capture->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].module, "quarnif");
    EXPECT_EQ(lines[0].component, "Plugin");
    // A call without a TraceType leaves the type unset instead of falling back to a default level.
    EXPECT_FALSE(lines[0].type.has_value());
    EXPECT_EQ(lines[0].text, "exception: ProtocolError extracting return value\n");
    EXPECT_EQ(lines[1].type, TraceType::Info);
    EXPECT_EQ(lines[1].text, "Initialise m_hWnd: 4242");
    EXPECT_EQ(lines[2].text, longText + "|end");
}

TEST(TraceFormatter, ComposesOneLineFromItsPiecesWhenDestroyed) {
    yp::ScopedTraceCapture capture;
    const yp::LMTracer tracer("<generated code>", "AsyncEventIf");
    {
        // Naming the formatter keeps it alive until the inner block closes. The temporary used
        // further down ends with its own statement, so it writes right away.
        yp::TraceFormatter line = tracer(TraceType::Error);
        ASSERT_TRUE(line.IsActive());
        // 0xFFFF as a 16-bit signed value is -1. No separator is put between pieces, hence "-1for"
        // in the expected text.
        line << "Unexpected tag offset " << static_cast<std::int16_t>(0xFFFF);
        EXPECT_TRUE(capture->Lines().empty()) << "nothing is written before the end";
        line << "for interface \"lmkapp::AsyncEventIfLocalImpl\".\n";
    }
    tracer(TraceType::Info) << "Registering protocol handler for the following protocols: "
                            << yu::Symbol("http;https");
    const std::vector<yp::TraceLine> lines = capture->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].type, TraceType::Error);
    EXPECT_EQ(lines[0].text,
              "Unexpected tag offset -1for interface \"lmkapp::AsyncEventIfLocalImpl\".\n");
    EXPECT_EQ(lines[1].text,
              "Registering protocol handler for the following protocols: http;https");
}

TEST(TraceFormatter, AStreamedTypeBecomesTheLinesType) {
    const yp::LMTracer tracer("loader", "ProtocolHandler");
    {
        // Under "loader:3" an Error line passes and an Info line is dropped, so one of the two
        // lines survives; under "loader:0" the Error line is dropped too.
        yp::ScopedTraceCapture capture("loader:3");
        // The formatter starts as Info, which this configuration drops. The line appears only
        // because the filter goes by the type streamed last.
        tracer(TraceType::Info) << TraceType::Error << "Remote interface is not set";
        tracer(TraceType::Info) << "an information line";
        const std::vector<yp::TraceLine> lines = capture->Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].type, TraceType::Error);
        EXPECT_EQ(lines[0].text, "Remote interface is not set");
    }
    {
        yp::ScopedTraceCapture capture("loader:0");
        tracer(TraceType::Info) << TraceType::Error << "Remote interface is not set";
        EXPECT_TRUE(capture->Lines().empty());
    }
}

TEST(TraceFormatter, WritesNothingWhenNoTextWasStreamed) {
    yp::ScopedTraceCapture capture;
    { yp::TraceFormatter unused = staticTracer(TraceType::Info); }
    EXPECT_TRUE(capture->Lines().empty());
}

TEST(LMTracer, LinesFromManyThreadsStayWhole) {
    yp::ScopedTraceCapture capture;
    const yp::LMTracer tracer("lmplugin", "LmPluginManager");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop variable t is copied because it changes while the threads run; tracer can be a
        // reference since the threads are joined before it goes.
        threads.emplace_back([&tracer, t] {
            for (int i = 0; i < 200; ++i) {
                tracer(TraceType::Info) << "thread " << t << " line " << i;
                tracer("plain %d %d\n", t, i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<yp::TraceLine> lines = capture->Lines();
    EXPECT_EQ(lines.size(), 4u * 200u * 2u);
    for (const yp::TraceLine& line : lines) {
        // rfind with position 0 is a prefix test. The order of lines between threads is not fixed,
        // so just the start and the total of 1600 are checked.
        EXPECT_TRUE(line.text.rfind("thread ", 0) == 0 || line.text.rfind("plain ", 0) == 0)
            << line.text;
    }
}

}  // namespace
