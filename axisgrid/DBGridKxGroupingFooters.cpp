// DBGridKxGroupingFooters.cpp: footer definitions, their per-column cells, aggregating rows into
// the tree's footer nodes and the footers' display texts.
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/DBGridKxGroupingStats.h"

#include "gridbase/MemTableIntfKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kx {

namespace {

bool IsAggregate(TGroupFooterValueTypeKx Type) {
    // The range test needs Sum, Avg, Count, Max and Min to stay adjacent in the enum;
    // ConvertToDisplayText indexes its prefix table by the same order.
    return Type >= gfvSumKx && Type <= gfvMinKx;
}

bool IsIntegerField(const TField& Field) {
    switch (Field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

// An average is fractional even over whole numbers, so an integer field's display path, which
// truncates to an integer, is not used for it.
String AverageDisplayText(const Variant& AValue, const TField& Field, const String& Format) {
    // Empty and Null have no number to format, so they take the general path whatever the field
    // type.
    if (AValue.IsEmpty() || AValue.IsNull() || !IsIntegerField(Field)) {
        return FieldValueToDisplayText(AValue, Field, Format);
    }
    return FormatFloat(Format, AValue.AsDouble());
}

bool ColumnInList(const TPersistent* Column, const TGroupingColumnsKx& Columns) {
    return std::find(Columns.begin(), Columns.end(), Column) != Columns.end();
}

} // namespace

// --- TGridDataGroupFooterColumnItemKx ---

const TClassRef& TGridDataGroupFooterColumnItemKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridDataGroupFooterColumnItemKx>(u"TGridDataGroupFooterColumnItemKx",
                                                                                &TCollectionItem::StaticClass());
    return Ref;
}

void TGridDataGroupFooterColumnItemKx::Create(TCollection* Collection) {
    TCollectionItem::Create(Collection);
    MakeOwnFont();
}

TGridDataGroupFooterKx* TGridDataGroupFooterColumnItemKx::Footer() const {
    // The cast is unchecked: it assumes the item lives in a TGridDataGroupFooterColumnItemsKx. An
    // item without a collection gives nullptr, which the callers treat as having no footer.
    auto* Items = static_cast<TGridDataGroupFooterColumnItemsKx*>(Collection());
    return Items ? Items->Footer() : nullptr;
}

// Climbs from the item to its footer, the footers collection and the master groups. A missing link
// anywhere gives nullptr, and the value methods then go on without events, field or column format.
IGridDataGroupsOwnerKx* TGridDataGroupFooterColumnItemKx::GridIntf() const {
    TGridDataGroupFooterKx* F = Footer();
    TGridDataGroupsKx* Groups = F && F->FootersCollection() ? F->FootersCollection()->GetMasterGroups() : nullptr;
    return Groups ? Groups->GridIntf() : nullptr;
}

void TGridDataGroupFooterColumnItemKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TGridDataGroupFooterColumnItemKx*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetAlignment(Other->FAlignment);
    // SetColor clears FParentColor, so SetParentColor has to come later to bring back the source's
    // flag. A source on its parent's colour would otherwise leave this item pinned to FColor.
    SetColor(Other->FColor);
    SetDisplayFormat(Other->FDisplayFormat);
    SetFont(Other->FFont.get());
    SetParentColor(Other->FParentColor);
    SetParentFont(Other->FParentFont);
    SetValueType(Other->FValueType);
    // The order of the pair matters. SetShowFunctionName marks the value as stored, then
    // SetShowFunctionNameStored(false), if the source has none, drops back to the footer's
    // default. The RunTimeCustomizable pair below works in the same way.
    SetShowFunctionName(Other->FShowFunctionName);
    SetShowFunctionNameStored(Other->FShowFunctionNameStored);
    SetRunTimeCustomizable(Other->FRunTimeCustomizable);
    SetRunTimeCustomizableStored(Other->FRunTimeCustomizableStored);
}

// Sets the column and the field name together and notifies nobody; telling the owners about a new
// binding is left to the caller.
void TGridDataGroupFooterColumnItemKx::Bind(TPersistent* AColumn, const String& AFieldName) {
    FColumn = AColumn;
    FFieldName = AFieldName;
}

void TGridDataGroupFooterColumnItemKx::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) {
        return;
    }
    FAlignment = Value;
    AppearanceChanged();
}

TColor TGridDataGroupFooterColumnItemKx::Color() const {
    // The footer's Color may itself defer to its group level or to the groups, so the colour is
    // resolved at each call and a change higher up shows without touching the item.
    return FParentColor && Footer() ? Footer()->Color() : FColor;
}

void TGridDataGroupFooterColumnItemKx::SetColor(TColor Value) {
    // The shortcut applies just to an item that already has its own colour. Setting the same value
    // while FParentColor is on must still go through, because it detaches the item from the
    // footer's colour.
    if (!FParentColor && Value == FColor) {
        return;
    }
    FColor = Value;
    FParentColor = false;
    AppearanceChanged();
}

void TGridDataGroupFooterColumnItemKx::SetParentColor(bool Value) {
    if (Value == FParentColor) {
        return;
    }
    FParentColor = Value;
    AppearanceChanged();
}

void TGridDataGroupFooterColumnItemKx::SetValueType(TGroupFooterValueTypeKx Value) {
    if (Value == FValueType) {
        return;
    }
    FValueType = Value;
    // The aggregated values kept in the tree depend on the type, so this reports changed values
    // and not merely changed appearance.
    ValuesChanged();
}

void TGridDataGroupFooterColumnItemKx::SetDisplayFormat(const String& Value) {
    if (Value == FDisplayFormat) {
        return;
    }
    FDisplayFormat = Value;
    AppearanceChanged();
}

void TGridDataGroupFooterColumnItemKx::SetText(const String& Value) {
    if (Value == FText) {
        return;
    }
    FText = Value;
    // For a static text item FText is the footer value itself, copied into the tree by the
    // aggregation, so a new text makes the stored values outdated.
    ValuesChanged();
}

// A stored flag wins; otherwise the footer is asked, and it may in turn fall back to the defaults
// of the whole grouping.
bool TGridDataGroupFooterColumnItemKx::ShowFunctionName() const {
    if (FShowFunctionNameStored) {
        return FShowFunctionName;
    }
    return Footer() ? Footer()->ShowFunctionName() : false;
}

void TGridDataGroupFooterColumnItemKx::SetShowFunctionName(bool Value) {
    if (FShowFunctionNameStored && Value == FShowFunctionName) {
        return;
    }
    // Must run before the assignment below: on switching to stored it overwrites FShowFunctionName
    // with the footer's setting, which would wipe out Value.
    SetShowFunctionNameStored(true);
    FShowFunctionName = Value;
    AppearanceChanged();
}

void TGridDataGroupFooterColumnItemKx::SetShowFunctionNameStored(bool Value) {
    if (Value == FShowFunctionNameStored) {
        return;
    }
    FShowFunctionNameStored = Value;
    // Both directions reseed the flag from the footer. Turning storage on therefore starts from
    // what was inherited, and turning it off leaves no old private value behind.
    FShowFunctionName = Footer() ? Footer()->ShowFunctionName() : false;
    ValuesChanged();
}

bool TGridDataGroupFooterColumnItemKx::DefaultRunTimeCustomizable() const {
    return Footer() ? Footer()->RunTimeCustomizable() : false;
}

bool TGridDataGroupFooterColumnItemKx::RunTimeCustomizable() const {
    return FRunTimeCustomizableStored ? FRunTimeCustomizable : DefaultRunTimeCustomizable();
}

void TGridDataGroupFooterColumnItemKx::SetRunTimeCustomizable(bool Value) {
    if (FRunTimeCustomizableStored && Value == FRunTimeCustomizable) {
        return;
    }
    // Goes first for the same reason as in SetShowFunctionName: the call reseeds
    // FRunTimeCustomizable with the default.
    SetRunTimeCustomizableStored(true);
    FRunTimeCustomizable = Value;
}

void TGridDataGroupFooterColumnItemKx::SetRunTimeCustomizableStored(bool Value) {
    if (Value == FRunTimeCustomizableStored) {
        return;
    }
    FRunTimeCustomizableStored = Value;
    FRunTimeCustomizable = DefaultRunTimeCustomizable();
}

void TGridDataGroupFooterColumnItemKx::AppearanceChanged() {
    if (Footer()) {
        Footer()->AppearanceChanged();
    }
}

void TGridDataGroupFooterColumnItemKx::ValuesChanged() {
    if (Collection()) {
        static_cast<TGridDataGroupFooterColumnItemsKx*>(Collection())->ValuesChanged();
    }
}

// Reads the field at whatever row is current, so during aggregation the caller must have the
// record open for instant reading. No grid, column or field gives Null, which counts as a row
// without a value.
Variant TGridDataGroupFooterColumnItemKx::ColumnValue() const {
    IGridDataGroupsOwnerKx* Grid = GridIntf();
    TField* Field = Grid && FColumn ? Grid->ColumnField(FColumn) : nullptr;
    return Field ? Field->Value() : Null();
}

