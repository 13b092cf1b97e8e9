// SearchPanelControlKx.cpp: the search strip, its find box and buttons, the data grid's binding,
// the resource module with the strip's pictures and the unit's start-up.
#include "gridservices/SearchPanelControlKx.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "gridbase/PicturesKx.h"
#include "gridbase/PopupMenusKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/DataLink.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// The base strip's hooks to the control it searches end here, so a class that binds the strip to a
// real control has to override each hook it can reach. Because the function never returns, the
// hooks that have a result type need no return statement. An Operation of "GetPaintColors" gives
// "Method TSearchPanelControlKx.GetPaintColors is not implemented."
[[noreturn]] void RaiseSearchPanelNotImplemented(const char16_t* Operation, const char16_t* Ending = u".") {
    throw Exception(String(u"Method TSearchPanelControlKx.") + Operation + u" is not implemented" + Ending);
}

// Null before CreateSearchPanelResModule and again after DoneSearchPanelsKxUnit, so readers check
// it first. The module has no owner and is freed by hand.
TSearchPanelRes* GSearchPanelRes = nullptr;
// One menu serves all search strips. It is created on first use and refilled each time it is
// opened, so nothing may rely on its items staying from one opening to the next.
TPopupMenuKx* GSearchOptionsMenu = nullptr;

constexpr int SearchImageCancelFilter = 10;
constexpr int SearchImageApplyFilter = 14;

// Our own 10 x 10 pictures of images 10..14 ('#' ink).
using TSearchGlyph = std::array<const char*, 10>;
constexpr std::array<TSearchGlyph, 5> SearchGlyphs{{
    {"..........", ".##....##.", "..##..##..", "...####...", "....##....", "...####...", "..##..##..", ".##....##.",
     "..........", ".........."},
    {"..........", "..........", "..........", ".########.", "..######..", "...####...", "....##....", "..........",
     "..........", ".........."},
    {"..........", "..........", "....##....", "...####...", "..######..", ".########.", "..........", "..........",
     "..........", ".........."},
    {"..........", "..........", "..........", "..........", "..######..", "...####...", "....##....", "..........",
     "..........", ".........."},
    {"..........", "##########", ".########.", "..######..", "...####...", "....##....", "....##....", "....##....",
     "....##....", ".........."},
}};

// A list of Size x Size images: 0..9 empty, 10..14 the strip's glyphs in Ink, centred.
TImageList* NewSearchImageList(TComponent* Owner, int Size, TColor Ink) {
    constexpr TColor Mask = clFuchsia;
    TImageList* List = New<TImageList>(Owner);
    List->SetWidth(Size);
    List->SetHeight(Size);
    TOwnedPtr<TBitmap> Strip(New<TBitmap>());
    // All 15 images lie side by side in one bitmap, Size pixels each: 150 x 10 for Size 10, 180 x
    // 12 for Size 12. The first ten cells stay in the mask colour, which keeps the glyphs at
    // indexes 10 to 14.
    Strip->SetSize(Size * 15, Size);
    TCanvas& C = *Strip->Canvas();
    C.Brush()->SetColor(Mask);
    C.FillRect(TRect{0, 0, Strip->Width(), Strip->Height()});
    // Centres the 10-pixel glyph: 0 for Size 10, 1 for Size 12. A Size below 10 would give a
    // negative or zero offset and let a glyph run over its cell.
    const int Offset = (Size - 10) / 2;
    for (int I = 0; I < int(SearchGlyphs.size()); ++I) {
        for (int Y = 0; Y < 10; ++Y) {
            for (int X = 0; X < 10; ++X) {
                if (SearchGlyphs[I][Y][X] == '#') {
                    // For Size 12, the ink at column 1, row 1 of the first glyph lands at x = 10 *
                    // 12 + 1 + 1 = 122, y = 1 + 1 = 2.
                    C.SetPixel((10 + I) * Size + Offset + X, Offset + Y, Ink);
                }
            }
        }
    }
    // Pixels left in Mask become transparent, so Ink must differ from it or the glyph would vanish
    // with the background.
    List->AddMasked(Strip.get(), Mask);
    return List;
}

} // namespace

// ---- TSearchPanelTextEditKx

const TClassRef& TSearchPanelTextEditKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TSearchPanelTextEditKx>(u"TSearchPanelTextEditKx", &TDBComboBoxKx::StaticClass());
    return Ref;
}

void TSearchPanelTextEditKx::Create(TComponent* AOwner) {
    TDBComboBoxKx::Create(AOwner);
}

// The box finds its strip through its owner, not its parent. With any other owner this is null,
// and the callers then skip the strip and leave just the combo box behaviour.
TSearchPanelControlKx* TSearchPanelTextEditKx::SearchPanelControl() const {
    return dynamic_cast<TSearchPanelControlKx*>(Owner());
}

void TSearchPanelTextEditKx::ApplySearchFilter() {
    if (TSearchPanelControlKx* P = SearchPanelControl()) {
        P->ApplySearchFilter();
    }
}

void TSearchPanelTextEditKx::CancelSearchEditorMode() {
    if (TSearchPanelControlKx* P = SearchPanelControl()) {
        P->CancelSearchEditorMode();
    }
}

// Sets the text from code without it counting as typing: while the flag is set, Change does not
// call DoUserChanged, so no search restarts and no filter is applied. The scope guard clears the
// flag even when SetText throws; otherwise later typing would be ignored.
void TSearchPanelTextEditKx::SetTextInternal(const String& Value) {
    FInternalChanging = true;
    const TScopeExit Done([this] { FInternalChanging = false; });
    SetText(Value);
}

void TSearchPanelTextEditKx::UpdateModified() {
    if (OnUpdateModified) {
        OnUpdateModified(this);
    }
}

