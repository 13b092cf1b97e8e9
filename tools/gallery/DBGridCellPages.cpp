// DBGridCellPages.cpp: see the header. The grids are TDBGridKx over in-memory tables made here.
#include "DBGridCellPages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxToolImages.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace kx {
namespace {

// Id, Name (required), City, Done (Boolean), Level (0..2), Photo (picture); Rows rows, the cities
// in runs of two so hidden duplicates show.
TMemTableKx* NewCellPageTable(int Rows, bool Photos) {
    // Made without an owner, so each page frees its tables itself, after the form whose grids show
    // them.
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"Id");
    Id->SetNumericDataType(fdtIntegerKx);
    auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetSize(20);
    Name->SetRequired(true);
    auto* City = Struct->CreateField<TMTStringDataFieldKx>();
    City->SetFieldName(u"City");
    City->SetSize(20);
    Struct->CreateField<TMTBooleanDataFieldKx>()->SetFieldName(u"Done");
    auto* Level = Struct->CreateField<TMTNumericDataFieldKx>();
    Level->SetFieldName(u"Level");
    Level->SetNumericDataType(fdtIntegerKx);
    // Without Photos the table has five fields, and the column numbers 0 to 4 used by the pages
    // below mean the same in both cases.
    if (Photos) {
        auto* Photo = Struct->CreateField<TMTBlobDataFieldKx>();
        Photo->SetFieldName(u"Photo");
        Photo->SetBlobType(ftGraphic);
    }
    Table->Open();
    const char16_t* Names[] = {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena", u"Fedor", u"Galina"};
    const char16_t* Cities[] = {u"Tver", u"Omsk", u"Kazan", u"Perm"};
    const TColor Colors[] = {clRed, clGreen, clBlue, clOlive, clTeal, clPurple, clMaroon};
    // Every value follows from the row index, so the pictures repeat exactly. Index 4 gives Id 5,
    // Elena, Kazan (4 / 2 = 2), Done false and Level 1, as 4 % 3 is 1.
    for (int I = 0; I < Rows; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Names[I % 7]);
        Table->FieldByName(u"City")->SetAsString(Cities[(I / 2) % 4]);
        // Rows with I % 3 equal to 2 never set Done, so it stays null and the check boxes show a
        // third state beside true and false.
        if (I % 3 != 2) {
            Table->FieldByName(u"Done")->SetAsBoolean(I % 3 == 0);
        }
        Table->FieldByName(u"Level")->SetAsInteger(I % 3);
        if (Photos) {
            // A small two-colour picture, wider than tall.
            TBitmap* Bmp = New<TBitmap>();
            Bmp->SetSize(36, 24);
            Bmp->Canvas()->Brush()->SetColor(clWhite);
            Bmp->Canvas()->FillRect(TRect{0, 0, 36, 24});
            Bmp->Canvas()->Brush()->SetColor(Colors[I % 7]);
            Bmp->Canvas()->Ellipse(TRect{4, 2, 32, 22});
            TBytesStream* Stream = New<TBytesStream>();
            // The picture is stored as the bytes of a bitmap file, taken through a memory stream.
            // The stream is freed only after the field has been given its bytes.
            Bmp->SaveToStream(*Stream);
            Table->FieldByName(u"Photo")->SetAsBytes(Stream->Bytes());
            Stream->Free();
            Bmp->Free();
        }
        Table->Post();
    }
    // Filling leaves the table on the last row; the pages count on starting from the first.
    Table->First();
    return Table;
}

TDBGridKx* PutCellPageGrid(TForm* Form, TMemTableKx* Table, int Left, int Top, int Width, int Height) {
    // The widths follow the field order, from Id to Photo; the sixth matters only for a table with
    // pictures.
    return PutGalleryDataGrid(Form, Table, Left, Top, Width, Height, {34, 64, 60, 40, 40, 50});
}

// The editor's option set over five rows: left with the focus, right without.
void EditorOptionsPage(const char* Look) {
    TMemTableKx* Table = NewCellPageTable(5, false);
    TForm* Form = NewPageForm(u"Data grid: the editor's option set", 640, 222);
    TDBGridKx* Grids[2] = {};
    for (int I = 0; I < 2; ++I) {
        // The grids start at 10 and 325 and are 305 wide, which leaves a 10-pixel gap between
        // them.
        TDBGridKx* G = PutCellPageGrid(Form, Table, 10 + I * 315, 10, 305, 180);
        G->SetOptions(TDBGridOptions{dgTitles, dgColLines, dgRowLines, dgAlwaysShowSelection, dgEditing, dgTabs});
        G->SetOptionsKx(TDBGridKxOptions{dghHighlightFocus, dghRowHighlight, dghFixed3D, dghExtendVertLines});
        G->SetSelectedIndex(1);
        Grids[I] = G;
    }
    // Both grids show the same table, so this one move puts the current row on the second record
    // in each. They then differ only in focus.
    Table->MoveBy(1);
    Form->Show();
    // Needs the form on screen, and gives the focus to the left grid alone.
    Grids[0]->SetFocus();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-editor", Look).c_str());
    Form->Free();
    Table->Free();
}

