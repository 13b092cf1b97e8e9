// MemTableKxComputedTest.cpp: values a table computes rather than stores as typed: aggregate fields
// over the shown rows, and internal-calculated fields that the record store computes and keeps in
// the records, whatever brings a record into the store.
#include "memtable/MemTableKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/db/FieldTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using test::AddInteger;
using test::MakeTable;
using test::Utf8;

// Amount rows with two aggregate fields: SUM(Amount) and COUNT(*).
class MemTableKxAggregateFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = MakeTable(u"A");
        AddInteger(Table, u"Amount");
        Sum = AddAggregate(u"Total", u"SUM(Amount)");
        Count = AddAggregate(u"Rows", u"COUNT(*)");
        Table->Open();
        Table->SetAggregatesActive(true);
    }
    void TearDown() override { Table->Free(); }

    TAggregateField* AddAggregate(const String& Name, const String& Expression) {
        return test::AddAggregateField(Table, Name, Expression);
    }
    void Append(int Amount) {
        Table->Append();
        Table->FieldByName(u"Amount")->SetAsInteger(Amount);
        Table->Post();
    }
    // "SUM/COUNT" as the fields read them; "null" for Null.
    static std::string Text(const TAggregateField* Field) {
        const Variant Value = Field->AsVariant();
        return Value.IsNull() ? "null" : Utf8(IntToStr(static_cast<int>(Value.AsDouble())));
    }
    std::string Totals() const { return Text(Sum) + "/" + Text(Count); }

    TMemTableKx* Table = nullptr;
    TAggregateField* Sum = nullptr;
    TAggregateField* Count = nullptr;
};

TEST_F(MemTableKxAggregateFieldTest, SumAndCountFollowInsertsEditsDeletesAndTheFilter) {
    Append(10);
    Append(20);
    Append(5);
    EXPECT_EQ(Totals(), "35/3");

    ASSERT_TRUE(Table->Locate(u"Amount", Variant(20), {}));
    Table->Edit();
    Table->FieldByName(u"Amount")->SetAsInteger(25);
    EXPECT_EQ(Totals(), "35/3") << "an edit counts once it is posted";
    Table->Post();
    EXPECT_EQ(Totals(), "40/3");

    ASSERT_TRUE(Table->Locate(u"Amount", Variant(10), {}));
    Table->Delete();
    EXPECT_EQ(Totals(), "30/2");

    Table->SetFilter(u"Amount > 6");
    Table->SetFiltered(true);
    EXPECT_EQ(Totals(), "25/1") << "only the shown rows count";
    Table->SetFiltered(false);
    EXPECT_EQ(Totals(), "30/2");
}

TEST_F(MemTableKxAggregateFieldTest, AggregatesAreNullWhileOffOrClosedAndBoundAgainOnOpenAndReset) {
    Append(10);
    Append(20);
    Table->SetAggregatesActive(false);
    EXPECT_EQ(Totals(), "null/null");
    Table->SetAggregatesActive(true);
    EXPECT_EQ(Totals(), "30/2");

    Table->Close();
    EXPECT_EQ(Totals(), "null/null");
    Table->Open();
    EXPECT_EQ(Totals(), "30/2") << "bound again when the table opens";

    Sum->SetExpression(u"MAX(Amount)");
    EXPECT_EQ(Totals(), "20/2") << "a changed expression is taken at once";
    Sum->SetActive(false);
    EXPECT_EQ(Text(Sum), "null");

    Table->EmptyTable();
    EXPECT_EQ(Text(Count), "null") << "no row is current";
}

