// LzwTarget.cpp: the GIF LZW decoder, fed image data of any kind (layout in LzwInput.h).
// Invariants: no read or write outside the rows (the sanitizers watch); without tolerance a refusal
// is EInvalidGraphicOperation with one of the codec's two texts; tolerated damage decodes to the
// same pixels as far as the strict run got (the strict run is made twice, into rows filled with two
// different bytes: a pixel it wrote reads the same in both); rows that decoded cleanly encode and decode back to
// themselves; the stream is never left beyond its end.
#include "fuzz/FuzzSupport.h"
#include "fuzz/LzwInput.h"
#include "imaging/PxGIFLzw.h"
#include "platform/rtl/Exceptions.h"

#include <vector>

namespace {

using namespace kx;

struct TRun {
    std::vector<Byte> Rows;
    bool Damaged = false;
    bool Refused = false;
};

TRun Decode(const fuzz::TLzwInput& In, bool Tolerate, Byte Fill = 0) {
    TBytesStream Stream;
    Stream.Create(TBytes(In.Data, In.Data + In.Size));
    TRun Run;
    Run.Rows.assign(In.Image.Size(), Fill);
    try {
        Run.Damaged = DecodeLZW(Stream, In.Image, In.Interlaced, nullptr, Run.Rows, Tolerate);
    } catch (const EInvalidGraphicOperation& E) {
        fuzz::Require(!Tolerate, "a tolerant decode raised");
        fuzz::Require(E.Message() == u"GIF encoded data is corrupt" ||
                          E.Message() == u"GIF code size not in range 2 to 9",
                      "an unexpected error text");
        Run.Refused = true;
    }
    fuzz::Require(Stream.Position() <= Stream.Size(), "the stream was left beyond its end");
    return Run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::TLzwInput In;
    if (!fuzz::ParseLzwInput(Data, Size, In)) {
        return 0;
    }
    const TRun Strict = Decode(In, false);
    const TRun Tolerant = Decode(In, true);
    fuzz::Require(Strict.Refused == Tolerant.Damaged, "strict refusal and tolerated damage disagree");
    if (Strict.Refused) {
        const TRun Other = Decode(In, false, 0xA5);
        for (std::size_t I = 0; I < Strict.Rows.size(); ++I) {
            fuzz::Require(Strict.Rows[I] != Other.Rows[I] || Tolerant.Rows[I] == Strict.Rows[I],
                          "tolerated damage decodes otherwise than the strict run as far as it got");
        }
        return 0;
    }
    fuzz::Require(Strict.Rows == Tolerant.Rows, "a clean decode depends on tolerance");
    TBytesStream Encoded;
    EncodeLZW(Encoded, In.Image, In.Interlaced, nullptr, Strict.Rows);
    TBytesStream Again;
    Again.Create(Encoded.Bytes());
    std::vector<Byte> Back(In.Image.Size(), 0);
    fuzz::Require(!DecodeLZW(Again, In.Image, In.Interlaced, nullptr, Back, false), "our own data decodes as damaged");
    fuzz::Require(Back == Strict.Rows, "decoded rows do not survive a round trip");
    return 0;
}
