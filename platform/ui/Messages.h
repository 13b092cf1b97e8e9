// Messages.h: the message model of the platform's window layer.
// Window handles, message records and the numbers of the messages, styles, hit-test codes, virtual
// keys and metrics that controls exchange. The numbering follows the classic desktop API because
// the system's own code stores message numbers in plain integers and offsets from WM_USER
// (WM_USER + 100 is 0x0464, WM_USER + 49 the caret-scroll message 0x0431); CM_* and CN_* live in
// their own block above 0xB000, so no system message collides with a control notification.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// A window handle is a never-reused serial number; 0 is "no window". A handle travels in WParam
// and LParam as it is, so it is an integer and not a pointer.
using HWND = NativeUInt;
using UINT = Cardinal;
using WPARAM = NativeUInt;
using LPARAM = NativeInt;
using LRESULT = NativeInt;
using HCURSOR = Integer; // a cursor is its screen cursor number (crDefault, crArrow...)
using HHOOK = NativeUInt;

// The record a window procedure receives; Result is what SendMessage returns.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // Starts at 0, so a handler that leaves it alone answers 0 to SendMessage.
    LRESULT Result = 0;

    // The four word readers return unsigned words. A WParam of 0x03000005 splits into 5 here and
    // 0x0300 in WParamHi, which is how a WM_COMMAND carries EN_CHANGE.
    Word WParamLo() const { return static_cast<Word>(WParam & 0xFFFF); }
    Word WParamHi() const { return static_cast<Word>((WParam >> 16) & 0xFFFF); }
    Word LParamLo() const { return static_cast<Word>(LParam & 0xFFFF); }
    // The cast to unsigned comes first so that a negative LParam shifts as a plain bit pattern. A
    // negative coordinate comes out as a large positive number (-1 reads as 65535); LParamX and
    // LParamY give it back with its sign.
    Word LParamHi() const { return static_cast<Word>((static_cast<NativeUInt>(LParam) >> 16) & 0xFFFF); }
};

// A queued message as PeekMessage returns it: Time is the platform tick count when it was posted,
// PtX/PtY the cursor's screen position then.
struct TMsg {
    // 0 here means that the message belongs to no window.
    HWND Hwnd = 0;
    UINT Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    Cardinal Time = 0;
    // The position is kept in full ints, so unlike a coordinate packed by MakeLParam it is not cut
    // to 16 bits.
    int PtX = 0;
    int PtY = 0;
};

// Packing of two 16-bit signed coordinates into an LParam, as the mouse messages carry them.
constexpr LPARAM MakeLParam(int Lo, int Hi) {
    // Each half is made unsigned and masked before joining, otherwise the sign bits of a negative
    // Lo would overwrite Hi: MakeLParam(-1, 5) is 0x0005FFFF. Just the range -32768..32767
    // survives the round trip; 40000 is read back by LParamX as -25536.
    return static_cast<LPARAM>((static_cast<Cardinal>(Lo) & 0xFFFF) | ((static_cast<Cardinal>(Hi) & 0xFFFF) << 16));
}
constexpr WPARAM MakeWParam(int Lo, int Hi) {
    // Going through Cardinal keeps sign bits out of the upper half of a wider WPARAM.
    // MakeWParam(5, EN_CHANGE) gives 0x03000005.
    return static_cast<WPARAM>(static_cast<Cardinal>(MakeLParam(Lo, Hi)));
}
constexpr int LParamX(LPARAM L) {
    // The cast to SmallInt restores the sign: 0xFFFF becomes -1, which a window to the left of the
    // primary screen or a captured mouse can produce.
    return static_cast<SmallInt>(L & 0xFFFF);
}
constexpr int LParamY(LPARAM L) {
    // Shifting a negative L may bring in copies of the sign bit; the mask removes them before
    // SmallInt reads the sign from bit 15 of the upper word.
    return static_cast<SmallInt>((L >> 16) & 0xFFFF);
}

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages lie 0x0160 below their client twins: WM_NCLBUTTONDOWN 0x00A1 +
// 0x0160 is WM_LBUTTONDOWN 0x0201. They fall outside WM_MOUSEFIRST..WM_MOUSELAST, so a filter on
// that range misses them.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_KEYFIRST = 0x0100;
// Same number as WM_KEYFIRST, the lower bound of the keyboard range, so the two names cannot both
// be case labels in one switch.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
// Upper bound of the keyboard range, not a message to handle. WM_IME_STARTCOMPOSITION at 0x010D
// lies beyond it and needs its own test.
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
// Button messages and the click notification a button sends its parent in WM_COMMAND.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
// A Word, to compare with WParamHi. As 0 is a real notification, a zero high word must not be
// taken for "no notification".
constexpr Word BN_CLICKED = 0;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
// A third state that is also nonzero, so "is it checked" must compare with BST_CHECKED; a plain
// truth test would count this one too.
constexpr WPARAM BST_INDETERMINATE = 2;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
// Equals the highest mouse message above. A mouse message with a larger number needs this bound
// raised, or range filters will pass it by.
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_THEMECHANGED = 0x031A;
// Numbers from here up to WM_APP belong to each window class, so the same number can mean
// different things to different controls. Send the WM_USER-based messages to a window of the class
// that defines them.
constexpr UINT WM_USER = 0x0400;
// An application message WM_APP + n stays clear of the control messages as long as n is below
// 0x3000, where CM_BASE begins.
constexpr UINT WM_APP = 0x8000;

