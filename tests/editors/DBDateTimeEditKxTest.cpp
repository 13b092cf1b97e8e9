// DBDateTimeEditKxTest.cpp: the date and time edit box over a table field, on a day-month-year
// locale with dots and a clock standing on 15 March 2024: the kinds' formats, typing and leaving,
// stepping, the separator jump, and the drop-down calendar driven through its interface (a fake
// picker that records what the box asks of it).
#include "editors/DBDateTimeEditKx.h"

#include "CalendarTestSupport.h"
#include "EditorsTestSupport.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/LibManagerKx.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <optional>
#include <string>

namespace kx::test {
namespace {

class TFakePicker : public TWinControl, public IPopupDateTimePickerKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFakePicker>(u"TFakePicker", &TWinControl::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override {
        TWinControl::Create(AOwner);
        SetVisible(false);
        SetParentWindow(Application()->Handle());
    }

    TDateTime GetDateTime() override { return Picked; }
    TCalendarDateTimeUnitsKx GetTimeUnits() override { return Units; }
    bool QueryAllowed(int, int) override { return true; }
    void HidePicker() override { ++Hides; }
    void SetTimeUnits(TCalendarDateTimeUnitsKx Value) override { Units = Value; }
    void SetOwnerFont(TFont*, int) override {}
    void ShowAtPoint(const TPoint&, const TCloseWinCallbackProcKx& CloseCallback, TDateTime ADateTime) override {
        Callback = CloseCallback;
        ShownWith = ADateTime;
        Picked = ADateTime;
        ++Shows;
    }
    void Close(bool Accept) { Callback(this, Accept); }

    TDateTime Picked = 0;
    TDateTime ShownWith = 0;
    TCalendarDateTimeUnitsKx Units;
    TCloseWinCallbackProcKx Callback;
    std::vector<Word> Keys;
    int Shows = 0;
    int Hides = 0;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override {
        Keys.push_back(Key);
        if (Key == VK_RETURN || Key == VK_ESCAPE) {
            Close(Key == VK_RETURN);
        }
    }
};

// Opens the protected button action to the test.
class TTestDateBox : public TDBDateTimeEditKx {
public:
    using TCustomDBDateTimeEditKx::DefaultButtonDownAction;
};

class DBDateTimeEditKxTest : public EditorsFixture {
protected:
    void SetUp() override {
        Settings.emplace(DottedDateSettings());
        EditorsFixture::SetUp();
        InitToolCtrlsKxUnit();
        GlobalKxLibManager()->SetPopupDateTimePickerClass(&TFakePicker::StaticClass());
        Other = PutBox(150);
    }
    void TearDown() override {
        EditorsFixture::TearDown();
        DoneToolCtrlsKxUnit();
        Settings.reset();
    }

    TTestDateBox* PutDateBox(TDateTimeKindKx Kind = dtkDateKx) {
        auto* Box = New<TTestDateBox>(Form);
        Box->SetName(u"DateBox" + IntToStr(++BoxCount));
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 160, 21);
        Box->SetKind(Kind);
        Box->SetDataSource(Source);
        Box->SetDataField(u"Stamp");
        return Box;
    }
    void SetStamp(const Variant& Value) {
        Table->Edit();
        Table->FieldByName(u"Stamp")->SetValue(Value);
        Table->Post();
    }
    Variant StoredStamp() {
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
        return Table->FieldByName(u"Stamp")->Value();
    }
    void Leave() { Focus(Other); }
    void Select(TCustomDBDateTimeEditKx* Box, int Start, int Length) {
        Box->SetSelStart(Start);
        Box->SetSelLength(Length);
    }
    TFakePicker* Fake(TCustomDBDateTimeEditKx* Box) { return dynamic_cast<TFakePicker*>(Box->DropDownCalendar()); }
    static String HeldMoment(const TField* Field) {
        return FormatDateTime(u"dd.mm.yyyy hh:nn:ss.zzz", Field->AsDateTime());
    }
    // Runs Give (what is typed or pasted, aborts caught as the message loop catches them), leaves
    // the box and posts Moments; the field then holds Stored, or after a beep what it held (Before).
    template <class TGive>
    void ExpectHeldAfterLeaving(TMemTableKx* Moments, const TField* Field, const String& Before, const char16_t* Stored,
                                TGive&& Give) {
        const int Beeps = HeadlessBackend().BeepCount();
        try {
            Give();
            Leave();
            if (Moments->State() != dsBrowse) {
                Moments->Post();
            }
        } catch (const EAbort&) {
        }
        EXPECT_EQ(HeadlessBackend().BeepCount() != Beeps, Stored == nullptr);
        Moments->Cancel();
        EXPECT_EQ(Utf16ToUtf8(HeldMoment(Field)), Utf16ToUtf8(Stored != nullptr ? String(Stored) : Before));
    }

