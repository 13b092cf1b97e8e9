// MemoryRecordKx.cpp: values, versions and edit states of one record. Posting an edit is the
// records list's business (it logs or applies the change), so Post hands it over.
#include "memtable/MemoryRecordKx.h"

#include "memtable/ExtraFiltersKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/ValueConversionsKx.h"

#include "gridbase/SlabPoolKx.h"
#include "platform/db/DBConsts.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace kx {

namespace {

const Char* const OldValuesNotAccessible = u"TMemoryRecordKx.GetDataValues: Old values is not accessible.";
const Char* const EditValuesNotAccessible = u"TMemoryRecordKx.GetDataValues: Edit values is not accessible.";

const TRecValuesKx NoBlock;

} // namespace

// A million records are held per table: the header is three words, the rest is the values' place.
static_assert(sizeof(TMemoryRecordKx) == 24 + TRecValuesPlaceKx::MinSize);

const TClassRef& TMemoryRecordKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemoryRecordKx>(u"TMemoryRecordKx", &TPersistent::StaticClass());
    return Ref;
}

TMemoryRecordKx::TMemoryRecordKx() = default;
TMemoryRecordKx::TMemoryRecordKx(TRoomKx Room) noexcept : FData(TRecValuesPlaceKx::MinSize + Room.Bytes) {}
TMemoryRecordKx::~TMemoryRecordKx() {
    DropChangeEntry();
}

TMemoryRecordKx* TMemoryRecordKx::Make(TRecordsListKx* List, std::size_t PlaceSize) {
    // The home word tells a list from a leaf by a bit that neither's address uses; the hint's bits
    // cover a whole leaf.
    static_assert(alignof(TRecordsListKx) > AttachedBit && alignof(TCountedLeafKx) > AttachedBit);
    static_assert(HintMask + 1 >= TActiveRecordsKx::LeafCapacity);
    const std::size_t Size = std::clamp(PlaceSize, TRecValuesPlaceKx::MinSize, TRecValuesPlaceKx::MaxSize);
    const TRoomKx Room{Size - TRecValuesPlaceKx::MinSize};
    auto* Rec = detail::Construct(new (Room) TMemoryRecordKx(Room));
    Rec->FHome = reinterpret_cast<std::uintptr_t>(List);
    return Rec;
}

void* TMemoryRecordKx::operator new(std::size_t Size) {
    return SlabAllocateKx(Size);
}

void* TMemoryRecordKx::operator new(std::size_t Size, TRoomKx Room) {
    return SlabAllocateKx(Size + Room.Bytes);
}

void TMemoryRecordKx::operator delete(void* Block, std::size_t Size) noexcept {
    SlabFreeKx(Block, Size);
}

void TMemoryRecordKx::operator delete(void* Block, TRoomKx Room) noexcept {
    SlabFreeKx(Block, sizeof(TMemoryRecordKx) + Room.Bytes);
}

void TMemoryRecordKx::operator delete(TMemoryRecordKx* Rec, std::destroying_delete_t) noexcept {
    const std::size_t Size = Rec->AllocationSize();
    Rec->~TMemoryRecordKx();
    SlabFreeKx(Rec, Size);
}

std::size_t TMemoryRecordKx::AllocationSize() const {
    return sizeof(TMemoryRecordKx) - TRecValuesPlaceKx::MinSize + FData.Size();
}

void TMemoryRecordKx::Destroy() {
    FData.Reset();
    DropChangeEntry();
    TPersistent::Destroy();
}

TMTDataStructKx* TMemoryRecordKx::DataStruct() const {
    const TRecordsListKx* List = RecordsList();
    return List ? List->DataStruct() : nullptr;
}

const TRecValuesKx& TMemoryRecordKx::OldBlock() const {
    const TChangeKx* Found = FindChange();
    return Found ? Found->OldData : NoBlock;
}

const TRecValuesKx& TMemoryRecordKx::EditBlock() const {
    const TChangeKx* Found = FindChange();
    return Found ? Found->TmpOldRecValue : NoBlock;
}

// The entries are nodes of their own, so a change stays where it is while others come and go.
struct TRecordChangesKx {
    std::unordered_map<const TMemoryRecordKx*, TMemoryRecordKx::TChangeKx> Map;
};

