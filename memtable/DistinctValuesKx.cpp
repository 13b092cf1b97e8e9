// DistinctValuesKx.cpp: the field value list and the sorted Variant list. See the header for the
// obsolete/current states.
#include "memtable/DistinctValuesKx.h"

#include "memtable/DataSetExprParserKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MTIndexKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <memory>

namespace kx {

namespace {

// Rebuilds the list of one field's distinct texts on demand, and keeps a separate list of Variants
// in order by binary search. In the field list, setters and store events only raise an obsolete
// flag; the next read finds it and runs RefreshValues, which picks a view path or a store path by
// the class of the data object. A new field name is the exception and rebuilds immediately. The
// Variant list shares no state with it: its searches and inserts rest on one comparison that puts
// Null first and raises for values without an order.
constexpr const Char* SNotComparable = u"TSortedVarlistKx.FindKeyValueIndex: values is not comparable.";

// Types whose values have no text worth listing.
constexpr TFieldType UnlistedTypes[] = {ftBlob,    ftGraphic,    ftParadoxOle, ftDBaseOle, ftTypedBinary,
                                        ftCursor,  ftArray,      ftReference,  ftDataSet,  ftOraBlob,
                                        ftVariant, ftConnection, ftParams,     ftStream,   ftObject};

bool IsListed(TFieldType Type) {
    return std::find(std::begin(UnlistedTypes), std::end(UnlistedTypes), Type) == std::end(UnlistedTypes);
}

bool IsNullOrEmpty(const Variant& V) {
    return V.IsNull() || V.IsEmpty();
}

// Null first; then the Variant order.
int CompareWithNullFirst(const Variant& A, const Variant& B) {
    // Each side counts 1 when it holds a value, and the difference is the answer: Null against 5
    // gives 0 - 1 = -1, 5 against Null gives 1, two Nulls give 0. A Variant never assigned ranks
    // as Null.
    if (IsNullOrEmpty(A) || IsNullOrEmpty(B)) {
        return static_cast<int>(!IsNullOrEmpty(A)) - static_cast<int>(!IsNullOrEmpty(B));
    }
    TVariantRelationship Relation = TVariantRelationship::vrNotEqual;
    try {
        Relation = CompareVariants(A, B);
    } catch (const Exception&) {
        throw Exception(SNotComparable);
    }
    switch (Relation) {
    case TVariantRelationship::vrEqual:
        return 0;
    case TVariantRelationship::vrLessThan:
        return -1;
    case TVariantRelationship::vrGreaterThan:
        return 1;
    // Values that are merely unequal have no place in an ascending list, so they raise like values
    // that cannot be compared.
    default:
        throw Exception(SNotComparable);
    }
}

} // namespace

// --- TMemTableDataFieldValueListKx ---

const TClassRef& TMemTableDataFieldValueListKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemTableDataFieldValueListKx>(u"TMemTableDataFieldValueListKx",
                                                                             &TInterfacedObject::StaticClass());
    return Ref;
}

TMemTableDataFieldValueListKx::TMemTableDataFieldValueListKx() = default;
TMemTableDataFieldValueListKx::~TMemTableDataFieldValueListKx() = default;

void TMemTableDataFieldValueListKx::Create(TDataSet* ADataSet) {
    TInterfacedObject::Create();
    FDataSet = ADataSet;
    FValues.reset(New<TStringList>());
    // The string branch of AddStoreValues leans on this together with SetSorted(true) to keep its
    // texts distinct; the other branches drop repeats themselves.
    FValues->SetDuplicates(dupIgnore);
    FNotificator.reset(New<TRecordsListNotificatorKx>(static_cast<TComponent*>(nullptr)));
    FNotificator->OnDataEvent =
        TRecordsListNotificatorDataEventKx(this, &TMemTableDataFieldValueListKx::RecordsDataEvent);
    FFilterExpr.reset(New<TDataSetExprParserKx>(ADataSet, dsptFilterKx));
    FDataObsoleted = true;
}

void TMemTableDataFieldValueListKx::Destroy() {
    // Unhooked first, so the store sends no more events to this list while it goes.
    if (FNotificator) {
        FNotificator->SetDataObject(nullptr);
    }
    TInterfacedObject::Destroy();
}

TComponent* TMemTableDataFieldValueListKx::DataObject() const {
    return FNotificator->DataObject();
}

void TMemTableDataFieldValueListKx::SetDataObject(TComponent* Value) {
    FNotificator->SetDataObject(Value);
    InvalidateValues();
}

void TMemTableDataFieldValueListKx::SetFieldName(const String& Value) {
    if (Value == FFieldName) {
        return;
    }
    // Marked before the rebuild, so the list stays obsolete if RefreshValues raises or finds no
    // data object.
    InvalidateValues();
    FFieldName = Value;
    RefreshValues();
}

TStringList& TMemTableDataFieldValueListKx::Values() {
    if (FDataObsoleted) {
        RefreshValues();
    }
    return *FValues;
}

TStrings& TMemTableDataFieldValueListKx::GetValues() {
    return Values();
}

void TMemTableDataFieldValueListKx::SetFilter(const String& Filter) {
    if (Filter == FFilter) {
        return;
    }
    // Compiled before anything else changes: when the text is refused, FFilter still holds the old
    // text, and setting the refused text again is not skipped as unchanged.
    FFilterExpr->ParseExpression(Filter);
    InvalidateValues();
    FFilter = Filter;
}

void TMemTableDataFieldValueListKx::RecordsDataEvent(TMemoryRecordKx*, int, TRecordsListNotification) {
    InvalidateValues();
}

