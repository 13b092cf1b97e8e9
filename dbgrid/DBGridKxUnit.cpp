// DBGridKxUnit.cpp: the data grid unit's start-up and shut-down.
#include "dbgrid/DBGridKxUnit.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DBGridKxMenus.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"
#include "dbgrid/DBGridKxToolImages.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"

#include <array>
#include <vector>

namespace kx {

// These settings hold neutral values until InitDBGridsKxUnit fills them in, and DoneDBGridsKxUnit
// puts the neutral values back. A start-up overwrites whatever was assigned before it, so an
// application's own keys and colours have to be set after InitDBGridsKxUnit.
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

// The pointers below start as nullptr, which lets DoneDBGridsKxUnit clean up after a start-up that
// stopped halfway: FreeGlobal skips what was not made.
TDBGridKxStyle* GGlobalDBGridStyle = nullptr;
TDBGridKxCenter* GGlobalDBGridCenter = nullptr;
TFont* GSortMarkerFont = nullptr;
TImageList* GIndicatorImages = nullptr;
TImageList* GSortMarkerImages = nullptr;
TColCellParamsKx* GRowHeightColCellParams = nullptr;
TColCellParamsKx* GTextValueColCellParams = nullptr;
TPopupListboxItemKxLine* GFilterLineItem = nullptr;
TPopupListboxItemKxSort* GFilterSortUpItem = nullptr;
TPopupListboxItemKxSort* GFilterSortDownItem = nullptr;
// Indexed by the numeric value of TPopupListboxItemKxSpecType.
std::array<TPopupListboxItemKxSpec*, PopupListboxItemKxSpecTypeCount> GFilterSpecItems{};
TPopupListboxItemKxData* GFilterDataItem = nullptr;
bool GUnitStarted = false;

// A function-local static is built on first use, so a grid can register itself regardless of the
// order in which the program's static objects are set up.
std::vector<TCustomDBGridKx*>& LiveGrids() {
    static std::vector<TCustomDBGridKx*> Grids;
    return Grids;
}

// Grids outlive a shut-down in tests and at the end of the program; they let go of the center.
void ReleaseGlobalCenter() {
    // Grids with a center of their own keep it. The loop walks the live vector itself, so
    // SetCenter must not register or unregister a grid, which would invalidate the iteration.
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
    // Gives 1 - 10 = -9. A negative font height asks for the height of the characters, without the
    // internal leading that a positive one includes.
    Font->SetHeight(1 - SortMarkerGlyphHeightKx);
    return Font;
}

// Glyphs are drawn on a strip filled with this colour, which the list takes as transparent.
constexpr TColor GlyphMaskColorKx = clFuchsia;

using TGlyphPainterKx = void (*)(TCanvas& C, int X, int W, int H);

// The offsets from the cell's middle are fixed and do not scale. In a 10 x 10 cell at X = 0 the
// corners are (3, 1), (7, 5) and (3, 9).
void PaintRightArrow(TCanvas& C, int X, int W, int H) {
    C.Polygon({TPoint{X + W / 2 - 2, H / 2 - 4}, TPoint{X + W / 2 + 2, H / 2}, TPoint{X + W / 2 - 2, H / 2 + 4}});
}

// A slanted bar from the lower left to the upper right; in a 10 x 10 cell at X = 0 it runs through
// (1, 8), (2, 6), (7, 1), (8, 2) and (3, 8).
void PaintPencil(TCanvas& C, int X, int W, int H) {
    C.Polygon(
        {TPoint{X + 1, H - 2}, TPoint{X + 2, H - 4}, TPoint{X + W - 3, 1}, TPoint{X + W - 2, 2}, TPoint{X + 3, H - 2}});
}

// LineTo leaves out its end pixel, so each line aims one pixel further than it starts: -3 to +4
// paints -3 to +3. The diagonals are one pixel shorter at each end.
void PaintStar(TCanvas& C, int X, int W, int H) {
    const int CX = X + W / 2;
    const int CY = H / 2;
    C.MoveTo(CX - 3, CY);
    C.LineTo(CX + 4, CY);
    C.MoveTo(CX, CY - 3);
    C.LineTo(CX, CY + 4);
    C.MoveTo(CX - 2, CY - 2);
    C.LineTo(CX + 3, CY + 3);
    C.MoveTo(CX + 2, CY - 2);
    C.LineTo(CX - 3, CY + 3);
}

void PaintDot(TCanvas& C, int X, int W, int H) {
    // The right and bottom edges are exclusive, so this is a 4 x 4 square. It is filled with the
    // brush that AddGlyphs sets.
    C.FillRect(TRect{X + W / 2 - 2, H / 2 - 2, X + W / 2 + 2, H / 2 + 2});
}

// The 2 x 2 dot takes columns 1 and 2. The arrow gets a cell moved right by 2 and narrowed by 2,
// so at width 10 it spans columns 4 to 8 and leaves column 3 free.
void PaintDotAndArrow(TCanvas& C, int X, int W, int H) {
    C.FillRect(TRect{X + 1, H / 2 - 1, X + 3, H / 2 + 1});
    PaintRightArrow(C, X + 2, W - 2, H);
}

// In an 11 x 10 cell at X = 0 the corners are (1, 2), (9, 2) and the tip (5, 7).
void PaintDownTriangle(TCanvas& C, int X, int W, int H) {
    C.Polygon({TPoint{X + 1, 2}, TPoint{X + W - 2, 2}, TPoint{X + W / 2, H - 3}});
}

void PaintUpTriangle(TCanvas& C, int X, int W, int H) {
    C.Polygon({TPoint{X + W / 2, 2}, TPoint{X + W - 2, H - 3}, TPoint{X + 1, H - 3}});
}

void PaintDropDownSign(TCanvas& C, int X, int W, int H) {
    C.Polygon({TPoint{X + 2, H / 2 - 1}, TPoint{X + W - 3, H / 2 - 1}, TPoint{X + W / 2, H / 2 + 2}});
}

// The alternate markers are the same triangles in grey.
void PaintGreyDownTriangle(TCanvas& C, int X, int W, int H) {
    // The colours need no restoring, because AddGlyphs sets pen and brush again before each
    // painter.
    C.Pen()->SetColor(clGray);
    C.Brush()->SetColor(clGray);
    PaintDownTriangle(C, X, W, H);
}

void PaintGreyUpTriangle(TCanvas& C, int X, int W, int H) {
    C.Pen()->SetColor(clGray);
    C.Brush()->SetColor(clGray);
    PaintUpTriangle(C, X, W, H);
}

// One image per painter, side by side on a strip of Background, added with the mask colour.
void AddGlyphs(TImageList* List, std::initializer_list<TGlyphPainterKx> Painters, TColor Background) {
    // The list's size must already be set, as it gives the cell size and so the strip's width.
    const int W = List->Width();
    const int H = List->Height();
    TOwnedPtr<TBitmap> Strip(New<TBitmap>());
    Strip->SetSize(W * static_cast<int>(Painters.size()), H);
    TCanvas& C = *Strip->Canvas();
    C.Brush()->SetColor(Background);
    C.FillRect(TRect{0, 0, Strip->Width(), H});
    int X = 0;
    for (TGlyphPainterKx Paint : Painters) {
        C.Pen()->SetColor(clBlack);
        C.Brush()->SetColor(clBlack);
        // Nothing clips a painter to its cell; drawing outside X to X + W - 1 would land in a
        // neighbour's image.
        Paint(C, X, W, H);
        X += W;
    }
    // The mask is fixed, whatever Background is: a strip filled with another colour keeps that
    // fill as visible pixels.
    List->AddMasked(Strip.get(), GlyphMaskColorKx);
}

// The order of the painters is the glyph index that callers use: the first call adds 0 to 5, the
// second appends 6. The search colour is baked into glyph 6 here, so changing
// InplaceSearchHighlightColor later does not recolour it.
TImageList* NewIndicatorImages() {
    TOwnedPtr<TImageList> List(New<TImageList>(nullptr));
    List->SetWidth(IndicatorGlyphWidthKx);
    List->SetHeight(IndicatorGlyphHeightKx);
    AddGlyphs(List.get(), {PaintRightArrow, PaintPencil, PaintStar, PaintDot, PaintDotAndArrow, PaintRightArrow},
              GlyphMaskColorKx);
    // The in-place search arrow keeps its background, so that the indicator shows the search colour.
    AddGlyphs(List.get(), {PaintRightArrow}, InplaceSearchHighlightColor);
    return List.release();
}

// The painters' order is the glyph index, so a new marker belongs at the end.
TImageList* NewSortMarkerImages() {
    TOwnedPtr<TImageList> List(New<TImageList>(nullptr));
    List->SetWidth(SortMarkerGlyphWidthKx);
    List->SetHeight(SortMarkerGlyphHeightKx);
    AddGlyphs(List.get(),
              {PaintDownTriangle, PaintUpTriangle, PaintDropDownSign, PaintGreyDownTriangle, PaintGreyUpTriangle},
              GlyphMaskColorKx);
    return List.release();
}

// The global is cleared before the object goes, so code run by its destructor finds nullptr
// instead of a half-destroyed object. A second call does nothing.
template <class T> void FreeGlobal(T*& Global) {
    T* Obj = Global;
    Global = nullptr;
    if (Obj != nullptr) {
        Obj->Free();
    }
}

// Each item goes straight into its global, so if a later one throws, FreeFilterPopupItems still
// finds those already made.
void NewFilterPopupItems() {
    GFilterLineItem = New<TPopupListboxItemKxLine>();
    GFilterSortUpItem = New<TPopupListboxItemKxSort>(smUpKx);
    GFilterSortDownItem = New<TPopupListboxItemKxSort>(smDownKx);
    for (int I = 0; I < PopupListboxItemKxSpecTypeCount; ++I) {
        GFilterSpecItems[I] = New<TPopupListboxItemKxSpec>(static_cast<TPopupListboxItemKxSpecType>(I));
    }
    GFilterDataItem = New<TPopupListboxItemKxData>();
}

void FreeFilterPopupItems() {
    FreeGlobal(GFilterDataItem);
    for (int I = PopupListboxItemKxSpecTypeCount - 1; I >= 0; --I) {
        FreeGlobal(GFilterSpecItems[I]);
    }
    FreeGlobal(GFilterSortDownItem);
    FreeGlobal(GFilterSortUpItem);
    FreeGlobal(GFilterLineItem);
}

} // namespace

