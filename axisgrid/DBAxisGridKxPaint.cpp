// DBAxisGridKxPaint.cpp: how the axis grid paints a data cell: the highlight decision, the fill,
// the 3-D frame of fixed-looking cells and the content of the cell's data area.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/CellPaintKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/CacheAlphaBitmapKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/GraphicProvidersKx.h"
#include "gridbase/ImageDrawKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Themes.h"

#include <algorithm>
#include <cmath>

namespace kx {

// ---- pure rules

TRect FitPictureRect(int W, int H, const TRect& ARect) {
    // A picture that fits keeps its own size and is only centred; a larger one is shrunk, with its
    // proportions kept. The side that overflows more decides: 300 x 200 in a 100 x 100 rect at 0,0
    // gives FX 3 and FY 2, so the width becomes 100 and the height 200 / 3, rounded to 67. The
    // result is {0, 16, 100, 83}.
    const int RW = ARect.Width();
    const int RH = ARect.Height();
    int TW = W;
    int TH = H;
    // An empty rect skips the scaling, which would otherwise divide by a zero width or height.
    // Inside the branch at least one ratio is above 1, so the divisor chosen below cannot be zero.
    if ((W > RW || H > RH) && RW > 0 && RH > 0) {
        const double FX = static_cast<double>(W) / RW;
        const double FY = static_cast<double>(H) / RH;
        // Rounded to nearest, ties to even (the default floating-point rounding).
        if (FX > FY) {
            TW = RW;
            TH = static_cast<int>(std::nearbyint(H / FX));
        } else {
            TH = RH;
            TW = static_cast<int>(std::nearbyint(W / FY));
        }
    }
    // Half of an odd remainder is cut off, so the spare pixel of a picture that fits falls to the
    // right or the bottom.
    const int L = ARect.Left + (RW - TW) / 2;
    const int T = ARect.Top + (RH - TH) / 2;
    return TRect{L, T, L + TW, T + TH};
}

namespace {

TRect IntersectRects(const TRect& A, const TRect& B) {
    TRect R;
    IntersectRect(R, A, B);
    return R;
}

} // namespace

// Turns a transparency percentage into a constant alpha: 0 gives 255, 30 gives 70 * 255 / 100 =
// 178 with the fraction dropped, and 100 gives 0. BlendInCellButton casts the result to Byte, so
// the percentage has to stay between 0 and 100.
int InCellButtonAlpha(int Transparency) {
    // In whole numbers: 2.55 has no exact binary form, and 100 x 2.55 must give 255.
    return (100 - Transparency) * 255 / 100;
}

// ---- the highlight decision

bool TCustomDBAxisGridKx::HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState,
                                                 TColor& AColor, TFont* AFont) {
    // On this path AColor and AFont stay as the caller set them, so the cell keeps its ordinary
    // colours.
    if (!Focused() || !AState.Contains(gdSelected)) {
        return false;
    }
    // The full highlight colours are used only where no themed selection will be drawn. In the
    // other cases the answer is still true, but with clBtnFace and an unchanged font;
    // PaintCellData then lays the themed selection over that where it applies.
    if (FocusInsideGrid() && !UseThemedSelectionForState(DataCol, DataRow, AState)) {
        AColor = clHighlight;
        if (AFont != nullptr) {
            AFont->SetColor(clHighlightText);
        }
        return true;
    }
    AColor = clBtnFace;
    return true;
}

void TCustomDBAxisGridKx::ResolveDataCellHighlight(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                                   TAxisColCellParamsKx& Params, TFont* AFont) {
    // The blank cell's colour is set first, so that HighlightDataCellColor below can still replace
    // it.
    if (!Params.SuppressActiveCellColor && Params.BlankCell) {
        Params.Background = FixedColor();
    }
    // With row selection each cell of the current row counts as current, whatever its column.
    const bool Current = Cell.Y == Row() && (Options().Contains(goRowSelectKx) || Cell.X == Col());
    // HighlightDataCellColor is not called here at all, because it would change the background and
    // the font colour of a cell that must not stand out.
    if (Params.SuppressActiveCellColor && Current) {
        Params.Highlight = false;
    } else {
        Params.Highlight =
            HighlightDataCellColor(AreaCell.X, AreaCell.Y, Params.Text, Params.State, Params.Background, AFont);
    }
    // Later steps such as CheckFillDataCell look at State and not at Highlight, so the two have to
    // agree. The flag is only added here: a suppressed current cell that arrived with gdSelected
    // keeps it.
    if (Params.Highlight) {
        Params.State.Include(gdSelected);
    }
}

