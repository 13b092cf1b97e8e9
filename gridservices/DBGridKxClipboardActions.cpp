// DBGridKxClipboardActions.cpp: the grid's clipboard routines and the unit that installs them.
#include "gridservices/DBGridKxClipboardActions.h"

#include "gridservices/DBGridKxExport.h"
#include "gridservices/DBGridKxExportRTF.h"
#include "gridservices/DBGridKxExportTape.h"
#include "gridservices/DBGridKxExportXML.h"
#include "gridservices/DBGridKxImport.h"
#include "gridservices/DBGridKxImportKXDBIF.h"
#include "gridservices/DBGridKxKXDBIF.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "dbgrid/DBGridKxSelection.h"
#include "editors/FieldTextKx.h"
#include "editors/PasteTextKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WinApi.h"

#include <cassert>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kx {

const char16_t* const PasteFurtherRowsQuestion =
    u"The pasted rows go on past the current record and change the records below it. Paste them?";

UINT CF_KXDBIF = 0;
UINT CF_CSV = 0;
UINT CF_RICH_TEXT_FORMAT = 0;

void RegisterGridClipboardFormats() {
    CF_KXDBIF = RegisterClipboardFormat(GridInterchangeClipboardFormatName);
    CF_CSV = RegisterClipboardFormat(u"Csv");
    CF_RICH_TEXT_FORMAT = RegisterClipboardFormat(u"Rich Text Format");
    // Beside the text, what a paste into a grid reads after the program has ended.
    KeepClipboardFormatAtExit(CF_KXDBIF);
}

namespace {

// The CSV block's cells and quoting in UTF-8: what desktop programs asking for text/csv get.
class TDBGridKxExportAsUtf8CSV : public TDBGridKxExportAsCSV {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TDBGridKxExportAsUtf8CSV>(u"TDBGridKxExportAsUtf8CSV", &TDBGridKxExportAsCSV::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

protected:
    AnsiString EncodeText(const String& S) const override { return Utf16ToUtf8(S); }
};

constexpr const char* CsvMimeType = "text/csv";

// A copy's working stream. Cleared between blocks, it keeps its block, so each rendering writes into
// memory the ones before have touched instead of fresh pages, which cost far more than the writing;
// the block goes with the stream.
class TCopyWorkStream : public TMemoryStreamKx {
protected:
    void* Realloc(Int64& NewCapacity) override {
        if (NewCapacity == 0) {
            NewCapacity = Capacity();
            return Memory();
        }
        return TMemoryStreamKx::Realloc(NewCapacity);
    }
};

// One export class's run into the working stream, which then holds exactly its rendering: over the
// tape when there is one, else over the grid.
void RenderBlock(const TClassRef& ExportClass, TCustomDBGridKx* Grid, const TDBGridKxExportTape* Tape,
                 TMemoryStream& Stream, bool ForceAll) {
    Stream.Clear();
    if (Tape == nullptr) {
        ExportGridToStream(ExportClass, Grid, Stream, ForceAll);
        return;
    }
    auto* Instance = dynamic_cast<TDBGridKxExport*>(ExportClass.NewInstance());
    assert(Instance != nullptr && "the export class must be a concrete descendant of TDBGridKxExport");
    TOwnedPtr<TDBGridKxExport> Export(detail::Construct(Instance));
    Export->SetDBGridKx(Tape->Grid());
    Export->SetTape(Tape);
    Export->ExportToStream(&Stream, ForceAll);
}

TBytes WithTerminator(const Byte* Data, std::size_t Size, std::size_t Terminator) {
    TBytes Block;
    Block.reserve(Size + Terminator);
    Block.assign(Data, Data + Size);
    Block.resize(Size + Terminator, 0);
    return Block;
}

TBytes StreamBlock(TMemoryStream& Stream, std::size_t Terminator) {
    return WithTerminator(static_cast<const Byte*>(Stream.Memory()), static_cast<std::size_t>(Stream.Size()),
                          Terminator);
}

TBytes AnsiBlock(const String& Text) {
    const AnsiString Ansi = StringToAnsi(Text);
    return WithTerminator(reinterpret_cast<const Byte*>(Ansi.data()), Ansi.size(), 1);
}

// How a block is made from its export class's rendering.
enum class TBlockMaking : Byte {
    AsRendered,    // the rendering and the terminator
    AnsiOfUnicode, // the UTF-16 rendering in the 8-bit code page, a zero byte after it
    AnsiOfUtf8,    // the UTF-8 rendering in the 8-bit code page, a zero byte after it
};

struct TCopyBlock {
    UINT Format = 0;
    const TClassRef* ExportClass = nullptr;
    std::size_t Terminator = 0;
    TBlockMaking Making = TBlockMaking::AsRendered;
    // An empty block is left off: a copy of one cell of an empty table would offer a format holding
    // nothing, and paste then takes the text.
    bool SkipEmpty = false;
    const char* Mime = nullptr; // set: a desktop rendering of Format, not a block
};

// The copy's blocks in the order they go on the clipboard. The 8-bit and the UTF-16 text forms
// share one walk and differ only in how they write a text, so the 8-bit block is the UTF-16 rendering
// in the code page, byte for byte. "Csv" is in the 8-bit code page and, for the desktop, text/csv in
// UTF-8, from one UTF-8 rendering: its quoting is by bytes of ASCII characters, which convert alike.
std::vector<TCopyBlock> CopyBlocks() {
    const TClassRef& Unicode = TDBGridKxExportAsUnicodeText::StaticClass();
    const TClassRef& Utf8Csv = TDBGridKxExportAsUtf8CSV::StaticClass();
    return {
        {CF_TEXT, &Unicode, 1, TBlockMaking::AnsiOfUnicode},
        {CF_UNICODETEXT, &Unicode, 2},
        {CF_CSV, &Utf8Csv, 1, TBlockMaking::AnsiOfUtf8},
        {CF_CSV, &Utf8Csv, 0, TBlockMaking::AsRendered, false, CsvMimeType},
        {CF_RICH_TEXT_FORMAT, &TDBGridKxExportAsRTF::StaticClass(), 1},
        {CF_KXDBIF, &TDBGridKxExportAsKXDBIF::StaticClass(), 0, TBlockMaking::AsRendered, true},
        {RegisterClipboardFormat(u"XML Spreadsheet"), &TDBGridKxExportAsXMLSpreadsheet::StaticClass(), 0,
         TBlockMaking::AsRendered, true},
    };
}

// The block from a rendering in Stream.
TBytes MadeBlock(const TCopyBlock& Block, TMemoryStream& Stream) {
    const auto* Bytes = static_cast<const Byte*>(Stream.Memory());
    const auto Size = static_cast<std::size_t>(Stream.Size());
    switch (Block.Making) {
    case TBlockMaking::AnsiOfUnicode:
        return AnsiBlock(DecodeBytes(Bytes, Size, TTextEncoding::Utf16LE));
    case TBlockMaking::AnsiOfUtf8:
        return AnsiBlock(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Bytes), Size)));
    case TBlockMaking::AsRendered:
        break;
    }
    return StreamBlock(Stream, Block.Terminator);
}

