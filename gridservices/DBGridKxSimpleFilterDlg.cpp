// DBGridKxSimpleFilterDlg.cpp: see the header.
#include "gridservices/DBGridKxSimpleFilterDlg.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "editors/DBComboBoxKx.h"
#include "editors/DBDateTimeEditKx.h"
#include "editors/DBNumberEditKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"

#include <cstdint>

namespace kx {

namespace {

// The shared instance is made by ExecuteGridSimpleFilterDialogKx and owned by the application. It
// is cleared in Destroy or at unit shutdown, so a null here means the next call must build a new
// dialog.
TDBGridKxSimpleFilterDialog* GSimpleFilterDialog = nullptr;

// What each operator row writes in front of the value, and its message table text.
struct TSimpleFilterRow {
    int Ident; // 0 for the empty row
    // The operator as the filter text spells it. For rows 17 and 18 it is the whole condition,
    // value included.
    const char16_t* Written;
};

// The index is the row number, and IsLikeRow, FillDialogFromColumnFilter1 and SetFilterFromDialog1
// all use these numbers literally, so inserting or reordering a row means changing them too. Rows
// 7, 9, 11 and 13 all write "~" and differ only in where SetFilterFromDialog1 puts the '%'; rows
// 8, 10, 12 and 14 do the same with "!~".
constexpr TSimpleFilterRow SimpleFilterRows[SimpleFilterOperatorRowCount] = {
    {0, u""},
    {SSimpleFilterEqualKx, u"="},
    {SSimpleFilterNotEqualKx, u"<>"},
    {SSimpleFilterGreaterKx, u">"},
    {SSimpleFilterGreaterOrEqualKx, u">="},
    {SSimpleFilterLessKx, u"<"},
    {SSimpleFilterLessOrEqualKx, u"<="},
    {SSimpleFilterBeginsWithKx, u"~"},
    {SSimpleFilterNotBeginsWithKx, u"!~"},
    {SSimpleFilterEndsWithKx, u"~"},
    {SSimpleFilterNotEndsWithKx, u"!~"},
    {SSimpleFilterContainsKx, u"~"},
    {SSimpleFilterNotContainsKx, u"!~"},
    {SSimpleFilterLikeKx, u"~"},
    {SSimpleFilterNotLikeKx, u"!~"},
    {SSimpleFilterInListKx, u"in"},
    {SSimpleFilterNotInListKx, u"!in"},
    {SSimpleFilterEmptyKx, u"=Null"},
    {SSimpleFilterNotEmptyKx, u"<>Null"},
};

// The row number rides in the row's object, as the list keeps nothing else per row.
TObject* RowTag(int Row) {
    // The result is a number in pointer form and must not be dereferenced or freed. Row 0 becomes
    // a null pointer.
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Row));
}

int RowOfTag(const TObject* Tag) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(Tag));
}

// These rows write "~" or "!~", and InitSignComboBox leaves them out for columns that are not
// text.
bool IsLikeRow(int Row) {
    return Row >= 7 && Row <= 14;
}

// A missing column or a column without a field gives botNon, which TextColumn treats like text.
TSTOperandTypeKx ColumnFieldOperandType(TColumnKx* Column) {
    TField* Field = Column != nullptr ? Column->Field() : nullptr;
    return Field != nullptr ? FieldTypeOperandType(Field->DataType()) : botNon;
}

} // namespace

const TClassRef& TDBGridKxSimpleFilterDialog::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxSimpleFilterDialog>(u"TDBGridKxSimpleFilterDialog", &TForm::StaticClass());
    return Ref;
}

