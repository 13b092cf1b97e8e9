// MemTableKxNavigation.cpp: TCustomMemTableKx's cursor over its records view: fetches by direction,
// record numbers, bookmarks and the searches FindRec, Locate, Lookup and GotoRecord.
// A bookmark resolves by its record's serial; its record pointer and positions are hints that are
// only compared with live records of the view, so a freed record never matches a newer one.
#include "memtable/MemTableKx.h"

#include "memtable/MTIndexKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKxInternal.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsViewKx.h"

#include "gridbase/KxLibVCL.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <cstring>

namespace kx {

namespace {

constexpr const Char* SNoDataFound = u"No data found";

// The bookmark is the raw bytes of the struct, a record pointer among them, so it has meaning only
// inside the running process and TBookmarkDataKx must stay trivially copyable.
TBookmark EncodeBookmark(const TBookmarkDataKx& Data) {
    TBookmark Result(sizeof(TBookmarkDataKx));
    std::memcpy(Result.data(), &Data, sizeof(Data));
    return Result;
}

TBookmarkDataKx DecodeBookmark(const TBookmark& Bookmark) {
    TBookmarkDataKx Data;
    // Bytes of another length are not copied: the caller gets a default-constructed Data instead
    // of a partly filled one.
    if (Bookmark.size() == sizeof(TBookmarkDataKx)) {
        std::memcpy(&Data, Bookmark.data(), sizeof(Data));
    }
    return Data;
}

// Key value I of several, or the whole value for one key field; false for a key of the wrong shape.
bool KeyValueAt(const Variant& KeyValues, std::size_t KeyCount, std::size_t I, Variant& Key) {
    // With a single key field the value is passed on whole, even when it is an array, which
    // KeyValuesEqual can then compare element by element.
    if (KeyCount == 1) {
        Key = KeyValues;
        return true;
    }
    if (!KeyValues.IsArray() || VarArrayDimCount(KeyValues) != 1) {
        return false;
    }
    const Integer Index = VarArrayLowBound(KeyValues) + static_cast<Integer>(I);
    if (Index > VarArrayHighBound(KeyValues)) {
        return false;
    }
    Key = KeyValues.GetElement(Index);
    return true;
}

bool FieldMatchesKey(const TField* Field, const Variant& Key, TLocateOptions Options) {
    // Fields that are not text ignore Options altogether and compare by value.
    if (!IsTextFieldType(Field->DataType())) {
        return KeyValuesEqual(Field->AsVariant(), Key);
    }
    const String KeyText = VarToStr(Key);
    String FieldText = Field->AsString();
    // The field is cut to the key's length, so key "Lond" matches field "London" because its first
    // four characters are compared. A field shorter than the key stays as it is and is compared
    // whole.
    if (Options.Contains(loPartialKey) && FieldText.size() > KeyText.size()) {
        FieldText.resize(KeyText.size());
    }
    if (Options.Contains(loCaseInsensitive)) {
        return CompareTextLocale(FieldText, KeyText) == 0;
    }
    return CompareStrLocale(FieldText, KeyText) == 0;
}

} // namespace

bool IsTextFieldType(TFieldType Type) {
    switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool KeyValuesEqual(const Variant& A, const Variant& B) {
    try {
        // Two plain integers skip the general comparison, which keeps scans over integer keys
        // cheap.
        if (A.VarType() == varInteger && B.VarType() == varInteger) {
            return A.AsInteger() == B.AsInteger();
        }
        if (A.IsArray() != B.IsArray()) {
            return false;
        }
        if (!A.IsArray()) {
            return VariantsEqual(A, B);
        }
        if (VarArrayDimCount(A) != VarArrayDimCount(B) || VarArrayLowBound(A) != VarArrayLowBound(B) ||
            VarArrayHighBound(A) != VarArrayHighBound(B)) {
            return false;
        }
        for (Integer I = VarArrayLowBound(A); I <= VarArrayHighBound(A); ++I) {
            if (!VariantsEqual(A.GetElement(I), B.GetElement(I))) {
                return false;
            }
        }
        // Control gets here only when the shape and each element agreed, so two empty arrays with
        // the same bounds are equal.
        return true;
    } catch (const Exception&) {
        return false;
    }
}

int CompareValuesOrder(const Variant& A, const Variant& B) {
    switch (CompareVariants(A, B)) {
    case TVariantRelationship::vrLessThan:
        return -1;
    case TVariantRelationship::vrGreaterThan:
        return 1;
    default:
        return 0;
    }
}

// --- View rows ---

int TCustomMemTableKx::ViewCount() const {
    return FRecordsView->ViewItemsCount();
}

TMemoryRecordKx* TCustomMemTableKx::ViewRecord(int Row) const {
    return FRecordsView->GetRec(Row);
}

// Finds the view row of a record that may already be freed. MemRec itself is not dereferenced
// here; the serial is read from the row found, so a new record at a reused address is rejected by
// its different HashCode.
int TCustomMemTableKx::RowOfRecord(TMemoryRecordKx* MemRec, UInt64 HashCode) const {
    if (!MemRec) {
        return -1;
    }
    const int Row = FRecordsView->IndexOfRec(MemRec);
    if (Row < 0 || ViewRecord(Row)->HashCode() != HashCode) {
        return -1;
    }
    return Row;
}

// Unlike RowOfRecord this reads MemRec directly and checks no serial, so the caller must hold a
// live record. Two cheap guesses come before the search through the view; a record the view does
// not show ends in that search.
int TCustomMemTableKx::RowOfLiveRecord(TMemoryRecordKx* MemRec) const {
    // A posted append ends the view: its last row is looked at before any place in the list is.
    const int Rows = ViewCount();
    // The shortcut equates the end of MemoryViewList with the last row, so it is not taken for a
    // tree view.
    if (Rows > 0 && !FRecordsView->ViewAsTreeList() && FRecordsView->MemoryViewList().back() == MemRec) {
        return Rows - 1;
    }
    // The record's place in its list is tried as a row number, which is right when the view shows
    // the records unsorted and unfiltered. The guess counts only if that row really holds MemRec.
    const int ListPos = MemRec->Index();
    if (ListPos >= 0 && ListPos < ViewCount() && ViewRecord(ListPos) == MemRec) {
        return ListPos;
    }
    return FRecordsView->IndexOfRec(MemRec);
}

int TCustomMemTableKx::RowOfBookmark(const TBookmarkDataKx& Data) const {
    // The stored row is tried first. Both pointer and serial must agree with the record now on
    // that row; otherwise the record is searched for.
    if (Data.ViewPos >= 0 && Data.ViewPos < ViewCount()) {
        TMemoryRecordKx* AtHint = ViewRecord(Data.ViewPos);
        if (AtHint == Data.Rec && AtHint->HashCode() == Data.HashCode) {
            return Data.ViewPos;
        }
    }
    return RowOfRecord(Data.Rec, Data.HashCode);
}

// Brings both positions in Data up to date. The result tells whether the record is still in the
// full sorted list, so a record that a filter hides resolves with ViewPos -1 and a usable
// SortedPos.
bool TCustomMemTableKx::ResolveBookmark(TBookmarkDataKx& Data) const {
    if (!Data.Rec) {
        return false;
    }
    if (Data.ViewPos >= 0 && Data.ViewPos < ViewCount()) {
        TMemoryRecordKx* AtHint = ViewRecord(Data.ViewPos);
        if (AtHint == Data.Rec && AtHint->HashCode() == Data.HashCode) {
            // A record can keep its view row through a re-sort while its place in the full list
            // moves: the stored place holds only while the full list still has the record there.
            const bool PlaceHolds = Data.SortedPos >= 0 && Data.SortedPos < FRecordsView->SortedListItemCount() &&
                                    FRecordsView->GetSortedListRec(Data.SortedPos) == AtHint;
            if (!PlaceHolds) {
                Data.SortedPos = FRecordsView->IndexOfSortedListRec(AtHint);
            }
            return true;
        }
    }
    Data.ViewPos = RowOfRecord(Data.Rec, Data.HashCode);
    Data.SortedPos = FRecordsView->IndexOfSortedListRec(Data.Rec);
    // The pointer alone found this place. A differing serial means another record now lives at the
    // same address, so the place is dropped.
    if (Data.SortedPos >= 0 && FRecordsView->GetSortedListRec(Data.SortedPos)->HashCode() != Data.HashCode) {
        Data.SortedPos = -1;
    }
    return Data.SortedPos >= 0;
}

// --- Fetching ---

TGetResult TCustomMemTableKx::ReadViewRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
    // Rows are fetched before the step, when the cursor is on the last row or past it, so the end
    // is not reported too early. With 10 rows and FRecordPos 9 the driver is asked; if 5 rows join
    // the view, Count becomes 15 and the cursor moves to 10.
    if (GetMode == gmNext && FRecordPos >= ViewCount() - 1 && DriverHasMoreRecords()) {
        FetchFromDriver(StoreReader()->FFetchAllOnOpen);
    }
    const int Count = ViewCount();
    TGetResult Result = grOK;
    switch (GetMode) {
    case gmCurrent:
        if (FRecordPos < 0 || FRecordPos >= Count) {
            Result = grError;
        }
        break;
    case gmNext:
        if (FRecordPos < Count - 1) {
            ++FRecordPos;
        } else {
            // The cursor parks one past the last row, so a following gmPrior lands on the last
            // row: with 10 rows, from 10 to 9.
            FRecordPos = Count;
            Result = grEOF;
        }
        break;
    case gmPrior:
        if (FRecordPos > 0) {
            --FRecordPos;
        } else {
            // Parking at -1 lets the next gmNext land on row 0. The instant-read row has no such
            // place before the start and is put on 0.
            FRecordPos = -1;
            FInstantReadCurRowNum = 0;
            Result = grBOF;
        }
        break;
    }
    if (FRecordPos >= 0) {
        FInstantReadCurRowNum = FRecordPos;
    }
    if (Result == grOK) {
        // The buffer is filled only for a row that exists; at either end it is left untouched.
        // Only gmCurrent can give grError, so reaching an end never raises, even with DoCheck.
        FillBufferFromRow(FRecordPos, Buffer);
    } else if (Result == grError && DoCheck) {
        DatabaseError(SNoDataFound, this);
    }
    return Result;
}

void TCustomMemTableKx::MoveBeforeFirst() {
    FRecordPos = -1;
    FInstantReadCurRowNum = 0;
}

void TCustomMemTableKx::MoveAfterLast() {
    // The remaining driver rows must come in before the count is taken, or the cursor would stand
    // after a row that is not the last.
    FetchFromDriver(true);
    const int Count = ViewCount();
    FRecordPos = Count;
    const bool Editing = State() == dsEdit || State() == dsInsert || State() == dsSetKey;
    // With 10 rows FRecordPos becomes 10, while the instant-read row is 9 when browsing and 10 in
    // the three editing states. Browsing an empty view gives -1.
    FInstantReadCurRowNum = Editing ? Count : Count - 1;
}

void TCustomMemTableKx::MoveToBookmark(const TBookmark& ABookmark) {
    const int Row = RowOfBookmark(DecodeBookmark(ABookmark));
    // A record that is gone or that the view does not show raises, and the cursor stays where it
    // was, since both positions are set only afterwards.
    if (Row < 0) {
        DatabaseError(dbconsts::SRecordNotFound, this);
    }
    FRecordPos = Row;
    FInstantReadCurRowNum = Row;
}

void TCustomMemTableKx::MoveToBufferRecord(TRecordBuffer Buffer) {
    const int Row = RowOfBookmark(RecBuf(Buffer)->BookmarkData);
    if (Row < 0) {
        DatabaseError(dbconsts::SRecordNotFound, this);
    }
    FRecordPos = Row;
    FInstantReadCurRowNum = Row;
}

void TCustomMemTableKx::CopyBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const {
    Data = EncodeBookmark(RecBuf(Buffer)->BookmarkData);
}

void TCustomMemTableKx::StoreBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
    RecBuf(Buffer)->BookmarkData = DecodeBookmark(Data);
}

