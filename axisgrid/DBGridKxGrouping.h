// DBGridKxGrouping.h: row grouping for the data grids: the grouping model (TGridDataGroupsKx) with
// its levels, the group data tree built from the grid's in-memory table and flattened into grid
// rows, and the group footers with their per-column cells.
//
// Ownership: the model owns its levels, the tree, the grid-wide footers and both default-value
// objects; a level owns its own footers, a footer its column items. The tree owns its nodes.
// The model reads rows only through the grid's IMemTableKx (instant reads, never a cursor move)
// and calls the grid through IGridDataGroupsOwnerKx; it works, telling nobody, without either.
// Invariants of the tree (n active levels): group nodes of active level i lie at depth i + 1,
// ordered by key in the level's sort order; record nodes lie at depth n + 1 ordered by view
// number; footer children always follow the data children. Every instant-read enter is paired
// with a leave that also runs on failure, so the table's read stack stays balanced.
// Footer values of the built-in kinds are kept per group as column totals, updated along a row's
// path when it is inserted, changed or deleted; a grid whose events may compute footer values, or a
// Sum or Avg over values that are not numbers, has them recomputed from all rows instead.
#pragma once

#include "axisgrid/Forward.h"
#include "axisgrid/GridDataGroupsOwnerKx.h"
#include "gridbase/GridTypesKx.h"
#include "gridbase/MemTreeKx.h"
#include "platform/classes/Collection.h"
#include "platform/db/DBTypes.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/StdCtrls.h"

#include <memory>
#include <vector>

namespace kx {

class IMemTableKx;
class IGridDataGroupsOwnerKx;
class TComponent;
class TDataSet;
class TField;
class TFont;
class TGridDataGroupsKx;
class TGridDataGroupLevelKx;
class TGridDataGroupFootersKx;
class TGridDataGroupFooterKx;
class TGridDataGroupFooterColumnItemKx;
class TGridGroupDataTreeKx;
struct TGroupFooterStatsKx;
struct TGroupNodePartKx;
class TGroupRowValuesKx;

enum TGroupDataTreeNodeTypeKx : unsigned char { dntDataSetRecordKx, dntDataGroupKx, dntDataGroupFooterKx };
enum TGroupFooterValueTypeKx {
    gfvNonKx,
    gfvSumKx,
    gfvAvgKx,
    gfvCountKx,
    gfvMaxKx,
    gfvMinKx,
    gfvStaticTextKx,
    gfvCustomKx
};

using TGroupingNotifyEvent = TEvent<void(TObject* Sender)>;

// --- Footers ---

class TGridDataGroupFooterColumnItemKx : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;
    // Copies the settings, not Text nor the column binding.
    void Assign(const TPersistent* Source) override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // With ParentFont set, the parent's font, copied in when it changed.
    TFont* Font();
    void SetFont(const TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    void RefreshParentFont();
    // The own font's change handler: clears ParentFont and passes the change down.
    void FontChangedHandler(TObject* Sender);
    TGroupFooterValueTypeKx ValueType() const { return FValueType; }
    void SetValueType(TGroupFooterValueTypeKx Value);
    TPersistent* Column() const { return FColumn; }
    const String& FieldName() const { return FFieldName; }
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    bool ShowFunctionName() const;
    void SetShowFunctionName(bool Value);
    bool ShowFunctionNameStored() const { return FShowFunctionNameStored; }
    void SetShowFunctionNameStored(bool Value);
    bool RunTimeCustomizable() const;
    void SetRunTimeCustomizable(bool Value);
    bool RunTimeCustomizableStored() const { return FRunTimeCustomizableStored; }
    void SetRunTimeCustomizableStored(bool Value);
    const String& Text() const { return FText; }
    void SetText(const String& Value);

    TGridDataGroupFooterKx* Footer() const;
    // Binds the item to a column and takes its field name; no notification.
    void Bind(TPersistent* AColumn, const String& AFieldName);
    void SetFieldName(const String& Value) { FFieldName = Value; }

    // AValue starts Empty for each footer node; Node is the child of the footer's group on the
    // row's path. Runs with the row open for instant reading.
    virtual void AggregateValue(Variant& AValue, TGroupDataTreeNodeKx* Node);
    virtual void FinalizeValue(Variant& AValue);
    String ConvertToDisplayText(const Variant& AValue);

protected:
    String GetDisplayName() const override;
    virtual void AppearanceChanged();
    virtual bool DefaultRunTimeCustomizable() const;

private:
    IGridDataGroupsOwnerKx* GridIntf() const;
    Variant ColumnValue() const;
    void ValuesChanged();
    void MakeOwnFont();
    TFont* ParentFontObject();

    TOwnedPtr<TFont> FFont;
    bool FParentFont = true;

    TAlignment FAlignment = taRightJustify;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TGroupFooterValueTypeKx FValueType = gfvNonKx;
    TPersistent* FColumn = nullptr; // the grid's; not owned
    String FFieldName;
    String FDisplayFormat;
    bool FShowFunctionName = false;
    bool FShowFunctionNameStored = false;
    bool FRunTimeCustomizable = false;
    bool FRunTimeCustomizableStored = false;
    String FText;
};

class TGridDataGroupFooterColumnItemsKx : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGridDataGroupFooterColumnItemKx* Add() {
        return static_cast<TGridDataGroupFooterColumnItemKx*>(TCollection::Add());
    }
    TGridDataGroupFooterColumnItemKx* GetItem(int Index) const {
        return static_cast<TGridDataGroupFooterColumnItemKx*>(Items(Index));
    }
    int ItemIndexByColumn(const TPersistent* Column) const;
    TGridDataGroupFooterKx* Footer() const;
    // Assigns source item i to item i; a source with more items than this one is refused with
    // EListError before anything is copied.
    void Assign(const TPersistent* Source) override;
    virtual void ValuesChanged();
};

