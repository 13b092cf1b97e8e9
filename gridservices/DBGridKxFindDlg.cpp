// DBGridKxFindDlg.cpp: see the header.
#include "gridservices/DBGridKxFindDlg.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "editors/DBCheckBoxKx.h"
#include "editors/DBComboBoxKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

// Runs a single find dialog that collects a text and search options and hands them to the grid's
// LocateText. Execute binds the dialog to a grid, fills the column box, resets the first-try state
// and shows the form. After that, the button or Enter leads to bFindClick, which turns the
// selected list positions into search options. The column box carries column pointers owned by the
// grid, so a free notification from the grid must empty it. Change handlers and hits share
// FIsFirstTry, which decides where an "all" search begins.
TDBGridKxFindDlg* FindDialog = nullptr; // owned by the application

// FillColumnsList adds this entry last, and AllColumnsSelected recognises it by that position, not
// by its text.
constexpr const char16_t* AllColumnsCaption = u"<Все>";
constexpr int BoxLeft = 96;
constexpr int BoxHeight = 21;
// Also the client height of the dialog without the tree row: 124 of the full 153, the missing 29
// being the 21-high box and 8 of margin.
constexpr int TreeRowTop = 124;

} // namespace

const TClassRef& TDBGridKxFindDlg::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxFindDlg>(u"TDBGridKxFindDlg", &TForm::StaticClass());
    return Ref;
}

// Works only for labels left of BoxLeft, since the width ends 4 short of the box: X = 8 gives 96 -
// 8 - 4 = 84, while X = 252 would give a negative width. The shift of 4 centres a 13-high label
// beside a 21-high box. The focus control must exist already, so each box is made before its
// label.
TLabel* TDBGridKxFindDlg::PutLabel(const String& Caption, int X, int Y, TWinControl* Focus) {
    auto* Label = New<TLabel>(this);
    Label->SetParent(this);
    Label->SetBounds(X, Y + 4, BoxLeft - X - 4, 13);
    Label->SetCaption(Caption);
    Label->SetFocusControl(Focus);
    return Label;
}

TDBComboBoxKx* TDBGridKxFindDlg::PutCombo(int X, int Y, int W, int TabOrder) {
    auto* Box = New<TDBComboBoxKx>(this);
    Box->SetParent(this);
    Box->SetBounds(X, Y, W, BoxHeight);
    Box->SetTabOrder(TabOrder);
    return Box;
}

// The fixed lists: keys equal to the items, so the box only takes one of them.
void TDBGridKxFindDlg::SetFixedItems(TDBComboBoxKx* Box, std::initializer_list<const char16_t*> Items) {
    // The order of the items matters as much as their text: bFindClick uses ItemIndex as a
    // subscript into arrays of search constants, so an item added or moved here needs the same
    // change there.
    for (const char16_t* Item : Items) {
        Box->Items()->Add(Item);
    }
    Box->KeyItems()->Assign(Box->Items());
}

