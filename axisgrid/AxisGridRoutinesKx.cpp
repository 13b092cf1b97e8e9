#include "axisgrid/AxisGridRoutinesKx.h"

#include "gridbase/CustomGridKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"

#include <cmath>

namespace kx {

namespace {

Byte BlendChannel(int A, int B, bool Intensify) {
    double C = A + (B - A) * 0.5;
    double D = C + (225 - C) * 0.6;
    if (Intensify) {
        D = D - (122 - D) * 0.25;
    }
    double R = std::nearbyint(D); // the default rounding mode rounds half to even
    return static_cast<Byte>(R < 0 ? 0 : (R > 255 ? 255 : R));
}

bool InIntegerRange(double Value) {
    return Value >= -2147483648.0 && Value <= 2147483647.0;
}

} // namespace

TColor BlendHighlightColor(TColor Color1, TColor Color2, bool Intensify) {
    TColorRef A = ColorToRGB(Color1);
    TColorRef B = ColorToRGB(Color2);
    return static_cast<TColor>(RGB(BlendChannel(GetRValue(A), GetRValue(B), Intensify),
                                   BlendChannel(GetGValue(A), GetGValue(B), Intensify),
                                   BlendChannel(GetBValue(A), GetBValue(B), Intensify)));
}

void SaveFontData(const TFont& Font, TFontDataKx& Data) {
    Data.Height = Font.Height();
    Data.Pitch = Font.Pitch();
    Data.Style = Font.Style();
    Data.Charset = Font.Charset();
    Data.Name = Font.Name();
    Data.Color = Font.Color();
}

void RestoreFontData(const TFontDataKx& Data, TFont& Font) {
    if (Font.Height() != Data.Height) {
        Font.SetHeight(Data.Height);
    }
    if (Font.Pitch() != Data.Pitch) {
        Font.SetPitch(Data.Pitch);
    }
    if (!(Font.Style() == Data.Style)) {
        Font.SetStyle(Data.Style);
    }
    if (Font.Charset() != Data.Charset) {
        Font.SetCharset(Data.Charset);
    }
    if (Font.Name() != Data.Name) {
        Font.SetName(Data.Name);
    }
    if (Font.Color() != Data.Color) {
        Font.SetColor(Data.Color);
    }
}

int FieldAsIntegerDef(const TField* Field, int Default) {
    if (Field == nullptr) {
        return Default;
    }
    switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        return Field->AsInteger();
    case ftLargeint: {
        Int64 V = Field->AsLargeInt();
        return V >= -2147483648LL && V <= 2147483647LL ? static_cast<int>(V) : Default;
    }
    case ftFloat:
    case ftSingle:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        // A Null value has no integer view; it answers the default like a Null BCD value.
        if (Field->IsNull() || !InIntegerRange(Field->AsFloat())) {
            return Default;
        }
        return Field->AsInteger();
    default:
        return Default;
    }
}

TRect MakeRectFromBounds(int Left, int Top, int Right, int Bottom) {
    return TRect{Left, Top, Right, Bottom};
}

void RaiseGridOperationError(const String& Msg) {
    throw EInvalidGridOperationKx(Msg);
}

void RemovePendingMessage(HWND Wnd, UINT Msg) {
    TMsg Taken;
    if (PeekMessage(Taken, Wnd, Msg, Msg, PM_REMOVE) && Taken.Message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(Taken.WParam));
    }
}

bool IsFieldReadOnlyForEdit(const TField* Field) {
    if (Field->ReadOnly()) {
        return true;
    }
    if (Field->FieldKind() != fkLookup || Field->KeyFields().empty()) {
        return false;
    }
    if (Field->DataSet() == nullptr) {
        return true;
    }
    std::vector<TField*> Keys;
    Field->DataSet()->GetFieldList(Keys, Field->KeyFields());
    for (TField* Key : Keys) {
        if (!Key->ReadOnly()) {
            return false;
        }
    }
    return true;
}

bool FontsEqualButColor(const TFont& A, const TFont& B) {
    return A.Height() == B.Height() && A.Pitch() == B.Pitch() && A.Style() == B.Style() && A.Charset() == B.Charset() &&
           SameText(A.Name(), B.Name()) && A.Orientation() == B.Orientation();
}

void AssignGraphicToField(TField* Field, TGraphic* Graphic) {
    auto* Blob = dynamic_cast<TBlobField*>(Field);
    if (Blob == nullptr || Graphic == nullptr) {
        return;
    }
    TMemoryStream Stream;
    Graphic->SaveToStream(Stream);
    Stream.Seek(0, soBeginning);
    Blob->LoadFromStream(Stream);
}

} // namespace kx
