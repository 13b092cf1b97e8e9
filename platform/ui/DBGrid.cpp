// DBGrid.cpp: the plain data grid, its data link, columns and in-place editor.
#include "platform/ui/DBGrid.h"

#include "platform/ui/StdEdit.h"

#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"

#include <algorithm>

namespace kx {

namespace {

// Shows the rows a data link buffers as a grid of cells and edits one cell at a time through a
// child edit box. Link events enter through TGridDataLink and end in BuildColumns, DataChanged or
// UpdateData; keys, mouse and scroll bars go through MoveBy and MoveCol, which save pending text
// before they move. FEditModified marks editor text not yet written to its field, and
// FLoadingEditor marks changes the grid makes itself, so they are not taken for typing. HideEditor
// does not save, so a caller that wants the text kept must run UpdateData or the link's
// UpdateRecord first.
constexpr int IndicatorWidth = 11;
constexpr int CheckSize = 13;
// Ctrl with a letter arrives as a character numbered by the letter's place in the alphabet, so V
// gives 22 and X gives 24. Both are below 0x20 and need their own test in the editor's KeyPress.
constexpr Char CtrlV = 22;
constexpr Char CtrlX = 24;

// Text fields limit the editor as an edit box bound to them does; others take any length.
int EditorMaxLength(const TField* Field) {
    // A null Field fails the cast as well and gives 0.
    return dynamic_cast<const TStringField*>(Field) ? Field->Size() : 0;
}

// Ctrl+Tab and Ctrl+Shift+Tab are never the grid's: they belong to the page control around it.
bool CtrlDown() {
    // GetKeyState reports a held key in the high bit, which makes the signed result negative.
    return GetKeyState(VK_CONTROL) < 0;
}

} // namespace

// The grid's link: every data event becomes a repaint, a layout or an editor update.
class TGridDataLink : public TDataLink {
public:
    // The event overrides use Grid without a test, so it must be set before a data source is
    // attached.
    TDBGrid* Grid = nullptr;
    bool Modified = false;

protected:
    void ActiveChanged() override { Grid->LinkActive(); }
    void DataSetChanged() override { Grid->DataChanged(); }
    void DataSetScrolled(int Distance) override { Grid->DataChanged(); }
    void LayoutChanged() override { Grid->LayoutChanged(); }
    void RecordChanged(TField* Field) override { Grid->DataChanged(); }
    void EditingChanged() override { Grid->EditingChanged(); }
    // Reached when the link wants pending edits; the grid then writes the editor's text to the
    // selected field, if there is any unsaved.
    void UpdateData() override { Grid->UpdateData(); }
};

// The in-place editor: keys that move between cells go to the grid.
class TDBGridPlainInplaceEdit : public TCustomEdit {
public:
    TDBGrid* Grid = nullptr;

protected:
    void CreateParams(TCreateParams& Params) override {
        TCustomEdit::CreateParams(Params);
        Params.Style |= ES_MULTILINE; // takes a formatting rectangle
    }
    void KeyPress(Char& Key) override {
        TCustomEdit::KeyPress(Key);
        // These keys act on key down, where the grid moves or closes the editor. Their characters
        // still follow and would otherwise be typed into the multiline text.
        if (Key == u'\r' || Key == u'\t' || Key == VK_ESCAPE) {
            Key = 0; // the grid took the key down already
            return;
        }
        // Only characters that change the text start an edit, so Ctrl+C, for example, leaves the
        // row in browse state.
        if (Key >= 0x20 || Key == VK_BACK || Key == CtrlV || Key == CtrlX) {
            Grid->BeginEditorEdit();
        }
    }
    void KeyDown(Word& Key, TShiftState Shift) override {
        // The grid is asked first. A key it used is zeroed here because EditorKeyDown works on its
        // own copy of Key.
        if (Grid->EditorKeyDown(Key, Shift)) {
            Key = 0;
            return;
        }
        // Delete and Shift+Insert change the text without a printable character, so KeyPress would
        // not start the edit for them. It starts before the base class handles the key.
        if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) {
            Grid->BeginEditorEdit();
        }
        TCustomEdit::KeyDown(Key, Shift);
    }
    void WMCut(TMessage& Message) override {
        // The dataset goes into edit state before the text changes, so that the editor is no
        // longer read-only when the cut is carried out; paste and clear follow the same order.
        Grid->BeginEditorEdit();
        TCustomEdit::WMCut(Message);
    }
    void WMPaste(TMessage& Message) override {
        Grid->BeginEditorEdit();
        TCustomEdit::WMPaste(Message);
    }
    void WMClear(TMessage& Message) override {
        Grid->BeginEditorEdit();
        TCustomEdit::WMClear(Message);
    }
    void WMGetDlgCode(TMessage& Message) override {
        TCustomEdit::WMGetDlgCode(Message);
        // A dialog would otherwise keep arrows, Enter and Escape for itself. Tab is claimed only
        // with dgTabs, and not while Ctrl is down.
        Message.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        if (Grid->Options().Contains(dgTabs) && !CtrlDown()) {
            Message.Result |= DLGC_WANTTAB;
        }
    }
};

// --- TColumnTitle, TColumn, TDBGridColumns ---

