// DBGridInputPages.cpp: see the header. The grids get mouse and key input as a user gives it, on a
// virtual clock; the drag feedback windows are pop-ups of their own, so a page is the form's image
// with every visible feedback window blended over it where it stands on the screen.
#include "DBGridInputPages.h"

#include "DBGridPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"

#include <cstdio>

namespace kx {

namespace {

// Id, Name, City, Paid (a check box); Rows rows.
TMemTableKx* NewInputPageTable(int Rows) {
    TMemTableKx* Table = NewGalleryPeopleTable();
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    Struct->CreateField<TMTBooleanDataFieldKx>()->SetFieldName(u"Paid");
    Table->Open();
    const char16_t* Names[] = {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena", u"Fedor", u"Galina"};
    const char16_t* Cities[] = {u"Tver", u"Omsk", u"Kazan", u"Perm", u"Sochi"};
    for (int I = 0; I < Rows; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Names[I % 7]);
        Table->FieldByName(u"City")->SetAsString(Cities[I % 5]);
        Table->FieldByName(u"Paid")->SetAsBoolean(I % 3 == 0);
        Table->Post();
    }
    Table->First();
    return Table;
}

TDBGridKx* PutInputPageGrid(TForm* Form, TMemTableKx* Table, int Left, int Top, int Width, int Height) {
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    auto* Grid = New<TDBGridKx>(Form);
    Grid->SetBounds(Left, Top, Width, Height);
    Grid->SetParent(Form);
    Grid->SetDataSourceProp(Source);
    const int Widths[] = {36, 80, 70, 40};
    for (int I = 0; I < Grid->Columns()->Count() && I < 4; ++I) {
        Grid->Columns()->GetColumn(I)->SetWidth(Widths[I]);
    }
    return Grid;
}

// The centre of a grid cell, on the screen.
TPoint CellPoint(TDBGridKx* Grid, int ACol, int ARow) {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    return Grid->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

void Settle(TVirtualClockScope& Clock) {
    Clock.Advance(2000);
    Application()->ProcessMessages();
}

// The window's pixel over the page's at Alpha of 255; Key is a colour left out (0: none).
void BlendOver(TWindowImage& Page, const TRect& PageRect, HWND Wnd, int Alpha, TColor Key) {
    TRect R;
    if (!IsWindowVisible(Wnd) || !GetWindowRect(Wnd, R)) {
        return;
    }
    const TWindowImage Over = GetWindowImage(Wnd);
    const Cardinal KeyPixel = Key == 0 ? 0
                                       : 0xFF000000u | ((ColorToRGB(Key) & 0xFF) << 16) | (ColorToRGB(Key) & 0xFF00) |
                                             ((ColorToRGB(Key) >> 16) & 0xFF);
    for (int Y = 0; Y < Over.Height; ++Y) {
        for (int X = 0; X < Over.Width; ++X) {
            const int PX = R.Left + X - PageRect.Left;
            const int PY = R.Top + Y - PageRect.Top;
            const Cardinal Src = Over.Pixels[Y * Over.Width + X] | 0xFF000000u;
            if (PX < 0 || PY < 0 || PX >= Page.Width || PY >= Page.Height || (Key != 0 && Src == KeyPixel)) {
                continue;
            }
            Cardinal& Dst = Page.Pixels[PY * Page.Width + PX];
            Cardinal Mixed = 0xFF000000u;
            for (int Shift = 0; Shift < 24; Shift += 8) {
                const int S = (Src >> Shift) & 0xFF;
                const int D = (Dst >> Shift) & 0xFF;
                Mixed |= Cardinal((S * Alpha + D * (255 - Alpha)) / 255) << Shift;
            }
            Dst = Mixed;
        }
    }
}

// The form with the drag box and the drop marker over it, as the screen shows them.
TWindowImage ScreenOf(TForm* Form) {
    TWindowImage Page = GetWindowImage(Form->Handle());
    TRect PageRect;
    GetWindowRect(Form->Handle(), PageRect);
    for (TGridDragWinKx* Win :
         {static_cast<TGridDragWinKx*>(SharedGridDragBox()), static_cast<TGridDragWinKx*>(SharedGridMoveLine())}) {
        if (Win->Visible()) {
            BlendOver(Page, PageRect, Win->Handle(), Win->AlphaBlendValue(), Win->TransparentColorValue());
        }
    }
    return Page;
}

void SaveImage(const TWindowImage& Page, const String& Folder, const std::string& Name) {
    TBitmap* Bmp = NewImageBitmap(Page);
    SavePng(Bmp, Folder + u"/" + Utf8ToUtf16(Name));
    Bmp->Free();
    std::printf("wrote %s\n", Name.c_str());
}

// The control's part of From copied into Page (both images of the form).
void CopyControlPart(TWindowImage& Page, const TWindowImage& From, TForm* Form, TControl* Control) {
    TRect FormRect;
    TRect ControlRect;
    GetWindowRect(Form->Handle(), FormRect);
    GetWindowRect(static_cast<TWinControl*>(Control)->Handle(), ControlRect);
    for (int Y = ControlRect.Top; Y < ControlRect.Bottom; ++Y) {
        for (int X = ControlRect.Left; X < ControlRect.Right; ++X) {
            const int PX = X - FormRect.Left;
            const int PY = Y - FormRect.Top;
            if (PX >= 0 && PY >= 0 && PX < Page.Width && PY < Page.Height) {
                Page.Pixels[PY * Page.Width + PX] = From.Pixels[PY * From.Width + PX];
            }
        }
    }
}

// Left: the editor open in the Name column with typed text. Right: the check-box cell, where the
// editor is not shown, stepped by Space, its record in edit state.
void EditorPage(const String& Folder, const char* Look) {
    TVirtualClockScope Clock;
    TMemTableKx* Table = NewInputPageTable(8);
    TMemTableKx* Checks = NewInputPageTable(8);
    TForm* Form = NewPageForm(u"Data grid editing", 560, 202);
    TDBGridKx* Text = PutInputPageGrid(Form, Table, 10, 10, 265, 160);
    TDBGridKx* Check = PutInputPageGrid(Form, Checks, 285, 10, 265, 160);
    Form->Show();
    Application()->ProcessMessages();

    // Each grid is shot while it has the focus, as a user sees it when working in it.
    const int Top = Text->TopDataOffset();
    const int Ind = Text->IndicatorOffset();
    HeadlessBackend().Click(CellPoint(Text, Ind + 1, Top + 2));
    Settle(Clock);
    HeadlessBackend().TypeText(u"Maria");
    Application()->ProcessMessages();
    const TWindowImage Typed = ScreenOf(Form);

    // F2 opens no editor on a check box; Space steps the box.
    HeadlessBackend().Click(CellPoint(Check, Ind + 2, Top + 1));
    Settle(Clock);
    HeadlessBackend().KeyStroke(VK_TAB);
    HeadlessBackend().KeyStroke(VK_F2);
    HeadlessBackend().KeyStroke(VK_SPACE);
    Application()->ProcessMessages();
    TWindowImage Page = ScreenOf(Form);
    CopyControlPart(Page, Typed, Form, Text);
    SaveImage(Page, Folder, PageFileName("dbgrid-celledit", Look));
    Table->Cancel();
    Checks->Cancel();
    Form->Free();
    Table->Free();
    Checks->Free();
}

// The dotted line of sizing the Name column by the line, half-way through the drag.
void SizingPage(const String& Folder, const char* Look) {
    TVirtualClockScope Clock;
    TMemTableKx* Table = NewInputPageTable(8);
    TForm* Form = NewPageForm(u"Data grid column sizing", 300, 202);
    TDBGridKx* Grid = PutInputPageGrid(Form, Table, 10, 10, 280, 160);
    Form->Show();
    Application()->ProcessMessages();
    const int GridCol = Grid->IndicatorOffset() + 1;
    const TRect R = Grid->CalcCellRect(GridCol, 0);
    const TPoint Edge = Grid->ClientToScreen(TPoint{R.Right - 1, (R.Top + R.Bottom) / 2});
    HeadlessBackend().MouseMove(Edge);
    HeadlessBackend().MouseDown(Edge);
    Application()->ProcessMessages();
    HeadlessBackend().MouseMove(TPoint{Edge.X + 30, Edge.Y + 40});
    Application()->ProcessMessages();
    SaveScreenOf(Form, Folder, PageFileName("dbgrid-sizing", Look));
    Grid->Perform(WM_CANCELMODE, 0, 0);
    HeadlessBackend().MouseUp(TPoint{Edge.X + 30, Edge.Y + 40});
    Settle(Clock);
    Form->Free();
    Table->Free();
}

// The City title dragged left over the Name title: the drag box under the pointer and the drop
// marker between Id and Name.
void ColumnMovePage(const String& Folder, const char* Look) {
    TVirtualClockScope Clock;
    TMemTableKx* Table = NewInputPageTable(8);
    TForm* Form = NewPageForm(u"Data grid column moving", 300, 202);
    TDBGridKx* Grid = PutInputPageGrid(Form, Table, 10, 10, 280, 160);
    Form->Show();
    Application()->ProcessMessages();
    const int Ind = Grid->IndicatorOffset();
    const TPoint From = CellPoint(Grid, Ind + 2, 0);
    const TRect Name = Grid->CalcCellRect(Ind + 1, 0);
    const TPoint To = Grid->ClientToScreen(TPoint{Name.Left + 8, (Name.Top + Name.Bottom) / 2 + 4});
    HeadlessBackend().MouseMove(From);
    HeadlessBackend().MouseDown(From);
    Application()->ProcessMessages();
    HeadlessBackend().MouseMove(TPoint{From.X - 10, From.Y});
    Application()->ProcessMessages();
    HeadlessBackend().MouseMove(To);
    Application()->ProcessMessages();
    SaveScreenOf(Form, Folder, PageFileName("dbgrid-colmove", Look));
    Grid->Perform(WM_CANCELMODE, 0, 0);
    HeadlessBackend().MouseUp(To);
    Settle(Clock);
    Form->Free();
    Table->Free();
}

// Record 2 dragged by its indicator cell down to record 5: the line where it would go.
void RecordMovePage(const String& Folder, const char* Look) {
    TVirtualClockScope Clock;
    TMemTableKx* Table = NewInputPageTable(8);
    TForm* Form = NewPageForm(u"Data grid record moving", 300, 202);
    TDBGridKx* Grid = PutInputPageGrid(Form, Table, 10, 10, 280, 160);
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghRecordMoving});
    Form->Show();
    Application()->ProcessMessages();
    const int Top = Grid->TopDataOffset();
    const TPoint From = CellPoint(Grid, 0, Top + 1);
    const TPoint To = CellPoint(Grid, 0, Top + 4);
    HeadlessBackend().MouseMove(From);
    HeadlessBackend().MouseDown(From);
    Application()->ProcessMessages();
    HeadlessBackend().MouseMove(To);
    Application()->ProcessMessages();
    SaveScreenOf(Form, Folder, PageFileName("dbgrid-recmove", Look));
    Grid->Perform(WM_CANCELMODE, 0, 0);
    HeadlessBackend().MouseUp(To);
    Settle(Clock);
    Form->Free();
    Table->Free();
}

} // namespace

void SaveScreenOf(TForm* Form, const String& Folder, const std::string& Name) {
    SaveImage(ScreenOf(Form), Folder, Name);
}

void DBGridInputPages(const String& Folder, const char* Look) {
    EditorPage(Folder, Look);
    SizingPage(Folder, Look);
    ColumnMovePage(Folder, Look);
    RecordMovePage(Folder, Look);
}

} // namespace kx
