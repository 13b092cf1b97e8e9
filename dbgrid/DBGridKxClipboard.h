// DBGridKxClipboard.h: the data grid's clipboard and deletion routines, reached through hooks.
//
// The exchange feature, which lives above this library (gridservices/DBGridKxClipboardActions.h),
// puts the selection on the clipboard in its several formats, pastes, and deletes or clears the
// selected contents. It is reached through four hooks, which its start-up sets; this unit's start-up
// and shut-down leave them empty. The grid's checks for an operation answer False while its hook is
// empty, so no key, menu or action offers it. ForceAll acts on every record as if everything were
// selected.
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

// Empties the four hooks (the data grid unit's start-up and shut-down).
void ClearGridClipboardHooks();

} // namespace kx
