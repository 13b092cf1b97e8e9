// RecordTreeKxTest.cpp: a records view in tree mode: the tree built from key and parent-reference
// fields in any arrival order, the reference-loop refusal, expand and collapse, visibility under a
// filter, deleting and re-parenting records, and sorting siblings.
#include "memtable/RecordTreeKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

// Drives a tree view from both ends: rows posted to a store's list on one side, a one-line text of
// the resulting tree on the other. The fixtures connect store and view before any row is posted,
// so a record reaches the tree during its own Post, and the order of posting is part of what is
// tested. The text shows structure even where nodes are collapsed or filtered out, while ViewIds
// shows what is visible, and a test that needs both compares them separately. The values here are
// field positions and must follow the order in which SetUp creates the fields.
enum { fiTreeID, fiTreeParent };

// NewRow and SetParent turn a Parent of 0 into Null, so no row here can name record 0 as its
// parent. Record 0 itself may exist: {0, 0} is a top-level record.
struct TTreeRow {
    int Id;
    int Parent; // 0: Null
};

int CompareById(TMemoryRecordKx* Rec1, TMemoryRecordKx* Rec2, TObject* ParamSort) {
    auto* Terms = static_cast<TOrderByList*>(ParamSort);
    // The difference gives the sign directly, which holds for the small IDs used here. Only the
    // first sort term is looked at, for its direction, and no terms at all counts as ascending.
    const int Result =
        Rec1->GetDataValue(fiTreeID, dvvValueKx).AsInteger() - Rec2->GetDataValue(fiTreeID, dvvValueKx).AsInteger();
    return Terms->Count() > 0 && Terms->GetItem(0)->Desc ? -Result : Result;
}

// Every node with its children, whatever their visibility, each named by Label: "1(2(4),3),5".
template <class F> std::string TreeShape(TMemRecViewKx* Node, const F& Label) {
    // The node passed in is not named itself, so callers hand in the root. A child without
    // children gets no brackets: 1 holding 2 and 3 gives "1", then "(2,3)".
    std::string Text;
    for (int I = 0; I < Node->NodesCount(); ++I) {
        TMemRecViewKx* Child = Node->GetItem(I);
        Text += (I ? "," : "") + Label(Child->Rec());
        if (Child->NodesCount() > 0) {
            Text += "(" + TreeShape(Child, Label) + ")";
        }
    }
    return Text;
}

class RecordTreeKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        for (const char16_t* Name : {u"ID", u"Parent"}) {
            auto* Field = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetNumericDataType(fdtIntegerKx);
        }
        List = Store->RecordsList();
        // The view gets no dataset; its records come from the store set two lines below.
        View = New<TRecordsViewKx>(static_cast<TDataSet*>(nullptr));
        View->OnCompareRecords = &CompareById;
        View->SetMemTableData(Store);
        View->SetTreeViewKeyFieldName(u"ID");
        View->SetTreeViewRefParentFieldName(u"Parent");
        View->SetViewAsTreeList(true);
        // Borrowed from the view and not freed by the fixture.
        Tree = View->MemoryTreeList();
    }
    // The view is attached to the store, so it goes first.
    void TearDown() override {
        View->Free();
        Store->Free();
    }

    // The record is returned unposted with both fields set, so that Post shows the tree its key
    // and its reference together. A test that expects Post to fail can also keep hold of the
    // record.
    TMemoryRecordKx* NewRow(const TTreeRow& Row) {
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->SetDataValue(fiTreeID, dvvValueKx, Variant(Row.Id));
        Rec->SetDataValue(fiTreeParent, dvvValueKx, Row.Parent ? Variant(Row.Parent) : Null());
        return Rec;
    }
    void Load(std::initializer_list<TTreeRow> Rows) {
        for (const TTreeRow& Row : Rows) {
            NewRow(Row)->Post();
        }
    }
    // Looks records up by ID because moves and deletes change their indexes. Gives null for an
    // unknown ID, which the callers do not check, so they must name existing records.
    TMemoryRecordKx* Find(int Id) const {
        for (int I = 0; I < List->Count(); ++I) {
            if (List->GetRec(I)->GetDataValue(fiTreeID, dvvValueKx).AsInteger() == Id) {
                return List->GetRec(I);
            }
        }
        return nullptr;
    }
    // The node moves when Post runs, not when the value is set. A refused Post would leave the
    // record in edit, so the loop test makes these steps itself and cancels after them.
    void SetParent(int Id, int Parent) {
        TMemoryRecordKx* Rec = Find(Id);
        Rec->Edit();
        Rec->SetDataValue(fiTreeParent, dvvValueKx, Parent ? Variant(Parent) : Null());
        Rec->Post();
    }
    // "1(2(4),3),5".
    static std::string Shape(TMemRecViewKx* Node) {
        return TreeShape(Node, [](TMemoryRecordKx* Rec) {
            return std::to_string(Rec->GetDataValue(fiTreeID, dvvValueKx).AsInteger());
        });
    }
    std::string Shape() const { return Shape(Tree->Root()); }
    std::vector<int> Ids(const TMemoryTreeListKx::TNodeList& Nodes) const {
        std::vector<int> Result;
        for (TMemRecViewKx* Node : Nodes) {
            Result.push_back(Node->Rec()->GetDataValue(fiTreeID, dvvValueKx).AsInteger());
        }
        return Result;
    }
    // Reads rows through the view, so descendants of a collapsed node and rows dropped by the
    // filter are absent, unlike in Shape.
    std::vector<int> ViewIds() const {
        std::vector<int> Result;
        for (int I = 0; I < View->Count(); ++I) {
            Result.push_back(View->GetRec(I)->GetDataValue(fiTreeID, dvvValueKx).AsInteger());
        }
        return Result;
    }

    TMemTableDataKx* Store = nullptr;
    TRecordsListKx* List = nullptr;
    TRecordsViewKx* View = nullptr;
    TMemoryTreeListKx* Tree = nullptr;
};

TEST_F(RecordTreeKxTest, BuildsTheTreeFromKeyAndParentFieldsInAnyArrivalOrder) {
    struct TCase {
        const char* What;
        std::vector<TTreeRow> Rows;
        bool FullBuildCheck;
        std::string Shape;
    };
    // Without the full check a record is placed once, by the parents present when it arrives: 2
    // comes before 1, finds no parent and stays on top, giving "2,1". With the check the arrival
    // of 1 collects 2 and 3, and 2 brings along the 4 it already holds.
    const TCase Cases[] = {
        {"parents first, depth first", {{1, 0}, {2, 1}, {4, 2}, {3, 1}, {5, 0}}, false, "1(2(4),3),5"},
        {"parents first, breadth first", {{1, 0}, {5, 0}, {2, 1}, {3, 1}, {4, 2}}, false, "1(2(4),3),5"},
        {"an orphan and a Null reference are top level", {{1, 99}, {2, 0}, {3, 2}}, false, "1,2(3)"},
        {"a child before its parent stays top level", {{2, 1}, {1, 0}}, false, "2,1"},
        {"full build check adopts waiting children", {{2, 1}, {3, 1}, {4, 2}, {1, 0}}, true, "1(2(4),3)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        List->Clear();
        Tree->SetFullBuildCheck(Case.FullBuildCheck);
        for (const TTreeRow& Row : Case.Rows) {
            NewRow(Row)->Post();
        }
        EXPECT_EQ(Shape(), Case.Shape);
        // No node has been expanded here, so this count must include the nodes that are hidden
        // under collapsed parents.
        EXPECT_EQ(View->SortedListItemCount(), List->Count());
        // A rebuild from the list as a whole gives the same tree.
        View->RebuildMemoryTreeList();
        // The late parent case must read "2,1" here too: a rebuild without the full check does not
        // hang 2 under 1 either.
        if (!Case.FullBuildCheck) {
            EXPECT_EQ(Shape(), Case.Shape);
        }
    }
}

TEST_F(RecordTreeKxTest, RefusesRecordsThatWouldBecomeTheirOwnAncestor) {
    Load({{1, 0}, {2, 1}, {3, 2}, {5, 0}});
    const std::string Before = Shape();

    TMemoryRecordKx* Self = NewRow({4, 4});
    try {
        Self->Post();
        FAIL() << "a record referring to itself was added";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"Reference-loop found");
    }
    EXPECT_FALSE(Self->Attached());
    // The refused record was never attached to the list, so the test still has to free it.
    Self->Free();

    struct TCase {
        int Id;
        int NewParent;
    };
    // Record 3 reaches 1 through 2, so putting 1 under 3 or under 2 closes a ring. 2 under 3
    // closes one below the top level, and 1 under 1 is the shortest ring.
    const TCase Cases[] = {{1, 3}, {1, 2}, {2, 3}, {1, 1}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Id << " under " << Case.NewParent);
        TMemoryRecordKx* Rec = Find(Case.Id);
        Rec->Edit();
        Rec->SetDataValue(fiTreeParent, dvvValueKx, Variant(Case.NewParent));
        EXPECT_THROW(Rec->Post(), Exception);
        // Post failed with the refused parent still in the edited values. Cancel drops them and
        // ends the edit, so the next case starts from the same tree.
        Rec->Cancel();
        EXPECT_EQ(Shape(), Before);
        EXPECT_EQ(List->Count(), 4);
    }
    // After the refusals an allowed move must still work: 3 leaves 2 for 5. Record 1 is posted
    // with the Null reference it already had and stays where it is.
    SetParent(3, 5);
    SetParent(1, 0);
    EXPECT_EQ(Shape(), "1(2),5(3)");
}

