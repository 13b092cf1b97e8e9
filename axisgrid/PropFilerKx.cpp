// PropFilerKx.cpp: the interceptor base, the form interceptor and the interceptor registry.
#include "axisgrid/PropFilerKx.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"

#include <memory>

namespace kx {

namespace {

// Pairs of a target class and its interceptor class, kept as two parallel lists: an entry must be
// added to or erased from both at the same index, or later pairs get mismatched. The class
// references are held by address and compared by address, so they must outlive the registry.
struct TInterceptorRegistry {
    std::vector<const TClassRef*> InterceptorClasses;
    std::vector<const TClassRef*> TargetClasses; // at the same index as their interceptors
};

// Made by the first registration, freed by the unit's done function.
std::unique_ptr<TInterceptorRegistry>& Registry() {
    static std::unique_ptr<TInterceptorRegistry> Instance;
    return Instance;
}

void RemovePairs(TInterceptorRegistry& R, const TClassRef* TargetClass, const TClassRef* InterceptorClass) {
    // Runs from the end, so an erase shifts only entries already visited. The test comes before
    // the decrement, which keeps the unsigned index in range: three pairs are visited as 2, 1, 0,
    // and an empty list is not entered.
    for (size_t I = R.TargetClasses.size(); I-- > 0;) {
        if (R.TargetClasses[I] == TargetClass && R.InterceptorClasses[I] == InterceptorClass) {
            R.TargetClasses.erase(R.TargetClasses.begin() + static_cast<std::ptrdiff_t>(I));
            R.InterceptorClasses.erase(R.InterceptorClasses.begin() + static_cast<std::ptrdiff_t>(I));
        }
    }
}

} // namespace

// --- TStoragePropertyInterceptor ---

const TClassRef& TStoragePropertyInterceptor::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TStoragePropertyInterceptor>(u"TStoragePropertyInterceptor", &TPersistent::StaticClass());
    return Ref;
}

void TStoragePropertyInterceptor::Create(TObject* ATarget) {
    TPersistent::Create();
    FTarget = ATarget;
}

// --- TFormStoragePropertyInterceptor ---

const TClassRef& TFormStoragePropertyInterceptor::StaticClass() {
    using T = TFormStoragePropertyInterceptor;
    // The bounds getters ask the live form, while SetLeft and SetTop only store into fields; the
    // form itself changes later, in Readed.
    static const TClassRef Ref =
        TClassBuilder<T>(u"TFormStoragePropertyInterceptor", &TStoragePropertyInterceptor::StaticClass())
            .ClassProp<TWinControl>(u"ActiveControl", &T::ActiveControl, &T::SetActiveControl)
            .IntProp(u"Height", &T::Height, &T::SetHeight)
            .IntProp(u"Left", &T::Left, &T::SetLeft)
            .IntProp(u"PixelsPerInch", &T::PixelsPerInch, &T::SetPixelsPerInch)
            .IntProp(u"Top", &T::Top, &T::SetTop)
            .IntProp(u"Width", &T::Width, &T::SetWidth)
            .EnumProp(u"WindowState", &T::WindowState, &T::SetWindowState,
                      {u"wsNormal", u"wsMinimized", u"wsMaximized"})
            .Build();
    return Ref;
}

void TFormStoragePropertyInterceptor::Create(TObject* ATarget) {
    // Every member read below is a form's; another target would be read as what it is not.
    auto* AForm = dynamic_cast<TCustomForm*>(ATarget);
    // The cast gives null both for a null target and for an object of another class; the message
    // tells the two apart.
    if (!AForm) {
        const String What = ATarget ? u"a " + ATarget->ClassName() : String(u"no target");
        throw EArgumentException(u"TFormStoragePropertyInterceptor.Create: the target must be a form, not " + What);
    }
    TStoragePropertyInterceptor::Create(ATarget);
    // The fields start from the form's present state because Readed writes all of them back: a
    // property absent from the stored data then returns the value captured here, after any
    // scaling.
    const TRect Bounds = NormalBounds();
    FTop = Bounds.Top;
    FLeft = Bounds.Left;
    FHeight = Bounds.Bottom - Bounds.Top;
    FWidth = Bounds.Right - Bounds.Left;
    FPixelsPerInch = AForm->PixelsPerInch();
    FWindowState = AForm->WindowState();
    FActiveControl = AForm->ActiveControl();
}

TCustomForm* TFormStoragePropertyInterceptor::Form() const {
    // Null when the target is no form, so callers check the result before using it.
    return dynamic_cast<TCustomForm*>(Target());
}

// A maximised or minimised form answers the bounds it returns to.
TRect TFormStoragePropertyInterceptor::NormalBounds() const {
    const TCustomForm* AForm = Form();
    return AForm ? AForm->RestoredBounds() : TRect();
}

int TFormStoragePropertyInterceptor::Height() const {
    const TRect R = NormalBounds();
    return R.Bottom - R.Top;
}

int TFormStoragePropertyInterceptor::Left() const {
    return NormalBounds().Left;
}

int TFormStoragePropertyInterceptor::Top() const {
    return NormalBounds().Top;
}

int TFormStoragePropertyInterceptor::Width() const {
    const TRect R = NormalBounds();
    return R.Right - R.Left;
}

