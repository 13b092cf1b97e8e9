// DBGridKxCenter.cpp: the data grids' default-behaviour object: the grids it tells of changes, the
// dispatch of each decision to its event or its default, and the defaults themselves.
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DbUtilsKx.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace kx {

const TClassRef& TDBGridKxCenter::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxCenter>(u"TDBGridKxCenter", &TPersistent::StaticClass());
    return Ref;
}

void TDBGridKxCenter::AddChangeNotification(TCustomDBGridKx* Grid) {
    if (Grid != nullptr && !GridInChangeNotification(Grid)) {
        FGrids.push_back(Grid);
    }
}

void TDBGridKxCenter::RemoveChangeNotification(TCustomDBGridKx* Grid) {
    FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TDBGridKxCenter::GridInChangeNotification(const TCustomDBGridKx* Grid) const {
    return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

void TDBGridKxCenter::ApplyFilter(TCustomDBGridKx* Grid) {
    if (OnApplyFilter) {
        OnApplyFilter(Grid);
        return;
    }
    DefaultApplyFilter(Grid);
}

void TDBGridKxCenter::ApplySorting(TCustomDBGridKx* Grid) {
    if (OnApplySorting) {
        OnApplySorting(Grid);
        return;
    }
    DefaultApplySorting(Grid);
}

TSortOrderKx TDBGridKxCenter::GetSortOrderForSortMarker(TCustomDBGridKx*, TColumnKx*, TSortMarkerKx SortMarker) {
    switch (SortMarker) {
    case smDownKx:
        return soDescKx;
    case smUpKx:
        return soAscKx;
    case smNoneKx:
        break;
    }
    throw Exception(u"SortOrder for SortMarker None is not defined.");
}

TSTFilterDefaultOperatorKx TDBGridKxCenter::GetSTFilterDefaultOperator(TCustomDBGridKx*, TColumnKx* Column,
                                                                       const TSTFilterExpressionKx& Expression) {
    // A lookup column filters on its keys, which only equality can match.
    if (Column != nullptr && Column->LookupParams() != nullptr && Column->LookupParams()->LookupActive()) {
        return fdoEqual;
    }
    switch (Expression.ExpressionType) {
    case botNumber:
        return FSTFilterDefaultNumberOperator;
    case botDateTime:
        return FSTFilterDefaultDateTimeOperator;
    case botBoolean:
        return FSTFilterDefaultBooleanOperator;
    case botNon:
    case botString:
        break;
    }
    return FSTFilterDefaultStringOperator;
}

} // namespace kx
