// PictureTarget.h: the check every picture format's target makes.
// Invariant: reading never crashes; a refused picture raises the platform's Exception, leaves the
// picture as it was (same size) and the stream where it was; a picture that was read saves and
// reads back to the same size.
#pragma once

#include "fuzz/FuzzSupport.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

#include <memory>

namespace kx::fuzz {

inline bool SameSize(TGraphic& A, TGraphic& B) {
    return A.Width() == B.Width() && A.Height() == B.Height();
}

// An icon shows the image that fits 32 x 32 best, a tie going to the deeper one; saving writes
// every image at 32 bits, so after a save a tie may fall the other way: compare every image.
inline bool SameSize(TIcon& A, TIcon& B) {
    if (A.ImageCount() != B.ImageCount()) {
        return false;
    }
    for (int I = 0; I < A.ImageCount(); ++I) {
        A.SetCurrentImage(I);
        B.SetCurrentImage(I);
        if (A.Width() != B.Width() || A.Height() != B.Height()) {
            return false;
        }
    }
    return true;
}

// Prepare gives the picture its content before the read, so that a change shows.
template <class TPictureClass>
void CheckPictureReader(const std::uint8_t* Data, std::size_t Size, void (*Prepare)(TPictureClass&)) {
    static const bool Started = [] {
        InitGraphicsUnit();
        return true;
    }();
    (void)Started;
    TOwnedPtr<TPictureClass> Picture(New<TPictureClass>());
    Prepare(*Picture);
    const int OldWidth = Picture->Width(), OldHeight = Picture->Height();
    TBytesStream Stream;
    Stream.Create(WithLead(Data, Size));
    Stream.SetPosition(LeadSize);
    try {
        Picture->LoadFromStream(Stream);
    } catch (const Exception&) {
        Require(Picture->Width() == OldWidth && Picture->Height() == OldHeight, "a refused picture changed size");
        Require(Stream.Position() == LeadSize, "a refused picture moved the stream");
        return;
    }
    TBytesStream Saved;
    Picture->SaveToStream(Saved);
    Saved.SetPosition(0);
    TOwnedPtr<TPictureClass> Again(New<TPictureClass>());
    Again->LoadFromStream(Saved);
    Require(SameSize(*Again, *Picture), "a saved picture read back at another size");
}

} // namespace kx::fuzz
