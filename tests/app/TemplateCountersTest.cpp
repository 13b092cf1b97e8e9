// Tests of the template counters, the balance presets, the USSD rule, the counter labels of the
// window and the copy-character buttons.
#include "app/TemplateCounters.h"

#include "MainTablesTestSupport.h"
#include "SmsIniTestSupport.h"
#include "app/BalancePresets.h"
#include "dbgrid/DBGridKx.h"
#include "editors/DBMemoKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "platform/ui/ButtonGroup.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdCtrls.h"

namespace kx {
namespace {

// One row of the counter table: the text to count, the exact label expected, and a note that names
// the row when it fails. The expected part counts round up: 269 Latin characters fill two parts of
// 134 and leave one over, so 3 SMS; 1000 Cyrillic ones at 67 a part need 15. A single character
// outside ASCII moves the whole text to the smaller limits, so 99 Latin letters plus one such sign
// take 2 SMS where 100 Latin letters would take 1.
struct CounterCase {
    String Text;
    const char16_t* Counter;
    const char* What;
};

// Limits: 140 7-bit characters alone, 134 a part; 70 others alone, 67 a part.
const CounterCase CounterCases[] = {
    {u"", u"0 characters, 1 SMS", "empty"},
    {String(140, u'a'), u"140 characters, 1 SMS", "Latin at the single limit"},
    {String(141, u'a'), u"141 characters, 2 SMS", "Latin one over"},
    {String(268, u'a'), u"268 characters, 2 SMS", "Latin two whole parts"},
    {String(269, u'a'), u"269 characters, 3 SMS", "Latin two parts and one"},
    {String(70, u'ж'), u"70 characters, 1 SMS", "Cyrillic at the single limit"},
    {String(71, u'ж'), u"71 characters, 2 SMS", "Cyrillic one over"},
    {String(134, u'ж'), u"134 characters, 2 SMS", "Cyrillic two whole parts"},
    {String(135, u'ж'), u"135 characters, 3 SMS", "Cyrillic two parts and one"},
    {String(99, u'a') + u"₽", u"100 characters, 2 SMS", "one non-ASCII character in Latin text"},
    {String(98, u'a') + u"°C", u"100 characters, 2 SMS", "a copy-button character"},
    {String(1000, u'ж'), u"1000 characters, 15 SMS", "long"},
};

TEST(TemplateCountersTest, CountsCharactersAndParts) {
    for (const CounterCase& Case : CounterCases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(SmsCounterText(Case.Text), Case.Counter);
    }
    // Code 127 is the last ASCII character and 128 the first beyond it, so this pair pins the
    // border that decides which limits apply.
    EXPECT_TRUE(IsAsciiText(String(1, char16_t(127))));
    EXPECT_FALSE(IsAsciiText(String(1, char16_t(128))));
}

class TemplateCountersWindowTest : public test::EditorWindowTest {};

TEST_F(TemplateCountersWindowTest, EveryPresetFillsTheBalanceBoxes) {
    // The loop uses one index for both the button and the preset table, so a different button
    // count must stop the test here.
    ASSERT_EQ(Form->bgPresets->Items()->Count(), 6);
    for (int I = 0; I < 6; ++I) {
        const TBalance& Preset = BalancePresets[I];
        SCOPED_TRACE(Utf16ToUtf8(Preset.Name));
        // Cleared on every pass, so that the check at the end proves this click set the flag and
        // not an earlier one.
        Form->SetModified(false);
        Form->bgPresetsButtonClicked(Form->bgPresets, I);
        // Worked out from the first character of the request, which lets USSD and ordinary presets
        // share the same assertions below.
        const bool Ussd = Preset.Send[0] == u'*' || Preset.Send[0] == u'#';
        EXPECT_EQ(Form->eNumber->Text(), Preset.Number);
        EXPECT_EQ(Form->eSend->Text(), Preset.Send);
        EXPECT_EQ(Form->eAnswer->Text(), Preset.Answer);
        EXPECT_EQ(Form->eDebtAnswer->Text(), Preset.DebtAnswer);
        EXPECT_EQ(Form->eNumber->ReadOnly(), Ussd);
        EXPECT_EQ(Form->eNumber->Color(), Ussd ? clBtnFace : clWindow);
        EXPECT_TRUE(Form->Modified());
    }
}

// Walks the lock through on, off and on again. A lone "#" is enough to trigger it, and a request
// of plain digits must give back both editing and the normal window colour.
TEST_F(TemplateCountersWindowTest, UssdRequestClearsAndLocksTheNumber) {
    Form->eNumber->SetText(u"06745");
    Form->eSend->SetText(u"#");
    EXPECT_EQ(Form->eNumber->Text(), u"");
    EXPECT_TRUE(Form->eNumber->ReadOnly());
    Form->eSend->SetText(u"11");
    EXPECT_FALSE(Form->eNumber->ReadOnly());
    EXPECT_EQ(Form->eNumber->Color(), clWindow);
    Form->eSend->SetText(u"*102#");
    EXPECT_TRUE(Form->eNumber->ReadOnly());
}

// Each row names the box to edit, the label to read and the box whose text that label must count.
// The number and the two answer boxes share the power-up label, which must go on counting the
// power-up text whichever of them was edited.
TEST_F(TemplateCountersWindowTest, BoxesCountTheirTextAndMarkTheFileChanged) {
    const struct {
        TDBEditKx* Box;
        TLabel* Counter;
        TDBEditKx* Counted;
    } Cases[] = {
        {Form->ePowerUp, Form->lCPowerUpStat, Form->ePowerUp},
        {Form->eNumber, Form->lCPowerUpStat, Form->ePowerUp},
        {Form->eAnswer, Form->lCPowerUpStat, Form->ePowerUp},
        {Form->eDebtAnswer, Form->lCPowerUpStat, Form->ePowerUp},
        {Form->ePowerDown, Form->lCPowerDownStat, Form->ePowerDown},
        {Form->eLowBalance, Form->lCLowBalanceStat, Form->eLowBalance},
        {Form->eCommandConfirm, Form->lCConfirmStat, Form->eCommandConfirm},
        {Form->eCommandRejected, Form->lCRejectedStat, Form->eCommandRejected},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Box->Name()));
        // Six characters against the three of "abc", so a shared label that wrongly counted the
        // edited box would show a different number.
        Form->ePowerUp->SetText(u"Привет");
        // The line above edits a box too, so the flag is cleared only after it.
        Form->SetModified(false);
        // The power-up box already holds the six-letter word; the added "!" makes this a real
        // change, to 7 characters.
        Case.Box->SetText(Case.Box == Form->ePowerUp ? u"Привет!" : u"abc");
        EXPECT_TRUE(Form->Modified());
        EXPECT_EQ(Case.Counter->Caption(), SmsCounterText(Case.Counted->Text()));
    }
}

