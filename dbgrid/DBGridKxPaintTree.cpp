// DBGridKxPaintTree.cpp: the tree area of the first column of a tree-view table: one 18-pixel box
// per ancestor level with its connector, the node's own expand box or branch, and the click on
// that box, which expands or collapses the node in the table.
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxStyle.h"

#include "gridbase/GridAxisKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"

#include <algorithm>

namespace kx {

namespace {

// One tree level takes one box, so a node at level 3 has an area 54 pixels wide. Painting and hit
// testing both use this width and must agree on it.
constexpr int PaintTreeBoxWidthKx = 18;
// Stands for an ancestor's line passing through a row, and also for the one-pixel piece drawn
// across a row line.
constexpr int PaintTreeConnectorKx = 13;

// Elements whose line continues down into the next row.
bool PaintTreeElementGoesDown(int Element) {
    // Apart from the plain connector, these are exactly the numbers TreeNodeElementKx gives when
    // HasNext is true: 0 and 2 expanded, 5 and 7 collapsed, 10 and 12 without children.
    return Element == 0 || Element == 2 || Element == 5 || Element == 7 || Element == 10 || Element == 12 ||
           Element == PaintTreeConnectorKx;
}

} // namespace

// Maps the node's state to the element number that PaintTreeElement draws, or -1 for an empty box.
// A collapsed first root with a next sibling starts at 2 and becomes 7; with lines switched off,
// that 7 turns into 9.
int TreeNodeElementKx(int Level, bool HasChildren, bool Expanded, bool HasNext, bool HasPrior, bool ShowTreeLines) {
    int Element = 0;
    if (HasChildren) {
        if (Level <= 1) {
            Element = HasNext ? (HasPrior ? 0 : 2) : (HasPrior ? 1 : 3);
        } else {
            // Below the root level HasPrior plays no part, because the line from above comes from
            // the parent even for a first child.
            Element = HasNext ? 0 : 1;
        }
        if (!Expanded) {
            // Each collapsed box lies five above its expanded twin, so 0 to 3 become 5 to 8. The
            // two range tests further down rely on this offset.
            Element += 5;
        }
    } else if (Level <= 1) {
        Element = HasNext ? (HasPrior ? 10 : 12) : (HasPrior ? 11 : 14);
    } else {
        Element = HasNext ? 10 : 11;
    }
    if (ShowTreeLines) {
        return Element;
    }
    // Without lines the boxes stand alone, a lone root's included; branches leave the box filled.
    if (Element <= 3) {
        return 4;
    }
    if (Element >= 5 && Element <= 8) {
        return 9;
    }
    return -1;
}

// Measures the table's current node, so a caller interested in another row must make that row
// current first, as TreeNodeButtonClick does with InstantReadRow.
int TCustomDBGridKx::GetCellTreeElmentsAreaWidth() {
    IMemTableKx* Table = IntMemTable();
    if (Table == nullptr || !Table->ViewIsTree()) {
        return 0;
    }
    return std::max(0, Table->CurrentNodeLevel() * PaintTreeBoxWidthKx);
}

// Gives brush and pen the cell's background before drawing, since DrawMemTreeElements fills its
// boxes with whatever brush it finds. Both colours are put back afterwards for the cells painted
// next on the same canvas.
void TCustomDBGridKx::PaintTreeElementsArea(int AreaCol, int AreaRow, bool The3DRect, const TRect& ARect,
                                            TGridDrawState AState) {
    TCanvas& C = *Canvas();
    const TColor OldBrush = C.Brush()->Color();
    const TColor OldPen = C.Pen()->Color();
    TColor Back = Color();
    if (AState.Contains(gdSelected) && FOptions.Contains(dgRowSelect)) {
        HighlightDataCellColor(AreaCol, AreaRow, String(), AState, Back, nullptr);
    }
    C.Brush()->SetColor(Back);
    C.Pen()->SetColor(Back);
    DrawMemTreeElements(C, ARect, false, 1);
    C.Brush()->SetColor(OldBrush);
    C.Pen()->SetColor(OldPen);
}

void TCustomDBGridKx::DrawMemTreeElements(TCanvas& ACanvas, const TRect& ARect, bool OnlyConnector, int Flags) {
    IMemTableKx* Table = IntMemTable();
    if (Table == nullptr || !Table->ViewIsTree()) {
        return;
    }
    const int Level = Table->CurrentNodeLevel();
    const bool Lines = FTreeViewParams->ShowTreeLines();
    const TTreeViewGlyphStyleKx Glyphs = FTreeViewParams->GetActualGlyphStyle();
    const bool RowLines = FOptions.Contains(dgRowLines);
    // Scrolling past an odd number of odd-height rows moves the picture by an odd number of
    // pixels: 3 rows of 17 make 51, while 4 make 68. Only the odd case passes 1 to
    // PaintTreeElement.
    const int Parity = (VertAxis()->DefaultCelLen() % 2 == 1 && GetTopRolRow() % 2 == 1) ? 1 : 0;
    TRect Clip = ARect;
    ++Clip.Bottom;
    // Index counts from 0 and the right edge is cut at the area. With ARect.Left at 10, box 2 runs
    // from 46 to 64, or less in a narrow column.
    auto Box = [&](int Index) {
        const int Left = ARect.Left + Index * PaintTreeBoxWidthKx;
        return TRect{Left, ARect.Top, std::min(Left + PaintTreeBoxWidthKx, static_cast<int>(Clip.Right)), ARect.Bottom};
    };
    auto PaintBox = [&](int Index, int Element) {
        const TRect R = Box(Index);
        if (R.Left >= R.Right) {
            return;
        }
        // The fill comes before the test for -1, so an empty box still wipes what was there.
        ACanvas.FillRect(R);
        if (Element < 0) {
            return;
        }
        PaintTreeElement(ACanvas, R, Element, Glyphs, true, false, 1.0, 1.0, Parity);
        if (RowLines && PaintTreeElementGoesDown(Element)) {
            // The connector runs on over the row line under the box.
            PaintTreeElement(ACanvas, TRect{R.Left, R.Bottom, R.Right, R.Bottom + 1}, PaintTreeConnectorKx, Glyphs,
                             true, false, 1.0, 1.0, Parity);
        }
    };
    // This has to run before any PaintBox call, because PaintBox draws connector pieces into the
    // same pixel row and a later fill would erase them.
    if (RowLines && (Flags & 1) != 0 && !OnlyConnector) {
        // The row line under the first box and under the ancestor boxes left of the next row's
        // node gives way, so that the connectors run on through it.
        const int NextLevel = Table->NextRowNodeLevel();
        // From level 3 to a next row at level 2, only one box (18 pixels) loses its line; from
        // level 2 to level 3, two boxes do. A NextLevel of zero or less takes all of the node's
        // boxes.
        const int Boxes = NextLevel <= 0 ? Level : std::max(1, std::min(Level, NextLevel - 1));
        const TRect Under{ARect.Left, ARect.Bottom, std::min(Box(Boxes - 1).Right, static_cast<int>(ARect.Right)),
                          ARect.Bottom + 1};
        if (!(NextLevel <= 0 && GridLineParams()->GridBoundaries())) {
            ACanvas.FillRect(Under);
        }
    }
    // Ancestor levels count from 1 and boxes from 0: a node at level 3 fills boxes 0 and 1 here
    // and keeps box 2 for itself.
    for (int Ancestor = 1; Ancestor < Level; ++Ancestor) {
        const bool Continues = Lines && Table->HasNextVisibleSiblingAt(Ancestor);
        PaintBox(Ancestor - 1, Continues ? PaintTreeConnectorKx : -1);
    }
    const int Own =
        TreeNodeElementKx(Level, Table->CurrentNodeHasVisibleChildren(), Table->CurrentNodeExpanded(),
                          Table->HasNextVisibleSiblingAt(Level), Table->HasPriorVisibleSiblingAt(Level), Lines);
    if (OnlyConnector) {
        // Only elements with a line both above and below leave a connector. A first root (2, 7 or
        // 12) has nothing above it, so its box stays blank.
        const bool Connects = Lines && (Own == 0 || Own == 5 || Own == 10);
        PaintBox(Level - 1, Connects ? PaintTreeConnectorKx : -1);
        return;
    }
    PaintBox(Level - 1, Own);
    if ((Flags & 1) != 0 && GridLineParams()->DataHorzLines()) {
        ACanvas.Pen()->SetColor(GridLineParams()->ActualDataHorzColor());
        ACanvas.MoveTo(ARect.Right - 1, ARect.Top - 2);
        ACanvas.LineTo(ARect.Right - 1, ARect.Bottom);
        // The pen returns to the brush colour, the state PaintTreeElementsArea set up for this
        // call.
        ACanvas.Pen()->SetColor(ACanvas.Brush()->Color());
    }
}

// Returns true for any point inside the tree area, even when nothing is toggled. With TestOnly it
// stops before it touches the data.
bool TCustomDBGridKx::TreeNodeButtonClick(int X, int Y, bool TestOnly) {
    IMemTableKx* Table = IntMemTable();
    if (Table == nullptr || !Table->ViewIsTree() || GroupingWorks()) {
        return false;
    }
    const TGridCoord Cell = MouseCoord(X, Y);
    int AreaCol = 0;
    int AreaRow = 0;
    if (Cell.X < 0 || Cell.Y < 0) {
        return false;
    }
    const TCellAreaTypeKx Area = GetCellAreaType(Cell.X, Cell.Y, AreaCol, AreaRow);
    if (Area.HorzType != hctDataKx || Area.VertType != vctDataKx || AreaCol != 0) {
        return false;
    }
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    // In right-to-left layout the distance is counted from the right edge: with R.Right at 100, X
    // = 99 gives 0.
    const int InCell = UseRightToLeftAlignment() ? R.Right - 1 - X : X - R.Left;
    int Width = 0;
    // The level must come from the row under the mouse, not from the current record, so the width
    // is measured while that row is being read.
    InstantReadRow(AreaRow, [&] { Width = GetCellTreeElmentsAreaWidth(); });
    if (InCell < 0 || InCell >= Width) {
        return false;
    }
    if (TestOnly) {
        return true;
    }
    // Only the node's own box, the last 18 pixels of the area, toggles it.
    if (InCell < Width - PaintTreeBoxWidthKx) {
        return true;
    }
    TDataSet* DS = DataLink()->DataSet();
    // Text still in the editor goes to the record first, and CheckBrowseMode then ends the edit
    // before the set of visible rows changes.
    DataLink()->UpdateData();
    DS->CheckBrowseMode();
    const int TopRow = GetTopRolRow();
    bool Expanded = false;
    int ViewRow = 0;
    // State and view row are captured while the clicked row is readable, because SetNodeExpandedAt
    // runs after InstantReadRow has returned.
    InstantReadRow(AreaRow, [&] {
        Expanded = Table->CurrentNodeExpanded();
        ViewRow = Table->InstantReadViewRow();
    });
    DS->DisableControls();
    try {
        Table->SetNodeExpandedAt(ViewRow, !Expanded);
    } catch (...) {
        // DisableControls needs its matching EnableControls on the failure path too, or the linked
        // controls would stay frozen.
        DS->EnableControls();
        throw;
    }
    DS->EnableControls();
    // Collapsing can leave fewer rows than the old scroll position. With TopRow 40, 25 rows and
    // one fixed row, the result is min(40, max(1, 24)) = 24.
    SetTopRolRow(std::min(TopRow, std::max(GetFixedRowCount(), RowCount() - 1)));
    Invalidate();
    UpdateScrollBars();
    return true;
}

} // namespace kx
