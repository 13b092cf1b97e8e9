// DBGridKxClipboard.h: the data grid's clipboard and deletion routines, reached through hooks.
//
// The exchange feature, which lives above this library (gridservices/DBGridKxClipboardActions.h),
// puts the selection on the clipboard in its several formats, pastes, and deletes or clears the
// selected contents. It is reached through hooks, which its start-up sets; this unit's start-up
// and shut-down leave them empty. The grid's checks for an operation answer False while its hook is
// empty, so no key, menu or action offers it. ForceAll acts on every record as if everything were
// selected.
#pragma once

#include "platform/rtl/Types.h"

#include <functional>

namespace kx {

class TColumnKx;
class TCustomDBGridKx;

using TGridClipboardProcKx = std::function<void(TCustomDBGridKx* Grid, bool ForceAll)>;
extern TGridClipboardProcKx GridCopyToClipboardProc;
extern TGridClipboardProcKx GridCutToClipboardProc;
extern TGridClipboardProcKx GridPasteFromClipboardProc;
extern TGridClipboardProcKx GridDeleteSelectionProc;

// Pastes the grid's block on the clipboard onto one cell: Column's on the current record, from the
// block's first value; a value the cell refuses beeps. Set with the other hooks.
using TGridCellPasteProcKx = std::function<void(TColumnKx* Column)>;
extern TGridCellPasteProcKx GridPasteBlockToCellProc;

// The name of the grids' own interchange format on the clipboard.
extern const String GridInterchangeClipboardFormatName;

// Whether the clipboard holds the grid's own block with something in it. Every paste reads the
// clipboard one way: the block when it is there (it is the grid's own copy, with the values' kinds),
// else the text as given; a text's shape never tells that it is the grid's copy.
bool GridBlockOnClipboard();

// Empties the hooks (the data grid unit's start-up and shut-down).
void ClearGridClipboardHooks();

} // namespace kx