TBookmarkFlag TCustomMemTableKx::ReadBookmarkFlag(TRecordBuffer Buffer) const {
    return RecBuf(Buffer)->BookmarkFlag;
}

void TCustomMemTableKx::WriteBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
    RecBuf(Buffer)->BookmarkFlag = Value;
}

// --- Record numbers ---

int TCustomMemTableKx::RecordCount() const {
    CheckActive();
    return ViewCount();
}

int TCustomMemTableKx::RecNo() const {
    CheckActive();
    const TMTRecBuf* Buffer = ReadingBuffer();
    // RecordNumber counts from 0 and the caller sees numbers from 1; -1 tells that there is no
    // buffer to read.
    return Buffer ? Buffer->RecordNumber + 1 : -1;
}

void TCustomMemTableKx::SetRecNo(int Value) {
    CheckBrowseMode();
    // A number outside 1..ViewCount() is ignored without an error, and neither scroll event fires.
    if (Value < 1 || Value > ViewCount()) {
        return;
    }
    if (!FireBeforeScroll()) {
        return;
    }
    // FRecordPos has to be set before Resync, which reloads the buffers around it. AfterScroll
    // comes last so that a handler sees the new record.
    FRecordPos = Value - 1;
    CursorPosChanged();
    Resync({});
    if (AfterScroll) {
        AfterScroll(this);
    }
}

