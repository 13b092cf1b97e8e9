// DBGridKxFilterItems.cpp: the filter drop-down row objects.
#include "dbgrid/DBGridKxFilterItems.h"

namespace kx {

void TPopupListboxItemKxSort::Create(TSortMarkerKx State) {
    TDBGridFilterPopupListboxItemKx::Create();
    FSortState = State;
}

void TPopupListboxItemKxSpec::Create(TPopupListboxItemKxSpecType Type) {
    TDBGridFilterPopupListboxItemKx::Create();
    FType = Type;
}

} // namespace kx