// Measures the current font on a scratch bitmap, so it works before the box has a window. A text
// height of 13 gives 13 + 2 + 3 = 18, or 16 in mini height. The 2 pixels dropped there are the
// ones CalcEditTextRect otherwise trims from the top and bottom.
int TSearchPanelTextEditKx::GetPreferredHeight() {
    TOwnedPtr<TBitmap> Probe(New<TBitmap>());
    Probe->Canvas()->Font()->Assign(Font());
    return Probe->Canvas()->TextHeight(u"Wg") + (FMiniHeight ? 0 : 2) + 3;
}

TColor TSearchPanelTextEditKx::GetFrameColor() {
    TSearchPanelControlKx* P = SearchPanelControl();
    return P != nullptr ? P->GetFindEditorBorderColor() : clBtnShadow;
}

// The strip reacts first, then the flag is cleared. After any typed change the text counts as not
// yet applied, and UpdateModified, which reads the flag through the strip, must therefore come
// last so that the filter button changes to "apply".
void TSearchPanelTextEditKx::DoUserChanged() {
    if (TSearchPanelControlKx* P = SearchPanelControl()) {
        P->FindEditorUserChanged();
    }
    FTextAppliedAsFilter = false;
    UpdateModified();
}

void TSearchPanelTextEditKx::PaintFrame() {
    if (!HandleAllocated()) {
        return;
    }
    // A window DC covers the whole window with its origin at the window's corner, which is why the
    // frame runs from 0, 0 to Width, Height. It has to be released on the same handle.
    HDC DC = GetWindowDC(Handle());
    if (DC == nullptr) {
        return;
    }
    DC->Brush()->SetColor(GetFrameColor());
    DC->FrameRect(TRect{0, 0, Width(), Height()});
    ReleaseDC(Handle(), DC);
}

TColor TSearchPanelTextEditKx::InactiveColor() const {
    const TColor From = Parent() != nullptr ? Parent()->Color() : clBtnFace;
    return MixColors(StyleServices()->GetSystemColor(From), StyleServices()->GetSystemColor(clWindow), 170);
}

void TSearchPanelTextEditKx::CreateWnd() {
    TDBComboBoxKx::CreateWnd();
    SetColor(InactiveColor());
}

void TSearchPanelTextEditKx::Change() {
    TDBComboBoxKx::Change();
    if (!FInternalChanging) {
        DoUserChanged();
    }
}

// The strip sees the key before the combo box does. It consumes a key by setting it to 0, and the
// combo box then never gets it; KeyPress and KeyUp follow the same rule.
void TSearchPanelTextEditKx::KeyDown(Word& Key, TShiftState Shift) {
    if (TSearchPanelControlKx* P = SearchPanelControl()) {
        P->ProcessFindEditorKeyDown(Key, Shift);
    }
    if (Key != 0) {
        TDBComboBoxKx::KeyDown(Key, Shift);
    }
}

void TSearchPanelTextEditKx::KeyPress(Char& Key) {
    if (TSearchPanelControlKx* P = SearchPanelControl()) {
        P->ProcessFindEditorKeyPress(Key);
    }
    if (Key != 0) {
        TDBComboBoxKx::KeyPress(Key);
    }
}

void TSearchPanelTextEditKx::KeyUp(Word& Key, TShiftState Shift) {
    if (TSearchPanelControlKx* P = SearchPanelControl()) {
        P->ProcessFindEditorKeyUp(Key, Shift);
    }
    if (Key != 0) {
        TDBComboBoxKx::KeyUp(Key, Shift);
    }
}

void TSearchPanelTextEditKx::CalcEditTextRect(TRect& Rect) {
    TDBComboBoxKx::CalcEditTextRect(Rect);
    Rect.Left += 2;
    Rect.Right -= 2;
    if (!FMiniHeight) {
        Rect.Top += 1;
        Rect.Bottom -= 1;
    }
}

void TSearchPanelTextEditKx::CMWantSpecialKey(TMessage& Message) {
    // Claims Tab for the box, so that it arrives in KeyDown, where the strip uses it to leave
    // search mode, instead of moving the focus as dialog navigation.
    if (static_cast<Word>(Message.WParam) == VK_TAB) {
        Message.Result = 1;
        return;
    }
    TDBComboBoxKx::CMWantSpecialKey(Message);
}

void TSearchPanelTextEditKx::CMMouseEnter(TMessage& Message) {
    TDBComboBoxKx::CMMouseEnter(Message);
    SetColor(StyleServices()->GetSystemColor(clWindow));
}

void TSearchPanelTextEditKx::CMMouseLeave(TMessage& Message) {
    TDBComboBoxKx::CMMouseLeave(Message);
    // A focused box keeps the window colour that CMEnter gave it; only an unfocused one fades back
    // when the mouse leaves.
    if (!Focused()) {
        SetColor(InactiveColor());
    }
}

void TSearchPanelTextEditKx::CMEnter(TMessage& Message) {
    SetColor(StyleServices()->GetSystemColor(clWindow));
    Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
    // In the empty state the text is cleared before the operator types. SetTextInternal keeps this
    // from being taken for an edit, which would restart the search. CMExit sets the state anew
    // from whether any text is left.
    if (FIsEmptyState) {
        SetTextInternal(String());
    }
    TDBComboBoxKx::CMEnter(Message);
    // The strip's colours follow the box's focus.
    if (Parent() != nullptr) {
        Parent()->Invalidate();
    }
}

void TSearchPanelTextEditKx::CMExit(TMessage& Message) {
    const TColor From = Parent() != nullptr ? Parent()->Color() : clBtnFace;
    SetColor(MixColors(From, clWindow, 170));
    FIsEmptyState = Text().empty();
    TDBComboBoxKx::CMExit(Message);
    if (Parent() != nullptr) {
        Parent()->Invalidate();
    }
}

