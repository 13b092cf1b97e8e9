// StdActns.h: the standard edit actions (copy, cut, paste, select all, delete).
// They have no handler of their own: executed or updated, they travel to the active form's
// focused control (ActnList.h). A focused edit box is their own target; any other control that
// offers these operations (a grid) recognises the action by its class in ExecuteAction and
// UpdateAction, so each kind of action runs its own operation.
#pragma once

#include "platform/ui/ActnList.h"

namespace kx {

class TCustomEdit;

// Base of the five: works on the focused edit box it is offered.
class TEditAction : public TAction {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    bool HandlesTarget(TObject* Target) override;

protected:
    // Target as an edit box; only called for a target HandlesTarget accepted.
    static TCustomEdit* EditOf(TObject* Target);
};

// Enabled while the box has selected text.
class TEditCopy : public TEditAction {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

// Enabled while the box has selected text and may be changed.
class TEditCut : public TEditAction {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

// Enabled while the clipboard holds text and the box may be changed.
class TEditPaste : public TEditAction {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

// Enabled while the box has text.
class TEditSelectAll : public TEditAction {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

// Removes the selected text; enabled while there is some and the box may be changed.
class TEditDelete : public TEditAction {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

} // namespace kx
