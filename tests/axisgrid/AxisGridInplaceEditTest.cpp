// The axis grid's cell editor: the edit style a cell resolves to, typing into cells with
// injected keys (posting, completion from pick lists and lookups, Backspace and Delete, the
// decimal separator), stepping and toggling values, and pasting.
#include "tests/axisgrid/AxisGridInplaceEditTestSupport.h"

#include "editors/EditButtonsBoxKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/SpecRowKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace kx::test {
namespace {

TEST_F(InplaceEditFixture, EachColumnResolvesToItsEditStyle) {
    MakeBars({u"Born", u"At", u"Name", u"City", u"Code"});
    struct Case {
        const char* Name;
        int Bar;
        TCellButtonStyleKx Style;
        bool PickList;
        bool ReadOnly;
        bool FormClass;
        TEditStyle Expected;
    };
    const Case Cases[] = {
        {"date, auto: calendar", 0, cbsAuto, false, false, false, esDateCalendar},
        {"read-only date, auto: simple", 0, cbsAuto, false, true, false, esSimple},
        {"time, auto: simple", 1, cbsAuto, false, false, false, esSimple},
        {"date, alt drop-down: calendar", 0, cbsAltDropDown, false, false, false, esAltCalendar},
        {"time, alt drop-down: calendar", 1, cbsAltDropDown, false, false, false, esAltCalendar},
        {"string, auto, form class: drop-down", 2, cbsAuto, false, false, true, esDropDown},
        {"string, auto: simple", 2, cbsAuto, false, false, false, esSimple},
        {"pick list, auto", 3, cbsAuto, true, false, false, esPickList},
        {"read-only pick list, auto: falls through", 3, cbsAuto, true, true, false, esSimple},
        {"pick list, alt drop-down", 3, cbsAltDropDown, true, false, false, esAltPickList},
        {"integer, up-down", 4, cbsUpDown, false, false, false, esUpDown},
        {"integer, alt up-down", 4, cbsAltUpDown, false, false, false, esAltUpDown},
        {"integer, ellipsis", 4, cbsEllipsis, false, false, false, esEllipsis},
        {"integer, drop-down: drop-down", 4, cbsDropDown, false, false, false, esDropDown},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TAxisBarKx* B = Bar(C.Bar);
        B->SetButtonStyle(C.Style);
        B->SetReadOnly(C.ReadOnly);
        B->PickList()->Clear();
        if (C.PickList) {
            B->PickList()->Add(u"Oslo");
            B->PickList()->Add(u"Rome");
        }
        B->EditButton()->DropDownFormParams()->SetDropDownFormClassName(C.FormClass ? u"TNoSuchForm" : u"");
        TDBAxisGridInplaceEdit* E = Edit(C.Bar);
        ASSERT_NE(E, nullptr);
        E->LoadCellContents();
        EXPECT_EQ(E->EditStyle(), C.Expected);
        const bool Calendar = C.Expected == esDateCalendar || C.Expected == esAltCalendar;
        // The drop-down style of a number drops the calculator.
        const bool Calculator = C.Expected == esDropDown && C.Bar == 4;
        EXPECT_EQ(E->ActiveList() != nullptr, Calendar || Calculator || (C.PickList && !C.ReadOnly));
        // The editor's read-only state is the cell's, and the grid asks the editor.
        EXPECT_EQ(E->ReadOnly(), C.ReadOnly);
        EXPECT_TRUE(E->ReadOnlyStored());
        B->SetReadOnly(false);
        Grid->HideCellEditor();
    }
}

TEST_F(InplaceEditFixture, TypedTextIsPostedWhenTheRowChanges) {
    MakeBars({u"Name"});
    TDBAxisGridInplaceEdit* E = Edit(0);
    E->SelectAll();
    Type(u"Дора");
    EXPECT_EQ(E->Text(), u"Дора");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Grid->EditText(), u"Дора");
    Table->Next();
    EXPECT_EQ(Table->State(), dsBrowse);
    Table->First();
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Дора");
}

