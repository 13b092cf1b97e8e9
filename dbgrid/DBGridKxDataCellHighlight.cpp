// DBGridKxDataCellHighlight.cpp: which data cells show the selection and in which colours. The
// grid finds whether the cell is selected; the style gathers the grid's state into a
// TDataCellHighlightInputKx and the decision itself reads nothing else.
// The custom platform style is never active here, so its colours (the classic selected-cell
// element) do not take part; a themed selection takes the pale mix of the Vista-era look.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxStyle.h"

#include "gridbase/InplaceEditKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Themes.h"

namespace kx {

namespace {

// A third and two thirds of the way, as the look's mixes go.
constexpr double HighlightThirdKx = 85.33;
// Mixing weights run to 256: 85.33 / 256 is one third and 170.67 / 256 two thirds.
constexpr double HighlightTwoThirdsKx = 170.67;

// The theme's text colour is taken only if the lookup succeeds and yields a real colour; otherwise
// the style's selection font colour stands in.
TColor ThemedSelectionFontColorKx(const TDBGridKxStyle& Style) {
    TColor Color = clNone;
    if (IsStyleServicesEnabled() &&
        StyleServices()->GetElementColor(StyleServices()->GetElementDetails(tgCellSelected), ecTextColor, Color) &&
        Color != clNone) {
        return Color;
    }
    return Style.GetSelectionFontColor();
}

} // namespace

// Works in two steps: first whether the cell counts as highlighted, then its colour. Color starts
// as the incoming one, so a branch that assigns nothing keeps the cell's look, and FontColor is
// assigned only where the text must change too.
TDataCellHighlightKx DecideDataCellHighlightKx(const TDBGridKxStyle& Style, const TDataCellHighlightInputKx& In,
                                               TColor Incoming, TGridDrawState AState) {
    TDataCellHighlightKx Out;
    Out.Color = Incoming;
    Out.State = AState;
    Out.Result = In.LinkActive && In.Selected;
    if (Out.Result) {
        Out.State.Include(gdSelected);
    }
    const bool CurrentCell = In.CurrentRow && (In.SelectedColumn || In.RowSelect);
    bool FocusedHighlight = In.GridFocused && In.HighlightFocus && !In.EditingFilter;
    if (!Out.Result) {
        // Row highlighting treats the other cells of the current row as selected while nothing is
        // really selected. FocusedHighlight is forced on because the condition may have been met
        // through the focused editor alone, and the next test would then fail.
        if (In.RowHighlight && In.CurrentRow && In.SelectionNone && !In.SelectedColumn &&
            (FocusedHighlight || In.AlwaysShowSelection || In.EditorFocused)) {
            FocusedHighlight = true;
            Out.State.Include(gdSelected);
        }
        // A cell outside the selection also needs a reason to show it, which is either focus or
        // the always-show option. While updates are locked only row selection still highlights.
        Out.Result =
            (Out.State.Contains(gdSelected) || (In.CurrentRow && In.RowSelect && Out.State.Contains(gdRowSelected))) &&
            (In.AlwaysShowSelection || FocusedHighlight) && (!In.UpdateLocked || In.RowSelect);
    }
    // A hot-tracked cell: the hot cell itself, or any of the hot row's under row selection.
    const bool HotTracked = In.HotTrack && In.HotRow && (In.HotCol || In.RowSelect);
    if (Out.Result) {
        TColor SelColor = Style.GetSelectionColor();
        TColor SelFontColor = Style.GetSelectionFontColor();
        // A themed selection is drawn by the theme, so the cell's colour moves just a third toward
        // the selection colour when really selected and otherwise stays as it came.
        if (In.Themed) {
            SelColor = In.Selected ? MixColors(Incoming, Style.GetSelectionColor(), HighlightThirdKx) : Incoming;
            SelFontColor = ThemedSelectionFontColorKx(Style);
        }
        if (In.FocusInside) {
            if (CurrentCell && !In.SearchPanelActive) {
                Out.Color = SelColor;
                if (!In.Themed) {
                    Out.FontColor = SelFontColor;
                }
            } else if (Style.LuminateSelection() && In.DeepColors) {
                // The current cell gets here only while the search panel is active, since the
                // branch above takes it otherwise. It keeps its colour unless hot, while the other
                // selected cells are lightened and, when hot, pulled a further third toward the
                // selection colour.
                if (CurrentCell) {
                    if (HotTracked) {
                        Out.Color = Style.LightenColor(Out.Color, SelColor, true);
                    }
                } else {
                    Out.Color = Style.LightenColor(Out.Color, SelColor, true);
                    if (In.HotTrack && In.RowHighlight && In.HotRow &&
                        ((In.HotCol && !In.SelectedColumn) || In.RowSelect)) {
                        Out.Color = MixColors(Out.Color, SelColor, HighlightThirdKx);
                    }
                }
                if (In.SearchPanelActive) {
                    Out.Color = MixColors(Out.Color, Style.GetSelectionInactiveColor(), HighlightThirdKx);
                }
            }
        } else {
            const TColor HotColor = Style.LightenColor(Incoming, SelColor, true);
            // Without focus inside the grid, the current cell shows the inactive selection colour
            // and the other selected cells a shadow tone, or plain clBtnFace when deep colours are
            // not available. A themed current cell is left as it came.
            if (CurrentCell && (FocusedHighlight || In.AlwaysShowSelection)) {
                if (!In.Themed) {
                    Out.FontColor = SelFontColor;
                    Out.Color = Style.GetSelectionInactiveColor();
                    if (HotTracked) {
                        Out.Color = MixColors(Out.Color, HotColor, HighlightTwoThirdsKx);
                    }
                }
            } else if (In.DeepColors) {
                Out.Color = Style.LightenColor(Out.Color, clBtnShadow, false);
                if (HotTracked) {
                    Out.Color = MixColors(Out.Color, HotColor, HighlightTwoThirdsKx);
                }
            } else {
                Out.Color = clBtnFace;
            }
        }
        // This comes last so that the search's found column on the current row overrides whatever
        // the branches above chose. It also sets the font colour under themes, which they do not.
        if (In.SearchPanelActive && In.SearchFoundColumn && In.CurrentRow) {
            Out.Color = MixColors(SelColor, Style.GetSelectionInactiveColor(), HighlightTwoThirdsKx);
            Out.FontColor = SelFontColor;
        }
    } else if (In.DeepColors && In.HotTrack && In.HotRow && In.HotTrackable && In.HotColInData) {
        const TColor SelColor = Style.GetSelectionColor();
        // The hot row is tinted as a whole, then cells other than the hot one are mixed back
        // toward their incoming colour, so the hot cell stands out. Under row selection every cell
        // is mixed back, as the row acts as one.
        if (In.RowHighlight || In.RowSelect) {
            Out.Color = Style.LightenColor(Out.Color, SelColor, true);
            if (!In.HotCol || In.RowSelect) {
                Out.Color = MixColors(Out.Color, Incoming, HighlightTwoThirdsKx);
            }
        } else if (In.HotCol) {
            Out.Color = Style.LightenColor(Out.Color, SelColor, true);
        }
    }
    return Out;
}

// ACol and ARow are grid coordinates, while DataCol is compared with the search panel's found
// column. AColor and AState are both input and output: the themed test reads the state as it came,
// before the decision can add gdSelected to it.
bool TDBGridKxStyle::HighlightDataCellColor(TCustomDBGridKx* Grid, int ACol, TFont* AFont, TColor& AColor,
                                            bool Selected, TGridDrawState& AState, const String& Value, int DataRow,
                                            int DataCol, int ARow) {
    TDataCellHighlightInputKx In;
    const TDBGridOptions Options = Grid->Options();
    const TDBGridKxOptions OptionsKx = Grid->OptionsKx();
    In.LinkActive = Grid->DataLink()->Active();
    In.Selected = Selected;
    In.CurrentRow = ARow == Grid->Row();
    In.SelectedColumn = ACol == Grid->Col();
    In.GridFocused = Grid->Focused();
    In.FocusInside = Grid->FocusInsideGrid();
    In.EditorFocused = Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Focused();
    In.SelectionNone = Grid->Selection()->SelectionType() == gstNon;
    In.UpdateLocked = Grid->UpdateLock() > 0;
    In.AlwaysShowSelection = Options.Contains(dgAlwaysShowSelection);
    In.RowSelect = Options.Contains(dgRowSelect);
    In.HighlightFocus = OptionsKx.Contains(dghHighlightFocus);
    In.RowHighlight = OptionsKx.Contains(dghRowHighlight);
    In.HotTrack = OptionsKx.Contains(dghHotTrack);
    In.Themed = Grid->UseThemedSelectionForState(ACol, ARow, AState);
    const TDBGridSearchPanelKx* Search = Grid->SearchPanel();
    In.SearchPanelActive = Search != nullptr && Search->Active();
    In.SearchFoundColumn = In.SearchPanelActive && Search->FoundColumnIndex() == DataCol;
    const TGridCoord Hot = Grid->HotTrackCell();
    In.HotRow = Hot.Y == ARow;
    In.HotCol = Hot.X == ACol;
    In.HotColInData = Hot.X >= Grid->IndicatorOffset();
    In.HotTrackable = In.HotTrack && In.HotRow && Grid->IsCellHotTrackable(ACol, ARow);
    In.DeepColors = DisplayColorDepthFlag() == -1;
    const TDataCellHighlightKx Out = DecideDataCellHighlightKx(*this, In, AColor, AState);
    AColor = Out.Color;
    AState = Out.State;
    // clNone means that no font colour was decided, and the font keeps the one set for the cell.
    if (AFont != nullptr && Out.FontColor != clNone) {
        AFont->SetColor(Out.FontColor);
    }
    return Out.Result;
}

// ---- the grid's side

bool TCustomDBGridKx::DataCellInSelection(int DataCol) {
    if (!DataLink()->Active() || FSelection->SelectionType() == gstNon) {
        return false;
    }
    // The record is identified by the dataset's current bookmark, so the row in question must be
    // the one being read when this is called.
    return FSelection->DataCellSelected(DataCol, DataLink()->DataSet()->Bookmark());
}

// The state is taken by value, so gdSelected added here or by the style does not reach the caller,
// which gets the result, the colour and the font. Data positions are shifted to grid ones: with an
// indicator offset of 1, data column 0 is grid column 1.
bool TCustomDBGridKx::HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState,
                                             TColor& AColor, TFont* AFont) {
    const bool Selected = DataCellInSelection(DataCol);
    if (FStyle != nullptr) {
        return FStyle->HighlightDataCellColor(this, DataCol + FIndicatorOffset, AFont, AColor, Selected, AState, Value,
                                              DataRow, DataCol, DataRow + TopDataOffset());
    }
    // Without a style the grid decides alone, in the plain system colours.
    const int GridRow = DataRow + TopDataOffset();
    const bool RowSelect = FOptions.Contains(dgRowSelect);
    bool Highlight = Selected;
    if (!Highlight && GridRow == Row()) {
        if (FOptionsKx.Contains(dghRowHighlight) && FSelection->SelectionType() == gstNon &&
            DataCol + FIndicatorOffset != Col()) {
            AState.Include(gdSelected);
        }
        // A cell outside the selection shows only on the current row, under the same conditions of
        // focus, always-show and update lock as in the style's decision.
        Highlight =
            (AState.Contains(gdSelected) || RowSelect) &&
            (FOptions.Contains(dgAlwaysShowSelection) || (Focused() && FOptionsKx.Contains(dghHighlightFocus))) &&
            (UpdateLock() == 0 || RowSelect);
    }
    if (!Highlight) {
        return false;
    }
    const bool CurrentCell = GridRow == Row() && (RowSelect || DataCol + FIndicatorOffset == Col());
    if (FocusInsideGrid()) {
        AColor = clHighlight;
    } else if (CurrentCell && (FOptionsKx.Contains(dghHighlightFocus) || FOptions.Contains(dgAlwaysShowSelection))) {
        AColor = clBtnShadow;
    } else {
        AColor = clBtnFace;
        // Returns before the font is touched, because highlight text is meant for the two darker
        // backgrounds and not for clBtnFace.
        return true;
    }
    if (AFont != nullptr) {
        AFont->SetColor(clHighlightText);
    }
    return true;
}

} // namespace kx
