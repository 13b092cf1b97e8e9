// A value typed or chosen in a pick-list or lookup cell, held in the cell's editor, over what the
// user and the program do to the view while its record is edited: sorts, the find box, column
// changes and grouping.
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DbUtilsKx.h"
#include "editors/MemoEditFormsKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpecRowKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemoryRecordKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/ScopeExit.h"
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
#include <utility>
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

// What a list cell does with a text outside its list.
enum class TOutsideText { Unlimited, HandlerAddsNothing, HandlerAddsTheEntry };

// Fault: a lookup cell that takes texts outside its list (not limited to it, or with a handler of
// such texts that adds nothing) showed `K9` typed over `K3` without a beep, and leaving the cell (a
// move, a sort, a press on the find box, a program's column move) stored Null for the record's key,
// without a word; a key pick list (sixty, seventy, eighty for the keys 60, 70, 80) did the same with
// `four`, and even with `70`, the record's own key. Leaving now beeps and the record keeps its key,
// the text kept in the editor for correcting; a handler that adds the entry has its key stored.
TEST_F(ListCellFixture, ATypedListTextNamingNoEntryIsRefusedWhenTheCellIsLeft) {
    struct TCase {
        const char* What;
        bool Lookup; // else Code as a key pick list
        TOutsideText Outside;
        const char16_t* Typed;
        const char16_t* Stored; // what record 7's field holds afterwards
    };
    const TCase Cases[] = {
        {"an unlimited lookup", true, TOutsideText::Unlimited, u"K9", u"3"},
        {"a lookup whose handler adds nothing", true, TOutsideText::HandlerAddsNothing, u"K9", u"3"},
        {"a lookup whose handler adds the entry", true, TOutsideText::HandlerAddsTheEntry, u"K9", u"9"},
        {"an unlimited key pick list", false, TOutsideText::Unlimited, u"four", u"70"},
        {"an unlimited key pick list given the record's key", false, TOutsideText::Unlimited, u"70", u"70"},
        {"a key pick list whose handler adds nothing", false, TOutsideText::HandlerAddsNothing, u"x", u"70"},
        {"a key pick list whose handler adds the entry", false, TOutsideText::HandlerAddsTheEntry, u"ninety", u"90"},
        {"an entry's text", false, TOutsideText::Unlimited, u"eighty", u"80"},
    };
    const std::pair<const char*, std::function<void()>> Leaves[] = {
        {"Down", [] { StrokeKey(VK_DOWN); }},
        {"a sort by a title click", [this] { ClickTitle(NameCol); }},
        {"a press on the find box",
         [this] {
             TEdit* Find = static_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl())->FindEdit();
             Click(
                 Grid->ScreenToClient(Find->ClientToScreen(TPoint{Find->ClientWidth() / 2, Find->ClientHeight() / 2})));
         }},
        {"a program's column move", [this] { Column(IdCol)->SetIndex(Grid->Columns()->Count() - 1); }},
    };
    for (const TCase& Case : Cases) {
        for (const auto& [Leave, Do] : Leaves) {
            SCOPED_TRACE(std::string(Case.What) + ", " + Leave);
            Table->Cancel();
            Grid->GetFieldColumns(u"Id")->SetIndex(IdCol);
            Grid->SetFocus();
            Settle();
            while (Keys->Locate(u"KeyId", 9, {})) {
                Keys->Delete();
            }
            ASSERT_TRUE(Table->Locate(u"Id", 7, {}));
            Table->Edit();
            Table->FieldByName(u"K")->SetAsInteger(3);
            Table->FieldByName(u"Code")->SetAsInteger(70);
            Table->Post();
            const int Col = Case.Lookup ? KCol : CodeCol;
            TColumnKx* Bar = Column(Col);
            if (!Case.Lookup) {
                Bar->KeyList()->SetCommaText(u"60,70,80");
                Bar->PickList()->SetCommaText(u"sixty,seventy,eighty");
            }
            Bar->OnNotInList = nullptr;
            Bar->SetLimitTextToListValuesStored(false);
            if (Case.Outside == TOutsideText::Unlimited) {
                Bar->SetLimitTextToListValues(false);
            } else {
                Bar->OnNotInList = [this, &Case, Bar](TObject*, const String& Text, bool& Recheck) {
                    if (Case.Outside == TOutsideText::HandlerAddsNothing) {
                        return;
                    }
                    if (Case.Lookup) {
                        Keys->Append();
                        Keys->FieldByName(u"KeyId")->SetAsInteger(9);
                        Keys->FieldByName(u"Name")->SetAsString(Text);
                        Keys->Post();
                    } else {
                        Bar->KeyList()->Add(u"90");
                        Bar->PickList()->Add(Text);
                    }
                    Recheck = true;
                };
            }
            ASSERT_FALSE(Bar->LimitTextToListValues());
            const String FieldName = Bar->FieldName();
            const String Held = Case.Lookup ? u"3" : u"70";
            Goto(7, Col);
            ASSERT_EQ(Table->FieldByName(FieldName)->AsString(), Held);
            TypeOver(Case.Typed);
            ASSERT_EQ(Utf8(Grid->InplaceEditor()->Text()), Utf8(Case.Typed));
            const int Beeps = HeadlessBackend().BeepCount();
            Do();
            Settle();
            EXPECT_EQ(Messages, std::vector<std::string>{});
            Messages.clear();
            const bool Refused = Case.Stored == Held;
            const bool HeldInEditor = CurrentId() == 7 && Table->State() == dsEdit && EditorShown() &&
                                      Grid->SelectedField() == Table->FieldByName(FieldName) &&
                                      Grid->InplaceEditor()->Text() == Case.Typed;
            if (!Refused) {
                EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps);
                Table->CheckBrowseMode();
                ASSERT_TRUE(Table->Locate(u"Id", 7, {}));
                EXPECT_EQ(Utf8(Table->FieldByName(FieldName)->AsString()), Utf8(Case.Stored));
                continue;
            }
            // Refused when the cell was left, or still held in its editor; either way the record, as
            // stored and as edited, keeps its key.
            EXPECT_TRUE(HeadlessBackend().BeepCount() > Beeps || HeldInEditor);
            const int FieldIndex = Table->MemTableData()->DataStruct()->FieldIndex(FieldName);
            TRecordsListKx* List = Table->MemTableData()->RecordsList();
            for (int I = 0; I < List->Count(); ++I) {
                TMemoryRecordKx* Rec = List->GetRec(I);
                if (Rec->GetDataValue(0, dvvValueKx).AsInteger() == 7) {
                    EXPECT_EQ(Utf8(VarToStr(Rec->GetDataValue(FieldIndex, dvvValueKx))), Utf8(Held));
                }
            }
            ASSERT_EQ(CurrentId(), 7) << "a refused text keeps its record current";
            EXPECT_EQ(Utf8(Table->FieldByName(FieldName)->AsString()), Utf8(Held));
            // Leaving the cell now beeps, and the editor keeps the text for correcting.
            if (HeldInEditor) {
                const int Before = HeadlessBackend().BeepCount();
                StrokeKey(VK_DOWN);
                EXPECT_EQ(HeadlessBackend().BeepCount(), Before + 1);
                EXPECT_EQ(CurrentId(), 7);
            }
            if (EditorShown() && Grid->SelectedField() == Table->FieldByName(FieldName)) {
                EXPECT_EQ(Utf8(Grid->InplaceEditor()->Text()), Utf8(Case.Typed)) << "the editor keeps the text";
            }
            EXPECT_EQ(Utf8(Table->FieldByName(FieldName)->AsString()), Utf8(Held));
            StrokeKey(VK_ESCAPE);
        }
    }
}

