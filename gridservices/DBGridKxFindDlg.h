// DBGridKxFindDlg.h: the data grid's find dialog, which moves a grid to the next cell holding a
// text through the grid's LocateText: in one column or all, any part / whole cell / start, up,
// down or from the top, with or without case, in the displayed or the raw text, and for a
// tree-shaped in-memory table in a range of branches.
//
// One dialog serves the process: ShowGridFindDialog makes it on first use with the application as
// owner; the unit's init puts ShowGridFindDialog into the data grid's GridFindDialogProc, so a grid
// with dghDialogFind opens it on its find shortcut. IsFirstTry is true until the first hit after
// the options last changed; it only makes the first "all" search start at the top and the later
// ones go on downwards. The text box keeps every text searched, for the life of the dialog.
#pragma once

#include "dbgrid/DBGridKxEdit.h"
#include "platform/ui/Forms.h"

#include <initializer_list>

namespace kx {

class TButton;
class TColumnsKxList;
class TCustomDBGridKx;
class TDBCheckBoxKx;
class TDBComboBoxKx;
class TLabel;

class TDBGridKxFindDlg : public TForm {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void CreateNew(TComponent* AOwner) override;
    void Destroy() override;

    // ColumnFieldName is accepted and unused: every caller passes it empty. ColumnFields, when not
    // empty, are offered instead of the grid's visible columns (each by the column showing it).
    void Execute(TCustomDBGridKx* AGrid, const String& Text, const String& ColumnFieldName,
                 const TColumnFieldsArrKx& ColumnFields, bool Modal);
    void FillColumnsList();
    void FillFindColumnsList();

    TCustomDBGridKx* Grid() const { return FGrid; }
    bool IsFirstTry() const { return FIsFirstTry; }
    TColumnsKxList* FindColumnsList() const { return FFindColumnsList.get(); }
    int SourceHeight() const { return FSourceHeight; }

    TLabel* Label1() const { return FLabel1; }
    TDBComboBoxKx* cbText() const { return FcbText; }
    TLabel* Label2() const { return FLabel2; }
    TDBComboBoxKx* cbFindIn() const { return FcbFindIn; }
    TLabel* cbMatchType() const { return FcbMatchType; }
    TDBComboBoxKx* cbMatchinType() const { return FcbMatchinType; }
    TLabel* Label3() const { return FLabel3; }
    TDBComboBoxKx* cbFindDirection() const { return FcbFindDirection; }
    TDBCheckBoxKx* cbCharCase() const { return FcbCharCase; }
    TDBCheckBoxKx* cbUseFormat() const { return FcbUseFormat; }
    TLabel* Label4() const { return FLabel4; }
    TDBComboBoxKx* dbcTreeFindRange() const { return FdbcTreeFindRange; }
    TButton* bFind() const { return FbFind; }
    TButton* bCancel() const { return FbCancel; }

    void bFindClick(TObject* Sender);
    void bCancelClick(TObject* Sender);
    void cbFindInChange(TObject* Sender);
    void cbTextChange(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DoShow() override;

private:
    TLabel* PutLabel(const String& Caption, int X, int Y, TWinControl* Focus);
    TDBComboBoxKx* PutCombo(int X, int Y, int W, int TabOrder);
    void SetFixedItems(TDBComboBoxKx* Box, std::initializer_list<const char16_t*> Items);
    void SelectFindIn(int Index);
    bool ShowsTreeRange() const;
    bool AllColumnsSelected() const;

    TCustomDBGridKx* FGrid = nullptr; // cleared on free notification
    bool FIsFirstTry = true;
    TOwnedPtr<TColumnsKxList> FFindColumnsList; // made on first use
    int FCurInListColIndex = -1;
    TColumnFieldsArrKx FColumnFields;
    int FSourceHeight = 0;
    bool FTextActiveOnShow = false;

    TLabel* FLabel1 = nullptr;
    TDBComboBoxKx* FcbText = nullptr;
    TLabel* FLabel2 = nullptr;
    TDBComboBoxKx* FcbFindIn = nullptr;
    TLabel* FcbMatchType = nullptr;
    TDBComboBoxKx* FcbMatchinType = nullptr;
    TLabel* FLabel3 = nullptr;
    TDBComboBoxKx* FcbFindDirection = nullptr;
    TDBCheckBoxKx* FcbCharCase = nullptr;
    TDBCheckBoxKx* FcbUseFormat = nullptr;
    TLabel* FLabel4 = nullptr;
    TDBComboBoxKx* FdbcTreeFindRange = nullptr;
    TButton* FbFind = nullptr;
    TButton* FbCancel = nullptr;
};

// The process's find dialog, nullptr before the first ShowGridFindDialog.
TDBGridKxFindDlg* DBGridKxFindDlg();
// Makes the dialog when needed and runs its Execute.
void ShowGridFindDialog(TCustomDBGridKx* AGrid, const String& Text, const String& ColumnFieldName,
                        const TColumnFieldsArrKx& ColumnFields, bool Modal);

void InitDBGridKxFindDlgUnit();
void DoneDBGridKxFindDlgUnit();

} // namespace kx
