// The dataset-features registry (declared in DataSetFeaturesKx.h).
#include "gridbase/DataSetFeaturesKx.h"

#include "platform/db/DataSet.h"

#include <vector>

namespace kx {

namespace {

// Keeps a process-wide list of class references paired with feature objects and finds the pair
// that fits a dataset. Classes are compared by the address of their reference, so a caller has to
// unregister with the same reference it registered.
struct TFeaturesEntry {
    const TClassRef* Class;
    TDataSetFeaturesKx* Features;
};

std::vector<TFeaturesEntry>& FeaturesRegistry() {
    static std::vector<TFeaturesEntry> Entries;
    return Entries;
}

} // namespace

void RegisterDataSetFeatures(const TClassRef& DataSetClass, TDataSetFeaturesKx* Features) {
    // Removing the old entry first keeps one entry per class; the lookup takes the first match and
    // would otherwise go on returning the replaced object.
    UnregisterDataSetFeatures(DataSetClass);
    FeaturesRegistry().push_back(TFeaturesEntry{&DataSetClass, Features});
}

void UnregisterDataSetFeatures(const TClassRef& DataSetClass) {
    std::erase_if(FeaturesRegistry(), [&](const TFeaturesEntry& E) { return E.Class == &DataSetClass; });
}

TDataSetFeaturesKx* FindDataSetFeatures(const TDataSet* DataSet) {
    if (DataSet == nullptr) {
        return nullptr;
    }
    // Walking up from the dataset's own class makes the nearest registered ancestor win.
    for (const TClassRef* Class = &DataSet->ClassType(); Class != nullptr; Class = Class->ClassParent()) {
        for (const TFeaturesEntry& E : FeaturesRegistry()) {
            if (E.Class == Class) {
                return E.Features;
            }
        }
    }
    return nullptr;
}

} // namespace kx
