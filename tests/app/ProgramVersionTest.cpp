// Tests of the version block the build puts into the program, read back by the version reader.
#include "platform/sys/FileVersionInfo.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(ProgramVersionTest, ReadsTheBlockTheBuildPutIntoTheProgram) {
    test::StartUnitsOnce();
    TOwnedPtr<TSysFileVersionInfo> Info(New<TSysFileVersionInfo>(Utf8ToUtf16(test::KestrixProgramFile())));
    EXPECT_EQ(Info->ProductName(), u"Kestrix");
    EXPECT_EQ(Info->OriginalFilename(), u"kestrix");
    EXPECT_EQ(Info->FileDescription(), u"Редактор файла конфигурации Korvan Varnik-310");
    EXPECT_EQ(Info->FileVersion(), Info->BinFileVersion());
    ASSERT_EQ(Info->TranslationCount(), 1);
    EXPECT_EQ(Info->Translations(0).LangId, 0x0409);
    EXPECT_EQ(Info->Translations(0).CodePage, 1252);
    TVSFixedFileInfo Fixed;
    ASSERT_TRUE(ReadFixedFileInfo(Utf8ToUtf16(test::KestrixProgramFile()), Fixed));
    EXPECT_EQ(Fixed.Signature, 0xFEEF04BDu);
}

} // namespace
} // namespace kx