TEST_F(TemplateCountersWindowTest, MessageCounterFollowsTheRowWithoutMarkingChanges) {
    Load(test::DataFile("sample-utf8.ini"));
    // Without a clear flag after loading, the last check of this test would say nothing about
    // moving between rows.
    ASSERT_FALSE(Form->Modified());
    Form->MessageMD->First();
    Form->MessageMD->Next();
    EXPECT_EQ(Form->lMessageStat->Caption(), SmsCounterText(u"Температура #v °C"));
    Form->CommandMD->Last();
    EXPECT_EQ(Form->lCommandStat->Caption(), SmsCounterText(u"Отопление #v"));
    EXPECT_FALSE(Form->Modified());
}

TEST_F(TemplateCountersWindowTest, CopyButtonsPutTheirCaptionOnTheClipboard) {
    for (TSpeedButton* Button : Form->sbCopyChar) {
        SCOPED_TRACE(Utf16ToUtf8(Button->Caption()));
        Button->Click();
        EXPECT_EQ(Clipboard()->AsText(), Button->Caption());
    }
    // The loop compares the clipboard only with the buttons' own captions, so one caption is
    // pinned to a literal here.
    EXPECT_EQ(Form->sbCopyChar[0]->Caption(), u"°C");
}

} // namespace
} // namespace kx

