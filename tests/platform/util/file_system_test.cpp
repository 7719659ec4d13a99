#include "yu/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

bool IsInside(const fs::path& path, const fs::path& folder) {
    return fs::equivalent(path.parent_path(), folder);
}

TEST(FileSystem, MkTempDirMakesANewPrivateFolderInTheTemporaryFolder) {
    const std::string temp = yu::FileSystem::GetTempDirectory();
    ASSERT_TRUE(fs::is_directory(temp));
    std::set<std::string> made;
    for (int i = 0; i < 5; ++i) {
        const std::string dir = yu::FileSystem::MkTempDir("Orvek");
        ASSERT_FALSE(dir.empty());
        EXPECT_TRUE(fs::is_directory(dir));
        EXPECT_TRUE(IsInside(dir, temp)) << dir;
        EXPECT_EQ(fs::path(dir).filename().string().rfind("Orvek", 0), 0u) << dir;
        EXPECT_TRUE(fs::is_empty(dir));
#if !defined(_WIN32)
        EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all) << dir;
#endif
        made.insert(dir);
    }
    EXPECT_EQ(made.size(), 5u);
    for (const std::string& dir : made) {
        fs::remove(dir);
    }
}

TEST(FileSystem, MkTempFileCreatesNewFilesWithPrefixAndSuffix) {
    const std::string folder = yu::FileSystem::MkTempDir("filetest");
    ASSERT_FALSE(folder.empty());
    std::set<std::string> made;
    for (const char* suffix : {"bmp", ".png", "", "bmp", "bmp"}) {
        const std::string path = yu::FileSystem::MkTempFile(folder.c_str(), "Orvek", suffix);
        ASSERT_FALSE(path.empty()) << suffix;
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::file_size(path), 0u);
        EXPECT_TRUE(IsInside(path, folder));
        const std::string name = fs::path(path).filename().string();
        EXPECT_EQ(name.rfind("Orvek", 0), 0u) << name;
        const std::string expectedExtension =
            *suffix == '\0' ? "" : (*suffix == '.' ? suffix : std::string(".") + suffix);
        EXPECT_EQ(fs::path(path).extension().string(), expectedExtension) << name;
#if !defined(_WIN32)
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
#endif
        made.insert(path);
    }
    EXPECT_EQ(made.size(), 5u);
    fs::remove_all(folder);
}

TEST(FileSystem, MkTempFileWithoutFolderUsesTheTemporaryFolder) {
    const std::string path = yu::FileSystem::MkTempFile(nullptr, "Orvek", "bmp");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(IsInside(path, yu::FileSystem::GetTempDirectory()));
    EXPECT_TRUE(yu::FileSystem::Unlink(path, false));
}

TEST(FileSystem, RefusesNamePartsThatCouldLeaveTheFolder) {
    for (const char* part : {"../x", "a/b", "a\\b", "C:x", "x\n"}) {
        EXPECT_EQ(yu::FileSystem::MkTempFile(nullptr, "Orvek", part), "") << part;
        EXPECT_EQ(yu::FileSystem::MkTempFile(nullptr, part, "bmp"), "") << part;
        EXPECT_EQ(yu::FileSystem::MkTempDir(part), "") << part;
    }
}

TEST(FileSystem, MkTempFailsInAMissingFolder) {
    const std::string folder = yu::FileSystem::MkTempDir("missingtest");
    const std::string missing = (fs::path(folder) / "absent").string();
    EXPECT_EQ(yu::FileSystem::MkTempFile(missing.c_str(), "Orvek", "bmp"), "");
    fs::remove_all(folder);
}

TEST(FileSystem, UnlinkRemovesFilesAndReportsMissingOnesByItsFlag) {
    const std::string path = yu::FileSystem::MkTempFile(nullptr, "unlinktest", "tmp");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(yu::FileSystem::Unlink(path, false));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(yu::FileSystem::Unlink(path, false));
    EXPECT_TRUE(yu::FileSystem::Unlink(path, true));

    const std::string folder = yu::FileSystem::MkTempDir("unlinktest");
    EXPECT_FALSE(yu::FileSystem::Unlink(folder, true)) << "a folder is not a file";
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove_all(folder);
}

}  // namespace
