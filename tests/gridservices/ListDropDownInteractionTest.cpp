// A text two entries of a list cell show, typed into the cell's editor and then taken in its opened
// drop-down (the key pick list's or the lookup's pop-up data grid, filtered by the typed text or
// not): the key stored is the record's own among the two, the one a row click picks, or none, with
// a beep.
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridservices/PopupDataGridKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Unicode.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {
namespace {

void StrokeKey(Word Key, TShiftState Shift = {}) {
    HeadlessBackend().KeyStroke(Key, Shift.Contains(ssShift), Shift.Contains(ssCtrl), Shift.Contains(ssAlt));
    Application()->ProcessMessages();
}

// The list cells: KP, a key pick list of the keys 1..4 shown one, two, three, two; K, a lookup of the
// keys 0, 1, 3, 7 shown K0, K1, K3, K1, its drop-down filtered by the typed text or not.
enum class TListCell { KeyPickList, Lookup, FilteredLookup };

class ListDropDownFixture : public DBGridMouseFixture {
public:
    static constexpr int KPCol = 3, KCol = 4;

    void AddFields() override {
        AddInteger(Table, u"KP");
        AddInteger(Table, u"K");
    }
    void SetUp() override {
        InitPopupDataGridKxUnit();
        Keys = MakeTable(u"Keys");
        AddInteger(Keys, u"KeyId");
        AddString(Keys, u"Name", 10, true);
        Keys->Open();
        for (const auto& [Key, Name] : {std::pair{0, u"K0"}, {1, u"K1"}, {3, u"K3"}, {7, u"K1"}}) {
            Keys->Append();
            Keys->FieldByName(u"KeyId")->SetAsInteger(Key);
            Keys->FieldByName(u"Name")->SetAsString(Name);
            Keys->Post();
        }
        KeysSource = New<TDataSource>(nullptr);
        KeysSource->SetDataSet(Keys);
        DBGridMouseFixture::SetUp();
        Form->SetBounds(20, 20, 560, 400);
        Grid->SetBounds(0, 0, 540, 360);
        for (const auto& [Key, Shown] : {std::pair{u"1", u"one"}, {u"2", u"two"}, {u"3", u"three"}, {u"4", u"two"}}) {
            Column(KPCol)->KeyList()->Add(Key);
            Column(KPCol)->PickList()->Add(Shown);
        }
        TDBLookupDataKx* Lookup = Column(KCol)->LookupParams();
        Lookup->SetKeyFieldNames(u"K");
        Lookup->SetLookupDataSet(Keys);
        Lookup->SetLookupKeyFieldNames(u"KeyId");
        Lookup->SetLookupDisplayFieldName(u"Name");
        Grid->SetFocus();
        Settle();
    }
    void TearDown() override {
        DBGridMouseFixture::TearDown();
        KeysSource->Free();
        Keys->Free();
        DonePopupDataGridKxUnit();
    }
    static int ColOf(TListCell Cell) { return Cell == TListCell::KeyPickList ? KPCol : KCol; }
    static const char16_t* FieldOf(TListCell Cell) { return Cell == TListCell::KeyPickList ? u"KP" : u"K"; }
    void SetFiltered(bool Filtered) {
        TColumnDropDownBoxKx* Box = Column(KCol)->DropDownBox();
        Box->SetListSource(Filtered ? KeysSource : nullptr);
        Box->SetListSourceAutoFilter(Filtered);
    }
    void StoreKey(int Id, TListCell Cell, int Key) {
        Table->Cancel();
        ASSERT_TRUE(Table->Locate(u"Id", Id, {}));
        Table->Edit();
        Table->FieldByName(FieldOf(Cell))->SetAsInteger(Key);
        Table->Post();
    }
    int StoredKey(int Id, TListCell Cell) {
        Table->Cancel();
        EXPECT_TRUE(Table->Locate(u"Id", Id, {}));
        return Table->FieldByName(FieldOf(Cell))->AsInteger();
    }
    void Goto(int Id, int Col) {
        Table->Locate(u"Id", Id, {});
        Application()->ProcessMessages();
        Grid->SetSelectedIndex(Col);
        Settle();
    }
    TDBAxisGridInplaceEdit* Editor() { return dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor()); }
    void TypeOverText(const String& Typed) {
        Grid->InplaceEditor()->SelectAll();
        for (const Char C : Typed) {
            InputChar(C);
        }
        Application()->ProcessMessages();
    }
    // A click on the open list's row of Key.
    void ClickListRow(TListCell Cell, int Key) {
        TDBAxisGridInplaceEdit* E = Editor();
        if (Cell == TListCell::KeyPickList) {
            TPopupListboxKx* List = E->PickList();
            const int Index = Column(KPCol)->KeyList()->IndexOf(IntToStr(Key));
            const TPoint At{List->ClientWidth() / 2, Index * List->ItemHeight() + List->ItemHeight() / 2};
            HeadlessBackend().Click(List->ClientToScreen(At));
            Application()->ProcessMessages();
            return;
        }
        auto* List = dynamic_cast<TPopupDataGridKx*>(E->ActiveList());
        ASSERT_NE(List, nullptr);
        const int Row = ListRowOf(Key);
        ASSERT_GE(Row, 0);
        const TRect R = List->CellRect(List->IndicatorOffset(), List->TopDataOffset() + Row);
        HeadlessBackend().Click(List->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
        Application()->ProcessMessages();
    }
    // The row of Key among the rows the lookup's list shows now (its filter kept), -1 when hidden.
    int ListRowOf(int Key) {
        Keys->DisableControls();
        const TBookmark Mark = Keys->GetBookmark();
        int Row = 0;
        int Found = -1;
        for (Keys->First(); !Keys->Eof() && Found < 0; Keys->Next(), ++Row) {
            if (Keys->FieldByName(u"KeyId")->AsInteger() == Key) {
                Found = Row;
            }
        }
        Keys->GotoBookmark(Mark);
        Keys->EnableControls();
        return Found;
    }

    TMemTableKx* Keys = nullptr;
    TDataSource* KeysSource = nullptr;
};

// How the opened list is left.
enum class TListEnd { Enter, Tab, ClickFirst, ClickSecond };

// Fault: a text two entries show (`two` for the key pick list's 2 and 4, `K1` for the lookup's 1
// and 7), typed and then taken in the opened drop-down, stored the first entry's key: the typed
// text put the list on the first entry showing it, and Enter recorded that row as the user's choice.
// Record 7 holding 4, F2, `two`, Alt+Down, Enter, Down stored 2 without a beep. A row the editor put
// the list on is no choice: the text goes to the column as when the list stays closed, which keeps
// the record's own key among the two and refuses the text for any other with a beep; a row clicked
// is the one stored. A refused text leaves no filter on the list's rows.
TEST_F(ListDropDownFixture, ATextTwoEntriesShowTakenInTheOpenedListKeepsTheRecordsKeyOrIsRefused) {
    struct TList {
        const char* What;
        TListCell Cell;
        const char16_t* Shown; // the text two entries show
        int First;             // their keys, in the list's order
        int Second;
        int Other; // the key of another entry
    };
    const TList Lists[] = {
        {"the key pick list", TListCell::KeyPickList, u"two", 2, 4, 3},
        {"the lookup", TListCell::Lookup, u"K1", 1, 7, 3},
        {"the lookup filtering its list", TListCell::FilteredLookup, u"K1", 1, 7, 3},
    };
    const char* EndNames[] = {"Enter", "Tab", "a click on the first", "a click on the second"};
    for (const TList& List : Lists) {
        SetFiltered(List.Cell == TListCell::FilteredLookup);
        const int Col = ColOf(List.Cell);
        for (const int Held : {List.First, List.Second, List.Other}) {
            for (const bool TypedFirst : {true, false}) {
                for (const TListEnd End :
                     {TListEnd::Enter, TListEnd::Tab, TListEnd::ClickFirst, TListEnd::ClickSecond}) {
                    SCOPED_TRACE(std::string(List.What) + " holding " + std::to_string(Held) +
                                 (TypedFirst ? ", typed before opening, " : ", typed after opening, ") +
                                 EndNames[static_cast<int>(End)]);
                    StoreKey(7, List.Cell, Held);
                    Goto(7, Col);
                    const int Beeps = HeadlessBackend().BeepCount();
                    StrokeKey(VK_F2);
                    if (TypedFirst) {
                        TypeOverText(List.Shown);
                        StrokeKey(VK_DOWN, TShiftState{ssAlt});
                    } else {
                        StrokeKey(VK_DOWN, TShiftState{ssAlt});
                        TypeOverText(List.Shown);
                    }
                    ASSERT_TRUE(Editor()->ListVisible());
                    ASSERT_EQ(Utf8(Editor()->Text()), Utf8(List.Shown));
                    // Enter and Tab leave the text to the column: the record's key kept, or refused.
                    int Want = Held;
                    bool Refused = Held == List.Other;
                    switch (End) {
                    case TListEnd::Enter:
                        StrokeKey(VK_RETURN);
                        ASSERT_FALSE(Editor()->ListVisible());
                        EXPECT_EQ(Utf8(Editor()->Text()), Utf8(List.Shown));
                        StrokeKey(VK_DOWN);
                        break;
                    case TListEnd::Tab:
                        StrokeKey(VK_TAB);
                        break;
                    case TListEnd::ClickFirst:
                    case TListEnd::ClickSecond:
                        Want = End == TListEnd::ClickFirst ? List.First : List.Second;
                        Refused = false;
                        ClickListRow(List.Cell, Want);
                        ASSERT_FALSE(Editor()->ListVisible());
                        StrokeKey(VK_DOWN);
                        break;
                    }
                    EXPECT_EQ(HeadlessBackend().BeepCount() > Beeps, Refused);
                    StrokeKey(VK_ESCAPE);
                    EXPECT_EQ(StoredKey(7, List.Cell), Want);
                    EXPECT_EQ(Utf8(Keys->Filter()), "") << "the closed list lifts its filter, refused or not";
                }
            }
        }
    }
}

// The list opened on a text two entries show stands on the record's own entry among them, so that
// what it shows is what Enter keeps; held by neither, it stands on the first.
TEST_F(ListDropDownFixture, TheListOpenedOnATextTwoEntriesShowStandsOnTheRecordsEntry) {
    for (const TListCell Cell : {TListCell::KeyPickList, TListCell::Lookup}) {
        const bool Pick = Cell == TListCell::KeyPickList;
        for (const auto& [Held, Shown] : Pick ? std::vector<std::pair<int, int>>{{2, 2}, {4, 4}, {3, 2}}
                                              : std::vector<std::pair<int, int>>{{1, 1}, {7, 7}, {3, 1}}) {
            SCOPED_TRACE(std::string(Pick ? "key pick list" : "lookup") + " holding " + std::to_string(Held));
            StoreKey(7, Cell, Held);
            Goto(7, ColOf(Cell));
            StrokeKey(VK_F2);
            TypeOverText(Pick ? u"two" : u"K1");
            StrokeKey(VK_DOWN, TShiftState{ssAlt});
            ASSERT_TRUE(Editor()->ListVisible());
            if (Pick) {
                EXPECT_EQ(Editor()->PickList()->ItemIndex(), Column(KPCol)->KeyList()->IndexOf(IntToStr(Shown)));
            } else {
                EXPECT_EQ(Utf8(VarToStr(dynamic_cast<TPopupDataGridKx*>(Editor()->ActiveList())->KeyValue())),
                          std::to_string(Shown));
            }
            StrokeKey(VK_ESCAPE);
            StrokeKey(VK_ESCAPE);
            Table->Cancel();
        }
    }
}

} // namespace
} // namespace kx::test