void TSearchPanelTextEditKx::WMLButtonDown(TMessage& Message) {
    TSearchPanelControlKx* P = SearchPanelControl();
    // Search mode is switched on before the inherited click handling, so the searched control is
    // already in that mode when the box processes the click.
    if (P != nullptr && CanFocus()) {
        P->SetMasterControlSearchEditMode(true);
    }
    TDBComboBoxKx::WMLButtonDown(Message);
}

void TSearchPanelTextEditKx::WMNCPaint(TMessage& Message) {
    TDBComboBoxKx::WMNCPaint(Message);
    PaintFrame();
}

const TClassRef& TDBGridSearchPanelTextEditKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridSearchPanelTextEditKx>(u"TDBGridSearchPanelTextEditKx",
                                                                            &TSearchPanelTextEditKx::StaticClass());
    return Ref;
}

// ---- TNavFindButtonKx

const TClassRef& TNavFindButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TNavFindButtonKx>(u"TNavFindButtonKx", &TCustomSpeedButtonKx::StaticClass());
    return Ref;
}

// All four button states share one index, which is why ImageIndex can answer from the normal one
// alone. The disabled look comes from the separate image list that ResetVisibleControls assigns.
void TNavFindButtonKx::SetImageIndex(int Value) {
    TButtonImagesKx* Images = ButtonImages();
    Images->SetNormalIndex(Value);
    Images->SetHotIndex(Value);
    Images->SetPressedIndex(Value);
    Images->SetDisabledIndex(Value);
    Invalidate();
}

int TNavFindButtonKx::ImageIndex() const {
    return ButtonImages()->NormalIndex();
}

void TNavFindButtonKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomSpeedButtonKx::MouseDown(Button, Shift, X, Y);
    // Fires after the inherited handling, so the button has already processed the press when the
    // handler runs. The options button depends on this, since its handler opens a menu.
    if (OnPostMouseDown) {
        OnPostMouseDown(this, Button, Shift, X, Y);
    }
}

// ---- TSearchPanelControlKx

const TClassRef& TSearchPanelControlKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TSearchPanelControlKx>(u"TSearchPanelControlKx", &TCustomSearchPanelControlKx::StaticClass());
    return Ref;
}

void TSearchPanelControlKx::Create(TComponent* AOwner) {
    TCustomSearchPanelControlKx::Create(AOwner);
    // With csSetCaption the control's name would be copied into its text, as is usual in the VCL.
    SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
    SetDoubleBuffered(true);
    SetText(String());
    InitItems();
}

void TSearchPanelControlKx::Destroy() {
    FTestMenuItem.reset();
    TCustomSearchPanelControlKx::Destroy();
}

// Runs from Create, an ordinary method, so the virtual hooks called here reach the derived class:
// CreateFindEditor picks the box's class and MasterControlFilterEnabled decides whether the filter
// button shows. The box and the buttons are owned by the strip, and the box needs that to find it
// again.
void TSearchPanelControlKx::InitItems() {
    FMinBtnSize = TPoint{10, 10};
    FFindEditor = CreateFindEditor();
    FFindEditor->SetFlat(true);
    FFindEditor->SetBounds(0, 1, 100, 9);
    FFindEditor->SetBorderStyle(bsNone);
    FFindEditor->SetCtl3D(true);
    FFindEditor->SetTabStop(false);
    FFindEditor->EmptyDataInfo()->SetText(u"Поиск...");
    FFindEditor->SetParent(this);
    FFindEditor->SetAutoSize(false);
    FFindEditor->SetIsEmptyState(true);
    FFindEditor->Font()->SetColor(clGrayText);
    FFindEditor->OnUpdateModified = TNotifyEvent(this, &TSearchPanelControlKx::UpdateButtonsState);
    FFindEditor->EditButton()->SetVisible(false);
    static const char16_t* const Hints[4] = {u"Показать все записи, которые содержат текст",
                                             u"Искать следующее совпадение", u"Искать предыдущее совпадение",
                                             u"Показать опции поиска"};
    for (int I = 0; I < 4; ++I) {
        TNavFindButtonKx* B = New<TNavFindButtonKx>(this);
        B->SetFlat(true);
        B->SetIndex(TDBGridKxNavigatorFindBtn(I));
        B->SetImageIndex(10 + I);
        // Provisional places and sizes; ArrangeFindButtons computes the real ones once the strip
        // has a window.
        B->SetBounds(85 + I * 10, 0, 10, 10);
        B->SetEnabled(true);
        B->SetHint(Hints[I]);
        B->OnClick = TNotifyEvent(this, &TSearchPanelControlKx::FindButtonClick);
        B->OnPostMouseDown = TMouseEvent(this, &TSearchPanelControlKx::FindButtonMouseDown);
        B->SetParent(this);
        FFindButtons[I] = B;
    }
    // Must come after the loop, because it goes through all four buttons.
    ResetVisibleControls();
}

void TSearchPanelControlKx::ResetVisibleControls() {
    TSearchPanelRes* Res = SearchPanelRes();
    const bool Themed = IsStyleServicesEnabled();
    for (TNavFindButtonKx* B : FFindButtons) {
        if (Res != nullptr) {
            B->ButtonImages()->SetNormalImages(Themed ? Res->IMList10 : Res->IMList10Bmp);
            B->ButtonImages()->SetDisabledImages(Themed ? Res->IMList10D : Res->IMList10DBmp);
        }
    }
    TNavFindButtonKx* Filter = FindButton(gnfbCancelSearchFilterKx);
    const bool FilterShown = MasterControlFilterEnabled();
    // UpdateButtonsState arranges the buttons as well, but it returns early while the strip has no
    // parent, so a change of visibility is laid out here on its own.
    if (Filter->Visible() != FilterShown) {
        Filter->SetVisible(FilterShown);
        ArrangeFindButtons();
    }
    FindButton(gnfbOptionsKx)->SetVisible(IsOptionsButtonVisible());
    UpdateButtonsState(nullptr);
    RealignControls();
}

