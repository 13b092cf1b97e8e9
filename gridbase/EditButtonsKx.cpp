// EditButtonsKx.cpp: see the header.
#include "gridbase/EditButtonsKx.h"

#include "gridbase/DropDownFormParamsKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"

#include <algorithm>

namespace kx {

// ---- TEditButtonImagesKx

const TClassRef& TEditButtonImagesKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TEditButtonImagesKx>(u"TEditButtonImagesKx", &TButtonImagesKx::StaticClass());
    return Ref;
}

void TEditButtonImagesKx::Create(TEditButtonKx* Owner) {
    TButtonImagesKx::Create();
    // This is only a back link for reporting changes; the button owns the image set and frees it.
    FOwner = Owner;
}

TPersistent* TEditButtonImagesKx::GetOwner() const {
    return FOwner;
}

void TEditButtonImagesKx::StateImagesChanged() {
    if (FOwner) {
        FOwner->EditButtonChanged();
    }
}

void TEditButtonImagesKx::ImageListChanged(TImageList* ImageList) {
    if (FOwner) {
        // The image list is passed along so that the listener learns which component changed, not
        // just that the button did.
        FOwner->RefComponentChanged(ImageList);
    }
}

// ---- TEditButtonActionLinkKx

TEditButtonActionLinkKx::TEditButtonActionLinkKx(TEditButtonKx* Client) : TActionLink(Client), FClient(Client) {}

TCustomAction* TEditButtonActionLinkKx::CustomAction() const {
    // An action that is not a TCustomAction gives nullptr here. The four tests below then answer
    // false, so the button's own values count as not linked.
    return dynamic_cast<TCustomAction*>(Action());
}

bool TEditButtonActionLinkKx::IsEnabledLinked() const {
    const TCustomAction* A = CustomAction();
    // Linked means that the button shows the same value as its action right now; no separate flag
    // records it. A button changed by hand to a different value thus stops being linked, and
    // becomes linked again once the two agree.
    return A && FClient->Enabled() == A->Enabled();
}

bool TEditButtonActionLinkKx::IsHintLinked() const {
    const TCustomAction* A = CustomAction();
    return A && FClient->Hint() == A->Hint();
}

bool TEditButtonActionLinkKx::IsShortCutLinked() const {
    const TCustomAction* A = CustomAction();
    return A && FClient->ShortCut() == A->ShortCut();
}

bool TEditButtonActionLinkKx::IsVisibleLinked() const {
    const TCustomAction* A = CustomAction();
    return A && FClient->Visible() == A->Visible();
}

// ---- TEditButtonKx

const TClassRef& TEditButtonKx::StaticClass() {
    // DrawBackTimeStored is published but never written: reading DrawBackTime back stores it.
    static const TClassRef Ref =
        TClassBuilder<TEditButtonKx>(u"TEditButtonKx", &TCollectionItem::StaticClass())
            .ClassProp<TBasicAction>(u"Action", &TEditButtonKx::Action, &TEditButtonKx::SetAction)
            .BoolProp(u"DefaultAction", &TEditButtonKx::DefaultAction, &TEditButtonKx::SetDefaultAction)
            .Stored(&TEditButtonKx::IsDefaultActionStored)
            .ClassProp<TPopupMenu>(u"DropdownMenu", &TEditButtonKx::DropdownMenu, &TEditButtonKx::SetDropdownMenu)
            .ClassProp<TDropDownFormCallParamsKx>(u"DropDownFormParams", &TEditButtonKx::DropDownFormParams)
            .BoolProp(u"Enabled", &TEditButtonKx::Enabled, &TEditButtonKx::SetEnabled)
            .Default(true)
            .Stored(&TEditButtonKx::IsEnabledStored)
            .ClassProp<TBitmap>(u"Glyph", &TEditButtonKx::Glyph)
            .StrProp(u"Hint", &TEditButtonKx::Hint, &TEditButtonKx::SetHint)
            .Stored(&TEditButtonKx::IsHintStored)
            .ClassProp<TEditButtonImagesKx>(u"Images", &TEditButtonKx::Images)
            .IntProp(u"NumGlyphs", &TEditButtonKx::NumGlyphs, &TEditButtonKx::SetNumGlyphs)
            .Default(1)
            .IntProp(u"ShortCut", &TEditButtonKx::ShortCut, &TEditButtonKx::SetShortCut)
            .Default(0)
            .Stored(&TEditButtonKx::IsShortCutStored)
            .EnumProp(u"Style", &TEditButtonKx::Style, &TEditButtonKx::SetStyle,
                      {u"ebsDropDownKx", u"ebsEllipsisKx", u"ebsGlyphKx", u"ebsUpDownKx", u"ebsPlusKx", u"ebsMinusKx",
                       u"ebsAltDropDownKx", u"ebsAltUpDownKx"})
            .Default(ebsDropDownKx)
            .BoolProp(u"Visible", &TEditButtonKx::Visible, &TEditButtonKx::SetVisible)
            .Default(false)
            .Stored(&TEditButtonKx::IsVisibleStored)
            .IntProp(u"Width", &TEditButtonKx::Width, &TEditButtonKx::SetWidth)
            .Default(0)
            .EnumProp(u"DrawBackTime", &TEditButtonKx::DrawBackTime, &TEditButtonKx::SetDrawBackTime,
                      {u"edbtAlwaysKx", u"edbtNeverKx", u"edbtWhenHotKx"})
            .Stored(&TEditButtonKx::DrawBackTimeStored)
            .BoolProp(u"DrawBackTimeStored", &TEditButtonKx::DrawBackTimeStored, &TEditButtonKx::SetDrawBackTimeStored)
            .Stored(false)
            .Build();
    return Ref;
}

