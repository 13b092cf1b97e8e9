// Gallery.cpp: renders every standard control of the platform, in the classic and the themed
// look, into PNG files of a folder given on the command line, so that people can look at them.
// Runs on the headless backend; modal pieces (menus, message boxes, the open dialog) are shot from
// the backend's wait script and then closed with Escape.
#include "AnimationPages.h"
#include "AxisGridEditPages.h"
#include "AxisGridPages.h"
#include "CalendarPages.h"
#include "ComCtrlsPages.h"
#include "DBComboPages.h"
#include "DBEditPages.h"
#include "DBGridCellPages.h"
#include "DBGridDetailPanelPages.h"
#include "DBGridFilterFormPages.h"
#include "DBGridFilterRowPages.h"
#include "DBGridInputPages.h"
#include "DBGridMessagePages.h"
#include "DBGridMultiTitlePages.h"
#include "DBGridPages.h"
#include "DBGridRowPanelPages.h"
#include "DBGridSearchPages.h"
// the grouping view (g71)
#include "DBGridGroupingPages.h"
#include "DBGridTitleIndicatorPages.h"
#include "DBMemoPages.h"
#include "DataProviderPages.h"
#include "DateTimeEditPages.h"
#include "DropDownPages.h"
#include "EditButtonPages.h"
#include "FindLookupPages.h"
#include "FoundationPages.h"
#include "GridFramePages.h"
#include "GridPaintPages.h"
#include "GripMenuPages.h"
#include "ImagingPages.h"
#include "NumberPages.h"
#include "PageHelpers.h"
#include "RichEditPages.h"
#include "RichPicturePages.h"
#include "SearchNavigatorPages.h"

#include "app/KestrixUnits.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ButtonGroup.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/Themes.h"

#include <cstdio>
#include <functional>
#include <string>

using namespace kx;

namespace {
// Renders the whole gallery in one run: main starts the units, goes through the pages in the
// classic look, switches to the themed one and repeats many of them. Page functions build a form,
// show it, let it paint by handling messages, save it through SaveWindow and free it. Modal pieces
// go through ShootModal, which takes the picture from the backend's wait hook, and StylesPage
// paints on a bitmap without a window. Folder is shared by these paths: main sets it once from the
// command line before the first page, and SaveWindow and TStyleSheet::Save read it.
String Folder;
} // namespace

void kx::SaveWindow(HWND Wnd, const char* Name) {
    const TWindowImage Image = GetWindowImage(Wnd);
    // A window without an image costs only its own picture: the name goes to stderr, the run
    // continues and the exit code is not affected.
    if (Image.Empty()) {
        std::fprintf(stderr, "no image for %s\n", Name);
        return;
    }
    TBitmap* Bmp = NewImageBitmap(Image);
    SavePng(Bmp, Folder + u"/" + Utf8ToUtf16(Name));
    Bmp->Free();
    std::printf("wrote %s\n", Name);
}

