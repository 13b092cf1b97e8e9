// DataItemsTarget.cpp: a component stream read into a data provider's item list: items, their
// extensions ("Extensions") and sub-lists ("SubItems"), all named by class in the stream.
// Invariant: no crash or leak; read or refused, every item is where its list says (owner, index,
// parent of its sub-list); a stream that was read saves and reads back to the same bytes from its
// first save on.
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "tests/dataprovider/TestProvider.h"

namespace {

using namespace kx;
using kx::fuzz::Require;

using TProviderPtr = TOwnedPtr<test::TTestProvider>;

void CheckTree(IPxDataItems* List, int Depth = 0) {
    Require(Depth < 100000, "a tree deeper than its stream");
    for (int I = 0; I < List->ItemCount(); ++I) {
        IPxDataItem* Item = List->ItemAt(I);
        Require(Item->OwnerItems() == List && Item->IndexInOwner() == I, "an item is not where its list says");
        if (auto* Sub = Supports<IPxDataItems>(Item)) {
            Require(Sub->ParentItem() == Item, "a sub-list names another parent");
            CheckTree(Sub, Depth + 1);
        }
    }
}

TProviderPtr NewProvider() {
    TProviderPtr Provider(New<test::TTestProvider>(nullptr));
    Provider->SetName(u"P");
    return Provider;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    test::StartDataProvider();
    TProviderPtr Provider = NewProvider();
    try {
        kx::fuzz::LoadComponent(kx::fuzz::BytesOf(Data, Size), *Provider);
    } catch (const Exception&) {
        CheckTree(Provider->TopLevelItems());
        return 0;
    }
    CheckTree(Provider->TopLevelItems());
    // An item given an empty ID is written without it (the stream stores no empty string) and gets
    // a new ID when read back, so the form is stable from the first save on.
    const TBytes First = kx::fuzz::SaveComponent(*Provider);
    TProviderPtr Copy = NewProvider();
    kx::fuzz::LoadComponent(First, *Copy);
    const TBytes Read = kx::fuzz::SaveComponent(*Copy);
    TProviderPtr Again = NewProvider();
    kx::fuzz::LoadComponent(Read, *Again);
    Require(kx::fuzz::SaveComponent(*Again) == Read, "a stream that was read did not save and read back the same");
    return 0;
}
