// The cell editor's drop-down lists through injected keys: the pick list (opening, following the
// keys, accepting, restoring, its height and a size the user gave it), the column's pop-up data
// grid (a double made by the pop-up data grid factory), the calendar and the calculator.
#include "gridbase/SpecRowKx.h"
#include "tests/axisgrid/AxisGridInplaceEditTestSupport.h"

#include "editors/CalculatorKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/PopupDateTimePickerKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Messages.h"

#include <memory>

namespace kx::test {
namespace {

// Stands in for the grid add-ons' pop-up data grid: it shows the rows of its source and keeps
// the key of the selected one; Down selects the next row.
class TFakeDataList : public TCustomDBAxisGridKx, public IPopupDataListKx {
public:
    // The class reference is built on the first call and shared by later ones. It names the grid's
    // class as its parent, and ClassType hands out the same reference for each instance.
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFakeDataList>(u"TFakeDataList", &TCustomDBAxisGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    TGridLineColorsKx* NewGridLineColors() override { return New<TTestAxisGridLineParams>(this); }
    // Selection by index plays no part in this double: the chosen row is known only by its key in
    // FKey.
    int GetSelectedIndex() override { return -1; }
    void SetSelectedIndex(int) override {}

    // Keeps the binding without touching FKey, so a key set earlier stays in place. The source is
    // only pointed to, and ListFieldIndex is ignored.
    void SetListBinding(TDataSource* Source, const String& KeyFieldNames, const String& ListFieldNames,
                        int ListFieldIndex) override {
        FSource = Source;
        KeyFields = KeyFieldNames;
        ListFields = ListFieldNames;
    }
    Variant KeyValue() override { return FKey; }
    void SetKeyValue(const Variant& Value) override { FKey = Value; }
    // Besides answering, this moves the data set's current record to the row of FKey, and its
    // callers then read that record. A missing source, a missing data set or a null key gives
    // false before Locate is reached.
    bool LocateKey() override {
        return FSource != nullptr && FSource->DataSet() != nullptr && !VarIsNull(FKey) &&
               FSource->DataSet()->Locate(KeyFields, FKey, {});
    }
    bool SpecRowSelected() override { return false; }
    // LocateKey has to come first, since it makes the chosen row current before its field is read.
    // The text comes from Name whatever ListFields says; a key that no row has gives an empty
    // string.
    String SelectedDisplayText() override {
        return LocateKey() ? FSource->DataSet()->FieldByName(u"Name")->Text() : String();
    }
    // The number is only recorded and the window is not resized, so a test can read what the
    // editor asked for or write Rows itself to play a user who resized the list.
    void SetRowCount(int Value) override { Rows = Value; }
    int RowCount() override { return Rows; }
    void SetShowTitles(bool Value) override {}
    int FitColumnsWidth() override {
        // Notes the auto-fit state at the moment the width is asked for, because the editor may
        // switch auto-fit again before a test can look.
        FitAskedUnderAutoFit = AutoFit;
        return 300;
    }
    bool SizeGripResized() override { return Resized; }
    void SetSizeGripResized(bool Value) override { Resized = Value; }
    void SetSizeGripAlwaysShow(bool Value) override {}
    // Its titles take the top rows of pixels.
    TRect DataRect() override {
        // Only the top edge moves down, by TitlesHeight. With 20 pixels of titles, a point at y =
        // 10 lies outside the data area and one at y = 25 inside it.
        TRect R = ClientRect();
        R.Top += TitlesHeight;
        return R;
    }
    String ListFieldName() override { return ListFields; }
    void SetHighlightText(const String& Value) override { Highlight = Value; }
    void SetMouseCloseUpHandler(const TEvent<void(TObject*, bool)>& Handler) override { MouseCloseUp = Handler; }
    TEvent<void(TObject*, bool)> MouseCloseUp;
    void SetSpecRow(const TSpecRowKx* Value) override {
        // Taken from the column's row at the time of the call, with null counting as hidden. A
        // later change to the column's row does not alter it.
        SpecRowVisible = Value != nullptr && Value->Visible();
        // The list's own row is made on the first call and refilled by later ones, so ListSpecRow
        // returns null until SetSpecRow has run once.
        if (!OwnSpecRow) {
            OwnSpecRow.reset(New<TSpecRowKx>(static_cast<TPersistent*>(this)));
        }
        // The list works on a copy. Cells rearranged in it leave the column's row alone until the
        // editor hands them back on closing.
        OwnSpecRow->Assign(Value);
    }
    TDBLookupGridKxOptions LookupOptions() override { return Options; }
    void SetLookupOptions(TDBLookupGridKxOptions Value) override { Options = Value; }
    bool SortLocal() override { return LocalSort; }
    void SetSortLocal(bool Value) override { LocalSort = Value; }
    void SetSortMarkerStyle(TSortMarkerStyleKx Value) override { MarkerStyle = Value; }
    void SetColumnMovedHandler(const TNotifyEvent& Handler) override { ColumnMoved = Handler; }
    const TSpecRowKx* ListSpecRow() override { return OwnSpecRow.get(); }
    // Hands out the addresses of the five event members below, so a handler written through the
    // column's drop-down box lands directly in this object. The addresses hold only while the list
    // lives.
    TPopupDataListEventsKx ListEvents() override {
        return {&CheckButton, &DrawColumnCell, &GetCellParams, &SortMarkingChanged, &TitleBtnClick};
    }
    TCheckTitleKxBtnEvent CheckButton;
    TDrawColumnKxCellEvent DrawColumnCell;
    TGetCellKxParamsEvent GetCellParams;
    TNotifyEvent SortMarkingChanged;
    TTitleKxClickEvent TitleBtnClick;
    TOwnedPtr<TSpecRowKx> OwnSpecRow;
    TDBLookupGridKxOptions Options{dlgColLinesKx};
    bool LocalSort = false;
    TSortMarkerStyleKx MarkerStyle = smstDefaultKx;
    TNotifyEvent ColumnMoved;
    void SetAutoFitColWidths(bool Value) override { AutoFit = Value; }
    void SetUseMultiTitle(bool Value) override { MultiTitle = Value; }
    bool MultiTitle = false;
    bool SpecRowVisible = false;
    bool AutoFit = false;
    // Written only by FitColumnsWidth. A test sets it to true beforehand, so finding it false
    // shows both that the width was asked for and that auto-fit was off then.
    bool FitAskedUnderAutoFit = false;

    String KeyFields;
    String ListFields;
    String Highlight;
    static constexpr int TitlesHeight = 20;
    int Rows = 0;
    bool Resized = false;

protected:
    // A pop-up of its own, as the real one.
    void CreateParams(TCreateParams& Params) override {
        // The base class fills Params first; the lines after it change that result and would be
        // overwritten if they came earlier.
        TCustomDBAxisGridKx::CreateParams(Params);
        // WS_CHILD has to go when WS_POPUP comes in, as Windows does not allow both on one window.
        // With no parent window either, the list is not clipped to the grid.
        Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
        Params.WndParent = 0;
    }
    // Down moves from the row of the current key to the next one, for example from key 1 to key 2,
    // and starts at the first row when the key is null or not found. Other keys do nothing,
    // because the base handler is not called.
    void KeyDown(Word& Key, TShiftState Shift) override {
        if (Key == VK_DOWN && FSource != nullptr && FSource->DataSet() != nullptr) {
            TDataSet* DS = FSource->DataSet();
            if (!LocateKey()) {
                DS->First();
            } else {
                DS->Next();
            }
            // The key is read back from the record just reached, which keeps FKey and the data
            // set's position in step.
            FKey = DS->FieldValues(KeyFields);
        }
    }

private:
    // Not owned: the list only reads through the source it was bound to.
    TDataSource* FSource = nullptr;
    // Null stands for no chosen row; LocateKey then fails and the first Down starts from the top.
    Variant FKey = Null();
};

// Columns made while Factory is in place get a TFakeDataList as their pop-up data grid. A test may
// reset Factory early to get columns without one.
class InplaceEditListsTest : public InplaceEditFixture {
protected:
    void SetUp() override {
        InplaceEditFixture::SetUp();
        // Has to be in place before a test calls MakeBars, since the columns made there obtain
        // their pop-up grid through it. The list is created without an owner, and the cast gives
        // the lambda the return type the factory works with.
        Factory = std::make_unique<TPopupDataGridFactoryScope>(
            [] { return static_cast<TCustomDBAxisGridKx*>(New<TFakeDataList>(nullptr)); });
    }
    void TearDown() override {
        InplaceEditFixture::TearDown();
        // The factory goes last, the reverse of SetUp, so it still stands while the base fixture
        // takes down what it built.
        Factory.reset();
    }
    std::unique_ptr<TPopupDataGridFactoryScope> Factory;
    // A City column that remembers "Alpha", "Alps" and "Beta".
    TMRUListKx* MakeRecentTexts() {
        MakeBars({u"City"});
        TMRUListKx* MRU = Bar(0)->MRUList();
        for (const char16_t* Text : {u"Alpha", u"Alps", u"Beta"}) {
            MRU->Add(Text);
        }
        MRU->SetActive(true);
        return MRU;
    }
    // Clearing first lets a loop refill the same column. A Count of 3 gives City0, City1 and
    // City2, none of which equals the row's value Oslo.
    void SetPickList(TAxisBarKx* B, int Count) {
        B->PickList()->Clear();
        for (int I = 0; I < Count; ++I) {
            B->PickList()->Add(String(u"City") + IntToStr(I));
        }
    }
};

// Three rounds of opening and closing run on one editor: Alt+Up accepts, Escape restores and Enter
// accepts. Each round starts from the text the one before it left.
TEST_F(InplaceEditListsTest, PickListOpensFollowsTheKeysAndAccepts) {
    MakeBars({u"City"});
    SetPickList(Bar(0), 3);
    TDBAxisGridInplaceEdit* E = Edit(0);
    Stroke(VK_DOWN, false, false, true); // Alt+Down
    ASSERT_TRUE(E->ListVisible());
    TPopupListboxKx* List = E->PickList();
    EXPECT_TRUE(List->Visible());
    EXPECT_EQ(List->ItemIndex(), -1) << "Oslo is not in the list";
    EXPECT_EQ(GetFocus(), E->Handle()) << "the list never takes the focus";
    // Nothing is highlighted yet, so this stroke has to land on some entry. Which one is left
    // open: the text is read from the list instead of being written here.
    Stroke(VK_DOWN);
    ASSERT_GE(List->ItemIndex(), 0);
    const String First = List->Items()->Get(List->ItemIndex());
    EXPECT_EQ(E->Text(), First) << "the editor shows the highlighted entry";
    EXPECT_TRUE(E->ListVisible());
    Stroke(VK_UP, false, false, true); // Alt+Up accepts
    EXPECT_FALSE(E->ListVisible());
    EXPECT_FALSE(List->Visible());
    // No Post is needed to see the value, as accepting has already written it to the record being
    // edited.
    EXPECT_EQ(Table->FieldByName(u"City")->AsString(), First);
    // Escape puts back the text the grid held.
    Stroke(VK_DOWN, false, false, true);
    // The text is an entry of the list this time, so the list opens with that entry highlighted
    // instead of with -1.
    EXPECT_EQ(List->Items()->Get(List->ItemIndex()), First);
    Stroke(VK_UP);
    // The text has to differ before Escape is pressed, or the restored text checked below would
    // prove nothing.
    EXPECT_NE(E->Text(), First);
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_EQ(E->Text(), First);
    // Enter accepts too.
    Stroke(VK_DOWN, false, false, true);
    Stroke(VK_DOWN);
    const String Second = E->Text();
    EXPECT_NE(Second, First);
    Stroke(VK_RETURN);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_EQ(Table->FieldByName(u"City")->AsString(), Second);
}

// A pick list's item was written as the field keeps it: cut to the field's size, with "?" for what
// an 8-bit field's code page lacks, without a word. Chosen with Alt+Down, Down and Enter, such an
// item is refused with a beep and the field keeps its value; one the field keeps goes in whole.
TEST_F(InplaceEditListsTest, APickListItemTheFieldWouldCutOrChangeIsRefusedWithABeep) {
    // Bar 0: Ansi, an 8-bit string of 20; bar 1: Name, a wide one of 20.
    const struct {
        // The long item has 21 letters, one more than either field holds. For Ansi the Chinese
        // character and the accented Latin letters are refused while the Cyrillic item is stored;
        // the wide Name takes the Chinese character.
        int Bar;
        const char16_t* Item;
        // True where the field can hold the item whole: Enter then stores it without a sound.
        // Otherwise one beep is expected and the earlier text comes back.
        bool Stored;
    } Cases[] = {
        {0, u"a\u4E2Db", false},          {0, u"\u00E9t\u00E9", false},         {0, u"abcdefghijklmnopqrstu", false},
        {0, u"\u0401\u0436\u2116", true}, {1, u"abcdefghijklmnopqrstu", false}, {1, u"a\u4E2Db", true},
    };
    MakeBars({u"Ansi", u"Name"});
    for (const int B : {0, 1}) {
        // Each list gets "first" and then the items of both columns, seven entries in all, so the
        // item of case number i stands at index i + 1.
        Bar(B)->PickList()->Add(u"first");
        for (const auto& C : Cases) {
            Bar(B)->PickList()->Add(C.Item);
        }
    }
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf8(Bar(C.Bar)->FieldName() + u" " + C.Item));
        TField* F = Bar(C.Bar)->Field();
        // Each case starts from "first", whatever the case before it stored. The list therefore
        // opens on its top entry, and a refusal has a known value to return to.
        Table->Edit();
        F->SetAsString(u"first");
        Table->Post();
        TDBAxisGridInplaceEdit* E = Edit(C.Bar);
        const String Before = F->AsString();
        // Beeps are counted from here, so those of earlier cases do not matter.
        const int Beeps = HeadlessBackend().BeepCount();
        Stroke(VK_DOWN, false, false, true); // Alt+Down
        // The last item stands six steps below "first", so seven strokes reach any of them. The
        // limit ends the loop if an item cannot be reached, and the check after it then fails.
        for (int Steps = 0; Steps < 7 && E->Text() != C.Item; ++Steps) {
            Stroke(VK_DOWN);
        }
        EXPECT_EQ(Utf8(E->Text()), Utf8(C.Item));
        // A refusal can leave Stroke as an EAbort, which is expected here. Any other exception
        // passes through and fails the test.
        try {
            Stroke(VK_RETURN);
        } catch (const EAbort&) {
            Application()->ProcessMessages(); // the rest of the stroke, as the application's loop goes on
        }
        EXPECT_EQ(Utf8(E->Text()), Utf8(C.Stored ? String(C.Item) : Before));
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stored ? 0 : 1);
        EXPECT_FALSE(E->ListVisible());
        // A refusal may leave the table browsing, where there is nothing to post. After Post the
        // field is read again, so the last check sees the stored value and not only the edited
        // one.
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
        EXPECT_EQ(Utf8(F->AsString()), Utf8(C.Stored ? String(C.Item) : Before));
        // The editor is closed here so that the next case opens it afresh, perhaps on the other
        // column.
        Grid->HideCellEditor();
    }
}

