// DBGridKxUnit.cpp: the data grid unit's start-up and shut-down.
#include "dbgrid/DBGridKxUnit.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"

#include "platform/graphics/Graphics.h"

#include <vector>

namespace kx {

TShortCut IncSearchShortCut = 0;
TShortCut IncSearchNextShortCut = 0;
TShortCut IncSearchPriorShortCut = 0;
TShortCut CopyFromPrevRecordShortCut = 0;
TShortCut FindDialogShortCut = 0;
TShortCut TitleFilterDropDownShortCut = 0;
int DefaultIncSearchTimeOut = 0;
TColor InplaceSearchHighlightColor = clNone;
TColor InplaceSearchHighlightTextColor = clNone;

namespace {

constexpr Word VK_QUOTE_KX = 222;

TDBGridKxStyle* GGlobalDBGridStyle = nullptr;
TDBGridKxCenter* GGlobalDBGridCenter = nullptr;
TFont* GSortMarkerFont = nullptr;
TColCellParamsKx* GRowHeightColCellParams = nullptr;
TColCellParamsKx* GTextValueColCellParams = nullptr;
bool GUnitStarted = false;

std::vector<TCustomDBGridKx*>& LiveGrids() {
    static std::vector<TCustomDBGridKx*> Grids;
    return Grids;
}

// Grids outlive a shut-down in tests and at the end of the program; they let go of the center.
void ReleaseGlobalCenter() {
    for (TCustomDBGridKx* Grid : LiveGrids()) {
        if (Grid->Center() == GGlobalDBGridCenter) {
            Grid->SetCenter(nullptr);
        }
    }
}

void SetShortCuts() {
    const TShiftState Ctrl{ssCtrl};
    IncSearchShortCut = ShortCut('F', Ctrl);
    IncSearchNextShortCut = ShortCut(VK_RETURN, Ctrl);
    IncSearchPriorShortCut = ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift});
    CopyFromPrevRecordShortCut = ShortCut(VK_QUOTE_KX, Ctrl);
    FindDialogShortCut = ShortCut('F', Ctrl);
    TitleFilterDropDownShortCut = ShortCut('T', Ctrl);
}

void ClearShortCuts() {
    IncSearchShortCut = 0;
    IncSearchNextShortCut = 0;
    IncSearchPriorShortCut = 0;
    CopyFromPrevRecordShortCut = 0;
    FindDialogShortCut = 0;
    TitleFilterDropDownShortCut = 0;
}

TFont* NewSortMarkerFont() {
    TFont* Font = New<TFont>();
    Font->SetName(u"Arial");
    Font->SetHeight(1 - SortMarkerGlyphHeightKx);
    return Font;
}

template <class T> void FreeGlobal(T*& Global) {
    T* Obj = Global;
    Global = nullptr;
    if (Obj != nullptr) {
        Obj->Free();
    }
}

} // namespace

TDBGridKxStyle* GlobalDBGridStyle() {
    return GGlobalDBGridStyle;
}

void ForgetGlobalDBGridStyle() {
    GGlobalDBGridStyle = nullptr;
}

void RegisterLiveDBGridKx(TCustomDBGridKx* Grid) {
    LiveGrids().push_back(Grid);
}

void UnregisterLiveDBGridKx(TCustomDBGridKx* Grid) {
    std::erase(LiveGrids(), Grid);
}

TDBGridKxCenter* GlobalDBGridCenter() {
    return GGlobalDBGridCenter;
}

TFont* SortMarkerFontKx() {
    return GSortMarkerFont;
}

TColCellParamsKx* RowHeightColCellParamsKx() {
    return GRowHeightColCellParams;
}

TColCellParamsKx* TextValueColCellParamsKx() {
    return GTextValueColCellParams;
}

void InitDBGridsKxUnit() {
    if (GUnitStarted) {
        return;
    }
    GUnitStarted = true;
    try {
        RegisterStoragePropertyInterceptor(TColumnKx::StaticClass(), TColumnKxPropertyInterceptor::StaticClass());
        RegisterStoragePropertyInterceptor(TDBGridColumnsKx::StaticClass(),
                                           TColumnsKxPropertyInterceptor::StaticClass());
        GGlobalDBGridStyle = New<TDBGridKxStyle>(nullptr);
        GGlobalDBGridCenter = New<TDBGridKxCenter>();
        GSortMarkerFont = NewSortMarkerFont();
        SetShortCuts();
        DefaultIncSearchTimeOut = 1500;
        InplaceSearchHighlightColor = static_cast<TColor>(65535);
        InplaceSearchHighlightTextColor = static_cast<TColor>(0);
        GRowHeightColCellParams = New<TColCellParamsKx>();
        RegisterClass(TRowDetailPanelControlKx::StaticClass());
        GTextValueColCellParams = New<TColCellParamsKx>();
    } catch (...) {
        DoneDBGridsKxUnit();
        throw;
    }
}

void DoneDBGridsKxUnit() {
    if (!GUnitStarted) {
        return;
    }
    FreeGlobal(GTextValueColCellParams);
    UnRegisterClass(TRowDetailPanelControlKx::StaticClass());
    FreeGlobal(GRowHeightColCellParams);
    InplaceSearchHighlightTextColor = clNone;
    InplaceSearchHighlightColor = clNone;
    DefaultIncSearchTimeOut = 0;
    ClearShortCuts();
    FreeGlobal(GSortMarkerFont);
    if (GGlobalDBGridCenter != nullptr) {
        ReleaseGlobalCenter();
    }
    FreeGlobal(GGlobalDBGridCenter);
    FreeGlobal(GGlobalDBGridStyle);
    UnregisterStoragePropertyInterceptor(TDBGridColumnsKx::StaticClass(), TColumnsKxPropertyInterceptor::StaticClass());
    UnregisterStoragePropertyInterceptor(TColumnKx::StaticClass(), TColumnKxPropertyInterceptor::StaticClass());
    GUnitStarted = false;
}

} // namespace kx