bool TMemTableDataFieldValueListKx::PassesFilter(TMemoryRecordKx* Rec) const {
    // The HasData test is needed because the parser answers false when nothing is compiled, so an
    // empty filter would otherwise refuse every record.
    return !FFilterExpr->HasData() || FFilterExpr->IsCurRecordInFilter(Rec);
}

void TMemTableDataFieldValueListKx::RefreshValues() {
    FValues->Clear();
    // A former string field may have left the list sorted. The view and index branches append in
    // an order of their own, which a sorted list would not keep.
    FValues->SetSorted(false);
    TComponent* Object = DataObject();
    if (!Object) {
        return;
    }
    if (auto* View = dynamic_cast<TRecordsViewKx*>(Object)) {
        AddViewValues(*View);
    } else if (auto* Store = dynamic_cast<TMemTableDataKx*>(Object)) {
        AddStoreValues(*Store);
    }
    // Reached also when the field is unknown or its type is not listed: the empty list then counts
    // as current until the next event or setter. An exception on the way leaves the flag set.
    FDataObsoleted = false;
}

void TMemTableDataFieldValueListKx::AddViewValues(TRecordsViewKx& View) {
    TMemTableDataKx* Store = View.MemTableData();
    const int Column = Store ? Store->DataStruct()->FieldIndex(FFieldName) : -1;
    if (Column < 0) {
        return;
    }
    TOwnedPtr<TStringList> Texts(New<TStringList>());
    for (int Row = 0; Row < View.Count(); ++Row) {
        Texts->Add(VariantToText(View.GetRec(Row)->GetDataValue(Column, dvvValueKx)));
    }
    // Sorting brings equal texts together, so comparing each with the last one added is enough to
    // drop repeats.
    Texts->Sort();
    String Last;
    for (int I = 0; I < Texts->Count(); ++I) {
        if (Texts->Strings(I) != Last) {
            Last = Texts->Strings(I);
            FValues->Add(Last);
        }
    }
}

void TMemTableDataFieldValueListKx::AddStoreValues(TMemTableDataKx& Store) {
    TMTDataFieldKx* Field = Store.DataStruct()->FindField(FFieldName);
    if (!Field || !IsListed(Field->DataType())) {
        return;
    }
    const int Column = Store.DataStruct()->FieldIndex(FFieldName);
    TRecordsListKx* List = Store.RecordsList();
    if (Field->DataType() == ftString || Field->DataType() == ftWideString) {
        // Case decides which texts are duplicates, so it is set before sorting and adding: with
        // foCaseInsensitive "Oslo" and "OSLO" make one entry, without it two.
        FValues->SetCaseSensitive(!FDataSet || !FDataSet->FilterOptions().Contains(foCaseInsensitive));
        FValues->SetSorted(true);
        for (int I = 0; I < List->Count(); ++I) {
            TMemoryRecordKx* Rec = List->GetRec(I);
            if (PassesFilter(Rec)) {
                FValues->Add(VarToStr(Rec->GetDataValue(Column, dvvValueKx)));
            }
        }
        return;
    }
    // Other types are walked through a temporary index over the same records, so the list follows
    // the order of the values and not of their texts. The index is released on return.
    TOwnedPtr<TMTIndexKx> Index(TMTIndexKx::CreateApart(List));
    Index->SetFields(FFieldName);
    Index->SetActive(true);
    bool First = true;
    String Last;
    for (int I = 0; I < Index->Count(); ++I) {
        const TIndexItemKx& Item = Index->GetItems(I);
        if (!PassesFilter(List->GetRec(Item.RecIndex))) {
            continue;
        }
        const String Text = VariantToText(Item.Value);
        // The index hands out equal values next to each other, so 1, 1, 2 adds "1" and "2". First
        // lets an empty text at the start be listed, which would otherwise equal the still empty
        // Last.
        if (First || Text != Last) {
            FValues->Add(Text);
            Last = Text;
            First = false;
        }
    }
}

// --- TSortedVarItemKx ---

const TClassRef& TSortedVarItemKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSortedVarItemKx>(u"TSortedVarItemKx", &TObject::StaticClass());
    return Ref;
}

void TSortedVarItemKx::Create(const Variant& NewValue) {
    TObject::Create();
    Value = NewValue;
}

// --- TSortedVarlistKx ---

const TClassRef& TSortedVarlistKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSortedVarlistKx>(u"TSortedVarlistKx", &TObjectList::StaticClass());
    return Ref;
}

// Low ends at the first position whose item is not less than the key, unless an equal item stops
// the search. In 10, 20, 30 the key 25 moves Low to 2, then High to 1, and answers 2 and false. An
// empty list answers 0 and false.
bool TSortedVarlistKx::FindKeyValueIndex(const Variant& KeyValue, int& Index) const {
    int Low = 0;
    int High = Count() - 1;
    bool Found = false;
    while (Low <= High) {
        const int Middle = (Low + High) / 2;
        const int Result = CompareWithNullFirst(GetItem(Middle)->Value, KeyValue);
        if (Result < 0) {
            Low = Middle + 1;
            continue;
        }
        High = Middle - 1;
        if (Result == 0) {
            // High is already Middle - 1, so this both records the position and ends the loop.
            // Among several equal items it is whichever was hit, not necessarily the first.
            Low = Middle;
            Found = true;
        }
    }
    Index = Low;
    return Found;
}

bool TSortedVarlistKx::HasValue(const Variant& Value) const {
    int Index = 0;
    return FindKeyValueIndex(Value, Index);
}

int TSortedVarlistKx::Add(TSortedVarItemKx* AObject) {
    int Index = 0;
    // The result is ignored because equal values are allowed: a new item goes in front of the
    // equal one found. A value that does not compare raises here, before the list has taken the
    // item.
    FindKeyValueIndex(AObject->Value, Index);
    Insert(Index, AObject);
    return Index;
}

} // namespace kx