namespace {

// Records of no list (made by their class alone) may live on any thread; never destroyed, since
// such a record may be freed by a static destructor of any order.
struct TUnlistedChangesKx {
    std::mutex Lock;
    TRecordChangesKx Changes;
};

} // namespace

// A list and its records are used from one thread at a time, so its own table needs no lock.
TRecordChangesKx& TMemoryRecordKx::Changes(std::unique_lock<std::mutex>& Guard) const {
    if (TRecordsListKx* List = RecordsList()) {
        if (!List->FChanges) {
            List->FChanges = new TRecordChangesKx();
        }
        return *List->FChanges;
    }
    static TUnlistedChangesKx* const Unlisted = new TUnlistedChangesKx();
    Guard = std::unique_lock<std::mutex>(Unlisted->Lock);
    return Unlisted->Changes;
}

void TMemoryRecordKx::FreeChanges(TRecordChangesKx* Changes) noexcept {
    delete Changes;
}

TMemoryRecordKx::TChangeKx* TMemoryRecordKx::LookUpChange() const {
    std::unique_lock<std::mutex> Guard;
    return &Changes(Guard).Map.find(this)->second;
}

TMemoryRecordKx::TChangeKx& TMemoryRecordKx::Change() {
    if (FHasChange) {
        return *LookUpChange();
    }
    std::unique_lock<std::mutex> Guard;
    TChangeKx& Made = Changes(Guard).Map.try_emplace(this).first->second;
    FHasChange = 1;
    return Made;
}

// The change is destroyed outside the lock: freeing an update error may run any code.
void TMemoryRecordKx::DropChangeEntry() noexcept {
    if (!FHasChange) {
        return;
    }
    decltype(TRecordChangesKx::Map)::node_type Dropped;
    {
        std::unique_lock<std::mutex> Guard;
        Dropped = Changes(Guard).Map.extract(this);
    }
    FHasChange = 0;
}

void TMemoryRecordKx::SetUpdateIndex(int Value) {
    if (FHasChange || Value != -1) {
        Change().UpdateIndex = Value;
        TrimChange();
    }
}

void TMemoryRecordKx::TrimChange() {
    const TChangeKx* Found = FindChange();
    if (Found && !Found->OldData.Exists() && !Found->TmpOldRecValue.Exists() && !Found->UpdateError &&
        Found->UpdateIndex == -1) {
        DropChangeEntry();
    }
}

TRecDataValues TMemoryRecordKx::OldData() const {
    return OldBlock().ToVariants();
}

void TMemoryRecordKx::Edit() {
    if (EditState() != resBrowseKx) {
        return;
    }
    Change().TmpOldRecValue = FData.Copy();
    SetEditState(resEditKx);
}

void TMemoryRecordKx::EditForRefresh() {
    if (EditState() == resEditKx || EditState() == resInsertKx) {
        throw Exception(u"procedure TMemoryRecordKx.EditForRefresh: The MemoryRecord is in resEditKx state.");
    }
    SetEditState(resEditForRefresh);
}

// Here, beside Index, so that the count tree's lookup of a record inlines them.
TCountedLeafKx* TRecordsListTrackerKx::LeafOf(const TMemoryRecordKx* Rec) {
    return Rec->Attached() ? reinterpret_cast<TCountedLeafKx*>(Rec->FHome & ~TMemoryRecordKx::AttachedBit) : nullptr;
}

int TRecordsListTrackerKx::HintOf(const TMemoryRecordKx* Rec) {
    return static_cast<int>(Rec->FHint);
}

// Leaving the list, the record goes back to naming the list, which is its leaf's owner.
void TRecordsListTrackerKx::Place(const TMemoryRecordKx* Rec, TCountedLeafKx* Leaf, int Hint) {
    if (Leaf) {
        Rec->FHome = reinterpret_cast<std::uintptr_t>(Leaf) | TMemoryRecordKx::AttachedBit;
        Rec->FHint = static_cast<UInt64>(Hint & TMemoryRecordKx::HintMask);
    } else {
        Rec->FHome = reinterpret_cast<std::uintptr_t>(Rec->RecordsList());
        Rec->FHint = 0;
    }
}

int TMemoryRecordKx::Index() const {
    return Attached() ? RecordsList()->PositionOf(this) : -1;
}

