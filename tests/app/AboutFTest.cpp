// Tests of the About box: the version texts of the program file, the top panel that goes away
// when the block has nothing to say, and the link.
#include "app/AboutF.h"

#include "AppTestSupport.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/sys/FileTime.h"
#include "platform/ui/ExtCtrls.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

class AboutFTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartUnitsOnce();
        About = New<TAboutD>(nullptr);
    }
    void TearDown() override { About->Free(); }

    void ShowFor(const String& ProgramFile) {
        About->SetProgramFile(ProgramFile);
        About->Show();
        Application()->ProcessMessages();
    }

    TVirtualClockScope Clock;
    TAboutD* About = nullptr;
};

TEST_F(AboutFTest, ShowsTheVersionTextsOfTheProgramFile) {
    const String Exe = Utf8ToUtf16(test::KestrixProgramFile());
    ShowFor(Exe);
    EXPECT_EQ(About->CommentL->Caption(),
              u"Редактор файла конфигурации Korvan Varnik-310\r\n© Lumbra\r\nsupport@lumbra.example");
    const String Date = FormatDateTime(u"DD/MM/YYYY HH:NN:SS", FileLastWriteTime(Exe));
    // Regression: the line said "32-bit" in a 64-bit program.
    const String WordSize = sizeof(void*) == 8 ? u"64-bit" : u"32-bit";
    EXPECT_EQ(About->VersionP->Caption(), u"Kestrix: Версия 0.1.0.0 (" + Date + u") " + WordSize);
    EXPECT_TRUE(About->TopP->Visible());
    EXPECT_EQ(About->Caption(), u"О программе");
    EXPECT_EQ(About->ClientWidth(), 437);
    // At least the design's height: taller when the comment needs it (below).
    EXPECT_GE(About->ClientHeight(), 67);
    test::SaveWindowPng(About->Handle(), "AboutD");
}

// Three lines of comment and the link did not fit the design's 48-pixel top panel; centred, the
// first line started on the box's top edge. The box grows until the text keeps clear of it.
TEST_F(AboutFTest, TheCommentsFirstLineKeepsClearOfTheTopEdge) {
    ShowFor(Utf8ToUtf16(test::KestrixProgramFile()));
    About->Repaint();
    Application()->ProcessMessages();
    const TWindowImage Image = GetWindowImage(About->TopP->Handle());
    auto InkInRow = [&](int Y) {
        int Ink = 0;
        for (int X = About->CommentP->Left(); X < About->CommentP->Left() + About->CommentP->Width(); ++X) {
            const Integer C = Image.PixelColor(X, Y);
            Ink += GetRValue(C) + GetGValue(C) + GetBValue(C) < 3 * 128 ? 1 : 0;
        }
        return Ink;
    };
    EXPECT_EQ(InkInRow(0), 0);
    EXPECT_EQ(InkInRow(1), 0);
    int FirstInk = 0;
    while (FirstInk < Image.Height && InkInRow(FirstInk) == 0) {
        ++FirstInk;
    }
    EXPECT_LT(FirstInk, 8) << "the text starts near the top, as centred lines that fill the panel do";
    // The link still sits under the comment, whole, inside the panel.
    EXPECT_LE(About->LinkLabel1->BoundsRect().Bottom, About->CommentP->ClientHeight());
    EXPECT_LE(About->CommentP->BoundsRect().Bottom, About->TopP->Height());
    // The version line below keeps room for its text.
    EXPECT_GE(About->VersionP->Height(), 67 - 48);
}

TEST_F(AboutFTest, ABlockWithoutDescriptionNoticeOrCommentsHidesTheTopPanel) {
    const auto File = test::ScratchFolder("about") / "quiet";
    TVersionBlockSpec Spec;
    Spec.Strings = {{u"ProductName", u"Quiet"}, {u"FileVersion", u"2.0"}};
    test::WriteElfWithVersionBlock(File, BuildVersionBlock(Spec));
    ShowFor(test::ToString(File));
    EXPECT_FALSE(About->TopP->Visible());
    EXPECT_EQ(About->VersionP->Caption().substr(0, 19), u"Quiet: Версия 2.0 (");
    test::SaveWindowPng(About->Handle(), "AboutD_quiet");
}

TEST_F(AboutFTest, ClickingTheLinkOpensTheDevicePage) {
    std::vector<String> Opened;
    const TShellOpenHook Old = SetShellOpenHook([&Opened](const String& Target) { Opened.push_back(Target); });
    ShowFor(Utf8ToUtf16(test::KestrixProgramFile()));
    TLinkLabelKx* Link = About->LinkLabel1;
    HeadlessBackend().Click(Link->ClientToScreen({Link->Width() / 2, Link->Height() / 2}));
    Application()->ProcessMessages();
    SetShellOpenHook(Old);
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], About->LinkLabel1->Link());
    EXPECT_EQ(About->LinkLabel1->Caption(), u"Страница устройства");
}

} // namespace
} // namespace kx
