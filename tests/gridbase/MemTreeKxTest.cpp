// Tests of the node tree: attach modes, moves, failed attaches and moves that must change nothing,
// walks, the visible-children cache, texts and data, expanding and sorting.
#include "gridbase/MemTreeKx.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace kx;

namespace {

// A tree that records its NodeMoved hook calls.
class TRecordingTree : public TTreeListKx {
public:
    // The arguments of one hook call. OldIndex and OldParent tell where the node was before the
    // change.
    struct TMove {
        TBaseTreeNodeKx* Node;
        bool Detached;
        int OldIndex;
        TBaseTreeNodeKx* OldParent;
    };
    std::vector<TMove> Moves;

protected:
    void NodeMoved(TBaseTreeNodeKx* Node, bool Detached, int OldIndex, TBaseTreeNodeKx* OldParent) override {
        Moves.push_back({Node, Detached, OldIndex, OldParent});
    }
};

std::string Narrow(const String& Text) {
    return Utf16ToUtf8(Text);
}

// The subtree below Node as "A(A1,A2),B": texts in child order, children in parentheses.
std::string Shape(const TBaseTreeNodeKx* Node) {
    std::string Result;
    for (int I = 0; I < Node->Count(); ++I) {
        const TBaseTreeNodeKx* Child = Node->Items(I);
        if (I > 0) {
            Result += ",";
        }
        Result += Narrow(Child->Text());
        // Only a node with children gets parentheses. The start node's own text is left out, so
        // the fixture's root gives "A(A1(A11),A2),B,C".
        if (Child->Count() > 0) {
            Result += "(" + Shape(Child) + ")";
        }
    }
    return Result;
}

// Every child below Node knows its parent, its exact index and its level.
void ExpectLinksExact(const TBaseTreeNodeKx* Node) {
    for (int I = 0; I < Node->Count(); ++I) {
        const TBaseTreeNodeKx* Child = Node->Items(I);
        SCOPED_TRACE(Narrow(Child->Text()));
        EXPECT_EQ(Child->Parent(), Node);
        EXPECT_EQ(Child->Index(), I);
        // Compared with the parent's level and not with a number, so the check works from any
        // start node. From the root, at level 0, it fixes every level below.
        EXPECT_EQ(Child->Level(), Node->Level() + 1);
        ExpectLinksExact(Child);
    }
}

// Step is a pointer to a member, so one loop serves both directions. It ends at the first null,
// and each text is followed by a space, which is why the expected strings end in one.
std::string WalkTexts(TTreeListKx& Tree, TBaseTreeNodeKx* From,
                      TBaseTreeNodeKx* (TTreeListKx::*Step)(TBaseTreeNodeKx*) const) {
    std::string Result;
    for (TBaseTreeNodeKx* Node = From; Node; Node = (Tree.*Step)(Node)) {
        Result += Narrow(Node->Text()) + " ";
    }
    return Result;
}

std::string VisibleWalk(TTreeListKx& Tree, bool ConsiderCollapsed) {
    std::string Result;
    for (TBaseTreeNodeKx* Node = Tree.GetFirstVisible(); Node; Node = Tree.GetNextVisible(Node, ConsiderCollapsed)) {
        Result += Narrow(Node->Text()) + " ";
    }
    return Result;
}

class MemTreeKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tree = New<TRecordingTree>(TBaseTreeNodeKx::StaticClass());
        // A(A1(A11),A2),B,C
        A = Tree->AddChild(u"A", nullptr, nullptr);
        A1 = Tree->AddChild(u"A1", A, nullptr);
        A11 = Tree->AddChild(u"A11", A1, nullptr);
        A2 = Tree->AddChild(u"A2", A, nullptr);
        B = Tree->AddChild(u"B", nullptr, nullptr);
        C = Tree->AddChild(u"C", nullptr, nullptr);
        // Building the tree went through the hook too. Clearing leaves only the calls that a test
        // causes itself.
        Tree->Moves.clear();
    }
    void TearDown() override { Tree->Free(); }

    // Returns the first match in depth-first order, or null, so the texts in the tree must differ.
    // The case tables name nodes by text because the nodes do not exist when the tables are built.
    TBaseTreeNodeKx* Named(const String& Text) {
        for (TBaseTreeNodeKx* Node = Tree->GetFirst(); Node; Node = Tree->GetNext(Node)) {
            if (Node->Text() == Text) {
                return Node;
            }
        }
        return nullptr;
    }

    TRecordingTree* Tree = nullptr;
    TBaseTreeNodeKx* A = nullptr;
    TBaseTreeNodeKx* A1 = nullptr;
    TBaseTreeNodeKx* A11 = nullptr;
    TBaseTreeNodeKx* A2 = nullptr;
    TBaseTreeNodeKx* B = nullptr;
    TBaseTreeNodeKx* C = nullptr;
};

