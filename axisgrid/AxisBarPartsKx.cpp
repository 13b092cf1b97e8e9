/*
 * Implements the settings objects that hang off a grid bar: grid-wide defaults, the title, the
 * edit buttons with their drop-down form parameters, and the lookup drop-down box. The title tells
 * its own values from inherited ones by flags kept in the bar's AssignedValues, and falls back to
 * the grid's default-values object or font. A drop-down call passes a sys-params object through
 * its fill, before-show, open and after-close steps, so that closing can undo what showing did.
 * The drop-down box forwards part of its settings to the bar's lookup grid. Create must run first,
 * because it builds owned objects that later methods use without a null test.
 */
#include "axisgrid/AxisBarPartsKx.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/PicturesKx.h"
#include "gridbase/SpecRowKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WinApi.h"

namespace kx {

// ---- TAxisBarDefValuesKx

const TClassRef& TAxisBarDefValuesKx::StaticClass() {
    // Built once, on the first call. Asking for the parent's StaticClass inside the initialiser
    // makes sure the parent's class reference exists before this one refers to it.
    static const TClassRef Ref =
        TClassBuilder<TAxisBarDefValuesKx>(u"TAxisBarDefValuesKx", &TPersistent::StaticClass())
            .BoolProp(u"AlwaysShowEditButton", &TAxisBarDefValuesKx::AlwaysShowEditButton,
                      &TAxisBarDefValuesKx::SetAlwaysShowEditButton)
            .Default(false)
            .BoolProp(u"AutoDropDown", &TAxisBarDefValuesKx::AutoDropDown, &TAxisBarDefValuesKx::SetAutoDropDown)
            .Default(false)
            .BoolProp(u"DblClickNextVal", &TAxisBarDefValuesKx::DblClickNextVal,
                      &TAxisBarDefValuesKx::SetDblClickNextVal)
            .Default(false)
            .BoolProp(u"DropDownShowTitles", &TAxisBarDefValuesKx::DropDownShowTitles,
                      &TAxisBarDefValuesKx::SetDropDownShowTitles)
            .Default(false)
            .BoolProp(u"DropDownSizing", &TAxisBarDefValuesKx::DropDownSizing, &TAxisBarDefValuesKx::SetDropDownSizing)
            .Default(false)
            .BoolProp(u"EndEllipsis", &TAxisBarDefValuesKx::EndEllipsis, &TAxisBarDefValuesKx::SetEndEllipsis)
            .Default(false)
            .BoolProp(u"HighlightRequired", &TAxisBarDefValuesKx::HighlightRequired,
                      &TAxisBarDefValuesKx::SetHighlightRequired)
            .Default(false)
            .EnumProp(u"Layout", &TAxisBarDefValuesKx::Layout, &TAxisBarDefValuesKx::SetLayout,
                      {u"tlTop", u"tlCenter", u"tlBottom"})
            .Default(tlTop)
            .BoolProp(u"ToolTips", &TAxisBarDefValuesKx::ToolTips, &TAxisBarDefValuesKx::SetToolTips)
            .Default(false)
            .Build();
    return Ref;
}

// EditButtonDrawBackTime and Title are implemented in TAxisBarDefValuesKx, but that class does not
// register them as properties. They become published here, with accessors that still belong to the
// base class.
const TClassRef& TCustomColumnDefValuesKx::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TCustomColumnDefValuesKx>(u"TCustomColumnDefValuesKx", &TAxisBarDefValuesKx::StaticClass())
            .EnumProp(u"EditButtonDrawBackTime", &TAxisBarDefValuesKx::EditButtonDrawBackTime,
                      &TAxisBarDefValuesKx::SetEditButtonDrawBackTime,
                      {u"edbtAlwaysKx", u"edbtNeverKx", u"edbtWhenHotKx"})
            .Default(edbtAlwaysKx)
            .ClassProp<TAxisBarCaptionDefValuesKx>(u"Title", &TAxisBarDefValuesKx::Title)
            .Build();
    return Ref;
}

TAxisBarDefValuesKx::TAxisBarDefValuesKx() = default;
TAxisBarDefValuesKx::~TAxisBarDefValuesKx() = default;

void TAxisBarDefValuesKx::Create(TCustomDBAxisGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
    // SetTitle and Assign dereference FTitle without a test, so neither may be called before this
    // line has run or after Destroy.
    FTitle.reset(NewTitleDefValues());
}

void TAxisBarDefValuesKx::Destroy() {
    FTitle.reset();
    TPersistent::Destroy();
}

TAxisBarCaptionDefValuesKx* TAxisBarDefValuesKx::NewTitleDefValues() {
    return New<TAxisBarCaptionDefValuesKx>(this);
}

void TAxisBarDefValuesKx::SetTitle(const TAxisBarCaptionDefValuesKx* Value) {
    FTitle->Assign(Value);
}

void TAxisBarDefValuesKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TAxisBarDefValuesKx*>(Source);
    // The cast fails for a null source as well as for a foreign class, and both cases are left to
    // the base class.
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FTitle->Assign(Src->FTitle.get());
    SetAlwaysShowEditButton(Src->FAlwaysShowEditButton);
    SetEndEllipsis(Src->FEndEllipsis);
    FAutoDropDown = Src->FAutoDropDown;
    FDblClickNextVal = Src->FDblClickNextVal;
    FToolTips = Src->FToolTips;
    FDropDownSizing = Src->FDropDownSizing;
    FDropDownShowTitles = Src->FDropDownShowTitles;
}

TPersistent* TAxisBarDefValuesKx::GetOwner() const {
    return FGrid;
}

void TAxisBarDefValuesKx::SetLayout(TTextLayout Value) {
    if (FLayout != Value) {
        FLayout = Value;
        Changed();
    }
}

void TAxisBarDefValuesKx::SetEditButtonDrawBackTime(TEditButtonDrawBackTimeKx Value) {
    if (FEditButtonDrawBackTime != Value) {
        FEditButtonDrawBackTime = Value;
        Changed();
    }
}

// Takes the field by reference so that one routine does the compare, the write and the repaint
// request for any bool member. Storing the value already held does nothing, which avoids a
// needless repaint.
void TAxisBarDefValuesKx::Store(bool& Field, bool Value) {
    if (Field != Value) {
        Field = Value;
        Changed();
    }
}

// The bars read these on demand, so a repaint shows a change.
void TAxisBarDefValuesKx::Changed() {
    // An object created without a grid still accepts values; there is just nothing to repaint.
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

// ---- TAxisBarTitleKx

const TClassRef& TAxisBarTitleKx::StaticClass() {
    // The Stored predicates tie streaming to the bar's flags: a caption or font that is merely
    // inherited is not reported as stored, so it keeps following its default after a reload.
    static const TClassRef Ref =
        TClassBuilder<TAxisBarTitleKx>(u"TAxisBarTitleKx", &TPersistent::StaticClass())
            .StrProp(u"Caption", &TAxisBarTitleKx::Caption, &TAxisBarTitleKx::SetCaption)
            .Stored(&TAxisBarTitleKx::IsCaptionStored)
            .ClassProp<TFont>(
                u"Font", [](const TAxisBarTitleKx* T) { return const_cast<TAxisBarTitleKx*>(T)->Font(); },
                &TAxisBarTitleKx::SetFont)
            .Stored(&TAxisBarTitleKx::IsFontStored)
            .EnumProp(u"Alignment", &TAxisBarTitleKx::Alignment, &TAxisBarTitleKx::SetAlignment,
                      {u"taLeftJustify", u"taRightJustify", u"taCenter"})
            .Stored(&TAxisBarTitleKx::IsAlignmentStored)
            .IntProp(u"Color", &TAxisBarTitleKx::Color, &TAxisBarTitleKx::SetColor)
            .Stored(&TAxisBarTitleKx::IsColorStored)
            .BoolProp(u"EndEllipsis", &TAxisBarTitleKx::EndEllipsis, &TAxisBarTitleKx::SetEndEllipsis)
            .Stored(&TAxisBarTitleKx::IsEndEllipsisStored)
            .StrProp(u"Hint", &TAxisBarTitleKx::Hint, &TAxisBarTitleKx::SetHint)
            .IntProp(u"ImageIndex", &TAxisBarTitleKx::ImageIndex, &TAxisBarTitleKx::SetImageIndex)
            .BoolProp(u"TitleButton", &TAxisBarTitleKx::TitleButton, &TAxisBarTitleKx::SetTitleButton)
            .Stored(&TAxisBarTitleKx::IsTitleButtonStored)
            .BoolProp(u"ToolTips", &TAxisBarTitleKx::ToolTips, &TAxisBarTitleKx::SetToolTips)
            .Stored(&TAxisBarTitleKx::IsToolTipsStored)
            .Build();
    return Ref;
}

TAxisBarTitleKx::TAxisBarTitleKx() = default;
TAxisBarTitleKx::~TAxisBarTitleKx() = default;

void TAxisBarTitleKx::Create(TAxisBarKx* ABar) {
    TPersistent::Create();
    FBar = ABar;
    FFont.reset(New<TFont>());
    // Runs before OnChange is attached. The initial copy of the default font must not reach
    // FontChanged, which would mark the font as assigned.
    RefreshDefaultFont();
    FFont->OnChange = TNotifyEvent(this, &TAxisBarTitleKx::FontChanged);
}

void TAxisBarTitleKx::Destroy() {
    FFont.reset();
    TPersistent::Destroy();
}

TPersistent* TAxisBarTitleKx::GetOwner() const {
    return FBar;
}

// The flags live in the bar, not in the title. A title without a bar therefore reports every value
// as unassigned, and Flag has no effect on it.
bool TAxisBarTitleKx::Flagged(TAxisBarKxValue Value) const {
    return FBar != nullptr && FBar->AssignedValues().Contains(Value);
}

void TAxisBarTitleKx::Flag(TAxisBarKxValue Value) {
    if (FBar != nullptr) {
        FBar->SetAssignedValues(FBar->AssignedValues() | Value);
    }
}

void TAxisBarTitleKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TAxisBarTitleKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // These four values are copied only if the source has them assigned. Copying an inherited
    // caption, for example, would turn the source's default text into a fixed caption here and cut
    // this title off from its own field name.
    if (Src->Flagged(cvTitleCaption)) {
        SetCaption(Src->Caption());
    }
    if (Src->Flagged(cvTitleFont)) {
        SetFont(Src->FFont.get());
    }
    if (Src->Flagged(cvTitleAlignment)) {
        SetAlignment(Src->Alignment());
    }
    if (Src->Flagged(cvTitleColor)) {
        SetColor(Src->Color());
    }
    FHint = Src->FHint;
    SetOrientation(Src->Orientation());
    SetPopupMenu(Src->PopupMenu());
    SetImageIndex(Src->ImageIndex());
    SetTitleButton(Src->TitleButton());
    SetEndEllipsis(Src->EndEllipsis());
    SetToolTips(Src->ToolTips());
}

