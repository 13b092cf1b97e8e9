// Tests of the consumer: provider and context selection, its errors, fixups while its owner
// streams in, the selected item and the services the provider asks for.
#include "dataprovider/DataConsumer.h"

#include "StreamSupport.h"
#include "TestProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kx::test {
namespace {

// A provider with contexts A and B and the items a(b), c; a consumer without an owner.
class DataConsumerTest : public ::testing::Test {
protected:
    // The provider gets a and c at the top level and b below a, so deleting a takes b along. The
    // consumer starts without a provider; each test selects one itself.
    void SetUp() override {
        StartDataProvider();
        Provider.reset(New<TContextProvider>(nullptr));
        A = Provider->Add(u"a", u"Alpha");
        B = Provider->Add(Provider->Sub(A), u"b", u"Beta");
        C = Provider->Add(u"c", u"Gamma");
        Consumer.reset(New<TPxDataConsumer>(nullptr, std::vector<int>{}));
    }
    // Looks the service up anew on each call, because selecting a provider, losing it or
    // refreshing the services changes the extensions. Null means that the consumer has no item
    // selection at the moment.
    TPxDataConsumerItemSelect* Select() const {
        const int Index = Consumer->IndexOfExtensionClass(TPxDataConsumerItemSelect::StaticClass());
        return Index >= 0 ? static_cast<TPxDataConsumerItemSelect*>(Consumer->Extensions(Index)) : nullptr;
    }