const TClassRef& TColumnTitle::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TColumnTitle>(u"TColumnTitle", &TPersistent::StaticClass());
    return Ref;
}

void TColumnTitle::SetCaption(const String& Value) {
    if (Value == FCaption) {
        return;
    }
    FCaption = Value;
    // A title can exist without a column, in which case there is no layout to refresh.
    if (FColumn) {
        FColumn->Changed(false);
    }
}

const TClassRef& TColumn::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TColumn>(u"TColumn", &TCollectionItem::StaticClass());
    return Ref;
}

TColumn::TColumn() = default;
TColumn::~TColumn() = default;

void TColumn::Create(TCollection* Collection) {
    // The title is made before the base Create gets the collection, because BuildColumns
    // dereferences Title() of each visible column it finds there.
    FTitle.reset(New<TColumnTitle>());
    FTitle->FColumn = this;
    TCollectionItem::Create(Collection);
}

void TColumn::SetFieldName(const String& Value) {
    if (Value == FFieldName) {
        return;
    }
    FFieldName = Value;
    Changed(false);
}

void TColumn::SetWidth(int Value) {
    if (Value == FWidth) {
        return;
    }
    // Zero or a negative width means no width of its own: BuildColumns then measures one.
    FWidth = Value;
    Changed(false);
}

void TColumn::SetReadOnly(bool Value) {
    if (Value == FReadOnly) {
        return;
    }
    FReadOnly = Value;
    Changed(false);
}

void TColumn::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    Changed(false);
}

const TClassRef& TDBGridColumns::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridColumns>(u"TDBGridColumns", &TOwnedCollection::StaticClass());
    return Ref;
}

void TDBGridColumns::Update(TCollectionItem* Item) {
    // Whichever item changed, the whole layout is resolved again, since one column's width or
    // visibility shifts the columns after it. An owner that is not a TDBGrid is left alone.
    if (auto* Grid = dynamic_cast<TDBGrid*>(GetOwner())) {
        Grid->LayoutChanged();
    }
}

// --- TDBGrid: construction and properties ---

const TClassRef& TDBGrid::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGrid>(u"TDBGrid", &TCustomControl::StaticClass());
    return Ref;
}

TDBGrid::TDBGrid() = default;
TDBGrid::~TDBGrid() = default;

void TDBGrid::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents});
    SetBounds(Left(), Top(), 320, 120);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    SetBorderStyle(bsSingle);
    FOptions = {dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
    FDataLink.reset(New<TGridDataLink>());
    // Set at once, before any data source can send the link an event.
    FDataLink->Grid = this;
    auto* Cols = New<TDBGridColumns>(this, TColumn::StaticClass());
    FColumns.reset(Cols);
}

void TDBGrid::Destroy() {
    // The link goes before the columns because its events run LayoutChanged, which reads FColumns.
    FDataLink.reset();
    FColumns.reset();
    TCustomControl::Destroy();
}

TDataSource* TDBGrid::DataSource() const {
    return FDataLink->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) {
        // Asks to be told when the source is destroyed; Notification then detaches the link from
        // it.
        Value->FreeNotification(this);
    }
    // Resolves the columns for the new source, and closes the editor if the link is now inactive.
    LinkActive();
}

void TDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // FDataLink is tested first because Destroy has already reset it when the base class tears
    // down, and DataSource() reads through it.
    if (FDataLink && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
    if (AComponent == FEditor) {
        // The rest of the grid takes a non-null FEditor for a live control, so the pointer is
        // cleared as the editor goes.
        FEditor = nullptr;
    }
}

void TDBGrid::SetOptions(TDBGridOptions Value) {
    if (Value == FOptions) {
        return;
    }
    FOptions = Value;
    // Neither row selection nor a grid without dgEditing has a cell editor, so an open one closes
    // before the layout is redone.
    if (FOptions.Contains(dgRowSelect) || !FOptions.Contains(dgEditing)) {
        HideEditor();
    }
    // Options decide the title height and the indicator width, and with them the number of rows
    // that fit.
    LayoutChanged();
}

void TDBGrid::SetAllowedOperations(TDBGridAllowedOperations Value) {
    if (Value == FAllowedOperations) {
        return;
    }
    FAllowedOperations = Value;
    if (!CanEditRow()) {
        HideEditor();
    }
}

void TDBGrid::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (Value) {
        HideEditor();
    }
}

int TDBGrid::DefaultRowHeight() const {
    // The sample has a capital and a descender. The 4 extra pixels leave 2 above the text, where
    // PaintCell starts it, and 2 below: text 13 high gives a row of 17.
    return Canvas()->TextHeight(u"Wg") + 4;
}

TCustomEdit* TDBGrid::InplaceEditor() const {
    return FEditor;
}

TField* TDBGrid::SelectedField() const {
    // FCol stays 0 when there are no columns, so the range test is needed. The result is also null
    // for a column that has no field behind it.
    return FCol < ColumnCount() ? FCols[FCol].Field : nullptr;
}

void TDBGrid::SetSelectedIndex(int Value) {
    MoveCol(Value);
}

void TDBGrid::SetEditorMode(bool Value) {
    if (Value) {
        ShowEditor(nullptr);
    } else {
        HideEditor();
    }
}