// Returns null when there is no bar or the bar has no grid, so the Default... methods below test
// the result and supply a fixed fallback, such as taLeftJustify or clBtnFace.
TAxisBarCaptionDefValuesKx* TAxisBarTitleKx::Defaults() const {
    TCustomDBAxisGridKx* G = FBar != nullptr ? FBar->Grid() : nullptr;
    return G != nullptr ? G->AxisBarDefValues()->Title() : nullptr;
}

TAlignment TAxisBarTitleKx::DefaultAlignment() const {
    return Defaults() != nullptr ? Defaults()->Alignment() : taLeftJustify;
}

TColor TAxisBarTitleKx::DefaultColor() const {
    return Defaults() != nullptr ? Defaults()->Color() : clBtnFace;
}

bool TAxisBarTitleKx::DefaultEndEllipsis() const {
    return Defaults() != nullptr && Defaults()->EndEllipsis();
}

TTextOrientationKx TAxisBarTitleKx::DefaultOrientation() const {
    return Defaults() != nullptr ? Defaults()->Orientation() : tohHorizontal;
}

bool TAxisBarTitleKx::DefaultTitleButton() const {
    return Defaults() != nullptr && Defaults()->TitleButton();
}

bool TAxisBarTitleKx::DefaultToolTips() const {
    return Defaults() != nullptr && Defaults()->ToolTips();
}

void TAxisBarTitleKx::NotifyBar() {
    if (FBar != nullptr) {
        FBar->NotifyChanged(false);
    }
}

void TAxisBarTitleKx::SetToolTips(bool Value) {
    // The flag is tested as well as the value. If the grid default is true and FToolTips is an
    // unassigned false, setting false changes no field value but must still raise the flag, or the
    // title would go on counting as inherited.
    if (!Flagged(cvTitleToolTips) || FToolTips != Value) {
        FToolTips = Value;
        Flag(cvTitleToolTips);
    }
}

void TAxisBarTitleKx::SetImageIndex(int Value) {
    FImageIndex = Value;
    TCustomDBAxisGridKx* G = FBar != nullptr ? FBar->Grid() : nullptr;
    // A relayout is requested only while the collection is outside a batch update. With an
    // UpdateCount of 1 or more the index is stored and no notification is sent from here.
    if (G != nullptr && FBar->Collection() != nullptr && FBar->Collection()->UpdateCount() == 0) {
        G->LayoutChangedNotify();
    }
}

void TAxisBarTitleKx::SetPopupMenu(TPopupMenu* Value) {
    // Leaving early for the same menu also avoids registering the grid for its notification again.
    if (FPopupMenu == Value) {
        return;
    }
    FPopupMenu = Value;
    TCustomDBAxisGridKx* G = FBar != nullptr ? FBar->Grid() : nullptr;
    if (Value != nullptr && G != nullptr) {
        // The grid is registered because it is the component that can receive the notice when the
        // menu is destroyed; the title is only a TPersistent. Clearing the menu with null
        // registers nothing.
        Value->FreeNotification(G);
    }
}

// Prefers the display name of the bound field and uses the bar's plain field name while no field
// is bound. A title without a bar yields an empty string.
String TAxisBarTitleKx::DefaultCaption() const {
    if (FBar == nullptr) {
        return String();
    }
    TField* Field = FBar->BoundField();
    return Field != nullptr ? Field->DisplayName() : FBar->FieldName();
}

String TAxisBarTitleKx::Caption() const {
    return Flagged(cvTitleCaption) ? FCaption : DefaultCaption();
}