TEST(MemTreeKxEmptyTest, NewTreeHasOnlyItsRoot) {
    TTreeListKx* Tree = New<TTreeListKx>(TBaseTreeNodeKx::StaticClass());
    TBaseTreeNodeKx* Root = Tree->Root();
    EXPECT_EQ(Root->Level(), 0);
    EXPECT_EQ(Root->Count(), 0);
    EXPECT_EQ(Root->Owner(), Tree);
    EXPECT_EQ(Tree->MaxLevel(), 1000);
    EXPECT_EQ(Tree->GetFirst(), nullptr);
    EXPECT_EQ(Tree->GetFirstVisible(), nullptr);
    EXPECT_EQ(Tree->GetLast(nullptr), nullptr);
    // The root is handed back unchanged in both directions, so a loop over the tree must start at
    // GetFirst and not at the root.
    EXPECT_EQ(Tree->GetNext(Root), Root);
    EXPECT_EQ(Tree->GetPrevious(Root), Root);

    // A created node is not yet part of the tree: no parent, index -1, level 0. Until it is
    // attached, whoever created it has to free it.
    TBaseTreeNodeKx* Free = Tree->CreateNode(u"X", Tree);
    EXPECT_EQ(Free->Parent(), nullptr);
    EXPECT_EQ(Free->Index(), -1);
    EXPECT_EQ(Free->Level(), 0);
    EXPECT_EQ(Free->Data(), Tree);
    Free->Free();
    Tree->Free();
}

// Attaching a new node N to the fixture's tree by Mode. Level is the level N should have
// afterwards.
struct AttachCase {
    const char* What;
    TNodeAttachModeKx Mode;
    const char16_t* Destination; // nullptr: the root
    const char* Shape;           // "" when nothing may change
    int Level;
};

// Modes that place N beside the destination need a destination with a parent, so the root is
// refused for them, while the two child modes accept it. Adding to A1 puts N last under A, at
// level 2. Adding after C finds no next sibling to insert before, so N is appended.
constexpr AttachCase AttachCases[] = {
    {"add: last child of the destination's parent", naAddKx, u"A1", "A(A1(A11),A2,N),B,C", 2},
    {"add first: first child of the destination's parent", naAddFirstKx, u"A2", "A(N,A1(A11),A2),B,C", 2},
    {"add child: last child", naAddChildKx, u"A11", "A(A1(A11(N)),A2),B,C", 4},
    {"add child first: first child", naAddChildFirstKx, u"A", "A(N,A1(A11),A2),B,C", 2},
    {"insert: before the destination", naInsertKx, u"B", "A(A1(A11),A2),N,B,C", 1},
    {"add after a middle child: before the next sibling", naAddAfterKx, u"A1", "A(A1(A11),N,A2),B,C", 2},
    {"add after the last child: appended", naAddAfterKx, u"C", "A(A1(A11),A2),B,C,N", 1},
    {"add child to the root", naAddChildKx, nullptr, "A(A1(A11),A2),B,C,N", 1},
    {"add child first to the root", naAddChildFirstKx, nullptr, "N,A(A1(A11),A2),B,C", 1},
    {"add next to the root: ignored", naAddKx, nullptr, "", 0},
    {"add first next to the root: ignored", naAddFirstKx, nullptr, "", 0},
    {"insert before the root: ignored", naInsertKx, nullptr, "", 0},
    {"add after the root: ignored", naAddAfterKx, nullptr, "", 0},
};

TEST_F(MemTreeKxTest, AttachModesPlaceTheNodeAndReIndexExactly) {
    const std::string Before = Shape(Tree->Root());
    for (const AttachCase& Case : AttachCases) {
        SCOPED_TRACE(Case.What);
        TBaseTreeNodeKx* Node = Tree->CreateNode(u"N", nullptr);
        TBaseTreeNodeKx* Destination = Case.Destination ? Named(Case.Destination) : nullptr;
        Tree->AttachNode(Node, Destination, Case.Mode, true);
        // An ignored attach throws nothing and leaves N without a parent, so it still belongs to
        // the test and is freed here.
        if (*Case.Shape == '\0') {
            EXPECT_EQ(Shape(Tree->Root()), Before);
            EXPECT_EQ(Node->Parent(), nullptr);
            Node->Free();
            continue;
        }
        EXPECT_EQ(Shape(Tree->Root()), Case.Shape);
        EXPECT_EQ(Node->Level(), Case.Level);
        EXPECT_TRUE(Node->Parent()->HasChildren());
        ExpectLinksExact(Tree->Root());
        // Takes N out again, so that each row starts from the same tree. If that fails, the
        // assertion ends the test, as the shapes of the later rows would mean nothing.
        Tree->DeleteNode(Node, true);
        ASSERT_EQ(Shape(Tree->Root()), Before);
    }
}

TEST_F(MemTreeKxTest, DelegatingModesCallTheHookForEachStep) {
    // An attach after the last child runs "add after", then "add", then "add child".
    TBaseTreeNodeKx* Node = Tree->CreateNode(u"N", nullptr);
    Tree->AttachNode(Node, C, naAddAfterKx, true);
    ASSERT_EQ(Tree->Moves.size(), 3u);
    // All three calls describe the same starting point: N was in no list, so its old index is -1
    // and its old parent null.
    for (const TRecordingTree::TMove& Move : Tree->Moves) {
        EXPECT_EQ(Move.Node, Node);
        EXPECT_FALSE(Move.Detached);
        EXPECT_EQ(Move.OldIndex, -1);
        EXPECT_EQ(Move.OldParent, nullptr);
    }

    Tree->Moves.clear();
    Tree->DetachNode(A1, true);
    ASSERT_EQ(Tree->Moves.size(), 1u);
    EXPECT_TRUE(Tree->Moves[0].Detached);
    // A1 was the first child of A. Taking it out with re-indexing moves A2 from index 1 to 0.
    EXPECT_EQ(Tree->Moves[0].OldIndex, 0);
    EXPECT_EQ(Tree->Moves[0].OldParent, A);
    EXPECT_EQ(A1->Parent(), A); // a detached node keeps its stale parent
    EXPECT_EQ(A2->Index(), 0);
    // No longer in the tree's lists, so the test frees it itself.
    A1->Free();
}

