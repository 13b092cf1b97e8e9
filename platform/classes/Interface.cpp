/*
 * Counts references to an object that frees itself: the last Release() calls Free(), whose
 * BeforeDestruction() check passes because the count is already 0.
 */
#include "platform/classes/Interface.h"

#include "platform/rtl/Exceptions.h"

namespace kx {

const TClassRef& TInterfacedObject::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TInterfacedObject>(u"TInterfacedObject", &TObject::StaticClass());
    return Ref;
}

int TInterfacedObject::AddRef() {
    return ++FRefCount;
}

int TInterfacedObject::Release() {
    // Kept in a local because Free() deletes this object before the return.
    const int Count = --FRefCount;
    if (Count == 0) {
        Free();
    }
    return Count;
}

void TInterfacedObject::AfterConstruction() {
    TObject::AfterConstruction();
    --FRefCount;
}

void TInterfacedObject::BeforeDestruction() {
    if (FRefCount.load() != 0) {
        throw EInvalidPointer(u"Invalid pointer operation");
    }
    TObject::BeforeDestruction();
}

} // namespace kx