// ---- right-to-left

bool TCustomDBAxisGridKx::UnmirrorForRect(TCanvas& ACanvas, TRect& ARect) {
    // The canvas test comes first, so drawing on another canvas, such as a buffer, leaves the
    // grid's own canvas and ARect alone. A true answer obliges the caller to call ReflectCanvasOn
    // once it has drawn; ARect is passed by reference and is the rect to draw in afterwards.
    return &ACanvas == Canvas() && UnreflectCanvasForRect(ARect);
}

// Runs Write on ARect unmirrored, so that text reads the right way round on a right-to-left grid;
// Write learns whether the canvas was unmirrored and whether the text reads right to left.
template <class TWrite>
void TCustomDBAxisGridKx::WriteUnmirrored(TAxisBarKx* Bar, TCanvas& ACanvas, const TRect& ARect, TWrite&& Write) {
    // Without a bar the reading direction comes from the grid itself.
    const bool TextRtl = Bar != nullptr ? Bar->BiDiMode() == bdRightToLeft : UseRightToLeftAlignment();
    TRect R = ARect;
    const bool Mirrored = UnmirrorForRect(ACanvas, R);
    // Mirroring is put back even when Write throws; otherwise whatever is painted next on the
    // grid's canvas would land on the wrong side.
    const TScopeExit Back([&] {
        if (Mirrored) {
            ReflectCanvasOn();
        }
    });
    Write(R, Mirrored, TextRtl);
}

namespace {

// Exchanges left and right; centred text stays centred.
TAlignment SwappedAlignment(TAlignment Alignment) {
    return Alignment == taLeftJustify ? taRightJustify : Alignment == taRightJustify ? taLeftJustify : Alignment;
}

} // namespace

// Alignment and the margins are by-value parameters that the lambda captures by reference, so
// swapping them inside it changes this call's copies and nothing of the caller's.
void TCustomDBAxisGridKx::WriteCellText(TAxisBarKx* Bar, TCanvas& ACanvas, const TRect& ARect, bool Opaque, int XOffset,
                                        int YOffset, const String& Text, TAlignment Alignment, TTextLayout Layout,
                                        bool WordWrap, bool EndEllipsis, int LeftMargin, int RightMargin,
                                        bool SingleLine) {
    WriteUnmirrored(Bar, ACanvas, ARect, [&](const TRect& R, bool Mirrored, bool TextRtl) {
        // Once the canvas is unmirrored, left and right have changed places. The margins therefore
        // always swap: 4 and 0 become 0 and 4. The alignment swaps only for text that reads right
        // to left, so left-to-right text keeps the side it was given.
        if (Mirrored) {
            if (TextRtl) {
                Alignment = SwappedAlignment(Alignment);
            }
            std::swap(LeftMargin, RightMargin);
        }
        WriteTextInRect(ACanvas, R, Opaque, XOffset, YOffset, Text, Alignment, Layout, WordWrap, EndEllipsis,
                        LeftMargin, RightMargin, TextRtl, SingleLine);
    });
}

void TCustomDBAxisGridKx::WriteSimpleText(TAxisBarKx* Bar, TCanvas& ACanvas, const TRect& ARect, bool Opaque,
                                          int XOffset, int YOffset, const String& Text, TAlignment Alignment,
                                          TTextLayout Layout) {
    WriteUnmirrored(Bar, ACanvas, ARect, [&](const TRect& R, bool Mirrored, bool TextRtl) {
        // The alignment follows the same rule as in WriteCellText; there are no margins to swap.
        WriteVerticalText(ACanvas, R, Opaque, XOffset, YOffset, Text,
                          Mirrored && TextRtl ? SwappedAlignment(Alignment) : Alignment, Layout, false);
    });
}

// ---- filling

