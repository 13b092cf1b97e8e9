// DataSetBuffers.cpp: TDataSet's record-buffer window, navigation, data events and control
// locking. The window's rules are in DataSet.h.
#include "platform/db/DataSet.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace kx {

// Keeps a sliding window of record buffers over a cursor and reports its movements to the attached
// data sources. FBuffers holds FBufferCount row buffers plus a scratch; the first FRecordCount are
// filled, and the next slot receives each read. GetNextRecord and GetPriorRecord do the filling,
// and navigation, resizing and Resync are built on them. FCurrentRecord caches the row the cursor
// stands on, so a relative read from a filled window first goes through SetCurrentRecord.
// DisableControls and EnableControls bracket a run of changes and close it with catch-up events.
int TDataSet::RecordCount() const {
    return -1;
}

void TDataSet::CheckInvariants() const {
    Assert(FRecordCount >= 0 && FRecordCount <= FBufferCount, "window holds more rows than buffers");
    // An empty window keeps the active row at 0, the one case where it may equal the row count.
    Assert((FActiveRecord < FRecordCount || (FActiveRecord == 0 && FRecordCount == 0)),
           "active row outside the window");
    Assert((FBuffers.empty() || static_cast<int>(FBuffers.size()) == FBufferCount + 1),
           "buffer list does not match the buffer count");
    std::set<TRecordBuffer> Seen;
    for (TRecordBuffer Buffer : FBuffers) {
        Assert(Buffer != 0, "null record buffer in the window");
        // Rows are moved by permuting buffer pointers, so a repeated pointer would make two rows
        // share one record's memory.
        Assert(Seen.insert(Buffer).second, "record buffer used twice");
    }
}

// --- Window maintenance ---

void TDataSet::SetBufListSize(int Value) {
    // A matching count is not enough: with no buffers allocated yet, the call must go on and
    // create them.
    if (Value == FBufferCount && (Value == 0 || !FBuffers.empty())) {
        return;
    }
    if (Value == 0) {
        for (TRecordBuffer& Buffer : FBuffers) {
            ReleaseRecordBuffer(Buffer);
        }
        FBuffers.clear();
        FBufferCount = 0;
        FRecordCount = 0;
        FActiveRecord = 0;
        FCurrentRecord = -1;
        return;
    }
    const int Wanted = Value + 1; // rows plus the scratch
    // New buffers are appended behind the filled rows, so those rows keep their indexes.
    while (static_cast<int>(FBuffers.size()) < Wanted) {
        FBuffers.push_back(TakeRecordBuffer());
    }
    if (FRecordCount > Value) {
        const int Excess = FRecordCount - Value;
        // Rows below the active one are dropped first, and rows above it only if that is not
        // enough. With 10 rows, active row 7 and Value 4, Excess is 6, FromEnd 2 and FromStart 4,
        // so the active row becomes 3, the last one kept.
        const int FromEnd = std::min(Excess, FRecordCount - 1 - FActiveRecord);
        const int FromStart = Excess - FromEnd;
        // Rows dropped at the top go to the end of the list, past the rows kept.
        for (int I = 0; I < FromStart; ++I) {
            MoveBuffer(0, static_cast<int>(FBuffers.size()) - 1);
        }
        FActiveRecord -= FromStart;
        if (FCurrentRecord >= 0) {
            FCurrentRecord -= FromStart;
        }
        FRecordCount = Value;
        // If the cursor's row was dropped, -1 makes the next SetCurrentRecord position the cursor
        // again.
        if (FCurrentRecord < 0 || FCurrentRecord >= FRecordCount) {
            FCurrentRecord = -1;
        }
        ShiftLinks(-FromStart);
    }
    // Trimming from the back is right only after the rotation above, which left the kept rows at
    // the front.
    while (static_cast<int>(FBuffers.size()) > Wanted) {
        ReleaseRecordBuffer(FBuffers.back());
        FBuffers.pop_back();
    }
    FBufferCount = Value;
}

void TDataSet::MoveBuffer(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) {
        return;
    }
    // Rotated in place: a scroll by one row moves a buffer past its neighbour only, and in a window
    // of one row (a dataset no control shows) that is a swap with the scratch buffer.
    const auto At = FBuffers.begin();
    if (std::abs(CurIndex - NewIndex) == 1) {
        std::swap(At[CurIndex], At[NewIndex]);
    } else if (CurIndex < NewIndex) {
        // Moving 0 to 2 turns A B C D into B C A D; the branch below moves 2 to 0 and gives C A B
        // D.
        std::rotate(At + CurIndex, At + CurIndex + 1, At + NewIndex + 1);
    } else {
        std::rotate(At + NewIndex, At + CurIndex, At + CurIndex + 1);
    }
}

