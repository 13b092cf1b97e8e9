/*
 * Component trees are written to byte streams and read back, and the bytes, values, errors and
 * number of live objects are checked. The usual path runs from MakeTree through Save to Load,
 * which gets the same bytes, a shortened copy or an edited one; other tests drive TWriter and
 * TReader directly to reach single values and hooks. A stream names its classes as text, so SetUp
 * registers the two test classes before each test and TearDown removes them. GLive, the count of
 * live test objects, is shared by all tests, and each test must free its trees before TearDown
 * compares it.
 */
#include "platform/classes/Filer.h"

#include "StreamedGadgets.h"

#include "platform/classes/Collection.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace kx::test {
namespace {

class FilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterClass(TGadget::StaticClass());
        RegisterClass(TBoard::StaticClass());
        // The count is compared with its value at the start of the test and not with zero, so
        // objects that already exist elsewhere do not matter.
        LiveBefore = GLive;
    }
    void TearDown() override {
        UnRegisterClass(TGadget::StaticClass());
        UnRegisterClass(TBoard::StaticClass());
        EXPECT_EQ(GLive, LiveBefore) << "test objects leaked or freed twice";
    }

    // Root "Board1" with children "First" and "Second"; everything set away from its default.
    static TBoard* MakeTree() {
        // The caller owns the returned root and frees only that: the gadgets get Board as their
        // owner and go with it.
        auto* Board = New<TBoard>(nullptr);
        Board->SetName(u"Board1");
        Board->SetRatio(0.1);
        auto* First = New<TGadget>(Board);
        First->SetName(u"First");
        First->SetShape(shTriangle);
        First->SetStyles({stBold, stUnderline});
        First->SetRatio(-1234.5678e-3);
        First->SetCaption(u"Привет, мир");
        First->SetEnabled(false);
        First->Pen()->SetWidth(3);
        First->Pen()->SetName(u"Dash");
        First->Blob = {0, 1, 2, 0xFF, 0x80};
        // 42 fits in one signed byte, so the variant comes back from the stream as varShortInt,
        // whatever integer type it had here.
        First->SetValue(Variant(42));
        // -70000 lies below the 16-bit range and needs the 32-bit encoding; the entry's 1 << 40
        // below needs the 64-bit one.
        First->SetTag(-70000);
        First->SetDesignInfo(0x00200010);
        auto* E1 = static_cast<TEntry*>(First->Entries()->Add());
        E1->SetText(u"one");
        E1->SetBig(Int64(1) << 40);
        static_cast<TEntry*>(First->Entries()->Add())->SetText(u"два");
        auto* Second = New<TGadget>(Board);
        Second->SetName(u"Second");
        // 300 characters are more than a one-byte length can count (255), which forces the long
        // text form.
        Second->SetCaption(String(300, u'x'));
        // A reference to a sibling is not a value the reader can build on the spot; it has to be
        // resolved by name once the tree is there.
        Second->SetBuddy(First);
        Second->SetValue(Variant(String(u"текст")));
        return Board;
    }

    static TBytes Save(TComponent* Root) {
        TBytesStream Stream;
        WriteComponentToStream(Stream, Root);
        return Stream.Bytes();
    }

    // Without an Instance the reader creates the root and the caller must free the result. With
    // one, the stream is read into that object, which stays the caller's.
    static TComponent* Load(const TBytes& Bytes, TComponent* Instance = nullptr) {
        TBytesStream Stream;
        Stream.Create(Bytes);
        return ReadComponentFromStream(Stream, Instance);
    }

    int LiveBefore = 0;
};

