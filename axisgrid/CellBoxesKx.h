// CellBoxesKx.h: the in-cell boxes of the axis grid. A cell is laid out as a box whose children
// are its data area (a child without a control) and the bar's edit and cell buttons beside it.
// The grid keeps one box per visible cell in TCellPlaceBoxVisibleListKx; the buffer is rebuilt
// lazily after the visible area changes, and its arrays and child lists only grow, so scrolling
// reuses the boxes instead of reallocating them.
#pragma once

#include "axisgrid/Forward.h"
#include "gridbase/GridTypesKx.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Rect.h"

#include <vector>

namespace kx {

class TInCellPlaceBoxKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Destroy() override;

    int ChildCount() const { return FCount; }
    // Reuses the child at ChildCount when one is kept from an earlier pass, else makes one.
    TInCellPlaceBoxKx* AddChild();
    // Clears every child and puts the count to 0; the child objects stay for reuse.
    void ClearChildList();
    // The area rectangle keeps its value.
    void Clear();
    void ResetChildList();
    // An index outside the kept children is a programmer error; it never reads past the list.
    TInCellPlaceBoxKx* GetChildItem(int Index) const;
    // The first child in use whose client rectangle holds the point, else nullptr.
    TInCellPlaceBoxKx* GetChildAtPos(int X, int Y) const;

    // The edit or cell button in the box; nullptr for the data area. Not owned.
    TObject* Control() const { return FControl; }
    void SetControl(TObject* Value) { FControl = Value; }
    const TRect& CtrlClientRect() const { return FCtrlClientRect; }
    void SetCtrlClientRect(const TRect& Value) { FCtrlClientRect = Value; }
    const TRect& AreaRect() const { return FAreaRect; }
    void SetAreaRect(const TRect& Value) { FAreaRect = Value; }
    void OffsetRects(int DX);
    // The box's control, when it lives in cells, leaves any press or repeat it was in.
    void NotifyControlCancelMode(TCustomDBAxisGridKx* Grid);

private:
    int FCount = 0;
    std::vector<TOwnedPtr<TInCellPlaceBoxKx>> FChildItems;
    TObject* FControl = nullptr;
    TRect FCtrlClientRect;
    TRect FAreaRect;
};

// One box per visible cell: along each axis first the fixed cells, then the visible rolling
// cells, then the contra cells.
class TCellPlaceBoxVisibleListKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBAxisGridKx* AGrid);
    void Destroy() override;

    TCustomDBAxisGridKx* Grid() const { return FGrid; }
    bool BufferValid() const { return FBufferValid; }
    void Invalidate() { FBufferValid = false; }
    void ValidateBuffer();
    TGridCoord GridToPlaceBoxArrayCoord(const TGridCoord& GridCoord) const;
    // An entry outside the buffer is a programmer error; it never reads past the buffer.
    TInCellPlaceBoxKx* GetPlaceBox(int ACol, int ARow) const;
    // Grows the buffer to at least ColCount x RowCount; it never shrinks.
    void SetColRowCount(int ColCount, int RowCount);
    int ColCapacity() const { return static_cast<int>(FBuffer.size()); }
    int RowCapacity(int Col) const;
    void Reset();
    void UpdateData();

    // Along one axis: the fixed cells, the first visible rolling cell (local), the visible rolling
    // cells, fixed plus rolling total, and the contra cells.
    struct TAxisSpan {
        int F = 0;
        int S = 0;
        int V = 0;
        int N = 0;
        int C = 0;
        bool operator==(const TAxisSpan&) const = default;
    };

private:
    std::vector<std::vector<TOwnedPtr<TInCellPlaceBoxKx>>> FBuffer;
    bool FBufferValid = false;
    // What the buffer was built for: a layout that shows other cells makes it stale, whether or not
    // anything invalidated it.
    TAxisSpan FBuiltHorz;
    TAxisSpan FBuiltVert;
    TCustomDBAxisGridKx* FGrid = nullptr; // the owner
};

} // namespace kx
