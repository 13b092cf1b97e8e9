// KxLibVCLTest.cpp: the memory stream's growth steps and the compatibility routines that decide
// something (geometry, text comparison, byte sets, bookmarks, data-source properties).
#include "gridbase/KxLibVCL.h"

#include "tests/platform/ArrayDataSet.h"

#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kx {
namespace {

// Deleter that ends an object through its own Free, so a unique_ptr can hold what New returns.
// unique_ptr skips the deleter for a null pointer, so Free is not called on null here.
template <class T> struct FreeIt {
    void operator()(T* Obj) const { Obj->Free(); }
};
template <class T> using Owned = std::unique_ptr<T, FreeIt<T>>;

// One write of Bytes bytes into an empty stream. With a half delta of 4096 the step is 8192: 8192
// bytes fill one step exactly, and 8193 need a second one, which gives 16384. In the last row 128
// is no multiple of 96, so a half delta of 48 is not simply doubled.
struct GrowthCase {
    int HalfDelta;
    int Bytes;
    Int64 Capacity;
};

TEST(KxLibVCLTest, MemoryStreamGrowsInStepsOfTwiceTheHalfDelta) {
    const GrowthCase Cases[] = {
        {4096, 1, 8192}, {4096, 8192, 8192}, {4096, 8193, 16384}, {65536, 1, 131072}, {48, 100, 128},
    };
    for (const GrowthCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.HalfDelta << " / " << Case.Bytes);
        // A new stream for each row, because a block left over from the row before would already
        // be large enough and hide the growth.
        Owned<TMemoryStreamKx> Stream(New<TMemoryStreamKx>());
        EXPECT_EQ(Stream->HalfMemoryDelta(), 4096);
        Stream->SetHalfMemoryDelta(Case.HalfDelta);
        const std::vector<Byte> Data(static_cast<std::size_t>(Case.Bytes), 0x5A);
        Stream->WriteBuffer(Data.data(), Case.Bytes);
        EXPECT_EQ(Stream->Capacity(), Case.Capacity);
        EXPECT_EQ(Stream->Size(), Case.Bytes);
        EXPECT_EQ(static_cast<const Byte*>(Stream->Memory())[Case.Bytes - 1], 0x5A);
    }
}

// The clipboard copy writes a 100 MB block in small pieces; one 128 KB step per growth moved the
// whole block some 800 times.
TEST(KxLibVCLTest, MemoryStreamGrowsByHalfItsCapacityAtLeast) {
    Owned<TMemoryStreamKx> Stream(New<TMemoryStreamKx>());
    Stream->SetHalfMemoryDelta(65536);
    const std::vector<Byte> Piece(1000, 0x5A);
    int Growths = 0;
    for (int I = 0; I < 10000; ++I) {
        const Int64 Before = Stream->Capacity();
        Stream->WriteBuffer(Piece.data(), 1000);
        // The comparison yields 0 or 1, so this counts the writes that changed the capacity.
        Growths += Stream->Capacity() != Before;
    }
    // If each growth adds half the capacity and rounds up to whole steps of 131072, the capacity
    // runs through 1, 2, 3, 5, 8, 12, 18, 27, 41, 62 and 93 steps, which is 11 growths for the 77
    // steps needed. One step at a time would take 77 growths and fail here.
    EXPECT_LE(Growths, 14) << "10,000,000 bytes";
    EXPECT_EQ(Stream->Capacity() % 131072, 0) << "still whole steps";
}

TEST(KxLibVCLTest, MemoryStreamUsesACapacityEqualToTheSizeExactly) {
    Owned<TMemoryStreamKx> Stream(New<TMemoryStreamKx>());
    Stream->WriteBuffer("abcdef", 6);
    EXPECT_EQ(Stream->Capacity(), 8192);
    Stream->SetSize(6); // the size already is 6: the request equals it and is taken as it stands
    EXPECT_EQ(Stream->Capacity(), 6);
    // Shrinking the block from 8192 to 6 bytes must keep the text. The length is passed because no
    // terminating zero was written.
    EXPECT_EQ(std::string(static_cast<const char*>(Stream->Memory()), 6), "abcdef");
    Stream->Clear();
    EXPECT_EQ(Stream->Capacity(), 0);
    EXPECT_EQ(Stream->Memory(), nullptr);
}

