// Tests of our registry store: root-name prefixes on key paths, values that round-trip, and the
// readers that fall back to their defaults.
#include "platform/sys/Registry.h"

#include "platform/sys/CharTable.h"
#include "tests/platform/SysTestSupport.h"

#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kx {
namespace {

// Three forms of path are accepted: a short root name, a long one with a leading backslash, and no
// root at all, which comes back unchanged. A path that names a different root throws instead of
// being read under the wrong one.
TEST(RegistryTest, KeyPathPrefixMustNameTheGivenRoot) {
    EXPECT_EQ(RegistryKeyPathForRoot(HKEY_LOCAL_MACHINE, u"HKLM\\SOFTWARE"), u"SOFTWARE");
    EXPECT_EQ(RegistryKeyPathForRoot(HKEY_LOCAL_MACHINE, u"\\HKEY_LOCAL_MACHINE\\SOFTWARE\\X"), u"SOFTWARE\\X");
    EXPECT_EQ(RegistryKeyPathForRoot(HKEY_CURRENT_USER, u"Software\\Lumbra"), u"Software\\Lumbra");
    try {
        RegistryKeyPathForRoot(HKEY_CURRENT_USER, u"HKLM\\SOFTWARE");
        ADD_FAILURE() << "no error";
    } catch (const ESysRegistryError& E) {
        EXPECT_EQ(E.Message(), u"\"HKLM\\SOFTWARE\" does not match RootKey");
    }
    EXPECT_EQ(RootKeyName(HKEY_USERS), u"HKEY_USERS");
    // A handle without a known name is shown as "$" and eight hex digits, so 0x1234 gives
    // $00001234.
    EXPECT_EQ(RootKeyName(0x1234), u"$00001234");
}

TEST(RegistryTest, ValuesRoundTripAndReadersFallBack) {
    test::StartSysUnitsOnce();
    TRegistry* Reg = New<TRegistry>(HKEY_CURRENT_USER);
    // The key must not exist yet, so this also proves that the test starts with an empty store; a
    // key left by an earlier run stops it here. The second argument decides whether OpenKey
    // creates the key.
    ASSERT_FALSE(Reg->OpenKey(u"Software\\RegistryTest", false));
    ASSERT_TRUE(Reg->OpenKey(u"Software\\RegistryTest", true));
    Reg->WriteString(u"Name", u"Значение");
    Reg->WriteInteger(u"Count", 42);
    // The readers below get only a root and a path, so they must find the values in the store
    // itself and not in this object.
    Reg->Free();

    EXPECT_EQ(RegistryStringOrDefault(HKEY_CURRENT_USER, u"HKCU\\Software\\RegistryTest", u"Name", u"d"), u"Значение");
    EXPECT_EQ(RegistryIntegerOrDefault(HKEY_CURRENT_USER, u"Software\\RegistryTest", u"Count", 0), 42);
    // A value of the wrong kind gives the default too: "Name" holds text, so the integer reader
    // answers 7 and does not throw.
    EXPECT_EQ(RegistryIntegerOrDefault(HKEY_CURRENT_USER, u"Software\\RegistryTest", u"Name", 7), 7);
    EXPECT_EQ(RegistryStringOrDefault(HKEY_CURRENT_USER, u"Software\\RegistryTest", u"Missing", u"d"), u"d");
    EXPECT_EQ(RegistryStringOrDefault(HKEY_CURRENT_USER, u"Software\\NoSuchKey", u"Name", u"d"), u"d");
    // The prefix names another root, for which RegistryKeyPathForRoot throws; the reader turns
    // that into its default.
    EXPECT_EQ(RegistryStringOrDefault(HKEY_LOCAL_MACHINE, u"HKCU\\Software\\RegistryTest", u"Name", u"d"), u"d");
}

// A line whose kind letter is "=" names its value after the letter and its space, like any other;
// rewriting the file for another value keeps it.
TEST(RegistryTest, AnEqualsSignAsTheKindLetterIsNoPartOfTheName) {
    test::StartSysUnitsOnce();
    TOwnedPtr<TRegistry> Reg(New<TRegistry>(HKEY_CURRENT_USER));
    ASSERT_TRUE(Reg->OpenKey(u"Software\\RegistryKindTest", true));
    const auto Values = std::filesystem::path(Utf16ToUtf8(RegistryFolder())) / "HKEY_CURRENT_USER" / "Software" /
                        "RegistryKindTest" / "values";
    // The temporary stream closes at the end of this statement, so the lines are on disk before
    // the next call. The key is already open, and its object still has to see them.
    std::ofstream(Values, std::ios::binary | std::ios::trunc) << "= A=1\n= O\n";
    ASSERT_TRUE(Reg->ValueExists(u"A"));
    EXPECT_EQ(Reg->ReadString(u"A"), u"1");
    EXPECT_FALSE(Reg->ValueExists(u"O")) << "a line without a name and its \"=\"";
    Reg->WriteInteger(u"Other", 2);
    EXPECT_EQ(Reg->ReadString(u"A"), u"1");
    EXPECT_EQ(Reg->ReadInteger(u"Other"), 2);
}

} // namespace
} // namespace kx
