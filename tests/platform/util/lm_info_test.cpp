/*
 * Checks how yp::LmInfo finds a product's bin folder and how it reports the executable extension
 * and a version. The fixture builds a temporary installation, and the folder tests name it through
 * an environment variable, an installation record, both or neither. The record is a registry value
 * under HKEY_LOCAL_MACHINE on Windows and a text file below XDG_CONFIG_HOME elsewhere. Both
 * sources are shared with the whole process or machine, so SetUp starts without the variable and
 * TearDown takes both away again.
 */
#include "yp/lm_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "yp/environment.h"
#include "yu/file_system.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

const char* const kProduct = "Quarn Test Product";
const char* const kVariable = "QUARN_TEST_INSTALLATION";

// A temporary installation with a bin folder, and an installation record for kProduct that
// names it while the fixture lives.
class LmInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_root = yu::FileSystem::MkTempDir("lminfo");
        // Without a root the paths below would become relative to the working directory, so set-up
        // ends here.
        ASSERT_FALSE(m_root.empty());
        m_bin = (fs::path(m_root) / "Program Files" / "bin").string();
        fs::create_directories(m_bin);
        yp::Environment::Unset(kVariable);
        // Kept for RemoveRecord. An empty value counts as "not set" there, so a variable that was
        // set but empty ends up unset.
        m_previousConfigHome = yp::Environment::Get("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        RemoveRecord();
        yp::Environment::Unset(kVariable);
        fs::remove_all(m_root);
    }

#if defined(_WIN32)
    // Opens the key if it exists, so a second call replaces the value. The process needs write
    // access to HKEY_LOCAL_MACHINE; the ASSERT leaves only this helper, not the calling test.
    void WriteRecord(const std::string& binPath, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        ASSERT_EQ(
            ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\") + kProduct).c_str(), 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The size counts the terminating zero, which belongs to the data of a registry string.
        EXPECT_EQ(::RegSetValueExA(key, "BinPath", 0, type,
                                   reinterpret_cast<const BYTE*>(binPath.c_str()),
                                   static_cast<DWORD>(binPath.size() + 1)),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    void RemoveRecord() {
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\") + kProduct).c_str());
    }
#else
    void WriteRecord(const std::string& binPath) {
        const fs::path config = fs::path(m_root) / "config";
        fs::create_directories(config / kProduct);
        // The temporary stream is closed at the end of this statement, so the record is complete
        // before a lookup reads it. A repeated call truncates the file and so replaces the record.
        std::ofstream(config / kProduct / "installation") << binPath << "\n";
        yp::Environment::Set("XDG_CONFIG_HOME", config.string());
    }
    void RemoveRecord() {
        if (m_previousConfigHome.empty()) {
            yp::Environment::Unset("XDG_CONFIG_HOME");
        } else {
            yp::Environment::Set("XDG_CONFIG_HOME", m_previousConfigHome);
        }
    }
#endif

    std::string m_previousConfigHome;
    std::string m_root;
    std::string m_bin;
};

TEST_F(LmInfoTest, FindsNothingWithoutVariableOrRecord) {
    // The old text shows that a failed lookup clears its output.
    std::string out = "stale";
    EXPECT_FALSE(yp::LmInfo::GetBinPath(out, kProduct, kVariable));
    EXPECT_EQ(out, "");
}

TEST_F(LmInfoTest, TheEnvironmentVariableComesFirst) {
    // The two sources name different folders, so the result tells which one answered.
    WriteRecord((fs::path(m_root) / "other").string());
    yp::Environment::Set(kVariable, m_bin);
    std::string out;
    EXPECT_TRUE(yp::LmInfo::GetBinPath(out, kProduct, kVariable));
    EXPECT_EQ(out, m_bin);
}

TEST_F(LmInfoTest, TheRecordNamesTheBinFolderOfAProductWithBlanksInItsName) {
    WriteRecord(m_bin);
    std::string out;
    EXPECT_TRUE(yp::LmInfo::GetBinPath(out, kProduct, kVariable));
    EXPECT_EQ(out, m_bin);
}

TEST_F(LmInfoTest, AVariableOrRecordNamingNoFolderIsPassedOver) {
    // The variable keeps naming an absent folder through the whole test, so the result depends on
    // the record alone: none, then a good one, then one that names an absent folder too.
    yp::Environment::Set(kVariable, (fs::path(m_root) / "absent").string());
    std::string out;
    EXPECT_FALSE(yp::LmInfo::GetBinPath(out, kProduct, kVariable));
    WriteRecord(m_bin);
    EXPECT_TRUE(yp::LmInfo::GetBinPath(out, kProduct, kVariable));
    EXPECT_EQ(out, m_bin);
    WriteRecord((fs::path(m_root) / "absent").string());
    EXPECT_FALSE(yp::LmInfo::GetBinPath(out, kProduct, kVariable));
}

#if defined(_WIN32)
TEST_F(LmInfoTest, ARegistryRecordMayReferToEnvironmentVariables) {
    yp::Environment::Set(kVariable + std::string("_ROOT"), m_root);
    // The stored text is "%QUARN_TEST_INSTALLATION_ROOT%\Program Files\bin", which gives m_bin
    // once the reference is expanded.
    WriteRecord("%" + std::string(kVariable) + "_ROOT%\\Program Files\\bin", REG_EXPAND_SZ);
    std::string out;
    EXPECT_TRUE(yp::LmInfo::GetBinPath(out, kProduct, kVariable));
    EXPECT_EQ(out, m_bin);
    // TearDown unsets only kVariable, so this second variable is removed here.
    yp::Environment::Unset(kVariable + std::string("_ROOT"));
}
#endif

TEST(LmInfo, ReportsTheExecutableExtensionAndItsVersion) {
    std::string extension = "stale";
    EXPECT_TRUE(yp::LmInfo::GetExeExtension(extension));
#if defined(_WIN32)
    EXPECT_EQ(extension, ".exe");
#else
    // The call still returns true: an empty extension is an answer, not a failure.
    EXPECT_EQ(extension, "");
#endif
    std::string version;
    EXPECT_TRUE(yp::LmInfo::GetVersion(version, ""));
    // Three dots mean four parts, as in 1.2.3.4.
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
    // The version still holds the text of the first call, so this also shows that a failure clears
    // it.
    EXPECT_FALSE(yp::LmInfo::GetVersion(version, "unknown module"));
    EXPECT_EQ(version, "");
}

}  // namespace
