// AxisGridPages.cpp: see the header. The page's grid stands in for the data grid: one column per
// bar after a fixed indicator column, a title row, and data rows painted by the axis grid.
#include "AxisGridPages.h"

#include "FoundationPages.h"

#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/GridAxisKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Themes.h"

#include <string>

namespace kx {
namespace {

// The data grid's line defaults: data lines on, the flat scheme.
class TGalleryLineParamsKx : public TDBAxisGridLineParamsKx {
public:
    bool DefaultDataHorzLines() override { return true; }
    bool DefaultDataVertLines() override { return true; }
    TDBGridLinesColorSchemeKx GetActualColorScheme() const override { return glcsFlatKx; }
};

class TGalleryAxisGridKx : public TCustomDBAxisGridKx {
public:
    TGridLineColorsKx* NewGridLineColors() override { return New<TGalleryLineParamsKx>(this); }
    void UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box) override {
        UpdateCellPlaceBox(ACol, ARow, DataBar(ACol, ARow), Box);
    }

protected:
    TAxisBarKx* Bar(int ACol) {
        const int Index = ACol - 1;
        return Index >= 0 && Index < AxisBars()->Count() ? AxisBars()->GetAxisBar(Index) : nullptr;
    }
    TAxisBarKx* DataBar(int ACol, int ARow) { return ARow >= 1 ? Bar(ACol) : nullptr; }

    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        TAxisBarKx* B = Bar(ACol);
        TCanvas& C = *Canvas();
        if (B == nullptr || ARow == 0) {
            C.Brush()->SetColor(FixedColor());
            C.FillRect(ARect);
            if (B != nullptr) {
                C.Font()->SetColor(clWindowText);
                C.TextOut(ARect.Left + 3, ARect.Top + 3, B->Title()->Caption());
            }
            PaintFixedCellEdges(C, ARect, false, true, true, Flat());
            return;
        }
        TField* F = B->BoundField();
        const int Old = DataLink()->ActiveRecord();
        DataLink()->SetActiveRecord(ARow - 1);
        TAxisColCellParamsKx& P = *CellParams();
        P.Background = clWindow;
        P.Highlight = false;
        P.BlankCell = false;
        P.State = State;
        P.Text = F != nullptr ? F->DisplayText() : String();
        P.CheckboxState = F != nullptr && F->DataType() == ftBoolean && F->AsBoolean() ? cbChecked : cbUnchecked;
        C.Font()->SetColor(clWindowText);
        DataLink()->SetActiveRecord(Old);
        DefaultDrawDataCell(TGridCoord{ACol, ARow}, TGridCoord{ACol - 1, ARow - 1}, B, ARect, P);
    }
};

TMemTableKx* MakePeople() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"Code");
    Id->SetNumericDataType(fdtIntegerKx);
    auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetSize(20);
    auto* City = Struct->CreateField<TMTStringDataFieldKx>();
    City->SetFieldName(u"City");
    City->SetSize(20);
    Struct->CreateField<TMTBooleanDataFieldKx>()->SetFieldName(u"Active");
    Table->Open();
    const char16_t* Names[] = {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena"};
    const char16_t* Cities[] = {u"Oslo", u"Riga", u"Tallinn", u"Vilnius", u"Helsinki"};
    for (int I = 0; I < 5; ++I) {
        Table->Append();
        Table->FieldByName(u"Code")->SetAsInteger(100 + I * 7);
        Table->FieldByName(u"Name")->SetAsString(Names[I]);
        Table->FieldByName(u"City")->SetAsString(Cities[I]);
        Table->FieldByName(u"Active")->SetAsBoolean(I % 2 == 0);
        Table->Post();
    }
    Table->First();
    return Table;
}

} // namespace

void AxisGridPage(const char* Look) {
    TMemTableKx* Table = MakePeople();
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(u"Axis grid");
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, 470, 200);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    auto* Grid = New<TGalleryAxisGridKx>(Form);
    Grid->SetBounds(10, 10, 440, 150);
    Grid->SetParent(Form);
    Grid->SetDataSourceProp(Source);
    Grid->SetFixedColCount(1);
    Grid->SetFixedRowCount(1);
    Grid->SetRolColCount(Grid->AxisBars()->Count());
    Grid->SetRolRowCount(5);
    Grid->SetColWidthAt(0, 14);
    Grid->SetColWidthAt(3, 90);
    Grid->DataLink()->SetBufferCount(5);
    TAxisBarKx* Code = Grid->GetFieldAxisBars(u"Code");
    auto* Step = static_cast<TCellButtonKx*>(Code->CellButtons()->Add());
    Step->SetStyle(ebsUpDownKx);
    Step->SetWidth(14);
    TAxisBarKx* City = Grid->GetFieldAxisBars(u"City");
    City->SetAlwaysShowEditButton(true);
    City->SetButtonStyle(cbsDropDown);
    for (int I = 0; I < Grid->AxisBars()->Count(); ++I) {
        Grid->AxisBars()->GetAxisBar(I)->SetInplaceEditorButtonHeight(Grid->VertAxis()->DefaultCelLen());
    }
    Form->Show();
    Grid->SetFocus();
    Grid->MoveCurrentCell(2, 2, true);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), (std::string("axisgrid-") + Look + ".png").c_str());
    Form->Free();
    Table->Free();
}

} // namespace kx