// Folds one row into a running value. An Empty AValue means that no row has been seen yet and is
// seeded from this row; Null means that rows were seen but none had a value. Node is the child
// through which the row reaches the footer's group.
void TGridDataGroupFooterColumnItemKx::AggregateValue(Variant& AValue, TGroupDataTreeNodeKx* Node) {
    IGridDataGroupsOwnerKx* Grid = GridIntf();
    // A handler that returns true takes over this row completely, including the seeding of an
    // Empty value. Items of type gfvNonKx do not raise the event.
    if (FValueType != gfvNonKx && Grid &&
        Grid->FireDataGroupFooterAggregateValue(FColumn, Footer(), Node, AValue, this)) {
        return;
    }
    // The field is read just for the aggregate types; static text, custom and none leave V Empty
    // and do not look at it.
    const Variant V = IsAggregate(FValueType) ? ColumnValue() : Variant();
    if (AValue.IsEmpty()) {
        switch (FValueType) {
        case gfvNonKx:
            AValue = Null();
            break;
        case gfvSumKx:
        case gfvMaxKx:
        case gfvMinKx:
            AValue = V;
            break;
        case gfvAvgKx:
            // An average runs as a pair of sum and count, and FinalizeValue divides them. Rows 4,
            // Null, 8 go {4, 1}, {4, 1}, {12, 2} and end as 6; a Null first row starts the pair as
            // {Null, 0}.
            AValue = VarArrayOf({V, Variant(V.IsNull() ? 0 : 1)});
            break;
        case gfvCountKx:
            AValue = Variant(V.IsNull() ? 0 : 1);
            break;
        case gfvStaticTextKx:
            AValue = Variant(FText);
            break;
        case gfvCustomKx:
            AValue = Variant(u"Custom");
            break;
        }
        return;
    }
    // Null rows after the first change nothing for an aggregate, so Count counts values and not
    // rows: 5, Null, 7 gives 2.
    if (IsAggregate(FValueType) && V.IsNull()) {
        return;
    }
    switch (FValueType) {
    case gfvNonKx:
        AValue = Variant(String());
        break;
    case gfvSumKx:
        // The running sum is still Null when the rows so far had no value. Adding to it would keep
        // it Null, so the first real value replaces it.
        AValue = AValue.IsNull() ? V : AValue + V;
        break;
    case gfvAvgKx: {
        const Variant Sum = AValue.GetElement(0);
        AValue.PutElement(0, Sum.IsNull() ? V : Sum + V);
        AValue.PutElement(1, AValue.GetElement(1) + Variant(1));
        break;
    }
    case gfvCountKx:
        AValue = AValue + Variant(1);
        break;
    case gfvMaxKx:
        // A Null running value came from leading Null rows and must not take part in the
        // comparison.
        if (AValue.IsNull() || AValue < V) {
            AValue = V;
        }
        break;
    case gfvMinKx:
        if (AValue.IsNull() || AValue > V) {
            AValue = V;
        }
        break;
    case gfvStaticTextKx:
        AValue = Variant(FText);
        break;
    case gfvCustomKx:
        AValue = Variant(u"Custom");
        break;
    }
}

// Turns the running value into the shown one, once after the last row. Calling it twice on an
// average would fail to find the pair, since the first call replaces it with a plain number.
void TGridDataGroupFooterColumnItemKx::FinalizeValue(Variant& AValue) {
    IGridDataGroupsOwnerKx* Grid = GridIntf();
    if (FValueType != gfvNonKx && Grid && Grid->FireDataGroupFooterFinalizeValue(FColumn, Footer(), AValue, this)) {
        return;
    }
    if (FValueType == gfvAvgKx && !AValue.IsEmpty()) {
        const Variant Count = AValue.GetElement(1);
        // A count of 0 means that no row had a value, so the result is Null and the division is
        // not reached. An average with no rows at all is still Empty and skips this branch.
        AValue = Count.AsInteger() == 0 ? Null() : Variant(AValue.GetElement(0).AsDouble() / Count.AsDouble());
        return;
    }
    // No row reached the footer, so the count was never seeded; it shows 0 where the other types
    // stay Empty.
    if (FValueType == gfvCountKx && AValue.IsEmpty()) {
        AValue = Variant(0);
    }
}

String TGridDataGroupFooterColumnItemKx::ConvertToDisplayText(const Variant& AValue) {
    IGridDataGroupsOwnerKx* Grid = GridIntf();
    String Text;
    if (FValueType != gfvNonKx && Grid &&
        Grid->FireDataGroupFooterToDisplayText(FColumn, Footer(), AValue, Text, this)) {
        return Text;
    }
    TField* Field = Grid && FColumn ? Grid->ColumnField(FColumn) : nullptr;
    String Format = FDisplayFormat;
    // The column's format fills in for sums, maxima and minima. Averages test FDisplayFormat again
    // below and do not use the column's format.
    if (Format.empty() && Grid && FColumn) {
        Format = Grid->ColumnDisplayFormat(FColumn);
    }
    if (Field && (FValueType == gfvSumKx || FValueType == gfvMaxKx || FValueType == gfvMinKx)) {
        Text = FieldValueToDisplayText(AValue, *Field, Format);
    } else if (Field && FValueType == gfvAvgKx) {
        // Without a format of the item's own, an average shows up to four decimals: 2.5 stays 2.5
        // and 10/3 becomes 3.3333.
        Text = AverageDisplayText(AValue, *Field, FDisplayFormat.empty() ? String(u"0.####") : FDisplayFormat);
    } else {
        // Counts, static and custom texts, and items without a field are shown as they are, with
        // no number format.
        Text = VarToStr(AValue);
    }
    if (ShowFunctionName() && IsAggregate(FValueType)) {
        static const Char* const Prefixes[] = {u"Sum = ", u"Avg = ", u"Cnt = ", u"Max = ", u"Min = "};
        // The index is the distance from gfvSumKx, so gfvMaxKx picks entry 3, "Max = ". The
        // IsAggregate test above keeps the index within the five entries.
        Text = Prefixes[FValueType - gfvSumKx] + Text;
    }
    return Text;
}

String TGridDataGroupFooterColumnItemKx::GetDisplayName() const {
    TGridDataGroupFooterKx* F = Footer();
    if (!F) {
        return TCollectionItem::GetDisplayName();
    }
    // The column's field name goes in brackets after the footer's own name, as in
    // "Grid1.DataGrouping.Footers[0][Price]"; without a field name the footer's name stands alone.
    String Name = F->DisplayName();
    IGridDataGroupsOwnerKx* Grid = GridIntf();
    const String FieldName = Grid && FColumn ? Grid->ColumnFieldName(FColumn) : String();
    if (!FieldName.empty()) {
        Name += u"[" + FieldName + u"]";
    }
    return Name;
}

// --- TGridDataGroupFooterColumnItemsKx ---

const TClassRef& TGridDataGroupFooterColumnItemsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridDataGroupFooterColumnItemsKx>(u"TGridDataGroupFooterColumnItemsKx",
                                                                                 &TOwnedCollection::StaticClass());
    return Ref;
}

TGridDataGroupFooterKx* TGridDataGroupFooterColumnItemsKx::Footer() const {
    // Unchecked cast: the collection is created in TGridDataGroupFooterKx::Create with the footer
    // as its owner.
    return static_cast<TGridDataGroupFooterKx*>(GetOwner());
}

// Matches by column identity, not by field name. The result is the first match or -1, and
// SyncColumnItems tells a missing item from a misplaced one by it.
int TGridDataGroupFooterColumnItemsKx::ItemIndexByColumn(const TPersistent* Column) const {
    for (int I = 0; I < Count(); ++I) {
        if (GetItem(I)->Column() == Column) {
            return I;
        }
    }
    return -1;
}

void TGridDataGroupFooterColumnItemsKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCollection*>(Source);
    if (!Other) {
        TOwnedCollection::Assign(Source);
        return;
    }
    // Items are assigned in place and never added: a longer source would leave a half-copied
    // footer behind, so it is refused before the first item changes.
    if (Other->Count() > Count()) {
        throw EListError(u"List index out of bounds (" + IntToStr(Count()) + u")");
    }
    BeginUpdate();
    // The scope exit ends the update even if an item's Assign throws, so the collection is not
    // left locked in an update.
    TScopeExit Close([&] { EndUpdate(); });
    for (int I = 0; I < Other->Count(); ++I) {
        // Pairs items by position and copies settings only: an item's Assign leaves its column and
        // field name as they were. Target items beyond the source's count stay unchanged.
        GetItem(I)->Assign(Other->Items(I));
    }
}

void TGridDataGroupFooterColumnItemsKx::ValuesChanged() {
    if (Footer()) {
        Footer()->ValuesChanged();
    }
}

// --- TGridDataGroupFooterKx ---

const TClassRef& TGridDataGroupFooterKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridDataGroupFooterKx>(u"TGridDataGroupFooterKx", &TCollectionItem::StaticClass());
    return Ref;
}

