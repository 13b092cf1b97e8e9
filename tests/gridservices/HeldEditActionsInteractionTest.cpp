// A value typed into a cell of every kind the data grid makes and held in its editor, against
// every action the grid and its add-ons offer: the keys, the grid's menus, the find dialog, the
// navigator's buttons, the search panel, the filter row, the group-by panel, title clicks and the
// program's changes to the columns. The check keeps its own record of what was typed where. The key
// pick list and lookup cells are also given texts inside and outside their lists, typed, pasted into
// their editor or pasted over the grid, limited to their lists or not, with a handler of texts not in
// the list that adds the entry, one that adds nothing, or none: a record's key then becomes the key
// of the entry the text names, or stays what it was. Their lists may show one text for two entries
// (a text that then names the record's key among them, or none), and hold recent texts, one of
// which is chosen as an entry's text is typed, that are entries' texts or not.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxMenus.h"
#include "editors/PasteTextKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/PopupMenusKx.h"
#include "gridservices/DBGridKxFindDlg.h"
#include "gridservices/PopupDataGridKx.h"
#include "gridservices/SearchPanelControlKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemoryRecordKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Menus.h"
#include "tests/gridservices/GridServicesTestSupport.h"
#include "tests/support/PropertySeeds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kx::test {
namespace {

constexpr int Records = 8;

// Fields of Id 1..8 with one column per column kind the grid makes, and per field kind of its
// common column.
class HeldEditPropertyFixture : public DBGridMouseFixture {
public:
    using DBGridFixture::Form;
    void AddFields() override {
        AddString(Table, u"Pick", 10, true);
        AddInteger(Table, u"K");
        AddInteger(Table, u"KP");
        AddBoolean(Table, u"Chk");
        AddString(Table, u"DL", 10, true);
        TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
        auto* Dat = Struct->CreateField<TMTDateTimeDataFieldKx>();
        Dat->SetFieldName(u"Dat");
        Dat->SetDateTimeDataType(TDateTimeDataFieldTypesKx::fdtDateKx);
        auto* Memo = Struct->CreateField<TMTBlobDataFieldKx>();
        Memo->SetFieldName(u"Memo");
        Memo->SetBlobType(ftMemo);
    }
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        InitSearchPanelsKxUnit();
        InitDBGridKxNavigatorUnit();
        InitDBGridKxFindDlgUnit();
        InitDBGridKxClipboardActionsUnit();
        InitDropDownUnits();
        KeyTable = MakeTable(u"Keys");
        AddInteger(KeyTable, u"KeyId");
        AddString(KeyTable, u"Name", 10, true);
        KeyTable->Open();
        for (int I = 0; I <= 5; ++I) {
            KeyTable->Append();
            KeyTable->FieldByName(u"KeyId")->SetAsInteger(I);
            KeyTable->FieldByName(u"Name")->SetAsString(u"K" + IntToStr(I));
            KeyTable->Post();
        }
        KeysSource = New<TDataSource>(nullptr);
        KeysSource->SetDataSet(KeyTable);
        DBGridMouseFixture::SetUp();
        while (Table->RecordCount() > Records) {
            Table->Last();
            Table->Delete();
        }
        for (Table->First(); !Table->Eof(); Table->Next()) {
            const int Id = CurrentId();
            Table->Edit();
            Table->FieldByName(u"Pick")->SetAsString(Id % 3 == 0 ? u"zz" : Id % 3 == 1 ? u"a" : u"b");
            Table->FieldByName(u"K")->SetAsInteger(Id % 6);
            Table->FieldByName(u"KP")->SetAsInteger(1 + Id % 3);
            Table->FieldByName(u"Chk")->SetAsBoolean(Id % 2 == 0);
            Table->FieldByName(u"DL")->SetAsString(u"K" + IntToStr((Id + 3) % 6));
            Table->FieldByName(u"Dat")->SetAsDateTime(EncodeDate(2020, 1 + Id % 12, 1 + Id));
            Table->FieldByName(u"Memo")->SetAsString(u"memo " + IntToStr(Id));
            Table->Post();
        }
        Table->First();
        Form->SetBounds(20, 20, 760, 520);
        Grid->SetBounds(0, 0, 740, 480);
        Grid->SetDrawMemoText(true);
        Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghAutoSortMarking, dghDialogFind});
        Grid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
        Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
        Grid->SearchPanel()->SetEnabled(true);
        Grid->SearchPanel()->SetPersistentShowing(true);
        Grid->STFilter()->SetVisible(true);
        Grid->DataGrouping()->SetGroupPanelVisible(true);
        Application()->OnException = [this](TObject*, const Exception& E) { Messages.push_back(Utf8(E.Message())); };
        OldHook = SetMessageBoxHook([this](const String& Text, const String& Caption, UINT) {
            // The grid's question before a delete is answered no: the user touches no record.
            if (Caption == u"Confirm") {
                return IDCANCEL;
            }
            Messages.push_back(Utf8(Text));
            return IDOK;
        });
        // A modal form waits: the find dialog finds FindText once and closes; any other is escaped.
        HeadlessBackend().OnWait = [this] {
            TCustomForm* Shown = ::kx::Screen()->ActiveForm();
            // The paste's question about the records below is answered as the trial says.
            auto* Label = Shown != nullptr ? dynamic_cast<TLabel*>(Shown->FindComponent(u"Message")) : nullptr;
            if (Label != nullptr && Label->Caption() == PasteFurtherRowsQuestion) {
                ++Confirms;
                HeadlessBackend().KeyStroke(PasteRowsAnswer ? VK_RETURN : VK_ESCAPE);
                return;
            }
            if (++Waits > 20 && Shown != nullptr) {
                Shown->SetModalResult(mrCancel);
                return;
            }
            TDBGridKxFindDlg* Dialog = DBGridKxFindDlg();
            if (Dialog != nullptr && Shown == Dialog && !FindText.empty()) {
                Dialog->cbText()->SetText(FindText);
                FindText.clear();
                Dialog->bFind()->Click();
            }
            HeadlessBackend().KeyStroke(VK_ESCAPE);
        };
        for (Table->First(); !Table->Eof(); Table->Next()) {
            for (int I = 0; I < Table->FieldCount(); ++I) {
                Original[CurrentId()].push_back(Table->Fields()[I]->AsVariant());
            }
        }
        Table->First();
    }
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        if (TDBGridKxFindDlg* Dialog = DBGridKxFindDlg(); Dialog != nullptr && Dialog->Visible()) {
            Dialog->Close();
        }
        SetMessageBoxHook(OldHook);
        Application()->OnException = nullptr;
        DBGridMouseFixture::TearDown();
        KeysSource->Free();
        KeyTable->Free();
        Clipboard()->Clear();
        DoneDBGridKxClipboardActionsUnit();
        DoneDropDownUnits();
        DoneDBGridKxFindDlgUnit();
        DoneDBGridKxNavigatorUnit();
        DoneSearchPanelsKxUnit();
    }

    // The columns anew, one per field, each made the kind its field is for; sorting by title clicks.
    void MakeColumns() {
        Grid->Columns()->Clear();
        for (int I = 0; I < Table->FieldCount(); ++I) {
            TColumnKx* C = static_cast<TColumnKx*>(Grid->Columns()->Add());
            C->SetFieldName(Table->Fields()[I]->FieldName());
            C->Title()->SetTitleButton(true);
            C->SetWidth(64);
        }
        for (const char16_t* Item : {u"a", u"b", u"zz"}) {
            ColumnOf(u"Pick")->PickList()->Add(Item);
        }
        TDBLookupDataKx* Lookup = ColumnOf(u"K")->LookupParams();
        Lookup->SetKeyFieldNames(u"K");
        Lookup->SetLookupDataSet(KeyTable);
        Lookup->SetLookupKeyFieldNames(u"KeyId");
        Lookup->SetLookupDisplayFieldName(u"Name");
        for (const char16_t* Item : {u"1", u"2", u"3"}) {
            ColumnOf(u"KP")->KeyList()->Add(Item);
        }
        for (const char16_t* Item : {u"one", u"two", u"three"}) {
            ColumnOf(u"KP")->PickList()->Add(Item);
        }
        ColumnOf(u"Chk")->SetCheckboxes(true);
        ColumnOf(u"DL")->DropDownBox()->SetListSource(KeysSource);
        ColumnOf(u"DL")->DropDownBox()->SetListFieldNames(u"Name");
    }
    TColumnKx* ColumnOf(const String& FieldName) { return Grid->GetFieldColumns(FieldName); }
    // The lookups' and data lists' drop-down, the pop-up data grid, as the program starts it.
    static void InitDropDownUnits() { InitPopupDataGridKxUnit(); }
    static void DoneDropDownUnits() { DonePopupDataGridKxUnit(); }
    // Every record back to the values the fixture wrote; records it did not make go.
    void RestoreRecords() {
        Table->First();
        while (!Table->Eof()) {
            const auto Found = Original.find(Table->FieldByName(u"Id")->AsInteger());
            if (Found == Original.end() || Table->FieldByName(u"Id")->IsNull()) {
                Table->Delete();
                continue;
            }
            Table->Edit();
            for (int I = 0; I < Table->FieldCount(); ++I) {
                Table->Fields()[I]->SetAsVariant(Found->second[static_cast<size_t>(I)]);
            }
            Table->Post();
            Table->Next();
        }
        Table->First();
    }
    // A key pressed and let go with Shift held as given.
    void Stroke(Word VirtualKey, TShiftState Shift = {}) {
        Keys(Shift, true);
        InputKey(VirtualKey, true);
        InputKey(VirtualKey, false);
        Keys(Shift, false);
        Settle();
    }
    // The items of a menu a user can choose, in its submenus too.
    static std::vector<TMenuItem*> MenuLeaves(TMenuItem* Root) {
        std::vector<TMenuItem*> Result;
        for (int I = 0; I < Root->Count(); ++I) {
            TMenuItem* Sub = Root->Items(I);
            if (!Sub->Visible() || !Sub->Enabled() || Sub->Caption() == u"-") {
                continue;
            }
            if (Sub->Count() > 0) {
                const std::vector<TMenuItem*> Inner = MenuLeaves(Sub);
                Result.insert(Result.end(), Inner.begin(), Inner.end());
                continue;
            }
            Result.push_back(Sub);
        }
        return Result;
    }

    TMemTableKx* KeyTable = nullptr;
    TDataSource* KeysSource = nullptr;
    TMessageBoxHook OldHook;
    String FindText;              // what the find dialog is given when it next shows
    int Waits = 0;                // waits of modal forms in this trial
    int Confirms = 0;             // the paste's questions about the records below
    bool PasteRowsAnswer = false; // OK to the paste's question about the records below
    std::vector<std::string> Messages;
    std::map<int, std::vector<Variant>> Original; // every field of every record, by Id, at the start
};

