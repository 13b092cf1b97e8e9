// DBGridDataSetFeaturesKx.h: what a dataset-features object does for the data grid. The registry
// and the operations that lower libraries call (the table's stored fields, the LIKE wildcard, a
// field's distinct values) are the foundation's TDataSetFeaturesKx; the operations here take the
// grid and its columns, so they live in this library, in a subclass. The grid's center looks the
// dataset's object up with FindDataSetFeatures and uses these operations only when the object is
// of this class; a plain TDataSetFeaturesKx leaves the grid on its generic path.
// Nothing in the library registers one: an application registers an object of its own subclass
// for its dataset class (RegisterDataSetFeatures) and keeps it alive while registered.
#pragma once

#include "dbgrid/DbUtilsKx.h"
#include "gridbase/DataSetFeaturesKx.h"

namespace kx {

class TBMListKx;
class TStrings;

class TDBGridDataSetFeaturesKx : public TDataSetFeaturesKx {
public:
    // Moves the dataset to the next cell matching Text; the default is the generic grid walk.
    virtual bool LocateText(TCustomDBGridKx* Grid, const String& FieldName, const String& Text,
                            TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction,
                            TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx TreeFindRange, Cardinal TimeOut,
                            const TCheckColumnValueAcceptEventKx& CheckValueEvent);
    // Moves (or with CheckOnly only answers whether it could move) the listed records before
    // record ToRecNo at TreeLevel.
    virtual bool MoveDataRows(TCustomDBGridKx* Grid, TBMListKx* BookmarkList, int ToRecNo, int TreeLevel,
                              bool CheckOnly) {
        return false;
    }
    // Applies the grid's column filters to DataSet.
    virtual void ApplyFilter(TCustomDBGridKx* Grid, TDataSet* DataSet, bool DataSetActive) {}
    // An operation of the application's own on DataSet, reached through the center.
    virtual Variant DataSetOperation(TDataSet* DataSet, const Variant& A, const Variant& B, bool Flag) {
        return Variant(0);
    }
    // Applies the grid's sort markers to DataSet.
    virtual void ApplySorting(TCustomDBGridKx* Grid, TDataSet* DataSet, bool DataSetActive) {}
    // Opens a find dialog of the application's own for the grid, in place of the process-wide one.
    virtual void ShowFindDialog(TCustomDBGridKx* Grid, const String& Text, bool Modal) {}
    // Fills the value rows of Column's filter list.
    virtual void FillSTFilterListDataValues(TCustomDBGridKx* Grid, TColumnKx* Column, TStrings* Items) {}
};

// The features object of the grid's dataset when it is a TDBGridDataSetFeaturesKx; nullptr without
// a grid, a data source or a dataset.
TDBGridDataSetFeaturesKx* FindDBGridDataSetFeatures(const TCustomDBGridKx* Grid);

} // namespace kx