// Fault: MIN and MAX ordered UTF-16 texts by the locale, while a sort by the column orders them as
// Variants do (by code unit): with Cyrillic and Latin names MIN(S) was not the first row of the
// column sorted by S. A footer's minimum and maximum are now the ends of its own sorted column.
TEST_F(MemTableKxAggregateFieldTest, MinAndMaxOfAWideTextAreTheEndsOfItsSortedColumn) {
    Table->Close();
    test::AddString(Table, u"S", 20, true);
    TAggregateField* Min = AddAggregate(u"MinS", u"MIN(S)");
    TAggregateField* Max = AddAggregate(u"MaxS", u"MAX(S)");
    Table->Open();
    for (const char16_t* Text : {u"\u0451\u0436", u"Z", u"abc", u"\u042F\u043C\u0430", u"a"}) {
        Table->Append();
        Table->FieldByName(u"S")->SetAsString(Text);
        Table->Post();
    }
    Table->SetSortOrder(u"S");
    Table->First();
    const String First = Table->FieldByName(u"S")->AsString();
    Table->Last();
    const String Last = Table->FieldByName(u"S")->AsString();
    EXPECT_EQ(Utf8(First), "Z");
    EXPECT_EQ(Utf8(VarToStr(Min->AsVariant())), Utf8(First));
    EXPECT_EQ(Utf8(VarToStr(Max->AsVariant())), Utf8(Last));
}

// ID is stored; Key (internal-calculated, ID * 10) is computed by OnCalcFields and stored by the
// record store in the record itself.
class MemTableKxInternalCalcTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = MakeTable(u"C");
        AddInteger(Table, u"ID");
        AddInteger(Table, u"Key")->SetCalculated(true);
        AddField(u"ID", fkData);
        AddField(u"Key", fkInternalCalc);
        Table->OnCalcFields = [](TDataSet* DataSet) {
            TField* Id = DataSet->FieldByName(u"ID");
            if (!Id->IsNull()) {
                DataSet->FieldByName(u"Key")->SetAsInteger(Id->AsInteger() * 10);
            }
        };
        Table->Open();
    }
    void TearDown() override { Table->Free(); }

    void AddField(const String& Name, TFieldKind Kind) {
        auto* Field = New<TIntegerField>(Table);
        Field->SetFieldName(Name);
        Field->SetFieldKind(Kind);
        Field->SetDataSet(Table);
    }
    // Straight into the records list, past the dataset.
    void AddToList(int Id) {
        TMemoryRecordKx* Rec = Table->MemTableData()->RecordsList()->NewRecord();
        Rec->SetDataValue(0, dvvValueKx, Variant(Id));
        Rec->Post();
    }
    // "ID:Key" of every stored record, in list order.
    std::vector<std::string> Stored() const {
        std::vector<std::string> Result;
        TRecordsListKx* List = Table->MemTableData()->RecordsList();
        for (int I = 0; I < List->Count(); ++I) {
            const Variant Key = List->GetRec(I)->GetDataValue(1, dvvValueKx);
            Result.push_back(Utf8(List->GetRec(I)->GetDataValue(0, dvvValueKx).AsString() + u":" +
                                  (Key.IsNull() ? String(u"null") : Key.AsString())));
        }
        return Result;
    }
    std::vector<std::string> ShownIds() {
        std::vector<std::string> Result;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result.push_back(Utf8(Table->FieldByName(u"ID")->AsString()));
        }
        return Result;
    }

    TMemTableKx* Table = nullptr;
};

TEST_F(MemTableKxInternalCalcTest, TheStoreKeepsTheComputedValueWhateverBringsTheRecord) {
    Table->Append();
    Table->FieldByName(u"ID")->SetAsInteger(3);
    Table->Post();
    AddToList(1);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"3:30", "1:10"}));

    ASSERT_TRUE(Table->Locate(u"ID", Variant(3), {}));
    Table->Edit();
    Table->FieldByName(u"ID")->SetAsInteger(2);
    Table->Post();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"2:20", "1:10"}));

    // A record that arrives while the table is closed is computed when it opens.
    Table->Close();
    AddToList(5);
    Table->Open();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"2:20", "1:10", "5:50"}));
}

TEST_F(MemTableKxInternalCalcTest, LocateSortOrderAndFilterFindTheComputedValues) {
    for (const int Id : {2, 5, 1}) {
        AddToList(Id);
    }
    ASSERT_TRUE(Table->Locate(u"Key", Variant(50), {}));
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 5);
    EXPECT_EQ(Table->Lookup(u"Key", Variant(10), u"ID").AsInteger(), 1);

    Table->SetSortOrder(u"Key DESC");
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"5", "2", "1"}));
    Table->SetFilter(u"Key < 30");
    Table->SetFiltered(true);
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"2", "1"}));
}

} // namespace
} // namespace kx
