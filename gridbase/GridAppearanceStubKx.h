// GridAppearanceStubKx.h: FIXME: a stand-in for the grid's appearance objects until their own
// unit is merged; it holds only what the grid base and its tool windows call, and goes then.
#pragma once

#include "gridbase/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/graphics/Color.h"
#include "platform/ui/StdCtrls.h"

#include <vector>

namespace kx {

// Supplies the small set of appearance and scroll-bar objects that the grid code calls. Three of
// the classes keep the grid pointer given to Create and have members defined out of line; the
// others ignore it or answer with fixed results and empty bodies. Create therefore has to run
// before a member that needs the grid. The enum is declared with its underlying type but no
// values, which is enough to return it by value.
enum class TGridSelectionDrawStyleKx : Byte;

enum class TScrollBarVisibleModeKx : Byte { sbAlwaysShowKx, sbNeverShowKx, sbAutoShowKx };
using enum TScrollBarVisibleModeKx;

class TGridLineColorsKx : public TPersistent {
public:
    void Create(TCustomGridKx* AGrid) { FGrid = AGrid; }
    TColor GetDarkColor() const;
    TColor GetBrightColor() const;

private:
    // Plain pointer that is not deleted here; it stays null until Create, so the colour getters
    // belong after that call.
    TCustomGridKx* FGrid = nullptr;
};

class TGridOutBoundaryDataKx : public TPersistent {
public:
    void Create(TCustomGridKx* AGrid) { FGrid = AGrid; }
    int LeftIndent() const { return FLeftIndent; }
    void SetLeftIndent(int Value);
    int TopIndent() const { return FTopIndent; }
    void SetTopIndent(int Value);
    int RightIndent() const { return FRightIndent; }
    void SetRightIndent(int Value);
    int BottomIndent() const { return FBottomIndent; }
    void SetBottomIndent(int Value);

private:
    TCustomGridKx* FGrid = nullptr;
    int FLeftIndent = 0;
    int FTopIndent = 0;
    int FRightIndent = 0;
    int FBottomIndent = 0;
};

class TGridHotTrackSpotKx : public TPersistent {
public:
    void Create(TCustomGridKx* AGrid) {}
};

class TGridBackgroundDataKx : public TPersistent {
public:
    void Create(TCustomGridKx* AGrid) {}
    // Constant false, matching the empty PaintBackgroundData: a caller that tests this first skips
    // background painting.
    bool Showing() const { return false; }
    void PaintBackgroundData() {}
};

class TGridSelectionDrawParamsKx : public TPersistent {
public:
    void Create(TCustomGridKx* AGrid) {}
};

class TGridDrawStyleKx : public TComponent {
public:
    // Neither this nor RemoveChangeNotification records the grid, so no list of listeners exists
    // and unbalanced calls have no effect.
    void AddChangeNotification(TCustomGridKx* Grid) {}
    void RemoveChangeNotification(TCustomGridKx* Grid) {}
    TGridSelectionDrawStyleKx GetActualSelectionStyle() const;
    bool DrawFocusFrame() const { return true; }
};

TGridDrawStyleKx* GlobalGridDrawStyle();

class TGridScrollBarKx : public TPersistent {
public:
    void Create(TCustomGridKx* AGrid, TScrollBarKind AKind);
    TScrollBarKind Kind() const { return FKind; }
    int Size() const { return FSize; }
    void SetSize(int Value);
    bool SmoothStep() const { return FSmoothStep; }
    void SetSmoothStep(bool Value) { FSmoothStep = Value; }
    bool Tracking() const { return FTracking; }
    void SetTracking(bool Value) { FTracking = Value; }
    TScrollBarVisibleModeKx VisibleMode() const { return FVisibleMode; }
    void SetVisibleMode(TScrollBarVisibleModeKx Value);
    bool ScrollBarNeeded();
    int ActualScrollBarBoxSize();
    int ActualSize();
    bool IsKeepMaxSizeInDefault() { return false; }
    // Showing is the same question as needed here, so both answers come from the one out-of-line
    // ScrollBarNeeded and cannot disagree.
    bool IsScrollBarShowing() { return ScrollBarNeeded(); }
    void GetScrollBarParams(int& APosition, int& AMin, int& AMax, int& APageSize);
    // The page size comes before the maximum here, while GetScrollBarParams returns the maximum
    // before the page size. All four are int, so the compiler accepts swapped arguments silently.
    void SetScrollParams(int APosition, int AMin, int APageSize, int AMax);

private:
    TCustomGridKx* FGrid = nullptr;
    TScrollBarKind FKind = sbHorizontal;
    int FSize = 0;
    bool FSmoothStep = false;
    bool FTracking = true;
    TScrollBarVisibleModeKx FVisibleMode = sbAutoShowKx;
};

} // namespace kx