// The text a user types to give a cell of FieldName the value that record Id holds, worked out from
// the values the fixture wrote rather than from the grid.
String TextFor(const String& FieldName, const Variant& Value) {
    if (FieldName == u"K") {
        return u"K" + VarToStr(Value);
    }
    if (FieldName == u"KP") {
        const char16_t* Names[] = {u"one", u"two", u"three"};
        return Names[StrToInt(VarToStr(Value)) - 1];
    }
    return VarToStr(Value);
}

// The key a handler of texts not in the list gives the entry it adds.
constexpr int AddedKey = 9;

// What a key cell's list holds in a trial besides the fixture's entries, and its recent texts.
struct TListExtras {
    String Repeated;          // a text of the list the key RepeatedKey shows too; empty for none
    String Recent;            // the cell's one recent text; empty for none
    bool RecentEntry = false; // Recent is the text of the key RecentKey
};
constexpr int RepeatedKey = 7;
constexpr int RecentKey = 8;

// The entries of the key cells as the fixture makes them (K's names K0..K5 for the keys 0..5, KP's
// one, two, three for 1..3), those Extras adds and the one a handler added: the key of the entry a
// text names, letter case aside where no entry shows it as given; of entries that show it alike, the
// record's key Held; none for another text, a beginning, a key's own text or a text several entries
// show, none of them Held.
std::optional<int> ListKeyOf(const String& FieldName, const String& Text, const String& Added,
                             const TListExtras& Extras, const String& Held) {
    std::vector<std::pair<String, int>> Entries;
    if (FieldName == u"K") {
        for (int Key = 0; Key <= 5; ++Key) {
            Entries.emplace_back(u"K" + IntToStr(Key), Key);
        }
    } else {
        Entries = {{u"one", 1}, {u"two", 2}, {u"three", 3}};
    }
    if (!Extras.Repeated.empty()) {
        Entries.emplace_back(Extras.Repeated, RepeatedKey);
    }
    if (Extras.RecentEntry) {
        Entries.emplace_back(Extras.Recent, RecentKey);
    }
    if (!Added.empty()) {
        Entries.emplace_back(Added, AddedKey);
    }
    std::vector<int> Keys;
    for (const bool IgnoreCase : {false, true}) {
        for (const auto& [Shown, Key] : Entries) {
            if (IgnoreCase ? AnsiUpperCase(Shown) == AnsiUpperCase(Text) : Shown == Text) {
                Keys.push_back(Key);
            }
        }
        if (!Keys.empty()) {
            break;
        }
    }
    if (Keys.size() == 1) {
        return Keys.front();
    }
    for (const int Key : Keys) {
        if (IntToStr(Key) == Held) {
            return Key;
        }
    }
    return std::nullopt;
}

// Texts outside each key cell's list: another text, a key's own text, the beginning of an entry's.
const std::map<String, std::vector<String>> OutsideTexts = {
    {u"K", {u"K9", u"Kx", u"9", u"K", u"x"}},
    {u"KP", {u"four", u"x", u"2", u"tw", u"t"}},
};

enum class TListWay { Typed, EditorPaste, GridPaste, RecentChosen, TypedThenListOpened, TypedIntoOpenedList };
enum class TListHandler { None, AddsNothing, AddsTheEntry };

struct TAction {
    std::string What;
    std::function<void()> Act;
    bool Cancels = false; // the user's own cancel of the edit: the typed value may go
};

// Every key the keyboard sends, alone, with Shift and with Ctrl, but those that type or erase text
// in the editor (characters, Space, Backspace, Delete, Shift+Insert, Shift+Delete, Ctrl with a
// letter) and Escape, the user's own undo.
std::vector<std::pair<Word, TShiftState>> GridKeys() {
    std::vector<std::pair<Word, TShiftState>> Keys;
    for (Word Key = VK_TAB; Key <= VK_F12; ++Key) {
        const bool Types = Key == VK_SPACE || (Key >= u'0' && Key <= u'Z') || (Key >= VK_NUMPAD0 && Key <= VK_DIVIDE);
        if (Types || Key == VK_ESCAPE || Key == VK_BACK || Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) {
            continue;
        }
        for (const TShiftState Shift : {TShiftState{}, TShiftState{ssShift}, TShiftState{ssCtrl}}) {
            const bool Erases = Key == VK_DELETE && !Shift.Contains(ssCtrl);
            const bool Pastes = Key == VK_INSERT && Shift.Contains(ssShift);
            if (!Erases && !Pastes) {
                Keys.emplace_back(Key, Shift);
            }
        }
    }
    return Keys;
}