void TDBGridKxFindDlg::CreateNew(TComponent* AOwner) {
    TForm::CreateNew(AOwner);
    SetCaption(u"Поиск");
    SetFormBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu});
    SetClientWidth(506);
    SetClientHeight(153);
    SetKeyPreview(true);
    OnKeyDown = TKeyEvent(this, &TDBGridKxFindDlg::FormKeyDown);

    FcbText = PutCombo(BoxLeft, 8, 305, 0);
    FcbText->DropDownBox()->SetRows(17);
    FcbText->DropDownBox()->SetSizable(true);
    FcbText->OnChange = TNotifyEvent(this, &TDBGridKxFindDlg::cbTextChange);
    FLabel1 = PutLabel(u"&Образец:", 8, 8, FcbText);

    FcbFindIn = PutCombo(BoxLeft, 36, 305, 1);
    FcbFindIn->DropDownBox()->SetRows(17);
    FcbFindIn->DropDownBox()->SetSizable(true);
    FcbFindIn->OnChange = TNotifyEvent(this, &TDBGridKxFindDlg::cbFindInChange);
    FLabel2 = PutLabel(u"&Поиск в:", 8, 36, FcbFindIn);

    FcbMatchinType = PutCombo(BoxLeft, 64, 145, 2);
    SetFixedItems(FcbMatchinType, {u"С любой части поля", u"Поля целиком", u"С начала поля"});
    FcbMatchinType->SetText(u"С любой части поля");
    FcbMatchType = PutLabel(u"&Совпадение:", 8, 64, FcbMatchinType);

    FcbFindDirection = PutCombo(320, 64, 81, 3);
    SetFixedItems(FcbFindDirection, {u"Вверх", u"Вниз", u"Все"});
    FcbFindDirection->SetText(u"Все");
    FcbFindDirection->OnChange = TNotifyEvent(this, &TDBGridKxFindDlg::cbTextChange);
    // Built by hand because this label stands right of BoxLeft, where PutLabel's width formula
    // does not work.
    FLabel3 = New<TLabel>(this);
    FLabel3->SetParent(this);
    FLabel3->SetBounds(252, 68, 64, 13);
    FLabel3->SetCaption(u"Прос&мотр:");
    FLabel3->SetFocusControl(FcbFindDirection);

    FcbCharCase = New<TDBCheckBoxKx>(this);
    FcbCharCase->SetParent(this);
    FcbCharCase->SetBounds(BoxLeft, 94, 150, 17);
    FcbCharCase->SetCaption(u"С учетом ре&гистра");
    FcbCharCase->SetTabOrder(4);
    FcbUseFormat = New<TDBCheckBoxKx>(this);
    FcbUseFormat->SetParent(this);
    FcbUseFormat->SetBounds(252, 94, 150, 17);
    FcbUseFormat->SetCaption(u"С у&четом формата");
    FcbUseFormat->SetChecked(true);
    FcbUseFormat->SetTabOrder(5);

    FbFind = New<TButton>(this);
    FbFind->SetParent(this);
    FbFind->SetBounds(416, 8, 82, 25);
    FbFind->SetCaption(u"На&йти далее");
    FbFind->SetTabOrder(6);
    FbFind->OnClick = TNotifyEvent(this, &TDBGridKxFindDlg::bFindClick);
    FbCancel = New<TButton>(this);
    FbCancel->SetParent(this);
    FbCancel->SetBounds(416, 38, 82, 25);
    FbCancel->SetCaption(u"Закрыть");
    FbCancel->SetCancel(true);
    FbCancel->SetModalResult(mrCancel);
    FbCancel->SetTabOrder(7);
    FbCancel->OnClick = TNotifyEvent(this, &TDBGridKxFindDlg::bCancelClick);

    FdbcTreeFindRange = PutCombo(120, TreeRowTop, 281, 8);
    SetFixedItems(FdbcTreeFindRange,
                  {u"Во всех ветвях", u"В раскрытых ветвях", u"В текущем уровне", u"В текущей ветке"});
    FdbcTreeFindRange->SetText(u"Во всех ветвях");
    FdbcTreeFindRange->OnChange = TNotifyEvent(this, &TDBGridKxFindDlg::cbTextChange);
    FLabel4 = New<TLabel>(this);
    FLabel4->SetParent(this);
    FLabel4->SetBounds(8, TreeRowTop + 4, 108, 13);
    FLabel4->SetCaption(u"Искать в дереве:");
    FLabel4->SetFocusControl(FdbcTreeFindRange);

    // Taken last, when the client height of 153 is in force. It is the outer height, so Execute
    // restores it with SetHeight, not SetClientHeight.
    FSourceHeight = Height();
}

void TDBGridKxFindDlg::Destroy() {
    // Clearing the shared pointer makes the next ShowGridFindDialog build a new dialog and keeps
    // DoneDBGridKxFindDlgUnit from freeing this one twice when its owner has already destroyed it.
    if (FindDialog == this) {
        FindDialog = nullptr;
    }
    FFindColumnsList.reset();
    if (FGrid != nullptr) {
        // Without this the grid would later notify a destroyed form. Clearing FGrid before the
        // inherited Destroy also keeps Notification away from the boxes while they are being torn
        // down.
        FGrid->RemoveFreeNotification(this);
        FGrid = nullptr;
    }
    TForm::Destroy();
}

void TDBGridKxFindDlg::Notification(TComponent* AComponent, TOperation Operation) {
    TForm::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent != FGrid || FGrid == nullptr) {
        return;
    }
    // The column lists point into the grid's columns.
    FGrid = nullptr;
    // FillColumnsList dereferences these fields, so they are dropped along with the column
    // pointers. The dialog itself stays alive and can be opened for another grid.
    FColumnFields.clear();
    if (FFindColumnsList) {
        FFindColumnsList->Clear();
    }
    FcbFindIn->Items()->Clear();
    FcbFindIn->KeyItems()->Clear();
}

