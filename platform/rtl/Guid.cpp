// Guid.cpp: creating identifiers and converting them to and from text.
#include "platform/rtl/Guid.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <random>

namespace kx {

namespace {

// 32 digits, four dashes and two braces.
constexpr std::size_t GuidTextLength = 38;
// Offsets of the dashes in the text form; every other character between the braces is a digit.
constexpr std::size_t DashOffsets[] = {9, 14, 19, 24};

bool IsDashOffset(std::size_t I) {
    for (const std::size_t Offset : DashOffsets) {
        if (I == Offset) {
            return true;
        }
    }
    return false;
}

// Returns -1 for anything that is not a hexadecimal digit, which IsWellFormed tests for.
int HexValue(Char Ch) {
    if (Ch >= u'0' && Ch <= u'9') {
        return Ch - u'0';
    }
    if (Ch >= u'A' && Ch <= u'F') {
        return Ch - u'A' + 10;
    }
    if (Ch >= u'a' && Ch <= u'f') {
        return Ch - u'a' + 10;
    }
    return -1;
}

// The length is compared first, so front and back are never called on an empty string.
bool IsWellFormed(const String& S) {
    if (S.size() != GuidTextLength || S.front() != u'{' || S.back() != u'}') {
        return false;
    }
    for (std::size_t I = 1; I + 1 < S.size(); ++I) {
        if (IsDashOffset(I) ? S[I] != u'-' : HexValue(S[I]) < 0) {
            return false;
        }
    }
    return true;
}

// Reads Digits hexadecimal digits starting at Offset; the text is known to be well formed.
UInt64 ReadHex(const String& S, std::size_t Offset, int Digits) {
    UInt64 Value = 0;
    for (int I = 0; I < Digits; ++I) {
        // Each digit shifts the earlier ones up four bits: "1F" gives 1, then 0x1F. A -1 from
        // HexValue would set every bit, hence the need for checked text.
        Value = (Value << 4) | static_cast<UInt64>(HexValue(S[Offset + static_cast<std::size_t>(I)]));
    }
    return Value;
}

} // namespace

TGUID CreateGUID() {
    std::random_device Source;
    TGUID Guid;
    Guid.D1 = Source();
    const Cardinal Middle = Source();
    Guid.D2 = static_cast<Word>(Middle >> 16);
    // The mask clears the top four bits before the version goes in, so 0xABCD becomes 0x4BCD.
    Guid.D3 = static_cast<Word>((Middle & 0x0FFF) | 0x4000); // version 4: random
    const Cardinal Tail[2] = {Source(), Source()};
    for (int I = 0; I < 8; ++I) {
        // I / 4 picks the word and I % 4 its byte, lowest first: I = 5 takes bits 8 to 15 of
        // Tail[1].
        Guid.D4[I] = static_cast<Byte>(Tail[I / 4] >> (8 * (I % 4)));
    }
    // Must follow the loop, which writes D4[0]. The top two bits become binary 10, so 0xFF turns
    // into 0xBF and the fourth group starts with 8, 9, A or B.
    Guid.D4[0] = static_cast<Byte>((Guid.D4[0] & 0x3F) | 0x80); // the RFC 4122 variant
    return Guid;
}

String GUIDToString(const TGUID& Guid) {
    // Fixed widths keep leading zeros, so the text has the length StringToGUID demands.
    String Result = u"{" + IntToHex(Guid.D1, 8) + u"-" + IntToHex(Cardinal(Guid.D2), 4) + u"-" +
                    IntToHex(Cardinal(Guid.D3), 4) + u"-";
    for (int I = 0; I < 8; ++I) {
        if (I == 2) {
            Result += u'-';
        }
        Result += IntToHex(Cardinal(Guid.D4[I]), 2);
    }
    return Result + u"}";
}

TGUID StringToGUID(const String& S) {
    // Checked before any ReadHex call, which indexes the text without testing bounds or digits.
    if (!IsWellFormed(S)) {
        throw EConvertError(u"'" + S + u"' is not a valid GUID value");
    }
    TGUID Guid;
    Guid.D1 = static_cast<Cardinal>(ReadHex(S, 1, 8));
    Guid.D2 = static_cast<Word>(ReadHex(S, 10, 4));
    Guid.D3 = static_cast<Word>(ReadHex(S, 15, 4));
    // The step from 22 to 25 skips the dash at offset 24.
    constexpr std::size_t D4Offsets[] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int I = 0; I < 8; ++I) {
        Guid.D4[I] = static_cast<Byte>(ReadHex(S, D4Offsets[I], 2));
    }
    return Guid;
}

bool IsEqualGUID(const TGUID& A, const TGUID& B) {
    return A == B;
}

} // namespace kx
