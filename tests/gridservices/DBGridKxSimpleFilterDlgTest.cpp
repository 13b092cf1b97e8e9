// DBGridKxSimpleFilterDlgTest.cpp: the simple filter dialog: its operator rows per column type,
// the filter text it writes from operators and values, the conditions it reads back from a column
// filter, and the dialog run that stays open on a text the filter language rejects.
#include "gridservices/DBGridKxSimpleFilterDlg.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "editors/DBComboBoxKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kx::test {
namespace {

constexpr int DlgNameCol = 1; // a text column
constexpr int DlgCodeCol = 2; // a number column

class SimpleFilterDialogFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        InitDbUtilsKxUnit();
        InitDBGridKxSimpleFilterDlgUnit();
        OpenWithRows();
        Bind();
        Application()->ProcessMessages();
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        Dialog = New<TDBGridKxSimpleFilterDialog>(nullptr);
    }
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        SetErrorBoxHook(nullptr);
        Dialog->Free();
        DoneDBGridKxSimpleFilterDlgUnit();
        DBGridFixture::TearDown();
    }
    TColumnKx* Column(int Index) { return Grid->Columns()->GetColumn(Index); }
    TSTColumnFilterKx* Filter(int Index) { return Column(Index)->STFilter(); }
    void Open(int Col) {
        Dialog->SetColumn(Column(Col));
        Dialog->Init();
    }
    std::vector<int> OperatorRows(TComboBox* Box) {
        std::vector<int> Rows;
        for (int I = 0; I < Box->Items()->Count(); ++I) {
            Box->SetItemIndex(I);
            Rows.push_back(TDBGridKxSimpleFilterDialog::SelectedOperatorRow(Box));
        }
        return Rows;
    }
    void Choose(int Row1, const String& Value1, bool Or = false, int Row2 = 0, const String& Value2 = String()) {
        TDBGridKxSimpleFilterDialog::SelectOperatorRow(Dialog->ComboBox1(), Row1);
        Dialog->DBComboBoxKx1()->SetText(Value1);
        Dialog->rbOr()->SetChecked(Or);
        Dialog->rbAnd()->SetChecked(!Or);
        TDBGridKxSimpleFilterDialog::SelectOperatorRow(Dialog->ComboBox2(), Row2);
        Dialog->DBComboBoxKx2()->SetText(Value2);
    }

    TDBGridKxSimpleFilterDialog* Dialog = nullptr;
    std::vector<String> Errors;
};

TEST_F(SimpleFilterDialogFixture, LikeRowsOnlyForTextColumns) {
    std::vector<int> All;
    for (int Row = 0; Row < SimpleFilterOperatorRowCount; ++Row) {
        All.push_back(Row);
    }
    Open(DlgNameCol);
    EXPECT_EQ(OperatorRows(Dialog->ComboBox1()), All);
    EXPECT_EQ(Dialog->ComboBox1()->Items()->Strings(11), u"содержит");
    EXPECT_EQ(Dialog->ComboBox1()->Items()->Strings(0), u"");
    EXPECT_EQ(Dialog->ComboBox1()->DropDownCount(), 19);
    Open(DlgCodeCol);
    const std::vector<int> NumberRows{0, 1, 2, 3, 4, 5, 6, 15, 16, 17, 18};
    EXPECT_EQ(OperatorRows(Dialog->ComboBox1()), NumberRows);
    EXPECT_EQ(OperatorRows(Dialog->ComboBox2()), NumberRows);
    TDBGridKxSimpleFilterDialog::SelectOperatorRow(Dialog->ComboBox1(), 11);
    EXPECT_EQ(Dialog->ComboBox1()->ItemIndex(), -1) << "a row the list lacks selects none";
}

