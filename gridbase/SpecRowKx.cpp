// SpecRowKx.cpp: see the header.
#include "gridbase/SpecRowKx.h"

#include "platform/classes/TypInfo.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Controls.h"

namespace kx {
namespace {

// Splits a row text into cells and keeps the state of one extra row. Setters such as SetValue drop
// an equal value and otherwise store the new one and end in Changed, which stays silent while an
// update bracket is open. The colour is resolved from the owner on each read, whereas the font is
// a private copy that Font() brings up to date. Both that copying and a real edit reach
// FontChanged through the font's OnChange, and FRefreshingFont tells them apart. Create makes the
// font, so it has to run before the font is used.
bool IsControlChar(Char Ch) {
    return Ch >= 0x01 && Ch <= 0x1F;
}

// The quoted cell at Pos (on the opening quote); Pos ends after the closing quote.
String ReadQuotedCell(const String& Text, std::size_t& Pos) {
    String Cell;
    ++Pos;
    while (Pos < Text.size()) {
        const Char Ch = Text[Pos++];
        if (Ch != u'"') {
            Cell += Ch;
            continue;
        }
        // A doubled quote stands for one quote, so "a""b" reads as a"b. A single quote ends the
        // cell, and without one the cell runs to the end of the text.
        if (Pos < Text.size() && Text[Pos] == u'"') {
            Cell += u'"';
            ++Pos;
            continue;
        }
        break;
    }
    return Cell;
}

} // namespace

std::vector<String> SplitSpecRowCells(const String& CellsText) {
    std::vector<String> Cells;
    std::size_t Pos = 0;
    const std::size_t Size = CellsText.size();
    // Spaces are dropped here, before the first cell, but not after a separator: " a; b" gives "a"
    // and " b".
    while (Pos < Size && CellsText[Pos] >= 0x01 && CellsText[Pos] <= u' ') {
        ++Pos;
    }
    while (Pos < Size) {
        if (CellsText[Pos] == u'"') {
            Cells.push_back(ReadQuotedCell(CellsText, Pos));
        } else {
            const std::size_t Start = Pos;
            // Stopping at once on a separator yields an empty cell: "a;;b" gives "a", "" and "b".
            // A trailing ";" adds no cell, so "a;" gives just "a".
            while (Pos < Size && CellsText[Pos] != u';' && CellsText[Pos] >= u' ') {
                ++Pos;
            }
            Cells.push_back(CellsText.substr(Start, Pos - Start));
        }
        // A control character ends a cell even without ";", so two lines of text give two cells.
        while (Pos < Size && IsControlChar(CellsText[Pos])) {
            ++Pos;
        }
        if (Pos < Size && CellsText[Pos] == u';') {
            ++Pos;
            while (Pos < Size && IsControlChar(CellsText[Pos])) {
                ++Pos;
            }
        }
    }
    return Cells;
}

const TClassRef& TSpecRowKx::StaticClass() {
    // Colour and font are stored only once assigned, so a loaded row goes on following its owner.
    // The defaults repeat the field initialisers in the class and must change together with them.
    static const TClassRef Ref =
        TClassBuilder<TSpecRowKx>(u"TSpecRowKx", &TPersistent::StaticClass())
            .StrProp(u"CellsText", &TSpecRowKx::CellsText, &TSpecRowKx::SetCellsText)
            .IntProp(u"Color", &TSpecRowKx::Color, &TSpecRowKx::SetColor)
            .Stored(&TSpecRowKx::ColorAssigned)
            .ClassProp<TFont>(u"Font", &TSpecRowKx::StoredFont)
            .Stored(&TSpecRowKx::FontAssigned)
            .IntProp(u"ShortCut", &TSpecRowKx::ShortCut, &TSpecRowKx::SetShortCut)
            .Default(scAlt | VK_DELETE)
            .BoolProp(u"ShowIfNotInKeyList", &TSpecRowKx::ShowIfNotInKeyList, &TSpecRowKx::SetShowIfNotInKeyList)
            .Default(true)
            .VariantProp(u"Value", &TSpecRowKx::Value, &TSpecRowKx::SetValue)
            .Stored([](const TSpecRowKx* Row) { return !Row->Value().IsNull(); })
            .BoolProp(u"Visible", &TSpecRowKx::Visible, &TSpecRowKx::SetVisible)
            .Default(false)
            .Build();
    return Ref;
}

TSpecRowKx::TSpecRowKx() = default;
TSpecRowKx::~TSpecRowKx() = default;

void TSpecRowKx::Create(TPersistent* AOwner) {
    TPersistent::Create();
    FOwner = AOwner;
    FFont.reset(New<TFont>());
    if (const TFont* Default = DefaultFont(); Default && Default != FFont.get()) {
        FFont->Assign(Default);
    }
    // Hooked after the first copy, which would otherwise mark the font as the row's own.
    FFont->OnChange = TNotifyEvent(this, &TSpecRowKx::FontChanged);
}

void TSpecRowKx::Destroy() {
    FFont.reset();
    TPersistent::Destroy();
}

void TSpecRowKx::Changed() {
    if (OnChanged && FUpdateCount == 0) {
        OnChanged(this);
    }
}

// In nested brackets only the outermost end brings the count to 0 and notifies.
void TSpecRowKx::EndUpdate() {
    --FUpdateCount;
    Changed();
}

void TSpecRowKx::FontChanged(TObject*) {
    if (FRefreshingFont) {
        return;
    }
    FFontAssigned = true;
    Changed();
}

void TSpecRowKx::SetCellsText(const String& Value) {
    if (Value == FCellsText) {
        return;
    }
    FCellsText = Value;
    FCellsStrings = SplitSpecRowCells(Value);
    Changed();
}

TColor TSpecRowKx::DefaultColor() const {
    if (const auto* Control = dynamic_cast<const TCustomControl*>(FOwner)) {
        return Control->Color();
    }
    return FColor;
}

TColor TSpecRowKx::Color() const {
    return FColorAssigned ? FColor : DefaultColor();
}

void TSpecRowKx::SetColor(TColor Value) {
    // An equal colour still counts while none is assigned: SetColor(clBlack) on a new row pins it
    // to black.
    if (Value == FColor && FColorAssigned) {
        return;
    }
    FColor = Value;
    FColorAssigned = true;
    Changed();
}

const TFont* TSpecRowKx::DefaultFont() const {
    if (const auto* Control = dynamic_cast<const TControl*>(FOwner)) {
        return Control->Font();
    }
    return FFont.get();
}

TFont* TSpecRowKx::Font() {
    const TFont* Default = DefaultFont();
    // The copy is made only when the fonts differ, and the flag keeps FontChanged from taking it
    // for an edit by the user of the row.
    if (!FFontAssigned && Default && Default != FFont.get() && !FFont->Equals(*Default)) {
        FRefreshingFont = true;
        FFont->Assign(Default);
        FRefreshingFont = false;
    }
    return FFont.get();
}

void TSpecRowKx::SetFont(const TFont* Value) {
    // FFontAssigned is set through the font's OnChange, not here.
    FFont->Assign(Value);
}

void TSpecRowKx::SetShowIfNotInKeyList(bool Value) {
    if (Value == FShowIfNotInKeyList) {
        return;
    }
    FShowIfNotInKeyList = Value;
    Changed();
}

void TSpecRowKx::SetValue(const Variant& Value) {
    if (Value == FValue) {
        return;
    }
    FValue = Value;
    Changed();
}

void TSpecRowKx::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    Changed();
}

String TSpecRowKx::GetCellText(int Index) const {
    if (Index < 0 || Index >= CellCount()) {
        return String();
    }
    return FCellsStrings[Index];
}

int TSpecRowKx::CellCount() const {
    return static_cast<int>(FCellsStrings.size());
}

void TSpecRowKx::Assign(const TPersistent* Source) {
    const auto* Row = dynamic_cast<const TSpecRowKx*>(Source);
    if (!Row) {
        TPersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    // Closes the bracket on an exception too; a count left raised would silence the row for good.
    TScopeExit Done([this] { EndUpdate(); });
    SetCellsText(Row->CellsText());
    // Color() gives the resolved colour, so the target has its own colour afterwards even if the
    // source follows its owner.
    SetColor(Row->Color());
    if (Row->FontAssigned()) {
        SetFont(Row->FFont.get());
    }
    SetShortCut(Row->ShortCut());
    SetShowIfNotInKeyList(Row->ShowIfNotInKeyList());
    SetValue(Row->Value());
    SetVisible(Row->Visible());
}

} // namespace kx
