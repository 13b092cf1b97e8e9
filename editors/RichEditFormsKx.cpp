// RichEditFormsKx.cpp: see the header.
#include "editors/RichEditFormsKx.h"

#include "editors/DBCtrlsKx.h"
#include "gridbase/DynVarsKx.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ExtDialogs.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/MainMenu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/UpDown.h"
#include "platform/ui/WinApi.h"

#include <filesystem>

namespace kx {

namespace {

// Edits rich text in a form that works as a drop-down or a dialog, taking the text from the first
// item of a parameter bag and putting it back there. CreateNew builds the menu, tool bar, ruler
// and editor in code. Control runs in a circle: tool bar and ruler handlers change the attributes
// of the editor's selection, and SelectionChange copies those attributes back to the controls,
// with FUpdating set so that handlers do not answer their own refresh. One global instance is made
// on demand and registered with the drop-down form unit at start-up.
TRichEditWinKx* GlobalRichEditWin = nullptr;
bool RichUnitStarted = false;

constexpr double RulerScale = 4.0 / 3.0; // ruler pixels per point
constexpr int GutterWidth = 6;           // the editor's text keeps this far from either side
constexpr int MaxDroppedNameLength = 260;
const char16_t* const FileFilter = u"Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT";

// A value is both the picture's place in the image strip and the index given to the tool button,
// so the order here ties the two together. tiCount must stay last, since it sizes the strip; a new
// entry also needs a case in DrawToolImage.
enum TToolImage {
    tiOpen,
    tiSave,
    tiPrint,
    tiCut,
    tiCopy,
    tiPaste,
    tiUndo,
    tiBold,
    tiItalic,
    tiUnderline,
    tiLeft,
    tiCenter,
    tiRight,
    tiBullets,
    tiFont,
    tiCount
};

// The tool bar's pictures, drawn in code: 16 x 16 each, fuchsia transparent.
void DrawToolImage(TCanvas& C, int Index, int X) {
    // The helpers take coordinates inside one 16 x 16 cell and add X, the left edge of that cell
    // in the strip.
    const auto Line = [&](int X1, int Y1, int X2, int Y2) {
        C.MoveTo(X + X1, Y1);
        C.LineTo(X + X2, Y2);
    };
    const auto Box = [&](int L, int T, int R, int B, TColor Fill) {
        C.Brush()->SetColor(Fill);
        C.Rectangle(X + L, T, X + R, B);
    };
    const auto Letter = [&](const String& S, TFontStyles Style) {
        C.Font()->SetName(u"Times New Roman");
        C.Font()->SetHeight(-14);
        C.Font()->SetStyle(Style);
        C.Font()->SetColor(clBlack);
        // With an opaque background the text would paint a box over the fuchsia, and that box
        // would not become transparent.
        C.SetBkMode(TRANSPARENT);
        // The letter is centred by its measured width: one 10 pixels wide starts 3 pixels into the
        // cell.
        C.TextOut(X + (16 - C.TextWidth(S)) / 2, 0, S);
    };
    C.Pen()->SetColor(clBlack);
    switch (Index) {
    case tiOpen:
        Box(1, 4, 13, 14, clYellow);
        Line(1, 4, 4, 2);
        Line(4, 2, 7, 2);
        break;
    case tiSave:
        Box(1, 1, 15, 15, clNavy);
        Box(4, 2, 12, 7, clWhite);
        Box(5, 10, 11, 15, clSilver);
        break;
    case tiPrint:
        Box(4, 1, 12, 7, clWhite);
        Box(1, 6, 15, 12, clSilver);
        Box(4, 10, 12, 15, clWhite);
        break;
    case tiCut:
        C.Brush()->SetColor(clWhite);
        C.Ellipse(X + 2, 10, X + 7, 15);
        C.Ellipse(X + 9, 10, X + 14, 15);
        Line(5, 10, 11, 1);
        Line(11, 10, 5, 1);
        break;
    case tiCopy:
        Box(1, 1, 9, 11, clWhite);
        Box(6, 5, 14, 15, clWhite);
        break;
    case tiPaste:
        Box(2, 2, 12, 14, TColor(0x2F6F9F));
        Box(6, 6, 15, 15, clWhite);
        Box(5, 1, 9, 4, clSilver);
        break;
    case tiUndo:
        C.Pen()->SetColor(clNavy);
        C.Pen()->SetWidth(2);
        Line(4, 6, 11, 6);
        Line(11, 6, 13, 9);
        Line(13, 9, 11, 12);
        Line(4, 6, 7, 3);
        Line(4, 6, 7, 9);
        // The canvas is shared by the pictures drawn after this one, so the pen width has to go
        // back to 1. The pen colour needs no such step, being set at the start of each call.
        C.Pen()->SetWidth(1);
        break;
    case tiBold:
        Letter(u"B", TFontStyles{fsBold});
        break;
    case tiItalic:
        Letter(u"I", TFontStyles{fsItalic, fsBold});
        break;
    case tiUnderline:
        Letter(u"U", TFontStyles{fsUnderline});
        break;
    case tiLeft:
    case tiCenter:
    case tiRight:
        for (int I = 0; I < 5; ++I) {
            // Five text lines alternate between 12 and 8 pixels. Left ones start at 2; right ones
            // end at 14, so they start at 2 or 6; centred ones start at 2 or 4.
            const int W = I % 2 == 0 ? 12 : 8;
            const int L = Index == tiLeft ? 2 : Index == tiRight ? 14 - W : 8 - W / 2;
            Line(L, 3 + I * 2 + (I > 0 ? I : 0) / 2, L + W, 3 + I * 2 + (I > 0 ? I : 0) / 2);
        }
        break;
    case tiBullets:
        for (int I = 0; I < 3; ++I) {
            Box(2, 2 + I * 5, 4, 4 + I * 5, clBlack);
            Line(6, 3 + I * 5, 14, 3 + I * 5);
        }
        break;
    case tiFont:
        Letter(u"A", TFontStyles{});
        C.Pen()->SetColor(clRed);
        Line(2, 14, 14, 14);
        break;
    default:
        break;
    }
}

TImageList* MakeToolbarImages(TComponent* Owner) {
    TImageList* Images = New<TImageList>(Owner);
    Images->SetWidth(16);
    Images->SetHeight(16);
    TOwnedPtr<TBitmap> Strip(New<TBitmap>());
    Strip->SetSize(16 * tiCount, 16);
    TCanvas& C = *Strip->Canvas();
    C.Brush()->SetColor(clFuchsia);
    // The whole strip starts out fuchsia, the mask colour given to AddMasked below. What no
    // picture paints over is therefore transparent.
    C.FillRect(TRect{0, 0, 16 * tiCount, 16});
    for (int I = 0; I < tiCount; ++I) {
        DrawToolImage(C, I, I * 16);
    }
    Images->AddMasked(Strip.get(), clFuchsia);
    return Images;
}

// While a dialog of the window runs it takes the activation, which must not close a drop-down.
class TKeepVisibleScope {
public:
    explicit TKeepVisibleScope(IDropDownFormKeepVisibleKx& Form) : FForm(Form) { FForm.SetKeepFormVisible(true); }
    // Clearing the flag may throw, hence noexcept(false). RunCleanup gets the number of exceptions
    // in flight at construction, from which it can be told whether the scope is being left by an
    // exception.
    ~TKeepVisibleScope() noexcept(false) {
        RunCleanup(FUncaught, [this] { FForm.SetKeepFormVisible(false); });
    }
    TKeepVisibleScope(const TKeepVisibleScope&) = delete;
    TKeepVisibleScope& operator=(const TKeepVisibleScope&) = delete;

private:
    IDropDownFormKeepVisibleKx& FForm;
    int FUncaught = std::uncaught_exceptions();
};

bool StartsWith(const String& S, const char16_t* Prefix) {
    // Searching backwards from position 0 can match at the start alone, so a long text is not
    // scanned for the prefix.
    return S.rfind(Prefix, 0) == 0;
}

// The point size of the platform's default font.
int DefaultFontSize(const TFont& Font) {
    // A font height given as character height is negative, hence the minus sign. At 96 pixels per
    // inch a height of -11 gives 11 * 72 / 96 = 8.25, rounded to 8 points.
    return -MulDiv(Font.Height(), 72, Screen()->PixelsPerInch());
}

} // namespace

// ---- TRulerHandleKx

const TClassRef& TRulerHandleKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TRulerHandleKx>(u"TRulerHandleKx", &TGraphicControl::StaticClass());
    return Ref;
}