// True only for a grid whose active data set implements IMemTableKx and currently shows a tree.
// Any missing link in the chain from grid to data set gives false. It reads FGrid, so Execute
// assigns the grid first.
bool TDBGridKxFindDlg::ShowsTreeRange() const {
    TDataSource* Source = FGrid != nullptr ? FGrid->DataSource() : nullptr;
    TDataSet* DataSet = Source != nullptr ? Source->DataSet() : nullptr;
    if (DataSet == nullptr || !DataSet->Active()) {
        return false;
    }
    auto* Table = dynamic_cast<IMemTableKx*>(DataSet);
    return Table != nullptr && Table->ViewIsTree();
}

bool TDBGridKxFindDlg::AllColumnsSelected() const {
    const int Count = FcbFindIn->Items()->Count();
    // With three columns the box has four items and index 3 means all of them. The Count check
    // matters for an empty box, where an ItemIndex of -1 would equal Count - 1.
    return Count > 0 && FcbFindIn->ItemIndex() == Count - 1;
}

// The order counts: the grid is set before the tree test and the column fill, the box is filled
// before a column is selected, and the selection is made before FillFindColumnsList reads it. Each
// call rebuilds the column choice, while the other options keep what the operator last chose.
void TDBGridKxFindDlg::Execute(TCustomDBGridKx* AGrid, const String& Text, const String&,
                               const TColumnFieldsArrKx& ColumnFields, bool Modal) {
    // The notification moves only when the grid changes; reopening for the same grid keeps the
    // existing registration.
    if (FGrid != AGrid) {
        if (FGrid != nullptr) {
            FGrid->RemoveFreeNotification(this);
        }
        if (AGrid != nullptr) {
            AGrid->FreeNotification(this);
        }
    }
    FGrid = AGrid;
    const bool TreeRange = ShowsTreeRange();
    if (TreeRange) {
        SetHeight(FSourceHeight);
    } else {
        // Cuts the form off at the top of the tree row. The two controls in that row are hidden
        // below as well, so they cannot be reached by keyboard.
        SetClientHeight(FdbcTreeFindRange->Top());
    }
    FLabel4->SetVisible(TreeRange);
    FdbcTreeFindRange->SetVisible(TreeRange);

    FCurInListColIndex = -1;
    FcbText->SetText(Text);
    FColumnFields = ColumnFields;
    FillColumnsList();
    int Current = -1;
    if (FGrid != nullptr) {
        const int Selected = FGrid->SelectedIndex();
        if (Selected >= 0 && Selected < FGrid->Columns()->Count()) {
            // SelectedIndex counts all the grid's columns while the box may list only visible ones
            // or given fields, so the current column is looked up by caption. If it is not found,
            // Current stays -1 and FillFindColumnsList falls back to the all-columns entry.
            Current = FcbFindIn->Items()->IndexOf(FGrid->Columns()->GetColumn(Selected)->Title()->Caption());
        }
    }
    SelectFindIn(Current);

    FIsFirstTry = true;
    // A dialog still open from a non-modal call is closed first, so both branches below start from
    // a hidden form and DoShow runs again.
    if (Visible()) {
        Close();
    }
    // A hidden form's controls cannot take the focus yet: DoShow makes the text box active.
    FTextActiveOnShow = true;
    FillFindColumnsList();
    if (Modal) {
        // The same form serves both modes, so the style left by an earlier non-modal call has to
        // be set back here.
        SetFormStyle(fsNormal);
        ShowModal();
        return;
    }
    SetFormStyle(fsStayOnTop);
    Show();
    SetFocus();
}

void TDBGridKxFindDlg::DoShow() {
    TForm::DoShow();
    // The flag works once per Execute; showing the form in another way leaves its active control
    // alone.
    if (FTextActiveOnShow) {
        FTextActiveOnShow = false;
        SetActiveControl(FcbText);
    }
}