class TGridDataGroupFooterKx : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;
    void Destroy() override;
    void Assign(const TPersistent* Source) override;

    TGridDataGroupFooterColumnItemsKx* ColumnItems() const { return FColumnItems.get(); }
    void SetColumnItems(const TGridDataGroupFooterColumnItemsKx* Value);
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // With ParentFont set, the parent's font, copied in when it changed.
    TFont* Font();
    void SetFont(const TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    void RefreshParentFont();
    // The own font's change handler: clears ParentFont and passes the change down.
    void FontChangedHandler(TObject* Sender);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool ShowFunctionName() const;
    void SetShowFunctionName(bool Value);
    bool ShowFunctionNameStored() const { return FShowFunctionNameStored; }
    void SetShowFunctionNameStored(bool Value);
    bool RunTimeCustomizable() const;
    void SetRunTimeCustomizable(bool Value);
    bool RunTimeCustomizableStored() const { return FRunTimeCustomizableStored; }
    void SetRunTimeCustomizableStored(bool Value);
    int RowHeight() const { return 0; }
    // The footer row's height as the data grid computes it from the cells' fonts, and whether
    // that height must be computed again before it is used.
    int AutoCalcHeight() const { return FAutoCalcHeight; }
    void SetAutoCalcHeight(int Value) { FAutoCalcHeight = Value; }
    bool RowHeightNeedUpdate() const { return FRowHeightNeedUpdate; }
    void SetRowHeightNeedUpdate(bool Value) { FRowHeightNeedUpdate = Value; }

    TGridDataGroupFootersKx* FootersCollection() const;
    // Item i to column i, taking its field name (after the grid loaded its columns).
    void BindColumnItems(const TGroupingColumnsKx& Columns);
    // Frees, adds and moves items to match the columns; answers whether it added, moved or renamed.
    virtual bool SyncColumnItems(const TGroupingColumnsKx& Columns);
    void RefreshItemFonts();
    virtual void AppearanceChanged();
    virtual void ValuesChanged();

protected:
    String GetDisplayName() const override;
    virtual bool DefaultRunTimeCustomizable() const;
    bool DefaultShowFunctionName() const;

private:
    void MakeOwnFont();
    TFont* ParentFontObject();

    TOwnedPtr<TFont> FFont;
    bool FParentFont = true;
    TOwnedPtr<TGridDataGroupFooterColumnItemsKx> FColumnItems;
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FVisible = false;
    bool FShowFunctionName = false;
    bool FShowFunctionNameStored = false;
    bool FRunTimeCustomizable = false;
    bool FRunTimeCustomizableStored = false;
    int FAutoCalcHeight = 0;
    bool FRowHeightNeedUpdate = false;
};

class TGridDataGroupFootersKx : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGridDataGroupFooterKx* Add() { return static_cast<TGridDataGroupFooterKx*>(TCollection::Add()); }
    TGridDataGroupFooterKx* GetFooter(int Index) const { return static_cast<TGridDataGroupFooterKx*>(Items(Index)); }
    TGridDataGroupFooterKx* GetVisibleFooter(int Index) const { return FVisibleFooters.at(Index); }
    int VisibleItemsCount() const { return static_cast<int>(FVisibleFooters.size()); }

    TGridDataGroupLevelKx* GroupLevel() const;
    TGridDataGroupsKx* Groups() const;
    // The model: the owner, or the owning level's model.
    TGridDataGroupsKx* GetMasterGroups() const;
    TComponent* Grid() const;

    virtual void AppearanceChanged();
    virtual void ValuesChanged();
    virtual void StructureChanged();

