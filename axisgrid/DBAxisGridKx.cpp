/*
 * Builds the database layer of an axis grid: it owns the bars, their defaults, the data link and
 * the extended border, and moves cell text between the in-place editor and the dataset. Bar,
 * border and link objects come from factory methods that Create calls. A key typed into a cell
 * goes through CanEditCurrentCell, which puts the record into edit mode; UpdateData later stores
 * FEditText through the selected bar. FieldDataChanged runs the other way, repainting and
 * reloading the editor. FEditText, FEditChoice and the refusal pair FEditStartRefused and
 * FRefusedRecord are the state these paths share.
 */
#include "axisgrid/DBAxisGridKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBLookupDataKx.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "editors/FieldTextKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/SpecRowKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/List.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WinApi.h"

#include <utility>

namespace kx {

namespace {

// Every line break becomes CR LF, as the editor's text holds it.
String GridCrLfLineBreaks(const String& S) {
    // A CR takes a directly following LF with it, so an existing pair is not doubled:
    // "a\r\nb\nc\r" becomes "a\r\nb\r\nc\r\n".
    String R;
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] == u'\r') {
            R += u"\r\n";
            if (I + 1 < S.size() && S[I + 1] == u'\n') {
                ++I;
            }
        } else if (S[I] == u'\n') {
            R += u"\r\n";
        } else {
            R += S[I];
        }
    }
    return R;
}

// The field types whose text can be edited in the cell when FDrawMemoText is on; FieldDataChanged
// and CanEditCurrentCell must agree on this set.
bool IsMemoType(TFieldType T) {
    return T == ftMemo || T == ftOraClob || T == ftWideMemo;
}

} // namespace

const TClassRef& TCustomDBAxisGridKx::StaticClass() {
    // Built on the first call and then shared; the parent reference gives class checks the chain
    // up to TCustomGridKx.
    static const TClassRef Ref =
        MakeClassRef<TCustomDBAxisGridKx>(u"TCustomDBAxisGridKx", &TCustomGridKx::StaticClass());
    return Ref;
}

TCustomDBAxisGridKx::TCustomDBAxisGridKx() = default;
TCustomDBAxisGridKx::~TCustomDBAxisGridKx() = default;

// The New... calls are the hooks through which a descendant supplies its own classes, so such an
// override runs while later members are still null. The base Create runs first and may already
// call into this class, which is why FlatChanged and Notification test their pointers.
void TCustomDBAxisGridKx::Create(TComponent* AOwner) {
    TCustomGridKx::Create(AOwner);
    FAcquireFocus = true;
    FColumnDefValues.reset(NewAxisBarDefValues());
    FAxisBars.reset(NewAxisBars());
    FAllowedOperations = TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx};
    SetFixedRolRowCount(2);
    SetFixedRolColCount(2);
    FDataLink.reset(NewDataLink());
    SetColor(clWindow);
    SetParentColor(false);
    FUserChange = true;
    FDefaultDrawing = true;
    // The value for a grid that is not flat; FlatChanged switches between 2 and 4.
    FInterlinear = 4;
    FColCellParamsKx.reset(NewColCellParams());
    FDummiFont.reset(New<TFont>());
    FDynProps.reset(New<TDynVarsKx>(static_cast<TPersistent*>(this)));
    FBorder.reset(New<TControlBorderKx>(this));
}

TGridLineColorsKx* TCustomDBAxisGridKx::NewGridLineColors() {
    return New<TDBAxisGridLineParamsKx>(this);
}

// Gives nullptr when a descendant's NewGridLineColors returns a class that is not derived from
// TDBAxisGridLineParamsKx.
TDBAxisGridLineParamsKx* TCustomDBAxisGridKx::GridLineParams() const {
    return dynamic_cast<TDBAxisGridLineParamsKx*>(GridLineColors());
}

void TCustomDBAxisGridKx::SetBorder(const TControlBorderKx* Value) {
    FBorder->Assign(Value);
}

void TCustomDBAxisGridKx::Destroy() {
    // The source is detached while the bars, defaults and border still exist, because reactions to
    // the detachment may reach them.
    if (FDataLink != nullptr) {
        SetDataSource(nullptr);
    }
    FIntMemTable = nullptr;
    FColCellParamsKx.reset();
    FHintFont.reset();
    FPlaceBoxList.reset();
    FLinkTestColCellParams.reset();
    FAxisBars.reset();
    FColumnDefValues.reset();
    // Emptied right after the bars are freed, so the list does not keep pointers to dead bars
    // during the rest of the teardown.
    FVisibleAxisBars.Clear();
    FDataLink.reset();
    FDynProps.reset();
    FBorder.reset();
    TCustomGridKx::Destroy();
    // Released after the base teardown, unlike the other owned objects, so it stays usable while
    // the base class shuts down.
    FDummiFont.reset();
}

