// Persistent.h: TPersistent, the base of every object that can be assigned and streamed.
//
// Assign copies another object's state into this one. When this class does not know the source,
// the source is asked to assign itself to this object (AssignTo); if neither knows the other,
// EConvertError "Cannot assign a <source class> to a <destination class>" is raised. An override
// handles the classes it knows and calls the base for all others.
// DefineProperties lets a class stream data that is not a published property (see Filer.h).
#pragma once

#include "platform/classes/Forward.h"
#include "platform/classes/Object.h"

namespace kx {

class TPersistent : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Assign(const TPersistent* Source);
    // The object that owns this one for naming (a collection item's collection, a sub-object's
    // component); nullptr when there is none.
    virtual TPersistent* GetOwner() const { return nullptr; }
    // The name the object designer and error messages use, e.g. "Form1.Table1.Fields[0]".
    virtual String GetNamePath() const;

protected:
    friend class TReader;
    friend class TWriter;

    virtual void AssignTo(TPersistent* Dest) const;
    // Declares properties that are streamed by the class's own code; the base declares none.
    virtual void DefineProperties(TFiler* Filer) {}

private:
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};

} // namespace kx