private:
    void RebuildVisibleFooters();

    std::vector<TGridDataGroupFooterKx*> FVisibleFooters; // not owning
};

class TGridDataGroupFootersDefValuesKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TGridDataGroupsKx* ADataGroups);
    void Assign(const TPersistent* Source) override;

    bool ShowFunctionName() const { return FShowFunctionName; }
    void SetShowFunctionName(bool Value);
    bool RunTimeCustomizable() const { return FRunTimeCustomizable; }
    void SetRunTimeCustomizable(bool Value);

private:
    TGridDataGroupsKx* FDataGroups = nullptr;
    bool FShowFunctionName = false;
    bool FRunTimeCustomizable = false;
};

// --- Model ---

class TGridGroupLinePenKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TGridDataGroupRowDefValuesKx* AOwner);
    // From another pen: Color and Width through the setters.
    void Assign(const TPersistent* Source) override;

    virtual TColor Color() const { return FColor; }
    virtual int Width() const { return FWidth; }
    virtual void SetColor(TColor Value);
    virtual void SetWidth(int Value);

private:
    void AppearanceChanged();

    TGridDataGroupRowDefValuesKx* FOwner = nullptr;
    TColor FColor = clDefault;
    int FWidth = 1;
};

class TGridDataGroupRowDefValuesKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TGridDataGroupsKx* ADataGroups);
    void Destroy() override;
    // From other defaults: BottomLine, FooterInGroupRow, RowHeight and RowLines through the setters.
    void Assign(const TPersistent* Source) override;

    TGridGroupLinePenKx* BottomLine() const { return FBottomLine.get(); }
    void SetBottomLine(const TGridGroupLinePenKx* Value) { FBottomLine->Assign(Value); }
    bool FooterInGroupRow() const { return FFooterInGroupRow; }
    void SetFooterInGroupRow(bool Value);
    // Heights and line counts are clamped to 0 ... GridMaxRowExtent, as the grid's own are.
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value);
    int RowLines() const { return FRowLines; }
    void SetRowLines(int Value);
    TGridDataGroupsKx* DataGroups() const { return FDataGroups; }

private:
    TOwnedPtr<TGridGroupLinePenKx> FBottomLine;
    bool FFooterInGroupRow = false;
    int FRowHeight = 0;
    int FRowLines = 0;
    TGridDataGroupsKx* FDataGroups = nullptr;
};

class TGridDataGroupLevelKx : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;

    TPersistent* Column() const { return FColumn; }
    void SetColumn(TPersistent* Value);
    TSortOrderKx SortOrder() const { return FSortOrder; }
    void SetSortOrder(TSortOrderKx Value);
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // With ParentFont set, the parent's font, copied in when it changed.
    TFont* Font();
    void SetFont(const TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    void RefreshParentFont();
    // The own font's change handler: clears ParentFont and passes the change down.
    void FontChangedHandler(TObject* Sender);
    TGridDataGroupFootersKx* Footers() const { return FFooters.get(); }
    void SetFooters(const TGridDataGroupFootersKx* Value) { FFooters->Assign(Value); }
    bool ParentFooters() const { return FParentFooters; }
    void SetParentFooters(bool Value) { FParentFooters = Value; }
    bool FooterInGroupRow() const;
    void SetFooterInGroupRow(bool Value);
    bool FooterInGroupRowStored() const { return FFooterInGroupRowStored; }
    void SetFooterInGroupRowStored(bool Value);
    // RowHeight and RowLines are clamped to 0 ... GridMaxRowExtent, as the defaults are.
    int RowHeight() const;
    void SetRowHeight(int Value);
    bool RowHeightStored() const { return FRowHeightStored; }
    void SetRowHeightStored(bool Value);
    int RowLines() const;
    void SetRowLines(int Value);
    bool RowLinesStored() const { return FRowLinesStored; }
    void SetRowLinesStored(bool Value);
    TRect GroupPanelRect;

    TGridDataGroupLevelsKx* GridDataGroupLevels() const;
    TGridDataGroupsKx* DataGroups() const;
    TGridDataGroupFootersKx* UsedFooters() const;
    TGridDataGroupFooterKx* GetVisibleFooter(int Index) const { return UsedFooters()->GetFooter(Index); }
    // All used footers, whatever their Visible.
    int VisibleFootersCount() const { return UsedFooters()->Count(); }
    void CollapseNodes();
    void ExtractNodes();

    virtual TColor DefaultFooterColor() const;
    virtual TFont* DefaultFooterFont();
    virtual void AppearanceChanged();
    virtual String GetGroupRowText(TGroupDataTreeNodeKx* Node) { return String(); }
    // The key of the row open for reading. Null for every row while OnGetKeyValue is assigned: the
    // data grid's level overrides this to let its events give the key.
    virtual Variant GetKeyValue();
    // Whether GetKeyValue gives the column's field value as it stands, so that a build may read
    // the value in place; a class that changes the key answers false.
    virtual bool KeyIsFieldValue() const;
    virtual String GetKeyValueAsText(TGroupDataTreeNodeKx* Node);

    TGroupingNotifyEvent OnGetKeyValue;
    TGroupingNotifyEvent OnGetTitleText;

protected:
    String GetDisplayName() const override;

private:
    // The active-level index, -1 when inactive.
    int ActiveIndex() const;
    void StructureChanged();
    void MakeOwnFont();
    TFont* ParentFontObject();

    TOwnedPtr<TFont> FFont;
    bool FParentFont = true;

    TPersistent* FColumn = nullptr; // the grid's; not owned
    TSortOrderKx FSortOrder = soAscKx;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TOwnedPtr<TGridDataGroupFootersKx> FFooters;
    bool FParentFooters = true;
    bool FFooterInGroupRow = false;
    bool FFooterInGroupRowStored = false;
    int FRowHeight = 0;
    bool FRowHeightStored = false;
    int FRowLines = 0;
    bool FRowLinesStored = false;
};

