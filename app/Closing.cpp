// Closing.cpp: what leaving a page and closing the window force out: the pending edits of the
// checklists and of the shown page's table are posted, so the rules and list updates run before
// the operator sees another page, and a close with unsaved changes offers to save them.
// Also the wiring of the handlers of the file, counters, presets, copy buttons and closing.
#include "app/MainF.h"

#include "editors/DBEditKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/ui/ButtonGroup.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"

namespace kx {

namespace {

void PostWhenEditing(TDataSet* Table) {
    if (Table && Table->Active() && Table->State() != dsBrowse) {
        Table->Post();
    }
}

} // namespace

// A post that a rule refuses raises its message out of here; the change itself is never refused.
void TMainD::pcModeChanging(TObject* Sender, bool& AllowChange) {
    for (TMemTableKx* Checklist : {LinkTelsMD, LinkTels2MD, LinkTels3MD}) {
        PostWhenEditing(Checklist);
    }
    const TTabSheet* Page = pcMode->ActivePage();
    if (Page == tsMessage) {
        PostWhenEditing(MessageMD);
    } else if (Page == tsControl) {
        PostWhenEditing(CommandMD);
    } else if (Page == tsWeekTimer) {
        PostWhenEditing(WeektimerMD);
    } else if (Page == tsTels) {
        PostWhenEditing(TelMD);
    }
}

void TMainD::FormCloseQuery(TObject* Sender, bool& CanClose) {
    CanClose = SaveOrDiscardChanges();
}

// Before the shown file goes (the window closes or another file is loaded): the pending edits are
// posted and, when anything changed, the operator chooses. Yes saves (a failed save raises and the
// file stays), No discards, Cancel keeps the file; false only for Cancel.
bool TMainD::SaveOrDiscardChanges() {
    bool AllowChange = true;
    pcModeChanging(nullptr, AllowChange);
    if (!Modified()) {
        return true;
    }
    const int Answer =
        MessageBox(u"Были сделаны изменения. Сохранить?", u"Внимание", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (Answer == IDCANCEL) {
        return false;
    }
    if (Answer == IDYES) {
        sbSaveClick(nullptr);
    }
    return true;
}

void TMainD::WireEditorEvents() {
    const TNotifyEvent PowerUp(this, &TMainD::ePowerUpChange);
    for (TDBEditKx* Box : {ePowerUp, eNumber, eAnswer, eDebtAnswer}) {
        Box->OnChange = PowerUp;
    }
    ePowerDown->OnChange = TNotifyEvent(this, &TMainD::ePowerDownChange);
    eLowBalance->OnChange = TNotifyEvent(this, &TMainD::eLowBalanceChange);
    eCommandConfirm->OnChange = TNotifyEvent(this, &TMainD::eCommandConfirmChange);
    eCommandRejected->OnChange = TNotifyEvent(this, &TMainD::eCommandRejectedChange);
    eSend->OnChange = TNotifyEvent(this, &TMainD::eSendChange);
    MessageDS->OnDataChange = TDataChangeEvent(this, &TMainD::MessageDSDataChange);
    CommandDS->OnDataChange = TDataChangeEvent(this, &TMainD::CommandDSDataChange);
    bgPresets->OnButtonClicked = TGrpButtonEvent(this, &TMainD::bgPresetsButtonClicked);
    for (TSpeedButton* Button : sbCopyChar) {
        Button->OnClick = TNotifyEvent(this, &TMainD::sbCopyChar1Click);
    }
    sbSave->OnClick = TNotifyEvent(this, &TMainD::sbSaveClick);
    pcMode->OnChanging = TTabChangingEvent(this, &TMainD::pcModeChanging);
    OnCloseQuery = TCloseQueryEvent(this, &TMainD::FormCloseQuery);
}

} // namespace kx
