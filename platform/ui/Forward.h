// Forward.h: forward declarations of the platform's window and control layer, for headers that
// only need a pointer or a reference.
#pragma once

namespace kx {

struct TMessage;
class TUiBackend;
class TCustomStyleServices;

class TBasicAction;
class TCustomAction;
class TAction;
class TActionLink;
class TEditAction;
class TEditCopy;
class TEditCut;
class TEditPaste;
class TEditSelectAll;
class TEditDelete;

class TControl;
class TWinControl;
class TCustomControl;
class TGraphicControl;

class TCustomForm;
class TForm;
class TDataModule;
class THintWindow;
class TApplication;
class TScreen;

class TMenu;
class TMenuItem;
class TPopupMenu;

class TClipboard;
class TTimer;
class TOpenDialog;

class TEditCore;
class TCustomEdit;
class TEdit;
class TCustomMemo;
class TMemo;
class TButtonControl;
class TButton;
class TCustomCheckBox;
class TCheckBox;
class TRadioButton;
class TGroupBox;
class TCustomLabel;
class TLabel;
class TScrollBar;
class TSpeedButton;
class TBitBtn;
class TCustomPanel;
class TPanel;
class TBevel;
class TShape;
class TImage;
class TSplitter;
class TPageControl;
class TTabSheet;
class TButtonGroup;

class TDBEdit;
class TDBMemo;
class TDBCheckBox;

} // namespace kx