void TRulerHandleKx::SetKind(TRulerHandleKindKx Value) {
    if (Value != FKind) {
        // The kind selects the shape drawn by Paint, so a change needs a repaint, and an equal
        // value needs none.
        FKind = Value;
        Invalidate();
    }
}

void TRulerHandleKx::Paint() {
    TCanvas& C = *Canvas();
    C.Pen()->SetColor(clBlack);
    C.Brush()->SetColor(clBtnFace);
    // W is the last pixel column, as polygon points are inclusive. Rectangle leaves out its right
    // edge and so gets W + 1 below.
    const int W = Width() - 1;
    const int Mid = W / 2;
    switch (FKind) {
    case TRulerHandleKindKx::rhFirstIndentKx:
        C.Polygon({TPoint{0, 0}, TPoint{W, 0}, TPoint{Mid, Height() - 2}});
        break;
    case TRulerHandleKindKx::rhLeftIndentKx:
        C.Polygon({TPoint{Mid, 0}, TPoint{W, 5}, TPoint{0, 5}});
        C.Rectangle(0, 6, W + 1, Height());
        break;
    case TRulerHandleKindKx::rhRightIndentKx:
        C.Polygon({TPoint{Mid, 1}, TPoint{W, 7}, TPoint{0, 7}});
        break;
    }
}

// ---- TRichEditWinKx

const TClassRef& TRichEditWinKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TRichEditWinKx>(u"TRichEditWinKx", &TCustomDropDownFormKx::StaticClass());
    return Ref;
}

// Buttons are placed by LayoutToolBar in the order they enter FToolOrder, so the order of the
// calls to this method is the order on the bar. A null Click is for separators.
TToolButton* TRichEditWinKx::AddToolButton(const String& Hint, int ImageIndex, void (TRichEditWinKx::*Click)(TObject*),
                                           TToolButtonStyle Style) {
    auto* Button = New<TToolButton>(this);
    Button->SetStyle(Style);
    Button->SetImageIndex(ImageIndex);
    Button->SetHint(Hint);
    Button->SetShowHint(true);
    if (Click) {
        Button->OnClick = TNotifyEvent(this, Click);
    }
    Button->SetToolBar(FStandardToolBar);
    FToolOrder.push_back(Button);
    return Button;
}

void TRichEditWinKx::AddSeparator() {
    AddToolButton(String(), -1, nullptr, tbsSeparator);
}

