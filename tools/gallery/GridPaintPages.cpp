// GridPaintPages.cpp: see the header. The pop-up list box is a top-most window of its own; the page
// lays its image over the form's where the desktop would show it.
#include "GridPaintPages.h"

#include "FoundationPages.h"
#include "GridFramePages.h"

#include "gridbase/CustomListboxKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <string>

namespace kx {

namespace {

// The placeholder cells, with the focus frame that descendants draw on the focused cell and the
// text "edit col:row" in the editor.
class TGalleryGridKx : public TCustomGridKx {
protected:
    // The frame is drawn after the inherited painting so that it lies on top of the cell. It needs
    // both the focused state and the default setting that asks for a frame.
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        TCustomGridKx::PaintCell(ACol, ARow, State, ARect);
        if (State.Contains(gdFocused) && GridDefaultDrawFocusFrame()) {
            Canvas()->DrawFocusRect(ARect);
        }
    }
    // The text names the cell, so the picture proves which one is being edited: the editor on
    // column 2, row 3 reads "edit 2:3".
    String CellEditText(int ACol, int ARow) override { return u"edit " + IntToStr(ACol) + u":" + IntToStr(ARow); }
};

TLabel* PutLabel(TForm* Form, int X, int Y, int W, const char16_t* Caption) {
    auto* Label = New<TLabel>(Form);
    Label->SetBounds(X, Y, W, 14);
    Label->SetCaption(Caption);
    Label->SetParent(Form);
    return Label;
}

// Sets up the same 12 by 30 cell layout for each of the page's grids, so they differ only in
// place, size, reading direction and the options set afterwards.
TGalleryGridKx* PutGrid(TForm* Form, int X, int Y, int W, int H, bool Rtl) {
    auto* Grid = New<TGalleryGridKx>(Form);
    Grid->SetBounds(X, Y, W, H);
    Grid->SetRolColCount(12);
    Grid->SetRolRowCount(30);
    Grid->SetFixedColCount(2);
    Grid->SetFrozenColCount(1);
    Grid->SetContraColCount(1);
    Grid->SetContraRowCount(1);
    Grid->SetColWidthAt(0, 24);
    Grid->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
    Grid->SetParent(Form);
    return Grid;
}

// Small coloured squares, one per row.
TImageList* MakeImages(TComponent* Owner) {
    auto* Images = New<TImageList>(Owner);
    Images->SetWidth(16);
    Images->SetHeight(16);
    const TColor Colours[] = {clRed, clGreen, clBlue, clOlive, clPurple, clTeal};
    for (TColor C : Colours) {
        TBitmap* Bmp = New<TBitmap>();
        Bmp->SetSize(16, 16);
        // Fuchsia fills the whole tile first and serves as the mask colour in AddMasked. None of
        // the six square colours equals it, so only the margin turns transparent.
        Bmp->Canvas()->Brush()->SetColor(clFuchsia);
        Bmp->Canvas()->FillRect(TRect{0, 0, 16, 16});
        Bmp->Canvas()->Brush()->SetColor(C);
        Bmp->Canvas()->Pen()->SetColor(clBlack);
        // The right and bottom bounds are exclusive, so the square covers pixels 2 to 13: 12 by 12
        // with a black outline, inside a 2-pixel margin.
        Bmp->Canvas()->Rectangle(2, 2, 14, 14);
        Images->AddMasked(Bmp, clFuchsia);
        // The bitmap was made without an owner, so each pass has to release its own.
        Bmp->Free();
    }
    return Images;
}

} // namespace

void GridPaintPage(const char* Look) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(u"Grid painting");
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, 640, 600);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    PutLabel(Form, 10, 6, 600,
             u"Fixed columns 0-1 (1 frozen), fixed row 0, contra column and row; selection 3:2 to 5:4, focused 5:4");
    TGalleryGridKx* Grid = PutGrid(Form, 10, 22, 610, 200, false);
    PutLabel(Form, 10, 230, 600, u"Right to left, row select; column 5 being sized (the two sizing lines)");
    TGalleryGridKx* Rtl = PutGrid(Form, 10, 246, 610, 180, true);
    Rtl->SetOptions(Rtl->Options() | TGridOptionsKx{goRowSelectKx});
    PutLabel(Form, 10, 434, 600, u"The cell editor open on 2:3 (always shown)");
    TGalleryGridKx* Editing = PutGrid(Form, 10, 450, 610, 120, false);
    Editing->SetOptions(Editing->Options() | TGridOptionsKx{goEditingKx, goAlwaysShowEditorKx});
    Form->Show();
    Application()->ProcessMessages();
    // The current cell has to be set first, since the editor opens on it.
    Editing->MoveCurrentCell(2, 3, true);
    Editing->ShowCellEditor();
    Rtl->MoveCurrentCell(4, 3, true);
    // A press on column 5's far edge in the title row, dragged 25 pixels outward and held.
    const TPoint Edge = Rtl->ClientToScreen(TPoint{Rtl->CellRect(5, 0).Left, 10});
    HeadlessBackend().MouseMove(Edge);
    HeadlessBackend().MouseDown(Edge);
    Application()->ProcessMessages();
    // Moving left is outward here, so the drag widens the column. The button stays down until
    // after the save, as the sizing lines belong to a drag in progress.
    HeadlessBackend().MouseMove(TPoint{Edge.X - 25, Edge.Y});
    Application()->ProcessMessages();
    Grid->MoveCurrentCell(5, 4, true);
    // The anchor is set after the move to 5:4, so the selection spans from 3:2 to the current
    // cell, 3 columns by 3 rows.
    Grid->SetAnchorCell(3, 2, false);
    Grid->SetFocus();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), (std::string("gridpaint-") + Look + ".png").c_str());
    // The release comes at the point where the drag stopped, so it adds no further movement, and
    // it ends the drag before the form is freed.
    HeadlessBackend().MouseUp(TPoint{Edge.X - 25, Edge.Y});
    Application()->ProcessMessages();
    Form->Free();
}

