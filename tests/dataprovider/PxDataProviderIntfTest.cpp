// Tests of the shared routines: pushing a consumer and its context, and item visibility.
#include "dataprovider/PxDataProviderIntf.h"

#include "TestProvider.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

TEST(SelectConsumerTest, SelectRollsBackTheConsumerWhenTheContextPushFails) {
    StartDataProvider();
    TOwnedPtr<TTestProvider> Provider(New<TTestProvider>(nullptr));
    TOwnedPtr<TPxDataConsumer> Consumer(New<TPxDataConsumer>(nullptr, std::vector<int>{}));
    // A plain round of select and release comes first, to show that both calls work on this
    // provider before a failure is forced.
    SelectConsumerAndContext(Provider.get(), Consumer.get(), nullptr);
    EXPECT_EQ(Provider->CurrentConsumer(), static_cast<IPxDataConsumer*>(Consumer.get()));
    ReleaseConsumerAndContext(Provider.get());
    EXPECT_EQ(Provider->ConsumerDepth(), 0u);

    // PushContext now throws before it stores anything. The consumer depth of 0 afterwards
    // therefore shows that the consumer's own push was undone.
    Provider->FailPushContext = true;
    EXPECT_THROW(SelectConsumerAndContext(Provider.get(), Consumer.get(), nullptr), EPxException);
    EXPECT_EQ(Provider->ConsumerDepth(), 0u);
    EXPECT_EQ(Provider->ContextDepth(), 0u);
}

TEST(SelectConsumerTest, ReleasePushesTheConsumerAgainWhenTheContextPopFails) {
    StartDataProvider();
    TOwnedPtr<TTestProvider> Provider(New<TTestProvider>(nullptr));
    TOwnedPtr<TPxDataConsumer> Consumer(New<TPxDataConsumer>(nullptr, std::vector<int>{}));
    SelectConsumerAndContext(Provider.get(), Consumer.get(), nullptr);
    Provider->FailPopContext = true;
    EXPECT_THROW(ReleaseConsumerAndContext(Provider.get()), EPxException);
    // After the failed release the consumer is current and the context still on its stack, the
    // same state as before the call, so the release can be tried again.
    EXPECT_EQ(Provider->CurrentConsumer(), static_cast<IPxDataConsumer*>(Consumer.get()));
    // The null context takes a place on the stack like any other, hence a depth of 1.
    EXPECT_EQ(Provider->ContextDepth(), 1u);
    Provider->FailPopContext = false;
    ReleaseConsumerAndContext(Provider.get());
    EXPECT_EQ(Provider->ConsumerDepth(), 0u);
}

// A consumer that answers a visibility state, and an item that answers its own.
class TVisibilityConsumer : public TPxDataConsumer, public IItemVisibilityQuery {
public:
    int ItemVisibility(IPxDataItem*) override { return State; }
    int State = 3;
};

class TOwnVisibilityItem : public TPxBaseDataItem, public IItemOwnVisibility {
public:
    int OwnVisibility() override { return State; }
    int State = 3;
};

// An answer of -1 is never asked for: the test then uses a consumer or an item that lacks the
// interface.
struct VisibilityCase {
    int Consumer; // -1: the consumer does not answer
    int Own;      // -1: the item does not answer
    int Expected;
};

// The item's own answer counts only where the consumer left 2 or 3.
const VisibilityCase VisibilityCases[] = {
    {-1, -1, 3}, {-1, 0, 0}, {-1, 5, 5}, {0, 1, 0}, {1, 0, 1},  {2, 0, 0},
    {3, 7, 7},   {2, -1, 2}, {4, 0, 4},  {9, 0, 9}, {-1, 2, 2},
};

// Consumer 4 with own 0 gives 4, since the consumer has decided; consumer 2 with own 0 gives 0,
// since 2 leaves it to the item. Consumer 2 with a silent item stays 2, and with both silent the
// result is 3.
TEST(ItemVisibleStateTest, ConsumerAnswerFirstThenTheItemsOwn) {
    StartDataProvider();
    // A null item gives the default of 3 and needs no provider.
    EXPECT_EQ(ItemVisibleState(nullptr), 3);
    TOwnedPtr<TTestProvider> Provider(New<TTestProvider>(nullptr));
    TOwnedPtr<TVisibilityConsumer> Asking(New<TVisibilityConsumer>(nullptr, std::vector<int>{}));
    TOwnedPtr<TPxDataConsumer> Silent(New<TPxDataConsumer>(nullptr, std::vector<int>{}));
    auto* Own = New<TOwnVisibilityItem>(Provider->TopLevelItems());
    auto* Plain = New<TPxBaseDataItem>(Provider->TopLevelItems());
    TTestProvider::Management(Provider->TopLevelItems())->AddItem(Own);
    TTestProvider::Management(Provider->TopLevelItems())->AddItem(Plain);
    for (const VisibilityCase& Case : VisibilityCases) {
        SCOPED_TRACE(testing::Message() << "consumer " << Case.Consumer << ", own " << Case.Own);
        Asking->State = Case.Consumer;
        Own->State = Case.Own;
        // A negative number picks the object without the interface, so the State of -1 set above
        // is not read.
        Provider->PushConsumer(Case.Consumer < 0 ? static_cast<IPxDataConsumer*>(Silent.get()) : Asking.get());
        EXPECT_EQ(ItemVisibleState(Case.Own < 0 ? static_cast<IPxDataItem*>(Plain) : Own), Case.Expected);
        // Popping after each case leaves the stack empty, so the next case is decided by its own
        // consumer alone.
        Provider->PopConsumer();
    }
}

} // namespace
} // namespace kx::test
