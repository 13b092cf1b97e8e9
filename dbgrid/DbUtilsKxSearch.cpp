// The utilities unit's text search over a grid's cells and its replaceable text-matching
// procedures (declared in DbUtilsKx.h).
//
// A search walks the dataset itself, with the dataset's controls disabled, so the grid repaints
// once, when the controls come back. Its columns are plain pointers into the grid's collection;
// a column freed while a search runs (by the caller's cell test) is cleared from the search's list
// through LocateTextColumnFreed, which TColumnKx::Destroy calls.
#include "dbgrid/DbUtilsKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/SearchHighlightKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <vector>

namespace kx {

TTranslateTextForSearchProcKx TranslateTextForSearchProc = nullptr;
TCompareTextForSearchProcKx CompareTextForSearchProc = DefaultCompareTextForSearch;
TFindTextForSearchProcKx FindTextForSearchProc = DefaultFindTextForSearch;
TPosTextForSearchProcKx PosTextForSearchProc = DefaultPosTextForSearch;

namespace {

String SearchTranslated(const String& S) {
    if (TranslateTextForSearchProc == nullptr) {
        return S;
    }
    String Result;
    TranslateTextForSearchProc(S, Result);
    return Result;
}

class TLocateTextRunKx;

// The searches under way, innermost last; a cell test may start another search.
std::vector<TLocateTextRunKx*>& LocateTextRuns() {
    static std::vector<TLocateTextRunKx*> Runs;
    return Runs;
}

// One search over a grid's cells. Record selections step through the grid's selected rows,
// rectangles through the dataset between their top and bottom rows, else through the dataset.
class TLocateTextRunKx {
public:
    TLocateTextRunKx(TCustomDBGridKx* Grid, TDataSet* DataSet, const String& Text, TLocateTextOptionsKx Options,
                     TLocateTextDirectionKx Direction, TLocateTextMatchingKx Matching, Cardinal TimeOut,
                     const TCheckColumnValueAcceptEventKx& CheckValueEvent)
        : FGrid(Grid), FDataSet(DataSet), FText(Text), FOptions(Options), FMatching(Matching), FTimeOut(TimeOut),
          FCheckValueEvent(CheckValueEvent), FForward(Direction != ltdUpKx), FFromStart(Direction == ltdAllKx) {
        if (FOptions.Contains(ltoCaseInsensitiveKx)) {
            FText = UpperCaseLocale(FText);
        }
        LocateTextRuns().push_back(this);
    }
    ~TLocateTextRunKx() { std::erase(LocateTextRuns(), this); }
    TLocateTextRunKx(const TLocateTextRunKx&) = delete;
    TLocateTextRunKx& operator=(const TLocateTextRunKx&) = delete;

    void CollectColumns(const String& FieldName);
    bool HasColumns() const { return !FColumns.empty(); }
    void PlaceAtCurrentCell(const String& FieldName);
    // The walk, with the dataset where it stopped.
    bool Walk();
    // Makes the column of the hit current: called with the controls enabled again, as a handler of
    // the walk's moves may have changed the view the grid still showed meanwhile.
    void MarkFound();
    void ColumnFreed(TColumnKx* Column) {
        std::replace(FColumns.begin(), FColumns.end(), Column, static_cast<TColumnKx*>(nullptr));
    }

private:
    bool InRecordSelection() const;
    bool InSelectionOf(TDBGridKxSelectionType Kind) const;
    bool InRectSelection() const { return FRectRows; }
    void AddReadableColumn(TColumnKx* Column);
    int LastColumn() const { return static_cast<int>(FColumns.size()) - 1; }
    bool CellAccepted(TColumnKx* Column);
    bool TextMatches(const String& CellText) const;
    bool StopRequested();
    bool KeyStopsSearch();
    void GoToStart();
    bool AtEnd() const;
    void Step();
    void NextRecord();
    void PriorRecord();
    void GoToSelected(int Index);

