// Tests of the settings stores: the two registry keys are made on the first start and found again
// on the next, the INI file is taken only when present, and the debug line goes out either way.
#include "app/uOptions.h"

#include "AppTestSupport.h"
#include "platform/sys/Registry.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Plays program starts and stops of the options unit inside a scratch configuration folder. SetUp
// stops the unit after pointing XDG_CONFIG_HOME at that folder, so a test's first InitOptionsUnit
// is a first start, and each DoneOptionsUnit and InitOptionsUnit pair after it is a restart over
// the same files. Debug text is collected in DebugLines throughout. TearDown puts the environment
// back before it starts the unit again.
class uOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartUnitsOnce();
        OldConfig = std::getenv("XDG_CONFIG_HOME");
        Config = test::ScratchFolder("options_config");
        setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
        OldHook = SetDebugOutputHook([this](const String& Text) { DebugLines.push_back(Text); });
        DoneOptionsUnit();
    }
    void TearDown() override {
        DoneOptionsUnit();
        setenv("XDG_CONFIG_HOME", OldConfig.c_str(), 1);
        InitOptionsUnit();
        // The hook installed in SetUp captures this fixture, so it must be gone before the fixture
        // is destroyed.
        SetDebugOutputHook(OldHook);
    }

    // Registry keys are kept as folders: "Global" gives
    // kestrix/registry/HKEY_CURRENT_USER/Software/Lumbra/Global below Config.
    std::filesystem::path KeyFolder(const std::string& Name) const {
        return Config / "kestrix" / "registry" / "HKEY_CURRENT_USER" / "Software" / "Lumbra" / Name;
    }

    std::string OldConfig;
    std::filesystem::path Config;
    TDebugOutputHook OldHook;
    std::vector<String> DebugLines;
};

TEST_F(uOptionsTest, KeysAreCreatedOnTheFirstStartAndReusedLater) {
    EXPECT_FALSE(std::filesystem::exists(KeyFolder("kx_app_tests")));
    InitOptionsUnit();
    EXPECT_EQ(ProductKeyPath, u"Software\\Lumbra\\kx_app_tests");
    EXPECT_EQ(GlobalKeyPath, u"Software\\Lumbra\\Global");
    EXPECT_TRUE(std::filesystem::is_directory(KeyFolder("kx_app_tests")));
    EXPECT_TRUE(std::filesystem::is_directory(KeyFolder("Global")));
    // Read back after the restart, which proves that the existing key was opened and not made
    // afresh.
    ProductSettings->RegIniFile()->WriteString(u"Mark", u"kept");

    DoneOptionsUnit();
    EXPECT_EQ(ProductSettings, nullptr);
    EXPECT_EQ(ProductKeyPath, u"");
    InitOptionsUnit();
    EXPECT_EQ(ProductSettings->RegIniFile()->ReadString(u"Mark"), u"kept");
    EXPECT_TRUE(ProductRegistry->CurrentPath().empty());
}

TEST_F(uOptionsTest, IniFileIsTakenOnlyWhenPresentAndTheDebugLineGoesOutEitherWay) {
    const auto Folder = test::ScratchFolder("options_cwd");
    // The INI file is looked up as "./kx_app_tests.ini", so the current folder decides whether it
    // is found.
    test::TCurrentFolderScope InFolder(Folder);
    InitOptionsUnit();
    EXPECT_EQ(LocalSettings, nullptr);
    DoneOptionsUnit();

    std::ofstream(Folder / "kx_app_tests.ini") << "[x]\n";
    InitOptionsUnit();
    ASSERT_NE(LocalSettings, nullptr);
    EXPECT_EQ(LocalSettings->FileName(), u"./kx_app_tests.ini");
    // One line for each of the two starts, the first without a file.
    EXPECT_EQ(DebugLines, (std::vector<String>{u"Ини-файл:./kx_app_tests.ini", u"Ини-файл:./kx_app_tests.ini"}));
}

} // namespace
} // namespace kx
