// DBGridKxEditActions.cpp: the five edit operations (copy, cut, paste, select all, delete) as
// actions: each action is told apart by its kind, so a paste action never runs a copy because
// the grid offers copy only. The cell editor's and the column's paste of the grid's own block.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "dbgrid/DBGridKxEdit.h"
#include "dbgrid/DBGridKxSelection.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdActns.h"
#include "platform/ui/WinApi.h"

#include <optional>

namespace kx {

bool TCustomDBGridKx::CheckEditAction(TGridEditActionKx Kind) {
    switch (Kind) {
    case geaCopyKx:
        return CheckCopyAction();
    case geaCutKx:
        return CheckCutAction();
    case geaPasteKx:
        return CheckPasteAction();
    case geaDeleteKx:
        return CheckDeleteAction();
    case geaSelectAllKx:
        return CheckSelectAllAction();
    }
    return false;
}

bool TCustomDBGridKx::EditActionAllowed(TGridEditActionKx Kind) {
    return FEditActions.Contains(Kind) && CheckEditAction(Kind);
}

void TCustomDBGridKx::RunEditAction(TGridEditActionKx Kind) {
    // The hook is read into a copy: a hook may replace itself while it runs.
    TGridClipboardProcKx Proc;
    switch (Kind) {
    case geaCopyKx:
        Proc = GridCopyToClipboardProc;
        break;
    case geaCutKx:
        Proc = GridCutToClipboardProc;
        break;
    case geaPasteKx:
        Proc = GridPasteFromClipboardProc;
        break;
    case geaDeleteKx:
        Proc = GridDeleteSelectionProc;
        break;
    case geaSelectAllKx:
        FSelection->SelectAll();
        return;
    }
    if (Proc) {
        Proc(this, false);
    }
}

bool TCustomDBGridKx::PasteCellsFromEditor() {
    if (!EditActionAllowed(geaPasteKx)) {
        return false;
    }
    SetEditorMode(false);
    RunEditAction(geaPasteKx);
    return true;
}

bool TCustomDBGridKx::ExecuteEditAction(TGridEditActionKx Kind) {
    if (!Focused() || !EditActionAllowed(Kind)) {
        return false;
    }
    RunEditAction(Kind);
    return true;
}

bool TCustomDBGridKx::UpdateEditAction(TGridEditActionKx Kind, bool& Enabled) {
    if (!Focused() || !FEditActions.Contains(Kind)) {
        return false;
    }
    Enabled = CheckEditAction(Kind);
    return true;
}

namespace {

// The operation an action stands for; none for an action of another kind.
std::optional<TGridEditActionKx> EditActionKindOf(const TBasicAction* Action) {
    if (dynamic_cast<const TEditCopy*>(Action) != nullptr) {
        return geaCopyKx;
    }
    if (dynamic_cast<const TEditCut*>(Action) != nullptr) {
        return geaCutKx;
    }
    if (dynamic_cast<const TEditPaste*>(Action) != nullptr) {
        return geaPasteKx;
    }
    if (dynamic_cast<const TEditSelectAll*>(Action) != nullptr) {
        return geaSelectAllKx;
    }
    if (dynamic_cast<const TEditDelete*>(Action) != nullptr) {
        return geaDeleteKx;
    }
    return std::nullopt;
}

} // namespace

bool TCustomDBGridKx::ExecuteAction(TBasicAction* Action) {
    if (DataLink()->ExecuteAction(Action)) {
        return true;
    }
    if (const std::optional<TGridEditActionKx> Kind = EditActionKindOf(Action)) {
        return ExecuteEditAction(*Kind);
    }
    return TCustomDBAxisGridKx::ExecuteAction(Action);
}

bool TCustomDBGridKx::UpdateAction(TBasicAction* Action) {
    if (DataLink()->UpdateAction(Action)) {
        return true;
    }
    const std::optional<TGridEditActionKx> Kind = EditActionKindOf(Action);
    if (!Kind) {
        return TCustomDBAxisGridKx::UpdateAction(Action);
    }
    auto* Custom = dynamic_cast<TCustomAction*>(Action);
    bool Enabled = Custom != nullptr && Custom->Enabled();
    if (!UpdateEditAction(*Kind, Enabled)) {
        return false;
    }
    if (Custom != nullptr) {
        Custom->SetEnabled(Enabled);
    }
    return true;
}

// ---- the cell editor's and the column's paste

// Only the grid's own block makes several cells: a text alone goes into the editor at the caret as
// it is given, whatever its quotes, tabs or lines.
void TDBGridInplaceEdit::WMPaste(TMessage& Message) {
    TCustomDBGridKx* G = DBGrid();
    if (G != nullptr && GridBlockOnClipboard() && G->PasteCellsFromEditor()) {
        return;
    }
    TDBAxisGridInplaceEdit::WMPaste(Message);
}

// The grid's own block gives the cell the value it carries, as the grid's paste gives it; a text
// alone is taken as the bar takes it.
void TColumnKx::PasteValueFromClipboard() {
    // The hook is read into a copy: a hook may replace itself while it runs.
    const TGridCellPasteProcKx Proc = GridPasteBlockToCellProc;
    if (!Proc || GetBarType() == ctGraphicData || Field() == nullptr || !GridBlockOnClipboard()) {
        TBaseColumnKx::PasteValueFromClipboard();
        return;
    }
    if (!TakesClipboardContent()) {
        MessageBeep(0);
        return;
    }
    Proc(this);
}

} // namespace kx