TEST_F(MemTreeKxTest, WithoutReIndexLaterSiblingsKeepOldIndexesUntilReindexed) {
    TBaseTreeNodeKx* Node = Tree->CreateNode(u"N", nullptr);
    // N gets its own index, but the siblings behind it keep theirs: A still says 0 and C says 2,
    // although they now stand at 1 and 3.
    Tree->AttachNode(Node, A, naInsertKx, false);
    EXPECT_EQ(Shape(Tree->Root()), "N,A(A1(A11),A2),B,C");
    EXPECT_EQ(Node->Index(), 0);
    EXPECT_EQ(A->Index(), 0);
    EXPECT_EQ(C->Index(), 2);

    // Null means the root. After this pass every stored index matches the position again.
    Tree->ReindexChildren(nullptr, true, -1, -1);
    ExpectLinksExact(Tree->Root());
}

TEST_F(MemTreeKxTest, DetachAndDeleteRecomputeHasChildren) {
    // A11 was the only child of A1, so the flag has to go back to false.
    Tree->DeleteNode(A11, true);
    EXPECT_FALSE(A1->HasChildren());
    // A1 and A2 go with A, and the re-indexing moves B and C down to 0 and 1.
    Tree->DeleteNode(A, true);
    EXPECT_EQ(Shape(Tree->Root()), "B,C");
    ExpectLinksExact(Tree->Root());

    Tree->Clear();
    EXPECT_EQ(Tree->GetFirst(), nullptr);
    EXPECT_EQ(Tree->Root()->Count(), 0);
}

// The fault: an attach used to set the node's parent and the destination's HasChildren before
// the owner check, and a deep attach left the node in its new parent's list with half of its
// subtree relevelled. A failed attach must leave both trees and the node exactly as they were.
TEST_F(MemTreeKxTest, FailedAttachLeavesTheTreeAsItWas) {
    TTreeListKx* Other = New<TTreeListKx>(TBaseTreeNodeKx::StaticClass());
    TBaseTreeNodeKx* Foreign = Other->CreateNode(u"F", nullptr);
    const std::string Before = Shape(Tree->Root());

    // Caught by hand instead of with EXPECT_THROW, because the message is compared as well.
    // ADD_FAILURE is reached only if nothing was thrown.
    try {
        Tree->AttachNode(Foreign, B, naAddChildKx, true);
        ADD_FAILURE() << "a node of another tree was attached";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"TBaseTreeNodeKx.Add: Tree nodes can not has different Owners");
    }
    EXPECT_EQ(Shape(Tree->Root()), Before);
    EXPECT_FALSE(B->HasChildren());
    EXPECT_EQ(Foreign->Parent(), nullptr);
    EXPECT_EQ(Foreign->Index(), -1);
    // The refused attach left this node without a parent, so it is freed on its own.
    Foreign->Free();
    Other->Free();

    // A node with one child under A11 (level 3) would put that child at level 5.
    Tree->SetMaxLevel(4);
    TBaseTreeNodeKx* Deep = Tree->CreateNode(u"D", nullptr);
    Tree->AttachNode(Tree->CreateNode(u"D1", nullptr), Deep, naAddChildKx, true);
    try {
        Tree->AttachNode(Deep, A11, naAddChildKx, true);
        ADD_FAILURE() << "the depth limit was ignored";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"TBaseTreeNodeKx.SetLevel: Max level exceed - 4");
    }
    EXPECT_EQ(Shape(Tree->Root()), Before);
    EXPECT_FALSE(A11->HasChildren());
    // D alone would fit at level 4; only its child breaks the limit. The whole subtree therefore
    // has to be checked before the first link or level is changed.
    EXPECT_EQ(Deep->Parent(), nullptr);
    EXPECT_EQ(Deep->Level(), 0);
    EXPECT_EQ(Deep->Items(0)->Level(), 1);

    Tree->AttachNode(Deep, A1, naAddChildKx, true); // levels 3 and 4 fit
    EXPECT_EQ(Deep->Items(0)->Level(), 4);
}

TEST(MemTreeKxDepthTest, ChainStopsAtTheMaximumLevel) {
    TTreeListKx* Tree = New<TTreeListKx>(TBaseTreeNodeKx::StaticClass());
    TBaseTreeNodeKx* Last = nullptr;
    for (int Level = 1; Level <= 1000; ++Level) {
        // The first call passes null and so adds to the root, at level 1. Each later one goes
        // under the node before it, which makes the level equal to the loop counter.
        Last = Tree->AddChild(u"L", Last, nullptr);
    }
    EXPECT_EQ(Last->Level(), 1000);
    try {
        Tree->AddChild(u"L", Last, nullptr);
        ADD_FAILURE() << "level 1001 was accepted";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"TBaseTreeNodeKx.SetLevel: Max level exceed - 1000");
    }
    // The refused node must leave no trace in its intended parent, neither in the list nor in the
    // flag.
    EXPECT_EQ(Last->Count(), 0);
    EXPECT_FALSE(Last->HasChildren());
    Tree->Free();
}

