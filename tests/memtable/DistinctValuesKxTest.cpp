// DistinctValuesKxTest.cpp: the distinct texts of a field over a record store or a view, following
// the store's changes, and the sorted Variant list.
#include "memtable/DistinctValuesKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/RecordsViewKx.h"
#include "platform/classes/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using test::AddInteger;
using test::AddString;
using test::MakeTable;
using test::MessageOf;
using test::Utf8;

using Texts = std::vector<std::string>;

// Runs the distinct-value list over a small table of four records, b/2, B/1, a/2 and b/Null, and
// the sorted Variant list on its own. The fixture binds List to the table's record store; a test
// then picks a field, changes a filter, a record or the data object, and reads the outcome through
// Values(). Reading brings a stale list up to date, so changes come first and comparisons after.
class DistinctValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = MakeTable(u"T");
        AddString(Table, u"Name", 20, true);
        AddInteger(Table, u"Num");
        Table->Open();
        Add(u"b", 2);
        Add(u"B", 1);
        Add(u"a", 2);
        Add(u"b", Null());
        List = TIntfPtr<TMemTableDataFieldValueListKx>(New<TMemTableDataFieldValueListKx>(Table));
        List->SetDataObject(Table->MemTableData());
    }
    void TearDown() override {
        // List draws on the table's data, so its reference is given up before the table is freed.
        List.Reset();
        Table->Free();
    }
    void Add(const String& Name, const Variant& Num) {
        Table->Append();
        Table->FieldByName(u"Name")->SetAsString(Name);
        Table->FieldByName(u"Num")->SetAsVariant(Num);
        Table->Post();
    }
    Texts Values() {
        Texts Result;
        TStrings& Values = List->GetValues();
        for (int I = 0; I < Values.Count(); ++I) {
            Result.push_back(Utf8(Values.Strings(I)));
        }
        return Result;
    }

    TMemTableKx* Table = nullptr;
    TIntfPtr<TMemTableDataFieldValueListKx> List;
};

TEST_F(DistinctValuesTest, TextValuesAreDistinctByTheTablesCaseRule) {
    List->SetFieldName(u"Name");
    EXPECT_EQ(Values().size(), 3u); // a, b, B
    Table->SetOptions({mtoPersistentStructKx, mtoTextFieldsCaseInsensitive});
    // The option change touches no record, so the list is marked stale by hand. Of b, B and b one
    // text is left, in the spelling of the first record.
    List->InvalidateValues();
    EXPECT_EQ(Values(), (Texts{"a", "b"}));
}

TEST_F(DistinctValuesTest, OtherValuesComeInKeyOrderAndTheFilterApplies) {
    List->SetFieldName(u"Num");
    EXPECT_EQ(Values(), (Texts{"", "1", "2"}));
    // Leaving out a/2 changes nothing, because b/2 still supplies the 2.
    List->SetFilter(u"Name <> 'a'");
    EXPECT_EQ(Values(), (Texts{"", "1", "2"}));
    List->SetFilter(u"Num > 1");
    EXPECT_EQ(Values(), (Texts{"2"}));
    // A filter that does not parse raises, and the list goes on giving the result of Num > 1.
    EXPECT_ANY_THROW(List->SetFilter(u"Num < < 2"));
    EXPECT_EQ(Values(), (Texts{"2"}));
}

TEST_F(DistinctValuesTest, TheListFollowsChangesOfTheStore) {
    List->SetFieldName(u"Num");
    ASSERT_FALSE(List->Obsolete());
    Add(u"z", 7);
    EXPECT_TRUE(List->Obsolete());
    EXPECT_EQ(Values(), (Texts{"", "1", "2", "7"}));
    Table->First();
    // With b/2 gone B/1 is current, so the edit turns its 1 into 5. The 2 stays, since a/2 still
    // holds it.
    Table->Delete();
    Table->Edit();
    Table->FieldByName(u"Num")->SetAsInteger(5);
    Table->Post();
    EXPECT_EQ(Values(), (Texts{"", "2", "5", "7"}));
}

TEST_F(DistinctValuesTest, OverAViewOnlyShownRowsCountAndALeadingEmptyTextIsDropped) {
    List->SetDataObject(Table->RecordsView());
    List->SetFieldName(u"Num");
    EXPECT_EQ(Values(), (Texts{"1", "2"}));
    Table->SetFilter(u"Name = 'b'");
    Table->SetFiltered(true);
    // Shown are b/2 and b/Null. B/1 does not match, so 1 goes.
    EXPECT_EQ(Values(), (Texts{"2"}));
}

TEST(SortedVarlistTest, ItemsStayInVariantOrderAndAnEqualValueGoesToTheEqualItemsPlace) {
    TSortedVarlistKx List;
    List.Create();
    EXPECT_EQ(List.Add(New<TSortedVarItemKx>(Variant(5))), 0);
    EXPECT_EQ(List.Add(New<TSortedVarItemKx>(Variant(1))), 0);
    EXPECT_EQ(List.Add(New<TSortedVarItemKx>(Null())), 0);
    EXPECT_EQ(List.Add(New<TSortedVarItemKx>(Variant(9))), 3);
    // The list is Null, 1, 5, 9 here. The second 5 enters at index 2 and both are kept, which is
    // why the place found for 6 is 4, just before 9.
    EXPECT_EQ(List.Add(New<TSortedVarItemKx>(Variant(5))), 2);
    EXPECT_TRUE(List.HasValue(Variant(9)));
    EXPECT_FALSE(List.HasValue(Variant(4)));
    int Index = -1;
    EXPECT_FALSE(List.FindKeyValueIndex(Variant(6), Index));
    EXPECT_EQ(Index, 4);
    EXPECT_EQ(MessageOf([&] { List.HasValue(Variant(String(u"text"))); }),
              u"TSortedVarlistKx.FindKeyValueIndex: values is not comparable.");
}

} // namespace
} // namespace kx