TEditButtonKx::TEditButtonKx() = default;
TEditButtonKx::~TEditButtonKx() = default;

void TEditButtonKx::Create(TCollection* Collection) {
    if (Collection) {
        // Joining the collection would otherwise report the button while its glyph, images and
        // parameters do not exist yet. The guard closes the bracket after InitDefaults, and also
        // when creation throws.
        Collection->BeginUpdate();
    }
    const TScopeExit EndUpdate([Collection] {
        if (Collection) {
            Collection->EndUpdate();
        }
    });
    TCollectionItem::Create(Collection);
    InitDefaults();
}

void TEditButtonKx::Create(TWinControl* EditControl) {
    // A button made for an edit control is in no collection, so its changes are reported only
    // through OnChanged.
    TCollectionItem::Create(nullptr);
    FEditControl = EditControl;
    InitDefaults();
}

void TEditButtonKx::InitDefaults() {
    // The fields are written directly, not through the setters, so that setting up sends no change
    // reports and does not touch parts that are still to be created.
    FEnabled = true;
    FGlyph.reset(New<TBitmap>());
    FGlyph->SetTransparent(true);
    FShortCut = 0;
    FNumGlyphs = 1;
    FImages.reset(New<TEditButtonImagesKx>(this));
    FDropDownFormParams.reset(CreateDropDownFormParams());
    FDrawBackTime = edbtAlwaysKx;
    FDrawBackTimeStored = false;
    FStyle = ebsDropDownKx;
    FVisible = false;
    FWidth = 0;
    FDefaultAction = false;
}

void TEditButtonKx::Destroy() {
    // The action link and the image set both point back to this button, so they are freed while it
    // is still whole, before the base class takes it out of its collection.
    FActionLink.reset();
    FGlyph.reset();
    FImages.reset();
    FDropDownFormParams.reset();
    TCollectionItem::Destroy();
}

TDropDownFormCallParamsKx* TEditButtonKx::CreateDropDownFormParams() {
    return New<TDropDownFormCallParamsKx>();
}

void TEditButtonKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TEditButtonKx*>(Source);
    if (!Src) {
        TCollectionItem::Assign(Source);
        return;
    }
    // DefaultAction, DrawBackTime and the drop-down form parameters belong to where the button
    // sits, so a copy keeps its own.
    SetAction(Src->Action());
    SetDropdownMenu(Src->DropdownMenu());
    // SetAction has already copied the action's values into this button. The setters from here on
    // put the source's own values back: if the action's hint is "Open" but the source's is "Find",
    // the copy ends with "Find". Moving SetAction below them would lose such differences.
    SetEnabled(Src->Enabled());
    SetGlyph(Src->Glyph());
    SetHint(Src->Hint());
    SetNumGlyphs(Src->NumGlyphs());
    SetShortCut(Src->ShortCut());
    SetStyle(Src->Style());
    SetVisible(Src->Visible());
    SetWidth(Src->Width());
    SetOnClick(Src->OnClick());
    SetOnDown(Src->OnDown());
    SetImages(Src->Images());
}

void TEditButtonKx::EditButtonChanged() {
    // A listener on the button itself takes the report over and the collection is then not told.
    // Without one the collection is notified, with this button as the changed item.
    if (OnChanged) {
        OnChanged(this);
        return;
    }
    if (Collection()) {
        Changed(false);
    }
}

