/*
 * Checks how a collection reports changes, orders and numbers its items, copies them and builds
 * their name paths. A TGrid owns a TColumns collection of TColumn items. Adding or removing an
 * item reaches TColumns::Notify, and a changed width reaches TColumns::Update through the item's
 * Changed call; both append to Log, which the tests compare as a string. Log only grows, so a test
 * clears it just before the step it wants to measure.
 */
#include "platform/classes/Collection.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

class TColumn : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) {
        // Setting the value already held reports nothing; SetWidth(64) on a new column leaves Log
        // unchanged.
        if (Value == FWidth) {
            return;
        }
        FWidth = Value;
        // False says that only this item changed, so Update receives the item and not null.
        Changed(false);
    }
    void Assign(const TPersistent* Source) override {
        if (const auto* Other = dynamic_cast<const TColumn*>(Source)) {
            // Goes through the setter so that a copied width is reported like any other change.
            SetWidth(Other->FWidth);
            return;
        }
        TCollectionItem::Assign(Source);
    }

private:
    Integer FWidth = 64;
};

const TClassRef& TColumn::StaticClass() {
    static const TClassRef Ref = TClassBuilder<TColumn>(u"TColumn", &TCollectionItem::StaticClass())
                                     .IntProp(u"Width", &TColumn::Width, &TColumn::SetWidth)
                                     .Build();
    return Ref;
}

// Records what the collection reports, as one letter per call: U(pdate), a(dded), x(tracting), d(eleting).
class TColumns : public TOwnedCollection {
public:
    std::string Log;

protected:
    // Null stands for a change of the whole collection and logs "U"; a single item logs a small
    // "u" with its ID, such as "u0".
    void Update(TCollectionItem* Item) override { Log += Item ? "u" + std::to_string(Item->ID()) : std::string("U"); }
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
        Log += Action == cnAdded ? "a" : Action == cnExtracting ? "x" : "d";
    }
};

class TGrid : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    TColumns* Columns() const { return FColumns; }
    String GetNamePath() const override { return u"Grid1"; }
    // The grid does not free the collection; the fixture does.
    TColumns* FColumns = nullptr;
};

const TClassRef& TGrid::StaticClass() {
    static const TClassRef Ref = TClassBuilder<TGrid>(u"TGrid", &TPersistent::StaticClass())
                                     .ClassProp<TCollection>(u"Columns", &TGrid::Columns)
                                     .Build();
    return Ref;
}

class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override { Grid.FColumns = Columns = New<TColumns>(&Grid, TColumn::StaticClass()); }
    // Runs while Grid still exists, so the collection never outlives the owner it points to.
    void TearDown() override { Columns->Free(); }
    TColumn* Col(int I) const { return static_cast<TColumn*>(Columns->Items(I)); }

    TGrid Grid;
    TColumns* Columns = nullptr;
};

TEST_F(CollectionTest, ChangesReportOnceOutsideAndAtTheEndOfAnUpdateBracket) {
    Columns->Add();
    EXPECT_EQ(Columns->Log, "aU");
    Columns->Log.clear();
    Col(0)->SetWidth(10);
    EXPECT_EQ(Columns->Log, "u0") << "an item's own change names the item";

    Columns->Log.clear();
    Columns->BeginUpdate();
    // Brackets nest by count: the first EndUpdate only goes from 2 to 1 and stays silent, the
    // second reaches 0 and sends a single "U" for everything.
    Columns->BeginUpdate();
    Columns->Add();
    Columns->Add();
    Col(1)->SetWidth(5);
    Columns->Delete(0);
    Columns->EndUpdate();
    // Notify is not held back by the bracket, only Update is. The two adds log "aa", the delete
    // logs "d" and then "x", and the width change leaves no entry of its own.
    EXPECT_EQ(Columns->Log, "aadx") << "nothing reported while the bracket is open";
    Columns->EndUpdate();
    EXPECT_EQ(Columns->Log, "aadxU");
    EXPECT_EQ(Columns->UpdateCount(), 0);
}

TEST_F(CollectionTest, ItemsMoveWithinAndBetweenCollectionsKeepingIdsUnique) {
    for (int I = 0; I < 3; ++I) {
        Col(Columns->Add()->Index())->SetWidth(I);
    }
    // IDs and widths both start as 0, 1, 2. Moving the first item to the end gives the order 1, 2,
    // 0, and each item keeps its ID.
    Col(0)->SetIndex(2);
    EXPECT_EQ(Col(0)->Width(), 1);
    EXPECT_EQ(Col(2)->Width(), 0);
    EXPECT_EQ(Col(2)->ID(), 0);
    EXPECT_EQ(Columns->FindItemID(0), Col(2));
    try {
        Col(0)->SetIndex(3);
        FAIL() << "no error";
    } catch (const EListError& E) {
        EXPECT_EQ(E.Message(), u"List index out of bounds (3)");
    }

    TColumns* Other = New<TColumns>(nullptr, TColumn::StaticClass());
    Other->Add();
    // Kept in a variable because Col(0) names a different item after the move.
    TColumn* Moving = Col(0);
    Columns->Log.clear();
    Moving->SetCollection(Other);
    EXPECT_EQ(Columns->Log, "xU");
    // The first "aU" is from Other's own Add, the second from the arriving item. That Add took ID
    // 0, so the newcomer gets 1.
    EXPECT_EQ(Other->Log, "aUaU");
    EXPECT_EQ(Moving->Collection(), Other);
    EXPECT_EQ(Moving->ID(), 1) << "a new ID in the new collection";
    EXPECT_EQ(Columns->Count(), 2);
    Other->Free();

    // Columns now holds IDs 2 and 0. Deleting the first leaves 0, and the next Add gives 3,
    // because the counter goes on even when lower numbers are free.
    Columns->Delete(0);
    Columns->Add();
    EXPECT_EQ(Col(1)->ID(), 3) << "IDs are not reused";
    Columns->ClearAndResetID();
    EXPECT_EQ(Columns->Add()->ID(), 0);
}

TEST_F(CollectionTest, AssignCopiesItemsOneByOne) {
    TColumns* Source = New<TColumns>(nullptr, TColumn::StaticClass());
    static_cast<TColumn*>(Source->Add())->SetWidth(7);
    static_cast<TColumn*>(Source->Add())->SetWidth(8);
    Columns->Add();
    Columns->Log.clear();
    Columns->Assign(Source);
    ASSERT_EQ(Columns->Count(), 2);
    EXPECT_EQ(Col(0)->Width(), 7);
    EXPECT_EQ(Col(1)->Width(), 8);
    // The old item leaves, two arrive, and one "U" closes the whole copy; the width changes made
    // on the way are not reported singly.
    EXPECT_EQ(Columns->Log, "xaaU");
    Source->Free();
}

TEST_F(CollectionTest, NamePathsFollowTheOwnersProperty) {
    Columns->Add();
    Columns->Add();
    EXPECT_EQ(Columns->GetNamePath(), u"Grid1.Columns");
    // The number in brackets is the item's index, not its ID.
    EXPECT_EQ(Col(1)->GetNamePath(), u"Grid1.Columns[1]");
    EXPECT_EQ(Col(1)->DisplayName(), u"TColumn");
    EXPECT_THROW(Columns->Items(2), EListError);
    EXPECT_THROW(Columns->Insert(3), EListError);
    EXPECT_EQ(Columns->Insert(0)->Index(), 0);
}

} // namespace
} // namespace kx