TEST_F(RecordTreeKxTest, CollapsingHidesDescendantsFromTheViewButNotFromTheAccountableRows) {
    Load({{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 0}});
    // Nodes start collapsed, so just the two top-level records show, while the accountable count
    // below takes in all five.
    EXPECT_EQ(ViewIds(), (std::vector<int>{1, 5}));
    EXPECT_EQ(View->AccountableItemsCount(), 5);

    // With false only this node opens: 2 and 4 appear, but 3 stays hidden because 2 is still
    // collapsed. Row 1 is then record 2, and opening it brings 3 in.
    Tree->Expand(View->GetRecordView(0), false);
    EXPECT_EQ(ViewIds(), (std::vector<int>{1, 2, 4, 5}));
    View->GetRecordView(1)->SetNodeExpanded(true);
    EXPECT_EQ(ViewIds(), (std::vector<int>{1, 2, 3, 4, 5}));

    Tree->Collapse(View->GetRecordView(0), false);
    EXPECT_EQ(ViewIds(), (std::vector<int>{1, 5}));
    EXPECT_EQ(Ids(Tree->AccountableItems()), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Ids(Tree->FlatListItems()), (std::vector<int>{1, 2, 3, 4, 5}));

    // A null node with true opens the whole tree. Rows then run depth first, 1,2,3,4,5, which puts
    // record 4 at position 3.
    Tree->Expand(nullptr, true);
    EXPECT_EQ(View->Count(), 5);
    EXPECT_EQ(View->IndexOfRec(Find(4)), 3);
    EXPECT_EQ(View->GetSortedListItem(2)->InSortedListIndex(), 2);
}