void TMemoryRecordKx::Post() {
    switch (EditState()) {
    case resBrowseKx:
        DatabaseError(dbconsts::SNotEditing);
    case resInsertKx:
        RecordsList()->AddRecord(this);
        return;
    case resEditKx:
        RecordsList()->PostRecordEdit(this);
        return;
    case resEditForRefresh:
        SetEditState(resBrowseKx);
        RecordsList()->Notify(this, Index(), rlnRecChangedKx);
        return;
    }
}

void TMemoryRecordKx::Cancel() {
    switch (EditState()) {
    case resBrowseKx:
        DatabaseError(dbconsts::SNotEditing);
    case resInsertKx:
        // Never attached, so nothing else refers to it.
        Free();
        return;
    case resEditKx:
        if (TChangeKx* Found = FindChange()) {
            FData = std::move(Found->TmpOldRecValue);
        }
        SetEditState(resBrowseKx);
        return;
    case resEditForRefresh:
        SetEditState(resBrowseKx);
        return;
    }
}

void TMemoryRecordKx::MergeChanges() {
    if (UpdateStatus() == usUnmodified) {
        return;
    }
    if (UpdateStatus() == usDeleted) {
        RecordsList()->PersistRemoveRecord(Index());
    }
    DropChange();
}

void TMemoryRecordKx::SetUpdateError(TUpdateErrorKx* Value) {
    if (Value == UpdateError()) {
        return;
    }
    if (TChangeKx* Found = FindChange()) {
        Found->UpdateError.reset();
    }
    if (Value) {
        Change().UpdateError.reset(Value);
    }
    TrimChange();
}

void TMemoryRecordKx::DropChange() {
    SetUpdateError(nullptr);
    if (TChangeKx* Found = FindChange()) {
        Found->OldData.Reset();
    }
    SetUpdateStatus(usUnmodified);
    if (RecordsList() && UpdateIndex() >= 0) {
        RecordsList()->EmptyLogSlot(this);
    }
    SetUpdateIndex(-1);
}

// An attached record is reshaped with every change of the structure, so it never holds more
// values than there are definitions; a detached one may, and is checked against the structure too.
void TMemoryRecordKx::CheckFieldIndex(int FieldIndex) const {
    bool Outside = FieldIndex < 0 || FieldIndex >= FData.Count();
    if (!Outside && !Attached()) {
        const TMTDataStructKx* Struct = DataStruct();
        Outside = Struct && FieldIndex >= Struct->Count();
    }
    if (Outside) {
        throw EListError(Format(u"List index out of bounds (%d)", {FieldIndex}));
    }
}

void TMemoryRecordKx::CheckVersion(TDataValueVersionKx Version) const {
    if (Version == dvvOldValueKx && !OldBlock().Exists()) {
        throw Exception(OldValuesNotAccessible);
    }
    if (Version == dvvEditValueKx && !EditBlock().Exists()) {
        throw Exception(EditValuesNotAccessible);
    }
}

const TRecValuesKx* TMemoryRecordKx::ChangeBlockOf(TDataValueVersionKx Version) const {
    if (Version == dvvValueKx || Version == dvvEditValueKx) {
        return nullptr;
    }
    const TChangeKx* Found = FindChange();
    const TRecValuesKx& Old = Found ? Found->OldData : NoBlock;
    const TRecValuesKx& Edited = Found ? Found->TmpOldRecValue : NoBlock;
    switch (Version) {
    case dvvOldValueKx:
        return &Old;
    case dvvCurValueKx:
        return Edited.Exists() ? &Edited : nullptr;
    case dvvOldestValue:
        return Old.Exists() ? &Old : (Edited.Exists() ? &Edited : nullptr);
    case dvvRefreshValue:
        return Old.Exists() ? &Old : nullptr;
    case dvvEditValueKx:
    case dvvValueKx:
        break;
    }
    return nullptr;
}

TRecValuesKx TMemoryRecordKx::CopyOf(TDataValueVersionKx Version) const {
    const TRecValuesKx* Block = ChangeBlockOf(Version);
    return Block ? *Block : FData.Copy();
}

Variant TMemoryRecordKx::GetDataValue(int FieldIndex, TDataValueVersionKx Version) const {
    CheckFieldIndex(FieldIndex);
    if (Version == dvvValueKx) {
        return FData.Get(FieldIndex);
    }
    CheckVersion(Version);
    const TRecValuesKx* Block = ChangeBlockOf(Version);
    return Block ? Block->Get(FieldIndex) : FData.Get(FieldIndex);
}