TMemoryRecordKx* TCustomMemTableKx::Rec() {
    TMTRecBuf* Buffer = ActiveRecordBuffer(false);
    return Buffer ? Buffer->MemRec : nullptr;
}

// --- Bookmarks ---

TBookmark TCustomMemTableKx::GetBookmark() {
    // During an instant read the record being read is in the last of FInstantBuffers, not in the
    // data set's active buffer, so its bookmark is taken from there.
    if (InstantReadMode()) {
        return EncodeBookmark(RecBuf(FInstantBuffers.back())->BookmarkData);
    }
    return TDataSet::GetBookmark();
}

TBookmark TCustomMemTableKx::RecToBookmark(TMemoryRecordKx* MemRec) const {
    // The position hints keep their defaults, and the record is found by pointer and serial when
    // the bookmark is used. A null MemRec gives a non-empty bookmark that ResolveBookmark refuses.
    TBookmarkDataKx Data;
    Data.Rec = MemRec;
    Data.HashCode = MemRec ? MemRec->HashCode() : 0;
    return EncodeBookmark(Data);
}

bool TCustomMemTableKx::BookmarkValid(const TBookmark& ABookmark) {
    if (ABookmark.empty()) {
        return false;
    }
    TBookmarkDataKx Data = DecodeBookmark(ABookmark);
    return ResolveBookmark(Data);
}

