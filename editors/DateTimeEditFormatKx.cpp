// DateTimeEditFormatKx.cpp: the date/time edit-format routines.
#include "editors/DateTimeEditFormatKx.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace kx {

namespace {

// Turns an edit format into the texts an edit box needs and moves values between masked text,
// arrays of six numbers and date-time variants. The mask, the element positions and the element
// letters count characters alike: a literal takes one place and its escape none, so a position
// from one fits the others. Typed text goes through TextToDateTimeElements to
// ComposeDateTimeValue, which checks or normalises the numbers and lays the shown ones over the
// old value. Stepping works on the text alone, with the element letters as its map. No state is
// kept between calls.
constexpr Char ElementLetters[] = u"YMDHNS";

// Expects a capital, so callers pass the character through UpCase first.
bool IsElementLetter(Char U) {
    return String(ElementLetters).find(U) != String::npos;
}

bool IsMaskSpecial(Char U) {
    // The backslash is the mask's own escape: a literal one must be escaped as well.
    return String(u"!#09;<>ACL\\").find(U) != String::npos;
}

// Letters outside the five cases land on Sec, so Letter must have passed IsElementLetter before.
TElementMaskPosKx& ElementOf(TDateTimeElementsMaskPosKx& MaskPos, Char Letter) {
    switch (Letter) {
    case u'Y':
        return MaskPos.Year;
    case u'M':
        return MaskPos.Month;
    case u'D':
        return MaskPos.Day;
    case u'H':
        return MaskPos.Hour;
    case u'N':
        return MaskPos.Min;
    default:
        return MaskPos.Sec;
    }
}

// Index runs from 0 to 5 in the slot order of TDateTimeElementsKx, because the loops use one index
// for both.
const TElementMaskPosKx* ElementsInOrder(const TDateTimeElementsMaskPosKx& P, int Index) {
    const TElementMaskPosKx* All[] = {&P.Year, &P.Month, &P.Day, &P.Hour, &P.Min, &P.Sec};
    return All[Index];
}

int CurrentYear() {
    Word Year = 0, Month = 0, Day = 0;
    DecodeDate(PlatformClock().Now(), Year, Month, Day);
    return Year;
}

// The parser's state while it walks an edit format.
struct TMaskBuilder {
    explicit TMaskBuilder(const String& AFormat) : Format(AFormat) {}

    // Held by reference, so the format string must outlive the builder.
    const String& Format;
    String Body;
    TDateTimeElementsMaskPosKx MaskPos;
    // Letter of the run being read, 0 between runs.
    Char Open = 0;
    int RunCount = 0;
    // 1-based place of the next character in the edit text; unlike an index into the format, it
    // does not count escapes.
    int P = 1;

    // Ends the open run, if there is one. P already stands one past it, so the run starts at P -
    // RunCount: in DD/MM/YYYY the month closes with P = 6 and gets position 4.
    void CloseElement() {
        if (Open == 0) {
            return;
        }
        // A year of three letters passes the limit in AddLetter and is refused here.
        const bool BadLength = Open == u'Y' ? (RunCount != 2 && RunCount != 4) : RunCount != 2;
        if (BadLength) {
            throw Exception(u"Invalid datetime format element length: \"" + String(1, Open) + u"\"");
        }
        TElementMaskPosKx& Element = ElementOf(MaskPos, Open);
        // Catches a letter that returns after something else, as in DD/MM/DD.
        if (Element.Present) {
            throw Exception(u"Duplicating datetime format element: \"" + String(1, Open) + u"\"");
        }
        Element.Pos = P - RunCount;
        Element.Length = RunCount;
        Element.Present = true;
        Body.append(RunCount, u'9');
        Open = 0;
    }