void TFormStoragePropertyInterceptor::SetLeft(int Value) {
    FLeft = Value;
    // Either coordinate alone is enough to mark a position as restored; Readed uses the mark to
    // decide whether the form may still be centred.
    FPosPresent = true;
}

void TFormStoragePropertyInterceptor::SetTop(int Value) {
    FTop = Value;
    FPosPresent = true;
}

void TFormStoragePropertyInterceptor::SetPixelsPerInch(int Value) {
    FPixelsPerInch = Value;
    // Tells a stored density from the one Create took from the form, which must not set off
    // scaling.
    FPixelsPerInchRead = true;
}

int TFormStoragePropertyInterceptor::ScreenPixelsPerInch() const {
    return Screen()->PixelsPerInch();
}

void TFormStoragePropertyInterceptor::Readed() {
    TStoragePropertyInterceptor::Readed();
    // Without a usable stored density the bounds are taken as they are.
    if (FPixelsPerInchRead && FPixelsPerInch > 0) {
        const int ScreenPPI = ScreenPixelsPerInch();
        // A width of 800 stored at 96 becomes 800 * 144 / 96 = 1200 on a screen of 144. The
        // results replace the fields, so a second run after the same reading would scale them
        // again, to 1800.
        FHeight = MulDiv(FHeight, ScreenPPI, FPixelsPerInch);
        FLeft = MulDiv(FLeft, ScreenPPI, FPixelsPerInch);
        FTop = MulDiv(FTop, ScreenPPI, FPixelsPerInch);
        FWidth = MulDiv(FWidth, ScreenPPI, FPixelsPerInch);
    }
    TCustomForm* AForm = Form();
    if (!AForm) {
        return;
    }
    // The window state goes first because ApplyBounds asks the form for it to choose which bounds
    // to set.
    AForm->SetWindowState(FWindowState);
    AForm->SetActiveControl(FActiveControl);
    ApplyBounds(*AForm);
    const TPosition Position = AForm->Position();
    // A centred form is changed only at run time and only if Left or Top was set; with just a size
    // stored it still centres.
    if ((Position == poScreenCenter || Position == poDesktopCenter) && !AForm->ComponentState().Contains(csDesigning) &&
        FPosPresent) {
        // The restored position holds: the form is not centred again when it shows.
        AForm->SetPosition(poDesigned);
    }
}

void TFormStoragePropertyInterceptor::ApplyBounds(TCustomForm& AForm) {
    if (AForm.WindowState() != wsNormal) {
        // While the form is not in its normal state, only the bounds it returns to are set. They
        // are taken as edges, not as a size: Left 100 and Width 800 give Right 900.
        AForm.SetRestoredBounds(Rect(FLeft, FTop, FLeft + FWidth, FTop + FHeight));
        return;
    }
    AForm.SetBounds(FLeft, FTop, FWidth, FHeight);
}

// --- Registry ---

void RegisterStoragePropertyInterceptor(const TClassRef& TargetClass, const TClassRef& InterceptorClass) {
    if (!Registry()) {
        Registry() = std::make_unique<TInterceptorRegistry>();
    }
    TInterceptorRegistry& R = *Registry();
    // Every earlier pair of this target goes, whatever its interceptor.
    for (size_t I = R.TargetClasses.size(); I-- > 0;) {
        // Removing the old pairs first leaves a target with at most one interceptor, the one
        // registered last.
        if (R.TargetClasses[I] == &TargetClass) {
            R.TargetClasses.erase(R.TargetClasses.begin() + static_cast<std::ptrdiff_t>(I));
            R.InterceptorClasses.erase(R.InterceptorClasses.begin() + static_cast<std::ptrdiff_t>(I));
        }
    }
    R.InterceptorClasses.push_back(&InterceptorClass);
    R.TargetClasses.push_back(&TargetClass);
}

void UnregisterStoragePropertyInterceptor(const TClassRef& TargetClass, const TClassRef& InterceptorClass) {
    if (Registry()) {
        // Both classes must match. If B has replaced A for a target, unregistering A leaves B's
        // pair in place; with no registry there is nothing to do.
        RemovePairs(*Registry(), &TargetClass, &InterceptorClass);
    }
}

std::vector<TStoragePropertyInterceptorPair> RegisteredStoragePropertyInterceptors() {
    // The caller gets its own list, in order of registration, which later registrations do not
    // change; it is empty while no registry exists.
    std::vector<TStoragePropertyInterceptorPair> Pairs;
    if (!Registry()) {
        return Pairs;
    }
    const TInterceptorRegistry& R = *Registry();
    for (size_t I = 0; I < R.TargetClasses.size(); ++I) {
        Pairs.push_back({R.TargetClasses[I], R.InterceptorClasses[I]});
    }
    return Pairs;
}

void InitPropFilerKxUnit() {
    // Replaces a pair registered earlier for TCustomForm, so an interceptor meant to take over
    // from this one must be registered after this call.
    RegisterStoragePropertyInterceptor(TCustomForm::StaticClass(), TFormStoragePropertyInterceptor::StaticClass());
}

void DonePropFilerKxUnit() {
    // Drops all pairs at once, other units' included. Unregistering afterwards does nothing, while
    // a new registration would make a fresh registry.
    Registry().reset();
}

} // namespace kx