TPopupListboxItemKxLine* FilterPopupLineItemKx() {
    return GFilterLineItem;
}

TPopupListboxItemKxSort* FilterPopupSortItemKx(TSortMarkerKx State) {
    switch (State) {
    case smUpKx:
        return GFilterSortUpItem;
    case smDownKx:
        return GFilterSortDownItem;
    // Any other state has no sort item, so callers must expect nullptr.
    default:
        return nullptr;
    }
}

TPopupListboxItemKxSpec* FilterPopupSpecItemKx(TPopupListboxItemKxSpecType Type) {
    // Converted to an unsigned type, a negative value becomes very large, so the one comparison
    // below rejects values off either end.
    const auto I = static_cast<std::size_t>(Type);
    return I < GFilterSpecItems.size() ? GFilterSpecItems[I] : nullptr;
}

TPopupListboxItemKxData* FilterPopupDataItemKx() {
    return GFilterDataItem;
}

TDBGridKxStyle* GlobalDBGridStyle() {
    return GGlobalDBGridStyle;
}

// Only drops the reference and frees nothing.
void ForgetGlobalDBGridStyle() {
    GGlobalDBGridStyle = nullptr;
}

// Does not check for duplicates; UnregisterLiveDBGridKx removes every entry equal to the grid. A
// grid must unregister before it is destroyed, or ReleaseGlobalCenter would call into a dead
// object.
void RegisterLiveDBGridKx(TCustomDBGridKx* Grid) {
    LiveGrids().push_back(Grid);
}

