/*
 * Builds one column or row of an axis grid, copies and resets its settings, ties it to a dataset
 * field and decides what kind of cell it shows. Create joins the collection, through which Grid()
 * finds the grid, and then makes the owned parts with virtual factories. A field name is resolved
 * by BindField, or by a later read of Field() when the dataset was not ready; both routes go
 * through BindTo. Changes go out to the collection through NotifyChanged, or through RepaintGrid
 * where redrawing is enough.
 */
#include "axisgrid/AxisBarKx.h"

#include "axisgrid/AxisGridDataLinkKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/DataSetFeaturesKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpecRowKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/List.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldCast.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"

namespace kx {

namespace {

// The published getter receives a const bar while PickList() makes its list on first read, so the
// const is cast away. Reading the property can therefore allocate an empty list.
TStrings* ConstPickList(const TAxisBarKx* B) {
    return const_cast<TAxisBarKx*>(B)->PickList();
}

TStrings* ConstKeyList(const TAxisBarKx* B) {
    return const_cast<TAxisBarKx*>(B)->KeyList();
}

} // namespace

const TClassRef& TAxisBarKx::StaticClass() {
    // Built once, on the first call. A Stored test keeps an inherited setting out of the stream,
    // so a loaded bar goes on following its defaults. The Default values (7 rows, increment 1.0,
    // index -1, visible) must agree with what CreateParts sets, because a value left out of the
    // stream is taken from there on loading.
    static const TClassRef Ref =
        TClassBuilder<TAxisBarKx>(u"TAxisBarKx", &TCollectionItem::StaticClass())
            .EnumProp(u"Alignment", &TAxisBarKx::Alignment, &TAxisBarKx::SetAlignment,
                      {u"taLeftJustify", u"taRightJustify", u"taCenter"})
            .Stored(&TAxisBarKx::IsAlignmentStored)
            .BoolProp(u"Checkboxes", &TAxisBarKx::Checkboxes, &TAxisBarKx::SetCheckboxes)
            .Stored(&TAxisBarKx::IsCheckboxesStored)
            .IntProp(u"Color", &TAxisBarKx::Color, &TAxisBarKx::SetColor)
            .Stored(&TAxisBarKx::IsColorStored)
            .StrProp(u"DisplayFormat", &TAxisBarKx::DisplayFormat, &TAxisBarKx::SetDisplayFormat)
            .IntProp(u"DropDownRows", &TAxisBarKx::DropDownRows, &TAxisBarKx::SetDropDownRows)
            .Default(7)
            .StrProp(u"EditMask", &TAxisBarKx::EditMask, &TAxisBarKx::SetEditMask)
            .BoolProp(u"EndEllipsis", &TAxisBarKx::EndEllipsis, &TAxisBarKx::SetEndEllipsis)
            .Stored(&TAxisBarKx::IsEndEllipsisStored)
            .StrProp(u"FieldName", &TAxisBarKx::FieldName, &TAxisBarKx::SetFieldName)
            .ClassProp<TFont>(
                u"Font", [](const TAxisBarKx* B) { return const_cast<TAxisBarKx*>(B)->Font(); }, &TAxisBarKx::SetFont)
            .Stored(&TAxisBarKx::IsFontStored)
            .FloatProp(u"Increment", &TAxisBarKx::Increment, &TAxisBarKx::SetIncrement)
            .Default(1.0)
            .ClassProp<TStrings>(u"KeyList", &ConstKeyList, &TAxisBarKx::SetKeyList)
            .Stored(&TAxisBarKx::IsKeyListStored)
            .EnumProp(u"Layout", &TAxisBarKx::Layout, &TAxisBarKx::SetLayout, {u"tlTop", u"tlCenter", u"tlBottom"})
            .Stored(&TAxisBarKx::IsLayoutStored)
            .IntProp(u"NotInKeyListIndex", &TAxisBarKx::NotInKeyListIndex, &TAxisBarKx::SetNotInKeyListIndex)
            .Default(-1)
            .ClassProp<TStrings>(u"PickList", &ConstPickList, &TAxisBarKx::SetPickList)
            .Stored(&TAxisBarKx::IsPickListStored)
            .BoolProp(u"ReadOnly", &TAxisBarKx::ReadOnly, &TAxisBarKx::SetReadOnly)
            .Stored(&TAxisBarKx::IsReadOnlyStored)
            .BoolProp(u"ShowImageAndText", &TAxisBarKx::ShowImageAndText, &TAxisBarKx::SetShowImageAndText)
            .Default(false)
            .IntProp(u"Tag", &TAxisBarKx::Tag, &TAxisBarKx::SetTag)
            .Default(0)
            .BoolProp(u"TextEditing", &TAxisBarKx::TextEditing, &TAxisBarKx::SetTextEditing)
            .Stored(&TAxisBarKx::IsTextEditingStored)
            .ClassProp<TAxisBarTitleKx>(u"Title", &TAxisBarKx::Title)
            .BoolProp(u"ToolTips", &TAxisBarKx::ToolTips, &TAxisBarKx::SetToolTips)
            .Stored(&TAxisBarKx::IsToolTipsStored)
            .BoolProp(u"Visible", &TAxisBarKx::Visible, &TAxisBarKx::SetVisible)
            .Default(true)
            .BoolProp(u"WordWrap", &TAxisBarKx::WordWrap, &TAxisBarKx::SetWordWrap)
            .Stored(&TAxisBarKx::IsWordWrapStored)
            .Build();
    return Ref;
}

TAxisBarKx::TAxisBarKx() = default;
TAxisBarKx::~TAxisBarKx() = default;

void TAxisBarKx::Create(TCollection* Collection) {
    // A collection of another kind, or none, gives no grid. The bar is still built, but
    // CheckModifyColCellParams() then answers nullptr.
    auto* Bars = dynamic_cast<TGridAxisBarsKx*>(Collection);
    TCustomDBAxisGridKx* AGrid = Bars != nullptr ? Bars->Grid() : nullptr;
    if (AGrid != nullptr) {
        FCheckModifyColCellParams.reset(AGrid->NewColCellParams());
    }
    // The grid test comes first, so a null Collection is not asked for its update count. With no
    // update open, the whole construction runs as one layout change of the grid; inside an open
    // update the collection is already holding its notices back.
    if (AGrid != nullptr && Collection->UpdateCount() == 0) {
        AGrid->InLayout([&] { CreateParts(Collection); });
    } else {
        CreateParts(Collection);
    }
}

void TAxisBarKx::CreateParts(TCollection* Collection) {
    // Joining the collection has to come first, since Grid(), and with it DefaultFont(), works
    // through it. The parts are still null during this call, so code reached from the collection's
    // notices must cope with that.
    TCollectionItem::Create(Collection);
    FDynProps.reset(New<TDynVarsKx>(static_cast<TPersistent*>(this)));
    FMRUList.reset(New<TMRUListKx>(static_cast<TPersistent*>(this)));
    FMRUList->OnFillAutogenItems = TMRUListFillAutogenItemsEventKx(this, &TAxisBarKx::FillMRUAutogenItems);
    FDropDownRows = 7;
    FButtonStyle = cbsAuto;
    FFont.reset(New<TFont>());
    // Outside a grid DefaultFont() answers FFont itself, which is why the font object is made
    // before this call.
    FFont->Assign(DefaultFont());
    // Hooked after the default was copied in. Hooked earlier, the copy would run FontChanged,
    // which flags cvFont and uses the title that does not exist yet.
    FFont->OnChange = TNotifyEvent(this, &TAxisBarKx::FontChanged);
    FImeMode = imDontCare;
    FTitle.reset(NewTitle());
    FVisible = true;
    FNotInKeyListIndex = -1;
    FIncrement = 1.0;
    FStored = true;
    // The factories are virtual and run from Create rather than from the constructor, so a
    // descendant's override supplies its own class of part.
    FEditButton.reset(NewMainEditButton());
    FEditButton->OnChanged = TNotifyEvent(this, &TAxisBarKx::SubPartChanged);
    FEditButtons.reset(NewEditButtons());
    FEditButtons->OnChanged = TNotifyEvent(this, &TAxisBarKx::SubPartChanged);
    FCellButtons.reset(NewCellButtons());
    FCellButtons->OnChanged = TNotifyEvent(this, &TAxisBarKx::SubPartChanged);
    FDropDownSpecRow.reset(New<TSpecRowKx>(static_cast<TPersistent*>(this)));
    FDropDownSpecRow->OnChanged = TNotifyEvent(this, &TAxisBarKx::DropDownSpecRowChanged);
    FDropDownBox.reset(New<TColumnDropDownBoxKx>(this));
    FShowImageAndText = false;
    FCaseInsensitiveTextSearch = true;
    FLookupParams.reset(NewLookupParams());
}

void TAxisBarKx::Destroy() {
    // The grid's cell editor may still hold this bar's recently-used list and edit buttons (an
    // unbound grid makes its one bar afresh on every layout rebuild, with the editor open).
    if (TCustomDBAxisGridKx* G = Grid()) {
        // This has to happen while the bar is still in its collection: once it has left, Grid()
        // answers nullptr and the editor can no longer be reached.
        if (auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(G->InplaceEditor())) {
            Editor->ReleaseColumnMRUList(FMRUList.get());
            Editor->ReleaseEditButton(FEditButton.get());
            for (int I = 0; FEditButtons != nullptr && I < FEditButtons->Count(); ++I) {
                Editor->ReleaseEditButton(FEditButtons->Items(I));
            }
        }
    }
    // The bar leaves the collection while its parts still exist, so whatever reacts to the removal
    // can still read its title, font and lists.
    SetCollection(nullptr);
    FCheckModifyColCellParams.reset();
    FDynProps.reset();
    FMRUList.reset();
    FDropDownSpecRow.reset();
    FTitle.reset();
    FFont.reset();
    FPickList.reset();
    FKeyList.reset();
    FEditButton.reset();
    FEditButtons.reset();
    FCellButtons.reset();
    FDataList.reset();
    FDropDownBox.reset();
    FLookupParams.reset();
    FSystemPopupMenu.reset();
    TCollectionItem::Destroy();
}

TAxisBarTitleKx* TAxisBarKx::NewTitle() {
    return New<TAxisBarTitleKx>(this);
}

TAxisBarMainEditButtonKx* TAxisBarKx::NewMainEditButton() {
    return New<TAxisBarMainEditButtonKx>(this);
}

TAxisBarEditButtonsKx* TAxisBarKx::NewEditButtons() {
    return New<TAxisBarEditButtonsKx>(static_cast<TPersistent*>(this), TAxisBarVisibleEditButtonKx::StaticClass());
}

TCellButtonsKx* TAxisBarKx::NewCellButtons() {
    return New<TCellButtonsKx>(static_cast<TPersistent*>(this), TCellButtonKx::StaticClass());
}

TDBLookupDataKx* TAxisBarKx::NewLookupParams() {
    return New<TDBLookupDataKx>(this);
}

TCustomDBAxisGridKx* TAxisBarKx::Grid() const {
    TCollection* Owner = Collection();
    if (Owner == nullptr) {
        return nullptr;
    }
    // Asked several times for every cell painted or exported: the class reference answers in a few
    // pointer steps where a dynamic_cast compares type names.
    auto* Bars = Owner->InheritsFrom(TGridAxisBarsKx::StaticClass()) ? static_cast<TGridAxisBarsKx*>(Owner)
                                                                     : dynamic_cast<TGridAxisBarsKx*>(Owner);
    return Bars != nullptr ? Bars->Grid() : nullptr;
}

TAxisBarDefValuesKx* TAxisBarKx::DefValues() const {
    TCustomDBAxisGridKx* G = Grid();
    return G != nullptr ? G->AxisBarDefValues() : nullptr;
}

// The name depends on the position: a bar at index 2 for field CITY is "Column_2_CITY", and moving
// it to index 0 makes it "Column_0_CITY". A name kept across a move no longer finds the bar.
String TAxisBarKx::Name() const {
    return u"Column_" + IntToStr(Index()) + u"_" + FFieldName;
}

String TAxisBarKx::GetDisplayName() const {
    return FFieldName.empty() ? TCollectionItem::GetDisplayName() : FFieldName;
}

void TAxisBarKx::NotifyChanged(bool AllItems) {
    Changed(AllItems);
}

// Tells the grid directly about this bar, without going through the collection's change notice as
// NotifyChanged does.
void TAxisBarKx::NotifyGridBarChanged() {
    if (Grid() != nullptr) {
        Grid()->AxisBarChanged(this);
    }
}

void TAxisBarKx::RepaintGrid() {
    if (Grid() != nullptr) {
        Grid()->Invalidate();
    }
}

// ---- Assign and defaults

void TAxisBarKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TAxisBarKx*>(Source);
    if (Src == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    auto* S = const_cast<TAxisBarKx*>(Src); // effective reads may bind or make lists, as the source's own reads do
    TCollection* Owner = Collection();
    if (Owner != nullptr) {
        Owner->BeginUpdate();
    }
    // Runs on every way out, so an exception from one of the setters below cannot leave the
    // collection locked in its update.
    const TScopeExit EndUpdate([Owner] {
        if (Owner != nullptr) {
            Owner->EndUpdate();
        }
    });
    // All flags are cleared first, so a setting the source merely inherits does not keep an old
    // own value here.
    RestoreDefaults();
    // The name goes before the settings because binding an unstored bar to a field runs
    // RestoreDefaults again, which would wipe whatever had been copied by then.
    SetFieldName(S->FieldName());
    if (S->Flagged(cvColor)) {
        SetColor(S->Color());
    }
    if (S->Flagged(cvFont)) {
        SetFont(S->Font());
    }
    if (S->Flagged(cvImeMode)) {
        SetImeMode(S->ImeMode());
    }
    if (S->Flagged(cvImeName)) {
        SetImeName(S->ImeName());
    }
    if (S->Flagged(cvAlignment)) {
        SetAlignment(S->Alignment());
    }
    if (S->Flagged(cvReadOnly)) {
        SetReadOnly(S->ReadOnly());
    }
    FCaseInsensitiveTextSearch = S->FCaseInsensitiveTextSearch;
    // Tested after the field name was set, since binding updates the lookup state. When the lookup
    // is defined in the data field, this bar's binding is left as it is.
    if (!FLookupParams->LookupInDataField()) {
        FLookupParams->Assign(S->FLookupParams.get());
    }
    // The limit is copied when the source holds it explicitly; this setting has its own stored
    // marker instead of a flag in AssignedValues.
    if (S->FLimitTextToListValuesStored) {
        SetLimitTextToListValues(S->FLimitTextToListValues);
    }
    FTitle->Assign(S->FTitle.get());
    FDropDownRows = S->FDropDownRows;
    SetButtonStyle(S->ButtonStyle());
    SetPickList(S->PickList());
    SetPopupMenu(S->FPopupMenu);
    if (S->Flagged(cvWordWrap)) {
        SetWordWrap(S->WordWrap());
    }
    // No flag test here: the source's effective value is handed to the setter, even if the source
    // takes it from its defaults. The other settings copied without a test behave the same way.
    SetEndEllipsis(S->EndEllipsis());
    SetDropDownWidth(S->FDropDownWidth);
    if (S->Flagged(cvLookupDisplayFields)) {
        SetLookupDisplayFields(S->LookupDisplayFields());
    }
    SetAutoDropDown(S->AutoDropDown());
    SetAlwaysShowEditButton(S->AlwaysShowEditButton());
    SetWordWrap(S->WordWrap());
    SetKeyList(S->KeyList());
    if (S->Flagged(cvCheckboxes)) {
        SetCheckboxes(S->Checkboxes());
    }
    FIncrement = S->FIncrement;
    SetToolTips(S->ToolTips());
    FTag = S->FTag;
    SetVisible(S->FVisible);
    SetImageList(S->FImageList);
    SetNotInKeyListIndex(S->FNotInKeyListIndex);
    SetDblClickNextVal(S->DblClickNextVal());
    SetDropDownSizing(S->DropDownSizing());
    SetDropDownShowTitles(S->DropDownShowTitles());
    OnNotInList = S->OnNotInList;
    OnUpdateData = S->OnUpdateData;
    // Of the main button, the two handlers are copied here and the style by SetButtonStyle above;
    // the further buttons are copied whole.
    FEditButton->SetOnClick(S->FEditButton->OnClick());
    FEditButton->SetOnDown(S->FEditButton->OnDown());
    FEditButtons->Assign(S->FEditButtons.get());
    FDropDownBox->Assign(S->FDropDownBox.get());
    FMRUList->Assign(S->FMRUList.get());
    SetDisplayFormat(S->FDisplayFormat);
    SetEditMask(S->FEditMask);
    SetShowImageAndText(S->FShowImageAndText);
    SetLayout(S->Layout());
}

void TAxisBarKx::RestoreDefaults() {
    // Read before the flags are cleared. Losing an own font is reported for the whole collection,
    // any other reset for this bar alone.
    const bool HadFont = Flagged(cvFont);
    FTitle->RestoreDefaults();
    // Must precede RefreshDefaultFont, which returns at once while cvFont is flagged and would
    // leave the old font in place.
    FAssignedValues.Clear();
    RefreshDefaultFont();
    FPickList.reset();
    SetButtonStyle(cbsAuto);
    NotifyChanged(HadFont);
    FKeyList.reset();
}

void TAxisBarKx::RefreshDefaultFont() {
    if (Flagged(cvFont) || FFont == nullptr) {
        return;
    }
    TFont* Default = DefaultFont();
    // Outside a grid the default is this same font object, so there is nothing to copy.
    if (Default == nullptr || Default == FFont.get()) {
        return;
    }
    // The handler is taken off during the copy. Otherwise FontChanged would flag cvFont, and the
    // bar would stop following the grid's font after its first refresh. The scope exit puts the
    // handler back even if the copy raises.
    TNotifyEvent Saved = FFont->OnChange;
    FFont->OnChange = TNotifyEvent();
    const TScopeExit Restore([&] { FFont->OnChange = Saved; });
    FFont->Assign(Default);
}

// Reached when a property of the font object itself is changed, so code that edits Font() in place
// makes the font the bar's own without calling SetFont.
void TAxisBarKx::FontChanged(TObject* Sender) {
    FAssignedValues.Include(cvFont);
    FTitle->RefreshDefaultFont();
    NotifyChanged(false);
}

void TAxisBarKx::DropDownSpecRowChanged(TObject* Sender) {
    NotifyChanged(false);
}

void TAxisBarKx::FillMRUAutogenItems(TObject* Sender, TStrings* Items) {
    // Field() may bind the bar here. Items is left untouched without a field, with a closed
    // dataset, or when no features object is found.
    TField* F = Field();
    if (F == nullptr || F->DataSet() == nullptr || !F->DataSet()->Active()) {
        return;
    }
    if (TDataSetFeaturesKx* Features = FindDataSetFeatures(F->DataSet())) {
        Features->FillFieldUniqueValues(F, Items);
    }
}

// Looks at the field already held and does not bind. A bar whose name is set but not yet resolved
// answers left alignment until something calls Field().
TAlignment TAxisBarKx::DefaultAlignment() const {
    return FField != nullptr ? FField->Alignment() : taLeftJustify;
}

TColor TAxisBarKx::DefaultColor() const {
    return Grid() != nullptr ? Grid()->Color() : clWindow;
}

TFont* TAxisBarKx::DefaultFont() {
    return Grid() != nullptr ? Grid()->Font() : FFont.get();
}

// Either side is enough: a writable grid with a read-only field gives a read-only bar, and so does
// a read-only grid with a writable field.
bool TAxisBarKx::DefaultReadOnly() const {
    return (Grid() != nullptr && Grid()->ReadOnly()) || (FField != nullptr && FField->ReadOnly());
}

TImeMode TAxisBarKx::DefaultImeMode() const {
    return Grid() != nullptr ? Grid()->ImeMode() : FImeMode;
}

TImeName TAxisBarKx::DefaultImeName() const {
    return Grid() != nullptr ? Grid()->ImeName() : FImeName;
}

TEditButtonDrawBackTimeKx TAxisBarKx::EditButtonDrawBackTime() {
    return DefValues() != nullptr ? DefValues()->EditButtonDrawBackTime() : edbtAlwaysKx;
}

void TAxisBarKx::SetTextArea(const TRect& Value) {
    throw Exception(u" TAxisBarKx.SetTextArea must be realized in the inherited class.");
}

// ---- binding

void TAxisBarKx::BindTo(TField* Value) {
    if (FField == Value) {
        return;
    }
    FField = Value;
    if (Value != nullptr && Grid() != nullptr) {
        Value->FreeNotification(Grid());
    }
}

void TAxisBarKx::SetFieldName(const String& Value) {
    if (FFieldName == Value) {
        return;
    }
    // Stored before binding because BindField searches by this member. If no such field exists, a
    // stored bar keeps the name and Field() can try again later.
    FFieldName = Value;
    BindField();
}

TField* TAxisBarKx::Field() {
    if (FField != nullptr) {
        return FField;
    }
    TCustomDBAxisGridKx* G = Grid();
    TDataSet* DS = G != nullptr ? G->DataLink()->DataSet() : nullptr;
    if (FFieldName.empty() || DS == nullptr) {
        return nullptr;
    }
    // With default fields, the field objects exist only while the dataset is open, so a search
    // would be pointless. Persistent fields exist in a closed dataset too and are bound even then.
    if (!DS->Active() && DS->DefaultFields()) {
        return nullptr;
    }
    TField* Found = DS->FindField(FFieldName);
    if (Found != nullptr) {
        // BindTo is used instead of SetField because this is a read: it must not send a change
        // notice or reset an unstored bar's settings. The name then takes the field's own
        // spelling.
        BindTo(Found);
        FFieldName = Found->FieldName();
        FLookupParams->UpdateLookupState();
    }
    return FField;
}

void TAxisBarKx::SetField(TField* Value) {
    if (FField == Value) {
        return;
    }
    BindTo(Value);
    if (Value != nullptr) {
        FFieldName = Value->FieldName();
        FLookupParams->UpdateLookupState();
    } else if (FFieldName.empty()) {
        FLookupParams->UpdateLookupState();
    }
    // An unstored bar stands for its field alone: a new field starts from default settings, and
    // without a field the name goes as well.
    if (!FStored) {
        if (Value == nullptr) {
            FFieldName.clear();
        }
        RestoreDefaults();
    }
    NotifyChanged(false);
}

void TAxisBarKx::BindField() {
    TCustomDBAxisGridKx* G = Grid();
    TField* Found = nullptr;
    // While the grid is loading, the search is skipped and the bar is set to no field. A stored
    // bar's name survives, so the field is found on a later read.
    if (G != nullptr && G->DataLink()->DataSet() != nullptr && !G->ComponentState().Contains(csLoading) &&
        !FFieldName.empty()) {
        Found = G->DataLink()->DataSet()->FindField(FFieldName);
    }
    SetField(Found);
}

void TAxisBarKx::SetIndex(int Value) {
    auto* Bars = dynamic_cast<TGridAxisBarsKx*>(Collection());
    TCustomDBAxisGridKx* G = Grid();
    // The current cell keeps its place while the columns move, and the editor there would show
    // another column's field: a typed text goes to its field first, written or refused once.
    const int Cur = Index();
    // True for a real move to another valid position. For the same index or one out of range, no
    // typed text is written and no move is announced.
    const bool Moves = Bars != nullptr && Cur >= 0 && Cur != Value && Value >= 0 && Value < Bars->Count();
    TAxisGridDataLinkKx* Link = G != nullptr ? G->DataLink() : nullptr;
    if (Link != nullptr && Moves) {
        // Done before anything is changed, so if the write raises, the bar order and the field
        // order are still as they were.
        Link->WriteTypedTextBeforeLayout();
    }
    // The setter returns the previous mark, and the scope exit puts that back rather than false,
    // so a move inside another marked layout change does not end the outer mark.
    const bool Was = Link != nullptr && Link->SetTypedTextWrittenForLayout(true);
    const TScopeExit Restore([Link, Was] {
        if (Link != nullptr) {
            Link->SetTypedTextWrittenForLayout(Was);
        }
    });
    if (Bars != nullptr && G != nullptr && Bars->FollowsDataSetFields() && G->DataLink()->Active()) {
        // The dataset's field order follows the bar order.
        TField* Target = G->DataLink()->GetFields(Value);
        if (Target != nullptr && Field() != nullptr) {
            Field()->SetIndex(Target->Index());
        }
    }
    if (Moves) {
        // Sent before the collection moves the bar, so a handler that reads Index() still gets the
        // old position.
        Bars->BarsListChanged(this, 2);
    }
    TCollectionItem::SetIndex(Value);
}

// ---- lists and plain settings

int TAxisBarKx::FPickListCount() const {
    return FPickList != nullptr ? FPickList->Count() : 0;
}

int TAxisBarKx::FKeyListCount() const {
    return FKeyList != nullptr ? FKeyList->Count() : 0;
}

TStrings* TAxisBarKx::PickList() {
    if (FPickList == nullptr) {
        FPickList.reset(New<TStringList>());
    }
    return FPickList.get();
}

// nullptr drops the list and returns to the unmade state; any other value is copied, so the caller
// keeps its own list.
void TAxisBarKx::SetPickList(TStrings* Value) {
    if (Value == nullptr) {
        FPickList.reset();
        return;
    }
    PickList()->Assign(Value);
}

TStrings* TAxisBarKx::KeyList() {
    if (FKeyList == nullptr) {
        FKeyList.reset(New<TStringList>());
        // Keys that differ in case alone, such as "a" and "A", stay distinct in the list's own
        // searches.
        FKeyList->SetCaseSensitive(true);
    }
    return FKeyList.get();
}

void TAxisBarKx::SetKeyList(TStrings* Value) {
    if (Value == nullptr) {
        FKeyList.reset();
        return;
    }
    KeyList()->Assign(Value);
    RepaintGrid();
}

void TAxisBarKx::SetNotInKeyListIndex(int Value) {
    if (FNotInKeyListIndex != Value) {
        FNotInKeyListIndex = Value;
        RepaintGrid();
    }
}

// The list is not owned; the free notice to the grid allows the reference to be cleared when the
// list goes. There is no test for an unchanged value, so setting the same list again still
// repaints.
void TAxisBarKx::SetImageList(TImageList* Value) {
    FImageList = Value;
    if (Value != nullptr && Grid() != nullptr) {
        Value->FreeNotification(Grid());
    }
    RepaintGrid();
}

void TAxisBarKx::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value) {
        return;
    }
    FPopupMenu = Value;
    if (Value != nullptr && Grid() != nullptr) {
        Value->FreeNotification(Grid());
    }
}