// Selected rows, a selected rectangle and selected columns.
void SelectionsPage(const char* Look) {
    TMemTableKx* Table = NewCellPageTable(7, false);
    TForm* Form = NewPageForm(u"Data grid selections", 640, 182);
    const TDBGridKxAllowedSelections All{TDBGridKxSelectionType::gstRecordBookmarks,
                                         TDBGridKxSelectionType::gstRectangle, TDBGridKxSelectionType::gstColumns,
                                         TDBGridKxSelectionType::gstAll};
    TDBGridKx* Grids[3] = {};
    for (int I = 0; I < 3; ++I) {
        TDBGridKx* G = PutCellPageGrid(Form, Table, 10 + I * 210, 10, 200, 140);
        // Adds multiple selection to the options the grid already has, rather than replacing them.
        G->SetOptions(G->Options() | TDBGridOptions{dgMultiSelect});
        G->SetAllowedSelections(All);
        // Hides Done and Level. The remaining columns take 34 + 64 + 60 = 158 pixels, which fits
        // the 200-pixel grid.
        G->Columns()->GetColumn(3)->SetVisible(false);
        G->Columns()->GetColumn(4)->SetVisible(false);
        Grids[I] = G;
    }
    // Moves the table as a side effect, since a bookmark can be taken only of the current record.
    // The selection calls that use it leave the table on the last row asked for.
    const auto Bookmark = [Table](int RecNo) {
        Table->SetRecNo(RecNo);
        return Table->GetBookmark();
    };
    // Rows are marked through the current record, so the table has to visit each one. Skipping 4
    // shows that the selected rows need not be adjacent.
    for (const int RecNo : {2, 3, 5}) {
        Table->SetRecNo(RecNo);
        Grids[0]->SelectedRows()->SetCurrentRowSelected(true);
    }
    // The two calls give opposite corners, column 1 in record 2 and column 2 in record 4, so the
    // block is two columns by three rows. Bookmarks rather than row numbers fix its vertical ends.
    Grids[1]->Selection()->Rect()->Select(1, Bookmark(2), false);
    Grids[1]->Selection()->Rect()->Select(2, Bookmark(4), true);
    Grids[2]->Selection()->Columns()->Select(Grids[2]->Columns()->GetColumn(1), false);
    Grids[2]->Selection()->Columns()->Select(Grids[2]->Columns()->GetColumn(2), true);
    // Selecting has moved the shared table about, so it is put back on the first row before the
    // picture.
    Table->First();
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-selections", Look).c_str());
    Form->Free();
    Table->Free();
}

// Left: hidden duplicates in the city column. Right: check-box, key-image and picture columns and
// an inserted row without its required name.
void CellKindsPage(const char* Look) {
    TMemTableKx* Plain = NewCellPageTable(8, false);
    // A second table is needed because this one gets an unposted row, which would otherwise appear
    // in the duplicates grid as well.
    TMemTableKx* Kinds = NewCellPageTable(5, true);
    TForm* Form = NewPageForm(u"Data grid cells", 640, 262);
    TDBGridKx* Duplicates = PutCellPageGrid(Form, Plain, 10, 10, 220, 222);
    // The eight rows form four pairs of equal cities, so the second row of each pair has its city
    // left blank.
    Duplicates->Columns()->GetColumn(2)->SetHideDuplicates(true);
    Duplicates->Columns()->GetColumn(3)->SetVisible(false);
    Duplicates->Columns()->GetColumn(4)->SetVisible(false);

    TDBGridKx* Cells = PutCellPageGrid(Form, Kinds, 240, 10, 390, 222);
    Cells->SetDrawGraphicData(true);
    // Tall enough for the 24-pixel-high pictures with a little room around them.
    Cells->SetRowHeight(28);
    TColumnKx* Level = Cells->Columns()->GetColumn(4);
    // Keys are the text of the field's values. Level holds I % 3, so these three cover every
    // filled row, and their order has to match the order of the images.
    for (const char16_t* Key : {u"0", u"1", u"2"}) {
        Level->KeyList()->Add(Key);
    }
    Level->SetImageList(DBGridKxToolImages10());
    Level->Title()->SetCaption(u"Step");
    TColumnKx* Name = Cells->Columns()->GetColumn(1);
    Name->SetHighlightRequired(true);
    // Only Id is filled in, continuing after the five posted rows. Name stays empty while the row
    // is being inserted, which is the state that HighlightRequired marks.
    Kinds->Append();
    Kinds->FieldByName(u"Id")->SetAsInteger(6);
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-cells", Look).c_str());
    // The new row lacks its required name, so it is dropped rather than posted, and this is done
    // before the grid and the table go away.
    Kinds->Cancel();
    Form->Free();
    Plain->Free();
    Kinds->Free();
}

} // namespace

// Each page makes and frees its own form and tables, so they share no state and can run in any
// order.
void DBGridCellPages(const char* Look) {
    EditorOptionsPage(Look);
    SelectionsPage(Look);
    CellKindsPage(Look);
}

} // namespace kx
