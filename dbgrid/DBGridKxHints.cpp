// DBGridKxHints.cpp: the data grid's answers to the platform's hint requests: a title's own hint,
// the tool tip of a title or footer whose text is cut, the data hint of a cell (OnDataHintShow,
// the column's, else the axis grid's default fill), and the pause before a hint shows.
// Every data hint reads its row through the instant-read bracket, so a handler sees the hovered
// row in the dataset's fields and the current record is the same afterwards, whatever it throws.
// Cut texts show in THintWindowKx with the grid's hint font as its data; a title's own hint keeps
// the platform's hint window.
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/PicturesKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

String ShortHintText(const String& Hint) {
    const auto Bar = Hint.find(u'|');
    return Bar == String::npos ? Hint : Hint.substr(0, Bar);
}

bool CtrlDown() {
    return GetKeyState(VK_CONTROL) < 0;
}

} // namespace

void TCustomDBGridKx::CMHintShow(TMessage& Message) {
    TCustomDBAxisGridKx::CMHintShow(Message);
    if (Message.Result != 0 || Message.LParam == 0) {
        return;
    }
    THintInfo& Info = *reinterpret_cast<THintInfo*>(Message.LParam);
    const TPoint P = HitTestPoint();
    const TGridCoord Cell = MouseCoord(P.X, P.Y);
    TColumnKx* Column = DataColumnAt(Cell.X);
    if (Column == nullptr || Cell.Y < 0) {
        return;
    }
    const bool LastTitleRow = Cell.Y == TitleRowCount() - 1;
    if (LastTitleRow && !Column->Title()->Hint().empty()) {
        Info.HintStr = ShortHintText(Column->Title()->Hint());
        Info.CursorRect = CellRect(Cell.X, Cell.Y);
        return;
    }
    if (MouseCapture() || CtrlDown()) {
        return;
    }
    TRect R = CellRect(Cell.X, Cell.Y);
    int AreaCol = 0;
    int AreaRow = 0;
    const TCellAreaTypeKx Area = GetCellAreaType(Cell.X, Cell.Y, AreaCol, AreaRow);
    // In the row panel the hint belongs to the panel cell under the point: its title placement on
    // the title row, its data cell elsewhere. The panel's grid cell moves with the scroll already.
    if (FGridRowPanel->Active()) {
        const bool TitleCell = Area.VertType == vctTitleKx;
        Column = GetColumnInRowPanelAtPos(TPoint{P.X - R.Left, P.Y - R.Top}, TitleCell);
        if (Column == nullptr) {
            return;
        }
        const TColumnKxInRowPanelPlacement& Placed = Column->RowPlacement();
        const int Left = TitleCell ? Placed.Left : Placed.DataCellLeft;
        const int Width = TitleCell ? Placed.Width : Placed.DataCellWidth;
        const int Start = UseRightToLeftAlignment() ? R.Right - Left - Width : R.Left + Left;
        R = TRect{Start, R.Top + Placed.Top, Start + Width, R.Top + Placed.Top + Placed.Height};
        AreaCol = Column->Index();
    }
    if (FHintFont == nullptr) {
        FHintFont.reset(New<TFont>());
    }
    bool Shown = false;
    if (LastTitleRow && Column->Title()->ToolTips()) {
        Shown = ShowTitleToolTip(Info, Column, P, R);
    } else if (Area.VertType == vctDataKx && DataLink()->Active()) {
        Shown = ShowDataHint(Info, Column, Cell, AreaRow, P, R);
    } else if (Area.VertType == vctFooterKx && AreaRow < FFooterRowCount) {
        Shown = ShowFooterToolTip(Info, Column, AreaCol, AreaRow, R);
    } else if (Area.VertType == vctFooterKx) {
        Shown = ShowGroupTotalToolTip(Info, Column, AreaRow - FFooterRowCount, R);
    }
    if (Shown) {
        Info.HintWindowClass = &THintWindowKx::StaticClass();
        Info.HintData = FHintFont.get();
    }
}

