/*
 * Checks how a path string is split into location, base name and extension, and how those parts
 * are put together again. The splitting tests run tables of cases through one helper, which also
 * demands that the parts rebuild the original path. Separator and drive rules differ by platform,
 * so some tests or expectations are compiled for Windows only and others for the remaining
 * systems.
 */
#include "yu/file_spec.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* path;
    const char* location;
    const char* file;
};

// The getters return whether their part is non-empty, so the expected result is derived from the
// expected text. A path such as "dir/sub/" has a location and no file, "b.svg" the reverse.
void ExpectSplit(const SplitCase& c) {
    const yu::FileSpec fileSpec(c.path);
    std::string location;
    std::string file;
    std::string full;
    EXPECT_EQ(fileSpec.GetLocation(location, false), *c.location != '\0') << c.path;
    EXPECT_EQ(location, c.location) << c.path;
    EXPECT_EQ(fileSpec.GetFile(file), *c.file != '\0') << c.path;
    EXPECT_EQ(file, c.file) << c.path;
    fileSpec.GetFileSpec(full);
    EXPECT_EQ(full, c.path) << "the parts give the path back";
}

TEST(FileSpec, SplitsLocationWithItsSeparatorFromTheFile) {
    // The location runs up to and including the last separator, and a URL is split by the same
    // rule as a path.
    const SplitCase cases[] = {
        {"dir/a.svg", "dir/", "a.svg"},
        {"b.svg", "", "b.svg"},
        {"", "", ""},
        {"/abs/dir/quarn", "/abs/dir/", "quarn"},
        {"/", "/", ""},
        {"dir/sub/", "dir/sub/", ""},
        {"http://host/p/x.svg", "http://host/p/", "x.svg"},
    };
    for (const SplitCase& c : cases) {
        ExpectSplit(c);
    }
}

#if defined(_WIN32)
TEST(FileSpec, SplitsAtBothWindowsSeparatorsAndDrives) {
    // A drive colon ends a location as a separator does: "C:a.svg" splits into "C:" and "a.svg".
    const SplitCase cases[] = {
        {"C:\\Program Files\\Viewer\\bin\\quarn.exe", "C:\\Program Files\\Viewer\\bin\\",
         "quarn.exe"},
        {"dir\\a.svg", "dir\\", "a.svg"},
        {"dir\\sub/a.svg", "dir\\sub/", "a.svg"},
        {"C:a.svg", "C:", "a.svg"},
        {"\\\\server\\share\\a.svg", "\\\\server\\share\\", "a.svg"},
    };
    for (const SplitCase& c : cases) {
        ExpectSplit(c);
    }
}
#else
// A backslash is an ordinary file name character here, so the whole string is the file and the
// location is empty.
TEST(FileSpec, TakesBackslashesAsPartOfALinuxName) {
    ExpectSplit({"dir\\a.svg", "", "dir\\a.svg"});
}
#endif

TEST(FileSpec, TellsAbsolutePaths) {
    EXPECT_FALSE(yu::FileSpec::IsAbsolute(""));
    EXPECT_FALSE(yu::FileSpec::IsAbsolute("quarn"));
    EXPECT_FALSE(yu::FileSpec::IsAbsolute("bin/quarn"));
#if defined(_WIN32)
    EXPECT_TRUE(yu::FileSpec::IsAbsolute("C:\\bin\\quarn.exe"));
    EXPECT_TRUE(yu::FileSpec::IsAbsolute("c:/bin/quarn.exe"));
    EXPECT_TRUE(yu::FileSpec::IsAbsolute("\\\\server\\share\\quarn.exe"));
    // Without a separator after the drive, the path depends on that drive's current folder; the
    // next one lacks a drive and depends on the current drive.
    EXPECT_FALSE(yu::FileSpec::IsAbsolute("C:quarn.exe"));
    EXPECT_FALSE(yu::FileSpec::IsAbsolute("\\bin\\quarn.exe"));
#else
    EXPECT_TRUE(yu::FileSpec::IsAbsolute("/opt/quarn/bin/quarn"));
    EXPECT_FALSE(yu::FileSpec::IsAbsolute("C:\\bin\\quarn.exe"));
#endif
}

TEST(FileSpec, BuildsAPathFromLocationBaseNameAndExtension) {
#if defined(_WIN32)
    const char* const separator = "\\";
#else
    const char* const separator = "/";
#endif
    yu::FileSpec fileSpec;
    // No trailing separator is given, so building the path must insert the platform's own.
    fileSpec.SetLocation("install/bin");
    fileSpec.SetFileBaseName("quarn");
    fileSpec.SetFileExtension(".exe");
    std::string path;
    EXPECT_TRUE(fileSpec.GetFileSpec(path));
    EXPECT_EQ(path, std::string("install/bin") + separator + "quarn.exe");

    // An empty extension must take its dot with it, leaving "quarn" and not "quarn.".
    fileSpec.SetFileExtension("");
    fileSpec.GetFileSpec(path);
    EXPECT_EQ(path, std::string("install/bin") + separator + "quarn");

    // An extension given without a dot gets one, and a location that already ends in a separator
    // gets no second one, nor is its slash converted on Windows.
    fileSpec.SetFileExtension("bin");
    fileSpec.SetLocation("install/bin/");
    fileSpec.GetFileSpec(path);
    EXPECT_EQ(path, "install/bin/quarn.bin");

    // Replaces base name and extension together, so the earlier "bin" extension must not reappear.
    fileSpec.SetFile("sub/viewer");
    fileSpec.GetFileSpec(path);
    EXPECT_EQ(path, "install/bin/sub/viewer");

    fileSpec.SetLocation("");
    // Filled beforehand to show that the output is cleared even when the call returns false.
    std::string location = "stale";
    EXPECT_FALSE(fileSpec.GetLocation(location, false));
    EXPECT_EQ(location, "");
}

TEST(FileSpec, ReplacesOnlyThePartItIsGiven) {
    yu::FileSpec fileSpec("dir/archive.tar.gz");
    // Only the last dot starts the extension: the base name "archive.tar" is replaced and "gz"
    // stays.
    fileSpec.SetFileBaseName("copy");
    std::string file;
    fileSpec.GetFile(file);
    EXPECT_EQ(file, "copy.gz");
    fileSpec.SetFile(".profile");
    // Were ".profile" taken as an extension, it would survive this call and be appended to
    // ".other".
    fileSpec.SetFileBaseName(".other");
    fileSpec.GetFile(file);
    EXPECT_EQ(file, ".other") << "a leading dot starts no extension";
}

TEST(FileSpec, StripsTheLocationSeparatorOnlyWhenAsked) {
    std::string location;
    yu::FileSpec("dir/a.svg").GetLocation(location, true);
    EXPECT_EQ(location, "dir");
    yu::FileSpec("/a.svg").GetLocation(location, true);
    EXPECT_EQ(location, "/") << "a root keeps its separator";
}

}  // namespace