void TAxisBarTitleKx::SetCaption(const String& Value) {
    // An equal text is skipped only if the caption is already assigned. Setting the very text that
    // the default currently shows still fixes it, so a later change of the field's display name no
    // longer affects this title.
    if (Flagged(cvTitleCaption) && FCaption == Value) {
        return;
    }
    FCaption = Value;
    Flag(cvTitleCaption);
    if (FBar != nullptr) {
        FBar->NotifyChanged(false);
    }
}

bool TAxisBarTitleKx::IsCaptionStored() const {
    return Flagged(cvTitleCaption);
}

// Without a grid this returns the title's own font, so a caller that copies from the result has to
// check for FFont first, as RefreshDefaultFont does.
TFont* TAxisBarTitleKx::DefaultFont() const {
    if (FBar != nullptr && FBar->Grid() != nullptr) {
        return FBar->Grid()->Font();
    }
    return FFont.get();
}

TFont* TAxisBarTitleKx::Font() {
    // An inherited font is copied afresh on each read, so a change of the grid's font shows up
    // here without any notification. The pointer returned is the title's own object, and editing
    // it through that pointer ends in FontChanged.
    if (!Flagged(cvTitleFont)) {
        RefreshDefaultFont();
    }
    return FFont.get();
}

void TAxisBarTitleKx::SetFont(const TFont* Value) {
    FFont->Assign(Value);
    // Sets the flag explicitly, so the font counts as assigned even if the copy raised no change
    // event.
    Flag(cvTitleFont);
}

bool TAxisBarTitleKx::IsFontStored() const {
    return Flagged(cvTitleFont);
}

void TAxisBarTitleKx::RefreshDefaultFont() {
    // An assigned font must survive, so it is never overwritten by the default.
    if (Flagged(cvTitleFont)) {
        return;
    }
    TFont* Default = DefaultFont();
    if (Default == nullptr || Default == FFont.get()) {
        return;
    }
    TNotifyEvent Saved = FFont->OnChange;
    // The handler is detached during the copy because FontChanged would set cvTitleFont and freeze
    // the inherited font as an assigned one. The scope guard puts the handler back on every way
    // out, including an exception from Assign.
    FFont->OnChange = TNotifyEvent();
    const TScopeExit Restore([&] { FFont->OnChange = Saved; });
    FFont->Assign(Default);
}

// The bar that calls this signals the change once for both.
void TAxisBarTitleKx::RestoreDefaults() {
    if (FBar != nullptr) {
        // The flags are changed in a local copy and written back once, after all eight title
        // values have been excluded. Flags for other values of the bar stay as they were.
        TAxisBarKxValues Values = FBar->AssignedValues();
        for (TAxisBarKxValue V : {cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont, cvTitleButton,
                                  cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation}) {
            Values.Exclude(V);
        }
        FBar->SetAssignedValues(Values);
    }
    FCaption.clear();
    // Has to follow the clearing of the flags: with cvTitleFont still set, RefreshDefaultFont
    // would return at once and the old font would stay.
    RefreshDefaultFont();
}

// Reached when the font object is changed in place, for instance through the pointer from Font().
// Such an edit makes the font the title's own, just as SetFont does.
void TAxisBarTitleKx::FontChanged(TObject* Sender) {
    Flag(cvTitleFont);
    if (FBar != nullptr) {
        FBar->NotifyChanged(false);
    }
}

// ---- edit buttons

const TClassRef& TAxisBarEditButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TAxisBarEditButtonKx>(u"TAxisBarEditButtonKx", &TEditButtonKx::StaticClass());
    return Ref;
}

// The parameters class created here is what links a button's drop-down call to its bar: it finds
// the bar through the button and passes the open and close events on to it.
TDropDownFormCallParamsKx* TAxisBarEditButtonKx::CreateDropDownFormParams() {
    return New<TAxisBarDropDownFormCallParamsKx>();
}

// ---- the drop-down call parameters of a bar's buttons

const TClassRef& TAxisGridDropDownFormSysParams::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TAxisGridDropDownFormSysParams>(
        u"TAxisGridDropDownFormSysParams", &TEditControlDropDownFormSysParams::StaticClass());
    return Ref;
}

namespace {

// Gives null both for a foreign or null parameter object and for a call without a place box.
// Callers use a non-null result to recognise a drop-down opened from a button inside a cell.
TInCellPlaceBoxKx* SysParamsPlaceBox(TDropDownFormSysParams* SysParams) {
    auto* Params = dynamic_cast<TAxisGridDropDownFormSysParams*>(SysParams);
    return Params != nullptr ? Params->FPlaceBox : nullptr;
}

} // namespace

const TClassRef& TAxisBarDropDownFormCallParamsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TAxisBarDropDownFormCallParamsKx>(
        u"TAxisBarDropDownFormCallParamsKx", &TDropDownFormCallParamsKx::StaticClass());
    return Ref;
}