// The title's text margins, its image and sort marker and the filter button take their room off
// the rectangle first, as the title painter lays them out.
bool TCustomDBGridKx::ShowTitleToolTip(THintInfo& Info, TColumnKx* Column, const TPoint& P, TRect R) {
    TColumnTitleKx* Title = Column->Title();
    int RightEdge = R.Left + Column->Width();
    int Margin = 3;
    if (Title->Alignment() == taCenter) {
        Margin = 0;
    } else if (FOptionsKx.Contains(dghFixed3D)) {
        Margin = FTitleParams->GetActualFillStyle() == cfstThemedKx && IsStyleServicesEnabled() ? 3 : 2;
    }
    R.Right -= Margin;
    RightEdge -= Margin;
    if (FTitleImages != nullptr && Title->ImageIndex() != -1) {
        R.Left += FTitleImages->Width() + (Title->ShowImageAndText() ? 5 : 0);
    }
    const int SortWidth = Title->GetSortMarkingWidth();
    if (SortWidth > 2) {
        R.Right += 2 - SortWidth;
        RightEdge += 2 - SortWidth;
    }
    if (FSTFilter->Visible() && FSTFilter->Location() == stflInTitleFilterKx &&
        FSTFilter->ColumnFilterVisible(Column)) {
        R.Right -= std::min(InTitleFilterButtonWidth(), R.Width() / 2);
    }
    if (P.X > R.Right) {
        Info.HintStr.clear();
        return true;
    }
    String Text = Title->Caption();
    if (IsUseMultiTitle()) {
        if (TDBGridMultiTitleNodeKx* Leaf = MultiTitleLeaf(Column)) {
            R.Top = R.Bottom - Leaf->Height;
            if (P.Y < R.Top) {
                return false;
            }
            Text = Leaf->Text();
        }
    }
    const bool WordWrap = Title->Orientation() != tohVertical &&
                          (IsUseMultiTitle() || FTitleParams->RowHeight() != 0 || TitleLines() != 0);
    FHintFont->Assign(Title->Font());
    return PlaceCutTextHint(Info, Text, R, RightEdge, Title->Alignment(), WordWrap);
}

bool TCustomDBGridKx::ShowFooterToolTip(THintInfo& Info, TColumnKx* Column, int DataCol, int FooterRow,
                                        const TRect& R) {
    TColumnFooterKx* Footer = Column->UsedFooter(FooterRow);
    if (!Footer->ToolTips()) {
        return false;
    }
    String Text = GetFooterValue(FooterRow, Column);
    FHintFont->Assign(Footer->Font());
    TAlignment Alignment = Footer->Alignment();
    TColor Color = Footer->Color();
    GetFooterParams(DataCol, FooterRow, Column, FHintFont.get(), Color, Alignment, TGridDrawState{}, Text);
    Info.HintColor = Color;
    return PlaceCutTextHint(Info, Text, R, R.Left + Column->Width(), Alignment, Footer->WordWrap());
}

// A grand total of the grouping footers: its display text in the item's font, alignment and colour,
// without wrap.
bool TCustomDBGridKx::ShowGroupTotalToolTip(THintInfo& Info, TColumnKx* Column, int Index, const TRect& R) {
    TGroupDataTreeNodeKx* Node = nullptr;
    TGridDataGroupFooterColumnItemKx* Item = nullptr;
    Variant Value;
    if (!GroupTotalFooterItem(Index, Column, Node, Item, Value)) {
        return false;
    }
    FHintFont->Assign(Item->Font());
    Info.HintColor = Item->Color();
    return PlaceCutTextHint(Info, Item->ConvertToDisplayText(Value), R, R.Left + Column->Width(), Item->Alignment(),
                            false);
}

// Shows Text over R when it does not fit, or when a right-aligned text's end lies past the
// visible right (RightEdge is where the whole column would end).
bool TCustomDBGridKx::PlaceCutTextHint(THintInfo& Info, const String& Text, const TRect& R, int RightEdge,
                                       TAlignment Alignment, bool WordWrap) {
    TCanvas& C = *Canvas();
    const TCanvasFontScope Scope(&C, FHintFont.get());
    int TextWidth = 0;
    int TextHeight = 0;
    const bool Overflow = MeasureCellTextOverflow(0, C, 0, 0, Text, R, WordWrap, !WordWrap, TextWidth, TextHeight,
                                                  Alignment != taLeftJustify, false);
    if (Text.empty() || (!Overflow && !(Alignment == taRightJustify && R.Right < RightEdge - 2))) {
        Info.HintStr.clear();
        return true;
    }
    const int Lift = Flat() ? 2 : 1;
    TPoint Pos{R.Left - 1, R.Top - Lift};
    if (Alignment == taRightJustify) {
        Pos.X = RightEdge - TextWidth - 6;
    } else if (Alignment == taCenter) {
        Pos.X = RightEdge + TextWidth / 2 - TextWidth - (RightEdge - R.Left - 4) / 2 - 5;
    }
    Info.HintStr = Text;
    Info.CursorRect = R;
    Info.HintPos = ClientToScreen(Pos);
    if (WordWrap) {
        Info.HintMaxWidth = R.Width() - 4;
    }
    return true;
}

