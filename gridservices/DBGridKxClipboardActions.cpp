// DBGridKxClipboardActions.cpp: the grid's clipboard routines and the unit that installs them.
#include "gridservices/DBGridKxClipboardActions.h"

#include "gridservices/DBGridKxImport.h"

#include "dbgrid/DBGridKxClipboard.h"
#include "platform/classes/Stream.h"
#include "platform/ui/Clipboard.h"

#include <cassert>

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

void ExportGridToStream(const TClassRef& ExportClass, TCustomDBGridKx* Grid, TStream& Stream, bool IsExportAll) {
    // FIXME: runs the export classes once the export walk is in.
}

void ImportGridFromStream(const TClassRef& ImportClass, TCustomDBGridKx* Grid, TStream& Stream, bool IsImportAll) {
    auto* Instance = dynamic_cast<TDBGridKxImport*>(ImportClass.NewInstance());
    assert(Instance != nullptr && "the import class must be a concrete descendant of TDBGridKxImport");
    TOwnedPtr<TDBGridKxImport> Import(detail::Construct(Instance));
    Import->SetDBGridKx(Grid);
    Import->ImportFromStream(Stream, IsImportAll);
}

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
