// Encoding.cpp: Windows-1251 and the Unicode encodings of Encoding.h.
#include "platform/rtl/Encoding.h"

#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace kx {

namespace {

// Windows-1251 bytes 0x80..0xFF. The code page leaves 0x98 undefined; it maps to the C1 control
// U+0098 (as the platform's own conversion does) so that any byte survives a load and
// save unchanged.
// Eight bytes a row, as the code page is usually printed.
// clang-format off
constexpr Char Cp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

constexpr Byte FirstCyrillicLetterByte = 0xC0; // А..я run in Unicode order from here
constexpr Char FirstCyrillicLetter = 0x0410;
constexpr Char LastCyrillicLetter = 0x044F;

// The byte for a BMP character, or '?' when Windows-1251 has none.
char AnsiByteOf(Char Ch) {
    if (Ch < 0x80) {
        return static_cast<char>(Ch);
    }
    if (Ch >= FirstCyrillicLetter && Ch <= LastCyrillicLetter) {
        return static_cast<char>(FirstCyrillicLetterByte + (Ch - FirstCyrillicLetter));
    }
    for (int I = 0; I < FirstCyrillicLetterByte - 0x80; ++I) {
        if (Cp1251High[I] == Ch) {
            return static_cast<char>(0x80 + I);
        }
    }
    return '?';
}

// Code units are copied whole when the bytes are in this machine's order, and swapped in place
// otherwise; a last odd byte is no unit.
String DecodeUtf16(const Byte* Data, std::size_t Size, bool BigEndian) {
    String Result(Size / 2, u'\0');
    if (!Result.empty()) {
        std::memcpy(Result.data(), Data, Result.size() * 2);
    }
    if (BigEndian != (std::endian::native == std::endian::big)) {
        for (Char& Unit : Result) {
            Unit = static_cast<Char>((Unit << 8) | (Unit >> 8));
        }
    }
    return Result;
}

TBytes EncodeUtf16(const String& S, bool BigEndian) {
    TBytes Result(S.size() * 2);
    if (!Result.empty()) {
        std::memcpy(Result.data(), S.data(), Result.size());
    }
    if (BigEndian != (std::endian::native == std::endian::big)) {
        for (std::size_t I = 0; I < Result.size(); I += 2) {
            std::swap(Result[I], Result[I + 1]);
        }
    }
    return Result;
}

} // namespace

String AnsiToString(const AnsiString& S) {
    return AnsiToString(S.data(), S.size());
}

// Widened first and looked up only where a high byte is: most texts have none, and the widening
// runs many bytes at a time.
String AnsiToString(const AnsiChar* Text, std::size_t Length) {
    String Result(Length, Char(0));
    Char* Out = Result.data();
    Byte High = 0;
    std::size_t I = 0;
    // Eight at a time through local copies, which the compiler widens in a few vector steps.
    for (; I + 8 <= Length; I += 8) {
        Byte Narrow[8];
        std::memcpy(Narrow, Text + I, sizeof Narrow);
        Char Wide[8];
        for (std::size_t K = 0; K < 8; ++K) {
            Wide[K] = Narrow[K];
            High |= Narrow[K];
        }
        std::memcpy(Out + I, Wide, sizeof Wide);
    }
    for (; I < Length; ++I) {
        const auto B = static_cast<Byte>(Text[I]);
        Out[I] = B;
        High |= B;
    }
    if (High >= 0x80) {
        for (std::size_t I = 0; I < Length; ++I) {
            if (Out[I] >= 0x80) {
                Out[I] = Cp1251High[Out[I] - 0x80];
            }
        }
    }
    return Result;
}

