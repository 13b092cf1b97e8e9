// RecValuesKxTest.cpp: a value block gives back exactly the Variant it was given (type and value,
// Null apart from Unassigned) for every kind it keeps in its own way, through copies, moves and
// overwrites; its in-place reads agree with the Variants.
#include "memtable/RecValuesKx.h"

#include "platform/rtl/FmtBcd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kx {
namespace {

// Name labels the case in failure traces, so a mismatch inside the loops can be tied to its kind.
struct TValueCase {
    const char* Name;
    Variant Value;
};

// A Variant made from a String is of the plain string kind; the cast gives the other UTF-16 kind,
// varOleStr, with the same text.
Variant OleText(const String& Text) {
    return VarAsType(Variant(Text), varOleStr);
}

// The list mixes kinds with edge values: integer limits, NaN, and texts on both sides of 8 bytes.
// Ansi texts have 8 and 9 bytes, and wide texts of 4 and 5 units take 8 and 10 bytes. The text
// with zero bytes passes its length, 3, because a plain literal would end at the first zero. The
// text with surrogate pairs has four characters in 6 units.
std::vector<TValueCase> Cases() {
    // ExpectSame reads element 0 as an integer and element 1 as text, so a change to this array's
    // shape needs a change there too.
    Variant Array = VarArrayCreate({0, 1}, varVariant);
    Array.PutElement(0, Variant(1));
    Array.PutElement(1, Variant(u"two"));
    return {
        {"unassigned", Variant()},
        {"null", Null()},
        {"smallint", Variant(static_cast<short>(-7))},
        {"integer", Variant(std::numeric_limits<int>::min())},
        {"single", Variant(1.5f)},
        {"double", Variant(-0.1)},
        {"nan", Variant(std::nan(""))},
        {"currency", Variant(Currency::FromScaled(-123456789))},
        {"date", VarFromDateTime(45000.75)},
        {"error", VarAsError(42)},
        {"boolean true", Variant(true)},
        {"boolean false", Variant(false)},
        {"shortint", Variant(static_cast<signed char>(-3))},
        {"byte", Variant(static_cast<unsigned char>(255))},
        {"word", Variant(static_cast<unsigned short>(65535))},
        {"longword", Variant(4000000000u)},
        {"int64", Variant(std::numeric_limits<long long>::min())},
        {"uint64", Variant(std::numeric_limits<unsigned long long>::max())},
        {"empty ansi", Variant(AnsiString())},
        {"ansi of 8 bytes", Variant(AnsiString("12345678"))},
        {"ansi of 9 bytes", Variant(AnsiString("123456789"))},
        {"ansi with zero bytes", Variant(AnsiString("a\0b", 3))},
        {"empty text", Variant(String())},
        {"text of 4 units", Variant(u"Абвг")},
        {"text of 5 units", Variant(u"Абвгд")},
        {"empty ole text", OleText(String())},
        {"ole text of 5 units", OleText(u"Абвгд")},
        {"ole text of 300 units", OleText(String(300, u'Ж'))},
        {"ole text with surrogate pairs", OleText(u"a\U0001F600b\U00010348")},
        {"array", Array},
        {"bcd", VarFMTBcdCreate(12.5, 10, 2)},
    };
}

// The type is checked first because the branches below read both values by the expected type. A
// failed ASSERT leaves just this helper, so the calling loop goes on to its next case.
void ExpectSame(const Variant& Expected, const Variant& Actual) {
    ASSERT_EQ(Expected.VarType(), Actual.VarType());
    // NaN is unequal even to itself, so the ordinary comparison at the end would fail on a correct
    // value.
    if (Expected.VarType() == varDouble && std::isnan(Expected.AsDouble())) {
        EXPECT_TRUE(std::isnan(Actual.AsDouble()));
    } else if (Expected.IsArray()) {
        EXPECT_EQ(Expected.GetElement(0).AsInteger(), Actual.GetElement(0).AsInteger());
        EXPECT_EQ(Expected.GetElement(1).AsString(), Actual.GetElement(1).AsString());
    } else if (Expected.VarType() == varError) {
        // Error values are compared by their raw bits instead of through the value comparison and
        // text conversion used below.
        EXPECT_EQ(Expected.RawBits(), Actual.RawBits());
    } else {
        // Equality alone could hide a difference that shows in the text form, so both are checked.
        EXPECT_EQ(VarCompareValue(Expected, Actual), TVariantRelationship::vrEqual);
        EXPECT_EQ(VarToStr(Expected), VarToStr(Actual));
    }
}

TEST(RecValuesKxTest, EveryKindComesBackAsStored) {
    const std::vector<TValueCase> All = Cases();
    TRecValuesKx Block(static_cast<int>(All.size()));
    for (std::size_t I = 0; I < All.size(); ++I) {
        // Slots are filled from first to last, so this also shows that earlier writes have not
        // spilled into a slot not yet written.
        EXPECT_TRUE(Block.Get(static_cast<int>(I)).IsNull());
        Block.Set(static_cast<int>(I), All[I].Value);
    }
    // The copy has to be made before the move, which leaves the source without a block.
    const TRecValuesKx Copy(Block);
    TRecValuesKx Moved(std::move(Block));
    EXPECT_FALSE(Block.Exists());
    for (std::size_t I = 0; I < All.size(); ++I) {
        SCOPED_TRACE(All[I].Name);
        ExpectSame(All[I].Value, Copy.Get(static_cast<int>(I)));
        ExpectSame(All[I].Value, Moved.Get(static_cast<int>(I)));
        // The in-place reference must report the same type as the Variant, since callers can pick
        // how to read by it.
        EXPECT_EQ(All[I].Value.VarType(), Moved.Ref(static_cast<int>(I)).Type);
    }
}

// Each kind written over each other kind: the new value is read, nothing of the old one remains
// (the sanitizer build catches a long text or a boxed value left behind or freed twice).
TEST(RecValuesKxTest, OverwritingKeepsOnlyTheNewValue) {
    const std::vector<TValueCase> All = Cases();
    for (const TValueCase& Old : All) {
        // The inner loop runs through the same list, so each kind is also written over itself,
        // which covers replacing a long text with an equal one.
        for (const TValueCase& New : All) {
            SCOPED_TRACE(std::string(Old.Name) + " then " + New.Name);
            TRecValuesKx Block(2);
            Block.Set(0, Old.Value);
            // A 14-byte text beside the changed slot shows whether a rewrite damages or misplaces
            // a neighbour's text.
            Block.Set(1, Variant(AnsiString("neighbour text")));
            // Copied before the overwrite, so it must go on reading the old value; a copy that
            // shared storage with Block would change with it.
            TRecValuesKx Before(Block);
            Block.Set(0, New.Value);
            ExpectSame(New.Value, Block.Get(0));
            ExpectSame(Old.Value, Before.Get(0));
            EXPECT_EQ(Block.Get(1).AsString(), u"neighbour text");
        }
    }
}

// Long texts of both widths share the block's text area: rewriting one, longer or shorter or with
// another kind, moves the others and leaves each reading as written.
TEST(RecValuesKxTest, LongTextsStayApartThroughRewrites) {
    // The steps run one after another on the same slot: it grows, goes to Null, returns as wide
    // text, shrinks to 9 bytes, then to 3 units, and ends as an integer.
    const std::vector<Variant> Steps = {Variant(AnsiString("a much longer ansi text than before")),
                                        Null(),
                                        Variant(u"Юникод и ещё немного"),
                                        Variant(AnsiString("ninechars")),
                                        Variant(u"abc"),
                                        Variant(7)};
    // Rewriting the first, middle and last slot in turn covers texts lying before, after and on
    // both sides of the changed one.
    for (int Index = 0; Index < 3; ++Index) {
        SCOPED_TRACE(Index);
        std::vector<Variant> Expected = {Variant(AnsiString("first long text")), Variant(u"второй длинный текст"),
                                         Variant(AnsiString("third long text!"))};
        TRecValuesKx Block(Expected);
        for (const Variant& Step : Steps) {
            Block.Set(Index, Step);
            // Expected is updated along with the block, so the other two entries keep their first
            // texts and all three can be compared after each step.
            Expected[static_cast<std::size_t>(Index)] = Step;
            // A copy made at this point has to carry over whatever layout the rewrites so far have
            // left.
            const TRecValuesKx Copy(Block);
            for (int I = 0; I < 3; ++I) {
                ExpectSame(Expected[static_cast<std::size_t>(I)], Block.Get(I));
                ExpectSame(Expected[static_cast<std::size_t>(I)], Copy.Get(I));
            }
        }
    }
}

TEST(RecValuesKxTest, InPlaceReadsMatchTheVariants) {
    // One value of each group that has its own in-place reader: integer, floating point, date,
    // ansi text and wide text.
    TRecValuesKx Block(std::vector<Variant>{Variant(-5), Variant(2.5), VarFromDateTime(45000.5),
                                            Variant(AnsiString("\xC0\xC1 long ansi text")), Variant(u"Да")});
    EXPECT_EQ(Block.Ref(0).IntValue(), -5);
    EXPECT_EQ(Block.Ref(1).FloatValue(), 2.5);
    // A date reads as its floating-point day number, with .5 standing for noon.
    EXPECT_EQ(Block.Ref(2).FloatValue(), 45000.5);
    EXPECT_EQ(Block.Ref(3).TextValue(), Block.Get(3).AsString());
    // The first two bytes must come out as Cyrillic letters, so reading ansi text in place
    // converts it by code page; widening each byte to a unit would give other characters.
    EXPECT_EQ(Block.Ref(3).TextValue(), String(u"АБ long ansi text"));
    EXPECT_EQ(Block.Ref(4).TextValue(), u"Да");
    EXPECT_EQ(Block.ToVariants().size(), 5u);
}

// Both UTF-16 kinds read in place as their Variants read: the kind, the units and the text, also
// into a Variant that held the other kind.
TEST(RecValuesKxTest, WideTextsOfBothKindsReadInPlaceAsStored) {
    const String Long(300, u'ы');
    const std::vector<Variant> Values = {OleText(u"x\U0001F600"), Variant(u"уни"), OleText(Long), OleText(String())};
    const TRecValuesKx Block(Values);
    // It starts with the plain string kind and is reused for all four values, so the assignments
    // switch kind in both directions. The last one puts an empty text over 300 units, which must
    // leave nothing behind.
    Variant Into(u"previous text");
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(I);
        const Variant& Expected = Values[static_cast<std::size_t>(I)];
        const TRecValueRefKx Ref = Block.Ref(I);
        EXPECT_EQ(Ref.Type, Expected.VarType());
        // Wide texts are reached through a pointer and a length, not through a boxed Variant, so
        // the String below is built from exactly Length units.
        EXPECT_EQ(Ref.Boxed, nullptr);
        EXPECT_EQ(String(Ref.Wide, Ref.Length), Expected.StringRef());
        EXPECT_EQ(Ref.TextValue(), Expected.AsString());
        const Variant Read = Ref.ToVariant();
        EXPECT_EQ(Read.VarType(), Expected.VarType());
        EXPECT_EQ(Read.StringRef(), Expected.StringRef());
        Ref.AssignTo(Into);
        EXPECT_EQ(Into.VarType(), Expected.VarType());
        EXPECT_EQ(Into.StringRef(), Expected.StringRef());
    }
}

// A default-constructed object has no block, while one built with a count of 0 has a block without
// values. Exists tells them apart, so a zero Count is no sign of a missing block.
TEST(RecValuesKxTest, NoBlockAndEmptyBlockDiffer) {
    const TRecValuesKx None;
    const TRecValuesKx Empty(0);
    EXPECT_FALSE(None.Exists());
    EXPECT_TRUE(Empty.Exists());
    EXPECT_EQ(Empty.Count(), 0);
    TRecValuesKx Assigned;
    // Assignment must carry the difference both ways: an empty block arrives as existing, and
    // assigning from an object without one drops the block held so far.
    Assigned = Empty;
    EXPECT_TRUE(Assigned.Exists());
    Assigned = None;
    EXPECT_FALSE(Assigned.Exists());
}

} // namespace
} // namespace kx