// --- layout ---

void TDBGrid::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_VSCROLL | WS_HSCROLL;
}

void TDBGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    // Rows could not be counted before the window existed, so the link gets its buffer size here.
    UpdateRowCount();
    UpdateScrollBars();
}

int TDBGrid::DataLeft() const {
    return FOptions.Contains(dgIndicator) ? IndicatorWidth : 0;
}

int TDBGrid::TitleHeight() const {
    return FOptions.Contains(dgTitles) ? DefaultRowHeight() + 1 : 0;
}

int TDBGrid::VisibleRows() const {
    // Counts whole rows only, and at least one, so the link keeps a buffer even in a tiny window.
    // With a client height of 120, titles of 18 and rows of 17, (120 - 18) / 17 gives 6.
    return std::max(1, (ClientHeight() - TitleHeight()) / DefaultRowHeight());
}

TRect TDBGrid::CellRect(int Col, int Row) const {
    // Row -1 is the title row and Col -1 the indicator column. Widths add up from FLeftCol: with
    // data starting at 11, FLeftCol 1 and widths 50, 80 and 60, column 2 spans 91 to 151. A column
    // scrolled off to the left or out of range gives an empty rectangle, which PlaceEditor tests
    // for.
    const int H = DefaultRowHeight();
    const int Top = Row < 0 ? 0 : TitleHeight() + Row * H;
    const int Bottom = Row < 0 ? TitleHeight() : Top + H;
    if (Col < 0) {
        return Rect(0, Top, DataLeft(), Bottom);
    }
    int X = DataLeft();
    for (int I = FLeftCol; I < Col && I < ColumnCount(); ++I) {
        X += FCols[I].Width;
    }
    if (Col < FLeftCol || Col >= ColumnCount()) {
        return Rect(0, 0, 0, 0);
    }
    return Rect(X, Top, X + FCols[Col].Width, Bottom);
}

bool TDBGrid::MouseCell(int X, int Y, int& Col, int& Row) const {
    // Titles and the indicator are not cells. Col and Row mean something only when the result is
    // true.
    if (Y < TitleHeight() || X < DataLeft()) {
        return false;
    }
    Row = (Y - TitleHeight()) / DefaultRowHeight();
    // Row is an index into the link's buffer, comparable with ActiveRecord; the blank area below
    // the last record is no cell. With titles of 18 and rows of 17, Y 40 is row 1.
    if (Row >= FDataLink->RecordCount()) {
        return false;
    }
    for (Col = FLeftCol; Col < ColumnCount(); ++Col) {
        const TRect R = CellRect(Col, Row);
        if (X >= R.Left && X < R.Right) {
            return true;
        }
    }
    return false;
}

// Resolves the columns from the collection, or from the dataset's visible fields.
void TDBGrid::BuildColumns() {
    FCols.clear();
    // Without an active dataset the collection's columns are still laid out, with null fields;
    // with an empty collection there are then no columns at all.
    TDataSet* DS = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    // Measuring text lays it out, and the columns are resolved again at every change of one, so
    // only a column without a width of its own is measured.
    int Digit = -1;
    auto NaturalWidth = [&](const TField* F, const String& Title) {
        if (!F) {
            return 64;
        }
        if (Digit < 0) {
            Digit = Canvas()->TextWidth(u"0");
        }
        // A display width of 10 with digits 7 wide needs 70; against a title of 45 the result is
        // 74 with the margin.
        return std::max(F->DisplayWidth() * Digit, Canvas()->TextWidth(Title)) + 4;
    };
    auto Add = [&](TField* F, const String& Title, int Width, bool ReadOnly) {
        TColInfo Info;
        Info.Field = F;
        Info.Title = !Title.empty() ? Title : (F ? F->DisplayLabel() : String());
        // The 300 limit holds back measured widths only; a width set on the column is taken as it
        // is.
        Info.Width = Width > 0 ? Width : std::min(NaturalWidth(F, Info.Title), 300);
        Info.ReadOnly = ReadOnly;
        FCols.push_back(Info);
    };
    // Any column in the collection, even a hidden one, turns off the dataset's own field list.
    if (FColumns->Count() > 0) {
        for (int I = 0; I < FColumns->Count(); ++I) {
            const TColumn* C = FColumns->Items(I);
            if (C->Visible()) {
                Add(DS ? DS->FindField(C->FieldName()) : nullptr, C->Title()->Caption(), C->Width(), C->ReadOnly());
            }
        }
    } else if (DS) {
        for (int I = 0; I < DS->FieldCount(); ++I) {
            TField* F = DS->Fields()[I];
            if (F->Visible()) {
                Add(F, String(), 0, false);
            }
        }
    }
    // The inner max keeps the upper bound at 0 or more when there are no columns, as clamp needs.
    // FCol is then 0 but no valid index.
    FCol = std::clamp(FCol, 0, std::max(0, ColumnCount() - 1));
    // The first shown column never lies past the current one, so the current cell is not scrolled
    // off to the left.
    FLeftCol = std::clamp(FLeftCol, 0, FCol);
}

void TDBGrid::UpdateRowCount() {
    if (HandleAllocated()) {
        // One buffered record for each visible row: Paint and MouseCell use buffer indexes as row
        // numbers.
        FDataLink->SetBufferCount(VisibleRows());
    }
}