// Must run before BuildRuler, which reads this bar's top and height, and before the editor exists.
// The handlers set here use FEditor, so they must not fire until CreateNew has made it.
void TRichEditWinKx::BuildToolBar() {
    FToolbarImages = MakeToolbarImages(this);
    FStandardToolBar = New<TToolBar>(this);
    FStandardToolBar->SetParent(this);
    FStandardToolBar->SetAlign(alTop);
    FStandardToolBar->SetHeight(28);
    FStandardToolBar->SetImages(FToolbarImages);
    FOpenButton = AddToolButton(u"Open an existing file", tiOpen, &TRichEditWinKx::FileOpen);
    FSaveButton = AddToolButton(u"Save current file", tiSave, &TRichEditWinKx::FileSave);
    FPrintButton = AddToolButton(u"Print current file", tiPrint, &TRichEditWinKx::FilePrint);
    AddSeparator();
    FCutButton = AddToolButton(u"Delete selected item", tiCut, &TRichEditWinKx::EditCut);
    FCopyButton = AddToolButton(u"Copy selected item to clipboard", tiCopy, &TRichEditWinKx::EditCopy);
    FPasteButton = AddToolButton(u"Paste contents of clipboard", tiPaste, &TRichEditWinKx::EditPaste);
    FUndoButton = AddToolButton(u"Undo the last action", tiUndo, &TRichEditWinKx::EditUndo);
    AddSeparator();
    FFontName = New<TComboBox>(this);
    FFontName->SetParent(FStandardToolBar);
    FFontName->SetWidth(145);
    FFontName->SetDropDownCount(10);
    FFontName->SetHint(u"Font Name|Select font name");
    FFontName->OnChange = TNotifyEvent(this, &TRichEditWinKx::FontNameChange);
    // The combo boxes do not pass through AddToolButton, so they are put into the order list by
    // hand to get a place between the buttons.
    FToolOrder.push_back(FFontName);
    FFontSize = New<TComboBox>(this);
    FFontSize->SetParent(FStandardToolBar);
    FFontSize->SetWidth(46);
    FFontSize->SetDropDownCount(16);
    for (const char16_t* Size : {u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24", u"26",
                                 u"28", u"36", u"48", u"72"}) {
        FFontSize->Items()->Add(Size);
    }
    // The handler is attached after the sizes are added, so filling the list cannot call it while
    // there is no editor.
    FFontSize->OnChange = TNotifyEvent(this, &TRichEditWinKx::FontSizeChange);
    FToolOrder.push_back(FFontSize);
    AddSeparator();
    FBoldButton = AddToolButton(u"Bold", tiBold, &TRichEditWinKx::BoldButtonClick, tbsCheck);
    FItalicButton = AddToolButton(u"Italic", tiItalic, &TRichEditWinKx::ItalicButtonClick, tbsCheck);
    FUnderlineButton = AddToolButton(u"Underline", tiUnderline, &TRichEditWinKx::UnderlineButtonClick, tbsCheck);
    AddSeparator();
    FLeftAlign = AddToolButton(u"Align Left", tiLeft, &TRichEditWinKx::AlignButtonClick, tbsCheck);
    FCenterAlign = AddToolButton(u"Center", tiCenter, &TRichEditWinKx::AlignButtonClick, tbsCheck);
    FRightAlign = AddToolButton(u"Align Right", tiRight, &TRichEditWinKx::AlignButtonClick, tbsCheck);
    // AlignButtonClick reads these tags: 0 is left, 1 is right and 2 is centre. They do not follow
    // the order of the buttons on the bar.
    FLeftAlign->SetTag(0);
    FCenterAlign->SetTag(2);
    FRightAlign->SetTag(1);
    for (TToolButton* B : {FLeftAlign, FCenterAlign, FRightAlign}) {
        // Grouped check buttons release one another, so SelectionChange needs to press just the
        // one that applies.
        B->SetGrouped(true);
    }
    AddSeparator();
    FBulletsButton =
        AddToolButton(u"Bullets|Enter bullet mode", tiBullets, &TRichEditWinKx::BulletsButtonClick, tbsCheck);
    // This edit box and its up-down control are hidden and left out of FToolOrder, so they take no
    // room on the bar. A change of its text still goes through ApplySize, as with the size combo
    // box.
    FFontSizeOld = New<TEdit>(this);
    FFontSizeOld->SetParent(FStandardToolBar);
    FFontSizeOld->SetVisible(false);
    FFontSizeOld->OnChange = TNotifyEvent(this, &TRichEditWinKx::FontSizeOldChange);
    FUpDown1 = New<TUpDown>(this);
    FUpDown1->SetParent(FStandardToolBar);
    FUpDown1->SetAssociate(FFontSizeOld);
    FUpDown1->SetVisible(false);
    AddSeparator();
    FtbSelectFont = AddToolButton(u"Font", tiFont, &TRichEditWinKx::SelectFont);
    // Comes last because it places what FToolOrder holds at this moment.
    LayoutToolBar();
}

// The platform's tool bar lines up only its buttons; the two combo boxes sit between them.
void TRichEditWinKx::LayoutToolBar() {
    int X = 4;
    for (TControl* Item : FToolOrder) {
        auto* Button = dynamic_cast<TToolButton*>(Item);
        // A separator takes 8 pixels, a button the bar's button width and a combo box its own
        // width plus a gap of 2. With buttons 23 wide the first three start at 4, 27 and 50, the
        // separator at 73 and the next button at 81.
        const int W = Button ? (Button->Style() == tbsSeparator ? 8 : FStandardToolBar->ButtonWidth()) : Item->Width();
        // A combo box is centred on the height of the buttons: with buttons 30 high and a box 24
        // high its top is 2 + 6 / 2 = 5.
        const int Top = Button ? 2 : 2 + (FStandardToolBar->ButtonHeight() - Item->Height()) / 2;
        Item->SetBounds(X, Top, W, Button ? FStandardToolBar->ButtonHeight() : Item->Height());
        X += W + (Button ? 0 : 2);
    }
}

TMenuItem* TRichEditWinKx::AddMenuItem(TMenuItem* Parent, const String& Caption, Word ShortCut,
                                       void (TRichEditWinKx::*Click)(TObject*)) {
    auto* Item = New<TMenuItem>(this);
    Item->SetCaption(Caption);
    Item->SetShortCut(ShortCut);
    if (Click) {
        Item->OnClick = TNotifyEvent(this, Click);
    }
    Parent->Add(Item);
    return Item;
}

void TRichEditWinKx::BuildMenu() {
    FMainMenu = New<TMainMenu>(this);
    TMenuItem* File = AddMenuItem(FMainMenu->Items(), u"&File", 0, nullptr);
    AddMenuItem(File, u"&New", scCtrl | 'N', nullptr);
    AddMenuItem(File, u"&Open...", scCtrl | 'O', &TRichEditWinKx::FileOpen);
    AddMenuItem(File, u"&Save", scCtrl | 'S', &TRichEditWinKx::FileSave);
    AddMenuItem(File, u"Save &As...", 0, &TRichEditWinKx::FileSaveAs);
    AddMenuItem(File, u"&Print", scCtrl | 'P', &TRichEditWinKx::FilePrint);
    AddMenuItem(File, u"E&xit", scAlt | 'X', &TRichEditWinKx::FileExit);
    TMenuItem* Edit = AddMenuItem(FMainMenu->Items(), u"&Edit", 0, nullptr);
    AddMenuItem(Edit, u"&Undo", scCtrl | 'Z', &TRichEditWinKx::EditUndo);
    // The Cut and Copy items are kept in fields because UpdateCursorPos enables them together with
    // their buttons; the other items need no later access.
    FEditCutItem = AddMenuItem(Edit, u"Cu&t", scCtrl | 'X', &TRichEditWinKx::EditCut);
    FEditCopyItem = AddMenuItem(Edit, u"&Copy", scCtrl | 'C', &TRichEditWinKx::EditCopy);
    AddMenuItem(Edit, u"&Paste", scCtrl | 'V', &TRichEditWinKx::EditPaste);
    AddMenuItem(Edit, u"&Font...", 0, &TRichEditWinKx::SelectFont);
}

