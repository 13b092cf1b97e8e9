// InplaceEditKx.h: TInplaceEdit, the borderless masked edit that a TCustomGridKx lays over its
// current cell.
//
// The grid creates the editor on first need, owns it and is its parent window; the editor keeps
// a non-owning pointer back (BindToGrid). Only the grid's placement shows and hides the editor's
// window (PlaceOverRect, Hide): the control's own Visible property stays true and the showing
// notification is ignored, so Visible() here reads the window. Every text change goes to the
// cell at once (the grid's FlushEditorText). The grid answers which keys it takes from the
// editor (WantsGridKey) and whether the cell may change (CellEditAllowed); a cell whose maximum
// length is -1 is read-only: keys that would change it are dropped while navigation still works.
#pragma once

#include "gridbase/Forward.h"
#include "platform/ui/Mask.h"

namespace kx {

class TInplaceEdit : public TCustomMaskEdit {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    void BindToGrid(TCustomGridKx* AGrid) { FGrid = AGrid; }
    TCustomGridKx* Grid() const { return FGrid; }
    Integer ClickTime() const { return FClickTime; }
    void SetClickTime(Integer Value) { FClickTime = Value; }

    // Formatting rectangle (2, 2, Width - 2, Height), then the caret into view.
    virtual void ApplyTextMargins();
    // Mask, text and maximum length of the grid's current cell.
    virtual void LoadCellContents();
    void Move(const TRect& Loc) { PlaceOverRect(Loc, true); }
    // An empty rectangle hides the editor; otherwise it is shown over Rect, on top of its
    // siblings, and takes the focus when the grid has it.
    void PlaceOverRect(const TRect& Rect, bool Redraw);
    // Hides the window; when the editor had the focus, the grid takes it.
    void Hide();
    // Whether the editor's window shows (not the control's Visible property).
    bool Visible() const;
    void SetFocus() override;
    // No selection, the caret at the end of the text.
    void Deselect();
    // Where the caret goes when the editor is opened on its cell (F2, a double click): Deselect().
    virtual void PlaceCaretOnOpen() { Deselect(); }
    void Invalidate() override;
    // The caret at the start (end) with nothing selected, or the whole text selected.
    bool CaretAtEdge(bool End);

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    void Change() override;
    bool EditCanModify() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) override;
    void WMSetFocus(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMCut(TMessage& Message) override;
    void WMClear(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override {}

private:
    bool GridAllowsModify();
    // Del (Forward) or Backspace would delete nothing: no selection, the caret at that end.
    bool DeletesNothing(bool Forward);
    TCustomGridKx* FGrid = nullptr; // not owned
    Integer FClickTime = 0;         // message time of the grid's last press; 0 once used
};

} // namespace kx
