// RecValuesPlaceKxTest.cpp: values kept inside their owner's memory read back exactly as a block of
// their own reads them, through rewrites in place, the move out of a place they outgrow and the
// way back in, copies and boxes (the sanitizer build catches a box freed twice or left behind);
// doubles and dates kept in 4 bytes come back bit for bit; a record keeps all this across edits,
// cancels and the change log.
#include "memtable/RecValuesKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/rtl/FmtBcd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace kx {
namespace {

// A place of Size bytes in memory of the test's own, as a record gives its place.
class TPlaceBuffer {
public:
    explicit TPlaceBuffer(std::size_t Size) : FPlace(new (FBytes) TRecValuesPlaceKx(Size)) {}
    ~TPlaceBuffer() { FPlace->~TRecValuesPlaceKx(); }
    TPlaceBuffer(const TPlaceBuffer&) = delete;
    TPlaceBuffer& operator=(const TPlaceBuffer&) = delete;
    TRecValuesPlaceKx& operator*() { return *FPlace; }
    TRecValuesPlaceKx* operator->() { return FPlace; }

private:
    alignas(8) Byte FBytes[TRecValuesPlaceKx::MaxSize];
    TRecValuesPlaceKx* FPlace;
};

Variant ArrayValue() {
    Variant Array = VarArrayCreate({0, 1}, varVariant);
    Array.PutElement(0, Variant(1));
    Array.PutElement(1, Variant(u"two"));
    return Array;
}

Variant PlaceOleText(const String& Text) {
    return VarAsType(Variant(Text), varOleStr);
}

// Same type and same payload or text; boxed kinds by their text.
void ExpectSamePlaceValue(const Variant& Expected, const Variant& Actual) {
    ASSERT_EQ(Expected.VarType(), Actual.VarType());
    if (Expected.IsArray()) {
        EXPECT_EQ(Expected.GetElement(1).AsString(), Actual.GetElement(1).AsString());
    } else if (Expected.VarType() == varString || Expected.VarType() == varUString || Expected.VarType() == varOleStr) {
        EXPECT_EQ(Expected.AsString(), Actual.AsString());
    } else if (Expected.VarType() == VarFMTBcd()) {
        EXPECT_EQ(VarToStr(Expected), VarToStr(Actual));
    } else {
        EXPECT_EQ(Expected.RawBits(), Actual.RawBits());
    }
}

void ExpectValues(const std::vector<Variant>& Expected, const TRecValuesPlaceKx& Place) {
    ASSERT_EQ(Place.Count(), static_cast<int>(Expected.size()));
    for (std::size_t I = 0; I < Expected.size(); ++I) {
        SCOPED_TRACE(I);
        ExpectSamePlaceValue(Expected[I], Place.Get(static_cast<int>(I)));
        EXPECT_EQ(Place.Ref(static_cast<int>(I)).Type, Expected[I].VarType());
    }
}

struct TStepsCase {
    const char* Name;
    std::size_t Size;
    std::vector<std::pair<int, Variant>> Steps; // (position, value) written one after the other
    bool InPlaceAtEnd;
};

// Each step grows, shrinks or rewrites one value of four; the place must read as the values written
// so far after every step, and a copy of it too.
TEST(RecValuesPlaceKxTest, EveryWriteReadsBackWhereverTheValuesAre) {
    const std::vector<TStepsCase> Cases = {
        {"numbers grow in place",
         32,
         {{0, Variant(5)}, {1, Variant(1.5)}, {2, Variant(70000)}, {3, Variant(true)}},
         true},
        {"a wide text moves by odd widths",
         48,
         {{3, Variant(u"Юникод")}, {0, Variant(7)}, {0, Variant(700000)}, {1, Variant(0.1)}, {0, Null()}},
         true},
        {"an ansi text outgrows the place",
         24,
         {{0, Variant(1)},
          {1, Variant(AnsiString("short"))},
          {2, Variant(AnsiString("a text too long for it"))},
          {0, Variant(2)}},
         false},
        {"a wide text outgrows the place",
         16,
         {{3, Variant(u"abc")}, {1, Variant(u"четыре")}, {2, Variant(9.75)}},
         false},
        {"ole texts grow and outgrow the place",
         48,
         {{3, PlaceOleText(String())},
          {1, PlaceOleText(u"a\U0001F600")},
          {0, Variant(7)},
          {3, PlaceOleText(u"\U00010348 пара")},
          {1, PlaceOleText(String(300, u'ж'))},
          {3, PlaceOleText(u"c")}},
         false},
        {"a boxed value in place and out",
         24,
         {{0, ArrayValue()},
          {1, Variant(3)},
          {0, Variant(4)},
          {2, VarFMTBcdCreate(12.5, 10, 2)},
          {3, Variant(AnsiString("longer than the room that is left"))}},
         false},
        {"the largest place",
         TRecValuesPlaceKx::MaxSize,
         {{0, Variant(AnsiString(std::string(200, 'x')))}, {1, Variant(u"tail")}, {0, Variant(AnsiString("x"))}},
         true},
    };
    for (const TStepsCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPlaceBuffer Place(Case.Size);
        Place->AssignNulls(4);
        EXPECT_TRUE(Place->InPlace());
        std::vector<Variant> Expected(4, Null());
        for (const auto& [Index, Value] : Case.Steps) {
            Place->Set(Index, Value);
            Expected[static_cast<std::size_t>(Index)] = Value;
            ExpectValues(Expected, *Place);
            TPlaceBuffer Copy(TRecValuesPlaceKx::MinSize);
            *Copy = Place->Copy();
            ExpectValues(Expected, *Copy);
        }
        EXPECT_EQ(Place->InPlace(), Case.InPlaceAtEnd);
        EXPECT_EQ(Place->SizeNeeded() <= Case.Size, Case.InPlaceAtEnd);
    }
}

// Values assigned whole go in when they fit and out when they do not, whichever way they came:
// a block given away, a block copied, or Variants.
TEST(RecValuesPlaceKxTest, ValuesAssignedWholeComeBackInWhenTheyFit) {
    const std::vector<Variant> Small = {Variant(1), Variant(AnsiString("ab")), ArrayValue()};
    const std::vector<Variant> Large = {Variant(2), Variant(AnsiString(std::string(40, 'y'))), Null()};
    TPlaceBuffer Place(32);
    Place->Assign(Large);
    EXPECT_FALSE(Place->InPlace());
    ExpectValues(Large, *Place);
    Place->Assign(Small); // with a box: made in a block first, then taken in
    EXPECT_TRUE(Place->InPlace());
    ExpectValues(Small, *Place);
    Place->Assign(Large);
    *Place = TRecValuesKx(Small);
    EXPECT_TRUE(Place->InPlace());
    ExpectValues(Small, *Place);
    const TRecValuesKx LargeBlock(Large);
    *Place = LargeBlock;
    EXPECT_FALSE(Place->InPlace());
    ExpectValues(Large, *Place);
    const TRecValuesKx SmallBlock(Small);
    *Place = SmallBlock;
    EXPECT_TRUE(Place->InPlace());
    ExpectValues(Small, *Place);
    ExpectSamePlaceValue(Small[2], SmallBlock.Get(2)); // the block keeps a box of its own
    *Place = TRecValuesKx();
    EXPECT_EQ(Place->Count(), 0);
    Place->Assign(std::vector<Variant>(TRecValuesPlaceKx::MaxSize, Null())); // more values than a place counts
    EXPECT_FALSE(Place->InPlace());
    EXPECT_EQ(Place->Count(), static_cast<int>(TRecValuesPlaceKx::MaxSize));
}

// Values handed over one at a time, texts kept as the UTF-16 kind each position names.
class TTestSource final : public TRecValuesSourceKx {
public:
    TTestSource(std::vector<Variant> Values, std::vector<TVarType> WideAs)
        : FValues(std::move(Values)), FWideAs(std::move(WideAs)) {}
    int Count() const override { return static_cast<int>(FValues.size()); }
    const Variant& At(int Index, TVarType& WideAs) const override {
        WideAs = FWideAs[static_cast<std::size_t>(Index)];
        return FValues[static_cast<std::size_t>(Index)];
    }

private:
    std::vector<Variant> FValues;
    std::vector<TVarType> FWideAs;
};

// A UTF-16 text of either kind is kept as the kind its position names, short or long, in the place
// and moved out and back in; any other value, or no kind named, is kept as it is.
TEST(RecValuesPlaceKxTest, TextsAssignedFromASourceTakeTheKindTheyAreKeptAs) {
    const String Long(300, u'ё');
    struct TCase {
        const char* Name;
        String Text;
        bool InPlace;
    };
    const TCase Cases[] = {
        {"empty", String(), true}, {"surrogate pairs", u"\U0001F600\U00010348", true}, {"long", Long, false}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TTestSource Source(
            {Variant(Case.Text), PlaceOleText(Case.Text), PlaceOleText(Case.Text), Variant(5), Null()},
            {varOleStr, varUString, varEmpty, varOleStr, varOleStr});
        const std::vector<Variant> Expected = {PlaceOleText(Case.Text), Variant(Case.Text), PlaceOleText(Case.Text),
                                               Variant(5), Null()};
        TPlaceBuffer Place(64);
        Place->AssignNulls(5);
        Place->Assign(Source);
        EXPECT_EQ(Place->InPlace(), Case.InPlace);
        ExpectValues(Expected, *Place);
        const TRecValuesKx Block(Source);
        for (int I = 0; I < 5; ++I) {
            ExpectSamePlaceValue(Expected[static_cast<std::size_t>(I)], Block.Get(I));
        }
        *Place = Block;
        ExpectValues(Expected, *Place);
        Place->Assign(TTestSource({PlaceOleText(u"в"), Variant(u"ok")}, {varEmpty, varOleStr})); // back in
        EXPECT_TRUE(Place->InPlace());
        ExpectValues({PlaceOleText(u"в"), PlaceOleText(u"ok")}, *Place);
    }
}

// Doubles and dates that a float holds take its 4 bytes; every other one keeps 8; all of them
// come back bit for bit, in a block and in place, next to a value after them.
TEST(RecValuesPlaceKxTest, DoublesAndDatesComeBackBitForBit) {
    const double Cases[] = {0.25,
                            45000.0,
                            -0.0,
                            0.1,
                            1e300,
                            -1e-300,
                            static_cast<double>(std::numeric_limits<float>::max()),
                            static_cast<double>(std::numeric_limits<float>::denorm_min()),
                            1e39,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::signaling_NaN()};
    for (const double Value : Cases) {
        UInt64 Bits;
        std::memcpy(&Bits, &Value, sizeof Bits);
        for (const Variant& Stored : {Variant(Value), Variant::FromRawBits(varDate, Bits)}) {
            SCOPED_TRACE(Value);
            const std::vector<Variant> Values = {Stored, Variant(AnsiString("after"))};
            const TRecValuesKx Block(Values);
            TPlaceBuffer Place(64);
            Place->Assign(Values);
            ASSERT_TRUE(Place->InPlace());
            for (int I = 0; I < 2; ++I) {
                ExpectSamePlaceValue(Values[static_cast<std::size_t>(I)], Block.Get(I));
                ExpectSamePlaceValue(Values[static_cast<std::size_t>(I)], Place->Get(I));
            }
            EXPECT_EQ(Block.Ref(0).Bits, Stored.RawBits());
            EXPECT_EQ(Place->Ref(0).Bits, Stored.RawBits());
        }
    }
    TPlaceBuffer Place(64);
    Place->Assign({Variant(0.25), Variant(0.1)});
    EXPECT_EQ(Place->SizeNeeded(), 2u + 2u + 4u + 8u);
}

String NameOf(const TMemoryRecordKx* Rec, TDataValueVersionKx Version = dvvValueKx) {
    return Rec->GetDataValue(1, Version).AsString();
}

class RecordPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = test::MakeTable(u"Places");
        test::AddInteger(Table, u"Id");
        test::AddString(Table, u"Name", 400, true);
        Store = Table->MemTableData();
        List = Store->RecordsList();
    }
    void TearDown() override { Table->Free(); }

    // Both values written at once, as a posted record buffer writes them.
    TMemoryRecordKx* Append(int Id, const String& Name) {
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->AssignDataValues({{0, Variant(Id)}, {1, Variant(Name)}});
        Rec->Post();
        return Rec;
    }
    TMemTableKx* Table = nullptr;
    TMemTableDataKx* Store = nullptr;
    TRecordsListKx* List = nullptr;
};