void TRichEditWinKx::BuildRuler() {
    FRuler = New<TPanel>(this);
    FRuler->SetParent(this);
    FRuler->SetTop(FStandardToolBar->Top() + FStandardToolBar->Height()); // top-aligned bars stack by their tops
    FRuler->SetAlign(alTop);
    FRuler->SetHeight(26);
    FRuler->SetBevelOuter(bvNone);
    FRuler->SetAlignment(taLeftJustify);
    FRuler->Font()->SetName(u"Arial");
    FRuler->Font()->SetHeight(-11);
    FRuler->Font()->SetColor(clBlack);
    String Ticks;
    // The ruler's scale is the panel's own caption: a hundred tabs, each followed by a bar, so the
    // marks fall on the tab stops of the drawn text.
    for (int I = 0; I < 100; ++I) {
        Ticks += u"\t|";
    }
    FRuler->SetCaption(Ticks);
    FRuler->OnResize = TNotifyEvent(this, &TRichEditWinKx::RulerResize);
    FBevel1 = New<TBevel>(this);
    FBevel1->SetParent(FRuler);
    FBevel1->SetShape(bsTopLine);
    FBevel1->SetAlign(alTop);
    FBevel1->SetHeight(2);
    FRulerLine = New<TBevel>(this);
    FRulerLine->SetParent(FRuler);
    FRulerLine->SetShape(bsTopLine);
    FRulerLine->SetBounds(4, 12, 100, 2);
    // The table ties each handle's field to its kind, place and mouse-up method. Pressing and
    // moving work alike for the three, but a release changes a different indent.
    const struct {
        TRulerHandleKx** Handle;
        TRulerHandleKindKx Kind;
        TRect Bounds;
        void (TRichEditWinKx::*Up)(TObject*, TMouseButton, TShiftState, int, int);
    } Handles[] = {
        {&FFirstInd, TRulerHandleKindKx::rhFirstIndentKx, TRect{2, 2, 12, 11}, &TRichEditWinKx::FirstIndMouseUp},
        {&FLeftInd, TRulerHandleKindKx::rhLeftIndentKx, TRect{2, 12, 12, 23}, &TRichEditWinKx::LeftIndMouseUp},
        {&FRightInd, TRulerHandleKindKx::rhRightIndentKx, TRect{575, 14, 584, 26}, &TRichEditWinKx::RightIndMouseUp},
    };
    for (const auto& H : Handles) {
        TRulerHandleKx* Handle = New<TRulerHandleKx>(this);
        Handle->SetKind(H.Kind);
        Handle->SetParent(FRuler);
        Handle->SetBoundsRect(H.Bounds);
        Handle->OnMouseDown = TMouseEvent(this, &TRichEditWinKx::RulerItemMouseDown);
        Handle->OnMouseMove = TMouseMoveEvent(this, &TRichEditWinKx::RulerItemMouseMove);
        Handle->OnMouseUp = TMouseEvent(this, H.Up);
        *H.Handle = Handle;
    }
}