void TGridDataGroupFooterKx::Create(TCollection* Collection) {
    TCollectionItem::Create(Collection);
    MakeOwnFont();
    // The column items must exist before SyncColumnItems below, which fills this collection.
    FColumnItems.reset(New<TGridDataGroupFooterColumnItemsKx>(this, TGridDataGroupFooterColumnItemKx::StaticClass()));
    TGridDataGroupFootersKx* Footers = FootersCollection();
    TGridDataGroupsKx* Groups = Footers ? Footers->GetMasterGroups() : nullptr;
    IGridDataGroupsOwnerKx* Grid = Groups ? Groups->GridIntf() : nullptr;
    // While the grid is loading, the column items are not made here; otherwise the new footer gets
    // one item for each current grouping column.
    if (Grid && !Grid->GroupingLoading()) {
        SyncColumnItems(Grid->GroupingColumns());
    }
    if (Footers) {
        // Comes last, when the column items are in place, since it makes the groups react to the
        // new footer.
        Footers->StructureChanged();
    }
}

void TGridDataGroupFooterKx::Destroy() {
    // The collection is looked up before the base Destroy, because it is still needed after the
    // item has let go of it.
    TGridDataGroupFootersKx* Footers = FootersCollection();
    TGridDataGroupsKx* Groups = Footers ? Footers->GetMasterGroups() : nullptr;
    if (Groups && Groups->GroupDataTree()) {
        // Footer nodes in the tree hold a raw pointer to this footer, so they are cleared before
        // the object goes away.
        Groups->GroupDataTree()->FooterFreed(this);
    }
    FColumnItems.reset();
    TCollectionItem::Destroy();
    if (Footers) {
        // Called after the base Destroy so that the rebuilt list of visible footers no longer
        // contains this one.
        Footers->StructureChanged();
    }
}

void TGridDataGroupFooterKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TGridDataGroupFooterKx*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetColor(Other->FColor);
    SetFont(Other->FFont.get());
    SetVisible(Other->FVisible);
    // Copies by position and throws EListError if the source has more column items than this
    // footer. The colour, font and visibility above are already copied by then.
    SetColumnItems(Other->ColumnItems());
    // The parent flags follow the colour and font setters, because SetColor switches FParentColor
    // off. The stored flags further down follow their values for a similar reason.
    SetParentColor(Other->FParentColor);
    SetParentFont(Other->FParentFont);
    SetShowFunctionName(Other->FShowFunctionName);
    SetShowFunctionNameStored(Other->FShowFunctionNameStored);
    SetRunTimeCustomizable(Other->FRunTimeCustomizable);
    SetRunTimeCustomizableStored(Other->FRunTimeCustomizableStored);
}

TGridDataGroupFootersKx* TGridDataGroupFooterKx::FootersCollection() const {
    return static_cast<TGridDataGroupFootersKx*>(Collection());
}

void TGridDataGroupFooterKx::SetColumnItems(const TGridDataGroupFooterColumnItemsKx* Value) {
    FColumnItems->Assign(Value);
}

// With the parent colour on, footers of a group level take the level's default and footers of the
// whole grouping take the groups' default. FColor remains the fallback when neither owner is
// there.
TColor TGridDataGroupFooterKx::Color() const {
    if (!FParentColor || !FootersCollection()) {
        return FColor;
    }
    if (TGridDataGroupLevelKx* Level = FootersCollection()->GroupLevel()) {
        return Level->DefaultFooterColor();
    }
    return FootersCollection()->Groups() ? FootersCollection()->Groups()->DefaultFooterColor() : FColor;
}

void TGridDataGroupFooterKx::SetColor(TColor Value) {
    if (!FParentColor && Value == FColor) {
        return;
    }
    FColor = Value;
    FParentColor = false;
    AppearanceChanged();
}

void TGridDataGroupFooterKx::SetParentColor(bool Value) {
    if (Value == FParentColor) {
        return;
    }
    FParentColor = Value;
    AppearanceChanged();
}

void TGridDataGroupFooterKx::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    if (FootersCollection()) {
        // Hidden footers drop out of the collection's visible list, so this is a change of
        // structure and not of appearance.
        FootersCollection()->StructureChanged();
    }
}

bool TGridDataGroupFooterKx::DefaultShowFunctionName() const {
    TGridDataGroupsKx* Groups = FootersCollection() ? FootersCollection()->GetMasterGroups() : nullptr;
    return Groups ? Groups->FootersDefValues()->ShowFunctionName() : false;
}

bool TGridDataGroupFooterKx::DefaultRunTimeCustomizable() const {
    TGridDataGroupsKx* Groups = FootersCollection() ? FootersCollection()->GetMasterGroups() : nullptr;
    return Groups ? Groups->FootersDefValues()->RunTimeCustomizable() : false;
}

bool TGridDataGroupFooterKx::ShowFunctionName() const {
    return FShowFunctionNameStored ? FShowFunctionName : DefaultShowFunctionName();
}

void TGridDataGroupFooterKx::SetShowFunctionName(bool Value) {
    if (FShowFunctionNameStored && Value == FShowFunctionName) {
        return;
    }
    // Switching to stored reseeds the flag from the groups' defaults, so Value has to be assigned
    // afterwards.
    SetShowFunctionNameStored(true);
    FShowFunctionName = Value;
    AppearanceChanged();
}

void TGridDataGroupFooterKx::SetShowFunctionNameStored(bool Value) {
    if (Value == FShowFunctionNameStored) {
        return;
    }
    FShowFunctionNameStored = Value;
    FShowFunctionName = DefaultShowFunctionName();
    ValuesChanged();
}

bool TGridDataGroupFooterKx::RunTimeCustomizable() const {
    return FRunTimeCustomizableStored ? FRunTimeCustomizable : DefaultRunTimeCustomizable();
}

void TGridDataGroupFooterKx::SetRunTimeCustomizable(bool Value) {
    if (FRunTimeCustomizableStored && Value == FRunTimeCustomizable) {
        return;
    }
    SetRunTimeCustomizableStored(true);
    FRunTimeCustomizable = Value;
}

void TGridDataGroupFooterKx::SetRunTimeCustomizableStored(bool Value) {
    if (Value == FRunTimeCustomizableStored) {
        return;
    }
    FRunTimeCustomizableStored = Value;
    FRunTimeCustomizable = DefaultRunTimeCustomizable();
}

// Binds existing items to columns by position, without adding, deleting or moving any. If the
// counts differ, the surplus on either side is left alone; SyncColumnItems is the method that
// evens them out.
void TGridDataGroupFooterKx::BindColumnItems(const TGroupingColumnsKx& Columns) {
    IGridDataGroupsOwnerKx* Grid = FootersCollection() && FootersCollection()->GetMasterGroups()
                                       ? FootersCollection()->GetMasterGroups()->GridIntf()
                                       : nullptr;
    const int N = std::min(FColumnItems->Count(), static_cast<int>(Columns.size()));
    for (int I = 0; I < N; ++I) {
        FColumnItems->GetItem(I)->Bind(Columns[I], Grid ? Grid->ColumnFieldName(Columns[I]) : String());
    }
}

// Makes the items follow Columns in number and order while kept items retain their settings. Items
// for C, A, X against columns A, B, C: X is deleted, A moves to 0, a new B is added and moved to
// 1, and C then already stands at 2.
bool TGridDataGroupFooterKx::SyncColumnItems(const TGroupingColumnsKx& Columns) {
    IGridDataGroupsOwnerKx* Grid = FootersCollection() && FootersCollection()->GetMasterGroups()
                                       ? FootersCollection()->GetMasterGroups()->GridIntf()
                                       : nullptr;
    // Runs backwards, so a deletion does not shift the items still to be looked at.
    for (int I = FColumnItems->Count() - 1; I >= 0; --I) {
        if (!ColumnInList(FColumnItems->GetItem(I)->Column(), Columns)) {
            FColumnItems->Delete(I);
        }
    }
    bool Changed = false;
    for (int I = 0; I < static_cast<int>(Columns.size()); ++I) {
        const String FieldName = Grid ? Grid->ColumnFieldName(Columns[I]) : String();
        const int J = FColumnItems->ItemIndexByColumn(Columns[I]);
        if (J == I) {
            if (FColumnItems->GetItem(I)->FieldName() != FieldName) {
                FColumnItems->GetItem(I)->SetFieldName(FieldName);
                Changed = true;
            }
        } else if (J == -1) {
            TGridDataGroupFooterColumnItemKx* Item = FColumnItems->Add();
            Item->Bind(Columns[I], FieldName);
            if (Item->Index() != I) {
                Item->SetIndex(I);
            }
            Changed = true;
        } else {
            // The column's item stands further back, because earlier positions are settled. Moving
            // it forward shifts those in between by one and keeps their settings.
            FColumnItems->GetItem(J)->SetIndex(I);
            Changed = true;
        }
    }
    return Changed;
}

void TGridDataGroupFooterKx::AppearanceChanged() {
    if (FootersCollection()) {
        FootersCollection()->AppearanceChanged();
    }
}

void TGridDataGroupFooterKx::ValuesChanged() {
    if (FootersCollection()) {
        FootersCollection()->ValuesChanged();
    }
}