// Null if the call has no edit button or the button is of another class, so every use of the
// result is guarded.
TAxisBarKx* TAxisBarDropDownFormCallParamsKx::Bar() const {
    auto* Button = dynamic_cast<TAxisBarEditButtonKx*>(GetEditButton());
    return Button != nullptr ? Button->AxisBar() : nullptr;
}

TCellButtonKx* TAxisBarDropDownFormCallParamsKx::CellButton() const {
    return dynamic_cast<TCellButtonKx*>(GetEditButton());
}

// With an edit control the base class reads the value from the editor. Otherwise, as for a button
// in a cell, the value comes straight from the bar's field, or is an empty Variant if there is no
// bar or field.
void TAxisBarDropDownFormCallParamsKx::GetVarValue(Variant& Value) {
    if (GetEditControl() != nullptr) {
        TDropDownFormCallParamsKx::GetVarValue(Value);
        return;
    }
    TAxisBarKx* B = Bar();
    Value = B != nullptr && B->Field() != nullptr ? B->Field()->AsVariant() : Variant();
}

void TAxisBarDropDownFormCallParamsKx::SetVarValue(const Variant& Value) {
    if (GetEditControl() != nullptr) {
        TDropDownFormCallParamsKx::SetVarValue(Value);
        return;
    }
    // Without an editor the value is written through the bar, the counterpart of the direct field
    // read in GetVarValue. With no bar it is dropped.
    if (TAxisBarKx* B = Bar()) {
        B->SetValueAsVariant(Value);
    }
}

TDropDownFormSysParams* TAxisBarDropDownFormCallParamsKx::CreateSysParams() {
    return New<TAxisGridDropDownFormSysParams>();
}

// Records the bar, the editor's screen rectangle and the place box in the parameter object. The
// place box decides in BeforeShowDropDownForm and AfterCloseDropDownForm whether the in-cell
// handling applies.
void TAxisBarDropDownFormCallParamsKx::FillSysParams(TDropDownFormSysParams* SysParams) {
    TDropDownFormCallParamsKx::FillSysParams(SysParams);
    auto* Params = dynamic_cast<TAxisGridDropDownFormSysParams*>(SysParams);
    if (Params == nullptr) {
        return;
    }
    Params->FAxisBar = Bar();
    GetEditControlScreenRect(Params->FEditorScreenRect);
    Params->FPlaceBox = FPlaceBox;
}

void TAxisBarDropDownFormCallParamsKx::BeforeShowDropDownForm(TCustomForm* DropDownForm, TDynVarsKx* DynParams,
                                                              TDropDownFormSysParams* SysParams) {
    TDropDownFormCallParamsKx::BeforeShowDropDownForm(DropDownForm, DynParams, SysParams);
    if (SysParamsPlaceBox(SysParams) != nullptr && CellButton() != nullptr) {
        // Keeps the cell button looking pressed while the form is open, since the mouse button may
        // be up long before that. AfterCloseDropDownForm releases it under the same two
        // conditions, so the pair must be changed together.
        CellButton()->SetPersistentDown(true);
    }
}

void TAxisBarDropDownFormCallParamsKx::CallOpenDropDownFormProc(TCustomForm*& DropDownForm, TDynVarsKx* DynParams,
                                                                TDropDownFormSysParams* SysParams) {
    TDropDownFormCallParamsKx::CallOpenDropDownFormProc(DropDownForm, DynParams, SysParams);
    // The bar gets its turn after the base class. DropDownForm is passed by reference, so at this
    // point the bar sees the form the base step has left in it.
    if (TAxisBarKx* B = Bar()) {
        B->DoOpenDropDownForm(GetEditButton(), DropDownForm, DynParams);
    }
}

// Undoes the pressed state of the buttons first and tells the bar last, so the bar's close handler
// runs with the buttons already released. Accept is passed on unchanged.
void TAxisBarDropDownFormCallParamsKx::AfterCloseDropDownForm(bool Accept, TCustomForm* DropDownForm,
                                                              TDynVarsKx* DynParams,
                                                              TDropDownFormSysParams* SysParams) {
    TDropDownFormCallParamsKx::AfterCloseDropDownForm(Accept, DropDownForm, DynParams, SysParams);
    if (auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(GetEditControl())) {
        // Every button of the in-place editor is released, not just the one that opened the form.
        for (const TEditButtonControlLineRec& Rec : Editor->ButtonsBox()->BtnCtlList()) {
            Rec.EditButtonControl->SetAlwaysDown(false);
        }
    }
    TAxisBarKx* B = Bar();
    if (TInCellPlaceBoxKx* Box = SysParamsPlaceBox(SysParams)) {
        if (CellButton() != nullptr) {
            CellButton()->SetPersistentDown(false);
        }
        TCustomDBAxisGridKx* Grid = B != nullptr ? B->Grid() : nullptr;
        // The window handle is tested first because both steps below need an existing window.
        if (Grid != nullptr && Grid->HandleAllocated()) {
            Grid->Invalidate();
            // Posted rather than sent, so the grid handles it after this call has returned to the
            // message loop. The box travels as a plain pointer in the message and must still exist
            // at that time.
            PostMessage(Grid->Handle(), WM_USER, HandleToWParam(Grid->Handle()), ObjectToMessageParam(Box));
        }
    }
    if (B != nullptr) {
        B->DoCloseDropDownForm(GetEditButton(), Accept, DropDownForm, DynParams);
    }
}