// Edit-control messages (numbers as in the classic edit and rich-edit controls).
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SETRECTNP = 0x00B4;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
// Another name for EM_LIMITTEXT, so a handler needs one case for both and cannot list both in a
// switch.
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
// The moving end of the selection, where the caret shows (EM_GETSEL answers the ends in order).
constexpr UINT EM_GETCARETINDEX = 0x1512;
// EM_SETMARGINS flags (WParam); the margins travel in LParam's low (left) and high (right) words.
constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
// Has the bits of EC_LEFTMARGIN and EC_RIGHTMARGIN set as well, so compare WParam with this value
// before testing the single flags.
constexpr WPARAM EC_USEFONTINFO = 0xFFFF;
// Edit-control notifications, in the high word of WParam of the WM_COMMAND an edit sends its parent.
constexpr Word EN_SETFOCUS = 0x0100;
// These codes are meaningful just in the high word of a WM_COMMAND. Read as message numbers they
// would clash: EN_CHANGE equals WM_CUT and EN_UPDATE equals WM_USER.
constexpr Word EN_KILLFOCUS = 0x0200;
constexpr Word EN_CHANGE = 0x0300;
constexpr Word EN_UPDATE = 0x0400;
constexpr Word EN_MAXTEXT = 0x0501;
// The WM_USER offsets are decimal: WM_USER + 54 is 0x0436.
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;

// Control messages: notifications between a control, its parent and the application.
constexpr UINT CM_BASE = 0xB000;
// The offsets have gaps (22 is followed by 24, 36 by 39). Keep each number as it is when adding
// one, since code that stores plain integers would not follow a renumbering. The block must also
// stay below CN_BASE; its last entry, CM_BASE + 76, is 0xB04C.
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
// Not WM_MOUSELEAVE (0x02A3): this is 0xB014. Several CM_ names have a WM_ counterpart, such as
// CM_CANCELMODE and CM_ACTIVATE, and a handler for one does not receive the other.
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 39;
constexpr UINT CM_UIACTIVATE = CM_BASE + 40;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CM_ISSHORTCUT = CM_BASE + 69;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 74;
constexpr UINT CM_CANCELMODE = CM_BASE + 75;
constexpr UINT CM_STYLECHANGED = CM_BASE + 76;

// Control notifications: a parent reflects WM_COMMAND and friends to the child that sent them.
constexpr UINT CN_BASE = 0xBC00;
// Adding CN_BASE keeps the original number recoverable: WM_COMMAND 0x0111 becomes 0xBD11, and
// subtracting CN_BASE gives 0x0111 back. Messages below WM_USER end up below 0xC000; a larger one
// would leave the block.
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSKEYUP = CN_BASE + WM_SYSKEYUP;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;