// Rebuilds the items with their columns as objects, from the given fields when there are some,
// otherwise from the visible columns in display order. The change handler is detached meanwhile,
// so it cannot run on a half-filled list.
void TDBGridKxFindDlg::FillColumnsList() {
    const TNotifyEvent Change = FcbFindIn->OnChange;
    FcbFindIn->OnChange = nullptr;
    TStrings* Items = FcbFindIn->Items();
    Items->Clear();
    FcbFindIn->KeyItems()->Clear();
    if (!FColumnFields.empty() && FGrid != nullptr) {
        for (TField* Field : FColumnFields) {
            TColumnKx* Column = nullptr;
            // Stops at the first column showing the field. A field that no column shows is still
            // listed, with a null object.
            for (int I = 0; I < FGrid->Columns()->Count() && Column == nullptr; ++I) {
                TColumnKx* Candidate = FGrid->Columns()->GetColumn(I);
                if (Candidate->Field() == Field) {
                    Column = Candidate;
                }
            }
            Items->AddObject(Field->DisplayName(), Column);
        }
    } else if (FGrid != nullptr) {
        const TAxisBarsKxList& Visible = FGrid->VisibleAxisBars();
        for (int I = 0; I < Visible.Count(); ++I) {
            auto* Column = static_cast<TColumnKx*>(Visible.GetAxisBar(I));
            Items->AddObject(Column->Title()->Caption(), Column);
        }
    }
    Items->AddObject(AllColumnsCaption, nullptr);
    FcbFindIn->KeyItems()->Assign(Items);
    FcbFindIn->OnChange = Change;
}

// A choice made by the dialog itself is no change of the operator's: the box's change handler,
// which refills the column list, stays out of it.
void TDBGridKxFindDlg::SelectFindIn(int Index) {
    const TNotifyEvent Change = FcbFindIn->OnChange;
    FcbFindIn->OnChange = nullptr;
    FcbFindIn->SetItemIndex(Index);
    FcbFindIn->OnChange = Change;
}

// Collects the chosen column, or every listed one, skipping entries without a column. With no
// selection it first picks the last entry, so a filled box always ends up with a choice.
void TDBGridKxFindDlg::FillFindColumnsList() {
    if (!FFindColumnsList) {
        FFindColumnsList.reset(New<TColumnsKxList>());
    }
    FFindColumnsList->Clear();
    TStrings* Items = FcbFindIn->Items();
    if (FcbFindIn->ItemIndex() < 0 && Items->Count() > 0) {
        // Going through SelectFindIn keeps the change handler from re-entering this method.
        SelectFindIn(Items->Count() - 1);
    }
    if (AllColumnsSelected()) {
        // The bound leaves out the last entry, which stands for all columns.
        for (int I = 0; I < Items->Count() - 1; ++I) {
            if (Items->Objects(I) != nullptr) {
                FFindColumnsList->Add(Items->Objects(I));
            }
        }
    } else if (FcbFindIn->ItemIndex() >= 0 && Items->Objects(FcbFindIn->ItemIndex()) != nullptr) {
        FFindColumnsList->Add(Items->Objects(FcbFindIn->ItemIndex()));
    }
    // A different column set makes the next search a first one again.
    cbTextChange(FcbFindIn);
}

// Shared by the text, direction and branch-range boxes, and called directly after the column list
// is rebuilt. The sender is not looked at.
void TDBGridKxFindDlg::cbTextChange(TObject*) {
    FIsFirstTry = true;
}

void TDBGridKxFindDlg::cbFindInChange(TObject*) {
    FillFindColumnsList();
}