int TCustomMemTableKx::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    if (Bookmark1.empty() || Bookmark2.empty()) {
        return TDataSet::CompareBookmarks(Bookmark1, Bookmark2);
    }
    TBookmarkDataKx Data1 = DecodeBookmark(Bookmark1);
    TBookmarkDataKx Data2 = DecodeBookmark(Bookmark2);
    // The results are ignored on purpose of the order: a record that has left the list gets
    // SortedPos -1 and so comes before those still in it, and two such records tie. Places in the
    // full list are used rather than view rows, so hidden records still have an order.
    ResolveBookmark(Data1);
    ResolveBookmark(Data2);
    if (Data1.SortedPos > Data2.SortedPos) {
        return 1;
    }
    return Data1.SortedPos < Data2.SortedPos ? -1 : 0;
}

int TCustomMemTableKx::BookmarkToRecNo(const TBookmark& ABookmark) const {
    if (ABookmark.empty()) {
        return 0;
    }
    // A row of -1 becomes 0, the same answer as for an empty bookmark; real record numbers start
    // at 1.
    return RowOfBookmark(DecodeBookmark(ABookmark)) + 1;
}

// --- Searching ---

bool TCustomMemTableKx::RecordMatchesByFields(const std::vector<TField*>& Keys, const Variant& KeyValues,
                                              TLocateOptions Options) {
    // Without this check the loop would run zero times and each record would match an empty key
    // list.
    if (Keys.empty()) {
        return false;
    }
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        Variant Key;
        // The fields are read for the current record, so callers place a TInstantReadGuard on the
        // row first.
        if (!KeyValueAt(KeyValues, Keys.size(), I, Key) || !FieldMatchesKey(Keys[I], Key, Options)) {
            return false;
        }
    }
    return true;
}