// Text typed into a cell outlives what a program does while the record is edited: a write to another
// field, controls disabled and enabled again. Before, the link forgot the text was typed and the
// post stored the field's old value. A write to the field itself still replaces it.
TEST_F(InplaceEditFixture, TypedTextOutlivesAProgramsWorkOnTheEditedRecord) {
    struct TCase {
        const char* What;
        std::function<void(TMemTableKx*)> Do;
        const char16_t* Stored;
    };
    const TCase Cases[] = {
        {"another field written", [](TMemTableKx* T) { T->FieldByName(u"City")->SetAsString(u"Rome"); }, u"Дора"},
        {"controls disabled and enabled",
         [](TMemTableKx* T) {
             T->DisableControls();
             T->EnableControls();
         },
         u"Дора"},
        {"the field itself written", [](TMemTableKx* T) { T->FieldByName(u"Name")->SetAsString(u"Eve"); }, u"Eve"},
    };
    MakeBars({u"Name", u"City"});
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->First();
        TDBAxisGridInplaceEdit* E = Edit(0);
        E->SelectAll();
        Type(u"Дора");
        ASSERT_EQ(Table->State(), dsEdit);
        Case.Do(Table);
        Application()->ProcessMessages();
        Table->Next();
        Table->First();
        EXPECT_EQ(Utf16ToUtf8(Table->FieldByName(u"Name")->AsString()), Utf16ToUtf8(Case.Stored));
        Table->Edit();
        Table->FieldByName(u"Name")->SetAsString(u"Ann");
        Table->Post();
    }
}

TEST_F(InplaceEditFixture, ReadOnlyCellRefusesTyping) {
    MakeBars({u"Name"});
    Bar(0)->SetReadOnly(true);
    TDBAxisGridInplaceEdit* E = Edit(0);
    Type(u"x");
    EXPECT_EQ(E->Text(), u"Ann");
    EXPECT_FALSE(Grid->CanEditCurrentCell());
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(InplaceEditFixture, UpDownButtonStepsAfterStoringTheTypedText) {
    MakeBars({u"Code"});
    Bar(0)->SetButtonStyle(cbsUpDown);
    TDBAxisGridInplaceEdit* E = Edit(0);
    ASSERT_EQ(E->EditStyle(), esUpDown);
    ASSERT_TRUE(E->ButtonsBox()->Visible());
    TEditButtonControlKx* Control = E->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
    ASSERT_NE(Control, nullptr);
    E->SelectAll();
    Type(u"5");
    const HWND Box = E->ButtonsBox()->Handle();
    const int X = Control->Left() + Control->Width() / 2;
    HeadlessBackend().ClickWindow(Box, TPoint{X, Control->Top() + 2}); // the upper half
    Application()->ProcessMessages();
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 6);
    for (int I = 0; I < 2; ++I) {
        HeadlessBackend().ClickWindow(Box, TPoint{X, Control->Top() + Control->Height() - 2});
        Application()->ProcessMessages();
        Clock.Advance(1000);
    }
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 4);
}

// Plain Up and Down leave the cell; a key steps only as the short cut of an up-down button, which
// presses its lower half.
TEST_F(InplaceEditFixture, UpDownButtonShortCutStepsDownAfterStoringTheTypedText) {
    MakeBars({u"Code"});
    TEditButtonKx* Button = Bar(0)->EditButtons()->Add();
    Button->SetStyle(ebsUpDownKx);
    Button->SetShortCut(ShortCut(VK_DOWN, TShiftState{ssCtrl}));
    TDBAxisGridInplaceEdit* E = Edit(0);
    ASSERT_EQ(E->EditStyle(), esUpDown);
    E->SelectAll();
    Type(u"7");
    Stroke(VK_DOWN, false, true);
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 6);
    EXPECT_EQ(Grid->Row(), 1);
    Stroke(VK_DOWN);
    EXPECT_EQ(Grid->Row(), 2) << "Down without the short cut moves to the next row";
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 6) << "and steps nothing";
}

