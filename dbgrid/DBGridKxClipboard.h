// DBGridKxClipboard.h: the data grid's clipboard and deletion routines, reached through hooks.
//
// The exchange feature, which lives above this library, puts the selection on the clipboard in
// its several formats, pastes, and deletes or clears the selected contents. It is reached through
// four hooks. This unit's start-up sets only the copy hook, to a plain-text copy; cut, paste and
// delete stay empty until the exchange feature sets them, and the grid's checks for those
// operations answer False while their hook is empty, so no key, menu or action offers them.
// ForceAll acts on every record as if everything were selected.
#pragma once

#include "platform/rtl/Types.h"

#include <functional>

namespace kx {

class TCustomDBGridKx;

using TGridClipboardProcKx = std::function<void(TCustomDBGridKx* Grid, bool ForceAll)>;
extern TGridClipboardProcKx GridCopyToClipboardProc;
extern TGridClipboardProcKx GridCutToClipboardProc;
extern TGridClipboardProcKx GridPasteFromClipboardProc;
extern TGridClipboardProcKx GridDeleteSelectionProc;

// The name of the grids' own interchange format on the clipboard.
extern const String GridInterchangeClipboardFormatName;

// The selection (the current cell when nothing is selected) as plain text: the visible columns'
// display texts separated by tabs, one line per record, lines separated by CR LF. The dataset is
// walked with its controls disabled and comes back to the record it was on.
String GridSelectionAsPlainText(TCustomDBGridKx* Grid, bool ForceAll);
// The start-up copy hook: GridSelectionAsPlainText on the clipboard as text.
void CopyGridSelectionAsPlainText(TCustomDBGridKx* Grid, bool ForceAll);

// Start-up and shut-down of the hooks (the data grid unit calls them).
void InstallGridClipboardHooks();
void ClearGridClipboardHooks();

} // namespace kx
