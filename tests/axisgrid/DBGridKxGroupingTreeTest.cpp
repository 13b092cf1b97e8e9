// Tests of the group data tree kept up to date by the table's row events: after every step of long
// random runs of edits, inserts, deletes, filter and sort changes, the kept tree and its footers
// equal a tree built from scratch over the same table.
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/DBGridKxGroupingStats.h"

#include "tests/axisgrid/GroupingTestFixture.h"

#include "gridbase/SlabPoolKx.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kx {
namespace {

using test::GroupingTest;
using test::TFakeGrid;
using test::TKeyedGroups;

// The tree with each node's footer values (count of Id, total of Amount): a group as its key, its
// totals and its children, a record as its view number.
std::string DescribeWithTotals(const TGroupDataTreeNodeKx* Node) {
    std::string Text = "[";
    for (int F = 0; F < Node->FooterItemCount(); ++F) {
        const TGroupDataTreeNodeKx* Footer = Node->GetFooterItem(F);
        for (int Cell : {0, 3}) {
            Text += test::Utf8(VarToStr(Footer->GetFooterValues(Cell))) + ";";
        }
    }
    Text += "]";
    for (int I = 0; I < Node->Count(); ++I) {
        const TGroupDataTreeNodeKx* Child = Node->GetDataItem(I);
        if (Child->NodeType() == dntDataSetRecordKx) {
            Text += " " + std::to_string(Child->DataSetRecordViewNo());
            continue;
        }
        Text += " " + (Child->KeyValue().IsNull() ? std::string("~") : test::Utf8(VarToStr(Child->KeyValue())));
        Text += "(" + DescribeWithTotals(Child) + ")";
    }
    return Text;
}

struct TRunCase {
    const char* Name;
    const char16_t* SortOrder; // at the start; empty for none
    const char16_t* Filter;    // at the start; empty for none
    bool OneLevel = false;     // Grp alone (a build sums the totals by key as it reads the rows)
};

const TRunCase RunCases[] = {
    {"plain", u"", u""},
    {"sorted by Amount", u"Amount", u""},
    {"filtered by Amount", u"", u"Amount > 4"},
    {"sorted by Grp and filtered", u"Grp DESC", u"Amount > 2"},
    {"one level, sorted by Amount", u"Amount", u"", true},
    {"one level, filtered", u"", u"Amount > 2", true},
};

class GroupTreeRunTest : public GroupingTest {
protected:
    // Grp ascending and Sub descending (or Grp alone), with a grid-wide footer counting Id and
    // summing Amount.
    void Configure(TKeyedGroups* Model, bool OneLevel = false) {
        TGridDataGroupFooterKx* Footer = Model->Footers()->Add();
        Footer->ColumnItems()->GetItem(3)->SetValueType(gfvSumKx);
        Footer->ColumnItems()->GetItem(0)->SetValueType(gfvCountKx);
        Footer->SetVisible(true);
        for (auto [Field, Order] : {std::pair{u"Grp", soAscKx}, std::pair{u"Sub", soDescKx}}) {
            if (OneLevel && Model->GroupLevels()->Count() == 1) {
                break;
            }
            auto* Level = Model->GroupLevels()->Add();
            Level->SetSortOrder(Order);
            Level->SetColumn(Col(Field));
        }
        Model->SetActive(true);
        Model->GroupDataTree()->RebuildDataTreeEx(Table);
    }

    void SetUp() override {
        GroupingTest::SetUp();
        // A second grid over the same table that hears no events: its tree is only ever rebuilt.
        Fresh = New<TFakeGrid>(nullptr);
        Fresh->Table = Table;
        Fresh->Columns = Grid->Columns;
        FreshGroups = New<TKeyedGroups>(Fresh);
        Fresh->Groups = FreshGroups;
    }
    void TearDown() override {
        FreeAndNil(FreshGroups);
        FreeAndNil(Fresh);
        GroupingTest::TearDown();
    }

    std::string Rebuilt() {
        FreshGroups->GroupDataTree()->RebuildDataTreeEx(Table);
        return DescribeWithTotals(FreshGroups->GroupDataTree()->Root());
    }
    std::string Kept() const { return DescribeWithTotals(Tree()->Root()); }

