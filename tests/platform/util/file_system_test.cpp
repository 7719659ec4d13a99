/*
 * Checks the creation of temporary files and folders, the removal of single files and the removal
 * of whole folder trees, all against the real file system. The results are examined through
 * std::filesystem, independently of the code under test. Creation reports failure with an empty
 * string and removal with false. The tree tests share a fixture that builds one tree to remove and
 * one folder outside it, which must survive even when links inside the tree lead to it.
 */
#include "yu/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// A symbolic link at link to target; false when the system refuses to make one.
bool MakeLink(const fs::path& target, const fs::path& link, bool toFolder) {
#if defined(_WIN32)
    // Windows needs to be told when the target is a folder. The second flag lets a process without
    // administrator rights make links where developer mode is on.
    const DWORD flags = (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    return ::CreateSymbolicLinkW(link.wstring().c_str(), target.wstring().c_str(), flags) != 0;
#else
    // The error_code overloads turn a refusal into a false result instead of an exception, so
    // callers can skip the link checks.
    std::error_code error;
    if (toFolder) {
        fs::create_directory_symlink(target, link, error);
    } else {
        fs::create_symlink(target, link, error);
    }
    return !error;
#endif
}

// Compares the folders themselves and not their spelling, so a trailing separator or a linked
// temporary folder makes no difference. Both folders must exist.
bool IsInside(const fs::path& path, const fs::path& folder) {
    return fs::equivalent(path.parent_path(), folder);
}

TEST(FileSystem, MkTempDirMakesANewPrivateFolderInTheTemporaryFolder) {
    const std::string temp = yu::FileSystem::GetTempDirectory();
    ASSERT_TRUE(fs::is_directory(temp));
    // A set drops duplicates, so a size of five at the end proves that five distinct names were
    // made.
    std::set<std::string> made;
    for (int i = 0; i < 5; ++i) {
        const std::string dir = yu::FileSystem::MkTempDir("Orvek");
        ASSERT_FALSE(dir.empty());
        EXPECT_TRUE(fs::is_directory(dir));
        EXPECT_TRUE(IsInside(dir, temp)) << dir;
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(fs::path(dir).filename().string().rfind("Orvek", 0), 0u) << dir;
        EXPECT_TRUE(fs::is_empty(dir));
#if !defined(_WIN32)
        // Only the owner may read, write or enter the folder; group and others get nothing.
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
    // "bmp" comes three times, so equal arguments in the same folder must still give different
    // files.
    for (const char* suffix : {"bmp", ".png", "", "bmp", "bmp"}) {
        const std::string path = yu::FileSystem::MkTempFile(folder.c_str(), "Orvek", suffix);
        ASSERT_FALSE(path.empty()) << suffix;
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::file_size(path), 0u);
        EXPECT_TRUE(IsInside(path, folder));
        const std::string name = fs::path(path).filename().string();
        EXPECT_EQ(name.rfind("Orvek", 0), 0u) << name;
        // A suffix gets a dot only if it lacks one: "bmp" gives ".bmp" and ".png" stays. With an
        // empty suffix there must be no extension, so the generated part of the name may not
        // contain a dot either.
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
    // A null folder selects the temporary folder; the file is unlinked below because no folder of
    // the test's own surrounds it.
    const std::string path = yu::FileSystem::MkTempFile(nullptr, "Orvek", "bmp");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(IsInside(path, yu::FileSystem::GetTempDirectory()));
    EXPECT_TRUE(yu::FileSystem::Unlink(path, false));
}

TEST(FileSystem, RefusesNamePartsThatCouldLeaveTheFolder) {
    // Separators, a drive colon and a control character are refused on every platform, whether
    // they come in the suffix, the prefix or the folder name.
    for (const char* part : {"../x", "a/b", "a\\b", "C:x", "x\n"}) {
        EXPECT_EQ(yu::FileSystem::MkTempFile(nullptr, "Orvek", part), "") << part;
        EXPECT_EQ(yu::FileSystem::MkTempFile(nullptr, part, "bmp"), "") << part;
        EXPECT_EQ(yu::FileSystem::MkTempDir(part), "") << part;
    }
}

TEST(FileSystem, MkTempFailsInAMissingFolder) {
    const std::string folder = yu::FileSystem::MkTempDir("missingtest");
    // Only the parent exists. The call must fail and not create the absent folder.
    const std::string missing = (fs::path(folder) / "absent").string();
    EXPECT_EQ(yu::FileSystem::MkTempFile(missing.c_str(), "Orvek", "bmp"), "");
    fs::remove_all(folder);
}

TEST(FileSystem, UnlinkRemovesFilesAndReportsMissingOnesByItsFlag) {
    const std::string path = yu::FileSystem::MkTempFile(nullptr, "unlinktest", "tmp");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(yu::FileSystem::Unlink(path, false));
    EXPECT_FALSE(fs::exists(path));
    // The flag decides the result for a path that is already gone: false reports a failure, true
    // accepts it. It does not extend to folders, as the end of this test shows.
    EXPECT_FALSE(yu::FileSystem::Unlink(path, false));
    EXPECT_TRUE(yu::FileSystem::Unlink(path, true));

    const std::string folder = yu::FileSystem::MkTempDir("unlinktest");
    EXPECT_FALSE(yu::FileSystem::Unlink(folder, true)) << "a folder is not a file";
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove_all(folder);
}

// A folder to remove: nested folders, an empty one, and files, one of them read-only.
class RemoveTreeTest : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, but TearDown still runs, so it has
    // to cope with a partly built fixture.
    void SetUp() override {
        m_tree = yu::FileSystem::MkTempDir("Orvek");
        m_outside = yu::FileSystem::MkTempDir("outside");
        ASSERT_FALSE(m_tree.empty());
        ASSERT_FALSE(m_outside.empty());
        fs::create_directories(fs::path(m_tree) / "a" / "b" / "c");
        fs::create_directories(fs::path(m_tree) / "empty");
        std::ofstream(fs::path(m_tree) / "top.txt") << "top";
        std::ofstream(fs::path(m_tree) / "a" / "b" / "c" / "deep.bin") << "deep";
        const fs::path readOnly = fs::path(m_tree) / "a" / "read-only.txt";
        std::ofstream(readOnly) << "kept?";
        // On Windows the read-only attribute stops a plain delete, so RemoveTree has to get past
        // it. On POSIX systems the permissions of the containing folder decide instead.
        fs::permissions(readOnly, fs::perms::owner_read, fs::perm_options::replace);
        std::ofstream(fs::path(m_outside) / "precious.txt") << "precious";
    }
    void TearDown() override {
        // Most of the tree may already be gone, and errors are dropped so that cleaning up cannot
        // throw.
        std::error_code ignored;
        fs::remove_all(m_tree, ignored);
        fs::remove_all(m_outside, ignored);
    }

    // Links inside the tree to the outside folder and to its file; false when the system
    // refuses to make links.
    bool LinkToTheOutside() {
        // Stops at the first refusal. One link leads to a folder and one to a file, since removing
        // them can take different paths.
        return MakeLink(m_outside, fs::path(m_tree) / "a" / "folder-link", true) &&
               MakeLink(fs::path(m_outside) / "precious.txt", fs::path(m_tree) / "file-link",
                        false);
    }

    std::string m_tree;
    std::string m_outside;
};

TEST_F(RemoveTreeTest, RemovesTheFolderWithEverythingInIt) {
    EXPECT_TRUE(yu::FileSystem::RemoveTree(m_tree));
    EXPECT_FALSE(fs::exists(m_tree));
    // The second call finds nothing and still succeeds, so callers may repeat a removal.
    EXPECT_TRUE(yu::FileSystem::RemoveTree(m_tree)) << "a folder that is gone is no failure";
}

TEST_F(RemoveTreeTest, RemovesLinksInsideWithoutFollowingThem) {
    if (!LinkToTheOutside()) {
        GTEST_SKIP() << "this system makes no symbolic links";
    }
    EXPECT_TRUE(yu::FileSystem::RemoveTree(m_tree));
    EXPECT_FALSE(fs::exists(m_tree));
    EXPECT_TRUE(fs::is_directory(m_outside));
    // Reading the text back shows that the file behind both links was neither deleted nor emptied.
    std::ifstream precious(fs::path(m_outside) / "precious.txt");
    std::string text;
    precious >> text;
    EXPECT_EQ(text, "precious");
}

TEST_F(RemoveTreeTest, RefusesWhatIsNoFolder) {
    const std::string file = (fs::path(m_tree) / "top.txt").string();
    EXPECT_FALSE(yu::FileSystem::RemoveTree(file));
    EXPECT_TRUE(fs::is_regular_file(file));
    // An empty path is refused, unlike the path of a folder that no longer exists, which counts as
    // removed.
    EXPECT_FALSE(yu::FileSystem::RemoveTree(""));

    const fs::path link = fs::path(m_tree) / "to-outside";
    // Here the link itself is the path to remove, not an entry met inside the tree. Whatever the
    // call returns, the file behind it must remain.
    if (MakeLink(m_outside, link, true)) {
        const bool removed = yu::FileSystem::RemoveTree(link.string());
        EXPECT_TRUE(fs::exists(fs::path(m_outside) / "precious.txt"));
        std::error_code error;
        // symlink_status looks at the link and not at its target. The refusal is demanded only
        // while the link is still there and recognised as one.
        if (fs::symlink_status(link, error).type() == fs::file_type::symlink) {
            EXPECT_FALSE(removed) << "a link to a folder";  // wine does not show its links
        }
    }
}

}  // namespace