void TRichEditWinKx::CreateNew(TComponent* AOwner) {
    // The inherited call comes first, then the parts in the order they depend on one another: the
    // ruler needs the tool bar, and the refresh at the end needs the tool bar, ruler, status bar
    // and editor.
    TCustomDropDownFormKx::CreateNew(AOwner);
    SetCaption(u"Rich Editor");
    SetClientWidth(771);
    SetClientHeight(408);
    SetBorderIcons(TBorderIcons{});
    SetPosition(poScreenCenter);
    Font()->SetHeight(-11);
    SetFormElements(TDropDownFormElementsKx{ddfeLeftGripKx, ddfeRightGripKx});
    SetDropDownMode(true);
    BuildMenu();
    BuildToolBar();
    BuildRuler();
    FStatusBar = New<TStatusBar>(this);
    FStatusBar->SetParent(this);
    // The panels are addressed by index elsewhere: 1 shows the line and column, 2 the word for a
    // modified text.
    for (int Width : {20, 120, 60, 50}) {
        FStatusBar->AddPanel()->SetWidth(Width);
    }
    FPanel1 = New<TPanel>(this);
    FPanel1->SetParent(this);
    FPanel1->SetAlign(alBottom);
    FPanel1->SetHeight(41);
    FPanel1->SetBevelOuter(bvNone);
    FPanel1->SetShowCaption(false);
    FPanel2 = New<TPanel>(this);
    FPanel2->SetParent(FPanel1);
    FPanel2->SetAlign(alRight);
    FPanel2->SetWidth(185);
    FPanel2->SetBevelOuter(bvNone);
    FPanel2->SetShowCaption(false);
    FOKButton = New<TButton>(this);
    FOKButton->SetParent(FPanel2);
    FOKButton->SetBounds(14, 8, 75, 25);
    FOKButton->SetCaption(u"&OK");
    FOKButton->SetDefault(true);
    FOKButton->SetModalResult(mrOk);
    FOKButton->OnClick = TNotifyEvent(this, &TRichEditWinKx::OKButtonClick);
    FCancelButton = New<TButton>(this);
    FCancelButton->SetParent(FPanel2);
    FCancelButton->SetBounds(98, 8, 75, 25);
    FCancelButton->SetCaption(u"Cancel");
    FCancelButton->SetCancel(true);
    FCancelButton->SetModalResult(mrCancel);
    FCancelButton->OnClick = TNotifyEvent(this, &TRichEditWinKx::CancelButtonClick);
    FEditor = New<TRichEdit>(this);
    FEditor->SetParent(this);
    FEditor->SetAlign(alClient);
    FEditor->Font()->SetName(u"Courier New");
    FEditor->Font()->SetHeight(-11);
    FEditor->Font()->SetCharset(RUSSIAN_CHARSET);
    // The selection stays visible while the focus is in a font combo box, so the user sees what a
    // change will affect.
    FEditor->SetHideSelection(false);
    FEditor->SetScrollBars(ssVertical);
    // Tab is typed into the text instead of moving the focus to the next control.
    FEditor->SetWantTabs(true);
    FEditor->OnChange = TNotifyEvent(this, &TRichEditWinKx::RichEditChange);
    FEditor->OnKeyDown = TKeyEvent(this, &TRichEditWinKx::EditorKeyDown);
    FEditor->OnSelectionChange = TNotifyEvent(this, &TRichEditWinKx::SelectionChange);
    FOpenDialog = New<TOpenDialog>(this);
    FOpenDialog->SetFilter(FileFilter);
    FSaveDialog = New<TSaveDialog>(this);
    FSaveDialog->SetFilter(FileFilter);
    FPrintDialog = New<TPrintDialog>(this);
    FFontDialog1 = New<TFontDialog>(this);
    OnInitForm = TInitDropDownFormEventKx(this, &TRichEditWinKx::CustomDropDownFormKxInitForm);
    OnReturnParams = TPutBackFormParamsEventKx(this, &TRichEditWinKx::CustomDropDownFormKxReturnParams);
    // FormCreate.
    TStrings* Fonts = FFontName->Items();
    Fonts->Assign(Screen()->Fonts());
    // Sorting belongs to TStringList and not to its base class, so the list is sorted just when
    // the combo box uses that class.
    if (auto* List = dynamic_cast<TStringList*>(Fonts)) {
        List->Sort();
    }
    SelectionChange(this);
    // A newly made TFont carries the platform's default name and height, which become the
    // attributes for text typed into the empty editor.
    TOwnedPtr<TFont> Default(New<TFont>());
    FEditor->SelAttributes()->SetName(Default->Name());
    FEditor->SelAttributes()->SetSize(DefaultFontSize(*Default));
}

void TRichEditWinKx::Destroy() {
    // The global pointer is cleared before the object goes, so the next GetGlobalRef makes a new
    // form instead of returning a freed one.
    if (GlobalRichEditWin == this) {
        GlobalRichEditWin = nullptr;
    }
    TCustomDropDownFormKx::Destroy();
}

TRichEditWinKx* TRichEditWinKx::GetGlobalRef() {
    if (!GlobalRichEditWin) {
        // The form is made at the first request and owned by the application, so callers must not
        // free it.
        GlobalRichEditWin = New<TRichEditWinKx>(Application());
    }
    return GlobalRichEditWin;
}

// --- text exchange ---

String TRichEditWinKx::RtfText() const {
    TOwnedPtr<TBytesStream> Stream(New<TBytesStream>());
    FEditor->SaveToStream(*Stream);
    const TBytes Bytes = Stream->Bytes();
    // The document's bytes are widened to a string with the same encoding that SetRtfText uses to
    // turn RTF back into bytes, so the two directions match.
    return DecodeBytes(Bytes.data(), Bytes.size(), TTextEncoding::Ansi);
}

void TRichEditWinKx::SetRtfText(const String& Value) {
    // The prefix must be the very first characters. Such a value is parsed as RTF and replaces the
    // document; any other goes in as plain text.
    if (StartsWith(Value, u"{\\rtf") || StartsWith(Value, u"{urtf")) {
        const TBytes Bytes = EncodeString(Value, TTextEncoding::Ansi);
        FEditor->SetDocument(ReadRtf(Bytes.data(), Bytes.size()));
        return;
    }
    // The mark keeps a text that merely looks like RTF after blanks plain.
    TBytes Bytes{0xEF, 0xBB, 0xBF};
    // Plain text follows the mark as UTF-8, so characters outside the Ansi code page survive. The
    // value "abc" is loaded as the bytes EF BB BF 61 62 63.
    const TBytes Text = EncodeString(Value, TTextEncoding::Utf8);
    Bytes.insert(Bytes.end(), Text.begin(), Text.end());
    TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(Bytes));
    FEditor->LoadFromStream(*Stream);
}

void TRichEditWinKx::SetDynParams(TDynVarsKx* Value) {
    TCustomDropDownFormKx::SetDynParams(Value);
    // The text travels in item 0. A null or empty bag leaves the editor's present text alone.
    if (Value && Value->Count() > 0) {
        SetRtfText(VarToStrSafe(Value->GetItem(0)->Value()));
    }
}

TDynVarsKx* TRichEditWinKx::GetDynParams() {
    TDynVarsKx* Bag = TCustomDropDownFormKx::GetDynParams();
    // The bag is refreshed from the editor before it is handed out, by the same method that serves
    // OnReturnParams, so a caller gets the current text and not the one passed in.
    CustomDropDownFormKxReturnParams(this, Bag);
    return Bag;
}

void TRichEditWinKx::CustomDropDownFormKxInitForm(TCustomDropDownFormKx*, TDynVarsKx* DynParams) {
    if (DynParams && DynParams->Count() > 0) {
        SetRtfText(VarToStrSafe(DynParams->GetItem(0)->Value()));
    }
    // A read-only form can still be read and cancelled, but its text cannot be changed or
    // accepted.
    FOKButton->SetEnabled(!ReadOnly());
    FEditor->SetReadOnly(ReadOnly());
}

void TRichEditWinKx::CustomDropDownFormKxReturnParams(TCustomDropDownFormKx*, TDynVarsKx* DynParams) {
    if (!DynParams) {
        return;
    }
    // A bag that came without an item gets one, so an accepted edit is never lost.
    if (DynParams->Count() == 0) {
        DynParams->CreateDynVar(String(), Variant(RtfText()));
        return;
    }
    DynParams->GetItem(0)->SetValue(Variant(RtfText()));
}