TGridAxisBarsKx* TCustomDBAxisGridKx::NewAxisBars() {
    return New<TGridAxisBarsKx>(this, TAxisBarKx::StaticClass());
}

TAxisBarDefValuesKx* TCustomDBAxisGridKx::NewAxisBarDefValues() {
    return New<TAxisBarDefValuesKx>(this);
}

TAxisColCellParamsKx* TCustomDBAxisGridKx::NewColCellParams() {
    return New<TAxisColCellParamsKx>();
}

TAxisGridDataLinkKx* TCustomDBAxisGridKx::NewDataLink() {
    return New<TAxisGridDataLinkKx>(this);
}

void TCustomDBAxisGridKx::SetAxisBars(const TGridAxisBarsKx* Value) {
    FAxisBars->Assign(Value);
}

void TCustomDBAxisGridKx::SetAxisBarDefValues(const TAxisBarDefValuesKx* Value) {
    FColumnDefValues->Assign(Value);
}

// Tolerates a missing link, since Notification can ask for the source during construction or
// teardown.
TDataSource* TCustomDBAxisGridKx::DataSource() const {
    return FDataLink != nullptr ? FDataLink->DataSource() : nullptr;
}

int TCustomDBAxisGridKx::FieldCount() const {
    return FDataLink->FieldCount();
}

void TCustomDBAxisGridKx::SetAllowedOperations(TDBGridKxAllowedOperations Value) {
    if (FAllowedOperations == Value) {
        return;
    }
    FAllowedOperations = Value;
    // The link is not told of the change during destruction, when a new layout would work on
    // objects being torn down.
    if (!Destroying()) {
        FDataLink->LayoutChanged();
    }
}

void TCustomDBAxisGridKx::SetReadOnly(bool Value) {
    if (FReadOnly == Value) {
        return;
    }
    FReadOnly = Value;
    Invalidate();
    // While the form is being read, the flag is set and a repaint requested; the change hooks are
    // held back because other properties may not be loaded yet.
    if (!ComponentState().Contains(csReading)) {
        ReadOnlyChanged();
        HandleDataSetChanged();
    }
}

void TCustomDBAxisGridKx::SetDrawGraphicData(bool Value) {
    if (FDrawGraphicData != Value) {
        FDrawGraphicData = Value;
        LayoutChangedNotify();
    }
}

void TCustomDBAxisGridKx::SetDrawMemoText(bool Value) {
    if (FDrawMemoText != Value) {
        FDrawMemoText = Value;
        LayoutChangedNotify();
    }
}

void TCustomDBAxisGridKx::FlatChanged() {
    TCustomGridKx::FlatChanged();
    // Has to be set before UpdateEditorButtonHeights below, so the heights are worked out after
    // the new spacing is in place.
    FInterlinear = Flat() ? 2 : 4;
    if (HandleAllocated()) {
        UpdateEditorButtonHeights();
    }
    // The extended border follows Flat: a flat grid may draw its own frame.
    if (FBorder != nullptr && HandleAllocated() && FBorder->ExtendedDraw() != FExtendedBorderInForce) {
        RecreateWnd();
    }
}

// ---- data link reactions

void TCustomDBAxisGridKx::DataLinkActiveChanged(bool Active) {
    // The editor is hidden before the layout is redone and shown again after it, so it is never
    // placed by a layout that belongs to the previous data state.
    if (!Active) {
        HideCellEditor();
    }
    LayoutChangedNotify();
    if (Active && EditorAutoShowAllowed() && Options().Contains(goAlwaysShowEditorKx)) {
        ShowCellEditor();
    }
    if (!Loading()) {
        FAxisBars->ActiveChanged();
    }
}

void TCustomDBAxisGridKx::RefreshBarsAfterEdit() {
    if (Destroying() || DataSource() == nullptr || DataSource()->DataSet() == nullptr) {
        return;
    }
    // Acts on the step from dsEdit to dsBrowse, whether the edit was posted or cancelled. Leaving
    // dsInsert does not match. The null field tells the bars that no single field is meant.
    if (DataSource()->DataSet()->State() == dsBrowse && FDataLink->LastDataSetState() == dsEdit) {
        for (int I = 0; I < FAxisBars->Count(); ++I) {
            FAxisBars->GetAxisBar(I)->FieldValueChanged(nullptr);
        }
    }
}

