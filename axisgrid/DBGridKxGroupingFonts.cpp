// DBGridKxGroupingFonts.cpp: the fonts of the grouping model, its levels, footers and footer cells.
// Each owns a font and follows its parent's while ParentFont is set: the grid's for the model, the
// model's for a level, the owner's footer font for a footer, the footer's for a cell. The parent
// is copied in with the own change handler detached, so the copy does not clear ParentFont; a
// change made to the own font clears it and passes the news down.
#include "axisgrid/DBGridKxGrouping.h"

#include "platform/graphics/GraphicsObjects.h"

namespace kx {

namespace {

// Copies Parent into Own without running Own's change handler.
void CopyFontQuietly(TFont& Own, const TFont* Parent) {
    // Without a parent the font keeps what it has. The self test matters for the model, whose
    // DefaultFont() hands back its own font when the grid supplies none.
    if (!Parent || Parent == &Own) {
        return;
    }
    // Assign reports a change through OnChange, and the owners' handlers answer that by clearing
    // FParentFont, so the handler is off for just the copy.
    const TNotifyEvent Saved = Own.OnChange;
    Own.OnChange = nullptr;
    Own.Assign(Parent);
    Own.OnChange = Saved;
}

// A null parent, or the font itself, counts as no difference, so the Font() getters do not refresh
// in those cases.
bool ParentDiffers(const TFont& Own, const TFont* Parent) {
    return Parent && Parent != &Own && !Parent->Equals(Own);
}

// The handler goes on last, once the parent's values are in, so filling a new font is not taken
// for a change of its own.
template <class T> TOwnedPtr<TFont> MakeFont(T* Self, TFont* Parent) {
    TOwnedPtr<TFont> Font(New<TFont>());
    CopyFontQuietly(*Font, Parent);
    Font->OnChange = TNotifyEvent(Self, &T::FontChangedHandler);
    return Font;
}

} // namespace

// --- Model ---

TFont* TGridDataGroupsKx::DefaultFont() {
    // While MakeOwnFont runs for the first time FFont is still empty, so with no grid font this
    // yields null and the new font keeps its defaults.
    TFont* GridFont = FGridIntf ? FGridIntf->GroupingFont() : nullptr;
    return GridFont ? GridFont : FFont.get();
}

TFont* TGridDataGroupsKx::ParentFontObject() {
    return DefaultFont();
}

void TGridDataGroupsKx::MakeOwnFont() {
    FFont = MakeFont(this, DefaultFont());
}

TFont* TGridDataGroupsKx::Font() {
    // Catches up lazily when the grid's font changed without notice. Copying makes the two equal,
    // so levels that call back into Font() during the refresh find no difference and the calls end
    // there.
    if (FParentFont && ParentDiffers(*FFont, ParentFontObject())) {
        RefreshParentFont();
    }
    return FFont.get();
}

void TGridDataGroupsKx::SetFont(const TFont* Value) {
    FFont->Assign(Value);
}

void TGridDataGroupsKx::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    // The copy runs for false too, so a font that stops following starts from the parent's current
    // values. It is a quiet copy, so AppearanceChanged must be called here.
    RefreshParentFont();
    AppearanceChanged();
}

void TGridDataGroupsKx::RefreshParentFont() {
    CopyFontQuietly(*FFont, ParentFontObject());
    RefreshChildFonts();
}

void TGridDataGroupsKx::RefreshChildFonts() {
    for (int I = 0; I < FGroupLevels->Count(); ++I) {
        TGridDataGroupLevelKx* Level = FGroupLevels->GetDataGroup(I);
        // Children with a font of their own are skipped and keep it.
        if (Level->ParentFont()) {
            Level->RefreshParentFont();
        }
    }
    for (int I = 0; I < FFooters->Count(); ++I) {
        TGridDataGroupFooterKx* Footer = FFooters->GetFooter(I);
        if (Footer->ParentFont()) {
            Footer->RefreshParentFont();
        }
    }
}

void TGridDataGroupsKx::FontChangedHandler(TObject* Sender) {
    // Must come before the refresh: the levels read Font(), which with the flag still set would
    // copy the grid's font back over the change just made.
    FParentFont = false;
    RefreshChildFonts();
    AppearanceChanged();
}

// --- Level ---

TFont* TGridDataGroupLevelKx::DefaultFooterFont() {
    return DataGroups() ? DataGroups()->DefaultFooterFont() : nullptr;
}