// The editor's buttons box keeps the buttons of the cell it showed last, hidden or not. A button
// that went with its bar, or alone, stayed in its slot; the next cell loaded read the first shown
// slot's button, freed by then, for its edit style before the box was laid out again.
TEST_F(InplaceEditFixture, AButtonGoneWhileTheEditorIsHiddenLeavesNoSlotInItsBox) {
    struct Case {
        const char* Name;
        std::function<void()> Remove;
    };
    const Case Cases[] = {
        {"the bars made anew",
         [this] {
             MakeBars({u"Name", u"City"});
         }},
        {"the bar deleted", [this] { Grid->AxisBars()->Delete(0); }},
        {"the button deleted", [this] { Bar(0)->EditButtons()->Delete(0); }},
        {"the bar's buttons cleared", [this] { Bar(0)->EditButtons()->Clear(); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MakeBars({u"Name", u"City"});
        Bar(0)->EditButtons()->Add()->SetStyle(ebsEllipsisKx);
        TDBAxisGridInplaceEdit* E = Edit(0);
        ASSERT_EQ(E->EditStyle(), esEllipsis);
        Grid->HideCellEditor();
        C.Remove();
        std::vector<const TEditButtonKx*> Living;
        for (int I = 0; I < Grid->AxisBars()->Count(); ++I) {
            Living.push_back(Bar(I)->EditButton());
            for (int B = 0; B < Bar(I)->EditButtons()->Count(); ++B) {
                Living.push_back(Bar(I)->EditButtons()->Items(B));
            }
        }
        for (const TEditButtonControlLineRec& Rec : E->ButtonsBox()->BtnCtlList()) {
            EXPECT_TRUE(Rec.EditButton == nullptr || std::ranges::find(Living, Rec.EditButton) != Living.end())
                << "a slot keeps a button that is gone";
        }
        // Loaded as the grid loads a cell, before the editor is placed and its box laid out.
        E->LoadCellContents();
        EXPECT_EQ(E->EditStyle(), esSimple) << "the style comes from buttons of another cell";
        E = Edit(0);
        EXPECT_EQ(E->EditStyle(), esSimple);
        Grid->HideCellEditor();
    }
}

// Beside the text (its left margin here) the mouse neither moves the caret nor shows the text
// cursor.
TEST_F(InplaceEditFixture, TheMouseActsOnTheTextOnly) {
    MakeBars({u"Name"});
    TDBAxisGridInplaceEdit* E = Edit(0);
    TRect Text;
    SendMessage(E->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Text));
    ASSERT_GT(Text.Left, 1);
    struct Case {
        const char* Name;
        int X;
        bool Selected;
        TCursor Cursor;
    } const Cases[] = {
        {"beside the text", 1, true, crArrow},
        {"on the text", Text.Left + 2, false, crIBeam},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Clock.Advance(1000);
        E->SelectAll();
        const TPoint P = HeadlessBackend().ScreenPoint(E->Handle(), TPoint{C.X, E->Height() / 2});
        HeadlessBackend().MouseMove(P);
        SendMessage(E->Handle(), WM_SETCURSOR, HandleToWParam(E->Handle()), HTCLIENT);
        EXPECT_EQ(GetCursor(), C.Cursor);
        HeadlessBackend().Click(P);
        Application()->ProcessMessages();
        EXPECT_EQ(Selected(E) == u"Ann", C.Selected);
    }
}

// An integer column with images shows the image its value names left of the text.
TEST_F(InplaceEditFixture, TheImageOfTheValueIsDrawnLeftOfTheText) {
    MakeBars({u"Code"});
    TOwnedPtr<TImageList> Images(New<TImageList>(nullptr));
    TOwnedPtr<TBitmap> Strip(New<TBitmap>());
    Strip->SetSize(48, 16);
    const TColor Colors[] = {clBlue, clLime, clRed};
    for (int I = 0; I < 3; ++I) {
        Strip->Canvas()->Brush()->SetColor(Colors[I]);
        Strip->Canvas()->FillRect(TRect{I * 16, 0, I * 16 + 16, 16});
    }
    Images->AddMasked(Strip.get(), clFuchsia);
    ASSERT_EQ(Images->Count(), 3);
    Bar(0)->SetImageList(Images.get());
    Bar(0)->SetShowImageAndText(true);
    TDBAxisGridInplaceEdit* E = Edit(0);
    ASSERT_EQ(E->ImageIndex(), 1) << "the value of the first row";
    TRect Text;
    SendMessage(E->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Text));
    EXPECT_GE(Text.Left, 2 + 16) << "the text begins after the image";
    E->Repaint();
    const TPoint P = Form->ScreenToClient(E->ClientToScreen(TPoint{2 + 8, E->ClientHeight() / 2}));
    EXPECT_EQ(GetWindowImage(Form->Handle()).PixelColor(P.X, P.Y), static_cast<Integer>(ColorToRGB(clLime)));
    Bar(0)->SetImageList(nullptr);
}