void TDBGridKxFindDlg::bFindClick(TObject*) {
    // The high bit of the key state marks a pressed key, which makes the value negative. Reading
    // it here lets Ctrl work with both a button click and Enter.
    const bool CtrlDown = GetKeyState(VK_CONTROL) < 0;
    const String Text = FcbText->Text();
    // The text joins the drop-down list before the data set is checked, so it is kept even when
    // nothing can be searched.
    if (FcbText->Items()->IndexOf(Text) < 0) {
        FcbText->Items()->Add(Text);
    }
    TDataSource* Source = FGrid != nullptr ? FGrid->DataSource() : nullptr;
    if (Source == nullptr || Source->DataSet() == nullptr || !Source->DataSet()->Active()) {
        return;
    }
    TLocateTextOptionsKx Options;
    if (!FcbCharCase->Checked()) {
        Options.Include(ltoCaseInsensitiveKx);
    }
    if (FcbUseFormat->Checked()) {
        Options.Include(ltoMatchFormatKx);
    }
    const bool All = AllColumnsSelected();
    if (All) {
        Options.Include(ltoAllFieldsKx);
    }

    constexpr TLocateTextDirectionKx Directions[] = {ltdUpKx, ltdDownKx};
    const int DirIndex = FcbFindDirection->ItemIndex();
    // Positions 0 and 1 are up and down; position 2, or no selection, means all.
    TLocateTextDirectionKx Direction = DirIndex == 0 || DirIndex == 1 ? Directions[DirIndex] : ltdAllKx;
    // Ctrl reverses the search: "up" becomes down, while "down" and "all" become up.
    if (CtrlDown) {
        Direction = Direction == ltdUpKx ? ltdDownKx : ltdUpKx;
    }
    // For "all", the first search keeps ltdAllKx. After a hit FIsFirstTry is false and the next
    // click searches down from there instead of finding the same first cell again.
    if (!FIsFirstTry && Direction == ltdAllKx) {
        Direction = ltdDownKx;
    }

    constexpr TLocateTextMatchingKx Matchings[] = {ltmAnyPartKx, ltmWholeKx, ltmFromBegingKx};
    const int MatchIndex = FcbMatchinType->ItemIndex();
    const TLocateTextMatchingKx Matching = MatchIndex >= 0 && MatchIndex < 3 ? Matchings[MatchIndex] : ltmAnyPartKx;

    // Stays empty when all columns are searched; ltoAllFieldsKx carries that choice instead.
    String FieldName;
    const int ColIndex = FcbFindIn->ItemIndex();
    if (!All && ColIndex >= 0) {
        if (auto* Column = dynamic_cast<TColumnKx*>(FcbFindIn->Items()->Objects(ColIndex))) {
            FieldName = Column->FieldName();
        }
    }

    constexpr TLocateTextTreeFindRangeKx Ranges[] = {lttInAllNodesKx, lttInExpandedNodesKx, lttInCurrentLevelKx,
                                                     lttInCurrentNodeKx};
    const int RangeIndex = FdbcTreeFindRange->ItemIndex();
    const TLocateTextTreeFindRangeKx Range = RangeIndex >= 0 && RangeIndex < 4 ? Ranges[RangeIndex] : lttInAllNodesKx;

    // FGrid cannot be null here, because Source was obtained through it. A miss leaves FIsFirstTry
    // as it was: still true if nothing has been found yet, still false after an earlier hit.
    if (FGrid->LocateText(FGrid, FieldName, Text, Options, Direction, Matching, Range, 0,
                          TCheckColumnValueAcceptEventKx())) {
        FIsFirstTry = false;
    }
}

void TDBGridKxFindDlg::bCancelClick(TObject*) {
    Close();
}

// Sees keys before the focused control does, because KeyPreview is on. The control is asked first
// whether it wants Enter or Escape for itself, and if so the dialog does nothing. HandleAllocated
// is tested first so that asking does not create a window.
void TDBGridKxFindDlg::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN && Key != VK_ESCAPE) {
        return;
    }
    TWinControl* Active = ActiveControl();
    if (Active != nullptr && Active->HandleAllocated() &&
        SendMessage(Active->Handle(), CM_WANTSPECIALKEY, Key, 0) != 0) {
        return;
    }
    if (Key == VK_ESCAPE) {
        // In a modal run Escape is left to the Close button, whose Cancel flag makes it answer
        // that key with mrCancel.
        if (!FormState().Contains(fsModal)) {
            Close();
        }
    } else {
        bFindClick(this);
    }
    FcbText->SetModified(false);
}

TDBGridKxFindDlg* DBGridKxFindDlg() {
    return FindDialog;
}

void ShowGridFindDialog(TCustomDBGridKx* AGrid, const String& Text, const String& ColumnFieldName,
                        const TColumnFieldsArrKx& ColumnFields, bool Modal) {
    if (FindDialog == nullptr) {
        // Owned by the application, not by a grid, so the dialog and its list of searched texts
        // outlive the grid it was opened for.
        FindDialog = New<TDBGridKxFindDlg>(static_cast<TComponent*>(Application()));
    }
    FindDialog->Execute(AGrid, Text, ColumnFieldName, ColumnFields, Modal);
}

void InitDBGridKxFindDlgUnit() {
    GridFindDialogProc = ShowGridFindDialog;
}

void DoneDBGridKxFindDlgUnit() {
    // The hook goes first, so no grid can open a new dialog during shut-down. Destroy then clears
    // FindDialog itself.
    GridFindDialogProc = nullptr;
    if (FindDialog != nullptr) {
        FindDialog->Free();
    }
}

} // namespace kx