// A lookup cell shows its special row's text for a Null key. Left with that text after a refused
// key, the cell keeps the Null key: the special row's text is no entry of the list to be refused.
TEST_F(ListCellFixture, ALookupCellLeftWithItsSpecialRowsTextKeepsTheNullKey) {
    TSpecRowKx* SpecRow = Column(KCol)->DropDownSpecRow();
    SpecRow->SetCellsText(u"(none)");
    SpecRow->SetValue(Null());
    SpecRow->SetShowIfNotInKeyList(true);
    SpecRow->SetVisible(true);
    ASSERT_TRUE(Table->Locate(u"Id", 7, {}));
    Table->Edit();
    Table->FieldByName(u"K")->Clear();
    Table->Post();
    Goto(7, KCol);
    StrokeKey(VK_F2);
    ASSERT_TRUE(EditorShown());
    ASSERT_EQ(Grid->InplaceEditor()->Text(), u"(none)");
    const int Beeps = HeadlessBackend().BeepCount();
    InputChar(u'q');
    Application()->ProcessMessages();
    EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1) << "the list limited to its entries refuses the key";
    StrokeKey(VK_DOWN);
    EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1) << "the cell is left without a word";
    EXPECT_EQ(CurrentId(), 8);
    ASSERT_TRUE(Table->Locate(u"Id", 7, {}));
    EXPECT_TRUE(Table->FieldByName(u"K")->IsNull());
    EXPECT_EQ(Messages, std::vector<std::string>{});
}

