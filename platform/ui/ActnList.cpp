// ActnList.cpp: actions and action links.
#include "platform/ui/ActnList.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

#include <algorithm>

namespace kx {

namespace {

// Where an action without a handler goes: the active form's focused control, then the form.
bool OfferToActiveForm(TBasicAction* Action, bool Execute) {
    // There may be no screen or no active form, and a form being designed must not react to
    // actions; in these cases nobody handles it.
    TCustomForm* Form = Screen() ? Screen()->ActiveForm() : nullptr;
    if (!Form || Form->ComponentState().Contains(csDesigning)) {
        return false;
    }
    TComponent* const Targets[] = {Form->ActiveControl(), Form};
    // The first target that returns true ends the search, so the form is asked only when the
    // focused control declines or there is none.
    for (TComponent* Target : Targets) {
        if (Target && (Execute ? Target->ExecuteAction(Action) : Target->UpdateAction(Action))) {
            return true;
        }
    }
    return false;
}

} // namespace

// Made once, on first use. Asking the parent class for its reference here guarantees that the
// parent's exists first.
const TClassRef& TBasicAction::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBasicAction>(u"TBasicAction", &TComponent::StaticClass());
    return Ref;
}

// The links may outlive the action, so each is made to forget it. FAction is cleared directly
// because SetAction would edit FClients link by link. A cleared link's Execute and Update return
// false.
void TBasicAction::Destroy() {
    for (TActionLink* Link : std::vector<TActionLink*>(FClients)) {
        Link->FAction = nullptr;
    }
    FClients.clear();
    TComponent::Destroy();
}

// True means that a handler ran or a target accepted the action, not that the work succeeded.
bool TBasicAction::Execute() {
    if (!OnExecute) {
        return OfferToActiveForm(this, true);
    }
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) {
        return OfferToActiveForm(this, false);
    }
    OnUpdate(this);
    return true;
}

void TBasicAction::Change() {
    // Walks a copy, since an OnChange handler may attach or detach links and so alter FClients
    // during the loop.
    for (TActionLink* Link : std::vector<TActionLink*>(FClients)) {
        Link->Change();
    }
}

const TClassRef& TCustomAction::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomAction>(u"TCustomAction", &TBasicAction::StaticClass());
    return Ref;
}

const TClassRef& TAction::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TAction>(u"TAction", &TCustomAction::StaticClass());
    return Ref;
}

// The setters share this pattern: an equal value returns early, which keeps links quiet and stops
// a handler that sets the same value from recursing. The field is stored before Change, so links
// read the new value.
void TCustomAction::SetCaption(const String& Value) {
    if (Value == FCaption) {
        return;
    }
    FCaption = Value;
    Change();
}

void TCustomAction::SetHint(const String& Value) {
    if (Value == FHint) {
        return;
    }
    FHint = Value;
    Change();
}

void TCustomAction::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    Change();
}

void TCustomAction::SetChecked(bool Value) {
    if (Value == FChecked) {
        return;
    }
    FChecked = Value;
    Change();
}

void TCustomAction::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    Change();
}

void TCustomAction::SetImageIndex(int Value) {
    if (Value == FImageIndex) {
        return;
    }
    FImageIndex = Value;
    Change();
}

bool TCustomAction::Execute() {
    // Runs first so that an OnUpdate handler can bring FEnabled up to date before it is tested.
    Update();
    if (!FEnabled) {
        return false;
    }
    if (FAutoCheck) {
        // Toggled before the handler runs, so OnExecute already sees the new state; a disabled
        // action is not toggled.
        SetChecked(!FChecked);
    }
    return TBasicAction::Execute();
}

TActionLink::~TActionLink() {
    // Leaves the action's FClients, which would otherwise keep a pointer to a freed link.
    SetAction(nullptr);
}

// Keeps both ends in step: a link is in the FClients of exactly the action it points to, and just
// once, because setting the same action returns early. OnChange is not called.
void TActionLink::SetAction(TBasicAction* Value) {
    if (Value == FAction) {
        return;
    }
    if (FAction) {
        auto& C = FAction->FClients;
        C.erase(std::remove(C.begin(), C.end(), this), C.end());
    }
    FAction = Value;
    if (FAction) {
        FAction->FClients.push_back(this);
    }
}

bool TActionLink::Execute(TComponent* AComponent) {
    if (!FAction) {
        return false;
    }
    FAction->SetActionComponent(AComponent);
    const bool Done = FAction->Execute();
    // Tested again because the handler may have destroyed the action, which clears FAction. The
    // component is set only while Execute runs.
    if (FAction) {
        FAction->SetActionComponent(nullptr);
    }
    return Done;
}

bool TActionLink::Update() {
    return FAction && FAction->Update();
}

void TActionLink::Change() {
    if (OnChange) {
        OnChange(FAction);
    }
}

TControlActionLink::TControlActionLink(TControl* Client) : TActionLink(Client) {}

} // namespace kx
