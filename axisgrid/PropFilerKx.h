// PropFilerKx.h: property interceptors, small persistent objects that stand in for a target object
// when its published properties are stored and restored, and the process-wide registry that pairs
// a target class with its interceptor class.
//
// The form interceptor shows a form's normal (restored) bounds, window state, pixel density and
// active control; after reading (Readed) it scales the bounds from the stored density to the
// screen's, puts the state and the active control back and applies the bounds, to the restored
// bounds while the form is maximised or minimised. Its target must be a form.
// The registry holds at most one interceptor per target class, the latest registered; the unit's
// start-up registers the form interceptor for TCustomForm. Nothing in the system reads the
// registry back; RegisteredStoragePropertyInterceptors lets it be inspected.
// Interceptors do not own their targets.
#pragma once

#include "axisgrid/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/ui/Forms.h"

#include <vector>

namespace kx {

class TStoragePropertyInterceptor : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The virtual constructor: stores the target.
    virtual void Create(TObject* ATarget);
    virtual bool NeedIntercept() { return true; }
    // Called after the interceptor's properties were read.
    virtual void Readed() {}

    TObject* Target() const { return FTarget; }

private:
    TObject* FTarget = nullptr; // not owned
};

class TFormStoragePropertyInterceptor : public TStoragePropertyInterceptor {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Raises EArgumentException for a target that is not a form.
    void Create(TObject* ATarget) override;
    void Readed() override;

    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Value) { FActiveControl = Value; }
    // The target's normal bounds.
    int Height() const;
    void SetHeight(int Value) { FHeight = Value; }
    int Left() const;
    void SetLeft(int Value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value);
    int Top() const;
    void SetTop(int Value);
    int Width() const;
    void SetWidth(int Value) { FWidth = Value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value) { FWindowState = Value; }

protected:
    // The density the restored bounds are scaled to.
    virtual int ScreenPixelsPerInch() const;

private:
    TCustomForm* Form() const;
    TRect NormalBounds() const;
    void ApplyBounds(TCustomForm& AForm);

    TWinControl* FActiveControl = nullptr;
    int FHeight = 0;
    int FLeft = 0;
    int FPixelsPerInch = 0;
    bool FPixelsPerInchRead = false; // a density was read, so the bounds are scaled
    bool FPosPresent = false;        // a Left or Top was read
    int FTop = 0;
    int FWidth = 0;
    TWindowState FWindowState = wsNormal;
};

struct TStoragePropertyInterceptorPair {
    const TClassRef* TargetClass = nullptr;
    const TClassRef* InterceptorClass = nullptr;
};

// A later registration for the same target class replaces the earlier one and goes to the end.
void RegisterStoragePropertyInterceptor(const TClassRef& TargetClass, const TClassRef& InterceptorClass);
// Removes every pair equal to the given one.
void UnregisterStoragePropertyInterceptor(const TClassRef& TargetClass, const TClassRef& InterceptorClass);
// The registered pairs in registration order.
std::vector<TStoragePropertyInterceptorPair> RegisteredStoragePropertyInterceptors();

// Registers the form interceptor for TCustomForm; the done function frees the registry.
void InitPropFilerKxUnit();
void DonePropFilerKxUnit();

} // namespace kx