class HeldEditProperty {
public:
    explicit HeldEditProperty(HeldEditPropertyFixture& AF, unsigned Seed) : F(AF), Rng(Seed) {}

    int Pick(int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); }

    // One trial: a fresh view, a value typed into record A's cell of one column, one action, the check.
    std::string Trial() {
        Done = "the start";
        Reset();
        if (!F.Grid->Focused()) {
            return std::string("the grid takes no focus, ") +
                   (::kx::Screen()->ActiveControl() ? Utf8(::kx::Screen()->ActiveControl()->ClassName()) : "-") +
                   " keeps it; the form " + (F.Form->Enabled() ? "enabled" : "disabled") + ", the grid " +
                   (F.Grid->CanFocus() ? "can" : "cannot") + " focus, active form " +
                   Utf8(::kx::Screen()->ActiveForm() ? ::kx::Screen()->ActiveForm()->ClassName() : u"-") +
                   ", dialog shown " + std::to_string(DBGridKxFindDlg() != nullptr && DBGridKxFindDlg()->Visible()) +
                   ", waits " + std::to_string(F.Waits);
        }
        TDBGridColumnsKx* Cols = F.Grid->Columns();
        TColumnKx* Col = static_cast<TColumnKx*>(Cols->GetColumn(1 + Pick(Cols->Count() - 1)));
        Field = Col->FieldName();
        FieldIndex = F.Table->FieldByName(Field)->Index();
        A = 1 + Pick(Records);
        int B = 1 + Pick(Records);
        while (VarToStr(F.Original[B][FieldIndex]) == VarToStr(F.Original[A][FieldIndex])) {
            B = B % Records + 1;
        }
        Kind = Col->GetBarType();
        ListWay.reset();
        if (Field == u"K" || Field == u"KP") {
            return ListTrial(Col, F.Original[B][FieldIndex]);
        }
        F.Table->Locate(u"Id", A, {});
        F.Grid->SetSelectedIndex(Col->Index());
        F.Settle();
        if (Kind == ctCheckboxes) {
            Key(VK_SPACE);
            Want = Variant(!F.Original[A][FieldIndex].AsBoolean());
            Typed.clear();
        } else {
            Key(VK_F2);
            if (!F.EditorShown()) {
                return "no editor for a " + Utf8(Field) + " cell; the grid " +
                       (F.Grid->Focused() ? "focused" : "unfocused") + ", state " +
                       std::to_string(static_cast<int>(F.Table->State())) + ", id " + std::to_string(F.CurrentId()) +
                       ", editing " + std::to_string(F.Grid->Options().Contains(dgEditing)) + ", read-only " +
                       std::to_string(F.Grid->ReadOnly()) + ", active form " +
                       (::kx::Screen()->ActiveForm() ? Utf8(::kx::Screen()->ActiveForm()->ClassName()) : "-") +
                       ", active control " +
                       (::kx::Screen()->ActiveControl() ? Utf8(::kx::Screen()->ActiveControl()->ClassName()) : "-");
            }
            Want = F.Original[B][FieldIndex];
            Typed = TextFor(Field, Want);
            F.Grid->InplaceEditor()->SelectAll();
            for (const Char C : Typed) {
                InputChar(C);
            }
            F.Settle();
            if (F.Grid->InplaceEditor()->Text() != Typed) {
                return "'" + Utf8(Typed) + "' typed into record " + std::to_string(A) + "'s " + Utf8(Field) +
                       " shows '" + Utf8(F.Grid->InplaceEditor()->Text()) + "'";
            }
        }
        Done.clear();
        return ActAndCheck();
    }
    std::string Done;