void TAxisBarKx::SetVisible(bool Value) {
    if (FVisible != Value) {
        FVisible = Value;
        // Showing or hiding a bar shifts its neighbours, so the change is reported for the whole
        // collection. The setters below report this bar alone.
        NotifyChanged(true);
    }
}

void TAxisBarKx::SetShowImageAndText(bool Value) {
    if (FShowImageAndText != Value) {
        FShowImageAndText = Value;
        NotifyChanged(false);
    }
}

void TAxisBarKx::SetDropDownWidth(int Value) {
    if (FDropDownWidth != Value) {
        FDropDownWidth = Value;
        NotifyChanged(false);
    }
}

void TAxisBarKx::SetDisplayFormat(const String& Value) {
    if (FDisplayFormat != Value) {
        FDisplayFormat = Value;
        NotifyChanged(false);
    }
}

void TAxisBarKx::SetEditMask(const String& Value) {
    if (FEditMask != Value) {
        FEditMask = Value;
        NotifyChanged(false);
    }
}

// The main edit button holds the style, so this and SetButtonStyle, which RestoreDefaults also
// calls, need CreateParts to have made that button.
TCellButtonStyleKx TAxisBarKx::ButtonStyle() const {
    return FEditButton->AxisBarButtonStyle();
}

void TAxisBarKx::SetButtonStyle(TCellButtonStyleKx Value) {
    FEditButton->SetAxisBarButtonStyle(Value);
}

