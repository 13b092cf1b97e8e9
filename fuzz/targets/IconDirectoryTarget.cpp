// IconDirectoryTarget.cpp: the best-image reader of icon files, fed the bytes as an icon file.
// Invariants: no crash; a refusal raises the platform's Exception and puts the stream back at the
// directory; an icon that was read has exactly one image.
#include "fuzz/FuzzSupport.h"
#include "imaging/PxUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    using namespace kx;
    static const bool Started = [] {
        InitGraphicsUnit();
        return true;
    }();
    (void)Started;
    if (Size < 6) {
        return 0;
    }
    const int Count = Data[4] | Data[5] << 8;
    for (const int Depth : {32, 8, 4, 1}) {
        TBytesStream Stream;
        Stream.Create(fuzz::WithLead(Data, Size));
        Stream.SetPosition(fuzz::LeadSize + 6);
        try {
            TOwnedPtr<TIcon> Icon = ReadBestIconImage(Stream, Count, 6, Depth);
            fuzz::Require(Icon->ImageCount() == 1, "the best image is not one image");
        } catch (const Exception&) {
            fuzz::Require(Stream.Position() == fuzz::LeadSize + 6, "a refused directory moved the stream");
        }
    }
    return 0;
}
