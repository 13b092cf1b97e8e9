/*
 * Checks conversion between UTF-16 text and bytes: the Windows-1251 code page in both directions,
 * preamble detection, the Unicode encodings and UTF-8 validation. The code page tests pin known
 * bytes and also lean on round trips, where converting there and back must give what went in. For
 * the Unicode encodings the path is preamble plus encoded body, then detection, then decoding from
 * the offset that detection reports. The tests share no state, so their order does not matter.
 */
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

String RussianAlphabet() {
    String Letters;
    // The range holds 64 letters, so they take indexes 0 to 63; Ё and ё are appended at 64 and 65,
    // and the byte checks index by these positions.
    for (Char Ch = 0x0410; Ch <= 0x044F; ++Ch) {
        Letters += Ch;
    }
    return Letters + u"Ёё";
}

TEST(EncodingTest, Windows1251CarriesEveryRussianLetterBothWays) {
    const String Letters = RussianAlphabet();
    const AnsiString Bytes = StringToAnsi(Letters);
    // Stops the test on a wrong length, because the fixed indexes up to 65 below would otherwise
    // read past the end.
    ASSERT_EQ(Bytes.size(), Letters.size());
    EXPECT_EQ(AnsiToString(Bytes), Letters);
    // А..я fill 0xC0..0xFF in order; Ё and ё sit apart (the code page's published table).
    EXPECT_EQ(static_cast<Byte>(Bytes.front()), 0xC0);
    EXPECT_EQ(static_cast<Byte>(Bytes[63]), 0xFF);
    EXPECT_EQ(static_cast<Byte>(Bytes[64]), 0xA8);
    EXPECT_EQ(static_cast<Byte>(Bytes[65]), 0xB8);
}

TEST(EncodingTest, Windows1251SymbolsMapToTheirPublishedBytes) {
    struct SymbolCase {
        Char Ch;
        Byte Code;
    };
    const SymbolCase Cases[] = {
        {u'€', 0x88}, {u'№', 0xB9}, {u'«', 0xAB}, {u'»', 0xBB}, {u'—', 0x97}, {u'\u00A0', 0xA0},
        {u'Ђ', 0x80}, {u'џ', 0x9F}, {u'Ґ', 0xA5}, {u'ї', 0xBF}, {u'™', 0x99}, {u'A', 0x41},
    };
    for (const SymbolCase& Case : Cases) {
        SCOPED_TRACE(Case.Code);
        // The cast keeps the bit pattern where char is signed: 0x88 becomes a negative char, not
        // another byte.
        const AnsiString Byte1(1, static_cast<char>(Case.Code));
        EXPECT_EQ(StringToAnsi(String(1, Case.Ch)), Byte1);
        EXPECT_EQ(AnsiToString(Byte1), String(1, Case.Ch));
    }
}

TEST(EncodingTest, EveryByteSurvivesDecodingAndEncoding) {
    // 0x98 is unassigned in Windows-1251; it must still come back as itself.
    AnsiString All;
    // The counter is an int because a byte-sized one would wrap from 255 to 0 and never end the
    // loop. The first byte added is zero, so the conversions must go by the string's size and not
    // stop at a terminator.
    for (int B = 0; B < 256; ++B) {
        All += static_cast<char>(B);
    }
    const String Text = AnsiToString(All);
    // A byte decoded to the replacement character would have lost its identity, so this names the
    // cause before the round trip fails.
    EXPECT_EQ(Text.find(u'\uFFFD'), String::npos);
    EXPECT_EQ(StringToAnsi(Text), All);
}

TEST(EncodingTest, OneHighByteIsDecodedWhereverItStandsInAText) {
    // Texts are widened several bytes at a time: a single letter anywhere in short and longer
    // texts, in a whole group of bytes or in the rest after the groups, must still be looked up.
    for (std::size_t Length = 1; Length <= 19; ++Length) {
        for (std::size_t Pos = 0; Pos < Length; ++Pos) {
            SCOPED_TRACE(testing::Message() << Length << " " << Pos);
            AnsiString Bytes(Length, 'a');
            // Ж is U+0416, six after А, and so is its byte: 0xC0 + 6 = 0xC6. The ASCII letters
            // around it keep their values when widened, so only this position needs the table.
            Bytes[Pos] = static_cast<char>(0xC6);
            String Expected(Length, u'a');
            Expected[Pos] = u'Ж';
            EXPECT_EQ(AnsiToString(Bytes), Expected);
        }
    }
}

