// DBGridKxClipboard.cpp: the clipboard hooks.
#include "dbgrid/DBGridKxClipboard.h"

namespace kx {

TGridClipboardProcKx GridCopyToClipboardProc;
TGridClipboardProcKx GridCutToClipboardProc;
TGridClipboardProcKx GridPasteFromClipboardProc;
TGridClipboardProcKx GridDeleteSelectionProc;

const String GridInterchangeClipboardFormatName = u"KXDBIF";

void ClearGridClipboardHooks() {
    GridCopyToClipboardProc = nullptr;
    GridCutToClipboardProc = nullptr;
    GridPasteFromClipboardProc = nullptr;
    GridDeleteSelectionProc = nullptr;
}

} // namespace kx
