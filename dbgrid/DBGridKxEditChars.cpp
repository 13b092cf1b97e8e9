// DBGridKxEditChars.cpp: the data grid's character path (the character message and the key press)
// and the editing steps the keys start: following the dataset's record and the copy of a value
// from the previous record.
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxEdit.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxRows.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

bool EditCharIsHighSurrogate(Char C) {
    return C >= 0xD800 && C <= 0xDBFF;
}

bool EditCharIsLowSurrogate(Char C) {
    return C >= 0xDC00 && C <= 0xDFFF;
}

bool EditDataSetEditing(TDataSet* DS) {
    const TDataSetState S = DS->State();
    return S == dsEdit || S == dsInsert || S == dsSetKey;
}

} // namespace

void TCustomDBGridKx::WMChar(TMessage& Message) {
    Char Ch = static_cast<Char>(Message.WParam);
    TField* F = SelectedField();
    if (Ch == u'.' && dynamic_cast<TNumericField*>(F) != nullptr && FormatSettings().DecimalSeparator != u'.') {
        Ch = FormatSettings().DecimalSeparator;
        Message.WParam = Ch;
    }
    FCompleteKeyPress = String(1, Ch);
    TScopeExit Clear([this] { FCompleteKeyPress.clear(); });
    // Typed at the grid while its filter row is edited, the character belongs to the filter editor,
    // and to nothing of the grid's besides (no search, no cell value).
    if (FFilterEditMode && (Ch == VK_BACK || Ch >= 0x20)) {
        PlaceFilterEditor(false);
        if (FFilterEdit != nullptr && FFilterEdit->Visible()) {
            PostMessage(FFilterEdit->Handle(), WM_CHAR, Message.WParam, Message.LParam);
        }
        return;
    }
    // A character outside the basic plane comes as two messages: the second one is taken with the
    // first, so that it is typed, searched and removed whole.
    TMsg Next;
    bool Paired = false;
    if (EditCharIsHighSurrogate(Ch) && HandleAllocated() &&
        PeekMessage(Next, Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE) &&
        EditCharIsLowSurrogate(static_cast<Char>(Next.WParam))) {
        FCompleteKeyPress += static_cast<Char>(Next.WParam);
        Paired = true;
    }
    TScopeExit TakeSecond([this, &Message, Paired] {
        TMsg Taken;
        if (Paired && Message.WParam == 0) {
            PeekMessage(Taken, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        }
    });
    TAxisBarKx* Bar = SelectedBar();
    const TAxisBarKxType Kind = Bar != nullptr ? Bar->GetBarType() : ctCommon;
    if ((Kind == ctKeyImageList || Kind == ctCheckboxes) && Ch == u' ' && !FOptions.Contains(dgRowSelect)) {
        const bool Backwards =
            KeyDataToShiftState(Message.LParam).Contains(ssShift) || ReadKeyboardShiftState().Contains(ssShift);
        Char Key = Ch;
        KeyPress(Key);
        Message.WParam = Key;
        if (Key == u' ') {
            Bar->StepCellValue(Backwards ? -1 : 1);
        }
        return;
    }
    const bool Printable = Ch >= 32 || Ch == VK_BACK;
    if (DataLink()->Active()) {
        const bool NoEditor = InplaceEditor() == nullptr || !InplaceEditor()->Visible();
        const bool CannotEdit = Bar == nullptr || !Bar->CanModify(false) || !FOptions.Contains(dgEditing);
        const bool SearchPath =
            InplaceSearching() || (FOptionsKx.Contains(dghIncSearch) && CannotEdit) ||
            (FOptionsKx.Contains(dghPreferIncSearch) && !FOptions.Contains(dgAlwaysShowEditor) && NoEditor);
        if (SearchPath && Printable && !EditDataSetEditing(DataLink()->DataSet())) {
            Char Key = Ch;
            KeyPress(Key);
            Message.WParam = Key;
            return;
        }
        // In a tree-view table or with the row detail panel active they open and close nodes.
        IMemTableKx* Table = IntMemTable();
        const bool NodeKeys =
            (Table != nullptr && Table->ViewIsTree()) || (FRowDetailPanel != nullptr && FRowDetailPanel->Active());
        if (NodeKeys && (Ch == u'*' || Ch == u'+' || Ch == u'-')) {
            Char Key = Ch;
            KeyPress(Key);
            Message.WParam = Key;
            return;
        }
    }
    // Backspace would delete nothing from an empty cell; asking to edit would mark the record changed.
    if (Ch == VK_BACK && CellEditText(Col(), Row()).empty()) {
        Message.WParam = 0;
        return;
    }
    if (FOptions.Contains(dgEditing) && Printable) {
        // Typed after a refused one, for the same gone record: it must not go to the one now current.
        if (EditStartRefused()) {
            MessageBeep(0);
            Message.WParam = 0;
            return;
        }
        TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
        const bool WasBrowsing = DS != nullptr && DS->State() == dsBrowse;
        if (CellEditAllowed()) {
            TypeIntoCellEditor(WasBrowsing);
            // Both units went to the editor, or nowhere.
            Message.WParam = 0;
            return;
        }
        // Refused just now, with a beep.
        if (EditStartRefused()) {
            Message.WParam = 0;
            return;
        }
    }
    TCustomDBAxisGridKx::WMChar(Message);
    // A character nothing took (a group row, a read-only cell, editing off) beeps. On a group row
    // the keypad's +, - and * have opened or closed the node on their key-down already.
    const bool NodeChar = (Ch == u'*' || Ch == u'+' || Ch == u'-') && GroupingWorks() && FCurGroupDataNode != nullptr &&
                          FCurGroupDataNode->NodeType() == dntDataGroupKx;
    if (Printable && Message.WParam != 0 && !NodeChar && !IsInplaceEditorVisible(this)) {
        MessageBeep(0);
    }
}

// As a click in the cell would, the character clears a selection that keeps the editor hidden.
// When the editor still cannot show, the key beeps and the edit that asking for the cell started is
// cancelled: left in edit state, the record would wear the edit glyph and post itself on the next
// move with nothing typed.
void TCustomDBGridKx::TypeIntoCellEditor(bool WasBrowsing) {
    if (SelectionHidesEditor()) {
        ResetSelecting();
    }
    ShowCurrentRow();
    ShowCellEditor();
    TInplaceEdit* Editor = InplaceEditor();
    if (Editor != nullptr && Editor->Visible()) {
        for (Char C : FCompleteKeyPress) {
            PostMessage(Editor->Handle(), WM_CHAR, C, 0);
        }
        return;
    }
    MessageBeep(0);
    TDataSet* DS = DataLink()->DataSet();
    if (WasBrowsing && DS->State() == dsEdit && !DS->Modified()) {
        DS->Cancel();
    }
}

void TCustomDBGridKx::HandleKeyPress(Char& Key) {
    if (FOptionsKx.Contains(dghEnterAsTab) && Key == VK_RETURN) {
        Key = VK_TAB;
    }
    if (!FOptions.Contains(dgAlwaysShowEditor) && Key == VK_RETURN) {
        DataLink()->UpdateData();
    }
    TCustomDBAxisGridKx::HandleKeyPress(Key);
    if (Key < 32 || !DataLink()->Active() || EditDataSetEditing(DataLink()->DataSet())) {
        return;
    }
    const bool Running = InplaceSearching();
    bool Typed = false;
    if (!Running && !FOptions.Contains(dgAlwaysShowEditor) &&
        (InplaceEditor() == nullptr || !InplaceEditor()->Visible())) {
        TAxisBarKx* Bar = SelectedBar();
        Typed =
            FOptionsKx.Contains(dghPreferIncSearch) ||
            (FOptionsKx.Contains(dghIncSearch) && AxisBars()->Count() > 0 && Bar != nullptr && !Bar->CanModify(false));
    }
    if (!Running && !Typed) {
        return;
    }
    StartInplaceSearch(GetCompleteKeyPress(), Running ? FInplaceSearchTimeOut : DefaultIncSearchTimeOut, ltdAllKx);
    Key = 0;
}

void TCustomDBGridKx::FollowActiveRecord() {
    if (!FInplaceSearchingInProcess) {
        StopInplaceSearch();
    }
    if (UsesMemTable()) {
        // The table's own synchronisation also reloads an editor whose text changed underneath.
        SyncWithActiveRecord(0);
        return;
    }
    if (DataLink()->Active() && HandleAllocated() && !Loading()) {
        // The row panel is the one grid column right of the fixed ones; the panel's own current
        // cell is kept apart.
        const int NewRow = TopDataOffset() + DataLink()->ActiveRecord();
        const int NewCol = FGridRowPanel->Active() ? GetFixedColCount() : Col();
        if (NewRow != Row() || NewCol != Col()) {
            if (!FOptions.Contains(dgAlwaysShowEditor)) {
                HideCellEditor();
            }
            SetCurrentCell(NewCol, NewRow, false, false);
            ResetInplaceEditor();
        }
    }
    TField* F = SelectedField();
    if (F != nullptr && DataLink()->Active() && F->Text() != EditText()) {
        ResetInplaceEditor();
    }
}

void TCustomDBGridKx::SetValueFromPrevRecord() {
    if (!DataLink()->Active()) {
        return;
    }
    TGridGroupDataTreeKx* Tree = GroupingWorks() ? FDataGrouping->GroupDataTree() : nullptr;
    const bool ByNodes = UsesMemTable() && Tree != nullptr && Tree->FlatVisibleCount() > 0;
    int Pos = 0;
    if (ByNodes) {
        const int DataRow = Row() - TopDataOffset();
        if (DataRow < 0 || DataRow >= Tree->FlatVisibleCount()) {
            return;
        }
        Pos = Tree->GetFlatVisibleItem(DataRow)->DataSetRecordViewNo();
    } else if (UsesMemTable()) {
        Pos = IntMemTable()->InstantReadViewRow();
    } else {
        Pos = DataLink()->ActiveRecord();
    }
    TAxisBarKx* Bar = SelectedBar();
    if (Pos <= 0 || Bar == nullptr || !Bar->CanModify(true)) {
        return;
    }
    TField* F = Bar->Field();
    TDataSet* DS = DataLink()->DataSet();
    Variant Value = Null();
    String Text;
    {
        if (ByNodes) {
            IntMemTable()->InstantReadEnter(Pos - 1);
        } else {
            InstantReadRecordEnter(Pos - 1);
        }
        TScopeExit Leave([this, ByNodes] {
            if (ByNodes) {
                IntMemTable()->InstantReadLeave();
            } else {
                InstantReadRecordLeave();
            }
        });
        if (F != nullptr) {
            Value = F->FieldKind() == fkLookup ? DS->FieldValues(F->KeyFields()) : F->Value();
            Text = VarToStr(F->Value());
        }
    }
    FSelection->Clear();
    Bar->StoreCellValue(Text, Value, false);
    // The row's buffered lookup text follows the table's row events, which an edit before its post
    // does not raise: the new key's text is read afresh.
    if (auto* Column = dynamic_cast<TColumnKx*>(Bar)) {
        Column->ForgetCurrentRowLookup();
    }
    ShowCellEditor();
    if (InplaceEditor() != nullptr && InplaceEditor()->Visible()) {
        InplaceEditor()->SelectAll();
    }
}

} // namespace kx
