// Tests of the axis grid's layout: creation defaults, the layout and update brackets, the deferred
// layout message, and how default and customized bars follow the dataset's fields.
#include "axisgrid/AxisGridRoutinesKx.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

namespace kx::test {
namespace {

using Names = std::vector<std::string>;

TEST_F(AxisGridFixture, ANewGridHasItsDocumentedDefaults) {
    EXPECT_EQ(Grid->FixedRolRowCount(), 2);
    EXPECT_EQ(Grid->FixedRolColCount(), 2);
    EXPECT_EQ(Grid->AllowedOperations(),
              (TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx}));
    EXPECT_EQ(Grid->Interlinear(), 4);
    EXPECT_TRUE(Grid->DefaultDrawing());
    EXPECT_FALSE(Grid->ReadOnly());
    EXPECT_EQ(Grid->Color(), clWindow);
    EXPECT_FALSE(Grid->Designing());
    EXPECT_EQ(Grid->EditHolderOwnerControl(), Grid);
    EXPECT_EQ(Grid->EditHolderParentControl(), Grid);
    EXPECT_EQ(Grid->BarsPropertyName(), u"<Define property Name>");
}

TEST_F(AxisGridFixture, NestedLayoutBracketsRebuildOnceAtTheOutermostEnd) {
    Grid->Rebuilds = 0;
    Grid->BeginLayout();
    Grid->BeginLayout();
    Grid->LayoutChangedNotify();
    Grid->LayoutChangedNotify();
    // Only lowers the depth from 2 to 1, so both notifications stay pending and are later answered
    // by a single rebuild.
    Grid->EndLayout();
    EXPECT_EQ(Grid->Rebuilds, 0);
    EXPECT_EQ(Grid->AxisBars()->UpdateCount(), 1) << "the collection's update opens once";
    Grid->EndLayout();
    EXPECT_EQ(Grid->Rebuilds, 1);
    // The outermost end must bring all three counters back to zero together, since a lock left
    // above zero would keep holding back later layout changes.
    EXPECT_EQ(Grid->LayoutLock(), 0);
    EXPECT_EQ(Grid->UpdateLock(), 0);
    EXPECT_EQ(Grid->AxisBars()->UpdateCount(), 0);
}

TEST_F(AxisGridFixture, AChangeUnderTheUpdateLockAloneRunsAtTheOutermostEndUpdateLock) {
    Grid->Rebuilds = 0;
    Grid->BeginUpdateLock();
    Grid->BeginUpdateLock();
    // Under the lock the change is only remembered in a flag. The flag carries it to the last
    // EndUpdateLock, which runs the rebuild and clears it.
    Grid->LayoutChangedNotify();
    EXPECT_TRUE(Grid->LayoutChangedInUpdateLock());
    Grid->EndUpdateLock();
    EXPECT_EQ(Grid->Rebuilds, 0);
    Grid->EndUpdateLock();
    EXPECT_EQ(Grid->Rebuilds, 1);
    EXPECT_FALSE(Grid->LayoutChangedInUpdateLock());

    // One call more than was opened: the counter is already zero and the pending flag is cleared,
    // so neither a negative count nor a second rebuild may follow.
    Grid->EndUpdateLock();
    EXPECT_EQ(Grid->UpdateLock(), 0) << "the counter never goes below zero";
    EXPECT_EQ(Grid->Rebuilds, 1);
}

TEST_F(AxisGridFixture, AThrowingRebuildLeavesNoLockHeld) {
    Table->Open();
    Bind();
    Grid->ThrowWhileMapping = true;
    Grid->BeginLayout();
    // The exception comes out of the rebuild that this outermost end runs, so the locks have to be
    // released on the way out as well as on normal return.
    EXPECT_THROW(Grid->EndLayout(), Exception);
    EXPECT_EQ(Grid->LayoutLock(), 0);
    EXPECT_EQ(Grid->UpdateLock(), 0);
    EXPECT_EQ(Grid->AxisBars()->UpdateCount(), 0);
    EXPECT_FALSE(Grid->PaintLocked());

    Grid->ThrowWhileMapping = false;
    // With no lock held the notification rebuilds at once, so the five bars show that the failed
    // attempt left the grid usable.
    Grid->LayoutChangedNotify();
    EXPECT_EQ(BarFieldNames(Grid), (Names{"Id", "Name", "Code", "Active", "City"})) << "the grid still rebuilds";
}

TEST_F(AxisGridFixture, TwoDeferredPostsLeaveOneMessageAndARebuildTakesItAway) {
    Grid->PostDeferredLayout();
    Grid->PostDeferredLayout();
    EXPECT_EQ(QueuedDeferredLayouts(Grid), 1);

    Grid->PostDeferredLayout();
    // A direct rebuild does the work the queued message was waiting to do, so it removes the
    // message and spares a second rebuild.
    Grid->LayoutChangedNotify();
    EXPECT_EQ(QueuedDeferredLayouts(Grid), 0);
}

TEST_F(AxisGridFixture, PostingInsideOneLayoutBracketReleasesItWithoutARebuild) {
    Grid->Rebuilds = 0;
    Grid->BeginLayout();
    // Takes the place of EndLayout for the single open bracket, which is why no EndLayout follows:
    // the locks drop to zero now and the rebuild waits for the message loop.
    Grid->PostDeferredLayout();
    EXPECT_EQ(Grid->LayoutLock(), 0);
    EXPECT_EQ(Grid->UpdateLock(), 0);
    EXPECT_EQ(Grid->Rebuilds, 0);

    Application()->ProcessMessages();
    EXPECT_EQ(Grid->Rebuilds, 1) << "the queued message rebuilds";
}

TEST_F(AxisGridFixture, TheDeferredMessagePostsItselfAgainWhileALockIsHeld) {
    Grid->Rebuilds = 0;
    Grid->PostDeferredLayout();
    // Taken after the post, so the message is already queued when the lock goes up.
    Grid->BeginUpdateLock();
    TMsg M;
    // Taking the message out empties the queue of it, so the one counted at the end must have been
    // posted anew.
    ASSERT_TRUE(PeekMessage(M, Grid->Handle(), WM_DEFERRED_LAYOUT_KX, WM_DEFERRED_LAYOUT_KX, PM_REMOVE));
    DispatchMessage(M);
    EXPECT_EQ(Grid->Rebuilds, 0);
    // No change was notified under this lock, so its end has no rebuild to run, and a rebuild
    // would have removed the message counted next.
    Grid->EndUpdateLock();
    EXPECT_EQ(QueuedDeferredLayouts(Grid), 1);
}

// Regression: the deferred layout had the number of the pop-up placement's grip notice, so a
// notice sent to an axis grid (the pop-up data grid is one) ran a layout, and a queued layout
// (WParam 0, sgcpToLeft) would have moved a pop-up's grip.
TEST_F(AxisGridFixture, TheGripNoticeIsNoDeferredLayout) {
    EXPECT_NE(WM_DEFERRED_LAYOUT_KX, WM_SIZEGRIPCHANGEPOSITION_KX);
    Grid->Rebuilds = 0;
    // Perform calls the window procedure directly, so a layout started by this notice would
    // already show in the counter on the next line.
    Grid->Perform(WM_SIZEGRIPCHANGEPOSITION_KX, static_cast<WPARAM>(sgcpToTop), 0);
    EXPECT_EQ(Grid->Rebuilds, 0);
}

TEST_F(AxisGridFixture, AQuitTakenWhileRemovingAMessageIsPostedAgain) {
    PostQuitMessage(7);
    // PeekMessage can return WM_QUIT whatever message range it is asked for, so code that removes
    // messages has to post a quit again with its exit code, or the application would miss its
    // request to end.
    RemovePendingMessage(0, WM_QUIT);
    TMsg M;
    ASSERT_TRUE(PeekMessage(M, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(M.WParam, 7u);

    PostQuitMessage(3);
    // Gives the rebuild a queued message to remove while a quit is waiting, the same situation
    // reached through the grid.
    Grid->PostDeferredLayout();
    Grid->LayoutChangedNotify();
    ASSERT_TRUE(PeekMessage(M, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) << "a rebuild leaves the quit request";
    EXPECT_EQ(M.WParam, 3u);
}

TEST_F(AxisGridFixture, DefaultBarsFollowTheVisibleFieldsInOrder) {
    Table->Open();
    Table->FieldByName(u"City")->SetVisible(false);
    Bind();
    EXPECT_EQ(BarFieldNames(Grid), (Names{"Id", "Name", "Code", "Active"}));
    EXPECT_EQ(Grid->AxisBars()->State(), csDefault);
    EXPECT_FALSE(Grid->AxisBars()->GetAxisBar(0)->Stored());

    Table->FieldByName(u"Name")->SetVisible(false);
    EXPECT_EQ(BarFieldNames(Grid), (Names{"Id", "Code", "Active"}));
    // City is shown before Name, yet Name returns to second place and City to last: the order
    // comes from the fields' indexes, not from when they were shown.
    Table->FieldByName(u"City")->SetVisible(true);
    Table->FieldByName(u"Name")->SetVisible(true);
    EXPECT_EQ(BarFieldNames(Grid), (Names{"Id", "Name", "Code", "Active", "City"}));
    Table->FieldByName(u"Active")->SetIndex(0);
    EXPECT_EQ(BarFieldNames(Grid), (Names{"Active", "Id", "Name", "Code", "City"}));

    // Reopening restores the table's own field order: Active, moved to index 0 above, is fourth
    // again, and the field added while closed comes last.
    Table->Close();
    AddInteger(Table, u"Extra");
    Table->Open();
    EXPECT_EQ(BarFieldNames(Grid), (Names{"Id", "Name", "Code", "Active", "City", "Extra"}));
}

TEST_F(AxisGridFixture, MovingADefaultBarMovesItsFieldInTheDataSet) {
    Table->Open();
    Bind();
    // Bar 3 is Active, after Id, Name and Code. Default bars mirror the dataset, so the move has
    // to reach the field order too.
    Grid->AxisBars()->GetAxisBar(3)->SetIndex(0);
    EXPECT_EQ(Table->Fields()[0]->FieldName(), u"Active");
    EXPECT_EQ(BarFieldNames(Grid), (Names{"Active", "Id", "Name", "Code", "City"}));
}

TEST_F(AxisGridFixture, AnInactiveLinkLeavesOneUnboundBar) {
    Bind();
    Grid->LayoutChangedNotify();
    ASSERT_EQ(Grid->AxisBars()->Count(), 1);
    EXPECT_EQ(Grid->AxisBars()->GetAxisBar(0)->BoundField(), nullptr);
    EXPECT_FALSE(Grid->AxisBars()->GetAxisBar(0)->Stored());

    Table->Open();
    EXPECT_EQ(Grid->AxisBars()->Count(), 5);
    Table->Close();
    // A dash stands for a bar without a bound field, even if the bar has a field name.
    EXPECT_EQ(BarFieldNames(Grid), (Names{"-"}));
}

TEST_F(AxisGridFixture, CustomizedBarsKeepTheirOrderAndRebindByName) {
    Bind();
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    // Written in lower case on purpose: the name is matched to the field Code regardless of case.
    Grid->AxisBars()->Add()->SetFieldName(u"code");
    Grid->AxisBars()->Add()->SetFieldName(u"Id");
    Grid->AxisBars()->Add()->SetFieldName(u"Missing");
    Grid->EndLayout();
    EXPECT_EQ(Grid->AxisBars()->State(), csCustomized);
    EXPECT_EQ(BarFieldNames(Grid), (Names{"-", "-", "-"}));

    Table->Open();
    EXPECT_EQ(BarFieldNames(Grid), (Names{"Code", "Id", "-"}));
    EXPECT_EQ(Grid->AxisBars()->GetAxisBar(0)->FieldName(), u"Code") << "the field's own spelling wins";
    EXPECT_EQ(Grid->AxisBars()->GetAxisBar(2)->FieldName(), u"Missing");
    // The bar named Missing has no field but keeps its place in the map, so the field count is 3
    // although only two fields are bound.
    EXPECT_TRUE(Grid->DataLink()->SparseMap());
    EXPECT_EQ(Grid->FieldCount(), 3);

    Table->Close();
    Table->Open();
    EXPECT_EQ(BarFieldNames(Grid), (Names{"Code", "Id", "-"}));
}

TEST_F(AxisGridFixture, UnstoredBarsAfterAStoredOneAreFreed) {
    Table->Open();
    Bind();
    ASSERT_EQ(Grid->AxisBars()->Count(), 5);
    TAxisBarKx* Own = Grid->AxisBars()->Add();
    Own->SetFieldName(u"City");
    // Five default bars plus the added one leave just the added one, because default bars do not
    // live beside a stored bar.
    ASSERT_EQ(Grid->AxisBars()->Count(), 1);
    EXPECT_EQ(Grid->AxisBars()->GetAxisBar(0), Own);
    EXPECT_EQ(Grid->AxisBars()->State(), csCustomized);
    EXPECT_EQ(BarFieldNames(Grid), (Names{"City"}));
}

TEST_F(AxisGridFixture, AFieldThatGoesAwayIsDroppedFromItsBar) {
    Table->Open();
    Bind();
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    Grid->AxisBars()->Add()->SetFieldName(u"Name");
    Grid->EndLayout();
    TAxisBarKx* Bar = Grid->AxisBars()->GetAxisBar(0);
    ASSERT_NE(Bar->BoundField(), nullptr);
    Table->Close();
    Table->Open();
    // The bar object outlives the reopening while its field does not, so the comparison uses a
    // field looked up afresh.
    EXPECT_EQ(Bar->BoundField(), Table->FieldByName(u"Name")) << "rebound to the new field object";
}

TEST_F(AxisGridFixture, SelectedFieldWritesOnlyToABarThatShowsIt) {
    Table->Open();
    Bind();
    Grid->Selected = 1;
    Grid->SetSelectedField(nullptr);
    EXPECT_EQ(Grid->Selected, 1);
    Grid->SetSelectedField(Table->FieldByName(u"Code"));
    EXPECT_EQ(Grid->Selected, 2);
    EXPECT_EQ(Grid->SelectedField(), Table->FieldByName(u"Code"));
    // Hiding City removes its default bar, the last of five, so Code stays at index 2 and the next
    // call finds no bar to select.
    Table->FieldByName(u"City")->SetVisible(false);
    Grid->SetSelectedField(Table->FieldByName(u"City"));
    EXPECT_EQ(Grid->Selected, 2);
    Grid->Selected = -1;
    EXPECT_EQ(Grid->SelectedField(), nullptr);
}

} // namespace
} // namespace kx::test
