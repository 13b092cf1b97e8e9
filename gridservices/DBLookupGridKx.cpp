// DBLookupGridKx.cpp: see the header.
#include "gridservices/DBLookupGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "editors/FieldTextKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/SpecRowKx.h"
#include "platform/classes/List.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// Implements a data grid used as a lookup list: the operator picks a row, and that row's key
// becomes the value of a field in another dataset. Two links work side by side: the grid's own
// data source feeds the list, while FDataLink watches the edited record. A change in the record
// arrives through DataLinkRecordChanged and SetKeyValue, and KeyValueChanged then moves the list
// to the key. A pick by key, mouse or typing goes the other way, through SelectCurrentRecord or
// SelectSpecRow to SelectKeyValue, which writes the fields. FLockPosition keeps the second path
// from relocating the list through the first. The control's height is kept to whole rows, with an
// optional special row above the data.
constexpr Cardinal SearchKeyPauseMs = 2000;
constexpr std::size_t SearchTextMaxLength = 32;
Cardinal LastSearchKeyTick = 0; // process-wide, as typing goes to one list at a time

// Joins the names with semicolons, the form FieldsArrayByNames takes back, so two fields A and B
// give "A;B". No fields give an empty string.
String JoinFieldNames(const TFieldsArrKx& Fields) {
    String Names;
    for (const TField* Field : Fields) {
        if (!Names.empty()) {
            Names += u';';
        }
        Names += Field->FieldName();
    }
    return Names;
}

// The cells as one special-row text: a cell the splitting would change is quoted.
String JoinLookupSpecRowCells(const std::vector<String>& Cells) {
    String Text;
    for (std::size_t I = 0; I < Cells.size(); ++I) {
        const String& Cell = Cells[I];
        // Semicolons, quotes and control characters would upset the splitting, and outer spaces
        // could be lost. The cells a;b, an empty one and c therefore become "a;b";;c, the empty
        // cell staying unquoted.
        const bool Quote =
            std::any_of(Cell.begin(), Cell.end(), [](Char Ch) { return Ch == u';' || Ch == u'"' || Ch < u' '; }) ||
            (!Cell.empty() && (Cell.front() == u' ' || Cell.back() == u' '));
        if (I > 0) {
            Text += u';';
        }
        Text += Quote ? AnsiQuotedStr(Cell, u'"') : Cell;
    }
    return Text;
}

// To is the index the item has after the move, because the insertion happens once the item is
// already out. With A, B, C, D, moving 0 to 2 first leaves B, C, D and then gives B, C, A, D. Both
// indexes must lie within the vector.
template <typename T> void MoveItem(std::vector<T>& Items, std::size_t From, std::size_t To) {
    T Item = std::move(Items[From]);
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(From));
    Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(To), std::move(Item));
}

} // namespace

// The list moves the grid makes itself, counted so that an owner can tell them from the operator's.
struct TDBLookupGridKx::TListChanging {
    // A counter rather than a flag, since these scopes nest: KeyDown holds one while
    // KeyValueChanged and LocateKey open their own. The destructor takes the count back on
    // exceptions too, and copying is barred because a copy would decrement twice.
    explicit TListChanging(TDBLookupGridKx* AGrid) : Grid(AGrid) { ++Grid->FInternalListDataChanging; }
    ~TListChanging() { --Grid->FInternalListDataChanging; }
    TListChanging(const TListChanging&) = delete;
    TListChanging& operator=(const TListChanging&) = delete;
    TDBLookupGridKx* Grid;
};

// ---- the link to the edited field

void TLookupGridDataLinkKx::ActiveChanged() {
    // While the grid is being destroyed its fields and special row may be half gone, so the
    // rebinding is skipped.
    if (FDBLookupGrid->ComponentState().Contains(csDestroying)) {
        return;
    }
    FDBLookupGrid->UpdateDataFields();
}

void TLookupGridDataLinkKx::LayoutChanged() {
    FDBLookupGrid->UpdateDataFields();
}

void TLookupGridDataLinkKx::RecordChanged(TField* Field) {
    if (FDBLookupGrid->ComponentState().Contains(csDestroying)) {
        return;
    }
    FDBLookupGrid->DataLinkRecordChanged(Field);
}

// ---- the columns' special-row cells

const TClassRef& TGridColumnSpecCellKx::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TGridColumnSpecCellKx>(u"TGridColumnSpecCellKx", &TPersistent::StaticClass())
            .StrProp(u"Text", &TGridColumnSpecCellKx::Text, &TGridColumnSpecCellKx::SetText)
            .Stored(&TGridColumnSpecCellKx::TextAssigned)
            .IntProp(u"Color", &TGridColumnSpecCellKx::Color, &TGridColumnSpecCellKx::SetColor)
            .Stored(&TGridColumnSpecCellKx::ColorAssigned)
            .ClassProp<TFont>(u"Font", &TGridColumnSpecCellKx::StoredFont)
            .Stored(&TGridColumnSpecCellKx::FontAssigned)
            .Build();
    return Ref;
}

TGridColumnSpecCellKx::TGridColumnSpecCellKx() = default;
TGridColumnSpecCellKx::~TGridColumnSpecCellKx() = default;

// The change handler is attached to the finished font, so that only later changes count as the
// cell's own font.
void TGridColumnSpecCellKx::Create(TDBLookupGridColumnKx* AOwner) {
    TPersistent::Create();
    FOwner = AOwner;
    FFont.reset(New<TFont>());
    FFont->OnChange = TNotifyEvent(this, &TGridColumnSpecCellKx::FontChanged);
}

void TGridColumnSpecCellKx::Destroy() {
    FFont.reset();
    TPersistent::Destroy();
}

TPersistent* TGridColumnSpecCellKx::GetOwner() const {
    return FOwner;
}

// Null when the cell has no column or the column sits in a grid of another class. The getters then
// fall back on what the cell itself holds.
TSpecRowKx* TGridColumnSpecCellKx::OwnerSpecRow() const {
    TDBLookupGridKx* Grid = FOwner != nullptr ? FOwner->Grid() : nullptr;
    return Grid != nullptr ? Grid->SpecRow() : nullptr;
}

void TGridColumnSpecCellKx::Changed() {
    if (TDBLookupGridKx* Grid = FOwner != nullptr ? FOwner->Grid() : nullptr) {
        Grid->Invalidate();
    }
}

// Until a text is assigned, the cell reads through to the special row by the column's present
// index, so the result follows the column when its index changes.
String TGridColumnSpecCellKx::Text() const {
    if (FTextAssigned) {
        return FText;
    }
    const TSpecRowKx* Row = OwnerSpecRow();
    return Row != nullptr ? Row->GetCellText(FOwner->Index()) : String();
}

void TGridColumnSpecCellKx::SetText(const String& Value) {
    // The flag is part of the test: a first assignment that happens to equal the stored text must
    // still mark the text as the cell's own.
    if (Value == FText && FTextAssigned) {
        return;
    }
    FText = Value;
    FTextAssigned = true;
    Changed();
}

TColor TGridColumnSpecCellKx::Color() const {
    if (FColorAssigned) {
        return FColor;
    }
    const TSpecRowKx* Row = OwnerSpecRow();
    return Row != nullptr ? Row->Color() : FColor;
}

