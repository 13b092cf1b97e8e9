// SampleAxisGrid.cpp: see the header.
#include "SampleAxisGrid.h"

#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"

#include <algorithm>

namespace kx {

namespace {
// The kinds in the order of their images.
const char16_t* const SampleKinds[] = {u"Office", u"Field", u"Remote"};
} // namespace

// Data rows are separated by lines by default in this sample; the vertical counterpart below does
// the same for columns.
bool TSampleLineParamsKx::DefaultDataHorzLines() const {
    return true;
}

bool TSampleLineParamsKx::DefaultDataVertLines() const {
    return true;
}

// The flat scheme is returned as a constant, so no other setting changes the line colours' scheme
// here.
TDBGridLinesColorSchemeKx TSampleLineParamsKx::GetActualColorScheme() const {
    return glcsFlatKx;
}

// Supplies the line settings class above in place of the base's, which is how its defaults and
// flat scheme reach the grid.
TGridLineColorsKx* TSampleAxisGridKx::NewGridLineColors() {
    return New<TSampleLineParamsKx>(this);
}

// The reference is built on the first call and kept, and it links this class to its base's
// reference.
const TClassRef& TSampleAxisGridKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TSampleAxisGridKx>(u"TSampleAxisGridKx", &TCustomDBAxisGridKx::StaticClass());
    return Ref;
}

// Grid column 0 is the fixed indicator column, so column 1 belongs to bar 0. The indicator column
// and columns past the last bar give null, which the callers must handle.
TAxisBarKx* TSampleAxisGridKx::BarOfColumn(int ACol) {
    const int Index = ACol - 1;
    return Index >= 0 && Index < AxisBars()->Count() ? AxisBars()->GetAxisBar(Index) : nullptr;
}

// The title row passes a null bar, so row 0 is handled as a cell without a column's settings, even
// above a data column.
void TSampleAxisGridKx::UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box) {
    UpdateCellPlaceBox(ACol, ARow, ARow >= 1 ? BarOfColumn(ACol) : nullptr, Box);
}

// Source must already have its dataset, and the grid must already have bars for the fields named
// below, since they are looked up by name and used without a check.
void TSampleAxisGridKx::SetUp(TDataSource* Source, TImageList* Images) {
    SetDataSourceProp(Source);
    SetDrawGraphicData(true);
    SetDrawMemoText(true);
    SetFixedColCount(1);
    SetFixedRowCount(1);
    SetRolColCount(AxisBars()->Count());
    // An empty table still gets one data row; PaintDataCell fills it with the grid's colour
    // because no record stands behind it.
    SetRolRowCount(std::max(Source->DataSet()->RecordCount(), 1));
    SetColWidthAt(0, 12);
    const int Widths[] = {56, 72, 104, 42, 76, 42, 60};
    // Stops at the shorter of the bars and the seven widths. The + 1 steps over the indicator
    // column.
    for (int I = 0; I < AxisBars()->Count() && I < 7; ++I) {
        SetColWidthAt(I + 1, Widths[I]);
    }
    GetFieldAxisBars(u"Active")->SetCheckboxes(true);
    TAxisBarKx* Kind = GetFieldAxisBars(u"Kind");
    Kind->SetImageList(Images);
    Kind->SetShowImageAndText(true);
    // The field keeps a letter; the cell shows the kind's name and its image.
    for (const char16_t* K : SampleKinds) {
        // The two lists go in step: the key at an index stands for the name at the same index, so
        // "O" is shown as "Office". The first letters must differ from each other, and the order
        // must match the images.
        Kind->KeyList()->Add(String(1, K[0]));
        Kind->PickList()->Add(K);
    }
    TAxisBarKx* Status = GetFieldAxisBars(u"Status");
    // The sample table stores 0, 1 or 2 in this field, matching the three images in the list.
    Status->SetImageList(Images);
    Status->SetAlignment(taCenter);
    TAxisBarKx* Code = GetFieldAxisBars(u"Code");
    Code->SetAlignment(taRightJustify);
    auto* Step = static_cast<TCellButtonKx*>(Code->CellButtons()->Add());
    Step->SetStyle(ebsUpDownKx);
    Step->SetWidth(14);
    TAxisBarKx* Name = GetFieldAxisBars(u"Name");
    Name->SetAlwaysShowEditButton(true);
    Name->SetButtonStyle(cbsEllipsis);
    Name->Title()->SetCaption(u"Имя");
    GetFieldAxisBars(u"Notes")->SetAlwaysShowEditButton(true);
    GetFieldAxisBars(u"Notes")->SetButtonStyle(cbsDropDown);
    for (int I = 0; I < AxisBars()->Count(); ++I) {
        AxisBars()->GetAxisBar(I)->SetInplaceEditorButtonHeight(VertAxis()->DefaultCelLen());
    }
    FitBufferToScreen();
}