namespace {

// A small glyph of four parts (up, disabled, clicked, down): a green square with a dark border.
TBitmap* MakeGlyph() {
    // The caller owns the result and frees it after handing it to the controls.
    TBitmap* Glyph = New<TBitmap>();
    Glyph->SetSize(16, 16);
    TCanvas* C = Glyph->Canvas();
    C->Brush()->SetColor(clFuchsia);
    C->FillRect(Rect(0, 0, 16, 16));
    C->Pen()->SetColor(clGreen);
    C->Brush()->SetColor(clLime);
    C->Rectangle(2, 2, 14, 14);
    C->Pen()->SetColor(clBlack);
    C->MoveTo(4, 8);
    C->LineTo(7, 11);
    C->LineTo(12, 4);
    // The square covers pixels 2 to 13, so the fuchsia margin of two pixels around it is what
    // becomes transparent.
    Glyph->SetTransparentColor(clFuchsia);
    return Glyph;
}

template <class T> T* Put(TWinControl* Parent, int X, int Y, int W, int H, const String& Caption = String()) {
    // The new control gets the same owner as its parent, or the parent itself if that has none. On
    // a form without an owner, a group box and the radio buttons inside it thus all belong to the
    // form and go with it.
    T* C = New<T>(Parent->Owner() ? Parent->Owner() : Parent);
    C->SetBounds(X, Y, W, H);
    C->SetParent(Parent);
    // An empty caption leaves the control's own text alone. The call is compiled for each T all
    // the same, so T needs a SetCaption even where no caption is passed.
    if (!Caption.empty()) {
        C->SetCaption(Caption);
    }
    return C;
}

void ButtonsPage(const char* File) {
    TForm* Form = NewPageForm(u"Buttons", 470, 330);
    auto* B1 = Put<TButton>(Form, 10, 10, 75, 25, u"&Normal");
    (void)B1;
    auto* B2 = Put<TButton>(Form, 95, 10, 75, 25, u"Default");
    B2->SetDefault(true);
    auto* B3 = Put<TButton>(Form, 180, 10, 75, 25, u"Disabled");
    B3->SetEnabled(false);
    auto* Bit = Put<TBitBtn>(Form, 265, 10, 90, 25);
    Bit->SetKind(bkOK);
    TBitmap* Glyph = MakeGlyph();
    // One glyph is handed to this button and to five speed buttons below, and freed only after the
    // last of them has been given it.
    Bit->SetGlyph(Glyph);
    auto* C1 = Put<TCheckBox>(Form, 10, 45, 120, 17, u"Unchecked");
    (void)C1;
    auto* C2 = Put<TCheckBox>(Form, 10, 65, 120, 17, u"&Checked");
    C2->SetChecked(true);
    auto* C3 = Put<TCheckBox>(Form, 10, 85, 120, 17, u"Grayed");
    C3->SetAllowGrayed(true);
    C3->SetState(cbGrayed);
    auto* C4 = Put<TCheckBox>(Form, 10, 105, 120, 17, u"Disabled");
    C4->SetChecked(true);
    C4->SetEnabled(false);
    auto* Group = Put<TGroupBox>(Form, 140, 45, 150, 80, u"Radio buttons");
    auto* R1 = Put<TRadioButton>(Group, 10, 20, 120, 17, u"First");
    R1->SetChecked(true);
    Put<TRadioButton>(Group, 10, 40, 120, 17, u"Second");
    auto* L1 = Put<TLabel>(Form, 300, 45, 150, 40, u"Label centred in the middle");
    L1->SetAutoSize(false);
    L1->SetAlignment(taCenter);
    L1->SetLayout(tlCenter);
    L1->SetTransparent(false);
    L1->SetColor(clInfoBk);
    auto* L2 = Put<TLabel>(Form, 300, 90, 150, 40);
    L2->SetAutoSize(false);
    L2->SetWordWrap(true);
    L2->SetCaption(u"A long label that wraps over two lines");
    auto* H = Put<TScrollBar>(Form, 10, 135, 200, 17);
    H->SetPageSize(20);
    H->SetPosition(30);
    auto* V = Put<TScrollBar>(Form, 440, 135, 17, 100);
    V->SetKind(sbVertical);
    // The bounds are given again after the change of kind, so that the bar ends up 17 wide and 100
    // high whatever SetKind did to its size.
    V->SetBounds(440, 135, 17, 100);
    V->SetPosition(60);
    const char16_t* Captions[] = {u"Up", u"Down", u"Flat", u"Off"};
    for (int I = 0; I < 4; ++I) {
        auto* S = Put<TSpeedButton>(Form, 10 + I * 50, 165, 46, 24, Captions[I]);
        // Up and Down share group 1, so that they act as a pair with one of them down; the other
        // two belong to no group.
        S->SetGroupIndex(I < 2 ? 1 : 0);
        if (I == 1) {
            S->SetDown(true);
        }
        S->SetFlat(I == 2);
        S->SetEnabled(I != 3);
    }
    for (int I = 0; I < 4; ++I) {
        auto* S = Put<TSpeedButton>(Form, 10 + I * 70, 200, 66, 40, u"Glyph");
        S->SetGlyph(Glyph);
        // The four loop values are cast to the layout enum, so the buttons differ only in where
        // the glyph stands beside the caption.
        S->SetLayout(static_cast<TButtonLayout>(I));
    }
    auto* Disabled = Put<TSpeedButton>(Form, 290, 200, 30, 30);
    Disabled->SetGlyph(Glyph);
    Disabled->SetEnabled(false);
    Glyph->Free();
    Form->Show();
    // Painting is done while messages are handled, so this has to stand between Show and
    // SaveWindow. The other form pages keep the same order.
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), File);
    Form->Free();
}