TEST_F(RecordTreeKxTest, AParentOfAVisibleChildStaysVisibleWhenTheFilterRejectsIt) {
    // Set before loading so that new nodes start open; otherwise rows missing below could be
    // hidden by a collapsed parent and not by the filter.
    Tree->SetDefaultNodeExpanded(true);
    Load({{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 0}});
    // Only 3 passes. Its ancestors 2 and 1 are kept so that it can be reached, while 4 and 5 have
    // no passing descendant and drop out.
    View->OnFilterRecord = [](TMemoryRecordKx* Rec, TMemRecViewKx*) {
        return Rec->GetDataValue(fiTreeID, dvvValueKx).AsInteger() == 3;
    };
    View->RefreshFilteredRecsList();
    EXPECT_EQ(ViewIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(View->AccountableItemsCount(), 3);

    // A record that starts passing shows; one that stops passing leaves with its empty branch.
    View->OnFilterRecord = [](TMemoryRecordKx* Rec, TMemRecViewKx*) {
        return Rec->GetDataValue(fiTreeParent, dvvValueKx).IsNull();
    };
    View->RefreshFilteredRecsList();
    EXPECT_EQ(ViewIds(), (std::vector<int>{1, 5}));
    // With this off, a record the filter rejects still shows when its parent is visible: 1 passes,
    // so 2 and 4 show under it, and 3 shows under 2.
    Tree->SetFilterNodeIfParentVisible(false);
    View->RefreshFilteredRecsList();
    EXPECT_EQ(ViewIds(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(RecordTreeKxTest, ChangesAndDeletesMoveNodesAndReattachOrphanedChildren) {
    Load({{1, 0}, {2, 1}, {4, 2}, {3, 1}, {5, 0}, {6, 0}});
    ASSERT_EQ(Shape(), "1(2(4),3),5,6");
    SetParent(3, 5);
    EXPECT_EQ(Shape(), "1(2(4)),5(3),6");
    // Record 4 refers to 2, not to 6, and travels along as part of the branch.
    SetParent(2, 6);
    EXPECT_EQ(Shape(), "1,5(3),6(2(4))");
    // 4 still refers to the deleted 2, so it becomes top level. It stands between 1 and 5 because
    // that is its place in the list.
    List->DeleteRecord(Find(2)->Index());
    EXPECT_EQ(Shape(), "1,4,5(3),6");
    // Moving a record in the list also moves its node among its siblings.
    List->Move(Find(6)->Index(), 0);
    EXPECT_EQ(Shape(), "6,1,4,5(3)");
}

TEST_F(RecordTreeKxTest, SortOrderSortsTheChildrenOfEveryNode) {
    Load({{1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 4}, {6, 4}});
    View->SetSortOrder(u"ID DESC");
    EXPECT_EQ(Shape(), "4(6,5),1(3,2)");
    // Records posted while a sort order is set go straight to their sorted place: 7 before 3 under
    // node 1, and 0 after 1 at the top.
    Load({{7, 1}, {0, 0}});
    EXPECT_EQ(Shape(), "4(6,5),1(7,3,2),0");
    // Without a sort order siblings return to list order, not to ascending ID: 0 arrived last and
    // stays last.
    View->SetSortOrder(u"");
    EXPECT_EQ(Shape(), "1(2,3,7),4(5,6),0");
}

TEST_F(RecordTreeKxTest, SortedListIndexesAreNeverRenumberedFromOutside) {
    try {
        View->UpdateSortedListIndexes();
        FAIL() << "nothing raised";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"SortedListIndexes in TreeList must always be up to date");
    }
}

// Key Grp;No and parent reference PGrp;PNo: several records share the last key field, so a
// comparison of the last field alone hangs a child under the first record with the same No.
class RecordTreeKxTwoFieldKeyTest : public ::testing::Test {
protected:
    // When PGrp is 0, PNo is ignored and both reference fields become Null.
    struct TKeyRow {
        int Grp, No, PGrp, PNo; // PGrp 0: Null reference
    };
    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        for (const char16_t* Name : {u"Grp", u"No", u"PGrp", u"PNo"}) {
            auto* Field = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetNumericDataType(fdtIntegerKx);
        }
        View = New<TRecordsViewKx>(static_cast<TDataSet*>(nullptr));
        View->SetMemTableData(Store);
        View->SetTreeViewKeyFieldName(u"Grp;No");
        View->SetTreeViewRefParentFieldName(u"PGrp;PNo");
        View->SetViewAsTreeList(true);
        View->MemoryTreeList()->SetFullBuildCheck(true); // as a table's tree settings set it
    }
    void TearDown() override {
        View->Free();
        Store->Free();
    }
    void Add(const TKeyRow& Row) {
        TMemoryRecordKx* Rec = Store->RecordsList()->NewRecord();
        Rec->SetDataValues(u"Grp;No", dvvValueKx, VarArrayOf({Variant(Row.Grp), Variant(Row.No)}));
        // A key of several fields is passed as an array with one element for each name, so an
        // absent parent needs two Nulls and not a single one.
        Rec->SetDataValues(u"PGrp;PNo", dvvValueKx,
                           Row.PGrp ? VarArrayOf({Variant(Row.PGrp), Variant(Row.PNo)}) : VarArrayOf({Null(), Null()}));
        Rec->Post();
    }
    // "1.1(1.2),2.1(2.2(2.3))".
    std::string Shape() const {
        return TreeShape(View->MemoryTreeList()->Root(), [](TMemoryRecordKx* Rec) {
            return std::to_string(Rec->GetDataValue(0, dvvValueKx).AsInteger()) + "." +
                   std::to_string(Rec->GetDataValue(1, dvvValueKx).AsInteger());
        });
    }

    TMemTableDataKx* Store = nullptr;
    TRecordsViewKx* View = nullptr;
};

TEST_F(RecordTreeKxTwoFieldKeyTest, ChildrenHangUnderTheRecordWithTheWholeKey) {
    struct TCase {
        const char* What;
        std::vector<TKeyRow> Rows;
        std::string Shape;
    };
    // In the second case 2.3 refers to 1.2 just after 2.2 was inserted, so a match on No alone
    // would pick 2.2. In the third, 2.2 and 1.2 both wait for a parent with No 1, and 1.1 may
    // adopt 1.2 only.
    const TCase Cases[] = {
        {"parents first",
         {{1, 1, 0, 0}, {2, 1, 0, 0}, {2, 2, 2, 1}, {1, 2, 1, 1}, {2, 3, 2, 2}},
         "1.1(1.2),2.1(2.2(2.3))"},
        {"the inserted-node stack holds a record with the same last field",
         {{1, 1, 0, 0}, {1, 2, 1, 1}, {2, 1, 0, 0}, {2, 2, 2, 1}, {2, 3, 1, 2}},
         "1.1(1.2(2.3)),2.1(2.2)"},
        {"children before their parents are adopted",
         {{2, 2, 2, 1}, {1, 2, 1, 1}, {1, 1, 0, 0}, {2, 1, 0, 0}},
         "1.1(1.2),2.1(2.2)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Store->RecordsList()->Clear();
        for (const TKeyRow& Row : Case.Rows) {
            Add(Row);
        }
        EXPECT_EQ(Shape(), Case.Shape) << "after inserts";
        View->RebuildMemoryTreeList();
        EXPECT_EQ(Shape(), Case.Shape) << "after a full rebuild";
    }
}

TEST_F(RecordTreeKxTwoFieldKeyTest, AChangedReferenceMovesTheNodeUnderTheWholeKey) {
    for (const TKeyRow& Row : {TKeyRow{1, 1, 0, 0}, {2, 1, 0, 0}, {2, 2, 1, 1}}) {
        Add(Row);
    }
    ASSERT_EQ(Shape(), "1.1(2.2),2.1");
    TMemoryRecordKx* Rec = Store->RecordsList()->GetRec(2);
    Rec->Edit();
    // The reference goes from 1;1 to 2;1: its last field keeps its value, yet the node has to
    // move.
    Rec->SetDataValues(u"PGrp;PNo", dvvValueKx, VarArrayOf({Variant(2), Variant(1)}));
    Rec->Post();
    EXPECT_EQ(Shape(), "1.1,2.1(2.2)");
    // The check takes a proposed parent key and leaves the record as it is. 2.2 may go under 1.1,
    // but 2;2 is its own key and so a loop.
    EXPECT_FALSE(View->MemoryTreeList()->CheckReferenceLoop(Rec, VarArrayOf({Variant(1), Variant(1)})));
    EXPECT_TRUE(View->MemoryTreeList()->CheckReferenceLoop(Rec, VarArrayOf({Variant(2), Variant(2)})));
}

} // namespace
} // namespace kx
