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

// Prepare gives the picture its content before the read, so that a change shows.
template <class TPictureClass>
void CheckPictureReader(const std::uint8_t* Data, std::size_t Size, void (*Prepare)(TPictureClass&)) {
    static const bool Started = [] {
        InitGraphicsUnit();
        return true;
    }();
    (void)Started;
    std::unique_ptr<TPictureClass, TFreeDeleter<TPictureClass>> Picture(New<TPictureClass>());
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
    std::unique_ptr<TPictureClass, TFreeDeleter<TPictureClass>> Again(New<TPictureClass>());
    Again->LoadFromStream(Saved);
    Require(Again->Width() == Picture->Width() && Again->Height() == Picture->Height(),
            "a saved picture read back at another size");
}

} // namespace kx::fuzz