Variant TMemoryRecordKx::DataValueRef(int FieldIndex) const {
    CheckFieldIndex(FieldIndex);
    return FData.Get(FieldIndex);
}

void TMemoryRecordKx::ReadDataValue(int FieldIndex, Variant& Into) const {
    CheckFieldIndex(FieldIndex);
    FData.Ref(FieldIndex).AssignTo(Into);
}

TRecValueRefKx TMemoryRecordKx::ValueRef(int FieldIndex) const {
    CheckFieldIndex(FieldIndex);
    return FData.Ref(FieldIndex);
}

void TMemoryRecordKx::SetDataValue(int FieldIndex, TDataValueVersionKx Version, const Variant& Value) {
    CheckFieldIndex(FieldIndex);
    CheckVersion(Version);
    Variant Converted;
    CastVariantToType(Converted, Value, DataStruct()->GetDataField(FieldIndex)->VarDataType());
    // The versions were checked, so the block is one of this record's own.
    if (const TRecValuesKx* Block = ChangeBlockOf(Version)) {
        const_cast<TRecValuesKx*>(Block)->Set(FieldIndex, Converted);
    } else {
        FData.Set(FieldIndex, Converted);
    }
}

namespace {

bool IsWideTextType(TVarType Type) {
    return Type == varUString || Type == varOleStr;
}

// Whether a value is kept as CastVariantToType would make it without a cast: a cast to its own
// type gives it back, and one between the UTF-16 kinds keeps the text, which the store keeps as
// either kind.
bool KeptWithoutCast(const Variant& Value, TVarType Type) {
    const TVarType Own = Value.VarType();
    return Own == varNull || Own == varEmpty || Type == varVariant || Own == Type ||
           (IsWideTextType(Own) && IsWideTextType(Type));
}

// The value of an entry of a list handed to AssignDataValues: held in the list, or pointed to.
const Variant& ValueOf(const std::pair<int, Variant>& Entry) {
    return Entry.second;
}

const Variant& ValueOf(const std::pair<int, const Variant*>& Entry) {
    return *Entry.second;
}

// A posted record buffer's values, one per field in order, each as its field keeps it: the value
// itself or its cast.
template <class TEntry> class TPostedValuesKx final : public TRecValuesSourceKx {
public:
    TPostedValuesKx(const std::vector<TEntry>& Values, const std::vector<Variant>& Cast,
                    const std::vector<std::uint8_t>& IsCast, const TVarType* Types)
        : FValues(Values), FCast(Cast), FIsCast(IsCast), FTypes(Types) {}
    int Count() const override { return static_cast<int>(FValues.size()); }
    const Variant& At(int Index, TVarType& WideAs) const override {
        const auto I = static_cast<std::size_t>(Index);
        if (!FIsCast.empty() && FIsCast[I]) {
            return FCast[I];
        }
        const Variant& Value = ValueOf(FValues[I]);
        if (IsWideTextType(Value.VarType())) {
            WideAs = FTypes[I];
        }
        return Value;
    }

private:
    const std::vector<TEntry>& FValues;
    const std::vector<Variant>& FCast;
    const std::vector<std::uint8_t>& FIsCast;
    const TVarType* FTypes; // each field's Variant type, by position
};

// The Variant types of a structure's first fields, looked up once for a whole assignment; room for
// a record's fields without the heap.
class TFieldTypesKx {
public:
    explicit TFieldTypesKx(std::size_t Count) {
        if (Count > InlineCount) {
            FHeap.resize(Count);
            FTypes = FHeap.data();
        }
    }
    TVarType& operator[](std::size_t Index) { return FTypes[Index]; }
    const TVarType* Data() const { return FTypes; }

private:
    static constexpr std::size_t InlineCount = 32;
    TVarType FInline[InlineCount];
    std::vector<TVarType> FHeap;
    TVarType* FTypes = FInline;
};

} // namespace

void TMemoryRecordKx::AssignDataValues(const std::vector<std::pair<int, Variant>>& Values) {
    AssignValues(Values);
}

void TMemoryRecordKx::AssignDataValues(const std::vector<std::pair<int, const Variant*>>& Values) {
    AssignValues(Values);
}