// The three list cells of ListKeysFixture: Code as a key pick list, K as a lookup with integer keys,
// S as a lookup with string keys.
enum class TListCell { KeyPickList, IntLookup, StringLookup };

// An entry of a list cell: the key's text and the text the entry shows.
using TListItem = std::pair<const char16_t*, const char16_t*>;

// ListCellFixture with a third list column, S: a lookup over the string keys of SKeys. Each list's
// entries are set by a test (SetEntries); a key pick list takes them on Code.
class ListKeysFixture : public ListCellFixture {
public:
    static constexpr int SCol = 5;

    void AddFields() override {
        ListCellFixture::AddFields();
        AddString(Table, u"S", 10, true);
    }
    void SetUp() override {
        SKeys = MakeTable(u"SKeys");
        AddString(SKeys, u"SKey", 10, true);
        AddString(SKeys, u"SName", 10, true);
        SKeys->Open();
        ListCellFixture::SetUp();
        TDBLookupDataKx* Lookup = Column(SCol)->LookupParams();
        Lookup->SetKeyFieldNames(u"S");
        Lookup->SetLookupDataSet(SKeys);
        Lookup->SetLookupKeyFieldNames(u"SKey");
        Lookup->SetLookupDisplayFieldName(u"SName");
        // Up and Down leave the cell, as in the other list cells, rather than move within its text.
        Column(SCol)->SetWordWrap(false);
        OwnCenter = GlobalAxisGridCenter() == nullptr;
        if (OwnCenter) {
            InitDBAxisGridUnitKx();
        }
        Settle();
    }
    void TearDown() override {
        ListCellFixture::TearDown();
        SKeys->Free();
        if (OwnCenter) {
            DoneDBAxisGridUnitKx();
        }
    }
    static int ColOf(TListCell Cell) {
        return Cell == TListCell::KeyPickList ? CodeCol : Cell == TListCell::IntLookup ? KCol : SCol;
    }
    static const char16_t* FieldOf(TListCell Cell) {
        return Cell == TListCell::KeyPickList ? u"Code" : Cell == TListCell::IntLookup ? u"K" : u"S";
    }
    // The cell's entries, in this order, and nothing else.
    void SetEntries(TListCell Cell, const std::vector<TListItem>& Items) {
        TColumnKx* Bar = Column(ColOf(Cell));
        if (Cell == TListCell::KeyPickList) {
            Bar->KeyList()->Clear();
            Bar->PickList()->Clear();
            for (const auto& [Key, Shown] : Items) {
                Bar->KeyList()->Add(Key);
                Bar->PickList()->Add(Shown);
            }
            return;
        }
        TMemTableKx* List = Cell == TListCell::IntLookup ? Keys : SKeys;
        List->First();
        while (!List->IsEmpty()) {
            List->Delete();
        }
        for (const auto& [Key, Shown] : Items) {
            List->Append();
            List->Fields()[0]->SetAsString(Key);
            List->Fields()[1]->SetAsString(Shown);
            List->Post();
        }
    }
    // Record Id's field of the cell, as stored.
    String StoredKey(int Id, TListCell Cell) {
        Table->CheckBrowseMode();
        const TBookmark Mark = Table->GetBookmark();
        EXPECT_TRUE(Table->Locate(u"Id", Id, {}));
        const String Stored = Table->FieldByName(FieldOf(Cell))->AsString();
        Table->GotoBookmark(Mark);
        return Stored;
    }
    void StoreKey(int Id, TListCell Cell, const String& Key) {
        Table->Cancel();
        ASSERT_TRUE(Table->Locate(u"Id", Id, {}));
        Table->Edit();
        Table->FieldByName(FieldOf(Cell))->SetAsString(Key);
        Table->Post();
    }

