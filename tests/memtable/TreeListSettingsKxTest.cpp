// TreeListSettingsKxTest.cpp: a table shown as a tree through its TreeList settings: switching tree
// mode, walking the tree rows, collapsing and expanding all, and locating inside collapsed branches.
#include "memtable/TreeListSettingsKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/MemTableKx.h"
#include "memtable/RecordsViewKx.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using test::Utf8;

// 1 a          (top)
//   2 b        (child of 1)
//     3 c      (child of 2)
// 4 d          (top)
class TreeListSettingsKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows go in and the field names are set while tree mode is still off; each test turns
        // it on itself, after any settings it needs beforehand.
        Table = test::MakeTreeTable();
        Table->Open();
        Add(1, 0, u"a");
        Add(2, 1, u"b");
        Add(3, 2, u"c");
        Add(4, 0, u"d");
        Table->TreeList()->SetKeyFieldName(u"Id");
        Table->TreeList()->SetRefParentFieldName(u"ParentId");
    }
    void TearDown() override { Table->Free(); }

    void Add(int Id, int Parent, const String& Name) { test::AppendTreeRow(Table, Id, Parent, Name); }
    // The walk moves the table's cursor and leaves it at the end, so a test that acts on the
    // current row must position the table again after calling this.
    std::string Names() {
        std::string Result;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result += Utf8(Table->FieldByName(u"Name")->AsString());
        }
        return Result;
    }

    TMemTableKx* Table = nullptr;
};

TEST_F(TreeListSettingsKxTest, ActiveShowsTheTopLevelRowsAndBackAgain) {
    Table->TreeList()->SetActive(true);
    EXPECT_TRUE(Table->TreeList()->Active());
    EXPECT_TRUE(Table->RecordsView()->ViewAsTreeList());
    // Nodes start collapsed, so only the two top rows show, not b and c.
    EXPECT_EQ(Names(), "ad");
    Table->TreeList()->SetActive(false);
    EXPECT_EQ(Names(), "abcd");
}

TEST_F(TreeListSettingsKxTest, NextWalksEveryShownTreeRowAndFollowsExpansion) {
    Table->TreeList()->SetActive(true);
    Table->TreeList()->FullExpand();
    EXPECT_EQ(Names(), "abcd");
    // RecordCount counts the rows shown, not those stored: 4 with everything expanded, 2 once a is
    // collapsed or the tree is fully collapsed.
    EXPECT_EQ(Table->RecordCount(), 4);
    Table->Last();
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"d");
    // Collapsing a hides its whole branch; expanding it shows b's branch as b left it.
    Table->First();
    // This acts on the current row, which First has just made a.
    Table->SetTreeNodeExpanded(false);
    EXPECT_EQ(Names(), "ad");
    // Row numbers also follow what is shown: with b and c hidden, d is row 2, though it was added
    // fourth.
    Table->SetRecNo(2);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"d");
    Table->First();
    Table->SetTreeNodeExpanded(true);
    EXPECT_EQ(Names(), "abcd");
}

TEST_F(TreeListSettingsKxTest, FullExpandAndFullCollapseReachEveryLevel) {
    Table->TreeList()->SetActive(true);
    int AfterScrolls = 0;
    Table->AfterScroll = [&AfterScrolls](TDataSet*) { ++AfterScrolls; };
    Table->TreeList()->FullExpand();
    EXPECT_EQ(Names(), "abcd");
    // FullExpand and the walk in Names may scroll too, so counting starts afresh here.
    AfterScrolls = 0;
    // Standing on d, row 4 of 4, makes the collapse renumber the current row, as only 2 rows
    // remain.
    Table->Last();
    Table->TreeList()->FullCollapse();
    EXPECT_EQ(AfterScrolls, 2); // Last, then the collapse
    EXPECT_EQ(Table->RecordCount(), 2);
    EXPECT_EQ(Names(), "ad");
}

TEST_F(TreeListSettingsKxTest, LocateOpensTheCollapsedBranchOfTheFoundRecord) {
    Table->TreeList()->SetActive(true);
    ASSERT_EQ(Table->RecordCount(), 2);
    // c lies two levels down, so both a and b have to open before it can be the current row.
    EXPECT_TRUE(Table->TreeList()->Locate(u"Name", Variant(u"c"), {}));
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 3);
    EXPECT_EQ(Table->RecNo(), 3);
    // Levels count from 1 at the top: a is 1, b is 2, c is 3.
    EXPECT_EQ(Table->TreeNodeLevel(), 3);
    // The found node is expanded too, with its ancestors.
    EXPECT_TRUE(Table->TreeNodeExpanded());
    EXPECT_EQ(Names(), "abcd");
}

TEST_F(TreeListSettingsKxTest, LocateComparesTextsWithOptionsAndValuesWithout) {
    Table->TreeList()->SetActive(true);
    struct Case {
        const char16_t* Fields;
        Variant Values;
        TLocateOptions Options;
        int Id; // 0: not found
    };
    // "C" finds c only when case is ignored. The text "4" matches the integer Id 4 even with
    // loPartialKey. With two fields, the array's values pair with the names in order: Id 2 and
    // ParentId 1 give b.
    const Case Cases[] = {
        {u"Name", Variant(u"C"), {loCaseInsensitive}, 3},
        {u"Name", Variant(u"C"), {}, 0},
        {u"Id", Variant(u"4"), {loPartialKey}, 4},
        {u"Id;ParentId", VarArrayOf({Variant(2), Variant(1)}), {loCaseInsensitive}, 2},
        {u"Id", Variant(9), {}, 0},
    };
    for (const Case& C : Cases) {
        // For an array of values the trace shows just the first one.
        SCOPED_TRACE(Utf8(C.Fields) + " " + Utf8(VarToStr(C.Values.IsArray() ? C.Values.GetElement(0) : C.Values)));
        // Each case starts from the first row, so its result does not depend on where the case
        // before left the cursor.
        Table->First();
        const bool Found = Table->TreeList()->Locate(C.Fields, C.Values, C.Options);
        EXPECT_EQ(Found, C.Id != 0);
        if (Found) {
            EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), C.Id);
        }
    }
}

TEST_F(TreeListSettingsKxTest, SettingsReachTheViewAndItsTree) {
    TMemTableTreeListKx* Settings = Table->TreeList();
    // Checked before anything here changes it, so this is the default.
    EXPECT_TRUE(Settings->FullBuildCheck());
    // Set before the tree is switched on, so that its nodes are already made expanded.
    Settings->SetDefaultNodeExpanded(true);
    Settings->SetActive(true);
    // SetUp gave these names while tree mode was off; the view must have them once it is on.
    EXPECT_EQ(Table->RecordsView()->TreeViewKeyFieldName(), u"Id");
    EXPECT_EQ(Table->RecordsView()->TreeViewRefParentFieldName(), u"ParentId");
    // Nodes made expanded show the whole tree at once.
    EXPECT_EQ(Names(), "abcd");
}

} // namespace
} // namespace kx