void TEditButtonKx::RefComponentChanged(TComponent* RefComponent) {
    if (OnRefComponentChanged) {
        // The same precedence as in EditButtonChanged: the button's own listener first, and the
        // collection's event only when there is none.
        OnRefComponentChanged(this, RefComponent);
        return;
    }
    auto* Buttons = dynamic_cast<TEditButtonsKx*>(Collection());
    if (Buttons && Buttons->OnRefComponentChanged) {
        Buttons->OnRefComponentChanged(this, RefComponent);
    }
}

// ---- properties

TBasicAction* TEditButtonKx::Action() const {
    return FActionLink ? FActionLink->Action() : nullptr;
}

void TEditButtonKx::SetAction(TBasicAction* Value) {
    if (!Value) {
        // Dropping the link leaves the values copied from the action on the button.
        FActionLink.reset();
        return;
    }
    if (!FActionLink) {
        FActionLink.reset(CreateActionLink());
    }
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent(this, &TEditButtonKx::LinkChanged);
    // An action that is still being loaded must not overwrite what was set on the button, so its
    // loading state is passed as CheckDefaults.
    ActionChange(Value, Value->ComponentState().Contains(csLoading));
}

TEditButtonActionLinkKx* TEditButtonKx::CreateActionLink() {
    return new TEditButtonActionLinkKx(this);
}

void TEditButtonKx::LinkChanged(TObject* Sender) {
    // Only reports of the action linked now count. They come with CheckDefaults false, so a later
    // change of the action replaces the button's values.
    if (Sender && Sender == Action()) {
        ActionChange(Sender, false);
    }
}

void TEditButtonKx::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (!A) {
        return;
    }
    // With CheckDefaults a value is copied only while the button is enabled, has no hint, has
    // shortcut 0 or is visible, each test guarding its own property. A button disabled by hand
    // thus stays disabled although the action is enabled, while its empty hint is still filled.
    // Without CheckDefaults all four are copied.
    if (!CheckDefaults || Enabled()) {
        SetEnabled(A->Enabled());
    }
    if (!CheckDefaults || Hint().empty()) {
        SetHint(A->Hint());
    }
    if (!CheckDefaults || ShortCut() == 0) {
        SetShortCut(static_cast<Word>(A->ShortCut()));
    }
    if (!CheckDefaults || Visible()) {
        SetVisible(A->Visible());
    }
}

void TEditButtonKx::InitiateAction() {
    if (FActionLink) {
        // Lets the action bring its state up to date; what it changes comes back to the button
        // through LinkChanged.
        FActionLink->Update();
    }
}

bool TEditButtonKx::IsEnabledStored() const {
    // A value that equals the action's is not stored, since the action supplies it again on
    // loading. With the hint "Open" on both, nothing is written; change the button's to "Find" and
    // it is. Without an action the value is always open to storing. The three tests below work
    // alike.
    return !FActionLink || !FActionLink->IsEnabledLinked();
}

bool TEditButtonKx::IsHintStored() const {
    return !FActionLink || !FActionLink->IsHintLinked();
}

bool TEditButtonKx::IsShortCutStored() const {
    return !FActionLink || !FActionLink->IsShortCutLinked();
}

bool TEditButtonKx::IsVisibleStored() const {
    return !FActionLink || !FActionLink->IsVisibleLinked();
}

bool TEditButtonKx::DefaultAction() const {
    // Until someone sets the property, the value defined by the parent shows through.
    return FDefaultActionStored ? FDefaultAction : FParentDefinedDefaultAction;
}

void TEditButtonKx::SetDefaultAction(bool Value) {
    FDefaultAction = Value;
    // Setting false counts as a choice too: from now on the parent's value no longer matters, even
    // if it is true.
    FDefaultActionStored = true;
}

void TEditButtonKx::SetDropdownMenu(TPopupMenu* Value) {
    if (Value == FDropdownMenu) {
        return;
    }
    FDropdownMenu = Value;
    EditButtonChanged();
}

void TEditButtonKx::SetDropDownFormParams(const TDropDownFormCallParamsKx* Value) {
    // The settings are copied into the button's own object; the pointer passed in is not kept.
    FDropDownFormParams->Assign(Value);
}

void TEditButtonKx::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    EditButtonChanged();
}

void TEditButtonKx::SetGlyph(const TBitmap* Value) {
    // The bitmap's content is copied and not compared first, so each call reports a change, even
    // with an equal picture.
    FGlyph->Assign(Value);
    EditButtonChanged();
}