// A record made after short rows gets a place for short rows: a long name moves its values out, and
// the edit copy, a cancel, the change log and its cancel all give back the right values.
TEST_F(RecordPlaceTest, ValuesThatOutgrowTheRecordMoveOutAndReadTheSame) {
    for (int I = 0; I < 3; ++I) {
        Append(I, u"ab");
    }
    const String Long(300, u'Ж');
    TMemoryRecordKx* Rec = Append(3, u"cd");
    Rec->Edit();
    Rec->SetDataValue(1, dvvValueKx, Variant(Long));
    EXPECT_EQ(NameOf(Rec), Long);
    EXPECT_EQ(NameOf(Rec, dvvCurValueKx), u"cd");
    Rec->Cancel();
    EXPECT_EQ(NameOf(Rec), u"cd");

    List->SetCachedUpdates(true);
    Rec->Edit();
    Rec->SetDataValue(1, dvvValueKx, Variant(Long));
    Rec->SetDataValue(0, dvvValueKx, Variant(70000));
    Rec->Post();
    EXPECT_EQ(NameOf(Rec), Long);
    EXPECT_EQ(NameOf(Rec, dvvOldValueKx), u"cd");
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 70000);
    List->CancelUpdates();
    EXPECT_EQ(NameOf(Rec), u"cd");
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 3);

    // The next record is made with the room the last record of the list needs.
    TMemoryRecordKx* After = Append(4, Long);
    EXPECT_EQ(NameOf(After), Long);
    EXPECT_EQ(NameOf(List->GetRec(4)), Long);
    List->CheckInvariants();
}