void TGridColumnSpecCellKx::SetColor(TColor Value) {
    if (Value == FColor && FColorAssigned) {
        return;
    }
    FColor = Value;
    FColorAssigned = true;
    Changed();
}

// Without a font of its own the cell copies the special row's font at the moment of reading, so a
// later change of the row's font is picked up at the next call. A caller that alters the returned
// font reaches FontChanged and thereby makes the font the cell's own.
TFont* TGridColumnSpecCellKx::Font() {
    TSpecRowKx* Row = OwnerSpecRow();
    if (!FFontAssigned && Row != nullptr && !FFont->Equals(*Row->Font())) {
        // Assign fires the font's change event. Without this flag FontChanged would take the
        // refresh for an assignment, cut the cell off from the row's font and invalidate the grid,
        // even in the middle of painting.
        FRefreshingFont = true;
        FFont->Assign(Row->Font());
        FRefreshingFont = false;
    }
    return FFont.get();
}

// The own-font flag is not set here but in FontChanged, which the font's change event calls.
void TGridColumnSpecCellKx::SetFont(const TFont* Value) {
    FFont->Assign(Value);
}

void TGridColumnSpecCellKx::FontChanged(TObject*) {
    if (FRefreshingFont) {
        return;
    }
    FFontAssigned = true;
    Changed();
}

// Text and colour are copied as read, so the source's defaults become this cell's own values.
void TGridColumnSpecCellKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TGridColumnSpecCellKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetText(Src->Text());
    SetColor(Src->Color());
    // Unlike text and colour, the font is copied only when the source has its own. Otherwise this
    // cell keeps the font and the flag it had.
    if (Src->FFontAssigned) {
        SetFont(Src->FFont.get());
    }
}

const TClassRef& TDBLookupGridColumnKx::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TDBLookupGridColumnKx>(u"TDBLookupGridColumnKx", &TDBGridColumnKx::StaticClass())
            .ClassProp<TGridColumnSpecCellKx>(u"SpecCell", &TDBLookupGridColumnKx::SpecCell)
            .Build();
    return Ref;
}

TDBLookupGridColumnKx::TDBLookupGridColumnKx() = default;
TDBLookupGridColumnKx::~TDBLookupGridColumnKx() = default;

void TDBLookupGridColumnKx::Create(TCollection* Collection) {
    // The cell is made before the base Create joins the column to its collection, and Destroy
    // frees it after the base is done, so code reached from either base call still finds SpecCell.
    FSpecCell.reset(New<TGridColumnSpecCellKx>(this));
    TDBGridColumnKx::Create(Collection);
}

void TDBLookupGridColumnKx::Destroy() {
    TDBGridColumnKx::Destroy();
    FSpecCell.reset();
}

void TDBLookupGridColumnKx::SetSpecCell(const TGridColumnSpecCellKx* Value) {
    FSpecCell->Assign(Value);
}

TDBLookupGridKx* TDBLookupGridColumnKx::Grid() const {
    return dynamic_cast<TDBLookupGridKx*>(DBGrid());
}

// ---- construction

const TClassRef& TDBLookupGridKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBLookupGridKx>(u"TDBLookupGridKx", &TCustomDBGridKx::StaticClass());
    return Ref;
}

// The base Create runs before FDataLink and FSpecRow exist. SetBounds and SpecRowShown test for
// these null pointers, so sizes set that early go to the base unrounded.
void TDBLookupGridKx::Create(TComponent* AOwner) {
    TCustomDBGridKx::Create(AOwner);
    SetParentColor(false);
    SetTabStop(false);
    // Made without an owner component, because the smart pointer frees it in Destroy. It serves as
    // the list's source only in lookup mode.
    FLookupSource.reset(New<TDataSource>(nullptr));
    FDataLink = std::make_unique<TLookupGridDataLinkKx>(this);
    FKeyValue = Null();
    FSpecRow.reset(New<TSpecRowKx>(static_cast<TPersistent*>(this)));
    FSpecRow->OnChanged = TNotifyEvent(this, &TDBLookupGridKx::SpecRowChanged);
    SetOptions(TDBGridOptions{dgColLines, dgRowSelect});
    TDBGridKxOptions Kx = OptionsKx();
    Kx.Include(dghTraceColSizing);
    SetOptionsKx(Kx);
    SetFlat(true);
    SetVTitleMargin(5);
}

void TDBLookupGridKx::Destroy() {
    // The timer stops first, as its step moves the list and selects records. The link to the
    // edited field is then detached before it is freed.
    SwitchGridTimer(false, 0);
    if (FDataLink) {
        FDataLink->SetDataSource(nullptr);
        FDataLink.reset();
    }
    FListFields.clear();
    // The special row counts among the fixed rows until the grid lets go of its list.
    TCustomDBGridKx::Destroy();
    FSpecRow.reset();
    FLookupSource.reset();
}

void TDBLookupGridKx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomDBGridKx::Notification(AComponent, Operation);
    // The bound source is dropped when it is freed elsewhere; SetBoundDataSource asked for this
    // notice. FDataLink is tested because notices can also come while the base is being created or
    // destroyed.
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) {
        SetBoundDataSource(nullptr);
    }
}

// ---- properties

TDataSet* TDBLookupGridKx::ListDataSet() const {
    return DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
}

Variant TDBLookupGridKx::ListKeyValue() const {
    TDataSet* DS = ListDataSet();
    return DS != nullptr ? FieldsArrayValue(*DS, FKeyFields) : Variant(Null());
}

// Refuses a list that itself depends on the bound source. Choosing a key would then alter the very
// list it was chosen from.
void TDBLookupGridKx::CheckNotCircular() {
    TDataSet* DS = ListDataSet();
    if (FDataLink->Active() && DS != nullptr && DS->IsLinkedTo(FDataLink->DataSource())) {
        throw EDatabaseError(u"Circular datalinks are not allowed");
    }
}

// In lookup mode the key field and the list source are taken from the lookup field, so setting
// them by hand is refused with an exception.
void TDBLookupGridKx::CheckNotFixed() {
    if (FLookupMode) {
        throw EDatabaseError(u"Property already defined by lookup field");
    }
}

void TDBLookupGridKx::SetKeyField(const String& Value) {
    CheckNotFixed();
    if (Value == FKeyFieldName) {
        return;
    }
    FKeyFieldName = Value;
    UpdateListFields();
}

void TDBLookupGridKx::SetListField(const String& Value) {
    if (Value == FListFieldName) {
        return;
    }
    FListFieldName = Value;
    UpdateListFields();
}

TDataSource* TDBLookupGridKx::ListSource() const {
    // In lookup mode the grid runs on its internal FLookupSource, which is not shown to callers as
    // a list source.
    return FLookupMode ? nullptr : DataSource();
}

void TDBLookupGridKx::SetListSource(TDataSource* Value) {
    CheckNotFixed();
    SetDataSource(Value);
}

// Changes the key the grid shows and nothing else; the edited field is written in SelectKeyValue.
// An equal value returns early, so a key that comes back from the data link after a write does not
// start another round.
void TDBLookupGridKx::SetKeyValue(const Variant& Value) {
    if (VariantsEqual(FKeyValue, Value)) {
        return;
    }
    FKeyValue = Value;
    KeyValueChanged();
}