// The value boxes offer the column's distinct values once the grid has listed them.
TEST_F(SimpleFilterDialogFixture, ValueBoxesOfferTheColumnsValueList) {
    Open(DlgNameCol);
    EXPECT_EQ(Dialog->DBComboBoxKx1()->Items()->Count(), 0);
    TOwnedPtr<TStringList> Values(New<TStringList>());
    Grid->FillSTFilterListValues(Filter(DlgNameCol), Values.get());
    ASSERT_TRUE(Column(DlgNameCol)->FieldValueList());
    Open(DlgNameCol);
    for (TDBComboBoxKx* Box : {Dialog->DBComboBoxKx1(), Dialog->DBComboBoxKx2()}) {
        EXPECT_TRUE(Box->Visible());
        EXPECT_EQ(Box->Left(), Dialog->Edit1()->Left());
        EXPECT_GE(Box->Items()->IndexOf(u"Bob"), 0);
        EXPECT_EQ(Box->Items()->Count(), 3);
    }
    EXPECT_EQ(Dialog->DBComboBoxKx2()->Top(), Dialog->Edit2()->Top());
}

struct DialogToFilterCase {
    int Col;
    int Row1;
    const char16_t* Value1;
    bool Or;
    int Row2;
    const char16_t* Value2;
    const char16_t* Expected;
};

// The written text, and read back: the dialog opened again over that filter shows the same rows
// and values (the "like" family by the wildcards at the value's ends).
TEST_F(SimpleFilterDialogFixture, OperatorsAndValuesBecomeTheFilterTextAndReadBack) {
    const DialogToFilterCase Cases[] = {
        {DlgNameCol, 11, u"Mos", false, 0, u"", u"~%Mos%"},
        {DlgNameCol, 12, u"Mos", false, 0, u"", u"!~%Mos%"},
        {DlgNameCol, 7, u"Mo", false, 0, u"", u"~Mo%"},
        {DlgNameCol, 8, u"Mo", false, 0, u"", u"!~Mo%"},
        {DlgNameCol, 9, u"os", false, 0, u"", u"~%os"},
        {DlgNameCol, 10, u"os", false, 0, u"", u"!~%os"},
        {DlgNameCol, 13, u"M_s", false, 0, u"", u"~M_s"},
        {DlgNameCol, 1, u"(a)", false, 0, u"", u"='(a)'"},
        {DlgNameCol, 0, u"abc", false, 0, u"", u"abc"},
        {DlgNameCol, 17, u"ignored", false, 0, u"", u"=Null"},
        {DlgNameCol, 18, u"", false, 0, u"", u"<>Null"},
        {DlgNameCol, 2, u"Ann", false, 16, u"Bob,Cid", u"<>Ann AND !in(Bob,Cid)"},
        {DlgCodeCol, 15, u"1,2", false, 0, u"", u"in(1,2)"},
        {DlgCodeCol, 1, u"1", true, 1, u"2", u"=1 OR =2"},
        {DlgCodeCol, 4, u"10", false, 5, u"20", u">=10 AND <20"},
        {DlgCodeCol, 3, u"5", false, 6, u"9", u">5 AND <=9"},
    };
    for (const DialogToFilterCase& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Expected));
        Filter(C.Col)->Clear();
        Open(C.Col);
        Choose(C.Row1, C.Value1, C.Or, C.Row2, C.Value2);
        Dialog->SetFilterFromDialog();
        EXPECT_EQ(Filter(C.Col)->ExpressionStr(), C.Expected);
        Open(C.Col);
        const bool Valueless = C.Row1 == 17 || C.Row1 == 18;
        // A bare value takes the column's default operator: "like" for a text column.
        EXPECT_EQ(TDBGridKxSimpleFilterDialog::SelectedOperatorRow(Dialog->ComboBox1()), C.Row1 == 0 ? 13 : C.Row1);
        EXPECT_EQ(Dialog->DBComboBoxKx1()->Text(), Valueless ? u"" : C.Value1);
        EXPECT_EQ(Dialog->rbOr()->Checked(), C.Or);
        EXPECT_EQ(Dialog->rbAnd()->Checked(), !C.Or);
        EXPECT_EQ(TDBGridKxSimpleFilterDialog::SelectedOperatorRow(Dialog->ComboBox2()), C.Row2);
        EXPECT_EQ(Dialog->DBComboBoxKx2()->Text(), C.Value2);
    }
}

