// EditButtonsKx.h: edit buttons, the descriptions of the buttons of an edit box or a grid column
// (kind, glyph or state images, width, visibility, shortcut, hint, action or drop-down menu, the
// drop-down form to open, click and press events, when the background is painted).
//
// A TEditButtonKx lives alone, kept by its edit control (the edit box's main button), or as an
// item of a TEditButtonsKx (the extra buttons of a box, the cell buttons of a column). The visible
// button is a TEditButtonControlKx that CreateEditButtonControl makes for the edit control; it
// belongs to the edit control, not to the description.
// Changes go to OnChanged when set, else to the collection (TEditButtonsKx::OnChanged). The owner
// of a collection decides the buttons' background mode through IEditButtonsOwnerKx until a button
// stores its own.
// The button owns its glyph, images, drop-down form parameters and, while an action is assigned,
// the action link; the drop-down menu and the action belong to the form.
#pragma once

#include "gridbase/MemTableIntfKx.h"
#include "gridbase/PicturesKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/classes/Collection.h"
#include "platform/ui/ActnList.h"

namespace kx {

class TBitmap;
class TPopupMenu;

using TButtonClickEventKx = TEvent<void(TObject* Sender, bool& Handled)>;
using TRefComponentNotifyEventKx = TEvent<void(TObject* Sender, TComponent* RefComponent)>;

// Alt+Down, the shortcut of drop-down buttons.
constexpr Word EditButtonDropDownShortCutKx = 32808;

// The per-state images of an edit button; their changes are the button's changes.
class TEditButtonImagesKx : public TButtonImagesKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TEditButtonKx* Owner);
    TPersistent* GetOwner() const override;

protected:
    void StateImagesChanged() override;
    void ImageListChanged(TImageList* ImageList) override;

private:
    TEditButtonKx* FOwner = nullptr;
};

// Follows the button's action. A property counts as linked while the button's value equals the
// action's, which is when the button need not store it.
class TEditButtonActionLinkKx : public TActionLink {
public:
    explicit TEditButtonActionLinkKx(TEditButtonKx* Client);

    bool IsEnabledLinked() const;
    bool IsHintLinked() const;
    bool IsShortCutLinked() const;
    bool IsVisibleLinked() const;

protected:
    TCustomAction* CustomAction() const;

    TEditButtonKx* FClient;
};

class TEditButtonKx : public TCollectionItem, public virtual IInterface {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TEditButtonKx();
    ~TEditButtonKx() override;
    using TCollectionItem::Create;
    void Create(TCollection* Collection) override;
    // A stand-alone button of EditControl.
    virtual void Create(TWinControl* EditControl);
    void Destroy() override;
    void Assign(const TPersistent* Source) override;