// Matches the buttons to the box. It serves both as the box's OnUpdateModified handler and as a
// direct call, and it ignores the sender, so null will do. Without a parent it does nothing, which
// is the case while Create runs.
void TSearchPanelControlKx::UpdateButtonsState(TObject*) {
    if (Parent() == nullptr) {
        return;
    }
    TNavFindButtonKx* Filter = FindButton(gnfbCancelSearchFilterKx);
    // One button has two roles: it cancels while the text is applied as a filter and applies it
    // otherwise. PerformFindButtonAction tests the same flag, so picture, hint and action agree.
    if (FFindEditor->TextAppliedAsFilter()) {
        Filter->SetImageIndex(SearchImageCancelFilter);
        Filter->SetEnabled(CancelSearchFilterEnable());
        Filter->SetHint(u"Отменить фильтр и очистить строку поиска");
        FFindEditor->ClearUndo();
    } else {
        Filter->SetImageIndex(SearchImageApplyFilter);
        Filter->SetEnabled(true);
        Filter->SetHint(u"Показать все записи, которые содержат текст");
    }
    const bool HasText = !FFindEditor->Text().empty();
    for (TDBGridKxNavigatorFindBtn Index : {gnfbFindNextKx, gnfbFindPrevKx}) {
        // The find buttons disappear with the text, and the box takes their room when the buttons
        // are arranged below. On a strip 300 wide and 25 high, with the other two buttons shown,
        // the box grows from 194 to 242 pixels.
        FindButton(Index)->SetVisible(HasText);
        FindButton(Index)->SetEnabled(HasText);
    }
    ArrangeFindButtons();
}

void TSearchPanelControlKx::SetLocation(TSearchPanelLocationKx Value) {
    TCustomSearchPanelControlKx::SetLocation(Value);
    // Mini height changes both the preferred height and the text margins of the box, so it has to
    // follow the location.
    FFindEditor->SetMiniHeight(Value == splHorzScrollBarExtraPanelKx);
}

int TSearchPanelControlKx::CalcAutoHeight() {
    // The 7 pixels are those ArrangeFindButtons takes off again for the box outside the scroll bar
    // location: 3 above and 4 below. A preferred height of 18 makes a strip of 25, and the box
    // gets its 18 back.
    return FFindEditor->GetPreferredHeight() + 7;
}

int TSearchPanelControlKx::CalcAutoWidthForHeight(int ANewHeight) {
    // Room for four square buttons plus 100 pixels for the box and the gaps. A height of 25 gives
    // 200; the buttons take 4 * 24 = 96 and the box is left with 94.
    return 4 * ANewHeight + 100;
}

// Places the buttons from the outer edge inwards, last button outermost, and gives the box what
// remains. Left to right at 300 x 25 with all four shown, the buttons are 24 wide and start at
// 273, 249, 225 and 201; the box starts at 3 and is 201 - 4 - 3 = 194 wide.
void TSearchPanelControlKx::ArrangeFindButtons(int AWidth, int AHeight) {
    // Nothing is laid out while loading or without a window. Loaded and CreateWnd call this again,
    // so the layout is made up for as soon as both conditions are met.
    if (ComponentState().Contains(csLoading) || !HandleAllocated()) {
        return;
    }
    FButtonWidth = AHeight - 1;
    const bool Rtl = UseRightToLeftAlignment();
    int Cursor = Rtl ? 3 : AWidth - 3;
    int EditEdge = Cursor;
    for (int I = 3; I >= 0; --I) {
        TNavFindButtonKx* B = FFindButtons[I];
        if (!B->Visible()) {
            // A hidden button shrinks to nothing and does not move Cursor, so the others close the
            // gap.
            B->SetBounds(0, 0, 0, 0);
            continue;
        }
        if (Rtl) {
            B->SetBounds(Cursor, 0, FButtonWidth, FButtonWidth);
            Cursor += FButtonWidth;
        } else {
            Cursor -= FButtonWidth;
            B->SetBounds(Cursor, 0, FButtonWidth, FButtonWidth);
        }
        EditEdge = Cursor;
    }
    int EditTop = 0;
    int EditHeight = 0;
    if (Location() == splHorzScrollBarExtraPanelKx) {
        EditHeight = FFindEditor->GetPreferredHeight() + (IsVclCustomStyleActive() ? 1 : 0);
        // Centres the box vertically, rounding down: a strip of 21 and a box of 16 give (21 + 16)
        // / 2 - 16 = 2. A box as high as the strip or higher starts at 0.
        EditTop = EditHeight < AHeight ? (AHeight + EditHeight) / 2 - EditHeight : 0;
    } else {
        EditTop = 3;
        EditHeight = AHeight - 7;
    }
    int EditLeft = 0;
    int EditWidth = 0;
    if (Rtl) {
        // The mirrored case: at 300 x 25 the four buttons end at 99, so at the grid's top the box
        // starts at 99 + 4 + 1 = 104 and is 300 - 3 - 104 = 193 wide.
        EditLeft = EditEdge + 4 + (Location() == splGridTopKx ? 1 : 0);
        EditWidth = AWidth - 3 - EditLeft;
    } else {
        EditLeft = 3;
        EditWidth = EditEdge - 4 - EditLeft;
    }
    // A narrow strip leaves a negative width, which is cut to 0: at 100 x 25 the buttons reach
    // down to 1, and 1 - 4 - 3 is -6.
    FFindEditor->SetBounds(EditLeft, EditTop, std::max(0, EditWidth), std::max(0, EditHeight));
}

void TSearchPanelControlKx::DoFindNext() {
    MasterControlFindNext();
    FFindEditor->SetModified(false);
    FFindEditor->ClearUndo();
}