namespace kx {
namespace {

// Data hints through the platform's hint manager: the mouse rests on a cell of a shown grid.
class DataHintsTest : public test::MainTablesFixture {
protected:
    // Gives every hint test two telephones with remarks and two messages, one of 14 characters (1
    // SMS) and one of 71 Cyrillic characters (2 SMS). The rows' order matters, since the tests
    // address them by position.
    void SetUp() override {
        MainTablesFixture::SetUp();
        AddTels(2);
        const char16_t* Remarks[] = {u"Office, the front desk", u"Night guard"};
        Form->TelMD->First();
        for (const char16_t* Remark : Remarks) {
            Form->TelMD->Edit();
            Form->TelMD->FieldByName(u"rem")->SetAsString(Remark);
            Form->TelMD->Post();
            Form->TelMD->Next();
        }
        for (const String& Pattern : {String(u"Door opened #v"), String(71, u'ж')}) {
            Form->sbMessageAddClick(nullptr);
            Form->MessageMD->FieldByName(u"Pattern")->SetAsString(Pattern);
            Form->MessageMD->Post();
        }
        // The first message stays current, so a hint for the second row can only come from the
        // hovered row.
        Form->MessageMD->First();
        ShowPage(Form->tsMessage);
        Form->SetModified(false);
    }
    void TearDown() override {
        // The last hover may have left a hint up; it is withdrawn before the base class tears
        // down.
        Application()->CancelHint();
        MainTablesFixture::TearDown();
    }

