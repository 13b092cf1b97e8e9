// ConsumerTarget.cpp: a component stream read into a component that embeds a data consumer: the
// consumer's "Context" and its item selection's "Item", and the host's "Provider", a reference
// to a provider the stream may also hold, resolved after the read (fix-ups).
// Invariants: no crash, no leak; the consumer follows the host's provider; no fix-up is left
// waiting; a stream that was read saves and reads back the same from its first save on; a refused
// stream leaves the host its name and no component made by the read.
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "tests/dataprovider/TestProvider.h"

namespace {

using namespace kx;
using kx::fuzz::Require;

using THostPtr = TOwnedPtr<test::TConsumerHost>;

THostPtr NewHost() {
    THostPtr Host(New<test::TConsumerHost>(nullptr));
    Host->SetName(u"Host");
    return Host;
}

void CheckConsumer(test::TConsumerHost& Host) {
    Require(!Host.Consumer()->IsLoading(), "a fix-up was left waiting");
    Require(Host.Consumer()->ProviderIntf() == static_cast<IPxDataProvider*>(Host.Provider()),
            "the consumer follows another provider than its host's");
    (void)Host.Consumer()->Context();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    test::StartDataProvider();
    THostPtr Host = NewHost();
    try {
        kx::fuzz::LoadComponent(kx::fuzz::BytesOf(Data, Size), *Host);
    } catch (const Exception&) {
        Require(Host->Name() == u"Host", "a refused stream renamed the host");
        Require(Host->ComponentCount() == 0, "a component made by a refused stream survived it");
        CheckConsumer(*Host);
        return 0;
    }
    CheckConsumer(*Host);
    const TBytes First = kx::fuzz::SaveComponent(*Host);
    THostPtr Copy = NewHost();
    kx::fuzz::LoadComponent(First, *Copy);
    const TBytes Read = kx::fuzz::SaveComponent(*Copy);
    THostPtr Again = NewHost();
    kx::fuzz::LoadComponent(Read, *Again);
    Require(kx::fuzz::SaveComponent(*Again) == Read, "a stream that was read did not save and read back the same");
    return 0;
}