bool TCustomMemTableKx::RecordMatchesByValues(TMemoryRecordKx* MemRec, const std::vector<TField*>& Keys,
                                              const Variant& KeyValues) const {
    if (Keys.empty()) {
        return false;
    }
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        Variant Key;
        // Reads the record's stored values directly, with no guard and no field events. FieldNo
        // counts from 1 and the values from 0, so field 3 is value 2; a FieldNo below 1 must not
        // get here, which FindRec ensures.
        if (!KeyValueAt(KeyValues, Keys.size(), I, Key) ||
            !KeyValuesEqual(MemRec->GetDataValue(Keys[I]->FieldNo() - 1, dvvValueKx), Key)) {
            return false;
        }
    }
    return true;
}

// Returns a row, -1 when the index shows that no visible row has the key, or -2 when the index
// cannot answer and the caller has to scan.
int TCustomMemTableKx::FindRecByIndex(const String& KeyFields, const Variant& KeyValues) {
    TMTIndexKx* Index = MemTableData()->RecordsList()->Indexes()->GetIndexForFields(KeyFields);
    if (!Index) {
        return -2;
    }
    // Every record of the key, not only the one the bisection lands on: the view may hide some
    // of them, and the first shown row is the answer a scan would give.
    std::vector<TMemoryRecordKx*> Matches;
    if (!Index->TryFillMatchedRecsList(KeyValues, Matches)) {
        // For the scan to judge, to which a comparison that fails is a difference.
        return -2;
    }
    int Result = -1;
    for (TMemoryRecordKx* MemRec : Matches) {
        const int Row = RowOfLiveRecord(MemRec);
        // Matches come in index order, not row order, so the lowest row is kept. Matches on rows
        // 8, -1 and 3 give 3; the hidden one is skipped.
        if (Row >= 0 && (Result < 0 || Row < Result)) {
            Result = Row;
        }
    }
    return Result;
}

int TCustomMemTableKx::FindRec(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                               int StartRecIndex, bool TryUseIndex) {
    std::vector<TField*> Keys;
    GetFieldList(Keys, KeyFields);
    bool ByFields = !Options.Empty();
    for (const TField* Key : Keys) {
        // Options need the fields' text, and a field numbered below 1 has no stored value in the
        // record, so either one forces the slower search through the fields.
        ByFields = ByFields || Key->FieldNo() < 1;
    }
    const int Start = StartRecIndex < 0 ? 0 : StartRecIndex;
    const int Found = [&] {
        if (ByFields) {
            for (int Row = Start; Row < ViewCount(); ++Row) {
                TInstantReadGuard Guard(*this, Row);
                if (RecordMatchesByFields(Keys, KeyValues, Options)) {
                    return Row;
                }
            }
            return -1;
        }
        if (TryUseIndex) {
            const int Row = FindRecByIndex(KeyFields, KeyValues);
            // Here -1 is a full answer for the present view and saves the scan; only -2 falls
            // through to it.
            if (Row != -2) {
                return Row;
            }
        }
        for (int Row = Start; Row < ViewCount(); ++Row) {
            if (RecordMatchesByValues(ViewRecord(Row), Keys, KeyValues)) {
                return Row;
            }
        }
        return -1;
    }();
    // The driver is asked only after the view has no match, so a search that fails may pull in the
    // rest of the driver's records.
    return Found >= 0 ? Found : FindRecInDriverRows(Keys, KeyValues, Options);
}