class TGridDataGroupLevelsKx : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGridDataGroupLevelKx* Add() { return static_cast<TGridDataGroupLevelKx*>(TCollection::Add()); }
    TGridDataGroupLevelKx* GetDataGroup(int Index) const { return static_cast<TGridDataGroupLevelKx*>(Items(Index)); }
    TGridDataGroupsKx* DataGroup() const;
    TComponent* Grid() const;
    virtual void SortOrderChanged(TGridDataGroupLevelKx* Level);

protected:
    void Update(TCollectionItem* Item) override;
};

class TGridDataGroupsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TComponent* AGrid);
    void Destroy() override;
    // From another model: Active, GroupLevels and GroupPanelVisible.
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override;

    TComponent* Grid() const { return FGrid; }
    // The grid's side of grouping; nullptr when the grid offers none.
    IGridDataGroupsOwnerKx* GridIntf() const { return FGridIntf; }
    IMemTableKx* IntMemTable() const;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    TGridDataGroupLevelsKx* GroupLevels() const { return FGroupLevels.get(); }
    void SetGroupLevels(const TGridDataGroupLevelsKx* Value) { FGroupLevels->Assign(Value); }
    int ActiveGroupLevelsCount() const { return static_cast<int>(FActiveGroupLevels.size()); }
    TGridDataGroupLevelKx* GetActiveGroupLevels(int Index) const { return FActiveGroupLevels.at(Index); }
    TGridGroupDataTreeKx* GroupDataTree() const { return FGroupDataTree.get(); }
    TGridDataGroupFootersKx* Footers() const { return FFooters.get(); }
    void SetFooters(const TGridDataGroupFootersKx* Value) { FFooters->Assign(Value); }
    TGridDataGroupFootersDefValuesKx* FootersDefValues() const { return FFootersDefValues.get(); }
    void SetFootersDefValues(const TGridDataGroupFootersDefValuesKx* Value) { FFootersDefValues->Assign(Value); }
    TGridDataGroupRowDefValuesKx* GroupRowDefValues() const { return FGroupRowDefValues.get(); }
    void SetGroupRowDefValues(const TGridDataGroupRowDefValuesKx* Value) { FGroupRowDefValues->Assign(Value); }
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // With ParentFont set, the parent's font, copied in when it changed.
    TFont* Font();
    void SetFont(const TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    void RefreshParentFont();
    // The own font's change handler: clears ParentFont and passes the change down.
    void FontChangedHandler(TObject* Sender);
    bool DefaultStateExpanded() const { return FDefaultStateExpanded; }
    void SetDefaultStateExpanded(bool Value) { FDefaultStateExpanded = Value; }
    bool GroupPanelVisible() const { return FGroupPanelVisible; }
    void SetGroupPanelVisible(bool Value);
    bool ShiftFolldataGroupRow() const { return FShiftFolldataGroupRow; }
    void SetShiftFolldataGroupRow(bool Value);

    // The level keys of a row followed by its view number.
    Variant GetKeyValueForViewRecNo(int ViewRecNo);
    void SetInsertingKeyValue(const Variant& KeyValue) { FInsertingKeyValue = KeyValue; }
    const Variant& InsertingKeyValue() const { return FInsertingKeyValue; }
    void ClearInsertingKeyValue() { FInsertingKeyValue.Clear(); }
    void UpdateActiveGroupLevels();

    virtual TColor DefaultColor() const;
    virtual TColor DefaultFooterColor() const { return DefaultColor(); }
    // The grid's font, or the model's own without a grid.
    virtual TFont* DefaultFont();
    virtual TFont* DefaultFooterFont() { return DefaultFont(); }
    void RefreshChildFonts();
    virtual void ActiveChanged() {}
    virtual void GroupingStructChanged() {}
    virtual void AppearanceChanged();
    virtual void RebuildActiveGroupLevels();
    virtual void ResortGroupLevel(int LevelIndex, TSortOrderKx SortOrder);
    virtual bool IsGroupingWorks() const { return FActive; }
    virtual void ColumnsChanged();
    virtual void ColumnsLoaded();
    virtual void FooterStructureChanged();
    virtual void FooterValuesChanged();

protected:
    virtual TGridDataGroupLevelsKx* CreateGroupLevels();

private:
    void MakeOwnFont();
    TFont* ParentFontObject();

    TOwnedPtr<TFont> FFont;
    bool FParentFont = true;
    TComponent* FGrid = nullptr; // not owned
    IGridDataGroupsOwnerKx* FGridIntf = nullptr;
    bool FActive = false;
    TOwnedPtr<TGridDataGroupFootersDefValuesKx> FFootersDefValues;
    TOwnedPtr<TGridDataGroupRowDefValuesKx> FGroupRowDefValues;
    TOwnedPtr<TGridDataGroupLevelsKx> FGroupLevels;
    TOwnedPtr<TGridGroupDataTreeKx> FGroupDataTree;
    TOwnedPtr<TGridDataGroupFootersKx> FFooters;
    std::vector<TGridDataGroupLevelKx*> FActiveGroupLevels; // not owning
    std::vector<TPersistent*> FActiveGroupColumns;          // as when the list was last rebuilt
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FDefaultStateExpanded = false;
    bool FGroupPanelVisible = false;
    bool FShiftFolldataGroupRow = true;
    Variant FInsertingKeyValue;
    bool FColumsLoaded = false;
};