void TCustomDBAxisGridKx::FillCellBackground(TGridCellFillStyleKx Style, const TRect& ARect, bool Pressed,
                                             bool Selected, const TRect* ClipRect, TColor Color) {
    // The brush colour is an input: the caller sets it before the call, and it is both the solid
    // fill and the end colour of the gradient. The Color parameter matters only to the gradient
    // style.
    TCanvas& C = *Canvas();
    if (Style == cfstGradientKx) {
        const TColor Brush = C.Brush()->Color();
        TColor First = Color;
        if (Selected) {
            // Selection wins over a given Color; without either, the start is mixed from the
            // greyed brush and the grid's colour. That last one needs this->, since the parameter
            // hides the method of the same name.
            First = MixColors(Brush, clWindow, 127);
        } else if (Color == clDefault) {
            First = MixColors(GrayOfColor(Brush), this->Color(), 240);
        }
        FillGradientRect(C, ARect, First, Brush);
        return;
    }
    // The solid fill comes first and the themed header is drawn over it, so the themed style still
    // leaves a filled cell when style services are off. ClipRect, when given, takes the place of
    // ARect for the solid fill and limits the themed element.
    C.FillRect(ClipRect != nullptr ? *ClipRect : ARect);
    if (Style == cfstThemedKx && IsStyleServicesEnabled()) {
        const TThemedHeader Item = Selected || Pressed ? thHeaderItemPressed : thHeaderItemNormal;
        StyleServices()->DrawElement(C.Handle(), StyleServices()->GetElementDetails(Item), ARect, ClipRect);
    }
}

// A flat grid gets the solid style even when style services are on.
TGridCellFillStyleKx TCustomDBAxisGridKx::DefaultCellFillStyle() {
    return !Flat() && IsStyleServicesEnabled() ? cfstThemedKx : cfstSolidKx;
}

// Answers true only if it painted the area itself. Selected cells are refused, so their highlight
// colour is left to the ordinary fill in FillDataCellBackground.
bool TCustomDBAxisGridKx::CheckFillDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                            const TRect& AreaRect, TAxisColCellParamsKx& Params) {
    if (!IsCell3DFramed(Cell.X, Cell.Y, Params.State) || Params.State.Contains(gdSelected)) {
        return false;
    }
    if (!Params.DrawCellByThemes && !(Flat() && IsStyleServicesEnabled())) {
        return false;
    }
    // A cell drawn by themes gets the header look. The other case let through above is a flat grid
    // with style services, for which DefaultCellFillStyle answers solid, so the area is filled
    // with the current brush.
    FillCellBackground(Params.DrawCellByThemes ? cfstThemedKx : DefaultCellFillStyle(), AreaRect, false,
                       Params.State.Contains(gdSelected), nullptr, clDefault);
    return true;
}

void TCustomDBAxisGridKx::FillDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                                 const TRect& AreaRect, TAxisColCellParamsKx& Params) {
    // Tries the framed fill, then transparency, then a plain fill, and leaves IsCellFilled true on
    // each path. PaintCellData relies on that flag: it skips its own fills and writes text without
    // an opaque background. The brush must already hold the cell's background, because the
    // transparency test compares it with the grid's colour.
    Params.CellBackgroundDrawnByThemed = false;
    Params.IsCellFilled = CheckFillDataCell(Cell, AreaCell, Bar, AreaRect, Params);
    if (!Params.IsCellFilled && IsCellBackgroundTransparent() && Canvas()->Brush()->Color() == Color()) {
        Params.IsCellFilled = true; // the background picture shows through
    }
    if (!Params.IsCellFilled) {
        Canvas()->FillRect(AreaRect);
        Params.IsCellFilled = true;
    }
}

void TCustomDBAxisGridKx::FillHighlightedCell(const TRect& ARect, bool Highlighted, bool Is3D,
                                              TAxisColCellParamsKx& Params) {
    // ARect serves as the clip as well, so neither the fill nor the themed element goes beyond it.
    FillCellBackground(Params.DrawCellByThemes ? cfstThemedKx : DefaultCellFillStyle(), ARect, false, Highlighted,
                       &ARect, clDefault);
}

