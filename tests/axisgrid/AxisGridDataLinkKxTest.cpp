// Tests of the axis grid's data link: the field map, DefaultFields, the modified flag across the
// link's notifications, the UpdateData guard and Reset.
#include "tests/axisgrid/AxisGridTestSupport.h"

namespace kx::test {
namespace {

// The first mapping allocates 8 entries, and the map doubles only when a mapping no longer fits:
// the 9th takes it to 16 and the 17th to 32.
TEST_F(AxisGridFixture, TheFieldMapGrowsByDoublingAndAnswersNilOutsideIt) {
    Table->Open();
    Bind();
    TAxisGridDataLinkKx* Link = Grid->DataLink();
    Link->ClearMapping();
    // Only a sparse map keeps a place for a name the dataset lacks; a dense one raises an error
    // instead.
    Link->SetSparseMap(true);
    EXPECT_EQ(Link->FieldMapSize(), 0);
    Link->AddMapping(u"Name");
    EXPECT_EQ(Link->FieldMapSize(), 8);
    // Fills positions 1 to 7, odd ones with a missing name and even ones with Code, which is what
    // the lookups at 1 and 2 below rely on.
    for (int I = 1; I < 8; ++I) {
        Link->AddMapping(I % 2 ? u"Missing" : u"Code");
    }
    EXPECT_EQ(Link->FieldMapSize(), 8);
    Link->AddMapping(u"City");
    EXPECT_EQ(Link->FieldMapSize(), 16);
    for (int I = 9; I < 17; ++I) {
        Link->AddMapping(u"Id");
    }
    EXPECT_EQ(Link->FieldCount(), 17);
    EXPECT_EQ(Link->FieldMapSize(), 32);

    EXPECT_EQ(Link->GetFields(0), Table->FieldByName(u"Name"));
    EXPECT_EQ(Link->GetFields(1), nullptr) << "a missing field maps to -1";
    EXPECT_EQ(Link->GetFields(2), Table->FieldByName(u"Code"));
    EXPECT_EQ(Link->GetFields(8), Table->FieldByName(u"City"));
    EXPECT_EQ(Link->GetFields(-1), nullptr);
    // Position 17 lies inside the 32 allocated entries but past the 17 in use, so the bound has to
    // be the count and not the size.
    EXPECT_EQ(Link->GetFields(17), nullptr);
    EXPECT_FALSE(Link->DefaultFields()) << "a sparse map with a missing field";

    Link->ClearMapping();
    EXPECT_EQ(Link->FieldCount(), 0);
    EXPECT_EQ(Link->FieldMapSize(), 0);
}

TEST_F(AxisGridFixture, ADenseMapRefusesAMissingFieldAndKeepsItsEntries) {
    Table->Open();
    Bind();
    TAxisGridDataLinkKx* Link = Grid->DataLink();
    ASSERT_FALSE(Link->SparseMap());
    const int Before = Link->FieldCount();
    // The refusal must come before the entry is counted, or the map would keep a position for a
    // field that was never found.
    EXPECT_EQ(MessageOf([&] { Link->AddMapping(u"Missing"); }), u"People: Field 'Missing' not found");
    EXPECT_EQ(Link->FieldCount(), Before);
    EXPECT_TRUE(Link->DefaultFields()) << "a dense map never makes DefaultFields false";
}

TEST_F(AxisGridFixture, WithoutADataSetDefaultFieldsIsTrue) {
    EXPECT_TRUE(Grid->DataLink()->DefaultFields());
    EXPECT_EQ(Grid->DataLink()->GetFields(0), nullptr);
}

TEST_F(AxisGridFixture, TheModifiedFlagFollowsTheLinkEvents) {
    OpenWithRows();
    Bind();
    TAxisGridDataLinkKx* Link = Grid->DataLink();
    // Before brings the dataset into the state wanted, Event is the one notification under test,
    // and StaysModified tells whether the flag survives it.
    struct Case {
        const char* Name;
        std::function<void()> Before;
        std::function<void()> Event;
        bool StaysModified;
    };
    auto None = [] {};
    const Case Cases[] = {
        {"active changed", None, [&] { Link->ActiveChanged(); }, false},
        {"data set changed", None, [&] { Link->DataSetChanged(); }, false},
        {"data set scrolled", None, [&] { Link->DataSetScrolled(1); }, true},
        {"editing changed in browse", None, [&] { Link->EditingChanged(); }, false},
        {"editing changed in edit", [&] { Table->Edit(); }, [&] { Link->EditingChanged(); }, true},
        {"record changed", None, [&] { Link->RecordChanged(nullptr); }, false},
        {"check browse mode", None, [&] { Link->CheckBrowseMode(); }, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Before();
        // Set after Before, because opening an edit sends notifications of its own; what remains
        // of the flag then depends on Event alone.
        Link->Modified();
        C.Event();
        EXPECT_EQ(Link->IsModified(), C.StaysModified);
        // Closes the edit that one of the rows opens, so the next row starts in browse state.
        Table->Cancel();
    }
}

TEST_F(AxisGridFixture, ScrollingAndActivationRememberTheCurrentBookmark) {
    OpenWithRows();
    Bind();
    TAxisGridDataLinkKx* Link = Grid->DataLink();
    EXPECT_EQ(Link->LastBookmark(), Table->Bookmark());
    Table->Next();
    EXPECT_EQ(Link->LastBookmark(), Table->Bookmark());
    Table->Edit();
    // This notification also makes the link note the dataset's state, here while the edit is still
    // open.
    Link->CheckBrowseMode();
    EXPECT_EQ(Link->LastDataSetState(), dsEdit);
    Table->Cancel();
}

TEST_F(AxisGridFixture, TheUpdateDataGuardIsResetAfterAThrowingWrite) {
    OpenWithRows();
    Bind();
    TAxisGridDataLinkKx* Link = Grid->DataLink();
    Grid->Selected = 1;
    ASSERT_TRUE(Grid->CanEditCurrentCell());
    // The text waits in the grid and reaches the field only through UpdateData.
    Grid->SetEditText(u"Zed");
    Grid->ThrowOnUpdate = true;
    EXPECT_EQ(MessageOf([&] { Link->UpdateData(); }), u"write failed");
    EXPECT_FALSE(Link->InUpdateData());
    EXPECT_TRUE(Link->IsModified()) << "the next UpdateData tries again";

    Grid->ThrowOnUpdate = false;
    // The count restarts so that the failed attempt does not enter into it.
    Grid->Updates = 0;
    Link->UpdateData();
    EXPECT_EQ(Grid->Updates, 1);
    EXPECT_FALSE(Link->IsModified());
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Zed");

    Link->UpdateData();
    EXPECT_EQ(Grid->Updates, 1) << "nothing modified, nothing written";
    // Flag and guard are now both set: the call must return without writing and leave the flag, so
    // the pending change is not lost.
    Link->Modified();
    Link->SetInUpdateData(true);
    Link->UpdateData();
    EXPECT_EQ(Grid->Updates, 1) << "no second write while one runs";
    EXPECT_TRUE(Link->IsModified());
    Link->SetInUpdateData(false);
    Table->Cancel();
}

TEST_F(AxisGridFixture, UpdateDataOnAnInactiveLinkDoesNothing) {
    // Bound but never opened, so the link is inactive; the flag must outlast the call because
    // nothing was saved.
    Bind();
    TAxisGridDataLinkKx* Link = Grid->DataLink();
    Link->Modified();
    Link->UpdateData();
    EXPECT_EQ(Grid->Updates, 0);
    EXPECT_TRUE(Link->IsModified());
}

// Reset has two branches: with nothing modified it cancels editing, and with a modified record it
// has the grid read the fields again and clears the flag without cancelling.
TEST_F(AxisGridFixture, ResetRereadsAModifiedRecordAndOtherwiseCancelsEditing) {
    OpenWithRows();
    Bind();
    TAxisGridDataLinkKx* Link = Grid->DataLink();
    Link->Reset();
    EXPECT_EQ(Grid->Cancels, 1);
    // Opening and binding may already have reported changes, so the test counts from here.
    const int Changes = Grid->FieldChanges;
    Link->Modified();
    Link->Reset();
    EXPECT_EQ(Grid->Cancels, 1);
    EXPECT_EQ(Grid->FieldChanges, Changes + 1);
    EXPECT_FALSE(Link->IsModified());
}

TEST_F(AxisGridFixture, FocusControlTakesOnlyAFieldABarShows) {
    OpenWithRows();
    Bind();
    Grid->SetAcquireFocus(false);
    TField* Hidden = Table->FieldByName(u"City");
    Hidden->SetVisible(false);
    TField* Asked = Hidden;
    // The field is passed by reference, and the link sets it to nil to say that the grid has taken
    // the request. A pointer left unchanged means some other control may still answer.
    Grid->DataLink()->FocusControl(Asked);
    EXPECT_EQ(Asked, Hidden) << "left for another control";
    TField* Shown = Table->FieldByName(u"Code");
    Asked = Shown;
    Grid->DataLink()->FocusControl(Asked);
    EXPECT_EQ(Asked, nullptr);
    // Code is the third bar, so taking the focus moves the selection to index 2.
    EXPECT_EQ(Grid->Selected, 2);
}

TEST_F(AxisGridFixture, TheLinkFlagsTheGridWhileItReportsAndPutsTheFlagsBack) {
    Table->Open();
    Bind();
    TAxisGridDataLinkKx* Link = Grid->DataLink();
    // The second round makes the grid raise during the notice, which shows that the flags are put
    // back on the way out of an exception as well.
    for (bool Throw : {false, true}) {
        SCOPED_TRACE(Throw ? "the grid raises" : "the grid returns");
        Grid->ThrowOnNotice = Throw;
        // The two records of what the grid saw are cleared in each round, so the second cannot
        // pass on the results of the first.
        Grid->FilterWhileActivating = false;
        Grid->FromDataSetWhileNotified = false;
        if (Throw) {
            EXPECT_THROW(Link->ActiveChanged(), Exception);
            EXPECT_THROW(Link->LayoutChanged(), Exception);
        } else {
            Link->ActiveChanged();
            Link->LayoutChanged();
        }
        EXPECT_TRUE(Grid->FilterWhileActivating);
        EXPECT_TRUE(Grid->FromDataSetWhileNotified);
        EXPECT_FALSE(Grid->IsFilter());
        EXPECT_FALSE(Grid->LayoutFromDataset());
    }
    Grid->ThrowOnNotice = false;
}

} // namespace
} // namespace kx::test