void TCustomDBAxisGridKx::FieldDataChanged(TField* Field) {
    if (!HandleAllocated()) {
        return;
    }
    // A given field repaints the current row where a bar is bound to it; a null field means the
    // whole record may differ, so the entire grid is repainted.
    if (Field != nullptr) {
        for (int I = 0; I < FAxisBars->Count(); ++I) {
            TAxisBarKx* Bar = FAxisBars->GetAxisBar(I);
            Bar->FieldValueChanged(Field);
            if (Bar->BoundField() == Field) {
                InvalidateRect(TGridRect{0, Row(), FullColCount() - 1, Row()});
            }
        }
    } else {
        Invalidate();
    }
    TField* S = SelectedField();
    // From here on the concern is the editor, so a change to a field other than the selected one
    // stops here.
    if (S == nullptr || (Field != nullptr && Field != S)) {
        return;
    }
    String Text;
    TAxisBarKx* Bar = SelectedBar();
    if (FDrawMemoText && IsMemoType(S->DataType())) {
        Text = GridCrLfLineBreaks(S->AsString());
    } else if (Bar != nullptr && (Bar->GetBarType() == ctKeyPickList || Bar->LookupParams()->LookupActive())) {
        // The editor of a lookup shows the looked-up text, not the key.
        Text = Bar->DisplayText();
    } else {
        Text = S->Text();
    }
    // Equal text leaves the editor alone, which keeps the caret and selection when the notice
    // merely echoes what was typed.
    if (Text != FEditText) {
        // A program's write to the field itself replaces what was typed into its cell.
        const bool Was = std::exchange(FDropTypedText, FDropTypedText || Field != nullptr);
        // The earlier value comes back even if resetting the editor throws. A nested call keeps
        // the flag set until the outermost one ends; meanwhile EditorHoldsTypedText answers false
        // and the typed text may be replaced.
        const TScopeExit Restore([this, Was] { FDropTypedText = Was; });
        ResetInplaceEditor();
        if (InplaceEditor() != nullptr) {
            InplaceEditor()->Deselect();
        }
    }
}

// Hands over the last press once: the time is zeroed, so a second call without a new press gets 0
// with the same position.
void TCustomDBAxisGridKx::TakeMouseDownInfo(TPoint& ScreenPos, int& MessageTime) {
    ScreenPos = ClientToScreen(FDownMousePos);
    MessageTime = FDownMouseMessageTime;
    FDownMouseMessageTime = 0;
}

void TCustomDBAxisGridKx::DoEditButtonClick() {
    if (OnEditButtonClick) {
        OnEditButtonClick(this);
    }
}

// ---- queries

bool TCustomDBAxisGridKx::DataSetActive() const {
    return FDataLink != nullptr && FDataLink->Active() && FDataLink->DataSet() != nullptr &&
           FDataLink->DataSet()->Active();
}

// Returns the first match in bar order when several bars show the same field, or nullptr when
// there is none.
TAxisBarKx* TCustomDBAxisGridKx::FindFieldColumn(const String& FieldName) const {
    for (int I = 0; I < FAxisBars->Count(); ++I) {
        if (CompareTextLocale(FAxisBars->GetAxisBar(I)->FieldName(), FieldName) == 0) {
            return FAxisBars->GetAxisBar(I);
        }
    }
    return nullptr;
}

TAxisBarKx* TCustomDBAxisGridKx::GetFieldAxisBars(const String& FieldName) const {
    TAxisBarKx* Bar = FindFieldColumn(FieldName);
    if (Bar == nullptr) {
        RaiseGridOperationError(Format(u"Имя поля '%s' не найдено", {FieldName}));
    }
    return Bar;
}

// The selected index counts bars, not grid columns; an index outside the collection, such as -1,
// gives nullptr.
TAxisBarKx* TCustomDBAxisGridKx::SelectedBar() {
    const int I = GetSelectedIndex();
    return I >= 0 && I < FAxisBars->Count() ? FAxisBars->GetAxisBar(I) : nullptr;
}

TField* TCustomDBAxisGridKx::SelectedField() {
    if (GetSelectedIndex() == -1) {
        return nullptr;
    }
    TAxisBarKx* Bar = SelectedBar();
    return Bar != nullptr ? Bar->Field() : nullptr;
}

// Selects the first bar holding the field. A null field, or one that no bar shows, leaves the
// selection as it was.
void TCustomDBAxisGridKx::SetSelectedField(TField* Value) {
    if (Value == nullptr) {
        return;
    }
    for (int I = 0; I < FAxisBars->Count(); ++I) {
        if (FAxisBars->GetAxisBar(I)->Field() == Value) {
            SetSelectedIndex(I);
            return;
        }
    }
}

// ---- operations the data grid supplies

TFont* TCustomDBAxisGridKx::GetTitleFont() {
    // This and the four methods after it have no default: a descendant must override them, and
    // calling the base version raises an exception naming the method.
    throw Exception(u"Write TCustomDBAxisGridKx.GetTitleFont in the inherited class");
}

void TCustomDBAxisGridKx::SetTitleFont(TFont* Value) {
    throw Exception(u"Write TCustomDBAxisGridKx.SetTitleFont in the inherited class");
}

void TCustomDBAxisGridKx::SetSelectedIndex(int Value) {
    throw Exception(u" TCustomDBAxisGridKx.SetSelectedIndex must be realized in the inherited class.");
}