TDataSource* TDBLookupGridKx::BoundDataSource() const {
    return FDataLink->DataSource();
}

void TDBLookupGridKx::SetBoundDataSource(TDataSource* Value) {
    if (Value == FDataLink->DataSource()) {
        return;
    }
    // The free notification moves with the link: it is withdrawn from the old source before the
    // new one is asked for it. The early return above keeps the two calls paired.
    if (FDataLink->DataSource() != nullptr) {
        FDataLink->DataSource()->RemoveFreeNotification(this);
    }
    FDataLink->SetDataSource(Value);
    if (Value != nullptr) {
        Value->FreeNotification(this);
    }
}

void TDBLookupGridKx::SetDataField(const String& Value) {
    if (Value == FDataFieldName) {
        return;
    }
    FDataFieldName = Value;
    UpdateDataFields();
}

void TDBLookupGridKx::SetSpecRow(const TSpecRowKx* Value) {
    FSpecRow->Assign(Value);
}

bool TDBLookupGridKx::ShowTitles() const {
    return Options().Contains(dgTitles);
}

void TDBLookupGridKx::SetShowTitles(bool Value) {
    if (Value == ShowTitles()) {
        return;
    }
    TDBGridOptions O = Options();
    if (Value) {
        O.Include(dgTitles);
    } else {
        O.Exclude(dgTitles);
    }
    SetOptions(O);
    // The height is worked out anew from the same row count, so the title takes extra height
    // instead of a data row.
    SetRowCount(FRowCount);
}

void TDBLookupGridKx::SetLookupOptions(TDBLookupGridKxOptions Value) {
    if (Value == FOptions) {
        return;
    }
    FOptions = Value;
    // Only the options mirrored here are switched on or off in the base grid's sets; the others
    // keep their state.
    TDBGridOptions O = Options();
    const auto Follow = [](auto& Set, auto Item, bool On) {
        if (On) {
            Set.Include(Item);
        } else {
            Set.Exclude(Item);
        }
    };
    Follow(O, dgColumnResize, Value.Contains(dlgColumnResizeKx));
    Follow(O, dgColLines, Value.Contains(dlgColLinesKx));
    Follow(O, dgRowLines, Value.Contains(dlgRowLinesKx));
    SetOptions(O);
    TDBGridKxOptions Kx = OptionsKx();
    Follow(Kx, dghAutoSortMarking, Value.Contains(dlgAutoSortMarkingKx));
    Follow(Kx, dghMultiSortMarking, Value.Contains(dlgMultiSortMarkingKx));
    SetOptionsKx(Kx);
}

// ---- height in whole rows

int TDBLookupGridKx::GetDataRowHeight() {
    // A row owns the line beneath it: a default height of 17 with a line of 1 gives 18.
    return DefaultRowHeight() + (Options().Contains(dgRowLines) ? GridLineWidth() : 0);
}

int TDBLookupGridKx::GetSpecRowHeight() {
    return GetDataRowHeight();
}

int TDBLookupGridKx::GetTitlesHeight() {
    // The qualified RowCount counts the grid's raw rows, titles among them, whereas FRowCount
    // counts the data rows meant to be visible.
    return ShowTitles() && TCustomGridKx::RowCount() > 0 ? GetRowHeightAt(0) : 0;
}

int TDBLookupGridKx::GetFrameHeight() {
    // The frame can't be measured without a window. CreateWnd therefore repeats SetRowCount once
    // there is one.
    if (!HandleAllocated()) {
        return 0;
    }
    // The grid's scroll bars lie inside its client area: a shown horizontal bar counts with the
    // frame, so that the rows keep their whole height above it.
    const TGridScrollBarKx* Bar = TCustomGridKx::HorzScrollBar();
    const int BarHeight = Bar != nullptr && Bar->IsScrollBarShowing() ? Bar->ActualSize() : 0;
    return Height() - ClientHeight() + BarHeight;
}

bool TDBLookupGridKx::SpecRowShown() const {
    return FSpecRow != nullptr && FSpecRow->Visible();
}

// Sets the height from a count of visible data rows, held to 1 to 100. With row lines of 1, a
// title of 20, rows of 17, a shown special row and a frame of 4, seven rows give 21 + 7 * 18 + 4 +
// 18 = 169.
void TDBLookupGridKx::SetRowCount(int Value) {
    Value = std::clamp(Value, 1, 100);
    FRowCount = Value;
    FSpecRowHeight = SpecRowShown() ? GetSpecRowHeight() : 0;
    const int Line = Options().Contains(dgRowLines) ? GridLineWidth() : 0;
    const int Titles = ShowTitles() ? GetRowHeightAt(0) + Line : 0;
    // Remembered so that UpdateScrollBars can tell whether a horizontal bar has come or gone since
    // the height was set.
    FAppliedFrameHeight = GetFrameHeight();
    const int NewHeight = Titles + Value * (DefaultRowHeight() + Line) + FAppliedFrameHeight + FSpecRowHeight;
    // The height is already exact. The flag makes SetBounds pass it on unrounded and keeps
    // UpdateScrollBars from calling back into this method.
    FInternalHeightSetting = true;
    TCustomDBGridKx::SetBounds(Left(), Top(), Width(), NewHeight);
    FInternalHeightSetting = false;
}

// Takes the height asked for and hands back the one that fits whole rows. Without row lines or
// special row, a request of 150 with a frame of 4, a title of 20 and rows of 17 leaves 126, so 7
// rows, and AHeight becomes 20 + 4 + 119 = 143. At least one row is kept, even if that makes the
// grid taller than asked.
void TDBLookupGridKx::RecalcRowCountFromHeight(int& AHeight) {
    FAppliedFrameHeight = GetFrameHeight();
    FRowCount = std::max(1, (AHeight - GetFrameHeight() - GetTitlesHeight() - FSpecRowHeight) / GetDataRowHeight());
    AHeight = GetTitlesHeight() + GetFrameHeight() + GetDataRowHeight() * FRowCount + FSpecRowHeight +
              (Options().Contains(dgRowLines) ? GridLineWidth() : 0);
}

