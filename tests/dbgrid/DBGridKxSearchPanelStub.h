// DBGridKxSearchPanelStub.h: the search strip the data grid's own tests give their grids (test code
// only): a plain edit box as the find box, bound to the grid's search as the add-ons' control is,
// without buttons. Installed as the grid's factory for the whole test program.
#pragma once

#include "dbgrid/DBGridKxParts.h"

namespace kx {

class TEdit;
class TPopupMenu;

namespace test {

class TDBGridSearchPanelStubControlKx : public TCustomSearchPanelControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    TCustomDBGridKx* Grid() const;
    TEdit* FindEdit() const { return FFindEdit; }
    bool IsEmptyState() const { return FIsEmptyState; }

    String FindEditorText() override;
    void SetFindEditorText(const String& Value) override;
    bool FindEditorFocused() override;
    void FocusFindEditor() override;
    void SetFindEditorFont(TFont* Value) override;
    void SetIsEmptyState(bool Value) override { FIsEmptyState = Value; }
    int CalcAutoHeight() override;
    int CalcAutoWidthForHeight(int ANewHeight) override { return 4 * ANewHeight + 100; }
    void ResetVisibleControls() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Empties Menu and lets the grid's center fill it with the search options.
    void BuildOptionsPopupMenu(TPopupMenu* Menu);

protected:
    void Resize() override;

private:
    void FindEditChange(TObject* Sender);
    void FindEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void CancelSearchEditorMode();
    void FindEditorEnter(bool Shift);
    void PlaceFindEdit();

    TEdit* FFindEdit = nullptr; // owned by the control
    bool FInternalChanging = false;
    bool FIsEmptyState = true;
};

} // namespace test
} // namespace kx