    // A change of letter closes the run before it, so HHNN needs no separator. P moves on last,
    // because CloseElement still needs it at the end of the old run.
    void AddLetter(Char U, int Index) {
        if (U == Open) {
            ++RunCount;
        } else {
            CloseElement();
            RunCount = 1;
        }
        if (RunCount > (U == u'Y' ? 4 : 2)) {
            throw Exception(u"Element in EditFormat: \"" + Format + u"\" is too long. Pos: " + IntToStr(Index));
        }
        Open = U;
        ++P;
    }
};

// Reads "  12", "1 2" as 12; spaces only or any other character give -1.
int ReadElementNumber(const String& Piece) {
    const std::size_t First = Piece.find_first_not_of(u' ');
    if (First == String::npos) {
        return -1;
    }
    String Digits;
    for (std::size_t I = First; I < Piece.size(); ++I) {
        const Char C = Piece[I];
        if (C == u' ') {
            continue;
        }
        if (C < u'0' || C > u'9') {
            return -1;
        }
        Digits += C;
    }
    int Value = -1;
    // A number too large for an int gives -1 as well.
    return TryStrToInt(Digits, Value) ? Value : -1;
}

bool IsSeparatorAt(const String& Letters, int Pos) {
    // Pos must lie within the text; LocateElementIn clamps it before asking.
    const Char C = Letters[Pos - 1];
    const TFormatSettings& Settings = FormatSettings();
    return C == u'/' || C == u':' || C == Settings.DateSeparator || C == Settings.TimeSeparator;
}

// Element run under Pos in an element-letters text; Length 0 when there is none.
bool LocateElementIn(const String& Letters, int& Pos, int& Length) {
    Length = 0;
    if (Letters.empty()) {
        return false;
    }
    // A caret behind the last character counts as standing on it.
    Pos = std::max(1, std::min(Pos, static_cast<int>(Letters.size())));
    // In DD/MM/YYYY position 3 is a separator and moves on to 4, the month. A second separator or
    // a literal right behind it is no element and gives false.
    if (IsSeparatorAt(Letters, Pos)) {
        ++Pos;
        if (Pos > static_cast<int>(Letters.size())) {
            return false;
        }
    }
    const Char U = UpCase(Letters[Pos - 1]);
    if (!IsElementLetter(U)) {
        return false;
    }
    // The first occurrence is the right run because a format holds each element at most once. The
    // search is for the capital, so Letters must be in capitals, as EditFormatToElementLetters
    // writes them.
    const std::size_t Start = Letters.find(U);
    std::size_t End = Start;
    while (End < Letters.size() && UpCase(Letters[End]) == U) {
        ++End;
    }
    Pos = static_cast<int>(Start) + 1;
    Length = static_cast<int>(End - Start);
    return true;
}

// Wraps at both ends: hour 23 goes up to 0, and 0 goes down to 23. The day's limit is 31 whatever
// month the text shows. A blank month arrives as 0 and steps up to 1 or down to 12.
int StepValue(Char Letter, int Current, bool Up) {
    int Low = 1, High = 31;
    switch (Letter) {
    case u'M':
        High = 12;
        break;
    case u'Y':
        High = 9999;
        break;
    case u'H':
        Low = 0;
        High = 23;
        break;
    case u'N':
    case u'S':
        Low = 0;
        High = 59;
        break;
    default:
        break;
    }
    if (Up) {
        return Current < High ? Current + 1 : Low;
    }
    return Current > Low ? Current - 1 : High;
}

// Takes missing date parts from today and clamps the rest. Year and month are settled before the
// day, whose limit depends on them: day 31 with month 2 of 2023 becomes 28.
void NormaliseElements(TDateTimeElementsKx& E) {
    Word TodayYear = 0, TodayMonth = 0, TodayDay = 0;
    DecodeDate(PlatformClock().Now(), TodayYear, TodayMonth, TodayDay);
    int& Y = E[0];
    int& M = E[1];
    int& D = E[2];
    Y = Y < 1 ? TodayYear : std::min(ExpandTwoDigitYear(Y), 9999);
    M = M < 1 ? TodayMonth : std::min(M, 12);
    D = D < 1 ? TodayDay : std::min(D, static_cast<int>(DaysInAMonth(Y, M)));
    const int Highs[] = {23, 59, 59};
    for (int I = 0; I < 3; ++I) {
        // A missing time part, -1, becomes 0 and not the current time; an hour 30 becomes 23.
        E[3 + I] = std::max(0, std::min(E[3 + I], Highs[I]));
    }
}

// Fills in what the format lacks, so that ElementsFormDateTime judges the typed parts: 12:30 under
// HH:NN becomes 1, 1, 1, 12, 30, 0. A present element that could not be read keeps its -1 for that
// check to see.
void FillAbsentElements(TDateTimeElementsKx& E, const TDateTimeElementsMaskPosKx& P) {
    for (int I = 0; I < 6; ++I) {
        if (ElementsInOrder(P, I)->Present) {
            continue;
        }
        if (I < 3 && E[I] <= 0) {
            E[I] = 1;
        } else if (I >= 3 && E[I] < 0) {
            E[I] = 0;
        }
    }
}

bool ElementsFormDateTime(const TDateTimeElementsKx& E) {
    TDateTime Unused = 0;
    // All three date parts negative means the date was left blank beside a time. That is accepted,
    // and the base value's date stays.
    const bool NoDate = E[0] < 0 && E[1] < 0 && E[2] < 0;
    // The limits are tested before the casts, since -1 as a Word would turn into 65535.
    if (!NoDate &&
        (E[0] < 1 || E[0] > 9999 || E[1] < 1 || E[2] < 1 ||
         !TryEncodeDate(static_cast<Word>(E[0]), static_cast<Word>(E[1]), static_cast<Word>(E[2]), Unused))) {
        return false;
    }
    return E[3] >= 0 && E[4] >= 0 && E[5] >= 0 &&
           TryEncodeTime(static_cast<Word>(E[3]), static_cast<Word>(E[4]), static_cast<Word>(E[5]), 0, Unused);
}

} // namespace

