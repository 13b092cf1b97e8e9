// FieldWaysPropertyTest.cpp: every data-aware control the editors register (found by its field
// link), over a field of every class the platform's field registry makes (BCD and FMTBcd at several
// scales), given a value every way the control offers: typed, pasted, chosen from its list, handed
// back by a drop-down form, worked out in the calculator, picked in the date picker, stepped by a key
// or the wheel, ticked, or its own text edited again and left; then posted, cancelled or undone.
// The oracle is written apart from the controls: the field stores the value given, or the way told
// the user (a beep or an error box) and the field holds what it held or what the control then shows;
// but a value the field holds as given may not be refused. A value dropped without a word fails as
// one changed: a row that stored nothing and told nothing fails. A number means the decimal its text
// writes; a date or time the moment its text names, read by the oracle's own reading (",5" after the
// seconds is half of one), or the count of days a value handed over is. Date, time and time-stamp
// fields are also given values: the number box's calculator and steps, the date picker, a value
// handed back; a moment the field holds whole that a control shows as given and refuses fails too. A
// number box steps from the value held and from amounts. A moment typed or pasted is given over a
// held one with or without milliseconds (drawn), times alone and two-digit years among the texts;
// every box is given a paste from a clipboard without text, and a time stamp with a zone past the
// day by value: these must tell and change nothing. KX_PROPERTY_SEED (and KX_PROPERTY_RUNS) draw
// more random number texts, amounts and moments.
#include "EditorsTestSupport.h"