TEST_F(InplaceEditListsTest, TheButtonPressThatClosedAListDoesNotReopenIt) {
    MakeBars({u"City"});
    SetPickList(Bar(0), 3);
    TDBAxisGridInplaceEdit* E = Edit(0);
    TEditButtonControlKx* Control = E->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
    ASSERT_NE(Control, nullptr);
    const HWND Box = E->ButtonsBox()->Handle();
    // The point is in the buttons box's coordinates: halfway across the button and three pixels
    // below its top edge.
    const TPoint At{Control->Left() + Control->Width() / 2, Control->Top() + 3};
    // A drop-down that closes on this very press leaves its notice in the queue: the press is not
    // taken as a new one.
    bool Closing = true;
    // Only the first press posts the notice, with the editor as both sender and control, because
    // Closing is cleared at once. The second press therefore finds no notice and opens the list.
    Bar(0)->OnEditButtonDown = [&](TObject*, bool, bool&, bool&) {
        if (Closing) {
            PostMessage(E->Handle(), WM_USER, HandleToWParam(E->Handle()), ObjectToMessageParam(E));
            Closing = false;
        }
    };
    HeadlessBackend().ClickWindow(Box, At);
    Application()->ProcessMessages();
    EXPECT_FALSE(E->ListVisible());
    // The test clock moves on between clicks, so that they do not fall at the same instant.
    Clock.Advance(1000);
    HeadlessBackend().ClickWindow(Box, At);
    Application()->ProcessMessages();
    EXPECT_TRUE(E->ListVisible());
    // A click on the button of the open list closes it without taking anything.
    Clock.Advance(1000);
    HeadlessBackend().ClickWindow(Box, At);
    Application()->ProcessMessages();
    EXPECT_FALSE(E->ListVisible());
    // Neither opening the list nor closing it by its button may touch the field, so the row still
    // has its first value.
    EXPECT_EQ(Table->FieldByName(u"City")->AsString(), u"Oslo");
}