void TAxisBarKx::SetTitle(const TAxisBarTitleKx* Value) {
    FTitle->Assign(Value);
}

void TAxisBarKx::SetLookupParams(const TDBLookupDataKx* Value) {
    FLookupParams->Assign(Value);
}

void TAxisBarKx::SetDropDownBox(const TColumnDropDownBoxKx* Value) {
    FDropDownBox->Assign(Value);
}

void TAxisBarKx::SetMRUList(const TMRUListKx* Value) {
    FMRUList->Assign(Value);
}

void TAxisBarKx::SetEditButtons(const TAxisBarEditButtonsKx* Value) {
    FEditButtons->Assign(Value);
}

TCustomDBAxisGridKx* TAxisBarKx::DataList() {
    // Without a factory, or when the factory gives nothing, the answer is nullptr and the next
    // call tries again. A grid once made is kept and owned by the bar.
    if (FDataList == nullptr && PopupDataGridFactoryKx()) {
        FDataList.reset(PopupDataGridFactoryKx()());
        if (FDataList != nullptr) {
            FDataList->SetName(u"DropDownBox");
            FDataList->SetAxisBarOwner(FDropDownBox.get());
        }
    }
    return FDataList.get();
}

// ---- the pop-up data grid's events

namespace {

// A null list or one without the interface gives an empty set of event pointers. The two helpers
// below then read an unset event and ignore a write, so a handler assigned while there is no
// pop-up grid is not kept for later.
TPopupDataListEventsKx DataListEventsOf(TCustomDBAxisGridKx* List) {
    auto* Intf = dynamic_cast<IPopupDataListKx*>(List);
    return Intf != nullptr ? Intf->ListEvents() : TPopupDataListEventsKx{};
}

template <typename E> E ReadDataListEvent(E* Event) {
    return Event != nullptr ? *Event : E();
}

template <typename E> void WriteDataListEvent(E* Event, const E& Value) {
    if (Event != nullptr) {
        *Event = Value;
    }
}

} // namespace