    TFakeGrid* Fresh = nullptr;
    TKeyedGroups* FreshGroups = nullptr;
};

// One random step on the table; the text names it for the failure message.
std::string RandomStep(TMemTableKx* Table, std::mt19937& Random, int& NextId) {
    auto Pick = [&Random](int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); };
    const char16_t* Groups[] = {u"A", u"B", u"C"};
    auto RandomGrp = [&]() { return Pick(4) == 0 ? Null() : Variant(Groups[Pick(3)]); };
    auto RandomAmount = [&]() { return Pick(8) == 0 ? Null() : Variant(Pick(12)); };
    auto GoToRandomRow = [&]() {
        if (Table->RecordCount() == 0) {
            return false;
        }
        Table->SetRecNo(Pick(Table->RecordCount()) + 1);
        return true;
    };
    switch (Pick(10)) {
    case 0:
    case 1:
        if (!GoToRandomRow()) {
            return "edit of an empty view";
        }
        Table->Edit();
        Table->FieldByName(u"Amount")->SetValue(RandomAmount());
        Table->Post();
        return "edit of Amount";
    case 2:
    case 3:
        if (!GoToRandomRow()) {
            return "edit of an empty view";
        }
        Table->Edit();
        Table->FieldByName(u"Grp")->SetValue(RandomGrp());
        if (Pick(2) == 0) {
            Table->FieldByName(u"Sub")->SetAsInteger(1 + Pick(2));
        }
        Table->FieldByName(u"Amount")->SetValue(RandomAmount());
        Table->Post();
        return "edit of the keys and Amount";
    case 4:
    case 5: {
        const bool Appends = !GoToRandomRow() || Pick(3) == 0;
        if (Appends) {
            Table->Append();
        } else {
            Table->Insert();
        }
        Table->FieldByName(u"Id")->SetAsInteger(NextId++);
        Table->FieldByName(u"Grp")->SetValue(RandomGrp());
        Table->FieldByName(u"Sub")->SetAsInteger(1 + Pick(2));
        Table->FieldByName(u"Amount")->SetValue(RandomAmount());
        if (Pick(6) == 0) {
            Table->Cancel();
            return "cancelled insert";
        }
        Table->Post();
        return Appends ? "append" : "insert";
    }
    case 6:
    case 7:
        if (!GoToRandomRow()) {
            return "delete of an empty view";
        }
        Table->Delete();
        return "delete";
    case 8: {
        const char16_t* Filters[] = {u"Amount > 4", u"Amount > 2", u"Grp <> 'B'"};
        if (Pick(3) == 0) {
            Table->SetFiltered(false);
            return "filter off";
        }
        Table->SetFilter(Filters[Pick(3)]);
        Table->SetFiltered(true);
        return "filter change";
    }
    default: {
        const char16_t* Orders[] = {u"", u"Amount", u"Grp DESC", u"Amount DESC"};
        Table->SetSortOrder(Orders[Pick(4)]);
        return "sort change";
    }
    }
}

TEST_F(GroupTreeRunTest, KeptTreeAndFootersEqualARebuildAfterEveryStepOfARandomRun) {
    // Row events sent while a post stored the row were read through the edit buffer: with a sort
    // or a filter on Amount the rows at the edited row's old place read as the edited row, and the
    // kept totals drifted from a rebuild.
    for (const TRunCase& Case : RunCases) {
        SCOPED_TRACE(Case.Name);
        Close();
        Open(test::TenRows());
        Table->SetSortOrder(Case.SortOrder);
        if (*Case.Filter != 0) {
            Table->SetFilter(Case.Filter);
            Table->SetFiltered(true);
        }
        Fresh->Table = Table;
        Fresh->Columns = Grid->Columns;
        Configure(Groups, Case.OneLevel);
        Configure(FreshGroups, Case.OneLevel);
        ASSERT_EQ(Kept(), Rebuilt());
        std::mt19937 Random(55);
        int NextId = 100;
        for (int Step = 0; Step < 600; ++Step) {
            const std::string What = RandomStep(Table, Random, NextId);
            ASSERT_EQ(Kept(), Rebuilt()) << "step " << Step << ": " << What;
        }
        FreeAndNil(FreshGroups);
        FreshGroups = New<TKeyedGroups>(Fresh);
        Fresh->Groups = FreshGroups;
    }
}