// Builds the whole form in code. Each control gets the dialog as owner, so Destroy has no controls
// to release itself.
void TDBGridKxSimpleFilterDialog::CreateNew(TComponent* AOwner) {
    TForm::CreateNew(AOwner);
    SetCaption(u"Пользовательский фильтр");
    SetFormBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(410);
    SetClientHeight(218);
    auto Place = [this](TControl* Control, int Left, int Top, int Width, int Height) {
        Control->SetParent(this);
        Control->SetBounds(Left, Top, Width, Height);
    };
    FComboBox1 = New<TComboBox>(this);
    FComboBox1->SetStyle(csDropDownList);
    Place(FComboBox1, 8, 39, 193, 21);
    FComboBox2 = New<TComboBox>(this);
    FComboBox2->SetStyle(csDropDownList);
    Place(FComboBox2, 8, 92, 193, 21);
    FEdit1 = New<TEdit>(this);
    Place(FEdit1, 207, 39, 195, 21);
    // The plain edits stay hidden, but their positions still count: Init moves the value combo
    // boxes to the Left and Top of FEdit1 and FEdit2.
    FEdit1->SetVisible(false);
    FEdit2 = New<TEdit>(this);
    Place(FEdit2, 207, 92, 195, 21);
    FEdit2->SetVisible(false);
    FLabel1 = New<TLabel>(this);
    FLabel1->SetCaption(u"Показывать только те записи, значения которых:");
    Place(FLabel1, 8, 12, 394, 13);
    FBevel1 = New<TBevel>(this);
    FBevel1->SetShape(bsTopLine);
    Place(FBevel1, 8, 124, 394, 2);
    FrbAnd = New<TRadioButton>(this);
    FrbAnd->SetCaption(u"&И");
    Place(FrbAnd, 48, 69, 60, 17);
    FrbAnd->SetChecked(true);
    FrbOr = New<TRadioButton>(this);
    FrbOr->SetCaption(u"И&ли");
    Place(FrbOr, 120, 69, 60, 17);
    FLabel2 = New<TLabel>(this);
    FLabel2->SetCaption(u"Знак '_' обозначает один любой знак");
    Place(FLabel2, 8, 131, 394, 13);
    FLabel3 = New<TLabel>(this);
    FLabel3->SetCaption(u"Знак '%' обозначает последовательность любых знаков");
    Place(FLabel3, 8, 151, 394, 13);
    FbOk = New<TButton>(this);
    FbOk->SetCaption(u"OK");
    FbOk->SetDefault(true);
    FbOk->SetModalResult(mrOk);
    Place(FbOk, 240, 188, 75, 25);
    FbCancel = New<TButton>(this);
    FbCancel->SetCaption(u"Отмена");
    FbCancel->SetCancel(true);
    FbCancel->SetModalResult(mrCancel);
    Place(FbCancel, 327, 188, 75, 25);
    // The value boxes start hidden; InitValuesComboBox shows them once a column is known.
    for (TDBComboBoxKx** Box : {&FDBComboBoxKx1, &FDBComboBoxKx2}) {
        *Box = New<TDBComboBoxKx>(this);
        (*Box)->SetVisible(false);
        (*Box)->SetParent(this);
        (*Box)->DropDownBox()->SetRows(17);
        (*Box)->DropDownBox()->SetSizable(true);
        (*Box)->OnChange = TNotifyEvent(this, &TDBGridKxSimpleFilterDialog::DBComboBoxKx1Change);
    }
    // Width and height set here last, as InitValuesComboBox changes only the position.
    FDBComboBoxKx1->SetBounds(207, 39, 195, 21);
    FDBComboBoxKx2->SetBounds(207, 92, 195, 21);
    for (TDBDateTimeEditKx** Box : {&FDBDateTimeEditKx1, &FDBDateTimeEditKx2}) {
        *Box = New<TDBDateTimeEditKx>(this);
        (*Box)->SetVisible(false);
        (*Box)->SetParent(this);
    }
    for (TDBNumberEditKx** Box : {&FDBNumberEditKx1, &FDBNumberEditKx2}) {
        *Box = New<TDBNumberEditKx>(this);
        (*Box)->SetVisible(false);
        (*Box)->SetParent(this);
    }
    // The keyboard goes through the dialog as it reads: a condition, the relation, a condition.
    int Order = 0;
    // The value boxes are created after the buttons, so creation order would put them last. The
    // explicit numbers run from 0 for the first operator list to 7 for Cancel.
    for (TWinControl* Control : std::initializer_list<TWinControl*>{FComboBox1, FDBComboBoxKx1, FrbAnd, FrbOr,
                                                                    FComboBox2, FDBComboBoxKx2, FbOk, FbCancel}) {
        Control->SetTabOrder(Order++);
    }
    // OK is checked in this handler, which can refuse to close the form.
    OnCloseQuery = TCloseQueryEvent(this, &TDBGridKxSimpleFilterDialog::FormCloseQuery);
    FormCreate(this);
}

void TDBGridKxSimpleFilterDialog::Destroy() {
    // The application may destroy the dialog as its owner, so the shared pointer is dropped here
    // to keep it from dangling. The comparison leaves it alone when some other instance is
    // destroyed.
    if (GSimpleFilterDialog == this) {
        GSimpleFilterDialog = nullptr;
    }
    TForm::Destroy();
}

void TDBGridKxSimpleFilterDialog::FormCreate(TObject*) {
    Font()->SetName(u"MS Sans Serif");
}

