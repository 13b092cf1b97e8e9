/*
 * Assigns by double dispatch: Assign passes the work to the source's AssignTo, whose base version
 * raises the error through the destination, so both class names appear in the right places.
 * GetNamePath recurses through GetOwner, so the outermost name comes first.
 */
#include "platform/classes/Persistent.h"

#include "platform/rtl/Exceptions.h"

namespace kx {

const TClassRef& TPersistent::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPersistent>(u"TPersistent", &TObject::StaticClass());
    return Ref;
}

void TPersistent::Assign(const TPersistent* Source) {
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
    Dest->AssignError(this);
}

String TPersistent::GetNamePath() const {
    String Result = ClassName();
    const TPersistent* Owner = GetOwner();
    if (!Owner) {
        return Result;
    }
    const String OwnerPath = Owner->GetNamePath();
    // An owner with an empty path adds no leading dot.
    if (OwnerPath.empty()) {
        return Result;
    }
    return OwnerPath + u"." + Result;
}

void TPersistent::AssignError(const TPersistent* Source) const {
    const String SourceName = Source ? Source->ClassName() : String(u"nil");
    throw EConvertError(u"Cannot assign a " + SourceName + u" to a " + ClassName());
}

} // namespace kx