// The flat list as the grid shows it: a group as its level and key, a record as its view number, a
// footer as its values.
std::string DescribeFlatList(TGridGroupDataTreeKx* Tree) {
    std::string Text = "root[";
    for (int F = 0; F < Tree->Root()->FooterItemCount(); ++F) {
        const TGroupDataTreeNodeKx* Footer = Tree->Root()->GetFooterItem(F);
        for (int Cell = 0; Cell < Footer->FooterValueCount(); ++Cell) {
            Text += test::Utf8(VarToStr(Footer->GetFooterValues(Cell))) + ";";
        }
    }
    Text += "]";
    for (int I = 0; I < Tree->FlatVisibleCount(); ++I) {
        const TGroupDataTreeNodeKx* Node = Tree->GetFlatVisibleItem(I);
        switch (Node->NodeType()) {
        case dntDataSetRecordKx:
            Text += " r" + std::to_string(Node->DataSetRecordViewNo());
            break;
        case dntDataGroupKx:
            Text += " g" + std::to_string(Node->Level()) + ":" +
                    (Node->KeyValue().IsNull() ? std::string("~") : test::Utf8(VarToStr(Node->KeyValue())));
            break;
        default:
            Text += " f[";
            for (int Cell = 0; Cell < Node->FooterValueCount(); ++Cell) {
                Text += test::Utf8(VarToStr(Node->GetFooterValues(Cell))) + ";";
            }
            Text += "]";
        }
        if (Tree->IndexOfVisibleNode(Node) != I) {
            Text += "(index " + std::to_string(Tree->IndexOfVisibleNode(Node)) + ")";
        }
    }
    return Text;
}

// Whether the flat list holds exactly the nodes a visible walk of the tree meets, less the
// footers a grid does not show as rows (the root's, one shown in its group's row, invisible ones).
bool FlatListIsTheVisibleWalk(TGridGroupDataTreeKx* Tree) {
    int Index = 0;
    for (TBaseTreeNodeKx* Base = Tree->GetFirstVisible(); Base; Base = Tree->GetNextVisible(Base, true)) {
        auto* Node = static_cast<TGroupDataTreeNodeKx*>(Base);
        if (Node->NodeType() == dntDataGroupFooterKx) {
            TGroupDataTreeNodeKx* Parent = Node->Parent();
            const bool InGroupRow = Parent != Tree->Root() && Parent->DataGroupLevel() &&
                                    Parent->DataGroupLevel()->FooterInGroupRow() && Parent->GetFooterItem(0) == Node;
            if (Parent == Tree->Root() || InGroupRow || !Node->DataGroupFooter() ||
                !Node->DataGroupFooter()->Visible()) {
                continue;
            }
        }
        if (Index >= Tree->FlatVisibleCount() || Tree->GetFlatVisibleItem(Index) != Node) {
            return false;
        }
        ++Index;
    }
    return Index == Tree->FlatVisibleCount();
}

// Every footer kind the totals keep, on the model and on the first level's own footers.
void ConfigureAllKinds(TKeyedGroups* Model, TFakeGrid* Owner) {
    Owner->AggregateEventAssigned = false;
    TGridDataGroupFooterKx* Footer = Model->Footers()->Add();
    Footer->ColumnItems()->GetItem(0)->SetValueType(gfvCountKx);
    Footer->ColumnItems()->GetItem(1)->SetValueType(gfvMaxKx);
    Footer->ColumnItems()->GetItem(2)->SetValueType(gfvMinKx);
    Footer->ColumnItems()->GetItem(3)->SetValueType(gfvAvgKx);
    Footer->SetVisible(true);
    for (auto [Field, Order] : {std::pair{u"Grp", soAscKx}, std::pair{u"Sub", soDescKx}}) {
        auto* Level = Model->GroupLevels()->Add();
        Level->SetSortOrder(Order);
        for (TPersistent* Column : Owner->Columns) {
            if (static_cast<test::TFakeColumn*>(Column)->FieldName == Field) {
                Level->SetColumn(Column);
            }
        }
    }
    TGridDataGroupFooterKx* Own = Model->GroupLevels()->GetDataGroup(0)->Footers()->Add();
    Own->ColumnItems()->GetItem(3)->SetValueType(gfvMaxKx);
    Own->ColumnItems()->GetItem(2)->SetValueType(gfvSumKx);
    Own->ColumnItems()->GetItem(1)->SetValueType(gfvNonKx);
    Own->SetVisible(true);
    Model->GroupLevels()->GetDataGroup(0)->SetParentFooters(false);
    Model->SetDefaultStateExpanded(true);
    Model->SetActive(true);
    Model->GroupDataTree()->RebuildDataTreeEx(Owner->Table);
}