// The first D, M or Y in the short date format decides, so M/d/yyyy gives doMDY. Without any of
// them the day comes first.
TDateOrderKx LocaleDateOrder() {
    for (Char C : FormatSettings().ShortDateFormat) {
        switch (UpCase(C)) {
        case u'D':
            return TDateOrderKx::doDMY;
        case u'M':
            return TDateOrderKx::doMDY;
        case u'Y':
            return TDateOrderKx::doYMD;
        default:
            break;
        }
    }
    return TDateOrderKx::doDMY;
}

String DefaultDateEditFormat(bool FourDigitYear) {
    const String Year = FourDigitYear ? u"YYYY" : u"YY";
    switch (LocaleDateOrder()) {
    case TDateOrderKx::doMDY:
        return u"MM/DD/" + Year;
    case TDateOrderKx::doYMD:
        return Year + u"/MM/DD";
    default:
        return u"DD/MM/" + Year;
    }
}

String DefaultTimeEditFormat() {
    return u"HH:NN:SS";
}

void EditFormatToEditMask(const String& EditFormat, String& EditMask, TDateTimeElementsMaskPosKx& MaskPos) {
    TMaskBuilder Builder(EditFormat);
    bool Escaped = false;
    for (std::size_t I = 0; I < EditFormat.size(); ++I) {
        const Char C = EditFormat[I];
        const Char U = UpCase(C);
        if (IsElementLetter(U) && !Escaped) {
            Builder.AddLetter(U, static_cast<int>(I) + 1);
            continue;
        }
        // The run is closed before the backslash is looked at, so D\D is not a run of two: its
        // first D is refused for its length.
        Builder.CloseElement();
        if (C == u'\\' && !Escaped) {
            Escaped = true;
            continue;
        }
        // Tested on the upper-cased character, so a literal a, c or l is escaped like its capital.
        if (IsMaskSpecial(U)) {
            Builder.Body += u'\\';
        }
        Builder.Body += C;
        ++Builder.P;
        Escaped = false;
    }
    // A format that ends in an element still has its run open here.
    Builder.CloseElement();
    // DD/MM/YYYY gives the body 99/99/9999. The field 1 keeps the literals in the text, which the
    // element positions rely on; the space after it is the blank character, which
    // ReadElementNumber skips.
    EditMask = u"!" + Builder.Body + u";1; ";
    MaskPos = Builder.MaskPos;
}

// Puts literals in quotes, neighbours sharing one pair: DD.MM becomes DD'.'MM. An unescaped slash
// or colon stays bare, so that it still stands for the locale's separator.
String EditFormatToDisplayFormat(const String& EditFormat) {
    String Result;
    bool Escaped = false;
    bool Quoted = false;
    for (Char C : EditFormat) {
        const Char U = UpCase(C);
        if (!Escaped && (IsElementLetter(U) || C == u'/' || C == u':')) {
            if (Quoted) {
                Result += u'\'';
                Quoted = false;
            }
            Result += U;
            continue;
        }
        if (!Escaped && C == u'\\') {
            Escaped = true;
            continue;
        }
        if (!Quoted) {
            Result += u'\'';
            Quoted = true;
        }
        // A quote inside quoted text has to be doubled, or it would end the quoting.
        Result += C == u'\'' ? String(u"''") : String(1, C);
        Escaped = false;
    }
    if (Quoted) {
        Result += u'\'';
    }
    return Result;
}