void TDBGrid::UpdateScrollBars() {
    if (!HandleAllocated()) {
        return;
    }
    TScrollInfo Si;
    // SIF_DISABLENOSCROLL keeps a bar with nothing to scroll visible but disabled, so the client
    // area does not change size.
    Si.Mask = SIF_ALL | SIF_DISABLENOSCROLL;
    TDataSet* DS = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    if (DS && DS->IsSequenced() && DS->RecordCount() > 0) {
        // Positions are record numbers counted from 0: 100 records, 6 visible rows and RecNo 10
        // give Max 99, Page 6 and Pos 9. A dataset that is not sequenced has no such numbers and
        // skips this.
        Si.Max = DS->RecordCount() - 1;
        Si.Page = static_cast<UINT>(VisibleRows());
        Si.Pos = std::max(0, DS->RecNo() - 1);
    }
    SetScrollInfo(WindowHandle(), SB_VERT, Si, true);
    TScrollInfo Hi;
    Hi.Mask = SIF_ALL | SIF_DISABLENOSCROLL;
    // The horizontal bar counts columns, not pixels.
    Hi.Max = std::max(0, ColumnCount() - 1);
    Hi.Page = 1;
    Hi.Pos = FLeftCol;
    SetScrollInfo(WindowHandle(), SB_HORZ, Hi, true);
}

// --- data link events ---

void TDBGrid::LinkActive() {
    LayoutChanged();
    if (!FDataLink->Active()) {
        HideEditor();
    }
}

void TDBGrid::LayoutChanged() {
    // Columns come first and the buffer size second, because DataChanged may load and place the
    // editor from both.
    BuildColumns();
    UpdateRowCount();
    DataChanged();
}

void TDBGrid::DataChanged() {
    // An editor with nothing typed is loaded again from the current row. One with unsaved text, or
    // one in the middle of loading, is only moved to its cell; loading it here would lose the text
    // or re-enter ShowEditor.
    if (!FLoadingEditor && FEditor && FEditor->Visible() && !FEditModified) {
        ShowEditor(nullptr); // the editor follows the row
    } else if (FEditor && FEditor->Visible()) {
        PlaceEditor();
    }
    UpdateScrollBars();
    Invalidate();
}

void TDBGrid::EditingChanged() {
    if (FEditor && FEditor->Visible()) {
        // Opens for typing an editor that ShowEditor made read-only while the dataset was
        // browsing.
        FEditor->SetReadOnly(!CanEditCell());
    }
    Invalidate();
}

void TDBGrid::UpdateData() {
    TField* F = SelectedField();
    if (!F || !FEditModified || !FEditor) {
        return;
    }
    F->SetText(FEditor->Text());
    // Cleared only after SetText returns. If the field refuses the text, the flag stays set and
    // the text stays pending; a data event raised during SetText also finds it set and does not
    // reload the editor.
    FEditModified = false;
}

// --- editing ---

bool TDBGrid::CanEditCell() const {
    TField* F = SelectedField();
    // The order matters: F is tested before it is used, and a non-null F also proves that FCol is
    // a valid index into FCols.
    return FOptions.Contains(dgEditing) && !FOptions.Contains(dgRowSelect) && !FReadOnly && F && F->CanModify() &&
           !FCols[FCol].ReadOnly && !FDataLink->ReadOnly() && CanEditRow();
}

// A row being inserted or edited is the dataset's already; in browse state an edit of a stored row is
// an update, and an edit of an empty dataset becomes an insert.
bool TDBGrid::CanEditRow() const {
    if (!FDataLink->Active()) {
        return false;
    }
    const TDataSet* DS = FDataLink->DataSet();
    if (DS->State() != dsBrowse) {
        return true;
    }
    if (DS->IsEmpty()) {
        return FAllowedOperations.Contains(alopInsert) || FAllowedOperations.Contains(alopAppend);
    }
    return FAllowedOperations.Contains(alopUpdate);
}

// Puts the dataset in edit state for a change the editor is about to make; entering it repaints
// the row while the editor keeps what it holds. False when the cell may not change.
bool TDBGrid::BeginEditorEdit() {
    if (!CanEditCell()) {
        return false;
    }
    // While this is set, DataChanged leaves the editor's text alone and EditorChanged does not
    // mark it modified.
    FLoadingEditor = true;
    try {
        FDataLink->Edit();
    } catch (...) {
        // Left set after a failure, the flag would make EditorChanged ignore all later typing.
        FLoadingEditor = false;
        throw;
    }
    FLoadingEditor = false;
    return FDataLink->Editing();
}

bool TDBGrid::IsBooleanCol(int Col) const {
    // The range test lets callers pass FCol even when there are no columns.
    return Col >= 0 && Col < ColumnCount() && FCols[Col].Field && FCols[Col].Field->DataType() == ftBoolean;
}

void TDBGrid::ToggleBoolean() {
    if (!CanEditCell() || !FDataLink->Edit()) {
        return;
    }
    TField* F = SelectedField();
    // Null and false both become true, and true becomes false; a toggle never brings null back.
    F->SetAsBoolean(F->IsNull() || !F->AsBoolean());
}