TEST_F(GroupTreeRunTest, KeptTotalsAndFlatListEqualARebuildThroughExpandsAndCollapses) {
    // The kept side keeps its totals row by row; the other answers its footers from an event that
    // handles nothing, so it computes them from all rows each time: both must agree at every step,
    // on every footer kind, with groups opened and closed in between.
    for (const TRunCase& Case : RunCases) {
        SCOPED_TRACE(Case.Name);
        Close();
        Open(test::TenRows());
        Table->SetSortOrder(Case.SortOrder);
        if (*Case.Filter != 0) {
            Table->SetFilter(Case.Filter);
            Table->SetFiltered(true);
        }
        Fresh->Table = Table;
        Fresh->Columns = Grid->Columns;
        ConfigureAllKinds(Groups, Grid);
        ConfigureAllKinds(FreshGroups, Fresh);
        Fresh->AggregateEventAssigned = true;
        std::mt19937 Random(57);
        int NextId = 100;
        for (int Step = 0; Step < 600; ++Step) {
            std::string What;
            const int Dice = std::uniform_int_distribution<int>(0, 5)(Random);
            TGridGroupDataTreeKx* Kept = Tree();
            if (Dice == 0 && Kept->FlatVisibleCount() > 0) {
                // Open or close a random group on both sides, as a click on its row does.
                TGroupDataTreeNodeKx* Node = Kept->GetFlatVisibleItem(
                    std::uniform_int_distribution<int>(0, Kept->FlatVisibleCount() - 1)(Random));
                while (Node && Node->NodeType() != dntDataGroupKx) {
                    Node = Node->Parent() == Kept->Root() ? nullptr : Node->Parent();
                }
                if (Node) {
                    const bool Open = !Node->Expanded();
                    Node->SetExpanded(Open);
                    What = Open ? "expand" : "collapse";
                }
            } else {
                What = RandomStep(Table, Random, NextId);
            }
            TGridGroupDataTreeKx* Other = FreshGroups->GroupDataTree();
            Other->RebuildDataTreeEx(Table);
            // The other side then opens the same groups, matched by their keys along the path.
            for (TGroupDataTreeNodeKx *A = Kept->GetFirst(), *B = Other->GetFirst(); A && B;
                 A = Kept->GetNext(A), B = Other->GetNext(B)) {
                if (A->NodeType() == dntDataGroupKx && B->NodeType() == dntDataGroupKx &&
                    A->Expanded() != B->Expanded()) {
                    B->SetExpanded(A->Expanded());
                }
            }
            ASSERT_EQ(DescribeWithTotals(Kept->Root()), DescribeWithTotals(Other->Root()))
                << "step " << Step << ": " << What;
            ASSERT_EQ(DescribeFlatList(Kept), DescribeFlatList(Other)) << "step " << Step << ": " << What;
            ASSERT_TRUE(FlatListIsTheVisibleWalk(Kept)) << "step " << Step << ": " << What;
            ASSERT_TRUE(FlatListIsTheVisibleWalk(Other)) << "step " << Step << ": " << What;
        }
        FreeAndNil(FreshGroups);
        FreshGroups = New<TKeyedGroups>(Fresh);
        Fresh->Groups = FreshGroups;
        FreeAndNil(Groups);
        Groups = New<TKeyedGroups>(Grid);
        Grid->Groups = Groups;
    }
}

