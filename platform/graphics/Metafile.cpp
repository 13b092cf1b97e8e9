/*
 * Backs a picture class that holds no data: setting a size or loading raises, and assigning null
 * or another metafile does nothing.
 */
#include "platform/graphics/Metafile.h"

#include "platform/rtl/Exceptions.h"

namespace kx {

namespace {

[[noreturn]] void Unsupported() {
    throw EInvalidGraphic(u"Metafiles are not supported");
}

} // namespace

const TClassRef& TMetafile::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMetafile>(u"TMetafile", &TGraphic::StaticClass());
    return Ref;
}

void TMetafile::Assign(const TPersistent* Source) {
    // Both sides are empty here, so there is nothing to copy; other sources take the base class's
    // path.
    if (!Source || dynamic_cast<const TMetafile*>(Source)) {
        return;
    }
    TGraphic::Assign(Source);
}

void TMetafile::SetWidth(int) {
    throw EInvalidGraphicOperation(u"Metafiles are not supported");
}

void TMetafile::SetHeight(int) {
    throw EInvalidGraphicOperation(u"Metafiles are not supported");
}

void TMetafile::LoadFromStream(TStream&) {
    Unsupported();
}

} // namespace kx