void TEditButtonKx::SetHint(const String& Value) {
    if (Value == FHint) {
        return;
    }
    FHint = Value;
    EditButtonChanged();
}

void TEditButtonKx::SetImages(const TEditButtonImagesKx* Value) {
    // No report is sent from here; the image set has its own callbacks to the button for that.
    FImages->Assign(Value);
}

void TEditButtonKx::SetNumGlyphs(int Value) {
    // Clamping comes before the comparison, so an out-of-range value that ends at the current one
    // reports nothing: 9 becomes 4, and is ignored if the count is 4 already. 0 and negative
    // values become 1.
    Value = std::clamp(Value, 1, 4);
    if (Value == FNumGlyphs) {
        return;
    }
    FNumGlyphs = Value;
    EditButtonChanged();
}

void TEditButtonKx::SetStyle(TEditButtonStyleKx Value) {
    if (Value == FStyle) {
        return;
    }
    FStyle = Value;
    EditButtonChanged();
}

void TEditButtonKx::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    EditButtonChanged();
}

void TEditButtonKx::SetWidth(int Value) {
    if (Value == FWidth) {
        return;
    }
    FWidth = Value;
    EditButtonChanged();
}

void TEditButtonKx::SetOnClick(const TButtonClickEventKx& Value) {
    if (Value == FOnButtonClick) {
        return;
    }
    FOnButtonClick = Value;
    EditButtonChanged();
}

void TEditButtonKx::SetOnDown(const TButtonDownEventKx& Value) {
    if (Value == FOnButtonDown) {
        return;
    }
    FOnButtonDown = Value;
    EditButtonChanged();
}

TEditButtonDrawBackTimeKx TEditButtonKx::DrawBackTime() const {
    return DrawBackTimeStored() ? FDrawBackTime : DefaultDrawBackTime();
}

void TEditButtonKx::SetDrawBackTime(TEditButtonDrawBackTimeKx Value) {
    // An equal value is ignored only if it was stored. Say the field holds edbtAlwaysKx unstored
    // while the owner's default is edbtNeverKx: setting edbtAlwaysKx must still take effect, and
    // comparing the field alone would miss it.
    if (DrawBackTimeStored() && Value == FDrawBackTime) {
        return;
    }
    FDrawBackTime = Value;
    FDrawBackTimeStored = true;
    EditButtonChanged();
}

void TEditButtonKx::SetDrawBackTimeStored(bool Value) {
    if (Value && !FDrawBackTimeStored) {
        // Storing starts from the default in force, so the visible value stays the same at this
        // moment but no longer follows the owner. Turning storing off makes it follow the owner
        // again; the old field value is then ignored.
        FDrawBackTime = DefaultDrawBackTime();
        FDrawBackTimeStored = true;
        EditButtonChanged();
    } else if (!Value && FDrawBackTimeStored) {
        FDrawBackTimeStored = false;
        EditButtonChanged();
    }
}

TEditButtonDrawBackTimeKx TEditButtonKx::DefaultDrawBackTime() const {
    // The default is looked up on each read, from the button through its collection to the
    // collection's owner, so a change at the owner shows at once. A button outside such a
    // collection uses edbtAlwaysKx.
    if (auto* Buttons = dynamic_cast<TEditButtonsKx*>(Collection())) {
        return Buttons->OwnerDefaultDrawBackTime();
    }
    return edbtAlwaysKx;
}

// ---- actions of the button

TEditButtonControlKx* TEditButtonKx::CreateEditButtonControl() {
    // The edit control is both owner and parent, so it frees the button control. If FEditControl
    // is nullptr the new control has neither, and the caller has to place and free it.
    auto* Control = New<TEditButtonControlKx>(static_cast<TComponent*>(FEditControl));
    TControlStyle Style = Control->ControlStyle();
    // Lets the control be painted onto another canvas as a copy of itself. The style set is read,
    // extended and written back so that the flags already there survive.
    Style.Include(csReplicatable);
    Control->SetControlStyle(Style);
    Control->SetParent(FEditControl);
    Control->SetBounds(0, 0, 10, 17);
    Control->SetVisible(true);
    Control->SetTransparent(false);
    return Control;
}