TFont* TGridDataGroupLevelKx::ParentFontObject() {
    return DataGroups() ? DataGroups()->Font() : nullptr;
}

void TGridDataGroupLevelKx::MakeOwnFont() {
    FFont = MakeFont(this, ParentFontObject());
}

TFont* TGridDataGroupLevelKx::Font() {
    // ParentFontObject() goes through the model's Font(), so the model catches up first. If the
    // grid goes from size 8 to 10, the model copies 10 and refreshes its following levels; this
    // test then compares 10 with 10 and copies nothing more.
    if (FParentFont && ParentDiffers(*FFont, ParentFontObject())) {
        RefreshParentFont();
    }
    return FFont.get();
}

void TGridDataGroupLevelKx::SetFont(const TFont* Value) {
    FFont->Assign(Value);
}

void TGridDataGroupLevelKx::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    RefreshParentFont();
    AppearanceChanged();
}

void TGridDataGroupLevelKx::RefreshParentFont() {
    CopyFontQuietly(*FFont, ParentFontObject());
}

void TGridDataGroupLevelKx::FontChangedHandler(TObject* Sender) {
    FParentFont = false;
    AppearanceChanged();
}

// --- Footer ---

TFont* TGridDataGroupFooterKx::ParentFontObject() {
    TGridDataGroupFootersKx* Footers = FootersCollection();
    if (!Footers) {
        return nullptr;
    }
    // A footer in a level's collection asks the level, which passes the question on to the model;
    // otherwise the collection's model is asked directly. The level's own font plays no part.
    if (TGridDataGroupLevelKx* Level = Footers->GroupLevel()) {
        return Level->DefaultFooterFont();
    }
    return Footers->Groups() ? Footers->Groups()->DefaultFooterFont() : nullptr;
}

void TGridDataGroupFooterKx::MakeOwnFont() {
    FFont = MakeFont(this, ParentFontObject());
}

TFont* TGridDataGroupFooterKx::Font() {
    if (FParentFont && ParentDiffers(*FFont, ParentFontObject())) {
        RefreshParentFont();
    }
    return FFont.get();
}

void TGridDataGroupFooterKx::SetFont(const TFont* Value) {
    FFont->Assign(Value);
}

void TGridDataGroupFooterKx::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    RefreshParentFont();
    AppearanceChanged();
}

void TGridDataGroupFooterKx::RefreshParentFont() {
    CopyFontQuietly(*FFont, ParentFontObject());
    // Cells take their font from this footer, so they are refreshed after its copy is complete.
    RefreshItemFonts();
}

void TGridDataGroupFooterKx::RefreshItemFonts() {
    // With no cell collection there is nothing to pass down.
    if (!FColumnItems) {
        return;
    }
    for (int I = 0; I < FColumnItems->Count(); ++I) {
        if (FColumnItems->GetItem(I)->ParentFont()) {
            FColumnItems->GetItem(I)->RefreshParentFont();
        }
    }
}

void TGridDataGroupFooterKx::FontChangedHandler(TObject* Sender) {
    // Cleared first because the cells read this footer's Font(), which would otherwise restore the
    // parent's font before they copy it.
    FParentFont = false;
    RefreshItemFonts();
    AppearanceChanged();
}

// --- Footer cell ---

TFont* TGridDataGroupFooterColumnItemKx::ParentFontObject() {
    return Footer() ? Footer()->Font() : nullptr;
}

void TGridDataGroupFooterColumnItemKx::MakeOwnFont() {
    FFont = MakeFont(this, ParentFontObject());
}

TFont* TGridDataGroupFooterColumnItemKx::Font() {
    // Asking for the parent runs the footer's Font(), so an outdated footer is refreshed before
    // the cell is compared with it.
    if (FParentFont && ParentDiffers(*FFont, ParentFontObject())) {
        RefreshParentFont();
    }
    return FFont.get();
}

void TGridDataGroupFooterColumnItemKx::SetFont(const TFont* Value) {
    FFont->Assign(Value);
}

void TGridDataGroupFooterColumnItemKx::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    RefreshParentFont();
    AppearanceChanged();
}

void TGridDataGroupFooterColumnItemKx::RefreshParentFont() {
    CopyFontQuietly(*FFont, ParentFontObject());
}

void TGridDataGroupFooterColumnItemKx::FontChangedHandler(TObject* Sender) {
    FParentFont = false;
    AppearanceChanged();
}

} // namespace kx
