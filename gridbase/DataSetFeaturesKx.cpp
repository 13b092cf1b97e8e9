#include "gridbase/DataSetFeaturesKx.h"

#include "platform/db/DataSet.h"

#include <vector>

namespace kx {

namespace {

struct TFeaturesEntry {
    const TClassRef* Class;
    IDataSetFeaturesKx* Features;
};

std::vector<TFeaturesEntry>& FeaturesRegistry() {
    static std::vector<TFeaturesEntry> Entries;
    return Entries;
}

} // namespace

void RegisterDataSetFeaturesKx(const TClassRef& DataSetClass, IDataSetFeaturesKx* Features) {
    UnregisterDataSetFeaturesKx(DataSetClass);
    FeaturesRegistry().push_back(TFeaturesEntry{&DataSetClass, Features});
}

void UnregisterDataSetFeaturesKx(const TClassRef& DataSetClass) {
    auto& Entries = FeaturesRegistry();
    std::erase_if(Entries, [&](const TFeaturesEntry& E) { return E.Class == &DataSetClass; });
}

IDataSetFeaturesKx* FindDataSetFeaturesKx(const TDataSet* DataSet) {
    if (DataSet == nullptr) {
        return nullptr;
    }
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