void TEditButtonKx::Click(TObject* Sender, bool& Handled) {
    // A click handler replaces the action completely: the action is not run, and the handler alone
    // decides about Handled. With neither handler nor action, Handled stays as the caller set it.
    if (FOnButtonClick) {
        FOnButtonClick(Sender, Handled);
        return;
    }
    if (!FActionLink) {
        return;
    }
    // The action gets the edit control as its target or, failing that, the owner of the
    // collection. If that owner is not a component the target is nullptr.
    TComponent* Target = FEditControl;
    if (!Target && Collection()) {
        Target = dynamic_cast<TComponent*>(Collection()->Owner());
    }
    FActionLink->Execute(Target);
    Handled = true;
}

// ---- descendants

const TClassRef& TDropDownEditButtonKx::StaticClass() {
    // ShortCut is published again only to change its default. A value equal to the default is not
    // stored, so the default here must match what both Create methods set; otherwise a button
    // would load with a different shortcut than it was saved with.
    static const TClassRef Ref =
        TClassBuilder<TDropDownEditButtonKx>(u"TDropDownEditButtonKx", &TEditButtonKx::StaticClass())
            .IntProp(u"ShortCut", &TEditButtonKx::ShortCut, &TEditButtonKx::SetShortCut)
            .Default(EditButtonDropDownShortCutKx)
            .Stored(&TEditButtonKx::IsShortCutStored)
            .Build();
    return Ref;
}

void TDropDownEditButtonKx::Create(TCollection* Collection) {
    TEditButtonKx::Create(Collection);
    SetShortCut(EditButtonDropDownShortCutKx);
}

void TDropDownEditButtonKx::Create(TWinControl* EditControl) {
    TEditButtonKx::Create(EditControl);
    SetShortCut(EditButtonDropDownShortCutKx);
}

const TClassRef& TVisibleEditButtonKx::StaticClass() {
    // Both redeclared defaults, the shortcut and Visible being true, must stay in step with the
    // two Create methods below, as a value equal to its default is not stored.
    static const TClassRef Ref =
        TClassBuilder<TVisibleEditButtonKx>(u"TVisibleEditButtonKx", &TEditButtonKx::StaticClass())
            .IntProp(u"ShortCut", &TEditButtonKx::ShortCut, &TEditButtonKx::SetShortCut)
            .Default(EditButtonDropDownShortCutKx)
            .Stored(&TEditButtonKx::IsShortCutStored)
            .BoolProp(u"Visible", &TEditButtonKx::Visible, &TEditButtonKx::SetVisible)
            .Default(true)
            .Stored(&TEditButtonKx::IsVisibleStored)
            .Build();
    return Ref;
}

void TVisibleEditButtonKx::Create(TCollection* Collection) {
    TEditButtonKx::Create(Collection);
    SetShortCut(EditButtonDropDownShortCutKx);
    // This runs after the base Create has closed its update bracket, so the collection gets a
    // further change report unless the caller holds a bracket of its own.
    SetVisible(true);
}

void TVisibleEditButtonKx::Create(TWinControl* EditControl) {
    TEditButtonKx::Create(EditControl);
    SetShortCut(EditButtonDropDownShortCutKx);
    SetVisible(true);
}

// ---- TEditButtonsKx

const TClassRef& TEditButtonsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditButtonsKx>(u"TEditButtonsKx", &TCollection::StaticClass());
    return Ref;
}

void TEditButtonsKx::Create(TPersistent* Owner, const TClassRef& EditButtonClass) {
    // Add and Items cast their results to TEditButtonKx without a check, so the item class has to
    // descend from it.
    Assert(EditButtonClass.InheritsFrom(TEditButtonKx::StaticClass()), "edit buttons hold edit-button items");
    TCollection::Create(EditButtonClass);
    FOwner = Owner;
}

TEditButtonKx* TEditButtonsKx::Add() {
    return static_cast<TEditButtonKx*>(TCollection::Add());
}

TEditButtonKx* TEditButtonsKx::Items(int Index) const {
    return static_cast<TEditButtonKx*>(TCollection::Items(Index));
}

TEditButtonDrawBackTimeKx TEditButtonsKx::OwnerDefaultDrawBackTime() const {
    // Only an owner that implements IEditButtonsOwnerKx has a say; any other owner, or none, leads
    // to edbtAlwaysKx.
    if (auto* Owner = dynamic_cast<IEditButtonsOwnerKx*>(FOwner)) {
        return Owner->DefaultDrawBackTime();
    }
    return edbtAlwaysKx;
}

void TEditButtonsKx::Update(TCollectionItem* Item) {
    TCollection::Update(Item);
    if (OnChanged) {
        // Item is the button that changed, or nullptr when the collection as a whole did, such as
        // after an update bracket, so handlers must accept both.
        OnChanged(Item);
    }
}

} // namespace kx
