// AxisGridEditPages.cpp: see the header. The page's grid shows one column per bar after a fixed
// indicator column; its data cells paint through the axis grid with the field's text.
#include "AxisGridEditPages.h"

#include "DropDownPages.h"
#include "PageHelpers.h"
#include "SampleAxisGrid.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "editors/PopupDateTimePickerKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/LibManagerKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"

namespace kx {
namespace {

// Joins the grid's cells to the bars and records behind them: column 0 is the indicator and row 0
// the titles, so column 1 is bar 0 and row 1 is record 0. The selected index, the place box, the
// painting and the page code below all use this shift by one, and must change together if another
// fixed column or row is added.
class TEditPageGridKx : public TCustomDBAxisGridKx {
public:
    TGridLineColorsKx* NewGridLineColors() override { return New<TSampleLineParamsKx>(this); }
    int GetSelectedIndex() override { return Col() - 1; }
    void SetSelectedIndex(int Value) override { SetCol(Value + 1); }
    bool CellEditAllowed() override { return CanEditCurrentCell(); }
    void UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box) override {
        UpdateCellPlaceBox(ACol, ARow, ARow >= 1 ? Bar(ACol) : nullptr, Box);
    }
    void UpdateCellTextBoundsAtPos(int ACol, int ARow) override {}

protected:
    // Null for the indicator column, whose index comes out as -1, and for a column past the last
    // bar; PaintCell then draws a plain fixed cell.
    TAxisBarKx* Bar(int ACol) {
        const int Index = ACol - 1;
        return Index >= 0 && Index < AxisBars()->Count() ? AxisBars()->GetAxisBar(Index) : nullptr;
    }
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        TAxisBarKx* B = Bar(ACol);
        TCanvas& C = *Canvas();
        if (B == nullptr || ARow == 0) {
            C.Brush()->SetColor(FixedColor());
            C.FillRect(ARect);
            if (B != nullptr) {
                C.Font()->SetColor(clWindowText);
                C.TextOut(ARect.Left + 3, ARect.Top + 3, B->FieldName());
            }
            PaintFixedCellEdges(C, ARect, false, true, true, Flat());
            return;
        }
        // A field's text comes from the data link's active record, so the link is moved to this
        // row's record while the text is read. It must be put back, or painting would leave the
        // grid on another record than the current one.
        const int Old = DataLink()->ActiveRecord();
        DataLink()->SetActiveRecord(ARow - 1);
        TAxisColCellParamsKx& P = *CellParams();
        // The bar fills the parameters first; the lines after it replace what this page wants
        // different, so they cannot move above it.
        B->FillColCellParams(&P);
        P.Background = clWindow;
        P.Highlight = false;
        P.BlankCell = false;
        P.State = State;
        P.Text = B->BoundField() != nullptr ? B->BoundField()->DisplayText() : String();
        C.Font()->SetColor(clWindowText);
        DataLink()->SetActiveRecord(Old);
        // Takes the cell twice, as the grid counts it and as the data does: grid cell (2, 1) is
        // data cell (1, 0).
        DefaultDrawDataCell(TGridCoord{ACol, ARow}, TGridCoord{ACol - 1, ARow - 1}, B, ARect, P);
    }
};

// The fields are defined before the table opens, and the records are added after. The table has no
// owner, so the caller frees it.
TMemTableKx* MakeOrders() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto AddString = [&](const char16_t* Name, int Size) {
        auto* F = Struct->CreateField<TMTStringDataFieldKx>();
        F->SetFieldName(Name);
        F->SetStringDataType(fdtWideStringKx);
        F->SetSize(Size);
    };
    AddString(u"Name", 20);
    AddString(u"Note", 40);
    AddString(u"City", 20);
    auto* Count = Struct->CreateField<TMTNumericDataFieldKx>();
    Count->SetFieldName(u"Count");
    Count->SetNumericDataType(fdtIntegerKx);
    auto* Due = Struct->CreateField<TMTDateTimeDataFieldKx>();
    Due->SetFieldName(u"Due");
    Due->SetDateTimeDataType(TDateTimeDataFieldTypesKx::fdtDateKx);
    auto* Sum = Struct->CreateField<TMTNumericDataFieldKx>();
    Sum->SetFieldName(u"Sum");
    Sum->SetNumericDataType(fdtFloatKx);
    Table->Open();
    const char16_t* Names[] = {u"Анна", u"Boris", u"Clara"};
    const char16_t* Notes[] = {u"Позвонить утром, до десяти часов", u"Call back", u""};
    const char16_t* Cities[] = {u"Oslo", u"Riga", u"Tallinn"};
    // Counts run 3, 4, 5, the dates from 14 to 16 December 2026, and the sums 12.5, 25, 37.5.
    for (int I = 0; I < 3; ++I) {
        Table->Append();
        Table->FieldByName(u"Name")->SetAsString(Names[I]);
        Table->FieldByName(u"Note")->SetAsString(Notes[I]);
        Table->FieldByName(u"City")->SetAsString(Cities[I]);
        Table->FieldByName(u"Count")->SetAsInteger(3 + I);
        Table->FieldByName(u"Due")->SetAsDateTime(EncodeDate(2026, 12, 14 + I));
        Table->FieldByName(u"Sum")->SetAsFloat(12.5 * (I + 1));
        Table->Post();
    }
    // Appending leaves the last record current; the pages edit the first.
    Table->First();
    return Table;
}

} // namespace

