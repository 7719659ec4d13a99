#include "yu/file_spec.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* path;
    const char* location;
    const char* file;
};

void ExpectSplit(const SplitCase& c) {
    const yu::FileSpec spec(c.path);
    std::string location;
    std::string file;
    std::string full;
    EXPECT_EQ(spec.GetLocation(location, false), *c.location != '\0') << c.path;
    EXPECT_EQ(location, c.location) << c.path;
    EXPECT_EQ(spec.GetFile(file), *c.file != '\0') << c.path;
    EXPECT_EQ(file, c.file) << c.path;
    spec.GetFileSpec(full);
    EXPECT_EQ(full, c.path) << "the parts give the path back";
}

TEST(FileSpec, SplitsLocationWithItsSeparatorFromTheFile) {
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
    yu::FileSpec spec;
    spec.SetLocation("install/bin");
    spec.SetFileBaseName("quarn");
    spec.SetFileExtension(".exe");
    std::string path;
    EXPECT_TRUE(spec.GetFileSpec(path));
    EXPECT_EQ(path, std::string("install/bin") + separator + "quarn.exe");

    spec.SetFileExtension("");
    spec.GetFileSpec(path);
    EXPECT_EQ(path, std::string("install/bin") + separator + "quarn");

    spec.SetFileExtension("bin");
    spec.SetLocation("install/bin/");
    spec.GetFileSpec(path);
    EXPECT_EQ(path, "install/bin/quarn.bin");

    spec.SetFile("sub/viewer");
    spec.GetFileSpec(path);
    EXPECT_EQ(path, "install/bin/sub/viewer");

    spec.SetLocation("");
    std::string location = "stale";
    EXPECT_FALSE(spec.GetLocation(location, false));
    EXPECT_EQ(location, "");
}

TEST(FileSpec, ReplacesOnlyThePartItIsGiven) {
    yu::FileSpec spec("dir/archive.tar.gz");
    spec.SetFileBaseName("copy");
    std::string file;
    spec.GetFile(file);
    EXPECT_EQ(file, "copy.gz");
    spec.SetFile(".profile");
    spec.SetFileBaseName(".other");
    spec.GetFile(file);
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
