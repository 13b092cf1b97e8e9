/*
 * Helpers that keep nothing between calls: they blend colours, copy font attributes, convert and
 * store field values, take out a queued window message and measure cell text and buttons. Results
 * come from the arguments, the field classes, the window system and, for the flat button width,
 * whether style services are on. Field arguments follow two rules: the conversion, picture and
 * calendar helpers accept a null field, while the read-only test needs a real one.
 */
#include "axisgrid/AxisGridRoutinesKx.h"

#include "axisgrid/AxisBarKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/CustomGridKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx {

namespace {

// For A = 0 and B = 100 the middle is 50, the move towards 225 gives 155, and Intensify makes it
// 163.25, stored as 163. Before Intensify the result lies between 135 and 237, always above 122,
// so Intensify can only lighten. Two channels of 255 reach 265.75 that way, which is why the upper
// clamp is needed.
Byte BlendChannel(int A, int B, bool Intensify) {
    double C = A + (B - A) * 0.5;
    double D = C + (225 - C) * 0.6;
    if (Intensify) {
        D = D - (122 - D) * 0.25;
    }
    double R = std::nearbyint(D); // the default rounding mode rounds half to even
    return static_cast<Byte>(R < 0 ? 0 : (R > 255 ? 255 : R));
}

// NaN fails both comparisons and so counts as out of range.
bool InIntegerRange(double Value) {
    return Value >= -2147483648.0 && Value <= 2147483647.0;
}

} // namespace

// ColorToRGB comes first because a TColor may be a system colour index, whose bytes are not red,
// green and blue.
TColor BlendHighlightColor(TColor Color1, TColor Color2, bool Intensify) {
    TColorRef A = ColorToRGB(Color1);
    TColorRef B = ColorToRGB(Color2);
    return static_cast<TColor>(RGB(BlendChannel(GetRValue(A), GetRValue(B), Intensify),
                                   BlendChannel(GetGValue(A), GetGValue(B), Intensify),
                                   BlendChannel(GetBValue(A), GetBValue(B), Intensify)));
}

// Orientation is not among the saved attributes, so code that turns the font between saving and
// restoring must turn it back itself.
void SaveFontData(const TFont& Font, TFontDataKx& Data) {
    Data.Height = Font.Height();
    Data.Pitch = Font.Pitch();
    Data.Style = Font.Style();
    Data.Charset = Font.Charset();
    Data.Name = Font.Name();
    Data.Color = Font.Color();
}

void RestoreFontData(const TFontDataKx& Data, TFont& Font) {
    if (Font.Height() != Data.Height) {
        Font.SetHeight(Data.Height);
    }
    if (Font.Pitch() != Data.Pitch) {
        Font.SetPitch(Data.Pitch);
    }
    if (!(Font.Style() == Data.Style)) {
        Font.SetStyle(Data.Style);
    }
    if (Font.Charset() != Data.Charset) {
        Font.SetCharset(Data.Charset);
    }
    if (Font.Name() != Data.Name) {
        Font.SetName(Data.Name);
    }
    if (Font.Color() != Data.Color) {
        Font.SetColor(Data.Color);
    }
}

int FieldAsIntegerDef(const TField* Field, int Default) {
    if (Field == nullptr) {
        return Default;
    }
    switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        return Field->AsInteger();
    // Compared in 64 bits before narrowing, so 2147483648 gives Default instead of wrapping to a
    // negative number.
    case ftLargeint: {
        Int64 V = Field->AsLargeInt();
        return V >= -2147483648LL && V <= 2147483647LL ? static_cast<int>(V) : Default;
    }
    case ftFloat:
    case ftSingle:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        // A Null value has no integer view; it answers the default like a Null BCD value.
        if (Field->IsNull() || !InIntegerRange(Field->AsFloat())) {
            return Default;
        }
        return Field->AsInteger();
    default:
        return Default;
    }
}

// The arguments are edges, not a position and a size.
TRect MakeRectFromBounds(int Left, int Top, int Right, int Bottom) {
    return TRect{Left, Top, Right, Bottom};
}

void RaiseGridOperationError(const String& Msg) {
    throw EInvalidGridOperationKx(Msg);
}

void RemovePendingMessage(HWND Wnd, UINT Msg) {
    TMsg Taken;
    // PeekMessage hands out WM_QUIT whatever message range is asked for, so the message taken need
    // not be Msg.
    if (PeekMessage(Taken, Wnd, Msg, Msg, PM_REMOVE) && Taken.Message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(Taken.WParam));
    }
}

// Field must not be null. For a lookup field, one writable key field is enough to make it
// editable.
bool IsFieldReadOnlyForEdit(const TField* Field) {
    if (Field->ReadOnly()) {
        return true;
    }
    if (Field->FieldKind() != fkLookup || Field->KeyFields().empty()) {
        return false;
    }
    if (Field->DataSet() == nullptr) {
        return true;
    }
    std::vector<TField*> Keys;
    Field->DataSet()->GetFieldList(Keys, Field->KeyFields());
    for (TField* Key : Keys) {
        if (!Key->ReadOnly()) {
            return false;
        }
    }
    return true;
}