void TSearchPanelControlKx::DoFindPrev() {
    MasterControlFindPrev();
    FFindEditor->SetModified(false);
    FFindEditor->ClearUndo();
}

String TSearchPanelControlKx::FindEditorText() {
    return FFindEditor->Text();
}

void TSearchPanelControlKx::SetFindEditorText(const String& Value) {
    FFindEditor->SetTextInternal(Value);
}

bool TSearchPanelControlKx::FindEditorFocused() {
    return FFindEditor->Focused();
}

void TSearchPanelControlKx::FocusFindEditor() {
    if (FFindEditor->CanFocus()) {
        FFindEditor->SetFocus();
    }
}

void TSearchPanelControlKx::SetFindEditorFont(TFont* Value) {
    // Assign would overwrite the colour too, but the box manages that itself: grey from InitItems,
    // window text once it is entered.
    const TColor Keep = FFindEditor->Font()->Color();
    FFindEditor->Font()->Assign(Value);
    FFindEditor->Font()->SetColor(Keep);
}

void TSearchPanelControlKx::SetIsEmptyState(bool Value) {
    FFindEditor->SetIsEmptyState(Value);
}

bool TSearchPanelControlKx::GetMasterControlSearchEditMode() {
    RaiseSearchPanelNotImplemented(u"GetMasterControlSearchEditMode");
}

bool TSearchPanelControlKx::CancelSearchFilterEnable() {
    RaiseSearchPanelNotImplemented(u"CancelSearchFilterEnable");
}

bool TSearchPanelControlKx::MasterControlFilterEnabled() {
    RaiseSearchPanelNotImplemented(u"MasterControlFilterEnabled");
}

TSearchPanelTextEditKx* TSearchPanelControlKx::CreateFindEditor() {
    return New<TSearchPanelTextEditKx>(this);
}

void TSearchPanelControlKx::AcquireMasterControlFocus() {
    RaiseSearchPanelNotImplemented(u"AcquireMasterControlFocus");
}

void TSearchPanelControlKx::FindButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    AcquireMasterControlFocus();
    if (TabStop() && !Focused() && CanFocus()) {
        SetFocus();
        // When the focus could not be moved to the strip, the press ends here and no menu opens.
        if (!Focused()) {
            return;
        }
    }
    auto* B = dynamic_cast<TNavFindButtonKx*>(Sender);
    if (B != nullptr && B->Index() == gnfbOptionsKx) {
        ShowOptionsMenu(B, Button);
    }
}

TPopupMenuKx* TSearchPanelControlKx::OptionsPopupMenu() {
    if (GSearchOptionsMenu == nullptr) {
        GSearchOptionsMenu = New<TPopupMenuKx>(Screen());
    }
    return GSearchOptionsMenu;
}

void TSearchPanelControlKx::FreeOptionsPopupMenu() {
    if (GSearchOptionsMenu == nullptr) {
        return;
    }
    // The items are taken out before the menu is freed, because they may belong to others, as
    // FTestMenuItem belongs to its strip. Clearing the pointer afterwards lets OptionsPopupMenu
    // create a new menu.
    TMenuItem* Items = GSearchOptionsMenu->Items();
    while (Items->Count() > 0) {
        Items->Remove(Items->Items(Items->Count() - 1));
    }
    GSearchOptionsMenu->Free();
    GSearchOptionsMenu = nullptr;
}

void TSearchPanelControlKx::BuildOptionsPopupMenu() {
    TMenuItem* Items = OptionsPopupMenu()->Items();
    while (Items->Count() > 0) {
        Items->Remove(Items->Items(Items->Count() - 1));
    }
    if (FTestMenuItem == nullptr) {
        FTestMenuItem.reset(New<TMenuItemKx>(nullptr));
    }
    FTestMenuItem->SetCaption(u"Test");
    FTestMenuItem->OnClick = TNotifyEvent();
    FTestMenuItem->SetEnabled(true);
    Items->Add(FTestMenuItem.get());
}

void TSearchPanelControlKx::CancelSearchEditorMode() {
    // The text is emptied first, since the grid's version of the next call reads it back from the
    // box and passes it on as the search text. The flag set afterwards puts the filter button into
    // its cancel role, and UpdateModified comes last to show it.
    FFindEditor->SetTextInternal(String());
    MasterControlCancelSearchEditorMode();
    FFindEditor->SetModified(false);
    FFindEditor->SetTextAppliedAsFilter(true);
    FFindEditor->UpdateModified();
}

void TSearchPanelControlKx::FindButtonClick(TObject* Sender) {
    if (auto* B = dynamic_cast<TNavFindButtonKx*>(Sender)) {
        PerformFindButtonAction(B->Index());
    }
}

void TSearchPanelControlKx::PaintNonClientFrame() {
    if (!HandleAllocated() || IsVclCustomStyleActive()) {
        return;
    }
    HDC DC = GetWindowDC(Handle());
    if (DC == nullptr) {
        return;
    }
    DC->Brush()->SetColor(static_cast<TColor>(0x00C5DEE2));
    DC->FrameRect(TRect{0, 0, Width(), Height()});
    ReleaseDC(Handle(), DC);
}

void TSearchPanelControlKx::PerformFindButtonAction(TDBGridKxNavigatorFindBtn Index) {
    // Without a control ready to be searched, a click does nothing, not even switch on search
    // mode.
    if (!CanPerformSearchActionInMasterControl()) {
        return;
    }
    if (!GetMasterControlSearchEditMode()) {
        SetMasterControlSearchEditMode(true);
    }
    switch (Index) {
    case gnfbCancelSearchFilterKx:
        if (FFindEditor->TextAppliedAsFilter()) {
            FFindEditor->CancelSearchEditorMode();
        } else {
            FFindEditor->ApplySearchFilter();
        }
        break;
    case gnfbFindNextKx:
        DoFindNext();
        break;
    case gnfbFindPrevKx:
        DoFindPrev();
        break;
    // Nothing to do on the click: the menu was already opened on the mouse press by
    // FindButtonMouseDown.
    case gnfbOptionsKx:
        break;
    }
}