// A posted buffer hands the wide field its text as varUString: it is kept and read back, in place
// and through the record, as the field's varOleStr; a value refused in a posted buffer leaves the
// record as it was.
TEST_F(RecordPlaceTest, PostedWideTextsReadBackAsTheFieldsKind) {
    TMemoryRecordKx* Rec = Append(1, u"a\U0001F600");
    EXPECT_EQ(Rec->GetDataValue(1, dvvValueKx).VarType(), varOleStr);
    EXPECT_EQ(NameOf(Rec), u"a\U0001F600");
    const TRecValueRefKx Ref = Rec->ValueRef(1);
    EXPECT_EQ(Ref.Type, varOleStr);
    EXPECT_EQ(String(Ref.Wide, Ref.Length), u"a\U0001F600");

    Rec->Edit();
    EXPECT_THROW(Rec->AssignDataValues({{0, Variant(u"not a number")}, {1, Variant(u"Bob")}}), EVariantError);
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 1);
    EXPECT_EQ(NameOf(Rec), u"a\U0001F600");
    Rec->AssignDataValues({{0, Variant(u"12")}, {1, Variant(String(300, u'ф'))}});
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).VarType(), varInteger);
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 12);
    EXPECT_EQ(Rec->GetDataValue(1, dvvValueKx).VarType(), varOleStr);
    EXPECT_EQ(NameOf(Rec), String(300, u'ф'));
    EXPECT_EQ(NameOf(Rec, dvvCurValueKx), u"a\U0001F600");
    Rec->Post();
    EXPECT_EQ(Rec->ValueRef(1).Type, varOleStr);
}