void AxisGridEditPages(const String& Folder, const char* Look) {
    InitToolCtrlsKxUnit();
    InitPopupDateTimePickerKxUnit();
    TMemTableKx* Table = MakeOrders();
    TForm* Form = NewPageForm(u"Axis grid cell editor", 560, 132);
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    auto* Grid = New<TEditPageGridKx>(Form);
    Grid->SetBounds(10, 10, 530, 90);
    Grid->SetParent(Form);
    Grid->SetDataSourceProp(Source);
    // The order here fixes each bar's index, which the button styles and the Pages table below
    // refer to by number.
    const char16_t* Fields[] = {u"Name", u"Note", u"City", u"Count", u"Due", u"Sum"};
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    for (const char16_t* Name : Fields) {
        Grid->AxisBars()->Add()->SetFieldName(Name);
    }
    Grid->EndLayout();
    Grid->SetFixedColCount(1);
    Grid->SetFixedRowCount(1);
    // Seven is the indicator column and the six bars; the four rows are the title and three
    // records. The link's buffer of three matches those rows, so painting asks for records 0 to 2
    // only.
    Grid->SetFixedRolColCount(7);
    Grid->SetRowCount(4);
    Grid->DataLink()->SetBufferCount(3);
    Grid->SetColWidthAt(0, 14);
    // With the indicator's 14 these add up to 514, which fits the grid's width of 530.
    const int Widths[] = {70, 110, 80, 70, 90, 80};
    for (int I = 0; I < 6; ++I) {
        Grid->SetColWidthAt(I + 1, Widths[I]);
    }
    TAxisBarKx* Note = Grid->AxisBars()->GetAxisBar(1);
    Note->SetButtonStyle(cbsEllipsis);
    TAxisBarKx* City = Grid->AxisBars()->GetAxisBar(2);
    for (const char16_t* Item : {u"Helsinki", u"Oslo", u"Riga", u"Tallinn", u"Vilnius"}) {
        City->PickList()->Add(Item);
    }
    Grid->AxisBars()->GetAxisBar(3)->SetButtonStyle(cbsUpDown);
    Grid->AxisBars()->GetAxisBar(5)->SetButtonStyle(cbsDropDown);
    // The set is changed in a local variable and only takes effect when it is handed back to the
    // grid.
    TGridOptionsKx Options = Grid->Options();
    Options.Include(goEditingKx);
    Grid->SetOptions(Options);
    Form->Show();
    Application()->ProcessMessages();

    const String Tail = u"-" + Utf8ToUtf16(Look) + u".png";
    // Bar is an index into the bars, Name goes into the file name, and Drop tells whether the
    // editor's list is opened for the picture.
    struct Page {
        int Bar;
        const char16_t* Name;
        bool Drop;
    } const Pages[] = {
        {0, u"simple", false}, {1, u"ellipsis", false}, {2, u"picklist", true},
        {3, u"updown", false}, {4, u"calendar", true},  {5, u"calculator", true},
    };
    for (const Page& P : Pages) {
        Grid->SetFocus();
        Grid->SetCol(P.Bar + 1);
        Grid->SetRow(1);
        Grid->ShowCellEditor();
        Application()->ProcessMessages();
        // The cast is unchecked: it relies on the grid's editor being of this class.
        auto* Editor = static_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
        std::vector<HWND> Windows{Form->Handle()};
        if (P.Drop) {
            Editor->ShowActiveList();
            Application()->ProcessMessages();
            // The list is a window of its own, so its handle has to join the form's to appear in
            // the picture. When none opened, the form is saved alone.
            if (Editor->ActiveList() != nullptr) {
                Editor->ActiveList()->Repaint();
                Windows.push_back(Editor->ActiveList()->Handle());
            }
        }
        Application()->ProcessMessages();
        SaveComposed(Windows, Folder + u"/axisedit-" + P.Name + Tail);
        if (P.Drop) {
            Editor->CloseUp(false);
        }
        Grid->HideCellEditor();
        // Drops any edit the editor began, so the next page starts from the record as it was
        // posted.
        Table->Cancel();
    }

    // A data hint over the cut-off note.
    Grid->HideCellEditor();
    // Column 2 is bar 1, the note, and row 1 the first record, whose text is too long for its
    // column. The cursor is taken to be 5 pixels inside the cell.
    const TGridCoord Cell{2, 1};
    TDBAxisGridDataHintParamsKx Hint;
    Hint.CursorRect = Grid->CellRect(Cell.X, Cell.Y);
    Grid->DefaultFillDataHintShowInfo(TPoint{Hint.CursorRect.Left + 5, Hint.CursorRect.Top + 5}, Cell, Note, Hint);
    auto* Window = New<THintWindow>(Form);
    // Only the width and height of this rectangle are used; the place comes from the hint
    // position, turned from grid to screen coordinates.
    const TRect Size = Window->CalcHintRect(Screen()->Width(), Hint.HintStr, nullptr);
    const TPoint At = Grid->ClientToScreen(Hint.HintPos);
    Window->ActivateHint(TRect{At.X, At.Y, At.X + Size.Width(), At.Y + Size.Height()}, Hint.HintStr);
    Application()->ProcessMessages();
    SaveComposed({Form->Handle(), Window->Handle()}, Folder + u"/axisedit-hint" + Tail);
    Window->Free();
    // The form owns the data source and the grid, so it goes before the table they read from. The
    // two units are then closed in the reverse of the order they were opened.
    Form->Free();
    Table->Free();
    DonePopupDateTimePickerKxUnit();
    DoneToolCtrlsKxUnit();
}

} // namespace kx
