// A value typed or chosen in a pick-list or lookup cell, held in the cell's editor, over what the
// user and the program do to the view while its record is edited: sorts, the find box, column
// changes and grouping.
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DbUtilsKx.h"
#include "gridbase/MRUListKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdEdit.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"
#include "tests/dbgrid/DBGridKxSearchPanelStub.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace kx::test {
namespace {

void StrokeKey(Word Key, TShiftState Shift = {}) {
    HeadlessBackend().KeyStroke(Key, Shift.Contains(ssShift), Shift.Contains(ssCtrl), Shift.Contains(ssAlt));
    Application()->ProcessMessages();
}

// Twenty rows with Txt, a text column with the pick list a, b, zz, and K, a lookup column naming
// K0..K5 by their keys 0..5; record 6 holds Txt `c` and K 2. Sorting by title clicks is on and the
// search panel shows its find box, which does not filter.
class ListCellFixture : public DBGridMouseFixture {
public:
    static constexpr int IdCol = 0, NameCol = 1, CodeCol = 2, TxtCol = 3, KCol = 4;

    void AddFields() override {
        AddString(Table, u"Txt", 10, true);
        AddInteger(Table, u"K");
    }
    void SetUp() override {
        Keys = MakeTable(u"Keys");
        AddInteger(Keys, u"KeyId");
        AddString(Keys, u"Name", 10, true);
        Keys->Open();
        for (int I = 0; I <= 5; ++I) {
            Keys->Append();
            Keys->FieldByName(u"KeyId")->SetAsInteger(I);
            Keys->FieldByName(u"Name")->SetAsString(u"K" + IntToStr(I));
            Keys->Post();
        }
        DBGridMouseFixture::SetUp();
        InitDbUtilsKxUnit();
        for (Table->First(); !Table->Eof(); Table->Next()) {
            const int Id = CurrentId();
            Table->Edit();
            Table->FieldByName(u"Txt")->SetAsString(String(1, static_cast<Char>(u'a' + (Id * 7) % 20)));
            Table->FieldByName(u"K")->SetAsInteger((Id + 2) % 6);
            Table->Post();
        }
        Table->First();
        for (const char16_t* Item : {u"a", u"b", u"zz"}) {
            Column(TxtCol)->PickList()->Add(Item);
        }
        for (const char16_t* Text : {u"Nz1", u"Nz2"}) {
            Column(NameCol)->MRUList()->Add(Text);
        }
        Column(NameCol)->MRUList()->SetActive(true);
        TDBLookupDataKx* Lookup = Column(KCol)->LookupParams();
        Lookup->SetKeyFieldNames(u"K");
        Lookup->SetLookupDataSet(Keys);
        Lookup->SetLookupKeyFieldNames(u"KeyId");
        Lookup->SetLookupDisplayFieldName(u"Name");
        Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghAutoSortMarking});
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Column(I)->Title()->SetTitleButton(true);
        }
        TDBGridSearchPanelKx* Panel = Grid->SearchPanel();
        Panel->SetEnabled(true);
        Panel->SetPersistentShowing(true);
        Panel->SetFilterOnTyping(false);
        Application()->OnException = [this](TObject*, const Exception& E) { Messages.push_back(Utf8(E.Message())); };
        Grid->SetFocus();
        Settle();
    }
    void TearDown() override {
        Application()->OnException = nullptr;
        DBGridMouseFixture::TearDown();
        Keys->Free();
    }
    // Record Id current, its column Col selected, the editor not yet shown.
    void Goto(int Id, int Col) {
        Table->Locate(u"Id", Id, {});
        Application()->ProcessMessages();
        Grid->SetSelectedIndex(Col);
        Settle();
    }
    TDBAxisGridInplaceEdit* Editor() { return dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor()); }
    // F2, then Typed over the whole text.
    void TypeOver(const String& Typed) {
        StrokeKey(VK_F2);
        Grid->InplaceEditor()->SelectAll();
        for (const Char C : Typed) {
            InputChar(C);
        }
        Application()->ProcessMessages();
    }
    // F2, then Text pasted over the whole text.
    void PasteOver(const String& Text) {
        StrokeKey(VK_F2);
        Clipboard()->SetAsText(Text);
        Grid->InplaceEditor()->SelectAll();
        StrokeKey(u'V', TShiftState{ssCtrl});
    }
    // F2, the drop-down opened by Alt+Down, Down until the editor shows Item, Enter.
    void Choose(const String& Item) {
        StrokeKey(VK_F2);
        StrokeKey(VK_DOWN, TShiftState{ssAlt});
        for (int I = 0; I < 8 && Grid->InplaceEditor()->Text() != Item; ++I) {
            StrokeKey(VK_DOWN);
        }
        StrokeKey(VK_RETURN);
    }
    // Each record's Name, Txt and K by Id.
    std::map<int, std::array<String, 3>> Values() {
        std::map<int, std::array<String, 3>> Result;
        const TBookmark Mark = Table->GetBookmark();
        Table->DisableControls();
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result[CurrentId()] = {Table->FieldByName(u"Name")->AsString(), Table->FieldByName(u"Txt")->AsString(),
                                   Table->FieldByName(u"K")->AsString()};
        }
        Table->GotoBookmark(Mark);
        Table->EnableControls();
        return Result;
    }
    // Drags the title of data column DataCol into the group panel.
    void DropTitleIntoGroupPanel(int DataCol) {
        Grid->DataGrouping()->SetGroupPanelVisible(true);
        Settle();
        const TPoint From = TitleAt(DataCol);
        const TPoint To{Grid->ClientWidth() - 10, Grid->DataGrouping()->Top() + 4};
        Press(From);
        Move(TPoint{From.X + 6, From.Y});
        Move(TPoint{To.X, To.Y + 1});
        Move(To);
        Release(To);
    }
    void PressFindBoxAndFind() {
        auto* Stub = static_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl());
        ASSERT_TRUE(Stub != nullptr && Stub->Showing());
        TEdit* Find = Stub->FindEdit();
        Click(Grid->ScreenToClient(Find->ClientToScreen(TPoint{Find->ClientWidth() / 2, Find->ClientHeight() / 2})));
        for (const Char C : String(u"N1")) {
            InputChar(C);
        }
    }

    TMemTableKx* Keys = nullptr;
    std::vector<std::string> Messages;
};