void TSearchPanelControlKx::ProcessFindEditorKeyDown(Word& Key, TShiftState Shift) {
    // The searched control's handler goes first and may change the key or set it to 0. The switch
    // tests what is left, so a key that was set to 0 falls to the default branch and triggers no
    // action.
    MasterControlProcessFindEditorKeyDown(Key, Shift);
    const bool NoShifts = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    if (!NoShifts) {
        return;
    }
    switch (Key) {
    case VK_DOWN:
        DoFindNext();
        break;
    case VK_UP:
        DoFindPrev();
        break;
    case VK_TAB:
        SetMasterControlSearchEditMode(false);
        break;
    default:
        // Other keys return before Key is cleared and so go on to the combo box for editing.
        return;
    }
    Key = 0;
}

void TSearchPanelControlKx::ProcessFindEditorKeyPress(Char& Key) {
    ProcessMasterControlSearchPanelFindEditorKeyPress(Key);
    // While the drop-down list is open, Enter and Escape are left to the combo box.
    if (FFindEditor->ListVisible()) {
        return;
    }
    if (Key == Char(VK_ESCAPE)) {
        CancelSearchEditorMode();
        Key = 0;
        return;
    }
    if (Key != Char(VK_RETURN)) {
        return;
    }
    // Enter is decided in this order: empty text cancels the search, an enabled filter is applied,
    // and only without a filter does Enter find the next match, or the previous one with Shift.
    // With a filter enabled, Shift therefore makes no difference.
    if (FFindEditor->Text().empty()) {
        CancelSearchEditorMode();
    } else if (MasterControlFilterEnabled()) {
        ApplySearchFilter();
    } else if (ReadKeyboardShiftState().Contains(ssShift)) {
        DoFindPrev();
    } else {
        DoFindNext();
    }
    Key = 0;
}

void TSearchPanelControlKx::ProcessFindEditorKeyUp(Word& Key, TShiftState Shift) {
    MasterControlProcessFindEditorKeyUp(Key, Shift);
}

void TSearchPanelControlKx::MasterControlApplySearchFilter() {
    RaiseSearchPanelNotImplemented(u"MasterControlApplySearchFilter");
}

void TSearchPanelControlKx::MasterControlCancelSearchEditorMode() {
    RaiseSearchPanelNotImplemented(u"MasterControlCancelSearchEditorMode");
}

void TSearchPanelControlKx::MasterControlFindNext() {
    RaiseSearchPanelNotImplemented(u"MasterControlFindNext");
}

void TSearchPanelControlKx::MasterControlFindPrev() {
    RaiseSearchPanelNotImplemented(u"MasterControlFindPrev");
}

void TSearchPanelControlKx::MasterControlProcessFindEditorKeyDown(Word&, TShiftState) {
    RaiseSearchPanelNotImplemented(u"MasterControlProcessFindEditorKeyDown");
}

void TSearchPanelControlKx::ProcessMasterControlSearchPanelFindEditorKeyPress(Char&) {
    RaiseSearchPanelNotImplemented(u"ProcessMasterControlSearchPanelFindEditorKeyPress");
}

void TSearchPanelControlKx::ShowOptionsMenu(TNavFindButtonKx* Button, TMouseButton MouseButton) {
    // Only the left button opens the menu, although any button's press gets this far.
    if (MouseButton != mbLeft) {
        return;
    }
    BuildOptionsPopupMenu();
    TPopupMenuKx* Menu = OptionsPopupMenu();
    if (Menu->Items()->Count() == 0) {
        return;
    }
    Button->Repaint();
    const TPoint At = Button->ClientToScreen(TPoint{0, Button->Height()});
    Menu->Popup(At.X, At.Y);
    PeekMouseDownOnControl(Button);
    // Ends the press that opened the menu by handing the button a left-button release directly.
    Button->Perform(WM_LBUTTONUP, 0, 0);
}

void TSearchPanelControlKx::SetMasterControlSearchEditMode(bool) {
    RaiseSearchPanelNotImplemented(u"SetMasterControlSearchEditMode");
}

bool TSearchPanelControlKx::CanPerformSearchActionInMasterControl() {
    RaiseSearchPanelNotImplemented(u"CanPerformSearchActionInMasterControl");
}

TColor TSearchPanelControlKx::GetFindEditorBorderColor() {
    RaiseSearchPanelNotImplemented(u"GetFindEditorBorderColor");
}

TColor TSearchPanelControlKx::GetBorderColor() {
    RaiseSearchPanelNotImplemented(u"GetBorderColor");
}

bool TSearchPanelControlKx::FilterOnTyping() {
    RaiseSearchPanelNotImplemented(u"FilterOnTyping", u" ");
}

bool TSearchPanelControlKx::FilterEnabled() {
    RaiseSearchPanelNotImplemented(u"FilterEnabled", u" ");
}

void TSearchPanelControlKx::ApplySearchFilter() {
    MasterControlApplySearchFilter();
    // The flags are set only once the filter call has returned, so an exception from it leaves the
    // text marked as not applied. UpdateModified comes last because the buttons are drawn from
    // these flags.
    FFindEditor->SetModified(false);
    FFindEditor->SetTextAppliedAsFilter(true);
    FFindEditor->UpdateModified();
}

void TSearchPanelControlKx::GetPaintColors(TColor&, TColor&, TColor&) {
    RaiseSearchPanelNotImplemented(u"GetPaintColors");
}

void TSearchPanelControlKx::RealignControls() {
    if (HandleAllocated()) {
        ArrangeFindButtons();
    }
}