// A link's first row is an index into the window, so it must shift along with the rows to keep
// showing the same records. The result is not clamped here.
void TDataSet::ShiftLinks(int Delta) {
    if (Delta == 0 || FHoldLinkShifts) {
        return;
    }
    for (TDataSource* Source : FDataSources) {
        for (TDataLink* Link : Source->FDataLinks) {
            Link->FFirstRecord += Delta;
        }
    }
}

// Empties the window without releasing its buffers. No rows means the dataset is at both ends at
// once.
void TDataSet::ClearBuffers() {
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    FBOF = true;
    FEOF = true;
}

// Starts a one-row window; the record must already be in FBuffers[0]. An empty window reads
// straight into that slot, and Resync moves its record there.
void TDataSet::ActivateBuffers() {
    FRecordCount = 1;
    FActiveRecord = 0;
    FCurrentRecord = 0;
    FBOF = false;
    FEOF = false;
}

// Puts the cursor on the record of a window row, using the bookmark flag stored with the buffer.
// Nothing moves if the cache says it is already there, so the cache must be reset whenever the
// cursor moves by other means.
void TDataSet::SetCurrentRecord(int Index) {
    if (FCurrentRecord == Index) {
        return;
    }
    const TRecordBuffer Buffer = FBuffers[Index];
    switch (ReadBookmarkFlag(Buffer)) {
    case bfCurrent:
    case bfInserted:
        MoveToBufferRecord(Buffer);
        break;
    case bfBOF:
        MoveBeforeFirst();
        break;
    case bfEOF:
        MoveAfterLast();
        break;
    }
    FCurrentRecord = Index;
}

// Filling the window leaves the cursor on an edge row; this brings it back to the active one.
void TDataSet::UpdateCursorPos() {
    if (FRecordCount > 0) {
        SetCurrentRecord(FActiveRecord);
    }
}