// Even this read goes through DataList() and may create the pop-up grid, as do the other event
// accessors below. DataListIfMade() looks without creating.
TCheckTitleKxBtnEvent TAxisBarKx::OnDropDownBoxCheckButton() {
    return ReadDataListEvent(DataListEventsOf(DataList()).CheckButton);
}

void TAxisBarKx::SetOnDropDownBoxCheckButton(const TCheckTitleKxBtnEvent& Value) {
    WriteDataListEvent(DataListEventsOf(DataList()).CheckButton, Value);
}

TDrawColumnKxCellEvent TAxisBarKx::OnDropDownBoxDrawColumnCell() {
    return ReadDataListEvent(DataListEventsOf(DataList()).DrawColumnCell);
}

void TAxisBarKx::SetOnDropDownBoxDrawColumnCell(const TDrawColumnKxCellEvent& Value) {
    WriteDataListEvent(DataListEventsOf(DataList()).DrawColumnCell, Value);
}

TGetCellKxParamsEvent TAxisBarKx::OnDropDownBoxGetCellParams() {
    return ReadDataListEvent(DataListEventsOf(DataList()).GetCellParams);
}

void TAxisBarKx::SetOnDropDownBoxGetCellParams(const TGetCellKxParamsEvent& Value) {
    WriteDataListEvent(DataListEventsOf(DataList()).GetCellParams, Value);
}