// Without a grid component there is nothing to name the footer after, so the result is empty. The
// index part is added for footers owned directly by the groups.
String TGridDataGroupFooterKx::GetDisplayName() const {
    TGridDataGroupFootersKx* Footers = FootersCollection();
    if (!Footers || !Footers->Grid()) {
        return String();
    }
    String Name = Footers->Grid()->Name() + u".DataGrouping";
    if (Footers->Groups()) {
        Name += u".Footers[" + IntToStr(Index()) + u"]";
    }
    return Name;
}

// --- TGridDataGroupFootersKx ---

const TClassRef& TGridDataGroupFootersKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridDataGroupFootersKx>(u"TGridDataGroupFootersKx", &TOwnedCollection::StaticClass());
    return Ref;
}

TGridDataGroupLevelKx* TGridDataGroupFootersKx::GroupLevel() const {
    // The owner is either a group level or the groups object, and the two dynamic casts tell
    // which. At most one of GroupLevel and Groups is expected to be non-null, and the other
    // methods branch on that.
    return dynamic_cast<TGridDataGroupLevelKx*>(GetOwner());
}

TGridDataGroupsKx* TGridDataGroupFootersKx::Groups() const {
    return dynamic_cast<TGridDataGroupsKx*>(GetOwner());
}

// Both kinds of owner lead to the same groups object, which holds the defaults, the tree and the
// grid. The result is nullptr for a collection without either owner.
TGridDataGroupsKx* TGridDataGroupFootersKx::GetMasterGroups() const {
    if (TGridDataGroupLevelKx* Level = GroupLevel()) {
        return Level->DataGroups();
    }
    return Groups();
}

TComponent* TGridDataGroupFootersKx::Grid() const {
    return GetMasterGroups() ? GetMasterGroups()->Grid() : nullptr;
}

// Goes through the level when there is one, so the level hears of the change in its own footers;
// value changes go straight to the master groups instead.
void TGridDataGroupFootersKx::AppearanceChanged() {
    if (TGridDataGroupLevelKx* Level = GroupLevel()) {
        Level->AppearanceChanged();
    } else if (Groups()) {
        Groups()->AppearanceChanged();
    }
}

void TGridDataGroupFootersKx::ValuesChanged() {
    if (GetMasterGroups()) {
        GetMasterGroups()->FooterValuesChanged();
    }
}

// FVisibleFooters holds plain pointers in collection order. It has to be rebuilt after each
// addition, removal or change of visibility, or it could point to a freed footer.
void TGridDataGroupFootersKx::RebuildVisibleFooters() {
    FVisibleFooters.clear();
    for (int I = 0; I < Count(); ++I) {
        if (GetFooter(I)->Visible()) {
            FVisibleFooters.push_back(GetFooter(I));
        }
    }
}

void TGridDataGroupFootersKx::StructureChanged() {
    // The list is renewed before the groups are told, since their reaction may read the visible
    // footers.
    RebuildVisibleFooters();
    if (GetMasterGroups()) {
        GetMasterGroups()->FooterStructureChanged();
    }
}

// --- TGridDataGroupFootersDefValuesKx ---

const TClassRef& TGridDataGroupFootersDefValuesKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridDataGroupFootersDefValuesKx>(u"TGridDataGroupFootersDefValuesKx",
                                                                                &TPersistent::StaticClass());
    return Ref;
}

void TGridDataGroupFootersDefValuesKx::Create(TGridDataGroupsKx* ADataGroups) {
    TPersistent::Create();
    FDataGroups = ADataGroups;
}

void TGridDataGroupFootersDefValuesKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TGridDataGroupFootersDefValuesKx*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    // RunTimeCustomizable is copied silently; ShowFunctionName may notify the groups, which
    // happens when both values are in place.
    SetRunTimeCustomizable(Other->FRunTimeCustomizable);
    SetShowFunctionName(Other->FShowFunctionName);
}

void TGridDataGroupFootersDefValuesKx::SetShowFunctionName(bool Value) {
    if (Value == FShowFunctionName) {
        return;
    }
    FShowFunctionName = Value;
    // FDataGroups is used unchecked here, so Create must be given a real groups object. Footers
    // without a stored flag read this default live and change along with it.
    FDataGroups->FooterValuesChanged();
}

void TGridDataGroupFootersDefValuesKx::SetRunTimeCustomizable(bool Value) {
    // No notification is needed: neither the footer values nor their texts here depend on this
    // flag.
    FRunTimeCustomizable = Value;
}

// --- Footer values in the tree ---

bool TGridGroupDataTreeKx::AnyFootersDefined() const {
    if (FGridDataGroups->Footers()->Count() > 0) {
        return true;
    }
    TGridDataGroupLevelsKx* Levels = FGridDataGroups->GroupLevels();
    for (int I = 0; I < Levels->Count(); ++I) {
        if (Levels->GetDataGroup(I)->Footers()->Count() > 0) {
            return true;
        }
    }
    return false;
}

namespace {

// Whether a node's footer children are exactly its footers, each with one value per column item.
bool FooterChildrenMatch(TGroupDataTreeNodeKx* Node, TGridDataGroupFootersKx* Footers, TGridDataGroupLevelKx* Level) {
    // With a Level its visible footers are the measure and Footers is not read, so callers pass
    // nullptr for it. The root is checked the other way round, with Footers given and no Level.
    const int Wanted = Level ? Level->VisibleFootersCount() : Footers->Count();
    if (Node->FooterItemCount() != Wanted || Node->FullItemCount() < Wanted) {
        return false;
    }
    for (int I = 0; I < Wanted; ++I) {
        TGroupDataTreeNodeKx* Child = Node->GetFooterItem(I);
        TGridDataGroupFooterKx* Footer = Level ? Level->GetVisibleFooter(I) : Footers->GetFooter(I);
        // Footers are compared by identity and order. A node whose footer pointer was cleared by
        // FooterFreed therefore fails here, and its owner gets new footer children.
        if (Child->NodeType() != dntDataGroupFooterKx || Child->DataGroupFooter() != Footer) {
            return false;
        }
    }
    return true;
}

} // namespace

// Footer nodes stay in the tree with a null footer until ResetFooters replaces them.
// FinalizeFooterNodes skips such nodes, while the generic path needs the mismatched ones reset
// beforehand.
void TGridGroupDataTreeKx::FooterFreed(const TGridDataGroupFooterKx* Footer) {
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (Node->DataGroupFooter() == Footer) {
            Node->Part().DataGroupFooter = nullptr;
        }
    }
}

// Feeds the open row into the footers of its group and of each ancestor up to the root. The record
// must be open for instant reading, and FooterValue must already have one entry per column item.
void TGridGroupDataTreeKx::AggregateRecordToFooters(TGroupDataTreeNodeKx* Node) {
    // Child is the node just below the group being served: the record itself for its own group,
    // then that group for the next one up. The loop ends at the root, which has no parent.
    for (TGroupDataTreeNodeKx* Child = Node; Child->Parent(); Child = Child->Parent()) {
        TGroupDataTreeNodeKx* P = Child->Parent();
        for (int F = 0; F < P->FooterItemCount(); ++F) {
            TGroupDataTreeNodeKx* FooterNode = P->GetFooterItem(F);
            TGridDataGroupFooterColumnItemsKx* Items = FooterNode->DataGroupFooter()->ColumnItems();
            for (int J = 0; J < Items->Count(); ++J) {
                Items->GetItem(J)->AggregateValue(FooterNode->Part().FooterValue[static_cast<size_t>(J)], Child);
            }
        }
    }
}

// The row by row way, used when an aggregate event, a derived item class or values without an
// exact total rule out the typed totals. Every record calls AggregateValue on each column item
// along its path, so the cost grows with the nesting depth.
void TGridGroupDataTreeKx::RecalculateFootersGeneric() {
    // Records are opened by view number below, so the numbers held in the nodes must be current
    // first.
    CatchUpAllViewNumbers();
    std::vector<TGroupDataTreeNodeKx*> FooterNodes;
    auto Refresh = [&](TGroupDataTreeNodeKx* Node) {
        for (int F = 0; F < Node->FooterItemCount(); ++F) {
            TGroupDataTreeNodeKx* FooterNode = Node->GetFooterItem(F);
            // Resets each value to Empty, which AggregateValue takes as the sign to seed from the
            // next row, and sizes the list to the column items.
            FooterNode->Part().FooterValue.assign(
                static_cast<size_t>(FooterNode->DataGroupFooter()->ColumnItems()->Count()), Variant());
            FooterNodes.push_back(FooterNode);
        }
    };
    Refresh(Root());
    std::vector<TGroupDataTreeNodeKx*> Records;
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (Node->NodeType() == dntDataGroupKx) {
            Refresh(Node);
        } else if (Node->NodeType() == dntDataSetRecordKx) {
            Records.push_back(Node);
        }
    }
    IMemTableKx* Table = MemTable();
    if (!Table) {
        // With no table no row can be opened. The footers are still finalized below, so counts
        // come out as 0.
        Records.clear();
    }
    for (TGroupDataTreeNodeKx* Record : Records) {
        Table->InstantReadEnter(Record->DataSetRecordViewNo());
        // Leaves the instant read at the end of each pass, also when an event handler throws in
        // the middle of the aggregation.
        TScopeExit Leave([&] { Table->InstantReadLeave(); });
        AggregateRecordToFooters(Record);
    }
    // Finalizing waits until all records are in, since it replaces the average's sum and count
    // pair with the quotient.
    for (TGroupDataTreeNodeKx* FooterNode : FooterNodes) {
        TGridDataGroupFooterColumnItemsKx* Items = FooterNode->DataGroupFooter()->ColumnItems();
        for (int J = 0; J < Items->Count(); ++J) {
            Items->GetItem(J)->FinalizeValue(FooterNode->Part().FooterValue[static_cast<size_t>(J)]);
        }
    }
}