void TDBLookupGridKx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Heights the grid worked out itself, and sizes set while there is no data link during
    // creation or destruction, go through as they are.
    if (FInternalHeightSetting || !FDataLink) {
        TCustomDBGridKx::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    RecalcRowCountFromHeight(AHeight);
    TCustomDBGridKx::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// A horizontal bar shown or hidden after the height was set takes or gives the rows' room: the
// height follows so that the rows stay whole.
void TDBLookupGridKx::UpdateScrollBars() {
    TCustomDBGridKx::UpdateScrollBars();
    // If a bar of 17 appears, the frame goes from 4 to 21, and SetRowCount adds 17 to the height
    // for the same rows. It also stores the new frame height, so the next call finds no difference
    // and the exchange ends.
    if (HandleAllocated() && !FInternalHeightSetting && FDataLink && GetFrameHeight() != FAppliedFrameHeight) {
        SetRowCount(FRowCount);
    }
}

// Sizing a fitted column widens or narrows the grid instead of taking the width from its
// neighbour: the widths the operator leaves become the columns' own, and the grid fits them all.
void TDBLookupGridKx::HandleColWidthsChanged() {
    // Only the operator's own sizing of fitted columns is handled here. FInternalWidthSetting
    // turns away the calls that the width changes below set off.
    if (!AutoFitInForce() || GridState() != gsColSizingKx || FInternalWidthSetting || Destroying()) {
        TCustomDBGridKx::HandleColWidthsChanged();
        return;
    }
    FInternalWidthSetting = true;
    TScopeExit Done([this] { FInternalWidthSetting = false; });
    // The grid keeps what lies beside the columns (its scroll bar, within the client area) and
    // grows by what the columns gained.
    int Gained = 0;
    // Read every width before writing any: a written width refits the grid.
    std::vector<int> Widths(Columns()->Count(), -1);
    // Invisible columns keep the mark -1 and are left alone later. With widths of 100 and 180,
    // dragging the first to 130 gives a gain of 30, so a client width of 300 becomes 330.
    for (int I = 0; I < Columns()->Count() && I + IndicatorOffset() < FullColCount(); ++I) {
        TColumnKx* Column = Columns()->GetColumn(I);
        if (Column->Visible()) {
            Widths[I] = ColWidthWithoutLine(I + IndicatorOffset());
            Gained += Widths[I] - Column->Width();
        }
    }
    BeginUpdateLock();
    // Declared after Done and so run before it: whatever the unlocking lets through still finds
    // FInternalWidthSetting set.
    TScopeExit Unlock([this] { EndUpdateLock(); });
    SetClientWidth(ClientWidth() + Gained);
    for (int I = 0; I < Columns()->Count(); ++I) {
        if (Widths[I] >= 0) {
            // Both widths are written, because fitting starts from InitWidth; with Width alone the
            // next fit would bring back the old proportions.
            Columns()->GetColumn(I)->SetInitWidth(Widths[I]);
            Columns()->GetColumn(I)->SetWidth(Widths[I]);
        }
    }
    TCustomDBGridKx::HandleColWidthsChanged();
}

TGridAxisBarsKx* TDBLookupGridKx::NewAxisBars() {
    // Naming the column class here is what gives the grid's columns a SpecCell. The painting still
    // casts and falls back on the special row.
    return New<TDBGridColumnsKx>(static_cast<TCustomDBAxisGridKx*>(this), TDBLookupGridColumnKx::StaticClass());
}

void TDBLookupGridKx::CreateWnd() {
    TCustomDBGridKx::CreateWnd();
    SetRowCount(FRowCount);
}

// The area of the data rows in client coordinates. Its top is that of the first data row, below
// titles and special row; when the grid has no data row, the height of the titles stands in.
TRect TDBLookupGridKx::DataRect() {
    const int Top = TopDataOffset() < TCustomGridKx::RowCount() ? CellRect(IndicatorOffset(), TopDataOffset()).Top
                                                                : GetTitlesHeight();
    return TRect{CellRect(IndicatorOffset(), 0).Left, Top, ClientWidth(), ClientHeight()};
}

// Fitted columns share whatever width the grid has: their own widths are the initial ones.
int TDBLookupGridKx::GetColumnsWidthToFit() {
    const int Line = Options().Contains(dgColLines) ? GridLineWidth() : 0;
    int Width = 0;
    for (int I = 0; I < Columns()->Count(); ++I) {
        TColumnKx* Column = Columns()->GetColumn(I);
        if (Column->Visible()) {
            Width += AutoFitColWidths() ? Column->InitWidth() : Column->Width();
        }
        Width += Line;
    }
    return Width;
}

// ---- binding to the edited field

void TDBLookupGridKx::UpdateDataFields() {
    FMasterFieldNames.clear();
    FDataFields.clear();
    FMasterFields.clear();
    TDataSet* Bound = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    if (Bound != nullptr && !FDataFieldName.empty()) {
        CheckNotCircular();
        FDataFields = FieldsArrayByNames(*Bound, this, FDataFieldName);
        if (FDataFields.size() == 1 && FDataFields.front()->FieldKind() == fkLookup) {
            FMasterFields = FieldsArrayByNames(*Bound, this, FDataFields.front()->KeyFields());
        } else {
            FMasterFields = FDataFields;
        }
        FMasterFieldNames = JoinFieldNames(FMasterFields);
    }
    SetLookupModeOn(FDataFields.size() == 1 && FDataFields.front()->FieldKind() == fkLookup);
    // A null field means the whole record, so the current key is loaded whichever fields were just
    // bound.
    DataLinkRecordChanged(nullptr);
}

void TDBLookupGridKx::SetLookupModeOn(bool Value) {
    if (Value) {
        TField* Lookup = FDataFields.front();
        FLookupSource->SetDataSet(Lookup->LookupDataSet());
        // Set directly, since SetKeyField refuses changes in lookup mode. FLookupMode goes on
        // before the source is set, so that an update started by the new source already takes the
        // lookup branch of UpdateListFields.
        FKeyFieldName = Lookup->LookupKeyFields();
        FLookupMode = true;
        SetDataSource(FLookupSource.get());
        // Called explicitly because the source object may be the same as before while its dataset
        // or the key field has changed.
        UpdateListFields();
        return;
    }
    // Outside lookup mode there is nothing to undo, and going on would take away the list source
    // the owner has set.
    if (!FLookupMode) {
        return;
    }
    SetDataSource(nullptr);
    FLookupMode = false;
    FKeyFieldName.clear();
    FLookupSource->SetDataSet(nullptr);
    FMasterFields = FDataFields;
}

void TDBLookupGridKx::DataLinkRecordChanged(TField* Field) {
    // Changes in fields that don't make up the key are ignored; a null field stands for the whole
    // record and passes.
    if (Field != nullptr && std::find(FMasterFields.begin(), FMasterFields.end(), Field) == FMasterFields.end()) {
        return;
    }
    if (FMasterFields.empty() || !FDataLink->Active()) {
        SetKeyValue(Null());
        return;
    }
    SetKeyValue(FieldsArrayValue(*FDataLink->DataSet(), FMasterFields));
}

// ---- binding to the list

void TDBLookupGridKx::UpdateListFields() {
    FListActive = false;
    FListField = nullptr;
    FListFields.clear();
    // Runs on success and on failure alike, so the position fields are brought in line with
    // FListActive before an exception travels on.
    const auto Finish = [this] {
        if (FListActive) {
            KeyValueChanged();
        } else {
            UpdateListPosition();
        }
    };
    try {
        TDataSet* DS = ListDataSet();
        if (DataLink()->Active() && DS != nullptr && !FKeyFieldName.empty()) {
            CheckNotCircular();
            FKeyFields = FieldsArrayByNames(*DS, this, FKeyFieldName);
            try {
                FListFields = FieldsArrayByNames(*DS, this, FListFieldName);
            } catch (const EDatabaseError&) {
                throw EDatabaseError(u"Field '" + FListFieldName + u"' not found");
            }
            if (FLookupMode) {
                // In lookup mode the text comes from the lookup field's result field. It is put in
                // front of the list fields if ListField does not name it.
                FListField = DS->FieldByName(Field()->LookupResultField());
                if (std::find(FListFields.begin(), FListFields.end(), FListField) == FListFields.end()) {
                    FListFields.insert(FListFields.begin(), FListField);
                }
            } else {
                if (FListFields.empty()) {
                    FListFields = FKeyFields;
                }
                // An index out of range falls back to the first field: with three list fields, an
                // index of 5 gives field 0.
                const bool InRange = FListFieldIndex >= 0 && FListFieldIndex < static_cast<int>(FListFields.size());
                FListField = FListFields[InRange ? static_cast<std::size_t>(FListFieldIndex) : 0];
            }
            FListActive = true;
        }
    } catch (...) {
        Finish();
        throw;
    }
    // Needs FListActive in its final state, because MapBarFields and CollectDataSetFields choose
    // by it between the list fields and the base's fields.
    LayoutChangedNotify();
    Finish();
}

void TDBLookupGridKx::CollectDataSetFields(TList* List) {
    if (!FListActive) {
        TCustomDBGridKx::CollectDataSetFields(List);
        return;
    }
    for (TField* Field : FListFields) {
        List->Add(Field);
    }
}

// Default columns show the list fields; customised ones keep their own fields.
void TDBLookupGridKx::MapBarFields() {
    if (!FListActive || Columns()->State() == csCustomized) {
        TCustomDBGridKx::MapBarFields();
        return;
    }
    DataLink()->SetSparseMap(false);
    for (TField* Field : FListFields) {
        DataLink()->AddMapping(Field->FieldName());
    }
}

// A moved column takes its special-row cell along. Default columns are the list fields: their
// order becomes ListField's, and the text field stays the same field.
void TDBLookupGridKx::HandleColMoved(int FromIndex, int ToIndex) {
    const int From = RawToDataColumn(FromIndex);
    const int To = RawToDataColumn(ToIndex);
    const int Count = Columns()->Count();
    // Moves that touch the indicator or lie outside the columns, or that come while the list is
    // inactive, are left to the base alone.
    if (!FListActive || From == To || From < 0 || To < 0 || From >= Count || To >= Count) {
        TCustomDBGridKx::HandleColMoved(FromIndex, ToIndex);
        return;
    }
    // Read before the base move, so it tells which state the columns were in when the move began.
    const bool DefaultColumns = Columns()->State() != csCustomized;
    BeginUpdateLock();
    try {
        std::vector<String> Cells = SplitSpecRowCells(FSpecRow->CellsText());
        if (!Cells.empty()) {
            // The text may hold fewer cells than there are columns. With two cells and a move from
            // 0 to 3 it is filled up to four, so both indexes exist for MoveItem.
            Cells.resize(std::max(Cells.size(), static_cast<std::size_t>(std::max(From, To) + 1)));
            MoveItem(Cells, static_cast<std::size_t>(From), static_cast<std::size_t>(To));
            FSpecRow->SetCellsText(JoinLookupSpecRowCells(Cells));
        }
        TCustomDBGridKx::HandleColMoved(FromIndex, ToIndex);
        if (DefaultColumns && !FLookupMode && static_cast<int>(FListFields.size()) == Count) {
            // The index follows its field. On a move from 0 to 2, index 0 becomes 2 and index 1
            // becomes 0; on a move from 3 to 1, index 1 becomes 2.
            if (FListFieldIndex == From) {
                FListFieldIndex = To;
            } else if (From < FListFieldIndex && FListFieldIndex <= To) {
                --FListFieldIndex;
            } else if (To <= FListFieldIndex && FListFieldIndex < From) {
                ++FListFieldIndex;
            }
            MoveItem(FListFields, static_cast<std::size_t>(From), static_cast<std::size_t>(To));
            FListFieldName = JoinFieldNames(FListFields);
        }
    } catch (...) {
        EndUpdateLock();
        throw;
    }
    EndUpdateLock();
}

void TDBLookupGridKx::DataLinkActiveChanged(bool Active) {
    TCustomDBGridKx::DataLinkActiveChanged(Active);
    if (!ComponentState().Contains(csDestroying)) {
        UpdateListFields();
    }
}

void TDBLookupGridKx::HandleDataSetChanged() {
    TCustomDBGridKx::HandleDataSetChanged();
    UpdateListPosition();
}

void TDBLookupGridKx::HandleDataSetScrolled(int Distance) {
    TCustomDBGridKx::HandleDataSetScrolled(Distance);
    UpdateListPosition();
}

// ---- the key

bool TDBLookupGridKx::ListAtBeginning() {
    TDataSet* DS = ListDataSet();
    // Bof alone isn't enough: a dataset can stand on its first record without reporting it. The
    // record number settles that where the dataset is sequenced.
    return DS != nullptr && (DS->Bof() || (DS->IsSequenced() && DS->RecNo() <= 1));
}

// Brings the special row, the list position, the selected text and the row highlight in line with
// FKeyValue. While FLockPosition is set the list already stands where it was put, so nothing is
// located.
void TDBLookupGridKx::KeyValueChanged() {
    bool Found = false;
    if (SpecRowShown()) {
        FSpecRow->SetSelected(VariantsEqual(FKeyValue, FSpecRow->Value()));
        // A key that differs from the special row's value may still select that row: with
        // ShowIfNotInKeyList it stands in for keys the list doesn't hold, so the key is looked for
        // first.
        if (!FLockPosition && !FSpecRow->Selected() && FSpecRow->ShowIfNotInKeyList()) {
            Found = LocateKey();
            if (Found) {
                UpdateListPosition();
            } else {
                FSpecRow->SetSelected(true);
            }
        }
    } else {
        FSpecRow->SetSelected(false);
    }
    {
        TListChanging Changing(this);
        TDataSet* DS = ListDataSet();
        if (FListActive && !FLockPosition) {
            // The list moves to the key if it has it. If not, it stays where it is when the
            // special row is selected, and otherwise goes to its first record.
            if (LocateKey() || FSpecRow->Selected()) {
                UpdateListPosition();
            } else if (DS != nullptr) {
                DS->First();
            }
        }
    }
    TDataSet* DS = ListDataSet();
    // Compared afresh, because under FLockPosition no locate has run and Found says nothing.
    const bool OnKey = DS != nullptr && DS->Active() && FListActive && VariantsEqual(ListKeyValue(), FKeyValue);
    UpdateSelectedItem(OnKey || Found);
    SyncKeyRow();
    Invalidate();
}

// Moves the list to FKeyValue and tells whether it is there. A null key is never looked for. The
// selected text is updated on both outcomes.
bool TDBLookupGridKx::LocateKey() {
    TListChanging Changing(this);
    bool Result = false;
    TDataSet* DS = ListDataSet();
    try {
        if (!FKeyValue.IsNull() && DS != nullptr && DS->Active() && IsKeyValueAcceptable(FKeyFields, FKeyValue)) {
            // Locate moves the dataset, and handlers of that move could change FKeyValue; the key
            // asked for is put back afterwards.
            const Variant Saved = FKeyValue;
            if (DS->Locate(FKeyFieldName, FKeyValue, TLocateOptions{})) {
                Result = true;
                FKeyValue = Saved;
                if (UsesMemTable() && HandleAllocated()) {
                    // Brings the found row to the middle: with row 20 and 9 rows visible, the top
                    // row becomes 20 - 4 = 16.
                    SafeScrollRowToTop(Row() - FullVisibleRolRowCount() / 2);
                }
            }
        }
    } catch (const Exception&) {
        // A key of the wrong kind for the key field is no key of the list.
        Result = false;
    }
    UpdateSelectedItem(Result);
    return Result;
}

// Found must mean that the list stands on the key's record, since the text is read from the
// current record. A selected special row comes before it and supplies its own text.
void TDBLookupGridKx::UpdateSelectedItem(bool Found) {
    if (FListField == nullptr) {
        FSelectedItem.clear();
    } else if (SpecRowShown() && FSpecRow->Selected()) {
        FSelectedItem = FSpecRow->GetCellText(FListFieldIndex);
    } else if (Found) {
        const TFieldType Type = FListField->DataType();
        const bool Memo = Type == ftMemo || Type == ftWideMemo;
        FSelectedItem = Memo ? FListField->AsString() : FListField->DisplayText();
    } else {
        FSelectedItem.clear();
    }
}

void TDBLookupGridKx::UpdateListPosition() {
    TDataSet* DS = ListDataSet();
    if (FListActive && DS != nullptr) {
        // With a memory table the position is that in the whole set, RecNo counting from 1.
        // Otherwise it is the active record within the link's buffer, and the scroll steps are
        // computed from that pair.
        if (UsesMemTable()) {
            FRecordIndex = DS->RecNo() - 1;
            FRecordCount = DS->RecordCount();
        } else {
            FRecordIndex = DataLink()->ActiveRecord();
            FRecordCount = DataLink()->RecordCount();
        }
        FKeySelected = !(FKeyValue.IsNull() && DS->Bof());
    } else {
        FRecordIndex = 0;
        FRecordCount = 0;
        FKeySelected = false;
    }
    if (HandleAllocated()) {
        UpdateScrollBars();
    }
}

// Carries out a choice. An unbound grid keeps the key itself. A bound one writes it to the master
// fields, and the new key comes back through the data link's RecordChanged.
void TDBLookupGridKx::SelectKeyValue(const Variant& Value) {
    if (FMasterFields.empty()) {
        SetKeyValue(Value);
    } else if (!FieldsHoldValueKx(FMasterFields, Value)) {
        // A key its data field would cut or change is refused before the record enters its edit;
        // the list goes back to the key kept.
        MessageBeep(0);
        LocateKey();
        UpdateListPosition();
        SyncKeyRow();
        Invalidate();
        return;
    } else if (FDataLink->Edit()) {
        WriteFieldsValueKx(FMasterFields, Value);
    }
    SyncKeyRow();
    Invalidate();
    Click();
}

void TDBLookupGridKx::SelectCurrentRecord() {
    // The list already stands on the chosen record. The lock keeps KeyValueChanged, reached
    // through the write, from locating the key again, and it must be released on an exception too.
    FLockPosition = true;
    const Variant Key = ListKeyValue();
    try {
        if (!VariantsEqual(Key, FKeyValue)) {
            SelectKeyValue(Key);
        }
    } catch (...) {
        FLockPosition = false;
        throw;
    }
    FLockPosition = false;
    UpdateSelectedItem(true);
    SyncKeyRow();
}

void TDBLookupGridKx::SelectSpecRow() {
    FLockPosition = true;
    try {
        if (!VariantsEqual(FSpecRow->Value(), FKeyValue)) {
            SelectKeyValue(FSpecRow->Value());
        }
    } catch (...) {
        FLockPosition = false;
        throw;
    }
    FLockPosition = false;
    // Set here as well, because with an unchanged key SelectKeyValue isn't called and nothing else
    // would select the row.
    FSpecRow->SetSelected(true);
    UpdateSelectedItem(false);
    SyncKeyRow();
    Invalidate();
}

bool TDBLookupGridKx::CanSelectKey() {
    if (!FListActive || ReadOnly()) {
        return false;
    }
    // Unbound, the grid only keeps a key and any active list will do. Bound, there must be master
    // fields and they must allow changes.
    if (FDataLink->DataSource() == nullptr) {
        return true;
    }
    return !FMasterFields.empty() && FieldsArrayCanModify(FMasterFields);
}

// The key row is drawn selected only while the list stands on it.
void TDBLookupGridKx::SyncKeyRow() {
    TDataSet* DS = ListDataSet();
    FKeyRowVisible = FListActive && DS != nullptr && DS->Active() && !FKeyValue.IsNull() &&
                     !(SpecRowShown() && FSpecRow->Selected()) && VariantsEqual(ListKeyValue(), FKeyValue);
}

bool TDBLookupGridKx::IsCurrentRowSelected() {
    return FKeyRowVisible;
}

void TDBLookupGridKx::SpecRowChanged(TObject*) {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
        return;
    }
    // Showing or hiding it adds or removes a fixed row.
    if (FSpecRow != nullptr && FSpecRow->Visible() != (FSpecRowHeight > 0)) {
        LayoutChangedNotify();
        SetRowCount(FRowCount);
    }
    Invalidate();
}