    std::optional<TFormatSettingsScope> Settings;
    TDBEditKx* Other = nullptr;
};

TEST_F(DBDateTimeEditKxTest, KindsTakeTheirFormatsFromTheLocale) {
    SetStamp(VarFromDateTime(At(2024, 3, 5, 14, 30)));
    TTestDateBox* Box = PutDateBox();
    EXPECT_EQ(Box->EditFormat(), u"DD/MM/YYYY");
    EXPECT_EQ(Box->EditMask(), u"!99/99/9999;1; ");
    EXPECT_EQ(Box->EditText(), u"05.03.2024") << "the mask and the display format show the locale's dots";
    Box->SetKind(dtkDateTimeKx);
    EXPECT_EQ(Box->EditText(), u"05.03.2024 14:30:00");
    Box->SetKind(dtkTimeKx);
    EXPECT_EQ(Box->EditFormat(), u"HH:NN:SS");
    EXPECT_EQ(Box->EditText(), u"14:30:00");

    FormatSettings().ShortDateFormat = u"dd.mm.yy";
    TTestDateBox* Short = PutDateBox(dtkDateTimeKx);
    EXPECT_EQ(Short->EditFormat(), u"DD/MM/YY HH:NN:SS");

    // A bad custom format raises the parser's message and keeps the old mask.
    EXPECT_EQ(MessageOf([&] { Box->SetEditFormat(u"DD/MM/DD"); }), u"Duplicating datetime format element: \"D\"");
    EXPECT_EQ(Box->EditMask(), u"!99:99:99;1; ");
}

TEST_F(DBDateTimeEditKxTest, LeavingCompletesAHalfTypedDateFromToday) {
    SetStamp(Null());
    TTestDateBox* Box = PutDateBox();
    Focus(Box);
    Type(u"20");
    EXPECT_TRUE(VarIsNull(Box->Value())) << "a half-typed date is no value yet";
    Leave();
    EXPECT_EQ(Box->EditText(), u"20.03.2024");
    EXPECT_EQ(VarToDateTime(StoredStamp()), At(2024, 3, 20));

    // Nothing typed gives Null.
    Focus(Box);
    Select(Box, 0, 10);
    Stroke(VK_DELETE);
    EXPECT_TRUE(Box->IsEmpty());
    Leave();
    EXPECT_TRUE(VarIsNull(StoredStamp()));
}

// Leaving a box on a Null field rewrote its empty text, which flagged the box as changed; writing
// that Null failed on the browsing table ("Dataset not in edit or insert mode.") and the box took
// the focus back, so the user could not leave it. With two such boxes the form then sent an exit
// to the box the focus was going to, which took the focus back in turn, until the stack ran out.
TEST_F(DBDateTimeEditKxTest, VisitingBoxesOnANullFieldWithoutTypingWritesNothing) {
    SetStamp(Null());
    for (TDateTimeKindKx Kind : {dtkDateKx, dtkDateTimeKx}) {
        SCOPED_TRACE(Kind == dtkDateKx ? "date" : "date and time");
        TTestDateBox* First = PutDateBox(Kind);
        TTestDateBox* Second = PutDateBox(Kind);
        Second->SetTop(40);
        for (TWinControl* To : std::vector<TWinControl*>{First, Other, First, Second, First, Other, Second, Other}) {
            EXPECT_NO_THROW(Focus(To));
            EXPECT_EQ(Form->FocusedControl(), To);
        }
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_TRUE(Table->FieldByName(u"Stamp")->IsNull());
        EXPECT_TRUE(First->IsEmpty());
        First->Free();
        Second->Free();
    }
}

// After an element's last digit the mask moves the caret past the separator, so the separator
// typed next jumped a second element: 31.12.2024 typed with its dots was stored as 20.12.2012.
// A separator right behind a completed element is taken as that separator; one typed inside an
// element ends it and goes to the next.
TEST_F(DBDateTimeEditKxTest, ADateTypedWithItsSeparatorsIsStoredAsTyped) {
    const struct {
        const char16_t* Format; // empty: the locale's date
        const char16_t* Typed;
        TDateTime Stored;
    } Cases[] = {
        {u"", u"31.12.2024", At(2024, 12, 31)},
        {u"", u"05.03.2024", At(2024, 3, 5)},
        {u"", u"3.12.2024", At(2024, 12, 3)},
        {u"", u"31.1.2024", At(2024, 1, 31)},
        {u"", u"1.2.2024", At(2024, 2, 1)},
        {u"MM/DD/YYYY", u"12.31.2024", At(2024, 12, 31)},
        {u"MM/DD/YYYY", u"1.5.2024", At(2024, 1, 5)},
        {u"YYYY/MM/DD", u"2024.12.31", At(2024, 12, 31)},
        {u"YYYY/MM/DD", u"2024.1.5", At(2024, 1, 5)},
        {u"DD/MM/YYYY HH:NN", u"31.12.202410:15", At(2024, 12, 31, 10, 15)},
        {u"DD/MM/YYYY HH:NN", u"31.12.20249:5", At(2024, 12, 31, 9, 5)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Format) + u" " + C.Typed));
        SetStamp(Null());
        TTestDateBox* Box = PutDateBox();
        if (*C.Format) {
            Box->SetEditFormat(C.Format);
        }
        Focus(Box);
        Select(Box, 0, 0);
        Type(C.Typed);
        Leave();
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(VarToDateTime(StoredStamp()), C.Stored) << Utf16ToUtf8(Box->EditText());
        Box->Free();
    }
}

// A date typed whole into a box of Format, whose '/' the locale's date separator Separator stands for.
struct TTypedDate {
    const char16_t* Format;
    Char Separator;
    const char16_t* Typed;
    TDateTime Stored;
};