// Shows the editor on the current cell, loaded from the field (or with a first typed character).
void TDBGrid::ShowEditor(const String* FirstChar) {
    // Boolean cells have no text editor; they change through ToggleBoolean.
    if (!FOptions.Contains(dgEditing) || FOptions.Contains(dgRowSelect) || !SelectedField() || IsBooleanCol(FCol)) {
        return;
    }
    if (!CanEditRow()) {
        HideEditor(); // no row to edit, or none that may change
        return;
    }
    if (!FEditor) {
        FEditor = New<TDBGridPlainInplaceEdit>(this);
        FEditor->Grid = this;
        FEditor->SetBorderStyle(bsNone);
        FEditor->SetAutoSize(false);
        FEditor->SetTabStop(false);
        // Stays hidden until it is loaded and placed, so it does not flash at a wrong position.
        FEditor->SetVisible(false);
        FEditor->SetParent(this);
        FEditor->OnChange = TNotifyEvent(this, &TDBGrid::EditorChanged);
    }
    // Asked before the alignment is set: a new alignment remakes the editor's window, and with it
    // goes the focus that window held.
    const bool TakeFocus = Focused() || FEditor->Focused();
    // Setting the text can fire OnChange, which must not count as the user's edit.
    FLoadingEditor = true;
    FEditor->SetFont(Font());
    // The text stays where the cell painted it.
    FEditor->SetAlignment(SelectedField()->Alignment());
    FEditor->SetMaxLength(EditorMaxLength(SelectedField()));
    FEditor->SetText(SelectedField()->Text());
    // Read-only until the dataset is in edit state. The first changing key or paste calls
    // BeginEditorEdit, and EditingChanged then lifts it.
    FEditor->SetReadOnly(!CanEditCell() || !FDataLink->Editing());
    FLoadingEditor = false;
    // The editor now holds the field's own text. Unsaved text from before is gone, so MoveCol and
    // MoveBy write it out first.
    FEditModified = false;
    FEditorMode = true;
    PlaceEditor();
    FEditor->SetVisible(true);
    if (TakeFocus) {
        FEditor->SetFocus();
    }
    FEditor->SelectAll();
    if (FirstChar) {
        // Posted after SelectAll, the character replaces the loaded text and passes through the
        // editor's KeyPress like any typed one. The string must not be empty.
        PostMessage(FEditor->Handle(), WM_CHAR, (*FirstChar)[0], 0);
    }
}

void TDBGrid::HideEditor() {
    // Cleared even when no editor is showing, so the mode cannot outlast the editor.
    FEditorMode = false;
    if (!FEditor || !FEditor->Visible()) {
        return;
    }
    // Read before hiding, which can itself take the focus away. The focus then returns to the
    // grid, so that the arrow keys keep working.
    const bool HadFocus = FEditor->Focused();
    FEditor->SetVisible(false);
    if (HadFocus && HandleAllocated()) {
        SetFocus();
    }
}

void TDBGrid::PlaceEditor() {
    const TRect R = CellRect(FCol, FDataLink->ActiveRecord());
    if (R.Width() <= 0) {
        FEditor->SetVisible(false);
        return;
    }
    // Inset by 1 on each side. With the text rectangle's own offset of 1, the text starts 2 pixels
    // into the cell, where PaintCell draws it. A cell of 80 by 17 gives an editor of 78 by 15.
    FEditor->SetBounds(R.Left + 1, R.Top + 1, R.Width() - 2, R.Height() - 2);
    const TRect Text = Rect(1, 1, R.Width() - 3, R.Height() - 2);
    // Only a multiline edit control obeys this message, hence ES_MULTILINE in CreateParams.
    SendMessage(FEditor->Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&Text));
}

void TDBGrid::EditorChanged(TObject* Sender) {
    if (FLoadingEditor) {
        return;
    }
    FEditModified = true;
}

// Keys the editor hands to the grid; true when the grid used the key.
bool TDBGrid::EditorKeyDown(Word Key, TShiftState Shift) {
    switch (Key) {
    case VK_LEFT:
    case VK_HOME:
        // Left and Home leave the cell only with the caret at the start and nothing selected. A
        // freshly opened editor has its text selected, so the first press just drops the
        // selection.
        if (FEditor->SelStart() != 0 || FEditor->SelLength() != 0) {
            return false;
        }
        break;
    case VK_RIGHT:
    case VK_END:
        // The mirror case at the end: in "abc" with the caret at 3, Right goes to the next column.
        // An empty text meets both tests.
        if (FEditor->SelStart() != static_cast<int>(FEditor->Text().size()) || FEditor->SelLength() != 0) {
            return false;
        }
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_F2:
        break;
    default:
        return false;
    }
    // Key is a copy here, so zeroing it in KeyDown does not reach the editor; the true result does
    // that job.
    KeyDown(Key, Shift);
    return true;
}

// --- navigation ---

void TDBGrid::MoveBy(int Distance) {
    if (!FDataLink->Active() || Distance == 0) {
        return;
    }
    // Written before the record changes, or the text would belong to another row. This also clears
    // FEditModified, so DataChanged can load the editor from the new row.
    UpdateData();
    FDataLink->DataSet()->MoveBy(Distance);
}