void TSearchPanelControlKx::Paint() {
    TCanvas& C = *Canvas();
    TRect R = ClientRect();
    if (Location() == splGridTopKx) {
        // Keeps the bottom pixel row out of the background for the border line drawn at Height() -
        // 1 below.
        R.Bottom -= 1;
    }
    // Defaults for the case that GetPaintColors leaves its arguments alone, as the grid's version
    // does without a grid.
    TColor From = clBtnFace;
    TColor To = clBtnFace;
    TColor Highlight = clHighlight;
    GetPaintColors(From, To, Highlight);
    if (IsStyleServicesEnabled()) {
        FillGradientRect(C, R, From, To);
    } else {
        C.Brush()->SetColor(To);
        C.FillRect(R);
    }
    if (Location() == splGridTopKx) {
        C.Pen()->SetColor(GetBorderColor());
        C.MoveTo(0, Height() - 1);
        C.LineTo(Width(), Height() - 1);
    }
}

void TSearchPanelControlKx::Resize() {
    TCustomSearchPanelControlKx::Resize();
    ArrangeFindButtons();
}

void TSearchPanelControlKx::Loaded() {
    TCustomSearchPanelControlKx::Loaded();
    ArrangeFindButtons();
}

void TSearchPanelControlKx::CreateWnd() {
    TCustomSearchPanelControlKx::CreateWnd();
    ArrangeFindButtons();
}

// ---- TDBGridSearchPanelControlKx

const TClassRef& TDBGridSearchPanelControlKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridSearchPanelControlKx>(u"TDBGridSearchPanelControlKx",
                                                                           &TSearchPanelControlKx::StaticClass());
    return Ref;
}

// The grid is the strip's owner, as the factory in InitSearchPanelsKxUnit sets it up. It is null
// under any other owner, so the methods here test it before use.
TCustomDBGridKx* TDBGridSearchPanelControlKx::Grid() const {
    return dynamic_cast<TCustomDBGridKx*>(Owner());
}

TDBGridSearchPanelTextEditKx* TDBGridSearchPanelControlKx::GridFindEditor() const {
    // The cast needs no check at run time because CreateFindEditor of this class makes exactly
    // this type; a subclass that overrides it must keep to a type derived from it.
    return static_cast<TDBGridSearchPanelTextEditKx*>(FindEditor());
}

bool TDBGridSearchPanelControlKx::GetMasterControlSearchEditMode() {
    return Grid() != nullptr && Grid()->SearchEditorMode();
}

bool TDBGridSearchPanelControlKx::CancelSearchFilterEnable() {
    return GetMasterControlSearchEditMode();
}

bool TDBGridSearchPanelControlKx::IsOptionsButtonVisible() {
    return Grid() != nullptr && !Grid()->SearchPanel()->OptionsPopupMenuItems().Empty();
}

bool TDBGridSearchPanelControlKx::MasterControlFilterEnabled() {
    return Grid() != nullptr && Grid()->SearchPanel()->FilterEnabled();
}

TSearchPanelTextEditKx* TDBGridSearchPanelControlKx::CreateFindEditor() {
    return New<TDBGridSearchPanelTextEditKx>(this);
}

void TDBGridSearchPanelControlKx::AcquireMasterControlFocus() {
    if (Grid() != nullptr) {
        Grid()->GridOrEditorFocused();
    }
}

void TDBGridSearchPanelControlKx::BuildOptionsPopupMenu() {
    TSearchPanelControlKx::BuildOptionsPopupMenu();
    TPopupMenuKx* Menu = OptionsPopupMenu();
    TMenuItem* Items = Menu->Items();
    // The items added by the base are taken out again, so the menu holds just what Center builds.
    // Without a grid or a Center it stays empty, and ShowOptionsMenu then opens nothing.
    while (Items->Count() > 0) {
        Items->Remove(Items->Items(Items->Count() - 1));
    }
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->Center() != nullptr) {
        G->Center()->BuildSearchPanelOptionsPopupMenu(G, Menu);
    }
}

// Carries a typed change to the grid: the event handler first, then the search text, then the
// filter and the search. The text is read after the handler, so a change the handler makes to the
// box is taken into account.
void TDBGridSearchPanelControlKx::FindEditorUserChanged() {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr) {
        return;
    }
    TDBGridSearchPanelKx* Panel = G->SearchPanel();
    if (Panel->OnSearchEditChange) {
        Panel->OnSearchEditChange(G, GridFindEditor());
    }
    const String Text = FindEditorText();
    Panel->AssignSearchingText(Text);
    G->Invalidate();
    if (Text.empty()) {
        // Emptying the box removes a filter that follows the typing; without filtering on typing
        // the filter stays until it is cancelled or applied anew. Either way no search is
        // restarted for empty text.
        if (FilterEnabled() && FilterOnTyping()) {
            ClearSearchFilter();
        }
        return;
    }
    FindEditor()->Invalidate();
    if (FilterEnabled() && FilterOnTyping()) {
        MasterControlApplySearchFilter();
    }
    // Comes after the filter, so the search starts over on the rows the filter has left.
    MasterControlRestartFind();
}

void TDBGridSearchPanelControlKx::MasterControlApplySearchFilter() {
    if (Grid() != nullptr) {
        Grid()->ApplySearchPanelFilter(FindEditorText());
    }
}

void TDBGridSearchPanelControlKx::MasterControlCancelSearchEditorMode() {
    if (Grid() == nullptr) {
        return;
    }
    // The box has already been emptied by CancelSearchEditorMode, so this clears the grid's search
    // text before search mode ends and the filter is removed.
    Grid()->SearchPanel()->AssignSearchingText(FindEditorText());
    SetMasterControlSearchEditMode(false);
    ClearSearchFilter();
}

