// DBGridKxClipboardActions.cpp: the grid's clipboard routines and the unit that installs them.
#include "gridservices/DBGridKxClipboardActions.h"

#include "dbgrid/DBGridKxClipboard.h"
#include "platform/classes/Stream.h"
#include "platform/ui/Clipboard.h"

namespace kx {

UINT CF_KXDBIF = 0;
UINT CF_CSV = 0;
UINT CF_RICH_TEXT_FORMAT = 0;

void RegisterGridClipboardFormats() {
    CF_KXDBIF = RegisterClipboardFormat(GridInterchangeClipboardFormatName);
    CF_CSV = RegisterClipboardFormat(u"Csv");
    CF_RICH_TEXT_FORMAT = RegisterClipboardFormat(u"Rich Text Format");
}

// FIXME: the routines below are filled in step by step; until then the unit does not set the hooks.
void CopyGridSelectionToClipboard(TCustomDBGridKx*, bool) {}

void CutGridSelectionToClipboard(TCustomDBGridKx* Grid, bool ForceAll) {
    CopyGridSelectionToClipboard(Grid, ForceAll);
    DeleteGridSelection(Grid, ForceAll);
}

void PasteClipboardToGrid(TCustomDBGridKx*, bool) {}

void DeleteGridSelection(TCustomDBGridKx*, bool) {}

void ExportGridToStream(const TClassRef&, TCustomDBGridKx*, TStream&, bool) {}

void ImportGridFromStream(const TClassRef&, TCustomDBGridKx*, TStream&, bool) {}

void PutStreamToClipboard(UINT Format, TMemoryStream& Stream) {
    const TBytes Data(static_cast<const Byte*>(Stream.Memory()),
                      static_cast<const Byte*>(Stream.Memory()) + Stream.Size());
    Clipboard()->SetAsData(Format, Data);
}

void GetStreamFromClipboard(UINT Format, TStream& Stream) {
    const TBytes Data = Clipboard()->AsData(Format);
    if (!Data.empty()) {
        Stream.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    }
}

void InitDBGridKxClipboardActionsUnit() {
    RegisterGridClipboardFormats();
}

void DoneDBGridKxClipboardActionsUnit() {}

} // namespace kx