TOwnedPtr<TMemoryStreamKx> NewWorkStream() {
    TOwnedPtr<TMemoryStreamKx> Stream(New<TCopyWorkStream>());
    Stream->SetHalfMemoryDelta(65536);
    return Stream;
}

// Every block rendered now from the grid; a rendering shared by two blocks is made once.
void PutRenderedBlocks(TCustomDBGridKx* Grid, bool ForceAll) {
    TOwnedPtr<TMemoryStreamKx> Stream = NewWorkStream();
    const TClassRef* Rendered = nullptr;
    for (const TCopyBlock& Block : CopyBlocks()) {
        if (Block.ExportClass != Rendered) {
            RenderBlock(*Block.ExportClass, Grid, nullptr, *Stream, ForceAll);
            Rendered = Block.ExportClass;
        }
        if (Block.SkipEmpty && Stream->Size() == 0) {
            continue;
        }
        if (Block.Mime != nullptr) {
            Clipboard()->SetDesktopRendering(Block.Format, Block.Mime, MadeBlock(Block, *Stream));
        } else {
            Clipboard()->SetAsData(Block.Format, MadeBlock(Block, *Stream));
        }
    }
}

// The renderings a copy's blocks are made from, made from its tape when a block is first read. Two
// blocks made from one rendering (the two texts, the CSV and the desktop's UTF-8 CSV) share it: it is
// kept until the other is made too, or the clipboard lets the copy go.
class TCopyRenderings {
public:
    TCopyRenderings(std::shared_ptr<const TDBGridKxExportTape> Tape, bool ForceAll,
                    const std::vector<TCopyBlock>& Blocks)
        : FTape(std::move(Tape)), FForceAll(ForceAll) {
        for (const TCopyBlock& Block : Blocks) {
            ++Kept(Block.ExportClass).Waiting;
        }
    }

