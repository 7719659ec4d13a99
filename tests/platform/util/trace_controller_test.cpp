/*
 * Checks how yp::LMTraceController reads its configuration text, decides which tracers may write,
 * and hands lines to a sink or an output file. A configuration is a list of filters separated by
 * semicolons, each naming a module, an optional component and optional types, and it may also name
 * an output file. Most tests run inside a ScopedTraceCapture that sets the filters and collects
 * the lines. The controller is a single shared instance, so the tests that change its sink
 * themselves must put the old one back.
 */
#include "yp/trace_controller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "yp/trace_capture.h"
#include "yp/tracer.h"
#include "yu/file_system.h"

namespace {

using yp::TraceType;

// Which lines of a few tracers a configuration lets through.
struct FilterCase {
    const char* configuration;
    // Plain lines are those traced without a type; a filter names them "plain", apart from the
    // numbered types.
    bool pluginPlain;
    bool pluginError;
    bool managerInfo;
    bool generatedError;
};

TEST(LMTraceController, FiltersByModuleComponentAndType) {
    const yp::LMTracer plugin("quarnif", "Plugin");
    const yp::LMTracer manager("quarnif", "QuarnManager");
    const yp::LMTracer generated("<generated code>", "PluginHandlerIf");
    // A filter without a component covers the whole module, and one without types covers all of
    // them. "quarnif:0,3" lets Info (0) and Error (3) through but no plain lines, so only the
    // first and last columns are false.
    const FilterCase cases[] = {
        {"*", true, true, true, true},
        {"", false, false, false, false},
        {"quarnif", true, true, true, false},
        {"quarnif/Plugin", true, true, false, false},
        {"quarnif/*:plain", true, false, false, false},
        {"quarnif:0,3", false, true, true, false},
        {"*/PluginHandlerIf:3", false, false, false, true},
        {"<generated code>/*:all", false, false, false, true},
        {"quarnif/Plugin:3; quarnif/QuarnManager:0", false, true, true, false},
    };
    for (const FilterCase& c : cases) {
        yp::ScopedTraceCapture capture(c.configuration);
        EXPECT_EQ(plugin.IsPlainEnabled(), c.pluginPlain) << c.configuration;
        EXPECT_EQ(plugin.IsEnabled(TraceType::Error), c.pluginError) << c.configuration;
        EXPECT_EQ(manager.IsEnabled(TraceType::Info), c.managerInfo) << c.configuration;
        EXPECT_EQ(generated.IsEnabled(TraceType::Error), c.generatedError) << c.configuration;
        plugin("plain\n");
        generated(TraceType::Error) << "error";
        // Only two lines are traced, one plain and one error, so "*" captures 2, "quarnif" 1 and
        // "quarnif:0,3" none.
        const std::size_t expected = (c.pluginPlain ? 1u : 0u) + (c.generatedError ? 1u : 0u);
        EXPECT_EQ(capture->Lines().size(), expected) << c.configuration;
    }
}

TEST(LMTraceController, AddsToOrReplacesTheFilters) {
    yp::ScopedTraceCapture capture("");
    yp::LMTraceController& controller = yp::LMTraceController::Instance();
    const yp::LMTracer plugin("quarnif", "Plugin");
    const yp::LMTracer util("lmplugin", "LmPluginUtil");
    ASSERT_TRUE(controller.Configure("quarnif", false));
    // With false the new filter joins the earlier ones, so the plugin stays enabled below; with
    // true, as in the later call, it takes their place.
    ASSERT_TRUE(controller.Configure("lmplugin/LmPluginUtil:3", false));
    EXPECT_TRUE(plugin.IsPlainEnabled());
    EXPECT_TRUE(util.IsEnabled(TraceType::Error));
    EXPECT_FALSE(util.IsEnabled(TraceType::Info));
    ASSERT_TRUE(controller.Configure("lmplugin", true));
    EXPECT_FALSE(plugin.IsPlainEnabled());
    EXPECT_TRUE(util.IsEnabled(TraceType::Info));
}

TEST(LMTraceController, ReportsItsFiltersAsConfigurationText) {
    // The text comes back in a normal form: blanks and empty filters are gone, types are sorted,
    // and left-out parts are written as "*" and "all". So " quarnif / Plugin : 3,0 " becomes
    // "quarnif/Plugin:0,3".
    yp::ScopedTraceCapture capture(" quarnif / Plugin : 3,0 ; lmplugin ;; *:plain,5 ");
    EXPECT_EQ(yp::LMTraceController::Instance().GetConfiguration(),
              "quarnif/Plugin:0,3;lmplugin/*:all;*/*:plain,5");
}

TEST(LMTraceController, RefusesMalformedTextsAndKeepsItsFilters) {
    yp::ScopedTraceCapture capture("quarnif/Plugin:3");
    // "ok;quarnif:bad" starts with a valid filter, which shows that a text is refused as a whole
    // and not applied up to the error.
    const char* const malformed[] = {
        "quarnif:", "quarnif:x",    "quarnif:31", "/Plugin",        "quarnif/",
        "output=",  "quarnif:0,,3", "quarnif:-1", "ok;quarnif:bad", ":3",
    };
    for (const char* text : malformed) {
        EXPECT_FALSE(yp::LMTraceController::Instance().Configure(text, true)) << text;
        EXPECT_EQ(yp::LMTraceController::Instance().GetConfiguration(), "quarnif/Plugin:3") << text;
    }
}

// Gives an empty text when the file cannot be opened, so a missing trace file shows up as a failed
// comparison.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(LMTraceController, WritesPrefixedLinesToAnOutputFile) {
    const std::string folder = yu::FileSystem::MkTempDir("tracetest");
    ASSERT_FALSE(folder.empty());
    const std::string path = (std::filesystem::path(folder) / "trace log.txt").string();
    yp::LMTraceController& controller = yp::LMTraceController::Instance();
    // The sink is taken out so that the lines go to the output file; it is kept to be put back
    // below.
    const std::shared_ptr<yp::TraceSink> previous = controller.SetSink(nullptr);
    {
        const yp::LMTracer tracer("quarnif", "Plugin");
        ASSERT_TRUE(controller.Configure("quarnif;output=" + path, true));
        tracer("StartControl\n");
        // A line feed is added where the text has none, so each trace call makes one line of the
        // file.
        tracer(TraceType::Error, "no line feed");
        // A streamed line is written as one piece when the statement ends, before the next trace
        // call.
        tracer(TraceType::Info) << "streamed " << 7;
        // The folder does not exist, so the output cannot be opened. The refused call leaves both
        // the filters and the earlier file in use, as the next line shows.
        EXPECT_FALSE(controller.Configure("output=" + folder + "/missing/x.log", true));
        tracer("after a refused output\n");
        controller.SetSink(previous);
        ASSERT_TRUE(controller.Configure("", true));
    }
    EXPECT_EQ(ReadAll(path),
              "[quarnif/Plugin] StartControl\n"
              "[quarnif/Plugin:3] no line feed\n"
              "[quarnif/Plugin:0] streamed 7\n"
              "[quarnif/Plugin] after a refused output\n");
#if !defined(_WIN32)
    const auto permissions = std::filesystem::status(path).permissions();
    // Only the owner may read and write the trace file (mode 0600); group and others get no
    // access.
    EXPECT_EQ(permissions & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    std::filesystem::remove_all(folder);
}

TEST(LMTraceController, SetSinkReturnsTheSinkItReplaces) {
    yp::LMTraceController& controller = yp::LMTraceController::Instance();
    auto first = std::make_shared<yp::TraceCapture>();
    auto second = std::make_shared<yp::TraceCapture>();
    const std::shared_ptr<yp::TraceSink> original = controller.SetSink(first);
    // Each call returns the sink set by the one before: first, then second. The last call puts the
    // original back for the tests that follow.
    EXPECT_EQ(controller.SetSink(second), first);
    EXPECT_EQ(controller.SetSink(original), second);
}

}  // namespace