void TCustomDBAxisGridKx::UpdateCellTextBoundsAtPos(int ACol, int ARow) {
    throw Exception(u" UpdateCellTextBoundsAtPos must be realized in the inherited class.");
}

void TCustomDBAxisGridKx::UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box) {
    throw Exception(u"Realize TCustomDBAxisGridKx.UpdatePlaceBoxListForCell in an inherited class");
}

// DefineProperties streams the bars under this name, so a descendant must return its own, and
// changing it later makes saved forms unreadable.
String TCustomDBAxisGridKx::BarsPropertyName() {
    return u"<Define property Name>";
}

// ---- editing

bool TCustomDBAxisGridKx::AllowsDataUpdate() {
    if (!FDataLink->Active()) {
        return false;
    }
    TDataSet* DS = FDataLink->DataSet();
    // A record being inserted may still be typed into when updates are not allowed, since
    // finishing a new record is not an update.
    if (!FAllowedOperations.Contains(alopUpdateKx) && DS->State() != dsInsert) {
        return false;
    }
    // The current record lies past the loaded ones, so typing would add a record. With 5 loaded
    // records, an active index of 5 needs insert or append permission, while index 4 goes straight
    // to true.
    if (DS->ActiveRecord() >= DS->WindowRecordCount() && !FAllowedOperations.Contains(alopInsertKx)) {
        return FAllowedOperations.Contains(alopAppendKx);
    }
    return true;
}

bool TCustomDBAxisGridKx::CanEditAcceptKey(Char Key) {
    bool EditorReadOnly = false;
    const bool Stored = EditorReadOnlyStored(EditorReadOnly);
    TAxisBarKx* Bar = SelectedBar();
    TField* F = Bar != nullptr ? Bar->Field() : nullptr;
    if (FDataLink->Active() && F != nullptr) {
        // An explicitly stored editor setting decides; otherwise an active bar with a field lets
        // the key through, subject to the checks below.
        const bool Start = Stored ? !EditorReadOnly : true;
        // With a key list the typed text names an entry and is not the field's own value, so the
        // field's character filter does not apply.
        if (Bar->HasKeyList()) {
            return Start;
        }
        return Start && FieldTakesCharKx(F, Key);
    }
    return Stored ? !EditorReadOnly : false;
}

// Not a pure query: it can put the dataset into edit mode, mark the link modified and beep. A
// stored editor setting is honoured first; then the grid, the link and the bar's fields are asked.
bool TCustomDBAxisGridKx::CanEditCurrentCell() {
    bool Result = false;
    bool EditorReadOnly = false;
    if (InplaceEditor() != nullptr && EditorReadOnlyStored(EditorReadOnly)) {
        Result = !EditorReadOnly;
        if (EditorReadOnly) {
            return false;
        }
        if (EditShownRecord()) {
            FDataLink->Modified();
        } else if (EditStartRefused()) {
            // Asked again below, the refusal would beep twice.
            return false;
        }
    }
    if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly()) {
        return Result;
    }
    TAxisBarKx* Bar = SelectedBar();
    if (Bar == nullptr) {
        return Result;
    }
    // A lookup cell writes its key fields, so their modifiability counts and not that of the
    // displayed field. The fkLookup branch below applies the same idea to the field's own
    // KeyFields.
    if (Bar->LookupParams()->LookupActive()) {
        Result =
            FieldsArrayCanModify(FieldsArrayByNames(*FDataLink->DataSet(), this, Bar->LookupParams()->KeyFieldNames()));
    } else {
        TField* F = Bar->Field();
        bool Modifiable = false;
        if (F != nullptr) {
            if (F->FieldKind() == fkLookup) {
                Modifiable = !F->KeyFields().empty() &&
                             FieldsArrayCanModify(FieldsArrayByNames(*F->DataSet(), this, F->KeyFields()));
            } else {
                Modifiable = F->CanModify();
            }
        }
        // A blob has no plain text form, so it needs an OnSetText handler to convert the typed
        // text, or memo drawing with a memo type.
        Result = Modifiable && (!F->IsBlob() || F->OnSetText || (FDrawMemoText && IsMemoType(F->DataType())));
    }
    if (!Result || Bar->ReadOnly() || !Bar->TextEditing() || !Bar->CanModify(false)) {
        return Result;
    }
    Result = EditShownRecord();
    if (Result) {
        FDataLink->Modified();
    }
    return Result;
}