TEST_F(InplaceEditFixture, DoubleClickStepsToTheNextValue) {
    MakeBars({u"Code", u"Active"});
    for (int I = 0; I < 2; ++I) {
        Bar(I)->SetDblClickNextVal(true);
    }
    Bar(1)->SetTextEditing(true); // a check box cell shows the editor only when told to
    struct Case {
        const char* Name;
        int Bar;
        bool Shift;
        const char16_t* Expected;
    } const Cases[] = {
        {"integer up", 0, false, u"2"},
        {"integer down with Shift", 0, true, u"1"},
        {"Boolean toggles", 1, false, u"False"},
        {"Boolean toggles back", 1, false, u"True"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDBAxisGridInplaceEdit* E = Edit(C.Bar);
        if (C.Shift) {
            HeadlessBackend().KeyDown(VK_SHIFT);
        }
        const TPoint P = HeadlessBackend().ScreenPoint(E->Handle(), TPoint{8, 4});
        HeadlessBackend().Click(P);
        HeadlessBackend().Click(P);
        Application()->ProcessMessages();
        if (C.Shift) {
            HeadlessBackend().KeyUp(VK_SHIFT);
        }
        EXPECT_EQ(Grid->AxisBars()->GetAxisBar(C.Bar)->Field()->AsString(), C.Expected);
        Clock.Advance(1000);
    }
}

TEST_F(InplaceEditFixture, PickListCompletesTypedText) {
    MakeBars({u"City"});
    struct Case {
        const char* Name;
        bool CaseInsensitive;
        bool Limit;
        const char16_t* Typed;
        const char16_t* Text;
        const char16_t* Selection;
    } const Cases[] = {
        {"completion without regard to case", true, false, u"ca", u"Cat", u"t"},
        {"case-sensitive search finds nothing", false, false, u"ca", u"ca", u""},
        {"limited to the list refuses the character", false, true, u"ca", u"Oslo", u"Oslo"},
        {"typing on past the list keeps the completed case", true, false, u"cax", u"Cax", u""},
        {"a character outside the basic plane completes whole", true, false, u"\U0001F431", u"\U0001F431 cat", u" cat"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TAxisBarKx* B = Bar(0);
        B->PickList()->Clear();
        B->PickList()->Add(u"Cat");
        B->PickList()->Add(u"Cow");
        B->PickList()->Add(u"\U0001F431 cat");
        B->SetCaseInsensitiveTextSearch(C.CaseInsensitive);
        B->SetLimitTextToListValues(C.Limit);
        TDBAxisGridInplaceEdit* E = Edit(0);
        ASSERT_EQ(E->EditStyle(), esPickList);
        E->SelectAll();
        Type(C.Typed);
        EXPECT_EQ(E->Text(), C.Text);
        EXPECT_EQ(Selected(E), C.Selection);
        EXPECT_EQ(Grid->EditText(), E->Text());
        Table->Cancel();
        Grid->HideCellEditor();
    }
}

TEST_F(InplaceEditFixture, KeyPickListCompletesTextAndKey) {
    MakeBars({u"Code"});
    TAxisBarKx* B = Bar(0);
    B->PickList()->Add(u"Cat");
    B->PickList()->Add(u"Dog");
    B->KeyList()->Add(u"7");
    B->KeyList()->Add(u"8");
    TDBAxisGridInplaceEdit* E = Edit(0);
    E->SelectAll();
    Type(u"d");
    EXPECT_EQ(E->Text(), u"Dog");
    EXPECT_EQ(VarToStr(Grid->EditKeyValue()), u"8");
    // Delete with everything selected clears text and key.
    E->SelectAll();
    Stroke(VK_DELETE);
    EXPECT_EQ(E->Text(), u"");
    EXPECT_TRUE(VarIsNull(Grid->EditKeyValue()));
}

TEST_F(InplaceEditFixture, LookupColumnCompletesAndFollowsTheKey) {
    MakeBars({u"Code"});
    MakeLookup(Bar(0));
    Bar(0)->SetLimitTextToListValues(false); // a lookup is limited to its list by default
    TDBAxisGridInplaceEdit* E = Edit(0);
    ASSERT_EQ(E->EditStyle(), esLookupDataList);
    E->SelectAll();
    Type(u"ca");
    EXPECT_EQ(E->Text(), u"Cat");
    EXPECT_EQ(Selected(E), u"t");
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 2);
    // Backspace takes the completion together with the last typed character.
    Stroke(VK_BACK);
    EXPECT_EQ(E->Text(), u"C");
    EXPECT_TRUE(VarIsNull(Grid->EditKeyValue()));
    Type(u"ow");
    EXPECT_EQ(E->Text(), u"Cow");
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 3);
    // Typing on to a text no row starts with clears the key.
    Type(u"x");
    EXPECT_EQ(E->Text(), u"Cowx");
    EXPECT_TRUE(VarIsNull(Grid->EditKeyValue()));
    // Delete of part of the text is refused; of all of it clears text and key.
    E->SetText(u"Cat");
    SendMessage(E->Handle(), EM_SETSEL, 1, 2);
    Stroke(VK_DELETE);
    EXPECT_EQ(E->Text(), u"Cat");
    E->SelectAll();
    Type(u"d");
    ASSERT_EQ(E->Text(), u"Dog");
    E->SelectAll();
    Stroke(VK_DELETE);
    EXPECT_EQ(E->Text(), u"");
    EXPECT_TRUE(VarIsNull(Grid->EditKeyValue()));
    // The chosen key reaches the key field when posted.
    Type(u"co");
    Table->Post();
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 3);
}