void TRichEditWinKx::OKButtonClick(TObject*) {
    // The result is set before Close, so code that runs during closing already finds it. A modal
    // run ends through the result itself; a drop-down has to be closed here.
    SetModalResult(mrOk);
    if (DropDownMode()) {
        Close();
    }
}

void TRichEditWinKx::CancelButtonClick(TObject*) {
    SetModalResult(mrCancel);
    if (DropDownMode()) {
        Close();
    }
}

// --- window ---

void TRichEditWinKx::SetEditRect() {
    // The text rectangle is a property of the window, set by a message, so there is nothing to set
    // before the handle exists. DoShow and Resize call this again later.
    if (!FEditor->HandleAllocated()) {
        return;
    }
    // An editor 500 pixels wide inside gets its text between 6 and 494.
    TRect R{GutterWidth, 0, FEditor->ClientWidth() - GutterWidth, FEditor->ClientHeight()};
    SendMessage(FEditor->Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&R));
}

void TRichEditWinKx::Resize() {
    TCustomDropDownFormKx::Resize();
    // The ruler line and the text rectangle take the new width first. SelectionChange then moves
    // the handles, because the right one is measured from the ruler's right edge.
    RulerResize(this);
    SetEditRect();
    SelectionChange(this);
}

void TRichEditWinKx::UseDefaultFont(bool FromSelection) {
    // With text present, its font at the selection becomes the default for what is added; an empty
    // editor gets the platform's default font.
    if (FromSelection) {
        FEditor->DefAttributes()->SetName(FEditor->SelAttributes()->Name());
        FEditor->DefAttributes()->SetSize(FEditor->SelAttributes()->Size());
        return;
    }
    TOwnedPtr<TFont> Default(New<TFont>());
    FEditor->DefAttributes()->SetName(Default->Name());
    FEditor->DefAttributes()->SetSize(DefaultFontSize(*Default));
}

void TRichEditWinKx::DoShow() {
    TCustomDropDownFormKx::DoShow();
    UseDefaultFont(!FEditor->Text().empty());
    RulerResize(this);
    SetEditRect();
    UpdateCursorPos();
    // Accepting dropped files is a setting of the window, so it is made when the form shows and a
    // handle is there.
    DragAcceptFiles(Handle(), true);
    RichEditChange(this);
    if (FEditor->CanFocus()) {
        FEditor->SetFocus();
    }
}

void TRichEditWinKx::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_DROPFILES) {
        WMDropFiles(Message);
        return;
    }
    TCustomDropDownFormKx::Dispatch(Message);
}

void TRichEditWinKx::WMDropFiles(TMessage& Message) {
    const auto Drop = static_cast<HDROP>(Message.WParam);
    // DragFinish frees the memory of the drop. Running it at scope exit covers the case where
    // opening the file throws.
    const TScopeExit Finish([Drop] { DragFinish(Drop); });
    // Index 0 asks for the first file of the drop; further files are ignored.
    String Name = DragQueryFileName(Drop, 0);
    if (Name.size() > MaxDroppedNameLength) {
        Name.resize(MaxDroppedNameLength);
    }
    if (!Name.empty()) {
        PerformFileOpen(Name);
    }
    Message.Result = 0;
}

// --- synchronising with the selection ---

void TRichEditWinKx::SelectionChange(TObject*) {
    // Setting the text or state of a control below can fire its change handler. The flag makes the
    // formatting handlers return at once, and the scope exit clears it even after an exception.
    FUpdating = true;
    const TScopeExit Done([this] { FUpdating = false; });
    TParaAttributes* Para = FEditor->Paragraph();
    // The platform's indents are the file format's: the first line is relative to the left one.
    const int FirstAbs = Para->LeftIndent() + Para->FirstIndent();
    // Added to FirstAbs this gives the left indent again. With a left indent of 36 points and a
    // first line of -18, FirstAbs is 18 and the sum is 36, so the handles go to 18 * 4 / 3 + 2 =
    // 26 and 36 * 4 / 3 + 2 = 50.
    const int LeftRel = -Para->FirstIndent();
    FFirstInd->SetLeft(static_cast<int>(FirstAbs * RulerScale) + 2);
    FLeftInd->SetLeft(static_cast<int>((LeftRel + FirstAbs) * RulerScale) + 2);
    // The right handle counts from the ruler's right edge: at 771 pixels an indent of 0 gives 771
    // - 6 - 8 = 757. RightIndMouseUp reverses this formula, so the two must change together.
    FRightInd->SetLeft(FRuler->ClientWidth() - 6 - static_cast<int>((Para->RightIndent() + 6) * RulerScale));
    const TFontStyles Style = FEditor->SelAttributes()->Style();
    FBoldButton->SetDown(Style.Contains(fsBold));
    FItalicButton->SetDown(Style.Contains(fsItalic));
    FUnderlineButton->SetDown(Style.Contains(fsUnderline));
    FBulletsButton->SetDown(Para->Numbering() == TNumberingStyle::nsBullet);
    FFontSize->SetText(IntToStr(FEditor->SelAttributes()->Size()));
    FFontName->SetText(FEditor->SelAttributes()->Name());
    switch (Para->Alignment()) {
    case taLeftJustify:
        FLeftAlign->SetDown(true);
        break;
    case taRightJustify:
        FRightAlign->SetDown(true);
        break;
    case taCenter:
        FCenterAlign->SetDown(true);
        break;
    }
    UpdateCursorPos();
}

void TRichEditWinKx::UpdateCursorPos() {
    if (!FEditor->HandleAllocated()) {
        return;
    }
    const int Start = FEditor->SelStart();
    const int Line = static_cast<int>(SendMessage(FEditor->Handle(), EM_EXLINEFROMCHAR, 0, Start));
    const int Col = Start - static_cast<int>(SendMessage(FEditor->Handle(), EM_LINEINDEX, Line, 0));
    FStatusBar->Panels(1)->SetText(Format(u"Line: %3d   Col: %3d", {Line + 1, Col + 1}));
    const bool HasSelection = FEditor->SelLength() > 0;
    FCopyButton->SetEnabled(HasSelection);
    FCutButton->SetEnabled(HasSelection);
    FEditCopyItem->SetEnabled(HasSelection);
    FEditCutItem->SetEnabled(HasSelection);
}