private:
    std::string ActAndCheck() {
        F.Messages.clear();
        F.Waits = 0;
        const TAction Action = PickAction();
        Done += Action.What;
        // A program's change that writes a refused held value is refused in turn; what it raises
        // reaches the application's handler, as from any event handler of a program.
        try {
            Action.Act();
        } catch (const Exception&) {
            Application()->HandleException(F.Grid);
        }
        F.Settle();
        if (ListWay) {
            return CheckListKey(Action.Cancels);
        }
        if (Action.Cancels) {
            return {};
        }
        return Check();
    }

    // A key cell set up one way, given a text inside its list (Inside's, perhaps in capitals) or
    // outside it one way; then one action and the check.
    std::string ListTrial(TColumnKx* Col, const Variant& Inside) {
        const int Limit = Pick(3);
        if (Limit > 0) {
            Col->SetLimitTextToListValues(Limit == 1);
        }
        Handler = static_cast<TListHandler>(Pick(3));
        Added.clear();
        if (Handler != TListHandler::None) {
            Col->OnNotInList = [this, Col](TObject*, const String& Text, bool& Recheck) {
                if (Handler == TListHandler::AddsNothing || !Added.empty()) {
                    return;
                }
                AddListEntry(Col, AddedKey, Text);
                Added = Text;
                Recheck = true;
            };
        }
        const std::vector<String>& Outside = OutsideTexts.at(Field);
        String Text = TextFor(Field, Inside);
        switch (Pick(4)) {
        case 0:
            Text = AnsiUpperCase(Text);
            break;
        case 1:
            break;
        default:
            Text = Outside[static_cast<size_t>(Pick(static_cast<int>(Outside.size())))];
            break;
        }
        ListWay = static_cast<TListWay>(Pick(6));
        if (*ListWay == TListWay::RecentChosen) {
            Text = TextFor(Field, Inside);
        }
        SetUpListExtras(Col, Text);
        const char* Limits[] = {"the default limit", "limited", "unlimited"};
        const char* Handlers[] = {"no handler", "a handler adding nothing", "a handler adding the entry"};
        const char* Ways[] = {"typed",
                              "pasted into the editor",
                              "pasted over the grid",
                              "typed, and a recent text chosen,",
                              "typed, the list opened and Enter pressed,",
                              "typed into the opened list and Enter pressed,"};
        Done = "'" + Utf8(Text) + "' " + Ways[static_cast<int>(*ListWay)] + " into record " + std::to_string(A) +
               "'s " + Utf8(Field) + ", " + Limits[Limit] + ", " + Handlers[static_cast<int>(Handler)] +
               ListExtrasName() + "; ";
        F.Table->Locate(u"Id", A, {});
        F.Grid->SetSelectedIndex(Col->Index());
        F.Settle();
        if (*ListWay == TListWay::GridPaste) {
            F.Grid->Selection()->Clear();
            F.Grid->SetEditActions({geaPasteKx});
            Clipboard()->SetAsText(Text);
            Key(u'V', TShiftState{ssCtrl});
            F.Grid->SetEditActions({});
            Clipboard()->Clear();
            Given = Text;
        } else {
            Key(VK_F2);
            if (!F.EditorShown()) {
                return "no editor for a " + Utf8(Field) + " cell";
            }
            F.Grid->InplaceEditor()->SelectAll();
            if (*ListWay == TListWay::Typed) {
                Type(Text);
            } else if (*ListWay == TListWay::RecentChosen) {
                Type(Text);
                if (Col->MRUList()->DroppedDown()) {
                    Key(VK_DOWN);
                    Key(VK_RETURN);
                }
            } else if (OpensList()) {
                Given = GiveInOpenedList(Text);
            } else {
                Clipboard()->SetAsText(Text);
                Key(u'V', TShiftState{ssCtrl});
                Clipboard()->Clear();
            }
            // What the editor shows is what it gives: typing and its paste complete an entry's
            // beginning, and a list that is limited refuses a text outside it.
            if (!OpensList()) {
                Given = F.EditorShown() ? F.Grid->InplaceEditor()->Text() : String();
            }
        }
        Done += "given '" + Utf8(Given) + "', ";
        return ActAndCheck();
    }

    bool OpensList() const {
        return *ListWay == TListWay::TypedThenListOpened || *ListWay == TListWay::TypedIntoOpenedList;
    }
    // Text typed before the cell's list drops down (Alt+Down) or into it, and Enter, with no row
    // moved to; what the editor showed when Enter was pressed, the text given (Enter may close it).
    String GiveInOpenedList(const String& Text) {
        const bool TypedFirst = *ListWay == TListWay::TypedThenListOpened;
        if (TypedFirst) {
            Type(Text);
        }
        HeadlessBackend().KeyStroke(VK_DOWN, false, false, true);
        F.Settle();
        if (!TypedFirst) {
            F.Grid->InplaceEditor()->SelectAll();
            Type(Text);
        }
        const String Shown = F.Grid->InplaceEditor()->Text();
        Key(VK_RETURN);
        return Shown;
    }

    // The trial's extras of Col's list (TListExtras), drawn: a second entry showing the text of
    // record A's key or of another, and a recent text that begins with Text, an entry's or not.
    void SetUpListExtras(TColumnKx* Col, const String& Text) {
        Extras = TListExtras{};
        const std::vector<String> Shown = Field == u"K" ? std::vector<String>{u"K0", u"K1", u"K2", u"K3", u"K4", u"K5"}
                                                        : std::vector<String>{u"one", u"two", u"three"};
        switch (Pick(3)) {
        case 0:
            Extras.Repeated = TextFor(Field, F.Original[A][static_cast<size_t>(FieldIndex)]);
            break;
        case 1:
            Extras.Repeated = Shown[static_cast<size_t>(Pick(static_cast<int>(Shown.size())))];
            break;
        default:
            break;
        }
        if (*ListWay == TListWay::RecentChosen) {
            Extras.Recent = Text + (Pick(2) == 0 ? u"0" : u"zz");
            Extras.RecentEntry = Pick(2) == 0;
            Col->MRUList()->Items()->Clear();
            Col->MRUList()->Add(Extras.Recent);
            Col->MRUList()->SetActive(true);
        }
        std::vector<std::pair<int, String>> Added;
        if (!Extras.Repeated.empty()) {
            Added.emplace_back(RepeatedKey, Extras.Repeated);
        }
        if (Extras.RecentEntry) {
            Added.emplace_back(RecentKey, Extras.Recent);
        }
        for (const auto& [Key, Name] : Added) {
            AddListEntry(Col, Key, Name);
        }
    }
    // An entry of Col's list, K's lookup table or KP's lists.
    void AddListEntry(TColumnKx* Col, int Key, const String& Name) {
        if (Field == u"K") {
            F.KeyTable->Append();
            F.KeyTable->FieldByName(u"KeyId")->SetAsInteger(Key);
            F.KeyTable->FieldByName(u"Name")->SetAsString(Name);
            F.KeyTable->Post();
            return;
        }
        Col->KeyList()->Add(IntToStr(Key));
        Col->PickList()->Add(Name);
    }
    std::string ListExtrasName() const {
        std::string Name;
        if (!Extras.Repeated.empty()) {
            Name += ", the key " + std::to_string(RepeatedKey) + " showing '" + Utf8(Extras.Repeated) + "' too";
        }
        if (!Extras.Recent.empty()) {
            Name += ", the recent text '" + Utf8(Extras.Recent) + "'" + (Extras.RecentEntry ? " an entry's" : "");
        }
        return Name;
    }

    // Record A's key is the key of the entry the text given names, or what it was; the key given is
    // stored, held in the edited record or in the editor, unless the user cancelled or a box said
    // why. Every other value of every record is what it was.
    std::string CheckListKey(bool Cancelled) {
        const String Was = VarToStr(F.Original[A][static_cast<size_t>(FieldIndex)]);
        const std::optional<int> Want = ListKeyOf(Field, Given, Added, Extras, Was);
        const auto Allowed = [&](const String& Value) { return Value == Was || (Want && Value == IntToStr(*Want)); };
        const std::string Where = "record " + std::to_string(A) + "'s " + Utf8(Field);
        const std::string Keys = ", the key given " + (Want ? std::to_string(*Want) : std::string("none")) +
                                 ", it held '" + Utf8(Was) + "'" + Describe();
        std::string Other;
        TMemoryRecordKx* Rec = RecordsKeep(Other);
        if (!Other.empty()) {
            return Other;
        }
        if (Rec == nullptr) {
            return Where + " is gone";
        }
        const String Stored = VarToStr(Rec->GetDataValue(FieldIndex, dvvValueKx));
        if (!Allowed(Stored)) {
            return Where + " stored '" + Utf8(Stored) + "'" + Keys;
        }
        TDataSet* T = F.Table;
        const bool EditsA = (T->State() == dsEdit || T->State() == dsInsert) && !T->IsEmpty() && F.CurrentId() == A;
        const String Edited = EditsA ? VarToStr(T->FieldByName(Field)->AsVariant()) : Stored;
        if (!Allowed(Edited)) {
            return Where + " holds '" + Utf8(Edited) + "' in its edit" + Keys;
        }
        if (!Want || Cancelled || !F.Messages.empty() || Stored == IntToStr(*Want) || Edited == IntToStr(*Want)) {
            return {};
        }
        TInplaceEdit* Editor = F.Grid->InplaceEditor();
        const bool InEditor =
            EditsA && F.EditorShown() && F.Grid->SelectedField() == T->FieldByName(Field) && Editor->Text() == Given;
        return InEditor ? std::string() : Where + " lost the key given" + Keys;
    }
    // Record A, nullptr when it is gone; Fault says which other value changed, if one did: every
    // record the fixture made holds what it held but record A's value of Field.
    TMemoryRecordKx* RecordsKeep(std::string& Fault) {
        TRecordsListKx* List = F.Table->MemTableData()->RecordsList();
        TMemoryRecordKx* RecordA = nullptr;
        for (int I = 0; I < List->Count(); ++I) {
            TMemoryRecordKx* Rec = List->GetRec(I);
            const Variant IdValue = Rec->GetDataValue(0, dvvValueKx);
            if (IdValue.IsNull() || F.Original.count(IdValue.AsInteger()) == 0) {
                continue;
            }
            const int Id = IdValue.AsInteger();
            if (Id == A && RecordA == nullptr) {
                RecordA = Rec;
            }
            const std::vector<Variant>& Was = F.Original[Id];
            for (int FI = 0; FI < static_cast<int>(Was.size()); ++FI) {
                const String Value = VarToStr(Rec->GetDataValue(FI, dvvValueKx));
                if ((Id != A || FI != FieldIndex) && Value != VarToStr(Was[static_cast<size_t>(FI)])) {
                    Fault = "record " + std::to_string(Id) + " " + Utf8(F.Table->Fields()[FI]->FieldName()) +
                            " changed from '" + Utf8(VarToStr(Was[static_cast<size_t>(FI)])) + "' to '" + Utf8(Value) +
                            "'";
                    return RecordA;
                }
            }
        }
        return RecordA;
    }

    void Key(Word VirtualKey, TShiftState Shift = {}) { F.Stroke(VirtualKey, Shift); }
    void Type(const String& Text) {
        for (const Char C : Text) {
            InputChar(C);
        }
        F.Settle();
    }
    void PressOn(TControl* Control) {
        F.Click(F.Grid->ScreenToClient(Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2})));
        F.Settle();
    }

    // The table back as the fixture made it, the view flat and unfiltered, the columns anew.
    void Reset() {
        // The last trial's edit goes first: a text still held, refused, would refuse the program's
        // changes below, which write it.
        F.Table->Cancel();
        if (TDBGridKxFindDlg* Dialog = DBGridKxFindDlg(); Dialog != nullptr && Dialog->Visible()) {
            Dialog->Close();
        }
        F.Grid->SearchPanel()->SetSearchingText(u"");
        F.Grid->RemoveSearchPanelFilter();
        F.Grid->STFilter()->SetVisible(false);
        F.Table->Cancel();
        F.Grid->SetEditActions({});
        Clipboard()->Clear();
        for (const int Key : {AddedKey, RepeatedKey, RecentKey}) {
            while (F.KeyTable->Locate(u"KeyId", Key, {})) {
                F.KeyTable->Delete();
            }
        }
        F.Table->SetFiltered(false);
        F.Table->SetSortOrder(u"");
        F.Grid->DataGrouping()->SetActive(false);
        F.Grid->DataGrouping()->GroupLevels()->Clear();
        F.MakeColumns();
        F.Grid->STFilter()->SetVisible(true);
        F.Table->SetFiltered(false);
        F.RestoreRecords();
        // A closed dialog may leave the fixture's form inactive, and Ctrl+F the find box focused:
        // Escape there gives the focus back.
        F.Form->SetFocus();
        F.Grid->SetFocus();
        if (!F.Grid->Focused()) {
            Key(VK_ESCAPE);
            F.Grid->SetFocus();
        }
        F.Settle();
        F.Messages.clear();
    }

    TAction PickAction() {
        switch (Pick(10)) {
        case 0:
        case 1: {
            static const std::vector<std::pair<Word, TShiftState>> AllKeys = GridKeys();
            const size_t At = static_cast<size_t>(Pick(static_cast<int>(AllKeys.size())));
            const Word K = AllKeys[At].first;
            const TShiftState Shift = AllKeys[At].second;
            std::string Name = (Shift.Contains(ssShift) ? "Shift+" : Shift.Contains(ssCtrl) ? "Ctrl+" : "");
            return {"key " + Name + std::to_string(K), [this, K, Shift] { Key(K, Shift); }};
        }
        case 2:
            return MenuAction();
        case 3:
            // The dialog is modal: the fixture's wait answers it.
            return {"the find dialog", [this] {
                        F.FindText = Pick(2) == 0 ? u"K" : u"a";
                        Key(u'F', TShiftState{ssCtrl});
                    }};
        case 4: {
            const auto Button = static_cast<TNavigateBtnKx>(Pick(static_cast<int>(nbRefreshKx) + 1));
            return {"navigator button " + std::to_string(static_cast<int>(Button)),
                    [this, Button] {
                        if (TDBGridKxNavigatorPanel* Nav = GridNavigator(F.Grid)) {
                            ClickNavigatorButton(Nav, Button);
                        }
                    },
                    Button == nbCancelKx};
        }
        case 5:
            return {"a press on the find box and typing", [this] {
                        auto* Panel = dynamic_cast<TSearchPanelControlKx*>(F.Grid->SearchPanelControl());
                        if (Panel == nullptr || !Panel->Showing()) {
                            return;
                        }
                        PressOn(Panel->FindEditor());
                        if (Panel->FindEditor()->Focused()) {
                            Type(Pick(2) == 0 ? u"K" : u"1");
                        }
                    }};
        case 6: {
            const int DataCol = Pick(F.Grid->Columns()->Count());
            return {"a press on filter cell " + std::to_string(DataCol) + ", typing and Enter", [this, DataCol] {
                        F.Click(F.At(DataCol + F.Grid->IndicatorOffset(), F.Grid->TopDataOffset() - 1));
                        F.Settle();
                        if (F.Grid->FilterEdit() != nullptr && F.Grid->FilterEdit()->Focused()) {
                            Type(u"1");
                            Key(VK_RETURN);
                        }
                    }};
        }
        case 7: {
            const int DataCol = Pick(F.Grid->Columns()->Count());
            return {"title " + std::to_string(DataCol) + " dropped into the group-by panel", [this, DataCol] {
                        const TPoint From = F.TitleAt(DataCol);
                        const TPoint To{20, F.Grid->DataGrouping()->Top() + 4};
                        F.Press(From);
                        F.Move(TPoint{From.X + 6, From.Y});
                        F.Move(TPoint{To.X, To.Y + 1});
                        F.Move(To);
                        F.Release(To);
                    }};
        }
        case 8: {
            const int DataCol = Pick(F.Grid->Columns()->Count());
            return {"a click on title " + std::to_string(DataCol), [this, DataCol] { F.ClickTitle(DataCol); }};
        }
        default:
            return ColumnChange();
        }
    }

    // The program's change of a column: its visibility, width, caption or place.
    TAction ColumnChange() {
        TColumnKx* Col = F.Column(Pick(F.Grid->Columns()->Count()));
        switch (Pick(4)) {
        case 0:
            return {"column " + Utf8(Col->FieldName()) + " hidden and shown", [this, Col] {
                        Col->SetVisible(false);
                        F.Settle();
                        Col->SetVisible(true);
                    }};
        case 1:
            return {"column " + Utf8(Col->FieldName()) + " widened", [Col] { Col->SetWidth(Col->Width() + 17); }};
        case 2:
            return {"column " + Utf8(Col->FieldName()) + " captioned",
                    [Col] { Col->Title()->SetCaption(u"T " + Col->FieldName()); }};
        default: {
            const int To = Pick(F.Grid->Columns()->Count());
            return {"column " + Utf8(Col->FieldName()) + " moved to " + std::to_string(To),
                    [Col, To] { Col->SetIndex(To); }};
        }
        }
    }

    // A right press on the current cell or the indicator title, and an item of the menu it shows.
    TAction MenuAction() {
        const bool Indicator = Pick(2) == 0;
        return {Indicator ? "an item of the indicator title's menu" : "an item of the cell's menu", [this, Indicator] {
                    TPopupMenu* Shown = nullptr;
                    TPopupMenu* Menus[] = {DBGridKxIndicatorTitlePopupMenu(), DBGridKxGlobalPopupMenu()};
                    for (TPopupMenu* Menu : Menus) {
                        Menu->OnPopup = [&Shown, Menu](TObject*) { Shown = Menu; };
                    }
                    const TScopeExit Unhook([&Menus] {
                        for (TPopupMenu* Menu : Menus) {
                            Menu->OnPopup = nullptr;
                        }
                    });
                    if (Indicator) {
                        F.Click(F.At(0, 0));
                    } else {
                        const TRect R = F.Grid->CalcCellRect(F.Grid->Col(), F.Grid->Row());
                        F.Click(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}, {}, mbRight);
                    }
                    F.Settle();
                    if (Shown == nullptr) {
                        return;
                    }
                    const std::vector<TMenuItem*> Leaves = F.MenuLeaves(Shown->Items());
                    if (!Leaves.empty()) {
                        TMenuItem* Item = Leaves[static_cast<size_t>(Pick(static_cast<int>(Leaves.size())))];
                        Done += " '" + Utf8(Item->Caption()) + "'";
                        Item->Click();
                    }
                }};
    }

    // Record A holds the typed value (stored, in its edited record or in its cell's editor), or one
    // box said why not; every other record holds what it held.
    std::string Check() {
        if (F.Messages.size() > 1) {
            return std::to_string(F.Messages.size()) + " boxes, the first: " + F.Messages.front();
        }
        const std::string Where = "record " + std::to_string(A) + "'s " + Utf8(Field);
        std::string Other;
        TMemoryRecordKx* Rec = RecordsKeep(Other);
        if (!Other.empty()) {
            return Other;
        }
        if (Rec == nullptr) {
            return F.Messages.empty() ? Where + " is gone" : std::string();
        }
        const String Stored = VarToStr(Rec->GetDataValue(FieldIndex, dvvValueKx));
        if (Stored == VarToStr(Want) || Held(Rec) || !F.Messages.empty()) {
            return {};
        }
        return Where + ": typed '" + Utf8(TextFor(Field, Want)) + "', holds '" + Utf8(Stored) + "', no box" +
               Describe();
    }
    // The value is in record A being edited, or in the editor of its cell.
    bool Held(TMemoryRecordKx* Rec) {
        TDataSet* T = F.Table;
        if (T->IsEmpty() || F.Table->CurrentRecordObject() != Rec) {
            return false;
        }
        if ((T->State() == dsEdit || T->State() == dsInsert) &&
            VarToStr(T->FieldByName(Field)->AsVariant()) == VarToStr(Want)) {
            return true;
        }
        TInplaceEdit* Editor = F.Grid->InplaceEditor();
        return Kind != ctCheckboxes && Editor != nullptr && F.Grid->SelectedField() == T->FieldByName(Field) &&
               Editor->Text() == Typed && (T->State() == dsEdit || T->State() == dsInsert);
    }
    std::string Describe() {
        std::string Text = std::string("; the table ") + (F.Table->State() == dsBrowse ? "browses" : "edits");
        if (F.EditorShown()) {
            Text += ", the editor holds '" + Utf8(F.Grid->InplaceEditor()->Text()) + "'";
        }
        return Text;
    }

    HeldEditPropertyFixture& F;
    std::mt19937 Rng;
    int A = 0;
    String Field;
    int FieldIndex = 0;
    TAxisBarKxType Kind = ctCommon;
    Variant Want;
    String Typed;
    // A key cell's trial: how the text was given, the text it gave, the handler and what it added.
    std::optional<TListWay> ListWay;
    String Given;
    TListHandler Handler = TListHandler::None;
    String Added;
    TListExtras Extras;
};