void PanelsPage(const char* File) {
    TForm* Form = NewPageForm(u"Panels", 470, 300);
    auto* P1 = Put<TPanel>(Form, 10, 10, 140, 40, u"Raised");
    (void)P1;
    auto* P2 = Put<TPanel>(Form, 160, 10, 140, 40, u"Lowered, left");
    P2->SetBevelOuter(bvLowered);
    P2->SetAlignment(taLeftJustify);
    auto* P3 = Put<TPanel>(Form, 310, 10, 140, 40, u"Both, border 3");
    P3->SetBevelInner(bvLowered);
    P3->SetBorderWidth(3);
    const TBevelShape Shapes[] = {bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine};
    for (int I = 0; I < 6; ++I) {
        auto* B = Put<TBevel>(Form, 10 + I * 45, 60, 40, 40);
        B->SetShape(Shapes[I]);
    }
    const TShapeType Types[] = {stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle};
    for (int I = 0; I < 6; ++I) {
        auto* S = Put<TShape>(Form, 10 + I * 45, 110, 40, 30);
        S->SetShape(Types[I]);
        S->Brush()->SetColor(I % 2 ? clSkyBlue : clMoneyGreen);
    }
    auto* Host = Put<TPanel>(Form, 10, 150, 280, 110);
    Host->SetBevelOuter(bvLowered);
    auto* Left = Put<TPanel>(Host, 0, 0, 100, 0, u"Left");
    Left->SetAlign(alLeft);
    // Starts at X = 100, the width of the Left panel, so that it docks directly to that panel's
    // right side. The zero heights do not matter, as the alignment sets them.
    auto* Split = Put<TSplitter>(Host, 100, 0, 4, 0);
    Split->SetAlign(alLeft);
    // Client alignment takes what the two left-aligned controls leave over.
    auto* Rest = Put<TPanel>(Host, 110, 0, 50, 0, u"Client");
    Rest->SetAlign(alClient);
    auto* Img = Put<TImage>(Form, 300, 110, 150, 150);
    TBitmap* Picture = MakeGlyph();
    Img->Picture()->SetGraphic(Picture);
    Picture->Free();
    // Stretched in proportion, the 16 x 16 glyph fills the square 150 x 150 area without
    // distortion.
    Img->SetStretch(true);
    Img->SetProportional(true);
    Img->SetCenter(true);
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), File);
    Form->Free();
}

void EditsPage(const char* File) {
    TForm* Form = NewPageForm(u"Edits", 470, 250);
    auto* Plain = Put<TEdit>(Form, 10, 10, 200, 21);
    Plain->SetText(u"Обычный текст, выделено");
    // The first 15 characters are the two words, the comma and the spaces; the 8 after them are
    // the last word, which is the one to appear selected.
    Plain->SetSelStart(15);
    Plain->SetSelLength(8);
    auto* Locked = Put<TEdit>(Form, 10, 40, 200, 21);
    Locked->SetText(u"Только чтение");
    Locked->SetReadOnly(true);
    auto* Secret = Put<TEdit>(Form, 10, 70, 200, 21);
    Secret->SetText(u"secret");
    Secret->SetPasswordChar(u'*');
    auto* Right = Put<TEdit>(Form, 10, 100, 200, 21);
    Right->SetText(u"+79161234567");
    Right->SetAlignment(taRightJustify);
    auto* Memo = Put<TMemo>(Form, 220, 10, 230, 200);
    Memo->SetWordWrap(true);
    Memo->SetScrollBars(ssVertical);
    for (int I = 1; I <= 14; ++I) {
        Memo->Lines()->Add(u"Строка " + IntToStr(I) + u": длинный текст, который переносится по словам");
    }
    Form->Show();
    // A window can take the focus only once it is shown, and an edit box normally shows its
    // selection only while it has the focus.
    Plain->SetFocus();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), File);
    Form->Free();
}