    TMemTableKx* SKeys = nullptr;
    bool OwnCenter = false;
};

// The text dialog of an ellipsis hands back the text a test gives it.
struct TListTextDialog {
    static inline String Result;
    static bool Proc(String& Text, const TRect&, bool) {
        Text = Result;
        return true;
    }
};

// Fault: a recent text chosen in a list cell's editor set the editor's text but not the key the
// cell had found for the text typed before, and leaving the cell stored that key: `K10` chosen
// after typing `K1` stored 1, and a recent text that names no entry (`K1zz`) stored 1 too. The text
// chosen now gives the key of the entry it names, or is refused with a beep, the record keeping 1.
TEST_F(ListKeysFixture, ARecentTextChosenInAListCellStoresTheKeyOfTheEntryItNames) {
    struct TCase {
        const char* What;
        TListCell Cell;
        const char16_t* Recent;
        const char16_t* Stored; // the key record 7 holds afterwards; its own key when refused
    };
    const TCase Cases[] = {
        {"an integer lookup, an entry's text", TListCell::IntLookup, u"K10", u"10"},
        {"an integer lookup, no entry's text", TListCell::IntLookup, u"K1zz", u"1"},
        {"a string lookup, an entry's text", TListCell::StringLookup, u"S10", u"c10"},
        {"a string lookup, no entry's text", TListCell::StringLookup, u"S1zz", u"c1"},
        {"a key pick list, an entry's text", TListCell::KeyPickList, u"P10", u"10"},
        {"a key pick list, no entry's text", TListCell::KeyPickList, u"P1zz", u"1"},
    };
    SetEntries(TListCell::IntLookup, {{u"0", u"K0"}, {u"1", u"K1"}, {u"2", u"K2"}, {u"10", u"K10"}});
    SetEntries(TListCell::StringLookup, {{u"c0", u"S0"}, {u"c1", u"S1"}, {u"c2", u"S2"}, {u"c10", u"S10"}});
    SetEntries(TListCell::KeyPickList, {{u"0", u"P0"}, {u"1", u"P1"}, {u"2", u"P2"}, {u"10", u"P10"}});
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const String Own = Case.Cell == TListCell::StringLookup ? u"c1" : u"1";
        StoreKey(7, Case.Cell, Own);
        TMRUListKx* Recent = Column(ColOf(Case.Cell))->MRUList();
        Recent->Items()->Clear();
        Recent->Add(Case.Recent);
        Recent->SetActive(true);
        Goto(7, ColOf(Case.Cell));
        const String Typed = String(Case.Recent).substr(0, 2);
        TypeOver(Typed);
        ASSERT_EQ(Grid->InplaceEditor()->Text(), Typed);
        StrokeKey(VK_DOWN);
        StrokeKey(VK_RETURN);
        ASSERT_EQ(Utf8(Grid->InplaceEditor()->Text()), Utf8(Case.Recent));
        const int Beeps = HeadlessBackend().BeepCount();
        StrokeKey(VK_DOWN);
        const bool Refused = Case.Stored == Own;
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
        StrokeKey(VK_ESCAPE);
        Table->Cancel();
        EXPECT_EQ(Utf8(StoredKey(7, Case.Cell)), Utf8(Case.Stored));
        Recent->SetActive(false);
        EXPECT_EQ(Messages, std::vector<std::string>{});
    }
}