// The fixture makes a column of every kind the grid has; those it cannot type into say so.
TEST_F(HeldEditPropertyFixture, EveryColumnKindTheGridMakesIsTypedInto) {
    MakeColumns();
    std::map<int, std::string> Made;
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        Made[static_cast<int>(Column(I)->GetBarType())] = Utf8(Column(I)->FieldName());
    }
    for (int K = static_cast<int>(ctCommon); K <= static_cast<int>(ctDataList); ++K) {
        const auto T = static_cast<TAxisBarKxType>(K);
        // Pictures, either from an image list or a graphic field, take no typed value.
        if (T == ctKeyImageList || T == ctGraphicData) {
            continue;
        }
        EXPECT_EQ(Made.count(K), 1u) << "no column of kind " << K;
    }
}

// Trials of a property P, each of which says what went wrong; KX_PROPERTY_SEED and KX_PROPERTY_RUNS
// pick seeds, KX_WALK_TRACE=1 prints every trial; the sanitizer pass runs a third of the trials.
template <class P> void RunTrials(HeldEditPropertyFixture& Fixture, int Trials) {
    for (const unsigned Seed : PropertySeedsOr({1u})) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        P Property(Fixture, Seed);
        for (int Trial = 0; Trial < PropertyStepsOr(Trials); ++Trial) {
            const std::string Wrong = Property.Trial();
            if (std::getenv("KX_WALK_TRACE") != nullptr) {
                std::fprintf(stderr, "trial %d, %s: %s\n", Trial, Property.Done.c_str(), Wrong.c_str());
            }
            ASSERT_TRUE(Wrong.empty()) << "trial " << Trial << ", " << Property.Done << ": " << Wrong;
        }
    }
}