struct ListRoute {
    const char* Name;
    std::function<void(ListCellFixture&)> Do;
};

void PrintTo(const ListRoute& Route, std::ostream* Os) {
    *Os << Route.Name;
}

const ListRoute ListRoutes[] = {
    {"SortByATitleClick", [](ListCellFixture& F) { F.ClickTitle(ListCellFixture::NameCol); }},
    {"FindBoxPressed", [](ListCellFixture& F) { F.PressFindBoxAndFind(); }},
    {"ColumnHiddenAndShown",
     [](ListCellFixture& F) {
         F.Column(ListCellFixture::CodeCol)->SetVisible(false);
         F.Column(ListCellFixture::CodeCol)->SetVisible(true);
     }},
    {"ColumnWidthSet",
     [](ListCellFixture& F) {
         F.Column(ListCellFixture::NameCol)->SetWidth(F.Column(ListCellFixture::NameCol)->Width() + 7);
     }},
    {"TitleCaptionSet", [](ListCellFixture& F) { F.Column(ListCellFixture::NameCol)->Title()->SetCaption(u"Nm"); }},
    {"ColumnMoved",
     [](ListCellFixture& F) { F.Column(ListCellFixture::IdCol)->SetIndex(F.Grid->Columns()->Count() - 1); }},
    {"TitleDragged",
     [](ListCellFixture& F) {
         F.Press(F.TitleAt(ListCellFixture::IdCol));
         F.Move(F.TitleAt(ListCellFixture::NameCol));
         F.Move(F.TitleAt(ListCellFixture::CodeCol));
         F.Release(F.TitleAt(ListCellFixture::CodeCol));
         EXPECT_EQ(F.Column(ListCellFixture::CodeCol)->FieldName(), u"Id") << "the drag moves Id's column";
     }},
    {"GroupingSwitchedOn",
     [](ListCellFixture& F) {
         F.Grid->DataGrouping()->GroupLevels()->Add()->SetColumn(F.Column(ListCellFixture::CodeCol));
         F.Grid->DataGrouping()->SetActive(true);
     }},
    {"TitleDroppedIntoTheGroupPanel", [](ListCellFixture& F) { F.DropTitleIntoGroupPanel(ListCellFixture::CodeCol); }},
};