TEST_F(GroupTreeRunTest, FootersOverTextsOrFromAnEventAreComputedFromAllRowsAfterEachChange) {
    // A sum over texts joins them, which no total kept by adding and taking away can follow; a
    // grid whose event may answer footer values is asked for every row again. Both must still
    // show what a rebuild shows after single-row changes.
    for (const bool ByEvent : {false, true}) {
        SCOPED_TRACE(ByEvent ? "an event may answer" : "a sum over texts");
        Close();
        Open(test::TenRows());
        Fresh->Table = Table;
        Fresh->Columns = Grid->Columns;
        for (TKeyedGroups* Model : {Groups, FreshGroups}) {
            TGridDataGroupFooterKx* Footer = Model->Footers()->Add();
            Footer->ColumnItems()->GetItem(ByEvent ? 3 : 1)->SetValueType(gfvSumKx);
            Footer->ColumnItems()->GetItem(0)->SetValueType(gfvCountKx);
            Footer->SetVisible(true);
            Model->GroupLevels()->Add()->SetColumn(Col(u"Sub"));
            Model->SetActive(true);
        }
        Grid->AggregateEventAssigned = ByEvent;
        Tree()->RebuildDataTreeEx(Table);
        std::mt19937 Random(75);
        int NextId = 100;
        for (int Step = 0; Step < 60; ++Step) {
            const std::string What = RandomStep(Table, Random, NextId);
            FreshGroups->GroupDataTree()->RebuildDataTreeEx(Table);
            const TGroupDataTreeNodeKx* Kept = Tree()->Root()->GetFooterItem(0);
            const TGroupDataTreeNodeKx* Built = FreshGroups->GroupDataTree()->Root()->GetFooterItem(0);
            for (int Cell : {0, 1, 3}) {
                ASSERT_EQ(test::Utf8(VarToStr(Kept->GetFooterValues(Cell))),
                          test::Utf8(VarToStr(Built->GetFooterValues(Cell))))
                    << "step " << Step << ": " << What << ", cell " << Cell;
            }
        }
        FreeAndNil(FreshGroups);
        FreshGroups = New<TKeyedGroups>(Fresh);
        Fresh->Groups = FreshGroups;
        FreeAndNil(Groups);
        Groups = New<TKeyedGroups>(Grid);
        Grid->Groups = Groups;
    }
}

TEST_F(GroupTreeRunTest, RowNumbersStayRightAcrossManyThousandsOfInsertsAndDeletes) {
    // Inserts and deletes shift later rows' numbers lazily, all at once only every some thousands
    // of shifts: a run long enough to pass several of those must leave every number as a rebuild's.
    Configure(Groups);
    Configure(FreshGroups);
    std::mt19937 Random(5757);
    auto Pick = [&Random](int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); };
    int NextId = 100;
    for (int Step = 0; Step < 20000; ++Step) {
        Table->SetRecNo(Pick(Table->RecordCount()) + 1);
        if (Table->RecordCount() > 14 || (Table->RecordCount() > 6 && Pick(2) == 0)) {
            Table->Delete();
        } else {
            Table->Insert();
            Table->FieldByName(u"Id")->SetAsInteger(NextId++);
            Table->FieldByName(u"Grp")->SetAsString(Pick(2) == 0 ? u"A" : u"B");
            Table->FieldByName(u"Sub")->SetAsInteger(1 + Pick(2));
            Table->FieldByName(u"Amount")->SetAsInteger(Pick(9));
            Table->Post();
        }
        if (Step % 1000 == 999) {
            ASSERT_EQ(Kept(), Rebuilt()) << "step " << Step;
            for (int Row = 0; Row < Table->RecordCount(); ++Row) {
                const TGroupDataTreeNodeKx* Node = Tree()->GetNodeByRecordViewNo(Row);
                ASSERT_TRUE(Node && Node->DataSetRecordViewNo() == Row) << "step " << Step << ", row " << Row;
            }
        }
    }
}