// Starts editing only if the record the user sees is still current afterwards. Otherwise a key
// typed for one record would land in another, for example when Edit refreshes the data and the
// shown record is gone.
bool TCustomDBAxisGridKx::EditShownRecord() {
    if (FDataLink->Editing()) {
        return true;
    }
    if (EditStartRefused()) {
        MessageBeep(0);
        return false;
    }
    if (!FDataLink->Active()) {
        return false;
    }
    TDataSet* DS = FDataLink->DataSet();
    // A shown editor's text belongs to the record it was loaded for.
    auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(InplaceEditor());
    const bool ByEditor = Editor != nullptr && Editor->Visible();
    // The editor's empty bookmark marks a row not yet stored. Without a visible editor, an empty
    // dataset plays that part.
    const bool NewRow = ByEditor ? Editor->LoadedRecord().empty() : DS->IsEmpty();
    const TBookmark Shown = ByEditor ? Editor->LoadedRecord() : NewRow ? TBookmark() : DS->GetBookmark();
    // The bookmark of the shown record must be taken before this call, which may change the
    // current record.
    FDataLink->Edit();
    const bool Editing = FDataLink->Editing();
    // A new row counts as kept if editing led to dsInsert, or if editing did not start and the
    // dataset is still empty. An existing row is compared by bookmark.
    const bool Same = NewRow ? (Editing ? DS->State() == dsInsert : DS->IsEmpty())
                             : !DS->IsEmpty() && DS->CompareBookmarks(Shown, DS->GetBookmark()) == 0;
    if (Same) {
        // A new row the view shows on a grid row of its own (under its group's row) took the
        // current cell there and hid the editor the key is typed into: the editor follows it.
        if (ByEditor && Editing && !Editor->Visible()) {
            ShowCellEditor();
        }
        return Editing;
    }
    // The edit just begun on the wrong record is undone, unless that record already holds changes
    // that a cancel would lose.
    if (Editing && !DS->Modified()) {
        DS->Cancel();
    }
    // Remembers the record now current. If the user typed for record A and B became current, B is
    // stored, and keys stay refused until the grid leaves B or the editor is hidden.
    FEditStartRefused = true;
    FRefusedRecord = DS->IsEmpty() || DS->State() == dsInsert ? TBookmark() : DS->GetBookmark();
    MessageBeep(0);
    return false;
}

bool TCustomDBAxisGridKx::EditStartRefused() {
    ForgetEditStartRefusalOnceMoved();
    return FEditStartRefused;
}

void TCustomDBAxisGridKx::ForgetEditStartRefusalOnceMoved() {
    if (!FEditStartRefused) {
        return;
    }
    // Once the user or the program has made another record current, a key is typed for that one.
    TDataSet* DS = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    // An empty bookmark stands for a new or absent record. A refusal noted on B lasts while B is
    // current and ends on C or on an insert; one noted on an insert ends when a stored record
    // becomes current.
    const bool Left =
        DS == nullptr || (DS->IsEmpty() || DS->State() == dsInsert
                              ? !FRefusedRecord.empty()
                              : FRefusedRecord.empty() || DS->CompareBookmarks(FRefusedRecord, DS->GetBookmark()) != 0);
    if (Left) {
        FEditStartRefused = false;
    }
}

void TCustomDBAxisGridKx::HideCellEditor() {
    // Keys typed once the user saw the editor go are for the record the grid shows.
    if (InplaceEditor() != nullptr && InplaceEditor()->Visible()) {
        ForgetEditStartRefusal();
    }
    TCustomGridKx::HideCellEditor();
}

// Runs on every field write of the record: the cheap checks come first.
bool TCustomDBAxisGridKx::EditorHoldsTypedText() {
    if (FDropTypedText || !FDataLink->Active() || !FDataLink->IsModified()) {
        return false;
    }
    const TDataSetState State = FDataLink->DataSet()->State();
    auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(InplaceEditor());
    // Typed text exists only in an edit or insert state with an editor the user has changed.
    if ((State != dsEdit && State != dsInsert) || Editor == nullptr || !Editor->Modified()) {
        return false;
    }
    TField* Field = SelectedField();
    // The selection may already have moved on, so the text counts only if the editor was loaded
    // for the field now selected.
    return Field != nullptr && Field->FieldName() == Editor->LoadedFieldName();
}

int TCustomDBAxisGridKx::CellEditMaxLength() {
    TAxisBarKx* Bar = SelectedBar();
    TField* F = SelectedField();
    // Text for a key list names an entry and may be longer than the key field, so the field's size
    // must not limit it. A plain string field of size 20 gives 20; other types give 0.
    if (F == nullptr || (Bar != nullptr && Bar->HasKeyList())) {
        return 0;
    }
    return F->DataType() == ftString || F->DataType() == ftWideString ? F->Size() : 0;
}

bool TCustomDBAxisGridKx::EditorCanBeShown() {
    // No editor while the layout is locked, as its cell could still move or disappear.
    if (FLayoutLock > 0 || !TCustomGridKx::EditorCanBeShown()) {
        return false;
    }
    TAxisBarKx* Bar = SelectedBar();
    return Bar != nullptr && Bar->TextEditing();
}

