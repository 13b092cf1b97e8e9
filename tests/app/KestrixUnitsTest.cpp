// Tests of the editor's start-up pieces that the program block uses: the error box that puts a
// refusal in front of the operator, and the process-wide objects the unit start-up makes.
#include "app/KestrixUnits.h"

#include "MainTablesTestSupport.h"

#include "axisgrid/PropFilerKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxStyle.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
#include "editors/DBCtrlsKx.h"
#include "editors/DBEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/MemoEditFormsKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "platform/rtl/ResStrings.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Themes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace kx::test {
namespace {

// The platform's default error box once wrote to the standard error stream: a telephone refused on
// leaving its page showed nothing, and the operator saw only that the page would not change.
class ErrorBoxFixture : public MainTablesFixture {
protected:
    void SetUp() override {
        MainTablesFixture::SetUp();
        OldBoxHook = SetMessageBoxHook([this](const String& Text, const String& Caption, UINT Flags) {
            Boxes.push_back({Text, Caption, Flags});
            return IDOK;
        });
        SetErrorBoxHook(nullptr); // the application's own error box, as the program has it
    }
    void TearDown() override {
        SetMessageBoxHook(OldBoxHook);
        MainTablesFixture::TearDown();
    }

    struct TBox {
        String Text;
        String Caption;
        UINT Flags;
    };
    TMessageBoxHook OldBoxHook;
    std::vector<TBox> Boxes;
};

TEST_F(ErrorBoxFixture, RefusedTelephoneOnPageChangeShowsItsRuleInAMessageBox) {
    Application()->SetTitle(u"Varnik-310 SMS.INI file editor");
    Press(Form->sbTelAdd);
    Form->TelMD->FieldByName(u"Number")->SetAsString(u"79001234567");
    const TRect Tab = Form->pcMode->TabRect(Form->tsCommon->TabIndex());
    HeadlessBackend().ClickWindow(Form->pcMode->Handle(), {Tab.Left + Tab.Width() / 2, Tab.Top + Tab.Height() / 2});
    Application()->ProcessMessages();

    EXPECT_EQ(Form->pcMode->ActivePage(), Form->tsTels);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, u"The number must be in the international format: start with +");
    EXPECT_EQ(Boxes[0].Caption, u"Varnik-310 SMS.INI file editor");
    EXPECT_EQ(Boxes[0].Flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_TRUE(Errors.empty()); // the recording hook of the fixture was replaced
}

// The grid unit starts with the rest: every grid made afterwards finds the default draw style.
TEST(KestrixUnitsTest, StartUpMakesTheDefaultGridDrawStyle) {
    StartUnitsOnce();
    ASSERT_NE(GlobalGridDrawStyle(), nullptr);
    EXPECT_EQ(GlobalGridDrawStyle()->SelectionStyle(), gsdsDefaultKx);
}

// The gallery once started only the platform and the data-aware editors: no grid found a default
// draw style there, so every grid and list page showed the classic selection the product never
// paints. Its main function starts the units with the editor's routine and with no unit of its own.
TEST(KestrixUnitsTest, GalleryStartsWithTheEditorsStartUpRoutine) {
    std::ifstream In(GalleryMainSource());
    ASSERT_TRUE(In.good()) << GalleryMainSource();
    const std::string Source((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const size_t Main = Source.find("int main(");
    ASSERT_NE(Main, std::string::npos);
    const std::string Body = Source.substr(Main);
    const size_t Start = Body.find("InitKestrixUnits();");
    ASSERT_NE(Start, std::string::npos);
    EXPECT_LT(Start, Body.find("Page(")); // before the first page renders
    EXPECT_NE(Body.find("DoneKestrixUnits();"), std::string::npos);
    EXPECT_FALSE(std::regex_search(Body, std::regex(R"(\bInit(?!KestrixUnits)\w+\(\))")));
    EXPECT_FALSE(std::regex_search(Body, std::regex(R"(\bDone(?!KestrixUnits)\w+\(\))")));
}

// The editors' unit starts after the grid foundation: flat frames stay off under visual styles.
TEST(KestrixUnitsTest, StartUpSetsTheEditorsUnitVariables) {
    StartUnitsOnce();
    EXPECT_FALSE(FlatEditFrameUnderStylesKx);
}

// The editors once kept their own copy of the default edit-button width, taken at start-up in the
// classic look: after a switch to the themed look a flat box's buttons kept the classic width,
// odd where the themed one is even. Every reader takes the one width, refreshed by the switch.
TEST(KestrixUnitsTest, AFlatEditBoxTakesTheEditButtonWidthOfTheLookInForce) {
    StartUnitsOnce();
    TForm* Form = New<TForm>(nullptr);
    auto* Box = New<TDBEditKx>(Form);
    Box->SetParent(Form);
    Box->SetBounds(10, 10, 200, 21);
    Box->SetFlat(true);
    Box->EditButton()->SetVisible(true);
    Box->HandleNeeded();
    int Widths[2] = {};
    for (const bool Styled : {false, true}) {
        SCOPED_TRACE(Styled ? "themed" : "classic");
        const TStyleServicesScope Look(Styled);
        Box->ButtonsBox()->UpdateEditButtonControlList();
        Widths[Styled ? 1 : 0] = Box->ButtonsBox()->BtnCtlList()[0].EditButtonControl->Width();
        EXPECT_EQ(Widths[Styled ? 1 : 0], DefaultEditButtonWidth());
        EXPECT_EQ(Widths[Styled ? 1 : 0] % 2, Styled ? 0 : 1) << "even themed, odd classic";
    }
    Form->Free();
}

// The drop-down form classes are found by name, the memo window edits texts and is the edit
// boxes' default drop-down form.
TEST(KestrixUnitsTest, StartUpRegistersTheDropDownFormClasses) {
    StartUnitsOnce();
    EXPECT_EQ(GetClass(u"TCustomDropDownFormKx"), &TCustomDropDownFormKx::StaticClass());
    EXPECT_EQ(GetClass(u"TMemoEditWinKx"), &TMemoEditWinKx::StaticClass());
    EXPECT_EQ(DefaultEditTextProcKx, &MemoEditText);
    EXPECT_EQ(DefaultDropDownEditorFormClassKx, &TMemoEditWinKx::StaticClass());
    EXPECT_EQ(DefaultEditButtonActionProcKx, &DefaultEditControlButtonAction);
}

// The picture formats' unit starts with the rest: the drag cursor slots name the stock cursors.
TEST(KestrixUnitsTest, StartUpFillsTheDragCursorSlots) {
    StartUnitsOnce();
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->Cursors(368), Screen()->Cursors(crMultiDrag));
    EXPECT_EQ(Screen()->Cursors(369), Screen()->Cursors(crDrag));
    EXPECT_EQ(Screen()->Cursors(371), Screen()->Cursors(crMultiDrag));
}

// The form interceptor first, then the data grid unit's column interceptors: the data grid starts
// after the property interceptors' unit.
TEST(KestrixUnitsTest, StartUpRegistersTheFormAndColumnInterceptors) {
    StartUnitsOnce();
    const std::vector<TStoragePropertyInterceptorPair> Pairs = RegisteredStoragePropertyInterceptors();
    ASSERT_EQ(Pairs.size(), 3u);
    EXPECT_EQ(Pairs[0].TargetClass, &TCustomForm::StaticClass());
    EXPECT_EQ(Pairs[0].InterceptorClass, &TFormStoragePropertyInterceptor::StaticClass());
    EXPECT_EQ(Pairs[1].TargetClass, &TColumnKx::StaticClass());
    EXPECT_EQ(Pairs[1].InterceptorClass, &TColumnKxPropertyInterceptor::StaticClass());
    EXPECT_EQ(Pairs[2].TargetClass, &TDBGridColumnsKx::StaticClass());
    EXPECT_EQ(Pairs[2].InterceptorClass, &TColumnsKxPropertyInterceptor::StaticClass());
}

// The data grid unit starts with the rest: grids find the shared style, center and sort-marker font.
TEST(KestrixUnitsTest, StartUpMakesTheDataGridsSharedObjects) {
    StartUnitsOnce();
    EXPECT_NE(GlobalDBGridStyle(), nullptr);
    EXPECT_NE(GlobalDBGridCenter(), nullptr);
    ASSERT_NE(SortMarkerFontKx(), nullptr);
    EXPECT_EQ(SortMarkerFontKx()->Name(), u"Arial");
    EXPECT_NE(GetClass(u"TRowDetailPanelControlKx"), nullptr);
}

// The data grid's utilities start with the rest: a column filter's errors have their texts and the
// dataset filter text brackets its field names.
TEST(KestrixUnitsTest, StartUpGivesTheFilterLanguageItsMessages) {
    StartUnitsOnce();
    EXPECT_EQ(LoadResString(SSTFilterMissingQuoteKx), u"Отсутствует кавычка: ");
    EXPECT_EQ(FilterFieldNamePrefix + u"F" + FilterFieldNameSuffix, u"[F]");
}

// The data-provider unit starts with the rest: its streamable classes can be found by name.
TEST(KestrixUnitsTest, StartUpRegistersTheDataProviderClasses) {
    StartUnitsOnce();
    for (const char16_t* Name : {u"TPxDataItemsList", u"TPxBaseDataItem", u"TPxDataItemTextImpl",
                                 u"TPxDataConsumerItemSelect", u"TPxFixedDataContext"}) {
        SCOPED_TRACE(Utf16ToUtf8(Name));
        EXPECT_NE(GetClass(Name), nullptr);
    }
}

} // namespace
} // namespace kx::test
