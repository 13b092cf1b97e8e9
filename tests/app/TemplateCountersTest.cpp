// Tests of the template counters, the balance presets, the USSD rule, the counter labels of the
// window and the copy-character buttons.
#include "app/TemplateCounters.h"

#include "SmsIniTestSupport.h"
#include "app/BalancePresets.h"
#include "platform/ui/ButtonGroup.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdCtrls.h"

namespace kx {
namespace {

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
    EXPECT_TRUE(IsAsciiText(String(1, char16_t(127))));
    EXPECT_FALSE(IsAsciiText(String(1, char16_t(128))));
}

class TemplateCountersWindowTest : public test::EditorWindowTest {};

TEST_F(TemplateCountersWindowTest, EveryPresetFillsTheBalanceBoxes) {
    ASSERT_EQ(Form->bgPresets->Items()->Count(), 6);
    for (int I = 0; I < 6; ++I) {
        const TBalance& Preset = BalancePresets[I];
        SCOPED_TRACE(Utf16ToUtf8(Preset.Name));
        Form->SetModified(false);
        Form->bgPresetsButtonClicked(Form->bgPresets, I);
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
        Form->ePowerUp->SetText(u"Привет");
        Form->SetModified(false);
        Case.Box->SetText(Case.Box == Form->ePowerUp ? u"Привет!" : u"abc");
        EXPECT_TRUE(Form->Modified());
        EXPECT_EQ(Case.Counter->Caption(), SmsCounterText(Case.Counted->Text()));
    }
}

TEST_F(TemplateCountersWindowTest, MessageCounterFollowsTheRowWithoutMarkingChanges) {
    Load(test::DataFile("sample-utf8.ini"));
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
    EXPECT_EQ(Form->sbCopyChar[0]->Caption(), u"°C");
}

} // namespace
} // namespace kx