// Window styles.
constexpr Cardinal WS_OVERLAPPED = 0x00000000;
// The top bit of the style word, which is why styles are held in an unsigned Cardinal.
constexpr Cardinal WS_POPUP = 0x80000000;
constexpr Cardinal WS_CHILD = 0x40000000;
constexpr Cardinal WS_MINIMIZE = 0x20000000;
constexpr Cardinal WS_VISIBLE = 0x10000000;
constexpr Cardinal WS_DISABLED = 0x08000000;
constexpr Cardinal WS_CLIPSIBLINGS = 0x04000000;
constexpr Cardinal WS_CLIPCHILDREN = 0x02000000;
constexpr Cardinal WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. A window with just a border gives a nonzero result
// for Style & WS_CAPTION, so test that the result equals WS_CAPTION.
constexpr Cardinal WS_CAPTION = 0x00C00000;
constexpr Cardinal WS_BORDER = 0x00800000;
constexpr Cardinal WS_DLGFRAME = 0x00400000;
constexpr Cardinal WS_VSCROLL = 0x00200000;
constexpr Cardinal WS_HSCROLL = 0x00100000;
constexpr Cardinal WS_SYSMENU = 0x00080000;
constexpr Cardinal WS_THICKFRAME = 0x00040000;
constexpr Cardinal WS_MINIMIZEBOX = 0x00020000;
constexpr Cardinal WS_MAXIMIZEBOX = 0x00010000;
// Shares its bit with WS_MAXIMIZEBOX. The classic reading depends on the window: a tab stop on a
// child control, a maximize box on a framed top-level window.
constexpr Cardinal WS_TABSTOP = 0x00010000;
// Comes to 0x00CF0000. WS_OVERLAPPED adds nothing, being 0, so it cannot be found with a bit test;
// a window is overlapped when neither WS_POPUP nor WS_CHILD is set.
constexpr Cardinal WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Extended styles are a separate word, reached through GWL_EXSTYLE. Their bits reuse those of the
// plain styles (WS_EX_LAYERED equals WS_SYSMENU), so the two sets must not be combined with OR.
constexpr Cardinal WS_EX_DLGMODALFRAME = 0x00000001;
constexpr Cardinal WS_EX_TOPMOST = 0x00000008;
constexpr Cardinal WS_EX_TRANSPARENT = 0x00000020;
constexpr Cardinal WS_EX_TOOLWINDOW = 0x00000080;
constexpr Cardinal WS_EX_WINDOWEDGE = 0x00000100;
constexpr Cardinal WS_EX_CLIENTEDGE = 0x00000200;
constexpr Cardinal WS_EX_RIGHT = 0x00001000;
constexpr Cardinal WS_EX_RTLREADING = 0x00002000;
constexpr Cardinal WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr Cardinal WS_EX_STATICEDGE = 0x00020000;
constexpr Cardinal WS_EX_APPWINDOW = 0x00040000;
constexpr Cardinal WS_EX_LAYERED = 0x00080000;
constexpr Cardinal WS_EX_NOACTIVATE = 0x08000000;

// Window class styles.
constexpr Cardinal CS_VREDRAW = 0x0001;
constexpr Cardinal CS_HREDRAW = 0x0002;
constexpr Cardinal CS_DBLCLKS = 0x0008;
constexpr Cardinal CS_SAVEBITS = 0x0800;
// Same value as WS_MINIMIZEBOX and WS_EX_STATICEDGE; class styles are a third word of their own.
constexpr Cardinal CS_DROPSHADOW = 0x00020000;

// Edit-control styles.
constexpr Cardinal ES_LEFT = 0x0000;
// Alignment is a value in the low two bits, with ES_LEFT as 0: mask with 3 and compare. The edit
// styles stay in the low 16 bits and the WS_ styles in the high 16, so both fit in one style word.
constexpr Cardinal ES_CENTER = 0x0001;
constexpr Cardinal ES_RIGHT = 0x0002;
constexpr Cardinal ES_MULTILINE = 0x0004;
constexpr Cardinal ES_UPPERCASE = 0x0008;
constexpr Cardinal ES_LOWERCASE = 0x0010;
constexpr Cardinal ES_PASSWORD = 0x0020;
constexpr Cardinal ES_AUTOVSCROLL = 0x0040;
constexpr Cardinal ES_AUTOHSCROLL = 0x0080;
constexpr Cardinal ES_NOHIDESEL = 0x0100;
constexpr Cardinal ES_OEMCONVERT = 0x0400;
constexpr Cardinal ES_READONLY = 0x0800;
constexpr Cardinal ES_WANTRETURN = 0x1000;