#include "editors/CalculatorKx.h"
#include "editors/DBCheckBoxKx.h"
#include "editors/DBComboBoxKx.h"
#include "editors/DBDateTimeEditKx.h"
#include "editors/DBImageKx.h"
#include "editors/DBNumberEditKx.h"
#include "editors/DBRichEditKx.h"
#include "editors/PopupDateTimePickerKx.h"
#include "gridbase/GraphicProvidersKx.h"
#include "gridbase/LibManagerKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdEdit.h"
#include "tests/support/FieldWaysOracle.h"
#include "tests/support/NumberTextCases.h"
#include "tests/support/PropertySeeds.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace kx::test {
namespace {

enum class TWayIn {
    Typed,
    Pasted,
    ChosenFromList,
    HandedBack,
    Calculator,
    DatePicker,
    Stepped,
    SteppedShort,
    SteppedBy,
    Wheel,
    Ticked,
    EditedAgain,
    PastedNoText,
    HandedBackZoned
};
using TFinish = TWayOutcome::TFinish;

const char* WayName(TWayIn Way) {
    switch (Way) {
    case TWayIn::Typed:
        return "typed";
    case TWayIn::Pasted:
        return "pasted";
    case TWayIn::ChosenFromList:
        return "chosen from the list";
    case TWayIn::HandedBack:
        return "handed back";
    case TWayIn::Calculator:
        return "worked out in the calculator";
    case TWayIn::DatePicker:
        return "picked in the date picker";
    case TWayIn::Stepped:
        return "stepped up from";
    case TWayIn::SteppedShort:
        return "stepped up in a box of 2 places from";
    case TWayIn::SteppedBy:
        return "stepped up in a box of 2 places by milliseconds";
    case TWayIn::Wheel:
        return "wheeled up from";
    case TWayIn::Ticked:
        return "ticked";
    case TWayIn::EditedAgain:
        return "edited again";
    case TWayIn::PastedNoText:
        return "pasted from a clipboard without text:";
    case TWayIn::HandedBackZoned:
        return "handed back as a time stamp with the zone";
    }
    return "";
}

// ---- the values given

// Texts a string field of 6 cannot all take: one too long, characters the 8-bit code page lacks, a
// pair; and one it takes.
const char16_t* const StringTexts[] = {u"abc", u"abcdefg", u"a\u4E2Db", u"\u00E9t\u00E9", u"ab\U0001F600"};
// Numbers some kinds hold and others cannot: a fraction, more digits than a double or a single
// holds, past a single's range, Currency's fifth decimal, 16 digits an FMTBcd field keeps, past 2^53.
const char16_t* const NumberTexts[] = {
    u"1,5",     u"0,30000000000000004", u"16777217",         u"1e39", u"123456789012,3456",
    u"0,12345", u"1000000000000008",    u"9007199254740993", u"-7"};
// Moments some fields hold and others cannot: a day past the month, a year of five digits, a time
// on a date field, a date on a time field, fractions of a second (",5" is half of one) to a
// millisecond and finer; date-time texts are the oracle's DateTimeWalkTexts.
const char16_t* const DateTexts[] = {u"15.03.2024",  u"29.02.2023",       u"01.01.0001", u"31.04.2024",
                                     u"01.01.10000", u"01.02.2023 12:00", u"05.06.001"};
const char16_t* const TimeTexts[] = {u"08:30:15",   u"30:45:30",      u"12:75:00",
                                     u"12:00:00,5", u"12:00:00,0005", u"01.02.2023"};
// Counts of days a date or time field is given as a value: a day, a time of day, both, a negative
// time, one past the calendar, a half millisecond past a moment.
const double MomentValues[] = {45000, 0.25, 45000.5, -0.25, 1e7, 45000.5 + 0.5 / 86400000, 0.99999999999, -693593.5};
// Texts of control characters, pasted into a date or time field's box: no blank, and no moment.
const char16_t* const ControlTexts[] = {u"\x01", u"\v", u"\f", u"\x1F\x1F"};
// Times alone, typed or pasted into a box of a date field: no date to store.
const char16_t* const TimesAlone[] = {u"11:00", u"0:00"};
// Dates with a two-digit year, as the date boxes and the fields read them (60 years back, 39 on).
const char16_t* const TwoDigitYearDates[] = {u"3.1.70", u"31.12.24", u"1.1.64"};
const char16_t* const TwoDigitYearMoments[] = {u"3.1.70 10:00", u"31.12.24 23:59:59"};
// What a clipboard without text holds: a picture alone, nothing, another format only, an empty text.
const char16_t* const NoTextClips[] = {u"picture", u"nothing", u"text/html", u"empty text"};
// Zones past the day (hours:minutes) of a time stamp handed back by value.
const char16_t* const ZonesPastTheDay[] = {u"24:00", u"00:75", u"-24:00"};
// The steps of a moment in milliseconds: a second, a minute, an hour, back a second.
const char16_t* const MomentSteps[] = {u"1000", u"60000", u"3600000", u"-1000"};
const char16_t* const BooleanTexts[] = {u"True", u"False", u"abc"};
// The calculator's keys: a fraction in a whole number, a rounding, a single's lost unit, a third.
const char16_t* const CalculatorKeys[] = {u"5/2", u"7/2", u"1/3", u"16777217", u"12"};
// What a check box stores when ticked: a text too long for 6, one an 8-bit page lacks, a number.
const char16_t* const TickTexts[] = {u"True", u"Checked", u"\u2713 yes", u"1"};

// The seeds of the random number texts: KX_PROPERTY_SEED names a first, KX_PROPERTY_RUNS how many.
std::vector<std::uint64_t> PropertySeeds() {
    const char* First = std::getenv("KX_PROPERTY_SEED");
    const char* Runs = std::getenv("KX_PROPERTY_RUNS");
    const std::uint64_t From = First != nullptr ? std::strtoull(First, nullptr, 10) : 20261215;
    const int Count = Runs != nullptr ? std::max(1, std::atoi(Runs)) : 1;
    std::vector<std::uint64_t> Seeds;
    for (int I = 0; I < Count; ++I) {
        Seeds.push_back(From + static_cast<std::uint64_t>(I));
    }
    return Seeds;
}

class FieldWaysPropertyTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        InitToolCtrlsKxUnit();
        InitPopupDateTimePickerKxUnit();
        Data = MakeFieldClassesTable(Kinds);
        ASSERT_NE(Data, nullptr);
        DataSource = New<TDataSource>(nullptr);
        DataSource->SetDataSet(Data);
    }
    void TearDown() override {
        if (DataSource != nullptr) {
            DataSource->Free();
        }
        if (Data != nullptr) {
            Data->Free();
        }
        EditorsFixture::TearDown();
        DonePopupDateTimePickerKxUnit();
        DoneToolCtrlsKxUnit();
    }

    // Every registered class of a control with a field link; forms and dialogs have none.
    std::vector<const TClassRef*> ControlClasses() {
        std::vector<const TClassRef*> Classes;
        for (const TClassRef* Class : RegisteredClassRefs()) {
            if (Class->IsAbstract() || !Class->InheritsFrom(TWinControl::StaticClass()) ||
                Class->InheritsFrom(TCustomForm::StaticClass())) {
                continue;
            }
            TWinControl* Control = NewControl(*Class);
            const bool Linked = Control->Perform(CM_GETDATALINK, 0, 0) != 0;
            Control->Free();
            if (Linked) {
                Classes.push_back(Class);
            }
        }
        return Classes;
    }

    TWinControl* NewControl(const TClassRef& Class) {
        return static_cast<TWinControl*>(detail::Construct(static_cast<TComponent*>(Class.NewInstance()), Form));
    }

    // Rows the table leaves out: the rich-text box on a memo keeps rich text, which this oracle does
    // not read; the number box on fields of no number and no date (it counts days); the date box on
    // fields of no date; pictures for the image box alone, which takes nothing else.
    static bool LeftOut(const TClassRef& Class, const TFieldKind& Kind) {
        const bool Image = Class.InheritsFrom(TCustomDBImageKx::StaticClass());
        if (Image || Kind.Kind == TValueKind::Picture) {
            return Image != (Kind.Kind == TValueKind::Picture);
        }
        if (Class.InheritsFrom(TCustomDBRichEditKx::StaticClass())) {
            return Kind.Type == ftMemo || Kind.Type == ftWideMemo || Kind.Type == ftFmtMemo || Kind.Type == ftOraClob;
        }
        if (Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass())) {
            return Kind.Kind != TValueKind::Number && Kind.Kind != TValueKind::Date;
        }
        return Class.InheritsFrom(TCustomDBDateTimeEditKx::StaticClass()) && Kind.Kind != TValueKind::Date;
    }

    // The places a number text is typed with: the digits after its decimal separator.
    static unsigned TypedPlaces(const String& Text) {
        const size_t Point = Text.find_first_of(u",.");
        unsigned Places = 0;
        for (size_t I = Point == String::npos ? Text.size() : Point + 1; I < Text.size(); ++I) {
            if (Text[I] == u'e' || Text[I] == u'E') {
                break;
            }
            Places += Text[I] >= u'0' && Text[I] <= u'9' ? 1 : 0;
        }
        return Places;
    }

    // Places: the number box's decimal places.
    void OpenControl(TWinControl* Control, const TFieldKind& Kind, unsigned Places) {
        Control->SetParent(Form);
        Control->SetBounds(10, 10, 260, 60);
        if (auto* Number = dynamic_cast<TCustomDBNumberEditKx*>(Control)) {
            Number->SetDecimalPlaces(Places);
            // Half a day: a step a date or time field cannot take whole.
            if (Kind.Kind == TValueKind::Date) {
                Number->SetIncrement(0.5);
            }
        }
        if (auto* Date = dynamic_cast<TCustomDBDateTimeEditKx*>(Control)) {
            const TField* F = Data->FieldByName(Kind.Name);
            Date->SetKind(dynamic_cast<const TTimeField*>(F) != nullptr   ? TDateTimeKindKx::dtkTimeKx
                          : dynamic_cast<const TDateField*>(F) != nullptr ? TDateTimeKindKx::dtkDateKx
                                                                          : TDateTimeKindKx::dtkDateTimeKx);
        }
        auto* Link = reinterpret_cast<TFieldDataLinkKx*>(Control->Perform(CM_GETDATALINK, 0, 0));
        EXPECT_NE(Link, nullptr) << "a registered control has a field link";
        Link->SetDataSource(DataSource);
        Link->SetFieldName(Kind.Name);
        Focus(Control);
    }

    // The value given, after the way is done on the focused control: a text (a number's or a date's
    // as the field reads it), or empty for the field's own value (an edit that changes nothing).
    String Enter(TWinControl* Control, const TFieldKind& Kind, TWayIn Way, const String& Text) {
        auto* Box = dynamic_cast<TCustomEdit*>(Control);
        switch (Way) {
        case TWayIn::Typed: {
            Box->SelectAll();
            Stroke(VK_DELETE);
            Type(Text);
            // A return typed is the Enter key's character: a box of one line takes it as that key,
            // not as a character of the text.
            if ((Box->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS) != 0) {
                return Text;
            }
            String Given = Text;
            Given.erase(std::remove(Given.begin(), Given.end(), u'\r'), Given.end());
            return Given;
        }
        case TWayIn::Pasted:
            if (auto* Image = dynamic_cast<TCustomDBImageKx*>(Control)) {
                TOwnedPtr<TBitmap> Bitmap(New<TBitmap>());
                Bitmap->SetSize(7, 5);
                Clipboard()->Assign(Bitmap.get());
                Image->Perform(WM_PASTE, 0, 0);
                return u"7x5";
            }
            Box->SelectAll();
            Clipboard()->SetAsText(Text);
            Box->Perform(WM_PASTE, 0, 0);
            return Text;
        case TWayIn::ChosenFromList: {
            // The box's own text first, the text given next; Down chooses it.
            auto* Combo = static_cast<TCustomDBComboBoxKx*>(Box);
            Combo->Items()->Clear();
            Combo->Items()->Add(Box->Text());
            Combo->Items()->Add(Text);
            Combo->SetItemIndex(0);
            Stroke(VK_DOWN);
            return Text;
        }
        case TWayIn::HandedBack:
            // As a drop-down form or the text dialog hands its text back, or a date or time its
            // value (Text is its count of days); a refusal aborts.
            try {
                static_cast<TCustomDBEditKx*>(Box)->SetVarValue(
                    Kind.Kind == TValueKind::Date ? VarFromDateTime(StrToFloat(Text)) : Variant(Text));
            } catch (const EAbort&) {
            }
            return Kind.Kind == TValueKind::Date ? DaysGiven(Text) : Text;
        case TWayIn::Calculator: {
            auto* Number = static_cast<TCustomDBNumberEditKx*>(Box);
            Number->DropDown();
            Type(Text);
            Stroke(VK_RETURN); // works it out
            const Variant Result = static_cast<IPopupCalculatorKx*>(Number->CalculatorControl())->GetValue();
            Stroke(VK_RETURN); // hands it back
            const String Worked = FloatToExactStr(Result.AsDouble(), false, FormatSettings());
            return Kind.Kind == TValueKind::Date ? DaysGiven(Worked) : Worked;
        }
        case TWayIn::DatePicker: {
            auto* Date = static_cast<TCustomDBDateTimeEditKx*>(Box);
            Date->DropDown();
            auto* Picker = dynamic_cast<TPopupDateTimeCalendarPickerKx*>(Date->DropDownCalendar());
            if (Picker == nullptr) {
                return String();
            }
            Picker->SetDateTime(StrToDateTime(Text));
            const TDateTime Picked = Picker->GetDateTime();
            Date->CloseUp(true);
            return FormatDateTime(Text.size() > 10 ? u"dd.mm.yyyy hh:nn:ss" : u"dd.mm.yyyy", Picked);
        }
        case TWayIn::Stepped:
        case TWayIn::Wheel: {
            // A number steps by 1 in its field's own arithmetic, whatever the box shows; a date's
            // step is what the box shows.
            const String Stepped =
                Kind.Kind == TValueKind::Number ? SteppedNumberText(*Data->FieldByName(Kind.Name)) : String();
            Box->SetSelStart(0);
            Box->SetSelLength(0);
            if (Way == TWayIn::Stepped) {
                Stroke(VK_UP);
            } else {
                Box->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
            }
            return Kind.Kind == TValueKind::Number ? Stepped : Box->Text();
        }
        case TWayIn::SteppedShort: {
            const String Stepped = SteppedNumberText(*Data->FieldByName(Kind.Name));
            Box->SetSelStart(0);
            Box->SetSelLength(0);
            Stroke(VK_UP);
            return Stepped;
        }
        case TWayIn::SteppedBy: {
            // A moment steps by whole milliseconds: the moment held, that far on, as the oracle counts.
            const long long Ms = StrToInt64(Text);
            static_cast<TCustomDBNumberEditKx*>(Box)->SetIncrement(static_cast<double>(Ms) / MsPerDayRef);
            const std::optional<TMomentRef> From = MomentOfDays(Data->FieldByName(Kind.Name)->AsDateTime());
            Box->SetSelStart(0);
            Box->SetSelLength(0);
            Stroke(VK_UP);
            return From ? DaysGiven(FloatToExactStr(DaysOfMoment(MomentAfter(*From, Ms)), false, FormatSettings()))
                        : String();
        }
        case TWayIn::Ticked: {
            // The value the tick means, whether or not the field takes it.
            auto* Check = static_cast<TCustomDBCheckBoxKx*>(Control);
            if (!Text.empty()) {
                Check->SetValueChecked(Text);
            }
            const bool Checks = Check->State() != cbChecked;
            Stroke(VK_SPACE);
            if (Check->State() == cbGrayed) {
                return String();
            }
            const String Value = Checks ? Check->ValueChecked() : Check->ValueUnchecked();
            return Value.substr(0, Value.find(u';'));
        }
        case TWayIn::PastedNoText:
            Box->SelectAll();
            PutNoText(Text);
            Box->Perform(WM_PASTE, 0, 0);
            return String();
        case TWayIn::HandedBackZoned: {
            TSQLTimeStampOffset Zoned = DateTimeToSQLTimeStampOffset(EncodeDateTime(2023, 2, 1, 12, 0, 0, 0));
            Zoned.TimeZoneHour = static_cast<SmallInt>(StrToInt(Text.substr(0, Text.find(u':'))));
            Zoned.TimeZoneMinute = static_cast<SmallInt>(StrToInt(Text.substr(Text.find(u':') + 1)));
            try {
                static_cast<TCustomDBEditKx*>(Box)->SetVarValue(VarSQLTimeStampOffsetCreate(Zoned));
            } catch (const EAbort&) {
            }
            return String();
        }
        case TWayIn::EditedAgain: {
            const String Shown = Box->Text();
            if (!Shown.empty()) {
                Stroke(VK_END);
                Stroke(VK_BACK);
                Type(Shown.substr(Shown.size() - 1));
            }
            return String();
        }
        }
        return Text;
    }

    // A clipboard that brings no text, as Form names it.
    static void PutNoText(const String& Form) {
        Clipboard()->Clear();
        if (Form == u"picture") {
            TOwnedPtr<TBitmap> Picture(New<TBitmap>());
            Picture->SetSize(3, 3);
            Clipboard()->Assign(Picture.get());
        } else if (Form == u"text/html") {
            Clipboard()->SetAsData(RegisterClipboardFormat(u"text/html"), TBytes{'<', 'i', '>', 'x'});
        } else if (Form == u"empty text") {
            Clipboard()->SetAsText(String());
        }
    }

    // A held moment with milliseconds: a box that shows none must not keep them under a moment given
    // whole. A date field keeps none.
    static void GiveHeldMilliseconds(TField& Field, const TFieldKind& Kind) {
        if (dynamic_cast<TDateField*>(&Field) != nullptr) {
            return;
        }
        if (Kind.Type == ftTimeStampOffset) {
            TSQLTimeStampOffset Zoned = VarToSQLTimeStampOffset(Field.Value());
            Zoned.Fractions = 750;
            Field.SetValue(VarSQLTimeStampOffsetCreate(Zoned));
            return;
        }
        Field.SetAsDateTime(Field.AsDateTime() + 750.0 / MSecsPerDay);
    }

    // Whether a text names a time alone, no date: a box of a date field refuses it.
    static bool NamesTimeAlone(const String& Text) {
        return std::find_if(std::begin(TimesAlone), std::end(TimesAlone),
                            [&](const char16_t* T) { return Text == T; }) != std::end(TimesAlone);
    }

    // Whether a number text has more decimal places than Places: a box of Places refuses a step to it
    // rather than store it rounded.
    static bool MorePlacesThan(const String& Text, long Places) {
        const std::optional<TDecimal> Number = NumberOf(Text);
        return Number && !Number->Digits.empty() && Number->Exponent < -Places;
    }

    // The number box has no text for an infinity or NaN: it refuses one by design.
    static bool NumberBoxLacksText(const TClassRef& Class, const String& Given) {
        const std::optional<TDecimal> Number = NumberOf(Given);
        return Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass()) && Number &&
               (Number->Digits == "INF" || Number->Digits == "NAN");
    }

    // The number box takes no blank text pasted: it keeps the number it holds rather than clear it.
    static bool NumberBoxRefusesBlank(const TClassRef& Class, TWayIn Way, const String& Given) {
        return Way == TWayIn::Pasted && Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass()) &&
               Given.find_first_not_of(u" \t\r\n\u00A0\u202F\u2009\u2007\u3000") == String::npos;
    }

    // A number typed with a key the box refuses by design is no single entry.
    static bool KeysRefuse(const TClassRef& Class, const TField& Field, TWayIn Way, const String& Given) {
        if (Way != TWayIn::Typed || KindOf(&Field) != TValueKind::Number) {
            return false;
        }
        const bool NumberBox = Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass());
        return !std::all_of(Given.begin(), Given.end(), [&](Char C) { return NumberKeyTakes(Field, NumberBox, C); });
    }

    static bool PictureHolds(TField& Field) {
        TOwnedPtr<TPicture> Stored(CreatePictureFromBlobField(&Field));
        return Stored && Stored->Width() == 7 && Stored->Height() == 5;
    }

    // Runs one row; an empty result when it holds, else what went wrong.
    std::string Row(const TClassRef& Class, const TFieldKind& Kind, TWayIn Way, const String& Text, TFinish Finish,
                    bool HeldMilliseconds = false) {
        ResetFieldClasses(*Data, Kinds);
        TField* Field = Data->FieldByName(Kind.Name);
        if (HeldMilliseconds) {
            Data->Edit();
            GiveHeldMilliseconds(*Field, Kind);
            Data->Post();
        }
        if ((Way == TWayIn::Stepped || Way == TWayIn::SteppedShort || Way == TWayIn::Wheel) && !Text.empty()) {
            SetStart(*Data, *Field, Text);
        }
        const String Held = Snapshot(*Field, Kind.Kind);
        TDBEditKx* Other = PutBox(120);
        TWinControl* Control = NewControl(Class);
        // A control left bound after a failure would answer every later row's reset.
        const auto FreeControls = [&] {
            Control->Free();
            Other->Free();
        };
        try {
            // The number box rounds to its places by design: here it has room for every digit. Keys
            // leave a double 17 digits, places first: a typed text gets its own places.
            // A box of 2 places steps values of more.
            const bool Short = Way == TWayIn::SteppedShort || Way == TWayIn::SteppedBy;
            OpenControl(Control, Kind, Way == TWayIn::Typed ? TypedPlaces(Text) : Short ? 2 : 38);
        } catch (...) {
            FreeControls();
            throw;
        }
        const int Beeps = HeadlessBackend().BeepCount();
        const size_t Boxes = Errors.size();
        String Given;
        String Shown;
        try {
            Given = Enter(Control, Kind, Way, Text);
            if (Finish == TFinish::Undo) {
                Control->Perform(WM_UNDO, 0, 0);
            }
            if (auto* Box = dynamic_cast<TCustomEdit*>(Control)) {
                Shown = Box->Text();
            }
            Focus(Other);
        } catch (const EAbort&) {
        } catch (const Exception& E) {
            // Raised in a message handler, the application's error box shows it.
            Errors.push_back(E.Message());
        }
        // A masked box completes a half-typed date on leaving and then shows it.
        String ShownLeft = Shown;
        if (auto* Box = dynamic_cast<TCustomEdit*>(Control)) {
            ShownLeft = Box->Text();
        }
        // The number box gives and shows a date or time field its count of days.
        if (Kind.Kind == TValueKind::Date && dynamic_cast<TCustomDBNumberEditKx*>(Control) != nullptr) {
            for (String* Text : {&Given, &Shown, &ShownLeft}) {
                if (!Text->empty() && (*Text)[0] != u'=') {
                    *Text = DaysGiven(*Text);
                }
            }
        }
        if (Finish == TFinish::Cancel) {
            Data->Cancel();
        } else if (Data->State() != dsBrowse) {
            try {
                Data->Post();
            } catch (const EAbort&) {
                Data->Cancel();
            } catch (const Exception& E) {
                // The application's error box would show it.
                Errors.push_back(E.Message());
                Data->Cancel();
            }
        }
        Application()->ProcessMessages();
        FreeControls();
        // Nothing to store: the box must say so and keep the value.
        if (Way == TWayIn::PastedNoText || Way == TWayIn::HandedBackZoned) {
            const bool Told = HeadlessBackend().BeepCount() != Beeps || Errors.size() != Boxes;
            const String Now = Snapshot(*Field, Kind.Kind);
            if (Told && Now == Held) {
                return std::string();
            }
            return std::string(Told ? "told, but " : "told nothing, and ") + "stored " + Utf16ToUtf8(Now) + " (held " +
                   Utf16ToUtf8(Held) + ")";
        }
        TWayOutcome Outcome;
        Outcome.Finish = static_cast<TWayOutcome::TFinish>(Finish);
        // An edit that changes nothing, and a tick left grey, give nothing new.
        Outcome.EditedAgain = Way == TWayIn::EditedAgain || (Way == TWayIn::Ticked && Given.empty());
        Outcome.Told = HeadlessBackend().BeepCount() != Beeps || Errors.size() != Boxes;
        // A date box reads a year below 100 into its century window by design, and refuses it.
        Outcome.MayRefuse = NumberBoxLacksText(Class, Given) || NumberBoxRefusesBlank(Class, Way, Given) ||
                            KeysRefuse(Class, *Field, Way, Given) ||
                            (Class.InheritsFrom(TCustomDBDateTimeEditKx::StaticClass()) && NamesYearBelow100(Given)) ||
                            // A box of a date field refuses a time alone, which names no date.
                            (Class.InheritsFrom(TCustomDBDateTimeEditKx::StaticClass()) && NamesTimeAlone(Given) &&
                             dynamic_cast<const TTimeField*>(Field) == nullptr) ||
                            (Way == TWayIn::SteppedShort && MorePlacesThan(Given, 2));
        // A step of a moment the field holds whole has no reason to be refused.
        Outcome.MustStore = Way == TWayIn::SteppedBy && CanHoldMoment(*Field, GivenMoment(Given));
        Outcome.Held = Held;
        Outcome.Given = Given;
        Outcome.GivenStored = Kind.Kind == TValueKind::Picture ? PictureHolds(*Field) : Holds(*Field, Kind.Kind, Given);
        Outcome.Shown = Shown;
        // A date box completes the blank places of a date on leaving (never a typed one): what it
        // then shows counts as shown.
        Outcome.ShownLeft = Finish == TFinish::Undo || Kind.Kind == TValueKind::Date ? ShownLeft : Shown;
        return WayVerdict(*Field, Kind.Kind, Outcome);
    }

    // The counts of days of MomentValues as texts.
    static std::vector<String> MomentValueTexts() {
        std::vector<String> Texts;
        for (const double Days : MomentValues) {
            Texts.push_back(FloatToExactStr(Days, false, FormatSettings()));
        }
        return Texts;
    }

    std::vector<String> TextsFor(const TClassRef& Class, const TFieldKind& Kind, std::uint64_t& State) const {
        // The number box counts a date or time field's days.
        if (Kind.Kind == TValueKind::Date && Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass())) {
            return MomentValueTexts();
        }
        std::vector<String> Texts;
        switch (Kind.Kind) {
        case TValueKind::Text:
            Texts.assign(std::begin(StringTexts), std::end(StringTexts));
            break;
        case TValueKind::Boolean:
            Texts.assign(std::begin(BooleanTexts), std::end(BooleanTexts));
            break;
        case TValueKind::Number:
            Texts.assign(std::begin(NumberTexts), std::end(NumberTexts));
            Texts.push_back(RandomNumberText(State));
            break;
        case TValueKind::Date: {
            const TField* F = Data->FieldByName(Kind.Name);
            if (dynamic_cast<const TTimeField*>(F) != nullptr) {
                Texts.assign(std::begin(TimeTexts), std::end(TimeTexts));
            } else if (dynamic_cast<const TDateField*>(F) != nullptr) {
                Texts.assign(std::begin(DateTexts), std::end(DateTexts));
                Texts.insert(Texts.end(), std::begin(TwoDigitYearDates), std::end(TwoDigitYearDates));
                Texts.insert(Texts.end(), std::begin(TimesAlone), std::end(TimesAlone));
            } else {
                Texts.assign(std::begin(DateTimeWalkTexts), std::end(DateTimeWalkTexts));
                Texts.insert(Texts.end(), std::begin(TwoDigitYearMoments), std::end(TwoDigitYearMoments));
                Texts.insert(Texts.end(), std::begin(TimesAlone), std::end(TimesAlone));
                // The date box's mask has no place for a zone.
                if (Kind.Type == ftTimeStampOffset && !Class.InheritsFrom(TCustomDBDateTimeEditKx::StaticClass())) {
                    Texts.insert(Texts.end(), std::begin(ZonedWalkTexts), std::end(ZonedWalkTexts));
                }
            }
            break;
        }
        case TValueKind::Picture:
            Texts.push_back(u"picture");
            break;
        }
        return Texts;
    }

    // Count of Texts drawn from State (all when there are no more).
    static std::vector<String> Drawn(std::vector<String> Texts, size_t Count, std::uint64_t& State) {
        std::vector<String> Result;
        while (Result.size() < Count && !Texts.empty()) {
            State = State * 6364136223846793005ULL + 1442695040888963407ULL;
            const size_t Pick = static_cast<size_t>(State >> 33) % Texts.size();
            Result.push_back(Texts[Pick]);
            Texts.erase(Texts.begin() + static_cast<std::ptrdiff_t>(Pick));
        }
        return Result;
    }

    // The ways Class offers for a field of Kind, with the texts each is given.
    std::vector<std::pair<TWayIn, String>> Ways(const TClassRef& Class, const TFieldKind& Kind, TFinish Finish,
                                                std::uint64_t& State) const {
        std::vector<std::pair<TWayIn, String>> Ways;
        if (Class.InheritsFrom(TCustomDBImageKx::StaticClass())) {
            if (Finish != TFinish::Undo) {
                Ways.emplace_back(TWayIn::Pasted, u"picture");
            }
            return Ways;
        }
        if (Class.InheritsFrom(TCustomDBCheckBoxKx::StaticClass())) {
            if (Finish != TFinish::Undo) {
                for (const char16_t* Tick : TickTexts) {
                    Ways.emplace_back(TWayIn::Ticked, Kind.Kind == TValueKind::Boolean ? String() : String(Tick));
                }
            }
            return Ways;
        }
        // A box of the kind's own (the number box on a number, the date box on a date) is given every
        // text, a cancel one; any other box two drawn from State, so that the runs stay short and
        // every text still reaches every box over the seeds. The sanitizer pass gives the own box a
        // third of the texts, drawn likewise.
        const bool OwnKind =
            (Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass()) && Kind.Kind == TValueKind::Number) ||
            (Class.InheritsFrom(TCustomDBDateTimeEditKx::StaticClass()) && Kind.Kind == TValueKind::Date);
        std::vector<String> Texts = TextsFor(Class, Kind, State);
        const size_t Count = Finish == TFinish::Cancel ? 1
                             : OwnKind ? static_cast<size_t>(PropertyStepsOr(static_cast<int>(Texts.size())))
                                       : 2;
        for (const String& Text : Drawn(std::move(Texts), Count, State)) {
            Ways.emplace_back(TWayIn::Typed, Text);
            Ways.emplace_back(TWayIn::Pasted, Text);
            if (Class.InheritsFrom(TCustomDBComboBoxKx::StaticClass())) {
                Ways.emplace_back(TWayIn::ChosenFromList, Text);
            }
            // A text handed back by a drop-down form or the text dialog.
            if (Kind.Kind == TValueKind::Text && Class.InheritsFrom(TCustomDBEditKx::StaticClass()) &&
                !Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass()) &&
                !Class.InheritsFrom(TCustomDBDateTimeEditKx::StaticClass())) {
                Ways.emplace_back(TWayIn::HandedBack, Text);
            }
        }
        // A text of control characters pasted into a date or time field's box.
        if (Kind.Kind == TValueKind::Date && Class.InheritsFrom(TCustomEdit::StaticClass()) &&
            Finish == TFinish::Post) {
            for (const String& Text : Drawn({std::begin(ControlTexts), std::end(ControlTexts)}, 1, State)) {
                Ways.emplace_back(TWayIn::Pasted, Text);
            }
        }
        // A clipboard without text pasted over the whole text.
        if (Class.InheritsFrom(TCustomEdit::StaticClass()) && Finish == TFinish::Post) {
            for (const String& Form : Drawn({std::begin(NoTextClips), std::end(NoTextClips)}, 1, State)) {
                Ways.emplace_back(TWayIn::PastedNoText, Form);
            }
        }
        // A time stamp with a zone past the day handed back by value: no field holds it.
        if (Kind.Kind == TValueKind::Date && Class.InheritsFrom(TCustomDBEditKx::StaticClass()) &&
            Finish == TFinish::Post) {
            for (const String& Zone : Drawn({std::begin(ZonesPastTheDay), std::end(ZonesPastTheDay)}, 1, State)) {
                Ways.emplace_back(TWayIn::HandedBackZoned, Zone);
            }
        }
        // A date or time value handed back by a drop-down form.
        if (Kind.Kind == TValueKind::Date && Class.InheritsFrom(TCustomDBEditKx::StaticClass()) &&
            Finish != TFinish::Undo) {
            for (const String& Text : Drawn(MomentValueTexts(), Finish == TFinish::Cancel ? 1 : 2, State)) {
                Ways.emplace_back(TWayIn::HandedBack, Text);
            }
        }
        if (Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass())) {
            for (const char16_t* Keys : CalculatorKeys) {
                Ways.emplace_back(TWayIn::Calculator, Keys);
            }
        }
        // The picker hands back the parts the box's format shows: a date box takes the day.
        if (const TField* F = Data->FieldByName(Kind.Name);
            Class.InheritsFrom(TCustomDBDateTimeEditKx::StaticClass()) &&
            dynamic_cast<const TTimeField*>(F) == nullptr) {
            Ways.emplace_back(TWayIn::DatePicker,
                              dynamic_cast<const TDateField*>(F) != nullptr ? u"29.02.2024" : u"29.02.2024 10:20:30");
        }
        if (Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass()) ||
            Class.InheritsFrom(TCustomDBDateTimeEditKx::StaticClass())) {
            Ways.emplace_back(TWayIn::Stepped, String());
            Ways.emplace_back(TWayIn::Wheel, String());
        }
        // A number is stepped from amounts it holds too, also in a box showing fewer places.
        if (Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass()) && Kind.Kind == TValueKind::Number &&
            Finish != TFinish::Cancel) {
            for (const String& Start : StepStarts(*Data->FieldByName(Kind.Name), State)) {
                Ways.emplace_back(TWayIn::Stepped, Start);
                Ways.emplace_back(TWayIn::SteppedShort, Start);
            }
        }
        // A moment is stepped by a second, a minute and an hour in a box of 2 places.
        if (Class.InheritsFrom(TCustomDBNumberEditKx::StaticClass()) && Kind.Kind == TValueKind::Date &&
            Finish != TFinish::Cancel) {
            for (const char16_t* Step : MomentSteps) {
                Ways.emplace_back(TWayIn::SteppedBy, Step);
            }
        }
        if (Finish != TFinish::Undo) {
            Ways.emplace_back(TWayIn::EditedAgain, String());
        }
        return Ways;
    }

    TMemTableKx* Data = nullptr;
    TDataSource* DataSource = nullptr;
    std::vector<TFieldKind> Kinds;
};