// Writes FEditText to the record by the kind of bar: lookups store key fields, key lists store the
// key found for the text, and the rest store the text itself.
void TCustomDBAxisGridKx::UpdateData() {
    TField* F = SelectedField();
    TAxisBarKx* Bar = SelectedBar();
    if (Bar == nullptr) {
        return;
    }
    if (Bar->LookupParams()->LookupActive()) {
        UpdateDataLookup(Bar);
        return;
    }
    if (F == nullptr) {
        Bar->StoreCellValue(FEditText, Variant(FEditText), true);
        return;
    }
    switch (Bar->GetBarType()) {
    case ctPickList:
        // The handler runs before the text is stored, so it can still add the missing entry to the
        // list.
        if (Bar->OnNotInList && Bar->LocatePickList(FEditText) == -1) {
            bool Handled = false;
            Bar->OnNotInList(Bar, FEditText, Handled);
        }
        Bar->StoreCellValue(FEditText, Variant(FEditText), true, true);
        break;
    case ctKeyPickList:
        // EditedListKey may abort on a text it cannot resolve; being evaluated first, it then
        // leaves the cell value unchanged.
        Bar->StoreCellValue(FEditText, EditedListKey(Bar), false);
        break;
    default:
        Bar->StoreCellValue(FEditText, Variant(FEditText), true, true);
        break;
    }
}

// The edit is dropped when the key fields cannot be modified; CanEditCurrentCell refuses such cells
// before editing starts.
void TCustomDBAxisGridKx::UpdateDataLookup(TAxisBarKx* Bar) {
    // The key is resolved before DS->Edit, so a refused text does not put the dataset into edit
    // mode.
    const Variant Key = EditedListKey(Bar);
    TDataSet* DS = FDataLink->DataSet();
    if (!FieldsArrayCanModify(FieldsArrayByNames(*DS, this, Bar->LookupParams()->KeyFieldNames()))) {
        return;
    }
    DS->Edit();
    Bar->StoreCellValue(FEditText, Key, false);
}

void TCustomDBAxisGridKx::SetEditText(const String& Value) {
    // A choice holds only for the text it was made with. After choosing "Red" with key 7, setting
    // "Red" again keeps key 7, while "Blue" drops it and the key is looked up from the text.
    if (FEditChoice && FEditChoice->first != Value) {
        FEditChoice.reset();
    }
    FEditText = Value;
}

void TCustomDBAxisGridKx::SetEditKeyValue(const Variant& Value) {
    FEditChoice.reset();
    FEditKeyValue = Value;
}

// Keeps text and key together, so that of several entries showing the same text the one actually
// picked is stored.
void TCustomDBAxisGridKx::SetEditChoice(const Variant& Key, const String& Text) {
    FEditKeyValue = Key;
    FEditText = Text;
    FEditChoice.emplace(Text, Key);
}

// The key of the entry the text names, found now from the text however it came (typed, pasted,
// a recent text chosen, a dialog's), or the entry chosen from the list for the text it shows; none
// for an empty text: a clear. A text naming no entry (OnNotInList may add one), or several none of
// which the record holds, is refused as a refused number is, the text kept in the editor for
// correcting. The list's special row stands for its own value.
Variant TCustomDBAxisGridKx::EditedListKey(TAxisBarKx* Bar) {
    // Comes before the empty test on purpose: a picked entry whose text is empty yields its own
    // key and not Null.
    if (FEditChoice && FEditChoice->first == FEditText) {
        return FEditChoice->second;
    }
    if (FEditText.empty()) {
        return Null();
    }
    const TSpecRowKx* SpecRow = Bar->DropDownSpecRow();
    if (SpecRow->Visible() && FEditText == SpecRow->GetCellText(0)) {
        return SpecRow->Value();
    }
    Variant Key;
    // Abort leaves by an exception that shows no message, so the callers never reach their store,
    // and FEditKeyValue keeps its former value.
    if (Bar->FindListKey(FEditText, Key) != TListTextNamesKx::One) {
        MessageBeep(0);
        Abort();
    }
    FEditKeyValue = Key;
    return Key;
}

// ---- data source and removal notices

void TCustomDBAxisGridKx::SetDataSource(TDataSource* Value) {
    if (Value == DataSource()) {
        return;
    }
    FDataLink->SetDataSource(Value);
    if (Value != nullptr) {
        // Asks for a removal notice, so that Notification can detach the grid when the source is
        // destroyed first.
        Value->FreeNotification(this);
    }
}

void TCustomDBAxisGridKx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomGridKx::Notification(AComponent, Operation);
    // The bars are missing early in Create and late in Destroy, and notices can arrive at both
    // times.
    if (Operation != opRemove || FAxisBars == nullptr) {
        return;
    }
    // The component may serve several bars in several roles, so the loop neither stops at the
    // first hit nor treats the roles as exclusive.
    for (int I = 0; I < FAxisBars->Count(); ++I) {
        TAxisBarKx* Bar = FAxisBars->GetAxisBar(I);
        if (Bar->PopupMenu() == AComponent) {
            Bar->SetPopupMenu(nullptr);
        }
        if (Bar->Title()->PopupMenu() == AComponent) {
            Bar->Title()->SetPopupMenu(nullptr);
        }
        if (Bar->ImageList() == AComponent) {
            Bar->SetImageList(nullptr);
        }
        if (Bar->DropDownBox()->ListSource() == AComponent) {
            Bar->DropDownBox()->SetListSource(nullptr);
        }
        Bar->LookupParams()->LookupDataSetRemoved(AComponent);
    }
    if (FDataLink != nullptr && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
    if (auto* F = dynamic_cast<TField*>(AComponent)) {
        RemoveField(F);
    }
}

