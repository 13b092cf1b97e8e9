// DBLookupDataKx.h: TDBLookupDataKx, the lookup binding of one bar, with its cache TLookupListKx
// and the two data links that follow the grid's dataset (key side) and the lookup dataset (list
// side).
//
// The binding is the bar's own (key, lookup key and display field names and a lookup dataset set
// on the bar) or, while the bar's field is a platform lookup field, that field's (data-field
// mode, in which the own settings are neither stored nor settable). Found values are cached as
// key/display pairs sorted by key; the cache is rebuilt on re-binding and whenever the list link
// reports a change of the lookup dataset's rows (a post, a delete, a reload), so the texts shown
// never contradict the lookup rows. Lookup tables are small: the walk is cheap.
#pragma once

#include "axisgrid/Forward.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DataLink.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <vector>

namespace kx {

class TCollectionItem;
class TDBLookupDataKx;

struct TLookupPairKx {
    Variant KeyValue;
    Variant DisplayValue;
};

// Key/display pairs; keys of several fields are Variant arrays. Searched by bisection after
// SortData.
class TLookupListKx : public TObject {
public:
    void Add(const Variant& KeyValue, const Variant& DisplayValue);
    void Clear() { FList.clear(); }
    void SortData();
    int Count() const { return static_cast<int>(FList.size()); }
    const TLookupPairKx& Items(int Index) const { return FList[Index]; }
    // The display value of KeyValue, Unassigned when absent. Keys that cannot be compared with
    // KeyValue raise.
    Variant ValueOfKey(const Variant& KeyValue) const;
    // Replaces the pair of KeyValue, or inserts it where the sort order wants it.
    void SetValueOfKey(const Variant& KeyValue, const Variant& DisplayValue);

private:
    bool FindKeyValueIndex(const Variant& KeyValue, int& Index) const;
    void QuickSort(int L, int R);

    std::vector<TLookupPairKx> FList;
};

class TDataSourceLinkKx : public TDataLink {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    TDBLookupDataKx* FLookupData = nullptr; // the owner

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override { TDataLink::RecordChanged(Field); }
};

class TListSourceLinkKx : public TDataLink {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    TDBLookupDataKx* FLookupData = nullptr; // the owner
    bool FRowsEdited = false;               // a row was edited or inserted since the cache was read

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
};

class TDBLookupDataKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBLookupDataKx();
    ~TDBLookupDataKx() override;
    virtual void Create(TCollectionItem* AColumn);
    void Destroy() override;
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override;

    TAxisBarKx* AxisBar() const;
    TAxisBarKx* Bar() const { return AxisBar(); }
    TDataSource* DataSource() const;
    TDataSource* LookupListSource() const { return FInternalLookupSource.get(); }

    // Effective settings: the bar field's in data-field mode, else the stored ones. Setting one
    // in data-field mode raises "Property already defined by lookup field".
    String KeyFieldNames() const;
    void SetKeyFieldNames(const String& Value);
    TDataSet* LookupDataSet() const;
    void SetLookupDataSet(TDataSet* Value);
    String LookupKeyFieldNames() const;
    void SetLookupKeyFieldNames(const String& Value);
    String LookupDisplayFieldName() const;
    void SetLookupDisplayFieldName(const String& Value);
    bool LookupCache() const { return FLookupCache; }
    void SetLookupCache(bool Value);
    bool LookupDataIsStored() const { return !FLookupInDataField; }

    TFieldsArrKx KeyFields() const { return FKeyFields; }
    TFieldsArrKx LookupKeyFields() const { return FLookupKeyFields; }
    TField* LookupDisplayField() const { return FLookupDisplayField; }
    bool LookupActive() const { return FLookupActive; }
    bool LookupInDataField() const { return FLookupInDataField; }
    bool LookupIsSetUp() const { return FLookupIsSetUp; }
    const TLookupListKx* LookupListCache() const { return FLookupListCache.get(); }
    // Counts the changes of the cache's contents: what was read from it before may be stale.
    int CacheGeneration() const { return FCacheGeneration; }

    // Re-binds the key side; the bar calls it when its field binding changes.
    void UpdateLookupState() { UpdateDataFields(); }
    Variant GetLookupValue();
    void RefreshLookupListCache();
    // Re-reads the cached display value of one key from the lookup dataset: a row added there
    // for a text that was not in the list shows at once.
    void RefreshLookupValue(const Variant& KeyValue);
    bool KeyFieldsIsNull();
    // The grid tells the binding that a component is being destroyed.
    void LookupDataSetRemoved(TComponent* AComponent);

    virtual void GetLookupValueForRow(int RowNum, Variant& Value);
    virtual void RebindDataFields() { UpdateDataFields(); }
    virtual void DataChangedHook() {}
    // The lookup rows changed (an edit or insert posted, a row deleted): the cache is read again
    // and the grid repainted. A mere move of the lookup dataset's cursor leaves the cache.
    virtual void ListDataSetChanged();
    virtual void UpdateDataFields();
    virtual void UpdateListFields();
    virtual void LookupDataSetChanged();

private:
    void CheckNotCircular();
    void CheckNotLookupInDataField();
    void ApplyLookupInDataField(bool Value);
    void UpdateLookupActive();
    void UpdateSetUpState();
    bool ComputeLookupActive() const;
    bool ComputeLookupIsSetUp() const;
    TField* BarField() const;
    TCustomDBAxisGridKx* Grid() const;

    TCollectionItem* FAxisBar = nullptr; // the owner
    TOwnedPtr<TDataSourceLinkKx> FDataLink;
    TOwnedPtr<TDataSource> FInternalLookupSource;
    String FKeyFieldNames;
    TFieldsArrKx FKeyFields;
    bool FLookupActive = false;
    bool FLookupCache = true;
    TDataSet* FLookupDataSet = nullptr; // not owned; forgotten when it is destroyed
    TField* FLookupDisplayField = nullptr;
    String FLookupDisplayFieldName;
    bool FLookupInDataField = false;
    bool FLookupIsSetUp = false;
    String FLookupKeyFieldNames;
    TFieldsArrKx FLookupKeyFields;
    TOwnedPtr<TListSourceLinkKx> FLookupLink;
    bool FLookupListActive = false;
    TOwnedPtr<TLookupListKx> FLookupListCache;
    bool FDataFieldsUpdating = false;
    bool FCacheRefreshing = false; // the cache walk's own scrolling reports changes too
    int FCachedRowCount = -1;      // the lookup dataset's record count when the cache was read
    int FCacheGeneration = 0;
};

} // namespace kx