// --- Column totals ---

namespace {

// The groups below Node, parents first; records and footers are not visited.
template <typename TVisit> void ForEachGroupNode(TGroupDataTreeNodeKx* Node, const TVisit& Visit) {
    for (int I = 0; I < Node->Count(); ++I) {
        TGroupDataTreeNodeKx* Child = Node->GetDataItem(I);
        // A node's data children are taken to be of one kind: the first child that is not a group
        // ends the walk, which spares a pass over a group's records.
        if (Child->NodeType() != dntDataGroupKx) {
            return;
        }
        Visit(Child);
        ForEachGroupNode(Child, Visit);
    }
}

bool IsRecordNode(const TGroupDataTreeNodeKx* Node) {
    return Node->NodeType() == dntDataSetRecordKx;
}

// The footers in use: the model's for the root, each active level's for its groups.
template <typename TVisit> void ForEachUsedItem(TGridDataGroupsKx* Groups, const TVisit& Visit) {
    auto VisitFooters = [&](TGridDataGroupFootersKx* Footers) {
        for (int F = 0; F < Footers->Count(); ++F) {
            TGridDataGroupFooterColumnItemsKx* Items = Footers->GetFooter(F)->ColumnItems();
            for (int J = 0; J < Items->Count(); ++J) {
                Visit(Items->GetItem(J));
            }
        }
    };
    VisitFooters(Groups->Footers());
    // Inactive levels have no groups in the tree, so their footers need no slots and cannot force
    // the generic path.
    for (int L = 0; L < Groups->ActiveGroupLevelsCount(); ++L) {
        VisitFooters(Groups->GetActiveGroupLevels(L)->UsedFooters());
    }
}

// A linear search that returns the column's position or -1. The position is also the index into
// the slot fields, the extremes flags and a group's column totals.
int SlotOf(const std::vector<TPersistent*>& Columns, const TPersistent* Column) {
    const auto It = std::find(Columns.begin(), Columns.end(), Column);
    return It == Columns.end() ? -1 : static_cast<int>(It - Columns.begin());
}

bool Less(const Variant& A, const Variant& B) {
    return A < B;
}

// Adds a row's value with Sign 1 or takes it out with Sign -1. Empty and Null values leave the
// totals alone, so NonNull counts actual values.
void AddValue(TColumnTotalsKx& C, const Variant& V, int Sign, bool Extremes) {
    if (V.IsNull() || V.IsEmpty()) {
        return;
    }
    const TVarType Type = V.VarType();
    if (VarTypeIsInteger(Type)) {
        AddWholeToTotals(C, V.AsInt64(), Sign);
    } else if (Type == varDouble || Type == varSingle) {
        AddFloatToTotals(C, V.AsDouble(), Sign);
    } else {
        C.NonNull += Sign;
        // The value is counted, and may serve for Min and Max, but has no place in the exact sum.
        // SumsKept looks at Others to send sums and averages over such values to the generic path.
        C.Others += Sign;
    }
    if (!Extremes) {
        return;
    }
    if (Sign > 0) {
        // While the minimum is stale its true value is unknown, so a new value must not be taken
        // for it; the later walk over the rows sees this row as well.
        if (!C.MinStale && (C.Min.IsEmpty() || Less(V, C.Min))) {
            C.Min = V;
        }
        if (!C.MaxStale && (C.Max.IsEmpty() || Less(C.Max, V))) {
            C.Max = V;
        }
        return;
    }
    // The row held the extreme (or one equal to it): only a look at the group's rows tells the next.
    C.MinStale = C.MinStale || C.Min.IsEmpty() || !Less(C.Min, V);
    // Equality counts as a hit. Taking 7 out of 3, 7, 9 leaves both extremes valid, taking out 9
    // marks the maximum stale, and with two 9s it is marked too although the walk then finds 9
    // again.
    C.MaxStale = C.MaxStale || C.Max.IsEmpty() || !Less(V, C.Max);
}

// A sum of whole numbers is the whole number while it fits 64 bits; a sum with floats is rounded
// to Currency's units, as the grid's own footer totals. Past those ranges the float it is, and
// Null while a value no exact total holds takes part (shown empty, as in the grid's footer).
Variant SumOf(const TColumnTotalsKx& C) {
    const TExactTotalKx& Sum = C.Sum;
    if (Sum.Outside != 0) {
        return Null();
    }
    if (C.Floats == 0) {
        // The total is kept in units of 1/CurrencyOne, and without floats it is a multiple of
        // CurrencyOne, so this division loses nothing.
        const TExactSum Whole = Sum.Sum / exacttotal::CurrencyOne;
        // The result takes the narrowest type that holds it: 2147483647 comes back as a 32-bit
        // integer and 2147483648 as a 64-bit one. Larger sums than that fall through to the float
        // below.
        if (Whole >= INT32_MIN && Whole <= INT32_MAX) {
            return Variant(static_cast<int>(Whole));
        }
        if (exacttotal::FitsInt64(Whole)) {
            return Variant(static_cast<Int64>(Whole));
        }
    }
    return Variant(Sum.AsDouble());
}

} // namespace

// Decides whether footers can be computed from typed totals, and lays out one slot per aggregated
// column. A false result sends the callers to RecalculateFootersGeneric.
bool TGridGroupDataTreeKx::PrepareFooterSlots() {
    IGridDataGroupsOwnerKx* Grid = GridIntf();
    // Cleared before the first test, so a refusal leaves no slots and ReadRowValues then drops the
    // row values instead of reading by an old layout.
    FSlotColumns.clear();
    FSlotFields.clear();
    FSlotExtremes.clear();
    // An aggregate event has to see each row, which the totals cannot offer. The finalizing event
    // is no obstacle, as FinalizeFooterNodes still goes through the items.
    if (!Grid || Grid->DataGroupFooterAggregateEventAssigned() || !MemTable()) {
        return false;
    }
    bool Plain = true;
    ForEachUsedItem(FGridDataGroups, [&](TGridDataGroupFooterColumnItemKx* Item) {
        // The class must match exactly: a derived item may aggregate in its own way, and the
        // totals would bypass it.
        Plain = Plain && &Item->ClassType() == &TGridDataGroupFooterColumnItemKx::StaticClass();
        // Items over the same column share a slot, so Sum, Avg and Max of one column read its
        // field once per row.
        if (IsAggregate(Item->ValueType()) && SlotOf(FSlotColumns, Item->Column()) < 0) {
            FSlotColumns.push_back(Item->Column());
        }
    });
    if (!Plain) {
        FSlotColumns.clear();
        return false;
    }
    for (TPersistent* Column : FSlotColumns) {
        // A slot without a column or field keeps its position with a null field, and its rows are
        // stored as Null.
        FSlotFields.push_back(Column ? Grid->ColumnField(Column) : nullptr);
    }
    // Fields whose value is the stored one as it is are read in place, with no conversion.
    FSlotPeekTypes.assign(FSlotFields.size(), varEmpty);
    for (size_t S = 0; S < FSlotFields.size(); ++S) {
        const TField* Field = FSlotFields[S];
        const TClassRef* Class = Field ? &Field->ClassType() : nullptr;
        // The exact class is compared, so a class derived from one of these keeps varEmpty and is
        // read through its Value, which it may compute differently.
        if (Class == &TIntegerField::StaticClass()) {
            FSlotPeekTypes[S] = varInteger;
        } else if (Class == &TLargeintField::StaticClass()) {
            FSlotPeekTypes[S] = varInt64;
        } else if (Class == &TFloatField::StaticClass()) {
            FSlotPeekTypes[S] = varDouble;
        }
    }
    // Minimum and maximum cost a comparison per row: kept only for the columns that show them.
    FSlotExtremes.assign(FSlotColumns.size(), 0);
    ForEachUsedItem(FGridDataGroups, [&](TGridDataGroupFooterColumnItemKx* Item) {
        const int S = SlotOf(FSlotColumns, Item->Column());
        // One Min or Max item on a column is enough to keep extremes for the whole slot, at all
        // levels.
        if (S >= 0 && (Item->ValueType() == gfvMaxKx || Item->ValueType() == gfvMinKx)) {
            FSlotExtremes[static_cast<size_t>(S)] = 1;
        }
    });
    return true;
}

// ---- the rows' footer values

void TGroupRowValuesKx::Reset(std::size_t Slots) {
    FSlots.clear();
    FSlots.resize(Slots);
    FKinds.clear();
    FRows = 0;
    FFreeRows.clear();
    FBoxed.clear();
    FFreeBoxed.clear();
}