// Writes one character for each place in the edit text, with a space for a literal, so a caret
// position in the box works as an index here. DD\-MM gives DD, a space and MM.
String EditFormatToElementLetters(const String& EditFormat) {
    String Result;
    bool Escaped = false;
    for (Char C : EditFormat) {
        const Char U = UpCase(C);
        if (!Escaped && (IsElementLetter(U) || C == u'/' || C == u':')) {
            Result += U;
        } else if (!Escaped && C == u'\\') {
            Escaped = true;
        } else {
            Result += u' ';
            Escaped = false;
        }
    }
    return Result;
}

// Reading goes on after a failure, so the caller gets the readable elements even when the result
// is false.
bool TextToDateTimeElements(const String& Text, const TDateTimeElementsMaskPosKx& MaskPos,
                            TDateTimeElementsKx& Elements) {
    bool AllRead = true;
    for (int I = 0; I < 6; ++I) {
        const TElementMaskPosKx& Element = *ElementsInOrder(MaskPos, I);
        Elements[I] = -1;
        if (!Element.Present) {
            continue;
        }
        const std::size_t Start = static_cast<std::size_t>(Element.Pos - 1);
        // The text may be shorter than the mask, and substr throws when it starts past the end.
        Elements[I] = Start < Text.size() ? ReadElementNumber(Text.substr(Start, Element.Length)) : -1;
        AllRead = AllRead && Elements[I] != -1;
    }
    // The test keeps -1 out of the expansion, which would turn it into a real year.
    if (Elements[0] >= 0) {
        Elements[0] = ExpandTwoDigitYear(Elements[0]);
    }
    return AllRead;
}

// Milliseconds have no slot in the array; ComposeDateTimeValue keeps those of the base value.
TDateTimeElementsKx DateTimeToElements(TDateTime Value) {
    Word Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, MS = 0;
    DecodeDateTime(Value, Y, M, D, H, N, S, MS);
    return {Y, M, D, H, N, S};
}

// Null and empty give the same six -1 as a blank text, which ComposeDateTimeValue turns back into
// Null.
TDateTimeElementsKx DateTimeToElements(const Variant& Value) {
    if (VarIsNull(Value) || Value.IsEmpty()) {
        return {-1, -1, -1, -1, -1, -1};
    }
    return DateTimeToElements(VarToDateTime(Value));
}

bool NormalisingKeepsTypedElements(const String& Text, const String& Completed,
                                   const TDateTimeElementsMaskPosKx& MaskPos) {
    for (const TElementMaskPosKx* E :
         {&MaskPos.Year, &MaskPos.Month, &MaskPos.Day, &MaskPos.Hour, &MaskPos.Min, &MaskPos.Sec}) {
        if (!E->Present || E->Pos < 1 || static_cast<size_t>(E->Pos - 1 + E->Length) > Text.size()) {
            continue;
        }
        const String Typed = Text.substr(E->Pos - 1, E->Length);
        // One blank makes an element half typed and free to change, so a day typed as 3 and a
        // space may become 03.
        const bool InFull = std::all_of(Typed.begin(), Typed.end(), [](Char C) { return C >= u'0' && C <= u'9'; });
        // The size test comes first because substr on a shorter Completed could start past its
        // end.
        if (InFull && (Completed.size() < Text.size() || Completed.substr(E->Pos - 1, E->Length) != Typed)) {
            return false;
        }
    }
    return true;
}

