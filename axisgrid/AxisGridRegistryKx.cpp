// The pop-up data grid factory (declared in AxisGridTypesKx.h): process-wide, installed by the
// later libraries' start-up.
#include "axisgrid/AxisGridTypesKx.h"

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
