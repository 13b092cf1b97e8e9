// AxisGridTypesKx.h: the enumerations and small records the axis grid, its bars and its data link
// share, and the seam through which later libraries reach into this one: the pop-up data grid
// factory (TPopupDataGridFactoryKx), which the grid add-ons install; a bar asks it for its
// DataList grid. Without a factory a bar has no DataList. (The dataset-features registry a bar's
// MRU list asks is gridbase/DataSetFeaturesKx.h.)
#pragma once

#include "gridbase/DataSetFeaturesKx.h"
#include "gridbase/GridTypesKx.h"
#include "platform/classes/Object.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Set.h"

#include <functional>

namespace kx {

class TDataSet;
class TField;
class TStrings;
class TCustomDBAxisGridKx;

// The tallest a row may be in pixels, line included, and the most lines it may take: what the
// drawing layer can paint. A stored form is outside input, so larger heights and line counts are
// taken as this; heights summed from lines and pixels are worked out in 64 bits first.
constexpr int GridMaxRowExtent = 32767;

inline int ClampRowExtent(long long Value) {
    return Value < 0 ? 0 : Value > GridMaxRowExtent ? GridMaxRowExtent : static_cast<int>(Value);
}

enum class TDBGridKxAllowedOperation : Byte { alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx };
using enum TDBGridKxAllowedOperation;
using TDBGridKxAllowedOperations = TSet<TDBGridKxAllowedOperation, 8>;

// The clipboard actions a grid performs on its selection.
enum class TGridEditActionKx : Byte { geaCutKx, geaCopyKx, geaPasteKx, geaDeleteKx, geaSelectAllKx };
using enum TGridEditActionKx;
using TGridEditActionsKx = TSet<TGridEditActionKx, 8>;

// Which settings a bar holds itself; bit n is ordinal n (stored in 32 bits).
enum class TAxisBarKxValue : Byte {
    cvColor,
    cvWidth,
    cvFont,
    cvAlignment,
    cvReadOnly,
    cvTitleColor,
    cvTitleCaption,
    cvTitleAlignment,
    cvTitleFont,
    cvTitleButton,
    cvTitleEndEllipsis,
    cvTitleToolTips,
    cvTitleOrientation,
    cvImeMode,
    cvImeName,
    cvWordWrap,
    cvLookupDisplayFields,
    cvCheckboxes,
    cvAlwaysShowEditButton,
    cvEndEllipsis,
    cvAutoDropDown,
    cvDblClickNextVal,
    cvToolTips,
    cvDropDownSizing,
    cvDropDownShowTitles,
    cvLayout,
    cvHighlightRequired,
    cvBiDiMode,
    cvTextEditing
};
using enum TAxisBarKxValue;
using TAxisBarKxValues = TSet<TAxisBarKxValue, 32>;

enum class TAxisBarKxType : Byte {
    ctCommon,
    ctPickList,
    ctLookupField,
    ctKeyPickList,
    ctKeyImageList,
    ctCheckboxes,
    ctGraphicData,
    ctDataList
};
using enum TAxisBarKxType;

enum class TDBGridBarsState : Byte { csDefault, csCustomized };
using enum TDBGridBarsState;

enum class TCellButtonStyleKx : Byte {
    cbsAuto,
    cbsEllipsis,
    cbsNone,
    cbsDropDown,
    cbsUpDown,
    cbsAltUpDown,
    cbsAltDropDown
};
using enum TCellButtonStyleKx;

enum class TGridCellFillStyleKx : Byte { cfstDefaultKx, cfstThemedKx, cfstSolidKx, cfstGradientKx };
using enum TGridCellFillStyleKx;

// How a title shows its sort marker; smstDefaultKx takes the grids' process-wide choice.
enum class TSortMarkerStyleKx : Byte {
    smstDefaultKx,
    smstClassicKx,
    smst3DFrameKx,
    smstFrameKx,
    smstSolidKx,
    smstThemeDefinedKx
};
using enum TSortMarkerStyleKx;

// ---- pop-up data grid options (the drop-down box keeps them in its pop-up grid)
// What the operator may do in a drop-down list grid and which lines it draws.
enum class TDBLookupGridKxOption : Byte {
    dlgColumnResizeKx,
    dlgColLinesKx,
    dlgRowLinesKx,
    dlgAutoSortMarkingKx,
    dlgMultiSortMarkingKx
};
using enum TDBLookupGridKxOption;
using TDBLookupGridKxOptions = TSet<TDBLookupGridKxOption, 8>;

// The pop-up data grid's events a column's drop-down box offers, of the data grid's event types
// (the same declarations as the data grid's).
class TColumnKx;
using TGetCellKxParamsEvent =
    TEvent<void(TObject* Sender, TColumnKx* Column, TFont* AFont, TColor& Background, TGridDrawState State)>;
using TTitleKxClickEvent = TEvent<void(TObject* Sender, int ACol, TColumnKx* Column)>;
using TDrawColumnKxCellEvent =
    TEvent<void(TObject* Sender, const TRect& Rect, int DataCol, TColumnKx* Column, TGridDrawState State)>;
using TCheckTitleKxBtnEvent = TEvent<void(TObject* Sender, int ACol, TColumnKx* Column, bool& Enabled)>;
struct TPopupDataListEventsKx {
    TCheckTitleKxBtnEvent* CheckButton = nullptr;
    TDrawColumnKxCellEvent* DrawColumnCell = nullptr;
    TGetCellKxParamsEvent* GetCellParams = nullptr;
    TNotifyEvent* SortMarkingChanged = nullptr;
    TTitleKxClickEvent* TitleBtnClick = nullptr;
};

// The input-method settings of the original platform; nothing here switches input methods, the
// values are only kept and streamed.
enum class TImeMode : Byte { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata };
using enum TImeMode;
using TImeName = String;

// A font's attributes, saved before measuring on a shared canvas and restored after.
struct TFontDataKx {
    int Height = 0;
    TFontPitch Pitch = fpDefault;
    TFontStyles Style;
    TFontCharset Charset = DEFAULT_CHARSET;
    String Name;
    TColor Color = clWindowText;
};

// How typed text filters a drop-down list's dataset.
enum TLSAutoFilterTypeKx { lsftBeginsWithKx, lsftContainsKx };

// Makes the pop-up data grid of a bar's drop-down list (no owner). nullptr: none installed.
using TPopupDataGridFactoryKx = std::function<TCustomDBAxisGridKx*()>;
void SetPopupDataGridFactoryKx(TPopupDataGridFactoryKx Factory);
const TPopupDataGridFactoryKx& PopupDataGridFactoryKx();

} // namespace kx
