// DBGridKxImport.cpp: the import run over the grid's selection and the two text readers.
#include "gridservices/DBGridKxImport.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/KxLibVCL.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <cassert>

namespace kx {

namespace {

constexpr const char16_t* SImportStoreError = u"Ошибка при вставке значения:";
constexpr const char16_t* SImportIgnoreError = u"Игнорировать ошибку?";
constexpr const char16_t* SImportBadTextFormat = u"Неверный формат текста";
// Text sources are read from the stream in blocks of this many bytes (a whole number of units).
constexpr std::size_t TextReadBlock = 65536;

bool DataSetEditing(const TDataSet& DS) {
    return DS.State() == dsEdit || DS.State() == dsInsert;
}

// Runs Body, then Restore; Restore runs also when Body fails, and then the failure of Body is
// the one that goes on.
template <class B, class R> void RunThenRestore(B&& Body, R&& Restore) {
    try {
        Body();
    } catch (...) {
        try {
            Restore();
        } catch (...) {
            // The first failure is the one the caller must see; a second one while restoring
            // (a post refused on the way back) would hide it.
        }
        throw;
    }
    Restore();
}

} // namespace

// ---- TDBGridKxImport ----

const TClassRef& TDBGridKxImport::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxImport>(u"TDBGridKxImport", &TObject::StaticClass());
    return Ref;
}

void TDBGridKxImport::ImportFromFile(const String& FileName, bool IsImportAll) {
    // A FIFO or a device would block the import or never end: only a regular file is read.
    TOwnedPtr<TFileStream> File(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite | fmRegularFileOnly));
    ImportFromStream(*File, IsImportAll);
}

void TDBGridKxImport::ImportFromStream(TStream& AStream, bool IsImportAll) {
    assert(FDBGridKx != nullptr && "the import needs its grid");
    FStream = &AStream;
    Eos = false;
    TCustomDBGridKx* Grid = FDBGridKx;
    TDataSet* DS = Grid->DataLink()->Active() ? Grid->DataLink()->DataSet() : nullptr;
    if (DS == nullptr) {
        return;
    }
    if (IsImportAll) {
        Grid->Selection()->Clear();
        DS->First();
        const TImportColumnsKx Visible = VisibleColumnsBetween(0, Grid->Columns()->Count() - 1);
        if (!Visible.empty()) {
            Grid->SetSelectedIndex(Visible.front()->Index());
        }
    }
    const bool AppendMode = DS->Eof();
    bool Inserting = DS->State() == dsInsert;
    if (!Inserting) {
        Grid->SaveBookmark();
    }
    DS->DisableControls();
    RunThenRestore([&] { ImportIntoSelection(*DS, AppendMode, Inserting); },
                   [&] {
                       if (!Inserting) {
                           Grid->RestoreBookmark();
                       }
                       DS->EnableControls();
                   });
    FinishImport();
}

void TDBGridKxImport::ImportIntoSelection(TDataSet& DS, bool AppendMode, bool& Inserting) {
    TCustomDBGridKx* Grid = FDBGridKx;
    TDBGridKxSelection* Selection = Grid->Selection();
    const TDBGridKxSelectionType Kind = Selection->SelectionType();
    int Count = 0;
    switch (Kind) {
    case gstRecordBookmarks:
    case gstAll:
        FImpCols = VisibleColumnsBetween(0, Grid->Columns()->Count() - 1);
        break;
    case gstRectangle:
        FImpCols = VisibleColumnsBetween(Selection->Rect()->LeftCol(), Selection->Rect()->RightCol());
        break;
    case gstColumns:
        FImpCols.clear();
        for (int I = 0; I < Selection->Columns()->Count(); ++I) {
            FImpCols.push_back(Selection->Columns()->GetColumn(I));
        }
        break;
    case gstNon:
        FImpCols = VisibleColumnsBetween(Grid->SelectedIndex(), Grid->Columns()->Count() - 1);
        break;
    }
    ReadPrefix();
    if (Inserting) {
        InsertImportedRows(DS, AppendMode, Count);
        return;
    }
    switch (Kind) {
    case gstRecordBookmarks: {
        TBookmarkListKx* Rows = Selection->Rows();
        for (int I = 0; I < Rows->Count() && !Eos; ++I) {
            if (!DS.BookmarkValid(Rows->GetItem(I))) {
                continue;
            }
            DS.GotoBookmark(Rows->GetItem(I));
            ImportRecordRow(FImpCols);
        }
        return;
    }
    case gstRectangle: {
        const TBookmark Top = Selection->Rect()->TopRow();
        const TBookmark Bottom = Selection->Rect()->BottomRow();
        // A corner record deleted since it was selected leaves nothing to paste onto.
        if (!DS.BookmarkValid(Top)) {
            return;
        }
        DS.GotoBookmark(Top);
        while (!Eos) {
            ImportRecordRow(FImpCols);
            if (CompareDataSetBookmarks(DS, DS.GetBookmark(), Bottom) == 0) {
                return;
            }
            DS.Next();
            if (DS.Eof()) {
                return;
            }
        }
        return;
    }
    case gstColumns:
    case gstAll:
        DS.First();
        while (!DS.Eof() && !Eos) {
            ImportRecordRow(FImpCols);
            DS.Next();
        }
        return;
    case gstNon:
        ImportFromCurrentCell(DS, Inserting);
        return;
    }
}