void UnregisterLiveDBGridKx(TCustomDBGridKx* Grid) {
    std::erase(LiveGrids(), Grid);
}

TDBGridKxCenter* GlobalDBGridCenter() {
    return GGlobalDBGridCenter;
}

void ForgetGlobalDBGridCenter(const TDBGridKxCenter* Center) {
    // Compares addresses only, so it also works for a center already being destroyed; other
    // centers leave the default alone.
    if (Center != nullptr && Center == GGlobalDBGridCenter) {
        GGlobalDBGridCenter = nullptr;
    }
}

TImageList* DBGridKxIndicatorImages() {
    return GIndicatorImages;
}

TImageList* DBGridKxSortMarkerImages() {
    return GSortMarkerImages;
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
    // Set before the work starts, because DoneDBGridsKxUnit returns at once while it is false and
    // the catch below would then undo nothing.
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
        // Has to come before NewIndicatorImages, which paints this colour behind the search arrow.
        InplaceSearchHighlightColor = static_cast<TColor>(65535);
        InplaceSearchHighlightTextColor = static_cast<TColor>(0);
        GIndicatorImages = NewIndicatorImages();
        GSortMarkerImages = NewSortMarkerImages();
        SetDBGridKxToolImages10(NewDBGridKxToolImages10());
        GRowHeightColCellParams = New<TColCellParamsKx>();
        RegisterClass(TRowDetailPanelControlKx::StaticClass());
        NewFilterPopupItems();
        GTextValueColCellParams = New<TColCellParamsKx>();
        ClearGridClipboardHooks();
        InitDBGridKxSharedMenus();
    } catch (...) {
        // Takes back the steps that were completed and clears the started flag, so that a later
        // call can try again; the caller still gets the exception.
        DoneDBGridsKxUnit();
        throw;
    }
}