// Masked edits: empty, typed and refused by ValidateEdit (the caret on the first unfilled place).
void MaskEditsPage(const char* File) {
    TForm* Form = NewPageForm(u"Masked edits", 420, 200);
    auto Row = [Form](int Y, const char16_t* Caption, const char16_t* Mask) {
        Put<TLabel>(Form, 10, Y + 3, 150, 17, Caption);
        auto* Edit = Put<TMaskEdit>(Form, 170, Y, 120, 21);
        // A mask has three parts split by semicolons: the pattern, 1 or 0 for keeping the literal
        // characters in the text or not, and the character shown in an unfilled place.
        Edit->SetEditMask(Mask);
        return Edit;
    };
    Row(10, u"Дата, пусто", u"!99/99/9999;1; ");
    auto* Date = Row(40, u"Дата, набрано 1205", u"!99/99/9999;1; ");
    auto* Phone = Row(70, u"Телефон, набрано", u"!\\(999\\)000-0000;0;_");
    auto* Time = Row(100, u"Время, набрано 0930", u"!99:99:99;1; ");
    // In a pattern 0 demands a digit while 9 lets it be left out. Typing 1205 fills day and month
    // but not the four digits of the year, so this mask refuses what the date row above accepts.
    auto* Refused = Row(130, u"Отказ ValidateEdit", u"00/00/0000;1;_");
    auto* Message = Put<TLabel>(Form, 10, 160, 400, 17);
    Form->Show();
    const std::pair<TMaskEdit*, const char16_t*> Typed[] = {
        {Date, u"1205"}, {Phone, u"4951234567"}, {Time, u"0930"}, {Refused, u"1205"}};
    // The keys go to whichever control has the focus, so each edit box is focused, given its keys
    // and allowed to handle them before the next one takes over.
    for (const auto& [Edit, Keys] : Typed) {
        Edit->SetFocus();
        Application()->ProcessMessages();
        HeadlessBackend().TypeText(Keys);
        Application()->ProcessMessages();
    }
    try {
        // The refusal is expected here and its message becomes part of the picture. Another kind
        // of exception would pass on to main and end the run.
        Refused->ValidateEdit();
    } catch (const EDBEditError& E) {
        Message->SetCaption(E.Message());
    }
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), File);
    Form->Free();
}

void PagesPage(const char* File) {
    TForm* Form = NewPageForm(u"Pages", 470, 260);
    auto* Pages = Put<TPageControl>(Form, 10, 10, 250, 200);
    const char16_t* Captions[] = {u"Номера телефонов", u"Разное", u"Hidden", u"Сообщения"};
    for (int I = 0; I < 4; ++I) {
        auto* Sheet = New<TTabSheet>(Form);
        Sheet->SetCaption(Captions[I]);
        Sheet->SetPageControl(Pages);
        // The third page exists but shows no tab, so three tabs are visible while the page indexes
        // still count four.
        Sheet->SetTabVisible(I != 2);
        if (I == 1) {
            Put<TButton>(Sheet, 10, 10, 75, 25, u"On page");
        }
    }
    Pages->SetActivePageIndex(1);
    auto* Group = Put<TButtonGroup>(Form, 270, 10, 190, 120);
    Group->SetBevelKind(bkFlat);
    Group->SetButtonHeight(20);
    // Half the client width makes two columns, so the six items take three rows.
    Group->SetButtonWidth(Group->ClientWidth() / 2);
    const char16_t* Presets[] = {u"Билайн", u"МТС", u"Мегафон", u"Теле2", u"Йота", u"Other"};
    for (const char16_t* Preset : Presets) {
        Group->Items()->Add()->SetCaption(Preset);
    }
    Group->SetItemIndex(2);
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), File);
    Form->Free();
}