// Over a date the box showed, with the caret at its start, a separator typed after an element's
// first digit only jumped to the next element and left the old digits behind the typed one, and
// one typed after a completed element left the caret in the next element's digits, which the
// typing then overwrote one by one: over 01.03.2024, 3.1.2024 was stored as 31.01.2024 and
// 31.12.24 as 31.12.2424. A separator ends the element typed into; the next element is taken
// whole. Typed over the whole text selected (where it was always right), from the start by Home
// and from a click before the first digit, each date is stored as typed.
TEST_F(DBDateTimeEditKxTest, ADateTypedOverAShownDateFromItsStartIsStoredAsTyped) {
    const TTypedDate Cases[] = {
        {u"DD/MM/YYYY", u'.', u"3.1.2024", At(2024, 1, 3)},
        {u"DD/MM/YYYY", u'.', u"3.12.2024", At(2024, 12, 3)},
        {u"DD/MM/YYYY", u'.', u"31.12.24", At(2024, 12, 31)},
        {u"DD/MM/YYYY", u'.', u"31.1.2025", At(2025, 1, 31)},
        {u"DD/MM/YYYY", u'.', u"5.6.25", At(2025, 6, 5)},
        {u"DD/MM/YYYY", u'.', u"15.07.2024", At(2024, 7, 15)},
        {u"DD/MM/YY", u'.', u"3.1.25", At(2025, 1, 3)},
        {u"DD/MM/YY", u'.', u"31.12.23", At(2023, 12, 31)},
        {u"DD/MM/YY", u'.', u"5.11.9", At(2009, 11, 5)},
        {u"MM/DD/YYYY", u'/', u"1/3/2024", At(2024, 1, 3)},
        {u"MM/DD/YYYY", u'/', u"12/5/2024", At(2024, 12, 5)},
        {u"MM/DD/YYYY", u'/', u"2/29/2024", At(2024, 2, 29)},
        {u"MM/DD/YYYY", u'/', u"10/31/24", At(2024, 10, 31)},
        {u"YYYY/MM/DD", u'-', u"2025-1-5", At(2025, 1, 5)},
        {u"YYYY/MM/DD", u'-', u"2024-12-3", At(2024, 12, 3)},
        {u"YYYY/MM/DD", u'-', u"2023-11-30", At(2023, 11, 30)},
        {u"DD/MM/YYYY HH:NN", u'.', u"3.1.20249:5", At(2024, 1, 3, 9, 5)},
        {u"DD/MM/YYYY HH:NN", u'.', u"31.12.202410:15", At(2024, 12, 31, 10, 15)},
        {u"HH:NN:SS", u'.', u"9:5:7", At(2024, 3, 1, 9, 5, 7)},
    };
    enum class TStart { Selected, Home, Click };
    for (const auto& C : Cases) {
        for (const TStart Start : {TStart::Selected, TStart::Home, TStart::Click}) {
            SCOPED_TRACE(Utf16ToUtf8(String(C.Format) + u" " + C.Typed) + (Start == TStart::Selected
                                                                               ? " over the text selected"
                                                                           : Start == TStart::Home ? " from Home"
                                                                                                   : " from a click"));
            FormatSettings().DateSeparator = C.Separator;
            SetStamp(VarFromDateTime(At(2024, 3, 1)));
            TTestDateBox* Box = PutDateBox();
            Box->SetEditFormat(C.Format);
            Focus(Box);
            if (Start == TStart::Selected) {
                Box->SelectAll();
            } else if (Start == TStart::Home) {
                Stroke(VK_END);
                Stroke(VK_HOME);
            } else {
                Select(Box, 3, 0);
                HeadlessBackend().Click(Box->ClientToScreen({1, Box->ClientHeight() / 2}));
                Application()->ProcessMessages();
                ASSERT_EQ(Box->SelStart(), 0);
                ASSERT_EQ(Box->SelLength(), 0);
            }
            Type(C.Typed);
            Leave();
            EXPECT_TRUE(Errors.empty());
            EXPECT_EQ(DateTimeToStr(VarToDateTime(StoredStamp())), DateTimeToStr(C.Stored))
                << Utf16ToUtf8(Box->EditText());
            Box->Free();
        }
    }
}

// Over a date the box showed, a whole date typed from a caret inside an element, or after entering
// the box by a click into the middle of its text, was stored as another date without a beep: over
// 28.11.2019, from a click after the first digit, 31.12.2025 was stored as 20.12.2012, the separator
// typed in the year having wrapped to the day. From every place, by a click or by the keys, and
// over a selection from there to the end, the date typed is stored as typed, or the box beeped.
TEST_F(DBDateTimeEditKxTest, ADateTypedOverAShownDateFromTheMiddleIsStoredAsTypedOrBeeps) {
    const TTypedDate Cases[] = {
        {u"DD/MM/YYYY", u'.', u"31.12.2025", At(2025, 12, 31)},
        {u"DD/MM/YYYY", u'.', u"3.1.2024", At(2024, 1, 3)},
        {u"DD/MM/YYYY", u'.', u"31122025", At(2025, 12, 31)},
        {u"DD/MM/YY", u'.', u"5.11.9", At(2009, 11, 5)},
        {u"MM/DD/YYYY", u'/', u"12/5/2024", At(2024, 12, 5)},
        {u"YYYY/MM/DD", u'-', u"2024-12-3", At(2024, 12, 3)},
        {u"DD/MM/YYYY HH:NN", u'.', u"31.12.202410:15", At(2024, 12, 31, 10, 15)},
    };
    enum class TStart { Click, Caret, SelectionToTheEnd };
    int Beeped = 0;
    for (const auto& C : Cases) {
        FormatSettings().DateSeparator = C.Separator;
        const int Length = static_cast<int>(EditFormatToElementLetters(C.Format).size());
        for (int Place = 1; Place < Length; ++Place) {
            for (const TStart Start : {TStart::Click, TStart::Caret, TStart::SelectionToTheEnd}) {
                SCOPED_TRACE(Utf16ToUtf8(String(C.Format) + u" " + C.Typed) + " from " + std::to_string(Place) +
                             (Start == TStart::Click   ? " by a click"
                              : Start == TStart::Caret ? ""
                                                       : " selected"));
                SetStamp(VarFromDateTime(At(2019, 11, 28)));
                TTestDateBox* Box = PutDateBox();
                Box->SetEditFormat(C.Format);
                if (Start == TStart::Click) {
                    // Entering the box by a click just right of the place's left edge.
                    const auto Point = static_cast<LPARAM>(Box->Perform(EM_POSFROMCHAR, Place, 0));
                    HeadlessBackend().Click(Box->ClientToScreen({LParamX(Point) + 1, LParamY(Point) + 2}));
                    Application()->ProcessMessages();
                    ASSERT_TRUE(Box->Focused());
                } else {
                    Focus(Box);
                    Select(Box, Place, Start == TStart::Caret ? 0 : Length - Place);
                }
                ASSERT_EQ(Box->SelStart(), Place);
                ASSERT_EQ(Box->SelLength(), Start == TStart::SelectionToTheEnd ? Length - Place : 0);
                const int Beeps = HeadlessBackend().BeepCount();
                Type(C.Typed);
                Leave();
                EXPECT_TRUE(Errors.empty());
                if (HeadlessBackend().BeepCount() == Beeps) {
                    EXPECT_EQ(DateTimeToStr(VarToDateTime(StoredStamp())), DateTimeToStr(C.Stored))
                        << Utf16ToUtf8(Box->EditText());
                } else {
                    ++Beeped;
                }
                Box->Free();
            }
        }
    }
    EXPECT_GT(Beeped, 0);
}

TEST_F(DBDateTimeEditKxTest, ADateOnlyBoxKeepsTheFieldsTimeOfDay) {
    SetStamp(VarFromDateTime(At(2024, 3, 5, 14, 30)));
    TTestDateBox* Box = PutDateBox();
    Focus(Box);
    Select(Box, 0, 2);
    Type(u"07");
    Leave();
    EXPECT_EQ(VarToDateTime(StoredStamp()), At(2024, 3, 7, 14, 30));
}

TEST_F(DBDateTimeEditKxTest, ATimeOnlyBoxOverNullStoresTheFirstOfJanuary1900) {
    SetStamp(Null());
    TTestDateBox* Box = PutDateBox(dtkTimeKx);
    Focus(Box);
    Select(Box, 0, 0);
    Type(u"0830");
    Leave();
    EXPECT_EQ(VarToDateTime(StoredStamp()), At(1900, 1, 1, 8, 30));
}