TEST_F(FilerTest, TreeRoundTripsThroughAStream) {
    TBoard* Source = MakeTree();
    const TBytes Bytes = Save(Source);
    TComponent* Read = Load(Bytes);
    ASSERT_NE(Read, nullptr);
    auto* Board = dynamic_cast<TBoard*>(Read);
    ASSERT_NE(Board, nullptr);
    EXPECT_EQ(Board->Name(), u"Board1");
    EXPECT_DOUBLE_EQ(Board->Ratio(), 0.1);
    ASSERT_EQ(Board->ComponentCount(), 2);

    // The lower-case name is deliberate: FindComponent has to find "First" without regard to case.
    auto* First = dynamic_cast<TGadget*>(Board->FindComponent(u"first"));
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->Shape(), shTriangle);
    EXPECT_TRUE(First->Styles() == TStyles({stBold, stUnderline}));
    // Plain equality is right here, because the 80-bit form written to the stream holds every
    // double exactly.
    EXPECT_EQ(First->Ratio(), -1234.5678e-3);
    EXPECT_EQ(First->Caption(), u"Привет, мир");
    EXPECT_FALSE(First->Enabled());
    EXPECT_EQ(First->Pen()->Width(), 3);
    EXPECT_EQ(First->Pen()->Name(), u"Dash");
    EXPECT_EQ(First->Blob, (TBytes{0, 1, 2, 0xFF, 0x80}));
    EXPECT_EQ(VarType(First->Value()), varShortInt);
    EXPECT_EQ(First->Value().AsInteger(), 42);
    EXPECT_EQ(First->Tag(), -70000);
    EXPECT_EQ(First->DesignInfo(), 0x00200010u);
    ASSERT_EQ(First->Entries()->Count(), 2);
    EXPECT_EQ(static_cast<TEntry*>(First->Entries()->Items(0))->Text(), u"one");
    EXPECT_EQ(static_cast<TEntry*>(First->Entries()->Items(0))->Big(), Int64(1) << 40);
    EXPECT_EQ(static_cast<TEntry*>(First->Entries()->Items(1))->Text(), u"два");

    auto* Second = dynamic_cast<TGadget*>(Board->Components(1));
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->Caption(), String(300, u'x'));
    EXPECT_EQ(Second->Buddy(), First) << "the reference is fixed up after the root is read";
    EXPECT_EQ(Second->Value().AsString(), u"текст");
    EXPECT_EQ(Second->Entries()->Count(), 0);

    // Loaded must run once for each object, the root included and not only the children, and no
    // object may keep its loading or reading state after the read.
    for (TGadget* G : {static_cast<TGadget*>(Board), First, Second}) {
        EXPECT_EQ(G->LoadedCalls, 1);
        EXPECT_TRUE(G->LoadingSeenInLoaded);
        EXPECT_FALSE(G->ComponentState().Contains(csLoading));
        EXPECT_FALSE(G->ComponentState().Contains(csReading));
    }
    // Writing what was read gives the same bytes: nothing was lost or added.
    EXPECT_EQ(Save(Board), Bytes);
    Board->Free();
    Source->Free();
}

TEST_F(FilerTest, DefaultsAreNotWritten) {
    auto* Gadget = New<TGadget>(nullptr);
    Gadget->SetName(u"G");
    const TBytes Bytes = Save(Gadget);
    // Signature, class and name, then an empty property list and an empty child list.
    const TBytes Expected = {'T', 'P', 'F', '0', 7, 'T', 'G', 'a', 'd', 'g', 'e', 't', 1, 'G', 0, 0};
    EXPECT_EQ(Bytes, Expected);
    Gadget->Free();
}