// The top and bottom sides are drawn in each case; Outer adds the left side and Inner the right
// one. Down chooses a sunken edge instead of a raised one.
void TCustomDBAxisGridKx::PaintFixedCellEdges(TCanvas& ACanvas, const TRect& ARect, bool Down, bool Outer, bool Inner,
                                              bool AFlat) {
    const unsigned Edge = Down ? BDR_SUNKENINNER : BDR_RAISEDINNER;
    TRect R = ARect;
    if (AFlat) {
        ACanvas.Pen()->SetColor(ACanvas.Brush()->Color());
        // GDI leaves out the last point of a polyline, so the line runs one pixel further: up to
        // R.Top - 1 to include the top pixel, or to R.Right to include the last column.
        if (Inner) {
            ACanvas.Polyline(
                {TPoint{R.Left, R.Bottom - 1}, TPoint{R.Right - 1, R.Bottom - 1}, TPoint{R.Right - 1, R.Top - 1}});
        } else {
            ACanvas.Polyline({TPoint{R.Left, R.Bottom - 1}, TPoint{R.Right, R.Bottom - 1}});
        }
        DrawEdge(ACanvas.Handle(), R, Edge, Outer ? BF_TOPLEFT : BF_TOP);
        return;
    }
    if (Inner && Outer) {
        DrawEdge(ACanvas.Handle(), R, Edge, BF_RECT);
        return;
    }
    DrawEdge(ACanvas.Handle(), R, Edge, Outer ? BF_TOPLEFT : BF_TOP);
    // The second edge starts from the whole rect again, whatever the first call did to R.
    R = ARect;
    DrawEdge(ACanvas.Handle(), R, Edge, Inner ? BF_BOTTOMRIGHT : BF_BOTTOM);
}

// ---- pictures

TPicture* TCustomDBAxisGridKx::PictureFromBlob(TAxisBarKx* Bar) {
    // The owner frees the picture if loading throws; on success release() hands it to the caller,
    // who must free it. A missing field, a field that is no blob and a null value all give a
    // picture with nothing loaded, which PaintGraphicCell treats as an empty cell.
    TOwnedPtr<TPicture> Picture(New<TPicture>());
    auto* Blob = dynamic_cast<TBlobField*>(Bar->BoundField());
    if (Blob != nullptr && Blob->IsBlob() && !Blob->IsNull()) {
        // The shared loader reads past the graphic header and asks the registered formats; data
        // it cannot read is an error the cell shows.
        AssignBlobFieldToPicture(Blob, *Picture, true);
    }
    return Picture.release();
}

void TCustomDBAxisGridKx::PaintGraphicCell(TCanvas& ACanvas, TAxisBarKx* Bar, const TRect& ACellRect,
                                           bool FillBackground, double Zoom) {
    // Pictures and texts are drawn the right way round on a mirrored grid.
    TRect ARect = ACellRect;
    const bool Mirrored = UnmirrorForRect(ACanvas, ARect);
    const TScopeExit Remirror([&] {
        if (Mirrored) {
            ReflectCanvasOn();
        }
    });
    // Used both for the plain text and for the error message. It takes the grid's font, not the
    // one set for the cell, and fills the background through the opaque flag, so its callers do
    // not fill first.
    const auto WriteCentred = [&](const String& Text) {
        ACanvas.Font()->Assign(Font());
        WriteTextInRect(ACanvas, ARect, FillBackground, 0, 0, Text, taCenter, tlCenter, false, false, 0, 0, false,
                        true);
    };
    if (!DrawGraphicData()) {
        WriteCentred(Bar->BoundField() != nullptr ? Bar->BoundField()->DisplayText() : String());
        return;
    }
    // The picture is loaded before anything is filled, so a failure leaves the cell to
    // WriteCentred. Only EInvalidGraphic becomes a message in the cell; other exceptions pass on,
    // with Remirror still putting the canvas back.
    try {
        TOwnedPtr<TPicture> Picture(PictureFromBlob(Bar));
        TGraphic* Graphic = Picture->Graphic();
        if (Graphic == nullptr || Graphic->Empty()) {
            if (FillBackground) {
                ACanvas.FillRect(ARect);
            }
            return;
        }
        const int W = static_cast<int>(Picture->Width() * Zoom);
        const int H = static_cast<int>(Picture->Height() * Zoom);
        // The whole cell is filled first, as the fitted picture may leave a border uncovered.
        if (FillBackground) {
            ACanvas.FillRect(ARect);
        }
        ACanvas.StretchDraw(FitPictureRect(W, H, ARect), Graphic);
    } catch (const EInvalidGraphic& E) {
        WriteCentred(E.Message() + u" - Incorrect image format.");
    }
}

// ---- buttons in cells