bool TDBLookupGridKx::HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState,
                                             TColor& AColor, TFont* AFont) {
    TDataSet* DS = ListDataSet();
    if (!FKeyValue.IsNull() && FListActive && DS != nullptr && UpdateLock() == 0 &&
        VariantsEqual(ListKeyValue(), FKeyValue)) {
        TGridDrawState Selected = AState;
        // The theme is asked about the cell as if selected, whatever AState says, since it is
        // about to be drawn that way.
        Selected.Include(gdSelected);
        // The tree area of a tree-view table asks for the colour alone (no font).
        if (!UseThemedSelectionForState(IndicatorOffset() + DataCol, DataRow, Selected)) {
            AColor = clHighlight;
            if (AFont != nullptr) {
                AFont->SetColor(clHighlightText);
            }
        } else if (AFont != nullptr) {
            // The themed selection paints the background; its text is the window text.
            AFont->SetColor(clWindowText);
        }
        return true;
    }
    return false;
}

// ---- the special row

int TDBLookupGridKx::FilterRowCount() const {
    // Counting the special row here pushes the data down by one, which is why PaintCell finds it
    // at TopDataOffset() - 1.
    return TCustomDBGridKx::FilterRowCount() + (SpecRowShown() ? 1 : 0);
}

void TDBLookupGridKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    if (!SpecRowShown() || ARow != TopDataOffset() - 1 || ACol < IndicatorOffset()) {
        TCustomDBGridKx::PaintCell(ACol, ARow, State, ARect);
        return;
    }
    PaintSpecRowCell(ACol, ARect);
}