// Works out the look of the button face. By default the back is drawn, and transparency is 0 under
// the mouse or whatever the grid returns otherwise. With edbtWhenHotKx the back appears only while
// hot, and with edbtNeverKx not at all; both of these force transparency to 0, overriding the
// grid's value.
void TAxisBarEditButtonKx::InCellFaceState(TCustomDBAxisGridKx* Grid, const TGridCoord& Cell, TAxisBarKx* Bar,
                                           const TRect& ButtonRect, bool& Hot, int& Transparency, bool& Back) {
    Hot = Grid->MouseOverGridRect(ButtonRect);
    Transparency = Hot ? 0 : Grid->InCellButtonTransparency(Cell, this, Bar);
    Back = true;
    if (DrawBackTime() == edbtWhenHotKx) {
        Back = Hot;
        Transparency = 0;
    } else if (DrawBackTime() == edbtNeverKx) {
        Back = false;
        Transparency = 0;
    }
}

// The bar is found as the owner of the collection that holds the button, so a button outside a
// collection, or in one owned by something else, gives null.
TAxisBarKx* TAxisBarEditButtonKx::AxisBar() const {
    return Collection() != nullptr ? dynamic_cast<TAxisBarKx*>(Collection()->GetOwner()) : nullptr;
}

void TAxisBarEditButtonKx::DrawInCell(TCanvas& ACanvas, const TGridCoord& Cell, const TGridCoord& AreaCell,
                                      TAxisBarKx* Bar, const TRect& CellRect, TGridDrawState State,
                                      TInCellPlaceBoxKx* Box) {
    TCustomDBAxisGridKx* Grid = Bar != nullptr ? Bar->Grid() : nullptr;
    if (Grid == nullptr) {
        return;
    }
    TRect R = Box->CtrlClientRect();
    // The box rectangle is relative to the cell and has to be moved to canvas coordinates before
    // the hit test and the painting. A box starting at 60 in a cell whose left edge is 200 is
    // drawn from 260.
    OffsetRect(R, CellRect.Left, CellRect.Top);
    bool Hot = false;
    int Transparency = 0;
    bool Back = true;
    InCellFaceState(Grid, Cell, Bar, R, Hot, Transparency, Back);
    const bool UpDown = Style() == ebsUpDownKx || Style() == ebsAltUpDownKx;
    // Both the box and the cell must match the place of the mouse press, so the same box in
    // another row is not drawn pressed. Up-down styles never get the single pressed state, as they
    // consist of two halves.
    const bool Down = Grid->MouseDownInCellPlaceBox() == Box && Grid->MouseDownCell() == Cell && !UpDown;
    Grid->PaintInCellButton(Bar, ACanvas, Style(), R, CellRect, Down ? 1 : 0, Hot, Grid->Flat(),
                            Grid->DataLink()->Active(), clNone, Glyph(), Transparency,
                            Images()->GetStateImages(ebstNormalKx), Images()->GetStateIndex(ebstNormalKx), Back);
}

const TClassRef& TAxisBarVisibleEditButtonKx::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TAxisBarVisibleEditButtonKx>(u"TAxisBarVisibleEditButtonKx", &TAxisBarEditButtonKx::StaticClass())
            .BoolProp(u"Visible", &TEditButtonKx::Visible, &TEditButtonKx::SetVisible)
            .Default(true)
            .Build();
    return Ref;
}

void TAxisBarVisibleEditButtonKx::Create(TCollection* Collection) {
    TAxisBarEditButtonKx::Create(Collection);
    // Agrees with the default of true declared for Visible in StaticClass; the two have to be
    // changed together.
    SetVisible(true);
}

const TClassRef& TAxisBarMainEditButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TAxisBarMainEditButtonKx>(u"TAxisBarMainEditButtonKx", &TAxisBarEditButtonKx::StaticClass());
    return Ref;
}

void TAxisBarMainEditButtonKx::Create(TAxisBarKx* ABar) {
    // The cast picks the TWinControl overload of Create instead of the one taking a collection.
    // The bar is kept in FBar.
    TAxisBarEditButtonKx::Create(static_cast<TWinControl*>(nullptr));
    FBar = ABar;
    if (ABar != nullptr) {
        // Lets the bar decide whether the data is read-only for this button's drop-down. The
        // handler is bound to the bar object, so it is set only if there is one.
        DropDownFormParams()->OnCheckDataIsReadOnly =
            TCheckDataIsReadOnlyEventKx(ABar, &TAxisBarKx::CheckDataIsReadOnly);
    }
}

