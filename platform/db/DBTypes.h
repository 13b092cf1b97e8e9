// DBTypes.h: the value types of the dataset framework: field types and kinds, dataset states,
// data events, bookmarks and record-buffer handles, and the option sets of locating, filtering,
// indexes and providers.
// Enumerations keep the platform's order, because callers test ranges of them (ftBlob..ftWideMemo)
// and stream them by ordinal.
#pragma once

#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"

#include <cstddef>

namespace kx {

enum class TFieldType : Byte {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};
using enum TFieldType;
using TFieldTypes = TSet<TFieldType>;

// Whether T lies in First..Last of the platform's order (both included).
constexpr bool FieldTypeIn(TFieldType T, TFieldType First, TFieldType Last) {
    return static_cast<int>(T) >= static_cast<int>(First) && static_cast<int>(T) <= static_cast<int>(Last);
}
// The blob types: ftBlob..ftTypedBinary, ftOraBlob, ftOraClob, ftWideMemo.
constexpr bool IsBlobFieldType(TFieldType T) {
    return FieldTypeIn(T, ftBlob, ftTypedBinary) || T == ftOraBlob || T == ftOraClob || T == ftWideMemo;
}

enum class TFieldKind : Byte { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
using enum TFieldKind;
using TFieldKinds = TSet<TFieldKind>;

enum class TDataSetState : Byte {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};
using enum TDataSetState;
using TDataSetStates = TSet<TDataSetState>;

// States in which a field may be written, and the editing states of a record.
inline const TDataSetStates dsWriteModes{dsEdit,   dsInsert,   dsSetKey,      dsCalcFields,
                                         dsFilter, dsNewValue, dsInternalCalc};
inline const TDataSetStates dsEditModes{dsEdit, dsInsert, dsSetKey};

enum class TDataEvent : Byte {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};
using enum TDataEvent;

enum class TUpdateStatus : Byte { usUnmodified, usModified, usInserted, usDeleted };
using enum TUpdateStatus;
using TUpdateStatusSet = TSet<TUpdateStatus>;

enum class TLocateOption : Byte { loCaseInsensitive, loPartialKey };
using enum TLocateOption;
using TLocateOptions = TSet<TLocateOption>;

enum class TFilterOption : Byte { foCaseInsensitive, foNoPartialCompare };
using enum TFilterOption;
using TFilterOptions = TSet<TFilterOption>;

enum class TBookmarkFlag : Byte { bfCurrent, bfBOF, bfEOF, bfInserted };
using enum TBookmarkFlag;

enum class TGetMode : Byte { gmCurrent, gmNext, gmPrior };
using enum TGetMode;

enum class TGetResult : Byte { grOK, grBOF, grEOF, grError };
using enum TGetResult;

enum class TResyncModeItem : Byte { rmExact, rmCenter };
using enum TResyncModeItem;
using TResyncMode = TSet<TResyncModeItem>;

enum class TBlobStreamMode : Byte { bmRead, bmWrite, bmReadWrite };
using enum TBlobStreamMode;

enum class TFieldAttribute : Byte { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
using enum TFieldAttribute;
using TFieldAttributes = TSet<TFieldAttribute>;

enum class TIndexOption : Byte { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
using enum TIndexOption;
using TIndexOptions = TSet<TIndexOption>;

enum class TProviderFlag : Byte { pfInUpdate, pfInWhere, pfInKey, pfHidden, pfRefreshOnInsert, pfRefreshOnUpdate };
using enum TProviderFlag;
using TProviderFlags = TSet<TProviderFlag>;

enum class TAutoRefreshFlag : Byte { arNone, arAutoInc, arDefault };
using enum TAutoRefreshFlag;

enum class TDataAction : Byte { daFail, daAbort, daRetry };
using enum TDataAction;

enum class TParamType : Byte { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
using enum TParamType;

// Text alignment of a field's display, in the platform's order.
enum class TAlignment : Byte { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

// A record buffer as the base knows it: an opaque handle that the descendant gives out
// (TakeRecordBuffer) and takes back (ReleaseRecordBuffer); 0 means none.
using TRecordBuffer = NativeInt;

// A bookmark: bytes the descendant fills with whatever identifies a record; empty means none.
using TBookmark = TBytes;

// A field's value read in place (TDataSet::PeekFieldData): its Variant type (varNull for none) and
// 8-byte payload as a Variant holds them, or where its text lies in the dataset's row. Texts stay
// valid only until the row changes.
struct TFieldDataPeek {
    Word VarType = 0;
    UInt64 Bits = 0;
    const AnsiChar* Ansi = nullptr; // varString
    const Char* Wide = nullptr;     // varUString and varOleStr
    std::size_t Length = 0;         // of the text, in code units
};

} // namespace kx
