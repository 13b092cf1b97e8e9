// SpecRowKx.h: TSpecRowKx, the extra row a lookup list can show above its records (an entry for
// an empty key, typically), with its own cell texts, key value, colour, font and shortcut.
//
// Colour and font follow the owner (a custom control's colour, a control's font) until they are
// set; from then on the row keeps its own. Every effective change fires OnChanged, once per
// BeginUpdate/EndUpdate bracket.
// CellsText is split into cells at ";" (see SplitSpecRowCells): a cell that begins with a double
// quote runs to the closing quote and may hold ";"; control characters around separators go.
#pragma once

#include "gridbase/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Menus.h"

#include <vector>

namespace kx {

class TFont;

// The cells of a special row's text, in order.
std::vector<String> SplitSpecRowCells(const String& CellsText);

class TSpecRowKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TSpecRowKx();
    ~TSpecRowKx() override;
    void Create(TPersistent* AOwner);
    void Destroy() override;

    const String& CellsText() const { return FCellsText; }
    void SetCellsText(const String& Value);
    // The own colour once set, else the owner's (when it is a custom control).
    TColor Color() const;
    void SetColor(TColor Value);
    // The own font once changed, else (refreshed on reading) a copy of the owner's.
    TFont* Font();
    void SetFont(const TFont* Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    bool ShowIfNotInKeyList() const { return FShowIfNotInKeyList; }
    void SetShowIfNotInKeyList(bool Value);
    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value) { FSelected = Value; }
    int UpdateCount() const { return FUpdateCount; }
    bool ColorAssigned() const { return FColorAssigned; }
    bool FontAssigned() const { return FFontAssigned; }

    // The 0-based cell's text; "" outside the cells.
    String GetCellText(int Index) const;
    int CellCount() const;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override { return FOwner; }

    TNotifyEvent OnChanged;

protected:
    virtual TColor DefaultColor() const;
    virtual const TFont* DefaultFont() const;
    void Changed();

private:
    void FontChanged(TObject* Sender);
    // The own font as it is, for the stream, which writes it only once it was changed.
    TFont* StoredFont() const { return FFont.get(); }

    std::vector<String> FCellsStrings; // CellsText split
    String FCellsText;
    TColor FColor = clBlack;
    TOwnedPtr<TFont> FFont;
    TPersistent* FOwner = nullptr; // not owned
    bool FSelected = false;
    TShortCut FShortCut = scAlt | VK_DELETE;
    bool FShowIfNotInKeyList = true;
    int FUpdateCount = 0;
    Variant FValue = Null();
    bool FVisible = false;
    bool FColorAssigned = false;
    bool FFontAssigned = false;
    bool FRefreshingFont = false; // the font is being refreshed from the owner's, which is no change
};

} // namespace kx