// --- Tree ---

class TGroupDataTreeNodeKx : public TBaseTreeNodeKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    ~TGroupDataTreeNodeKx() override;
    // A grouping holds a node per row: nodes come from slabs of same-size blocks, not one by one
    // from the heap.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Block, std::size_t Size) noexcept;
    TGridGroupDataTreeKx* Owner() const;
    TGroupDataTreeNodeKx* Parent() const { return static_cast<TGroupDataTreeNodeKx*>(TBaseTreeNodeKx::Parent()); }
    TGroupDataTreeNodeKx* Items(int Index) const {
        return static_cast<TGroupDataTreeNodeKx*>(TBaseTreeNodeKx::Items(Index));
    }

    TGridDataGroupFooterKx* DataGroupFooter() const;
    TGridDataGroupLevelKx* DataGroupLevel() const;
    // Inserts and deletes shift the numbers of the rows after them lazily: read through here.
    int DataSetRecordViewNo() const;
    const String& DisplayValue() const;
    // A record's level keys (its groups' keys) followed by its view number; Empty for other nodes.
    Variant FullKey() const;
    TGroupDataTreeNodeTypeKx NodeType() const { return FNodeType; }
    // A group's key; a record's view number.
    Variant KeyValue() const;

    // The data children: all children less the footer children.
    int Count() const;
    int FullItemCount() const { return TBaseTreeNodeKx::Count(); }
    TGroupDataTreeNodeKx* GetDataItem(int Index) const { return Items(Index); }
    TGroupDataTreeNodeKx* GetFooterItem(int Index) const { return Items(Count() + Index); }
    int FooterItemCount() const;
    void SetFooterItemCount(int Value);
    const Variant& GetFooterValues(int Index) const;
    // The number of values, one per column item of the footer.
    int FooterValueCount() const;
    TCheckBoxState ChildSelectionState();

    int RowHeight();
    void SetRowHeight(int Value);
    bool RowHeightNeedUpdate() const { return FRowHeightNeedUpdate; }
    void RowDataChanged() { FRowHeightNeedUpdate = true; }
    void UpdateRowHeight();
    void ResetFooters();
    bool RecordNodeLastInGroup() const;
    bool CanAppendDataRec() const;
    void AppendDataRec(IMemTableKx* AIntMemTable, TDataSet* ADataSet);

protected:
    // A record node leaves the records' index by view number as it goes.
    void Destroy() override;
    void SortChildren(TObject* ParamSort, bool ARecurse, const TCompareNodesKx& CompareProg) override;

