// DBGridKxClipboard.cpp: the clipboard hooks and the plain-text copy set at start-up.
#include "dbgrid/DBGridKxClipboard.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Clipboard.h"

#include <vector>

namespace kx {

TGridClipboardProcKx GridCopyToClipboardProc;
TGridClipboardProcKx GridCutToClipboardProc;
TGridClipboardProcKx GridPasteFromClipboardProc;
TGridClipboardProcKx GridDeleteSelectionProc;

const String GridInterchangeClipboardFormatName = u"KXDBIF";

namespace {

std::vector<TColumnKx*> PlainTextVisibleColumns(TCustomDBGridKx* Grid, int First, int Last) {
    std::vector<TColumnKx*> Result;
    TDBGridColumnsKx* Columns = Grid->Columns();
    for (int I = std::max(First, 0); I <= Last && I < Columns->Count(); ++I) {
        if (TColumnKx* Column = Columns->GetColumn(I); Column->Visible()) {
            Result.push_back(Column);
        }
    }
    return Result;
}

String PlainTextRecordLine(const std::vector<TColumnKx*>& Columns) {
    String Line;
    for (std::size_t I = 0; I < Columns.size(); ++I) {
        if (I > 0) {
            Line += u'\t';
        }
        Line += Columns[I]->DisplayText();
    }
    return Line;
}

void AppendPlainTextLine(String& Text, const String& Line) {
    if (!Text.empty()) {
        Text += u"\r\n";
    }
    Text += Line;
}

// Every record from the current one to the end (or to Last, inclusive, when given).
void PlainTextWalk(TDataSet& DS, const std::vector<TColumnKx*>& Columns, const TBookmark* Last, String& Text) {
    while (!DS.Eof()) {
        AppendPlainTextLine(Text, PlainTextRecordLine(Columns));
        if (Last != nullptr && DS.CompareBookmarks(DS.GetBookmark(), *Last) == 0) {
            return;
        }
        DS.Next();
    }
}

String PlainTextOfSelection(TCustomDBGridKx* Grid, TDataSet& DS, TDBGridKxSelectionType Kind) {
    TDBGridKxSelection* Selection = Grid->Selection();
    const int LastColumn = Grid->Columns()->Count() - 1;
    String Text;
    switch (Kind) {
    case gstRecordBookmarks: {
        const std::vector<TColumnKx*> Columns = PlainTextVisibleColumns(Grid, 0, LastColumn);
        TBookmarkListKx* Rows = Grid->SelectedRows();
        for (int I = 0; I < Rows->Count(); ++I) {
            // A record deleted since it was selected is left out.
            if (!DS.BookmarkValid(Rows->GetItem(I))) {
                continue;
            }
            DS.GotoBookmark(Rows->GetItem(I));
            AppendPlainTextLine(Text, PlainTextRecordLine(Columns));
        }
        return Text;
    }
    case gstRectangle: {
        TDBGridKxSelectionRect* Rect = Selection->Rect();
        const TBookmark Bottom = Rect->BottomRow();
        if (!DS.BookmarkValid(Rect->TopRow())) {
            return Text;
        }
        DS.GotoBookmark(Rect->TopRow());
        PlainTextWalk(DS, PlainTextVisibleColumns(Grid, Rect->LeftCol(), Rect->RightCol()), &Bottom, Text);
        return Text;
    }
    case gstColumns: {
        std::vector<TColumnKx*> Columns;
        for (int I = 0; I < Selection->Columns()->Count(); ++I) {
            Columns.push_back(Selection->Columns()->GetColumn(I));
        }
        DS.First();
        PlainTextWalk(DS, Columns, nullptr, Text);
        return Text;
    }
    case gstAll:
        DS.First();
        PlainTextWalk(DS, PlainTextVisibleColumns(Grid, 0, LastColumn), nullptr, Text);
        return Text;
    case gstNon:
        break;
    }
    return Text;
}

} // namespace

String GridSelectionAsPlainText(TCustomDBGridKx* Grid, bool ForceAll) {
    TDataSet* DS = Grid != nullptr && Grid->DataLink()->Active() ? Grid->DataLink()->DataSet() : nullptr;
    if (DS == nullptr) {
        return String();
    }
    const TDBGridKxSelectionType Kind = ForceAll ? gstAll : Grid->Selection()->SelectionType();
    if (Kind == gstNon) {
        TColumnKx* Column = Grid->SelectedIndex() >= 0 && Grid->SelectedIndex() < Grid->Columns()->Count()
                                ? Grid->Columns()->GetColumn(Grid->SelectedIndex())
                                : nullptr;
        return Column != nullptr && !DS->IsEmpty() ? Column->DisplayText() : String();
    }
    const TBookmark Current = DS->IsEmpty() ? TBookmark() : DS->GetBookmark();
    DS->DisableControls();
    TScopeExit Restore([&] {
        if (!Current.empty() && DS->BookmarkValid(Current)) {
            DS->GotoBookmark(Current);
        }
        DS->EnableControls();
    });
    return PlainTextOfSelection(Grid, *DS, Kind);
}

void CopyGridSelectionAsPlainText(TCustomDBGridKx* Grid, bool ForceAll) {
    Clipboard()->SetAsText(GridSelectionAsPlainText(Grid, ForceAll));
}

void InstallGridClipboardHooks() {
    GridCopyToClipboardProc = CopyGridSelectionAsPlainText;
    GridCutToClipboardProc = nullptr;
    GridPasteFromClipboardProc = nullptr;
    GridDeleteSelectionProc = nullptr;
}

void ClearGridClipboardHooks() {
    GridCopyToClipboardProc = nullptr;
    GridCutToClipboardProc = nullptr;
    GridPasteFromClipboardProc = nullptr;
    GridDeleteSelectionProc = nullptr;
}

} // namespace kx