// Pressing the drop-down button, dragging into the list it opened and releasing on a row picks it.
TEST_F(InplaceEditListsTest, APressOnTheButtonDraggedIntoTheListPicksTheRowItIsReleasedOn) {
    MakeBars({u"City"});
    SetPickList(Bar(0), 3);
    TDBAxisGridInplaceEdit* E = Edit(0);
    TEditButtonControlKx* Control = E->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
    ASSERT_NE(Control, nullptr);
    // Only the press is sent, with no release, so the button keeps the mouse capture while the
    // list opens.
    HeadlessBackend().MouseDown(Control->ClientToScreen({Control->Width() / 2, 3}));
    Application()->ProcessMessages();
    ASSERT_TRUE(E->ListVisible());
    ASSERT_EQ(GetCaptureControl(), Control);
    TPopupListboxKx* List = E->PickList();
    // Still over the button: nothing is passed on.
    HeadlessBackend().MouseMove(Control->ClientToScreen({Control->Width() / 2, 5}));
    Application()->ProcessMessages();
    EXPECT_EQ(GetCaptureControl(), Control);
    // The middle of the third row: with rows 16 pixels high, y is 2 * 16 + 8 = 40, inside the band
    // from 32 to 47. That row has index 2, hence City2 below.
    const TPoint Row = List->ClientToScreen({10, 2 * List->ItemHeight() + List->ItemHeight() / 2});
    HeadlessBackend().MouseMove(Row);
    Application()->ProcessMessages();
    EXPECT_NE(GetCaptureControl(), Control) << "the press went to the list";
    HeadlessBackend().MouseUp(Row);
    Application()->ProcessMessages();
    EXPECT_FALSE(E->ListVisible());
    // The button must not stay pressed in, although the release went to the list and not to the
    // button.
    EXPECT_FALSE(Control->AlwaysDown());
    EXPECT_EQ(E->Text(), u"City2");
    EXPECT_EQ(Table->FieldByName(u"City")->AsString(), u"City2");
}