private:
    friend class TGridGroupDataTreeKx;

    void CountSelected(int& Total, int& Selected);
    void MakeRecordNode(int ViewNo);
    // A record node unlinked from the last build, made ready to serve as a new one.
    void ResetForReuse();

    // What only groups, footers and the root carry, made on first use: a record has none. A
    // node given a part no longer carries values.
    TGroupNodePartKx& Part();
    // A shared empty part when none was made.
    const TGroupNodePartKx& Part() const;
    void DropPart();
    // ~0U (no row) for a node with a part.
    unsigned ValueRow() const { return FHasPart ? ~0U : FValueRow; }
    // Forgets the row without freeing it, for rows the store drops all at once.
    void ForgetValueRow() {
        if (!FHasPart) {
            FValueRow = ~0U;
        }
    }

    // A grouping holds a node per row: the one-byte fields come first, in the base's tail padding,
    // and a record's values and a group's part share their place.
    TGroupDataTreeNodeTypeKx FNodeType = dntDataSetRecordKx;
    bool FRowHeightNeedUpdate = false;
    bool FHasPart = false; // FPartNo, not FValueRow, is held
    union {
        unsigned FValueRow = ~0U; // records: the row of the footer columns' values in the tree's store
        unsigned FPartNo;         // the others: the number of the node's part in the tree's store
    };
    mutable int FDataSetRecordViewNo = 0;
    mutable unsigned FViewEpoch = 0; // the number of view shifts already applied
    int FRowHeight = 0;
};

// A million rows make a million record nodes, each of them fresh memory the kernel must clear.
static_assert(sizeof(TGroupDataTreeNodeKx) <= 64, "a record's node fits in 64 bytes");

// A long sequence of node pointers kept in chunks, so an insert or erase in the middle moves at
// most a chunk and a lookup by position mostly goes straight to its chunk. Not owning. The chunks
// are blocks of the slab pool, which lie in huge pages; blocks freed by Clear, Reset or an erase are
// kept for the sequence's next rows (a tree's next build), and go back to the pool with it.
class TNodeSequenceKx {
public:
    // Consecutive nodes of the sequence.
    struct TChunk {
        TGroupDataTreeNodeKx** Nodes = nullptr;
        int Size = 0;

        size_t size() const { return static_cast<size_t>(Size); }
        TGroupDataTreeNodeKx* operator[](size_t Index) const { return Nodes[Index]; }
        TGroupDataTreeNodeKx* const* begin() const { return Nodes; }
        TGroupDataTreeNodeKx* const* end() const { return Nodes + Size; }
    };

    TNodeSequenceKx() = default;
    TNodeSequenceKx(const TNodeSequenceKx&) = delete;
    TNodeSequenceKx& operator=(const TNodeSequenceKx&) = delete;
    ~TNodeSequenceKx();

    int Count() const { return FCount; }
    // Raises std::out_of_range for an index outside the sequence, as a vector's at() does.
    TGroupDataTreeNodeKx* At(int Index) const;
    void Set(int Index, TGroupDataTreeNodeKx* Node);
    void Insert(int Index, TGroupDataTreeNodeKx* const* Nodes, int N);
    void Erase(int Index, int N);
    void Clear();
    // Count places holding nullptr.
    void Reset(int Count);
    void PushBack(TGroupDataTreeNodeKx* Node);
    // The first position holding Node, -1 for none: a walk of the whole sequence.
    int Find(const TGroupDataTreeNodeKx* Node) const;
    const std::vector<TChunk>& Chunks() const { return FChunks; }

private:
    // The chunk holding Index (the last one for Index == Count) and the index within it.
    size_t Locate(int Index, int& Within) const;
    void Restart(size_t FromChunk);
    // A block for a chunk: a kept one first.
    TGroupDataTreeNodeKx** TakeBlock();
    void KeepBlock(TGroupDataTreeNodeKx** Block) noexcept;
    // Chunks of the usual size after the last one, holding Nodes (nullptr for none).
    void Append(TGroupDataTreeNodeKx* const* Nodes, int N);

    std::vector<TChunk> FChunks;
    std::vector<int> FStarts;                   // the position of each chunk's first node
    std::vector<TGroupDataTreeNodeKx**> FSpare; // room for every block held, so keeping one never fails
    size_t FHeld = 0;                           // blocks taken from the pool, in chunks or spare
    int FCount = 0;
};