// GetWindowLong indexes.
constexpr int GWL_WNDPROC = -4;
// The indexes are negative because the classic call uses offsets from 0 upwards for a window's
// extra bytes.
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
// To walk the children of a window, start with GW_CHILD and repeat GW_HWNDNEXT until the handle is
// 0. The walk runs from the top of the z-order down.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
// These are values to compare, not flags to combine: SW_SHOWMAXIMIZED is 3, which is also
// SW_SHOWNORMAL | SW_SHOWMINIMIZED.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags and insert-after pseudo handles.
constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO... flags switch parts of the call off, so a Flags of 0 asks for move, size, z-order
// and activation at once. To refresh just the frame, combine the first three with SWP_NOACTIVATE
// and SWP_FRAMECHANGED: 0x0037.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
// The same 0 that elsewhere means "no window". As an insert-after value it asks for the top of the
// z-order; leaving the order alone takes SWP_NOZORDER.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
// The cast wraps -1 to the largest HWND value, at the far end from serial numbers that count up.
constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);

// The WM_WINDOWPOSCHANGED record; its address travels in LParam.
struct TWindowPos {
    HWND Hwnd = 0;
    // The default 0 reads as HWND_TOP, and counts just when Flags lacks SWP_NOZORDER.
    HWND HwndInsertAfter = 0;
    int X = 0;
    int Y = 0;
    // Cx and Cy are a width and a height, not the right and bottom edges.
    int Cx = 0;
    int Cy = 0;
    UINT Flags = 0;
};

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_ACTIVATE states and WM_MOUSEACTIVATE answers.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
// Activation by a click is a state of its own, so test for "not WA_INACTIVE" rather than for
// WA_ACTIVE. In the classic message the state is the low word of WParam; the high word tells
// whether the window is minimized.
constexpr WPARAM WA_CLICKACTIVE = 2;
// The answers start at 1, so an untouched Result of 0 is none of them.
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// Hit-test codes (WM_NCHITTEST answers, WM_SETCURSOR low word of LParam).
constexpr LRESULT HTERROR = -2;
// The negative codes need a signed read when they come back in WM_SETCURSOR: LParamLo turns
// HTTRANSPARENT into 65535, LParamX gives -1.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTSIZE = 4;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
// The eight sizing edges and corners run without a gap from HTLEFT (10) to HTBOTTOMRIGHT (17), so
// one range test covers them. HTBORDER (18), the edge of a window that cannot be sized, stays
// outside.
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;

// Key and button state flags in WParam of the mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
// These are bits, not key codes: MK_MBUTTON is 0x0010 while VK_MBUTTON is 0x04, the value of
// MK_SHIFT.
constexpr WPARAM MK_MBUTTON = 0x0010;
// One wheel notch. The distance is the high word of WParam and is signed: a notch towards the user
// arrives as 0xFF88, which WParamHi returns as 65416, so cast it to SmallInt to get -120.
constexpr int WHEEL_DELTA = 120;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Same bit as DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Scroll bars: which bar, request codes and the record of Get/SetScrollInfo.
constexpr int SB_HORZ = 0;
// The bar numbers and the request codes below share both prefix and values: SB_VERT and
// SB_LINEDOWN are both 1. Bar numbers are arguments of scroll calls; request codes arrive in
// WM_HSCROLL and WM_VSCROLL.
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
// The position sent along with a thumb request has 16 bits, so 70000 would arrive as 4464. For
// long ranges read TrackPos through the scroll info record.
constexpr WPARAM SB_THUMBTRACK = 5;
constexpr WPARAM SB_TOP = 6;
constexpr WPARAM SB_BOTTOM = 7;
constexpr WPARAM SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// Comes to 0x0017. SIF_DISABLENOSCROLL is left out because it is an option for setting, not a
// field of the record.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Mask selects which of the other fields take part in the call. It starts as SIF_ALL, so a caller
// who wants to set just Pos must narrow it to SIF_POS, or the zero defaults of the range and page
// go along.
struct TScrollInfo {
    UINT Mask = SIF_ALL;
    int Min = 0;
    int Max = 0;
    // The highest position a user can scroll to is Max - Page + 1: with 0..99 and a page of 10
    // that is 90. Page is unsigned, so convert it to int first; with Max 5 and Page 10 the plain
    // expression wraps to a huge number instead of -4.
    UINT Page = 0;
    int Pos = 0;
    int TrackPos = 0;
};