namespace {

// Styles without a case of their own fall back to the drop-down look. PaintInCellButton handles
// ebsGlyphKx before it would call this.
TDrawButtonControlStyleKx ButtonDrawStyle(TEditButtonStyleKx Style) {
    switch (Style) {
    case ebsEllipsisKx:
        return bcsEllipsisKx;
    case ebsGlyphKx:
    case ebsUpDownKx:
        return bcsUpDownKx;
    case ebsPlusKx:
        return bcsPlusKx;
    case ebsMinusKx:
        return bcsMinusKx;
    case ebsAltDropDownKx:
        return bcsAltDropDownKx;
    case ebsAltUpDownKx:
        return bcsAltUpDownKx;
    default:
        return bcsDropDownKx;
    }
}

} // namespace

bool TCustomDBAxisGridKx::MouseOverGridRect(const TRect& ARect) {
    TPoint P;
    // The window under the cursor has to be the grid itself: a point covered by another window,
    // even a child of the grid, does not count.
    if (!HandleAllocated() || !GetCursorPos(P) || WindowFromPoint(P) != Handle()) {
        return false;
    }
    P = ScreenToClient(P);
    // ARect is in the grid's left-to-right coordinates, so the mouse is mirrored to match: with a
    // client width of 200, X 0 becomes 199.
    if (UseRightToLeftAlignment()) {
        P.X = ClientWidth() - 1 - P.X;
    }
    return ARect.Contains(P);
}

// A button's face follows the mouse: the cell it leaves and the one it enters are repainted.
void TCustomDBAxisGridKx::TrackHotInCellButton(int X, int Y, bool Inside) {
    TInCellPlaceBoxKx* Hot = nullptr;
    TGridCoord Cell{-1, -1};
    // When the mouse is outside, Hot stays null and the code below simply clears the previous hot
    // button.
    if (Inside && FPlaceBoxList != nullptr) {
        Cell = MouseCoord(X, Y);
        if (Cell.X >= GetFixedColCount() && Cell.Y >= GetFixedRowCount()) {
            const TRect R = CellRect(Cell.X, Cell.Y);
            // MouseCoord takes X as it came, but the offset inside the cell has to be measured
            // from the mirrored X on a right-to-left grid.
            const int LX = UseRightToLeftAlignment() ? ClientWidth() - 1 - X : X;
            TInCellPlaceBoxKx* Child = PlaceBoxChildAt(Cell.X, Cell.Y, nullptr, LX - R.Left, Y - R.Top);
            // A child without a control is the cell's data area, which has no face to light up.
            if (Child != nullptr && Child->Control() != nullptr) {
                Hot = Child;
            }
        }
    }
    // The cell is compared as well as the box, because the same box can be found under several
    // cells. With no button before or after, the cell does not matter and mouse moves cause no
    // repainting.
    if (Hot == FHotInCellBox && (Hot == nullptr || Cell == FHotInCellCell)) {
        return;
    }
    // The old cell is invalidated before the fields are overwritten, since they are the only
    // record of where it was.
    if (FHotInCellBox != nullptr) {
        InvalidateCellAt(FHotInCellCell.X, FHotInCellCell.Y);
    }
    FHotInCellBox = Hot;
    FHotInCellCell = Cell;
    if (Hot != nullptr) {
        InvalidateCellAt(Cell.X, Cell.Y);
    }
}