// Flat, in the special row's font and colour, the highlight colours while it is selected.
void TDBLookupGridKx::PaintSpecRowCell(int ACol, const TRect& ARect) {
    TCanvas* C = Canvas();
    const int DataCol = RawToDataColumn(ACol);
    auto* Column =
        DataCol < Columns()->Count() ? dynamic_cast<TDBLookupGridColumnKx*>(Columns()->GetColumn(DataCol)) : nullptr;
    TGridColumnSpecCellKx* Cell = Column != nullptr ? Column->SpecCell() : nullptr;
    // The font is assigned first and the highlight text colour set after it, as the assignment
    // would overwrite the colour.
    C->Font()->Assign(Cell != nullptr ? Cell->Font() : FSpecRow->Font());
    TColor Back = Cell != nullptr ? Cell->Color() : FSpecRow->Color();
    if (FSpecRow->Selected()) {
        Back = clHighlight;
        C->Font()->SetColor(clHighlightText);
    }
    C->Brush()->SetColor(Back);
    C->FillRect(ARect);
    const String Text = Cell != nullptr ? Cell->Text() : String();
    C->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Text);
    if (FSpecRow->Selected() && FHasFocus) {
        C->DrawFocusRect(ARect);
    }
}

// ---- type-ahead

void TDBLookupGridKx::ProcessSearchKey(Char Key) {
    if (FListField == nullptr) {
        return;
    }
    const TFieldKind Kind = FListField->FieldKind();
    const TFieldType Type = FListField->DataType();
    if ((Kind != fkData && Kind != fkCalculated && Kind != fkInternalCalc) ||
        (Type != ftString && Type != ftWideString)) {
        return;
    }
    if (Key == VK_BACK || Key == VK_ESCAPE) {
        FSearchText.clear();
        return;
    }
    if (Key < 32 || !CanSelectKey()) {
        return;
    }
    const Cardinal Now = TickCountMs();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 it is 512 ms. After a longer pause than allowed, the key begins a new text.
    if (Now - LastSearchKeyTick > SearchKeyPauseMs) {
        FSearchText.clear();
    }
    LastSearchKeyTick = Now;
    if (FSearchText.size() >= SearchTextMaxLength) {
        return;
    }
    const String S = FSearchText + Key;
    try {
        TListChanging Changing(this);
        // The longer text is kept only when a record matches. If "a" matches and "ax" does not,
        // the text stays "a", and a following "b" looks for "ab".
        if (ListDataSet()->Locate(FListField->FieldName(), S, TLocateOptions{loCaseInsensitive, loPartialKey})) {
            SelectKeyValue(ListKeyValue());
            FSearchText = S;
        }
    } catch (const Exception&) {
        // A locate the list cannot do keeps the text typed, as a found one would.
        FSearchText = S;
    }
}

