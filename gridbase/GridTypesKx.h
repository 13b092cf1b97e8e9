// GridTypesKx.h: cell coordinates, ranges and draw states of every grid, and the enumerations the
// foundation shares with the editors, the axis grid and the data grid.
// Enumerations keep their documented order: several are streamed or indexed by ordinal
// (TAggrResultArr is indexed by TAggrFunctionKx, TSortOrderKx is 0 ascending and 1 descending).
// Headers that need only these types include this file and nothing heavier.
#pragma once

#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"

#include <array>

namespace kx {

class Variant;

// A cell: column X, row Y; -1 means none in either direction.
struct TGridCoord {
    int X = 0;
    int Y = 0;

    friend constexpr bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// A range of cells; unlike TRect, Right and Bottom are inside the range.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TGridCoord TopLeft() const { return {Left, Top}; }
    constexpr TGridCoord BottomRight() const { return {Right, Bottom}; }
    friend constexpr bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum class TGridDrawStateItem : Byte {
    gdSelected,
    gdFocused,
    gdCurrent,
    gdFixed,
    gdRowSelected,
    gdHotTrack,
    gdPressed
};
using enum TGridDrawStateItem;
using TGridDrawState = TSet<TGridDrawStateItem, 8>;

enum class TGridCellBorderTypeKx : Byte { cbtTopKx, cbtLeftKx, cbtBottomKx, cbtRightKx };
using enum TGridCellBorderTypeKx;
using TGridCellBorderSidesKx = TSet<TGridCellBorderTypeKx, 8>;

// Aggregates over a range of rows; the result array holds one Variant per function.
enum class TAggrFunctionKx : Byte { agfSumKx, agfCountKx, agfAvg, agfMin, agfMax };
using enum TAggrFunctionKx;
using TAggrFunctionsKx = TSet<TAggrFunctionKx, 8>;
constexpr int AggrFunctionCountKx = 5;
using TAggrResultArr = std::array<Variant, AggrFunctionCountKx>;

// The parts a date/time format shows and a picker edits.
enum class TCalendarDateTimeUnitKx : Byte {
    cdtuYearKx,
    cdtuMonthKx,
    cdtuDayKx,
    cdtuHourKx,
    cdtuMinuteKx,
    cdtuSecondKx,
    cdtuAmPmKx
};
using enum TCalendarDateTimeUnitKx;
using TCalendarDateTimeUnitsKx = TSet<TCalendarDateTimeUnitKx, 8>;

enum class THoursTimeFormatKx : Byte { htfAmPm12hKx, htf24hKx };
using enum THoursTimeFormatKx;
enum class TAmPmPosKx : Byte { appAmPmSuffixKx, appAmPmPrefixKx };
using enum TAmPmPosKx;

enum class TWeekDayKx : Byte {
    wwdMondayKx,
    wwdTuesdayKx,
    wwdWednesdayKx,
    wwdThursdayKx,
    wwdFridayKx,
    wwdSaturdayKx,
    wwdSundayKx
};
using enum TWeekDayKx;
using TWeekDaysKx = TSet<TWeekDayKx, 8>;

// Faces that the button painting routine draws.
enum class TDrawButtonControlStyleKx : Byte {
    bcsDropDownKx,
    bcsEllipsisKx,
    bcsUpDownKx,
    bcsCheckboxKx,
    bcsPlusKx,
    bcsMinusKx,
    bcsAltDropDownKx,
    bcsAltUpDownKx
};
using enum TDrawButtonControlStyleKx;

enum class TEditButtonStyleKx : Byte {
    ebsDropDownKx,
    ebsEllipsisKx,
    ebsGlyphKx,
    ebsUpDownKx,
    ebsPlusKx,
    ebsMinusKx,
    ebsAltDropDownKx,
    ebsAltUpDownKx
};
using enum TEditButtonStyleKx;

enum class TEditButtonStateKx : Byte { ebstNormalKx, ebstControlHotKx, ebstHotKx, ebstPressedKx, ebstDisabledKx };
using enum TEditButtonStateKx;

// When an edit button paints its background.
enum class TEditButtonDrawBackTimeKx : Byte { edbtAlwaysKx, edbtNeverKx, edbtWhenHotKx };
using enum TEditButtonDrawBackTimeKx;

// The original platform's alignment of a drop-down to its edit control; the platform layer here
// has no drop-down controls of its own, so the foundation declares it.
enum class TDropDownAlign : Byte { daLeft, daRight, daCenter };
using enum TDropDownAlign;

enum class TImagePlacementKx : Byte {
    ipTopLeftKx,
    ipTopCenterKx,
    ipTopRightKx,
    ipCenterLeftKx,
    ipCenterCenterKx,
    ipCenterRightKx,
    ipBottomLeftKx,
    ipBottomCenterKx,
    ipBottomRightKx,
    ipFillKx,
    ipReduceFitKx,
    ipFitKx,
    ipStretchKx,
    ipTileKx
};
using enum TImagePlacementKx;

enum class TSortOrderKx : Byte { soAscKx, soDescKx };
using enum TSortOrderKx;
enum class TSortMarkerKx : Byte { smNoneKx, smDownKx, smUpKx };
using enum TSortMarkerKx;
enum class TTextOrientationKx : Byte { tohHorizontal, tohVertical };
using enum TTextOrientationKx;

enum class TSizeGripChangePosition : Byte { sgcpToLeft, sgcpToRight, sgcpToTop, sgcpToBottom };
using enum TSizeGripChangePosition;
enum class TSizeGripPosition : Byte { sgpTopLeft, sgpTopRight, sgpBottomRight, sgpBottomLeft };
using enum TSizeGripPosition;
// The pop-up placement tells a pop-up the corner for its size grip: message WM_USER + 100 with a
// TSizeGripChangePosition in the low byte of WParam.
constexpr unsigned WM_SIZEGRIPCHANGEPOSITION_KX = 0x0400 + 100;

// Text location in grids. The misspelt ltoIgnoteCurrentPosKx and ltmFromBegingKx are the
// library's published names and stay as they are.
enum class TLocateTextOptionKx : Byte {
    ltoCaseInsensitiveKx,
    ltoAllFieldsKx,
    ltoMatchFormatKx,
    ltoIgnoteCurrentPosKx,
    ltoStopOnEscapeKx,
    ltoInsideSelectionKx,
    ltoRestartAfterLastHitKx,
    ltoWholeWordsKx,
    ltoStopKeyMessageKx
};
using enum TLocateTextOptionKx;
using TLocateTextOptionsKx = TSet<TLocateTextOptionKx, 16>;
enum class TLocateTextDirectionKx : Byte { ltdUpKx, ltdDownKx, ltdAllKx };
using enum TLocateTextDirectionKx;
enum class TLocateTextMatchingKx : Byte { ltmAnyPartKx, ltmWholeKx, ltmFromBegingKx };
using enum TLocateTextMatchingKx;
enum class TLocateTextTreeFindRangeKx : Byte {
    lttInAllNodesKx,
    lttInExpandedNodesKx,
    lttInCurrentLevelKx,
    lttInCurrentNodeKx
};
using enum TLocateTextTreeFindRangeKx;

} // namespace kx