// Regression: leaving the box normalised what was typed and stored it without a word: 29.02.2023
// typed or pasted stored 28.02.2023, 01.01.0001 stored 01.01.2001, and the time box with 30 typed
// over the hour 13 showed 30:45:30 and stored 23:45:30. Completing what was left blank is kept; a
// typed element that normalising would change beeps, the text stays to be mended and the field
// keeps what it held.
TEST_F(DBDateTimeEditKxTest, ATypedElementNormalisingWouldChangeIsRefusedWithABeep) {
    const struct {
        TDateTimeKindKx Kind;
        const char16_t* Given;
        bool Pasted;
        int SelLength; // from the start; the whole text when -1
        const char16_t* Shown;
    } Cases[] = {
        {dtkDateKx, u"29.02.2023", false, -1, u"29.02.2023"},
        {dtkDateKx, u"29.02.2023", true, -1, u"29.02.2023"},
        {dtkDateKx, u"01.01.0001", false, -1, u"01.01.0001"},
        {dtkDateKx, u"31.04.2024", true, -1, u"31.04.2024"},
        {dtkTimeKx, u"30", false, 2, u"30:45:30"},
        {dtkTimeKx, u"12:75:00", true, -1, u"12:75:00"},
    };
    const TDateTime Held = At(2024, 3, 15, 13, 45, 30);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Given) + (C.Pasted ? " pasted" : " typed"));
        SetStamp(VarFromDateTime(Held));
        TTestDateBox* Box = PutDateBox(C.Kind);
        Focus(Box);
        Select(Box, 0, C.SelLength < 0 ? static_cast<int>(Box->EditText().size()) : C.SelLength);
        const int Beeps = HeadlessBackend().BeepCount();
        if (C.Pasted) {
            Clipboard()->SetAsText(C.Given);
            Box->Perform(WM_PASTE, 0, 0);
        } else {
            Type(C.Given);
        }
        EXPECT_EQ(Utf16ToUtf8(Box->EditText()), Utf16ToUtf8(C.Shown));
        try {
            Leave();
            if (Table->State() != dsBrowse) {
                Table->Post();
            }
        } catch (const EAbort&) {
        }
        EXPECT_GT(HeadlessBackend().BeepCount(), Beeps);
        EXPECT_EQ(Utf16ToUtf8(Box->EditText()), Utf16ToUtf8(C.Shown));
        Table->Cancel();
        EXPECT_EQ(VarToDateTime(Table->FieldByName(u"Stamp")->Value()), Held);
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DBDateTimeEditKxTest, TextFromCodeMustBeADateTime) {
    SetStamp(VarFromDateTime(At(2024, 3, 5)));
    TTestDateBox* Box = PutDateBox();
    EXPECT_EQ(MessageOf([&] { Box->SetText(u"31.02.2024"); }), u"Invalid datetime: \"31.02.2024\"");
    EXPECT_EQ(VarToDateTime(Box->Value()), At(2024, 3, 5));
    Box->SetText(u"09.04.2024");
    EXPECT_EQ(VarToDateTime(StoredStamp()), At(2024, 4, 9));
}

TEST_F(DBDateTimeEditKxTest, ArrowsWheelAndUpDownButtonsStepTheElementUnlessReadOnly) {
    SetStamp(VarFromDateTime(At(2024, 1, 31)));
    TTestDateBox* Box = PutDateBox();
    Focus(Box);
    Select(Box, 0, 0);
    Stroke(VK_UP);
    EXPECT_EQ(Box->EditText(), u"01.01.2024") << "Up on day 31 wraps to 01";
    EXPECT_EQ(Box->SelStart(), 0);
    EXPECT_EQ(Box->SelLength(), 2);
    Select(Box, 4, 0);
    Stroke(VK_DOWN);
    EXPECT_EQ(Box->EditText(), u"01.12.2024");
    HeadlessBackend().Wheel(Box->ClientToScreen(TPoint{20, 10}), WHEEL_DELTA);
    Application()->ProcessMessages();
    EXPECT_EQ(Box->EditText(), u"01.01.2024") << "the wheel steps the selected month";

    Box->EditButton()->SetStyle(ebsUpDownKx);
    bool AutoRepeat = false, Handled = false;
    Box->DefaultButtonDownAction(Box->EditButton(), nullptr, true, AutoRepeat, Handled);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(Box->EditText(), u"01.02.2024");

    Box->SetReadOnly(true);
    Select(Box, 3, 0);
    Stroke(VK_UP);
    HeadlessBackend().Wheel(Box->ClientToScreen(TPoint{20, 10}), WHEEL_DELTA);
    Application()->ProcessMessages();
    Handled = false;
    Box->DefaultButtonDownAction(Box->EditButton(), nullptr, true, AutoRepeat, Handled);
    EXPECT_TRUE(Handled) << "the press counts as handled either way";
    EXPECT_EQ(Box->EditText(), u"01.02.2024");
}

TEST_F(DBDateTimeEditKxTest, ATypedSeparatorJumpsToTheNextElementOfTheBoxsFormat) {
    struct Case {
        TDateTimeKindKx Kind;
        int Caret;
        const char16_t* Typed;
        int Start, Length;
        const char* What;
    };
    const Case Cases[] = {
        {dtkDateKx, 0, u".", 3, 2, "day to month"},
        {dtkDateKx, 4, u".", 6, 4, "month to year"},
        // Past the last element the separator beeps and the caret stays: it used to wrap to the
        // first element, whose old digits the rest of the typing then overwrote.
        {dtkDateKx, 7, u".", 7, 0, "in the last element"},
        {dtkDateKx, 10, u".", 10, 0, "after the last element"},
        // Found in the default date format, the ':' in the hour selected the year.
        {dtkDateTimeKx, 11, u":", 14, 2, "hour to minute"},
        {dtkDateTimeKx, 15, u":", 17, 2, "minute to second"},
        {dtkDateTimeKx, 17, u":", 17, 0, "in the second"},
        {dtkDateTimeKx, 12, u".", 12, 0, "a date separator in the time"},
        {dtkTimeKx, 0, u":", 3, 2, "time box: hour to minute"},
    };
    SetStamp(VarFromDateTime(At(2024, 3, 5, 14, 30)));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TTestDateBox* Box = PutDateBox(C.Kind);
        Focus(Box);
        const String Before = Box->EditText();
        Select(Box, C.Caret, 0);
        const int Beeps = HeadlessBackend().BeepCount();
        Type(C.Typed);
        EXPECT_EQ(Box->SelStart(), C.Start);
        EXPECT_EQ(Box->SelLength(), C.Length);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Length == 0 ? 1 : 0);
        EXPECT_EQ(Box->EditText(), Before) << "the separator does not go into the text";
        Box->Free();
    }
}