// Trials of a held value and one action each.
TEST_F(HeldEditPropertyFixture, AHeldValueOutlivesEveryActionOrOneBoxSaysWhy) {
    RunTrials<HeldEditProperty>(*this, 40);
}

// ---- a paste of every clipboard form, by every way the grid and its menus list

// The clipboard's forms: a text T alone, with the line break ending a copied row, T and U on two
// lines, T and U in two cells, what no cell takes as a text (a picture alone, nothing), the grid's
// own copy of another record's cell, its interchange block beside its text, and texts whose quotes
// or tabs are their own: two lines quoted as a whole, doubled quotes inside quotes, a leading quote
// with more after it, a leading tab.
enum class TPasteForm {
    OneLine,
    RowEnd,
    TwoLines,
    TwoCells,
    PictureAlone,
    Nothing,
    GridCopy,
    QuotedLines,
    DoubledQuotes,
    LeadingQuote,
    LeadingTab
};
constexpr int PasteForms = 11;
// How the paste is given: the grid's keys, its editor's Ctrl+V over all of its text, the cell
// menu's and the bar's own menu's paste item as each menu lists it now, a tick on a check box, the
// editor's Shift+Insert over all of its text, its Ctrl+V at the caret after its text.
enum class TPasteWay { CtrlV, ShiftInsert, EditorCtrlV, CellMenu, BarMenu, Tick, EditorShiftInsert, EditorCaret };

// A text read as the grid's text paste reads it: rows of cells apart by tabs and line breaks, a
// cell that begins with a quote running to its closing quote (a doubled one standing for one), the
// line break ending the last row no row of its own. Written apart from the reader, as its oracle.
std::vector<std::vector<String>> ReadAsRows(const String& Text) {
    std::vector<std::vector<String>> Rows(1);
    String Cell;
    bool CellStart = true;
    std::size_t I = 0;
    while (I < Text.size()) {
        if (CellStart && Text[I] == u'"') {
            String Quoted;
            std::size_t J = I + 1;
            bool Closed = false;
            while (J < Text.size() && !Closed) {
                if (Text[J] != u'"') {
                    Quoted += Text[J++];
                } else if (J + 1 < Text.size() && Text[J + 1] == u'"') {
                    Quoted += u'"';
                    J += 2;
                } else {
                    Closed = true;
                    ++J;
                }
            }
            if (Closed) {
                Cell += Quoted;
                I = J;
                CellStart = false;
                continue;
            }
        }
        CellStart = false;
        const Char C = Text[I++];
        if (C == u'\t') {
            Rows.back().push_back(Cell);
            Cell.clear();
            CellStart = true;
        } else if (C == u'\r' || C == u'\n') {
            I += C == u'\r' && I < Text.size() && Text[I] == u'\n' ? 1 : 0;
            Rows.back().push_back(Cell);
            Cell.clear();
            CellStart = true;
            if (I < Text.size()) {
                Rows.emplace_back();
            }
        } else {
            Cell += C;
        }
    }
    if (!CellStart || Rows.back().empty()) {
        Rows.back().push_back(Cell);
    }
    return Rows;
}

// One trial: the table as the fixture made it, two more columns showing a text and the memo as
// check boxes without key lists, a clipboard of one form given to record A's cell of one column one
// way. Only the cells the paste aims at may change, each to the value given there: in the editor a
// text as it is given, at the caret or over all; the bar's paste the text as the cell takes it; the
// grid's paste the text read as rows and cells (a memo's whole text when it has no tab); the grid's
// own copy the values it carries. Records below the one aimed at change only when the user said OK
// to the paste's question. A paste that stores nothing says so with a beep, a box or a question,
// unless the menu offered none.
class PasteProperty {
public:
    PasteProperty(HeldEditPropertyFixture& AF, unsigned Seed) : F(AF), Rng(Seed) {}

