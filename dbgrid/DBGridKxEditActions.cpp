// DBGridKxEditActions.cpp: the five edit operations (copy, cut, paste, select all, delete) as
// actions: each action is told apart by its kind, so a paste action never runs a copy because
// the grid offers copy only.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridKxClipboard.h"
#include "dbgrid/DBGridKxSelection.h"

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

} // namespace kx