TEST_F(DBDateTimeEditKxTest, TheCalendarsAcceptMergesOnlyTheFormatsElements) {
    SetStamp(VarFromDateTime(At(2024, 3, 5, 14, 30)));
    TTestDateBox* Box = PutDateBox();
    Focus(Box);
    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true);
    Application()->ProcessMessages();
    ASSERT_TRUE(Box->CalendarVisible());
    TFakePicker* Picker = Fake(Box);
    ASSERT_NE(Picker, nullptr);
    EXPECT_EQ(Picker->ShownWith, VarToDateTime(Box->Value()));
    EXPECT_EQ(Picker->Units, (TCalendarDateTimeUnitsKx{cdtuYearKx, cdtuMonthKx, cdtuDayKx}));

    // Keys typed in the box go to the pop-up while it is shown; the focus stays in the box.
    Stroke(VK_LEFT);
    EXPECT_EQ(Picker->Keys, std::vector<Word>{VK_LEFT});
    EXPECT_TRUE(Box->Focused());

    const Variant Before = Box->Value();
    Picker->Picked = At(2025, 7, 9, 8, 0);
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(Box->CalendarVisible());
    EXPECT_EQ(Picker->Hides, 1);
    EXPECT_EQ(VarToDateTime(Box->Value()), VarToDateTime(Before)) << "cancel changes nothing";

    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true);
    Application()->ProcessMessages();
    ASSERT_TRUE(Box->CalendarVisible());
    Picker->Picked = At(2025, 7, 9, 8, 0);
    Stroke(VK_RETURN);
    EXPECT_FALSE(Box->CalendarVisible());
    EXPECT_EQ(VarToDateTime(Box->Value()), At(2025, 7, 9, 14, 30)) << "the time of day is kept";
    EXPECT_EQ(Box->EditText(), u"09.07.2025");
    Leave();
    EXPECT_EQ(VarToDateTime(StoredStamp()), At(2025, 7, 9, 14, 30));
}

// A format without a day kept the base's 31st, so "MM.YYYY" over 31 January refused February with
// "Invalid argument to date encode" on leave, on post and in the calendar's accept, and only Esc
// got out. The kept day becomes the month's last day.
TEST_F(DBDateTimeEditKxTest, AFormatWithoutADayTakesAShorterMonth) {
    const struct {
        const char* What;
        bool ByCalendar;
        TDateTime Picked;
        TDateTime Stored;
    } Cases[] = {
        {"typed and left", false, 0, At(2024, 2, 29, 14, 30)},
        {"the calendar's accept", true, At(2025, 2, 3), At(2025, 2, 28, 14, 30)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        SetStamp(VarFromDateTime(At(2024, 1, 31, 14, 30)));
        TTestDateBox* Box = PutDateBox();
        Box->SetEditFormat(u"MM.YYYY");
        EXPECT_EQ(Box->EditText(), u"01.2024");
        Focus(Box);
        if (C.ByCalendar) {
            Box->DropDown();
            Fake(Box)->Picked = C.Picked;
            Fake(Box)->Close(true);
        } else {
            Select(Box, 0, 2);
            Type(u"02");
        }
        Leave();
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(VarToDateTime(StoredStamp()), C.Stored);
        Box->Free();
    }
}

TEST_F(DBDateTimeEditKxTest, AReadOnlyBoxTakesNothingFromTheCalendar) {
    SetStamp(VarFromDateTime(At(2024, 3, 5)));
    TTestDateBox* Box = PutDateBox();
    Box->SetReadOnly(true);
    Box->DropDown();
    Fake(Box)->Picked = At(2025, 1, 1);
    Fake(Box)->Close(true);
    EXPECT_EQ(VarToDateTime(Box->Value()), At(2024, 3, 5));
}

TEST_F(DBDateTimeEditKxTest, AnUnmaskedCustomBoxReadsFreeTextThroughThePlatformParser) {
    SetStamp(Null());
    TTestDateBox* Box = PutDateBox();
    Box->SetEditFormat(String());
    EXPECT_EQ(Box->Kind(), dtkCustomKx);
    EXPECT_TRUE(Box->EditMask().empty());
    Box->SetText(u"9.4.2024 8:05");
    EXPECT_EQ(VarToDateTime(StoredStamp()), At(2024, 4, 9, 8, 5));
    EXPECT_THROW(Box->SetText(u"someday"), EConvertError);
    EXPECT_EQ(VarToDateTime(Box->Value()), At(2024, 4, 9, 8, 5)) << "a refused text changes nothing";
    Box->SetText(String());
    EXPECT_TRUE(VarIsNull(StoredStamp()));
}

// A table of one row with a date field Day, a time field Clock and a date-time field Stamp.
TMemTableKx* MakeMomentsTable() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    const std::pair<const char16_t*, TDateTimeDataFieldTypesKx> Fields[] = {
        {u"Day", fdtDateKx}, {u"Clock", fdtTimeKx}, {u"Stamp", fdtDateTimeKx}};
    for (const auto& [Name, Type] : Fields) {
        auto* Field = Struct->CreateField<TMTDateTimeDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetDateTimeDataType(Type);
    }
    Table->Open();
    Table->Append();
    Table->Post();
    return Table;
}

