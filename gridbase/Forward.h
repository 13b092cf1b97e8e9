// Forward.h: forward declarations of the grid and control foundation's classes and interfaces,
// for headers that only need a pointer or a reference.
#pragma once

namespace kx {

// Compatibility layer and value routines.
class TMemoryStreamKx;
class TCustomControlKx;

// Order-by list.
class TOrderByItemKx;
class TOrderByList;

// Interfaces declared with the foundation.
class IMemTableKx;
class IMTEventReceiverKx;
class IMemTableDataFieldValueListKx;
class IDropDownFormKx;
class IDynParamsInteractableKx;
class IEditButtonsOwnerKx;
class IComboEditKx;
class IPopupDateTimePickerKx;

// Node tree, parameter bag, bookmark and distinct-value lists.
class TBaseTreeNodeKx;
class TTreeListKx;
class TCustomDynVarsKx;
class TDynVarsKx;
class TDynVarKx;
class TBMListKx;
class TDatasetFieldValueListKx;

// Drop-down forms and edit buttons.
class TDropDownFormCallParamsKx;
class TDropDownFormSysParams;
class TEditControlDropDownFormSysParams;
class TEditButtonKx;
class TEditButtonsKx;
class TEditButtonControlKx;

// Grid base.
class TCustomGridKx;
class TGridAxisDataKx;
class IGridAxisOwnerKx;
class TInplaceEdit;
class TCustomListboxKx;
class TPopupListboxKx;

// Grid tool windows.
class TControlScrollBarKx;
class TGridScrollBarPanelControlKx;
class TSizeGripPanelKx;
class TGridDragWinKx;
class TGridDragBoxKx;
class TGridMoveLineKx;

// Special row, size grip, MRU list, pop-up menus and the process-wide options.
class TSpecRowKx;
class TSizeGripKx;
class TMRUListKx;
class TMenuItemKx;
class TPopupMenuKx;
class TPopupListKx;
class TKxLibManager;
class TWorkingTimeCalendarKx;

} // namespace kx