// The short cut of the column's list spec row takes that row's text and value.
TEST_F(InplaceEditFixture, SpecRowShortCutTakesItsTextAndValue) {
    MakeBars({u"Code", u"Name"});
    for (int I = 0; I < 2; ++I) {
        TSpecRowKx* Row = Bar(I)->DropDownSpecRow();
        Row->SetCellsText(u"(нет);x");
        Row->SetValue(Variant(0));
        Row->SetShortCut(ShortCut(VK_DELETE, TShiftState{ssCtrl}));
        Row->SetVisible(true);
    }
    MakeLookup(Bar(0));
    TDBAxisGridInplaceEdit* E = Edit(0);
    ASSERT_EQ(E->EditStyle(), esLookupDataList);
    Stroke(VK_DELETE, false, true);
    EXPECT_EQ(E->Text(), u"(нет)");
    EXPECT_EQ(Selected(E), u"(нет)");
    EXPECT_EQ(Grid->EditText(), u"(нет)");
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 0);
    // Only lookup cells have the list it belongs to.
    E = Edit(1);
    E->SetSelStart(0);
    Stroke(VK_DELETE, false, true);
    EXPECT_NE(E->Text(), u"(нет)");
}

TEST_F(InplaceEditFixture, LimitedLookupRefusesUnknownText) {
    MakeBars({u"Code"});
    MakeLookup(Bar(0));
    TDBAxisGridInplaceEdit* E = Edit(0);
    E->SelectAll();
    Type(u"dz");
    EXPECT_EQ(E->Text(), u"Dog");
    EXPECT_EQ(Selected(E), u"og");
    // Backspace only moves the caret.
    E->SetSelStart(3);
    Stroke(VK_BACK);
    EXPECT_EQ(E->Text(), u"Dog");
}

