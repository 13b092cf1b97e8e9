// DataLinkKx.h: TDataLinkKx, a data link that forwards every data event to a handler, so that an
// object that is not a control can follow a dataset; TDatasetFieldValueListKx, the sorted distinct
// texts of one field of a dataset, rebuilt lazily after the dataset changed; and the scope guard
// that holds a dataset's data events back while a list walks it.
//
// The value list is reference counted (IMemTableDataFieldValueListKx): the last reference frees
// it. It owns its link, its string list and a data source of its own, used when it is given a
// dataset directly; it can instead follow an outside data source, which it does not own.
// States: current or obsolete. A change of field, dataset or data source and the data events
// deDataSetChange, dePropertyChange and deFieldListChange make it obsolete; the next read of the
// values walks the dataset once and makes it current (unless the link is inactive or the field is
// missing: then the read gives an empty list and the list stays obsolete).
#pragma once

#include "gridbase/Forward.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Interface.h"
#include "platform/db/DataLink.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeExit.h"

#include <memory>

namespace kx {

using TDataEventKx = TEvent<void(TDataEvent Event, NativeInt Info)>;

// Holds a dataset's data events back while it lives: DisableControls, then EnableControls at the
// end of the scope, also when an exception passes.
class TDataSetControlsLockKx {
public:
    explicit TDataSetControlsLockKx(TDataSet& ADataSet);
    ~TDataSetControlsLockKx() noexcept(false);
    TDataSetControlsLockKx(const TDataSetControlsLockKx&) = delete;
    TDataSetControlsLockKx& operator=(const TDataSetControlsLockKx&) = delete;

private:
    TDataSet& FDataSet;
    int FUncaught = std::uncaught_exceptions();
};

class TDataLinkKx : public TDataLink {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDataEventKx OnDataEvent;

protected:
    void DataEvent(TDataEvent Event, NativeInt Info) override;
};

class TDatasetFieldValueListKx : public TInterfacedObject, public IMemTableDataFieldValueListKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    ~TDatasetFieldValueListKx() override;
    void Create() override;
    void Destroy() override;

    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    // The list's own data source's dataset, also while an outside data source is followed.
    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* Value);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    bool CaseSensitive() const;
    void SetCaseSensitive(bool Value);
    // Sorted, without duplicates by the case rule; rebuilt first when obsolete.
    TStrings& Values();
    bool Obsolete() const { return FDataObsoleted; }

    TStrings& GetValues() override { return Values(); }
    // The list shows every value; a filter is ignored.
    void SetFilter(const String& Filter) override {}

protected:
    virtual void DataEvent(TDataEvent Event, NativeInt Info);

private:
    void Rebuild();
    void AddFieldTexts(TDataSet& ADataSet, TField& Field);

    TOwnedPtr<TDataLinkKx> FDataLink;
    bool FDataObsoleted = false;
    TOwnedPtr<TDataSource> FDataSource;
    String FFieldName;
    TOwnedPtr<TStringList> FValues;
};

} // namespace kx
