// DistinctValuesKx.h: two small value lists of the in-memory table: the sorted distinct texts of one
// field over a record store or a records view (TMemTableDataFieldValueListKx), which a table hands
// to a grid that asks for a column's values, and a list of Variants kept in Variant order
// (TSortedVarlistKx), which remembers master keys already fetched.
//
// The field value list is reference counted (its holders share it) and listens to its data object
// through a notificator it owns: any change of the store or the view only marks it obsolete, and
// the next GetValues rebuilds it. Without a data object the list reads empty and stays obsolete.
// Over a record store the filter expression applies; over a view the view's own filtering decides.
#pragma once

#include "gridbase/MemTableIntfKx.h"
#include "memtable/Forward.h"
#include "platform/classes/Interface.h"
#include "platform/classes/List.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TComponent;
class TDataSet;
class TStringList;
enum class TRecordsListNotification : Byte;

class TMemTableDataFieldValueListKx : public TInterfacedObject, public IMemTableDataFieldValueListKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Out of line: the owned parts are complete only in the list's source.
    TMemTableDataFieldValueListKx();
    ~TMemTableDataFieldValueListKx() override;

    using TInterfacedObject::Create;
    // ADataSet is the table whose filter options and field objects the filter expression uses.
    virtual void Create(TDataSet* ADataSet);
    void Destroy() override;

    // A record store (TMemTableDataKx) or a records view (TRecordsViewKx).
    TComponent* DataObject() const;
    void SetDataObject(TComponent* Value);
    const String& FieldName() const { return FFieldName; }
    // A changed name rebuilds the list at once.
    void SetFieldName(const String& Value);
    bool Obsolete() const { return FDataObsoleted; }
    TStringList& Values();

    TStrings& GetValues() override;
    // A refused text raises the compiler's error and keeps the previous filter.
    void SetFilter(const String& Filter) override;
    virtual void InvalidateValues() { FDataObsoleted = true; }

private:
    void RecordsDataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    void RefreshValues();
    void AddViewValues(TRecordsViewKx& View);
    void AddStoreValues(TMemTableDataKx& Store);
    bool PassesFilter(TMemoryRecordKx* Rec) const;

    TDataSet* FDataSet = nullptr; // the table; outlives the list's use
    TOwnedPtr<TDataSetExprParserKx> FFilterExpr;
    TOwnedPtr<TRecordsListNotificatorKx> FNotificator; // without component owner
    TOwnedPtr<TStringList> FValues;
    String FFieldName;
    String FFilter;
    bool FDataObsoleted = true;
};

class TSortedVarItemKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TObject::Create;
    virtual void Create(const Variant& NewValue);

    Variant Value;
};

// Owns its items; ascending by Value, Null first.
class TSortedVarlistKx : public TObjectList {
public:
    TSortedVarlistKx() : TObjectList(true) {}

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TSortedVarItemKx* GetItem(int Index) const { return static_cast<TSortedVarItemKx*>(Items(Index)); }
    // Found: Index is an equal item; else where KeyValue belongs. Values that do not compare raise.
    bool FindKeyValueIndex(const Variant& KeyValue, int& Index) const;
    bool HasValue(const Variant& Value) const;
    // Inserts the item in order and answers its position.
    int Add(TSortedVarItemKx* AObject);
};

} // namespace kx
