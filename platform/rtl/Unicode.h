// Unicode.h: conversions between the platform's UTF-16 strings and UTF-8.
// UTF-8 appears only at the edges (file names, Pango, GTK, test output). Ill-formed input never
// throws here: unpaired surrogates and broken UTF-8 sequences become U+FFFD.
#pragma once

#include "platform/rtl/Types.h"

#include <string_view>

namespace kx {

std::string Utf16ToUtf8(std::u16string_view Text);
String Utf8ToUtf16(std::string_view Text);

// A character outside the Basic Multilingual Plane takes two units: a high then a low surrogate.
inline bool IsHighSurrogate(Char Ch) {
    return Ch >= 0xD800 && Ch <= 0xDBFF;
}
inline bool IsLowSurrogate(Char Ch) {
    return Ch >= 0xDC00 && Ch <= 0xDFFF;
}
// Whether a position (0-based, between units) falls inside a surrogate pair.
inline bool SplitsSurrogatePair(std::u16string_view Text, std::size_t Pos) {
    return Pos > 0 && Pos < Text.size() && IsHighSurrogate(Text[Pos - 1]) && IsLowSurrogate(Text[Pos]);
}
// Whether a text holds half of a surrogate pair without the other half.
inline bool HasLoneSurrogate(std::u16string_view Text) {
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if ((IsHighSurrogate(Text[I]) && !SplitsSurrogatePair(Text, I + 1)) ||
            (IsLowSurrogate(Text[I]) && !SplitsSurrogatePair(Text, I))) {
            return true;
        }
    }
    return false;
}
// Text cut to at most Units units: one fewer where the cut would fall between the halves of a pair,
// so a text cut to a size never ends in half a character.
inline std::u16string_view TextCutToUnits(std::u16string_view Text, std::size_t Units) {
    if (Units >= Text.size()) {
        return Text;
    }
    return Text.substr(0, SplitsSurrogatePair(Text, Units) ? Units - 1 : Units);
}
// The character a high and a low surrogate stand for.
inline char32_t SurrogatePairCode(Char High, Char Low) {
    return 0x10000 + ((static_cast<char32_t>(High) - 0xD800) << 10) + (static_cast<char32_t>(Low) - 0xDC00);
}
// Appends a character as one unit, or as a surrogate pair when it lies outside the plane.
void AppendUtf16(String& Out, char32_t Code);

} // namespace kx
