// ExtraFiltersKx.h: the parts of an in-memory table's filtering that live beside its own Filter
// text: the extra filters other components install (TMemTableFiltersKx of TMemTableFilterItemKx),
// and the link through which a detail table follows its master (TMasterDataLinkKx); also the
// object-reference field (TRefObjectField) and the holder of a record's update error
// (TUpdateErrorKx).
//
// Ownership: the table owns its extra-filter collection and its master link; the collection owns
// its items and each item its compiled expression. A record owns its update error.
// Invariant of the collection: FActiveFilterItems holds, in collection order, exactly the items that
// were Filtered when it was last rebuilt. A rebuild compiles every item before it changes the list,
// so a text that does not compile raises and the table keeps filtering as it did.
#pragma once

#include "memtable/Forward.h"
#include "platform/classes/Collection.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <memory>
#include <vector>

namespace kx {

class Exception;
class TMemTableFiltersKx;

// One extra filter: an expression and an optional record event; it filters only while Active.
class TMemTableFilterItemKx : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;

    TMemTableFiltersKx* MemTableFilters() const;
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    const String& Filter() const { return FFilter; }
    void SetFilter(const String& Value);
    const TFilterRecordEvent& OnFilterRecord() const { return FOnFilterRecord; }
    void SetOnFilterRecord(const TFilterRecordEvent& Value);
    // For a caller whose handler kept its identity but changed its logic.
    void FilterProcChanged();
    bool Filtered() const { return FActive && (!FFilter.empty() || FOnFilterRecord); }

    // Compiles Filter while Active on an open table, else clears the expression; a refused text
    // raises and keeps the previous expression.
    void RecreateFilterExpr();
    bool IsCurRecordInFilter(TMemoryRecordKx* Rec);
    bool ReadsFieldObjects() const;

private:
    void ReportChanged();

    TOwnedPtr<TDataSetExprParserKx> FFilterExpr; // made before the item joins its collection
    String FFilter;
    TFilterRecordEvent FOnFilterRecord;
    bool FActive = false;
};

class TMemTableFiltersKx : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TOwnedCollection::Create;
    virtual void Create(TCustomMemTableKx* AMemTable, const TClassRef& FilterItemClass);

    TCustomMemTableKx* MemTable() const { return FMemTable; }
    TMemTableFilterItemKx* Add() { return static_cast<TMemTableFilterItemKx*>(TCollection::Add()); }
    TMemTableFilterItemKx* GetItem(int Index) const { return static_cast<TMemTableFilterItemKx*>(Items(Index)); }
    // -1 when the item is not in this collection.
    int IndexOfFilter(const TMemTableFilterItemKx* FilterItem) const;
    int GetActiveFilterCount() const { return static_cast<int>(FActiveFilterItems.size()); }
    // True when every filtering item accepts the record; the first refusal decides.
    bool IsCurRecordInFilter(TMemoryRecordKx* Rec);
    // Whether the table must show each tested record through its field objects.
    bool HasEventActiveFilter() const;
    bool NeedsFieldObjects() const;
    void RecreateFilterExpr();
    // Whether the table's cursor is open (also while it is opening).
    bool TableIsOpen() const;

    TNotifyEvent OnChanged;

protected:
    void Update(TCollectionItem* Item) override;

private:
    std::vector<TMemTableFilterItemKx*> FActiveFilterItems; // not owned; see the header's invariant
    TCustomMemTableKx* FMemTable = nullptr;
};

// The detail table's link to its master's data source. Fields() are the master's fields named by
// FieldNames, valid while the link is active.
class TMasterDataLinkKx : public TDetailDataLink {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TDataSet* ADataSet);

    const String& FieldNames() const { return FFieldNames; }
    void SetFieldNames(const String& Value);
    const std::vector<TField*>& Fields() const { return FFields; }

    TNotifyEvent OnMasterChange;
    TNotifyEvent OnMasterDisable;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    TDataSet* DetailDataSet() const override { return FDataSet; }

private:
    bool DetailIsOpen() const;

    TDataSet* FDataSet = nullptr; // the detail table, which owns this link
    String FFieldNames;
    std::vector<TField*> FFields;
};

// The field class of the object-reference type: its value is an object kept in the record.
class TRefObjectField : public TField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TObject* Value() const;
    void SetValue(TObject* Value);

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    void CheckTypeSize(int Value) const override {}

private:
    TCustomMemTableKx& Table() const;
};

// The error that applying one record's change raised; owns the exception object.
class TUpdateErrorKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TUpdateErrorKx();
    ~TUpdateErrorKx() override;

    using TObject::Create;
    virtual void Create(std::unique_ptr<Exception> AException);

    const Exception* ExceptionObject() const { return FException.get(); }

private:
    std::unique_ptr<Exception> FException;
};

} // namespace kx