// A quote inside a value the dialog quotes used to reach the parser single, which ends the quoted
// text early: «it's (x)» must come back as typed.
TEST_F(SimpleFilterDialogFixture, QuoteInsideAQuotedValueRoundTrips) {
    Open(DlgNameCol);
    Choose(1, u"it's (x)");
    Dialog->SetFilterFromDialog();
    EXPECT_EQ(Filter(DlgNameCol)->ExpressionStr(), u"='it''s (x)'");
    EXPECT_EQ(Filter(DlgNameCol)->Expression().Operator1, foEqual);
    EXPECT_EQ(VarToStr(Filter(DlgNameCol)->Expression().Operand1), u"it's (x)");
    Open(DlgNameCol);
    EXPECT_EQ(Dialog->DBComboBoxKx1()->Text(), u"it's (x)");
    Dialog->SetFilterFromDialog();
    EXPECT_EQ(Filter(DlgNameCol)->ExpressionStr(), u"='it''s (x)'");
}

// The "like" rows put their wildcards inside the quotes a value with brackets or a leading blank
// needs: outside them the quotes became part of the pattern, so «содержит» «(a)» matched only
// values holding the quotes themselves.
TEST_F(SimpleFilterDialogFixture, LikeRowsKeepTheirWildcardsInsideTheQuotes) {
    const struct {
        int Row;
        const char16_t* Value;
        const char16_t* Operand;
    } Cases[] = {
        {11, u"(a)", u"%(a)%"}, {12, u"(a)", u"%(a)%"}, {7, u" a(", u" a(%"}, {10, u"b)", u"%b)"}, {13, u"(_)", u"(_)"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Value));
        Open(DlgNameCol);
        Choose(C.Row, C.Value);
        Dialog->SetFilterFromDialog();
        EXPECT_EQ(VarToStr(Filter(DlgNameCol)->Expression().Operand1), C.Operand);
        Open(DlgNameCol);
        EXPECT_EQ(TDBGridKxSimpleFilterDialog::SelectedOperatorRow(Dialog->ComboBox1()), C.Row);
        EXPECT_EQ(Dialog->DBComboBoxKx1()->Text(), C.Value);
    }
}

// Whatever the operator types, the column filter either takes a text that parses back to the typed
// value or stays as it was with the parser's error: never a half-built filter.
TEST_F(SimpleFilterDialogFixture, HostileValuesGiveTheParserErrorOrTheTypedValue) {
    const String Long(10000, u'x');
    const struct {
        int Col;
        int Row;
        String Value;
    } Cases[] = {
        {DlgNameCol, 1, u"'abc"},      {DlgNameCol, 1, u"abc'"},          {DlgNameCol, 1, u"(abc"},
        {DlgNameCol, 15, u"a,(b"},     {DlgNameCol, 15, u"a,'b"},         {DlgNameCol, 1, Long},
        {DlgNameCol, 11, Long + u"("}, {DlgNameCol, 1, u"a\x01\tb\r\nc"}, {DlgCodeCol, 1, u"abc"},
        {DlgCodeCol, 15, u"1,,x"},     {DlgNameCol, 1, u"' OR ='"},       {DlgNameCol, 1, u"a AND"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Value.substr(0, 20)));
        Filter(C.Col)->SetExpressionStr(u"=1");
        Open(C.Col);
        Choose(C.Row, C.Value);
        const String Typed = Dialog->DBComboBoxKx1()->Text();
        bool Failed = false;
        try {
            Dialog->SetFilterFromDialog();
        } catch (const Exception& E) {
            Failed = true;
            EXPECT_FALSE(E.Message().empty());
        }
        if (Failed) {
            EXPECT_EQ(Filter(C.Col)->ExpressionStr(), u"=1");
            EXPECT_EQ(VarToStr(Filter(C.Col)->Expression().Operand1), u"1");
            continue;
        }
        // What parsed must hold the operator's value, not a piece of it.
        const TSTFilterExpressionKx& E = Filter(C.Col)->Expression();
        if (C.Row == 1) {
            EXPECT_EQ(E.Operator1, foEqual);
            EXPECT_EQ(E.Relation, foNon);
            Open(C.Col);
            EXPECT_EQ(Dialog->DBComboBoxKx1()->Text(), Typed);
        }
    }
}

