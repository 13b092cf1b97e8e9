// Forward.h: forward declarations of the axis grid library's classes, for headers that only need
// a pointer or a reference.
#pragma once

namespace kx {

// Running totals over a dataset.
class TDBSum;
class TDBSumCollection;
class TSLBookmarkListKx;
class TDBSumListProducer;

// The axis grid, its data link, bars and the objects a bar owns.
class TCustomDBAxisGridKx;
class TAxisGridDataLinkKx;
class TAxisBarCaptionDefValuesKx;
class TAxisBarKx;
class TBaseColumnKx;
class TGridAxisBarsKx;
class TBaseColumnsKx;
class TAxisBarsKxList;
class TAxisBarTitleKx;
class TAxisBarEditButtonKx;
class TAxisBarVisibleEditButtonKx;
class TAxisBarMainEditButtonKx;
class TAxisBarEditButtonsKx;
class TCellButtonKx;
class TCellButtonsKx;
class TColumnDropDownBoxKx;
class TDBLookupDataKx;
class TAxisColCellParamsKx;
class TAxisBarDefValuesKx;
class TCustomColumnDefValuesKx;
class TControlBorderKx;
class TDBAxisGridLineParamsKx;
class TInCellPlaceBoxKx;
class TCellPlaceBoxVisibleListKx;
class TControlBorderKx;

// Row grouping: the model, its levels, the group tree and the group footers.
class IGridDataGroupsOwnerKx;
class TGridDataGroupsKx;
class TGridDataGroupLevelsKx;
class TGridDataGroupLevelKx;
class TGridDataGroupRowDefValuesKx;
class TGridGroupLinePenKx;
class TGridGroupDataTreeKx;
class TGroupDataTreeNodeKx;
class TGridDataGroupFootersKx;
class TGridDataGroupFooterKx;
class TGridDataGroupFooterColumnItemsKx;
class TGridDataGroupFooterColumnItemKx;
class TGridDataGroupFootersDefValuesKx;

// Property interceptors of stored objects.
class TStoragePropertyInterceptor;
class TFormStoragePropertyInterceptor;

} // namespace kx
