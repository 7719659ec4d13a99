/*
 * Checks three functions that prepare the start of the viewer: ViewerArguments turns a
 * ViewerLaunch into an argument list, ViewerExecutablePath picks the program file, and
 * IsSafeSwitchValue decides whether a text may follow a switch. Expected lists are compared whole,
 * so the order of the switches counts as much as their presence. The path test takes its folder
 * and file names from the test installation.
 */
#include "session/launch/viewer_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_installation.h"
#include "yp/lm_info.h"
#include "yu/file_spec.h"

namespace {

using Arguments = std::vector<std::string>;

struct CommandLineCase {
    const char* name;
    lmplugin::ViewerLaunch launch;
    Arguments expected;
};

// Window id and port are the same in each case, so the expected lists differ only by the arguments
// given here.
lmplugin::ViewerLaunch Launch(bool thumbnail, bool batchPrint, const char* hostType,
                              const char* edition, const char* tempDir) {
    lmplugin::ViewerLaunch launch;
    launch.windowId = "0012FA40_1";
    launch.thumbnail = thumbnail;
    launch.batchPrint = batchPrint;
    launch.hostType = hostType;
    launch.edition = edition;
    launch.tempDir = tempDir;
    launch.port = "p42";
    return launch;
}

TEST(ViewerArguments, FollowTheEmbeddingCommandLine) {
    // An empty text drops its switch together with the value. Batch print already sets -mode
    // lmmultiprint, so the edition "pro" adds nothing in the combined case. A switch and its value
    // are separate elements, which is why a value with blanks needs no quotes.
    const CommandLineCase cases[] = {
        {"plain",
         Launch(false, false, "", "", ""),
         {"-id", "0012FA40_1", "-embed", "-port", "p42"}},
        {"thumbnail",
         Launch(true, false, "", "", ""),
         {"-id", "0012FA40_1", "-thumbnail", "-nofontpreload", "-embed", "-port", "p42"}},
        {"batch print",
         Launch(false, true, "", "", ""),
         {"-id", "0012FA40_1", "-mode", "lmmultiprint", "-embed", "-port", "p42"}},
        {"thumbnail and batch print: no second -mode for the edition",
         Launch(true, true, "", "pro", "/tmp/Orvek1"),
         {"-id", "0012FA40_1", "-thumbnail", "-nofontpreload", "-mode", "lmmultiprint", "-embed",
          "-temp", "/tmp/Orvek1", "-port", "p42"}},
        {"host type",
         Launch(false, false, "web", "", ""),
         {"-id", "0012FA40_1", "-embed", "-fileshost", "web", "-port", "p42"}},
        {"edition",
         Launch(false, false, "", "pro", ""),
         {"-id", "0012FA40_1", "-embed", "-mode", "pro", "-port", "p42"}},
        {"temp folder",
         Launch(false, false, "", "", "C:\\Temp\\Orvek1"),
         {"-id", "0012FA40_1", "-embed", "-temp", "C:\\Temp\\Orvek1", "-port", "p42"}},
        {"everything",
         Launch(true, false, "web", "pro", "/tmp/Orvek1"),
         {"-id", "0012FA40_1", "-thumbnail", "-nofontpreload", "-embed", "-fileshost", "web",
          "-mode", "pro", "-temp", "/tmp/Orvek1", "-port", "p42"}},
        {"values kept whole",
         Launch(false, false, "a b \\", "x\ty", "/tmp/with blank/"),
         {"-id", "0012FA40_1", "-embed", "-fileshost", "a b \\", "-mode", "x\ty", "-temp",
          "/tmp/with blank/", "-port", "p42"}},
    };
    for (const CommandLineCase& c : cases) {
        EXPECT_EQ(lmplugin::ViewerArguments(c.launch), c.expected) << c.name;
    }
}

TEST(ViewerArguments, WindowIdAndPortAreAlwaysGiven) {
    // Relies on the defaults of ViewerLaunch: both flags off and the texts empty. Unlike -temp or
    // -mode, -id and -port stay even with an empty value.
    lmplugin::ViewerLaunch launch;
    EXPECT_EQ(lmplugin::ViewerArguments(launch), (Arguments{"-id", "", "-embed", "-port", ""}));
}

TEST(ViewerExecutablePath, DefaultRelativeAndAbsoluteNames) {
    const std::string bin = support::InstallationFolder();
    std::string extension;
    yp::LmInfo::GetExeExtension(extension);
    const std::string viewer = support::ViewerExecutable();
    ASSERT_TRUE(yu::FileSpec::IsAbsolute(viewer)) << viewer;
    // Cuts the file name and keeps the separator before it: with the extension ".exe" nine
    // characters go. viewer has to end in that name for the length to be right.
    const std::string folder = viewer.substr(0, viewer.size() - ("quarn" + extension).size());
    // Relative names get the folder but no extension, and an absolute name is returned as given
    // even with an empty binPath.
    const struct {
        const char* name;
        std::string binPath;
        std::string executableName;
        std::string expected;
    } cases[] = {
        {"default", bin, "", viewer},
        {"relative", bin, "other viewer.bin", folder + "other viewer.bin"},
        {"relative in a subfolder", bin, "sub/quarn", folder + "sub/quarn"},
        {"absolute", bin, viewer, viewer},
        {"absolute without installation", "", viewer, viewer},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lmplugin::ViewerExecutablePath(c.binPath, extension, c.executableName),
                  c.expected)
            << c.name;
    }
}

TEST(IsSafeSwitchValue, RefusesWhatCouldReadAsASwitchOrBreakTheLine) {
    // A dash is refused only in front, so "in-between-" passes; a quote or a NUL is refused
    // wherever it stands. The NUL text needs its explicit length 3, or the string would end after
    // "a".
    const struct {
        std::string value;
        bool safe;
    } cases[] = {
        {"", true},
        {"web", true},
        {"with blank", true},
        {"back\\slash\\", true},
        {"in-between-", true},
        {"-port", false},
        {"-", false},
        {"a\"b", false},
        {"\"", false},
        {std::string("a\0b", 3), false},
        {std::string(1, '\0'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lmplugin::IsSafeSwitchValue(c.value), c.safe) << "\"" << c.value << "\"";
    }
}

}  // namespace
