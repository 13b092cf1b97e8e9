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
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Themes.h"

#include <algorithm>
#include <cmath>

namespace kx {

// ---- pure rules

TRect FitPictureRect(int W, int H, const TRect& ARect) {
    const int RW = ARect.Width();
    const int RH = ARect.Height();
    int TW = W;
    int TH = H;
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
    const int L = ARect.Left + (RW - TW) / 2;
    const int T = ARect.Top + (RH - TH) / 2;
    return TRect(L, T, L + TW, T + TH);
}

int InCellButtonAlpha(int Transparency) {
    // In whole numbers: 2.55 has no exact binary form, and 100 x 2.55 must give 255.
    return (100 - Transparency) * 255 / 100;
}

// ---- the highlight decision

bool TCustomDBAxisGridKx::HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState,
                                                 TColor& AColor, TFont* AFont) {
    if (!Focused() || !AState.Contains(gdSelected)) {
        return false;
    }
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
    if (!Params.SuppressActiveCellColor && Params.BlankCell) {
        Params.Background = FixedColor();
    }
    const bool Current = Cell.Y == Row() && (Options().Contains(goRowSelectKx) || Cell.X == Col());
    if (Params.SuppressActiveCellColor && Current) {
        Params.Highlight = false;
    } else {
        Params.Highlight =
            HighlightDataCellColor(AreaCell.X, AreaCell.Y, Params.Text, Params.State, Params.Background, AFont);
    }
    if (Params.Highlight) {
        Params.State.Include(gdSelected);
    }
}

// ---- filling

void TCustomDBAxisGridKx::FillCellBackground(TGridCellFillStyleKx Style, const TRect& ARect, bool Pressed,
                                             bool Selected, const TRect* ClipRect, TColor Color) {
    TCanvas& C = *Canvas();
    if (Style == cfstGradientKx) {
        const TColor Brush = C.Brush()->Color();
        TColor First = Color;
        if (Selected) {
            First = MixColors(Brush, clWindow, 127);
        } else if (Color == clDefault) {
            First = MixColors(GrayOfColor(Brush), this->Color(), 240);
        }
        FillGradientRect(C, ARect, First, Brush);
        return;
    }
    // The themed header element is the platform's business; its fill is the brush as well.
    C.FillRect(ClipRect != nullptr ? *ClipRect : ARect);
}

void TCustomDBAxisGridKx::FillDataCellBackground(const TRect& AreaRect, TAxisColCellParamsKx& Params) {
    Params.CellBackgroundDrawnByThemed = false;
    Params.IsCellFilled = false;
    if (IsCellBackgroundTransparent() && Canvas()->Brush()->Color() == Color()) {
        Params.IsCellFilled = true; // the background picture shows through
    }
    if (!Params.IsCellFilled) {
        Canvas()->FillRect(AreaRect);
        Params.IsCellFilled = true;
    }
}

void TCustomDBAxisGridKx::FillHighlightedCell(const TRect& ARect, bool Highlighted, bool Is3D,
                                              TAxisColCellParamsKx& Params) {
    FillCellBackground(Params.DrawCellByThemes ? cfstThemedKx : DefaultCellFillStyle(), ARect, false, Highlighted,
                       &ARect, clDefault);
}

void TCustomDBAxisGridKx::PaintFixedCellEdges(TCanvas& ACanvas, const TRect& ARect, bool Down, bool Outer, bool Inner,
                                              bool AFlat) {
    const unsigned Edge = Down ? BDR_SUNKENINNER : BDR_RAISEDINNER;
    TRect R = ARect;
    if (AFlat) {
        ACanvas.Pen()->SetColor(ACanvas.Brush()->Color());
        if (Inner) {
            ACanvas.Polyline(
                {TPoint(R.Left, R.Bottom - 1), TPoint(R.Right - 1, R.Bottom - 1), TPoint(R.Right - 1, R.Top - 1)});
        } else {
            ACanvas.Polyline({TPoint(R.Left, R.Bottom - 1), TPoint(R.Right, R.Bottom - 1)});
        }
        DrawEdge(ACanvas.Handle(), R, Edge, Outer ? BF_TOPLEFT : BF_TOP);
        return;
    }
    if (Inner && Outer) {
        DrawEdge(ACanvas.Handle(), R, Edge, BF_RECT);
        return;
    }
    DrawEdge(ACanvas.Handle(), R, Edge, Outer ? BF_TOPLEFT : BF_TOP);
    R = ARect;
    DrawEdge(ACanvas.Handle(), R, Edge, Inner ? BF_BOTTOMRIGHT : BF_BOTTOM);
}