TEST(EncodingTest, CharactersWindows1251LacksBecomeOneQuestionMarkEach) {
    // The escape takes exactly four hex digits, so the b after it is a letter of its own.
    EXPECT_EQ(StringToAnsi(u"a\u4E2Db"), "a?b");
    EXPECT_EQ(StringToAnsi(u"ä"), "?");
    EXPECT_EQ(StringToAnsi(u"\U0001F600!"), "?!"); // a surrogate pair is one character
    // Half a pair with no partner still counts as one character and gives one question mark.
    EXPECT_EQ(StringToAnsi(String(1, char16_t(0xDC00))), "?");
}

// The oracle is the round trip through the code page's bytes: what comes back as it went in is
// held. Every unit of the basic plane alone, and after a letter the code page has.
TEST(EncodingTest, AnsiHoldsExactlyTheTextsThatComeBackFromTheCodePage) {
    // A 16-bit counter could never exceed 0xFFFF, so the loop needs the wider type to end.
    for (unsigned Unit = 0; Unit <= 0xFFFF; ++Unit) {
        // The leading ж also keeps a surrogate unit unpaired. A unit the code page lacks returns
        // as a question mark and differs from the text, while a real question mark returns
        // unchanged and counts as held.
        const String Text = u"\u0436" + String(1, static_cast<Char>(Unit));
        const bool Back = AnsiToString(StringToAnsi(Text)) == Text;
        // ASSERT ends the loop at the first mismatch instead of reporting up to 65536 of them.
        ASSERT_EQ(AnsiHolds(Text), Back) << Unit;
    }
    EXPECT_FALSE(AnsiHolds(u"ab\U0001F600"));
    EXPECT_TRUE(AnsiHolds(u""));
}

TEST(EncodingTest, PreamblesAreDetectedAndOnlyWhenComplete) {
    struct BomCase {
        std::vector<Byte> Data;
        bool Found;
        TTextEncoding Encoding;
        std::size_t Length;
    };
    const BomCase Cases[] = {
        {{0xEF, 0xBB, 0xBF, 'a'}, true, TTextEncoding::Utf8, 3},
        {{0xFF, 0xFE, 'a', 0}, true, TTextEncoding::Utf16LE, 2},
        {{0xFE, 0xFF, 0, 'a'}, true, TTextEncoding::Utf16BE, 2},
        {{0xEF, 0xBB}, false, TTextEncoding::Ansi, 0},
        {{0xFF}, false, TTextEncoding::Ansi, 0},
        {{'a', 'b'}, false, TTextEncoding::Ansi, 0},
        {{}, false, TTextEncoding::Ansi, 0},
    };
    for (const BomCase& Case : Cases) {
        SCOPED_TRACE(Case.Data.size());
        // Both outputs start at the values the not-found cases expect, so a failed detection must
        // leave them so or set them to the same.
        TTextEncoding Encoding = TTextEncoding::Ansi;
        std::size_t Length = 0;
        EXPECT_EQ(DetectPreamble(Case.Data.data(), Case.Data.size(), Encoding, Length), Case.Found);
        EXPECT_EQ(Encoding, Case.Encoding);
        EXPECT_EQ(Length, Case.Length);
    }
    EXPECT_TRUE(Preamble(TTextEncoding::Ansi).empty());
}

