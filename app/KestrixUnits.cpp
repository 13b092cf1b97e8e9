// KestrixUnits.cpp: the unit order. Each step's done function runs only when its init finished,
// so a start-up that stops half-way undoes exactly what it did.
#include "app/KestrixUnits.h"

#include "app/uOptions.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/PropFilerKx.h"
#include "dataprovider/PxDataProvider.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
#include "editors/CalendarDrawStyleKx.h"
#include "editors/DBCtrlsKx.h"
#include "editors/DropDownFormKx.h"
#include "editors/MemoEditFormsKx.h"
#include "editors/PictureEditFormsKx.h"
#include "editors/PopupDateTimePickerKx.h"
#include "editors/RichEditFormsKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/LibManagerKx.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "gridservices/DBGridKxExportXML.h"
#include "gridservices/DBGridKxFilterDropDown.h"
#include "gridservices/DBGridKxFindDlg.h"
#include "gridservices/DBGridKxNavigator.h"
#include "gridservices/SearchPanelControlKx.h"
#include "gridservices/XlsxFormatKx.h"
#include "imaging/PxAni.h"
#include "imaging/PxGIF.h"
#include "imaging/PxUtils.h"
#include "platform/sys/CharTable.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <vector>

namespace kx {
namespace {

struct TUnit {
    void (*Init)();
    void (*Done)();
};

void NoDone() {}

// In link order: the platform, the support probes (among the early units), the grid foundation,
// the table engine (no unit of its own needs starting yet), the drop-down form base and the memo
// editor window (their form classes registered), the data-aware editors, the axis grid (its
// shared default object and drag cursors), the grid data services, the data grid's utilities (the
// filter language's messages), the data grid (its shared style, sort-marker font, shortcuts and
// cell parameters), the grid services (the zip-file provider class and the built-in number
// formats), the picture formats' utilities (drag cursor slots; shut-down frees the signature
// list), the animated-cursor and GIF pictures, the data-provider framework (the last component
// unit), then the settings stores, which come after every component unit and before the main
// window's.
const TUnit Units[] = {
    {InitPlatform, DonePlatform},
    {InitCharTableUnit, DoneCharTableUnit},
    {InitDynVarsKxUnit, NoDone},
    {InitToolCtrlsKxUnit, DoneToolCtrlsKxUnit},
    {InitGridsKxUnit, DoneGridsKxUnit},
    {InitDropDownFormKxUnit, DoneDropDownFormKxUnit},
    {InitMemoEditFormsKxUnit, DoneMemoEditFormsKxUnit},
    {InitRichEditFormsKxUnit, DoneRichEditFormsKxUnit},
    {InitPictureEditFormsKxUnit, DonePictureEditFormsKxUnit},
    {InitDBCtrlsKxUnit, NoDone},
    {InitCalendarDrawStyleKxUnit, DoneCalendarDrawStyleKxUnit},
    {InitPopupDateTimePickerKxUnit, DonePopupDateTimePickerKxUnit},
    {InitDBAxisGridUnitKx, DoneDBAxisGridUnitKx},
    {InitPropFilerKxUnit, DonePropFilerKxUnit},
    {InitDbUtilsKxUnit, DoneDbUtilsKxUnit},
    {InitDBGridsKxUnit, DoneDBGridsKxUnit},
    {InitDBGridKxExportXMLUnit, DoneDBGridKxExportXMLUnit},
    {InitDBGridKxClipboardActionsUnit, DoneDBGridKxClipboardActionsUnit}, // the grids' clipboard formats and hooks
    {InitDBGridKxFindDlgUnit, DoneDBGridKxFindDlgUnit},                   // the grids' find dialog
    {InitDBGridKxFilterFormsUnit, DoneDBGridKxFilterFormsUnit},
    {InitSearchPanelsKxUnit, DoneSearchPanelsKxUnit},
    {InitDBGridKxNavigatorUnit, DoneDBGridKxNavigatorUnit},
    {InitXlsxFormatUnit, DoneXlsxFormatUnit},
    {InitPxUtilsUnit, DonePxUtilsUnit},
    {InitPxAniUnit, DonePxAniUnit},
    {InitPxGIFUnit, DonePxGIFUnit},
    {InitPxDataProviderUnit, DonePxDataProviderUnit},
    {InitOptionsUnit, DoneOptionsUnit},
};

std::vector<const TUnit*>& StartedUnits() {
    static std::vector<const TUnit*> Started;
    return Started;
}

} // namespace

void InitKestrixUnits() {
    if (!StartedUnits().empty()) {
        return;
    }
    try {
        for (const TUnit& Unit : Units) {
            Unit.Init();
            StartedUnits().push_back(&Unit);
        }
    } catch (...) {
        DoneKestrixUnits();
        throw;
    }
}

void DoneKestrixUnits() {
    std::vector<const TUnit*>& Started = StartedUnits();
    while (!Started.empty()) {
        const TUnit* Unit = Started.back();
        Started.pop_back();
        Unit->Done();
    }
}

} // namespace kx