void TDBGridSearchPanelControlKx::MasterControlFindNext() {
    if (Grid() != nullptr) {
        Grid()->SearchPanel()->FindNext();
    }
}

void TDBGridSearchPanelControlKx::MasterControlFindPrev() {
    if (Grid() != nullptr) {
        Grid()->SearchPanel()->FindPrev();
    }
}

void TDBGridSearchPanelControlKx::MasterControlRestartFind() {
    if (Grid() != nullptr) {
        Grid()->SearchPanel()->RestartFind(0);
    }
}

void TDBGridSearchPanelControlKx::MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift) {
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->SearchPanel()->OnSearchEditKeyDown) {
        G->SearchPanel()->OnSearchEditKeyDown(G, GridFindEditor(), Key, Shift);
    }
}

void TDBGridSearchPanelControlKx::ProcessMasterControlSearchPanelFindEditorKeyPress(Char& Key) {
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->SearchPanel()->OnSearchEditKeyPress) {
        G->SearchPanel()->OnSearchEditKeyPress(G, GridFindEditor(), Key);
    }
}

void TDBGridSearchPanelControlKx::MasterControlProcessFindEditorKeyUp(Word& Key, TShiftState Shift) {
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->SearchPanel()->OnSearchEditKeyUp) {
        G->SearchPanel()->OnSearchEditKeyUp(G, GridFindEditor(), Key, Shift);
    }
}

void TDBGridSearchPanelControlKx::SetMasterControlSearchEditMode(bool Value) {
    if (Grid() != nullptr) {
        Grid()->SetSearchEditorMode(Value);
    }
}

bool TDBGridSearchPanelControlKx::CanPerformSearchActionInMasterControl() {
    TCustomDBGridKx* G = Grid();
    // An inactive data source has no rows to search, so the buttons do nothing then.
    return G != nullptr && G->DataSource() != nullptr && G->DataSource()->State() != dsInactive;
}

TColor TDBGridSearchPanelControlKx::GetFindEditorBorderColor() {
    return Grid() != nullptr ? Grid()->GridLineParams()->GetDarkColor() : clBtnShadow;
}

TColor TDBGridSearchPanelControlKx::GetBorderColor() {
    return GetFindEditorBorderColor();
}

bool TDBGridSearchPanelControlKx::FilterOnTyping() {
    return Grid() != nullptr && Grid()->SearchPanel()->FilterOnTyping();
}

bool TDBGridSearchPanelControlKx::FilterEnabled() {
    return Grid() != nullptr && Grid()->SearchPanel()->FilterEnabled();
}

void TDBGridSearchPanelControlKx::ClearSearchFilter() {
    if (Grid() != nullptr) {
        Grid()->RemoveSearchPanelFilter();
    }
}

void TDBGridSearchPanelControlKx::GetPaintColors(TColor& FromColor, TColor& ToColor, TColor& HighlightColor) {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr) {
        return;
    }
    // The style colours are fetched before the two reads below that depend on them.
    G->FetchStyleColors();
    FromColor = G->InternalColor();
    ToColor = G->InternalFixedColor();
    if (FindEditor()->Focused()) {
        HighlightColor = StyleServices()->GetSystemColor(clHighlight);
        const TColor Blend = BlendHighlightColor(FromColor, HighlightColor, false);
        // Both ends get the same blend, so the gradient turns into one flat tint while the box has
        // the focus. CMEnter and CMExit invalidate the strip to bring this about.
        FromColor = Blend;
        ToColor = Blend;
    }
}

// ---- TSearchPanelRes

const TClassRef& TSearchPanelRes::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSearchPanelRes>(u"TSearchPanelRes", &TDataModule::StaticClass());
    return Ref;
}

void TSearchPanelRes::Create(TComponent* AOwner) {
    TDataModule::Create(AOwner);
    constexpr TColor Ink = static_cast<TColor>(0x00404040);
    constexpr TColor ThemedInk = static_cast<TColor>(0x00603010);
    constexpr TColor Grey = static_cast<TColor>(0x00A0A0A0);
    // Each list is owned by the module and goes with it. ResetVisibleControls picks the plain
    // 10-pixel pair with styles enabled and the Bmp pair without.
    IMList10 = NewSearchImageList(this, 10, ThemedInk);
    IMList10D = NewSearchImageList(this, 10, Grey);
    IMList12_D = NewSearchImageList(this, 12, Grey);
    IMList12 = NewSearchImageList(this, 12, ThemedInk);
    IMList10Bmp = NewSearchImageList(this, 10, Ink);
    IMList10DBmp = NewSearchImageList(this, 10, Grey);
}

TSearchPanelRes* SearchPanelRes() {
    return GSearchPanelRes;
}

void CreateSearchPanelResModule() {
    if (GSearchPanelRes == nullptr) {
        GSearchPanelRes = New<TSearchPanelRes>(nullptr);
    }
}

void InitSearchPanelsKxUnit() {
    CreateSearchPanelResModule();
    // From here on a grid that asks the factory gets a strip with itself as owner, which Grid()
    // depends on. The pictures are created first, so they are there when a strip sets up its
    // buttons.
    SetDBGridSearchPanelControlFactoryKx(
        [](TCustomDBGridKx* Grid) -> TCustomSearchPanelControlKx* { return New<TDBGridSearchPanelControlKx>(Grid); });
}

void DoneSearchPanelsKxUnit() {
    // The factory is withdrawn first, so no new strip is made through it while the shared menu and
    // the pictures are being freed. Both pointers end up null, so running this twice does no harm
    // to them and the unit can be started again.
    SetDBGridSearchPanelControlFactoryKx(nullptr);
    TSearchPanelControlKx::FreeOptionsPopupMenu();
    if (GSearchPanelRes != nullptr) {
        GSearchPanelRes->Free();
        GSearchPanelRes = nullptr;
    }
}

} // namespace kx
