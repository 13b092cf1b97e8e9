// SampleAxisGrid.h: a small concrete axis grid over an in-memory table, shared by the gallery's
// axis grid page and the axis grid paint benchmark. It stands in for the data grid: a fixed
// indicator column, a title row, then one column per bar whose cells the axis grid paints. The
// data rows show the data link's buffer from its first record on, so the link's buffer count is
// kept at the number of visible rows.
#pragma once

#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBAxisGridKx.h"

namespace kx {

class TDataSource;
class TImageList;
class TMemTableKx;

// The line defaults the data grid would give: data lines on, the flat scheme.
class TSampleLineParamsKx : public TDBAxisGridLineParamsKx {
public:
    bool DefaultDataHorzLines() const override;
    bool DefaultDataVertLines() const override;
    TDBGridLinesColorSchemeKx GetActualColorScheme() const override;
};

class TSampleAxisGridKx : public TCustomDBAxisGridKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGridLineColorsKx* NewGridLineColors() override;
    void UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box) override;
    bool IsCell3DFramed(int ACol, int ARow, TGridDrawState State) override { return false; }
    // Bars, their buttons and image lists, column widths and the rows of one screen.
    void SetUp(TDataSource* Source, TImageList* Images);
    // The bar of a grid column, nullptr for the indicator column.
    TAxisBarKx* BarOfColumn(int ACol);
    // Cells painted since the counter was last cleared.
    int Painted = 0;

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    void CellAreaChanged(Int64 OldHorzPos, Int64 OldVertPos) override;

private:
    void PaintTitleCell(TAxisBarKx* Bar, const TRect& ARect);
    void PaintDataCell(int ACol, int ARow, TAxisBarKx* Bar, TGridDrawState State, const TRect& ARect);
    void FitBufferToScreen();
};

// A table of Rows people with a code, a name, notes (memo), an active flag, a kind (shown as
// image and text), a status (shown as an image) and a photo on some rows (a graphic blob).
TMemTableKx* NewSampleTable(int Rows);
// Three 16 x 16 images drawn in code: a green dot, an amber triangle and a red square.
TImageList* NewSampleImages(TComponent* Owner);

} // namespace kx
