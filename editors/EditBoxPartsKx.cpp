// EditBoxPartsKx.cpp: see the header.
#include "editors/EditBoxPartsKx.h"

namespace kx {

// Gives the edit image and the MRU list their class references and their assignment; assigning
// from an object of the same class is accepted but copies nothing, while any other source, null
// included, goes on to TPersistent::Assign.
const TClassRef& TEditImageKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditImageKx>(u"TEditImageKx", &TPersistent::StaticClass());
    return Ref;
}

void TEditImageKx::Assign(const TPersistent* Source) {
    if (dynamic_cast<const TEditImageKx*>(Source)) {
        return;
    }
    TPersistent::Assign(Source);
}

const TClassRef& TMRUListKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMRUListKx>(u"TMRUListKx", &TPersistent::StaticClass());
    return Ref;
}

void TMRUListKx::Assign(const TPersistent* Source) {
    if (dynamic_cast<const TMRUListKx*>(Source)) {
        return;
    }
    TPersistent::Assign(Source);
}

} // namespace kx
