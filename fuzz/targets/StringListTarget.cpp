// StringListTarget.cpp: the string list loader, with its byte-order mark detection and with each
// encoding given outright.
// Invariant: no crash; whatever was loaded, saved as UTF-16 and loaded back, gives the same lines.
#include "fuzz/FuzzSupport.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Encoding.h"

#include <memory>

namespace {

using namespace kx;
using kx::fuzz::Require;

constexpr TTextEncoding Encodings[] = {TTextEncoding::Ansi, TTextEncoding::Utf8, TTextEncoding::Utf16LE,
                                       TTextEncoding::Utf16BE};

using TListPtr = TOwnedPtr<TStringList>;

void CheckSavesBack(const TStringList& Loaded) {
    TBytesStream Saved;
    Loaded.SaveToStream(Saved, TTextEncoding::Utf16LE);
    Saved.SetPosition(0);
    TListPtr Again(New<TStringList>());
    Again->LoadFromStream(Saved);
    Require(Again->Count() == Loaded.Count(), "lines saved as UTF-16 read back as another number of lines");
    for (Integer I = 0; I < Loaded.Count(); ++I) {
        Require(Again->Get(I) == Loaded.Get(I), "a line saved as UTF-16 read back changed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const TBytes Bytes = kx::fuzz::BytesOf(Data, Size);
    for (TTextEncoding Encoding : Encodings) {
        TBytesStream Stream;
        Stream.Create(Bytes);
        TListPtr Detected(New<TStringList>());
        Detected->SetDefaultEncoding(Encoding);
        Detected->LoadFromStream(Stream);
        CheckSavesBack(*Detected);

        Stream.SetPosition(0);
        TListPtr Given(New<TStringList>());
        Given->LoadFromStream(Stream, Encoding);
        CheckSavesBack(*Given);
    }
    return 0;
}
