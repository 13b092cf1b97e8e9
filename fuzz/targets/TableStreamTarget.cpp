// TableStreamTarget.cpp: the record store's stream reader (structure, records, "Data" values),
// fed the bytes as a whole component stream read into a store that already holds a structure and
// a record.
// Invariant: no crash; a refused stream leaves the store as it was (its name, structure, records
// and counter: it saves to the same bytes); a stream that was read saves and reads back into a
// new store to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/rtl/Exceptions.h"

#include <memory>

namespace {

using namespace kx;
using kx::fuzz::LoadComponent;
using kx::fuzz::Require;
using kx::fuzz::SaveComponent;

using TStorePtr = TOwnedPtr<TMemTableDataKx>;

TStorePtr NewStore() {
    TStorePtr Store(New<TMemTableDataKx>(nullptr));
    Store->SetName(u"Before");
    Store->SetStoreStructInStream(true);
    Store->SetStoreRecordsInStream(true);
    return Store;
}

void Fill(TMemTableDataKx& Store) {
    Store.DataStruct()->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");
    Store.DataStruct()->CreateField<TMTBlobDataFieldKx>()->SetFieldName(u"Picture");
    TMemoryRecordKx* Rec = Store.RecordsList()->NewRecord();
    Rec->SetDataValue(0, dvvValueKx, Variant(u"kept"));
    Rec->Post();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Started = [] {
        InitMemTableDataKxUnit();
        return true;
    }();
    (void)Started;
    TStorePtr Store = NewStore();
    Fill(*Store);
    const TBytes Before = SaveComponent(*Store);
    try {
        LoadComponent(kx::fuzz::BytesOf(Data, Size), *Store);
    } catch (const Exception&) {
        Require(Store->Name() == u"Before", "a refused stream renamed the store");
        Require(SaveComponent(*Store) == Before, "a refused stream changed the store");
        return 0;
    }
    const TBytes Read = SaveComponent(*Store);
    TStorePtr Copy = NewStore();
    LoadComponent(Read, *Copy);
    Require(SaveComponent(*Copy) == Read, "a store that was read did not save and read back the same");
    return 0;
}