// Regression: the box wrote a date-time its field keeps only part of, and the field kept that part:
// the unmasked box read "12:00:00,5" as 5 ms and over a date field stored 30.12.1899, over a time
// field "01.02.2023" stored 00:00:00, and the date-time box on a date field left showing
// 31.12.9999 23:59:59 while the field held 31.12.9999. The box reads its free text as a field reads
// a moment (",5" half a second), and what its field cannot hold whole beeps on leaving, the field
// keeping its value.
TEST_F(DBDateTimeEditKxTest, AMomentItsFieldCannotHoldWholeIsRefusedOnLeaving) {
    const struct {
        const char16_t* Field;
        std::optional<TDateTimeKindKx> Kind; // none: the edit format emptied
        const char16_t* Typed;               // over the whole text; empty: Up on the seconds
        const char16_t* Stored;              // nullptr: refused with a beep
    } Cases[] = {
        {u"Day", std::nullopt, u"12:00:00,5", nullptr},
        {u"Day", std::nullopt, u"01.02.2023 00:00", u"01.02.2023 00:00:00.000"},
        {u"Clock", std::nullopt, u"01.02.2023", nullptr},
        {u"Clock", std::nullopt, u"08:15:30,25", u"30.12.1899 08:15:30.250"},
        {u"Stamp", std::nullopt, u"01.02.2023 12:00:00,5", u"01.02.2023 12:00:00.500"},
        {u"Stamp", std::nullopt, u"01.02.2023 12:00:00,05", u"01.02.2023 12:00:00.050"},
        {u"Stamp", std::nullopt, u"01.01.10000", nullptr},
        {u"Stamp", std::nullopt, u"01.02.2023 12:00:00,0001", nullptr},
        {u"Day", dtkDateTimeKx, u"31.12.9999 23:59:59", nullptr},
        {u"Day", dtkDateTimeKx, u"", nullptr},
        {u"Day", dtkDateTimeKx, u"01.02.2023 00:00:00", u"01.02.2023 00:00:00.000"},
        {u"Day", dtkTimeKx, u"08:00:00", nullptr},
        {u"Clock", dtkDateTimeKx, u"01.02.2023 08:00:00", nullptr},
    };
    TOwnedPtr<TMemTableKx> Moments(MakeMomentsTable());
    TOwnedPtr<TDataSource> MomentSource(New<TDataSource>(nullptr));
    MomentSource->SetDataSet(Moments.get());
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" \"" + C.Typed + u"\"" + (C.Kind ? u"" : u" unmasked")));
        TField* Field = Moments->FieldByName(C.Field);
        Moments->Edit();
        Field->SetAsDateTime(String(C.Field) == u"Clock" ? At(1899, 12, 30, 13, 45, 30) : At(9999, 12, 31));
        Moments->Post();
        const String Before = HeldMoment(Field);
        TTestDateBox* Box = PutDateBox(C.Kind.value_or(dtkDateKx));
        if (!C.Kind) {
            Box->SetEditFormat(String());
        }
        Box->SetDataSource(MomentSource.get());
        Box->SetDataField(C.Field);
        Focus(Box);
        if (String(C.Typed).empty()) {
            Select(Box, static_cast<int>(Box->EditText().size()) - 1, 0);
            Stroke(VK_UP);
        } else {
            Box->SelectAll();
            Type(C.Typed);
        }
        ExpectHeldAfterLeaving(Moments.get(), Field, Before, C.Stored, [] {});
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

enum class TMomentBox { MaskedDate, MaskedDateTime, Unmasked };
enum class TMomentWay { Typed, Pasted };

// Types Given, or pastes it over the selection of Box, as Way says.
void GiveText(TCustomDBDateTimeEditKx* Box, TMomentWay Way, const String& Given) {
    if (Way == TMomentWay::Typed) {
        HeadlessBackend().TypeText(Given);
        Application()->ProcessMessages();
        return;
    }
    Clipboard()->SetAsText(Given);
    Box->Perform(WM_PASTE, 0, 0);
}