void TCustomDBAxisGridKx::PaintGlyphButtonFace(TCanvas& ACanvas, TRect R, int Down, bool Hot, bool AFlat, bool Enabled,
                                               TColor AColor, TBitmap* Glyph, TImageList* Images, int ImageIndex,
                                               bool ButtonBack) {
    // With a back, the face is painted and the picture's area shrinks by two pixels on each side.
    // Without one, clNone leaves whatever is already on the canvas, and another colour makes the
    // current brush fill the area.
    if (ButtonBack) {
        PaintEditButtonControlFace(ACanvas, R, AColor == clNone ? clBtnFace : AColor, Enabled, Hot, AFlat, Down > 0);
        R = TRect{R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
    } else if (AColor != clNone) {
        ACanvas.FillRect(R);
    }
    // A pressed button shows its picture one pixel further right and down.
    if (Down > 0) {
        R = TRect{R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1};
    }
    // The image list takes precedence; a negative index falls back to the glyph, and with neither
    // only the face remains.
    if (Images != nullptr && ImageIndex >= 0) {
        DrawCenteredImage(&ACanvas, R, Images, ImageIndex, false);
    } else if (Glyph != nullptr && !Glyph->Empty()) {
        ACanvas.Draw(R.Left + (R.Width() - Glyph->Width()) / 2, R.Top + (R.Height() - Glyph->Height()) / 2, Glyph);
    }
}

void TCustomDBAxisGridKx::PaintInCellButton(TAxisBarKx* Bar, TCanvas& ACanvas, TEditButtonStyleKx Style,
                                            const TRect& ButtonRect, const TRect& ClipRect, int Down, bool Hot,
                                            bool AFlat, bool Enabled, TColor AColor, TBitmap* Glyph, int Transparency,
                                            TImageList* Images, int ImageIndex, bool ButtonBack) {
    // A mirrored grid draws its buttons in device coordinates on the unmirrored canvas.
    TRect R = ButtonRect;
    // UnmirrorForRect converts only R, so the clip is mirrored by hand: with a client width of
    // 200, 10..30 becomes 170..190. Both must be in the same coordinates for the intersections
    // below.
    TRect Clip = ClipRect;
    const bool Mirrored = UnmirrorForRect(ACanvas, R);
    if (Mirrored) {
        Clip = TRect{ClientWidth() - ClipRect.Right, ClipRect.Top, ClientWidth() - ClipRect.Left, ClipRect.Bottom};
    }
    const TScopeExit Remirror([&] {
        if (Mirrored) {
            ReflectCanvasOn();
        }
    });
    // The buffer holds only what shows: the button of a row taller than an image can be is
    // buffered where it meets its cell and the canvas.
    const TRect Shown = IntersectRects(IntersectRects(R, Clip), ACanvas.ClipRect());
    TCacheAlphaBitmapKx* Cache = nullptr;
    // An opaque button is drawn straight onto the canvas. A transparent one goes to the shared
    // buffer at the same coordinates it has on the target, so the buffer has to reach Shown's
    // right and bottom edges even where they exceed the grid's size.
    if (Transparency > 0) {
        Cache = SharedCacheAlphaBitmap(std::max(Width(), Shown.Right), std::max(Height(), Shown.Bottom));
        Cache->Capture();
    }
    // The scope exits run in reverse order: the clip is restored first, then the buffer is
    // released, then the canvas is mirrored again. The clip may belong to the buffer's canvas, so
    // it must be restored while the buffer is still held.
    const TScopeExit ReleaseCache([Cache] {
        if (Cache != nullptr) {
            Cache->Release();
        }
    });
    TCanvas& C = Cache != nullptr ? *Cache->Canvas() : ACanvas;
    // The buffer is shared, so the button's area is first covered with the target's brush colour.
    // AColor goes directly onto the target, within the clip, and the button is later blended over
    // it.
    if (Cache != nullptr) {
        C.Brush()->SetColor(ACanvas.Brush()->Color());
        C.FillRect(R);
        if (AColor != clNone) {
            FillRect(ACanvas.Handle(), IntersectRects(R, Clip), AColor);
        }
    }
    // A button reaching out of its cell is clipped to it; the clip is put back on every path.
    TSavedClipKx Saved;
    const bool Clipped = R.Left < Clip.Left || R.Top < Clip.Top || R.Right > Clip.Right || R.Bottom > Clip.Bottom;
    if (Clipped) {
        SaveAndIntersectClip(C, Clip, Saved);
    }
    const TScopeExit RestoreSavedClip([&] {
        if (Clipped) {
            RestoreClip(C, Saved);
        }
    });
    if (AFlat && !IsStyleServicesEnabled()) {
        // The separating line of a flat button; a right-to-left bar has none, but the column stays.
        const bool BarRtl = Bar != nullptr && Bar->BiDiMode() == bdRightToLeft;
        if (!BarRtl && (Hot || AColor != clNone)) {
            FillRect(C.Handle(), TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, Hot ? clBtnFace : AColor);
        }
        R.Left += 1;
    }
    if (Style == ebsGlyphKx) {
        PaintGlyphButtonFace(C, R, Down, Hot, AFlat, Enabled, AColor, Glyph, Images, ImageIndex, ButtonBack);
    } else {
        PaintButtonControl(C, R, AColor, ButtonDrawStyle(Style), Down, AFlat, Hot, Enabled, cbUnchecked, ButtonBack);
    }
    // The clip set above is on the buffer here, not on the target; it is Shown that keeps the
    // blend inside the cell.
    if (Cache != nullptr) {
        BlendInCellButton(ACanvas, *Cache->Canvas(), Shown, Transparency);
    }
}

void TCustomDBAxisGridKx::BlendInCellButton(TCanvas& Target, TCanvas& Source, TRect B, int Transparency) {
    // AlphaBlend fails if the source rect starts outside the bitmap, so negative edges are cut to
    // 0: -5..10 becomes 0..10. Source and target share the same coordinates, so the cut does not
    // shift the picture.
    B.Left = std::max(B.Left, 0);
    B.Top = std::max(B.Top, 0);
    if (B.IsEmpty()) {
        return;
    }
    TBlendFunction Blend;
    Blend.SourceConstantAlpha = static_cast<Byte>(InCellButtonAlpha(Transparency));
    AlphaBlend(Target.Handle(), B.Left, B.Top, B.Width(), B.Height(), Source.Handle(), B.Left, B.Top, B.Width(),
               B.Height(), Blend);
}

// ---- one data cell

void TCustomDBAxisGridKx::DefaultDrawDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                              const TRect& AreaRect, TAxisColCellParamsKx& Params) {
    TCanvas& C = *Canvas();
    bool Is3D = IsCell3DFramed(Cell.X, Cell.Y, Params.State);
    // A blank cell that is not framed by its own position still gets a frame when Fixed3D asks for
    // one.
    if (Params.BlankCell && !Is3D) {
        Is3D = Fixed3D();
    }
    const int DataOffset = 2;
    TRect R = AreaRect;
    if (Is3D) {
        Params.XFrameOffs = DataOffset - 1;
        // A flat frame takes room only at the left and top; the others take a pixel on each side.
        // R bounds the background fill, while the contents are placed relative to AreaRect.
        if (Flat() && !Params.DrawCellByThemes) {
            R.Left += 1;
            R.Top += 1;
        } else {
            R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
        }
    } else {
        Params.XFrameOffs = DataOffset;
    }
    // Without a frame the offsets are 2 and 2, with one 1 and 1; a flat grid takes one off the
    // vertical offset, giving 2 and 1, or 1 and 0.
    Params.YFrameOffs = std::min(Params.XFrameOffs, 2);
    if (Flat() && Params.YFrameOffs > 0) {
        --Params.YFrameOffs;
    }
    Params.The3DRect = Is3D;
    // The order matters: this settles Params.Background and may recolour the canvas font, then the
    // brush takes that background, and the fill uses the brush.
    ResolveDataCellHighlight(Cell, AreaCell, Params, C.Font());
    C.Brush()->SetColor(Params.Background);
    FillDataCellBackground(Cell, AreaCell, Bar, R, Params);
    if (!Params.BlankCell && DefaultDrawing() && !R.IsEmpty()) {
        if (TInCellPlaceBoxKx* Box = PlaceBoxAtCell(Cell.X, Cell.Y)) {
            for (int I = 0; I < Box->ChildCount(); ++I) {
                TInCellPlaceBoxKx* Child = Box->GetChildItem(I);
                // A child without a control marks where the bar's data goes; a control draws
                // itself if it implements IInCellControlKx and is passed over if it does not.
                if (Child->Control() == nullptr) {
                    PaintCellData(Cell, AreaCell, Bar, AreaRect, Params, Child->CtrlClientRect());
                } else if (auto* Control = dynamic_cast<IInCellControlKx*>(Child->Control())) {
                    Control->DrawInCell(C, Cell, AreaCell, Bar, AreaRect, Params.State, Child);
                }
            }
        }
    }
    if (Params.BlankCell) {
        FillHighlightedCell(R, Params.Highlight, Is3D, Params);
    }
    // The frame comes last, because the contents are laid out over the whole AreaRect and could
    // cover its edges.
    if (Is3D && !Params.DrawCellByThemes) {
        PaintFixedCellEdges(C, AreaRect, false, true, !(Flat() && IsStyleServicesEnabled()), Flat());
    }
}