    TCustomDBGridKx* FGrid;
    TDataSet* FDataSet;
    String FText; // upper-cased when the search ignores case
    TLocateTextOptionsKx FOptions;
    TLocateTextMatchingKx FMatching;
    Cardinal FTimeOut;
    const TCheckColumnValueAcceptEventKx& FCheckValueEvent;
    bool FForward;
    bool FFromStart;
    std::vector<TColumnKx*> FColumns; // a freed column's place becomes nullptr
    int FColumnIndex = 0;
    int FSelectedIndex = 0; // in the grid's selected rows, inside a record selection
    bool FRectRows = false; // the rows are the rectangle's, from FTopRow to FBottomRow
    TBookmark FTopRow;
    TBookmark FBottomRow;
    bool FAfterLast = false;   // a step forward ran past the last record (or selected row)
    bool FBeforeFirst = false; // a step backward ran past the first one
    Cardinal FStartTick = TickCountMs();
    bool FKeysChecked = false;
    Cardinal FKeysCheckedTick = 0;
};

void TLocateTextRunKx::CollectColumns(const String& FieldName) {
    if (!FieldName.empty()) {
        if (TColumnKx* Column = FGrid->GetFieldColumns(FieldName)) {
            FColumns.push_back(Column);
        }
        return;
    }
    TDBGridColumnsKx* Cols = FGrid->Columns();
    if (InSelectionOf(gstColumns)) {
        TDBGridKxSelectionCols* Selected = FGrid->Selection()->Columns();
        for (int I = 0; I < Selected->Count(); ++I) {
            AddReadableColumn(Selected->GetColumn(I));
        }
        return;
    }
    if (InSelectionOf(gstRectangle)) {
        TDBGridKxSelectionRect* Rect = FGrid->Selection()->Rect();
        const int Right = std::min(Rect->RightCol(), Cols->Count() - 1);
        for (int I = std::max(Rect->LeftCol(), 0); I <= Right; ++I) {
            if (Cols->GetColumn(I)->Visible()) {
                AddReadableColumn(Cols->GetColumn(I));
            }
        }
        FRectRows = true;
        FTopRow = Rect->TopRow();
        FBottomRow = Rect->BottomRow();
        return;
    }
    if (!FOptions.Contains(ltoAllFieldsKx)) {
        const int Current = FGrid->SelectedIndex();
        if (Current >= 0 && Current < Cols->Count()) {
            FColumns.push_back(Cols->GetColumn(Current));
        }
        return;
    }
    for (int I = 0; I < Cols->Count(); ++I) {
        if (Cols->GetColumn(I)->Visible()) {
            AddReadableColumn(Cols->GetColumn(I));
        }
    }
}

void TLocateTextRunKx::AddReadableColumn(TColumnKx* Column) {
    TDBGridKxCenter* Center = FGrid->Center();
    if (Center == nullptr || Center->CanColumnValueReadAsText(FGrid, Column)) {
        FColumns.push_back(Column);
    }
}

bool TLocateTextRunKx::InSelectionOf(TDBGridKxSelectionType Kind) const {
    return FOptions.Contains(ltoInsideSelectionKx) && FGrid->Selection() != nullptr &&
           FGrid->Selection()->SelectionType() == Kind;
}

// A record selection is the grid's selected rows: they hold bookmarks exactly while the
// selection is of that kind.
bool TLocateTextRunKx::InRecordSelection() const {
    return FOptions.Contains(ltoInsideSelectionKx) && FGrid->SelectedRows() != nullptr &&
           FGrid->SelectedRows()->Count() > 0;
}

void TLocateTextRunKx::PlaceAtCurrentCell(const String& FieldName) {
    TDBGridSearchPanelKx* Panel = FGrid->SearchPanel();
    const bool PanelActive = Panel != nullptr && Panel->Active();
    const int StartColumn = std::max(0, PanelActive ? Panel->FoundColumnIndex() : FGrid->SelectedIndex());
    const auto Found = std::find_if(FColumns.begin(), FColumns.end(),
                                    [&](TColumnKx* Column) { return Column->Index() == StartColumn; });
    FColumnIndex = Found != FColumns.end() ? static_cast<int>(Found - FColumns.begin()) : 0;
    if (!PanelActive && FGrid->Options().Contains(dgRowSelect) && FieldName.empty()) {
        FColumnIndex = 0;
    }
    if (InRectSelection()) {
        // Like a record selection, a current record outside the rectangle starts at its top row.
        const TBookmark Current = FDataSet->Bookmark();
        if (CompareDataSetBookmarks(*FDataSet, Current, FTopRow) < 0 ||
            CompareDataSetBookmarks(*FDataSet, Current, FBottomRow) > 0) {
            FDataSet->GotoBookmark(FTopRow);
        }
        return;
    }
    if (!InRecordSelection()) {
        return;
    }
    TBookmarkListKx* Rows = FGrid->SelectedRows();
    int Index = 0;
    if (Rows->Find(FDataSet->Bookmark(), Index)) {
        FSelectedIndex = Index;
        return;
    }
    GoToSelected(0);
}

bool TLocateTextRunKx::Walk() {
    bool Restarted = false;
    if (FFromStart) {
        GoToStart();
    } else {
        Step();
    }
    for (;;) {
        if (AtEnd()) {
            if (Restarted) {
                return false;
            }
            GoToStart();
            Restarted = true;
            continue;
        }
        TColumnKx* Column = FColumns[static_cast<size_t>(FColumnIndex)];
        if (Column != nullptr && CellAccepted(Column)) {
            return true;
        }
        if (StopRequested()) {
            return false;
        }
        Step();
    }
}

bool TLocateTextRunKx::CellAccepted(TColumnKx* Column) {
    if (FCheckValueEvent) {
        bool Accept = false;
        FCheckValueEvent(Column, Accept);
        return Accept;
    }
    return TextMatches(FOptions.Contains(ltoMatchFormatKx) ? Column->DisplayText() : Column->EditText());
}

bool TLocateTextRunKx::TextMatches(const String& CellText) const {
    const String Cell = FOptions.Contains(ltoCaseInsensitiveKx) ? UpperCaseLocale(CellText) : CellText;
    if (FOptions.Contains(ltoWholeWordsKx) && FMatching == ltmAnyPartKx) {
        return FindTextPos(FText, Cell, false, 1, true) > 0;
    }
    switch (FMatching) {
    case ltmAnyPartKx:
        return Pos(FText, Cell) > 0;
    case ltmWholeKx:
        return Cell == FText;
    case ltmFromBegingKx:
        return Cell.compare(0, FText.size(), FText) == 0;
    }
    return false;
}

// A key press waiting for the grid: Escape (taken from the queue) or, with ltoStopKeyMessageKx,
// any key (left for the grid). The queue is looked at on the first cell and then once per tick of
// the clock: a look costs more than a cell (a desktop backend polls its events first), and a key
// waits a millisecond at most.
bool TLocateTextRunKx::StopRequested() {
    if (FTimeOut == 0 && !FOptions.Contains(ltoStopOnEscapeKx) && !FOptions.Contains(ltoStopKeyMessageKx)) {
        return false;
    }
    const Cardinal Now = TickCountMs();
    if (!FKeysChecked || Now != FKeysCheckedTick) {
        FKeysChecked = true;
        FKeysCheckedTick = Now;
        if (KeyStopsSearch()) {
            return true;
        }
    }
    return FTimeOut > 0 && Now - FStartTick > FTimeOut;
}

bool TLocateTextRunKx::KeyStopsSearch() {
    const bool OnEscape = FOptions.Contains(ltoStopOnEscapeKx);
    const bool OnAnyKey = FOptions.Contains(ltoStopKeyMessageKx);
    TMsg Msg;
    if ((!OnEscape && !OnAnyKey) || !FGrid->HandleAllocated() ||
        !PeekMessage(Msg, FGrid->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
        return false;
    }
    if (OnEscape && Msg.WParam == VK_ESCAPE) {
        PeekMessage(Msg, FGrid->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
        return true;
    }
    return OnAnyKey;
}

void TLocateTextRunKx::MarkFound() {
    TColumnKx* Column = FColumns[static_cast<size_t>(FColumnIndex)];
    if (Column == nullptr) {
        return;
    }
    TDBGridSearchPanelKx* Panel = FGrid->SearchPanel();
    if (Panel != nullptr && Panel->Active()) {
        Panel->SetFoundColumnIndex(Column->Index());
        return;
    }
    FGrid->SetSelectedIndex(Column->Index());
}

void TLocateTextRunKx::GoToStart() {
    FAfterLast = false;
    FBeforeFirst = false;
    FColumnIndex = FForward ? 0 : LastColumn();
    if (InRecordSelection()) {
        GoToSelected(FForward ? 0 : FGrid->SelectedRows()->Count() - 1);
        return;
    }
    if (InRectSelection()) {
        FDataSet->GotoBookmark(FForward ? FTopRow : FBottomRow);
        return;
    }
    if (FForward) {
        FDataSet->First();
    } else {
        FDataSet->Last();
    }
}

// The end is where a step of the walk ran past the last (first) record; the dataset's own Eof
// (Bof) may stand from before the search, on a record whose other cells are still to come.
bool TLocateTextRunKx::AtEnd() const {
    return FForward ? FAfterLast : FBeforeFirst;
}

void TLocateTextRunKx::Step() {
    if (!FOptions.Contains(ltoAllFieldsKx)) {
        FForward ? NextRecord() : PriorRecord();
        return;
    }
    if (FForward) {
        if (++FColumnIndex > LastColumn()) {
            NextRecord();
            FColumnIndex = 0;
        }
        return;
    }
    if (--FColumnIndex < 0) {
        PriorRecord();
        FColumnIndex = LastColumn();
    }
}

void TLocateTextRunKx::NextRecord() {
    if (InRectSelection()) {
        if (CompareDataSetBookmarks(*FDataSet, FDataSet->Bookmark(), FBottomRow) >= 0) {
            FAfterLast = true;
            return;
        }
        FDataSet->Next();
        FAfterLast = FDataSet->Eof();
        return;
    }
    if (!InRecordSelection()) {
        FDataSet->Next();
        FAfterLast = FDataSet->Eof();
        return;
    }
    if (FSelectedIndex + 1 >= FGrid->SelectedRows()->Count()) {
        FAfterLast = true;
        return;
    }
    GoToSelected(FSelectedIndex + 1);
}

void TLocateTextRunKx::PriorRecord() {
    if (InRectSelection()) {
        if (CompareDataSetBookmarks(*FDataSet, FDataSet->Bookmark(), FTopRow) <= 0) {
            FBeforeFirst = true;
            return;
        }
        FDataSet->Prior();
        FBeforeFirst = FDataSet->Bof();
        return;
    }
    if (!InRecordSelection()) {
        FDataSet->Prior();
        FBeforeFirst = FDataSet->Bof();
        return;
    }
    if (FSelectedIndex <= 0) {
        FBeforeFirst = true;
        return;
    }
    GoToSelected(FSelectedIndex - 1);
}

void TLocateTextRunKx::GoToSelected(int Index) {
    FSelectedIndex = Index;
    FDataSet->GotoBookmark(FGrid->SelectedRows()->GetItem(Index));
}

bool LocateGridHasVisibleColumn(TCustomDBGridKx* Grid) {
    TDBGridColumnsKx* Cols = Grid->Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        if (Cols->GetColumn(I)->Visible()) {
            return true;
        }
    }
    return false;
}

} // namespace

bool LocateTextInGrid(TCustomDBGridKx* AGrid, const String& FieldName, const String& Text, TLocateTextOptionsKx Options,
                      TLocateTextDirectionKx Direction, TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx,
                      Cardinal TimeOut, const TCheckColumnValueAcceptEventKx& CheckValueEvent) {
    TDataSet* DataSet = AGrid != nullptr && AGrid->DataSource() != nullptr ? AGrid->DataSource()->DataSet() : nullptr;
    if (DataSet == nullptr || !DataSet->Active() || DataSet->IsEmpty() || !LocateGridHasVisibleColumn(AGrid)) {
        return false;
    }
    TLocateTextRunKx Run(AGrid, DataSet, Text, Options, Direction, Matching, TimeOut, CheckValueEvent);
    Run.CollectColumns(FieldName);
    if (!Run.HasColumns()) {
        return false;
    }
    bool Found = false;
    {
        DataSet->DisableControls();
        TScopeExit Enable([DataSet] { DataSet->EnableControls(); });
        AGrid->SaveBookmark();
        Run.PlaceAtCurrentCell(FieldName);
        Found = Run.Walk();
        if (!Found) {
            try {
                AGrid->RestoreBookmark();
            } catch (const EDatabaseError&) {
                // The record it stood on may be gone; the search still ends without a hit.
            }
        }
    }
    if (Found) {
        Run.MarkFound();
    }
    return Found;
}

void LocateTextColumnFreed(TColumnKx* Column) {
    for (TLocateTextRunKx* Run : LocateTextRuns()) {
        Run->ColumnFreed(Column);
    }
}

int DefaultCompareTextForSearch(const String& S1, const String& S2) {
    return CompareTextLocale(SearchTranslated(S1), SearchTranslated(S2));
}

int DefaultFindTextForSearch(const String& SubText, const String& Text, bool CaseInsensitive, int Offset,
                             bool WholeWord) {
    return FindTextPos(SearchTranslated(SubText), SearchTranslated(Text), CaseInsensitive, Offset, WholeWord);
}

int DefaultPosTextForSearch(const String& SubText, const String& Text, int Offset) {
    return Pos(SearchTranslated(SubText), SearchTranslated(Text), Offset);
}

void InitDbUtilsKxSearch() {
    TranslateTextForSearchProc = nullptr;
    CompareTextForSearchProc = DefaultCompareTextForSearch;
    FindTextForSearchProc = DefaultFindTextForSearch;
    PosTextForSearchProc = DefaultPosTextForSearch;
    SetCaseInsensitiveTextPosHook(DefaultFindTextForSearch);
}

void DoneDbUtilsKxSearch() {
    SetCaseInsensitiveTextPosHook(nullptr);
}

} // namespace kx