// ---- pictures

TPicture* TCustomDBAxisGridKx::PictureFromBlob(TAxisBarKx* Bar) {
    TOwnedPtr<TPicture> Picture(New<TPicture>());
    auto* Blob = dynamic_cast<TBlobField*>(Bar->BoundField());
    if (Blob != nullptr && Blob->IsBlob() && !Blob->IsNull()) {
        // The shared loader reads past the graphic header and asks the registered formats.
        AssignBlobFieldToPicture(Blob, *Picture);
    }
    return Picture.release();
}

void TCustomDBAxisGridKx::PaintGraphicCell(TCanvas& ACanvas, TAxisBarKx* Bar, const TRect& ARect, bool FillBackground,
                                           double Zoom) {
    const auto WriteCentred = [&](const String& Text) {
        ACanvas.Font()->Assign(Font());
        WriteTextInRect(ACanvas, ARect, FillBackground, 0, 0, Text, taCenter, tlCenter, false, false, 0, 0, false,
                        true);
    };
    if (!DrawGraphicData()) {
        WriteCentred(Bar->BoundField() != nullptr ? Bar->BoundField()->DisplayText() : String());
        return;
    }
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

void TCustomDBAxisGridKx::PaintInCellButtonChild(const TGridCoord& Cell, TInCellPlaceBoxKx* Child,
                                                 const TRect& CellRect) {
    auto* Button = dynamic_cast<TEditButtonKx*>(Child->Control());
    if (Button == nullptr) {
        return;
    }
    TRect R = Child->CtrlClientRect();
    R.Left += CellRect.Left;
    R.Right += CellRect.Left;
    R.Top += CellRect.Top;
    R.Bottom += CellRect.Top;
    const bool UpDown = Button->Style() == ebsUpDownKx || Button->Style() == ebsAltUpDownKx;
    const bool PressedHere = FMouseDownInCellPlaceBox == Child && FMouseDownCell == Cell;
    bool Enabled = DataLink()->Active();
    int Down = 0;
    if (auto* CellButton = dynamic_cast<TCellButtonKx*>(Button)) {
        Enabled = CellButton->GetEnabledState();
        if (PressedHere || (CellButton->PersistentDown() && Cell.Y == Row())) {
            Down = UpDown ? CellButton->UpDownButtonNum() : 1;
        }
        if (!CellButton->Pressable()) {
            Down = 0;
        }
    } else if (PressedHere && !UpDown) {
        Down = 1;
    }
    TAxisBarKx* Bar =
        Button->Collection() != nullptr ? dynamic_cast<TAxisBarKx*>(Button->Collection()->GetOwner()) : nullptr;
    const int Transparency = Down > 0 ? 0 : InCellButtonTransparency(Cell, Button, Bar);
    TCanvas& Real = *Canvas();
    TCacheAlphaBitmapKx* Cache = nullptr;
    if (Transparency > 0) {
        Cache = SharedCacheAlphaBitmap(Width(), Height());
        Cache->Capture();
    }
    const TScopeExit ReleaseCache([Cache] {
        if (Cache != nullptr) {
            Cache->Release();
        }
    });
    TCanvas& C = Cache != nullptr ? *Cache->Canvas() : Real;
    if (Cache != nullptr) {
        C.Brush()->SetColor(Real.Brush()->Color());
        C.FillRect(R);
    }
    // A button reaching out of its cell is clipped to it; the clip is put back on every path.
    TSavedClipKx Saved;
    const bool Clip =
        R.Left < CellRect.Left || R.Top < CellRect.Top || R.Right > CellRect.Right || R.Bottom > CellRect.Bottom;
    if (Clip) {
        SaveAndIntersectClip(C, CellRect, Saved);
    }
    const TScopeExit RestoreSavedClip([&] {
        if (Clip) {
            RestoreClip(C, Saved);
        }
    });
    PaintButtonControl(C, R, clNone, ButtonDrawStyle(Button->Style()), Down, Flat(), false, Enabled, cbUnchecked, true);
    if (Cache != nullptr) {
        TRect B = R;
        B.Left = std::max({B.Left, CellRect.Left, 0});
        B.Top = std::max({B.Top, CellRect.Top, 0});
        B.Right = std::min(B.Right, CellRect.Right);
        B.Bottom = std::min(B.Bottom, CellRect.Bottom);
        if (!B.IsEmpty()) {
            TBlendFunction Blend;
            Blend.SourceConstantAlpha = static_cast<Byte>(InCellButtonAlpha(Transparency));
            AlphaBlend(Real.Handle(), B.Left, B.Top, B.Width(), B.Height(), C.Handle(), B.Left, B.Top, B.Width(),
                       B.Height(), Blend);
        }
    }
}

// ---- one data cell

void TCustomDBAxisGridKx::DefaultDrawDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                              const TRect& AreaRect, TAxisColCellParamsKx& Params) {
    TCanvas& C = *Canvas();
    bool Is3D = IsCell3DFramed(Cell.X, Cell.Y, 0);
    if (Params.BlankCell && !Is3D) {
        Is3D = Fixed3D();
    }
    const int DataOffset = 2;
    TRect R = AreaRect;
    if (Is3D) {
        Params.XFrameOffs = DataOffset - 1;
        if (Flat() && !Params.DrawCellByThemes) {
            R.Left += 1;
            R.Top += 1;
        } else {
            R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
        }
    } else {
        Params.XFrameOffs = DataOffset;
    }
    Params.YFrameOffs = std::min(Params.XFrameOffs, 2);
    if (Flat() && Params.YFrameOffs > 0) {
        --Params.YFrameOffs;
    }
    Params.The3DRect = Is3D;
    ResolveDataCellHighlight(Cell, AreaCell, Params, C.Font());
    C.Brush()->SetColor(Params.Background);
    FillDataCellBackground(R, Params);
    if (!Params.BlankCell && DefaultDrawing() && !R.IsEmpty()) {
        if (TInCellPlaceBoxKx* Box = PlaceBoxAtCell(Cell.X, Cell.Y)) {
            for (int I = 0; I < Box->ChildCount(); ++I) {
                TInCellPlaceBoxKx* Child = Box->GetChildItem(I);
                if (Child->Control() == nullptr) {
                    PaintCellData(Cell, AreaCell, Bar, AreaRect, Params, Child->CtrlClientRect());
                } else {
                    PaintInCellButtonChild(Cell, Child, AreaRect);
                }
            }
        }
    }
    if (Params.BlankCell) {
        FillHighlightedCell(R, Params.Highlight, Is3D, Params);
    }
    if (Is3D && !Params.DrawCellByThemes) {
        PaintFixedCellEdges(C, AreaRect, false, true, !(Flat() && IsStyleServicesEnabled()), Flat());
    }
}

