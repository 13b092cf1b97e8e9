// ComponentTarget.cpp: the component stream reader, fed the bytes as a whole stream read into an
// existing root whose class has a property of every kind (enumeration, set, float, string,
// boolean, sub-object, collection, component reference, variant, binary defined property) and
// that reads the components the stream lists as its children.
// Invariant: no crash; a refused stream leaves the root its name and its children (no component
// made by the read survives it); a stream that was read saves and reads back to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/StreamedGadgets.h"

#include <memory>

namespace {

using namespace kx;
using kx::fuzz::Require;

using TBoardPtr = TOwnedPtr<test::TBoard>;

TBoardPtr NewRoot() {
    TBoardPtr Root(New<test::TBoard>(nullptr));
    Root->SetName(u"Before");
    return Root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Started = [] {
        RegisterClass(test::TGadget::StaticClass());
        RegisterClass(test::TBoard::StaticClass());
        return true;
    }();
    (void)Started;
    TBoardPtr Root = NewRoot();
    New<test::TGadget>(Root.get())->SetName(u"Child");
    try {
        kx::fuzz::LoadComponent(kx::fuzz::BytesOf(Data, Size), *Root);
    } catch (const Exception&) {
        Require(Root->Name() == u"Before", "a refused stream renamed the root");
        Require(Root->ComponentCount() == 1 && Root->Components(0)->Name() == u"Child",
                "a refused stream changed the root's children");
        return 0;
    }
    const TBytes Read = kx::fuzz::SaveComponent(*Root);
    TBoardPtr Copy = NewRoot();
    kx::fuzz::LoadComponent(Read, *Copy);
    Require(kx::fuzz::SaveComponent(*Copy) == Read, "a stream that was read did not save and read back the same");
    return 0;
}