// How a list cell is given a text in the table below.
enum class TListGiving { Typed, PastedIntoTheEditor, PastedByTheMenu, HandedBackToTheEditor, HandedBack };

const char* ListGivingName(TListGiving Way) {
    constexpr const char* Names[] = {"typed", "pasted into its editor", "pasted by its menu",
                                     "handed back by its ellipsis's dialog to its editor",
                                     "handed back by its ellipsis's dialog"};
    return Names[static_cast<int>(Way)];
}

// Fault: a text two entries of a list show (`two` for the keys 2 and 4 of a key pick list, `K1` for
// 1 and 7, `S1` for c1 and c7) stored the first entry's key whichever way it came: record 7 holding
// 4 given `two`, copied from a cell that showed it for 4, got 2. Such a text now names neither
// entry: the record's own key among them stays, and any other record refuses it with a beep,
// keeping its key. The key pick list's own drop-down still stores the entry chosen.
TEST_F(ListKeysFixture, ATextTwoEntriesShowStoresTheRecordsOwnKeyOrIsRefused) {
    struct TList {
        TListCell Cell;
        const char16_t* Shown; // the text two entries show
        const char16_t* First; // their keys
        const char16_t* Second;
        const char16_t* Other; // a key of another entry
    };
    const TList Lists[] = {
        {TListCell::KeyPickList, u"two", u"2", u"4", u"3"},
        {TListCell::IntLookup, u"K1", u"1", u"7", u"3"},
        {TListCell::StringLookup, u"S1", u"c1", u"c7", u"c3"},
    };
    SetEntries(TListCell::KeyPickList, {{u"1", u"one"}, {u"2", u"two"}, {u"3", u"three"}, {u"4", u"two"}});
    SetEntries(TListCell::IntLookup, {{u"0", u"K0"}, {u"1", u"K1"}, {u"3", u"K3"}, {u"7", u"K1"}});
    SetEntries(TListCell::StringLookup, {{u"c0", u"S0"}, {u"c1", u"S1"}, {u"c3", u"S3"}, {u"c7", u"S1"}});
    const TEditTextProcKx OldDialog = std::exchange(DefaultEditTextProcKx, &TListTextDialog::Proc);
    const TScopeExit RestoreDialog([OldDialog] { DefaultEditTextProcKx = OldDialog; });
    for (const TList& List : Lists) {
        const int Col = ColOf(List.Cell);
        Column(Col)->EditButton()->SetStyle(ebsEllipsisKx);
        for (const String Held : {List.First, List.Second, List.Other}) {
            for (const TListGiving Way :
                 {TListGiving::Typed, TListGiving::PastedIntoTheEditor, TListGiving::PastedByTheMenu,
                  TListGiving::HandedBackToTheEditor, TListGiving::HandedBack}) {
                SCOPED_TRACE(Utf8(String(FieldOf(List.Cell)) + u" holding " + Held) + ", " + ListGivingName(Way));
                StoreKey(7, List.Cell, Held);
                Goto(7, Col);
                const int Beeps = HeadlessBackend().BeepCount();
                TColumnKx* Bar = Column(Col);
                bool Handled = false;
                switch (Way) {
                case TListGiving::Typed:
                    TypeOver(List.Shown);
                    break;
                case TListGiving::PastedIntoTheEditor:
                    PasteOver(List.Shown);
                    break;
                case TListGiving::PastedByTheMenu:
                    Clipboard()->SetAsText(List.Shown);
                    Bar->PasteValueFromClipboard();
                    break;
                case TListGiving::HandedBackToTheEditor:
                case TListGiving::HandedBack: {
                    TWinControl* Editor = nullptr;
                    if (Way == TListGiving::HandedBackToTheEditor) {
                        StrokeKey(VK_F2);
                        Editor = Grid->InplaceEditor();
                    }
                    TListTextDialog::Result = List.Shown;
                    try {
                        GlobalAxisGridCenter()->EditButtonDefaultActionText(Grid, Bar, Editor, nullptr,
                                                                            Bar->EditButton(), nullptr,
                                                                            TRect{0, 0, 50, 20}, false, Handled);
                    } catch (const EAbort&) {
                    }
                    break;
                }
                }
                StrokeKey(VK_DOWN);
                const bool Kept = Held == List.First || Held == List.Second;
                EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Kept ? 0 : 1);
                StrokeKey(VK_ESCAPE);
                Table->Cancel();
                EXPECT_EQ(Utf8(StoredKey(7, List.Cell)), Utf8(Held));
                EXPECT_EQ(Messages, std::vector<std::string>{});
                Messages.clear();
            }
        }
    }
    // Each of the two entries the key pick list's drop-down shows as `two` is stored when chosen,
    // the record holding the other.
    for (const auto& [Held, Chosen] : {std::pair{u"2", u"4"}, std::pair{u"4", u"2"}}) {
        SCOPED_TRACE(Utf8(String(u"Code holding ") + Held + u", the entry of " + Chosen + u" chosen"));
        StoreKey(7, TListCell::KeyPickList, Held);
        Goto(7, CodeCol);
        StrokeKey(VK_F2);
        StrokeKey(VK_DOWN, TShiftState{ssAlt});
        ASSERT_NE(Editor()->PickList(), nullptr);
        ASSERT_TRUE(Editor()->PickList()->Visible());
        Editor()->PickList()->SetItemIndex(Column(CodeCol)->KeyList()->IndexOf(Chosen));
        StrokeKey(VK_RETURN);
        EXPECT_EQ(Grid->InplaceEditor()->Text(), u"two");
        StrokeKey(VK_DOWN);
        EXPECT_EQ(Utf8(StoredKey(7, TListCell::KeyPickList)), Utf8(Chosen));
    }
    EXPECT_EQ(Messages, std::vector<std::string>{});
}

