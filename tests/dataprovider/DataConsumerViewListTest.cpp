// Tests of the consumer's view list: the rows of a tree, toggling, group information, and how
// rows follow additions and deletions.
#include "dataprovider/DataConsumerViewList.h"

#include "TestProvider.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

// A consumer that hides the items whose ID is listed.
class THidingConsumer : public TPxDataConsumer, public IItemVisibilityQuery {
public:
    // Hidden is searched on every call, so an ID pushed later counts from the next query on. A
    // result of 0 keeps the item out of the rows.
    int ItemVisibility(IPxDataItem* Item) override {
        return std::find(Hidden.begin(), Hidden.end(), Item->ItemID()) != Hidden.end() ? 0 : 3;
    }
    std::vector<String> Hidden;
};

// Two roots, the first with three children: r1(c1, c2, c3), r2.
class ViewListTest : public ::testing::Test {
protected:
    // No view is made here: a test can still add items or fill Hidden before it calls Attach,
    // which builds the first rows.
    void SetUp() override {
        StartDataProvider();
        Provider.reset(New<TTestProvider>(nullptr));
        R1 = Provider->Add(u"r1", u"Root 1");
        for (const char16_t* ID : {u"c1", u"c2", u"c3"}) {
            Provider->Add(Provider->Sub(R1), ID, ID);
        }
        R2 = Provider->Add(u"r2", u"Root 2");
        Consumer.reset(New<THidingConsumer>(nullptr, std::vector<int>{3}));
    }
    // Connects the consumer, then finds its view list extension and builds the rows. Level 0 shows
    // only the roots, 1 opens the roots, and -1 opens every level. It returns void because
    // ASSERT_GE can only be used in such a function.
    void Attach(int AutoExpandLevel) {
        Consumer->SetProviderIntf(Provider.get());
        const int Index = Consumer->IndexOfExtensionClass(TPxDataConsumerViewList::StaticClass());
        ASSERT_GE(Index, 0);
        // The cast is valid because the index was looked up by this very class.
        View = static_cast<TPxDataConsumerViewList*>(Consumer->Extensions(Index));
        View->SetAutoExpandLevel(AutoExpandLevel);
        View->RebuildRows();
    }
    std::vector<String> RowIDs() const {
        std::vector<String> IDs;
        for (const TViewListItem& Row : View->ViewItems()) {
            IDs.push_back(Row.ItemID);
        }
        return IDs;
    }
    std::vector<int> Levels() const {
        std::vector<int> Result;
        for (int I = 0; I < View->Count(); ++I) {
            Result.push_back(View->ItemLevel(I));
        }
        return Result;
    }

    TOwnedPtr<TTestProvider> Provider;
    TPxBaseDataItem* R1 = nullptr;
    TPxBaseDataItem* R2 = nullptr;
    // Declared after Provider, so it is destroyed first, before the provider it is attached to.
    TOwnedPtr<THidingConsumer> Consumer;
    // Null until Attach has run; the object belongs to the consumer.
    TPxDataConsumerViewList* View = nullptr;
};

TEST_F(ViewListTest, TreeExpandedOneLevelGivesFiveRows) {
    Attach(1);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 1, 1, 0}));
    EXPECT_EQ(View->ItemFlags(0), vfExpanded | vfHasSubList | vfHasChildren);
    EXPECT_EQ(View->ItemFlags(1), 1u);
    EXPECT_EQ(View->ItemFlags(4), 0u);

    EXPECT_EQ(View->Item(2)->ItemID(), u"c2");
    EXPECT_EQ(View->ItemParent(2), static_cast<IPxDataItem*>(R1));
    EXPECT_EQ(View->ItemParentIndex(4), -1);
    // The next sibling of r1 is r2 in row 4, past the three child rows. Row 3 (c3) is the last
    // child, so it gives -1.
    EXPECT_EQ(View->ItemSiblingIndex(0), 4);
    EXPECT_EQ(View->ItemSiblingIndex(3), -1);
    // The result is the position among the siblings, not the row: c3 is in row 3 but is child 2.
    // The case of the ID is ignored.
    EXPECT_EQ(View->ChildIndexOfID(u"C3"), 2);
    EXPECT_EQ(View->ChildIndexOfItem(R2), 1);
    EXPECT_EQ(View->SubItem(R1, 2)->ItemID(), u"c3");
    // r1 has children 0 to 2, so child 3 gives -1. A null parent stands for the root level, where
    // item 1 is r2 in row 4.
    EXPECT_EQ(View->SubItemIndex(0, 3), -1);
    EXPECT_EQ(View->SubItemIndex(static_cast<IPxDataItem*>(nullptr), 1), 4);
}