class TGridGroupDataTreeKx : public TTreeListKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Both out of line: the footer values' class is complete only where the tree is built.
    TGridGroupDataTreeKx();
    ~TGridGroupDataTreeKx() override;
    void Create(TGridDataGroupsKx* AGridDataGroups, const TClassRef& ItemClass);

    TGridDataGroupsKx* GridDataGroups() const { return FGridDataGroups; }
    TGroupDataTreeNodeKx* Root() const { return static_cast<TGroupDataTreeNodeKx*>(TTreeListKx::Root()); }
    int FlatVisibleCount() const { return FFlatVisibleList.Count(); }
    TGroupDataTreeNodeKx* GetFlatVisibleItem(int Index) const { return FFlatVisibleList.At(Index); }
    // The group and footer rows of the flat list, in order (IndexOfVisibleNode finds each at once).
    const std::vector<TGroupDataTreeNodeKx*>& FlatGroupRows() const { return FListedRows; }
    int UpdateCount() const { return FUpateCount; }
    void BeginUpdate() { ++FUpateCount; }
    void EndUpdate() { --FUpateCount; }

    void RebuildDataTreeEx(IMemTableKx* AIntMemTable);
    void RecordInserted(int RecNum);
    // A number no record node carries means the tree is out of step: it is rebuilt.
    void RecordChanged(int RecordViewNo);
    void RecordDeleted(int RecNum);
    void RebuildFlatVisibleList();
    void RebuildFooters();
    // Makes each group's footer children match the model's footers before computing.
    void RecalculateFootersValues();
    void UpdateAllDataRowHeights();
    void ResortLevel(int LevelIndex, TSortOrderKx SortOrder);
    void CollapseLevelNodes(int Level);
    void ExpandLevelNodes(int Level);
    void ExpandNodePathToView(TGroupDataTreeNodeKx* Node);
    TGroupDataTreeNodeKx* AddRecordNodeForKey(const Variant& AKey, int RecViewNo);
    TGroupDataTreeNodeKx* GetNodeToInsertForKey1(TGroupDataTreeNodeKx* ParentNode, const Variant& Key1,
                                                 TNodeAttachModeKx& InsertMode, TSortOrderKx SortOrder);
    TGroupDataTreeNodeKx* AddChildDataNode(const String& Text, TGroupDataTreeNodeKx* Parent, TObject* Data);
    void AddDataNode(TGroupDataTreeNodeKx* Node, TGroupDataTreeNodeKx* Destination, TNodeAttachModeKx Mode,
                     bool ReIndex);
    void DeleteRecordNodes();
    void DeleteEmptyNodes();
    void DeleteRecordNodesUpToLevel(int Level);
    void DeleteRecordNode(TGroupDataTreeNodeKx* RecNode);
    void UpdateRecordNodePosInTree(TGroupDataTreeNodeKx* RecNode);
    void SetDataSetkeyValue();
    // A footer definition is going away: footer nodes stop referring to it until rebuilt.
    void FooterFreed(const TGridDataGroupFooterKx* Footer);
    int CompareNodes(TBaseTreeNodeKx* Node1, TBaseTreeNodeKx* Node2, TObject* ParamSort);
    TGroupDataTreeNodeKx* GetNodeByRecordViewNo(int RecordViewNo) const;
    int IndexOfVisibleNode(const TGroupDataTreeNodeKx* Node) const;
    // The first flat row that is, or groups, the row with that number; footer rows never answer.
    int IndexOfVisibleRecordViewNo(int RecordViewNo) const;
    TGroupDataTreeNodeKx* GetFirstNodeAtLevel(int Level) const;
    TGroupDataTreeNodeKx* GetNextNodeAtLevel(TGroupDataTreeNodeKx* Node, int Level) const;
    TGroupDataTreeNodeKx* GetFirst() const { return Cast(TTreeListKx::GetFirst()); }
    TGroupDataTreeNodeKx* GetNext(TGroupDataTreeNodeKx* Node) const { return Cast(TTreeListKx::GetNext(Node)); }
    TGroupDataTreeNodeKx* GetPrevious(TGroupDataTreeNodeKx* Node) const { return Cast(TTreeListKx::GetPrevious(Node)); }

    void ExpandedChanged(TBaseTreeNodeKx* Node) override;