// Regression: the masked box took a pasted or typed text by places, and the unmasked box read it
// apart from its field, so that another moment was stored without a beep: "01.01.02024 12:00" as
// 01.01.0202 04:12:00 (the year's fifth digit run on into the hour), "29.01.2012 23" typed as 02:03
// (the blank typed into the hour's first place), "05.06.001" as 05.06.2001 (the year read back into
// the century window), and "0:00" typed into the unmasked box over a date field as 30.12.1899. A
// text that names the moment the format shows is that moment or refused whole; a blank typed where
// the format has one jumps to the next element; the unmasked box reads as its field reads.
TEST_F(DBDateTimeEditKxTest, ATextTypedOrPastedIsStoredAsTheMomentItNamesOrRefused) {
    using enum TMomentBox;
    using enum TMomentWay;
    const struct {
        TMomentBox Box;
        TMomentWay Way;
        const char16_t* Field;
        const char16_t* Given;
        const char16_t* Stored; // nullptr: refused with a beep
    } Cases[] = {
        {MaskedDateTime, Pasted, u"Stamp", u"01.01.02024 12:00", u"01.01.2024 12:00:00.000"},
        {MaskedDateTime, Typed, u"Stamp", u"01.01.02024 12:00", nullptr},
        {MaskedDateTime, Pasted, u"Stamp", u"29.01.12 23", u"29.01.2012 23:00:00.000"},
        {MaskedDateTime, Typed, u"Stamp", u"29.01.12 23", u"29.01.2012 23:00:00.000"},
        {MaskedDateTime, Typed, u"Stamp", u"29.01.2012 23", u"29.01.2012 23:00:00.000"},
        {MaskedDateTime, Pasted, u"Stamp", u"18.08.04443", u"18.08.4443 00:00:00.000"},
        {MaskedDateTime, Typed, u"Stamp", u"18.08.04443", nullptr},
        {MaskedDateTime, Pasted, u"Stamp", u"05.06.001", nullptr},
        {MaskedDateTime, Pasted, u"Stamp", u"01.01.10000", nullptr},
        {MaskedDateTime, Pasted, u"Stamp", u"01.02.2023 12:00:00,5", nullptr},
        {MaskedDate, Pasted, u"Stamp", u"05.06.001", nullptr},
        {MaskedDate, Typed, u"Stamp", u"05.06.001", nullptr},
        {MaskedDate, Pasted, u"Stamp", u"16.03.2024 10:00", nullptr},
        {MaskedDate, Pasted, u"Day", u"16.03.2024", u"16.03.2024 00:00:00.000"},
        {MaskedDate, Typed, u"Day", u"16.03.2024", u"16.03.2024 00:00:00.000"},
        {Unmasked, Pasted, u"Stamp", u"05.06.001", u"05.06.0001 00:00:00.000"},
        {Unmasked, Typed, u"Stamp", u"01.01.02024 12:00", u"01.01.2024 12:00:00.000"},
        {Unmasked, Typed, u"Stamp", u"01.01.0001 12:00", u"01.01.0001 12:00:00.000"},
        {Unmasked, Typed, u"Day", u"0:00", nullptr},
        {Unmasked, Pasted, u"Day", u"00", nullptr},
        {Unmasked, Typed, u"Day", u"00:00:00", nullptr},
        {Unmasked, Pasted, u"Day", u"16.03.2024", u"16.03.2024 00:00:00.000"},
    };
    TOwnedPtr<TMemTableKx> Moments(MakeMomentsTable());
    TOwnedPtr<TDataSource> MomentSource(New<TDataSource>(nullptr));
    MomentSource->SetDataSet(Moments.get());
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" \"" + C.Given + u"\" ") +
                     (C.Box == MaskedDate       ? "masked date"
                      : C.Box == MaskedDateTime ? "masked date-time"
                                                : "unmasked") +
                     (C.Way == Typed ? ", typed" : ", pasted"));
        TField* Field = Moments->FieldByName(C.Field);
        Moments->Edit();
        Field->SetAsDateTime(At(2023, 3, 15));
        Moments->Post();
        const String Before = HeldMoment(Field);
        TTestDateBox* Box = PutDateBox();
        Box->SetEditFormat(C.Box == MaskedDate       ? u"dd.mm.yyyy"
                           : C.Box == MaskedDateTime ? u"dd.mm.yyyy hh:nn:ss"
                                                     : u"");
        Box->SetDataSource(MomentSource.get());
        Box->SetDataField(C.Field);
        Focus(Box);
        Box->SelectAll();
        ExpectHeldAfterLeaving(Moments.get(), Field, Before, C.Stored, [&] { GiveText(Box, C.Way, C.Given); });
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: the masked box composed a moment given whole over the value held, and its mask has no
// place for the milliseconds: "16.03.2024 10:00:00" typed or pasted over 15.03.2023 08:00:00,750
// stored 16.03.2024 10:00:00,750, and "16.03.2023 11:00:00,000" pasted stored 11:00:00,750. A time
// typed alone over the whole text ("11:00") went into the day and the minutes and was completed
// from today into a date, without a beep, where the same text pasted beeps. A two-digit year was
// read by the box into its window (70 as 1970) and by the routine into the platform's (2070), so
// that the box refused it as another year. A moment given whole is that moment; an edit of part of
// the text keeps the other parts held; a time alone beeps; a two-digit year is stored as shown.
TEST_F(DBDateTimeEditKxTest, AMomentGivenWholeIsThatMomentAndATimeAloneIsRefused) {
    using enum TMomentWay;
    constexpr Word Held = 750; // the milliseconds held, or none
    const struct {
        const char16_t* Field;
        const char16_t* Format;
        Word HeldMs;
        TMomentWay Way;
        bool Part; // typed over the day alone, else over the whole text
        const char16_t* Given;
        const char16_t* Stored; // nullptr: refused with a beep
    } Cases[] = {
        {u"Stamp", u"dd.mm.yyyy hh:nn:ss", Held, Typed, false, u"16.03.2024 10:00:00", u"16.03.2024 10:00:00.000"},
        {u"Stamp", u"dd.mm.yyyy hh:nn:ss", Held, Pasted, false, u"16.03.2024 10:00:00", u"16.03.2024 10:00:00.000"},
        {u"Stamp", u"dd.mm.yyyy hh:nn:ss", Held, Pasted, false, u"16.03.2023 11:00:00,000", u"16.03.2023 11:00:00.000"},
        {u"Stamp", u"dd.mm.yyyy hh:nn:ss", 0, Pasted, false, u"16.03.2024 10:00:00", u"16.03.2024 10:00:00.000"},
        {u"Stamp", u"dd.mm.yyyy hh:nn:ss", Held, Pasted, false, u"16.03.2024", u"16.03.2024 00:00:00.000"},
        {u"Stamp", u"dd.mm.yyyy hh:nn", Held, Typed, false, u"16.03.2024 10:00", u"16.03.2024 10:00:00.000"},
        {u"Stamp", u"dd.mm.yyyy hh:nn:ss", Held, Typed, true, u"16", u"16.03.2023 08:00:00.750"},
        {u"Stamp", u"dd.mm.yyyy", Held, Typed, false, u"16.03.2024", u"16.03.2024 08:00:00.750"},
        {u"Stamp", u"dd.mm.yyyy hh:nn:ss", Held, Typed, false, u"11:00", nullptr},
        {u"Stamp", u"dd.mm.yyyy hh:nn:ss", Held, Pasted, false, u"11:00", nullptr},
        {u"Stamp", u"dd.mm.yyyy hh:nn:ss", 0, Typed, false, u"0:00", nullptr},
        {u"Day", u"dd.mm.yyyy", 0, Typed, false, u"0:00", nullptr},
        {u"Day", u"dd.mm.yyyy", 0, Typed, false, u"11:00", nullptr},
        {u"Day", u"dd.mm.yy", 0, Typed, false, u"3.1.70", u"03.01.1970 00:00:00.000"},
        {u"Day", u"dd.mm.yy", 0, Pasted, false, u"3.1.70", u"03.01.1970 00:00:00.000"},
        {u"Day", u"dd.mm.yyyy", 0, Typed, false, u"1.1.70", u"01.01.1970 00:00:00.000"},
        {u"Day", u"dd.mm.yyyy", 0, Pasted, false, u"1.1.70", u"01.01.1970 00:00:00.000"},
        {u"Day", u"dd.mm.yy", 0, Typed, false, u"31.12.24", u"31.12.2024 00:00:00.000"},
        {u"Stamp", u"dd.mm.yy hh:nn", Held, Pasted, false, u"3.1.70 12:00", u"03.01.1970 12:00:00.000"},
    };
    TOwnedPtr<TMemTableKx> Moments(MakeMomentsTable());
    TOwnedPtr<TDataSource> MomentSource(New<TDataSource>(nullptr));
    MomentSource->SetDataSet(Moments.get());
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Format + u" \"" + C.Given + u"\" ") +
                     (C.Way == Typed ? "typed" : "pasted") + (C.Part ? " over the day" : " over the whole text") +
                     (C.HeldMs != 0 ? ", milliseconds held" : ""));
        TField* Field = Moments->FieldByName(C.Field);
        Moments->Edit();
        Field->SetAsDateTime(String(C.Field) == u"Day" ? At(2024, 3, 1)
                                                       : EncodeDateTime(2023, 3, 15, 8, 0, 0, C.HeldMs));
        Moments->Post();
        const String Before = HeldMoment(Field);
        TTestDateBox* Box = PutDateBox();
        Box->SetEditFormat(C.Format);
        Box->SetDataSource(MomentSource.get());
        Box->SetDataField(C.Field);
        Focus(Box);
        if (C.Part) {
            Select(Box, 0, 2);
        } else {
            Box->SelectAll();
        }
        ExpectHeldAfterLeaving(Moments.get(), Field, Before, C.Stored, [&] { GiveText(Box, C.Way, C.Given); });
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a date or time value handed back by a drop-down reached the field through what the
// box shows: the date box wrote only the parts its format shows, so 45000,5 on a date field stored
// 45000 and on a date-time field the date box's day kept the field's time; the plain box wrote its
// text, which drops a millisecond and shows -0,25 as 06:00. The date box writes a value whole; a
// box that would show another moment than the value given refuses it with a beep.
TEST_F(DBDateTimeEditKxTest, AValueHandedBackIsStoredWholeOrRefused) {
    const double Milli = 1.0 / MSecsPerDay;
    const struct {
        bool DateBox; // else the plain edit box
        const char16_t* Field;
        double Given;
        const char16_t* Stored; // nullptr: refused with a beep
    } Cases[] = {
        {true, u"Stamp", 45000.5 + 123 * Milli, u"15.03.2023 12:00:00.123"},
        {true, u"Day", 45000.5, nullptr},
        {true, u"Day", 45001, u"16.03.2023 00:00:00.000"},
        {true, u"Clock", 45000.25, nullptr},
        {true, u"Clock", 0.25, u"30.12.1899 06:00:00.000"},
        {false, u"Stamp", 45000.5 + 123 * Milli, nullptr},
        {false, u"Stamp", -0.25, nullptr},
        {false, u"Stamp", 45000.5, u"15.03.2023 12:00:00.000"},
    };
    TOwnedPtr<TMemTableKx> Moments(MakeMomentsTable());
    TOwnedPtr<TDataSource> MomentSource(New<TDataSource>(nullptr));
    MomentSource->SetDataSet(Moments.get());
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.DateBox ? u"date box " : u"edit box ") + C.Field) + " " +
                     std::to_string(C.Given));
        TField* Field = Moments->FieldByName(C.Field);
        Moments->Edit();
        Field->SetAsDateTime(String(C.Field) == u"Clock" ? At(1899, 12, 30, 13, 45, 30) : At(2024, 3, 15, 13, 45, 30));
        Moments->Post();
        const String Before = FormatDateTime(u"dd.mm.yyyy hh:nn:ss.zzz", Field->AsDateTime());
        TCustomDBEditKx* Box =
            C.DateBox ? static_cast<TCustomDBEditKx*>(PutDateBox(String(C.Field) == u"Clock" ? dtkTimeKx : dtkDateKx))
                      : PutBox(40);
        Box->SetDataSource(MomentSource.get());
        Box->SetDataField(C.Field);
        Focus(Box);
        const int Beeps = HeadlessBackend().BeepCount();
        const String Raised = MessageOf([&] { Box->SetVarValue(VarFromDateTime(C.Given)); });
        Leave();
        Moments->CheckBrowseMode();
        EXPECT_EQ(Utf16ToUtf8(Raised), C.Stored != nullptr ? "(nothing raised)" : "Operation aborted");
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stored != nullptr ? 0 : 1);
        EXPECT_EQ(Utf16ToUtf8(FormatDateTime(u"dd.mm.yyyy hh:nn:ss.zzz", Field->AsDateTime())),
                  Utf16ToUtf8(C.Stored != nullptr ? String(C.Stored) : Before));
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DBDateTimeEditKxTest, LeftAndRightLeaveASelectedElementAtItsEnds) {
    SetStamp(VarFromDateTime(At(2024, 3, 5)));
    TTestDateBox* Box = PutDateBox();
    Focus(Box);
    Select(Box, 3, 2);
    Stroke(VK_LEFT);
    EXPECT_EQ(Box->SelStart(), 3);
    EXPECT_EQ(Box->SelLength(), 0);
    Select(Box, 3, 2);
    Stroke(VK_RIGHT);
    EXPECT_EQ(Box->SelStart(), 5);
    EXPECT_EQ(Box->SelLength(), 0);
}

