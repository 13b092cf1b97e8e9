// DBGridMessagePages.cpp: see the header. The grids are TDBGridKx over in-memory tables made here.
#include "DBGridMessagePages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/Field.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WinApi.h"

#include <cstdio>
#include <string>

namespace kx {
namespace {

// Id, Name, City; Rows rows of made-up people.
TMemTableKx* NewMessagePageTable(int Rows) {
    TMemTableKx* Table = NewGalleryPeopleTable();
    Table->Open();
    const char16_t* Names[] = {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena", u"Fedor", u"Galina"};
    const char16_t* Cities[] = {u"Tver", u"Omsk", u"Kazan", u"Perm", u"Sochi"};
    for (int I = 0; I < Rows; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Names[I % 7]);
        Table->FieldByName(u"City")->SetAsString(Cities[I % 5]);
        Table->Post();
    }
    Table->First();
    return Table;
}

// Left: columns that fit, no bar. Middle: the same with the extra panel, which brings the
// horizontal bar. Right: the extra panel beside a vertical bar 12 pixels wide, which the
// horizontal bar keeps to, in a panel 24 pixels high.
void ScrollBarPanelPage(const char* Look) {
    TMemTableKx* Table = NewMessagePageTable(12);
    TForm* Form = NewPageForm(u"Data grid scroll-bar panel", 640, 182);
    TDBGridKx* Plain = PutGalleryDataGrid(Form, Table, 10, 10, 200, 140, {30, 60, 60});
    TDBGridKx* Extra = PutGalleryDataGrid(Form, Table, 220, 10, 200, 140, {30, 60, 60});
    Extra->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    TDBGridKx* Narrow = PutGalleryDataGrid(Form, Table, 430, 10, 200, 140, {30, 60, 60});
    Narrow->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    Narrow->HorzScrollBar()->SetHeight(24);
    Narrow->VertScrollBar()->SetWidth(12);
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-sbpanel", Look).c_str());
    Form->Free();
    Table->Free();
    (void)Plain;
}

// The form as the screen shows it: every other visible top-level window (a hint, a menu) painted
// over it where it stands.
TWindowImage MessagePageScreen(TForm* Form) {
    TWindowImage Page = GetWindowImage(Form->Handle());
    TRect PageRect;
    GetWindowRect(Form->Handle(), PageRect);
    const std::vector<HWND> Windows = GetTopLevelWindows();
    for (auto It = Windows.rbegin(); It != Windows.rend(); ++It) {
        TRect R;
        if (*It == Form->Handle() || !IsWindowVisible(*It) || !GetWindowRect(*It, R)) {
            continue;
        }
        const TWindowImage Over = GetWindowImage(*It);
        for (int Y = 0; Y < Over.Height; ++Y) {
            for (int X = 0; X < Over.Width; ++X) {
                const int PX = R.Left + X - PageRect.Left;
                const int PY = R.Top + Y - PageRect.Top;
                if (PX >= 0 && PY >= 0 && PX < Page.Width && PY < Page.Height) {
                    Page.Pixels[PY * Page.Width + PX] = Over.Pixels[Y * Over.Width + X] | 0xFF000000u;
                }
            }
        }
    }
    return Page;
}

void SaveMessagePage(TForm* Form, const String& Folder, const std::string& Name) {
    TBitmap* Bmp = NewImageBitmap(MessagePageScreen(Form));
    SavePng(Bmp, Folder + u"/" + Utf8ToUtf16(Name));
    Bmp->Free();
    std::printf("wrote %s\n", Name.c_str());
}

TPoint MessagePageCell(TDBGridKx* Grid, int ACol, int ARow) {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    return Grid->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

// The mouse rests on a name cut by its column: after the hint pause the cell's whole text shows
// over it in the data hint.
void DataHintPage(const String& Folder, const char* Look) {
    TVirtualClockScope Clock;
    TMemTableKx* Table = NewMessagePageTable(8);
    Table->MoveBy(2);
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"Bartholomew Fitzroy-Smith");
    Table->Post();
    Table->First();
    TForm* Form = NewPageForm(u"Data grid data hint", 300, 182);
    TDBGridKx* Grid = PutGalleryDataGrid(Form, Table, 10, 10, 280, 140, {30, 70, 60});
    Grid->SetShowHint(true);
    Form->Show();
    Application()->ProcessMessages();
    const TPoint Cut = MessagePageCell(Grid, Grid->IndicatorOffset() + 1, Grid->TopDataOffset() + 2);
    HeadlessBackend().MouseMove(TPoint{Cut.X - 1, Cut.Y});
    Application()->ProcessMessages();
    HeadlessBackend().MouseMove(Cut);
    Application()->ProcessMessages();
    Clock.Advance(Application()->HintPause() + 50);
    Application()->ProcessMessages();
    SaveMessagePage(Form, Folder, PageFileName("dbgrid-datahint", Look));
    Application()->CancelHint();
    Application()->ProcessMessages();
    Form->Free();
    Table->Free();
}

// The indicator title as a button: pressed, it drops the center's menu (the columns to show,
// the optimal widths, the selection and filter items) under it.
void IndicatorMenuPage(const String& Folder, const char* Look) {
    TVirtualClockScope Clock;
    TMemTableKx* Table = NewMessagePageTable(8);
    TForm* Form = NewPageForm(u"Data grid indicator-title menu", 360, 262);
    TDBGridKx* Grid = PutGalleryDataGrid(Form, Table, 10, 10, 340, 220, {30, 70, 60});
    Grid->IndicatorTitle()->SetTitleButton(true);
    Form->Show();
    Application()->ProcessMessages();
    const TRect Title = Grid->CalcCellRect(0, 0);
    const TPoint At{(Title.Left + Title.Right) / 2, (Title.Top + Title.Bottom) / 2};
    bool Shot = false;
    HeadlessBackend().OnWait = [&] {
        if (!Shot) {
            Shot = true;
            SaveMessagePage(Form, Folder, PageFileName("dbgrid-indicatormenu", Look));
        }
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    HeadlessBackend().ClickWindow(Grid->Handle(), At);
    Application()->ProcessMessages();
    HeadlessBackend().OnWait = nullptr;
    Clock.Advance(1000);
    Application()->ProcessMessages();
    Form->Free();
    Table->Free();
}

} // namespace

void DBGridMessagePages(const String& Folder, const char* Look) {
    ScrollBarPanelPage(Look);
    DataHintPage(Folder, Look);
    IndicatorMenuPage(Folder, Look);
}

} // namespace kx