// ---- keyboard

void TDBLookupGridKx::KeyDown(Word& Key, TShiftState Shift) {
    if (!CanSelectKey()) {
        TCustomDBGridKx::KeyDown(Key, Shift);
        return;
    }
    // Left and Right scroll only where a horizontal bar has something to scroll. Otherwise they
    // move the choice like Up and Down.
    const bool HorzBarShown = HorzScrollBar() != nullptr && HorzScrollBar()->Visible() && !AutoFitColWidths();
    // At least 1, so that the page keys still move when no full row fits.
    const int Page = std::max(1, FullVisibleRolRowCount());
    int Delta = 0;
    bool ToFirst = false;
    bool ToLast = false;
    switch (Key) {
    case VK_PRIOR:
        Delta = -Page;
        break;
    case VK_NEXT:
        Delta = Page;
        break;
    case VK_HOME:
        ToFirst = true;
        break;
    case VK_END:
        ToLast = true;
        break;
    case VK_UP:
        Delta = -1;
        break;
    case VK_DOWN:
        Delta = 1;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (HorzBarShown) {
            TCustomDBGridKx::KeyDown(Key, Shift);
            return;
        }
        Delta = Key == VK_LEFT ? -1 : 1;
        break;
    default:
        TCustomDBGridKx::KeyDown(Key, Shift);
        return;
    }
    TListChanging Changing(this);
    FSearchText.clear();
    TDataSet* DS = ListDataSet();
    const bool SpecSelected = SpecRowShown() && FSpecRow->Selected();
    // Going up from the first record, or when the special row is already selected, ends on the
    // special row, and the list shows its start.
    if (Delta < 0 && SpecRowShown() && (ListAtBeginning() || SpecSelected)) {
        SelectSpecRow();
        DS->First();
        return;
    }
    // The first data record follows the special row, so any downward key goes there instead of
    // moving from the list's hidden current record.
    if (Delta > 0 && SpecSelected) {
        DS->First();
    } else if (ToFirst) {
        DS->First();
    } else if (ToLast) {
        DS->Last();
    } else {
        // Wheel and scroll bar move the dataset without changing the key, so the list must return
        // to the key's record before a relative move. If there is no such record, KeyValueChanged
        // settles the position and the key press ends there.
        if (!UsesMemTable() && !MoveToKeyRecordOfBuffer()) {
            KeyValueChanged();
            return;
        }
        // MoveBy returns the number of records moved. Zero on the way up means the list was at its
        // first record without reporting it, and the special row comes next.
        if (DS->MoveBy(Delta) == 0 && Delta < 0 && SpecRowShown() && !SpecSelected) {
            SelectSpecRow();
            return;
        }
    }
    SelectCurrentRecord();
}

// The list stands on the key record before moving from it; false when the key is no record of it.
bool TDBLookupGridKx::MoveToKeyRecordOfBuffer() {
    TDataSet* DS = ListDataSet();
    if (FKeyValue.IsNull()) {
        return false;
    }
    if (VariantsEqual(ListKeyValue(), FKeyValue)) {
        return true;
    }
    try {
        return DS->Locate(FKeyFieldName, FKeyValue, TLocateOptions{});
    } catch (const Exception&) {
        return false;
    }
}

// ---- mouse

int TDBLookupGridKx::SpecRowTop() {
    return DataRect().Top - FSpecRowHeight;
}

void TDBLookupGridKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TRect Data = DataRect();
    const bool OnSpec = SpecRowShown() && FSpecRowHeight > 0 && Y >= SpecRowTop() && Y < Data.Top;
    const bool InData = X >= Data.Left && X < Data.Right && Y >= Data.Top && Y < Data.Bottom;
    const bool OnTreeButton = IntMemTable() != nullptr && InData && TreeNodeButtonClick(X, Y, true);
    if ((!InData && !OnSpec) || OnTreeButton) {
        TCustomDBGridKx::MouseDown(Button, Shift, X, Y);
        return;
    }
    // The base is not called on this path, so its event is raised by hand, for the other buttons
    // as well.
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
    if (Button != mbLeft) {
        return;
    }
    FSearchText.clear();
    // A popup list works without the focus. Any other grid has to get it, and the click is dropped
    // if it doesn't.
    if (!FPopup) {
        if (CanFocus()) {
            SetFocus();
        }
        if (!Focused()) {
            return;
        }
    }
    if (!CanSelectKey()) {
        return;
    }
    // A double click counts only on the row that is already current; elsewhere it is an ordinary
    // choice.
    if (Shift.Contains(ssDouble) && InData && MouseCoord(X, Y).Y == Row()) {
        DblClick();
        return;
    }
    // The capture keeps moves coming from outside the window, which the scrolling while dragging
    // needs. MouseUp ends the timer, the capture and FTracking together.
    SetMouseCapture(true);
    FTracking = true;
    FMousePos = Y;
    SelectItemAt(X, Y);
}