TEST(NodeSequenceTest, ChunkedSequenceAnswersAsAVectorThroughRandomInsertsAndErases) {
    // Thousands of pointers, so chunks are cut and emptied; every position is compared now and then.
    std::vector<TGroupDataTreeNodeKx*> Model;
    TNodeSequenceKx Sequence;
    std::mt19937 Random(1024);
    auto Pick = [&Random](int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); };
    auto Fake = [](int N) { return reinterpret_cast<TGroupDataTreeNodeKx*>(static_cast<std::intptr_t>(N) * 8 + 8); };
    int Next = 0;
    for (int Step = 0; Step < 6000; ++Step) {
        const int Size = static_cast<int>(Model.size());
        const int Dice = Pick(10);
        if (Step == 3000) {
            // Emptied places filled from the back, as a build fills them, then edited on.
            Model.assign(static_cast<size_t>(Size + 1500), nullptr);
            Sequence.Reset(Size + 1500);
            for (int At = Size + 1499; At >= 0; --At) {
                Model[static_cast<size_t>(At)] = Fake(Next++);
                Sequence.Set(At, Model[static_cast<size_t>(At)]);
            }
        } else if (Dice < 5 || Size < 10) {
            std::vector<TGroupDataTreeNodeKx*> Run(static_cast<size_t>(1 + Pick(Dice == 0 ? 3000 : 5)));
            for (auto& Node : Run) {
                Node = Fake(Next++);
            }
            const int At = Pick(Size + 1);
            Model.insert(Model.begin() + At, Run.begin(), Run.end());
            Sequence.Insert(At, Run.data(), static_cast<int>(Run.size()));
        } else if (Dice < 9) {
            const int At = Pick(Size);
            const int N = 1 + Pick(std::min(Size - At, Dice == 8 ? 2500 : 4));
            Model.erase(Model.begin() + At, Model.begin() + At + N);
            Sequence.Erase(At, N);
        } else {
            const int At = Pick(Size);
            Model[static_cast<size_t>(At)] = Fake(Next++);
            Sequence.Set(At, Model[static_cast<size_t>(At)]);
        }
        ASSERT_EQ(Sequence.Count(), static_cast<int>(Model.size())) << "step " << Step;
        if (Step % 50 == 0 && !Model.empty()) {
            for (int I = 0; I < Sequence.Count(); ++I) {
                ASSERT_EQ(Sequence.At(I), Model[static_cast<size_t>(I)]) << "step " << Step << ", position " << I;
            }
            const int Probe = Pick(Sequence.Count());
            EXPECT_EQ(Sequence.Find(Model[static_cast<size_t>(Probe)]), Probe);
            // The chunks, walked in order, hold the same, none of them empty.
            std::vector<TGroupDataTreeNodeKx*> Walked;
            for (const TNodeSequenceKx::TChunk& Chunk : Sequence.Chunks()) {
                ASSERT_GT(Chunk.size(), 0u) << "step " << Step;
                Walked.insert(Walked.end(), Chunk.begin(), Chunk.end());
            }
            ASSERT_EQ(Walked, Model) << "step " << Step;
        }
    }
    EXPECT_THROW(Sequence.At(Sequence.Count()), std::out_of_range);
    Sequence.Clear();
    EXPECT_EQ(Sequence.Count(), 0);
    EXPECT_THROW(Sequence.At(0), std::out_of_range);
}

TEST(GroupRowValuesTest, EveryValueReadsBackAsSetWhileASlotWidensFromItsFirstWideNumberOn) {
    // Small whole numbers first, so each slot starts narrow; then now and then a number that needs 64
    // bits, a text, a Null, freed and reused rows. Slot 2 only ever takes small numbers.
    TGroupRowValuesKx Values;
    Values.Reset(3);
    Values.Reserve(64);
    std::vector<std::vector<Variant>> Model;
    std::vector<unsigned> Live;
    std::mt19937 Random(77);
    auto Pick = [&Random](int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); };
    auto Value = [&](std::size_t Slot, int Step) {
        const int Dice = Slot == 2 || Step < 300 ? 0 : Pick(12);
        switch (Dice) {
        case 1:
            return Variant(static_cast<long long>(Pick(1000)) * 10'000'000'000LL - 5);
        case 2:
            return Variant(Pick(1000) / 8.0 - 60);
        case 3:
            return Variant(String(u"Text ") + IntToStr(Pick(50)));
        case 4:
            return Null();
        case 5:
            return Variant(static_cast<long long>(Pick(100))); // an Int64 that would fit in 32 bits
        default:
            return Variant(Pick(2'000'001) - 1'000'000);
        }
    };
    auto Check = [&](int Step) {
        for (const unsigned Row : Live) {
            for (std::size_t S = 0; S < 3; ++S) {
                const Variant Got = Values.Get(Row, S);
                const Variant& Want = Model[Row][S];
                ASSERT_EQ(Got.VarType(), Want.VarType()) << "step " << Step << ", row " << Row << ", slot " << S;
                if (!Want.IsNull() && !Want.IsEmpty()) {
                    ASSERT_TRUE(Got == Want) << "step " << Step << ", row " << Row << ", slot " << S;
                }
            }
        }
    };
    for (int Step = 0; Step < 3000; ++Step) {
        const int Dice = Pick(10);
        if (Dice < 5 || Live.empty()) {
            const unsigned Row = Values.NewRow();
            if (Row >= Model.size()) {
                Model.resize(Row + 1);
            }
            Model[Row].assign(3, Variant());
            Live.push_back(Row);
            for (std::size_t S = 0; S < 3; ++S) {
                Model[Row][S] = Value(S, Step);
                Values.Set(Row, S, Model[Row][S]);
            }
        } else if (Dice < 8) {
            const unsigned Row = Live[static_cast<std::size_t>(Pick(static_cast<int>(Live.size())))];
            const auto S = static_cast<std::size_t>(Pick(3));
            Model[Row][S] = Value(S, Step);
            Values.Set(Row, S, Model[Row][S]);
        } else {
            const auto At = static_cast<std::size_t>(Pick(static_cast<int>(Live.size())));
            Values.FreeRow(Live[At]);
            Live.erase(Live.begin() + static_cast<std::ptrdiff_t>(At));
        }
        if (Step % 100 == 0 || Step == 2999) {
            Check(Step);
        }
    }
    // A row given out again starts Empty.
    const unsigned Row = Values.NewRow();
    for (std::size_t S = 0; S < 3; ++S) {
        EXPECT_TRUE(Values.Get(Row, S).IsEmpty()) << S;
    }
}