// Reads the record after the last row into the scratch slot, then takes that slot into the window.
// A full window A B C with D in the scratch becomes B C D, and A's buffer is the new scratch.
// FActiveRecord is not adjusted, so after such a scroll the same index names the following record.
// A failed read leaves the row count and buffer order alone.
bool TDataSet::GetNextRecord() {
    TGetMode Mode = gmNext;
    if (FRecordCount > 0) {
        SetCurrentRecord(FRecordCount - 1);
        // An inserted row not yet posted stands before the cursor's record, which comes next.
        if (FState == dsInsert && FCurrentRecord == FActiveRecord && ReadBookmarkFlag(ActiveBuffer()) == bfCurrent) {
            Mode = gmCurrent;
        }
    }
    if (ReadViewRecord(FBuffers[FRecordCount], Mode, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    if (FRecordCount == 0) {
        ActivateBuffers();
    } else if (FRecordCount < FBufferCount) {
        ++FRecordCount;
    } else {
        MoveBuffer(0, FRecordCount);
        ShiftLinks(-1);
    }
    FCurrentRecord = FRecordCount - 1;
    return true;
}

bool TDataSet::GetPriorRecord() {
    if (FRecordCount > 0) {
        SetCurrentRecord(0);
    }
    if (ReadViewRecord(FBuffers[FRecordCount], gmPrior, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    if (FRecordCount == 0) {
        ActivateBuffers();
    } else {
        // The new row goes in front. In a full window the last row thereby lands in the scratch
        // slot; otherwise the active index rises by one to stay on its record.
        MoveBuffer(FRecordCount, 0);
        if (FRecordCount < FBufferCount) {
            ++FRecordCount;
            ++FActiveRecord;
        }
        // Needed whether or not the window was full, because a row put in front moves the others
        // down either way.
        ShiftLinks(1);
    }
    FCurrentRecord = 0;
    return true;
}

int TDataSet::GetNextRecords() {
    int Result = 0;
    // The count is tested before each read, so this fills free rows but never scrolls a full
    // window.
    while (FRecordCount < FBufferCount && GetNextRecord()) {
        ++Result;
    }
    return Result;
}

int TDataSet::GetPriorRecords() {
    int Result = 0;
    while (FRecordCount < FBufferCount && GetPriorRecord()) {
        ++Result;
    }
    return Result;
}

void TDataSet::SetBufferCount(int Value) {
    constexpr int MaxBufferCount = 1024;
    Value = std::clamp(Value, 1, MaxBufferCount);
    if (Value == FBufferCount && !FBuffers.empty()) {
        return;
    }
    SetBufListSize(Value);
    // Following rows are read first and preceding ones take what is left: a window of 3 at the end
    // of the data that grows to 5 gets both new rows from above.
    GetNextRecords();
    if (FRecordCount > 0) {
        GetPriorRecords();
    }
}

void TDataSet::UpdateBufferCount() {
    if (!CursorIsOpen() && !FInternalOpenComplete) {
        return;
    }
    // The neediest link decides, so links wanting 5 and 12 rows give 12. Without links one row
    // remains for the active record.
    int Count = 1;
    for (TDataSource* Source : FDataSources) {
        for (TDataLink* Link : Source->FDataLinks) {
            Count = std::max(Count, Link->BufferCount());
        }
    }
    SetBufferCount(Count);
}

void TDataSet::SetActiveRecord(int Value) {
    // Index 0 is accepted even in an empty window; other values outside it are ignored silently.
    if (Value < 0 || Value >= std::max(FRecordCount, 1)) {
        return;
    }
    FActiveRecord = Value;
}

// --- Navigation ---

void TDataSet::First() {
    CheckBrowseMode();
    if (!FireBeforeScroll()) {
        return;
    }
    // With no rows left, GetNextRecord skips SetCurrentRecord and reads from where MoveBeforeFirst
    // puts the cursor.
    ClearBuffers();
    try {
        MoveBeforeFirst();
        GetNextRecord();
        GetNextRecords();
    } catch (...) {
        // The old rows are already gone, so controls are told before the exception passes on.
        // AfterScroll does not fire.
        FBOF = true;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    // Reading the first row cleared this flag in ActivateBuffers, so it is set again.
    FBOF = true;
    DataEvent(deDataSetChange, 0);
    FireEvent(AfterScroll);
}

void TDataSet::Last() {
    CheckBrowseMode();
    if (!FireBeforeScroll()) {
        return;
    }
    ClearBuffers();
    try {
        MoveAfterLast();
        // Each further row put in front raises the active index, so after five records it is 4,
        // the last row.
        GetPriorRecord();
        GetPriorRecords();
    } catch (...) {
        FEOF = true;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    FEOF = true;
    DataEvent(deDataSetChange, 0);
    FireEvent(AfterScroll);
}

// Returns the signed number of rows moved, which is smaller than asked when an end is reached.
int TDataSet::MoveBy(int Distance) {
    CheckBrowseMode();
    // FireBeforeScroll comes first, so it runs even when the distance is zero or the dataset is
    // already at that end.
    if (!FireBeforeScroll() || (Distance > 0 && FEOF) || (Distance < 0 && FBOF) || Distance == 0) {
        return 0;
    }
    FBOF = false;
    FEOF = false;
    const int OldRecordCount = FRecordCount;
    int Result = 0;
    int ScrollCount = 0;
    try {
        while (Distance > 0) {
            if (FActiveRecord < FRecordCount - 1) {
                ++FActiveRecord;
            } else {
                // Taken before the read, which may itself fill the window. A full window scrolls
                // under a fixed active index; otherwise the index must step onto the added row. In
                // a full window of 3 with active row 1, moving by 3 steps once and scrolls twice,
                // giving ScrollCount 2 and Result 3.
                const bool Full = FRecordCount == FBufferCount;
                if (!GetNextRecord()) {
                    FEOF = true;
                    break;
                }
                if (Full) {
                    ++ScrollCount;
                } else {
                    ++FActiveRecord;
                }
            }
            --Distance;
            ++Result;
        }
        while (Distance < 0) {
            if (FActiveRecord > 0) {
                --FActiveRecord;
            } else {
                const bool Full = FRecordCount == FBufferCount;
                if (!GetPriorRecord()) {
                    FBOF = true;
                    break;
                }
                if (Full) {
                    --ScrollCount;
                } else {
                    // GetPriorRecord raised the index to hold the old record; lowering it selects
                    // the new row at 0.
                    --FActiveRecord;
                }
            }
            ++Distance;
            --Result;
        }
    } catch (...) {
        // Rows moved before the failure stay moved, so the sources must still hear of them.
        DataEvent(FRecordCount != OldRecordCount ? deLayoutChange : deDataSetScroll, ScrollCount);
        throw;
    }
    DataEvent(FRecordCount != OldRecordCount ? deLayoutChange : deDataSetScroll, ScrollCount);
    FireEvent(AfterScroll);
    return Result;
}

// Rebuilds the window around the cursor's record. With rmExact that record must still be readable;
// otherwise the next and then the prior one may stand in, and if all three reads fail the window
// is emptied.
void TDataSet::Resync(TResyncMode Mode) {
    if (FBuffers.empty()) {
        return;
    }
    const TRecordBuffer Scratch = FBuffers[FRecordCount];
    if (Mode.Contains(rmExact)) {
        CursorPosChanged();
        if (ReadViewRecord(Scratch, gmCurrent, true) != grOK) {
            DatabaseError(dbconsts::SRecordNotFound, this);
        }
    } else if (ReadViewRecord(Scratch, gmCurrent, false) != grOK && ReadViewRecord(Scratch, gmNext, false) != grOK &&
               ReadViewRecord(Scratch, gmPrior, false) != grOK) {
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
        return;
    }
    // The number of rows wanted above the record, taken before ActivateBuffers resets the active
    // row. Centring in 7 buffers gives 3; otherwise the record keeps its old place. It stays below
    // FBufferCount, so the loop cannot scroll the record out.
    int Count = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    MoveBuffer(FRecordCount, 0);
    ActivateBuffers();
    // Links keep their first rows: the rebuilt window is meant to show the same places.
    FHoldLinkShifts = true;
    try {
        while (Count > 0 && GetPriorRecord()) {
            --Count;
        }
        GetNextRecords();
        // If the data ends before the window is full, the remaining rows are taken from above.
        GetPriorRecords();
    } catch (...) {
        // Left set, this flag would stop links from following later scrolls.
        FHoldLinkShifts = false;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    FHoldLinkShifts = false;
    DataEvent(deDataSetChange, 0);
}

// --- Data events and controls ---

void TDataSet::AddDataSource(TDataSource* ADataSource) {
    FDataSources.push_back(ADataSource);
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* ADataSource) {
    // The remaining links may need fewer rows, so the window can shrink here.
    std::erase(FDataSources, ADataSource);
    UpdateBufferCount();
}

void TDataSet::FieldChanged(TField* Field) {
    if (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc) {
        FModified = true;
    }
    // Only data fields go on to recalculation, so a change to a calculated field does not start
    // another round.
    if (FState == dsSetKey || Field->FieldKind() != fkData) {
        return;
    }
    if (FInternalCalcFields) {
        RefreshInternalCalcFields(ActiveBuffer());
    } else if (FCalcFieldCount > 0 && FAutoCalcFields) {
        GetCalcFields(ActiveBuffer());
    }
}

void TDataSet::HandleDataEvent(TDataEvent Event, NativeInt Info) {
    if (Event == deFieldChange) {
        auto* Field = reinterpret_cast<TField*>(Info);
        // Calculated values are refreshed before the sources are told, and the field's own Change
        // runs last.
        FieldChanged(Field);
        SendDataEvent(Event, Info);
        Field->Change();
        return;
    }
    if (Event == deFieldListChange) {
        FieldList().SetUpdated(false);
    }
    SendDataEvent(Event, Info);
}

void TDataSet::SendDataEvent(TDataEvent Event, NativeInt Info) {
    if (Event == deUpdateState && ControlsDisabled()) {
        // A state event while controls are disabled ends the edit noted by DisableControls, even
        // if another edit begins.
        FHeldEditOpen = false;
    }
    if (DataEventReachesSources(Event)) {
        if (!FDataSources.empty()) {
            NotifyDataSources(Event, Info);
        }
    } else if ((Event == deUpdateState && FState == dsInactive) || Event == deLayoutChange) {
        // A held-back layout change or closing replaces the plain data change that EnableControls
        // would send, and later held events do not lower it again.
        FEnableEvent = deLayoutChange;
    }
}

// Called only with sources attached.
void TDataSet::NotifyDataSources(TDataEvent Event, NativeInt Info) {
    // A handler may detach a source; walk a copy.
    const std::vector<TDataSource*> Sources = FDataSources;
    for (TDataSource* Source : Sources) {
        // A source detached by an earlier handler is skipped; one attached meanwhile misses this
        // event.
        if (std::find(FDataSources.begin(), FDataSources.end(), Source) != FDataSources.end()) {
            Source->DataEvent(Event, Info);
        }
    }
}

void TDataSet::DisableControls() {
    // Calls nest, and only the outermost one records the state to compare with later.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
        FHeldEditOpen = dsEditModes.Contains(FState);
    }
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0) {
        return;
    }
    // Lowered before the events below, so they are not treated as sent under disabled controls.
    --FDisableCount;
    if (FDisableCount != 0) {
        return;
    }
    if (FDisableState != FState) {
        DataEvent(deUpdateState, 0);
    }
    // A dataset that was inactive at either end of the bracket gets no data event, only the state
    // event if its state differs.
    if (FDisableState != dsInactive && FState != dsInactive) {
        DataEvent(FEnableEvent, 0);
    }
}

} // namespace kx