void TDBGrid::MoveCol(int Col) {
    // Callers may pass FCol - 1 or ColumnCount() - 1 unchecked; at an edge the move comes to
    // nothing.
    Col = std::clamp(Col, 0, std::max(0, ColumnCount() - 1));
    if (Col == FCol) {
        return;
    }
    const bool WasEditing = FEditorMode && !FOptions.Contains(dgAlwaysShowEditor);
    FDataLink->UpdateRecord(); // the cell's text goes to its field before another cell shows
    FCol = Col;
    if (FCol < FLeftCol) {
        FLeftCol = FCol;
    }
    // Scrolls until the cell's right edge fits, but not past the column itself, so one wider than
    // the window shows from its left edge. With data from 11, three columns of 100 and a client
    // width of 250, going to column 2 ends at 311, then at 211 once FLeftCol is 1.
    while (FLeftCol < FCol && CellRect(FCol, 0).Right > ClientWidth()) {
        ++FLeftCol;
    }
    // Hidden first because ShowEditor returns early on a boolean column and would leave the old
    // editor standing. Moving onto such a column therefore ends editing mode.
    HideEditor();
    if (WasEditing || FOptions.Contains(dgAlwaysShowEditor)) {
        ShowEditor(nullptr);
    }
    UpdateScrollBars();
    Invalidate();
}

void TDBGrid::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // The base class runs first and may have used the key up, which leaves it 0.
    if (!FDataLink->Active() || Key == 0) {
        return;
    }
    TDataSet* DS = FDataLink->DataSet();
    const bool Ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
    case VK_UP:
        MoveBy(-1);
        break;
    case VK_DOWN:
        MoveBy(1);
        break;
    case VK_PRIOR:
        MoveBy(-VisibleRows());
        break;
    case VK_NEXT:
        MoveBy(VisibleRows());
        break;
    case VK_LEFT:
        MoveCol(FCol - 1);
        break;
    case VK_RIGHT:
        MoveCol(FCol + 1);
        break;
    case VK_HOME:
        if (Ctrl) {
            // First and Last bypass MoveBy, so the pending text has to be written here.
            UpdateData();
            DS->First();
        }
        MoveCol(0);
        break;
    case VK_END:
        if (Ctrl) {
            UpdateData();
            DS->Last();
        }
        MoveCol(ColumnCount() - 1);
        break;
    case VK_TAB:
        if (!FOptions.Contains(dgTabs) || Ctrl) {
            // Returns without zeroing Key, so the Tab is not marked as used.
            return;
        }
        if (Shift.Contains(ssShift)) {
            if (FCol > 0) {
                // Past either end of the row, Tab wraps: forward to the first column of the next
                // record, backward to the last column of the previous one.
                MoveCol(FCol - 1);
            } else if (!DS->Bof()) {
                MoveBy(-1);
                MoveCol(ColumnCount() - 1);
            }
        } else if (FCol < ColumnCount() - 1) {
            MoveCol(FCol + 1);
        } else {
            MoveBy(1);
            MoveCol(0);
        }
        break;
    case VK_F2:
        // Opens only: a second F2 closing the editor would send End and typing to the grid, and
        // reopening it would drop what was typed.
        if (!FEditorMode) {
            ShowEditor(nullptr);
        }
        break;
    case VK_RETURN:
        if (FEditorMode) {
            // Saved first, since HideEditor does not. The value reaches the field, but this does
            // not post the row.
            UpdateData();
            HideEditor();
        } else {
            ShowEditor(nullptr);
        }
        break;
    case VK_ESCAPE:
        if (FEditModified) {
            // Escape works in steps: unsaved cell text goes first, then the row's edit, then the
            // editor itself. The flag is cleared before UpdateRecord, so UpdateData has nothing to
            // write.
            FEditModified = false;
            HideEditor();
            FDataLink->UpdateRecord();
            Invalidate();
        } else if (DS->State() == dsEdit || DS->State() == dsInsert) {
            DS->Cancel();
        } else {
            HideEditor();
        }
        break;
    default:
        return;
    }
    // Reached by each handled key, including one that could not move; default returns earlier and
    // leaves its key alone.
    Key = 0;
}

void TDBGrid::KeyPress(Char& Key) {
    TCustomControl::KeyPress(Key);
    if (!FDataLink->Active() || Key == 0) {
        return;
    }
    if (Key == u' ' && IsBooleanCol(FCol)) {
        ToggleBoolean();
        Key = 0;
        return;
    }
    // Edit comes before ShowEditor, so the editor opens writable and can take the posted
    // character.
    if ((Key >= 0x20 || Key == VK_BACK) && CanEditCell() && FDataLink->Edit()) {
        const String First(1, Key);
        ShowEditor(&First);
        Key = 0;
    }
}

void TDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // An editor that holds the focus counts as the grid having it.
    if (CanFocus() && !Focused() && !(FEditor && FEditor->Focused())) {
        SetFocus();
    }
    int Col = 0;
    int Row = 0;
    if (Button == mbLeft && FDataLink->Active() && MouseCell(X, Y, Col, Row)) {
        // Compared before the moves below change the current cell. A first click only selects; a
        // click on the cell that was already current opens the editor.
        const bool SameCell = Row == FDataLink->ActiveRecord() && Col == FCol;
        // Both numbers are buffer rows, so a click on row 4 with row 1 active moves 3 records on.
        MoveBy(Row - FDataLink->ActiveRecord());
        MoveCol(Col);
        if (IsBooleanCol(Col)) {
            ToggleBoolean();
        } else if (SameCell && !FEditorMode) {
            ShowEditor(nullptr);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// Each notch moves the current record, as the platform's grid does.
bool TDBGrid::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    // A true result from the base class means the notch was already handled, and the record stays.
    if (!TCustomControl::DoMouseWheelDown(Shift, MousePos)) {
        MoveBy(1);
    }
    return true;
}

bool TDBGrid::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    if (!TCustomControl::DoMouseWheelUp(Shift, MousePos)) {
        MoveBy(-1);
    }
    return true;
}

// --- messages ---

void TDBGrid::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    // A new height changes the number of whole rows, and the link's buffer has to follow.
    UpdateRowCount();
    UpdateScrollBars();
    Invalidate();
}

void TDBGrid::WMVScroll(TMessage& Message) {
    switch (Message.WParamLo()) {
    case SB_LINEUP:
        MoveBy(-1);
        break;
    case SB_LINEDOWN:
        MoveBy(1);
        break;
    case SB_PAGEUP:
        MoveBy(-VisibleRows());
        break;
    case SB_PAGEDOWN:
        MoveBy(VisibleRows());
        break;
    case SB_THUMBPOSITION:
        if (FDataLink->Active() && FDataLink->DataSet()->IsSequenced()) {
            // The thumb position counts from 0 and RecNo from 1: position 9 with RecNo 4 moves 9 +
            // 1 - 4 = 6 records. Tracking messages fall to default, so the record moves when the
            // thumb is released.
            MoveBy(Message.WParamHi() + 1 - FDataLink->DataSet()->RecNo());
        }
        break;
    default:
        break;
    }
}

void TDBGrid::WMHScroll(TMessage& Message) {
    switch (Message.WParamLo()) {
    case SB_LINEUP:
    case SB_PAGEUP:
        // The bar moves the current column, and MoveCol scrolls the view only as far as that
        // needs. A page counts as one column.
        MoveCol(FCol - 1);
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        MoveCol(FCol + 1);
        break;
    case SB_THUMBPOSITION:
        MoveCol(Message.WParamHi());
        break;
    default:
        break;
    }
}

void TDBGrid::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (FOptions.Contains(dgTabs) && !CtrlDown()) {
        Message.Result |= DLGC_WANTTAB;
    }
    if (FOptions.Contains(dgEditing)) {
        // Enter and Escape open, close and cancel editing, so a dialog must not take them for its
        // default buttons.
        Message.Result |= DLGC_WANTALLKEYS;
    }
}

void TDBGrid::WMSetFocus(TMessage& Message) {
    TCustomControl::WMSetFocus(Message);
    // The highlight depends on the focus, so gaining or losing it needs a repaint.
    Invalidate();
}

void TDBGrid::WMKillFocus(TMessage& Message) {
    TCustomControl::WMKillFocus(Message);
    Invalidate();
}

// Leaving the grid: the editor's text goes to the field, and an untouched new row is dropped.
void TDBGrid::CMExit(TMessage& Message) {
    if (FDataLink->Active()) {
        // Runs before Modified() is asked, so text still in the editor counts as a change and
        // saves the new row from being cancelled.
        FDataLink->UpdateRecord();
        TDataSet* DS = FDataLink->DataSet();
        if (FOptions.Contains(dgCancelOnExit) && DS->State() == dsInsert && !DS->Modified()) {
            DS->Cancel();
        }
    }
    TCustomControl::CMExit(Message);
}

void TDBGrid::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    // Row height and measured widths come from the canvas, so it needs the new font before the
    // layout is resolved.
    Canvas()->SetFont(Font());
    LayoutChanged();
}

// --- painting ---

void TDBGrid::Paint() {
    TCanvas& C = *Canvas();
    C.SetFont(Font());
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(Color());
    C.FillRect(ClientRect());
    if (FOptions.Contains(dgTitles)) {
        PaintTitles(C);
    }
    if (!FDataLink->Active()) {
        return;
    }
    const int Saved = FDataLink->ActiveRecord();
    const int Count = FDataLink->RecordCount();
    try {
        for (int Row = 0; Row < Count; ++Row) {
            // Fields read the link's active record, so each row is made active while it is
            // painted.
            FDataLink->SetActiveRecord(Row);
            PaintRow(C, Row, Row == Saved);
        }
    } catch (...) {
        // ActiveRecord also places the editor and resolves clicks, so it goes back to the current
        // row even when painting throws.
        FDataLink->SetActiveRecord(Saved);
        throw;
    }
    FDataLink->SetActiveRecord(Saved);
}