void TGroupRowValuesKx::Reserve(std::size_t Rows) {
    FKinds.reserve(Rows * FSlots.size());
    for (TSlotNumbers& Numbers : FSlots) {
        Numbers.Narrow.reserve(Rows);
    }
}

// Returns a row whose kinds are all Empty. Freed rows are reused last in, first out; their old
// numbers may still be there but are not read while the kind is Empty.
unsigned TGroupRowValuesKx::NewRow() {
    if (!FFreeRows.empty()) {
        const unsigned Row = FFreeRows.back();
        FFreeRows.pop_back();
        return Row;
    }
    const auto Row = static_cast<unsigned>(FRows++);
    // Every slot grows by one number, in whichever width it currently uses, so a row number is a
    // valid index in all slots.
    for (TSlotNumbers& Numbers : FSlots) {
        if (Numbers.IsWide) {
            Numbers.Wide.push_back(0);
        } else {
            Numbers.Narrow.push_back(0);
        }
    }
    FKinds.resize(FKinds.size() + FSlots.size(), Kind::Empty);
    return Row;
}

void TGroupRowValuesKx::FreeRow(unsigned Row) {
    for (std::size_t S = 0; S < FSlots.size(); ++S) {
        // Going through SetKind also gives back the boxes that the row held, which keeps them from
        // piling up in FBoxed.
        SetKind(Row, S, Kind::Empty);
    }
    FFreeRows.push_back(Row);
}

std::uint64_t TGroupRowValuesKx::Bits(unsigned Row, std::size_t Slot) const {
    const TSlotNumbers& Numbers = FSlots[Slot];
    // A narrow number is sign-extended before it becomes unsigned, so a stored -2 reads back as
    // the 64-bit pattern of -2 and not as 4294967294.
    return Numbers.IsWide ? Numbers.Wide[Row]
                          : static_cast<std::uint64_t>(static_cast<std::int64_t>(Numbers.Narrow[Row]));
}

// Fits tells whether Value, taken as signed, can be held in 32 bits. The first number that does
// not fit moves the whole slot to 64 bits, where it stays until Reset.
void TGroupRowValuesKx::SetBits(unsigned Row, std::size_t Slot, std::uint64_t Value, bool Fits) {
    TSlotNumbers& Numbers = FSlots[Slot];
    if (!Numbers.IsWide && Fits) {
        Numbers.Narrow[Row] = static_cast<std::int32_t>(static_cast<std::int64_t>(Value));
        return;
    }
    if (!Numbers.IsWide) {
        // Every number the slot took so far reads back the same from its 64 bits.
        Numbers.Wide.reserve(Numbers.Narrow.capacity());
        for (const std::int32_t Narrow : Numbers.Narrow) {
            Numbers.Wide.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(Narrow)));
        }
        Numbers.Narrow = {};
        Numbers.IsWide = true;
    }
    Numbers.Wide[Row] = Value;
}

// A boxed value leaves its place in the box list for the next one.
void TGroupRowValuesKx::SetKind(unsigned Row, std::size_t Slot, Kind K) {
    Kind& Current = FKinds[KindAt(Row, Slot)];
    // The box number still sits in the slot's bits at this point. Setters must therefore call
    // SetKind before SetBits; the other way round, the new number would be freed as if it were a
    // box.
    if (Current == Kind::Boxed) {
        const std::uint64_t Box = Bits(Row, Slot);
        FBoxed[Box].Clear();
        FFreeBoxed.push_back(Box);
    }
    Current = K;
}

void TGroupRowValuesKx::SetInteger(unsigned Row, std::size_t Slot, std::int64_t Value, bool Wide) {
    // Wide sets the type that Get gives back, not the storage. A 64-bit field holding 5 still
    // takes a narrow place and comes back as Int64.
    SetKind(Row, Slot, Wide ? Kind::Int64 : Kind::Integer);
    SetBits(Row, Slot, static_cast<std::uint64_t>(Value), Value >= INT32_MIN && Value <= INT32_MAX);
}

void TGroupRowValuesKx::SetDouble(unsigned Row, std::size_t Slot, double Value) {
    SetKind(Row, Slot, Kind::Double);
    std::uint64_t Bits;
    std::memcpy(&Bits, &Value, sizeof Value);
    // The raw pattern of a double is not a small integer, so it is passed as not fitting and makes
    // the slot wide.
    SetBits(Row, Slot, Bits, false);
}

void TGroupRowValuesKx::Set(unsigned Row, std::size_t Slot, const Variant& Value) {
    const TVarType Type = Value.VarType();
    if (Type == varEmpty || Type == varNull) {
        SetKind(Row, Slot, Type == varEmpty ? Kind::Empty : Kind::Null);
    } else if (Type == varInteger || Type == varInt64) {
        SetInteger(Row, Slot, Value.AsInt64(), Type == varInt64);
    } else if (Type == varDouble) {
        SetDouble(Row, Slot, Value.AsDouble());
    } else {
        // Releases the old box first. When the slot already held a boxed value, that box is now
        // last in the free list and is the one taken again below.
        SetKind(Row, Slot, Kind::Boxed);
        std::uint64_t Box = FBoxed.size();
        if (FFreeBoxed.empty()) {
            FBoxed.push_back(Value);
        } else {
            Box = FFreeBoxed.back();
            FFreeBoxed.pop_back();
            FBoxed[Box] = Value;
        }
        // What the slot stores is the position in FBoxed, so even a column of texts can stay
        // narrow.
        SetBits(Row, Slot, Box, Box <= INT32_MAX);
    }
}

// Adds or takes out a value without building a Variant. False means that the value is boxed and
// nothing was added, so the caller must go through Get and AddValue; Empty and Null report true
// because they add nothing.
bool TGroupRowValuesKx::AddToTotals(unsigned Row, std::size_t Slot, TColumnTotalsKx& C, int Sign) const {
    switch (FKinds[KindAt(Row, Slot)]) {
    case Kind::Empty:
    case Kind::Null:
        return true;
    case Kind::Integer:
    case Kind::Int64:
        AddWholeToTotals(C, static_cast<std::int64_t>(Bits(Row, Slot)), Sign);
        return true;
    case Kind::Double: {
        const std::uint64_t Number = Bits(Row, Slot);
        double Value;
        std::memcpy(&Value, &Number, sizeof Value);
        AddFloatToTotals(C, Value, Sign);
        return true;
    }
    case Kind::Boxed:
        break;
    }
    return false;
}

// Gives the value back in the type it was stored with, so comparisons for Min and Max work on the
// same types as the field delivered.
Variant TGroupRowValuesKx::Get(unsigned Row, std::size_t Slot) const {
    switch (FKinds[KindAt(Row, Slot)]) {
    case Kind::Empty:
        return Variant();
    case Kind::Null:
        return Null();
    case Kind::Integer:
        return Variant(static_cast<int>(static_cast<std::int64_t>(Bits(Row, Slot))));
    case Kind::Int64:
        return Variant(static_cast<long long>(Bits(Row, Slot)));
    case Kind::Double: {
        const std::uint64_t Number = Bits(Row, Slot);
        double Value;
        std::memcpy(&Value, &Number, sizeof Value);
        return Variant(Value);
    }
    case Kind::Boxed:
        break;
    }
    return FBoxed[Bits(Row, Slot)];
}

void TGridGroupDataTreeKx::ClearRowValues(TGroupDataTreeNodeKx* RecNode) {
    // Clearing the number after freeing matters: the row may go to another record next, and a
    // second clearing would free it again.
    if (RecNode->ValueRow() != TGroupRowValuesKx::NoRow) {
        FValues->FreeRow(RecNode->FValueRow);
        RecNode->FValueRow = TGroupRowValuesKx::NoRow;
    }
}

// Stores the slot columns of the row open for instant reading with its record node. A record keeps
// its row of values when read again, so a changed record overwrites its old numbers.
void TGridGroupDataTreeKx::ReadRowValues(TGroupDataTreeNodeKx* RecNode) {
    if (FSlotFields.empty()) {
        ClearRowValues(RecNode);
        return;
    }
    // A different slot count means that the store was laid out for other columns. Rows need not be
    // freed one by one, since Reset drops them all together.
    if (FValues->Slots() != FSlotFields.size()) {
        // Rows of another set of columns: every record reads its values again.
        for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
            Node->ForgetValueRow();
        }
        FValues->Reset(FSlotFields.size());
    }
    if (RecNode->ValueRow() == TGroupRowValuesKx::NoRow) {
        RecNode->DropPart();
        RecNode->FValueRow = FValues->NewRow();
    }
    ReadRowValuesInto(RecNode->FValueRow);
}

