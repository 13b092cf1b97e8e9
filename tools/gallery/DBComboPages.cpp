// DBComboPages.cpp: see the header. Real combos on a form; the open list is a window of its own, so
// the open page is composed from the form and the list at their screen places.
#include "DBComboPages.h"

#include "DropDownPages.h"

#include "editors/DBComboBoxKx.h"

#include "gridbase/CustomListboxKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <string>

namespace kx {
namespace {

// Shows three combos on one form and saves two pictures, first with all lists closed and then with
// the middle one's list dropped down. PutCombo gives each combo a label and the same items. The
// middle combo accepts only list values and is filled by simulated typing, so it has to have the
// focus before the keys are sent. Its search result is still in place when the list opens for the
// second picture.
TDBComboBoxKx* PutCombo(TForm* Form, int Y, const String& Caption, bool Flat) {
    TLabel* L = New<TLabel>(Form);
    L->SetParent(Form);
    L->SetBounds(10, Y + 4, 100, 13);
    L->SetCaption(Caption);
    TDBComboBoxKx* Combo = New<TDBComboBoxKx>(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(110, Y, 170, 21);
    Combo->SetFlat(Flat);
    // Keeps the combo from selecting its whole text when it gets the focus.
    Combo->SetAutoSelect(false);
    for (const char16_t* Item : {u"МТС USSD", u"МТС SMS", u"Beeline USSD", u"Beeline SMS", u"Megafon USSD",
                                 u"Megafon SMS", u"Tele2", u"Yota", u"Ростелеком"}) {
        Combo->Items()->Add(Item);
    }
    return Combo;
}

} // namespace

void DBComboPages(const String& Folder, const char* Look) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(u"TDBComboBoxKx");
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, 300, 130);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    Form->SetColor(clBtnFace);
    TDBComboBoxKx* Free = PutCombo(Form, 10, u"free text", false);
    Free->SetText(u"Beeline SMS");
    TDBComboBoxKx* Limited = PutCombo(Form, 38, u"limited, focused", false);
    Limited->SetLimitTextToListValues(true);
    Limited->DropDownBox()->SetSizable(true);
    TDBComboBoxKx* Flat = PutCombo(Form, 66, u"flat", true);
    Flat->SetText(u"Tele2");
    Form->Show();
    Application()->ProcessMessages();
    Limited->SetFocus();
    // The keys go to the focused control. Ignoring case, two items begin with these letters, and
    // Megafon USSD is the first of them in the list.
    HeadlessBackend().TypeText(u"me");
    Application()->ProcessMessages();
    Form->Repaint();
    Application()->ProcessMessages();
    const String Stem = Folder + u"/dbcombo-";
    const String Tail = u"-" + Utf8ToUtf16(Look) + u".png";
    SaveComposed({Form->Handle()}, Stem + u"closed" + Tail);
    Limited->DropDown();
    Application()->ProcessMessages();
    // The list is a separate window, so repainting the form would not refresh it.
    Limited->PopupListbox()->Repaint();
    Application()->ProcessMessages();
    SaveComposed({Form->Handle(), Limited->PopupListbox()->Handle()}, Stem + u"open" + Tail);
    // The list is closed while the form and its combo still exist.
    Limited->CloseUp(false);
    Form->Free();
}

} // namespace kx