    // Not counted: the button lives as its edit control or collection decides.
    int AddRef() override { return -1; }
    int Release() override { return -1; }

    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    bool DefaultAction() const;
    void SetDefaultAction(bool Value);
    // The value DefaultAction answers while none was set, decided by the owner.
    void SetParentDefinedDefaultAction(bool Value) { FParentDefinedDefaultAction = Value; }
    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* Value);
    TDropDownFormCallParamsKx* DropDownFormParams() const { return FDropDownFormParams.get(); }
    void SetDropDownFormParams(const TDropDownFormCallParamsKx* Value);
    TWinControl* EditControl() const { return FEditControl; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TBitmap* Glyph() const { return FGlyph.get(); }
    // Copies the bitmap; always a change.
    void SetGlyph(const TBitmap* Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    TEditButtonImagesKx* Images() const { return FImages.get(); }
    void SetImages(const TEditButtonImagesKx* Value);
    // 1..4; values outside are limited.
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    Word ShortCut() const { return FShortCut; }
    void SetShortCut(Word Value) { FShortCut = Value; }
    TEditButtonStyleKx Style() const { return FStyle; }
    void SetStyle(TEditButtonStyleKx Value);
    virtual bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    // 0: the default edit-button width.
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    // The own value while stored, else the owner's default.
    TEditButtonDrawBackTimeKx DrawBackTime() const;
    void SetDrawBackTime(TEditButtonDrawBackTimeKx Value);
    virtual bool DrawBackTimeStored() const { return FDrawBackTimeStored; }
    void SetDrawBackTimeStored(bool Value);
    const TButtonClickEventKx& OnClick() const { return FOnButtonClick; }
    void SetOnClick(const TButtonClickEventKx& Value);
    const TButtonDownEventKx& OnDown() const { return FOnButtonDown; }
    void SetOnDown(const TButtonDownEventKx& Value);

    // The visible button of the edit control (owned and parented by it).
    virtual TEditButtonControlKx* CreateEditButtonControl();
    // OnClick decides when assigned; otherwise the action runs for the edit control (or the
    // collection's owner) and Handled becomes true.
    virtual void Click(TObject* Sender, bool& Handled);
    virtual void InitiateAction();

    // Change reports, also from the images.
    void EditButtonChanged();
    void RefComponentChanged(TComponent* RefComponent);

    // The stored tests of the stream.
    bool IsEnabledStored() const;
    bool IsHintStored() const;
    bool IsShortCutStored() const;
    bool IsVisibleStored() const;
    bool IsDefaultActionStored() const { return FDefaultActionStored; }

    TNotifyEvent OnChanged;
    TRefComponentNotifyEventKx OnRefComponentChanged;

protected:
    virtual TDropDownFormCallParamsKx* CreateDropDownFormParams();
    virtual TEditButtonDrawBackTimeKx DefaultDrawBackTime() const;
    virtual TEditButtonActionLinkKx* CreateActionLink();
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);

private:
    void InitDefaults();
    void LinkChanged(TObject* Sender);

    std::unique_ptr<TEditButtonActionLinkKx> FActionLink; // only while an action is assigned
    bool FDefaultAction = false;
    bool FDefaultActionStored = false;
    TEditButtonDrawBackTimeKx FDrawBackTime = edbtAlwaysKx;
    bool FDrawBackTimeStored = false;
    TOwnedPtr<TDropDownFormCallParamsKx> FDropDownFormParams;
    TPopupMenu* FDropdownMenu = nullptr; // not owned
    TWinControl* FEditControl = nullptr; // nullptr for a collection item
    bool FEnabled = true;
    TOwnedPtr<TBitmap> FGlyph;
    String FHint;
    TOwnedPtr<TEditButtonImagesKx> FImages;
    int FNumGlyphs = 1;
    TButtonClickEventKx FOnButtonClick;
    TButtonDownEventKx FOnButtonDown;
    Word FShortCut = 0;
    TEditButtonStyleKx FStyle = ebsDropDownKx;
    bool FVisible = false;
    int FWidth = 0;
    bool FParentDefinedDefaultAction = false;
};

// A button with the drop-down shortcut Alt+Down.
class TDropDownEditButtonKx : public TEditButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;
    void Create(TWinControl* EditControl) override;
};

// A drop-down button that is visible from the start.
class TVisibleEditButtonKx : public TEditButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;
    void Create(TWinControl* EditControl) override;
};

class TEditButtonsKx : public TCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TCollection::Create;
    // EditButtonClass descends from TEditButtonKx; Owner names and streams the collection.
    virtual void Create(TPersistent* Owner, const TClassRef& EditButtonClass);

    TEditButtonKx* Add();
    TEditButtonKx* Items(int Index) const;
    void SetItems(int Index, const TEditButtonKx* Value) { SetItem(Index, Value); }
    TPersistent* GetOwner() const override { return FOwner; }
    // The owner's mode when it implements IEditButtonsOwnerKx, else edbtAlwaysKx.
    virtual TEditButtonDrawBackTimeKx OwnerDefaultDrawBackTime() const;

    // Sender: the changed button, or nullptr for the whole collection.
    TNotifyEvent OnChanged;
    TRefComponentNotifyEventKx OnRefComponentChanged;

protected:
    void Update(TCollectionItem* Item) override;

private:
    TPersistent* FOwner = nullptr; // not owned
};

} // namespace kx