int TCustomMemTableKx::FindRecInDriverRows(const std::vector<TField*>& Keys, const Variant& KeyValues,
                                           TLocateOptions Options) {
    TRecordsListKx* List = MemTableData()->RecordsList();
    while (DriverHasMoreRecords()) {
        const int Before = List->Count();
        // Rows are fetched in portions and each portion is searched before the next, so reading
        // stops at the first match. If a portion holds several, the first in fetch order wins,
        // even when a sort shows another one higher.
        FetchFromDriver(false);
        if (List->Count() == Before) {
            return -1; // a driver that brings nothing more would be asked for ever
        }
        // Fetched records join the end of the list; a sort order may show them anywhere.
        for (int I = Before; I < List->Count(); ++I) {
            const int Row = RowOfLiveRecord(List->GetRec(I));
            // The record was fetched, but the view does not show it, so it cannot be a result.
            if (Row < 0) {
                continue;
            }
            TInstantReadGuard Guard(*this, Row);
            if (RecordMatchesByFields(Keys, KeyValues, Options)) {
                return Row;
            }
        }
    }
    return -1;
}

bool TCustomMemTableKx::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    CheckBrowseMode();
    if (ViewCount() == 0) {
        return false;
    }
    // The search runs before any event or cursor change, so a failed Locate leaves the cursor
    // alone and fires no scroll event.
    const int Row = FindRec(KeyFields, KeyValues, Options, 0, true);
    if (Row < 0) {
        return false;
    }
    TViewUpdateGuard Bracket(*this);
    if (!FireBeforeScroll()) {
        // False can therefore also mean that the record was found but the scroll was refused;
        // FRecordPos is still unchanged.
        return false;
    }
    FRecordPos = Row;
    CursorPosChanged();
    Resync({});
    // The bracket is closed explicitly, before AfterScroll, so that the handler does not run
    // inside the update.
    Bracket.Close(true);
    if (AfterScroll) {
        AfterScroll(this);
    }
    return true;
}

Variant TCustomMemTableKx::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
    Variant Result;
    // The flag is cleared first because FindRec may fetch driver rows and change the view; what it
    // shows afterwards then belongs to this call.
    FRecordsView->SetCatchChanged(false);
    const int Row = FindRec(KeyFields, KeyValues, {}, 0, true);
    if (Row >= 0) {
        // The guard reads the found row without moving FRecordPos, so no scroll events fire. Its
        // block ends before Resync, which must work on the real cursor again.
        TInstantReadGuard Guard(*this, Row);
        Result = FieldValues(ResultFields);
    }
    if (FRecordsView->CatchChanged()) {
        Resync({});
    }
    return Result;
}

bool TCustomMemTableKx::GotoRecord(TMemoryRecordKx* MemRec) {
    CheckActive();
    for (int Row = 0; Row < ViewCount(); ++Row) {
        // Only pointers are compared, so MemRec is not dereferenced, and a null or hidden record
        // simply gives false. The scan's row counts from 0 and SetRecNo from 1, hence the added 1.
        if (ViewRecord(Row) == MemRec) {
            SetRecNo(Row + 1);
            return true;
        }
    }
    return false;
}

} // namespace kx