TEST_F(MemTreeKxTest, MoveCarriesTheSubtreeAndRelevelsIt) {
    // A1 changes its parent but not its depth: A and C are both at level 1, so A11 stays at level
    // 3.
    Tree->MoveTo(A1, C, naAddChildKx, true);
    EXPECT_EQ(Shape(Tree->Root()), "A(A2),B,C(A1(A11))");
    EXPECT_EQ(A11->Level(), 3);
    ExpectLinksExact(Tree->Root());

    // Directly below the root A1 comes to level 1, and A11 must follow from 3 to 2. C loses its
    // only child and with it the flag.
    Tree->MoveTo(A1, Tree->Root(), naAddChildFirstKx, true);
    EXPECT_EQ(Shape(Tree->Root()), "A1(A11),A(A2),B,C");
    EXPECT_EQ(A11->Level(), 2);
    EXPECT_FALSE(C->HasChildren());
    ExpectLinksExact(Tree->Root());

    // C is the last child, so "after" means appending. A1 stood first in the same list, and
    // everything between has to shift by one.
    Tree->MoveTo(A1, C, naAddAfterKx, true);
    EXPECT_EQ(Shape(Tree->Root()), "A(A2),B,C,A1(A11)");
    ExpectLinksExact(Tree->Root());
}

TEST_F(MemTreeKxTest, MoveWithoutReIndexLeavesOldSiblingsStale) {
    Tree->MoveTo(A, C, naAddChildKx, false);
    EXPECT_EQ(Shape(Tree->Root()), "B,C(A(A1(A11),A2))");
    // B and C now stand at 0 and 1 but still carry their old indexes, since the move was told not
    // to renumber the list it left.
    EXPECT_EQ(B->Index(), 1);
    EXPECT_EQ(C->Index(), 2);
    Tree->ReindexChildren(nullptr, false, -1, -1);
    ExpectLinksExact(Tree->Root());
}

// A move that must throw Message and change nothing. MaxLevel is the depth limit set for that row.
struct FailedMoveCase {
    const char* What;
    const char16_t* Node;
    const char16_t* Destination;
    TNodeAttachModeKx Mode;
    int MaxLevel;
    const char16_t* Message;
};

// A destination inside the moved subtree would cut it off from the root. A11 counts even for
// "add", as that would put A under A1. With a limit of 3, A below C gets level 2, A1 gets 3 and
// A11 would need 4; A2 below A11 would need 4 itself.
constexpr FailedMoveCase FailedMoveCases[] = {
    {"onto itself", u"A", u"A", naInsertKx, 1000, u"Reference-loop found"},
    {"into its own child", u"A", u"A1", naAddChildKx, 1000, u"Reference-loop found"},
    {"next to its own grandchild", u"A", u"A11", naAddKx, 1000, u"Reference-loop found"},
    {"its grandchild too deep", u"A", u"C", naAddChildKx, 3, u"TBaseTreeNodeKx.SetLevel: Max level exceed - 3"},
    {"too deep itself", u"A2", u"A11", naAddChildKx, 3, u"TBaseTreeNodeKx.SetLevel: Max level exceed - 3"},
};