class SimpleFilterDialogRunFixture : public SimpleFilterDialogFixture {
protected:
    // Runs the process-wide dialog; Steps run one per idle moment of its modal loop.
    bool Run(int Col, std::vector<std::function<void(TDBGridKxSimpleFilterDialog*)>> Steps) {
        auto Pending = std::make_shared<std::vector<std::function<void(TDBGridKxSimpleFilterDialog*)>>>(Steps);
        HeadlessBackend().OnWait = [Pending] {
            TDBGridKxSimpleFilterDialog* D = GridSimpleFilterDialogKx();
            if (Pending->empty() || D == nullptr) {
                return;
            }
            auto Step = Pending->front();
            Pending->erase(Pending->begin());
            Step(D);
            PostMessage(D->Handle(), WM_NULL, 0, 0);
        };
        const bool Result = ExecuteGridSimpleFilterDialog(Column(Col));
        HeadlessBackend().OnWait = nullptr;
        return Result;
    }
};

TEST_F(SimpleFilterDialogRunFixture, AParseErrorKeepsTheDialogOpenWithTheInput) {
    ASSERT_EQ(ExecuteGridSimpleFilterDialog, &ExecuteGridSimpleFilterDialogKx);
    Filter(DlgCodeCol)->SetExpressionStr(u">1");
    bool StillOpen = false;
    String KeptText;
    const bool Accepted = Run(DlgCodeCol, {
                                              [](TDBGridKxSimpleFilterDialog* D) {
                                                  TDBGridKxSimpleFilterDialog::SelectOperatorRow(D->ComboBox1(), 3);
                                                  D->DBComboBoxKx1()->SetText(u"abc");
                                                  D->bOk()->Click();
                                              },
                                              [&](TDBGridKxSimpleFilterDialog* D) {
                                                  StillOpen = D->Visible();
                                                  KeptText = D->DBComboBoxKx1()->Text();
                                                  D->bCancel()->Click();
                                              },
                                          });
    EXPECT_FALSE(Accepted);
    EXPECT_TRUE(StillOpen);
    EXPECT_EQ(KeptText, u"abc");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Filter(DlgCodeCol)->ExpressionStr(), u">1");

    // The same dialog again, this time accepted.
    TDBGridKxSimpleFilterDialog* First = GridSimpleFilterDialogKx();
    EXPECT_TRUE(Run(DlgCodeCol, {[](TDBGridKxSimpleFilterDialog* D) {
                        EXPECT_EQ(TDBGridKxSimpleFilterDialog::SelectedOperatorRow(D->ComboBox1()), 3);
                        EXPECT_EQ(D->DBComboBoxKx1()->Text(), u"1");
                        TDBGridKxSimpleFilterDialog::SelectOperatorRow(D->ComboBox2(), 5);
                        D->DBComboBoxKx2()->SetText(u"20");
                        D->bOk()->Click();
                    }}));
    EXPECT_EQ(GridSimpleFilterDialogKx(), First);
    EXPECT_EQ(Filter(DlgCodeCol)->ExpressionStr(), u">1 AND <20");
    EXPECT_FALSE(First->Visible());
}

} // namespace
} // namespace kx::test