// Runs Modal, shooting the top-most window once it shows and then pressing Escape.
// Runs Modal and shoots the top window once it waits, after Prepare (keys, clicks) when given.
template <class F> void ShootModal(const char* File, F&& Modal, const std::function<void()>& Prepare = {}) {
    // Modal returns only when its window closes, so the picture is taken from inside it: the
    // backend calls OnWait when it has nothing left to handle. The first call prepares, saves and
    // presses Escape; later calls only press Escape.
    bool Shot = false;
    HeadlessBackend().OnWait = [&] {
        // One Escape may not be enough, for example when an open list inside the dialog takes it.
        // The repeated key keeps the run from waiting forever.
        if (Shot) {
            HeadlessBackend().KeyStroke(VK_ESCAPE);
            return;
        }
        // Set before the preparation and the message handling, so that a wait reached from within
        // them cannot take a second picture.
        Shot = true;
        if (Prepare) {
            Prepare();
        }
        Application()->ProcessMessages();
        SaveWindow(GetTopLevelWindows().front(), File);
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    Modal();
    // The hook refers to local variables of this call and must not outlive it.
    HeadlessBackend().OnWait = nullptr;
}

void MenuPage(const char* File) {
    TForm* Form = NewPageForm(u"Menu", 300, 200);
    Form->Show();
    auto* Menu = New<TPopupMenu>(Form);
    auto Add = [&](TMenuItem* Parent, const char16_t* Caption) {
        // The menu owns its items and the form owns the menu, so freeing the form is enough.
        auto* Item = New<TMenuItem>(Menu);
        Item->SetCaption(Caption);
        Parent->Add(Item);
        return Item;
    };
    Add(Menu->Items(), u"&Open")->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    Add(Menu->Items(), u"&Save")->SetDefault(true);
    // A caption of a single dash makes a separator line.
    Add(Menu->Items(), u"-");
    Add(Menu->Items(), u"Show &grid")->SetChecked(true);
    auto* Radio = Add(Menu->Items(), u"&Radio item");
    // Checked together with this setting shows a radio bullet instead of a check mark.
    Radio->SetRadioItem(true);
    Radio->SetChecked(true);
    Add(Menu->Items(), u"Disabled")->SetEnabled(false);
    auto* Sub = Add(Menu->Items(), u"Sub-&menu");
    Add(Sub, u"First");
    Add(Sub, u"Second");
    Application()->ProcessMessages();
    // The position is in screen coordinates, hence the form's own corner is added. Popup holds on
    // until the menu is closed, so it needs ShootModal.
    ShootModal(File, [&] { Menu->Popup(Form->Left() + 20, Form->Top() + 40); });
    Form->Free();
}

// Every style element the grids, edit boxes, drop-down forms and calendars draw, labelled, in
// the current look, painted straight into a picture.
class TStyleSheet {
public:
    TStyleSheet() : FBmp(New<TBitmap>()) {
        FBmp->SetPixelFormat(pf24bit);
        FBmp->SetSize(580, 350);
        FC = FBmp->Canvas();
        FC->Brush()->SetColor(StyleServices()->GetSystemColor(clBtnFace));
        FC->FillRect(Rect(0, 0, 580, 350));
        FC->Font()->SetName(u"Tahoma");
        FC->Font()->SetHeight(-11);
    }
    ~TStyleSheet() { FBmp->Free(); }
    // The destructor frees FBmp, so copies would free it twice.
    TStyleSheet(const TStyleSheet&) = delete;
    TStyleSheet& operator=(const TStyleSheet&) = delete;

    void Heading(int X, int Y, const String& Text) {
        FC->Brush()->SetStyle(bsClear);
        FC->Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
        FC->Font()->SetStyle({fsBold});
        FC->TextOut(X, Y, Text);
        FC->Font()->SetStyle({});
    }
    void Backdrop(const TRect& R) {
        // Heading and Label leave the brush clear, so the solid style has to be set again before
        // filling.
        FC->Brush()->SetStyle(bsSolid);
        FC->Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
        FC->FillRect(R);
    }
    void Label(int X, int Y, const String& Text) {
        FC->Brush()->SetStyle(bsClear);
        FC->Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
        FC->TextOut(X, Y, Text);
    }
    // The element over R with Caption in its text colour, centred (or below R when Below).
    void Element(const TThemedElementDetails& Details, const TRect& R, const String& Caption, bool Below = false) {
        StyleServices()->DrawElement(FC->Handle(), Details, R);
        if (Caption.empty()) {
            return;
        }
        // Below the element the caption gets a box 14 high and 30 wider on each side, because
        // names are longer than a small element. A size box from X = 30 to 47 gets a caption box
        // from 0 to 77, which is why the first one stands at 30.
        TRect Box = Below ? Rect(R.Left - 30, R.Bottom + 2, R.Right + 30, R.Bottom + 16) : R;
        // Text below stands on the sheet and takes the window text colour; text inside passes
        // clNone and is left to the element's own colour.
        const TColor Ink = Below ? StyleServices()->GetSystemColor(clWindowText) : clNone;
        StyleServices()->DrawText(FC->Handle(), Details, Caption, Box, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Ink);
    }
    TCanvas* Canvas() const { return FC; }
    void Save(const char* File) {
        SavePng(FBmp, Folder + u"/" + Utf8ToUtf16(File));
        std::printf("wrote %s\n", File);
    }

private:
    TBitmap* FBmp;
    TCanvas* FC = nullptr;
};

void SizeBoxesAndCells(TStyleSheet& Sheet, TCustomStyleServices* S) {
    Sheet.Heading(10, 8, u"Size boxes");
    const TThemedScrollBar Boxes[] = {tsSizeBoxTopLeftAlign, tsSizeBoxTopRightAlign, tsSizeBoxLeftAlign,
                                      tsSizeBoxRightAlign};
    const char16_t* BoxNames[] = {u"top left", u"top right", u"bottom left", u"bottom right"};
    for (int I = 0; I < 4; ++I) {
        Sheet.Element(S->GetElementDetails(Boxes[I]), Bounds(30 + I * 70, 28, 17, 17), BoxNames[I], true);
    }
    Sheet.Heading(10, 72, u"Fixed cells: classic and gradient");
    const TThemedGrid Cells[] = {tgClassicFixedCellNormal,  tgClassicFixedCellHot,  tgClassicFixedCellPressed,
                                 tgGradientFixedCellNormal, tgGradientFixedCellHot, tgGradientFixedCellPressed};
    const char16_t* CellNames[] = {u"Normal", u"Hot", u"Pressed"};
    for (int I = 0; I < 6; ++I) {
        // The first three cells are classic and the last three gradient, and I % 3 gives both
        // groups the same names: I = 4 is the hot gradient cell at X = 370.
        Sheet.Element(S->GetElementDetails(Cells[I]), Bounds(10 + I * 90, 90, 86, 22), CellNames[I % 3]);
    }
    Sheet.Heading(10, 124, u"List-view selection");
    Sheet.Backdrop(Rect(8, 140, 342, 164)); // a list shows its selection on the window colour
    Sheet.Element(S->GetElementDetails(tlGroupHeaderCloseSelected), Bounds(10, 142, 160, 20), u"Selected");
    Sheet.Element(S->GetElementDetails(tlGroupHeaderCloseSelectedNotFocused), Bounds(180, 142, 160, 20),
                  u"Selected, not focused");
}

void FramesAndCalendar(TStyleSheet& Sheet, TCustomStyleServices* S) {
    Sheet.Heading(10, 176, u"Small window frame and close buttons");
    // A drop-down form's frame: the caption band on top of the bottom frame, the inside left alone.
    Sheet.Element(S->GetElementDetails(twSmallFrameBottomActive), Bounds(10, 200, 160, 70), String());
    Sheet.Element(S->GetElementDetails(twSmallCaptionActive), Bounds(10, 196, 160, 6), String());
    const TThemedWindow Closes[] = {twSmallCloseButtonNormal, twSmallCloseButtonHot, twSmallCloseButtonPushed};
    const TThemedToolTip TipCloses[] = {tttCloseNormal, tttCloseHot, tttClosePressed};
    const char16_t* States[] = {u"normal", u"hot", u"pushed"};
    Sheet.Label(185, 202, u"Window");
    Sheet.Label(185, 250, u"Tool tip");
    for (int I = 0; I < 3; ++I) {
        Sheet.Element(S->GetElementDetails(Closes[I]), Bounds(240 + I * 44, 200, 18, 18), States[I], true);
        Sheet.Element(S->GetElementDetails(TipCloses[I]), Bounds(241 + I * 44, 248, 16, 16), States[I], true);
    }
    Sheet.Heading(380, 176, u"Month calendar");
    // Seven columns of 26 and five rows of 20, with a margin of 2 on each side: 186 x 104.
    const TRect Calendar = Bounds(380, 196, 7 * 26 + 4, 5 * 20 + 4);
    Sheet.Element(S->GetElementDetails(tmcBackground), Calendar, String());
    for (int Day = 1; Day <= 31; ++Day) {
        // Cells count from 0 with Monday in the first column. Day 1 is cell 2, the third column;
        // day 9 is cell 10, so column 3 and row 1, at (460, 218); day 31 is cell 32 and still fits
        // in the fifth row.
        const int Cell = Day + 1; // the month starts on a Wednesday
        const TRect R = Bounds(Calendar.Left + 2 + (Cell % 7) * 26, Calendar.Top + 2 + (Cell / 7) * 20, 26, 20);
        TThemedMonthCal State = tmcBackground;
        if (Day == 9) {
            State = tmcGridCellBackgroundHot;
        } else if (Day == 12 || Day == 17) {
            State = tmcGridCellBackgroundSelected;
        } else if (Day == 13) {
            State = tmcGridCellBackgroundSelectedHot;
        }
        const TThemedElementDetails Details = S->GetElementDetails(State);
        // The background was painted once for the whole calendar, so an ordinary day adds only its
        // number.
        if (State != tmcBackground) {
            S->DrawElement(Sheet.Canvas()->Handle(), Details, R);
        }
        // Drawn after the selection so that the mark lies on top. Day 17 shows it over a selected
        // cell, day 24 on a plain one.
        if (Day == 17 || Day == 24) {
            S->DrawElement(Sheet.Canvas()->Handle(), S->GetElementDetails(tmcGridCellBackgroundToday), R);
        }
        TRect Box = R;
        S->DrawText(Sheet.Canvas()->Handle(), Details, IntToStr(Day), Box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    Sheet.Label(380, 306, u"Hot 9, selected 12 and 17,");
    Sheet.Label(380, 322, u"selected and hot 13, today 17 and 24");
}

// Pop-up menu elements (filter drop-down menu buttons)
void PopupMenuElements(TStyleSheet& Sheet, TCustomStyleServices* S) {
    Sheet.Heading(10, 288, u"Pop-up menu items and separator");
    Sheet.Element(S->GetElementDetails(tmPopupItemNormal), Bounds(10, 306, 110, 20), u"Item");
    Sheet.Element(S->GetElementDetails(tmPopupItemHot), Bounds(125, 306, 110, 20), u"Hot item");
    // An item without text serves as the ground for the separator drawn over the same rectangle
    // next.
    Sheet.Element(S->GetElementDetails(tmPopupItemNormal), Bounds(240, 306, 110, 20), String());
    Sheet.Element(S->GetElementDetails(tmPopupSeparator), Bounds(240, 306, 110, 20), u"Separator", true);
}

void StylesPage(const char* File) {
    TStyleSheet Sheet;
    // Asked for on each call, so the same function gives the classic or the themed sheet,
    // depending on the look in force when main calls it.
    TCustomStyleServices* S = StyleServices();
    SizeBoxesAndCells(Sheet, S);
    FramesAndCalendar(Sheet, S);
    PopupMenuElements(Sheet, S);
    Sheet.Save(File);
}

} // namespace

// Returns 0 when the run got to its end, 1 when a page threw an Exception, which skips the pages
// after it, and 2 when no folder was given.
int main(int Argc, char** Argv) {
    if (Argc < 2) {
        std::fprintf(stderr, "usage: kx_gallery <folder>\n");
        return 2;
    }
    Folder = Utf8ToUtf16(Argv[1]);
    try {
        // The editor's own start-up, so every page paints with the defaults the product has (the
        // grids' default draw style among them).
        InitKestrixUnits();
        ButtonsPage("buttons-classic.png");
        PanelsPage("panels-classic.png");
        EditsPage("edits-classic.png");
        MaskEditsPage("maskedits-classic.png");
        PagesPage("pages-classic.png");
        MenuPage("menu-classic.png");
        ShootModal("messagebox.png", [] {
            MessageBox(u"Были сделаны изменения. Сохранить?", u"Внимание", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        });
        ShootModal("messagedlg-error.png", [] { MessageDlg(u"Something failed.", mtError, {mbOK}, 0); });
        // Used twice: once as the dialog opens, and once with a preparation step that clicks its
        // file type box first.
        const auto OpenDialog = [] {
            TOpenDialog* Dialog = New<TOpenDialog>(nullptr);
            Dialog->SetFilter(u"Text|*.txt|All|*");
            Dialog->SetFileName(u"sms.ini");
            Dialog->Execute();
            Dialog->Free();
        };
        ShootModal("opendialog.png", OpenDialog);
        ShootModal("opendialog-types.png", OpenDialog, [] {
            // The box is found by its component name in the active form, so this depends on the
            // dialog's naming. The point (10, 10) lies inside the box and is turned into screen
            // coordinates for the click.
            auto* Types = dynamic_cast<TControl*>(Screen()->ActiveForm()->FindComponent(u"FileTypeBox"));
            HeadlessBackend().Click(Types->ClientToScreen({10, 10}));
        });
        StylesPage("styles-classic.png");
        FoundationPages(Folder, "classic");
        EditButtonPages(Folder, "classic");
        GridFramePage("classic");
        GridPaintPage("classic");
        ListboxPage("classic");
        GripMenuPages(Folder, "classic");
        DBEditPages("classic");
        DBMemoPages("classic");
        DBComboPages(Folder, "classic");
        DropDownPages(Folder, "classic");
        NumberPages(Folder, "classic");
        CalendarPages("classic");
        DateTimeEditPages(Folder, "classic");
        ImagingPages(Folder, "classic");
        DataProviderPages(Folder, "classic");
        AnimationPages(Folder, "classic");
        AxisGridPage(Folder, "classic");
        AxisGridEditPages(Folder, "classic");
        DBGridPages("classic");
        DBGridTitleIndicatorPages("classic");
        DBGridMultiTitlePages("classic");
        DBGridDetailPanelPages("classic");
        DBGridCellPages("classic");
        DBGridInputPages(Folder, "classic");
        DBGridMessagePages(Folder, "classic");
        DBGridSearchPages("classic");
        SearchNavigatorPages("classic");
        FindLookupPages("classic");
        DBGridFilterRowPages(Folder, "classic");
        DBGridFilterFormPages("classic");
        DBGridRowPanelPages(Folder, "classic");
        DBGridGroupingPages("classic");
        RichEditPages("classic");
        RichPicturePages(Folder, "classic");
        ComCtrlsPages(Folder, "classic");
        // Switches the look for the rest of the block, so what needs the classic look must come
        // before it. Being a local of the try block, it is destroyed before DoneKestrixUnits runs,
        // both at the normal end and after an exception.
        TStyleServicesScope Themed(true);
        // The list is kept by hand beside the classic one, so a new page meant for both looks has
        // to be added twice. Panels, plain edits, the menu and the dialogs are taken only in the
        // classic look.
        StylesPage("styles-themed.png");
        FoundationPages(Folder, "themed");
        EditButtonPages(Folder, "themed");
        GridFramePage("themed");
        GridPaintPage("themed");
        ListboxPage("themed");
        GripMenuPages(Folder, "themed");
        DBEditPages("themed");
        DBMemoPages("themed");
        DBComboPages(Folder, "themed");
        DropDownPages(Folder, "themed");
        NumberPages(Folder, "themed");
        CalendarPages("themed");
        DateTimeEditPages(Folder, "themed");
        ImagingPages(Folder, "themed");
        DataProviderPages(Folder, "themed");
        AnimationPages(Folder, "themed");
        AxisGridPage(Folder, "themed");
        AxisGridEditPages(Folder, "themed");
        DBGridPages("themed");
        DBGridTitleIndicatorPages("themed");
        DBGridMultiTitlePages("themed");
        DBGridDetailPanelPages("themed");
        DBGridCellPages("themed");
        DBGridInputPages(Folder, "themed");
        DBGridMessagePages(Folder, "themed");
        DBGridSearchPages("themed");
        SearchNavigatorPages("themed");
        FindLookupPages("themed");
        DBGridFilterRowPages(Folder, "themed");
        DBGridFilterFormPages("themed");
        DBGridRowPanelPages(Folder, "themed");
        DBGridGroupingPages("themed");
        RichEditPages("themed");
        RichPicturePages(Folder, "themed");
        ComCtrlsPages(Folder, "themed");
        ButtonsPage("buttons-themed.png");
        PagesPage("pages-themed.png");
        MaskEditsPage("maskedits-themed.png");
    } catch (const Exception& E) {
        // Messages are UTF-16 inside the program and are converted for the narrow error stream.
        std::fprintf(stderr, "error: %s\n", Utf16ToUtf8(E.Message()).c_str());
        DoneKestrixUnits();
        return 1;
    }
    DoneKestrixUnits();
    return 0;
}
