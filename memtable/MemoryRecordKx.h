// MemoryRecordKx.h: TMemoryRecordKx, one record of a record store: one value per field
// definition, in structure order, kept compactly (RecValuesKx.h), plus the edit copy that a cancel
// restores and the old values that the cached-update log keeps.
//
// A table holds a million records, so a record is small: its current values live in a place at the
// end of its own allocation (sized by its list from the records before it; values that outgrow it
// move out into a block of their own), one word says which list made it or, while it is attached,
// which leaf of the active list holds it, and one word packs the serial number, the place in the
// leaf as last known and the states. What only an edited or logged record needs is made on demand.
//
// Ownership: the records list that made a record owns it while it is attached (and while it waits
// in the list's deleted records); a detached record in resInsertKx belongs to whoever made it until
// Post attaches it or Cancel frees it. A record never moves: it is referred to by its address.
// Invariants: the current values (and the edit copy and old values when present) hold exactly one
// element per definition, each of its definition's Variant type, Null or Unassigned; Index() is the
// record's place in the active list or -1; HashCode() is a serial number that its list never hands
// out twice, so a bookmark made from it can never point at a newer record.
#pragma once

#include "memtable/CountedListKx.h"
#include "memtable/Forward.h"
#include "memtable/RecValuesKx.h"
#include "platform/classes/Persistent.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace kx {

using TRecDataValues = std::vector<Variant>;
struct TRecordChangesKx;

enum class TRecordEditStateKx : Byte { resBrowseKx, resEditKx, resInsertKx, resEditForRefresh };
using enum TRecordEditStateKx;

// Which value array a read or write goes to.
enum class TDataValueVersionKx : Byte {
    dvvOldValueKx,  // the old values; refused when there are none
    dvvCurValueKx,  // the edit copy during an edit, else the current values
    dvvEditValueKx, // the current values; refused outside an edit
    dvvValueKx,     // the current values
    dvvOldestValue, // the old values, else the edit copy, else the current values
    dvvRefreshValue // the old values, else the current values
};
using enum TDataValueVersionKx;

class TMemoryRecordKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Out of line: the update error is complete only in the record's source.
    TMemoryRecordKx();
    ~TMemoryRecordKx() override;
    // From the engine's slabs: a table holds a million records. A record made by its list carries
    // a larger place for its values, so it is freed by the size it was made with.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Block, std::size_t Size) noexcept;
    static void operator delete(TMemoryRecordKx* Rec, std::destroying_delete_t) noexcept;

    void Edit();
    void EditForRefresh();
    // Attaches an inserted record, or ends an edit (logging or applying the change).
    void Post();
    // Abandons an insert (freeing this record) or an edit.
    void Cancel();
    // Accepts the logged change of this record.
    void MergeChanges();

    TRecordEditStateKx EditState() const { return static_cast<TRecordEditStateKx>(FEditState); }
    UInt64 HashCode() const { return FHashCode; }
    // The place in the active list, answered by the list's count tree; -1 while not attached.
    int Index() const;
    bool Attached() const { return (FHome & AttachedBit) != 0; }
    // The structure of the store whose list made the record.
    TMTDataStructKx* DataStruct() const;
    TRecordsListKx* RecordsList() const {
        if (Attached()) {
            return static_cast<TRecordsListKx*>(reinterpret_cast<const TCountedLeafKx*>(FHome & ~AttachedBit)->Owner);
        }
        return reinterpret_cast<TRecordsListKx*>(FHome);
    }
    // Empty when the record holds no old values.
    TRecDataValues OldData() const;
    bool HasOldData() const { return OldBlock().Exists(); }
    bool HasEditData() const { return EditBlock().Exists(); }
    int UpdateIndex() const { return FHasChange ? FindChange()->UpdateIndex : -1; }
    TUpdateStatus UpdateStatus() const { return static_cast<TUpdateStatus>(FUpdateStatus); }
    // Only stores the status; the change log is not touched.
    void SetUpdateStatus(TUpdateStatus Value) { FUpdateStatus = static_cast<UInt64>(Value); }
    // The error of the last failed apply of this record's change; nullptr when none. The record
    // owns it, frees the previous one when given another, and frees it when the change is merged.
    TUpdateErrorKx* UpdateError() const { return FHasChange ? FindChange()->UpdateError.get() : nullptr; }
    void SetUpdateError(TUpdateErrorKx* Value);

    Variant GetDataValue(int FieldIndex, TDataValueVersionKx Version) const;
    // The current value, as dvvValueKx reads it.
    Variant DataValueRef(int FieldIndex) const;
    // The current value into Into, whose text storage is reused where no copy shares it.
    void ReadDataValue(int FieldIndex, Variant& Into) const;
    // The current value read in place, without a Variant, for comparisons in bulk; valid until a
    // value of the record is next written.
    TRecValueRefKx ValueRef(int FieldIndex) const;
    void SetDataValue(int FieldIndex, TDataValueVersionKx Version, const Variant& Value);
    // The current values of several fields (position, value), each converted as SetDataValue
    // converts it, written at once: all of them or, when one is refused, none.
    void AssignDataValues(const std::vector<std::pair<int, Variant>>& Values);
    // As above, for values that stay where they are until it returns.
    void AssignDataValues(const std::vector<std::pair<int, const Variant*>>& Values);
    // One value, or a Variant array (bounds 0..n-1) for ";"-separated names.
    Variant GetDataValues(const String& FieldNames, TDataValueVersionKx Version) const;
    void SetDataValues(const String& FieldNames, TDataValueVersionKx Version, const Variant& VarValue);
    // An empty text for no positions, the value for one, a Variant array for several.
    Variant GetDataIndexValues(const std::vector<int>& FieldIndexes, TDataValueVersionKx Version) const;

    // The current values as one list of the records' "Data" stream; reading fills a new record.
    void ReadData(TReader& Reader);
    void WriteData(TWriter& Writer) const;

    void Destroy() override;