// Over the titles of the data list the drag stays with the button; over its rows it passes.
TEST_F(InplaceEditListsTest, ADragIntoTheDataListPassesOnlyOverItsRows) {
    MakeBars({u"Code"});
    // The lookup is set up before Edit is called, because the editor picks its kind of list from
    // the column.
    MakeLookup(Bar(0));
    TDBAxisGridInplaceEdit* E = Edit(0);
    auto* List = dynamic_cast<TFakeDataList*>(E->ActiveList());
    ASSERT_NE(List, nullptr);
    TEditButtonControlKx* Control = E->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
    ASSERT_NE(Control, nullptr);
    HeadlessBackend().MouseDown(Control->ClientToScreen({Control->Width() / 2, 3}));
    Application()->ProcessMessages();
    ASSERT_TRUE(E->ListVisible());
    ASSERT_EQ(GetCaptureControl(), Control);
    // Half of TitlesHeight is y = 10, inside the window but above DataRect, so the button has to
    // keep the capture.
    HeadlessBackend().MouseMove(List->ClientToScreen({10, TFakeDataList::TitlesHeight / 2}));
    Application()->ProcessMessages();
    EXPECT_EQ(GetCaptureControl(), Control) << "over the titles";
    // Five pixels below the titles, y = 25, is inside DataRect, so here the press may pass to the
    // list.
    const TPoint Row = List->ClientToScreen({10, TFakeDataList::TitlesHeight + 5});
    HeadlessBackend().MouseMove(Row);
    Application()->ProcessMessages();
    EXPECT_NE(GetCaptureControl(), Control) << "over a row";
    HeadlessBackend().MouseUp(Row);
    Application()->ProcessMessages();
}

TEST_F(InplaceEditListsTest, PickListHeightFollowsItsEntriesUpToDropDownRows) {
    MakeBars({u"Code"});
    struct Case {
        const char* Name;
        int Picks;
        // With a key list present the drop-down shows only as many entries as there are keys; 0
        // leaves the pick list to count alone. In the last case five picks with two keys give two
        // entries.
        int Keys;
        int Rows;
    } const Cases[] = {
        {"3 entries in 7 rows", 3, 0, 3},
        {"10 entries in 7 rows", 10, 0, 7},
        {"a key list shorter than the pick list", 5, 2, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetPickList(Bar(0), C.Picks);
        // The same column serves each case, so keys left from an earlier one would shorten the
        // next list.
        Bar(0)->KeyList()->Clear();
        for (int I = 0; I < C.Keys; ++I) {
            Bar(0)->KeyList()->Add(IntToStr(I + 1));
        }
        Bar(0)->SetButtonStyle(cbsDropDown);
        TDBAxisGridInplaceEdit* E = Edit(0);
        E->ShowActiveList();
        TPopupListboxKx* List = E->PickList();
        ASSERT_TRUE(E->ListVisible());
        EXPECT_EQ(List->Items()->Count(), C.Keys > 0 ? C.Keys : C.Picks);
        // Whole rows plus the border: with rows of 16 pixels and a border of 2, seven rows give
        // 114. Ten entries stop at seven rows, while three entries leave no blank space.
        EXPECT_EQ(List->Height(), C.Rows * List->ItemHeight() + List->GetBorderSize());
        EXPECT_GE(List->Width(), E->Width());
        // Closed without accepting and then hidden, so the next case changes the lists while no
        // editor is open on them.
        E->CloseUp(false);
        Grid->HideCellEditor();
    }
}

TEST_F(InplaceEditListsTest, ASizeTheUserGaveTheListIsKeptByTheColumn) {
    MakeBars({u"City"});
    SetPickList(Bar(0), 10);
    TDBAxisGridInplaceEdit* E = Edit(0);
    E->ShowActiveList();
    TPopupListboxKx* List = E->PickList();
    // Plays a user's drag of the size grip. The height is built from four rows and the border,
    // which closing has to turn back into a row count; four differs from the seven rows the list
    // would otherwise open with.
    List->SetBounds(List->Left(), List->Top(), 220, 4 * List->ItemHeight() + List->GetBorderSize());
    // Marks the new size as the user's. CloseUp(false) then passes it to the column even though no
    // entry is taken.
    List->SetSizeGripResized(true);
    E->CloseUp(false);
    EXPECT_EQ(Bar(0)->DropDownRows(), 4);
    EXPECT_EQ(Bar(0)->DropDownWidth(), 220);
}

TEST_F(InplaceEditListsTest, DataListOpensOnTheKeyAndStoresTheChosenRow) {
    MakeBars({u"Code"});
    MakeLookup(Bar(0));
    TDBAxisGridInplaceEdit* E = Edit(0);
    ASSERT_EQ(E->EditStyle(), esLookupDataList);
    auto* List = dynamic_cast<TFakeDataList*>(E->ActiveList());
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(E->Text(), u"Dog");
    Stroke(VK_DOWN, false, false, true);
    ASSERT_TRUE(E->ListVisible());
    EXPECT_TRUE(List->Visible());
    EXPECT_EQ(List->KeyFields, u"Key");
    EXPECT_EQ(List->Rows, 3) << "the smaller of the rows and DropDownRows";
    EXPECT_EQ(List->KeyValue().AsInteger(), 1);
    EXPECT_GE(List->Width(), E->Width());
    // The editor passes the key to the list, whose KeyDown moves from key 1 to key 2, and shows
    // the new row's name before anything is accepted.
    Stroke(VK_DOWN);
    EXPECT_EQ(E->Text(), u"Cat");
    Stroke(VK_RETURN);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_FALSE(List->Visible());
    EXPECT_EQ(E->Text(), u"Cat");
    // Enter puts the key into the record being edited; Post stores it before the field is read.
    Table->Post();
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 2);
    // A size the user gave the list goes to the column.
    E = Edit(0);
    E->ShowActiveList();
    // Set only after opening, because opening calls SetRowCount and would replace the 5. Escape
    // drops the selection but still keeps the size.
    List->Rows = 5;
    List->SetWidth(260);
    List->Resized = true;
    Stroke(VK_ESCAPE);
    EXPECT_EQ(Bar(0)->DropDownRows(), 5);
    EXPECT_EQ(Bar(0)->DropDownWidth(), 260);
}

