// StdActns.cpp: see the header.
#include "platform/ui/StdActns.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/StdEdit.h"

namespace kx {

// Each action class builds its class reference on the first call and returns that same object
// afterwards; asking for the parent's reference in the initialiser makes sure the parent is set up
// first. The actions themselves hold no state here: HandlesTarget picks the focused edit,
// UpdateTarget sets Enabled from that edit, and ExecuteTarget forwards to it.
const TClassRef& TEditAction::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditAction>(u"TEditAction", &TAction::StaticClass());
    return Ref;
}

// A null target or one that is not an edit fails the cast and yields false, as does an edit
// without the focus.
bool TEditAction::HandlesTarget(TObject* Target) {
    const TCustomEdit* Edit = dynamic_cast<TCustomEdit*>(Target);
    return Edit && Edit->Focused();
}

// Unchecked cast: Target must be one that HandlesTarget has accepted, since any other object would
// make the result invalid.
TCustomEdit* TEditAction::EditOf(TObject* Target) {
    return static_cast<TCustomEdit*>(Target);
}

const TClassRef& TEditCopy::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditCopy>(u"TEditCopy", &TEditAction::StaticClass());
    return Ref;
}

void TEditCopy::ExecuteTarget(TObject* Target) {
    EditOf(Target)->CopyToClipboard();
}

// Read-only edits qualify too, because copying leaves the text unchanged.
void TEditCopy::UpdateTarget(TObject* Target) {
    SetEnabled(EditOf(Target)->SelLength() > 0);
}

const TClassRef& TEditCut::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditCut>(u"TEditCut", &TEditAction::StaticClass());
    return Ref;
}

void TEditCut::ExecuteTarget(TObject* Target) {
    EditOf(Target)->CutToClipboard();
}

void TEditCut::UpdateTarget(TObject* Target) {
    TCustomEdit* Edit = EditOf(Target);
    SetEnabled(Edit->SelLength() > 0 && !Edit->ReadOnly());
}

const TClassRef& TEditPaste::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditPaste>(u"TEditPaste", &TEditAction::StaticClass());
    return Ref;
}

void TEditPaste::ExecuteTarget(TObject* Target) {
    EditOf(Target)->PasteFromClipboard();
}

void TEditPaste::UpdateTarget(TObject* Target) {
    // Looks for CF_TEXT alone, so a clipboard offering only other formats leaves the action
    // disabled.
    SetEnabled(Clipboard()->HasFormat(CF_TEXT) && !EditOf(Target)->ReadOnly());
}

const TClassRef& TEditSelectAll::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditSelectAll>(u"TEditSelectAll", &TEditAction::StaticClass());
    return Ref;
}

void TEditSelectAll::ExecuteTarget(TObject* Target) {
    EditOf(Target)->SelectAll();
}

// Depends on the text, not the selection, so it stays enabled when everything is already selected.
void TEditSelectAll::UpdateTarget(TObject* Target) {
    SetEnabled(!EditOf(Target)->Text().empty());
}

const TClassRef& TEditDelete::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditDelete>(u"TEditDelete", &TEditAction::StaticClass());
    return Ref;
}

void TEditDelete::ExecuteTarget(TObject* Target) {
    EditOf(Target)->ClearSelection();
}

// Same condition as for cutting: a bare caret selects nothing, so the action is disabled then.
void TEditDelete::UpdateTarget(TObject* Target) {
    TCustomEdit* Edit = EditOf(Target);
    SetEnabled(Edit->SelLength() > 0 && !Edit->ReadOnly());
}

} // namespace kx