// While the dataset holds its controls back the rebuild waits in the queue.
void TCustomDBAxisGridKx::RemoveField(TField* Field) {
    // Works in two passes: the first only looks for bars bound to the field, so that no layout is
    // started when none is; the second clears them inside one layout bracket.
    TDataSet* DS = FDataLink != nullptr ? FDataLink->DataSet() : nullptr;
    const bool CanRebuild = DS == nullptr || !DS->ControlsDisabled();
    bool Noted = false;
    for (int I = 0; I < FAxisBars->Count(); ++I) {
        TAxisBarKx* Bar = FAxisBars->GetAxisBar(I);
        if (Bar->BoundField() != Field) {
            continue;
        }
        if (CanRebuild) {
            Noted = true;
        } else {
            // With controls disabled the bar just drops its pointer, which must not outlive the
            // field, and no layout is begun here.
            Bar->ForgetField();
        }
    }
    if (!Noted) {
        return;
    }
    BeginLayout();
    try {
        for (int I = 0; I < FAxisBars->Count(); ++I) {
            if (FAxisBars->GetAxisBar(I)->BoundField() == Field) {
                FAxisBars->GetAxisBar(I)->SetField(nullptr);
            }
        }
    } catch (...) {
        // Balances BeginLayout on failure; otherwise the layout lock would stay up and
        // EditorCanBeShown would keep refusing.
        EndLayout();
        throw;
    }
    // The state is asked again because clearing the fields may have changed it. Without a dataset,
    // or with controls now disabled, the open layout is left to PostDeferredLayout.
    if (DS != nullptr && !DS->ControlsDisabled()) {
        EndLayout();
    } else {
        PostDeferredLayout();
    }
}

// ---- streaming the bars

namespace {

// Compares by content: both collections are written to memory and the bytes compared, so any
// streamed property counts. The cheap count test avoids the writing when the answer is already
// clear.
bool CollectionsEqual(TCollection* A, TCollection* B) {
    if (A->Count() != B->Count()) {
        return false;
    }
    TMemoryStream SA;
    TMemoryStream SB;
    {
        // The inner block ends the writer's life before the stream is measured, since a writer
        // passes on its buffered rest when destroyed.
        TWriter W(SA);
        W.WriteCollection(A);
    }
    {
        TWriter W(SB);
        W.WriteCollection(B);
    }
    // The size test must come first, as std::equal reads as many bytes from the second stream as
    // the first one holds.
    return SA.Size() == SB.Size() &&
           std::equal(static_cast<const Byte*>(SA.Memory()), static_cast<const Byte*>(SA.Memory()) + SA.Size(),
                      static_cast<const Byte*>(SB.Memory()));
}

} // namespace

bool TCustomDBAxisGridKx::BarsDifferFromAncestor(TFiler* Filer) {
    auto* Ancestor = dynamic_cast<TCustomDBAxisGridKx*>(Filer->Ancestor());
    // Without an ancestor form only customised bars are saved; automatic ones can be built again
    // from the dataset. With one, a different state or different content is enough to save them.
    if (Ancestor == nullptr) {
        return FAxisBars->State() == csCustomized;
    }
    return Ancestor->FAxisBars->State() != FAxisBars->State() ||
           !CollectionsEqual(FAxisBars.get(), Ancestor->FAxisBars.get());
}

void TCustomDBAxisGridKx::DefineProperties(TFiler* Filer) {
    TCustomGridKx::DefineProperties(Filer);
    Filer->DefineProperty(
        BarsPropertyName(), [this](TReader& R) { ReadBars(R); }, [this](TWriter& W) { WriteBars(W); },
        BarsDifferFromAncestor(Filer));
    // Design information is never kept here; a stream that holds it is read past.
    Filer->DefineProperty(
        u"DesignInfoCollection", [](TReader& R) { R.SkipValue(); }, nullptr, false);
}

void TCustomDBAxisGridKx::ReadBars(TReader& Reader) {
    // Comes from the same factory as the real bars, so it has the descendant's class, and it is
    // freed when reading ends, even by an exception.
    TOwnedPtr<TGridAxisBarsKx> Spare(NewAxisBars());
    FAxisBars->ReadReplacing(Reader, *Spare);
}

