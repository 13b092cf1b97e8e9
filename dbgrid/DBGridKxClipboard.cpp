// DBGridKxClipboard.cpp: the clipboard hooks.
#include "dbgrid/DBGridKxClipboard.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/WinApi.h"

namespace kx {

TGridClipboardProcKx GridCopyToClipboardProc;
TGridClipboardProcKx GridCutToClipboardProc;
TGridClipboardProcKx GridPasteFromClipboardProc;
TGridClipboardProcKx GridDeleteSelectionProc;
TGridCellPasteProcKx GridPasteBlockToCellProc;

const String GridInterchangeClipboardFormatName = u"KXDBIF";

// An empty block (a copy of an empty table) carries nothing: the text is read then.
bool GridBlockOnClipboard() {
    return !Clipboard()->AsData(RegisterClipboardFormat(GridInterchangeClipboardFormatName)).empty();
}

void ClearGridClipboardHooks() {
    GridCopyToClipboardProc = nullptr;
    GridCutToClipboardProc = nullptr;
    GridPasteFromClipboardProc = nullptr;
    GridDeleteSelectionProc = nullptr;
    GridPasteBlockToCellProc = nullptr;
}

} // namespace kx