void TAxisBarMainEditButtonKx::Assign(const TPersistent* Source) {
    TAxisBarEditButtonKx::Assign(Source);
    if (const auto* Src = dynamic_cast<const TAxisBarMainEditButtonKx*>(Source)) {
        FVisible = Src->FVisible;
        // The stored flag is copied along with the value, so the copy keeps the source's
        // distinction between the two.
        FVisibleStored = Src->FVisibleStored;
    }
}

// ---- the main button's visibility and the bar's ButtonStyle (AxisBarButtonsKx.cpp)

const TClassRef& TAxisBarEditButtonsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TAxisBarEditButtonsKx>(u"TAxisBarEditButtonsKx", &TEditButtonsKx::StaticClass());
    return Ref;
}

TAxisBarEditButtonKx* TAxisBarEditButtonsKx::GetEditButton(int Index) const {
    // The cast is unchecked and relies on the collection holding nothing but TAxisBarEditButtonKx
    // items or descendants.
    return static_cast<TAxisBarEditButtonKx*>(Items(Index));
}

void TAxisBarEditButtonsKx::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    TEditButtonsKx::Notify(Item, Action);
    auto* Bar = dynamic_cast<TAxisBarKx*>(GetOwner());
    // Only an item leaving the collection matters here. The grid's in-place editor may still refer
    // to that button and has to let go of it.
    if (Action != cnExtracting || Bar == nullptr || Bar->Grid() == nullptr) {
        return;
    }
    if (auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(Bar->Grid()->InplaceEditor())) {
        Editor->ReleaseEditButton(static_cast<TEditButtonKx*>(Item));
    }
}

// ---- cell buttons

// TCellButtonKx and TCellButtonsKx: CellButtonsKx.cpp.

// ---- TColumnDropDownBoxKx

const TClassRef& TColumnDropDownBoxKx::StaticClass() {
    using B = TColumnDropDownBoxKx;
    static const TClassRef Ref =
        TClassBuilder<B>(u"TColumnDropDownBoxKx", &TPersistent::StaticClass())
            .BoolProp(u"AutoFitColWidths", &B::AutoFitColWidths, &B::SetAutoFitColWidths)
            .Default(true)
            .StrProp(u"ListFieldNames", &B::ListFieldNames, &B::SetListFieldNames)
            .ClassProp<TDataSource>(u"ListSource", &B::ListSource, &B::SetListSource)
            .BoolProp(u"ListSourceAutoFilter", &B::ListSourceAutoFilter, &B::SetListSourceAutoFilter)
            .Default(false)
            .EnumProp(u"ListSourceAutoFilterType", &B::ListSourceAutoFilterType, &B::SetListSourceAutoFilterType,
                      {u"lsftBeginsWithKx", u"lsftContainsKx"})
            .Default(lsftBeginsWithKx)
            .SetProp(u"Options", &B::Options, &B::SetOptions,
                     {u"dlgColumnResizeKx", u"dlgColLinesKx", u"dlgRowLinesKx", u"dlgAutoSortMarkingKx",
                      u"dlgMultiSortMarkingKx"})
            .Default(TDBLookupGridKxOptions{dlgColLinesKx})
            .BoolProp(u"SortLocal", &B::SortLocal, &B::SetSortLocal)
            .Default(false)
            .BoolProp(u"UseMultiTitle", &B::UseMultiTitle, &B::SetUseMultiTitle)
            .Default(false)
            .Build();
    return Ref;
}

TColumnDropDownBoxKx::TColumnDropDownBoxKx() = default;
TColumnDropDownBoxKx::~TColumnDropDownBoxKx() = default;

void TColumnDropDownBoxKx::Create(TAxisBarKx* ABar) {
    TPersistent::Create();
    FBar = ABar;
    // The cast selects the overload that takes a persistent owner.
    FSpecRow.reset(New<TSpecRowKx>(static_cast<TPersistent*>(this)));
    // Matches the default of true declared in StaticClass, so a new box starts at its declared
    // default.
    FAutoFitColWidths = true;
}

void TColumnDropDownBoxKx::Destroy() {
    FSpecRow.reset();
    TPersistent::Destroy();
}

// Copies plain fields directly, while values kept in the lookup grid go through the setters. Those
// have no effect if this bar has no lookup grid.
void TColumnDropDownBoxKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TColumnDropDownBoxKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FAlign = Src->FAlign;
    FAutoDrop = Src->FAutoDrop;
    FAutoFitColWidths = Src->FAutoFitColWidths;
    SetColumnDefValues(Src->ColumnDefValues());
    TGridAxisBarsKx* SrcColumns = Src->Columns();
    // Columns are copied only if the source's were customised. In the other cases, including a
    // source without a lookup grid, this box's own columns are cleared so that none of its earlier
    // ones remain.
    if (SrcColumns != nullptr && SrcColumns->State() == csCustomized) {
        SetColumns(SrcColumns);
    } else if (TGridAxisBarsKx* Own = Columns()) {
        Own->Clear();
    }
    SetOptions(Src->Options());
    FRows = Src->FRows;
    FWidth = Src->FWidth;
    FSizable = Src->FSizable;
    FShowTitles = Src->FShowTitles;
    FUseMultiTitle = Src->FUseMultiTitle;
    SetListSource(Src->FListSource);
}