TEST_F(InplaceEditFixture, CommaAndPointBecomeTheDecimalSeparatorInNumbers) {
    MakeBars({u"Amount", u"Name"});
    for (const char16_t* Typed : {u"2,5", u"2.5"}) {
        SCOPED_TRACE(Utf8(Typed));
        TDBAxisGridInplaceEdit* E = Edit(0);
        E->SelectAll();
        Type(Typed);
        EXPECT_EQ(E->Text(), String(u"2") + FormatSettings().DecimalSeparator + u"5");
    }
    TDBAxisGridInplaceEdit* E = Edit(1);
    E->SelectAll();
    Type(u"a.b");
    EXPECT_EQ(E->Text(), u"a.b") << "only numeric columns";
}

TEST_F(InplaceEditFixture, CtrlEnterFiresTheEditButtonEventWithoutALineBreak) {
    MakeBars({u"Name"});
    Bar(0)->SetButtonStyle(cbsEllipsis);
    TDBAxisGridInplaceEdit* E = Edit(0);
    Stroke(VK_RETURN, false, true);
    EXPECT_EQ(Grid->EditButtonClicks, 1);
    EXPECT_EQ(E->Text(), u"Ann");
}

// Regression: a paste longer than the room the field's size left was cut without a word, so a
// telephone number pasted whole was stored as a shorter, other number. A paste that does not fit
// whole is refused with a beep, the cell keeping its text; one that fits is taken as it is.
TEST_F(InplaceEditFixture, APasteThatDoesNotFitTheFieldIsRefusedWithABeep) {
    MakeBars({u"Name"});
    Bar(0)->SetWordWrap(false); // lines joined: counted as the cell takes them
    struct Case {
        int MaxLength;
        const char16_t* Clip;
        const char16_t* Expected; // over "23" selected in "1234"; "1234": refused with a beep
    } const Cases[] = {
        {4, u"AB", u"1AB4"},         {3, u"AB", u"1234"},
        {0, u"AB", u"1AB4"},         {4, u"\U0001F431", u"1\U0001F4314"},
        {3, u"\U0001F431", u"1234"}, {6, u"A\r\nBC", u"1A BC4"},
        {6, u"A\r\nBCD", u"1234"},
    };
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"1234");
    Table->Post();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.MaxLength);
        TDBAxisGridInplaceEdit* E = Edit(0);
        ASSERT_EQ(E->Text(), u"1234");
        E->SetMaxLength(C.MaxLength);
        SendMessage(E->Handle(), EM_SETSEL, 1, 3);
        Clipboard()->SetAsText(C.Clip);
        const int Beeps = HeadlessBackend().BeepCount();
        SendMessage(E->Handle(), WM_PASTE, 0, 0);
        const bool Refused = String(C.Expected) == u"1234";
        EXPECT_EQ(E->Text(), C.Expected);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
        EXPECT_EQ(Table->State(), Refused ? dsBrowse : dsEdit) << "a refused paste leaves the record as it was";
        if (!Refused) {
            EXPECT_EQ(Grid->EditText(), C.Expected);
        }
        Table->Cancel();
        Grid->HideCellEditor();
    }
}