// Whether attached, deleted into the log or detached again by a clear, a record names its list and
// its place; a structure change rewrites every record's values whatever their place.
TEST_F(RecordPlaceTest, RecordsKnowTheirListAndPlaceThroughTheirLife) {
    std::vector<TMemoryRecordKx*> Recs;
    for (int I = 0; I < 3000; ++I) {
        Recs.push_back(Append(I, I % 7 == 0 ? String(40, u'x') : u"n"));
    }
    List->Move(0, 2999);
    List->DeleteRecord(1500);
    for (int I = 0; I < List->Count(); I += 97) {
        EXPECT_EQ(List->GetRec(I)->Index(), I);
        EXPECT_EQ(List->GetRec(I)->RecordsList(), List);
    }
    List->SetCachedUpdates(true);
    TMemoryRecordKx* Marked = List->GetRec(10);
    List->DeleteRecord(10);
    EXPECT_EQ(Marked->UpdateStatus(), usDeleted);
    List->MergeChangeLog(); // the marked record waits in the deleted records, detached
    List->CheckInvariants();

    auto* Code = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Code->SetFieldName(u"Code");
    EXPECT_EQ(List->GetRec(5)->GetDataValues(u"Code", dvvValueKx).IsNull(), true);
    EXPECT_EQ(NameOf(List->GetRec(6)), String(40, u'x')); // once the first record, moved to the end
    List->Clear();
    EXPECT_EQ(List->Count(), 0);
    TMemoryRecordKx* Fresh = Append(1, u"again");
    EXPECT_EQ(Fresh->Index(), 0);
    EXPECT_EQ(Fresh->RecordsList(), List);
}

// Rows of one kind whose texts differ in length (as names and numbers do) keep their values in
// their records once the longest has been seen.
TEST_F(RecordPlaceTest, RowsOfVaryingLengthsKeepTheirValuesInTheirRecords) {
    const auto InRecord = [](const TMemoryRecordKx* Rec) {
        const Char* Text = Rec->ValueRef(1).Wide;
        const auto* Start = reinterpret_cast<const std::byte*>(Rec);
        const auto* At = reinterpret_cast<const std::byte*>(Text);
        return At >= Start && At < Start + 256;
    };
    const int Lengths[] = {4, 20, 8, 30, 2, 16, 11};
    int OutsideAfterFirstRound = 0;
    for (int I = 0; I < 700; ++I) {
        TMemoryRecordKx* Rec = Append(I % 100, String(static_cast<std::size_t>(Lengths[I % 7]), u'ж'));
        if (I >= 7 && !InRecord(Rec)) {
            ++OutsideAfterFirstRound;
        }
    }
    EXPECT_EQ(OutsideAfterFirstRound, 0);
}

} // namespace
} // namespace kx