// The row open for instant reading into row Row of the values.
void TGridGroupDataTreeKx::ReadRowValuesInto(unsigned Row) {
    TGroupRowValuesKx& Values = *FValues;
    for (size_t S = 0; S < FSlotFields.size(); ++S) {
        TField* Field = FSlotFields[S];
        TFieldDataPeek Peek;
        const TVarType Type = FSlotPeekTypes[S];
        // A type other than varEmpty implies a field, so Field is dereferenced without a further
        // test. If the data set cannot be peeked, or delivers another type than expected, the
        // value comes from Field->Value() below.
        if (Type != varEmpty && Field->DataSet() && Field->DataSet()->PeekFieldData(Field, Peek)) {
            if (Peek.VarType == varNull) {
                Values.SetNull(Row, S);
                continue;
            }
            if (Peek.VarType == Type) {
                if (Type == varInteger) {
                    Values.SetInteger(Row, S, static_cast<int>(static_cast<std::int64_t>(Peek.Bits)), false);
                } else if (Type == varInt64) {
                    Values.SetInteger(Row, S, static_cast<std::int64_t>(Peek.Bits), true);
                } else {
                    double Number;
                    std::memcpy(&Number, &Peek.Bits, sizeof Number);
                    Values.SetDouble(Row, S, Number);
                }
                continue;
            }
        }
        Values.Set(Row, S, Field ? Field->Value() : Null());
    }
}

// Adds (Sign 1) or removes (Sign -1) a record's stored values in the totals of each ancestor up to
// the root. For a removal the node must still hold the values that were added, or the totals
// drift; re-reading the row comes afterwards.
void TGridGroupDataTreeKx::AddRowToPath(TGroupDataTreeNodeKx* RecNode, int Sign) {
    for (TGroupDataTreeNodeKx* Up = RecNode->Parent(); Up; Up = Up->Parent()) {
        if (!Up->Part().Stats) {
            Up->Part().Stats = std::make_unique<TGroupFooterStatsKx>();
        }
        TGroupFooterStatsKx& Stats = *Up->Part().Stats;
        // Totals just created, or made for another number of slots, are brought to the current
        // layout before they are indexed by slot.
        if (Stats.Columns.size() != FSlotColumns.size()) {
            Stats.Columns.resize(FSlotColumns.size());
        }
        Stats.Rows += Sign;
        AddRowValues(Stats, RecNode, Sign);
    }
}

void TGridGroupDataTreeKx::AddRowValues(TGroupFooterStatsKx& Stats, const TGroupDataTreeNodeKx* RecNode, int Sign) {
    AddValueRow(Stats, RecNode->ValueRow(), Sign);
}

void TGridGroupDataTreeKx::AddValueRow(TGroupFooterStatsKx& Stats, unsigned Row, int Sign) {
    // A record without stored values, or a store with another number of slots, contributes nothing
    // here.
    if (Row == TGroupRowValuesKx::NoRow || FValues->Slots() != Stats.Columns.size()) {
        return;
    }
    for (size_t S = 0; S < Stats.Columns.size(); ++S) {
        const bool Extremes = FSlotExtremes[S] != 0;
        // Slots with extremes need a Variant to compare, so they skip the shortcut and go through
        // AddValue, as boxed values do. The order of the test keeps a value from being added
        // twice.
        if (Extremes || !FValues->AddToTotals(Row, S, Stats.Columns[S], Sign)) {
            AddValue(Stats.Columns[S], FValues->Get(Row, S), Sign, Extremes);
        }
    }
}

namespace {

void MergeTotals(TColumnTotalsKx& Into, const TColumnTotalsKx& From, bool Extremes) {
    Into.NonNull += From.NonNull;
    Into.Sum.Merge(From.Sum);
    Into.Floats += From.Floats;
    Into.Others += From.Others;
    if (!Extremes) {
        return;
    }
    // An Empty minimum means that the group had no value in this column, so it must not take part
    // in the comparison.
    if (!From.Min.IsEmpty() && (Into.Min.IsEmpty() || Less(From.Min, Into.Min))) {
        Into.Min = From.Min;
    }
    if (!From.Max.IsEmpty() && (Into.Max.IsEmpty() || Less(Into.Max, From.Max))) {
        Into.Max = From.Max;
    }
}

} // namespace

void TGridGroupDataTreeKx::MergeGroupTotals(TGroupFooterStatsKx& Into, const TGroupFooterStatsKx& From) const {
    Into.Rows += From.Rows;
    for (size_t S = 0; S < Into.Columns.size() && S < From.Columns.size(); ++S) {
        MergeTotals(Into.Columns[S], From.Columns[S], FSlotExtremes[S] != 0);
    }
}

// Each row counts in its own group only; a group's totals then go into its parent's, deepest first.
void TGridGroupDataTreeKx::AddGroupTotals(TGroupDataTreeNodeKx* Group) {
    // True for a group directly above records, and for one with no children.
    const bool HoldsRecords = Group->Count() == 0 || IsRecordNode(Group->GetDataItem(0));
    // Totals already gathered for the lowest groups are taken over as they stand. The root is
    // excluded, so it is always computed afresh.
    if (FDeepestTotalsBuilt && Group != Root() && HoldsRecords && Group->Part().Stats) {
        return;
    }
    Group->Part().Stats = std::make_unique<TGroupFooterStatsKx>();
    TGroupFooterStatsKx& Stats = *Group->Part().Stats;
    Stats.Columns.resize(FSlotColumns.size());
    for (int I = 0; I < Group->Count(); ++I) {
        TGroupDataTreeNodeKx* Child = Group->GetDataItem(I);
        if (Child->NodeType() == dntDataGroupKx) {
            AddGroupTotals(Child);
            // The recursion leaves the child with totals on both of its ways out, so the pointer
            // is set. With rows 10 and 20 in one group and 5 in another, the root merges 30 and 5
            // into 35 without visiting the three rows again.
            MergeGroupTotals(Stats, *Child->Part().Stats);
            continue;
        }
        if (!IsRecordNode(Child)) {
            continue;
        }
        ++Stats.Rows;
        AddRowValues(Stats, Child, 1);
    }
}

bool TGridGroupDataTreeKx::ComputeFooterStats() {
    AddGroupTotals(Root());
    // The gathered totals count for a single pass; later passes rebuild them from the stored rows.
    FDeepestTotalsBuilt = false;
    // The constant result lets the call stand in the && chains of the callers, between preparing
    // the slots and checking the sums.
    return true;
}

// The footer values of one group (or the root) from its totals, through the items' finalizing.
void TGridGroupDataTreeKx::FinalizeFooterNodes(TGroupDataTreeNodeKx* Group) {
    // A group that no row has reached gets empty totals with the full number of columns, so the
    // slot indexes below stay in range.
    if (!Group->Part().Stats) {
        Group->Part().Stats = std::make_unique<TGroupFooterStatsKx>();
        Group->Part().Stats->Columns.resize(FSlotColumns.size());
    }
    TGroupFooterStatsKx& Stats = *Group->Part().Stats;
    for (int F = 0; F < Group->FooterItemCount(); ++F) {
        TGroupDataTreeNodeKx* FooterNode = Group->GetFooterItem(F);
        // The footer was freed and its node not yet replaced, so there are no column items to
        // fill.
        if (!FooterNode->DataGroupFooter()) {
            continue;
        }
        TGridDataGroupFooterColumnItemsKx* Items = FooterNode->DataGroupFooter()->ColumnItems();
        FooterNode->Part().FooterValue.assign(static_cast<size_t>(Items->Count()), Variant());
        for (int J = 0; J < Items->Count(); ++J) {
            TGridDataGroupFooterColumnItemKx* Item = Items->GetItem(J);
            Variant& Value = FooterNode->Part().FooterValue[static_cast<size_t>(J)];
            const int S = IsAggregate(Item->ValueType()) ? SlotOf(FSlotColumns, Item->Column()) : -1;
            // C is null for the types without a slot. The cases below that use it are the
            // aggregate types, whose columns were given slots in PrepareFooterSlots.
            TColumnTotalsKx* C = S >= 0 ? &Stats.Columns[static_cast<size_t>(S)] : nullptr;
            // Without rows the value stays Empty, just as the row by row way would leave it, and
            // finalizing then turns a count into 0.
            if (Stats.Rows > 0) {
                switch (Item->ValueType()) {
                case gfvNonKx:
                    // Repeats what AggregateValue yields for this type: Null after the first row,
                    // an empty string from the second on.
                    Value = Stats.Rows == 1 ? Null() : Variant(String());
                    break;
                case gfvSumKx:
                    Value = C->NonNull == 0 ? Null() : SumOf(*C);
                    break;
                case gfvAvgKx: {
                    // No average while the sum is unknown: the pair finalizes to Null.
                    const Variant Sum = C->NonNull == 0 ? Null() : SumOf(*C);
                    // Builds the same sum and count pair as the row by row way, so FinalizeValue
                    // can divide it and an event handler finds the same shape.
                    Value = VarArrayOf({Sum, Variant(Sum.IsNull() ? 0 : static_cast<int>(C->NonNull))});
                    break;
                }
                case gfvCountKx:
                    Value = Variant(static_cast<int>(C->NonNull));
                    break;
                case gfvMaxKx:
                case gfvMinKx: {
                    if (C->NonNull == 0) {
                        Value = Null();
                        break;
                    }
                    const bool Max = Item->ValueType() == gfvMaxKx;
                    // The walk over the rows is put off until a stale extreme is really shown, so
                    // removing many rows costs one walk per group and column and not one per row.
                    if (Max ? C->MaxStale : C->MinStale) {
                        // The row that held the extreme went: the group's rows give the next one.
                        Variant Found;
                        // Visits the nodes below Group in tree order and stops at the first one
                        // whose level is not deeper than Group's. After 9 left a group of 3, 7, 9,
                        // the walk finds 7 and stores it as the maximum again.
                        for (TGroupDataTreeNodeKx* Node = Group == Root() ? GetFirst() : GetNext(Group);
                             Node && Node->Level() > Group->Level(); Node = GetNext(Node)) {
                            if (!IsRecordNode(Node) || Node->ValueRow() == TGroupRowValuesKx::NoRow) {
                                continue;
                            }
                            const Variant V = FValues->Get(Node->ValueRow(), static_cast<size_t>(S));
                            if (!V.IsNull() && !V.IsEmpty() &&
                                (Found.IsEmpty() || (Max ? Less(Found, V) : Less(V, Found)))) {
                                Found = V;
                            }
                        }
                        (Max ? C->Max : C->Min) = Found;
                        (Max ? C->MaxStale : C->MinStale) = false;
                    }
                    Value = Max ? C->Max : C->Min;
                    break;
                }
                case gfvStaticTextKx:
                    Value = Variant(Item->Text());
                    break;
                case gfvCustomKx:
                    Value = Variant(u"Custom");
                    break;
                }
            }
            // Also runs for the gfvNonKx and Empty cases; averages become quotients and the
            // finalizing event gets its say here.
            Item->FinalizeValue(Value);
        }
    }
}