bool FontsEqualButColor(const TFont& A, const TFont& B) {
    return A.Height() == B.Height() && A.Pitch() == B.Pitch() && A.Style() == B.Style() && A.Charset() == B.Charset() &&
           SameText(A.Name(), B.Name()) && A.Orientation() == B.Orientation();
}

void AssignGraphicToField(TField* Field, TGraphic* Graphic) {
    auto* Blob = dynamic_cast<TBlobField*>(Field);
    if (Blob == nullptr || Graphic == nullptr) {
        return;
    }
    TMemoryStream Stream;
    Graphic->SaveToStream(Stream);
    // Saving leaves the stream position behind the last byte, so it goes back to the start before
    // the blob reads.
    Stream.Seek(0, soBeginning);
    Blob->LoadFromStream(Stream);
}

TCalendarDateTimeUnitsKx CalendarTimeUnits(TAxisBarKx* Bar) {
    TField* F = Bar->Field();
    auto* DateTimeField = dynamic_cast<TDateTimeField*>(F);
    String Format = Bar->DisplayFormat();
    if (Format.empty() && DateTimeField != nullptr) {
        Format = DateTimeField->DisplayFormat();
    }
    // A format that is not empty settles the answer alone; the field's class is then not
    // consulted.
    if (!Format.empty()) {
        return ScanDateTimeFormatParts(Format);
    }
    // The narrower classes come before the general date/time test, which would give all six units
    // to any of them that is also a TDateTimeField.
    if (dynamic_cast<TDateField*>(F) != nullptr) {
        return {cdtuYearKx, cdtuMonthKx, cdtuDayKx};
    }
    if (dynamic_cast<TTimeField*>(F) != nullptr) {
        return {cdtuHourKx, cdtuMinuteKx, cdtuSecondKx};
    }
    if (DateTimeField != nullptr || (F != nullptr && F->DataType() == ftTimeStamp)) {
        return {cdtuYearKx, cdtuMonthKx, cdtuDayKx, cdtuHourKx, cdtuMinuteKx, cdtuSecondKx};
    }
    return {};
}

bool MeasureCellTextOverflow(UINT Flags, TCanvas& Canvas, int HorzMargin, int VertMargin, const String& Text,
                             const TRect& CellRect, bool WordWrap, bool SingleLine, int& TextWidth, int& TextHeight,
                             bool NotLeftAligned, bool EndEllipsis) {
    // DT_CALCRECT makes DrawText draw nothing and only adjust the rectangle to the size the text
    // needs.
    Flags |= DT_NOPREFIX | DT_CALCRECT;
    if (WordWrap) {
        Flags |= DT_WORDBREAK;
    } else if (SingleLine) {
        Flags |= DT_SINGLELINE;
    }
    // The width is kept at 1 or more so that a cell narrower than its margins still gives DrawText
    // a usable rectangle.
    TRect Measure{0, 0, std::max(1, CellRect.Width() - 4 - HorzMargin), 0};
    TRect Cell = CellRect;
    if (EndEllipsis && NotLeftAligned) {
        Cell.Right -= 3;
    }
    DrawText(Canvas.Handle(), Text, Measure, Flags);
    TextWidth = Measure.Width();
    TextHeight = Measure.Height();
    // In a cell 100 wide and 20 high with margins 2 and 3, text overflows when wider than 94 or
    // higher than 18. On non-left text with an end ellipsis the width limit falls to 91.
    return TextWidth > Cell.Width() - 4 - HorzMargin || TextHeight > Cell.Height() - VertMargin + 1;
}

namespace {

// Without style services the flat painter lays the glyph out on the face grown by 2 (by 1 while
// hot), so a narrow face cuts off the outer dots.
bool EllipsisFitsFace(int Face, int Grow) {
    const std::vector<TRect> Dots = EllipsisGlyphRects(TRect{-Grow, -Grow, Face + Grow, 16 + Grow}, false);
    return Dots.front().Left >= 0 && Dots.back().Right <= Face;
}

} // namespace

// Starts from the foundation's width and adds a pixel at a time until the dots fit both the normal
// and the hot layout. With style services Grow is 0, so both tests are the same.
int FlatEditButtonFaceWidth() {
    const int Grow = IsStyleServicesEnabled() ? 0 : 2;
    int Face = FlatButtonExtent(DefaultEditButtonWidth(), true);
    while (!EllipsisFitsFace(Face, Grow) || !EllipsisFitsFace(Face, Grow / 2)) {
        ++Face;
    }
    return Face;
}

} // namespace kx