void TRichEditWinKx::SetModified(bool Value) {
    // Sets the editor's flag and the status text together. RichEditChange goes the other way and
    // shows the flag the editor already has.
    FEditor->SetModified(Value);
    FStatusBar->Panels(2)->SetText(Value ? u"Modified" : u"");
}

void TRichEditWinKx::RichEditChange(TObject*) {
    FStatusBar->Panels(2)->SetText(FEditor->Modified() ? u"Modified" : u"");
}

void TRichEditWinKx::EditorKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // The form is closed without a result being set here, so Esc does not accept the edit.
        Close();
    }
}

// --- tool bar ---

void TRichEditWinKx::SetFontStyle(TFontStyle Style, bool On) {
    if (FUpdating) {
        return;
    }
    // The present set is read first and one style changed in it, so making a text bold keeps its
    // italic or underline.
    TFontStyles Styles = FEditor->SelAttributes()->Style();
    if (On) {
        Styles.Include(Style);
    } else {
        Styles.Exclude(Style);
    }
    FEditor->SelAttributes()->SetStyle(Styles);
}

void TRichEditWinKx::BoldButtonClick(TObject*) {
    // Down is taken as the state wanted, since a check button has already switched when its click
    // arrives.
    SetFontStyle(fsBold, FBoldButton->Down());
}

void TRichEditWinKx::ItalicButtonClick(TObject*) {
    SetFontStyle(fsItalic, FItalicButton->Down());
}

void TRichEditWinKx::UnderlineButtonClick(TObject*) {
    SetFontStyle(fsUnderline, FUnderlineButton->Down());
}

// A size that is no number is ignored rather than raised: the user is still typing it.
void TRichEditWinKx::ApplySize(const String& Text) {
    // Text that is no number becomes 0 and fails the test below, as does a negative size; " 12 "
    // is trimmed and gives 12.
    const int Size = StrToIntDef(Trim(Text), 0);
    if (FUpdating || Size < 1) {
        return;
    }
    FEditor->SelAttributes()->SetSize(Size);
}

void TRichEditWinKx::FontSizeChange(TObject*) {
    ApplySize(FFontSize->Text());
}

void TRichEditWinKx::FontSizeOldChange(TObject*) {
    ApplySize(FFontSizeOld->Text());
}

// The name as shown: a chosen entry, or a name typed that the list lacks.
void TRichEditWinKx::FontNameChange(TObject*) {
    if (FUpdating || FFontName->Text().empty()) {
        return;
    }
    FEditor->SelAttributes()->SetName(FFontName->Text());
}

void TRichEditWinKx::AlignButtonClick(TObject* Sender) {
    if (FUpdating) {
        return;
    }
    auto* Button = dynamic_cast<TToolButton*>(Sender);
    if (!Button) {
        return;
    }
    // Any tag other than 1 or 2 means left, which matches the 0 given to the left button.
    const TAlignment Alignment = Button->Tag() == 1 ? taRightJustify : Button->Tag() == 2 ? taCenter : taLeftJustify;
    FEditor->Paragraph()->SetAlignment(Alignment);
}

void TRichEditWinKx::BulletsButtonClick(TObject*) {
    if (FUpdating) {
        return;
    }
    FEditor->Paragraph()->SetNumbering(FBulletsButton->Down() ? TNumberingStyle::nsBullet : TNumberingStyle::nsNone);
}

void TRichEditWinKx::SelectFont(TObject*) {
    // The font dialog takes the activation, so the form must be told to stay until this method
    // ends, whichever way it ends.
    const TKeepVisibleScope KeepVisible(*this);
    TTextAttributes* Sel = FEditor->SelAttributes();
    TFont* Font = FFontDialog1->Font();
    // The dialog object is kept between calls, so it is filled from the selection each time. The
    // selection changes just when the user accepts.
    Font->SetName(Sel->Name());
    Font->SetSize(Sel->Size());
    Font->SetStyle(Sel->Style());
    Font->SetColor(Sel->Color());
    if (FFontDialog1->Execute()) {
        Sel->SetName(Font->Name());
        Sel->SetSize(Font->Size());
        Sel->SetStyle(Font->Style());
        Sel->SetColor(Font->Color());
    }
    SelectionChange(this);
    if (FEditor->CanFocus()) {
        FEditor->SetFocus();
    }
}

// --- ruler ---

void TRichEditWinKx::RulerResize(TObject*) {
    // The line keeps the same margin on both sides: with its left at 4, a ruler of 771 pixels
    // gives a line of 763.
    FRulerLine->SetWidth(FRuler->ClientWidth() - FRulerLine->Left() * 2);
}

void TRichEditWinKx::RulerItemMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int) {
    auto* Handle = dynamic_cast<TControl*>(Sender);
    if (!Handle || Button != mbLeft) {
        return;
    }
    FDragOfs = Handle->Width() / 2;
    // The handle jumps so that its middle is under the pointer, but not past the left edge. A
    // handle 10 wide at 26, pressed at X = 2, moves to 26 + 2 - 5 = 23.
    Handle->SetLeft(std::max(0, Handle->Left() + X - FDragOfs));
    FDragging = true;
}

void TRichEditWinKx::RulerItemMouseMove(TObject* Sender, TShiftState, int X, int) {
    auto* Handle = dynamic_cast<TControl*>(Sender);
    if (FDragging && Handle) {
        // X is relative to the handle itself, which moves along, so the difference from its middle
        // is the whole step to take.
        Handle->SetLeft(Handle->Left() + X - FDragOfs);
    }
}