bool TCustomDBGridKx::ShowDataHint(THintInfo& Info, TColumnKx* Column, const TGridCoord& Cell, int DataRow,
                                   const TPoint& P, const TRect& R) {
    bool Shown = false;
    InstantReadRow(DataRow, [&] {
        TGroupDataTreeNodeKx* Node = InstantReadCurDataNode();
        if (Node != nullptr && Node->NodeType() != dntDataSetRecordKx) {
            return;
        }
        // The detail panel open under the row is no part of its cell.
        TRect CellR = R;
        if (FRowDetailPanel->Visible() && Cell.Y == Row()) {
            CellR.Bottom = std::min(CellR.Bottom, CellR.Top + GetDataRowHeight(DataRow));
        }
        TDBGridKxDataHintParams Params;
        Params.HintPos = ScreenToClient(Info.HintPos);
        Params.HintMaxWidth = Info.HintMaxWidth;
        Params.HintColor = Info.HintColor;
        Params.ReshowTimeout = Info.ReshowTimeout;
        Params.HideTimeout = Info.HideTimeout;
        Params.CursorRect = CellR;
        FHintFont->Assign(Screen()->HintFont());
        Params.HintFont = FHintFont.get();
        const TPoint InCell{P.X - CellR.Left, P.Y - CellR.Top};
        bool Processed = false;
        if (OnDataHintShow) {
            OnDataHintShow(this, P, Cell, InCell, Column, &Params, Processed);
        }
        if (!Processed && Column->OnDataHintShow) {
            Column->OnDataHintShow(this, P, Cell, InCell, Column, &Params, Processed);
        }
        if (!Processed) {
            DefaultFillDataHintShowInfo(P, Cell, Column, Params);
        }
        Info.CursorRect = Params.CursorRect;
        Info.HintPos = ClientToScreen(Params.HintPos);
        Info.HintMaxWidth = Params.HintMaxWidth;
        Info.HintColor = Params.HintColor;
        Info.ReshowTimeout = Params.ReshowTimeout;
        Info.HideTimeout = Params.HideTimeout;
        Info.HintStr = Params.HintStr;
        Shown = true;
    });
    return Shown;
}

void TCustomDBGridKx::CMHintShowPause(TMessage& Message) {
    if (Message.LParam != 0) {
        *reinterpret_cast<int*>(Message.LParam) = CellHintPause(HitTestPoint());
    }
}

int TCustomDBGridKx::CellHintPause(const TPoint& CursorPos) {
    int Pause = Application()->HintPause();
    const TGridCoord Cell = MouseCoord(CursorPos.X, CursorPos.Y);
    TColumnKx* Column = DataColumnAt(Cell.X);
    if (Column == nullptr || Cell.Y < 0) {
        return Pause;
    }
    const TRect R = CellRect(Cell.X, Cell.Y);
    const TPoint InCell{CursorPos.X - R.Left, CursorPos.Y - R.Top};
    bool Processed = false;
    if (OnHintShowPause) {
        OnHintShowPause(this, CursorPos, Cell, InCell, Column, Pause, Processed);
    }
    if (!Processed && Column->OnHintShowPause) {
        Column->OnHintShowPause(this, CursorPos, Cell, InCell, Column, Pause, Processed);
    }
    if (Processed) {
        return Pause;
    }
    int AreaCol = 0;
    int AreaRow = 0;
    const TCellAreaTypeKx Area = GetCellAreaType(Cell.X, Cell.Y, AreaCol, AreaRow);
    const bool Immediate =
        (Area.VertType == vctFooterKx && AreaRow < FFooterRowCount && Column->UsedFooter(AreaRow)->ToolTips()) ||
        (Area.VertType == vctDataKx && DataLink()->Active() && Column->ToolTips()) ||
        (Cell.Y == TitleRowCount() - 1 && Column->Title()->ToolTips() && Column->Title()->Hint().empty());
    return Immediate ? 0 : Application()->HintPause();
}

} // namespace kx
