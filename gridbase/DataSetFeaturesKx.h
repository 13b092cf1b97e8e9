// DataSetFeaturesKx.h: the process-wide dataset-features registry. What a grid or an edit box does
// with a dataset (its text wildcard, the distinct values of a field, the in-memory table's stored
// field for a platform field) can depend on the dataset's class; an application registers one
// TDataSetFeaturesKx per class and every caller asks FindDataSetFeatures, taking its generic path
// when nothing is registered. Nothing in the library registers one itself.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

class TClassRef;
class TDataSet;
class TField;
class TStrings;
class TMTDataStructKx;

class TDataSetFeaturesKx {
public:
    virtual ~TDataSetFeaturesKx() = default;
    // Builds the in-memory table's stored field for Field into DataStruct; false leaves it to the
    // table's generic copy.
    virtual bool CreateStoredFieldFor(TMTDataStructKx* DataStruct, TField* Field) { return false; }
    // The wildcard matching any run of characters in a text filter of such datasets.
    virtual String GetLikeWildcardForSeveralCharacters() const { return u"*"; }
    // Fills Items with the distinct values of Field (its dataset is active).
    virtual void FillFieldUniqueValues(TField* Field, TStrings* Items) {}
};

// The registry does not own the object; one object per class, a later registration replaces it.
void RegisterDataSetFeatures(const TClassRef& DataSetClass, TDataSetFeaturesKx* Features);
void UnregisterDataSetFeatures(const TClassRef& DataSetClass);
// The object registered for the nearest ancestor class of the dataset's class (or the class
// itself), or nullptr; nullptr for no dataset.
TDataSetFeaturesKx* FindDataSetFeatures(const TDataSet* DataSet);

} // namespace kx