// Fault: a lookup cell (and a pick-list cell limited to its list) dropped a typed character or a
// paste that no entry starts with and said nothing: `K9` typed over `K1` showed `K0`, the first entry
// `K` finds, and took no 9; with the caret after `K1` every character went nowhere. Each such key
// now beeps once and leaves the text and the key as they were before it.
TEST_F(ListCellFixture, AKeyNoListEntryTakesBeepsAndChangesNothing) {
    struct TCase {
        const char* What;
        bool Lookup;
        bool CaretAtEnd; // else the whole text is selected first
        const char16_t* Typed;
        const char16_t* Pasted;
        std::vector<int> Beeps; // after each typed character, then after the paste
        const char16_t* Shown;
        const char16_t* Stored;
    };
    const TCase Cases[] = {
        {"K9 typed over K1", true, false, u"K9", u"", {0, 1}, u"K0", u"0"},
        {"characters typed after K1", true, true, u"7x", u"", {1, 2}, u"K1", u"1"},
        {"K3 typed after K1", true, true, u"K3", u"", {1, 2}, u"K1", u"1"},
        {"K9 pasted over K1", true, false, u"", u"K9", {1}, u"K1", u"1"},
        {"q typed over p, limited pick list", false, false, u"q", u"", {1}, u"p", u"p"},
        {"zq typed over p, limited pick list", false, false, u"zq", u"", {0, 1}, u"zz", u"zz"},
        {"q pasted over p, limited pick list", false, false, u"", u"q", {1}, u"p", u"p"},
    };
    Column(TxtCol)->SetLimitTextToListValues(true);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->CheckBrowseMode();
        Goto(5, Case.Lookup ? KCol : TxtCol);
        StrokeKey(VK_F2);
        ASSERT_TRUE(EditorShown());
        TInplaceEdit* E = Grid->InplaceEditor();
        ASSERT_EQ(E->Text(), Case.Lookup ? u"K1" : u"p");
        if (Case.CaretAtEnd) {
            E->SetSelStart(static_cast<int>(E->Text().size()));
            E->SetSelLength(0);
        } else {
            E->SelectAll();
        }
        const int Before = HeadlessBackend().BeepCount();
        std::vector<int> Beeps;
        for (const Char C : String(Case.Typed)) {
            InputChar(C);
            Application()->ProcessMessages();
            Beeps.push_back(HeadlessBackend().BeepCount() - Before);
        }
        if (*Case.Pasted != 0) {
            Clipboard()->SetAsText(Case.Pasted);
            StrokeKey(u'V', TShiftState{ssCtrl});
            Beeps.push_back(HeadlessBackend().BeepCount() - Before);
        }
        EXPECT_EQ(Beeps, Case.Beeps);
        EXPECT_EQ(Utf8(E->Text()), Utf8(Case.Shown));
        Table->CheckBrowseMode();
        ASSERT_TRUE(Table->Locate(u"Id", 5, {}));
        EXPECT_EQ(Utf8(Table->FieldByName(Case.Lookup ? u"K" : u"Txt")->AsString()), Utf8(Case.Stored));
        Table->Edit();
        Table->FieldByName(u"K")->SetAsInteger(1);
        Table->FieldByName(u"Txt")->SetAsString(u"p");
        Table->Post();
    }
    EXPECT_EQ(Messages, std::vector<std::string>{});
}

// How the value gets into the cell's editor.
struct ListEntry {
    const char* Name;
    int Col;               // the data column: Name, Txt or K
    const char16_t* Given; // the editor's text afterwards
    const char16_t* Stored;
    std::function<void(ListCellFixture&)> Enter;
};

void PrintTo(const ListEntry& Entry, std::ostream* Os) {
    *Os << Entry.Name;
}

constexpr int NameCol = ListCellFixture::NameCol, TxtCol = ListCellFixture::TxtCol, KCol = ListCellFixture::KCol;