// RedrawWindow and ScrollWindowEx flags.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
// Flags for ScrollWindowEx, unrelated to the ShowWindow commands with the same prefix:
// SW_INVALIDATE and SW_SHOWMINIMIZED are both 2.
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

// PeekMessage options.
constexpr UINT PM_NOREMOVE = 0x0000;
// PM_NOREMOVE is 0, so peeking without removal shows as the absence of this bit.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Window hooks the system installs, and the codes of the training (CBT) hook.
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
// A code passed to a CBT hook, not a hook type, although it has the same value as WH_CBT.
constexpr int HCBT_ACTIVATE = 5;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;
constexpr int HCBT_SETFOCUS = 9;

// Virtual key codes.
constexpr Word VK_LBUTTON = 0x01;
constexpr Word VK_RBUTTON = 0x02;
constexpr Word VK_CANCEL = 0x03;
constexpr Word VK_MBUTTON = 0x04;
constexpr Word VK_BACK = 0x08;
constexpr Word VK_TAB = 0x09;
constexpr Word VK_CLEAR = 0x0C;
constexpr Word VK_RETURN = 0x0D;
constexpr Word VK_SHIFT = 0x10;
constexpr Word VK_CONTROL = 0x11;
constexpr Word VK_MENU = 0x12;
constexpr Word VK_PAUSE = 0x13;
constexpr Word VK_CAPITAL = 0x14;
constexpr Word VK_ESCAPE = 0x1B;
constexpr Word VK_SPACE = 0x20;
constexpr Word VK_PRIOR = 0x21;
constexpr Word VK_NEXT = 0x22;
constexpr Word VK_END = 0x23;
constexpr Word VK_HOME = 0x24;
// Key codes are not characters: 0x25 is the left arrow in WM_KEYDOWN but '%' in WM_CHAR, and
// VK_DELETE (0x2E) is '.'.
constexpr Word VK_LEFT = 0x25;
constexpr Word VK_UP = 0x26;
constexpr Word VK_RIGHT = 0x27;
constexpr Word VK_DOWN = 0x28;
constexpr Word VK_INSERT = 0x2D;
constexpr Word VK_DELETE = 0x2E;
constexpr Word VK_APPS = 0x5D;
// The keypad digits follow on from here, so digit 7 is VK_NUMPAD0 + 7, or 0x67.
constexpr Word VK_NUMPAD0 = 0x60;
constexpr Word VK_MULTIPLY = 0x6A;
constexpr Word VK_ADD = 0x6B;
constexpr Word VK_SUBTRACT = 0x6D;
constexpr Word VK_DECIMAL = 0x6E;
constexpr Word VK_DIVIDE = 0x6F;
// Function key n is VK_F1 + n - 1, which gives 0x7B for F12.
constexpr Word VK_F1 = 0x70;
constexpr Word VK_F2 = 0x71;
constexpr Word VK_F3 = 0x72;
constexpr Word VK_F4 = 0x73;
constexpr Word VK_F5 = 0x74;
constexpr Word VK_F10 = 0x79;
constexpr Word VK_F12 = 0x7B;
constexpr Word VK_NUMLOCK = 0x90;
constexpr Word VK_SCROLL = 0x91;
// The sided codes come in left and right pairs in the order of VK_SHIFT, VK_CONTROL and VK_MENU:
// the left one is VK_LSHIFT + 2 * (key - VK_SHIFT), so VK_MENU leads to 0xA4.
constexpr Word VK_LSHIFT = 0xA0;
constexpr Word VK_RSHIFT = 0xA1;
constexpr Word VK_LCONTROL = 0xA2;
constexpr Word VK_RCONTROL = 0xA3;
constexpr Word VK_LMENU = 0xA4;
constexpr Word VK_RMENU = 0xA5;

// System metrics (GetSystemMetrics indexes).
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// The width of a vertical bar; the width of an arrow button on a horizontal bar is SM_CXHSCROLL.
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
// The full width of the area centred on the first click, so the second may be off by half of it to
// either side.
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
// A count, unlike the pixel sizes above.
constexpr int SM_CMONITORS = 80;

// Clipboard formats registered by number; RegisterClipboardFormat hands out numbers from 0xC000.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
// The predefined formats are small fixed numbers, so they cannot meet a registered one.
constexpr UINT CF_UNICODETEXT = 13;

} // namespace kx
