// DBGridKxUnit.cpp: the data grid unit's start-up and shut-down.
#include "dbgrid/DBGridKxUnit.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxStyle.h"

#include "platform/graphics/Graphics.h"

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
TFont* GSortMarkerFont = nullptr;
TColCellParamsKx* GRowHeightColCellParams = nullptr;
TColCellParamsKx* GTextValueColCellParams = nullptr;
bool GUnitStarted = false;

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
        GSortMarkerFont = NewSortMarkerFont();
        SetShortCuts();
        DefaultIncSearchTimeOut = 1500;
        InplaceSearchHighlightColor = static_cast<TColor>(65535);
        InplaceSearchHighlightTextColor = static_cast<TColor>(0);
        GRowHeightColCellParams = New<TColCellParamsKx>();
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
    FreeGlobal(GRowHeightColCellParams);
    InplaceSearchHighlightTextColor = clNone;
    InplaceSearchHighlightColor = clNone;
    DefaultIncSearchTimeOut = 0;
    ClearShortCuts();
    FreeGlobal(GSortMarkerFont);
    FreeGlobal(GGlobalDBGridStyle);
    UnregisterStoragePropertyInterceptor(TDBGridColumnsKx::StaticClass(), TColumnsKxPropertyInterceptor::StaticClass());
    UnregisterStoragePropertyInterceptor(TColumnKx::StaticClass(), TColumnKxPropertyInterceptor::StaticClass());
    GUnitStarted = false;
}

} // namespace kx