// The list position is not the row number, because rows 7 to 14 may be absent. In a numeric
// column's list, position 7 holds row 15 ("in"), and only the tag tells this.
int TDBGridKxSimpleFilterDialog::SelectedOperatorRow(TComboBox* ComboBox) {
    const int Index = ComboBox->ItemIndex();
    return Index < 0 ? -1 : RowOfTag(ComboBox->Items()->Objects(Index));
}

void TDBGridKxSimpleFilterDialog::SelectOperatorRow(TComboBox* ComboBox, int Row) {
    // IndexOfObject returns -1 for a tag that is not in the list, and item index -1 means no
    // selection. Row 13 in a numeric column's list ends that way.
    ComboBox->SetItemIndex(ComboBox->Items()->IndexOfObject(RowTag(Row)));
}

bool TDBGridKxSimpleFilterDialog::TextColumn() const {
    const TSTOperandTypeKx Type = ColumnFieldOperandType(FColumn);
    return Type == botString || Type == botNon;
}

// Needs SetColumn first. The operator lists must be filled before the last step, which selects
// rows by their tags, and the value boxes are emptied before it writes their texts. As the dialog
// is reused, this also removes the previous column's lists and values.
void TDBGridKxSimpleFilterDialog::Init() {
    InitSignComboBox(FComboBox1);
    InitSignComboBox(FComboBox2);
    InitValuesComboBox(FDBComboBoxKx1, TPoint{FEdit1->Left(), FEdit1->Top()});
    InitValuesComboBox(FDBComboBoxKx2, TPoint{FEdit2->Left(), FEdit2->Top()});
    FillDialogFromColumnFilter(FColumn != nullptr ? FColumn->STFilter() : nullptr);
}

void TDBGridKxSimpleFilterDialog::InitSignComboBox(TComboBox* ComboBox) {
    TStrings* Items = ComboBox->Items();
    TStringsUpdate Update(*Items);
    Items->Clear();
    const bool Like = TextColumn();
    for (int Row = 0; Row < SimpleFilterOperatorRowCount; ++Row) {
        if (IsLikeRow(Row) && !Like) {
            continue;
        }
        const int Ident = SimpleFilterRows[Row].Ident;
        Items->AddObject(Ident == 0 ? String() : LoadResString(Ident), RowTag(Row));
    }
    // The list opens without scrolling: 19 rows for a text column, 11 when the eight pattern rows
    // are left out.
    ComboBox->SetDropDownCount(Items->Count());
}

void TDBGridKxSimpleFilterDialog::InitValuesComboBox(TDBComboBoxKx* ComboBox, const TPoint& Pos) {
    ComboBox->SetBounds(Pos.X, Pos.Y, ComboBox->Width(), ComboBox->Height());
    ComboBox->SetVisible(true);
    ComboBox->Items()->Clear();
    // Without a column the reference is empty and the box offers no values, though text can still
    // be set in it.
    FieldValueList = FColumn != nullptr ? FColumn->FieldValueList() : TIntfPtr<IMemTableDataFieldValueListKx>();
    if (FieldValueList) {
        ComboBox->Items()->Assign(&FieldValueList->GetValues());
    }
    ComboBox->SetText(String());
}

void TDBGridKxSimpleFilterDialog::FillDialogFromColumnFilter(TSTColumnFilterKx* STFilter) {
    if (STFilter == nullptr) {
        return;
    }
    // E is a local copy, so changes made to it for display do not reach the column's own
    // expression.
    TSTFilterExpressionKx E = STFilter->Expression();
    if (!STFilter->HasListSource()) {
        STFilter->CheckRecodeKeyList(E, false);
    }
    FillDialogFromColumnFilter1(E.Operator1, E.Operand1, FComboBox1, FDBComboBoxKx1);
    // Any relation other than foOR, including none at all, is shown as "and".
    if (E.Relation == foOR) {
        FrbOr->SetChecked(true);
    } else {
        FrbAnd->SetChecked(true);
    }
    FillDialogFromColumnFilter1(E.Operator2, E.Operand2, FComboBox2, FDBComboBoxKx2);
}

