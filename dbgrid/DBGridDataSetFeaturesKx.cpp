// The data grid's dataset-features operations (declared in DBGridDataSetFeaturesKx.h).
#include "dbgrid/DBGridDataSetFeaturesKx.h"

#include "dbgrid/DBGridKx.h"
#include "platform/db/DataSet.h"

namespace kx {

bool TDBGridDataSetFeaturesKx::LocateText(TCustomDBGridKx* Grid, const String& FieldName, const String& Text,
                                          TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction,
                                          TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx TreeFindRange,
                                          Cardinal TimeOut, const TCheckColumnValueAcceptEventKx& CheckValueEvent) {
    // Every argument, the time limit included, goes on unchanged, so an override that cannot
    // handle a request can call this method to get the ordinary search.
    return LocateTextInGrid(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                            CheckValueEvent);
}

TDBGridDataSetFeaturesKx* FindDBGridDataSetFeatures(const TCustomDBGridKx* Grid) {
    // The data source is dereferenced below and so must be tested here; a null dataset is passed
    // on to the lookup.
    if (Grid == nullptr || Grid->DataSource() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<TDBGridDataSetFeaturesKx*>(FindDataSetFeatures(Grid->DataSource()->DataSet()));
}

} // namespace kx