namespace {

// Whether every Sum and Avg in use is over numbers only.
bool SumsKept(TGridDataGroupsKx* Groups, const std::vector<TPersistent*>& Columns, const TGroupFooterStatsKx* Stats) {
    // Without totals no value has been met that a sum could not hold.
    if (!Stats) {
        return true;
    }
    bool Kept = true;
    ForEachUsedItem(Groups, [&](TGridDataGroupFooterColumnItemKx* Item) {
        if (Item->ValueType() != gfvSumKx && Item->ValueType() != gfvAvgKx) {
            return;
        }
        const int S = SlotOf(Columns, Item->Column());
        // Columns without a slot or beyond the totals cannot object. Others above 0 means that
        // some value was left out of the exact sum, so a Sum or Avg item on that column rules out
        // the typed totals.
        Kept = Kept && (S < 0 || S >= static_cast<int>(Stats->Columns.size()) ||
                        Stats->Columns[static_cast<size_t>(S)].Others == 0);
    });
    return Kept;
}

} // namespace

// Refreshes footers after a row was added, removed, changed or moved, once the totals along its
// path are up to date. Just the two chains of ancestors are redone; a null parent stands for a row
// that came or went.
void TGridGroupDataTreeKx::RowFootersChanged(TGroupDataTreeNodeKx* OldParent, TGroupDataTreeNodeKx* NewParent) {
    if (!AnyFootersDefined()) {
        return;
    }
    // The root's totals cover all rows, so checking them alone is enough. On failure everything is
    // recalculated, and the typed flag is dropped first.
    if (!SumsKept(FGridDataGroups, FSlotColumns, Root()->Part().Stats.get())) {
        FFootersTyped = false;
        RecalculateFootersValues();
        return;
    }
    // Ancestors shared by both parents are finalized twice, which is harmless because finalizing
    // starts from the totals and not from the previous footer value.
    for (TGroupDataTreeNodeKx* Start : {OldParent, NewParent}) {
        for (TGroupDataTreeNodeKx* Up = Start; Up; Up = Up->Parent()) {
            // Footer children are put in line with the level before they are filled, as
            // FinalizeFooterNodes writes to whichever footer nodes it finds.
            if (Up != Root() && !FooterChildrenMatch(Up, nullptr, Up->DataGroupLevel())) {
                Up->ResetFooters();
            }
            FinalizeFooterNodes(Up);
            if (Up != Root()) {
                Up->UpdateRowHeight();
            }
            for (int F = 0; F < Up->FooterItemCount(); ++F) {
                Up->GetFooterItem(F)->UpdateRowHeight();
            }
        }
    }
}

namespace {

void ResetMismatchedFooters(TGridGroupDataTreeKx* Tree, TGridDataGroupsKx* Groups) {
    // Nodes whose footers already match keep them; replacing is limited to those that differ.
    if (!FooterChildrenMatch(Tree->Root(), Groups->Footers(), nullptr)) {
        Tree->Root()->ResetFooters();
    }
    ForEachGroupNode(Tree->Root(), [](TGroupDataTreeNodeKx* Group) {
        if (!FooterChildrenMatch(Group, nullptr, Group->DataGroupLevel())) {
            Group->ResetFooters();
        }
    });
}

} // namespace

void TGridGroupDataTreeKx::UpdateGroupRowHeights() {
    auto Update = [](TGroupDataTreeNodeKx* Node) {
        // Items from Count() up to FullItemCount() are the footers, which follow the data
        // children: with 3 children and 2 footers, indexes 3 and 4.
        for (int I = Node->Count(); I < Node->FullItemCount(); ++I) {
            Node->Items(I)->UpdateRowHeight();
        }
    };
    Update(Root());
    ForEachGroupNode(Root(), [&](TGroupDataTreeNodeKx* Group) {
        Group->UpdateRowHeight();
        Update(Group);
    });
}

// Footer values from the rows' values read while building, then heights and the flat list.
void TGridGroupDataTreeKx::RecalculateFootersAfterBuild() {
    if (AnyFootersDefined()) {
        // Comes before any footer value is computed, because both ways index the values through
        // the footers that the nodes point to.
        ResetMismatchedFooters(this, FGridDataGroups);
        // Stops at the first failure: totals are not built without slots, and the sums are checked
        // once the root's totals exist.
        FFootersTyped = PrepareFooterSlots() && ComputeFooterStats() &&
                        SumsKept(FGridDataGroups, FSlotColumns, Root()->Part().Stats.get());
        if (FFootersTyped) {
            FinalizeFooterNodes(Root());
            ForEachGroupNode(Root(), [this](TGroupDataTreeNodeKx* Group) { FinalizeFooterNodes(Group); });
        } else {
            RecalculateFootersGeneric();
        }
    } else {
        FFootersTyped = false;
    }
    // Cleared here too because ComputeFooterStats may not have run, and totals from this build
    // must not pass for ready ones in a later recalculation.
    FDeepestTotalsBuilt = false;
    // Rows took their heights while they were read; groups and footers take theirs now.
    UpdateGroupRowHeights();
    // Comes last, when the footer nodes and the heights are final.
    RebuildFlatVisibleList();
}

void TGridGroupDataTreeKx::RecalculateFootersValues() {
    if (!AnyFootersDefined()) {
        return;
    }
    // Footer children follow the model's footers before anything is indexed by them: a footer
    // added or freed since the last RebuildFooters would otherwise be read past its end.
    ResetMismatchedFooters(this, FGridDataGroups);
    // The loop below opens rows by the view number held in their nodes.
    CatchUpAllViewNumbers();
    FFootersTyped = PrepareFooterSlots();
    // PrepareFooterSlots returns true just when the grid and the memory table exist, so neither is
    // tested again below.
    if (FFootersTyped) {
        // One read of each row gives its values and its height.
        IMemTableKx* Table = MemTable();
        IGridDataGroupsOwnerKx* Grid = GridIntf();
        // Rows in view order, so the table is read in its order; the nodes, made in the tree's
        // order, are fetched a little ahead.
        constexpr size_t Ahead = 16;
        for (const TNodeSequenceKx::TChunk& Chunk : FRecords.Chunks()) {
            for (size_t I = 0; I < Chunk.size(); ++I) {
                if (I + Ahead < Chunk.size()) {
                    // The second argument asks for the node with the intent to write, since the
                    // loop sets its value row and its height. The look ahead stays within the
                    // current chunk.
                    __builtin_prefetch(Chunk[I + Ahead], 1);
                }
                TGroupDataTreeNodeKx* Record = Chunk[I];
                // The sequence may have places without a node, which are passed over.
                if (!Record) {
                    continue;
                }
                Table->InstantReadEnter(Record->DataSetRecordViewNo());
                TScopeExit Leave([&] { Table->InstantReadLeave(); });
                ReadRowValues(Record);
                // The height is worked out while the row is still open for instant reading, as it
                // may depend on the row's contents.
                Record->SetRowHeight(Grid->CalcDataRowHeight());
            }
        }
        // The check has to follow the reading: only the values themselves show whether a column
        // holds something that the exact sum cannot take.
        FFootersTyped = ComputeFooterStats() && SumsKept(FGridDataGroups, FSlotColumns, Root()->Part().Stats.get());
    }
    if (FFootersTyped) {
        FinalizeFooterNodes(Root());
        ForEachGroupNode(Root(), [this](TGroupDataTreeNodeKx* Group) { FinalizeFooterNodes(Group); });
        UpdateGroupRowHeights();
    } else {
        RecalculateFootersGeneric();
        // The generic pass reads rows without setting their heights, so they are updated
        // separately here.
        UpdateAllDataRowHeights();
    }
    RebuildFlatVisibleList();
}

} // namespace kx