TEST_F(MemTreeKxTest, FailedMoveLeavesTheTreeAsItWas) {
    const std::string Before = Shape(Tree->Root());
    for (const FailedMoveCase& Case : FailedMoveCases) {
        SCOPED_TRACE(Case.What);
        // The fixture's deepest node, A11, is at level 3, so the lower limit does not conflict
        // with the tree as it stands.
        Tree->SetMaxLevel(Case.MaxLevel);
        try {
            Tree->MoveTo(Named(Case.Node), Named(Case.Destination), Case.Mode, true);
            ADD_FAILURE() << "the move was accepted";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
        // One tree serves all rows, so a half-done move would also spoil the rows after it.
        EXPECT_EQ(Shape(Tree->Root()), Before);
        EXPECT_TRUE(A->HasChildren());
        EXPECT_FALSE(C->HasChildren());
        ExpectLinksExact(Tree->Root());
    }

    TTreeListKx* Other = New<TTreeListKx>(TBaseTreeNodeKx::StaticClass());
    TBaseTreeNodeKx* Foreign = Other->AddChild(u"F", nullptr, nullptr);
    EXPECT_THROW(Tree->MoveTo(Foreign, B, naAddChildKx, true), Exception);
    // The node must stay in its own tree, so the check for different owners has to come before it
    // is taken out of its old place.
    EXPECT_EQ(Other->GetFirst(), Foreign);
    EXPECT_EQ(Shape(Tree->Root()), Before);
    Other->Free();
}

TEST_F(MemTreeKxTest, DepthFirstWalksVisitEveryNodeBothWays) {
    EXPECT_EQ(WalkTexts(*Tree, Tree->GetFirst(), &TTreeListKx::GetNext), "A A1 A11 A2 B C ");
    EXPECT_EQ(WalkTexts(*Tree, Tree->GetLast(nullptr), &TTreeListKx::GetPrevious), "C B A2 A11 A1 A ");
    EXPECT_EQ(Tree->GetLast(A), A2);
    // The last node is looked for at any depth below the start node, and a node without children
    // has none, hence null for B.
    EXPECT_EQ(Tree->GetLast(A1), A11);
    EXPECT_EQ(Tree->GetLast(B), nullptr);
    EXPECT_EQ(Tree->GetNext(nullptr), nullptr);

    A2->SetData(Tree);
    // A null start node searches the whole tree. The tree itself serves as the data object, as
    // only the pointer is compared.
    EXPECT_EQ(Tree->GetNode(nullptr, Tree), A2);
    EXPECT_EQ(Tree->GetNode(A1, Tree), nullptr); // only below the start node
    EXPECT_EQ(Tree->GetNode(nullptr, B), nullptr);

    EXPECT_EQ(Tree->GetFirstChild(A), A1);
    EXPECT_EQ(Tree->GetLastChild(A), A2);
    EXPECT_EQ(Tree->GetFirstChild(B), nullptr);
    // Sibling steps stay within one parent: after A2 comes null, although the depth-first walk
    // would go on to B.
    EXPECT_EQ(Tree->GetNextSibling(A2), nullptr);
    EXPECT_EQ(Tree->GetPrevSibling(A1), nullptr);
    EXPECT_EQ(Tree->GetPrevSibling(C), B);
    EXPECT_TRUE(Tree->HasChildren(A));
    EXPECT_FALSE(Tree->HasChildren(nullptr));
}

TEST_F(MemTreeKxTest, VisibleWalksSkipHiddenSubtreesAndCollapsedChildren) {
    // Opens every branch first, as a walk that considers collapsed nodes leaves out the children
    // of those not expanded.
    Tree->Expand(nullptr, true);
    EXPECT_EQ(VisibleWalk(*Tree, true), "A A1 A11 A2 B C ");

    A1->ChangeVisible(false);
    // A11 is still marked visible but cannot be reached, because a hidden node takes its whole
    // subtree with it.
    EXPECT_EQ(VisibleWalk(*Tree, true), "A A2 B C ");
    EXPECT_FALSE(Tree->GetPathVisible(A11, false));

    A1->ChangeVisible(true);
    A1->SetExpanded(false);
    // Collapsing keeps A1 itself and drops only what is below it. With the flag off, the expanded
    // state is ignored and A11 comes back.
    EXPECT_EQ(VisibleWalk(*Tree, true), "A A1 A2 B C ");
    EXPECT_EQ(VisibleWalk(*Tree, false), "A A1 A11 A2 B C ");
    EXPECT_FALSE(Tree->GetPathVisible(A11, true));
    EXPECT_TRUE(Tree->GetPathVisible(A11, false));
    // Started inside the collapsed subtree, the walk goes on after it.
    EXPECT_EQ(Tree->GetNextVisible(A11, true), A2);

    A->ChangeVisible(false);
    EXPECT_EQ(Tree->GetFirstVisible(), B);
    EXPECT_EQ(VisibleWalk(*Tree, false), "B C ");
    EXPECT_TRUE(Tree->GetPathVisible(A, true)); // the node's own flags do not count
    EXPECT_EQ(Tree->GetNextVisible(nullptr, true), nullptr);
    EXPECT_EQ(Tree->GetNextVisible(Tree->Root(), true), nullptr);
}

TEST_F(MemTreeKxTest, VisibleCacheFollowsHidingAndShowing) {
    TBaseTreeNodeKx* Root = Tree->Root();
    EXPECT_EQ(Root->CountVisibleChildren(), 3);
    // Compares addresses and not contents: as long as no child is hidden, no second list is kept.
    // Hiding B below makes the two differ.
    EXPECT_EQ(&Root->VisibleChildList(), &Root->ChildList()); // all visible: the child list serves

    B->ChangeVisible(false);
    EXPECT_EQ(Root->CountVisibleChildren(), 2);
    EXPECT_EQ(Root->VisibleChild(0), A);
    EXPECT_EQ(Root->VisibleChild(1), C);
    // The position among the visible children. In the full list C still has index 2, with the
    // hidden B before it.
    EXPECT_EQ(C->VisibleIndex(), 1);
    EXPECT_EQ(Tree->NextVisibleSibling(A), C);
    EXPECT_EQ(Tree->PreviousVisibleSibling(C), A);
    EXPECT_EQ(Tree->NextVisibleSibling(C), nullptr);
    EXPECT_EQ(Tree->PreviousVisibleSibling(A), nullptr);

    // A hidden child added or inserted keeps the cache honest.
    TBaseTreeNodeKx* Hidden = Tree->CreateNode(u"H", nullptr);
    Hidden->ChangeVisible(false);
    Tree->AttachNode(Hidden, A, naInsertKx, true);
    // The new child stands first in the list but is hidden, so the count of 2 and the visible
    // positions must not move.
    EXPECT_EQ(Root->CountVisibleChildren(), 2);

    B->ChangeVisible(true);
    Hidden->ChangeVisible(true);
    EXPECT_EQ(Root->CountVisibleChildren(), 4);
    EXPECT_EQ(&Root->VisibleChildList(), &Root->ChildList());
    EXPECT_EQ(Tree->NextVisibleSibling(A), B);

    A1->ChangeVisible(false);
    A2->ChangeVisible(false);
    // A still has two children, but both are hidden. For B the same answer comes from having none
    // at all.
    EXPECT_FALSE(A->AnyChildVisible());
    EXPECT_EQ(A->CountVisibleChildren(), 0);
    EXPECT_TRUE(B->Count() == 0 && !B->AnyChildVisible());
}

TEST_F(MemTreeKxTest, AChildPutFirstWithoutReIndexingCountsAsVisible) {
    // Neither the attach nor the delete re-indexes here, so both have to bring the
    // visible-children cache up to date themselves. The test covers the first and the last
    // position, since B starts out empty.
    for (const TNodeAttachModeKx Mode : {naAddChildFirstKx, naAddChildKx}) {
        TBaseTreeNodeKx* Child = Tree->CreateNode(u"N", nullptr);
        Tree->AttachNode(Child, B, Mode, false);
        EXPECT_TRUE(B->AnyChildVisible()) << Mode;
        EXPECT_EQ(B->CountVisibleChildren(), 1) << Mode;
        Tree->DeleteNode(Child, false);
        EXPECT_FALSE(B->AnyChildVisible()) << Mode;
    }
}

TEST_F(MemTreeKxTest, ExpandAndCollapseWalkTheTreeAndAskFirst) {
    std::vector<TBaseTreeNodeKx*> Changed;
    Tree->OnExpandedChanged = [&Changed](TBaseTreeNodeKx* Node) { Changed.push_back(Node); };

    Tree->Expand(nullptr, true);
    // The event comes for A and A1 only, parent before child. The root and the leaves do not
    // change, so they raise nothing.
    EXPECT_EQ(Changed, (std::vector<TBaseTreeNodeKx*>{A, A1}));
    EXPECT_FALSE(Tree->Root()->Expanded());
    EXPECT_FALSE(A11->Expanded()); // a leaf is not expanded
    EXPECT_FALSE(B->Expanded());

    Tree->Collapse(nullptr, true);
    EXPECT_FALSE(A->Expanded());
    EXPECT_FALSE(A1->Expanded());

    Changed.clear();
    // Asked before the change. Returning false for A leaves it collapsed and also keeps the
    // changed event from being raised.
    Tree->OnExpandedChanging = [](TBaseTreeNodeKx* Node) { return Node->Text() != u"A"; };
    Tree->Expand(A, false);
    EXPECT_FALSE(A->Expanded());
    EXPECT_TRUE(Changed.empty());
    Tree->Expand(A1, false);
    EXPECT_TRUE(A1->Expanded());
    EXPECT_EQ(Changed, (std::vector<TBaseTreeNodeKx*>{A1}));
}

TEST_F(MemTreeKxTest, SortOrdersChildrenAndKeepsIndexesExact) {
    for (const char16_t* Text : {u"A0", u"A3", u"A1b"}) {
        Tree->AddChild(Text, A, nullptr);
    }
    B->ChangeVisible(false);
    // Compares the second text with the first, which turns the order round.
    const TCompareNodesKx Descending = [](TBaseTreeNodeKx* N1, TBaseTreeNodeKx* N2, TObject*) {
        return N2->Text().compare(N1->Text());
    };

    // False sorts only the children of the root, so those of A keep the order in which they were
    // added.
    Tree->SortData(Descending, nullptr, false);
    EXPECT_EQ(Shape(Tree->Root()), "C,B,A(A1(A11),A2,A0,A3,A1b)");
    // The hidden B lies between C and A in the full list, so the visible list must be put in the
    // new order too and still skip it.
    EXPECT_EQ(Tree->Root()->VisibleChild(0), C);
    EXPECT_EQ(Tree->Root()->VisibleChild(1), A);
    ExpectLinksExact(Tree->Root());

    Tree->SortData(Descending, nullptr, true);
    // True sorts at every depth. "A1" is the beginning of "A1b" and so the smaller text, which
    // puts A1b first in descending order.
    EXPECT_EQ(Shape(Tree->Root()), "C,B,A(A3,A2,A1b,A1(A11),A0)");
    ExpectLinksExact(Tree->Root());

    const TCompareNodesKx AllEqual = [](TBaseTreeNodeKx*, TBaseTreeNodeKx*, TObject*) { return 0; };
    Tree->SortData(AllEqual, nullptr, true);
    const std::string Shuffled = Shape(Tree->Root());
    // Equal nodes may end up in any order, so only their presence is checked. "A1(A11)" also shows
    // that A1 kept its child.
    for (const char* Text : {"A3", "A2", "A1b", "A1(A11)", "A0", "B", "C"}) {
        EXPECT_NE(Shuffled.find(Text), std::string::npos) << Text;
    }
    ExpectLinksExact(Tree->Root());
}

TEST_F(MemTreeKxTest, SortThroughTheTreesOwnComparison) {
    // The base comparison answers "equal" for every pair; the set of children must survive it.
    Tree->SortData(TCompareNodesKx(static_cast<TTreeListKx*>(Tree), &TTreeListKx::CompareTreeNodes), nullptr, true);
    EXPECT_EQ(Tree->Root()->Count(), 3);
    ExpectLinksExact(Tree->Root());
}

// What a node should hold after a run of changes, kept beside the tree.
struct TModelNode {
    std::vector<TBaseTreeNodeKx*> Children;
    String Text;
    TObject* Data = nullptr;
    // True from the start, as a newly created node is visible until it is hidden.
    bool Visible = true;
};

// A deliberately plain picture of the tree. It stores no parent, index or visible list but works
// them out by searching, so it has no derived state of its own that could go stale.
class TTreeModel {
public:
    // Gives the root its empty entry. The other methods look nodes up with at(), which throws for
    // an unknown key.
    explicit TTreeModel(TBaseTreeNodeKx* Root) : FRoot(Root) { Nodes[Root]; }

    // Lists the nodes in depth-first order, each parent before its children. The root therefore
    // comes first, and erasing the first element removes just that.
    std::vector<TBaseTreeNodeKx*> All(bool WithRoot) const {
        std::vector<TBaseTreeNodeKx*> Result;
        Collect(FRoot, Result);
        if (!WithRoot) {
            Result.erase(Result.begin());
        }
        return Result;
    }
    // Also true for Top itself, so a move onto the node is ruled out together with moves into its
    // subtree.
    bool InSubtree(TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Top) const {
        if (Node == Top) {
            return true;
        }
        for (TBaseTreeNodeKx* Child : Nodes.at(Top).Children) {
            if (InSubtree(Node, Child)) {
                return true;
            }
        }
        return false;
    }
    // Searches every child list. Null comes back for the root and for a node that has been
    // unlinked.
    TBaseTreeNodeKx* ParentOf(TBaseTreeNodeKx* Node) const {
        for (const auto& [Candidate, M] : Nodes) {
            if (std::find(M.Children.begin(), M.Children.end(), Node) != M.Children.end()) {
                return Candidate;
            }
        }
        return nullptr;
    }
    // Takes Node out of its parent's list but keeps its entry and subtree, so that it can be
    // linked in elsewhere. Node must have a parent: for the root the lookup would throw.
    void Unlink(TBaseTreeNodeKx* Node) {
        auto& Siblings = Nodes.at(ParentOf(Node)).Children;
        Siblings.erase(std::find(Siblings.begin(), Siblings.end(), Node));
    }
    // Drops the entries of Node and everything below it. The parent's child list is not touched,
    // so callers unlink first or clear that list afterwards. Erasing from a std::map leaves
    // references to other entries valid, so the loop can go on while children are being erased.
    void Forget(TBaseTreeNodeKx* Node) {
        for (TBaseTreeNodeKx* Child : Nodes.at(Node).Children) {
            Forget(Child);
        }
        Nodes.erase(Node);
    }
    // 0 for the root, 1 for its children. Node must be linked below the root, because the loop
    // ends only there.
    int Depth(TBaseTreeNodeKx* Node) const {
        int Result = 0;
        for (TBaseTreeNodeKx* X = Node; X != FRoot; X = ParentOf(X)) {
            ++Result;
        }
        return Result;
    }

    std::map<TBaseTreeNodeKx*, TModelNode> Nodes;

private:
    void Collect(TBaseTreeNodeKx* Node, std::vector<TBaseTreeNodeKx*>& Result) const {
        Result.push_back(Node);
        for (TBaseTreeNodeKx* Child : Nodes.at(Node).Children) {
            Collect(Child, Result);
        }
    }

    TBaseTreeNodeKx* FRoot;
};

// Every node's children, text and data, and every answer of the visible-children cache, against the
// model computed from scratch.
void ExpectTreeMatchesModel(TTreeListKx& Tree, const TTreeModel& Model) {
    const std::vector<TBaseTreeNodeKx*> All = Model.All(true);
    for (TBaseTreeNodeKx* Node : All) {
        const TModelNode& M = Model.Nodes.at(Node);
        // An assertion, because the checks below would only repeat a wrong child list. It leaves
        // this function alone, so the caller looks for failures itself.
        ASSERT_EQ(Node->ChildList(), M.Children);
        if (Node != Tree.Root()) {
            EXPECT_EQ(Node->Text(), M.Text);
            EXPECT_EQ(Node->Data(), M.Data);
            EXPECT_EQ(Node->Visible(), M.Visible);
        }
        // The visible children in order, rebuilt from the model on every call. The tree's cached
        // answers must equal this however the cache was brought up to date.
        std::vector<TBaseTreeNodeKx*> Shown;
        for (TBaseTreeNodeKx* Child : M.Children) {
            if (Model.Nodes.at(Child).Visible) {
                Shown.push_back(Child);
            }
        }
        EXPECT_EQ(Node->CountVisibleChildren(), static_cast<int>(Shown.size()));
        EXPECT_EQ(Node->VisibleChildList(), Shown);
        EXPECT_EQ(Node->AnyChildVisible(), !Shown.empty());
        for (size_t I = 0; I < Shown.size(); ++I) {
            EXPECT_EQ(Tree.NextVisibleSibling(Shown[I]), I + 1 < Shown.size() ? Shown[I + 1] : nullptr);
            EXPECT_EQ(Tree.PreviousVisibleSibling(Shown[I]), I > 0 ? Shown[I - 1] : nullptr);
        }
    }
    // Found by data: the first node in depth-first order that carries it.
    for (TBaseTreeNodeKx* Node : All) {
        // Three objects are shared by many nodes, so the same data often occurs more than once and
        // the order of the search matters. The root is left out on both sides.
        if (TObject* Data = Model.Nodes.at(Node).Data; Data && Node != Tree.Root()) {
            TBaseTreeNodeKx* First = nullptr;
            for (TBaseTreeNodeKx* X : All) {
                if (X != Tree.Root() && Model.Nodes.at(X).Data == Data) {
                    First = X;
                    break;
                }
            }
            EXPECT_EQ(Tree.GetNode(nullptr, Data), First);
        }
    }
}

TEST(MemTreeKxRandomRunTest, VisibleCacheTextsAndDataFollowARandomRunOfChanges) {
    // Declared outside the loop so that they outlive every tree. Each node just gets a pointer to
    // one of them.
    TObject Objects[3];
    for (const unsigned Seed : {5U, 17U, 2024U}) {
        SCOPED_TRACE(Seed);
        // The standard fixes the numbers this generator yields for a seed. Reducing them with %
        // instead of a library distribution, whose results may differ between implementations,
        // keeps a failing run repeatable.
        std::mt19937 Random(Seed);
        TTreeListKx* Tree = New<TTreeListKx>(TBaseTreeNodeKx::StaticClass());
        TTreeModel Model(Tree->Root());
        // From must not be empty, as a remainder by zero is undefined. The list with the root
        // never is, and the other is used only after the test for an empty tree.
        const auto Pick = [&](const std::vector<TBaseTreeNodeKx*>& From) { return From[Random() % From.size()]; };
        const auto SomeText = [&]() -> String {
            return Random() % 3 == 0 ? String() : u"T" + Utf8ToUtf16(std::to_string(Random() % 100));
        };
        const auto SomeData = [&]() -> TObject* {
            const unsigned Which = Random() % 4;
            return Which == 3 ? nullptr : &Objects[Which];
        };
        for (int Step = 0; Step < 600; ++Step) {
            SCOPED_TRACE(Step);
            const std::vector<TBaseTreeNodeKx*> Nodes = Model.All(false);
            const std::vector<TBaseTreeNodeKx*> WithRoot = Model.All(true);
            // Above 40 nodes the step is always a deletion, which bounds the tree and the cost of
            // comparing all of it after a step.
            const unsigned Op = Nodes.size() > 40 ? 1 : Random() % 8;
            // In an empty tree only adding is possible, since every other operation needs a node
            // to work on.
            if (Nodes.empty() || Op == 0) {
                TBaseTreeNodeKx* Parent = Pick(WithRoot);
                if (Model.Depth(Parent) > 5) {
                    continue;
                }
                const String Text = SomeText();
                TObject* Data = SomeData();
                TBaseTreeNodeKx* Node = Tree->CreateNode(Text, Data);
                const bool First = Random() % 2 == 0;
                Tree->AttachNode(Node, Parent, First ? naAddChildFirstKx : naAddChildKx, Random() % 2 == 0);
                auto& Children = Model.Nodes.at(Parent).Children;
                Children.insert(First ? Children.begin() : Children.end(), Node);
                Model.Nodes[Node] = {{}, Text, Data, true};
                continue;
            }
            TBaseTreeNodeKx* Node = Pick(Nodes);
            // Without it, indexes go stale and the cache is kept by its own steps.
            const bool ReIndex = Random() % 2 == 0;
            switch (Op) {
            case 1:
                Model.Unlink(Node);
                // The entry must go along with the node: a later node may get the same address,
                // and old child lists would mislead ParentOf.
                Model.Forget(Node);
                Tree->DeleteNode(Node, ReIndex);
                break;
            case 2:
                Model.Nodes.at(Node).Visible = !Model.Nodes.at(Node).Visible;
                Node->ChangeVisible(Model.Nodes.at(Node).Visible);
                break;
            case 3: {
                // The children go; the node's own text and data stay.
                TBaseTreeNodeKx* Target = Random() % 8 == 0 ? Tree->Root() : Node;
                // The children are forgotten before the list is cleared, as the list is the only
                // way to find them.
                for (TBaseTreeNodeKx* Child : Model.Nodes.at(Target).Children) {
                    Model.Forget(Child);
                }
                Model.Nodes.at(Target).Children.clear();
                Tree->FreeChildren(Target);
                break;
            }
            case 4:
                Model.Nodes.at(Node).Text = SomeText();
                Node->SetText(Model.Nodes.at(Node).Text);
                break;
            case 5:
                Model.Nodes.at(Node).Data = SomeData();
                Node->SetData(Model.Nodes.at(Node).Data);
                break;
            case 6: {
                TBaseTreeNodeKx* Destination = Pick(WithRoot);
                // A destination inside the moved subtree would make MoveTo throw, so the step is
                // dropped before the model is touched. The depth test keeps the tree from growing
                // into a long chain.
                if (Model.InSubtree(Destination, Node) || Model.Depth(Destination) > 5) {
                    break;
                }
                Model.Unlink(Node);
                // Appended after unlinking, as naAddChildKx does. That also holds when Destination
                // already is the parent: the node moves to the end of the same list.
                Model.Nodes.at(Destination).Children.push_back(Node);
                Tree->MoveTo(Node, Destination, naAddChildKx, ReIndex);
                break;
            }
            default: {
                // Out and back in before a sibling, hidden or shown as it was.
                Model.Unlink(Node);
                Tree->DetachNode(Node, ReIndex);
                // Listed after unlinking, so neither Node nor anything below it can be picked as
                // the sibling to insert before.
                const std::vector<TBaseTreeNodeKx*> Rest = Model.All(false);
                if (Rest.empty()) {
                    Model.Nodes.at(Tree->Root()).Children.push_back(Node);
                    // Nothing else is left in the tree, so Node goes back directly under the root.
                    Tree->AttachNode(Node, nullptr, naAddChildKx, ReIndex);
                    break;
                }
                TBaseTreeNodeKx* Before = Pick(Rest);
                // Before has a parent here, because the list it was picked from leaves out the
                // root.
                auto& Siblings = Model.Nodes.at(Model.ParentOf(Before)).Children;
                Siblings.insert(std::find(Siblings.begin(), Siblings.end(), Before), Node);
                Tree->AttachNode(Node, Before, naInsertKx, ReIndex);
                break;
            }
            }
            ExpectTreeMatchesModel(*Tree, Model);
            // Ends this seed's run at the first step that differs, as the steps after it would
            // only repeat the failure. The traces name the seed and the step.
            if (::testing::Test::HasFailure()) {
                break;
            }
        }
        Tree->Free();
    }
}

} // namespace