const ListEntry ListEntries[] = {
    {"PickListTyped", TxtCol, u"zz", u"zz", [](ListCellFixture& F) { F.TypeOver(u"zz"); }},
    {"PickListChosen", TxtCol, u"zz", u"zz", [](ListCellFixture& F) { F.Choose(u"zz"); }},
    {"PickListPasted", TxtCol, u"zz", u"zz", [](ListCellFixture& F) { F.PasteOver(u"zz"); }},
    {"LookupTyped", KCol, u"K3", u"3", [](ListCellFixture& F) { F.TypeOver(u"K3"); }},
    {"LookupPasted", KCol, u"K3", u"3", [](ListCellFixture& F) { F.PasteOver(u"K3"); }},
    {"RecentTextChosen", NameCol, u"Nz2", u"Nz2",
     [](ListCellFixture& F) {
         F.TypeOver(u"Nz");
         StrokeKey(VK_DOWN);
         StrokeKey(VK_DOWN);
         StrokeKey(VK_RETURN);
     }},
};

// The slot of Values() that holds the entry's field.
size_t SlotOf(const ListEntry& Entry) {
    return Entry.Col == NameCol ? 0 : Entry.Col == TxtCol ? 1 : 2;
}

class ListCellRouteTest : public ListCellFixture,
                          public ::testing::WithParamInterface<std::tuple<ListRoute, ListEntry>> {};

// Fault: the list editor completes a typed text (and takes a chosen entry or a paste) by setting
// its text, which leaves the editor unmodified, so the grid took it for no typed text: a sort, a
// press on the find box or a program's change of the columns loaded the editor again with the
// stored value, and the next move posted that. A pick-list or lookup cell now keeps the value, as a
// text cell keeps one chosen from its recently used texts.
TEST_P(ListCellRouteTest, AHeldListCellValueOutlivesTheRoute) {
    const auto& [Route, Entry] = GetParam();
    const String Given = Entry.Given;
    Goto(6, Entry.Col);
    TField* Field = Grid->SelectedField();
    std::map<int, std::array<String, 3>> Expected = Values();
    ASSERT_EQ(Expected[6], (std::array<String, 3>{u"N6", u"c", u"2"}));
    Entry.Enter(*this);
    ASSERT_EQ(Grid->InplaceEditor()->Text(), Given);
    ASSERT_EQ(CurrentId(), 6);
    Expected[6][SlotOf(Entry)] = Entry.Stored;

    Route.Do(*this);
    Settle();

    EXPECT_EQ(Messages, std::vector<std::string>{});
    if (CurrentId() == 6 && EditorShown() && Grid->SelectedField() == Field) {
        EXPECT_EQ(Utf8(Grid->InplaceEditor()->Text()), Utf8(Given)) << "the editor shows the value";
    }
    Table->CheckBrowseMode();
    EXPECT_EQ(Values(), Expected);
}

// Escape takes back what was typed into a list cell: a relayout afterwards brings none of it back.
TEST_P(ListCellRouteTest, EscapeDropsTheHeldListCellValueForGood) {
    const ListEntry& Entry = std::get<1>(GetParam());
    Goto(6, Entry.Col);
    const std::map<int, std::array<String, 3>> Expected = Values();
    Entry.Enter(*this);
    ASSERT_EQ(Grid->InplaceEditor()->Text(), String(Entry.Given));
    StrokeKey(VK_ESCAPE);
    std::get<0>(GetParam()).Do(*this);
    Settle();
    if (CurrentId() == 6 && EditorShown()) {
        EXPECT_NE(Utf8(Grid->InplaceEditor()->Text()), Utf8(Entry.Given));
    }
    Table->CheckBrowseMode();
    EXPECT_EQ(Values(), Expected);
    EXPECT_EQ(Messages, std::vector<std::string>{});
}

std::string ListCaseName(const ::testing::TestParamInfo<ListCellRouteTest::ParamType>& Info) {
    return std::string(std::get<0>(Info.param).Name) + "_" + std::get<1>(Info.param).Name;
}

INSTANTIATE_TEST_SUITE_P(Routes, ListCellRouteTest,
                         ::testing::Combine(::testing::ValuesIn(ListRoutes), ::testing::ValuesIn(ListEntries)),
                         ListCaseName);

} // namespace
} // namespace kx::test