// The values are written at once instead of one by one, each changing the block's width. Values
// for every field in order (a posted record buffer) leave none of the old ones to keep: they are
// written straight from the buffer into the record's place, and only those that a cast changes
// are copied.
template <class TEntry> void TMemoryRecordKx::AssignValues(const std::vector<TEntry>& Values) {
    const std::size_t Count = static_cast<std::size_t>(FData.Count());
    bool Whole = Values.size() == Count;
    for (std::size_t I = 0; Whole && I < Count; ++I) {
        Whole = Values[I].first == static_cast<int>(I);
    }
    const TMTDataStructKx* Struct = DataStruct();
    if (Whole) {
        // Every position below the count is one of the values'; only a detached record whose
        // structure lost fields since it was made has one beyond them, refused where it is reached.
        const std::size_t Checked =
            !Attached() && Struct ? std::min(Count, static_cast<std::size_t>(Struct->Count())) : Count;
        std::vector<Variant> Cast;
        std::vector<std::uint8_t> IsCast;
        TFieldTypesKx Types(Count);
        for (std::size_t I = 0; I < Count; ++I) {
            if (I >= Checked) {
                CheckFieldIndex(static_cast<int>(I));
            }
            const TVarType Type = Struct->GetDataField(static_cast<int>(I))->VarDataType();
            Types[I] = Type;
            const Variant& Value = ValueOf(Values[I]);
            if (!KeptWithoutCast(Value, Type)) {
                if (IsCast.empty()) {
                    Cast.resize(Count);
                    IsCast.resize(Count);
                }
                CastVariantToType(Cast[I], Value, Type);
                IsCast[I] = 1;
            }
        }
        FData.Assign(TPostedValuesKx<TEntry>(Values, Cast, IsCast, Types.Data()));
        return;
    }
    std::vector<Variant> All = FData.ToVariants();
    for (const TEntry& Entry : Values) {
        CheckFieldIndex(Entry.first);
        CastVariantToType(All[static_cast<std::size_t>(Entry.first)], ValueOf(Entry),
                          Struct->GetDataField(Entry.first)->VarDataType());
    }
    FData.Assign(All);
}

Variant TMemoryRecordKx::GetDataValues(const String& FieldNames, TDataValueVersionKx Version) const {
    if (Version == dvvOldValueKx) {
        CheckVersion(Version);
    }
    if (FieldNames.find(u';') == String::npos) {
        const int Index = DataStruct()->FieldIndex(FieldNames);
        if (Index < 0) {
            DatabaseErrorFmt(dbconsts::SFieldNotFound, {FieldNames});
        }
        return GetDataValue(Index, Version);
    }
    std::vector<TMTDataFieldKx*> Fields;
    DataStruct()->GetFieldList(&Fields, FieldNames);
    Variant Result = VarArrayCreate({0, static_cast<Integer>(Fields.size()) - 1}, varVariant);
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        Result.PutElement(static_cast<Integer>(I), GetDataValue(Fields[I]->Index(), Version));
    }
    return Result;
}

void TMemoryRecordKx::SetDataValues(const String& FieldNames, TDataValueVersionKx Version, const Variant& VarValue) {
    if (FieldNames.find(u';') == String::npos) {
        SetDataValue(DataStruct()->FieldIndex(FieldNames), Version, VarValue);
        return;
    }
    std::vector<TMTDataFieldKx*> Fields;
    DataStruct()->GetFieldList(&Fields, FieldNames);
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        SetDataValue(Fields[I]->Index(), Version, VarValue.GetElement(static_cast<Integer>(I)));
    }
}

// Several positions give an array, as several names do in GetDataValues, so that a key of several
// fields is compared whole.
Variant TMemoryRecordKx::GetDataIndexValues(const std::vector<int>& FieldIndexes, TDataValueVersionKx Version) const {
    if (FieldIndexes.empty()) {
        return Variant{String()};
    }
    if (FieldIndexes.size() == 1) {
        return GetDataValue(FieldIndexes.front(), Version);
    }
    Variant Result = VarArrayCreate({0, static_cast<Integer>(FieldIndexes.size()) - 1}, varVariant);
    for (std::size_t I = 0; I < FieldIndexes.size(); ++I) {
        Result.PutElement(static_cast<Integer>(I), GetDataValue(FieldIndexes[I], Version));
    }
    return Result;
}

} // namespace kx