private:
    friend class TRecordsListKx;
    friend class TMTDataStructKx;
    friend struct TRecordsListTrackerKx;
    friend struct TRecordChangesKx;

    // The extra bytes of a record's place beyond the smallest.
    struct TRoomKx {
        std::size_t Bytes = 0;
    };
    static constexpr std::uintptr_t AttachedBit = 1;
    static constexpr int HintMask = 0x3FF;

    // A detached record of List whose place holds PlaceSize bytes (at least the smallest).
    static TMemoryRecordKx* Make(TRecordsListKx* List, std::size_t PlaceSize);
    explicit TMemoryRecordKx(TRoomKx Room) noexcept;
    static void* operator new(std::size_t Size, TRoomKx Room);
    static void operator delete(void* Block, TRoomKx Room) noexcept;
    std::size_t AllocationSize() const;

    void SetEditState(TRecordEditStateKx Value) { FEditState = static_cast<UInt64>(Value); }
    void CheckFieldIndex(int FieldIndex) const;
    template <class TEntry> void AssignValues(const std::vector<TEntry>& Values);
    void CheckVersion(TDataValueVersionKx Version) const;
    // What only a record in an edit, in the change log or with a failed apply needs, so that a
    // plain record stays small: kept in its list's table beside the records (a plain record has a
    // flag for it and no pointer), made on first use, kept through edits (a record edited once is often
    // edited again) and dropped when a merge or cancel leaves nothing in it.
    struct TChangeKx {
        TRecValuesKx OldData;        // kept by the change log until merge or cancel
        TRecValuesKx TmpOldRecValue; // taken by Edit, dropped by Post and Cancel
        TOwnedPtr<TUpdateErrorKx> UpdateError;
        int UpdateIndex = -1;
    };

    // The block of the change that a version reads; nullptr when it reads the current values, and a
    // block that does not exist when the version has none.
    const TRecValuesKx* ChangeBlockOf(TDataValueVersionKx Version) const;
    // A copy of the values a version reads.
    TRecValuesKx CopyOf(TDataValueVersionKx Version) const;
    const TRecValuesKx& OldBlock() const;
    const TRecValuesKx& EditBlock() const;
    // The changes of the record's list (its own table, made on first use), or for a record of no
    // list a table they all share, locked by Guard.
    TRecordChangesKx& Changes(std::unique_lock<std::mutex>& Guard) const;
    static void FreeChanges(TRecordChangesKx* Changes) noexcept;
    // The record's change; nullptr when it has none.
    TChangeKx* FindChange() const { return FHasChange ? LookUpChange() : nullptr; }
    TChangeKx* LookUpChange() const;
    TChangeKx& Change();
    void DropChangeEntry() noexcept;
    void SetUpdateIndex(int Value);
    void TrimChange();
    // The old values dropped, the status back to unmodified and the change-log slot emptied.
    void DropChange();

    // The list that made the record or, with AttachedBit, the leaf of the active list that holds it
    // (whose owner is the list).
    mutable std::uintptr_t FHome = 0;
    // 48 bits leave room for the rest in the same word; a list refuses to count beyond them.
    UInt64 FHashCode : 48 = 0;
    // The place in the leaf as last known, modulo HintMask + 1; checked before use.
    mutable UInt64 FHint : 10 = 0;
    UInt64 FEditState : 2 = static_cast<UInt64>(resInsertKx);
    UInt64 FUpdateStatus : 2 = static_cast<UInt64>(usUnmodified);
    UInt64 FHasChange : 1 = 0;
    // Last: the place goes on past the object's end when the record was made with more room.
    TRecValuesPlaceKx FData;
};

} // namespace kx