TEST(KxLibVCLTest, MemoryStreamRefusesANonPositiveStep) {
    Owned<TMemoryStreamKx> Stream(New<TMemoryStreamKx>());
    // A refused value must leave the old step in force, hence the second look at the default.
    EXPECT_THROW(Stream->SetHalfMemoryDelta(0), EArgumentOutOfRangeException);
    EXPECT_EQ(Stream->HalfMemoryDelta(), 4096);
}

TEST(KxLibVCLTest, GeometryRoutines) {
    // Each delta belongs to one side: 10+1, 20-2, 30+3 and 40-4.
    EXPECT_EQ(ShiftRectSides({10, 20, 30, 40}, 1, -2, 3, -4), (TRect{11, 18, 33, 36}));
    EXPECT_EQ(ZeroRect(), (TRect{0, 0, 0, 0}));
    // No width (5 to 5) or no height is enough to make a rectangle empty, even if the other extent
    // is 10.
    EXPECT_TRUE(RectIsEmpty({5, 0, 5, 10}));
    EXPECT_TRUE(RectIsEmpty({0, 5, 10, 5}));
    EXPECT_FALSE(RectIsEmpty({0, 0, 1, 1}));
    // Both halves are read back as signed 16-bit values, so 65535 becomes -1. Negative coordinates
    // are ordinary on a monitor to the left of or above the primary one.
    EXPECT_EQ(LParamToPoint(MakeLParam(1, 65535)), (TPoint{1, -1}));
    EXPECT_EQ(LParamToPoint(MakeLParam(-7, 300)), (TPoint{-7, 300}));
}

TEST(KxLibVCLTest, CompareWideStrLocaleHonoursTheMaximumLength) {
    // A maximum of 3 stops before the differing fourth character. With 0 and -1 there is no limit,
    // so X against Y decides.
    EXPECT_EQ(CompareWideStrLocale(u"abcX", u"abcY", 3, false), 0);
    EXPECT_EQ(CompareWideStrLocale(u"abcX", u"abcY", 0, false), -1);
    EXPECT_EQ(CompareWideStrLocale(u"abcY", u"abcX", -1, false), 1);
    EXPECT_EQ(CompareWideStrLocale(u"ABC", u"abc", 0, true), 0);
    EXPECT_EQ(CompareWideStrLocale(u"ab", u"abc", 10, false), -1) << "a short text is not read past its end";
    EXPECT_EQ(CompareUnicodeStrLocale(u"\u0401\u0436", u"\u0435\u0416", 0, true), 1) << "Yo follows Ye";
}

TEST(KxLibVCLTest, WideCharInByteSetRefusesWideCharacters) {
    TByteSetKx Set;
    Set.Include(0x41);
    Set.Include(0xFF);
    EXPECT_TRUE(WideCharInByteSet(u'A', Set));
    EXPECT_TRUE(WideCharInByteSet(u'\u00FF', Set));
    EXPECT_FALSE(WideCharInByteSet(u'B', Set));
    EXPECT_FALSE(WideCharInByteSet(u'\u0141', Set)) << "low byte 0x41, but above 255";
    EXPECT_FALSE(WideCharInByteSet(u'\u01FF', Set));
}

TEST(KxLibVCLTest, TextHelpers) {
    // Filled with x so that the test can see how far the copy writes: three letters and the
    // terminator at index 3, while index 4 stays untouched.
    Char Buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    CopyWideChars(Buffer, u"abc");
    EXPECT_EQ(String(Buffer), u"abc");
    EXPECT_EQ(Buffer[4], u'x');
    EXPECT_EQ(NullVarToStr(Null()), u"");
    EXPECT_EQ(NullVarToStr(Variant(12)), u"12");
}