void TDBLookupGridKx::MouseMove(TShiftState Shift, int X, int Y) {
    if (!FTracking) {
        TCustomDBGridKx::MouseMove(Shift, X, Y);
        return;
    }
    SelectItemAt(X, Y);
    // Kept for the timer's steps, which come without mouse coordinates.
    FMousePos = Y;
    DragScrollStep();
    if (OnMouseMove) {
        OnMouseMove(this, Shift, X, Y);
    }
}

void TDBLookupGridKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FTracking) {
        TCustomDBGridKx::MouseUp(Button, Shift, X, Y);
        return;
    }
    FTracking = false;
    SwitchGridTimer(false, 0);
    SetMouseCapture(false);
    // A release on the titles or above the grid selects nothing more; the last choice made while
    // dragging stands.
    if (Y >= GetTitlesHeight()) {
        SelectItemAt(X, Y);
    }
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
}

void TDBLookupGridKx::SelectItemAt(int X, int Y) {
    TListChanging Changing(this);
    const TRect Data = DataRect();
    if (SpecRowShown() && FSpecRowHeight > 0 && Y >= SpecRowTop() && Y < Data.Top) {
        SelectSpecRow();
        return;
    }
    if (Y < Data.Top) {
        return;
    }
    // A point below the window counts as its last line: with a client height of 120, a Y of 150
    // becomes 119.
    Y = std::min(Y, ClientHeight() - 1);
    if (X < Data.Left || X >= Data.Right) {
        return;
    }
    // The clicked row's distance from the current row is the number of records to move: row 5 with
    // current row 3 moves the list by 2.
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.Y < TopDataOffset()) {
        return;
    }
    // The grid's current row is the list's current record.
    ListDataSet()->MoveBy(Cell.Y - Row());
    SelectCurrentRecord();
}

// One step of scrolling while the pressed mouse is above or below the list; the grid timer
// repeats it faster the farther away the mouse is.
void TDBLookupGridKx::DragScrollStep() {
    TDataSet* DS = ListDataSet();
    int Distance = 0;
    if (FMousePos < 0) {
        Distance = -FMousePos;
        if (SpecRowShown() && ListAtBeginning()) {
            SelectSpecRow();
        } else {
            DS->MoveBy(-1);
            SelectCurrentRecord();
        }
    } else if (FMousePos >= ClientHeight()) {
        Distance = FMousePos - ClientHeight() + 1;
        DS->MoveBy(1);
        SelectCurrentRecord();
    } else {
        SwitchGridTimer(false, 0);
        return;
    }
    // At 5 pixels outside, the next step comes after 200 - 75 = 125 ms. From 14 pixels on the
    // result would be negative and is held at 0, since the cast to an unsigned type would turn it
    // into a huge delay.
    SwitchGridTimer(true, static_cast<Cardinal>(std::max(0, 200 - 15 * Distance)));
}

void TDBLookupGridKx::AutoScrollWhileDragging(TObject* Sender) {
    // While the operator drags over the list the timer's call makes a step of the list; otherwise
    // it belongs to the base grid.
    if (FTracking) {
        DragScrollStep();
        return;
    }
    TCustomDBGridKx::AutoScrollWhileDragging(Sender);
}

// The list dataset moves so that the wanted records fill the buffer the rows show: a move past the
// buffer's edge brings one more record (line) or a buffer more (page) into view.
void TDBLookupGridKx::HandleVertScrollCommand(TScrollCode Code, int Pos) {
    if (UsesMemTable()) {
        TCustomDBGridKx::HandleVertScrollCommand(Code, Pos);
        return;
    }
    if (!FListActive) {
        return;
    }
    TListChanging Changing(this);
    FSearchText.clear();
    TDataSet* DS = ListDataSet();
    // With 10 records in the buffer and index 3 this moves by -12: 3 up to the top and 9 beyond
    // it, so the old top record ends at the bottom.
    const auto PageUp = [&] { DS->MoveBy(1 - FRecordIndex - FRecordCount); };
    // With the same figures this moves by 15: 6 down to the bottom record and 9 beyond it, so the
    // old bottom record ends at the top.
    const auto PageDown = [&] { DS->MoveBy(2 * FRecordCount - FRecordIndex - 2); };
    switch (Code) {
    case scLineUp:
        // One record past the buffer's top: index 3 moves by -4. Line down mirrors it, with 10 - 3
        // = 7 to pass the bottom.
        DS->MoveBy(-FRecordIndex - 1);
        break;
    case scLineDown:
        DS->MoveBy(FRecordCount - FRecordIndex);
        break;
    case scPageUp:
        PageUp();
        break;
    case scPageDown:
        PageDown();
        break;
    case scPosition:
        switch (Pos) {
        case 0:
            DS->First();
            break;
        case 1:
            PageUp();
            break;
        case 3:
            PageDown();
            break;
        case 4:
            DS->Last();
            break;
        default:
            break;
        }
        break;
    case scTrack:
        // The bar's position is the top record's index (RecNo counts from 1).
        if (DS->IsSequenced()) {
            const int Saved = DataLink()->ActiveRecord();
            // RecNo is read for the active record, so the top one is made active first. The old
            // active record is restored only if the list needn't move.
            DataLink()->SetActiveRecord(0);
            const int Distance = Pos - (DS->RecNo() - 1);
            if (Distance < 0) {
                DS->MoveBy(Distance);
            } else if (Distance > 0) {
                // Moving down has to pass the whole buffer first. With 10 records, a top index of
                // 20 and Pos 25, the move is 5 + 9 = 14, to record 34, which leaves 25 at the top.
                DS->MoveBy(Distance + DataLink()->RecordCount() - 1);
            } else {
                DataLink()->SetActiveRecord(Saved);
            }
        }
        break;
    case scTop:
        DS->First();
        break;
    case scBottom:
        DS->Last();
        break;
    default:
        break;
    }
}

bool TDBLookupGridKx::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    if (UsesMemTable() && !Shift.Contains(ssShift)) {
        TCustomDBGridKx::DoMouseWheelDown(Shift, MousePos);
        return true;
    }
    // Moves one record past the buffer's end, as a line scroll does. The key stays as it was, so
    // the wheel only looks through the list.
    if (FListActive) {
        TListChanging Changing(this);
        ListDataSet()->MoveBy(FRecordCount - FRecordIndex);
    }
    return true;
}

bool TDBLookupGridKx::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    if (UsesMemTable() && !Shift.Contains(ssShift)) {
        TCustomDBGridKx::DoMouseWheelUp(Shift, MousePos);
        return true;
    }
    if (FListActive) {
        TListChanging Changing(this);
        ListDataSet()->MoveBy(-FRecordIndex - 1);
    }
    return true;
}

void TDBLookupGridKx::WMSetFocus(TMessage& Message) {
    // A text begun before the focus was lost is not continued. The repaint shows or removes the
    // focus rectangle of a selected special row, which depends on FHasFocus.
    FSearchText.clear();
    FHasFocus = true;
    TCustomDBGridKx::WMSetFocus(Message);
    Invalidate();
}

void TDBLookupGridKx::WMKillFocus(TMessage& Message) {
    FHasFocus = false;
    TCustomDBGridKx::WMKillFocus(Message);
    Invalidate();
}

} // namespace kx
