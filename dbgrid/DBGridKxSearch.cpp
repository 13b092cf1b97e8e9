// DBGridKxSearch.cpp: the data grid's text search: LocateText, the in-place incremental search and
// its timer, the search panel's editor mode, cell test and placing, and the hit highlighting in
// data cells. The search-panel filter is in DBGridKxSearchFilter.cpp.
//
// The in-place search runs from StartInplaceSearch to StopInplaceSearch; its timer (the grid's
// own TTimer, on the platform clock) ends it FInplaceSearchTimeOut ms after the last key, never
// with a negative time-out. The typed text only grows by letters that lead to a match, and takes
// the found cell's own letters.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"

#include "axisgrid/DBLookupDataKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/SearchHighlightKx.h"
#include "platform/classes/List.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Timer.h"

namespace kx {

namespace {

// Tests the class first and the data type second, so a field that reports a float, currency or BCD
// type counts as numeric even when its class does not derive from TNumericField. A column without
// a field gives false, and StartInplaceSearch then matches its formatted text.
bool NumericSearchField(const TField* Field) {
    return Field != nullptr &&
           (dynamic_cast<const TNumericField*>(Field) != nullptr || Field->DataType() == ftFloat ||
            Field->DataType() == ftCurrency || Field->DataType() == ftBCD || Field->DataType() == ftFMTBcd);
}

} // namespace

// ---- LocateText

bool TCustomDBGridKx::LocateText(TCustomDBGridKx* AGrid, const String& FieldName, const String& Text,
                                 TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction,
                                 TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx TreeFindRange,
                                 Cardinal TimeOut, const TCheckColumnValueAcceptEventKx& CheckValueEvent) {
    BeginGridBusyCursor();
    // The scope guard takes the busy cursor down on each way out, an exception from the search
    // included.
    const TScopeExit Busy([] { EndGridBusyCursor(); });
    bool Found = false;
    // An assigned center takes over the whole search; the grid's own LocateTextInGrid runs only
    // without one. Both get the same arguments.
    if (FCenter != nullptr) {
        Found = FCenter->LocateText(AGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                                    CheckValueEvent);
    } else {
        Found = LocateTextInGrid(AGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                                 CheckValueEvent);
    }
    // The record found may sit in a collapsed group, where the grid has no row to show for it, so
    // its group is opened before the caller uses the current row.
    if (Found && GroupingWorks() && IntMemTable() != nullptr) {
        SetRecordGroupExpanded(IntMemTable()->CurrentViewRow(), true);
    }
    return Found;
}

// ---- the in-place search

void TCustomDBGridKx::StartInplaceSearch(const String& Text, int TimeOut, TLocateTextDirectionKx Direction) {
    if (!DataLink()->Active()) {
        return;
    }
    const String OldText = FInplaceSearchText;
    // The new letters extend what has matched so far. With "ab" stored and "c" typed, "abc" is
    // searched; if nothing matches, "ab" stays stored and the next key extends that again. An
    // empty Text with letters stored searches for the same letters once more in Direction.
    String NewText = OldText + Text;
    bool Found = false;
    if (!NewText.empty() && Columns()->Count() > 0) {
        BeginPaintLock();
        FInplaceSearchingInProcess = true;
        // Declared inside this block so that painting is unlocked and the flag cleared before the
        // editor is hidden and the grid invalidated below, and also when the search throws.
        const TScopeExit Unlock([this] {
            FInplaceSearchingInProcess = false;
            EndPaintLock();
        });
        TColumnKx* Column = nullptr;
        // With row selection there is no current cell to search in, so the first visible column is
        // used. InplaceSearchMatchShown picks its column by the same rule; change both together,
        // or the match is drawn in a column that was not searched.
        if (FOptions.Contains(dgRowSelect)) {
            for (int I = 0; I < Columns()->Count() && Column == nullptr; ++I) {
                if (Columns()->GetColumn(I)->Visible()) {
                    Column = Columns()->GetColumn(I);
                }
            }
        } else if (SelectedIndex() >= 0 && SelectedIndex() < Columns()->Count()) {
            Column = Columns()->GetColumn(SelectedIndex());
        }
        if (Column != nullptr) {
            TLocateTextOptionsKx Options{ltoStopOnEscapeKx};
            if (Column->CaseInsensitiveTextSearch()) {
                Options.Include(ltoCaseInsensitiveKx);
            }
            // Formatted text is matched unless the field is numeric and the center prefers the
            // edit format for numbers. The choice made here also decides below which text of the
            // cell the typed letters are replaced from.
            if (!(NumericSearchField(Column->Field()) && FCenter != nullptr &&
                  FCenter->PreferEditFormatForNumberFields())) {
                Options.Include(ltoMatchFormatKx);
            }
            Found = LocateText(this, String(), NewText, Options, Direction, ltmFromBegingKx, lttInAllNodesKx, 0,
                               TCheckColumnValueAcceptEventKx());
            if (Found) {
                const String CellText = Options.Contains(ltoMatchFormatKx) ? Column->DisplayText() : Column->EditText();
                // Takes over the cell's own spelling at the typed length: "sm" found in "Smith" is
                // stored as "Sm". DrawInplaceSearchMatch paints the stored text over the cell, so
                // it has to look like the letters beneath it.
                NewText = CellText.substr(0, NewText.size());
                // Brings the found row near the middle of the view. With the row at 30, 10 full
                // rows visible and 1 fixed row, the top becomes rolling row 30 - 5 - 1 = 24, five
                // rows above the found one (rolling row 29).
                if (UsesMemTable()) {
                    // The scroll takes a rolling row, counted after the fixed ones.
                    SafeScrollRowToTop(Row() - FullVisibleRolRowCount() / 2 - GetFixedRowCount());
                }
            }
        }
    }
    HideCellEditor();
    // The search mode is entered even when nothing matched, so a failed key still hides the editor
    // and starts the time-out anew. The time-out has to be stored before the timer is restarted,
    // which reads it from the field.
    FInplaceSearching = true;
    FInplaceSearchText = Found ? NewText : OldText;
    Invalidate();
    FInplaceSearchTimeOut = TimeOut;
    RestartInplaceSearchTimer();
}

// Does nothing outside a search, so it may be called at any time. Clearing the text matters
// because the next StartInplaceSearch appends to whatever is stored. An editor that is meant to be
// always shown comes back here, since starting the search hid it.
void TCustomDBGridKx::StopInplaceSearch() {
    if (!FInplaceSearching) {
        return;
    }
    StopInplaceSearchTimer();
    FInplaceSearching = false;
    FInplaceSearchText.clear();
    Invalidate();
    if (FOptions.Contains(dgAlwaysShowEditor) && EditorModeAllowed()) {
        ShowCellEditor();
    }
}

void TCustomDBGridKx::RestartInplaceSearchTimer() {
    // Stopping first makes the interval count from the latest key. With a negative time-out the
    // method ends here with the timer off, and the search lasts until StopInplaceSearch is called.
    StopInplaceSearchTimer();
    if (FInplaceSearchTimeOut < 0 || FInplaceSearchTimer == nullptr) {
        return;
    }
    // A time-out of 0 becomes 1 ms, so the search still ends through the timer.
    FInplaceSearchTimer->SetInterval(static_cast<Cardinal>(std::max(FInplaceSearchTimeOut, 1)));
    FInplaceSearchTimer->SetEnabled(true);
    FInplaceSearchTimerActive = true;
}

void TCustomDBGridKx::StopInplaceSearchTimer() {
    if (FInplaceSearchTimerActive && FInplaceSearchTimer != nullptr) {
        FInplaceSearchTimer->SetEnabled(false);
    }
    FInplaceSearchTimerActive = false;
}

// Ends the search through the common path, which also disables the timer, so one start of the
// timer ends at most one search.
void TCustomDBGridKx::InplaceSearchTimerElapsed(TObject* Sender) {
    StopInplaceSearch();
}

// ---- the search panel's state

void TCustomDBGridKx::SetSearchEditorMode(bool Value) {
    if (Value == FSearchEditorMode) {
        return;
    }
    // Stored before the panel is switched, so a call coming back with the same value returns at
    // the check above. Without a panel only the flag changes.
    FSearchEditorMode = Value;
    if (FSearchPanel == nullptr) {
        return;
    }
    const bool Focused = FSearchPanel->SearchEditorFocused();
    if (!Value && Focused) {
        FSearchPanel->SwitchSearchActive(false);
    } else if (Value && !Focused) {
        FSearchPanel->SwitchSearchActive(true);
    }
    // The focus is asked for again because the switch above may have moved it. When the search
    // editor has it, the selected column is recorded as the panel's found column.
    if (FSearchPanel->SearchEditorFocused()) {
        FSearchPanel->StoreFoundColumnIndex(SelectedIndex());
    }
}

void TCustomDBGridKx::SetFocus() {
    // In search editor mode the focus meant for the grid goes to the panel's editor instead, but
    // only while the panel's control is visible; otherwise the grid takes it as usual.
    if (FSearchEditorMode && FSearchPanel != nullptr && FSearchPanelControl != nullptr &&
        FSearchPanelControl->Visible()) {
        FSearchPanel->SwitchSearchActive(true);
        return;
    }
    TCustomDBAxisGridKx::SetFocus();
}

bool TCustomDBGridKx::IsSearchingState() const {
    return FSearchPanel != nullptr && FSearchPanel->Active();
}

String TCustomDBGridKx::GetSearchingText() const {
    return FSearchPanel != nullptr ? FSearchPanel->SearchingText() : String();
}

void TCustomDBGridKx::SetSearchPanel(const TDBGridSearchPanelKx* Value) {
    FSearchPanel->Assign(Value);
}

void TCustomDBGridKx::CheckCellHitSearchPanelData(TColumnKx* Column, bool& Accept) {
    // An assigned handler replaces the default test entirely and receives Accept as the caller set
    // it; the default test starts from false.
    if (FSearchPanel != nullptr && FSearchPanel->OnCheckCellHitSearch) {
        FSearchPanel->OnCheckCellHitSearch(this, Column, Accept);
        return;
    }
    DefaultCheckCellHitSearchPanelData(Column, Accept);
}

void TCustomDBGridKx::DefaultCheckCellHitSearchPanelData(TColumnKx* Column, bool& Accept) {
    Accept = false;
    String Searched = FSearchPanel->SearchingText();
    // An empty search text accepts each cell, whatever the scope, so this check has to come before
    // the one on the current column.
    if (Searched.empty()) {
        Accept = true;
        return;
    }
    if (FSearchPanel->SearchScope() == gssCurrentColumnKx && Column->Index() != SelectedIndex()) {
        return;
    }
    String CellText;
    TDBLookupDataKx* Lookup = Column->LookupParams();
    // A lookup column is tested on its display value, looked up by the key of the dataset's
    // current record, so the dataset must stand on the record being tested. If the lookup dataset
    // is closed, the cell text stays empty.
    if (Lookup != nullptr && Lookup->LookupActive()) {
        TDataSet* LookupDS = Lookup->LookupDataSet();
        TDataSet* DS = DataLink()->DataSet();
        if (LookupDS != nullptr && LookupDS->Active() && DS != nullptr) {
            CellText =
                VarToStr(LookupDS->Lookup(Lookup->LookupKeyFieldNames(), DS->FieldValues(Lookup->KeyFieldNames()),
                                          Lookup->LookupDisplayFieldName()));
        }
    } else {
        CellText = Column->DisplayText();
    }
    const bool CaseSensitive = FSearchPanel->CaseSensitive();
    // Both sides are converted, since upper-casing only one of them would lose matches in mixed
    // case.
    if (!CaseSensitive) {
        Searched = UpperCaseLocale(Searched);
        CellText = UpperCaseLocale(CellText);
    }
    int Position = 0;
    if (FSearchPanel->WholeWords()) {
        Position = CaseSensitive ? FindTextPos(Searched, CellText, false, 1, true)
                                 : FindTextForSearchProc(Searched, CellText, false, 1, true);
    } else {
        Position = CaseSensitive ? Pos(Searched, CellText) : PosTextForSearchProc(Searched, CellText, 1);
    }
    // Positions count from 1 and 0 means no hit. In begins-with mode "an" is refused in "Banana",
    // where it is found at 2, and accepted in "Anna" when case is ignored, where it is found at 1.
    Accept = Position > 0 && (!FSearchPanel->CellBeginsWithMode() || Position == 1);
}

// ---- placing the search panel

void TCustomDBGridKx::PlaceSearchPanel() {
    TCustomSearchPanelControlKx* C = FSearchPanelControl;
    if (C == nullptr || FSearchPanel == nullptr || Destroying()) {
        return;
    }
    // The old bounds and visibility are kept for the comparison at the end, which decides whether
    // the grid is laid out again.
    const TRect OldBounds = C->BoundsRect();
    const bool OldVisible = C->Visible();
    const TSearchPanelLocationKx Location = FSearchPanel->Location();
    TCustomDBGridKxScrollBarPanelControl* HorzPanel = HorzScrollBarPanel();
    TCustomDBGridKxNavigatorPanel* Navigator = HorzPanel != nullptr ? HorzPanel->ExtraPanel() : nullptr;
    const bool InNavigator = Navigator != nullptr && Navigator->SearchPanelControl() == C;
    C->SetLocation(Location);
    if (FSearchPanel->Visible() && Location == splGridTopKx) {
        // The control can be hosted by the navigator or by the grid itself. It is released from
        // the navigator before the grid becomes its parent.
        if (InNavigator) {
            Navigator->SetSearchPanelControl(nullptr);
            C->SetParent(this);
        }
        if (HandleAllocated()) {
            C->SetFindEditorFont(Font());
            C->ResetVisibleControls();
            // The panel spans the client width less the right indent and a visible vertical scroll
            // bar panel: 800 wide with no indent and a 17 pixel bar gives 783. The width is held
            // at 0 or more for very narrow grids.
            const int Right =
                ClientWidth() - OutBoundaryData()->RightIndent() -
                (VertScrollBarPanel() != nullptr && VertScrollBarPanel()->Visible() ? VertScrollBarPanel()->Width()
                                                                                    : 0);
            C->SetBounds(0, 0, std::max(0, Right), C->CalcAutoHeight());
            C->SetVisible(true);
        }
    } else if (FSearchPanel->Visible() && Location == splHorzScrollBarExtraPanelKx && Navigator != nullptr) {
        if (!InNavigator) {
            C->SetParent(nullptr);
            Navigator->SetSearchPanelControl(C);
        }
        if (HandleAllocated()) {
            C->ResetVisibleControls();
            C->SetVisible(true);
            Navigator->ResetWidth();
        }
    } else {
        // This branch also takes a hidden panel and the scroll bar location when there is no
        // navigator. An external panel is left as it is while the grid has no window handle.
        if (Location == splExternal && !HandleAllocated()) {
            return;
        }
        C->SetBounds(0, 0, 0, 0);
        C->SetVisible(false);
        // The control stays with the navigator while hidden, so the navigator has to recompute its
        // width without it.
        if (InNavigator) {
            Navigator->ResetWidth();
        }
    }
    // Called on its own line because inside the condition below a changed control would
    // short-circuit it and leave the top indent not updated. When nothing changed, no new layout
    // is started.
    const bool IndentChanged = UpdateTopIndent();
    if (C->BoundsRect() != OldBounds || C->Visible() != OldVisible || IndentChanged) {
        LayoutChangedNotify();
    }
}

// ---- highlighting

void TCustomDBGridKx::AddHighlightTextParams(TGridHighlightTextParamsKx* Params) {
    // Each request is kept once; a second entry would be marked twice in the same cell.
    if (FHighlightTextParamsList->IndexOf(Params) >= 0) {
        return;
    }
    FHighlightTextParamsList->Add(Params);
    Invalidate();
}

void TCustomDBGridKx::RemoveHighlightTextParams(TGridHighlightTextParamsKx* Params) {
    if (FHighlightTextParamsList->Remove(Params) >= 0) {
        Invalidate();
    }
}

int TCustomDBGridKx::HighlightTextParamsCount() const {
    return FHighlightTextParamsList->Count();
}

void TCustomDBGridKx::SearchColumnFreed(TColumnKx* Column) {
    // Drops the pointers to a column that is going away, in the search filter's selection and in
    // the highlight requests, so later lookups by column do not meet a dead one.
    if (FSearchFilterSelection != nullptr) {
        FSearchFilterSelection->Columns()->Forget(Column);
    }
    if (FHighlightTextParamsList == nullptr) {
        return;
    }
    for (int I = 0; I < FHighlightTextParamsList->Count(); ++I) {
        auto* Params = static_cast<TGridHighlightTextParamsKx*>(FHighlightTextParamsList->Items(I));
        // The empty body is intended: Remove takes out one entry per call, and the loop runs until
        // it returns a negative index, which covers a column listed more than once.
        while (Params->ColumnsList()->Remove(Column) >= 0) {
        }
    }
}

void TCustomDBGridKx::HighlightParamsTextInCell(TColumnKx* Column, const TRect& ARect, const String& Text,
                                                TColCellParamsKx& Params, bool WordWrap, bool CurrentCell) {
    if (Text.empty() || FSearchPanel == nullptr) {
        return;
    }
    TCanvas& C = *Canvas();
    const TColor Color = CurrentCell ? FSearchPanel->GetCurrentHighlightColor() : FSearchPanel->GetHighlightColor();
    const bool VCenter = Column->Layout() == tlCenter;
    const bool BeginsWith = FSearchPanel->CellBeginsWithMode();
    const bool WholeWords = FSearchPanel->WholeWords();
    const bool CaseInsensitive = !FSearchPanel->CaseSensitive();
    int Hidden = 0;
    // Both sources of search text, the panel and the added requests, go through this one call and
    // so share the panel's colour, case, whole-word and begins-with settings. That is why nothing
    // is marked without a panel.
    const auto Mark = [&](const String& SearchText) {
        HighlightTextMatches(C, ARect, Params.XFrameOffs, Params.YFrameOffs, Text, Params.Alignment, VCenter, WordWrap,
                             SearchText, CaseInsensitive, WholeWords, BeginsWith, Color, Hidden);
    };
    if (IsSearchingState()) {
        std::vector<String> Strings;
        // A handler supplies the strings itself and is asked for each column, so the scope check
        // applies only without one. Several strings add up in Hidden and give one badge.
        if (FSearchPanel->OnGetHighlightStrings) {
            FSearchPanel->OnGetHighlightStrings(this, Column, Strings);
        } else if (FSearchPanel->SearchScope() == gssEntireGridKx || Column->Index() == SelectedIndex()) {
            Strings.push_back(FSearchPanel->SearchingText());
        }
        for (const String& S : Strings) {
            Mark(S);
        }
        if (Hidden > 0) {
            DrawMatchCountBadge(ARect, Hidden, Color);
        }
        Hidden = 0;
    }
    // Added requests are marked whether or not a panel search is active, after its hits and
    // without a badge.
    for (int I = 0; I < FHighlightTextParamsList->Count(); ++I) {
        auto* Request = static_cast<TGridHighlightTextParamsKx*>(FHighlightTextParamsList->Items(I));
        if (Request->ColumnsList()->IndexOf(Column) >= 0) {
            Mark(Request->Text());
        }
    }
}

// The number of hits the cell cannot show, at its top right on the highlight colour.
void TCustomDBGridKx::DrawMatchCountBadge(const TRect& ARect, int Count, TColor Color) {
    TCanvas& C = *Canvas();
    const String Text = IntToStr(Count);
    // The font has to be set before the text is measured. The box is the text plus 2 pixels on
    // each side, cut to the cell: a text 12 wide in a cell ending at 100 gives a box from 84 and
    // text at 86.
    C.Font()->Assign(Font());
    C.Font()->SetSize(std::max(1, Font()->Size() / 2));
    C.Brush()->SetColor(Color);
    const int W = C.TextWidth(Text) + 4;
    const int H = C.TextHeight(Text) + 4;
    const TRect Box{std::max(ARect.Left, ARect.Right - W), ARect.Top, ARect.Right,
                    std::min(ARect.Bottom, ARect.Top + H)};
    C.FillRect(Box);
    C.TextRect(Box, Box.Left + 2, Box.Top + 2, Text);
}

// The typed text over the start of the current cell's text, on the in-place search colours.
void TCustomDBGridKx::DrawInplaceSearchMatch(TColumnKx* Column, const TRect& ARect, TColCellParamsKx& Params) {
    TCanvas& C = *Canvas();
    C.Brush()->SetColor(InplaceSearchHighlightColor);
    C.Font()->SetColor(InplaceSearchHighlightTextColor);
    TRect R = ARect;
    R.Left += Params.XFrameOffs;
    R.Top += Params.YFrameOffs;
    R.Right -= Params.XFrameOffs;
    R.Bottom -= Params.YFrameOffs;
    if (Params.XFrameOffs > 0) {
        R.Bottom += 1;
    }
    // The part of the cell text after the typed letters, "ith" for "Sm" in "Smith". The minimum
    // keeps the start inside the text when the cell is shorter than the typed text.
    const String Rest = Params.Text.substr(std::min(FInplaceSearchText.size(), Params.Text.size()));
    if (Params.Alignment == taRightJustify) {
        // Right-aligned text ends at the cell's edge, so the typed part ends one Rest width before
        // it. With the edge at 100, "ith" 18 wide and "Sm" 14 wide, the match covers 68 to 82.
        R.Right -= C.TextWidth(Rest);
        R.Left = std::max(R.Left, R.Right - C.TextWidth(FInplaceSearchText));
    } else if (Params.Alignment == taCenter) {
        const int Whole = C.TextWidth(Params.Text);
        // The start of the whole centred text, 30 in for a text 40 wide in 100. Text wider than
        // the cell would start left of it, so the left edge is the limit.
        R.Left = std::max(R.Left, R.Left + (R.Width() - Whole) / 2);
    }
    R.Right = std::min(R.Right, R.Left + C.TextWidth(FInplaceSearchText));
    if (R.IsEmpty()) {
        return;
    }
    C.TextRect(R, R.Left, R.Top, FInplaceSearchText);
}

bool TCustomDBGridKx::InplaceSearchMatchShown(const TGridCoord& Cell, TColCellParamsKx& Params) {
    // The match shows only in the current row of a running search with text, and not while updates
    // are locked. Without focus it also needs the option that keeps the selection visible.
    if (!FInplaceSearching || FInplaceSearchText.empty() || Cell.Y != Row() || UpdateLock() > 0) {
        return false;
    }
    if (!Focused() && !FOptions.Contains(dgAlwaysShowSelection)) {
        return false;
    }
    if (!FOptions.Contains(dgRowSelect)) {
        return Cell.X == Col();
    }
    for (int I = 0; I < Columns()->Count(); ++I) {
        if (Columns()->GetColumn(I)->Visible()) {
            // Cell.X counts raw grid columns, so the index of the first visible data column is
            // converted before the comparison.
            return Cell.X == DataToRawColumn(I);
        }
    }
    return false;
}

} // namespace kx
