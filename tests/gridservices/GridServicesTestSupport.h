// GridServicesTestSupport.h: a data grid over five people for the import and clipboard tests, with
// helpers that write the table as one line and answer the question boxes by keys; a grid with title
// filters driven by injected mouse and keys, with the scripted steps of its drop-down and condition
// dialog (test code only).
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "editors/DBComboBoxKx.h"
#include "editors/DBEditKx.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "gridservices/DBGridKxFilterDropDown.h"
#include "gridservices/DBGridKxNavigator.h"
#include "gridservices/DBGridKxSimpleFilterDlg.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kx::test {

// The fixture's table as Dump() writes it.
inline const std::string FivePeople = "1 Ann 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50";

// Columns Id, Name, Code over Ann 10, Bob 20, Cid 30, Dan 40, Eve 50 (ids 1 to 5); the grid
// allows every operation and every selection kind; the clipboard unit runs.
class GridServicesFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        InitDBGridKxClipboardActionsUnit();
        for (const char16_t* Name : {u"Id", u"Name", u"Code"}) {
            static_cast<TColumnKx*>(Grid->Columns()->Add())->SetFieldName(Name);
        }
        Table->Open();
        FillPeople();
        Bind();
        Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
        Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
        Grid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
        Grid->SetFocus();
        Application()->ProcessMessages();
        Clipboard()->Clear();
    }
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        Clipboard()->Clear();
        DoneDBGridKxClipboardActionsUnit();
        DBGridFixture::TearDown();
    }

    // The five people again, in browse state on the first, nothing selected.
    void FillPeople() {
        if (Table->State() != dsBrowse) {
            Table->Cancel();
        }
        if (Grid->DataLink()->Active()) {
            Grid->Selection()->Clear();
        }
        while (!Table->IsEmpty()) {
            Table->First();
            Table->Delete();
        }
        const char16_t* Names[] = {u"Ann", u"Bob", u"Cid", u"Dan", u"Eve"};
        for (int I = 0; I < 5; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I + 1);
            Table->FieldByName(u"Name")->SetAsString(Names[I]);
            Table->FieldByName(u"Code")->SetAsInteger(10 * (I + 1));
            Table->Post();
        }
        Table->First();
    }

    // The current record as "Id Name Code"; Null shows as "~".
    static std::string RowDump(TDataSet* DS) {
        std::string Row;
        for (int I = 0; I < DS->FieldCount(); ++I) {
            TField* Field = DS->Fields()[I];
            Row += (I > 0 ? " " : "") + (Field->IsNull() ? std::string("~") : Utf8(Field->AsString()));
        }
        return Row;
    }

    // Every record as RowDump gives it, joined by "|". The walk leaves an edited record, which
    // writes what a cell editor holds typed first.
    static std::string Dump(TDataSet* DS) {
        const TBookmark Saved = DS->GetBookmark();
        std::string Result;
        DS->DisableControls();
        DS->First();
        while (!DS->Eof()) {
            if (!Result.empty()) {
                Result += "|";
            }
            Result += RowDump(DS);
            DS->Next();
        }
        if (DS->BookmarkValid(Saved)) {
            DS->GotoBookmark(Saved);
        }
        DS->EnableControls();
        return Result;
    }
    std::string Dump() { return Dump(Table); }
    // The records as stored, as Dump gives them, read without moving the cursor: an open cell
    // editor keeps what it holds.
    std::string StoredDump() {
        std::string Result;
        for (int Row = 0; Row < Table->RecordCount(); ++Row) {
            Table->InstantReadEnter(Row);
            Result += (Row > 0 ? "|" : "") + RowDump(Table);
            Table->InstantReadLeave();
        }
        return Result;
    }

    void Go(int Id) { ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), TLocateOptions{})); }
    TBookmark BM(int Id) {
        const TBookmark Saved = Table->GetBookmark();
        Go(Id);
        const TBookmark Result = Table->GetBookmark();
        Table->GotoBookmark(Saved);
        return Result;
    }
    TColumnKx* Col(int Index) { return Grid->Columns()->GetColumn(Index); }
    int CurrentId() { return Table->FieldByName(u"Id")->AsInteger(); }

    // Answers every message box by the next key and keeps its text; a box beyond the keys fails
    // the test and is closed by Escape.
    void AnswerBoxes(const std::vector<Word>& Keys) {
        BoxKeys = Keys;
        BoxTexts.clear();
        HeadlessBackend().OnWait = [this] {
            TCustomForm* Form = Screen()->ActiveForm();
            auto* Label = Form != nullptr ? dynamic_cast<TLabel*>(Form->FindComponent(u"Message")) : nullptr;
            if (Label == nullptr) {
                return;
            }
            BoxTexts.push_back(Label->Caption());
            const std::size_t Index = BoxTexts.size() - 1;
            EXPECT_LT(Index, BoxKeys.size()) << "an unexpected box: " << Utf8(Label->Caption());
            HeadlessBackend().KeyStroke(Index < BoxKeys.size() ? BoxKeys[Index] : VK_ESCAPE);
        };
    }

    TVirtualClockScope Clock;
    std::vector<Word> BoxKeys;
    std::vector<String> BoxTexts;
};