    std::string Trial() {
        Reset();
        TDBGridColumnsKx* Cols = F.Grid->Columns();
        const int ColIndex = 1 + Pick(Cols->Count() - 1);
        TColumnKx* Col = static_cast<TColumnKx*>(Cols->GetColumn(ColIndex));
        const String Field = Col->FieldName();
        const int FI = F.Table->FieldByName(Field)->Index();
        A = 1 + Pick(Records);
        int B = OtherRecord(A, FI);
        const int B2 = OtherRecord(B, FI);
        // The last two columns are the boxes that can show only grey; what the grid copies of them
        // is their box.
        const bool GreyBox = ColIndex >= Cols->Count() - 2;
        auto Form = static_cast<TPasteForm>(Pick(PasteForms));
        if (GreyBox && Form == TPasteForm::GridCopy) {
            Form = TPasteForm::OneLine;
        }
        // The grid copies a cell of records B and B + 1 (a rectangle of one cell is no selection).
        for (int Tries = 0; Form == TPasteForm::GridCopy && B == Records && Tries < 20; ++Tries) {
            B = OtherRecord(A, FI);
        }
        if (Form == TPasteForm::GridCopy && B == Records) {
            Form = TPasteForm::OneLine;
        }
        TPasteWay Way = static_cast<TPasteWay>(Pick(7));
        if (Way == TPasteWay::Tick) {
            Way = TPasteWay::EditorCaret;
        }
        if (GreyBox && Pick(3) == 0) {
            Way = TPasteWay::Tick;
        }
        // The grid's text paste gives the texts whose quotes or tabs are their own to the exchange's
        // readers, which write a cell of their own kinds; drawn here are the ways this trial judges.
        if (Form > TPasteForm::GridCopy && (Way == TPasteWay::CtrlV || Way == TPasteWay::ShiftInsert ||
                                            Way == TPasteWay::CellMenu || Way == TPasteWay::Tick)) {
            Form = static_cast<TPasteForm>(Pick(static_cast<int>(TPasteForm::GridCopy)));
        }
        F.PasteRowsAnswer = Pick(2) == 0;
        const String T = TextFor(Field, F.Original[B][FI]);
        String U = TextFor(Field, F.Original[B2][FI]);
        const int Next = ColIndex + 1 < Cols->Count()
                             ? F.Table->FieldByName(Cols->GetColumn(ColIndex + 1)->FieldName())->Index()
                             : -1;
        // A second cell is the next column's.
        if (Form == TPasteForm::TwoCells && Next >= 0) {
            U = TextFor(F.Table->Fields()[Next]->FieldName(), F.Original[B2][Next]);
        }
        const String Clip = ClipText(Form, T, U);
        Allowed.clear();
        Below.clear();
        AllowCell(A, FI, F.Original[B][FI], T);
        const String Held = VarToStr(F.Original[A][FI]);
        if (Form == TPasteForm::GridCopy) {
            AllowBelow(A + 1, FI, F.Original[B + 1][FI], TextFor(Field, F.Original[B + 1][FI]));
        } else if (IsEditorWay(Way)) {
            // As the editor takes a text: whole with its lines, or its lines joined; a number cell
            // the number the text means, the blanks around it aside.
            for (const String& Taken : {UnifyLineBreaks(Clip), FlattenLineBreaks(Clip), Trim(Clip)}) {
                AllowCell(A, FI, Variant(), Way == TPasteWay::EditorCaret ? Held + Taken : Taken);
            }
        } else if (Way == TPasteWay::BarMenu) {
            for (const String& Taken : {UnifyLineBreaks(WithoutRowEnd(Clip)), FlattenLineBreaks(WithoutRowEnd(Clip))}) {
                AllowCell(A, FI, Variant(), Taken);
            }
        } else {
            AllowGridPaste(Clip, FI, Next, B2, U);
        }
        const char* Forms[] = {"alone",
                               "with the row's end",
                               "and a second line",
                               "and a second cell",
                               "a picture alone",
                               "nothing",
                               "as the grid's copy with the next record's",
                               "and a second line, quoted",
                               "in quotes with doubled quotes",
                               "after a leading quote",
                               "after a leading tab"};
        const char* Ways[] = {"Ctrl+V",
                              "Shift+Insert",
                              "Ctrl+V in the editor",
                              "the cell menu's paste",
                              "the bar menu's paste",
                              "a tick",
                              "Shift+Insert in the editor",
                              "Ctrl+V at the editor's caret"};
        Done = "'" + Utf8(T) + "' " + Forms[static_cast<int>(Form)] + " by " + Ways[static_cast<int>(Way)] +
               " on record " + std::to_string(A) + "'s " + Utf8(Field) +
               (Col->GetBarType() == ctCheckboxes ? " check box" : "") + (F.PasteRowsAnswer ? ", rows OK" : "");
        if (Form == TPasteForm::GridCopy) {
            CopyCell(B, ColIndex);
        } else {
            PutClipboard(Form, Clip);
        }
        F.Table->Locate(u"Id", A, {});
        F.Grid->SetSelectedIndex(Col->Index());
        F.Settle();
        if (Way == TPasteWay::Tick) {
            Allowed.clear(); // a box that shows only grey has no state to tick to
            Below.clear();
        }
        const int Beeps = HeadlessBackend().BeepCount();
        F.Messages.clear();
        F.Waits = 0;
        F.Confirms = 0;
        const bool Offered = Give(Way, Col);
        F.Settle();
        Key(VK_DOWN);
        if (F.Table->State() != dsBrowse) {
            try {
                F.Table->Post();
            } catch (const Exception& E) {
                F.Messages.push_back(Utf8(E.Message()));
                F.Table->Cancel();
            }
        }
        // Records below the one aimed at may take what was given only after an OK.
        if (F.Confirms > 0 && F.PasteRowsAnswer) {
            for (const auto& [Cell, Values] : Below) {
                std::vector<String>& To = Allowed[Cell];
                To.insert(To.end(), Values.begin(), Values.end());
            }
        }
        const bool Told = HeadlessBackend().BeepCount() != Beeps || !F.Messages.empty() || F.Confirms > 0;
        return Check(Offered, Told);
    }
    std::string Done;

private:
    int Pick(int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); }
    int OtherRecord(int From, int FI) {
        int B = 1 + Pick(Records);
        while (VarToStr(F.Original[B][FI]) == VarToStr(F.Original[From][FI])) {
            B = B % Records + 1;
        }
        return B;
    }
    static bool IsEditorWay(TPasteWay Way) {
        return Way == TPasteWay::EditorCtrlV || Way == TPasteWay::EditorShiftInsert || Way == TPasteWay::EditorCaret;
    }
    void AllowCell(int Id, int FI, const Variant& Value, const String& Text) {
        std::vector<String>& Values = Allowed[{Id, FI}];
        if (!Value.IsEmpty()) {
            Values.push_back(VarToStr(Value));
        }
        Values.push_back(Text);
    }
    void AllowBelow(int Id, int FI, const Variant& Value, const String& Text) {
        if (Id > Records) {
            return;
        }
        std::vector<String>& Values = Below[{Id, FI}];
        if (!Value.IsEmpty()) {
            Values.push_back(VarToStr(Value));
        }
        Values.push_back(Text);
    }
    // The grid's paste: a memo's whole text when it has no tab; else the rows and cells it reads as,
    // the first row on record A from its column on, the others on the records below. A text naming
    // an entry of B2's (a second line or cell) may store B2's key.
    void AllowGridPaste(const String& Clip, int FI, int Next, int B2, const String& U) {
        if (Clip.find(u'\t') == String::npos) {
            AllowCell(A, FI, Variant(), WithoutRowEnd(Clip));
        }
        const std::vector<std::vector<String>> Rows = ReadAsRows(Clip);
        for (std::size_t R = 0; R < Rows.size(); ++R) {
            for (std::size_t C = 0; C < Rows[R].size() && C < 2; ++C) {
                const int To = C == 0 ? FI : Next;
                if (To < 0) {
                    continue;
                }
                const Variant Key = Rows[R][C] == U ? F.Original[B2][To] : Variant();
                if (R == 0) {
                    AllowCell(A, To, Key, Rows[R][C]);
                } else if (R == 1) {
                    AllowBelow(A + 1, To, Key, Rows[R][C]);
                }
            }
        }
    }
    void Key(Word VirtualKey, TShiftState Shift = {}) { F.Stroke(VirtualKey, Shift); }
    static String ClipText(TPasteForm Form, const String& T, const String& U) {
        switch (Form) {
        case TPasteForm::OneLine:
            return T;
        case TPasteForm::RowEnd:
            return T + u"\r\n";
        case TPasteForm::TwoLines:
            return T + u"\r\n" + U;
        case TPasteForm::TwoCells:
            return T + u"\t" + U;
        case TPasteForm::QuotedLines:
            return u"\"" + T + u"\r\n" + U + u"\"";
        case TPasteForm::DoubledQuotes:
            return u"\"" + T + u" \"\"" + U + u"\"\"\"";
        case TPasteForm::LeadingQuote:
            return u"\"" + T + u"\" " + U;
        case TPasteForm::LeadingTab:
            return u"\t" + T;
        case TPasteForm::PictureAlone:
        case TPasteForm::Nothing:
        case TPasteForm::GridCopy:
            break;
        }
        return String();
    }
    static void PutClipboard(TPasteForm Form, const String& Clip) {
        Clipboard()->Clear();
        switch (Form) {
        case TPasteForm::PictureAlone: {
            const TOwnedPtr<TBitmap> Picture(New<TBitmap>());
            Picture->SetSize(4, 4);
            Clipboard()->Assign(Picture.get());
            return;
        }
        case TPasteForm::Nothing:
        case TPasteForm::GridCopy:
            return;
        default:
            Clipboard()->SetAsText(Clip);
            return;
        }
    }
    // The grid's copy of the cells of data column ColIndex of records Id and Id + 1.
    void CopyCell(int Id, int ColIndex) {
        F.Table->Locate(u"Id", Id, {});
        F.Grid->Selection()->Rect()->Select(ColIndex, F.Table->GetBookmark(), false);
        F.Table->Locate(u"Id", Id + 1, {});
        F.Grid->Selection()->Rect()->Select(ColIndex, F.Table->GetBookmark(), true);
        CopyGridSelectionToClipboard(F.Grid, false);
        F.Grid->Selection()->Clear();
    }

    // False when the way offers no paste: a menu listing no paste item, a cell without an editor.
    bool Give(TPasteWay Way, TColumnKx* Col) {
        switch (Way) {
        case TPasteWay::CtrlV:
            Key(u'V', TShiftState{ssCtrl});
            return true;
        case TPasteWay::ShiftInsert:
            Key(VK_INSERT, TShiftState{ssShift});
            return true;
        case TPasteWay::EditorCtrlV:
        case TPasteWay::EditorShiftInsert:
        case TPasteWay::EditorCaret:
            Key(VK_F2);
            if (!F.EditorShown()) {
                return false;
            }
            if (Way == TPasteWay::EditorCaret) {
                F.Grid->InplaceEditor()->SetSelStart(static_cast<int>(F.Grid->InplaceEditor()->Text().size()));
                F.Grid->InplaceEditor()->SetSelLength(0);
            } else {
                F.Grid->InplaceEditor()->SelectAll();
            }
            if (Way == TPasteWay::EditorShiftInsert) {
                Key(VK_INSERT, TShiftState{ssShift});
            } else {
                Key(u'V', TShiftState{ssCtrl});
            }
            return true;
        case TPasteWay::CellMenu:
            return ClickListedPaste(CellMenuLeaves(), [](TMenuItem* Item) {
                return Item->ShortCut() == ShortCut(u'V', TShiftState{ssCtrl});
            });
        case TPasteWay::BarMenu:
            return ClickListedPaste(F.MenuLeaves(Col->GetSystemPopupMenu()->Items()),
                                    [](TMenuItem* Item) { return Item->Caption() == u"Paste"; });
        case TPasteWay::Tick:
            Key(VK_SPACE);
            return true;
        }
        return false;
    }
    template <class P> bool ClickListedPaste(const std::vector<TMenuItem*>& Items, P&& IsPaste) {
        for (TMenuItem* Item : Items) {
            if (IsPaste(Item)) {
                Item->Click();
                return true;
            }
        }
        return false;
    }
    // The items of the cell's menu a right press shows, as it lists them now.
    std::vector<TMenuItem*> CellMenuLeaves() {
        TPopupMenu* Menu = DBGridKxGlobalPopupMenu();
        bool Shown = false;
        Menu->OnPopup = [&Shown](TObject*) { Shown = true; };
        const TScopeExit Unhook([Menu] { Menu->OnPopup = nullptr; });
        const TRect R = F.Grid->CalcCellRect(F.Grid->Col(), F.Grid->Row());
        F.Click(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}, {}, mbRight);
        F.Settle();
        return Shown ? F.MenuLeaves(Menu->Items()) : std::vector<TMenuItem*>{};
    }

    // Every record the fixture made holds what it held, but the cells aimed at, which hold a value
    // given there; a paste offered that stored nothing told the user.
    std::string Check(bool Offered, bool Told) {
        TRecordsListKx* List = F.Table->MemTableData()->RecordsList();
        bool Stored = false;
        for (int I = 0; I < List->Count(); ++I) {
            TMemoryRecordKx* Rec = List->GetRec(I);
            const Variant IdValue = Rec->GetDataValue(0, dvvValueKx);
            if (IdValue.IsNull() || F.Original.count(IdValue.AsInteger()) == 0) {
                continue;
            }
            const int Id = IdValue.AsInteger();
            const std::vector<Variant>& Was = F.Original[Id];
            for (int FI = 0; FI < static_cast<int>(Was.size()); ++FI) {
                const String Value = VarToStr(Rec->GetDataValue(FI, dvvValueKx));
                if (Value == VarToStr(Was[static_cast<size_t>(FI)])) {
                    continue;
                }
                const auto Aimed = Allowed.find({Id, FI});
                const bool Given = Aimed != Allowed.end() &&
                                   std::find(Aimed->second.begin(), Aimed->second.end(), Value) != Aimed->second.end();
                if (!Given) {
                    return "record " + std::to_string(Id) + " " + Utf8(F.Table->Fields()[FI]->FieldName()) +
                           " changed from '" + Utf8(VarToStr(Was[static_cast<size_t>(FI)])) + "' to '" + Utf8(Value) +
                           "'" + (Told ? ", told" : ", untold");
                }
                Stored = true;
            }
        }
        if (Offered && !Stored && !Told) {
            return "nothing stored and nothing told";
        }
        return {};
    }

    // The table as the fixture made it, the columns anew with the two check boxes, the grid's paste on.
    void Reset() {
        F.Table->Cancel();
        F.Grid->SetEditorMode(false);
        F.Grid->Selection()->Clear();
        Clipboard()->Clear();
        F.MakeColumns();
        for (const char16_t* Name : {u"DL", u"Memo"}) {
            auto* Box = static_cast<TColumnKx*>(F.Grid->Columns()->Add());
            Box->SetFieldName(Name);
            Box->SetCheckboxes(true);
            Box->SetWidth(40);
        }
        F.Grid->SetEditActions({geaPasteKx});
        F.RestoreRecords();
        F.Form->SetFocus();
        F.Grid->SetFocus();
        F.Settle();
    }

    HeldEditPropertyFixture& F;
    std::mt19937 Rng;
    int A = 0;
    std::map<std::pair<int, int>, std::vector<String>> Allowed; // (Id, field index): the values given there
    std::map<std::pair<int, int>, std::vector<String>> Below;   // the same below record A, after an OK
};

TEST_F(HeldEditPropertyFixture, APasteGivesOnlyTheCellsItAimsAtTheValuesGivenOrTells) {
    RunTrials<PasteProperty>(*this, 60);
}

} // namespace
} // namespace kx::test