    TBytes Make(const TCopyBlock& Block) {
        TKept& K = Kept(Block.ExportClass);
        if (!K.Stream) {
            TOwnedPtr<TMemoryStreamKx> Stream = NewWorkStream();
            RenderBlock(*Block.ExportClass, nullptr, FTape.get(), *Stream, FForceAll);
            K.Stream = std::move(Stream);
        }
        TBytes Result = MadeBlock(Block, *K.Stream);
        if (--K.Waiting <= 0) {
            K.Stream.reset();
        }
        return Result;
    }

private:
    struct TKept {
        const TClassRef* ExportClass = nullptr;
        TOwnedPtr<TMemoryStreamKx> Stream;
        int Waiting = 0; // blocks still to be made from it
    };

    TKept& Kept(const TClassRef* ExportClass) {
        for (TKept& K : FKept) {
            if (K.ExportClass == ExportClass) {
                return K;
            }
        }
        FKept.emplace_back().ExportClass = ExportClass;
        return FKept.back();
    }

    std::shared_ptr<const TDBGridKxExportTape> FTape;
    bool FForceAll = false;
    std::vector<TKept> FKept;
};

// The renderings of the copy whose blocks the clipboard still waits to make.
std::weak_ptr<TCopyRenderings>& PendingCopy() {
    static std::weak_ptr<TCopyRenderings> Pending;
    return Pending;
}

// Every block to be made from the tape when a reader first asks for it. A block the walk left empty
// is known from the tape: only a walk that opened no document writes nothing.
void PutDeferredBlocks(const std::shared_ptr<const TDBGridKxExportTape>& Tape, bool ForceAll) {
    std::vector<TCopyBlock> Blocks;
    for (const TCopyBlock& Block : CopyBlocks()) {
        if (!Block.SkipEmpty || Tape->Walk() != TDBGridKxExportTape::TWalk::None) {
            Blocks.push_back(Block);
        }
    }
    const auto Renderings = std::make_shared<TCopyRenderings>(Tape, ForceAll, Blocks);
    PendingCopy() = Renderings;
    for (const TCopyBlock& Block : Blocks) {
        TClipboardRenderProc Render = [Renderings, Block] { return Renderings->Make(Block); };
        if (Block.Mime != nullptr) {
            Clipboard()->SetDeferredDesktopRendering(Block.Format, Block.Mime, std::move(Render));
        } else {
            Clipboard()->SetDeferredData(Block.Format, std::move(Render));
        }
    }
}

} // namespace

// The selection is taped once; each block is made from the tape when a program first reads it, so a
// copy costs one walk, and what it holds stays what the grid showed at the copy. A grid the tape
// cannot stand for (hooks that work out cells' parameters, multi-level titles) is rendered at once.
void CopyGridSelectionToClipboard(TCustomDBGridKx* Grid, bool ForceAll) {
    TClipboard* Clip = Clipboard();
    TDataSet* DS = Grid->DataLink()->DataSet();
    Clip->Open();
    if (DS != nullptr) {
        DS->DisableControls();
    }
    TScopeExit Done([Clip, DS] {
        Clip->Close();
        if (DS != nullptr) {
            DS->EnableControls();
        }
    });
    std::shared_ptr<const TDBGridKxExportTape> Tape = TDBGridKxExportTape::Take(Grid, ForceAll);
    if (Tape == nullptr) {
        PutRenderedBlocks(Grid, ForceAll);
        return;
    }
    PutDeferredBlocks(Tape, ForceAll);
}

void CutGridSelectionToClipboard(TCustomDBGridKx* Grid, bool ForceAll) {
    CopyGridSelectionToClipboard(Grid, ForceAll);
    DeleteGridSelection(Grid, ForceAll);
}