constexpr int UiNameCol = 1;
constexpr int UiCodeCol = 2;

// The twenty-row grid with its filters in the titles; the columns' filters become the table's
// filter text as an application makes them.
class FilterFormsInteractionFixture : public DBGridMouseFixture {
public:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        InitDbUtilsKxUnit();
        InitDBGridKxFilterFormsUnit();
        Grid->STFilter()->SetVisible(true);
        Grid->STFilter()->SetLocation(stflInTitleFilterKx);
        // As an application does: the columns' filters become the table's filter text.
        Grid->OnApplyFilter = TNotifyEvent([this](TObject*) {
            String Text;
            BuildGridFilterText(Grid, &STFilterExpressionToFilterText, nullptr, false, true, false, false, Text);
            Table->SetFilter(Text);
            Table->SetFiltered(!Trim(Text).empty());
        });
        // An error shows no modal box the scripted steps would wait behind.
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        SetErrorBoxHook(nullptr);
        HeadlessBackend().OnWait = nullptr;
        DoneDBGridKxFilterFormsUnit();
        DBGridMouseFixture::TearDown();
    }
    // A press and release at a screen point, then the double-click time passes.
    void ClickScreen(const TPoint& P) {
        HeadlessBackend().MouseMove(P);
        HeadlessBackend().MouseDown(P);
        HeadlessBackend().MouseUp(P);
        Application()->ProcessMessages();
        Settle();
    }
    static TPoint Middle(TControl* Control) {
        return Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2});
    }
    void ClickTitleFilterButton(int DataCol) {
        TRect Button;
        Grid->PointInTitleFilterButton(TPoint{}, Grid->CalcCellRect(DataCol + Grid->IndicatorOffset(), 0), Button);
        ClickScreen(Screen(TPoint{(Button.Left + Button.Right) / 2, (Button.Top + Button.Bottom) / 2}));
    }
    TPoint ListRow(TCustomListboxKx* List, const String& Text) {
        const int Row = List->Items()->IndexOf(Text);
        EXPECT_GE(Row, 0) << Utf16ToUtf8(Text);
        const TRect R = List->CalcCellRect(0, std::max(Row, 0));
        return List->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    }
    // The names of the records the table shows now.
    std::vector<String> ShownNames() {
        std::vector<String> Names;
        Table->First();
        while (!Table->Eof()) {
            Names.push_back(Table->FieldByName(u"Name")->AsString());
            Table->Next();
        }
        std::sort(Names.begin(), Names.end());
        return Names;
    }
    std::vector<String> Errors;

    static void Keys(std::initializer_list<Word> Strokes) {
        for (Word Key : Strokes) {
            HeadlessBackend().KeyStroke(Key);
        }
    }
    // Opens the title drop-down of DataCol and types Search in its box.
    TDBGridFilterDropDownForm* OpenTitleDropDownAndSearch(int DataCol, const String& Search) {
        ClickTitleFilterButton(DataCol);
        TDBGridFilterDropDownForm* Form = TDBGridFilterDropDownForm::GetGlobalRef();
        EXPECT_TRUE(Form->Visible());
        ClickScreen(Middle(Form->SearchEdit()));
        HeadlessBackend().TypeText(Search);
        Application()->ProcessMessages();
        return Form;
    }
    // Ticks the rows A and B of the open drop-down by clicks and presses OK.
    void TickTwoAndOk(TDBGridFilterDropDownForm* Form, const String& A, const String& B) {
        ClickScreen(ListRow(Form->FilterList(), A));
        ClickScreen(ListRow(Form->FilterList(), B));
        ClickScreen(Middle(Form->bOk()));
        Application()->ProcessMessages();
        EXPECT_FALSE(Form->Visible());
    }

    // From the open drop-down, "(Условие...)" and the dialog's modal loop driven by keys and the
    // mouse: "больше или равно" From AND "меньше" To, then OK.
    void BuildRangeThroughConditionDialog(const String& From, const String& To) {
        TDBGridFilterDropDownForm* Form = TDBGridFilterDropDownForm::GetGlobalRef();
        ASSERT_TRUE(Form->Visible());
        int Step = 0;
        bool SawDialog = false;
        HeadlessBackend().OnWait = [&] {
            TDBGridKxSimpleFilterDialog* D = GridSimpleFilterDialogKx();
            if (D == nullptr || !D->Visible()) {
                return;
            }
            SawDialog = true;
            switch (Step++) {
            case 0:
                // Home takes the empty row; four rows down is "больше или равно".
                Keys({VK_HOME, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_TAB});
                HeadlessBackend().TypeText(From);
                break;
            case 1:
                // A click drops the list down; F4 puts it away and leaves the keys to the closed box.
                ClickScreen(Middle(D->ComboBox2()));
                if (D->ComboBox2()->DroppedDown()) {
                    Keys({VK_F4});
                }
                Keys({VK_HOME, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN});
                break;
            case 2:
                ClickScreen(Middle(D->DBComboBoxKx2()));
                HeadlessBackend().TypeText(To);
                break;
            case 3:
                ClickScreen(Middle(D->bOk()));
                break;
            default:
                D->bCancel()->Click(); // never reached when the steps work
                break;
            }
            PostMessage(D->Handle(), WM_NULL, 0, 0);
        };
        ClickScreen(Middle(Form->CustomFilterButton()));
        HeadlessBackend().OnWait = nullptr;
        EXPECT_TRUE(SawDialog);
        EXPECT_EQ(Step, 4);
        EXPECT_TRUE(Errors.empty());
    }
};

// The navigator of the grid's horizontal scroll-bar panel; nullptr without the navigator unit.
inline TDBGridKxNavigatorPanel* GridNavigator(TCustomDBGridKx* Grid) {
    auto* Panel = dynamic_cast<TDBGridKxScrollBarPanelControl*>(Grid->HorzScrollBarPanel());
    return Panel != nullptr ? Panel->Navigator() : nullptr;
}

// A click in the middle of a navigator button.
inline void ClickNavigatorButton(TDBGridKxNavigatorPanel* Navigator, TNavigateBtnKx Index) {
    TNavButtonKx* B = Navigator->NavButton(Index);
    HeadlessBackend().Click(B->ClientToScreen(TPoint{B->Width() / 2, B->Height() / 2}));
    Application()->ProcessMessages();
}

inline TBytes AnsiBytes(const std::string& Text) {
    return TBytes(Text.begin(), Text.end());
}

inline TBytes Utf16Bytes(const String& Text) {
    TBytes Result;
    for (Char C : Text) {
        Result.push_back(static_cast<Byte>(C & 0xFF));
        Result.push_back(static_cast<Byte>(C >> 8));
    }
    return Result;
}

} // namespace kx::test
