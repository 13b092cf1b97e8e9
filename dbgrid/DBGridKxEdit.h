// DBGridKxEdit.h: TDBGridInplaceEdit, the data grid's cell editor, and the find-dialog procedure
// the grid opens its find dialog through.
//
// The editor is the axis grid's cell editor; it only hands some keys to the grid before its own
// handling (Enter as Tab, the copy from the previous record, the search and find-dialog keys), and a
// paste of several cells to the grid's paste.
#pragma once

#include "axisgrid/AxisGridInplaceEditKx.h"

#include <functional>
#include <vector>

namespace kx {

class TCanvas;
class TCustomDBGridKx;
class TField;

class TDBGridInplaceEdit : public TDBAxisGridInplaceEdit {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBGridKx* DBGrid() const;
    // A dotted red line under the text while a required field of the column is left empty in an
    // edited record (the column's HighlightRequired).
    virtual void DrawRequiredStateMark(TCanvas& ACanvas);
    void Invalidate() override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    // The axis editor's painting, then the required-state mark over the text.
    void PaintWindow(HDC DC) override;
    // The grid's own block on the clipboard goes over the cells, as the grid's paste
    // (PasteCellsFromEditor) puts it, when the grid offers that paste. A text alone, whatever its
    // tabs, quotes or lines, is the axis editor's, inserted as a text box inserts it: whole where the
    // column holds several lines (a memo, WordWrap), its lines joined by spaces where it holds one
    // (DBGridKxEditActions.cpp).
    void WMPaste(TMessage& Message) override;
};

// The find dialog: the grid, the initial text, the column's field name, the column fields and the
// modal flag. The find dialog's unit sets it at start-up; empty means the grid has no find dialog.
using TColumnFieldsArrKx = std::vector<TField*>;
using TGridFindDialogProcKx =
    std::function<void(TCustomDBGridKx* Grid, const String& Text, const String& ColumnFieldName,
                       const TColumnFieldsArrKx& ColumnFields, bool Modal)>;
extern TGridFindDialogProcKx GridFindDialogProc;

} // namespace kx