    TOwnedPtr<TTestProvider> Provider;
    TPxBaseDataItem *A = nullptr, *B = nullptr, *C = nullptr;
    // Declared after the provider and so destroyed before it: at the end of a test the consumer
    // lets go of a provider that still exists.
    TOwnedPtr<TPxDataConsumer> Consumer;
};

TEST_F(DataConsumerTest, ProviderWithContextsSelectsItsFirstContextWhichIsNotStored) {
    // Selecting the provider also selects its first context and makes the services, so neither
    // needs a call of its own. A context that is merely this default is not written to a stream.
    Consumer->SetProviderIntf(Provider.get());
    EXPECT_EQ(Consumer->Context(), u"A");
    EXPECT_FALSE(Consumer->IsContextStored());
    ASSERT_NE(Select(), nullptr);
    // The name is matched without regard to case and reads back in the provider's spelling.
    Consumer->SetContext(u"b");
    EXPECT_EQ(Consumer->Context(), u"B");
    EXPECT_TRUE(Consumer->IsContextStored());
    // An empty name clears the context; it neither raises an error nor falls back to the first
    // one.
    Consumer->SetContext(u"");
    EXPECT_EQ(Consumer->ContextIntf(), nullptr);
}

struct ErrorCase {
    // Takes the consumer as an argument because the test makes a new one for each case.
    std::function<void(TPxDataConsumer&)> Act;
    const char16_t* Message;
    const char* What;
};

TEST_F(DataConsumerTest, ContextAndItemErrorsLeaveTheConsumerAsItWas) {
    TOwnedPtr<TTestProvider> Plain(New<TTestProvider>(nullptr));
    TOwnedPtr<TContextProvider> Other(New<TContextProvider>(nullptr));
    const ErrorCase Cases[] = {
        {[](TPxDataConsumer& C) { C.SetContext(u"A"); }, u"You must specify a provider before setting the context",
         "context without a provider"},
        {[&](TPxDataConsumer& C) {
             C.SetProviderIntf(Plain.get());
             C.SetContext(u"A");
         },
         u"Provider does not support contexts", "provider without contexts"},
        {[&](TPxDataConsumer& C) {
             C.SetProviderIntf(Provider.get());
             C.SetContext(u"Z");
         },
         u"Provider has no context named \"Z\"", "unknown context"},
        {[&](TPxDataConsumer& C) {
             C.SetProviderIntf(Provider.get());
             // The context exists, but in another provider; belonging to the selected provider is
             // what counts.
             C.SetContextIntf(Other->Contexts()->ContextAt(1));
         },
         u"The specified context is not part of the same provider", "another provider's context"},
        {[](TPxDataConsumer& C) { New<TPxDataConsumerItemSelect>(&C)->SetItem(u"a"); },
         u"You must specify a provider before setting the item", "item without a provider"},
        {[&](TPxDataConsumer& C) {
             C.SetProviderIntf(Provider.get());
             // Select() looks in the fixture's consumer, which is the same object as the argument
             // C here.
             Select()->SetItem(u"zz");
         },
         u"Item not found in the selected context", "unknown item"},
    };
    for (const ErrorCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // A new consumer for each case, so that a provider selected by one case is not there in
        // the next.
        Consumer.reset(New<TPxDataConsumer>(nullptr, std::vector<int>{}));
        try {
            Case.Act(*Consumer);
            ADD_FAILURE() << "no error";
        } catch (const EPxDataConsumer& Error) {
            EXPECT_EQ(Error.Message(), Case.Message);
        }
        // The context is empty where no provider with contexts was selected, and A where selecting
        // one chose its first context before the failing call. The refused context is not kept.
        EXPECT_TRUE(Consumer->Context() == u"" || Consumer->Context() == u"A");
        // An error must not skip the leaving calls: both depths are back at zero although the
        // action threw.
        EXPECT_EQ(Provider->ConsumerDepth(), 0u);
        EXPECT_EQ(Provider->ContextDepth(), 0u);
    }
    // Plain and Other are locals and end with this function, while the consumer is a member of the
    // fixture; it is freed here so that it does not outlive them.
    Consumer.reset();
}

TEST_F(DataConsumerTest, SelectingAnItemAndDeletingItsParentClearsTheSelection) {
    Consumer->SetProviderIntf(Provider.get());
    Select()->SetItem(u"b");
    EXPECT_EQ(Select()->GetItemIntf(), static_cast<IPxDataItem*>(B));
    EXPECT_EQ(Select()->Item(), u"b");
    // Index 0 is a, the first item added. The selected b lies below it, so the selection must also
    // notice the removal of an ancestor.
    TTestProvider::Management(Provider->TopLevelItems())->DeleteAt(0);
    EXPECT_EQ(Select()->GetItemIntf(), nullptr);
    EXPECT_EQ(Select()->Item(), u"");
    // Deleting an unrelated item keeps a selection.
    Select()->SetItem(u"c");
    auto* D = Provider->Add(u"d", u"Delta");
    TTestProvider::Management(Provider->TopLevelItems())->DeleteAt(D->IndexInOwner());
    EXPECT_EQ(Select()->GetItemIntf(), static_cast<IPxDataItem*>(C));
}

TEST_F(DataConsumerTest, ServiceVetoedBeforeCreationIsNotMade) {
    std::vector<String> Made;
    Consumer->BeforeCreateSubSvc = [](TPxDataConsumer*, TPxDataConsumerAggregatedObjectClass& Class) {
        // The class comes by reference, and setting it to null is the veto. Comparing addresses is
        // enough, as StaticClass() returns the same object on each call.
        if (Class == &TPxDataConsumerItemSelect::StaticClass()) {
            Class = nullptr;
        }
    };
    Consumer->AfterCreateSubSvc = [&](TPxDataConsumer*, TPxDataConsumerAggregatedObject* Service) {
        Made.push_back(Service->ClassName());
    };
    Consumer->SetProviderIntf(Provider.get());
    EXPECT_EQ(Select(), nullptr);
    // A vetoed service is not announced to AfterCreateSubSvc either.
    EXPECT_TRUE(Made.empty());
    Consumer->BeforeCreateSubSvc = nullptr;
    // Removing the veto makes nothing by itself; the refresh asks for the services again and
    // creates the missing one.
    Consumer->RefreshServices();
    EXPECT_NE(Select(), nullptr);
    EXPECT_EQ(Made, std::vector<String>{u"TPxDataConsumerItemSelect"});
}

TEST_F(DataConsumerTest, EnterAndLeaveStayBalancedWhenAServiceFails) {
    Consumer->BeforeCreateSubSvc = [](TPxDataConsumer*, TPxDataConsumerAggregatedObjectClass&) {
        throw EPxException(u"refused");
    };
    // The hook throws in the middle of selecting the provider, after which both depths must still
    // be zero.
    EXPECT_THROW(Consumer->SetProviderIntf(Provider.get()), EPxException);
    EXPECT_EQ(Provider->ConsumerDepth(), 0u);
    EXPECT_EQ(Provider->ContextDepth(), 0u);
    Consumer->BeforeCreateSubSvc = nullptr;
    // The service is made without setting the provider again, so the failed call left the provider
    // selected.
    Consumer->RefreshServices();
    EXPECT_THROW(Select()->SetItem(u"nothing"), EPxDataConsumer);
    EXPECT_EQ(Provider->ConsumerDepth(), 0u);
    EXPECT_EQ(Provider->ContextDepth(), 0u);
}

TEST_F(DataConsumerTest, ProviderThatGoesAwayLeavesTheConsumerWithout) {
    std::vector<TPxDataConsumerChangeReason> Reasons;
    Consumer->OnChanged = [&](TPxDataConsumer*, TPxDataConsumerChangeReason Reason) { Reasons.push_back(Reason); };
    Consumer->SetProviderIntf(Provider.get());
    // Selecting the provider also selects a context, but the provider change is the last reason
    // reported.
    EXPECT_EQ(Reasons.back(), ccrProviderSelect);
    // Frees the provider while the consumer is still linked to it; the consumer has to drop
    // provider, context and services by itself.
    Provider.reset();
    EXPECT_EQ(Consumer->ProviderIntf(), nullptr);
    EXPECT_EQ(Consumer->ContextIntf(), nullptr);
    EXPECT_EQ(Select(), nullptr); // services need a provider
}

// A host streamed with its consumer's context and item: both come before the provider in the
// stream and apply once the host has loaded.
TEST(DataConsumerStreamTest, ContextAndItemSetWhileTheOwnerLoadsApplyAfterLoaded) {
    StartDataProvider();
    TOwnedPtr<TConsumerHost> Host(New<TConsumerHost>(nullptr));
    Host->SetName(u"Host");
    // Owned by the host, so it is streamed with it and the copy gets a provider of its own.
    auto* Provider = New<TContextProvider>(Host.get());
    Provider->SetName(u"Prov");
    TPxBaseDataItem* A = Provider->Add(u"a", u"Alpha");
    Provider->Add(Provider->Sub(A), u"b", u"Beta");
    Host->SetProvider(Provider);
    // B and not A, because the first context is the default and would not be stored.
    Host->Consumer()->SetContext(u"B");
    auto* Select = static_cast<TPxDataConsumerItemSelect*>(Host->Consumer()->Extensions(
        Host->Consumer()->IndexOfExtensionClass(TPxDataConsumerItemSelect::StaticClass())));
    Select->SetItem(u"b");
    const TBytes Saved = SaveToBytes(*Host);

    TOwnedPtr<TConsumerHost> Copy(New<TConsumerHost>(nullptr));
    LoadFromBytes(Saved, *Copy);
    TPxDataConsumer* Consumer = Copy->Consumer();
    ASSERT_NE(Copy->Provider(), nullptr);
    EXPECT_EQ(Consumer->Context(), u"B");
    // Nothing may still be waiting once the owner has loaded.
    EXPECT_FALSE(Consumer->IsLoading());
    const int Index = Consumer->IndexOfExtensionClass(TPxDataConsumerItemSelect::StaticClass());
    ASSERT_GE(Index, 0);
    EXPECT_EQ(static_cast<TPxDataConsumerItemSelect*>(Consumer->Extensions(Index))->Item(), u"b");
    // Saving the copy gives the same bytes, so the round trip neither loses nor adds a property.
    EXPECT_EQ(SaveToBytes(*Copy), Saved);
}

// The lookup of the fixture's Select() for tests without the fixture, on a consumer passed in.
TPxDataConsumerItemSelect* SelectOf(TPxDataConsumer& Consumer) {
    const int Index = Consumer.IndexOfExtensionClass(TPxDataConsumerItemSelect::StaticClass());
    return Index >= 0 ? static_cast<TPxDataConsumerItemSelect*>(Consumer.Extensions(Index)) : nullptr;
}

// The bytes with the first run From replaced by To (both one byte a character).
TBytes Patched(TBytes Bytes, const std::string& From, const std::string& To) {
    const auto At = std::search(Bytes.begin(), Bytes.end(), From.begin(), From.end());
    EXPECT_NE(At, Bytes.end()) << From;
    if (At != Bytes.end()) {
        // Taken as an index before the erase, which invalidates the iterator At.
        const auto Index = At - Bytes.begin();
        Bytes.erase(At, At + static_cast<std::ptrdiff_t>(From.size()));
        Bytes.insert(Bytes.begin() + Index, To.begin(), To.end());
    }
    return Bytes;
}

// A refused stream used to leave its context name waiting for ever (IsLoading stayed true, and the
// name came back with the next provider), and one whose item could not be found left the provider
// it had made alive and linked: freeing it tried the waiting context and raised from inside its
// destruction.
TEST(DataConsumerStreamTest, ARefusedStreamLeavesNothingWaitingAndNothingItMade) {
    StartDataProvider();
    TOwnedPtr<TConsumerHost> Source(New<TConsumerHost>(nullptr));
    Source->SetName(u"Host");
    auto* Made = New<TContextProvider>(Source.get());
    Made->SetName(u"Prov");
    Made->Add(Made->Sub(Made->Add(u"a", u"Alpha")), u"b", u"Beta");
    Source->SetProvider(Made);
    Source->Consumer()->SetContext(u"B");
    SelectOf(*Source->Consumer())->SetItem(u"b");
    const TBytes Saved = SaveToBytes(*Source);
    // A stream that names a context but brings no provider for it.
    const TBytes ContextOnly = HandStream(u"TConsumerHost", u"Host", [](TWriter& W) {
        W.WritePropName(u"Consumer.Context");
        W.WriteString(u"B");
    });

    // The patterns begin with the length of the property name, 16 for Consumer.Context and 4 for
    // Item, and the replacements are as long as the originals, so the lengths in the stream stay
    // right. The literals are split because a hex escape would take a following B, C or b as a
    // further digit.
    const struct {
        TBytes Stream;
        const char16_t* Message;
        const char* What;
    } Cases[] = {
        {TBytes(ContextOnly.begin(), ContextOnly.end() - 2), u"", "the stream ends after the context"},
        {ContextOnly, u"You must specify a provider before setting the context", "a context and no provider"},
        {Patched(Saved,
                 "\x10"
                 "Consumer.Context\x06\x01"
                 "B",
                 "\x10"
                 "Consumer.Context\x06\x01"
                 "Z"),
         u"Provider has no context named \"Z\"", "a context the stream's provider does not have"},
        {Patched(Saved,
                 "\x04"
                 "Item\x06\x01"
                 "b",
                 "\x04"
                 "Item\x06\x01"
                 "x"),
         u"Item not found in the selected context", "an item the stream's provider does not have"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TOwnedPtr<TConsumerHost> Host(New<TConsumerHost>(nullptr));
        Host->SetName(u"Host");
        try {
            LoadFromBytes(Case.Stream, *Host);
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            // An empty message accepts the text of whatever Exception the cut stream raises.
            if (*Case.Message != 0) {
                EXPECT_EQ(Error.Message(), Case.Message);
            }
        }
        TPxDataConsumer* Consumer = Host->Consumer();
        // The provider that the stream created inside the host must be gone, not just unlinked.
        EXPECT_EQ(Host->ComponentCount(), 0);
        EXPECT_EQ(Host->Provider(), nullptr);
        EXPECT_EQ(Consumer->ProviderIntf(), nullptr);
        EXPECT_FALSE(Consumer->IsLoading());

        TOwnedPtr<TContextProvider> Later(New<TContextProvider>(nullptr));
        // The same name as the item in the refused stream, so an item still waiting would be found
        // here and show up in the check below.
        Later->Add(u"b", u"Beta");
        Host->SetProvider(Later.get());
        EXPECT_EQ(Consumer->Context(), u"A") << "the refused stream's context is not applied";
        ASSERT_NE(SelectOf(*Consumer), nullptr);
        EXPECT_EQ(SelectOf(*Consumer)->Item(), u"");
        // Later is declared after Host and so destroyed first; unlinking it here ends the link
        // while both exist.
        Host->SetProvider(nullptr);
    }
}

} // namespace
} // namespace kx::test