// The controls and fields the table runs come from the registries: a control or field class
// registered later is in it unasked.
TEST_F(FieldWaysPropertyTest, EveryRegisteredControlStoresWhatWasGivenOrTellsAndChangesNothing) {
    const std::vector<const TClassRef*> Classes = ControlClasses();
    ASSERT_GE(Classes.size(), 8u) << "the edit, memo, combo, number, date, rich-text, check and image boxes";
    ASSERT_GE(Kinds.size(), 30u) << "every field class a control can be given a value";
    TFormatSettings Settings = NumberLocales()[0].Settings; // ',' and no-break spaces
    Settings.DateSeparator = u'.';
    Settings.TimeSeparator = u':';
    Settings.ShortDateFormat = u"dd.mm.yyyy";
    Settings.LongTimeFormat = u"hh:nn:ss";
    const TFormatSettingsScope Scope(Settings);
    for (const std::uint64_t Seed : PropertySeeds()) {
        std::uint64_t State = Seed;
        // Dates and times draw from a state of their own: the number texts a seed draws stay the same
        // whatever moments are given.
        std::uint64_t MomentState = Seed ^ 0x9E3779B97F4A7C15ULL;
        std::vector<std::string> Wrong;
        for (std::size_t C = 0; C < Classes.size(); ++C) {
            const TClassRef* Class = Classes[C];
            for (std::size_t K = 0; K < Kinds.size(); ++K) {
                const TFieldKind& Kind = Kinds[K];
                if (LeftOut(*Class, Kind)) {
                    continue;
                }
                for (const TFinish Finish : {TFinish::Post, TFinish::Cancel, TFinish::Undo}) {
                    // The sanitizer pass ends each box's kind one way, the next kind or box another.
                    if (!InSanitizerShare(C + K + static_cast<std::size_t>(Finish))) {
                        continue;
                    }
                    for (const auto& [Way, Text] :
                         Ways(*Class, Kind, Finish, Kind.Kind == TValueKind::Date ? MomentState : State)) {
                        // A moment field typed or pasted into holds milliseconds on every other row.
                        const bool HeldMilliseconds =
                            Kind.Kind == TValueKind::Date && (Way == TWayIn::Typed || Way == TWayIn::Pasted) &&
                            ((MomentState = MomentState * 6364136223846793005ULL + 1442695040888963407ULL) >> 40) % 2 ==
                                0;
                        std::string Fault;
                        try {
                            Fault = Row(*Class, Kind, Way, Text, Finish, HeldMilliseconds);
                        } catch (const Exception& E) {
                            Fault = "raised " + Utf16ToUtf8(E.Message());
                        }
                        if (Fault.empty()) {
                            continue;
                        }
                        const TField* F = Data->FieldByName(Kind.Name);
                        Wrong.push_back(Utf16ToUtf8(Class->ClassName() + u", " + F->ClassName() + u" " + Kind.Name) +
                                        (HeldMilliseconds ? ", holding milliseconds" : "") + ", " + WayName(Way) +
                                        " \"" + Utf16ToUtf8(Text) + "\"" +
                                        (Finish == TFinish::Post     ? ", posted: "
                                         : Finish == TFinish::Cancel ? ", cancelled: "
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
    Errors.clear(); // a refused value's message box is the way's own word
}

// Every kind the memory table's registry makes is walked, or named among the kinds left out with
// why: a kind the registry gains is walked unasked, and a name left over fails.
TEST_F(FieldWaysPropertyTest, EveryKindOfTheRegistryIsWalkedOrNamed) {
    for (const TFieldType Type : MemTableKinds()) {
        const bool Walked =
            std::any_of(Kinds.begin(), Kinds.end(), [Type](const TFieldKind& Kind) { return Kind.Type == Type; });
        EXPECT_NE(Walked, NoControlGivesIt(Type))
            << Utf16ToUtf8(FieldTypeName(Type)) << (Walked ? " is walked, and named" : " is neither walked nor named");
    }
    for (const TKindLeftOut& Kind : KindsLeftOut) {
        EXPECT_NE(std::find(MemTableKinds().begin(), MemTableKinds().end(), Kind.Type), MemTableKinds().end())
            << Utf16ToUtf8(FieldTypeName(Kind.Type)) << " is named but no kind of the registry";
    }
}

} // namespace
} // namespace kx::test