TEST_F(FilerTest, ValuesUseThePlatformEncodings) {
    // Each case writes one value with a fresh writer; Expected holds the whole output, the tag
    // byte first.
    struct Case {
        const char* What;
        std::function<void(TWriter&)> Write;
        TBytes Expected;
    };
    // Integers take the narrowest form that fits, low byte first: 128 is one past the int8 range
    // and becomes 80 00 as int16, and -32769 is 0xFFFF7FFF, stored as FF 7F FF FF. Text lengths
    // differ in unit: the letter U+042F counts as 2 in UTF-8 (bytes D0 AF) but as 1 in the wide
    // form (2F 04). ASCII text has a one-byte length, the other two a four-byte one. Currency
    // 15000 is 0x3A98, hence 98 3A.
    const Case Cases[] = {
        {"int8", [](TWriter& W) { W.WriteInteger(-128); }, {vaInt8, 0x80}},
        {"int16", [](TWriter& W) { W.WriteInteger(128); }, {vaInt16, 0x80, 0x00}},
        {"int32", [](TWriter& W) { W.WriteInteger(-32769); }, {vaInt32, 0xFF, 0x7F, 0xFF, 0xFF}},
        {"int64", [](TWriter& W) { W.WriteInteger(Int64(1) << 32); }, {vaInt64, 0, 0, 0, 0, 1, 0, 0, 0}},
        // 1.0 as extended: mantissa 0x8000000000000000, exponent 0x3FFF.
        {"extended", [](TWriter& W) { W.WriteFloat(1.0); }, {vaExtended, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {"ascii", [](TWriter& W) { W.WriteString(u"Ab"); }, {vaString, 2, 'A', 'b'}},
        {"utf8", [](TWriter& W) { W.WriteString(u"Я"); }, {vaUTF8String, 2, 0, 0, 0, 0xD0, 0xAF}},
        {"wide", [](TWriter& W) { W.WriteWideString(u"Я"); }, {vaWString, 1, 0, 0, 0, 0x2F, 0x04}},
        {"ident", [](TWriter& W) { W.WriteIdent(u"true"); }, {vaTrue}},
        {"empty variant", [](TWriter& W) { W.WriteVariant(Variant()); }, {vaNil}},
        {"currency",
         [](TWriter& W) { W.WriteCurrency(Currency::FromScaled(15000)); },
         {vaCurrency, 0x98, 0x3A, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TBytesStream Stream;
        {
            // The inner scope destroys the writer before the bytes are compared, so nothing it
            // might still hold back can be missing.
            TWriter Writer(Stream);
            C.Write(Writer);
        }
        EXPECT_EQ(Stream.Bytes(), C.Expected);
    }
}

TEST_F(FilerTest, ReaderAcceptsEveryNumericAndTextEncoding) {
    TBytesStream Stream;
    {
        // The values carry no names, so the reads below must follow the order of these writes
        // exactly.
        TWriter W(Stream);
        W.WriteInteger(-5);
        W.WriteInteger(Int64(-1) << 40);
        W.WriteSingle(2.5f);
        W.WriteDate(45000.25);
        W.WriteFloat(-0.0);
        W.WriteString(String(400, u'a'));
        W.WriteWideString(u"ß");
        W.WriteVariant(Null());
    }
    // Writing leaves the position at the end; without the rewind the first read would find
    // nothing.
    Stream.SetPosition(0);
    TReader R(Stream);
    EXPECT_EQ(R.ReadInteger(), -5);
    EXPECT_EQ(R.ReadInt64(), Int64(-1) << 40);
    // ReadFloat also takes a value written as a single. 2.5 and 45000.25 are exact in binary, so
    // equality holds after any widening.
    EXPECT_EQ(R.ReadFloat(), 2.5);
    EXPECT_EQ(R.ReadDate(), 45000.25);
    // -0.0 compares equal to 0, so only signbit shows whether the sign survived.
    const double NegZero = R.ReadFloat();
    EXPECT_TRUE(NegZero == 0 && std::signbit(NegZero));
    EXPECT_EQ(R.ReadString(), String(400, u'a'));
    // ReadString takes the wide form as well; the caller need not know which of the text encodings
    // was written.
    EXPECT_EQ(R.ReadString(), u"ß");
    EXPECT_TRUE(VarIsNull(R.ReadVariant()));
}

TEST_F(FilerTest, ExtendedConversionIsExactBothWays) {
    // The list covers the ends of the double range, including the smallest subnormal and infinity.
    // A 64-bit mantissa and a 15-bit exponent have room for all of them, so no rounding is
    // allowed.
    const double Values[] = {0.0,
                             1.0,
                             -2.75,
                             0.1,
                             1e300,
                             -1e-300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity()};
    for (double V : Values) {
        SCOPED_TRACE(V);
        // Bytes 0 to 7 hold the mantissa, low byte first; bytes 8 and 9 hold the exponent, with
        // the sign in the top bit.
        Byte Ext[10];
        DoubleToExtended(V, Ext);
        EXPECT_EQ(ExtendedToDouble(Ext), V);
    }
    Byte Nan[10];
    DoubleToExtended(std::numeric_limits<double>::quiet_NaN(), Nan);
    // A NaN is unequal even to itself, so it cannot go through the equality loop above.
    EXPECT_TRUE(std::isnan(ExtendedToDouble(Nan)));
    // The smallest double subnormal, 2^-1074, is a normal extended: integer bit set, exponent 16383-1074.
    Byte Tiny[10];
    DoubleToExtended(std::numeric_limits<double>::denorm_min(), Tiny);
    EXPECT_EQ(Tiny[7], 0x80);
    // 16383 - 1074 is 15309, or 0x3BCD, so byte 8 is CD and byte 9 is 3B.
    EXPECT_EQ(Tiny[8] | (Tiny[9] << 8), 16383 - 1074);
    // An extended value beyond double's precision rounds to nearest: 1 + 2^-60 becomes 1.
    Byte Close[10] = {0x08, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    // Bit 3 of the mantissa weighs 2^(3-63). Doubles just above 1 are 2^-52 apart, so this lies
    // far below the halfway point and rounds down.
    EXPECT_EQ(ExtendedToDouble(Close), 1.0);
}

// Every NaN came back as the one quiet NaN, so a NaN with a sign or a payload, read from a stream,
// was written differently the next time.
TEST_F(FilerTest, NaNsKeepTheirSignAndPayloadThroughTheExtendedForm) {
    // A plain quiet NaN, a negative signalling one with a payload, a signalling one with only the
    // lowest bit set, and one with every bit set. The signalling ones must not be turned into
    // quiet ones on the way.
    const UInt64 Doubles[] = {0x7FF8000000000000, 0xFFF6610000000000, 0x7FF0000000000001, 0xFFFFFFFFFFFFFFFF};
    for (UInt64 Bits : Doubles) {
        SCOPED_TRACE(Bits);
        Byte Ext[10];
        DoubleToExtended(std::bit_cast<double>(Bits), Ext);
        // The bit patterns are compared, since comparing the NaNs as doubles would always fail.
        EXPECT_EQ(std::bit_cast<UInt64>(ExtendedToDouble(Ext)), Bits);
    }
    // A payload only in the mantissa's low bits, which a double cannot hold: a quiet NaN of that
    // sign, which then stays the same both ways.
    Byte Low[10] = {0x01, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF};
    const UInt64 Read = std::bit_cast<UInt64>(ExtendedToDouble(Low));
    // Dropping the mantissa's low 11 bits leaves a zero fraction, and in a double that with a full
    // exponent means infinity. Setting the quiet bit keeps the value a NaN.
    EXPECT_EQ(Read, 0xFFF8000000000000u);
    Byte Again[10];
    DoubleToExtended(std::bit_cast<double>(Read), Again);
    EXPECT_EQ(std::bit_cast<UInt64>(ExtendedToDouble(Again)), Read);
}

TEST_F(FilerTest, TruncatedStreamRaisesReadErrorAndLeaksNothing) {
    TBoard* Source = MakeTree();
    const TBytes Bytes = Save(Source);
    Source->Free();
    const int Live = GLive;
    // Every cut within the first 64 bytes is tried, starting with an empty stream, then every
    // seventh one. The long caption makes the rest repetitive, and the larger step saves time.
    for (size_t Cut = 0; Cut < Bytes.size(); Cut += (Cut < 64 ? 1 : 7)) {
        SCOPED_TRACE(Cut);
        const TBytes Part(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(Cut));
        EXPECT_THROW(Load(Part), EReadError);
        // A failed load returns nothing to free, so the reader itself must have destroyed the
        // half-built tree.
        EXPECT_EQ(GLive, Live);
    }
}

TEST_F(FilerTest, CorruptStreamRaisesReadErrorAndLeaksNothing) {
    TBoard* Source = MakeTree();
    const TBytes Bytes = Save(Source);
    Source->Free();
    const int Live = GLive;

    struct Case {
        const char* What;
        size_t Offset;
        Byte Value;
    };
    // Each case changes one byte of a fresh copy, so the stream keeps its length and only the
    // changed value can cause the refusal. Offset 1 turns the signature TPF0 into TXF0; the last
    // byte is the zero that closes the root's child list.
    const Case Cases[] = {
        {"signature", 1, 'X'},
        {"value tag past the last", Bytes.size() - 3, 0xEE},
        {"object list end", Bytes.size() - 1, vaList},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TBytes Broken = Bytes;
        Broken[C.Offset] = C.Value;
        EXPECT_THROW(Load(Broken), EReadError);
        EXPECT_EQ(GLive, Live);
    }

    // A huge length must fail as a read error, not try to allocate it.
    TBytes Huge = {'T', 'P', 'F', '0', 6,   'T', 'B', 'o',       'a',  'r',  'd',  0,   7,
                   'C', 'a', 'p', 't', 'i', 'o', 'n', vaLString, 0xFF, 0xFF, 0xFF, 0x7F};
    // FF FF FF 7F announces a length of 2147483647, and the stream ends right after it.
    EXPECT_THROW(Load(Huge), EReadError);
    EXPECT_EQ(GLive, Live);
}

TEST_F(FilerTest, UnknownPropertyNamesComponentAndProperty) {
    TBytes Bytes = {'T', 'P', 'F', '0', 6,   'T', 'B', 'o', 'a',    'r', 'd', 2,
                    'B', '1', 5,   'W', 'i', 'd', 't', 'h', vaInt8, 5,   0,   0};
    try {
        // The bytes hold a TBoard named B1 with one property, Width, of int8 value 5, followed by
        // the two empty lists. The name is read before the properties, which is why the message
        // can say B1.Width.
        Load(Bytes);
        FAIL() << "no error";
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), u"Error reading B1.Width: Property Width does not exist");
    }
    EXPECT_EQ(GLive, LiveBefore);

    // OnError may skip an unknown property; the value was skipped whole, so reading goes on.
    TBytesStream Stream;
    Stream.Create(Bytes);
    TReader Reader(Stream);
    String Seen;
    // Setting Handled suppresses the exception. Reading then continues at the two closing zeros,
    // which is only possible if the tag and its value have both been consumed.
    Reader.OnError = [&Seen](TReader*, const String& Message, bool& Handled) {
        Seen = Message;
        Handled = true;
    };
    TComponent* Read = Reader.ReadRootComponent(nullptr);
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Seen, u"Error reading B1.Width: Property Width does not exist");
    EXPECT_EQ(Read->Name(), u"B1");
    Read->Free();
}

TEST_F(FilerTest, UnknownClassRaisesClassNotFound) {
    // A valid signature and a class name that was not registered; the object name and both lists
    // are empty, so the class lookup is all that can fail.
    TBytes Bytes = {'T', 'P', 'F', '0', 4, 'T', 'Z', 'a', 'p', 0, 0, 0};
    try {
        Load(Bytes);
        FAIL() << "no error";
    } catch (const EClassNotFound& E) {
        EXPECT_EQ(E.Message(), u"Class TZap not found");
    }
}

TEST_F(FilerTest, ReadingIntoAnInstanceKeepsItAndHooksCanSupplyChildren) {
    TBoard* Source = MakeTree();
    const TBytes Bytes = Save(Source);
    Source->Free();

    auto* Target = New<TBoard>(nullptr);
    auto* Own = New<TGadget>(Target);
    Own->SetName(u"Mine");
    TBytesStream Stream;
    Stream.Create(Bytes);
    TReader Reader(Stream);
    // "First" is read into the existing component instead of a new one.
    int Created = 0;
    // The hook runs for the children and not for the root, hence two calls for this tree. Setting
    // Component hands the reader an existing object; leaving it alone, as the second call does,
    // lets the reader create one.
    Reader.OnCreateComponent = [&](TReader*, const TClassRef* Class, TComponent*& Component) {
        ++Created;
        if (Created == 1) {
            Component = Own;
        }
    };
    EXPECT_EQ(Reader.ReadRootComponent(Target), Target);
    EXPECT_EQ(Created, 2);
    // Own was already a child of Target and is not added a second time: Own and the new Second
    // make two.
    EXPECT_EQ(Target->ComponentCount(), 2);
    EXPECT_EQ(Own->Name(), u"First");
    EXPECT_EQ(Own->Caption(), u"Привет, мир");
    // The stream's reference to "First" now leads to Own, because Own took that name while being
    // read.
    EXPECT_EQ(dynamic_cast<TGadget*>(Target->FindComponent(u"Second"))->Buddy(), Own);
    Target->Free();
}

// A stream read into an existing root used to rename it and keep the components read before the
// failure; a refused stream now leaves the root as it was, its name and its children included.
TEST_F(FilerTest, RefusedStreamLeavesTheRootItsNameAndChildren) {
    TBoard* Source = MakeTree();
    const TBytes Bytes = Save(Source);
    Source->Free();
    auto* Target = New<TBoard>(nullptr);
    Target->SetName(u"Target");
    auto* Own = New<TGadget>(Target);
    Own->SetName(u"Mine");
    const int Live = GLive;

    // Cut after the root's name, inside "First", and just before the end (both children read).
    for (const std::size_t Cut : {std::size_t(20), Bytes.size() / 2, Bytes.size() - 1}) {
        // 20 falls two bytes past the root's name: 4 for the signature, 7 for the class name with
        // its length and 7 for "Board1" with its length make 18.
        SCOPED_TRACE(Cut);
        // All three cuts use the same Target, so anything one failure left behind would also spoil
        // the next round.
        EXPECT_THROW(Load(TBytes(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(Cut)), Target), EReadError);
        EXPECT_EQ(Target->Name(), u"Target");
        ASSERT_EQ(Target->ComponentCount(), 1);
        EXPECT_EQ(Target->Components(0), Own);
        EXPECT_EQ(Own->Name(), u"Mine");
        EXPECT_EQ(GLive, Live);
    }

    // A component a hook hands in keeps its name when the stream fails inside it.
    const std::string First = "First";
    // The first match is the child's name, since the root's part contains no such text. Ten bytes
    // from there keep the five letters and five bytes of what follows, so the failure comes after
    // the name was read.
    const auto FirstAt = std::search(Bytes.begin(), Bytes.end(), First.begin(), First.end());
    ASSERT_NE(FirstAt, Bytes.end());
    TBytesStream Stream;
    Stream.Create(TBytes(Bytes.begin(), FirstAt + 10));
    TReader Reader(Stream);
    Reader.OnCreateComponent = [Own](TReader*, const TClassRef*, TComponent*& Component) { Component = Own; };
    EXPECT_THROW(Reader.ReadRootComponent(Target), EReadError);
    // Reading had already got past the name "First" when it failed, so the old name must have been
    // put back or not yet replaced.
    EXPECT_EQ(Own->Name(), u"Mine");
    EXPECT_EQ(Target->ComponentCount(), 1);
    Target->Free();
}

TEST_F(FilerTest, DescendentWritesOnlyDifferences) {
    TBoard* Ancestor = MakeTree();
    TBoard* Descendant = MakeTree();
    // Both trees are built alike, which makes this Ratio the only difference the writer can find.
    dynamic_cast<TGadget*>(Descendant->FindComponent(u"First"))->SetRatio(7);
    TBytesStream Stream;
    {
        TWriter Writer(Stream);
        Writer.WriteDescendent(Descendant, Ancestor);
    }
    // Read back over a copy of the ancestor: inherited objects are found by name, and only Ratio changes.
    TBoard* Target = MakeTree();
    Stream.SetPosition(0);
    TReader Reader(Stream);
    Reader.ReadRootComponent(Target);
    auto* First = dynamic_cast<TGadget*>(Target->FindComponent(u"First"));
    EXPECT_EQ(First->Ratio(), 7);
    EXPECT_EQ(First->Caption(), u"Привет, мир");
    // The inherited children were matched and not created again; otherwise there would be four.
    EXPECT_EQ(Target->ComponentCount(), 2);
    // Reading over a full copy would give the right values even if everything had been written, so
    // the size is what proves that equal values were left out.
    EXPECT_LT(Stream.Size(), static_cast<Int64>(Save(Descendant).size()) / 2);
    for (TBoard* B : {Ancestor, Descendant, Target}) {
        B->Free();
    }
}

} // namespace
} // namespace kx::test
