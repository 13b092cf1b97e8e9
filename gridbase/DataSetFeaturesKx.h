// DataSetFeaturesKx.h: the dataset-features registry: a data grid library registers one object
// per dataset class; the table engine, a bar's MRU list and the drop-down box ask it for what
// such datasets do their own way. With nothing registered every question answers "nothing".
// The registry does not own the objects it holds.
#pragma once

#include "platform/classes/Object.h"

namespace kx {

class TDataSet;
class TField;
class TMTDataFieldKx;
class TMTDataStructKx;
class TStrings;

class IDataSetFeaturesKx {
public:
    virtual ~IDataSetFeaturesKx() = default;
    // The wildcard matching any run of characters in a text filter of such datasets.
    virtual String MultiCharWildcard() const = 0;
    // Fills Items with the distinct values of Field.
    virtual void FillFieldUniqueValues(TField* Field, TStrings* Items) = 0;
    // The stored definition of Field made the dataset's own way; nullptr: the table engine's.
    virtual TMTDataFieldKx* CreateStoredFieldFor(TMTDataStructKx* DataStruct, TField* Field) { return nullptr; }
};

// Registration keeps the object alive until it is unregistered; one object per class.
void RegisterDataSetFeaturesKx(const TClassRef& DataSetClass, IDataSetFeaturesKx* Features);
void UnregisterDataSetFeaturesKx(const TClassRef& DataSetClass);
// The object registered for the nearest ancestor class of the dataset's class, or nullptr.
IDataSetFeaturesKx* FindDataSetFeaturesKx(const TDataSet* DataSet);

} // namespace kx