// A text held in a lookup cell that names no entry of its list, and the cell's title dropped into
// the group-by panel: the grouping hid the column, the selection left it and wrote the text, the
// refusal raised out of the end of the layout, and the layout's locks stayed held with the columns
// out of their update, so that the next column added crashed the program. The locks now go, the
// text is refused with a beep and the record keeps its key.
TEST_F(ListCellFixture, ARefusedTextHeldWhileItsTitleIsDroppedIntoTheGroupPanelLeavesNoLayoutHeld) {
    Column(KCol)->SetLimitTextToListValues(false);
    Goto(7, KCol);
    TypeOver(u"K9");
    ASSERT_EQ(Grid->InplaceEditor()->Text(), u"K9");
    const int Beeps = HeadlessBackend().BeepCount();
    DropTitleIntoGroupPanel(KCol);
    Settle();
    ASSERT_EQ(Grid->DataGrouping()->GroupLevels()->Count(), 1);
    ASSERT_EQ(Grid->LayoutLock(), 0);
    EXPECT_GT(HeadlessBackend().BeepCount(), Beeps);
    EXPECT_EQ(Messages, std::vector<std::string>{});
    EXPECT_EQ(Table->FieldByName(u"K")->AsInteger(), 3);
    StrokeKey(VK_ESCAPE);
    Table->Cancel();
    // The program's next column: the columns follow the fields no more, and the new one is theirs.
    static_cast<TColumnKx*>(Grid->Columns()->Add())->SetFieldName(u"Name");
    Settle();
    ASSERT_EQ(Grid->Columns()->Count(), 1);
    EXPECT_EQ(Column(0)->Field(), Table->FieldByName(u"Name"));
    ASSERT_TRUE(Table->Locate(u"Id", 7, {}));
    EXPECT_EQ(Table->FieldByName(u"K")->AsInteger(), 3);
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