void TRichEditWinKx::FirstIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    FDragging = false;
    TParaAttributes* Para = FEditor->Paragraph();
    // Reverses the placing in SelectionChange: a handle at 26 with half its width 5 gives 25 / (4
    // / 3) = 18.75, cut to 18 points.
    const int FirstAbs = static_cast<int>((FFirstInd->Left() + FDragOfs - 6) / RulerScale);
    // The first line moves alone: the left indent keeps its place.
    const int LeftAbs = Para->LeftIndent();
    Para->SetFirstIndent(FirstAbs - LeftAbs);
    // The left handle has not been moved, so this call reads the left indent from its old
    // position, keeps the new first line and refreshes the ruler.
    LeftIndMouseUp(Sender, Button, Shift, X, Y);
}

void TRichEditWinKx::LeftIndMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    FDragging = false;
    TParaAttributes* Para = FEditor->Paragraph();
    // The first line's absolute place is taken before the left indent changes. The relative value
    // is then worked out again, so the first line stays put while the other lines move.
    const int FirstAbs = Para->LeftIndent() + Para->FirstIndent();
    const int LeftAbs = static_cast<int>((FLeftInd->Left() + FDragOfs - 6) / RulerScale);
    Para->SetLeftIndent(LeftAbs);
    Para->SetFirstIndent(FirstAbs - LeftAbs);
    SelectionChange(this);
}

void TRichEditWinKx::RightIndMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    FDragging = false;
    // Reverses the formula in SelectionChange: at 771 pixels, with the handle at 757 and half its
    // width 4, (14 + 4 - 2) / (4 / 3) - 12 gives 0.
    const int Right = static_cast<int>((FRuler->ClientWidth() - FRightInd->Left() + FDragOfs - 2) / RulerScale) - 12;
    FEditor->Paragraph()->SetRightIndent(Right);
    SelectionChange(this);
}

// --- files and editing ---

void TRichEditWinKx::PerformFileOpen(const String& AFileName) {
    // Other programs may read the file but not write to it during the load. If it cannot be
    // opened, the exception comes before the editor's text is touched.
    TOwnedPtr<TFileStream> Stream(New<TFileStream>(AFileName, fmOpenRead | fmShareDenyWrite));
    FEditor->LoadFromStream(*Stream);
    if (FEditor->CanFocus()) {
        FEditor->SetFocus();
    }
    // The flag is cleared after the load, because the load itself can count as a change.
    SetModified(false);
    SelectionChange(this);
}

void TRichEditWinKx::FileOpen(TObject*) {
    const TKeepVisibleScope KeepVisible(*this);
    if (!FOpenDialog->Execute()) {
        return;
    }
    PerformFileOpen(FOpenDialog->FileName());
    // Applied after the load, from the dialog's read-only choice, so an ordinary open also lifts
    // the state left by an earlier one.
    FEditor->SetReadOnly(FOpenDialog->Options().Contains(ofReadOnly));
}

void TRichEditWinKx::FileSave(TObject* Sender) {
    // Save asks for a name too, exactly as Save As does.
    FileSaveAs(Sender);
}

void TRichEditWinKx::FileSaveAs(TObject*) {
    const TKeepVisibleScope KeepVisible(*this);
    if (!FSaveDialog->Execute()) {
        return;
    }
    String Name = FSaveDialog->FileName();
    // The ending is compared without regard to case, so "A.RTF" is kept, while "notes" becomes
    // "notes.rtf".
    if (Name.size() < 4 || UpperCase(Name.substr(Name.size() - 4)) != u".RTF") {
        Name += u".rtf";
    }
    std::error_code Error;
    // The check uses the name after the extension was added, which the dialog may not have seen.
    // The overload with an error code does not throw: a check that fails counts as no file and
    // asks nothing.
    if (std::filesystem::exists(std::filesystem::path(Utf16ToUtf8(Name)), Error) &&
        MessageBox(Format(u"OK to overwrite %s", {Name}), u"Confirm", MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) {
        return;
    }
    // The whole document is made first, so a failure leaves the old file as it was.
    TOwnedPtr<TBytesStream> Data(New<TBytesStream>());
    FEditor->Lines()->SaveToStream(*Data);
    TOwnedPtr<TFileStream> File(New<TFileStream>(Name, fmCreate));
    File->WriteBuffer(Data->Bytes());
    SetModified(false);
}

void TRichEditWinKx::FilePrint(TObject*) {
    const TKeepVisibleScope KeepVisible(*this);
    if (!FPrintDialog->Execute()) {
        return;
    }
    // The file name chosen in the print dialog has to reach the editor before printing starts.
    FEditor->SetPrintFileName(FPrintDialog->FileName());
    FEditor->Print(FFileName);
}

void TRichEditWinKx::FileExit(TObject*) {
    Close();
}

void TRichEditWinKx::EditUndo(TObject*) {
    // Undo is sent straight to the control's window, so without a handle there is nothing to do.
    if (FEditor->HandleAllocated()) {
        SendMessage(FEditor->Handle(), EM_UNDO, 0, 0);
    }
}

void TRichEditWinKx::EditCut(TObject*) {
    FEditor->CutToClipboard();
}

void TRichEditWinKx::EditCopy(TObject*) {
    FEditor->CopyToClipboard();
}

void TRichEditWinKx::EditPaste(TObject*) {
    FEditor->PasteFromClipboard();
}

// ---- unit

void InitRichEditFormsKxUnit() {
    if (RichUnitStarted) {
        // The flag makes a second call harmless, and DoneRichEditFormsKxUnit clears it so that the
        // unit can start again.
        return;
    }
    RichUnitStarted = true;
    InitDropDownFormKxUnit();
    RegisterClass(TRichEditWinKx::StaticClass());
    // A function is registered and not a form, so the editor window is built when somebody first
    // asks for it and not at start-up.
    RegisterDropDownFormGlobalRef(TRichEditWinKx::StaticClass(),
                                  [] { return static_cast<TCustomForm*>(TRichEditWinKx::GetGlobalRef()); });
}

void DoneRichEditFormsKxUnit() {
    if (!RichUnitStarted) {
        return;
    }
    RichUnitStarted = false;
    // The registrations are taken back in the reverse order. The form itself, if one was made,
    // stays with the application that owns it.
    UnRegisterDropDownFormGlobalRef(TRichEditWinKx::StaticClass());
    UnRegisterClass(TRichEditWinKx::StaticClass());
}

} // namespace kx