void DoneDBGridsKxUnit() {
    if (!GUnitStarted) {
        return;
    }
    DoneDBGridKxSharedMenus();
    ClearGridClipboardHooks();
    FreeGlobal(GTextValueColCellParams);
    FreeFilterPopupItems();
    UnRegisterClass(TRowDetailPanelControlKx::StaticClass());
    FreeGlobal(GRowHeightColCellParams);
    // This pointer lives in another source file, out of FreeGlobal's reach, so the same
    // clear-then-free order is written out.
    if (TImageList* ToolImages = DBGridKxToolImages10()) {
        SetDBGridKxToolImages10(nullptr);
        ToolImages->Free();
    }
    FreeGlobal(GSortMarkerImages);
    FreeGlobal(GIndicatorImages);
    InplaceSearchHighlightTextColor = clNone;
    InplaceSearchHighlightColor = clNone;
    DefaultIncSearchTimeOut = 0;
    ClearShortCuts();
    FreeGlobal(GSortMarkerFont);
    // Must run before FreeGlobal clears the pointer that ReleaseGlobalCenter compares with.
    // Without a default center the comparison would match grids that have none, so the walk is
    // skipped.
    if (GGlobalDBGridCenter != nullptr) {
        ReleaseGlobalCenter();
    }
    FreeGlobal(GGlobalDBGridCenter);
    FreeGlobal(GGlobalDBGridStyle);
    UnregisterStoragePropertyInterceptor(TDBGridColumnsKx::StaticClass(), TColumnsKxPropertyInterceptor::StaticClass());
    UnregisterStoragePropertyInterceptor(TColumnKx::StaticClass(), TColumnKxPropertyInterceptor::StaticClass());
    // From here InitDBGridsKxUnit can build everything anew.
    GUnitStarted = false;
}

} // namespace kx