void ListboxPage(const char* Look) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(u"List boxes");
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, 420, 320);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    TImageList* Images = MakeImages(Form);
    PutLabel(Form, 10, 6, 180, u"List box with images");
    auto* List = New<TCustomListboxKx>(Form);
    List->SetBounds(10, 22, 180, 150);
    List->SetItemHeight(18);
    // Images 0 to 5 follow the order of the first six item names, red to teal. The last three
    // items have an index beyond the end of the image list.
    List->SetImageList(Images);
    for (const char16_t* S :
         {u"Red", u"Green", u"Blue", u"Olive", u"Purple", u"Teal", u"Seventh", u"Eighth", u"Ninth"}) {
        List->Items()->Add(S);
    }
    List->SetParent(Form);
    PutLabel(Form, 10, 180, 180, u"List-view themed selection");
    auto* Themed = New<TCustomListboxKx>(Form);
    Themed->SetBounds(10, 196, 180, 80);
    Themed->SelectionDrawParams()->SetSelectionStyle(gsdsListViewThemedKx);
    for (const char16_t* S : {u"First", u"Second", u"Third", u"Fourth"}) {
        Themed->Items()->Add(S);
    }
    Themed->SetParent(Form);
    PutLabel(Form, 210, 6, 200, u"Pop-up list below an edit");
    auto* Edit = New<TEdit>(Form);
    Edit->SetBounds(210, 22, 180, 21);
    Edit->SetText(u"Item 3");
    Edit->SetParent(Form);
    Form->Show();
    List->SetItemIndex(2);
    Themed->SetItemIndex(1);
    Edit->SetFocus();

    auto* Popup = New<TPopupListboxKx>(Form);
    Popup->SetItemHeight(16);
    for (int I = 0; I < 25; ++I) {
        Popup->Items()->Add(u"Item " + IntToStr(I));
    }
    // Only the width matters here, chosen to equal the edit's 180. The height starts at 0 and is
    // read back through Height() after the row count is set.
    Popup->SetBounds(0, 0, 180, 0);
    Popup->SetRowCount(8);
    TPoint Pos;
    // Placement comes after the width and row count are set, so the popup already has its size.
    // Pos receives the result, and the next call moves the popup there with its size unchanged.
    PlacePopupNearEdit(Edit, Popup, 0, Pos);
    Popup->SetBounds(Pos.X, Pos.Y, Popup->Width(), Popup->Height());
    Popup->SetVisible(true);
    // Items are numbered from 0, so index 3 is "Item 3", the same text as in the edit.
    Popup->SetItemIndex(3);
    Application()->ProcessMessages();

    // Both images are taken after the messages are pumped, so the selections and the visible popup
    // are painted by then.
    TWindowImage Page = GetWindowImage(Form->Handle());
    TRect FormRect;
    TRect PopupRect;
    GetWindowRect(Form->Handle(), FormRect);
    GetWindowRect(Popup->Handle(), PopupRect);
    const TWindowImage Shown = GetWindowImage(Popup->Handle());
    for (int Y = 0; Y < Shown.Height; ++Y) {
        for (int X = 0; X < Shown.Width; ++X) {
            const int TX = PopupRect.Left - FormRect.Left + X;
            const int TY = PopupRect.Top - FormRect.Top + Y;
            // Popup pixels that fall outside the form's image are dropped. The others replace the
            // form's pixels outright, with no blending and no key colour, unlike Overlay.
            if (TX >= 0 && TY >= 0 && TX < Page.Width && TY < Page.Height) {
                Page.Pixels[TY * Page.Width + TX] = Shown.Pixels[Y * Shown.Width + X];
            }
        }
    }
    SaveImage(Page, std::string("listbox-") + Look + ".png");
    // The popup goes first, while its owner still exists. Freeing the form first would release the
    // popup too and leave this pointer dangling.
    Popup->Free();
    Form->Free();
}

} // namespace kx