// The list is sized to its columns' own widths with auto-fit off; once shown, its columns fit it as
// the drop-down box says.
TEST_F(InplaceEditListsTest, TheDataListIsSizedWithoutAutoFitAndShownWithTheBoxs) {
    MakeBars({u"Code"});
    MakeLookup(Bar(0));
    TDBAxisGridInplaceEdit* E = Edit(0);
    auto* List = dynamic_cast<TFakeDataList*>(E->ActiveList());
    ASSERT_NE(List, nullptr);
    // With this width the list is asked for its fitting width on opening, which is the call
    // FitAskedUnderAutoFit watches.
    Bar(0)->SetDropDownWidth(-1);
    // Going from on to off and back shows that each opening takes the box's setting afresh, not
    // what the last one left.
    for (const bool BoxFit : {true, false, true}) {
        SCOPED_TRACE(testing::Message() << "box auto-fit " << BoxFit);
        Bar(0)->DropDownBox()->SetAutoFitColWidths(BoxFit);
        // Both flags are set to the opposite of what the first check needs. A false
        // FitAskedUnderAutoFit can then come only from FitColumnsWidth being called after auto-fit
        // was switched off.
        List->AutoFit = true;
        List->FitAskedUnderAutoFit = true;
        Stroke(VK_DOWN, false, false, true);
        ASSERT_TRUE(E->ListVisible());
        EXPECT_FALSE(List->FitAskedUnderAutoFit) << "the fitting width counts the columns' own widths";
        EXPECT_EQ(List->AutoFit, BoxFit);
        Stroke(VK_ESCAPE);
        ASSERT_FALSE(E->ListVisible());
    }
}

// The data list's mouse close-up reaches the editor: a release on a row takes it and closes the
// list, a release outside closes it and keeps the text.
TEST_F(InplaceEditListsTest, TheDataListsMouseCloseUpClosesTheList) {
    MakeBars({u"Code"});
    MakeLookup(Bar(0));
    TDBAxisGridInplaceEdit* E = Edit(0);
    auto* List = dynamic_cast<TFakeDataList*>(E->ActiveList());
    ASSERT_NE(List, nullptr);
    ASSERT_TRUE(List->MouseCloseUp) << "the editor listens to the list's close-up";
    // These settings go to the column while the list is closed; opening is what carries them over
    // to the list.
    Bar(0)->DropDownSpecRow()->SetVisible(true);
    Bar(0)->DropDownBox()->SetAutoFitColWidths(true);
    Bar(0)->DropDownBox()->SetUseMultiTitle(true);
    Stroke(VK_DOWN, false, false, true);
    ASSERT_TRUE(E->ListVisible());
    EXPECT_TRUE(List->SpecRowVisible) << "the column's special row goes to the list";
    EXPECT_TRUE(List->AutoFit);
    EXPECT_TRUE(List->MultiTitle);
    // Stands for a mouse press that selected the row of key 2. The close-up with true then has to
    // take that row.
    List->SetKeyValue(Variant(2));
    List->MouseCloseUp(List, true);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_EQ(E->Text(), u"Cat");
    Stroke(VK_DOWN, false, false, true);
    ASSERT_TRUE(E->ListVisible());
    // The list now points at another row, Dog. With false the editor has to ignore it, so the text
    // stays Cat.
    List->SetKeyValue(Variant(1));
    List->MouseCloseUp(List, false);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_EQ(E->Text(), u"Cat");
}