void TCustomDBAxisGridKx::PaintCellData(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                        const TRect& AreaRect, TAxisColCellParamsKx& Params, const TRect& ClientRect) {
    TRect R = ClientRect;
    R.Left += AreaRect.Left;
    R.Right += AreaRect.Left;
    R.Top += AreaRect.Top;
    R.Bottom += AreaRect.Top;
    if (R.IsEmpty() || Bar == nullptr) {
        return;
    }
    TCanvas& C = *Canvas();
    if (Params.Highlight && UseThemedSelectionForState(AreaCell.X, AreaCell.Y, Params.State)) {
        if (!Params.IsCellFilled) {
            C.FillRect(R);
        }
        PaintCellSelection(Cell.X, Cell.Y, Params.State, R);
        Params.CellBackgroundDrawnByThemed = true;
    }
    switch (Bar->GetBarType()) {
    case ctCheckboxes: {
        if (!Params.IsCellFilled) {
            C.FillRect(R);
        }
        const TRect Box = AlignCheckBoxRect(R, 2, 1);
        PaintCheckBox(C.Handle(), Box, static_cast<TCheckBoxState>(Params.CheckboxState), true, Flat(), false, false);
        break;
    }
    case ctKeyImageList:
        if (!Params.IsCellFilled) {
            C.FillRect(R);
        }
        break;
    case ctGraphicData:
        PaintGraphicCell(C, Bar, R, !Params.IsCellFilled, 1.0);
        break;
    default: {
        const bool Wrap = Bar->WordWrap();
        WriteTextInRect(C, R, !Params.IsCellFilled, Params.XFrameOffs, Params.YFrameOffs, Params.Text, Params.Alignment,
                        Bar->Layout(), Wrap, Bar->EndEllipsis(), 0, 0, false, !Wrap);
        break;
    }
    }
}

} // namespace kx