private:
    friend class TGroupDataTreeNodeKx;

    static TGroupDataTreeNodeKx* Cast(TBaseTreeNodeKx* Node) { return static_cast<TGroupDataTreeNodeKx*>(Node); }
    IGridDataGroupsOwnerKx* GridIntf() const;
    IMemTableKx* MemTable() const;
    bool AnyFootersDefined() const;
    void AggregateRecordToFooters(TGroupDataTreeNodeKx* Node);
    TGroupDataTreeNodeKx* PlaceRecord(int ViewNo, const Variant& Key);
    // Builds from keys read once per row, grouped by one stable sort; false (nothing changed) when
    // a level's keys are not all of one comparable kind.
    bool BuildFromSortedKeys(IMemTableKx* AIntMemTable, std::vector<TGroupDataTreeNodeKx*>& Spare);
    void DetachRecordNodes(std::vector<TGroupDataTreeNodeKx*>* Spare);
    // Whether the row's new key (its level keys) or its number no longer fits its place.
    bool KeyMovesRow(TGroupDataTreeNodeKx* Node, const Variant& Key);
    void RecalculateFootersAfterBuild();
    // The heights of the groups' rows and of every footer row; records keep theirs.
    void UpdateGroupRowHeights();
    void DeleteWithEmptyAncestors(TGroupDataTreeNodeKx* RecNode);
    void NotifyFlatListChanged();
    void SetViewNo(TGroupDataTreeNodeKx* Node, int ViewNo) const;
    void CatchUpViewNo(const TGroupDataTreeNodeKx* Node) const;
    void ShiftViewNumbers(int From, int Delta);
    void CompactViewShifts() const;
    // Before a walk that reads every row's number.
    void CatchUpAllViewNumbers() const;
    void IndexRecordsByViewNo();
    // A flat-list row's index without a search, -1 when it cannot be told so.
    int ListedIndex(const TGroupDataTreeNodeKx* Node) const;
    // The row itself, or the topmost of its groups that holds nothing else.
    TGroupDataTreeNodeKx* LoneTop(TGroupDataTreeNodeKx* RecNode) const;
    bool FlatRowShown(const TGroupDataTreeNodeKx* Node) const;
    // Where the row after Node's subtree stands in the flat list; -1 when it cannot be told.
    int FlatIndexAfter(const TGroupDataTreeNodeKx* Node) const;
    // Visit(Row) for Node's row and every row below it that the flat list shows, in its order.
    template <typename TVisit> void ForEachFlatRow(TGroupDataTreeNodeKx* Node, const TVisit& Visit) const;
    void InsertIntoFlatList(TGroupDataTreeNodeKx* Top);
    // False when the rows' place is not known: the list is then rebuilt once the nodes are gone.
    bool RemoveFromFlatList(TGroupDataTreeNodeKx* Top);
    void ShiftFlatRows(int From, int Delta);
    // Column totals: the footers' columns as slots, each row's values, and each group's totals.
    bool PrepareFooterSlots();
    void ReadRowValues(TGroupDataTreeNodeKx* RecNode);
    void ReadRowValuesInto(unsigned Row);
    // The node no longer carries values: its changes leave the totals alone.
    void ClearRowValues(TGroupDataTreeNodeKx* RecNode);
    void AddRowValues(TGroupFooterStatsKx& Stats, const TGroupDataTreeNodeKx* RecNode, int Sign);
    void AddValueRow(TGroupFooterStatsKx& Stats, unsigned Row, int Sign);
    void MergeGroupTotals(TGroupFooterStatsKx& Into, const TGroupFooterStatsKx& From) const;
    bool ComputeFooterStats();
    void AddGroupTotals(TGroupDataTreeNodeKx* Group);
    void AddRowToPath(TGroupDataTreeNodeKx* RecNode, int Sign);
    void FinalizeFooterNodes(TGroupDataTreeNodeKx* Group);
    void RecalculateFootersGeneric();
    // Whether a single row's change keeps the footers by its path (also when there are none).
    bool KeepsFootersByRow();
    // After a single row's change: the totals along the row's path, or all footers again.
    void RowFootersChanged(TGroupDataTreeNodeKx* OldParent, TGroupDataTreeNodeKx* NewParent);
    unsigned NewPart();
    void FreePart(unsigned No) noexcept;

    TGridDataGroupsKx* FGridDataGroups = nullptr;
    TNodeSequenceKx FFlatVisibleList;
    std::vector<TGroupDataTreeNodeKx*> FListedRows; // the flat list's group and footer rows, in order
    unsigned FFlatGeneration = 1;
    TNodeSequenceKx FRecords; // by view number
    // Pending view shifts (from, delta), the first being shift number FViewShiftBase.
    mutable std::vector<std::pair<int, int>> FViewShifts;
    mutable unsigned FViewShiftBase = 0;
    std::unique_ptr<TGroupRowValuesKx> FValues; // the record nodes' footer values; never null
    std::vector<TField*> FSlotFields;           // per footer column slot, for the current operation
    std::vector<TPersistent*> FSlotColumns;
    std::vector<unsigned char> FSlotExtremes; // per slot: a Min or Max footer shows it
    std::vector<TVarType> FSlotPeekTypes;     // per slot: the stored type read in place, varEmpty for none
    bool FFootersTyped = false;               // the footers follow FStats
    // The build summed the deepest groups' totals as it read the rows: the next totals keep them.
    bool FDeepestTotalsBuilt = false;
    int FUpateCount = 0;
    // The nodes' parts by number; the numbers of freed ones are taken again first.
    std::vector<std::unique_ptr<TGroupNodePartKx>> FParts;
    std::vector<unsigned> FFreeParts; // room for every part, so that freeing one never allocates
};

} // namespace kx
