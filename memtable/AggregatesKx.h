// AggregatesKx.h: TMTAggregatesKx, the aggregates of a records view (one TMTAggregateKx per
// aggregate field of the view's table), and the item that compiles and computes one of them.
//
// Values are computed over the view's accountable records. A value is Null while the table is
// closed or loading, while the collection is inactive or inside an update, and while its item is
// not in use (not compiled), and, when the collection recalculates after the rows changed, while
// the rows cannot give it (an evaluation error). An item is in use only after a successful Reset
// with an open table, an active item, an active collection and a non-empty expression.
// Ownership: the view owns the collection, the collection its items, an item its parser. An
// aggregate field's handle points at its item; freeing the item clears the handle.
#pragma once

#include "memtable/Forward.h"
#include "platform/classes/Collection.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TDataSet;
class TMTAggregatesKx;

class TMTAggregateKx : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Binds the item to the collection's table.
    void Create(TCollection* Collection) override;
    void Destroy() override;
    // From a TMTAggregateKx or a TAggregateField: Active, then Expression.
    void Assign(const TPersistent* Source) override;

    bool Active() const { return FActive; }
    // An evaluation error turns Active back off and passes on.
    void SetActive(bool Value);
    const String& Expression() const { return FExpression; }
    void SetExpression(const String& Value);
    TDataSet* DataSet() const { return FDataSet; }
    TFieldType DataType() const { return FDataType; }
    bool InUse() const { return FInUse; }
    const Variant& Value() const { return FValue; }
    TMTAggregatesKx* Aggregates() const;

    void Recalc();
    // Compiles the expression when everything needed is there; a compile error propagates.
    void Reset();

protected:
    String GetDisplayName() const override;

private:
    friend class TMTAggregatesKx;

    bool CollectionUpdating() const;

    bool FActive = false;
    TOwnedPtr<TDataSetExprParserKx> FAggrExpr; // of the aggregate kind
    TDataSet* FDataSet = nullptr;
    TFieldType FDataType = ftUnknown;
    String FExpression;
    bool FInUse = false;
    Variant FValue;
};

class TMTAggregatesKx : public TCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TCollection::Create;
    // AOwner is the records view.
    virtual void Create(TRecordsViewKx* AOwner);

    TMTAggregateKx* Add();
    TMTAggregateKx* Items(int Index) const;
    TDataSet* DataSet() const;
    TRecordsViewKx* RecordsView() const { return FOwner; }
    bool Active() const { return FActive; }
    void SetActive(bool Value);

    // Rebuilds one item per aggregate field of the table, then recalculates.
    void Reset();
    // An item whose evaluation fails reads Null; only an abort passes on.
    void Recalc();

    TPersistent* GetOwner() const override;

private:
    bool FActive = false;
    TRecordsViewKx* FOwner = nullptr;
};

} // namespace kx