TPersistent* TColumnDropDownBoxKx::GetOwner() const {
    return FBar;
}

String TColumnDropDownBoxKx::GetNamePath() const {
    const String OwnerPath = FBar != nullptr ? FBar->GetNamePath() : String();
    // The empty case avoids a leading dot: an owner path of Columns[0] gives
    // Columns[0].DropDownBox, and no path gives DropDownBox alone.
    return OwnerPath.empty() ? String(u"DropDownBox") : OwnerPath + u".DropDownBox";
}

TCustomDBAxisGridKx* TColumnDropDownBoxKx::LookupGrid() const {
    return FBar != nullptr ? FBar->DataList() : nullptr;
}

// The cast also accepts the null from LookupGrid, so a missing grid and a grid without the popup
// list interface look the same to callers.
IPopupDataListKx* TColumnDropDownBoxKx::LookupList() const {
    return dynamic_cast<IPopupDataListKx*>(LookupGrid());
}

// Options and SortLocal have no copy in this object. They are read from and written to the lookup
// list, so without one the getters return an empty set or false and the setters do nothing.
TDBLookupGridKxOptions TColumnDropDownBoxKx::Options() const {
    IPopupDataListKx* List = LookupList();
    return List != nullptr ? List->LookupOptions() : TDBLookupGridKxOptions{};
}

void TColumnDropDownBoxKx::SetOptions(TDBLookupGridKxOptions Value) {
    if (IPopupDataListKx* List = LookupList()) {
        List->SetLookupOptions(Value);
    }
}

bool TColumnDropDownBoxKx::SortLocal() const {
    IPopupDataListKx* List = LookupList();
    return List != nullptr && List->SortLocal();
}

void TColumnDropDownBoxKx::SetSortLocal(bool Value) {
    if (IPopupDataListKx* List = LookupList()) {
        List->SetSortLocal(Value);
    }
}

TGridAxisBarsKx* TColumnDropDownBoxKx::Columns() const {
    TCustomDBAxisGridKx* G = LookupGrid();
    return G != nullptr ? G->AxisBars() : nullptr;
}

void TColumnDropDownBoxKx::SetColumns(const TGridAxisBarsKx* Value) {
    if (TGridAxisBarsKx* Own = Columns()) {
        Own->Assign(Value);
    }
}

TAxisBarDefValuesKx* TColumnDropDownBoxKx::ColumnDefValues() const {
    TCustomDBAxisGridKx* G = LookupGrid();
    return G != nullptr ? G->AxisBarDefValues() : nullptr;
}

void TColumnDropDownBoxKx::SetColumnDefValues(const TAxisBarDefValuesKx* Value) {
    TAxisBarDefValuesKx* Own = ColumnDefValues();
    // Either side can be null, since each default-values object belongs to a lookup grid that may
    // be absent.
    if (Own != nullptr && Value != nullptr) {
        Own->Assign(Value);
    }
}

void TColumnDropDownBoxKx::SetSpecRow(const TSpecRowKx* Value) {
    FSpecRow->Assign(Value);
}

// The wildcard depends on the list's dataset: a memory table is asked first, then the features
// object found for the dataset, and an asterisk is used if neither is available.
String TColumnDropDownBoxKx::GetLikeWildcardForSeveralCharacters() const {
    TDataSet* DS = FListSource != nullptr ? FListSource->DataSet() : nullptr;
    if (auto* Mem = dynamic_cast<IMemTableKx*>(DS)) {
        return Mem->AnyTextWildcard();
    }
    if (TDataSetFeaturesKx* Features = FindDataSetFeatures(DS)) {
        return Features->GetLikeWildcardForSeveralCharacters();
    }
    return u"*";
}

String TColumnDropDownBoxKx::GetActualListField() const {
    // Takes the first name of a list separated by semicolons: Name;City gives Name. With no
    // semicolon, find returns npos and substr then yields the whole string.
    return FListFieldNames.substr(0, FListFieldNames.find(u';'));
}

void TColumnDropDownBoxKx::SetListSource(TDataSource* Value) {
    if (FListSource == Value) {
        return;
    }
    FListSource = Value;
    if (Value != nullptr && FBar != nullptr && FBar->Grid() != nullptr) {
        // As with the title's popup menu, the grid is the component registered to hear of the data
        // source's destruction.
        Value->FreeNotification(FBar->Grid());
    }
    if (FBar != nullptr) {
        FBar->NotifyChanged(false);
    }
}

} // namespace kx