TEST_F(InplaceEditFixture, PasteIntoListColumns) {
    MakeBars({u"Code", u"City"});
    MakeLookup(Bar(0));
    TAxisBarKx* Pick = Bar(1);
    Pick->PickList()->Add(u"Oslo");
    Pick->PickList()->Add(u"Rome");
    Clipboard()->SetAsText(u"co");
    TDBAxisGridInplaceEdit* E = Edit(0);
    E->SetText(u"");
    SendMessage(E->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(E->Text(), u"Cow");
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 3);
    Table->Cancel();
    // A pick list limited to its entries completes the pasted text; an unlimited one takes it as
    // typed text.
    Pick->SetLimitTextToListValues(true);
    Clipboard()->SetAsText(u"ro");
    E = Edit(1);
    E->SelectAll();
    SendMessage(E->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(E->Text(), u"Rome");
    EXPECT_EQ(Selected(E), u"me");
    // A text the limited list lacks is not pasted, and cutting part of the text is refused.
    E->SelectAll();
    Clipboard()->SetAsText(u"Paris");
    SendMessage(E->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(E->Text(), u"Rome");
    SendMessage(E->Handle(), EM_SETSEL, 0, 2);
    SendMessage(E->Handle(), WM_CUT, 0, 0);
    EXPECT_EQ(E->Text(), u"Rome");
    Pick->SetLimitTextToListValues(false);
    SendMessage(E->Handle(), EM_SETSEL, 0, 2);
    SendMessage(E->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(E->Text(), u"Parisme");
}

// Regression: a paste into a number cell kept only the characters the field takes, so 7e1 pasted
// into an integer cell became 71, and 1.5 became 15 where the decimal separator is a comma, without
// a word. A pasted text now gives the cell the number it stands for (blanks and digit groups
// dropped, "," or "." read as the decimal separator as typing reads them) or is refused with a beep,
// the cell keeping its text and the record its value. A text cell takes every text as it is.
TEST_F(InplaceEditFixture, APasteIntoANumberCellIsTheSameNumberOrRefusedWithABeep) {
    MakeBars({u"Code", u"Amount", u"Price", u"Name"});
    constexpr int TextCount = 8;
    const char16_t* const Texts[TextCount] = {u"7e1", u"1.5", u"1,5", u" 12 ", u"1 234", u"-5", u"12abc", u"1,234"};
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // The number each text stands for; "1,234" is a thousand and more only where "," groups digits.
    const double CommaMeant[TextCount] = {70, 1.5, 1.5, 12, 1234, -5, NaN, 1.234};
    const double DotMeant[TextCount] = {70, 1.5, 1.5, 12, 1234, -5, NaN, 1234};
    struct Case {
        bool Comma; // the decimal separator: "," with a no-break space between groups, else "." with ","
        int Bar;
        const char16_t* Shown[TextCount]; // the cell's text after each paste; nullptr: refused
    };
    const Case Cases[] = {
        {true, 0, {nullptr, nullptr, nullptr, u"12", u"1234", u"-5", nullptr, nullptr}},
        {true, 1, {u"7e1", u"1,5", u"1,5", u"12", u"1234", u"-5", nullptr, u"1,234"}},
        {true, 2, {u"7e1", u"1,5", u"1,5", u"12", u"1234", u"-5", nullptr, u"1,234"}},
        {true, 3, {}},
        {false, 0, {nullptr, nullptr, nullptr, u"12", u"1234", u"-5", nullptr, u"1234"}},
        {false, 1, {u"7e1", u"1.5", u"1.5", u"12", u"1234", u"-5", nullptr, u"1234"}},
        {false, 2, {u"7e1", u"1.5", u"1.5", u"12", u"1234", u"-5", nullptr, u"1234"}},
        {false, 3, {}},
    };
    for (const Case& C : Cases) {
        const TFormatSettingsScope Locale(C.Comma ? TFormatSettings::Russian() : TFormatSettings::Invariant());
        TField* Field = Bar(C.Bar)->Field();
        const bool Text = C.Bar == 3;
        for (int I = 0; I < TextCount; ++I) {
            SCOPED_TRACE(Utf8(Field->FieldName() + (C.Comma ? u" with , " : u" with . ") + Texts[I]));
            const char16_t* Shown = Text ? Texts[I] : C.Shown[I];
            TDBAxisGridInplaceEdit* E = Edit(C.Bar);
            const String Before = E->Text();
            const Variant Value = Field->AsVariant();
            E->SelectAll();
            Clipboard()->SetAsText(Texts[I]);
            const int Beeps = HeadlessBackend().BeepCount();
            SendMessage(E->Handle(), WM_PASTE, 0, 0);
            EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Shown == nullptr ? 1 : 0);
            EXPECT_EQ(E->Text(), Shown == nullptr ? Before : String(Shown));
            if (Table->State() != dsBrowse) {
                Table->Post();
            }
            if (Shown == nullptr) {
                EXPECT_TRUE(VariantsEqual(Field->AsVariant(), Value));
            } else if (Text) {
                EXPECT_EQ(Field->AsString(), Texts[I]);
            } else {
                EXPECT_DOUBLE_EQ(Field->AsFloat(), (C.Comma ? CommaMeant : DotMeant)[I]);
            }
            Grid->HideCellEditor();
        }
    }
}

// Ctrl+V, Shift+Insert and the paste message all take a pasted number the same way.
TEST_F(InplaceEditFixture, EveryWayOfPastingRefusesAnotherNumber) {
    MakeBars({u"Code"});
    const struct {
        const char* What;
        std::function<void(TDBAxisGridInplaceEdit*)> Paste;
    } Ways[] = {
        {"Ctrl+V", [this](TDBAxisGridInplaceEdit*) { Stroke(u'V', false, true); }},
        {"Shift+Insert", [this](TDBAxisGridInplaceEdit*) { Stroke(VK_INSERT, true); }},
        {"paste message", [](TDBAxisGridInplaceEdit* E) { SendMessage(E->Handle(), WM_PASTE, 0, 0); }},
    };
    for (const auto& Way : Ways) {
        SCOPED_TRACE(Way.What);
        TDBAxisGridInplaceEdit* E = Edit(0);
        E->SelectAll();
        Clipboard()->SetAsText(u"7e1");
        const int Beeps = HeadlessBackend().BeepCount();
        Way.Paste(E);
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        EXPECT_EQ(E->Text(), u"1");
        Clipboard()->SetAsText(u"1 234");
        Way.Paste(E);
        EXPECT_EQ(E->Text(), u"1234");
        Table->Post();
        EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 1234);
        Table->Edit();
        Table->FieldByName(u"Code")->SetAsInteger(1);
        Table->Post();
        Grid->HideCellEditor();
    }
}

// Regression: a paste of several lines into a cell of one line put the line breaks into the
// one-line editor. The cells take them as the edit boxes do: the lines joined by spaces, a closing
// line break dropped; a cell of several lines (WordWrap) keeps them, each as the "\r\n" Enter types,
// and a number cell refuses two numbers on two lines rather than read one number out of them.
TEST_F(InplaceEditFixture, APasteOfSeveralLinesIntoACellOfOneLineJoinsThem) {
    MakeBars({u"Name", u"City", u"Code"});
    Bar(1)->PickList()->Add(u"Oslo");
    const struct {
        int Bar;
        bool WordWrap;
        const char16_t* Clip;
        const char16_t* Shown; // nullptr: refused
    } Cases[] = {
        {0, false, u"a\r\nb\nc\r\n", u"a b c"},
        {0, true, u"a\r\nb\r\n", u"a\r\nb\r\n"},
        {0, true, u"a\nb\rc\n\rd", u"a\r\nb\r\nc\r\nd"}, // each break as Enter types it
        {1, false, u"Ro\r\nma", u"Ro ma"},
        {2, false, u"12\r\n", u"12"},
        {2, false, u"12\r\n8", nullptr},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf8(C.Clip));
        Bar(C.Bar)->SetWordWrap(C.WordWrap);
        TDBAxisGridInplaceEdit* E = Edit(C.Bar);
        const String Before = E->Text();
        E->SelectAll();
        Clipboard()->SetAsText(C.Clip);
        const int Beeps = HeadlessBackend().BeepCount();
        SendMessage(E->Handle(), WM_PASTE, 0, 0);
        EXPECT_EQ(E->Text(), C.Shown != nullptr ? String(C.Shown) : Before);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Shown != nullptr ? 0 : 1);
        Table->Cancel();
        Grid->HideCellEditor();
        Bar(C.Bar)->SetWordWrap(false);
    }
}

} // namespace
} // namespace kx::test