// The open list draws its sort markers as the grid does, and a column the operator moved in it
// hands the list's reordered special-row cells back to the column when it closes.
TEST_F(InplaceEditListsTest, AColumnMovedInTheDataListReordersTheColumnsSpecialRow) {
    MakeBars({u"Code"});
    MakeLookup(Bar(0));
    TDBAxisGridInplaceEdit* E = Edit(0);
    auto* List = dynamic_cast<TFakeDataList*>(E->ActiveList());
    ASSERT_NE(List, nullptr);
    Bar(0)->DropDownSpecRow()->SetCellsText(u"a;b");
    // The double starts with smstDefaultKx; another style is put in so that the match with the
    // grid's style below has to come from opening the list.
    List->MarkerStyle = smstSolidKx;
    for (const bool Moved : {false, true}) {
        SCOPED_TRACE(Moved);
        Stroke(VK_DOWN, false, false, true);
        ASSERT_TRUE(E->ListVisible());
        EXPECT_EQ(List->MarkerStyle, Grid->DefaultSortMarkerStyle());
        ASSERT_TRUE(List->ColumnMoved) << "the editor listens to the list's column moves";
        // Changed after opening, since opening refills the list's copy through SetSpecRow. The two
        // rounds differ only in the ColumnMoved call, so the cells alone must not be enough to
        // reach the column.
        List->OwnSpecRow->SetCellsText(u"b;a");
        if (Moved) {
            List->ColumnMoved(List);
        }
        Stroke(VK_ESCAPE);
        EXPECT_EQ(Bar(0)->DropDownSpecRow()->CellsText(), Moved ? u"b;a" : u"a;b");
    }
    // A move in an earlier drop-down does not count for the next one.
    Bar(0)->DropDownSpecRow()->SetCellsText(u"a;b");
    // The round before this one did report a move. None is reported now, so the new order must
    // stay in the list and the column keeps "a;b".
    Stroke(VK_DOWN, false, false, true);
    List->OwnSpecRow->SetCellsText(u"b;a");
    Stroke(VK_ESCAPE);
    EXPECT_EQ(Bar(0)->DropDownSpecRow()->CellsText(), u"a;b");
}

// The drop-down box keeps its list options and local-sort switch in the column's pop-up grid;
// copying a box copies the options only.
TEST_F(InplaceEditListsTest, TheDropDownBoxsOptionsLiveInThePopupGrid) {
    MakeBars({u"Code", u"Name"});
    TColumnDropDownBoxKx* Box = Bar(0)->DropDownBox();
    auto* List = dynamic_cast<TFakeDataList*>(Bar(0)->DataList());
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(Box->Options(), TDBLookupGridKxOptions{dlgColLinesKx});
    // The box passes both settings straight to the pop-up grid, so the double's own members show
    // them at once.
    Box->SetOptions({dlgRowLinesKx, dlgAutoSortMarkingKx});
    Box->SetSortLocal(true);
    EXPECT_EQ(List->Options, (TDBLookupGridKxOptions{dlgRowLinesKx, dlgAutoSortMarkingKx}));
    EXPECT_TRUE(List->LocalSort);
    EXPECT_TRUE(Box->SortLocal());
    // The second column has its own pop-up grid, so options that arrive here were copied by Assign
    // and are not shared with the first column.
    TColumnDropDownBoxKx* Other = Bar(1)->DropDownBox();
    Other->Assign(Box);
    EXPECT_EQ(Other->Options(), (TDBLookupGridKxOptions{dlgRowLinesKx, dlgAutoSortMarkingKx}));
    EXPECT_FALSE(Other->SortLocal()) << "the local-sort switch is not copied";
}

// The bar's drop-down box events are the pop-up grid's own: written through the bar, they are the
// list's; without a pop-up grid reads are empty and writes go nowhere.
TEST_F(InplaceEditListsTest, TheDropDownBoxEventsAreThePopupGridsOwn) {
    MakeBars({u"Code"});
    TAxisBarKx* B = Bar(0);
    auto* List = dynamic_cast<TFakeDataList*>(B->DataList());
    ASSERT_NE(List, nullptr);
    // Each handler adds its own power of ten, so 11111 means that each of the five ran exactly
    // once; a missing or doubled call would show in its digit.
    int Calls = 0;
    B->SetOnDropDownBoxCheckButton([&](TObject*, int, TColumnKx*, bool&) { Calls += 1; });
    B->SetOnDropDownBoxDrawColumnCell([&](TObject*, const TRect&, int, TColumnKx*, TGridDrawState) { Calls += 10; });
    B->SetOnDropDownBoxGetCellParams([&](TObject*, TColumnKx*, TFont*, TColor&, TGridDrawState) { Calls += 100; });
    B->SetOnDropDownBoxSortMarkingChanged([&](TObject*) { Calls += 1000; });
    B->SetOnDropDownBoxTitleBtnClick([&](TObject*, int, TColumnKx*) { Calls += 10000; });
    // Two of the events pass these by reference, so they need real variables to bind to.
    bool Enabled = true;
    TColor Back = clWhite;
    List->CheckButton(List, 0, nullptr, Enabled);
    List->DrawColumnCell(List, TRect{}, 0, nullptr, {});
    List->GetCellParams(List, nullptr, nullptr, Back, {});
    List->SortMarkingChanged(List);
    List->TitleBtnClick(List, 0, nullptr);
    EXPECT_EQ(Calls, 11111);
    // Reading the event through the bar gives the same handler. Calling it once more adds 10000,
    // from 11111 to 21111.
    ASSERT_TRUE(B->OnDropDownBoxTitleBtnClick());
    B->OnDropDownBoxTitleBtnClick()(List, 0, nullptr);
    EXPECT_EQ(Calls, 21111);
    B->SetOnDropDownBoxSortMarkingChanged(TNotifyEvent());
    EXPECT_FALSE(List->SortMarkingChanged);

    // Released before MakeBars, because columns made while the factory stands would get a pop-up
    // grid again.
    Factory.reset();
    MakeBars({u"Name"});
    ASSERT_EQ(Bar(0)->DataList(), nullptr);
    Bar(0)->SetOnDropDownBoxSortMarkingChanged([&](TObject*) {});
    EXPECT_FALSE(Bar(0)->OnDropDownBoxSortMarkingChanged());
    EXPECT_FALSE(Bar(0)->OnDropDownBoxCheckButton());
}

