// DateTimeEditPages.cpp: see the header. Unbound boxes holding fixed values on a clock that stands
// on 10 December 2026, put into their states as a user would (focus, the mouse entering).
#include "DateTimeEditPages.h"

#include "DropDownPages.h"
#include "PageHelpers.h"

#include "editors/DBCheckBoxKx.h"
#include "editors/DBDateTimeEditKx.h"
#include "editors/PopupDateTimePickerKx.h"
#include "gridbase/LibManagerKx.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

#include <string>

namespace kx {
namespace {

// Renders three pages in turn: date boxes in several kinds, a box with its calendar dropped down,
// and a table of check boxes, each on a form that is freed once its picture is saved. The entry
// point copies the format settings, starts two units and runs the pages under a fixed clock, then
// undoes these steps in reverse order. Pages set plain properties before the form is shown and
// bring about focus, selection and hot states afterwards, handling messages before the capture so
// that the changes are painted.
TDBDateTimeEditKx* PutDateBox(TForm* Form, int X, int Y, bool Flat, TDateTimeKindKx Kind, const String& Format) {
    auto* Box = New<TDBDateTimeEditKx>(Form);
    Box->SetParent(Form);
    Box->SetBounds(X, Y, 150, 21);
    Box->SetFlat(Flat);
    Box->SetAutoSelect(false);
    if (Kind == dtkCustomKx) {
        Box->SetEditFormat(Format);
    } else {
        Box->SetKind(Kind);
    }
    Box->SetValue(VarFromDateTime(EncodeDateTime(2026, 12, 10, 14, 30, 5, 0)));
    return Box;
}

void BoxesPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"TDBDateTimeEditKx", 440, 190);
    PageLabel(Form, 120, 8, u"3-D");
    PageLabel(Form, 270, 8, u"flat");
    const struct {
        const char16_t* Caption;
        TDateTimeKindKx Kind;
        const char16_t* Format;
    } Rows[] = {
        {u"date", dtkDateKx, u""},
        {u"time", dtkTimeKx, u""},
        {u"date and time", dtkDateTimeKx, u""},
        {u"custom YYYY-MM-DD", dtkCustomKx, u"YYYY-MM-DD"},
        {u"custom, nothing typed", dtkCustomKx, u"DD/MM/YYYY HH:NN"},
    };
    TDBDateTimeEditKx* Focused = nullptr;
    int Y = 26;
    for (const auto& Row : Rows) {
        PageLabel(Form, 10, Y + 4, Row.Caption);
        TDBDateTimeEditKx* ThreeD = PutDateBox(Form, 120, Y, false, Row.Kind, Row.Format);
        TDBDateTimeEditKx* Flat = PutDateBox(Form, 270, Y, true, Row.Kind, Row.Format);
        // Compares pointers, not text: only the last row holds the same pointer as Rows[4]. Its
        // two boxes lose the value PutDateBox gave them and show the custom format with nothing
        // entered.
        if (Row.Caption == Rows[4].Caption) {
            ThreeD->SetValue(Null());
            Flat->SetValue(Null());
        }
        // Exactly one row has this kind, and it must stay in the table: Focused is used after the
        // loop without a test for null.
        if (Row.Kind == dtkDateTimeKx) {
            Focused = Flat;
        }
        Y += 30;
    }
    Form->Show();
    Application()->ProcessMessages();
    Focused->SetFocus();
    // With a ten-character date and one space before the time, offset 11 is the first digit of the
    // hour, so the two selected characters are the 14 of 14:30:05.
    Focused->SetSelStart(11);
    Focused->SetSelLength(2);
    Form->Repaint();
    Application()->ProcessMessages();
    SaveComposed({Form->Handle()}, Folder + u"/" + Utf8ToUtf16(PageFileName("datetime-edit", Look)));
    Form->Free();
}

void DropDownPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"TDBDateTimeEditKx, dropped down", 300, 260);
    PageLabel(Form, 10, 14, u"date");
    TDBDateTimeEditKx* Box = PutDateBox(Form, 60, 10, false, dtkDateKx, String());
    Form->Show();
    Application()->ProcessMessages();
    Box->SetFocus();
    Box->DropDown();
    Application()->ProcessMessages();
    Form->Repaint();
    Box->DropDownCalendar()->Repaint();
    Application()->ProcessMessages();
    // The form comes first and so lies at the bottom, with the calendar drawn over it.
    SaveComposed({Form->Handle(), Box->DropDownCalendar()->Handle()},
                 Folder + u"/" + Utf8ToUtf16(PageFileName("datetime-dropdown", Look)));
    // The calendar is closed while its box still exists; freeing the form takes the box with it.
    Box->CloseUp(false);
    Form->Free();
}

TDBCheckBoxKx* PutCheck(TForm* Form, int X, int Y, bool Flat, TCheckBoxState State, const String& Caption) {
    auto* Box = New<TDBCheckBoxKx>(Form);
    Box->SetParent(Form);
    Box->SetBounds(X, Y, 90, 17);
    Box->SetCaption(Caption);
    Box->SetFlat(Flat);
    Box->SetAllowGrayed(true);
    Box->SetState(State);
    return Box;
}

void CheckBoxPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"TDBCheckBoxKx", 470, 262);
    const char16_t* Columns[] = {u"normal", u"hot", u"disabled", u"focused"};
    const TCheckBoxState States[] = {cbUnchecked, cbChecked, cbGrayed};
    const char16_t* StateNames[] = {u"unchecked", u"checked", u"grey"};
    for (int C = 0; C < 4; ++C) {
        PageLabel(Form, 90 + C * 95, 8, Columns[C]);
    }
    TDBCheckBoxKx* Focused = nullptr;
    std::vector<TDBCheckBoxKx*> Hot;
    for (int Flat = 0; Flat < 2; ++Flat) {
        // The 3-D block starts at 44 and the flat one at 154. Three rows of 26 take 78 pixels,
        // which leaves room for the flat block's heading 20 pixels above its first row.
        const int Top = 44 + Flat * 110;
        PageLabel(Form, 10, Top - 20, Flat ? u"flat" : u"3-D");
        for (int S = 0; S < 3; ++S) {
            const int Y = Top + S * 26;
            PageLabel(Form, 10, Y + 2, StateNames[S]);
            for (int C = 0; C < 4; ++C) {
                TDBCheckBoxKx* Box = PutCheck(Form, 90 + C * 95, Y, Flat == 1, States[S], u"SMS");
                // The tests on C follow the order of Columns. Only one control can have the focus,
                // so the checked 3-D box takes it and the other five boxes of the last column look
                // normal.
                if (C == 1) {
                    Hot.push_back(Box);
                } else if (C == 2) {
                    Box->SetEnabled(false);
                } else if (C == 3 && Flat == 0 && S == 1) {
                    Focused = Box;
                }
            }
        }
    }
    Form->Show();
    Application()->ProcessMessages();
    Focused->SetFocus();
    for (TDBCheckBoxKx* Box : Hot) {
        // Sending the message straight to the box makes it hot without moving the mouse, which
        // lets all six boxes of the column be hot at once.
        Box->Perform(CM_MOUSEENTER, 0, 0);
    }
    Form->Repaint();
    Application()->ProcessMessages();
    SaveComposed({Form->Handle()}, Folder + u"/" + Utf8ToUtf16(PageFileName("dbcheckbox", Look)));
    Form->Free();
}

} // namespace

void DateTimeEditPages(const String& Folder, const char* Look) {
    // A copy taken before the units start and written back last, so callers find the settings as
    // they left them.
    const TFormatSettings Saved = FormatSettings();
    InitToolCtrlsKxUnit();
    InitPopupDateTimePickerKxUnit();
    {
        // The clock stands on the day the boxes hold, so the pictures do not depend on the day of
        // the run. The inner braces end the scope before the units are shut down.
        TVirtualClockScope Clock(0, EncodeDateTime(2026, 12, 10, 12, 0, 0, 0));
        BoxesPage(Folder, Look);
        DropDownPage(Folder, Look);
        CheckBoxPage(Folder, Look);
    }
    DonePopupDateTimePickerKxUnit();
    DoneToolCtrlsKxUnit();
    FormatSettings() = Saved;
}

} // namespace kx