AnsiString StringToAnsi(const String& S) {
    // Plain pointers: a byte written through the result's operator[] may alias the source's
    // length, which would then be read again for every character.
    const Char* Source = S.data();
    const std::size_t Size = S.size();
    AnsiString Result(Size, '\0');
    char* Target = Result.data();
    std::size_t Ascii = 0;
    while (Ascii < Size && Source[Ascii] < 0x80) {
        Target[Ascii] = static_cast<char>(Source[Ascii]);
        ++Ascii;
    }
    if (Ascii == Size) {
        return Result;
    }
    Result.resize(Ascii);
    for (std::size_t I = Ascii; I < S.size(); ++I) {
        if (IsHighSurrogate(S[I]) && I + 1 < S.size() && IsLowSurrogate(S[I + 1])) {
            ++I; // no supplementary character is in the code page
            Result += '?';
            continue;
        }
        Result += AnsiByteOf(S[I]);
    }
    return Result;
}

// No half of a surrogate pair is in the code page, so a pair needs no look-ahead.
bool AnsiHolds(const String& S) {
    return std::all_of(S.begin(), S.end(), [](Char Ch) { return Ch < 0x80 || AnsiByteOf(Ch) != '?'; });
}

TBytes Preamble(TTextEncoding Encoding) {
    switch (Encoding) {
    case TTextEncoding::Utf8:
        return {0xEF, 0xBB, 0xBF};
    case TTextEncoding::Utf16LE:
        return {0xFF, 0xFE};
    case TTextEncoding::Utf16BE:
        return {0xFE, 0xFF};
    case TTextEncoding::Ansi:
        break;
    }
    return {};
}

bool DetectPreamble(const Byte* Data, std::size_t Size, TTextEncoding& Encoding, std::size_t& BomLength) {
    for (const TTextEncoding Candidate : {TTextEncoding::Utf8, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
        const TBytes Mark = Preamble(Candidate);
        if (Size >= Mark.size() && std::equal(Mark.begin(), Mark.end(), Data)) {
            Encoding = Candidate;
            BomLength = Mark.size();
            return true;
        }
    }
    return false;
}

bool IsValidUtf8(const Byte* Data, std::size_t Size) {
    std::size_t I = 0;
    while (I < Size) {
        const Byte Lead = Data[I];
        if (Lead < 0x80) {
            ++I;
            continue;
        }
        // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
        int Trail = 0;
        Byte Low = 0x80, High = 0xBF;
        if (Lead >= 0xC2 && Lead <= 0xDF) {
            Trail = 1;
        } else if (Lead >= 0xE0 && Lead <= 0xEF) {
            Trail = 2;
            Low = Lead == 0xE0 ? 0xA0 : 0x80;
            High = Lead == 0xED ? 0x9F : 0xBF;
        } else if (Lead >= 0xF0 && Lead <= 0xF4) {
            Trail = 3;
            Low = Lead == 0xF0 ? 0x90 : 0x80;
            High = Lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (Size - I <= static_cast<std::size_t>(Trail) || Data[I + 1] < Low || Data[I + 1] > High) {
            return false;
        }
        for (int K = 2; K <= Trail; ++K) {
            if ((Data[I + K] & 0xC0) != 0x80) {
                return false;
            }
        }
        I += static_cast<std::size_t>(Trail) + 1;
    }
    return true;
}

String DecodeBytes(const Byte* Data, std::size_t Size, TTextEncoding Encoding) {
    switch (Encoding) {
    case TTextEncoding::Utf8:
        return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    case TTextEncoding::Utf16LE:
        return DecodeUtf16(Data, Size, false);
    case TTextEncoding::Utf16BE:
        return DecodeUtf16(Data, Size, true);
    case TTextEncoding::Ansi:
        break;
    }
    return AnsiToString(AnsiString(reinterpret_cast<const char*>(Data), Size));
}

TBytes EncodeString(const String& S, TTextEncoding Encoding) {
    switch (Encoding) {
    case TTextEncoding::Utf8: {
        const std::string Text = Utf16ToUtf8(S);
        return TBytes(Text.begin(), Text.end());
    }
    case TTextEncoding::Utf16LE:
        return EncodeUtf16(S, false);
    case TTextEncoding::Utf16BE:
        return EncodeUtf16(S, true);
    case TTextEncoding::Ansi:
        break;
    }
    const AnsiString Text = StringToAnsi(S);
    return TBytes(Text.begin(), Text.end());
}

} // namespace kx