void TDBGrid::PaintTitles(TCanvas& C) {
    auto Fixed = [&](TRect R, const String& Text) {
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(clBtnFace);
        C.FillRect(R);
        TRect Edge = R;
        DrawEdge(&C, Edge, BDR_RAISEDINNER, BF_RECT);
        C.Brush()->SetStyle(bsClear);
        C.Font()->SetColor(clBtnText);
        C.TextRect(R, R.Left + 2, R.Top + 2, Text);
    };
    if (FOptions.Contains(dgIndicator)) {
        Fixed(CellRect(-1, -1), String());
    }
    for (int Col = FLeftCol; Col < ColumnCount(); ++Col) {
        Fixed(CellRect(Col, -1), FCols[Col].Title);
    }
}

void TDBGrid::PaintRow(TCanvas& C, int Row, bool Current) {
    if (FOptions.Contains(dgIndicator)) {
        PaintIndicator(C, CellRect(-1, Row), Current);
    }
    // The editor is a separate window: while it has the focus, Focused() alone would drop the
    // selection.
    const bool ShowSel = Focused() || (FEditor && FEditor->Focused()) || FOptions.Contains(dgAlwaysShowSelection);
    for (int Col = FLeftCol; Col < ColumnCount(); ++Col) {
        const TRect R = CellRect(Col, Row);
        // Columns run left to right, so the first one past the right edge ends the row.
        if (R.Left >= ClientWidth()) {
            break;
        }
        // The editor covers its cell; a highlight under it would show as a line around it.
        const bool UnderEditor = Col == FCol && FEditor && FEditor->Visible();
        const bool Selected = Current && ShowSel && !UnderEditor && (Col == FCol || FOptions.Contains(dgRowSelect));
        PaintCell(C, R, Col, Selected);
    }
}

void TDBGrid::PaintCell(TCanvas& C, const TRect& R, int Col, bool Selected) {
    TRect Inner = R;
    // The last pixel column and row belong to the grid lines, so the fill and the text keep clear
    // of them.
    if (FOptions.Contains(dgColLines)) {
        --Inner.Right;
    }
    if (FOptions.Contains(dgRowLines)) {
        --Inner.Bottom;
    }
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(Selected ? clHighlight : Color());
    C.FillRect(Inner);
    TField* F = FCols[Col].Field;
    if (IsBooleanCol(Col)) {
        TRect Box = Bounds(Inner.Left + (Inner.Width() - CheckSize) / 2, Inner.Top + (Inner.Height() - CheckSize) / 2,
                           CheckSize, CheckSize);
        unsigned State = DFCS_BUTTONCHECK;
        if (F->IsNull()) {
            // Null shows as the grayed, checked third state, distinct from both true and false.
            State |= DFCS_BUTTON3STATE | DFCS_CHECKED;
        } else if (F->AsBoolean()) {
            State |= DFCS_CHECKED;
        }
        DrawFrameControl(&C, Box, DFC_BUTTON, State);
    } else if (F) {
        C.Brush()->SetStyle(bsClear);
        C.Font()->SetColor(Selected ? clHighlightText : Font()->Color());
        const String Text = F->DisplayText();
        // Left is the default. For an inner cell from 11 to 90 and text 30 wide, right alignment
        // starts at 58 and centre at 35.
        int X = Inner.Left + 2;
        if (F->Alignment() == taRightJustify) {
            X = Inner.Right - 2 - C.TextWidth(Text);
        } else if (F->Alignment() == taCenter) {
            X = Inner.Left + (Inner.Width() - C.TextWidth(Text)) / 2;
        }
        C.TextRect(Inner, X, Inner.Top + 2, Text);
    }
    // Lines are drawn after the content, on the edge pixels that Inner left out.
    C.Pen()->SetColor(clSilver);
    if (FOptions.Contains(dgColLines)) {
        C.MoveTo(R.Right - 1, R.Top);
        C.LineTo(R.Right - 1, R.Bottom);
    }
    if (FOptions.Contains(dgRowLines)) {
        C.MoveTo(R.Left, R.Bottom - 1);
        C.LineTo(R.Right, R.Bottom - 1);
    }
}

// The current row's marker: a triangle while browsing, an I-beam while the row is edited.
void TDBGrid::PaintIndicator(TCanvas& C, const TRect& R, bool Current) {
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(clBtnFace);
    C.FillRect(R);
    TRect Edge = R;
    DrawEdge(&C, Edge, BDR_RAISEDINNER, BF_RECT);
    // Every row gets the raised background; only the current one gets a marker.
    if (!Current) {
        return;
    }
    const int Cx = R.Left + R.Width() / 2;
    const int Cy = R.Top + R.Height() / 2;
    C.Pen()->SetColor(clBlack);
    C.Brush()->SetColor(clBlack);
    const TDataSetState State = FDataLink->DataSet()->State();
    if (State == dsEdit || State == dsInsert) {
        C.MoveTo(Cx, Cy - 4);
        // LineTo leaves out its end point, so this stem covers Cy - 4 to Cy + 4 and meets both
        // bars.
        C.LineTo(Cx, Cy + 5);
        C.MoveTo(Cx - 2, Cy - 4);
        C.LineTo(Cx + 3, Cy - 4);
        C.MoveTo(Cx - 2, Cy + 4);
        C.LineTo(Cx + 3, Cy + 4);
        return;
    }
    C.Polygon({{Cx - 2, Cy - 4}, {Cx + 2, Cy}, {Cx - 2, Cy + 4}});
}

} // namespace kx
