// DBGridKxSimpleFilterDlg.h: the simple filter dialog, which builds a column filter of up to two
// conditions from operator words and values instead of the filter language.
//
// Each operator row carries its number (0-18); rows 7-14 (the "like" family) are offered only for
// text or untyped columns. OK writes the column filter's text and closes only when the text
// parses; applying the filter is the caller's. One dialog serves the whole process.
#pragma once

#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Interface.h"
#include "platform/ui/Forms.h"

namespace kx {

class TBevel;
class TButton;
class TColumnKx;
class TComboBox;
class TDBComboBoxKx;
class TDBDateTimeEditKx;
class TDBNumberEditKx;
class TEdit;
class TLabel;
class TRadioButton;
class TSTColumnFilterKx;
struct TSTFilterExpressionKx;
enum class TSTFilterOperatorKx : Byte;

// The operator rows of the lists, by number.
constexpr int SimpleFilterOperatorRowCount = 19;
// The message table's texts of rows 1 to 18 (row 0 is empty).
constexpr int SSimpleFilterEqualKx = 65051;
constexpr int SSimpleFilterNotEqualKx = 65052;
constexpr int SSimpleFilterGreaterKx = 65053;
constexpr int SSimpleFilterGreaterOrEqualKx = 65054;
constexpr int SSimpleFilterLessKx = 65055;
constexpr int SSimpleFilterLessOrEqualKx = 65024;
constexpr int SSimpleFilterBeginsWithKx = 65025;
constexpr int SSimpleFilterNotBeginsWithKx = 65026;
constexpr int SSimpleFilterEndsWithKx = 65027;
constexpr int SSimpleFilterNotEndsWithKx = 65028;
constexpr int SSimpleFilterContainsKx = 65029;
constexpr int SSimpleFilterNotContainsKx = 65030;
constexpr int SSimpleFilterLikeKx = 65031;
constexpr int SSimpleFilterNotLikeKx = 65032;
constexpr int SSimpleFilterInListKx = 65033;
constexpr int SSimpleFilterNotInListKx = 65034;
constexpr int SSimpleFilterEmptyKx = 65035;
constexpr int SSimpleFilterNotEmptyKx = 65036;

class TDBGridKxSimpleFilterDialog : public TForm {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void CreateNew(TComponent* AOwner) override;
    void Destroy() override;

    TComboBox* ComboBox1() const { return FComboBox1; }
    TComboBox* ComboBox2() const { return FComboBox2; }
    TEdit* Edit1() const { return FEdit1; }
    TEdit* Edit2() const { return FEdit2; }
    TLabel* Label1() const { return FLabel1; }
    TBevel* Bevel1() const { return FBevel1; }
    TRadioButton* rbAnd() const { return FrbAnd; }
    TRadioButton* rbOr() const { return FrbOr; }
    TLabel* Label2() const { return FLabel2; }
    TLabel* Label3() const { return FLabel3; }
    TButton* bOk() const { return FbOk; }
    TButton* bCancel() const { return FbCancel; }
    TDBComboBoxKx* DBComboBoxKx1() const { return FDBComboBoxKx1; }
    TDBComboBoxKx* DBComboBoxKx2() const { return FDBComboBoxKx2; }
    TDBDateTimeEditKx* DBDateTimeEditKx1() const { return FDBDateTimeEditKx1; }
    TDBDateTimeEditKx* DBDateTimeEditKx2() const { return FDBDateTimeEditKx2; }
    TDBNumberEditKx* DBNumberEditKx1() const { return FDBNumberEditKx1; }
    TDBNumberEditKx* DBNumberEditKx2() const { return FDBNumberEditKx2; }

    TColumnKx* Column() const { return FColumn; }
    void SetColumn(TColumnKx* Value) { FColumn = Value; }

    // The operator number of the list's selected row; -1 when none is selected.
    static int SelectedOperatorRow(TComboBox* ComboBox);
    // Selects the row with that operator number; a number the list lacks selects none.
    static void SelectOperatorRow(TComboBox* ComboBox, int Row);

    virtual void Init();
    virtual void InitSignComboBox(TComboBox* ComboBox);
    virtual void InitValuesComboBox(TDBComboBoxKx* ComboBox, const TPoint& Pos);
    virtual void FillDialogFromColumnFilter(TSTColumnFilterKx* STFilter);
    virtual void FillDialogFromColumnFilter1(TSTFilterOperatorKx Operator, const Variant& Operand,
                                             TComboBox* OperatorComboBox, TDBComboBoxKx* OperandComboBox);
    // Writes the column filter's text; a text the filter language rejects throws, nothing changed.
    virtual void SetFilterFromDialog();
    virtual void SetFilterFromDialog1(String& FilterString, TComboBox* OperatorComboBox,
                                      TDBComboBoxKx* OperandComboBox);

private:
    void FormCreate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void DBComboBoxKx1Change(TObject* Sender) {}
    bool TextColumn() const;

    TComboBox* FComboBox1 = nullptr;
    TComboBox* FComboBox2 = nullptr;
    TEdit* FEdit1 = nullptr;
    TEdit* FEdit2 = nullptr;
    TLabel* FLabel1 = nullptr;
    TBevel* FBevel1 = nullptr;
    TRadioButton* FrbAnd = nullptr;
    TRadioButton* FrbOr = nullptr;
    TLabel* FLabel2 = nullptr;
    TLabel* FLabel3 = nullptr;
    TButton* FbOk = nullptr;
    TButton* FbCancel = nullptr;
    TDBComboBoxKx* FDBComboBoxKx1 = nullptr;
    TDBComboBoxKx* FDBComboBoxKx2 = nullptr;
    TDBDateTimeEditKx* FDBDateTimeEditKx1 = nullptr;
    TDBDateTimeEditKx* FDBDateTimeEditKx2 = nullptr;
    TDBNumberEditKx* FDBNumberEditKx1 = nullptr;
    TDBNumberEditKx* FDBNumberEditKx2 = nullptr;

    TIntfPtr<IMemTableDataFieldValueListKx> FieldValueList;
    TColumnKx* FColumn = nullptr;
};

// Runs the process-wide dialog for the column; true when it closed with OK (the column filter then
// holds the new text). Made on first use with the application as owner.
bool ExecuteGridSimpleFilterDialogKx(TColumnKx* Column);
// The process-wide dialog, nullptr before first use.
TDBGridKxSimpleFilterDialog* GridSimpleFilterDialogKx();

// Registers the message table's texts and sets the data grid's dialog procedure.
void InitDBGridKxSimpleFilterDlgUnit();
void DoneDBGridKxSimpleFilterDlgUnit();

} // namespace kx
