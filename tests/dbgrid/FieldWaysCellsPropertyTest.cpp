// FieldWaysCellsPropertyTest.cpp: the grid half of the field-ways walk. Both grids, the axis grid
// and the data grid, show a field of every class the platform's field registry makes, each in the
// cell kinds it can take: its text, number, date or memo cell, a pick list, a check box. Each cell is
// given a value every way it offers: typed or pasted into its editor, its own text edited again,
// handed back by the text dialog of its ellipsis where no editor is shown, the next item of its pick
// list, an up-down step, a tick; then posted, cancelled or undone. The
// oracle is the boxes' (FieldWaysOracle.h): the field stores the value given, or the cell told the
// user (a beep or an error box) and the field holds what it held or what the cell showed, but it
// may not refuse a value the field holds as given. A step adds in the field's own arithmetic,
// computed there apart from the grid, from the value held and from amounts. Each cell is given two
// texts of its kind and an amount drawn from the seed (KX_PROPERTY_SEED, KX_PROPERTY_RUNS).
// An integer field is also shown as a key pick list and a lookup cell, limited to its list or not,
// with a handler of texts not in the list that adds the entry, one that adds nothing, or none, the
// setting drawn for each row; each is given a text inside its list and one outside it, typed,
// pasted into its editor or pasted through its menu. Its oracle is the list's own: the field stores
// the key of the entry the text given names (the text its editor shows, which completes a typed
// beginning), or the cell told the user and the field holds what it held. A key cell's list may
// also show one text for two entries (the record's key among them or not), hold recent texts that
// drop down as an entry's text is typed, one of which is chosen, and have an ellipsis whose text
// dialog hands a text back; a text two entries show names the record's key among them, or none.
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "editors/MemoEditFormsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/MRUListKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WinApi.h"
#include "tests/axisgrid/AxisGridInplaceEditTestSupport.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"
#include "tests/support/FieldWaysOracle.h"
#include "tests/support/PropertySeeds.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {
namespace {

enum class TCellKind { Plain, PickList, Checkbox, KeyPickList, Lookup, BareCheckbox };
enum class TCellWay {
    Typed,
    Pasted,
    EditedAgain,
    ChosenFromList,
    Stepped,
    Ticked,
    HandedBack,
    PastedByMenu,
    ChosenRecent,
    HandedBackToEditor
};
using TCellFinish = TWayOutcome::TFinish;

const char* CellWayName(TCellWay Way) {
    constexpr const char* Names[] = {"typed",
                                     "pasted",
                                     "edited again",
                                     "the next of its pick list",
                                     "stepped up from",
                                     "ticked",
                                     "handed back by the text dialog of its ellipsis",
                                     "pasted through its menu",
                                     "chosen from its recent texts",
                                     "handed back by the text dialog of its ellipsis to its editor"};
    return Names[static_cast<int>(Way)];
}

// The forms a clipboard comes in, each of the drawn text T (and a second text U): T alone, T with the
// line break a copied row ends with, T and U on two lines, T and U in two cells, and what no cell
// takes as a text: the grid's interchange block alone, a picture alone, nothing.
enum class TClipForm { OneLine, RowEnd, TwoLines, TwoCells, Interchange, PictureAlone, Nothing };
constexpr int ClipForms = 7;

const char* ClipFormName(TClipForm Form) {
    constexpr const char* Names[] = {"",
                                     " with the row's line break",
                                     " and a second line",
                                     " and a second cell",
                                     " as an interchange block alone",
                                     " as a picture alone",
                                     " as nothing"};
    return Names[static_cast<int>(Form)];
}

// One way a cell is given a value: the way, the text and, for a paste, the clipboard's form.
struct TGiving {
    TCellWay Way;
    String Text;
    TClipForm Form = TClipForm::OneLine;
};

// The seeds that draw the texts: KX_PROPERTY_SEED names a first, KX_PROPERTY_RUNS how many.
std::vector<std::uint64_t> PropertySeeds() {
    const std::vector<unsigned> Seeds = PropertySeedsOr({20261215});
    return {Seeds.begin(), Seeds.end()};
}

// The text dialog hands back the text a row gives it.
struct TTextDialog {
    static inline String Result;
    static bool Proc(String& Text, const TRect&, bool) {
        Text = Result;
        return true;
    }
};

// One bar of both grids: a field shown as a cell of a kind.
struct TCellBar {
    const TFieldKind* Field;
    TCellKind Kind;
};

const char16_t* const CellTextTexts[] = {u"abc", u"abcdefg", u"a\u4E2Db", u"\u00E9t\u00E9"};
const char16_t* const CellNumberTexts[] = {u"1,5",     u"0,30000000000000004", u"16777217",
                                           u"0,12345", u"1000000000000008",    u"9007199254740993"};
// Moments as the boxes' walk gives them: a year of five digits, a time on a date field, a date on a
// time field, fractions of a second (",5" is half of one) to a millisecond and finer; date-time
// texts are the oracle's DateTimeWalkTexts.
const char16_t* const CellDateTexts[] = {u"15.03.2024", u"29.02.2023", u"31.04.2024", u"01.01.10000",
                                         u"01.02.2023 12:00"};
const char16_t* const CellTimeTexts[] = {u"08:30:15", u"30:45:30", u"12:00:00,5", u"12:00:00,0005", u"01.02.2023"};
const char16_t* const CellBooleanTexts[] = {u"True", u"abc"};

// The key cells' lists: the keys 1, 5 and 7 (the field holds 5 before each row) shown as the key
// pick list's one, five, seven and the lookup's K1, K5, K7; a handler that adds an entry gives it
// the key 9. Texts inside each list (one in capitals), and outside it: another text, a key's own
// text, an entry's beginning.
constexpr int ListKeys[] = {1, 5, 7};
constexpr int AddedListKey = 9;
const char16_t* const PickListTexts[] = {u"one", u"five", u"seven"};
const char16_t* const LookupTexts[] = {u"K1", u"K5", u"K7"};
const char16_t* const PickListInsideTexts[] = {u"one", u"seven", u"SEVEN"};
const char16_t* const PickListOutsideTexts[] = {u"four", u"x", u"7", u"s"};
const char16_t* const LookupInsideTexts[] = {u"K1", u"K7", u"k7"};
const char16_t* const LookupOutsideTexts[] = {u"K9", u"Kx", u"7", u"K"};

enum class TListHandler { None, AddsNothing, AddsTheEntry };

// How a key cell treats texts outside its list in one row, and what else its list holds.
struct TListSetting {
    int Limit = 0; // 0: the default, 1: limited, 2: not limited
    TListHandler Handler = TListHandler::None;
    // The entry (an index of ListKeys) whose text the key 3 shows too; -1: none; AllRepeated: every
    // entry's text is shown by a second entry (MirrorListKeys).
    int Repeated = -1;
    bool RecentEntries = false; // the recent texts are entries' texts too, of the keys 10, 11, 12
};

// Recent texts of the key cells: an entry's text and more, so that typing the entry's text drops
// them down. The entry's text is each one's first RecentTyped characters.
const char16_t* const PickListRecentTexts[] = {u"one0", u"sevenzz", u"five0"};
const char16_t* const LookupRecentTexts[] = {u"K10", u"K7zz", u"K50"};
constexpr int RepeatedListKey = 3;
constexpr int AllRepeated = 3;
constexpr int MirrorListKeys[] = {2, 6, 8}; // the second entries of ListKeys' texts under AllRepeated
constexpr int RecentListKeys[] = {10, 11, 12};

// How a row's list differs from the fixture's, for the report of a fault.
std::string ListExtrasName(const TListSetting& Setting) {
    std::string Name;
    if (Setting.Repeated == AllRepeated) {
        Name += ", the keys 2, 6 and 8 showing the texts of 1, 5 and 7 too";
    } else if (Setting.Repeated >= 0) {
        Name += ", the key 3 showing the text of " + std::to_string(ListKeys[Setting.Repeated]) + " too";
    }
    return Name + (Setting.RecentEntries ? ", recent texts in the list" : "");
}

String RecentTyped(const String& Recent) {
    return Recent.substr(0, Recent.size() - (Recent.back() == u'0' ? 1 : 2));
}

// A key cell's entries in one row: the fixture's, those Setting adds and the handler's.
std::vector<std::pair<String, int>> ListEntries(TCellKind Kind, const TListSetting& Setting, const String& Added) {
    const bool Lookup = Kind == TCellKind::Lookup;
    const char16_t* const* Shown = Lookup ? LookupTexts : PickListTexts;
    std::vector<std::pair<String, int>> Entries;
    for (size_t I = 0; I < std::size(ListKeys); ++I) {
        Entries.emplace_back(Shown[I], ListKeys[I]);
    }
    if (Setting.Repeated >= 0 && Setting.Repeated < AllRepeated) {
        Entries.emplace_back(Shown[Setting.Repeated], RepeatedListKey);
    }
    for (size_t I = 0; Setting.Repeated == AllRepeated && I < std::size(ListKeys); ++I) {
        Entries.emplace_back(Shown[I], MirrorListKeys[I]);
    }
    for (size_t I = 0; Setting.RecentEntries && I < std::size(RecentListKeys); ++I) {
        Entries.emplace_back(Lookup ? LookupRecentTexts[I] : PickListRecentTexts[I], RecentListKeys[I]);
    }
    if (!Added.empty()) {
        Entries.emplace_back(Added, AddedListKey);
    }
    return Entries;
}

// The key of the entry Text names in a key cell's list (Held, the key the field holds, of entries
// that show it alike), letter case aside where no entry shows it as given; none for any other text,
// or for one several entries show, none of them Held.
std::optional<int> ListKeyOf(TCellKind Kind, const String& Text, const String& Added, const TListSetting& Setting,
                             int Held) {
    const std::vector<std::pair<String, int>> Entries = ListEntries(Kind, Setting, Added);
    std::vector<int> Keys;
    for (const bool IgnoreCase : {false, true}) {
        for (const auto& [Shown, Key] : Entries) {
            const bool Same = IgnoreCase ? AnsiUpperCase(Shown) == AnsiUpperCase(Text) : Shown == Text;
            if (Same) {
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
    if (std::find(Keys.begin(), Keys.end(), Held) != Keys.end()) {
        return Held;
    }
    return std::nullopt;
}

class FieldWaysCellsPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        // The shared default behaviour of cell buttons, whose ellipsis shows the text dialog.
        OwnCenter = GlobalAxisGridCenter() == nullptr;
        if (OwnCenter) {
            InitDBAxisGridUnitKx();
        }
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        Settings = NumberLocales()[0].Settings; // ',' and no-break spaces
        Settings.DateSeparator = u'.';
        Settings.TimeSeparator = u':';
        Settings.ShortDateFormat = u"dd.mm.yyyy";
        Settings.LongTimeFormat = u"hh:nn:ss";
        Scope.emplace(Settings);
        Table = MakeFieldClassesTable(Kinds);
        MakeListKeys();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(20, 20, 1400, 500);
        Form->Show();
        for (const TFieldKind& Kind : Kinds) {
            if (Kind.Kind == TValueKind::Picture) {
                continue;
            }
            Bars.push_back({&Kind, TCellKind::Plain});
            const bool Memo = Table->FieldByName(Kind.Name)->IsBlob();
            if ((Kind.Kind == TValueKind::Text && !Memo) || Kind.Kind == TValueKind::Number) {
                Bars.push_back({&Kind, TCellKind::PickList});
            }
            if (Kind.Kind == TValueKind::Boolean || Kind.Type == ftInteger || Kind.Type == ftString ||
                Kind.Type == ftMemo) {
                Bars.push_back({&Kind, TCellKind::Checkbox});
            }
            // A box on a text with no key list can show only grey.
            if (Kind.Type == ftString || Kind.Type == ftMemo) {
                Bars.push_back({&Kind, TCellKind::BareCheckbox});
            }
            if (Kind.Type == ftInteger) {
                Bars.push_back({&Kind, TCellKind::KeyPickList});
                Bars.push_back({&Kind, TCellKind::Lookup});
            }
        }
        MakeAxisGrid();
        MakeDataGrid();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Form->Free();
        Source->Free();
        Table->Free();
        ListKeysTable->Free();
        Scope.reset();
        SetErrorBoxHook(nullptr);
        if (OwnCenter) {
            DoneDBAxisGridUnitKx();
        }
        DrainMessageQueue();
    }

    // A pick list's items are the held text and the next one; a check box on a text field checks
    // "Checked", which a field of 6 cannot take.
    void SetUpBar(TAxisBarKx* Bar, const TCellBar& Spec) {
        Bar->SetFieldName(Spec.Field->Name);
        if (Spec.Kind == TCellKind::Lookup) {
            TDBLookupDataKx* Lookup = Bar->LookupParams();
            Lookup->SetKeyFieldNames(Spec.Field->Name);
            Lookup->SetLookupDataSet(ListKeysTable);
            Lookup->SetLookupKeyFieldNames(u"KeyId");
            Lookup->SetLookupDisplayFieldName(u"Name");
        }
        if (Spec.Kind == TCellKind::KeyPickList) {
            ResetKeyPickList(Bar);
        }
        if (Spec.Kind == TCellKind::PickList) {
            Bar->PickList()->Add(u"x");
        }
        if (Spec.Kind == TCellKind::BareCheckbox) {
            Bar->SetCheckboxes(true);
        }
        if (Spec.Kind == TCellKind::Checkbox) {
            Bar->SetCheckboxes(true);
            if (Spec.Field->Kind == TValueKind::Text) {
                Bar->KeyList()->Add(u"Checked");
                Bar->KeyList()->Add(u"old");
            }
        }
    }

    void MakeAxisGrid() {
        AxisGrid = New<TEditAxisGrid>(Form);
        AxisGrid->SetParent(Form);
        AxisGrid->SetBounds(0, 0, 320, 60);
        AxisGrid->SetDataSourceProp(Source);
        AxisGrid->SetDrawMemoText(true);
        MakeEditableBars(AxisGrid, static_cast<int>(Bars.size()), 2,
                         [this](TAxisBarKx* Bar, int I) { SetUpBar(Bar, Bars[static_cast<size_t>(I)]); });
    }

    void MakeDataGrid() {
        DataGrid = New<TTestDBGridKx>(Form);
        DataGrid->SetParent(Form);
        DataGrid->SetBounds(0, 130, 320, 60);
        DataGrid->SetDrawMemoText(true);
        for (const TCellBar& Spec : Bars) {
            SetUpBar(static_cast<TColumnKx*>(DataGrid->Columns()->Add()), Spec);
        }
        DataGrid->SetDataSourceProp(Source);
    }

    // The lookup cells' list: K1, K5 and K7 for the keys 1, 5 and 7.
    void MakeListKeys() {
        ListKeysTable = MakeTable(u"ListKeys");
        AddInteger(ListKeysTable, u"KeyId");
        AddString(ListKeysTable, u"Name", 10, true);
        ListKeysTable->Open();
        for (size_t I = 0; I < std::size(ListKeys); ++I) {
            AddListKey(ListKeys[I], LookupTexts[I]);
        }
    }
    void AddListKey(int Key, const String& Name) {
        ListKeysTable->Append();
        ListKeysTable->FieldByName(u"KeyId")->SetAsInteger(Key);
        ListKeysTable->FieldByName(u"Name")->SetAsString(Name);
        ListKeysTable->Post();
    }
    static void ResetKeyPickList(TAxisBarKx* Bar) {
        Bar->KeyList()->Clear();
        Bar->PickList()->Clear();
        for (size_t I = 0; I < std::size(ListKeys); ++I) {
            Bar->KeyList()->Add(IntToStr(ListKeys[I]));
            Bar->PickList()->Add(PickListTexts[I]);
        }
    }
    // Bar I's list as the fixture made it, treating texts outside it as Setting says; its handler
    // notes the entry it adds in AddedListText.
    void SetUpList(TAxisBarKx* Bar, TCellKind Kind, const TListSetting& Setting) {
        AddedListText.clear();
        while (ListKeysTable->Locate(u"KeyId", AddedListKey, {})) {
            ListKeysTable->Delete();
        }
        if (Kind == TCellKind::KeyPickList) {
            ResetKeyPickList(Bar);
        }
        AddListExtras(Bar, Kind, Setting);
        Bar->OnNotInList = nullptr;
        if (Setting.Handler != TListHandler::None) {
            const bool Adds = Setting.Handler == TListHandler::AddsTheEntry;
            Bar->OnNotInList = [this, Bar, Kind, Adds](TObject*, const String& Text, bool& Recheck) {
                if (!Adds || !AddedListText.empty()) {
                    return;
                }
                if (Kind == TCellKind::Lookup) {
                    AddListKey(AddedListKey, Text);
                } else {
                    Bar->KeyList()->Add(IntToStr(AddedListKey));
                    Bar->PickList()->Add(Text);
                }
                AddedListText = Text;
                Recheck = true;
            };
        }
        Bar->SetLimitTextToListValuesStored(false);
        if (Setting.Limit > 0) {
            Bar->SetLimitTextToListValues(Setting.Limit == 1);
        }
    }

    // The entries Setting adds to the fixture's list, after those of the row before are gone.
    void AddListExtras(TAxisBarKx* Bar, TCellKind Kind, const TListSetting& Setting) {
        for (const int Key : {RepeatedListKey, MirrorListKeys[0], MirrorListKeys[1], MirrorListKeys[2],
                              RecentListKeys[0], RecentListKeys[1], RecentListKeys[2]}) {
            while (ListKeysTable->Locate(u"KeyId", Key, {})) {
                ListKeysTable->Delete();
            }
        }
        const std::vector<std::pair<String, int>> Entries = ListEntries(Kind, Setting, String());
        for (size_t I = std::size(ListKeys); I < Entries.size(); ++I) {
            if (Kind == TCellKind::Lookup) {
                AddListKey(Entries[I].second, Entries[I].first);
            } else {
                Bar->KeyList()->Add(IntToStr(Entries[I].second));
                Bar->PickList()->Add(Entries[I].first);
            }
        }
    }

    // The cell's recent texts hold Recent alone; the entry's text it begins with is typed into the
    // editor, and Recent chosen from the list that drops down. The editor's text is what is given.
    void ChooseRecentText(bool Axis, int I, const String& Recent, TInplaceEdit*& Editor, bool& Offered) {
        TMRUListKx* List = BarOf(Axis, I)->MRUList();
        List->Items()->Clear();
        List->Add(Recent);
        List->SetActive(true);
        Editor = OpenCell(Axis, I, true);
        if (Editor == nullptr || Editor->ReadOnly()) {
            Offered = false;
            return;
        }
        HeadlessBackend().TypeText(RecentTyped(Recent));
        Application()->ProcessMessages();
        if (List->DroppedDown()) {
            HeadlessBackend().KeyStroke(VK_DOWN, false, false, false);
            HeadlessBackend().KeyStroke(VK_RETURN, false, false, false);
            Application()->ProcessMessages();
        }
    }

    // The ellipsis of a key cell shows the text dialog, which hands Text back, with the cell's editor
    // shown or not.
    void HandBackListText(bool Axis, int I, const String& Text, bool ToEditor, TInplaceEdit*& Editor) {
        TAxisBarKx* Bar = BarOf(Axis, I);
        Editor = OpenCell(Axis, I, ToEditor);
        TTextDialog::Result = Text;
        const TEditTextProcKx Old = std::exchange(DefaultEditTextProcKx, &TTextDialog::Proc);
        TEditButtonKx* Button = Bar->EditButton();
        const TEditButtonStyleKx Style = Button->Style();
        Button->SetStyle(ebsEllipsisKx);
        const TScopeExit Restore([Old, Button, Style] {
            DefaultEditTextProcKx = Old;
            Button->SetStyle(Style);
        });
        bool Handled = false;
        GlobalAxisGridCenter()->EditButtonDefaultActionText(GridOf(Axis), Bar, Editor, nullptr, Bar->EditButton(),
                                                            nullptr, TRect{0, 0, 50, 20}, false, Handled);
    }

    TAxisBarKx* BarOf(bool Axis, int I) {
        return Axis ? AxisGrid->AxisBars()->GetAxisBar(I) : static_cast<TAxisBarKx*>(DataGrid->Columns()->GetColumn(I));
    }
    TCustomDBAxisGridKx* GridOf(bool Axis) {
        return Axis ? static_cast<TCustomDBAxisGridKx*>(AxisGrid) : static_cast<TCustomDBAxisGridKx*>(DataGrid);
    }

    // Puts the focus on bar I's cell of the record, its editor shown with the whole text selected.
    TInplaceEdit* OpenCell(bool Axis, int I, bool Editor) {
        TCustomDBAxisGridKx* Grid = GridOf(Axis);
        Grid->SetFocus();
        Grid->SetCol(Axis ? I + 1 : DataGrid->DataToRawColumn(I));
        Grid->SetRow(1);
        if (!Editor) {
            return nullptr;
        }
        Grid->ShowCellEditor();
        Application()->ProcessMessages();
        TInplaceEdit* E = Grid->InplaceEditor();
        if (E != nullptr && E->Visible()) {
            E->SelectAll();
            return E;
        }
        return nullptr;
    }

    // The value given, after the way is done on the cell; empty for the field's own value.
    String Enter(bool Axis, int I, const TGiving& Giving, TInplaceEdit*& Editor, bool& Offered) {
        const TCellWay Way = Giving.Way;
        const String& Text = Giving.Text;
        TAxisBarKx* Bar = BarOf(Axis, I);
        TField* F = Table->FieldByName(Bars[I].Field->Name);
        const bool ListCell = Bars[I].Kind == TCellKind::KeyPickList || Bars[I].Kind == TCellKind::Lookup;
        if (ListCell && (Way == TCellWay::HandedBack || Way == TCellWay::HandedBackToEditor)) {
            HandBackListText(Axis, I, Text, Way == TCellWay::HandedBackToEditor, Editor);
            return Text;
        }
        switch (Way) {
        case TCellWay::Typed:
        case TCellWay::Pasted:
        case TCellWay::EditedAgain:
            Editor = OpenCell(Axis, I, true);
            if (Editor == nullptr || Editor->ReadOnly()) {
                Offered = false; // a cell with no editor (a Boolean's box) or a shut one takes no text
                return String();
            }
            if (Way == TCellWay::Pasted) {
                PutClipboard(Giving.Form, Text);
                SendMessage(Editor->Handle(), WM_PASTE, 0, 0);
            } else if (Way == TCellWay::Typed) {
                HeadlessBackend().TypeText(Text);
            } else {
                const String Shown = Editor->Text();
                if (!Shown.empty()) {
                    HeadlessBackend().KeyStroke(VK_END, false, false, false);
                    HeadlessBackend().KeyStroke(VK_BACK, false, false, false);
                    HeadlessBackend().TypeText(Shown.substr(Shown.size() - 1));
                }
            }
            Application()->ProcessMessages();
            if (Way == TCellWay::Pasted) {
                Offered = TakesText(Giving.Form);
                return PastedValue(Axis, I, Way, Giving.Form, Text);
            }
            return Way == TCellWay::EditedAgain ? String() : Text;
        case TCellWay::ChosenFromList:
            OpenCell(Axis, I, false);
            Bar->PickList()->Clear();
            Bar->PickList()->Add(F->Text());
            Bar->PickList()->Add(Text);
            Bar->StepCellValue(1.0L);
            return Text;
        case TCellWay::Stepped: {
            OpenCell(Axis, I, false);
            const String Given = SteppedNumberText(*F);
            Bar->StepCellValue(1.0L);
            return Given;
        }
        case TCellWay::HandedBack: {
            // The ellipsis pressed where no cell editor is shown: the text dialog's result goes
            // straight to the field.
            OpenCell(Axis, I, false);
            TTextDialog::Result = Text;
            const TEditTextProcKx Old = std::exchange(DefaultEditTextProcKx, &TTextDialog::Proc);
            TEditButtonKx* Button = Bar->EditButton();
            const TEditButtonStyleKx Style = Button->Style();
            Button->SetStyle(ebsEllipsisKx);
            const auto Restore = [&] {
                DefaultEditTextProcKx = Old;
                Button->SetStyle(Style);
            };
            bool Handled = false;
            try {
                GridOf(Axis)->EditButtonDefaultAction(Bar, nullptr, nullptr, Button, nullptr, TRect{0, 0, 50, 20},
                                                      false, Handled);
            } catch (...) {
                Restore();
                throw;
            }
            Restore();
            return Text;
        }
        case TCellWay::PastedByMenu: {
            // The menu's Paste as the menu lists it now: a clipboard the cell cannot take offers none.
            OpenCell(Axis, I, false);
            PutClipboard(Giving.Form, Text);
            TMenuItem* Paste = Bar->GetPopupMenu()->Items()->Find(u"Paste");
            Offered = Paste != nullptr;
            if (Paste == nullptr) {
                return String();
            }
            Paste->Click();
            return PastedValue(Axis, I, Way, Giving.Form, Text);
        }
        case TCellWay::ChosenRecent:
            ChooseRecentText(Axis, I, Text, Editor, Offered);
            return Text;
        case TCellWay::Ticked: {
            // The value the tick means, whether or not the field takes it: a grey box is checked. A
            // step leaves a memo alone, as a cell it cannot change.
            OpenCell(Axis, I, false);
            Offered = !F->IsBlob() || static_cast<bool>(F->OnSetText);
            // A box that can show only grey gives nothing: the tick must be refused aloud.
            if (Bars[I].Kind == TCellKind::BareCheckbox) {
                Bar->StepCellValue(1.0L);
                return String();
            }
            const TCheckBoxState State = Bar->CheckboxState() == cbChecked ? cbUnchecked : cbChecked;
            Bar->StepCellValue(1.0L);
            if (Bars[I].Field->Kind == TValueKind::Text) {
                return State == cbChecked ? u"Checked" : u"old";
            }
            if (Bars[I].Field->Kind == TValueKind::Boolean) {
                return State == cbChecked ? u"True" : u"False";
            }
            return State == cbChecked ? u"1" : u"0";
        }
        }
        return Text;
    }

    std::string Row(bool Axis, int I, const TGiving& Giving, TCellFinish Finish, const TListSetting& Setting = {}) {
        const TCellWay Way = Giving.Way;
        const String& Text = Giving.Text;
        const TFieldKind& Kind = *Bars[I].Field;
        const bool ListCell = Bars[I].Kind == TCellKind::KeyPickList || Bars[I].Kind == TCellKind::Lookup;
        if (ListCell) {
            SetUpList(BarOf(Axis, I), Bars[I].Kind, Setting);
        }
        ResetFieldClasses(*Table, {Kind});
        TField* Field = Table->FieldByName(Kind.Name);
        if (Way == TCellWay::Stepped && !Text.empty()) {
            SetStart(*Table, *Field, Text);
        }
        const String Held = Snapshot(*Field, Kind.Kind);
        const int HeldKey = ListCell && !Field->IsNull() ? Field->AsInteger() : -1;
        const int Beeps = HeadlessBackend().BeepCount();
        const size_t Boxes = Errors.size();
        TInplaceEdit* Editor = nullptr;
        bool Offered = true;
        String Given;
        String Shown;
        try {
            Given = Enter(Axis, I, Giving, Editor, Offered);
            if (Finish == TCellFinish::Undo && Editor != nullptr && Editor->HandleAllocated()) {
                SendMessage(Editor->Handle(), WM_UNDO, 0, 0);
                Application()->ProcessMessages();
            }
            Shown = Editor != nullptr && Editor->Visible() ? Editor->Text() : Field->Text();
            if (Finish == TCellFinish::Cancel) {
                GridOf(Axis)->HideCellEditor();
                Table->Cancel();
            } else if (Table->State() != dsBrowse) {
                Table->Post();
            }
        } catch (const EAbort&) {
        } catch (const Exception& E) {
            // Raised in a message handler or a post, the application's error box shows it.
            Errors.push_back(E.Message());
        }
        GridOf(Axis)->HideCellEditor();
        if (Table->State() != dsBrowse) {
            Table->Cancel();
        }
        Application()->ProcessMessages();
        TWayOutcome Outcome;
        Outcome.Finish = Finish;
        Outcome.Offered = Offered;
        Outcome.EditedAgain = Way == TCellWay::EditedAgain;
        Outcome.Told = HeadlessBackend().BeepCount() != Beeps || Errors.size() != Boxes;
        Outcome.Held = Held;
        Outcome.Given = Given;
        Outcome.GivenStored = !Given.empty() && Holds(*Field, Kind.Kind, Given);
        Outcome.Shown = Shown;
        Outcome.ShownLeft = Shown;
        if (ListCell && Outcome.Offered) {
            // The key given is the one the text names: the editor's text for a typed or pasted one
            // (a beginning typed is completed), the clipboard's for the menu's paste. A text naming
            // none gives nothing, and the cell must say so.
            const bool Whole = Way == TCellWay::PastedByMenu || Way == TCellWay::HandedBack;
            const std::optional<int> Key = ListKeyOf(Bars[I].Kind,
                                                     Way == TCellWay::PastedByMenu ? Given
                                                     : Whole                       ? Text
                                                                                   : Shown,
                                                     AddedListText, Setting, HeldKey);
            Outcome.Given = Key ? IntToStr(*Key) : String();
            Outcome.GivenStored = Key && Holds(*Field, Kind.Kind, Outcome.Given);
            Outcome.Shown = Outcome.ShownLeft = Outcome.Given;
        }
        return WayVerdict(*Field, Kind.Kind, Outcome);
    }

    // A number below N drawn from State.
    static size_t Draw(std::uint64_t& State, size_t N) {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<size_t>(State >> 33) % N;
    }
    static TListSetting DrawListSetting(std::uint64_t& State) {
        TListSetting Setting;
        Setting.Limit = static_cast<int>(Draw(State, 3));
        Setting.Handler = static_cast<TListHandler>(Draw(State, 3));
        DrawListExtras(State, Setting);
        return Setting;
    }
    // The entries a key cell's list holds besides the fixture's: one text or every text for two
    // entries (the record's key 5 among them or not), recent texts that are entries' texts too.
    static void DrawListExtras(std::uint64_t& State, TListSetting& Setting) {
        const int Repeated[] = {-1, 0, 1, AllRepeated};
        Setting.Repeated = Repeated[Draw(State, std::size(Repeated))];
        Setting.RecentEntries = Draw(State, 2) == 0;
    }

    // Two of the kind's texts, drawn from State: every text of a kind is given in some cell of it.
    std::vector<String> TextsFor(const TFieldKind& Kind, std::uint64_t& State) const {
        std::vector<String> All = AllTextsFor(Kind);
        std::vector<String> Drawn;
        for (int I = 0; I < 2 && !All.empty(); ++I) {
            State = State * 6364136223846793005ULL + 1442695040888963407ULL;
            const size_t Pick = static_cast<size_t>(State >> 33) % All.size();
            Drawn.push_back(All[Pick]);
            All.erase(All.begin() + static_cast<std::ptrdiff_t>(Pick));
        }
        return Drawn;
    }

    std::vector<String> AllTextsFor(const TFieldKind& Kind) const {
        const TField* F = Table->FieldByName(Kind.Name);
        switch (Kind.Kind) {
        case TValueKind::Number:
            return {std::begin(CellNumberTexts), std::end(CellNumberTexts)};
        case TValueKind::Boolean:
            return {std::begin(CellBooleanTexts), std::end(CellBooleanTexts)};
        case TValueKind::Date:
            if (dynamic_cast<const TTimeField*>(F) != nullptr) {
                return {std::begin(CellTimeTexts), std::end(CellTimeTexts)};
            }
            if (dynamic_cast<const TDateField*>(F) != nullptr) {
                return {std::begin(CellDateTexts), std::end(CellDateTexts)};
            }
            if (Kind.Type == ftTimeStampOffset) {
                std::vector<String> Texts(std::begin(DateTimeWalkTexts), std::end(DateTimeWalkTexts));
                Texts.insert(Texts.end(), std::begin(ZonedWalkTexts), std::end(ZonedWalkTexts));
                return Texts;
            }
            return {std::begin(DateTimeWalkTexts), std::end(DateTimeWalkTexts)};
        default:
            return {std::begin(CellTextTexts), std::end(CellTextTexts)};
        }
    }

    // A key cell's ways beside typing and pasting: an inside or an outside text handed back by its
    // ellipsis's dialog, with its editor shown or not, and a recent text chosen.
    static void AddListExtraWays(bool Lookup, TCellFinish Finish, std::uint64_t& State,
                                 const std::vector<String>& Inside, const std::vector<String>& Outside,
                                 std::vector<TGiving>& Ways) {
        if (Finish == TCellFinish::Undo) {
            return;
        }
        const std::vector<String>& Texts = Draw(State, 2) == 0 ? Inside : Outside;
        const TCellWay Way = Draw(State, 2) == 0 ? TCellWay::HandedBack : TCellWay::HandedBackToEditor;
        Ways.push_back({Way, Texts[Draw(State, Texts.size())]});
        const char16_t* const* Recent = Lookup ? LookupRecentTexts : PickListRecentTexts;
        Ways.push_back({TCellWay::ChosenRecent, Recent[Draw(State, std::size(LookupRecentTexts))]});
    }

    // The ways bar I's cell offers, with the texts each is given.
    // A key cell's texts are drawn from ListState: the other cells' draws follow the seed as before.
    std::vector<TGiving> Ways(int I, TCellFinish Finish, std::uint64_t& State, std::uint64_t& ListState,
                              std::uint64_t& FormState) const {
        const TCellBar& Spec = Bars[I];
        std::vector<TGiving> Ways;
        if (Spec.Kind == TCellKind::Checkbox || Spec.Kind == TCellKind::BareCheckbox) {
            if (Finish != TCellFinish::Undo) {
                Ways.push_back({TCellWay::Ticked, String()});
            }
            return Ways;
        }
        if (Spec.Kind == TCellKind::KeyPickList || Spec.Kind == TCellKind::Lookup) {
            const bool Lookup = Spec.Kind == TCellKind::Lookup;
            const std::vector<String> Inside =
                Lookup ? std::vector<String>(std::begin(LookupInsideTexts), std::end(LookupInsideTexts))
                       : std::vector<String>(std::begin(PickListInsideTexts), std::end(PickListInsideTexts));
            const std::vector<String> Outside =
                Lookup ? std::vector<String>(std::begin(LookupOutsideTexts), std::end(LookupOutsideTexts))
                       : std::vector<String>(std::begin(PickListOutsideTexts), std::end(PickListOutsideTexts));
            for (const std::vector<String>* Texts : {&Inside, &Outside}) {
                const String& Text = (*Texts)[Draw(ListState, Texts->size())];
                Ways.push_back({TCellWay::Typed, Text});
                Ways.push_back({TCellWay::Pasted, Text});
                if (Finish != TCellFinish::Undo) {
                    Ways.push_back({TCellWay::PastedByMenu, Text, DrawListClipForm(FormState)});
                }
            }
            AddListExtraWays(Lookup, Finish, ListState, Inside, Outside, Ways);
            return Ways;
        }
        if (Spec.Kind == TCellKind::PickList) {
            if (Finish != TCellFinish::Undo) {
                for (const String& Text : TextsFor(*Spec.Field, State)) {
                    Ways.push_back({TCellWay::ChosenFromList, Text});
                }
            }
            return Ways;
        }
        for (const String& Text : TextsFor(*Spec.Field, State)) {
            Ways.push_back({TCellWay::Typed, Text});
            Ways.push_back({TCellWay::Pasted, Text});
            if (Spec.Field->Kind == TValueKind::Text && Finish != TCellFinish::Undo) {
                Ways.push_back({TCellWay::HandedBack, Text});
            }
        }
        AddClipboardWays(Spec, Finish, FormState, Ways);
        if (Finish != TCellFinish::Undo) {
            Ways.push_back({TCellWay::EditedAgain, String()});
        }
        // Every number cell steps: from the value held, and from amounts the field holds.
        if (Finish != TCellFinish::Undo && Spec.Field->Kind == TValueKind::Number) {
            Ways.push_back({TCellWay::Stepped, String()});
            for (const String& Start : StepStarts(*Table->FieldByName(Spec.Field->Name), State)) {
                Ways.push_back({TCellWay::Stepped, Start});
            }
        }
        return Ways;
    }

    // ---- the clipboard's forms

    // The clipboard as Form holds Text: the second text of a form of two is Text's first half.
    static void PutClipboard(TClipForm Form, const String& Text) {
        Clipboard()->Clear();
        switch (Form) {
        case TClipForm::OneLine:
        case TClipForm::RowEnd:
        case TClipForm::TwoLines:
        case TClipForm::TwoCells:
            Clipboard()->SetAsText(ClipText(Form, Text));
            return;
        case TClipForm::Interchange:
            Clipboard()->SetAsData(RegisterClipboardFormat(GridInterchangeClipboardFormatName), TBytes{1, 0, 0, 0});
            return;
        case TClipForm::PictureAlone: {
            const TOwnedPtr<TBitmap> Picture(New<TBitmap>());
            Picture->SetSize(4, 4);
            Clipboard()->Assign(Picture.get());
            return;
        }
        case TClipForm::Nothing:
            return;
        }
    }
    static bool TakesText(TClipForm Form) {
        return Form == TClipForm::OneLine || Form == TClipForm::RowEnd || Form == TClipForm::TwoLines ||
               Form == TClipForm::TwoCells;
    }
    static String SecondText(const String& Text) { return Text.substr(0, (Text.size() + 1) / 2); }
    static String ClipText(TClipForm Form, const String& Text) {
        switch (Form) {
        case TClipForm::RowEnd:
            return Text + u"\r\n";
        case TClipForm::TwoLines:
            return Text + u"\r\n" + SecondText(Text);
        case TClipForm::TwoCells:
            return Text + u"\t" + SecondText(Text);
        default:
            return Text;
        }
    }
    // The value a paste of Form gives bar I's cell. A cell of several lines (a memo, or a text
    // cell set to wrap, as string cells are by default) keeps the lines, one of one line joins them
    // with a space; a number cell reads the lines itself; a tab is a character of the one cell
    // pasted into. The menu's paste replaces the value, and the line break ending a copied row
    // belongs to no cell; a paste into the editor inserts the text, a cell of several lines keeping
    // that break too.
    String PastedValue(bool Axis, int I, TCellWay Way, TClipForm Form, const String& Text) {
        if (!TakesText(Form)) {
            return String();
        }
        const TCellBar& Spec = Bars[I];
        const TFieldType Type = Spec.Field->Type;
        const bool Plain = Spec.Kind == TCellKind::Plain;
        const bool Lines =
            Plain && (BarOf(Axis, I)->WordWrap() || Type == ftMemo || Type == ftOraClob || Type == ftWideMemo);
        if (Form == TClipForm::OneLine) {
            return Text;
        }
        if (Form == TClipForm::RowEnd) {
            return Lines && Way == TCellWay::Pasted ? ClipText(Form, Text) : Text;
        }
        if (Form == TClipForm::TwoCells || (Plain && Spec.Field->Kind == TValueKind::Number)) {
            return ClipText(Form, Text);
        }
        return Text + (Lines ? u"\r\n" : u" ") + SecondText(Text);
    }
    static TClipForm DrawClipForm(std::uint64_t& State) { return static_cast<TClipForm>(Draw(State, ClipForms)); }
    // A key cell's text alone or with its row's line break, or what no cell takes as a text.
    static TClipForm DrawListClipForm(std::uint64_t& State) {
        constexpr TClipForm Forms[] = {TClipForm::OneLine, TClipForm::RowEnd, TClipForm::PictureAlone,
                                       TClipForm::Nothing};
        return Forms[Draw(State, std::size(Forms))];
    }
    // A text cell's or a number cell's paste into its editor and through its menu, each of a
    // clipboard of a form drawn from FormState.
    void AddClipboardWays(const TCellBar& Spec, TCellFinish Finish, std::uint64_t& FormState,
                          std::vector<TGiving>& Ways) const {
        if (Spec.Field->Kind != TValueKind::Text && Spec.Field->Kind != TValueKind::Number) {
            return;
        }
        std::vector<String> All = AllTextsFor(*Spec.Field);
        const String& Text = All[Draw(FormState, All.size())];
        Ways.push_back({TCellWay::Pasted, Text, DrawClipForm(FormState)});
        if (Finish != TCellFinish::Undo) {
            Ways.push_back({TCellWay::PastedByMenu, Text, DrawClipForm(FormState)});
        }
    }

    TVirtualClockScope Clock;
    bool OwnCenter = false;
    TFormatSettings Settings;
    std::optional<TFormatSettingsScope> Scope;
    std::vector<TFieldKind> Kinds;
    std::vector<TCellBar> Bars;
    std::vector<String> Errors;
    TMemTableKx* Table = nullptr;
    TMemTableKx* ListKeysTable = nullptr; // the lookup cells' list
    String AddedListText;                 // the entry a handler added in this row
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TEditAxisGrid* AxisGrid = nullptr;
    TTestDBGridKx* DataGrid = nullptr;
};

TEST_F(FieldWaysCellsPropertyTest, EveryCellOfBothGridsStoresWhatWasGivenOrTellsAndChangesNothing) {
    ASSERT_GE(Kinds.size(), 30u) << "every field class a cell can be given a value";
    for (const std::uint64_t Seed : PropertySeeds()) {
        std::uint64_t State = Seed;
        std::uint64_t ListState = ~Seed;
        std::uint64_t FormState = Seed ^ 0x9E3779B97F4A7C15ULL;
        std::vector<std::string> Wrong;
        for (const bool Axis : {true, false}) {
            for (int I = 0; I < static_cast<int>(Bars.size()); ++I) {
                for (const TCellFinish Finish : {TCellFinish::Post, TCellFinish::Cancel, TCellFinish::Undo}) {
                    // The sanitizer pass ends each cell one way, the next cell and the other grid
                    // another.
                    if (!InSanitizerShare(static_cast<std::size_t>(I + (Axis ? 0 : 1) + static_cast<int>(Finish)))) {
                        continue;
                    }
                    for (const TGiving& Giving : Ways(I, Finish, State, ListState, FormState)) {
                        const bool ListCell =
                            Bars[I].Kind == TCellKind::KeyPickList || Bars[I].Kind == TCellKind::Lookup;
                        const TListSetting Setting = ListCell ? DrawListSetting(ListState) : TListSetting{};
                        const std::string Fault = Row(Axis, I, Giving, Finish, Setting);
                        if (Fault.empty()) {
                            continue;
                        }
                        const TField* F = Table->FieldByName(Bars[I].Field->Name);
                        const char* Cell = Bars[I].Kind == TCellKind::PickList       ? " pick list"
                                           : Bars[I].Kind == TCellKind::Checkbox     ? " check box"
                                           : Bars[I].Kind == TCellKind::BareCheckbox ? " check box without a key list"
                                           : Bars[I].Kind == TCellKind::KeyPickList  ? " key pick list"
                                           : Bars[I].Kind == TCellKind::Lookup       ? " lookup"
                                                                                     : "";
                        const char* Limits[] = {" (default limit", " (limited", " (not limited"};
                        const char* Handlers[] = {", no handler)", ", a handler adding nothing)",
                                                  ", a handler adding the entry)"};
                        const std::string Listed = ListCell ? std::string(Limits[Setting.Limit]) +
                                                                  Handlers[static_cast<int>(Setting.Handler)] +
                                                                  ListExtrasName(Setting)
                                                            : std::string();
                        Wrong.push_back(std::string(Axis ? "axis grid" : "data grid") + Cell + Listed + ", " +
                                        Utf16ToUtf8(F->ClassName() + u" " + F->FieldName()) + ", " +
                                        CellWayName(Giving.Way) + " \"" + Utf16ToUtf8(Giving.Text) + "\"" +
                                        ClipFormName(Giving.Form) +
                                        (Finish == TCellFinish::Post     ? ", posted: "
                                         : Finish == TCellFinish::Cancel ? ", cancelled: "
                                                                         : ", undone: ") +
                                        Fault);
                    }
                }
            }
        }
        for (const std::string& W : Wrong) {
            ADD_FAILURE() << "seed " << Seed << ": " << W;
        }
    }
}

} // namespace
} // namespace kx::test