TNotifyEvent TAxisBarKx::OnDropDownBoxSortMarkingChanged() {
    return ReadDataListEvent(DataListEventsOf(DataList()).SortMarkingChanged);
}

void TAxisBarKx::SetOnDropDownBoxSortMarkingChanged(const TNotifyEvent& Value) {
    WriteDataListEvent(DataListEventsOf(DataList()).SortMarkingChanged, Value);
}

TTitleKxClickEvent TAxisBarKx::OnDropDownBoxTitleBtnClick() {
    return ReadDataListEvent(DataListEventsOf(DataList()).TitleBtnClick);
}

void TAxisBarKx::SetOnDropDownBoxTitleBtnClick(const TTitleKxClickEvent& Value) {
    WriteDataListEvent(DataListEventsOf(DataList()).TitleBtnClick, Value);
}

// ---- values

TAxisBarKxType TAxisBarKx::GetBarType() {
    if (Checkboxes()) {
        return ctCheckboxes;
    }
    if (FLookupParams->LookupIsSetUp()) {
        return ctLookupField;
    }
    if (FDropDownBox->ListSource() != nullptr) {
        return ctDataList;
    }
    TField* F = Field();
    auto* Blob = FieldAs<TBlobField>(F);
    // A picture field counts as one only in a grid that draws graphics; otherwise the tests below
    // decide, as for any other field.
    if (Blob != nullptr && Blob->IsBlob() && Blob->BlobType() == ftGraphic && Grid() != nullptr &&
        Grid()->DrawGraphicData()) {
        return ctGraphicData;
    }
    // Pick texts without keys are settled before the image list is looked at, so an image list
    // does not change such a bar's type.
    if (FPickListCount() > 0 && FKeyListCount() == 0) {
        return ctPickList;
    }
    if (FImageList != nullptr && !FShowImageAndText) {
        return ctKeyImageList;
    }
    // Both lists are needed. A bar with keys alone and no image list falls through to ctCommon.
    if (FKeyListCount() > 0 && FPickListCount() > 0) {
        return ctKeyPickList;
    }
    return ctCommon;
}

} // namespace kx