// The base runs first, so the visible range is up to date when the buffer is fitted to it.
void TSampleAxisGridKx::CellAreaChanged(Int64 OldHorzPos, Int64 OldVertPos) {
    TCustomDBAxisGridKx::CellAreaChanged(OldHorzPos, OldVertPos);
    FitBufferToScreen();
}

// Keeps the data link's buffer as long as the number of data rows on screen, and at least 1. If
// rolling rows 0 to 5 are visible, that is 5 - 0 + 1 = 6 records. Without an active link there is
// nothing to fit.
void TSampleAxisGridKx::FitBufferToScreen() {
    if (DataLink() == nullptr || !DataLink()->Active()) {
        return;
    }
    const int Rows = std::max(VertAxis()->RolLastVisCel() - VertAxis()->RolStartVisCel() + 1, 1);
    // The size is set when it differs, so repeated calls for an unchanged area leave the buffer
    // alone.
    if (DataLink()->BufferCount() != Rows) {
        DataLink()->SetBufferCount(Rows);
    }
}

// Counts each painted cell, then splits the work: the title row and cells without a bar go to
// PaintTitleCell, the rest to PaintDataCell. The indicator column therefore takes the title path
// in data rows too, with a null bar.
void TSampleAxisGridKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    ++Painted;
    TAxisBarKx* B = BarOfColumn(ACol);
    if (B == nullptr || ARow == 0) {
        PaintTitleCell(B, ARect);
        return;
    }
    PaintDataCell(ACol, ARow, B, State, ARect);
}

// Bar may be null, for the indicator column; the cell then gets the fixed colour and no text.
void TSampleAxisGridKx::PaintTitleCell(TAxisBarKx* Bar, const TRect& ARect) {
    TCanvas& C = *Canvas();
    const bool Themed = IsStyleServicesEnabled();
    C.Brush()->SetColor(Bar != nullptr ? Bar->Title()->Color() : FixedColor());
    FillCellBackground(Themed ? cfstThemedKx : cfstDefaultKx, ARect, false, false, nullptr, clDefault);
    if (Bar != nullptr) {
        C.Font()->Assign(Bar->Title()->Font());
        // A vertical caption is written from the bottom of the cell; a horizontal one starts at
        // the top and may end in an ellipsis.
        if (Bar->Title()->Orientation() == tohVertical) {
            WriteSimpleText(Bar, C, ARect, false, 2, 3, Bar->Title()->Caption(), Bar->Title()->Alignment(), tlBottom);
        } else {
            WriteCellText(Bar, C, ARect, false, 3, 2, Bar->Title()->Caption(), Bar->Title()->Alignment(), tlTop, false,
                          Bar->Title()->EndEllipsis(), 0, 0, true);
        }
    }
    // The raised edges are drawn by hand just when styles are off; with styles on, the themed fill
    // above is all the cell gets.
    if (!Themed) {
        PaintFixedCellEdges(C, ARect, false, true, true, Flat());
    }
}

void TSampleAxisGridKx::PaintDataCell(int ACol, int ARow, TAxisBarKx* Bar, TGridDrawState State, const TRect& ARect) {
    // Turns the grid row into an index in the link's buffer: with the first visible row at 1, row
    // 3 is record 2.
    const int Record = ARow - VertAxis()->StartVisCel();
    TCanvas& C = *Canvas();
    TAxisColCellParamsKx& P = *CellParams();
    // A row with no buffered record behind it, such as one below the last record, is filled with
    // the grid's colour.
    if (Record < 0 || Record >= DataLink()->RecordCount()) {
        C.Brush()->SetColor(Color());
        C.FillRect(ARect);
        return;
    }
    const int Old = DataLink()->ActiveRecord();
    // Fields are read from the link's active record, so it is moved to this row while the
    // parameters are filled. It is put back at once, because the rest of the grid shares it.
    DataLink()->SetActiveRecord(Record);
    Bar->FillColCellParams(&P);
    DataLink()->SetActiveRecord(Old);
    // Set after FillColCellParams, so that these values are the ones that reach the drawing.
    P.State = State;
    P.Highlight = false;
    C.Font()->Assign(Bar->Font());
    // The second coordinate counts within the data area, without the fixed column and row: cell
    // (1, 1) becomes (0, 0).
    DefaultDrawDataCell(TGridCoord{ACol, ARow}, TGridCoord{ACol - 1, ARow - 1}, Bar, ARect, P);
}

// ---- the table and the images