// The date box on a string field wrote its date as a text the field cut to its size without a
// word: on a string of 6, 28.11.2024 was stored as "28.11.". The write is refused with a beep and the
// field keeps its value; on a field the text fits, the date is stored as its text.
TEST_F(DBDateTimeEditKxTest, ADateTooLongForItsStringFieldIsRefusedWithABeep) {
    for (const int Size : {6, 10}) {
        SCOPED_TRACE(Size);
        TOwnedPtr<TMemTableKx> Wide(MakeWideEditorsTable(Size));
        Wide->Open();
        Wide->Append();
        Wide->Post();
        TOwnedPtr<TDataSource> WideSource(New<TDataSource>(nullptr));
        WideSource->SetDataSet(Wide.get());
        TTestDateBox* Box = PutDateBox();
        Box->SetDataSource(WideSource.get());
        Box->SetDataField(u"Title");
        Focus(Box);
        Select(Box, 0, 0);
        Type(u"28.11.2024");
        const int Beeps = HeadlessBackend().BeepCount();
        const String Raised = MessageOf([&] { Box->UpdateData(); });
        const bool Fits = Size >= 10;
        EXPECT_EQ(Raised, Fits ? u"(nothing raised)" : u"Operation aborted");
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Fits ? 0 : 1);
        EXPECT_EQ(Utf16ToUtf8(Wide->FieldByName(u"Title")->AsString()), Fits ? "28.11.2024" : "");
        EXPECT_TRUE(Errors.empty());
        Wide->Cancel();
        Box->Free();
    }
}

} // namespace
} // namespace kx::test