void TCustomDBAxisGridKx::WriteBars(TWriter& Writer) {
    Writer.WriteCollection(FAxisBars.get());
}

// Made on first use and then reused, so a caller must not keep values in it across calls or free
// it; Destroy releases it.
TAxisColCellParamsKx* TCustomDBAxisGridKx::LinkTestColCellParams() {
    if (FLinkTestColCellParams == nullptr) {
        FLinkTestColCellParams.reset(NewColCellParams());
    }
    return FLinkTestColCellParams.get();
}

// ---- cell rectangles

TRect TCustomDBAxisGridKx::CellRect(int ACol, int ARow, bool IncludeCellLines) {
    TRect R = CalcCellRect(ACol, ARow);
    if (!IncludeCellLines) {
        ExcludeCellLines(ACol, ARow, R);
    }
    return R;
}

TRect TCustomDBAxisGridKx::CellRectAbs(int ACol, int ARow, bool IncludeCellLines) {
    TRect R = CalcCellRectAbs(ACol, ARow);
    if (!IncludeCellLines) {
        ExcludeCellLines(ACol, ARow, R);
    }
    return R;
}

void TCustomDBAxisGridKx::ExcludeCellLines(int ACol, int ARow, TRect& ARect) {
    const int Line = GridLineWidth();
    // The line is taken off only when the column is fully shown. With a length of 80 and a line of
    // 1, a full cell shrinks to 79, but one cut to 50 keeps its width because its line is out of
    // view.
    if (CellHasGridLine(ACol, ARow, cbtRightKx) && ARect.Width() >= HorzAxis()->GetCelLens(ACol)) {
        // In a right-to-left layout the column's closing line lies on the left, so that edge moves
        // inwards.
        if (UseRightToLeftAlignment()) {
            ARect.Left += Line;
        } else {
            ARect.Right -= Line;
        }
    }
    if (CellHasGridLine(ACol, ARow, cbtBottomKx)) {
        ARect.Bottom -= Line;
    }
}

// ---- base answers for descendants

TColor TCustomDBAxisGridKx::GrayHighlightColor() {
    return GrayOfColor(clHighlight);
}

bool TCustomDBAxisGridKx::CustomStyleActive() {
    return IsVclCustomStyleActive();
}

// ---- the grid timer

void TCustomDBAxisGridKx::StartGridTimer(int Interval) {
    // Asking for the interval already running changes nothing, so repeated calls do not keep
    // pushing back the next tick. A different interval switches the old timer off first.
    if (FTimerActive && FTimerInterval == Interval) {
        return;
    }
    if (FTimerActive) {
        SwitchGridTimer(false, 0);
    }
    SwitchGridTimer(true, static_cast<Cardinal>(Interval));
    FTimerActive = true;
    FTimerInterval = Interval;
}

void TCustomDBAxisGridKx::StopGridTimer() {
    if (!FTimerActive) {
        return;
    }
    SwitchGridTimer(false, 0);
    FTimerActive = false;
    // -1 marks that no interval is in force; FTimerActive is what the tests rely on.
    FTimerInterval = -1;
}

// ---- services of the grid family

void InvalidateGridCell(TCustomGridKx* Grid, int ACol, int ARow) {
    Grid->InvalidateCellAt(ACol, ARow);
}

void InvalidateGridColumn(TCustomGridKx* Grid, int ACol) {
    Grid->InvalidateVisibleCol(ACol);
}

void InvalidateGridRowOf(TCustomGridKx* Grid, int ARow) {
    Grid->InvalidateVisibleRow(ARow);
}

void InvalidateCellBox(TCustomGridKx* Grid, const TGridRect& Cells) {
    // Asking for Handle would create the window, and a grid without one has nothing to repaint.
    if (!Grid->HandleAllocated()) {
        return;
    }
    const TRect R = Grid->CalcCellRangeRect(Cells, true);
    InvalidateRect(Grid->Handle(), &R, false);
}

TRect CellRangeRect(TCustomGridKx* Grid, const TGridRect& Cells) {
    return Grid->CalcCellRangeRect(Cells, true);
}

bool QueryCellParams(TCustomGridKx* Grid, int ACol, int ARow, TGridCellBorderTypeKx Side, bool& Extend, TColor& Color) {
    // The answer is whether that side's line is drawn at all; Extend and Color go through by
    // reference, so the caller should set them beforehand.
    bool Draw = false;
    Grid->CellBorderParams(ACol, ARow, Extend, Color, Draw, Side);
    return Draw;
}

void AssignGridOptions(TCustomGridKx* Grid, TGridOptionsKx Options) {
    Grid->SetOptions(Options);
}

TGridOptionsKx GridOptionsOf(const TCustomGridKx* Grid) {
    return Grid->Options();
}

bool IsInplaceEditorVisible(const TCustomGridKx* Grid) {
    // The editor is created on demand, so a grid that has not needed one counts as not showing it.
    return Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Visible();
}

} // namespace kx