namespace {

// The column a paste that fills one record's cells begins at: the current cell's, or a rectangle's
// first shown one; none for a paste of whole records.
TColumnKx* FirstPastedColumn(TCustomDBGridKx* Grid, bool ForceAll) {
    TDBGridKxSelection* Selection = Grid->Selection();
    const TDBGridKxSelectionType Kind = ForceAll ? gstAll : Selection->SelectionType();
    if (Kind != gstNon && Kind != gstRectangle) {
        return nullptr;
    }
    TDBGridColumnsKx* Columns = Grid->Columns();
    const int First = Kind == gstNon ? Grid->SelectedIndex() : Selection->Rect()->LeftCol();
    const int Last = Kind == gstNon ? First : Selection->Rect()->RightCol();
    for (int I = std::max(First, 0); I <= Last && I < Columns->Count(); ++I) {
        if (TColumnKx* Column = Columns->GetColumn(I); Column->Visible()) {
            return Column;
        }
    }
    return nullptr;
}

// A text without a tab pasted onto a memo is that cell's value as it is given, its quotes and lines
// its own, the break ending its row aside: it goes to the reader as one quoted UTF-16 cell, which
// the reader reads back whole. So a memo's own lines never spill into the records below, and a text
// whose shape is the grids' quoting is no copy of the grid (its block would be on the clipboard). A
// text with a tab still fills several cells, and on any other cell a text is rows and cells.
bool PutOneMemoCell(TCustomDBGridKx* Grid, bool ForceAll, const String& Text, TStream& Stream) {
    TColumnKx* Column = FirstPastedColumn(Grid, ForceAll);
    const String Cell = WithoutRowEnd(Text);
    if (Column == nullptr || !Column->HoldsLineBreaks() || Cell.empty() || Cell.find(u'\t') != String::npos) {
        return false;
    }
    const String Quoted = AnsiQuotedStr(Cell, u'"');
    Stream.WriteBuffer(Quoted.data(), static_cast<Int64>(Quoted.size() * sizeof(Char)));
    return true;
}

// A paste of several rows with nothing selected would change records the user did not aim at.
bool ConfirmFurtherRows() {
    return MessageDlg(PasteFurtherRowsQuestion, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrOk;
}

TOwnedPtr<TDBGridKxImport> NewImport(const TClassRef& ImportClass, TCustomDBGridKx* Grid) {
    auto* Instance = dynamic_cast<TDBGridKxImport*>(ImportClass.NewInstance());
    assert(Instance != nullptr && "the import class must be a concrete descendant of TDBGridKxImport");
    TOwnedPtr<TDBGridKxImport> Import(detail::Construct(Instance));
    Import->SetDBGridKx(Grid);
    return Import;
}

} // namespace

void PasteClipboardToGrid(TCustomDBGridKx* Grid, bool ForceAll) {
    TClipboard* Clip = Clipboard();
    // Reads of an open clipboard see only what it holds: what another program put on the desktop's
    // clipboard is brought in first.
    Clip->FormatCount();
    Clip->Open();
    TScopeExit Close([Clip] { Clip->Close(); });
    const TClassRef* ImportClass = nullptr;
    UINT Format = 0;
    if (CF_KXDBIF != 0 && GridBlockOnClipboard()) {
        ImportClass = &TDBGridKxImportAsKXDBIF::StaticClass();
        Format = CF_KXDBIF;
    } else if (Clip->HasFormat(CF_UNICODETEXT)) {
        ImportClass = &TDBGridKxImportAsUnicodeText::StaticClass();
        Format = CF_UNICODETEXT;
    } else if (Clip->HasFormat(CF_TEXT)) {
        ImportClass = &TDBGridKxImportAsText::StaticClass();
        Format = CF_TEXT;
    }
    // Nothing the grid reads (a picture alone): nothing is pasted, and the user hears so.
    if (ImportClass == nullptr) {
        MessageBeep(0);
        return;
    }
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    if (Format != CF_KXDBIF && PutOneMemoCell(Grid, ForceAll, Clip->AsText(), *Stream)) {
        ImportClass = &TDBGridKxImportAsUnicodeText::StaticClass();
    } else {
        GetStreamFromClipboard(Format, *Stream);
    }
    Stream->SetPosition(0);
    TOwnedPtr<TDBGridKxImport> Import = NewImport(*ImportClass, Grid);
    Import->SetConfirmFurtherRows(ConfirmFurtherRows);
    Import->ImportFromStream(*Stream, ForceAll);
}

void PasteClipboardBlockToCell(TColumnKx* Column) {
    TCustomDBGridKx* Grid = Column->DBGrid();
    if (Grid == nullptr || CF_KXDBIF == 0) {
        return;
    }
    TClipboard* Clip = Clipboard();
    Clip->FormatCount();
    Clip->Open();
    TScopeExit Close([Clip] { Clip->Close(); });
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    GetStreamFromClipboard(CF_KXDBIF, *Stream);
    Stream->SetPosition(0);
    TOwnedPtr<TDBGridKxImport> Import = NewImport(TDBGridKxImportAsKXDBIF::StaticClass(), Grid);
    Import->SetAimedColumn(Column);
    Import->ImportFromStream(*Stream, false);
}

namespace {

constexpr const char16_t* SDeleteRecord = u"Delete record?";
constexpr const char16_t* SDeleteSelectedRecords = u"Удалить %d выбранных записей?";
constexpr const char16_t* SDeleteAllRecords = u"Удалить все записи?";
constexpr const char16_t* SClearSelectedCells = u"Очистить выделенные ячейки?";

// False when the operator cancelled; a column selection is cleared without a question.
bool ConfirmGridSelectionDelete(TCustomDBGridKx* Grid, TDBGridKxSelectionType Kind) {
    if (!Grid->Options().Contains(dgConfirmDelete)) {
        return true;
    }
    String Question;
    switch (Kind) {
    case gstRecordBookmarks: {
        const int Count = Grid->Selection()->Rows()->Count();
        Question = Count < 2 ? String(SDeleteRecord) : Format(SDeleteSelectedRecords, {Count});
        break;
    }
    case gstAll:
        Question = SDeleteAllRecords;
        break;
    case gstRectangle:
        Question = SClearSelectedCells;
        break;
    case gstColumns:
    case gstNon:
        return true;
    }
    return MessageDlg(Question, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrCancel;
}

void ClearFieldValue(TField* Field) {
    TDataSet* DS = Field != nullptr ? Field->DataSet() : nullptr;
    if (DS == nullptr || !DS->CanModify()) {
        return;
    }
    DS->Edit();
    if (DS->State() == dsEdit || DS->State() == dsInsert) {
        WriteFieldValueKx(Field, Null());
    }
}

void ClearColumnsOfCurrentRecord(TDataSet& DS, const std::vector<TColumnKx*>& Columns) {
    for (TColumnKx* Column : Columns) {
        if (!Column->CanModify(false)) {
            continue;
        }
        TDBLookupDataKx* Lookup = Column->LookupParams();
        if (Lookup != nullptr && Lookup->LookupActive()) {
            for (TField* Key : FieldsArrayByNames(DS, Column->Grid(), Lookup->KeyFieldNames())) {
                ClearFieldValue(Key);
            }
            continue;
        }
        ClearFieldValue(Column->Field());
    }
}

std::vector<TColumnKx*> VisibleGridColumns(TCustomDBGridKx* Grid, int First, int Last) {
    std::vector<TColumnKx*> Result;
    TDBGridColumnsKx* Columns = Grid->Columns();
    for (int I = std::max(First, 0); I <= Last && I < Columns->Count(); ++I) {
        if (TColumnKx* Column = Columns->GetColumn(I); Column->Visible()) {
            Result.push_back(Column);
        }
    }
    return Result;
}

void DeleteSelectedRecords(TCustomDBGridKx* Grid, TDataSet& DS) {
    TBookmarkListKx* Rows = Grid->Selection()->Rows();
    // Deleting a record may change the list itself: the bookmarks are taken first.
    std::vector<TBookmark> Marks;
    for (int I = 0; I < Rows->Count(); ++I) {
        Marks.push_back(Rows->GetItem(I));
    }
    for (auto It = Marks.rbegin(); It != Marks.rend(); ++It) {
        if (!DS.BookmarkValid(*It)) {
            continue;
        }
        DS.GotoBookmark(*It);
        DS.Delete();
    }
    Grid->Selection()->Clear();
}

void ClearRectangle(TCustomDBGridKx* Grid, TDataSet& DS) {
    TDBGridKxSelectionRect* Rect = Grid->Selection()->Rect();
    const std::vector<TColumnKx*> Columns = VisibleGridColumns(Grid, Rect->LeftCol(), Rect->RightCol());
    const TBookmark Top = Rect->TopRow();
    const TBookmark Bottom = Rect->BottomRow();
    // A corner record deleted since it was selected leaves nothing to clear.
    if (!DS.BookmarkValid(Top)) {
        return;
    }
    DS.GotoBookmark(Top);
    while (!DS.Eof()) {
        ClearColumnsOfCurrentRecord(DS, Columns);
        if (CompareDataSetBookmarks(DS, DS.GetBookmark(), Bottom) == 0) {
            break;
        }
        DS.Next();
    }
    Grid->RestoreBookmark();
}

void ClearSelectedColumns(TCustomDBGridKx* Grid, TDataSet& DS) {
    TDBGridKxSelectionCols* Selected = Grid->Selection()->Columns();
    std::vector<TColumnKx*> Columns;
    for (int I = 0; I < Selected->Count(); ++I) {
        Columns.push_back(Selected->GetColumn(I));
    }
    for (DS.First(); !DS.Eof(); DS.Next()) {
        ClearColumnsOfCurrentRecord(DS, Columns);
    }
    Grid->RestoreBookmark();
}

} // namespace

void DeleteGridSelection(TCustomDBGridKx* Grid, bool ForceAll) {
    const TDBGridKxSelectionType Kind = ForceAll ? gstAll : Grid->Selection()->SelectionType();
    TDataSet* DS = Grid->DataSource() != nullptr ? Grid->DataSource()->DataSet() : nullptr;
    if (Kind == gstNon || DS == nullptr || !DS->Active()) {
        return;
    }
    if (!ConfirmGridSelectionDelete(Grid, Kind)) {
        return;
    }
    Grid->SaveBookmark();
    DS->DisableControls();
    TScopeExit Enable([DS] { DS->EnableControls(); });
    switch (Kind) {
    case gstRecordBookmarks:
        DeleteSelectedRecords(Grid, *DS);
        return;
    case gstRectangle:
        ClearRectangle(Grid, *DS);
        return;
    case gstColumns:
        ClearSelectedColumns(Grid, *DS);
        return;
    case gstAll:
        DS->First();
        while (!DS->IsEmpty() && !DS->Eof()) {
            DS->Delete();
        }
        return;
    case gstNon:
        return;
    }
}

void ExportGridToStream(const TClassRef& ExportClass, TCustomDBGridKx* Grid, TStream& Stream, bool IsExportAll) {
    auto* Instance = dynamic_cast<TDBGridKxExport*>(ExportClass.NewInstance());
    assert(Instance != nullptr && "the export class must be a concrete descendant of TDBGridKxExport");
    TOwnedPtr<TDBGridKxExport> Export(detail::Construct(Instance));
    Export->SetDBGridKx(Grid);
    Export->ExportToStream(&Stream, IsExportAll);
}

void ImportGridFromStream(const TClassRef& ImportClass, TCustomDBGridKx* Grid, TStream& Stream, bool IsImportAll) {
    NewImport(ImportClass, Grid)->ImportFromStream(Stream, IsImportAll);
}

void PutStreamToClipboard(UINT Format, TMemoryStream& Stream) {
    Clipboard()->SetAsData(Format, StreamBlock(Stream, 0));
}

void GetStreamFromClipboard(UINT Format, TStream& Stream) {
    const TBytes Data = Clipboard()->AsData(Format);
    if (!Data.empty()) {
        Stream.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    }
}

void InitDBGridKxClipboardActionsUnit() {
    RegisterGridClipboardFormats();
    GridCopyToClipboardProc = CopyGridSelectionToClipboard;
    GridCutToClipboardProc = CutGridSelectionToClipboard;
    GridPasteFromClipboardProc = PasteClipboardToGrid;
    GridPasteBlockToCellProc = PasteClipboardBlockToCell;
    GridDeleteSelectionProc = DeleteGridSelection;
}

namespace {

// A copy's blocks not made yet stand on its tape, which holds a grid and must not outlive the grid
// units. Those a clipboard manager is offered at the program's end (the text, the interchange block)
// are made now and stay, so a program that ends these units before its desktop backend still leaves
// its copy to the desktop's store; the others go.
void KeepPendingCopysBlocksKeptAtExit() {
    TClipboard* Clip = Clipboard();
    // What another program put on the desktop's clipboard since the copy replaces it first.
    Clip->FormatCount();
    if (PendingCopy().expired()) {
        return;
    }
    std::vector<std::pair<UINT, TBytes>> Kept;
    for (const TCopyBlock& Block : CopyBlocks()) {
        if (Block.Mime != nullptr || !ClipboardFormatKeptAtExit(Block.Format) || !Clip->HasFormat(Block.Format)) {
            continue;
        }
        try {
            Kept.emplace_back(Block.Format, Clip->AsData(Block.Format));
        } catch (const EClipboardException&) {
            // A block that cannot be made is left out, as when a program asks for it.
        }
    }
    Clip->Open();
    TScopeExit Close([Clip] { Clip->Close(); });
    Clip->Clear();
    for (auto& [Format, Data] : Kept) {
        Clip->SetAsData(Format, std::move(Data));
    }
}

} // namespace

void DoneDBGridKxClipboardActionsUnit() {
    ClearGridClipboardHooks();
    if (!PendingCopy().expired()) {
        KeepPendingCopysBlocksKeptAtExit();
    }
}

} // namespace kx