// With the drop-down box's auto filter the open list shows only the rows that match the typed
// prefix; closing the list lifts the filter.
TEST_F(InplaceEditListsTest, TypingFiltersTheOpenListByThePrefix) {
    MakeBars({u"Code"});
    MakeLookup(Bar(0));
    TDataSource* ListSource = New<TDataSource>(Form);
    ListSource->SetDataSet(Animals);
    Bar(0)->DropDownBox()->SetListSource(ListSource);
    Bar(0)->DropDownBox()->SetListSourceAutoFilter(true);
    // Text that is not an entry has to be allowed, since the "contains" case leaves a bare "o" in
    // the editor.
    Bar(0)->SetLimitTextToListValues(false);
    TDBAxisGridInplaceEdit* E = Edit(0);
    auto* List = dynamic_cast<TFakeDataList*>(E->ActiveList());
    ASSERT_NE(List, nullptr);
    struct Case {
        const char* Name;
        TLSAutoFilterTypeKx Type;
        const char16_t* Typed;
        // The rows are Dog, Cat and Cow. With "begins with", typing "c" completes to Cat and
        // leaves two rows, and "co" completes to Cow and leaves one. With "contains", "o" matches
        // Dog and Cow but is not completed, as it need not be the start of a name.
        const char16_t* Text;
        int Rows;
        const char16_t* Highlight;
    } const Cases[] = {
        {"begins with c", lsftBeginsWithKx, u"c", u"Cat", 2, u""},
        {"begins with co", lsftBeginsWithKx, u"co", u"Cow", 1, u""},
        {"contains o", lsftContainsKx, u"o", u"o", 2, u"o"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Bar(0)->DropDownBox()->SetListSourceAutoFilterType(C.Type);
        Stroke(VK_DOWN, false, false, true);
        ASSERT_TRUE(E->ListVisible());
        // Selecting everything makes the typed letters replace the text the last case left instead
        // of adding to it.
        E->SelectAll();
        Type(C.Typed);
        EXPECT_EQ(E->Text().substr(0, 3), C.Text);
        EXPECT_TRUE(Animals->Filtered());
        EXPECT_EQ(Animals->RecordCount(), C.Rows);
        EXPECT_EQ(List->Highlight, C.Highlight);
        Stroke(VK_ESCAPE);
        EXPECT_FALSE(E->ListVisible());
        EXPECT_EQ(Animals->Filter(), u"") << "closing lifts the filter";
        // All three rows are back, so the next case counts from the full set.
        EXPECT_EQ(Animals->RecordCount(), 3);
    }
    // A closed list is not filtered.
    E->SelectAll();
    Type(u"d");
    EXPECT_EQ(E->Text(), u"Dog");
    EXPECT_EQ(Animals->Filter(), u"");
}

TEST_F(InplaceEditListsTest, EnterOnATextNoRowShowsClosesWithoutTakingARow) {
    MakeBars({u"Code"});
    MakeLookup(Bar(0));
    bool Asked = false;
    Bar(0)->OnNotInList = [&](TObject*, const String&, bool&) { Asked = true; };
    // Without this the editor would hold to the listed values and "zz" could not stand in it.
    Bar(0)->SetLimitTextToListValues(false);
    TDBAxisGridInplaceEdit* E = Edit(0);
    E->SelectAll();
    Type(u"zz");
    // The list opens although no row shows "zz", so it has no row to offer. Enter then has nothing
    // to take and only closes it.
    Stroke(VK_DOWN, false, false, true);
    ASSERT_TRUE(E->ListVisible());
    Stroke(VK_RETURN);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_EQ(E->Text(), u"zz");
    EXPECT_TRUE(VarIsNull(Grid->EditKeyValue()));
    EXPECT_FALSE(Asked) << "nothing was taken from the list";
}

TEST_F(InplaceEditListsTest, CalendarStoresThePickedDate) {
    MakeBars({u"Born"});
    TDBAxisGridInplaceEdit* E = Edit(0);
    ASSERT_EQ(E->EditStyle(), esDateCalendar);
    Stroke(VK_DOWN, false, false, true);
    ASSERT_TRUE(E->ListVisible());
    auto* Picker = dynamic_cast<TPopupDateTimeCalendarPickerKx*>(E->ActiveList());
    ASSERT_NE(Picker, nullptr);
    EXPECT_EQ(Picker->DateTime(), EncodeDate(2000, 1, 1));
    EXPECT_EQ(GetFocus(), E->Handle());
    // The editor keeps the focus and passes the key on, which moves the picker one day ahead, from
    // 1 to 2 January.
    Stroke(VK_RIGHT); // goes to the calendar
    EXPECT_EQ(Picker->DateTime(), EncodeDate(2000, 1, 2));
    Picker->SetDateTime(EncodeDate(2001, 2, 3));
    Stroke(VK_RETURN);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_EQ(Table->FieldByName(u"Born")->AsDateTime(), EncodeDate(2001, 2, 3));
    // Escape takes nothing.
    Stroke(VK_DOWN, false, false, true);
    // A date that must not reach the field; the check after Escape still expects the one stored
    // before.
    Picker->SetDateTime(EncodeDate(2009, 9, 9));
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_EQ(Table->FieldByName(u"Born")->AsDateTime(), EncodeDate(2001, 2, 3));
}

TEST_F(InplaceEditListsTest, CalculatorTakesTheKeysAndStoresItsResult) {
    MakeBars({u"Amount"});
    Bar(0)->SetButtonStyle(cbsDropDown);
    TDBAxisGridInplaceEdit* E = Edit(0);
    ASSERT_TRUE(E->UsesCalculator());
    Stroke(VK_DOWN, false, false, true);
    ASSERT_TRUE(E->ListVisible());
    // The amount is 1.5, so times four the calculator arrives at 6. The editor's text stays 1.5
    // until Enter brings the result over.
    Type(u"*4=");
    // The expected text is built with the current decimal separator, as the editor's text follows
    // the format settings.
    EXPECT_EQ(E->Text(), String(u"1") + FormatSettings().DecimalSeparator + u"5") << "keys went to the calculator";
    Stroke(VK_RETURN);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_EQ(E->Text(), u"6");
    Table->Post();
    EXPECT_EQ(Table->FieldByName(u"Amount")->AsFloat(), 6.0);
}

TEST_F(InplaceEditListsTest, RecentlyUsedTextsDropDownWhileTypingAndCloseOnAnEmptyText) {
    TMRUListKx* MRU = MakeRecentTexts();
    TDBAxisGridInplaceEdit* E = Edit(0);
    E->SelectAll();
    // Two of the three entries begin with "Al", Alpha and Alps, hence the count of 2; Beta is left
    // out.
    Type(u"Al");
    ASSERT_TRUE(MRU->DroppedDown());
    TMRUListboxKx* Box = E->MRUListBox();
    ASSERT_NE(Box, nullptr);
    EXPECT_TRUE(Box->Visible());
    EXPECT_EQ(Box->Count(), 2);
    EXPECT_EQ(GetFocus(), E->Handle());
    // The first Down highlights Alpha and the second Alps, which Enter then takes.
    Stroke(VK_DOWN);
    Stroke(VK_DOWN);
    Stroke(VK_RETURN);
    EXPECT_FALSE(MRU->DroppedDown());
    EXPECT_FALSE(Box->Visible());
    EXPECT_EQ(E->Text(), u"Alps");
    EXPECT_EQ(Grid->EditText(), u"Alps");
    // Clearing the text closes it; Escape closes it without taking anything.
    E->SelectAll();
    Type(u"B");
    ASSERT_TRUE(MRU->DroppedDown());
    EXPECT_EQ(Box->Count(), 1);
    // Only one letter was typed, so a single Backspace empties the text and the list has to close.
    // The next one, on a text already empty, brings up all three entries.
    Stroke(VK_BACK);
    EXPECT_EQ(E->Text(), u"");
    EXPECT_FALSE(MRU->DroppedDown()) << "the text was cleared";
    Stroke(VK_BACK);
    EXPECT_TRUE(MRU->DroppedDown()) << "Backspace in an empty text offers the whole list";
    EXPECT_EQ(Box->Count(), 3);
    Type(u"x");
    EXPECT_FALSE(MRU->DroppedDown()) << "no entry begins with the text";
    E->SelectAll();
    Type(u"A");
    ASSERT_TRUE(MRU->DroppedDown());
    E->SelectAll();
    // Deleting the whole selection empties the text by another route than Backspace, and it closes
    // the list too.
    Stroke(VK_DELETE);
    EXPECT_FALSE(MRU->DroppedDown());
    Type(u"B");
    ASSERT_TRUE(MRU->DroppedDown());
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(MRU->DroppedDown());
    EXPECT_EQ(E->Text(), u"B");
}

// The column's item filter has the last word on every entry, told which column asks.
TEST_F(InplaceEditListsTest, RecentlyUsedEntriesPassTheColumnsItemFilter) {
    TMRUListKx* MRU = MakeRecentTexts();
    TObject* Asker = nullptr;
    MRU->OnFilterItem = [&](TObject* Sender, bool& Accept) {
        // Keeps the sender, so the test can check that the filter is told about the column and not
        // about the list or the editor.
        Asker = Sender;
        Accept = false;
    };
    TDBAxisGridInplaceEdit* E = Edit(0);
    E->SelectAll();
    Type(u"al");
    EXPECT_FALSE(MRU->DroppedDown()) << "the filter refused every entry";
    EXPECT_EQ(Asker, Bar(0));
    // With the filter gone the same editor goes on from "al". Adding "ps" gives "alps", which
    // matches only Alps.
    MRU->OnFilterItem = nullptr;
    Type(u"ps");
    ASSERT_TRUE(MRU->DroppedDown());
    ASSERT_EQ(E->MRUListBox()->Count(), 1) << "without regard to case by default";
    EXPECT_EQ(E->MRUListBox()->Items()->Get(0), u"Alps");
}

// Without a data source the grid makes its one column afresh on every layout rebuild, the
// recently-used texts with it; the open editor must not keep the old column's list for the
// focus leaving it to read.
TEST_F(InplaceEditListsTest, EditorOnAnUnboundGridLetsGoOfAColumnRemadeUnderIt) {
    // A second grid on the form, there only to take the focus away from the editor later.
    auto* Other = New<TEditAxisGrid>(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 250, 100, 40);
    Other->HandleNeeded();
    // Unbinding comes first, then the layout notice, which rebuilds the columns and leaves the
    // single one checked below.
    Grid->SetDataSourceProp(nullptr);
    Grid->LayoutChangedNotify();
    ASSERT_EQ(Grid->AxisBars()->Count(), 1);
    // With no data source the grid is given its fixed cells and four rows by hand, so that there
    // is a cell to edit.
    Grid->SetFixedColCount(1);
    Grid->SetFixedRowCount(1);
    Grid->SetFixedRolColCount(2);
    Grid->SetRowCount(4);
    TGridOptionsKx Options = Grid->Options();
    Options.Include(goEditingKx);
    Grid->SetOptions(Options);
    // The second round shows that the editor still works on a column made after the first rebuild.
    // Bar(0) is fetched again each time, as the earlier column is gone, and its texts have to be
    // added anew.
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        Bar(0)->MRUList()->Add(u"Alpha");
        Bar(0)->MRUList()->SetActive(true);
        TDBAxisGridInplaceEdit* E = Edit(0);
        // The rebuild comes while the editor is open and connected to the column's list. The
        // editor itself stays the same object and has to drop that list.
        Grid->LayoutChangedNotify();
        ASSERT_EQ(Grid->AxisBars()->Count(), 1);
        ASSERT_EQ(Grid->Editor(), E);
        // Losing the focus is the moment when the editor turns to its recently-used list, so a
        // pointer kept to the old one would be used here.
        Other->SetFocus();
        Application()->ProcessMessages();
        EXPECT_EQ(GetFocus(), Other->Handle());
    }
}

TEST_F(InplaceEditListsTest, CalculatorRefusesATextThatIsNotANumber) {
    MakeBars({u"Amount"});
    Bar(0)->SetButtonStyle(cbsDropDown);
    TDBAxisGridInplaceEdit* E = Edit(0);
    // The text is set directly, without going through the keys.
    E->SetText(u"abc");
    // The text has to be converted to a number for the calculator. The failure reaches the caller
    // as EConvertError, and the list must not be left marked as open.
    EXPECT_THROW(E->ShowActiveList(), EConvertError);
    EXPECT_FALSE(E->ListVisible());
}

} // namespace
} // namespace kx::test