// The reverse of SetFilterFromDialog1: turns one stored condition into an operator row and a value
// text. A pattern is split by its outer wildcards: "%abc%" gives row 11 with "abc", "%abc" row 9,
// "abc%" row 7, while "a%c" stays whole on row 13. The negated operator gives the next row number
// in each case.
void TDBGridKxSimpleFilterDialog::FillDialogFromColumnFilter1(TSTFilterOperatorKx Operator, const Variant& Operand,
                                                              TComboBox* OperatorComboBox,
                                                              TDBComboBoxKx* OperandComboBox) {
    String Text = FColumn != nullptr ? FColumn->STFilter()->GetOperandAsString(Operator, Operand) : String();
    // An operator with no case below keeps -1, which leaves the list without a selection.
    int Row = -1;
    switch (Operator) {
    case foNon:
        Row = 0;
        break;
    case foEqual:
        Row = 1;
        break;
    case foNotEqual:
        Row = 2;
        break;
    case foGreaterThan:
        Row = 3;
        break;
    case foGreaterOrEqual:
        Row = 4;
        break;
    case foLessThan:
        Row = 5;
        break;
    case foLessOrEqual:
        Row = 6;
        break;
    case foIn:
        Row = 15;
        break;
    case foNotIn:
        Row = 16;
        break;
    case foNull:
        Row = 17;
        break;
    case foNotNull:
        Row = 18;
        break;
    case foLike:
    case foNotLike: {
        const bool Not = Operator == foNotLike;
        Row = Not ? 14 : 13;
        // The wildcards are looked for in the value itself: the shown text may be quoted around them.
        const String Value = Operand.IsArray() ? Text : VarToStr(Operand);
        const size_t N = Value.size();
        // An edge '%' counts only when it is not doubled. "%%" therefore stays on the plain "like"
        // row with its text unchanged, and "%%abc%" becomes "begins with" and "%%abc", which is
        // written back as the same pattern.
        const bool Begins = N >= 1 && Value[0] == u'%' && (N < 2 || Value[1] != u'%');
        const bool Ends = N >= 1 && Value[N - 1] == u'%' && (N < 2 || Value[N - 2] != u'%');
        // A lone "%" both begins and ends with the wildcard, but N - 2 would wrap around for its
        // length of 1. It falls to the next branch instead: row 9 with an empty text, which writes
        // "%" again.
        if (Begins && Ends && N >= 2) {
            Row = Not ? 12 : 11;
            Text = Value.substr(1, N - 2);
        } else if (Begins) {
            Row = Not ? 10 : 9;
            Text = Value.substr(1);
        } else if (Ends) {
            Row = Not ? 8 : 7;
            Text = Value.substr(0, N - 1);
        }
        break;
    }
    default:
        break;
    }
    SelectOperatorRow(OperatorComboBox, Row);
    OperandComboBox->SetText(Text);
}

// Builds one condition as operator plus value. Row 11 with "abc" gives "~%abc%", row 8 with "abc"
// gives "!~abc%", and row 15 with "1,2" gives "in(1,2)".
void TDBGridKxSimpleFilterDialog::SetFilterFromDialog1(String& FilterString, TComboBox* OperatorComboBox,
                                                       TDBComboBoxKx* OperandComboBox) {
    int Row = SelectedOperatorRow(OperatorComboBox);
    // No selection is treated as the empty row, and the list is set to show it.
    if (Row < 0) {
        SelectOperatorRow(OperatorComboBox, 0);
        Row = 0;
    }
    FilterString = SimpleFilterRows[Row].Written;
    String T = OperandComboBox->Text();
    // The type recorded in the column's current expression takes precedence; the field's type is
    // used only when there is none.
    const TSTOperandTypeKx Type = FColumn != nullptr && FColumn->STFilter()->Expression().ExpressionType != botNon
                                      ? FColumn->STFilter()->Expression().ExpressionType
                                      : ColumnFieldOperandType(FColumn);
    // Must be decided before the wildcards are added, since a '%' in front would hide a leading
    // space from the T[0] test. Round brackets call for quotes whatever the type.
    const bool Quoted = (Type == botString && !T.empty() && T[0] == u' ') || T.find_first_of(u"()") != String::npos;
    // Rows 7 and 8 get a trailing '%', rows 9 and 10 a leading one, rows 11 and 12 both. Rows 13
    // and 14 get none, as there the user types the wildcards.
    if (Row == 7 || Row == 8 || Row == 11 || Row == 12) {
        T += u'%';
    }
    if (Row >= 9 && Row <= 12) {
        T = u"%" + T;
    }
    if (Quoted) {
        // The wildcards go inside the quotes (outside they would be read as part of a bare value),
        // and doubled inner quotes read back as the quote the operator typed.
        T = QuotedStr(T);
    }
    // The list brackets come after the quoting so that they stay outside the quotes.
    if (Row == 15 || Row == 16) {
        T = u"(" + T + u")";
    }
    // Rows 17 and 18 are already complete, so text left in the value box is ignored. On other rows
    // an empty value leaves the bare operator.
    if (Row != 17 && Row != 18 && !T.empty()) {
        FilterString += T;
    }
}