void TDBGridKxImport::ImportFromCurrentCell(TDataSet& DS, bool& Inserting) {
    FDBGridKx->RestoreBookmark();
    int Count = 0;
    while (true) {
        ImportRecordRow(FImpCols);
        if (Eos) {
            break;
        }
        DS.Next();
        ++Count;
        if (DS.Eof()) {
            break;
        }
    }
    if (Count > 0 && DataSetEditing(DS)) {
        DS.Post();
    }
    if (!Eos && FDBGridKx->AllowedOperations().Contains(alopAppendKx)) {
        Inserting = true;
        InsertImportedRows(DS, true, Count);
    }
}

void TDBGridKxImport::InsertImportedRows(TDataSet& DS, bool AppendMode, int& Count) {
    while (!Eos) {
        if (Count > 0 && DataSetEditing(DS)) {
            DS.Post();
        }
        // The row is read before the new record is made, so a source that breaks off leaves no
        // empty record behind.
        ReadRecordRow();
        if (AppendMode) {
            DS.Append();
        } else {
            DS.Insert();
        }
        ImportRecordRow(FImpCols);
        if (!AppendMode && !Eos) {
            DS.Next();
        }
        ++Count;
    }
    if (Count >= 2 && DataSetEditing(DS)) {
        DS.Post();
    }
}

void TDBGridKxImport::ImportRecordRow(const TImportColumnsKx& Columns) {
    for (TColumnKx* Column : Columns) {
        ImportCellValue(Column);
    }
}

TImportColumnsKx TDBGridKxImport::VisibleColumnsBetween(int First, int Last) const {
    TImportColumnsKx Result;
    TDBGridColumnsKx* Columns = FDBGridKx->Columns();
    for (int I = std::max(First, 0); I <= Last && I < Columns->Count(); ++I) {
        if (TColumnKx* Column = Columns->GetColumn(I); Column->Visible()) {
            Result.push_back(Column);
        }
    }
    return Result;
}

void TDBGridKxImport::AskToIgnoreStoreError(const Exception& E) {
    if (FIgnoreAll) {
        return;
    }
    const String Text = String(SImportStoreError) + u"\n" + E.Message() + u"\n\n" + SImportIgnoreError;
    switch (MessageDlg(Text, mtError, TMsgDlgButtons{mbYes, mbNo, mbAll}, 0)) {
    case mrYes:
        return;
    case mrAll:
        FIgnoreAll = true;
        return;
    default:
        Abort();
    }
}

// ---- the text readers ----

const TClassRef& TDBGridKxImportTextBase::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxImportTextBase>(u"TDBGridKxImportTextBase", &TDBGridKxImport::StaticClass());
    return Ref;
}

void TDBGridKxImportTextBase::ImportFromStream(TStream& AStream, bool IsImportAll) {
    FIgnoreAll = false;
    FBuffer.clear();
    FBufferPos = 0;
    FRow.clear();
    FRowPending = false;
    FStreamEnded = false;
    TDBGridKxImport::ImportFromStream(AStream, IsImportAll);
}

bool TDBGridKxImportTextBase::FillBuffer() {
    if (FStreamEnded) {
        return false;
    }
    // A unit split across two blocks keeps its first byte.
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + static_cast<std::ptrdiff_t>(FBufferPos));
    FBufferPos = 0;
    const std::size_t Kept = FBuffer.size();
    FBuffer.resize(Kept + TextReadBlock);
    const Int64 Got = FStream->Read(FBuffer.data() + Kept, static_cast<Int64>(TextReadBlock));
    FBuffer.resize(Kept + static_cast<std::size_t>(std::max<Int64>(Got, 0)));
    if (Got <= 0) {
        FStreamEnded = true;
    }
    return Got > 0;
}

bool TDBGridKxImportTextBase::PeekUnit(Char& Unit) {
    const std::size_t Size = static_cast<std::size_t>(UnitSize());
    while (FBuffer.size() - FBufferPos < Size) {
        if (!FillBuffer()) {
            return false; // the end, or an odd last byte of UTF-16 text
        }
    }
    Unit = Size == 1 ? Char(FBuffer[FBufferPos]) : Char(FBuffer[FBufferPos] | (FBuffer[FBufferPos + 1] << 8));
    return true;
}

