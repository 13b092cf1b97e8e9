// ActnList.h: actions and action links.
// An action holds a command's caption, hint, enabled/checked/visible state and its OnExecute;
// clients (controls) follow it through a TActionLink, which the client owns. The action tells
// its links of every change; a link passes the news to its client (OnChange) and executes the
// action for the client. Execute() answers whether something handled the action.
// An action without OnExecute (OnUpdate) is offered to the active form's focused control, then
// to the form (ExecuteAction/UpdateAction); a control that the action HandlesTarget gets
// ExecuteTarget/UpdateTarget. So one copy action serves whichever control has the focus.
#pragma once

#include "platform/classes/Component.h"
#include "platform/rtl/Event.h"
#include "platform/ui/Forward.h"

#include <vector>

namespace kx {

class TBasicAction : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Destroy() override;
    virtual bool Execute();
    virtual bool Update();
    // Whether the action knows how to work on Target by itself (the standard edit actions on an
    // edit box); ExecuteTarget and UpdateTarget are only called for such a target.
    virtual bool HandlesTarget(TObject* Target) { return false; }
    virtual void ExecuteTarget(TObject* Target) {}
    virtual void UpdateTarget(TObject* Target) {}
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value) { FActionComponent = Value; }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

protected:
    friend class TActionLink;
    void Change();

private:
    std::vector<TActionLink*> FClients; // not owned
    TComponent* FActionComponent = nullptr;
};

class TCustomAction : public TBasicAction {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    const String& Category() const { return FCategory; }
    void SetCategory(const String& Value) { FCategory = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    Cardinal ShortCut() const { return FShortCut; }
    void SetShortCut(Cardinal Value) { FShortCut = Value; }
    bool Execute() override;

private:
    String FCaption;
    String FHint;
    String FCategory;
    bool FEnabled = true;
    bool FChecked = false;
    bool FVisible = true;
    bool FAutoCheck = false;
    int FImageIndex = -1;
    Cardinal FShortCut = 0;
};

class TAction : public TCustomAction {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

class TActionLink {
public:
    explicit TActionLink(TObject* Client) : FClient(Client) {}
    virtual ~TActionLink();
    TActionLink(const TActionLink&) = delete;
    TActionLink& operator=(const TActionLink&) = delete;

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* Value);
    TObject* Client() const { return FClient; }
    virtual bool Execute(TComponent* AComponent);
    virtual bool Update();

    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    virtual void Change();

private:
    TObject* FClient;
    TBasicAction* FAction = nullptr;
};

class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl* Client);
};

} // namespace kx