void TDBGridKxSimpleFilterDialog::SetFilterFromDialog() {
    if (FColumn == nullptr) {
        return;
    }
    String F1, F2;
    SetFilterFromDialog1(F1, FComboBox1, FDBComboBoxKx1);
    SetFilterFromDialog1(F2, FComboBox2, FDBComboBoxKx2);
    String Text = F1;
    // With an empty second condition the relation is left out, and the radio buttons have no
    // effect. Otherwise ">=1" and "<=9" join as ">=1 AND <=9".
    if (!F2.empty()) {
        Text = F1 + (FrbOr->Checked() ? u" OR " : u" AND ") + F2;
    }
    // The filter is touched only here, after both conditions are built. An exception from the
    // parser passes on to FormCloseQuery.
    FColumn->STFilter()->SetExpressionStr(Text);
}

void TDBGridKxSimpleFilterDialog::FormCloseQuery(TObject*, bool& CanClose) {
    // Closing in any way other than OK leaves the column filter as it was.
    if (ModalResult() != mrOk) {
        return;
    }
    try {
        SetFilterFromDialog();
    } catch (const EAbort&) {
        // This handler must precede the general one: EAbort is the silent exception, so the dialog
        // stays open without a message.
        CanClose = false;
    } catch (const Exception& E) {
        // The dialog stays open with the entries intact, so the user can correct the text after
        // reading the message.
        CanClose = false;
        Application()->ShowException(E.Message());
    }
}

TDBGridKxSimpleFilterDialog* GridSimpleFilterDialogKx() {
    return GSimpleFilterDialog;
}

bool ExecuteGridSimpleFilterDialogKx(TColumnKx* Column) {
    if (GSimpleFilterDialog == nullptr) {
        GSimpleFilterDialog = New<TDBGridKxSimpleFilterDialog>(Application());
    }
    TDBGridKxSimpleFilterDialog* Dialog = GSimpleFilterDialog;
    // The column must be set before Init, which reads its field, values and filter.
    Dialog->SetColumn(Column);
    Dialog->Init();
    // The filter text is written while the dialog is closing, before ShowModal returns, so the
    // column has to stay set until then.
    const bool Accepted = Dialog->ShowModal() == mrOk;
    // The dialog outlives this call and the column may not, so the pointer is not kept.
    Dialog->SetColumn(nullptr);
    return Accepted;
}

// Must run before the dialog is first opened, as InitSignComboBox loads its row names from these
// entries. Row 0 has no entry because its text is empty.
void InitDBGridKxSimpleFilterDlgUnit() {
    RegisterResStrings({
        {SSimpleFilterEqualKx, u"равно"},
        {SSimpleFilterNotEqualKx, u"не равно"},
        {SSimpleFilterGreaterKx, u"больше"},
        {SSimpleFilterGreaterOrEqualKx, u"больше или равно"},
        {SSimpleFilterLessKx, u"меньше"},
        {SSimpleFilterLessOrEqualKx, u"меньше или равно"},
        {SSimpleFilterBeginsWithKx, u"начинается с"},
        {SSimpleFilterNotBeginsWithKx, u"не начинается с"},
        {SSimpleFilterEndsWithKx, u"заканчивается на"},
        {SSimpleFilterNotEndsWithKx, u"не заканчивается на"},
        {SSimpleFilterContainsKx, u"содержит"},
        {SSimpleFilterNotContainsKx, u"не содержит"},
        {SSimpleFilterLikeKx, u"подобно"},
        {SSimpleFilterNotLikeKx, u"не подобно"},
        {SSimpleFilterInListKx, u"в списке"},
        {SSimpleFilterNotInListKx, u"не в списке"},
        {SSimpleFilterEmptyKx, u"пустые"},
        {SSimpleFilterNotEmptyKx, u"не пустые"},
    });
    // The grid reaches the dialog through this procedure pointer.
    ExecuteGridSimpleFilterDialog = &ExecuteGridSimpleFilterDialogKx;
}

void DoneDBGridKxSimpleFilterDlgUnit() {
    // Only this unit's own procedure is removed; one installed by other code stays in place.
    if (ExecuteGridSimpleFilterDialog == &ExecuteGridSimpleFilterDialogKx) {
        ExecuteGridSimpleFilterDialog = nullptr;
    }
    if (GSimpleFilterDialog != nullptr) {
        TDBGridKxSimpleFilterDialog* Dialog = GSimpleFilterDialog;
        // Cleared before Free, so nothing can reach the dialog through the shared pointer while it
        // is being destroyed.
        GSimpleFilterDialog = nullptr;
        Dialog->Free();
    }
}

} // namespace kx