// Value is both base and result: 10 May 2023 08:15 edited under HH:NN to 09:30 keeps its date,
// seconds and milliseconds. The day is fitted after the other parts are in place, because its
// limit depends on the composed year and month.
bool ComposeDateTimeValue(const TDateTimeElementsKx& Elements, const TDateTimeElementsMaskPosKx& MaskPos,
                          Variant& Value, bool Normalise) {
    TDateTimeElementsKx E = Elements;
    // An entirely blank entry is a valid answer, Null, even with Normalise; otherwise clearing the
    // box would store today.
    if (E == TDateTimeElementsKx{-1, -1, -1, -1, -1, -1}) {
        Value = Null();
        return true;
    }
    if (Normalise) {
        NormaliseElements(E);
    } else {
        FillAbsentElements(E, MaskPos);
    }
    if (!ElementsFormDateTime(E)) {
        Value = Null();
        return false;
    }
    // Base for a null value, so a time entered there falls on 1 January 1900.
    Word Parts[7] = {1900, 1, 1, 0, 0, 0, 0};
    if (!VarIsNull(Value) && !Value.IsEmpty()) {
        DecodeDateTime(VarToDateTime(Value), Parts[0], Parts[1], Parts[2], Parts[3], Parts[4], Parts[5], Parts[6]);
    }
    for (int I = 0; I < 6; ++I) {
        // Zero is a real hour, minute or second but no date part. An element left at -1 keeps the
        // base's part.
        const bool Given = I < 3 ? E[I] > 0 : E[I] >= 0;
        if (ElementsInOrder(MaskPos, I)->Present && Given) {
            Parts[I] = static_cast<Word>(E[I]);
        }
    }
    // A format without a day keeps the base's: the 31st over a shorter month becomes its last day.
    if (Parts[0] > 0 && Parts[1] >= 1 && Parts[1] <= 12) {
        Parts[2] = std::min(Parts[2], DaysInAMonth(Parts[0], Parts[1]));
    }
    const TDateTime Time = EncodeTime(Parts[3], Parts[4], Parts[5], Parts[6]);
    // A base that decodes to year, month and day 0 is a time without a date. The result stays a
    // bare time, since zeros form no date to encode.
    if (Parts[0] == 0 && Parts[1] == 0 && Parts[2] == 0) {
        Value = VarFromDateTime(Time);
        return true;
    }
    Value = VarFromDateTime(EncodeDateTime(Parts[0], Parts[1], Parts[2], Parts[3], Parts[4], Parts[5], Parts[6]));
    return true;
}

// Works on a copy of the position, so Pos and Length stay as they were when there is no element.
// With 31/12/2023, Pos 3 and Up, the month wraps from 12 to 1, giving 31/01/2023 with Pos 4 and
// Length 2.
String StepDateTimeElement(const String& Text, const String& ElementLetters, bool Up, int& Pos, int& Length) {
    int Start = Pos;
    int RunLength = 0;
    if (!LocateEditFormatElement(ElementLetters, Start, RunLength)) {
        return Text;
    }
    const Char Letter = UpCase(ElementLetters[Start - 1]);
    const String Piece = Start - 1 < static_cast<int>(Text.size()) ? Text.substr(Start - 1, RunLength) : String();
    // A blank or unreadable element counts as 0, so a blank day steps up to 1.
    const int Current = std::max(0, ReadElementNumber(Piece));
    String Number = IntToStr(StepValue(Letter, Current, Up));
    // Padding with zeros keeps the run's width, so the elements behind it stay in place.
    if (static_cast<int>(Number.size()) < RunLength) {
        Number.insert(0, RunLength - Number.size(), u'0');
    }
    const std::size_t After = static_cast<std::size_t>(Start - 1 + RunLength);
    String Result = Text.substr(0, std::min(Text.size(), static_cast<std::size_t>(Start - 1))) + Number;
    if (After < Text.size()) {
        Result += Text.substr(After, 255);
    }
    Pos = Start;
    Length = RunLength;
    return Result;
}

bool LocateEditFormatElement(const String& ElementLetters, int& Pos, int& Length) {
    return LocateElementIn(ElementLetters, Pos, Length);
}

void LocateDateFormatElement(int& Pos, int& Length, bool FourDigitYear) {
    LocateEditFormatElement(EditFormatToElementLetters(DefaultDateEditFormat(FourDigitYear)), Pos, Length);
}

// With 2024 as the current year the window starts at 1964: 64 becomes 1964, while 63 gives 1963,
// which is too early, and becomes 2063. Callers must keep negative years out, as -1 would come
// back as 1999.
int ExpandTwoDigitYear(int Year) {
    if (Year >= 100) {
        return Year;
    }
    const int C = CurrentYear();
    Year += ((C - TwoDigitYearWindowKx) / 100) * 100;
    if (Year < C - TwoDigitYearWindowKx) {
        Year += 100;
    }
    return Year;
}

} // namespace kx
