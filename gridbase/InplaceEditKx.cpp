// InplaceEditKx.cpp: the editing cycle of TCustomGridKx.
#include "gridbase/CustomGridKx.h"

namespace kx {

TInplaceEdit* TCustomGridKx::NewInplaceEditor() {
    return nullptr;
}
bool TCustomGridKx::EnsureInplaceEditor() {
    return false;
}
void TCustomGridKx::ShowCellEditor() {
    FEditorMode = true;
    UpdateCellEditor();
}
void TCustomGridKx::HideCellEditor() {
    FEditorMode = false;
    HideInplaceEditor();
}
void TCustomGridKx::SwitchEditorMode(bool Value) {
    if (Value) {
        ShowCellEditor();
    } else {
        HideCellEditor();
    }
}
void TCustomGridKx::UpdateCellEditor() {}
void TCustomGridKx::ResetInplaceEditor() {
    FInplaceCol = -1;
    FInplaceRow = -1;
    UpdateCellEditor();
}
void TCustomGridKx::HideInplaceEditor() {}
void TCustomGridKx::FlushEditorText(bool) {}
void TCustomGridKx::ShowEditorWithChar(Char) {
    ShowCellEditor();
}
bool TCustomGridKx::WantsGridKey(Word, TShiftState) {
    return false;
}
void TCustomGridKx::StampEditorClickTime(Cardinal) {}
void TCustomGridKx::WMChar(TMessage& Message) {
    TCustomControlKx::WMChar(Message);
}
void TCustomGridKx::WMSetFocus(TMessage& Message) {
    TCustomControlKx::WMSetFocus(Message);
    Invalidate();
}
void TCustomGridKx::WMKillFocus(TMessage& Message) {
    TCustomControlKx::WMKillFocus(Message);
    Invalidate();
}
void TCustomGridKx::CMExit(TMessage& Message) {
    TCustomControlKx::CMExit(Message);
}
void TCustomGridKx::CMCancelMode(TMessage& Message) {
    TCustomControlKx::CMCancelMode(Message);
    CancelMode();
}
void TCustomGridKx::CMFontChanged(TMessage& Message) {
    TCustomControlKx::CMFontChanged(Message);
}

} // namespace kx
