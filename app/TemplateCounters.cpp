// TemplateCounters.cpp: the SMS counters of the templates, the balance presets, the USSD rule and
// the copy-character buttons of the main window.
// The counters of the notices and command replies mark the file changed because they run on the
// operator's typing; the message and command counters follow the current row and so do not.
#include "app/TemplateCounters.h"

#include "app/BalancePresets.h"
#include "app/MainF.h"
#include "app/SmsIniFormat.h"
#include "dbgrid/DBGridKx.h"
#include "editors/DBEditKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdCtrls.h"

#include <utility>

namespace kx {

namespace {

// Parts of Single characters go alone; a longer text is split into parts of Part characters.
int PartsOf(int Length, int Single, int Part) {
    if (Length <= Single) {
        return 1;
    }
    return Length / Part + (Length % Part != 0 ? 1 : 0);
}

String PatternOf(TDataSet* DataSet) {
    if (!DataSet || !DataSet->Active()) {
        return String();
    }
    TField* Field = DataSet->FindField(u"Pattern");
    return Field ? Field->AsString() : String();
}

} // namespace

bool IsAsciiText(const String& Text) {
    for (const Char Unit : Text) {
        if (Unit > 127) {
            return false;
        }
    }
    return true;
}

int SmsPartCount(const String& Text) {
    const int Length = static_cast<int>(Text.size());
    return IsAsciiText(Text) ? PartsOf(Length, 140, 134) : PartsOf(Length, 70, 67);
}

String SmsCounterText(const String& Text) {
    return IntToStr(static_cast<Int64>(Text.size())) + u" characters, " + IntToStr(SmsPartCount(Text)) + u" SMS";
}

void ShowTemplateCounters(TMainD& Form) {
    const std::pair<TLabel*, const TDBEditKx*> Counters[] = {
        {Form.lCPowerUpStat, Form.ePowerUp},          {Form.lCPowerDownStat, Form.ePowerDown},
        {Form.lCLowBalanceStat, Form.eLowBalance},    {Form.lCConfirmStat, Form.eCommandConfirm},
        {Form.lCRejectedStat, Form.eCommandRejected},
    };
    for (const auto& [Counter, Box] : Counters) {
        Counter->SetCaption(SmsCounterText(Box->Text()));
    }
}

void TMainD::ePowerUpChange(TObject* Sender) {
    SetModified(true);
    if (!FLoading) {
        lCPowerUpStat->SetCaption(SmsCounterText(ePowerUp->Text()));
    }
}

void TMainD::ePowerDownChange(TObject* Sender) {
    SetModified(true);
    if (!FLoading) {
        lCPowerDownStat->SetCaption(SmsCounterText(ePowerDown->Text()));
    }
}

void TMainD::eLowBalanceChange(TObject* Sender) {
    SetModified(true);
    if (!FLoading) {
        lCLowBalanceStat->SetCaption(SmsCounterText(eLowBalance->Text()));
    }
}

void TMainD::eCommandConfirmChange(TObject* Sender) {
    SetModified(true);
    if (!FLoading) {
        lCConfirmStat->SetCaption(SmsCounterText(eCommandConfirm->Text()));
    }
}

void TMainD::eCommandRejectedChange(TObject* Sender) {
    SetModified(true);
    if (!FLoading) {
        lCRejectedStat->SetCaption(SmsCounterText(eCommandRejected->Text()));
    }
}

void TMainD::MessageDSDataChange(TObject* Sender, TField* Field) {
    lMessageStat->SetCaption(SmsCounterText(PatternOf(MessageMD)));
}

void TMainD::CommandDSDataChange(TObject* Sender, TField* Field) {
    lCommandStat->SetCaption(SmsCounterText(PatternOf(CommandMD)));
}

void TMainD::bgPresetsButtonClicked(TObject* Sender, int Index) {
    if (Index < 0 || Index >= static_cast<int>(std::size(BalancePresets))) {
        return;
    }
    const TBalance& Preset = BalancePresets[Index];
    eNumber->SetText(Preset.Number);
    eSend->SetText(Preset.Send);
    eAnswer->SetText(Preset.Answer);
    eDebtAnswer->SetText(Preset.DebtAnswer);
}

// A USSD request goes to the network itself, so it has no number to send it to.
void TMainD::eSendChange(TObject* Sender) {
    const bool Ussd = IsSmsIniUssdRequest(eSend->Text());
    if (Ussd) {
        eNumber->SetText(String());
    }
    eNumber->SetReadOnly(Ussd);
    eNumber->SetColor(Ussd ? clBtnFace : clWindow);
    SetModified(true);
}

// The message and command grids and their checklists show hints: a row's counter, a telephone's
// whole remark.
void TMainD::WireDataHints() {
    for (TDBGridKx* Grid : {dbgMessage, DBGridKx5, dbgCommand, DBGridKx6}) {
        Grid->SetShowHint(true);
    }
    dbgMessage->OnDataHintShow = TDBGridKxDataHintShowEvent(this, &TMainD::dbgMessageDataHintShow);
    DBGridKx5->OnDataHintShow = TDBGridKxDataHintShowEvent(this, &TMainD::RemAsDataHintShow);
    dbgCommand->OnDataHintShow = TDBGridKxDataHintShowEvent(this, &TMainD::dbgCommandDataHintShow);
    DBGridKx6->OnDataHintShow = TDBGridKxDataHintShowEvent(this, &TMainD::RemAsDataHintShow);
}

void TMainD::dbgMessageDataHintShow(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos,
                                    TColumnKx* Column, TDBGridKxDataHintParams* Params, bool& Processed) {
    Params->HintStr = SmsCounterText(PatternOf(MessageMD));
    Processed = true;
}

void TMainD::dbgCommandDataHintShow(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos,
                                    TColumnKx* Column, TDBGridKxDataHintParams* Params, bool& Processed) {
    Params->HintStr = SmsCounterText(PatternOf(CommandMD));
    Processed = true;
}

// A hint is a courtesy: a dataset that cannot give its remark (closed, or gone mid-way) leaves the
// cell without one rather than putting an error box under the mouse.
void TMainD::RemAsDataHintShow(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos,
                               TColumnKx* Column, TDBGridKxDataHintParams* Params, bool& Processed) {
    try {
        TDataSource* Source = Sender ? Sender->DataSource() : nullptr;
        TDataSet* DataSet = Source ? Source->DataSet() : nullptr;
        TField* Rem = DataSet ? DataSet->FindField(u"rem") : nullptr;
        if (!Rem) {
            return;
        }
        const String Text = Rem->AsString();
        Params->HintStr = Text;
        Processed = true;
    } catch (const Exception&) {
    }
}

void TMainD::sbCopyChar1Click(TObject* Sender) {
    if (auto* Button = dynamic_cast<TSpeedButton*>(Sender)) {
        Clipboard()->SetAsText(Button->Caption());
    }
}

} // namespace kx
