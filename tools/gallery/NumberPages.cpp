// NumberPages.cpp: see the header.
#include "NumberPages.h"

#include "DropDownPages.h"
#include "PageHelpers.h"

#include "editors/CalculatorKx.h"
#include "editors/DBCtrlsKx.h"
#include "editors/DBNumberEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinApi.h"

#include <string>

namespace kx {
namespace {

// Builds two forms with number boxes, brings them into the states to be shown, and saves each as a
// composed picture. The unit's initialiser runs before the first box is created. Each page then
// follows one order: create the controls, show the form, set the focus, let messages run, save,
// and free the form, which owns the controls. The second page works its box by simulated mouse and
// keyboard input.
String PagePath(const String& Folder, const char* Base, const char* Look) {
    return Folder + u"/" + Utf8ToUtf16(std::string(Base) + "-" + Look + ".png");
}

// The box belongs to the form; it is returned so that the caller can set up its format, border or
// buttons before the form is shown.
TDBNumberEditKx* PutNumber(TForm* Form, int Y, const Variant& Value) {
    auto* Box = New<TDBNumberEditKx>(Form);
    Box->SetParent(Form);
    Box->SetBounds(90, Y, 130, 21);
    Box->SetValue(Value);
    return Box;
}

void NumberPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"Number box", 500, 200);
    PageLabel(Form, 10, 14, u"amount:");
    PutNumber(Form, 10, Variant(1234567.8))->SetDisplayFormat(u",0.00");
    PageLabel(Form, 10, 44, u"calculator:");
    PutNumber(Form, 40, Null())->EditButton()->SetVisible(true);
    PageLabel(Form, 10, 74, u"flat:");
    TDBNumberEditKx* Flat = PutNumber(Form, 70, Variant(42.0));
    Flat->SetFlat(true);
    Flat->SetAlwaysShowBorder(true);
    PageLabel(Form, 10, 104, u"up-down:");
    TDBNumberEditKx* Steps = PutNumber(Form, 100, Variant(7.0));
    // This button is added to the EditButtons collection, unlike the box's own EditButton, which
    // the calculator row turns on.
    TEditButtonKx* UpDown = Steps->EditButtons()->Add();
    UpDown->SetStyle(ebsUpDownKx);
    UpDown->SetVisible(true);
    PageLabel(Form, 10, 134, u"focused:");
    TDBNumberEditKx* Focused = PutNumber(Form, 130, Variant(-15.25));
    auto* Calc = New<TCalculatorKx>(Form);
    Calc->SetParent(Form);
    Calc->SetLeft(240);
    Calc->SetTop(10);
    Calc->SetBorderStyle(bsSingle);
    // The keys go straight to the calculator, so it needs no focus. No equals key is sent, which
    // leaves the sum unfinished.
    for (const Char K : String(u"12+3")) {
        Calc->ProcessKey(K);
    }
    Form->Show();
    Focused->SetFocus();
    Application()->ProcessMessages();
    // The focus moved after the form was shown, so the form is repainted and its messages handled
    // once more before the picture.
    Form->Repaint();
    Application()->ProcessMessages();
    SaveComposed({Form->Handle()}, PagePath(Folder, "number", Look));
    Form->Free();
}

void CalculatorDropDownPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"Calculator drop-down", 300, 80);
    PageLabel(Form, 10, 14, u"amount:");
    TDBNumberEditKx* Box = PutNumber(Form, 10, Variant(200.0));
    Box->EditButton()->SetVisible(true);
    Form->Show();
    Box->SetFocus();
    Application()->ProcessMessages();
    TEditButtonControlKx* Control = Box->GetEditButtonControlByEditButton(Box->EditButton());
    // The point is in the coordinates of the buttons box window: 3 pixels inside the button's left
    // edge and 5 down.
    HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(), TPoint{Control->Left() + 3, 5});
    Application()->ProcessMessages();
    HeadlessBackend().TypeText(u"+10%");
    Application()->ProcessMessages();
    TPopupCalculatorKx* Calc = Box->CalculatorControl();
    Calc->Repaint();

    Application()->ProcessMessages();
    // The calculator is a window of its own, so both handles are passed to get one picture; it
    // must still be open here.
    SaveComposed({Form->Handle(), Calc->Handle()}, PagePath(Folder, "calculator-dropdown", Look));
    // Escape goes to the drop-down, and its messages are handled, before the form that owns the
    // box is freed.
    HeadlessBackend().KeyStroke(VK_ESCAPE);
    Application()->ProcessMessages();
    Form->Free();
}

} // namespace

void NumberPages(const String& Folder, const char* Look) {
    InitDBCtrlsKxUnit();
    NumberPage(Folder, Look);
    CalculatorDropDownPage(Folder, Look);
}

} // namespace kx
