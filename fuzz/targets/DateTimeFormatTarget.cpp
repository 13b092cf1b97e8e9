// DateTimeFormatTarget.cpp: the date and time box's edit formats: the parser (edit mask, element
// positions, display format, element letters), reading element values from a text, composing a
// value over a base value, and stepping an element.
// The bytes are "format NUL text NUL" (one character a byte, Latin-1), then a position byte, a
// flags byte and a base day as a 32-bit number.
// Invariants: no crash; a refused format leaves the outputs untouched; element positions lie
// within the masked text; a composed value has every part in its range, a refused one is Null,
// and only EConvertError (a base day out of reach) escapes, or for a base outside the years 1 to
// 9999 the platform's refusal; a stepped or located element lies
// inside its text, and stepping back finds the same element.
#include "editors/DateTimeEditFormatKx.h"
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PlatformInit.h"

#include <cstring>

namespace {

using namespace kx;
using kx::fuzz::Piece;
using kx::fuzz::Require;

const TElementMaskPosKx& ElementAt(const TDateTimeElementsMaskPosKx& P, int I) {
    const TElementMaskPosKx* All[] = {&P.Year, &P.Month, &P.Day, &P.Hour, &P.Min, &P.Sec};
    return *All[I];
}

bool SamePositions(const TDateTimeElementsMaskPosKx& A, const TDateTimeElementsMaskPosKx& B) {
    for (int I = 0; I < 6; ++I) {
        const TElementMaskPosKx &X = ElementAt(A, I), &Y = ElementAt(B, I);
        if (X.Pos != Y.Pos || X.Length != Y.Length || X.Present != Y.Present) {
            return false;
        }
    }
    return true;
}

void CheckComposed(const TDateTimeElementsMaskPosKx& Pos, const Variant& Value) {
    if (VarIsNull(Value)) {
        return;
    }
    const TDateTimeElementsKx Parts = DateTimeToElements(Value);
    const int Low[] = {1, 1, 1, 0, 0, 0};
    const int High[] = {9999, 12, 31, 23, 59, 59};
    for (int I = 0; I < 6; ++I) {
        Require(Parts[I] >= Low[I] && Parts[I] <= High[I], "a composed value has a part out of its range");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Started = [] {
        InitPlatform();
        return true;
    }();
    (void)Started;
    const std::uint8_t* End = Data + Size;
    const String Format = Piece(Data, End);
    const String Typed = Piece(Data, End);
    std::uint8_t Tail[6] = {};
    if (Data != End) { // an empty input may come as a null pointer
        std::memcpy(Tail, Data, std::min<std::size_t>(sizeof(Tail), End - Data));
    }
    const int At = Tail[0];
    const std::uint8_t Flags = Tail[1];
    std::int32_t BaseDay = 0;
    std::memcpy(&BaseDay, Tail + 2, 4);

    (void)EditFormatToDisplayFormat(Format);
    const String Letters = EditFormatToElementLetters(Format);
    String Mask = u"untouched";
    TDateTimeElementsMaskPosKx Pos;
    Pos.Day = {7, 7, true};
    const TDateTimeElementsMaskPosKx Before = Pos;
    try {
        EditFormatToEditMask(Format, Mask, Pos);
    } catch (const Exception&) {
        Require(Mask == u"untouched" && SamePositions(Pos, Before), "a refused format changed the outputs");
        Pos = {};
    }
    const String Shown = Mask == u"untouched" ? Typed : FormatMaskText(Mask, Typed);
    for (int I = 0; I < 6; ++I) {
        const TElementMaskPosKx& E = ElementAt(Pos, I);
        Require(!E.Present ||
                    (E.Pos >= 1 && E.Length >= 1 && static_cast<std::size_t>(E.Pos - 1 + E.Length) <= Shown.size()),
                "an element lies outside the masked text");
    }

    TDateTimeElementsKx Elements{};
    (void)TextToDateTimeElements(Shown, Pos, Elements);
    // The base: none, a day within the years 1 to 9999 with a time of day, or any day at all.
    Variant Base;
    if ((Flags & 3) == 1) {
        Base = VarFromDateTime(static_cast<TDateTime>(BaseDay % 3652059 - 693593) + (Flags >> 2) / 64.0);
    } else if ((Flags & 3) == 2) {
        Base = VarFromDateTime(static_cast<TDateTime>(BaseDay));
    }
    for (bool Normalise : {false, true}) {
        Variant Value = Base;
        try {
            if (ComposeDateTimeValue(Elements, Pos, Value, Normalise)) {
                CheckComposed(Pos, Value);
            } else {
                Require(VarIsNull(Value), "a refused composition left a value");
            }
        } catch (const EConvertError&) {
        } catch (const Exception&) {
            // A day outside the years 1 to 9999 is refused by the platform's date routines.
            Require((Flags & 3) == 2, "composing over a base day within the years failed");
        }
    }

    // The box steps its own masked text, which the letters of an accepted format describe.
    int StepPos = At, Length = 0;
    const bool Up = Flags & 4;
    const String Stepped = Mask == u"untouched" ? Shown : StepDateTimeElement(Shown, Letters, Up, StepPos, Length);
    if (Length > 0) {
        Require(StepPos >= 1 && static_cast<std::size_t>(StepPos - 1 + Length) <= Stepped.size(),
                "a stepped element lies outside the text");
        int BackPos = StepPos, BackLength = 0;
        const String Back = StepDateTimeElement(Stepped, Letters, !Up, BackPos, BackLength);
        Require(BackPos == StepPos && BackLength == Length, "stepping back found another element");
        (void)Back;
    }
    int LocatePos = At, LocateLength = 0;
    if (LocateEditFormatElement(Letters, LocatePos, LocateLength)) {
        Require(LocatePos >= 1 && static_cast<std::size_t>(LocatePos - 1 + LocateLength) <= Letters.size(),
                "a located element lies outside the letters");
    }
    return 0;
}