TEST_F(ViewListTest, TogglingRemovesAndRestoresTheChildren) {
    Attach(1);
    View->ToggleItem(0);
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"r1", u"r2"}));
    EXPECT_FALSE(View->ItemIsExpanded(0));
    // A collapsed row still reports its children; otherwise nothing would show that it can be
    // opened again.
    EXPECT_TRUE(View->ItemHasChildren(0));
    View->ToggleItem(0);
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"r1", u"c1", u"c2", u"c3", u"r2"}));
    EXPECT_TRUE(View->ItemIsExpanded(0));
    View->ToggleItem(4); // no children: nothing
    EXPECT_EQ(View->Count(), 5);
}

TEST_F(ViewListTest, GroupInfoHasOneBitPerAncestorLevel) {
    // A chain 34 levels deep below r2.
    TPxBaseDataItem* Parent = R2;
    for (int Level = 1; Level <= 33; ++Level) {
        Parent = Provider->Add(Provider->Sub(Parent), u"n" + Utf8ToUtf16(std::to_string(Level)), u"");
    }
    Attach(-1);
    // Five rows come from the fixture and 33 from the chain, since -1 opens all levels.
    ASSERT_EQ(View->Count(), 5 + 33);
    EXPECT_TRUE(View->ItemGroupInfo(0).empty());
    // c1's parent r1 has a sibling (r2) further down.
    EXPECT_EQ(View->ItemGroupInfo(1), std::vector<LongWord>{1u});
    const int Deepest = View->IndexOfID(u"n33");
    ASSERT_EQ(View->ItemLevel(Deepest), 33);
    // n33 has 33 ancestors, levels 0 to 32, which is one bit more than a LongWord holds, so there
    // are two words. Both are 0 because r2 is the last root and each n item is an only child.
    EXPECT_EQ(View->ItemGroupInfo(Deepest), (std::vector<LongWord>{0u, 0u}));
}

TEST_F(ViewListTest, RemovingTheOnlyChildClearsTheParentsExpandedAndChildrenBits) {
    IPxDataItems* Sub = Provider->Sub(R2);
    Provider->Add(Sub, u"only", u"");
    Attach(1);
    // The row stays valid after the deletion, because the deleted child stood below r2.
    const int Row = View->IndexOfID(u"r2");
    ASSERT_EQ(View->ItemFlags(Row), vfExpanded | vfHasSubList | vfHasChildren);
    TTestProvider::Management(Sub)->DeleteAt(0);
    EXPECT_EQ(View->IndexOfID(u"only"), -1);
    // The sub-list outlives its last item, so its bit stays while the other two go.
    EXPECT_EQ(View->ItemFlags(Row), vfHasSubList);
}

TEST_F(ViewListTest, InvisibleItemGetsNoRow) {
    Consumer->Hidden = {u"c2"};
    Attach(1);
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"r1", u"c1", u"c3", u"r2"}));
    Provider->Add(Provider->Sub(R1), u"c4", u"");
    // The ID must be listed before the item is added, because the rows follow the addition at
    // once.
    Consumer->Hidden.push_back(u"late");
    Provider->Add(u"late", u"");
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"r1", u"c1", u"c3", u"c4", u"r2"}));
}

TEST_F(ViewListTest, AdditionsFollowExpandOnNewItem) {
    Attach(1);
    View->ToggleItem(0); // r1 collapsed

    View->SetExpandOnNewItem(false);
    Provider->Add(Provider->Sub(R1), u"c4", u"");
    Provider->Add(Provider->Sub(R2), u"x1", u""); // r2 had no sub-list
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"r1", u"r2"}));
    EXPECT_EQ(View->ItemFlags(1), vfHasSubList | vfHasChildren); // so it can be opened
    Provider->Add(u"r3", u"");
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"r1", u"r2", u"r3"}));

    View->SetExpandOnNewItem(true);
    // Opening r2 for x2 also brings up x1, which was added earlier while r2 was closed.
    Provider->Add(Provider->Sub(R2), u"x2", u"");
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"r1", u"r2", u"x1", u"x2", u"r3"}));
    Provider->Add(Provider->Sub(R2), u"x3", u""); // r2 expanded now: a child row is added
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"r1", u"r2", u"x1", u"x2", u"x3", u"r3"}));
    EXPECT_EQ(View->ItemLevel(4), 1);
}

TEST_F(ViewListTest, SelectedItemBecomesTheRootOfTheRows) {
    Attach(0);
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"r1", u"r2"}));
    const int Index = Consumer->IndexOfExtensionClass(TPxDataConsumerItemSelect::StaticClass());
    // The rows change without a call to RebuildRows: the children of r1 move up to the root level
    // and r1 itself has no row.
    static_cast<TPxDataConsumerItemSelect*>(Consumer->Extensions(Index))->SetItem(u"r1");
    EXPECT_EQ(RowIDs(), (std::vector<String>{u"c1", u"c2", u"c3"}));
    EXPECT_EQ(View->Item(1)->ItemID(), u"c2");
}

} // namespace
} // namespace kx::test