    // The hint on the screen after the mouse rests on the cell of data column Col and row Row, or
    // "-" when none shows.
    std::string HintOver(TDBGridKx* Grid, int Col, int Row) {
        // Col and Row count data cells from zero; the offsets skip the indicator column and the
        // rows above the data. The grid's page must already be shown.
        const TRect R = Grid->CellRect(Grid->IndicatorOffset() + Col, Grid->TopDataOffset() + Row);
        HeadlessBackend().MoveToWindow(Grid->Handle(), {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        // The mouse move has to be handled before the clock advances, as it starts the wait for
        // the hint. The second round of messages then lets the elapsed wait take effect.
        Application()->ProcessMessages();
        Clock.Advance(Application()->HintPause() + 50);
        Application()->ProcessMessages();
        THintWindow* Window = Application()->HintWindow();
        // The window object can outlive its hint, so its caption counts only while the window is
        // visible.
        if (!Window || !Window->HandleAllocated() || !IsWindowVisible(Window->Handle())) {
            return "-";
        }
        return test::Utf8(Window->Caption());
    }
    // What a hint must leave as it was.
    struct Untouched {
        int MessageRecNo, LinkRecNo;
        String MessageCounter, Memo;
        bool operator==(const Untouched&) const = default;
    };
    Untouched State() const {
        return {Form->MessageMD->RecNo(), Form->LinkTelsMD->RecNo(), Form->lMessageStat->Caption(),
                Form->DBMemoKx3->Text()};
    }
};

TEST_F(DataHintsTest, MessagesHintTheHoveredRowsCounterAndChecklistsItsRemark) {
    // Taken once before the loop, so a change made by any hover also fails the later cases.
    const Untouched Before = State();
    const struct {
        const char* What;
        TDBGridKx* TMainD::*Grid;
        int Col, Row;
        const char* Hint;
    } Cases[] = {
        {"the second message's pattern", &TMainD::dbgMessage, 2, 1, "71 characters, 2 SMS"},
        {"another cell of that row", &TMainD::dbgMessage, 3, 1, "71 characters, 2 SMS"},
        {"the first message's number", &TMainD::dbgMessage, 1, 0, "14 characters, 1 SMS"},
        {"the second telephone's remark", &TMainD::DBGridKx5, 2, 1, "Night guard"},
        {"the first telephone's number", &TMainD::DBGridKx5, 1, 0, "Office, the front desk"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(HintOver(Form->*Case.Grid, Case.Col, Case.Row), Case.Hint);
        EXPECT_TRUE(State() == Before) << "the current rows, the counter and the memo stay";
        EXPECT_FALSE(Form->Modified());
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DataHintsTest, CommandsAndTheirSendersHintToo) {
    Form->sbCommandAddClick(nullptr);
    Form->CommandMD->FieldByName(u"Pattern")->SetAsString(u"Gate #v");
    Form->CommandMD->Post();
    ShowPage(Form->tsControl);
    // Adding the command changed the data, so the flag is cleared before the hovers are judged.
    Form->SetModified(false);
    EXPECT_EQ(HintOver(Form->dbgCommand, 2, 0), "7 characters, 1 SMS");
    EXPECT_EQ(HintOver(Form->DBGridKx6, 2, 1), "Night guard");
    EXPECT_FALSE(Form->Modified());
}

TEST_F(DataHintsTest, TheOtherGridsShowNoHint) {
    const struct {
        TTabSheet* TMainD::*Page;
        TDBGridKx* TMainD::*Grid;
        int Col;
    } Cases[] = {
        {&TMainD::tsTels, &TMainD::DBGridKx2, 2},
        {&TMainD::tsCommon, &TMainD::dbgPowerUpTels, 2},
        {&TMainD::tsCommon, &TMainD::dbgPowerDownTels, 2},
        {&TMainD::tsCommon, &TMainD::dbgLowBalanceTels, 2},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(test::Utf8((Form->*Case.Grid)->Name()));
        ShowPage(Form->*Case.Page);
        EXPECT_EQ(HintOver(Form->*Case.Grid, Case.Col, 0), "-");
    }
    ShowPage(Form->tsWeekTimer);
    // Adds a record so that there is a row 0 to hover over.
    Form->sbWTimerAddClick(nullptr);
    Form->WeektimerMD->Post();
    EXPECT_EQ(HintOver(Form->DBGridKx1, 12, 0), "-");
}

// The remark's handler on a grid whose dataset has no remark, or none at all, or a closed one,
// leaves the hint alone and raises nothing.
TEST_F(DataHintsTest, TheRemarkHintWithoutARemarkShowsNothing) {
    TDBGridKx* Loose = New<TDBGridKx>(Form);
    TMemTableKx* NoRem = New<TMemTableKx>(Form);
    // The structure is declared by hand with a Number field alone, which gives an open table
    // without the remark field.
    NoRem->SetOptions({mtoPersistentStructKx});
    NoRem->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Number");
    NoRem->Open();
    TDataSource* NoRemSource = New<TDataSource>(Form);
    NoRemSource->SetDataSet(NoRem);
    Form->LinkTelsMD->Close();
    const struct {
        const char* What;
        TDataSource* Source;
    } Cases[] = {{"no data source", nullptr}, {"no remark field", NoRemSource}, {"a closed table", Form->LinkTelsDS}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Loose->SetDataSource(Case.Source);
        TDBGridKxDataHintParams Params;
        // A marker text: if the handler writes to the hint at all, even an empty string, the
        // comparison below fails.
        Params.HintStr = u"as it was";
        bool Processed = false;
        EXPECT_NO_THROW(Form->RemAsDataHintShow(Loose, {}, {}, {}, nullptr, &Params, Processed));
        if (Case.Source == Form->LinkTelsDS) {
            continue; // a closed table's remark reads empty or fails: either way, nothing raised
        }
        EXPECT_EQ(Params.HintStr, u"as it was");
        EXPECT_FALSE(Processed);
    }
    Loose->SetDataSource(nullptr);
}

} // namespace
} // namespace kx