void TCustomDBAxisGridKx::DrawCellImage(TAxisBarKx* Bar, const TRect& ARect, int ImageIndex) {
    TRect R = ARect;
    // The image is drawn on the unmirrored canvas so that it is not flipped.
    const bool Mirrored = UnmirrorForRect(*Canvas(), R);
    DrawCenteredImage(Canvas(), R, Bar->ImageList(), ImageIndex, false);
    if (Mirrored) {
        ReflectCanvasOn();
    }
}

// The image of an image-and-text cell in a strip at the left, in the bar's colour; answers the
// strip's right edge.
int TCustomDBAxisGridKx::PaintCellImageArea(TAxisBarKx* Bar, TAxisColCellParamsKx& Params, const TRect& ARect) {
    TCanvas& C = *Canvas();
    // The strip is the image width plus 4, a 16-pixel image taking 20, but it stops at the cell's
    // right edge. The bar must have an image list; PaintCellData checks that before calling.
    const TRect Strip{ARect.Left, ARect.Top, std::min(ARect.Right, ARect.Left + Bar->ImageList()->Width() + 4),
                      ARect.Bottom};
    if (!Params.IsCellFilled) {
        C.Brush()->SetColor(Bar->Color());
        C.FillRect(Strip);
    }
    DrawCellImage(Bar, Strip, Params.ImageIndex);
    // The brush goes back to the cell's background for the content that PaintCellData draws next.
    C.Brush()->SetColor(Params.Background);
    return Strip.Right;
}