namespace {

// Index must be 0, 1 or 2, as it picks from three colours. The fuchsia ground is the colour
// NewSampleImages masks out, so just the shape remains.
void DrawSampleImage(TCanvas& C, int Index) {
    C.Brush()->SetColor(clFuchsia);
    C.FillRect(TRect{0, 0, 16, 16});
    const TColor Colors[] = {TColor(0x00A000), TColor(0x00A5FF), TColor(0x0000D0)};
    C.Brush()->SetColor(Colors[Index]);
    C.Pen()->SetColor(clBlack);
    if (Index == 0) {
        C.Ellipse(2, 2, 14, 14);
    } else if (Index == 1) {
        C.Polygon({TPoint{8, 2}, TPoint{14, 13}, TPoint{2, 13}});
    } else {
        C.Rectangle(3, 3, 13, 13);
    }
}

// A landscape picture larger than its cell, so the cell shows it fitted with its aspect kept.
void WritePhoto(TField* Field, int Seed) {
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetPixelFormat(pf24bit);
    Bmp->SetSize(48, 32);
    TCanvas& C = *Bmp->Canvas();
    // Seed shifts the sky's shade: 2 adds 0x1020 and gives 0xE0D0A0. With the seeds 0 to 3 used
    // here, no byte overflows into the next.
    C.Brush()->SetColor(TColor(0xE0C080 + Seed * 0x000810));
    C.FillRect(TRect{0, 0, 48, 20});
    C.Brush()->SetColor(TColor(0x3C9A3C));
    C.FillRect(TRect{0, 20, 48, 32});
    C.Brush()->SetColor(TColor(0x30D0F0));
    C.Pen()->SetColor(TColor(0x30D0F0));
    // The sun moves 4 pixels left for each seed, so that the photos can be told apart; seed 3 puts
    // it at 18 to 28.
    C.Ellipse(30 - Seed * 4, 4, 40 - Seed * 4, 14);
    TMemoryStream Stream;
    Bmp->SaveToStream(Stream);
    // Saving leaves the position at the end, so the stream is rewound before the field reads it.
    Stream.SetPosition(0);
    static_cast<TBlobField*>(Field)->LoadFromStream(Stream);
}

} // namespace

// The list belongs to Owner. Each bitmap is a temporary that is freed at the end of its turn, once
// its image has been added.
TImageList* NewSampleImages(TComponent* Owner) {
    auto* Images = New<TImageList>(Owner);
    for (int I = 0; I < 3; ++I) {
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetPixelFormat(pf24bit);
        Bmp->SetSize(16, 16);
        DrawSampleImage(*Bmp->Canvas(), I);
        Images->AddMasked(Bmp.get(), clFuchsia);
    }
    return Images;
}

// The fields are declared in the table's structure first, then the table is opened and filled. It
// has no owner, so the caller must free it.
TMemTableKx* NewSampleTable(int Rows) {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Code = Struct->CreateField<TMTNumericDataFieldKx>();
    Code->SetFieldName(u"Code");
    Code->SetNumericDataType(fdtIntegerKx);
    auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetSize(20);
    auto* Notes = Struct->CreateField<TMTBlobDataFieldKx>();
    Notes->SetFieldName(u"Notes");
    Notes->SetBlobType(ftMemo);
    Struct->CreateField<TMTBooleanDataFieldKx>()->SetFieldName(u"Active");
    auto* Kind = Struct->CreateField<TMTStringDataFieldKx>();
    Kind->SetFieldName(u"Kind");
    // One character is enough, because the field stores just the first letter of the kind; the
    // grid's key list turns it back into a name.
    Kind->SetSize(1);
    auto* Status = Struct->CreateField<TMTNumericDataFieldKx>();
    Status->SetFieldName(u"Status");
    Status->SetNumericDataType(fdtIntegerKx);
    auto* Photo = Struct->CreateField<TMTBlobDataFieldKx>();
    Photo->SetFieldName(u"Photo");
    Photo->SetBlobType(ftGraphic);
    Table->Open();
    const char16_t* Names[] = {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena", u"Fedor", u"Galina"};
    const char16_t* Notes7[] = {u"Calls on Mondays", u"Key holder", u"",   u"Night shift",
                                u"Backup contact",   u"On leave",   u"New"};
    for (int I = 0; I < Rows; ++I) {
        Table->Append();
        Table->FieldByName(u"Code")->SetAsInteger(100 + I * 7);
        Table->FieldByName(u"Name")->SetAsString(Names[I % 7]);
        Table->FieldByName(u"Notes")->SetAsString(Notes7[I % 7]);
        // Rows 1, 4, 7 and so on are left unticked.
        Table->FieldByName(u"Active")->SetAsBoolean(I % 3 != 1);
        Table->FieldByName(u"Kind")->SetAsString(String(1, SampleKinds[I % 3][0]));
        // Runs one step ahead of Kind, so a row's two images differ: row 0 has kind 0 and status
        // 1.
        Table->FieldByName(u"Status")->SetAsInteger((I + 1) % 3);
        // Rows 0, 2, 4 and 6 get a photo, with seeds 0 to 3; the others keep the field empty. The
        // record is still being appended here, so the photo is stored by the Post below.
        if (I < 7 && I % 2 == 0) {
            WritePhoto(Table->FieldByName(u"Photo"), I / 2);
        }
        Table->Post();
    }
    // Appending leaves the table on its last record, so it is moved back to the first for the
    // grid.
    Table->First();
    return Table;
}

} // namespace kx