// A tree grouped again fills its lists anew: the chunks of the last build come back, in the same
// memory however the rows are written, and the pool's slabs go when the sequence does.
TEST(NodeSequenceTest, ALaterBuildReusesTheChunksOfTheLastAndTheyGoWithTheSequence) {
    const std::size_t SlabsBefore = SlabCountKx();
    constexpr int Rows = 100'000;
    std::vector<TGroupDataTreeNodeKx*> Nodes(Rows);
    for (int I = 0; I < Rows; ++I) {
        Nodes[static_cast<size_t>(I)] = reinterpret_cast<TGroupDataTreeNodeKx*>(static_cast<std::intptr_t>(I) * 8 + 8);
    }
    {
        TNodeSequenceKx Sequence;
        const auto Blocks = [&Sequence] {
            std::set<const void*> Starts;
            for (const TNodeSequenceKx::TChunk& Chunk : Sequence.Chunks()) {
                Starts.insert(Chunk.begin());
            }
            return Starts;
        };
        const auto Holds = [&Sequence](const std::vector<TGroupDataTreeNodeKx*>& Expected) {
            std::vector<TGroupDataTreeNodeKx*> Walked;
            for (const TNodeSequenceKx::TChunk& Chunk : Sequence.Chunks()) {
                Walked.insert(Walked.end(), Chunk.begin(), Chunk.end());
            }
            return Walked == Expected;
        };
        Sequence.Reset(Rows);
        EXPECT_TRUE(Holds(std::vector<TGroupDataTreeNodeKx*>(Rows, nullptr)));
        const std::set<const void*> First = Blocks();
        const std::size_t SlabsBuilt = SlabCountKx();

        Sequence.Clear();
        EXPECT_EQ(SlabCountKx(), SlabsBuilt); // kept, not given back between builds
        for (TGroupDataTreeNodeKx* Node : Nodes) {
            Sequence.PushBack(Node);
        }
        EXPECT_TRUE(Holds(Nodes));
        EXPECT_EQ(Blocks(), First);

        Sequence.Erase(0, Rows);
        EXPECT_EQ(SlabCountKx(), SlabsBuilt);
        Sequence.Insert(0, Nodes.data(), Rows);
        EXPECT_TRUE(Holds(Nodes));
        EXPECT_EQ(Blocks(), First);

        Sequence.Reset(Rows);
        EXPECT_EQ(Blocks(), First);
        EXPECT_EQ(SlabCountKx(), SlabsBuilt);
        // Gone with half its chunks in use and half kept.
        Sequence.Erase(Rows / 4, Rows / 2);
    }
    // One empty slab may be kept for the next block.
    EXPECT_LE(SlabCountKx(), SlabsBefore + 1);
}

} // namespace
} // namespace kx