TEST(KxLibVCLTest, ObjectReferencesKeepTheWholePointer) {
    Owned<TObject> Object(New<TObject>());
    // The pointer goes through a variant and through a message parameter. Either way must keep all
    // of its bits, as a 32-bit carrier would cut it on a 64-bit platform.
    const Variant V = ObjectRefToVariant(Object.get());
    EXPECT_EQ(VariantToObjectRef(V), Object.get());
    EXPECT_EQ(VariantToObjectRef(Null()), nullptr);
    EXPECT_EQ(MessageParamToObject(ObjectToMessageParam(Object.get())), Object.get());
}

class KxLibVCLDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table.reset(New<test::TArrayDataSet>(nullptr));
        Table->FieldDefs().Add(u"ID", ftInteger);
        for (int I = 1; I <= 3; ++I) {
            Table->AddRow({Variant(I)});
        }
        // Opening leaves the cursor on the first record, and the bookmark test takes its first
        // bookmark there without moving.
        Table->Open();
    }

    Owned<test::TArrayDataSet> Table;
};

TEST_F(KxLibVCLDataSetTest, BookmarksGoThroughTheDataSet) {
    const TBookmark First = Table->GetBookmark();
    Table->Last();
    const TBookmark Last = Table->GetBookmark();
    EXPECT_LT(CompareDataSetBookmarks(*Table, First, Last), 0);
    EXPECT_GT(CompareDataSetBookmarks(*Table, Last, First), 0);
    EXPECT_EQ(CompareDataSetBookmarks(*Table, Last, Last), 0);
    EXPECT_TRUE(DataSetBookmarkValid(*Table, First));
    EXPECT_FALSE(DataSetBookmarkValid(*Table, TBookmark()));
    // Delete acts on the current record and the cursor stands on the last one, so it has to go
    // back to the bookmarked record first.
    Table->First();
    Table->Delete();
    EXPECT_FALSE(DataSetBookmarkValid(*Table, First)) << "the record is gone";
}

TEST_F(KxLibVCLDataSetTest, DataSetOfSourcePropertyFindsTheSourcesDataSet) {
    // Freed at the end of the test body, before the fixture frees the table that the source points
    // to.
    Owned<TDataSource> Source(New<TDataSource>(nullptr));
    Owned<TObject> Holder(New<TObject>());
    TPropInfo Prop;
    Prop.Name = u"DataSource";
    Prop.Kind = TTypeKind::tkClass;
    TObject* Value = Source.get();
    // Captures Value by reference, so assigning to Value later changes what the property returns
    // without building it again.
    Prop.GetObj = [&Value](const TObject*) { return Value; };

    EXPECT_EQ(DataSetOfSourceProperty(Holder.get(), nullptr), nullptr) << "no property information";
    EXPECT_EQ(DataSetOfSourceProperty(Holder.get(), &Prop), nullptr) << "a source without dataset";
    Source->SetDataSet(Table.get());
    EXPECT_EQ(DataSetOfSourceProperty(Holder.get(), &Prop), Table.get());
    Value = Holder.get();
    EXPECT_EQ(DataSetOfSourceProperty(Holder.get(), &Prop), nullptr) << "a value that is no data source";
    Prop.GetObj = [](const TObject*) -> TObject* { throw EConvertError(u"unreadable"); };
    EXPECT_EQ(DataSetOfSourceProperty(Holder.get(), &Prop), nullptr) << "a failing read is swallowed";
    TPropInfo IntProp;
    IntProp.Kind = TTypeKind::tkInteger;
    EXPECT_EQ(DataSetOfSourceProperty(Holder.get(), &IntProp), nullptr) << "a property of another kind";
}

} // namespace
} // namespace kx
