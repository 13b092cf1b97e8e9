// The dataset-features registry and the pop-up data grid factory (declared in AxisGridTypesKx.h).
// Both are process-wide and filled by the later libraries' start-up; the registry does not own
// the objects it holds.
#include "axisgrid/AxisGridTypesKx.h"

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

TPopupDataGridFactoryKx& PopupFactory() {
    static TPopupDataGridFactoryKx Factory;
    return Factory;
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

void SetPopupDataGridFactoryKx(TPopupDataGridFactoryKx Factory) {
    PopupFactory() = std::move(Factory);
}

const TPopupDataGridFactoryKx& PopupDataGridFactoryKx() {
    return PopupFactory();
}

} // namespace kx
