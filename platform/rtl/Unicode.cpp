/*
 * Converts text between UTF-16 and UTF-8 one code point at a time. Each direction decodes a code
 * point from its input and passes it to the appender of the other encoding. Malformed input does
 * not stop a conversion: U+FFFD takes its place and reading goes on.
 */
#include "platform/rtl/Unicode.h"

namespace kx {

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

void AppendUtf8(std::string& Out, char32_t Code) {
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

// Decodes one UTF-8 sequence at Text[I]; advances I past it (one byte for a broken sequence).
char32_t DecodeUtf8(std::string_view Text, size_t& I) {
    const auto Lead = static_cast<unsigned char>(Text[I++]);
    if (Lead < 0x80) {
        return Lead;
    }
    int Extra = 0;
    char32_t Code = 0;
    char32_t Min = 0;
    if ((Lead & 0xE0) == 0xC0) {
        Extra = 1, Code = Lead & 0x1F, Min = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
        Extra = 2, Code = Lead & 0x0F, Min = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
        Extra = 3, Code = Lead & 0x07, Min = 0x10000;
    } else {
        return ReplacementChar;
    }
    size_t J = I;
    for (int K = 0; K < Extra; ++K, ++J) {
        if (J >= Text.size() || (static_cast<unsigned char>(Text[J]) & 0xC0) != 0x80) {
            return ReplacementChar;
        }
        Code = (Code << 6) | (static_cast<unsigned char>(Text[J]) & 0x3F);
    }
    // Min rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    // Surrogate codes are not characters of their own, so they are refused too.
    if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
        return ReplacementChar;
    }
    I = J;
    return Code;
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        const char16_t Unit = Text[I];
        if (SplitsSurrogatePair(Text, I + 1)) {
            AppendUtf8(Out, SurrogatePairCode(Unit, Text[I + 1]));
            ++I;
            continue;
        }
        AppendUtf8(Out, (Unit >= 0xD800 && Unit <= 0xDFFF) ? ReplacementChar : Unit);
    }
    return Out;
}

void AppendUtf16(String& Out, char32_t Code) {
    if (Code < 0x10000) {
        Out += static_cast<char16_t>(Code);
        return;
    }
    // The remaining 20 bits are split into two halves of ten. U+1F600 leaves 0xF600, giving D83D
    // and DE00.
    Code -= 0x10000;
    Out += static_cast<char16_t>(0xD800 + (Code >> 10));
    Out += static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
}

String Utf8ToUtf16(std::string_view Text) {
    String Out;
    Out.reserve(Text.size());
    size_t I = 0;
    while (I < Text.size()) {
        AppendUtf16(Out, DecodeUtf8(Text, I));
    }
    return Out;
}

} // namespace kx