TEST(EncodingTest, UnicodeEncodingsRoundTripWithTheirPreambles) {
    const String Text = u"SMS.INI: Привет, мир! \U0001F600";
    for (const TTextEncoding Encoding : {TTextEncoding::Utf8, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
        SCOPED_TRACE(static_cast<int>(Encoding));
        TBytes Bytes = Preamble(Encoding);
        // The body must come without a preamble of its own, since only the detected length is
        // skipped before decoding and a second mark would stay in the data.
        const TBytes Body = EncodeString(Text, Encoding);
        Bytes.insert(Bytes.end(), Body.begin(), Body.end());

        TTextEncoding Found = TTextEncoding::Ansi;
        std::size_t BomLength = 0;
        // Found and BomLength steer the decoding below, so the test stops here if nothing was
        // detected.
        ASSERT_TRUE(DetectPreamble(Bytes.data(), Bytes.size(), Found, BomLength));
        EXPECT_EQ(Found, Encoding);
        EXPECT_EQ(DecodeBytes(Bytes.data() + BomLength, Bytes.size() - BomLength, Found), Text);
    }
    const String Russian = u"Ёлка";
    const TBytes Ansi = EncodeString(Russian, TTextEncoding::Ansi);
    // л is U+043B, 0x2B after А, which gives 0xC0 + 0x2B = 0xEB; Ё lies outside that run and has
    // 0xA8.
    EXPECT_EQ(Ansi, (TBytes{0xA8, 0xEB, 0xEA, 0xE0}));
    EXPECT_EQ(DecodeBytes(Ansi.data(), Ansi.size(), TTextEncoding::Ansi), Russian);
}

TEST(EncodingTest, ByteOrderAndBrokenInput) {
    EXPECT_EQ(EncodeString(u"Я", TTextEncoding::Utf16BE), (TBytes{0x04, 0x2F}));
    EXPECT_EQ(EncodeString(u"Я", TTextEncoding::Utf16LE), (TBytes{0x2F, 0x04}));
    // Я is U+042F: its upper bits 0x10 go into 0xC0 to make 0xD0, and its low six bits 0x2F into
    // 0x80 to make 0xAF.
    EXPECT_EQ(EncodeString(u"Я", TTextEncoding::Utf8), (TBytes{0xD0, 0xAF}));

    // Three bytes make one whole unit, and the leftover byte is dropped without a replacement
    // character.
    const Byte OddLE[] = {'a', 0, 'b'};
    EXPECT_EQ(DecodeBytes(OddLE, sizeof OddLE, TTextEncoding::Utf16LE), u"a");
    // 0xD0 needs a continuation byte and b is none, so the lead alone is replaced and b is still
    // read as a letter. 0xFF can't occur in UTF-8.
    const Byte BrokenUtf8[] = {'a', 0xD0, 'b', 0xFF};
    EXPECT_EQ(DecodeBytes(BrokenUtf8, sizeof BrokenUtf8, TTextEncoding::Utf8), u"a\uFFFDb\uFFFD");
    EXPECT_EQ(DecodeBytes(nullptr, 0, TTextEncoding::Utf16BE), u"");
}

TEST(EncodingTest, Utf8ValidityFollowsTheWellFormedByteSequences) {
    struct Case {
        TBytes Bytes;
        bool Valid;
        const char* What;
    };
    // The valid rows touch the upper ends of the three- and four-byte forms. The overlong rows
    // spell a slash in more bytes than it needs, and 0xED 0xA0 0x80 would be U+D800.
    const Case Cases[] = {
        {{}, true, "nothing"},
        {{'a', 0xD0, 0xAF, 0xE2, 0x82, 0xBD, 0xF0, 0x9F, 0x98, 0x80}, true, "ASCII, Я, ₽ and an emoji"},
        {{0xEF, 0xBF, 0xBF}, true, "U+FFFF"},
        {{0xF4, 0x8F, 0xBF, 0xBF}, true, "U+10FFFF"},
        {{0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}, false, "Windows-1251 text"},
        {{0xD0}, false, "a lead byte at the end"},
        {{0xE2, 0x82}, false, "a three-byte form cut short"},
        {{0x80}, false, "a stray continuation byte"},
        {{0xC0, 0xAF}, false, "overlong two-byte form"},
        {{0xE0, 0x80, 0xAF}, false, "overlong three-byte form"},
        {{0xED, 0xA0, 0x80}, false, "a surrogate"},
        {{0xF4, 0x90, 0x80, 0x80}, false, "past U+10FFFF"},
        {{0xE2, 0x41, 0x82}, false, "a continuation byte missing inside"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(IsValidUtf8(C.Bytes.data(), C.Bytes.size()), C.Valid);
    }
}

} // namespace
} // namespace kx
