// DBGridKxWidthsTestSupport.h: a grid with three columns whose widths the tests set, and what the
// width tests look at (test code only).
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <array>

namespace kx::test {

class WidthsFixture : public DBGridFixture {
protected:
    // Three columns over Id, Name and Code with the given widths, in a grid without lines and
    // indicator unless a test brings them back.
    void AddColumns(const std::array<int, 3>& Widths) {
        const char16_t* Names[] = {u"Id", u"Name", u"Code"};
        for (int I = 0; I < 3; ++I) {
            Grid->Columns()->Add()->SetFieldName(Names[I]);
            Col(I)->SetWidth(Widths[I]);
        }
    }
    void SetLines(bool ColLines, bool Indicator) {
        TDBGridOptions O = Grid->Options();
        ColLines ? O.Include(dgColLines) : O.Exclude(dgColLines);
        Indicator ? O.Include(dgIndicator) : O.Exclude(dgIndicator);
        Grid->SetOptions(O);
    }
    // Sizes the grid so that its cell area is Width pixels wide.
    void SetCellAreaWidth(int Width) {
        for (int Try = 0; Try < 3 && Grid->GridClientWidth() != Width; ++Try) {
            Grid->SetBounds(0, 0, Grid->Width() + Width - Grid->GridClientWidth(), 200);
        }
        ASSERT_EQ(Grid->GridClientWidth(), Width);
    }
    TColumnKx* Col(int Index) { return Grid->Columns()->GetColumn(Index); }
    std::array<int, 3> Widths() { return {Col(0)->Width(), Col(1)->Width(), Col(2)->Width()}; }
    std::array<int, 3> InitWidths() { return {Col(0)->InitWidth(), Col(1)->InitWidth(), Col(2)->InitWidth()}; }
    // What the grid's cells take, lines and indicator included.
    int GridColumnsWidth() {
        int Sum = Grid->IndicatorShown() ? Grid->GetColWidthAt(0) : 0;
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Sum += Grid->GetColWidthAt(Grid->DataToRawColumn(I));
        }
        return Sum;
    }
    // The user drags the column's right edge until the column is Width wide.
    void DragColumn(int Index, int Width) { Grid->SetColWidthWithLines(Grid->DataToRawColumn(Index), Width); }
};

} // namespace kx::test
