// The pop-up data grid factory (declared in AxisGridTypesKx.h), process-wide and installed by the
// later libraries' start-up.
#include "axisgrid/AxisGridTypesKx.h"

#include "platform/db/DataSet.h"

#include <vector>

namespace kx {

namespace {

TPopupDataGridFactoryKx& PopupFactory() {
    static TPopupDataGridFactoryKx Factory;
    return Factory;
}

} // namespace

void SetPopupDataGridFactoryKx(TPopupDataGridFactoryKx Factory) {
    PopupFactory() = std::move(Factory);
}

const TPopupDataGridFactoryKx& PopupDataGridFactoryKx() {
    return PopupFactory();
}

} // namespace kx