void TCustomDBAxisGridKx::PaintCellData(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                        const TRect& AreaRect, TAxisColCellParamsKx& Params, const TRect& ClientRect) {
    TRect R = ClientRect;
    // ClientRect is relative to the cell's area: {0, 0, 50, 18} in an area starting at 100, 40
    // becomes {100, 40, 150, 58}.
    R.Left += AreaRect.Left;
    R.Right += AreaRect.Left;
    R.Top += AreaRect.Top;
    R.Bottom += AreaRect.Top;
    if (R.IsEmpty() || Bar == nullptr) {
        return;
    }
    TCanvas& C = *Canvas();
    // The selection is painted before the image and the content, which would otherwise be covered
    // by it.
    if (Params.Highlight && UseThemedSelectionForState(AreaCell.X, AreaCell.Y, Params.State)) {
        if (!Params.IsCellFilled) {
            C.FillRect(R);
        }
        PaintCellSelection(Cell.X, Cell.Y, Params.State, R);
        Params.CellBackgroundDrawnByThemed = true;
    }
    if (Bar->ImageList() != nullptr && Bar->ShowImageAndText()) {
        R.Left = PaintCellImageArea(Bar, Params, R) + 1;
    }
    switch (Bar->GetBarType()) {
    case ctCheckboxes: {
        if (!Params.IsCellFilled) {
            C.FillRect(R);
        }
        TRect Box = AlignCheckBoxRect(R, 2, 1);
        // The box is converted and drawn unmirrored, so that the check mark is not reversed on a
        // right-to-left grid.
        const bool Mirrored = UnmirrorForRect(C, Box);
        PaintCheckBox(C.Handle(), Box, static_cast<TCheckBoxState>(Params.CheckboxState), true, Flat(), false, false);
        if (Mirrored) {
            ReflectCanvasOn();
        }
        break;
    }
    case ctKeyImageList:
        if (!Params.IsCellFilled) {
            C.FillRect(R);
        }
        if (Bar->ImageList() != nullptr) {
            DrawCellImage(Bar, R, Params.ImageIndex);
        }
        break;
    case ctGraphicData:
        // At zoom 1.0 a picture keeps its own size unless FitPictureRect has to shrink it.
        PaintGraphicCell(C, Bar, R, !Params.IsCellFilled, 1.0);
        break;
    default: {
        // Wrapping only where a second line fits; a one-line row keeps its text on one line.
        const bool Wrap = Bar->WordWrap() && R.Height() >= 2 * C.TextHeight(u"Wg");
        WriteCellText(Bar, C, R, !Params.IsCellFilled, Params.XFrameOffs, Params.YFrameOffs, Params.Text,
                      Params.Alignment, Bar->Layout(), Wrap, Bar->EndEllipsis(), 0, 0, !Wrap);
        break;
    }
    }
}

} // namespace kx