bool TDBGridKxImportTextBase::NextUnit(Char& Unit) {
    if (!PeekUnit(Unit)) {
        return false;
    }
    FBufferPos += static_cast<std::size_t>(UnitSize());
    return true;
}

void TDBGridKxImportTextBase::ReadPrefix() {
    Char Unit = 0;
    Eos = !PeekUnit(Unit) || Unit == 0;
}

// One line: fields separated by TAB, ended by CR LF, a bare LF, a NUL or the stream's end. After
// the line the next unit is looked at, so Eos is set as soon as no further line follows.
void TDBGridKxImportTextBase::ReadRecordRow() {
    FRow.assign(1, std::vector<Char>());
    FRowPending = true;
    Char Unit = 0;
    while (true) {
        if (!NextUnit(Unit) || Unit == 0) {
            Eos = true;
            return;
        }
        if (Unit == u'\t') {
            FRow.emplace_back();
            continue;
        }
        if (Unit == u'\n') {
            break;
        }
        if (Unit == u'\r') {
            if (!NextUnit(Unit) || Unit != u'\n') {
                FRowPending = false;
                throw Exception(ReaderName() + u".CheckState: " + SImportBadTextFormat);
            }
            break;
        }
        FRow.back().push_back(Unit);
    }
    Eos = !PeekUnit(Unit) || Unit == 0;
}

void TDBGridKxImportTextBase::ImportRecordRow(const TImportColumnsKx& Columns) {
    if (!FRowPending) {
        if (Eos) {
            return;
        }
        ReadRecordRow();
    }
    FRowPending = false;
    // Fields beyond the columns are read and dropped.
    for (std::size_t K = 0; K < FRow.size() && K < Columns.size(); ++K) {
        FLastString = FieldText(FRow[K]);
        ImportCellValue(Columns[K]);
    }
}

void TDBGridKxImportTextBase::ImportCellValue(TColumnKx* Column) {
    TField* Field = Column->Field();
    if (Field == nullptr || !Column->CanModify(false)) {
        return;
    }
    if (Field->FieldKind() == fkLookup && Field->KeyFields().empty()) {
        return;
    }
    TDataSet* DS = Field->DataSet();
    if (DS == nullptr || !DS->CanModify()) {
        return;
    }
    StoreGuarded([&] {
        DS->Edit();
        if (DataSetEditing(*DS)) {
            StoreFieldText(Column, FLastString);
        }
    });
}

void TDBGridKxImportTextBase::StoreFieldText(TColumnKx* Column, const String& Text) {
    TField* Field = Column->Field();
    if (Field->FieldKind() == fkLookup) {
        TDataSet* List = Field->LookupDataSet();
        if (List == nullptr) {
            return;
        }
        // An exact match (letter case ignored) wins over a longer entry starting with the text, so
        // "Ann" does not pick "Anna".
        const bool Found =
            List->Locate(Field->LookupResultField(), Variant(Text), TLocateOptions{loCaseInsensitive}) ||
            List->Locate(Field->LookupResultField(), Variant(Text), TLocateOptions{loCaseInsensitive, loPartialKey});
        if (Found) {
            Column->SetValueAsVariant(List->FieldValues(Field->LookupKeyFields()));
        }
        return;
    }
    if (Column->GetBarType() == ctKeyPickList) {
        const int Index = Column->PickList()->IndexOf(Text);
        const bool Listed = Index >= 0 && Index < Column->KeyList()->Count();
        Column->SetValueAsText(Listed ? Column->KeyList()->Strings(Index) : String());
        return;
    }
    Column->SetValueAsText(Column->GetAcceptableEditText(Text));
}

const TClassRef& TDBGridKxImportAsText::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxImportAsText>(u"TDBGridKxImportAsText", &TDBGridKxImportTextBase::StaticClass());
    return Ref;
}

String TDBGridKxImportAsText::ReaderName() const {
    return u"TDBGridKxImportAsText";
}

String TDBGridKxImportAsText::FieldText(const std::vector<Char>& Units) const {
    AnsiString Bytes(Units.size(), '\0');
    for (std::size_t I = 0; I < Units.size(); ++I) {
        Bytes[I] = static_cast<AnsiChar>(Units[I]);
    }
    return AnsiToString(Bytes);
}

const TClassRef& TDBGridKxImportAsUnicodeText::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxImportAsUnicodeText>(u"TDBGridKxImportAsUnicodeText",
                                                                            &TDBGridKxImportTextBase::StaticClass());
    return Ref;
}

String TDBGridKxImportAsUnicodeText::ReaderName() const {
    return u"TDBGridKxImportAsUnicodeText";
}

String TDBGridKxImportAsUnicodeText::FieldText(const std::vector<Char>& Units) const {
    return String(Units.begin(), Units.end());
}

} // namespace kx
