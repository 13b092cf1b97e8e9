// Tests of the image box: loading from a blob field, the unloaded caption, zoom and pan, the
// context menu's presence rules, the focus frame, Escape, the clipboard operations on a read-only
// link, a broken blob, and the picture editor dialog's buttons and results.
#include "EditorsTestSupport.h"

#include "editors/DBImageKx.h"
#include "editors/PictureEditFormsKx.h"

#include "gridbase/GraphicProvidersKx.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinApi.h"

#include <filesystem>
#include <unistd.h>

namespace kx::test {
namespace {

// The caller owns the bitmap returned, so the callers here take it into a TOwnedPtr at once. The
// rectangle's right and bottom are exclusive, so {0, 0, W, H} covers every pixel.
TBitmap* NewBitmap(int W, int H, TColor Color) {
    TBitmap* Bmp = New<TBitmap>();
    Bmp->SetSize(W, H);
    Bmp->Canvas()->Brush()->SetColor(Color);
    Bmp->Canvas()->FillRect(TRect{0, 0, W, H});
    return Bmp;
}

// Goes through SaveToStream so that the blob holds the same bytes a saved bitmap has. The result
// is built before the stream and the bitmap are freed on the way out.
TBytes BitmapBytes(int W, int H, TColor Color) {
    TOwnedPtr<TBitmap> Bmp(NewBitmap(W, H, Color));
    TOwnedPtr<TBytesStream> Stream(New<TBytesStream>());
    Bmp->SaveToStream(*Stream);
    return Stream->Bytes();
}

// Separators come back as "-" and keep their places, so a comparison of the whole list checks the
// order and the grouping as well as the items.
std::vector<String> MenuCaptions(TPopupMenu* Menu) {
    std::vector<String> Result;
    for (int I = 0; I < Menu->Items()->Count(); ++I) {
        Result.push_back(Menu->Items()->Items(I)->Caption());
    }
    return Result;
}

// Ends a modal loop from its wait script: the result, and a message to wake the loop.
void EndModal(TCustomForm* Form, TModalResult Result) {
    Form->SetModalResult(Result);
    PostMessage(Form->Handle(), WM_NULL, 0, 0);
}

// Matches the whole caption, so the dots count: "Save..." is found, "Save" is not.
bool Has(const std::vector<String>& List, const String& S) {
    return std::find(List.begin(), List.end(), S) != List.end();
}

// The first row's Data holds a red bitmap of 40 by 20, and the second row has none. Width 40
// therefore marks the stored picture throughout, and Table->Next() is the way to an empty one.
class DBImageKxTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Table->Edit();
        Table->FieldByName(u"Data")->SetAsBytes(BitmapBytes(40, 20, clRed));
        // Posting returns the table to dsBrowse, so a dsEdit seen later in a test was caused by
        // the box and not by this preparation.
        Table->Post();
    }

    // The form owns the box, so tests don't free it. An empty field name leaves it unbound.
    TDBImageKx* PutImage(const String& FieldName = u"Data") {
        auto* Box = New<TDBImageKx>(Form);
        // The counter keeps the names distinct when a test puts two boxes on the same form.
        Box->SetName(u"Image" + IntToStr(++BoxCount));
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 200, 150);
        if (!FieldName.empty()) {
            Box->SetDataSource(Source);
            Box->SetDataField(FieldName);
        }
        // Lets the messages queued by the binding run, so that a test starts from a settled box.
        Application()->ProcessMessages();
        return Box;
    }

    // Looks for the caption in a band of 16 rows about the middle, leaving out 20 pixels at each
    // side. In an image of 200 by 150 that is rows 67 to 82 and columns 20 to 179, away from the
    // borders.
    static int DarkPixelsNearCentre(TDBImageKx* Box) {
        Box->Repaint();
        const TWindowImage Img = GetWindowImage(Box->Handle());
        int Count = 0;
        for (int Y = Img.Height / 2 - 8; Y < Img.Height / 2 + 8; ++Y) {
            for (int X = 20; X < Img.Width - 20; ++X) {
                // Only pure black counts; the blended edge pixels of smoothed text do not.
                Count += Img.PixelColor(X, Y) == 0 ? 1 : 0;
            }
        }
        return Count;
    }
};

TEST_F(DBImageKxTest, BlobFieldLoadsTheRecordsPicture) {
    TDBImageKx* Box = PutImage();
    EXPECT_TRUE(Box->PictureLoaded());
    ASSERT_NE(Box->Picture()->Graphic(), nullptr);
    EXPECT_EQ(Box->Picture()->Width(), 40);
    EXPECT_FALSE(Box->IsEmpty());
    Table->Next(); // no picture in the second row
    EXPECT_TRUE(Box->IsEmpty());
}

TEST_F(DBImageKxTest, TextFieldNeverLoadsAndShowsTheLabelInParentheses) {
    TDBImageKx* Box = PutImage(u"Name");
    // Even an explicit load must leave a text field's box unloaded, since the caption is drawn
    // only in that state.
    Box->LoadPicture();
    EXPECT_FALSE(Box->PictureLoaded());
    EXPECT_GT(DarkPixelsNearCentre(Box), 10); // "(Name)" in the window text colour
    TDBImageKx* Loaded = PutImage();
    // At the top left a picture 20 pixels high ends well above the scanned band, so the placement
    // itself cannot add dark pixels there.
    Loaded->SetPicturePlacement(ipTopLeftKx);
    Table->Next();
    EXPECT_EQ(DarkPixelsNearCentre(Loaded), 0); // an empty loaded picture shows nothing there
}

TEST_F(DBImageKxTest, WithoutAutoDisplayTheBoxLoadsOnEnterOrDoubleClick) {
    TDBImageKx* Box = PutImage();
    Box->SetAutoDisplay(false);
    // The box has already loaded this record by the time AutoDisplay is turned off. Only moving
    // away and back makes it take the record anew, this time without loading.
    Table->Next();
    Table->Prior();
    EXPECT_FALSE(Box->PictureLoaded());
    Focus(Box);
    Stroke(VK_RETURN);
    EXPECT_TRUE(Box->PictureLoaded());
    EXPECT_EQ(Box->Picture()->Width(), 40);
}

// ScaleRect keeps left and top and scales right and bottom; a centred placement therefore grows
// away from its top-left corner rather than around its centre (kept as the library does it).
TEST_F(DBImageKxTest, ZoomScalesTheDestinationRightAndBottom) {
    TDBImageKx* Box = PutImage();
    Box->SetPicturePlacement(ipTopLeftKx);
    Box->SetZoom(150);
    // 40 * 150 / 100 = 60 and 20 * 150 / 100 = 30; with left and top at 0 the scaled edges are
    // also the scaled size.
    EXPECT_EQ(Box->PictureDestRect(), (TRect{0, 0, 60, 30}));
    Box->SetPicturePlacement(ipCenterCenterKx);
    // The expected edges come from the unzoomed rectangle, so the test needs no fixed client size.
    // If the client were 196 wide, the picture would span 78 to 118; the zoomed right edge is then
    // 118 * 150 / 100 = 177, and the width grows from 40 to 99, not to 60.
    const TRect Plain = Box->Picture()->GetDestRect(Box->ClientRect(), ipCenterCenterKx);
    const TRect Zoomed = Box->PictureDestRect();
    EXPECT_EQ(Zoomed.Left, Plain.Left);
    EXPECT_EQ(Zoomed.Top, Plain.Top);
    EXPECT_EQ(Zoomed.Right, Plain.Right * 150 / 100);
    EXPECT_EQ(Zoomed.Bottom, Plain.Bottom * 150 / 100);
}

TEST_F(DBImageKxTest, WheelZoomsInStepsOfTenAndStopsAtZero) {
    TDBImageKx* Box = PutImage();
    Focus(Box);
    // The backend takes wheel and mouse positions in screen coordinates, so the point inside the
    // box is converted first.
    const TPoint At = HeadlessBackend().ScreenPoint(Box->Handle(), TPoint{50, 50});
    // Ten notches of ten take the zoom from 100 exactly to 0, and the further notch below shows
    // that it stops there instead of reaching -10.
    for (int I = 0; I < 10; ++I) {
        HeadlessBackend().Wheel(At, -WHEEL_DELTA);
    }
    Application()->ProcessMessages();
    EXPECT_EQ(Box->Zoom(), 0);
    // A zoom made with the wheel counts as temporary, the kind that the next load drops.
    EXPECT_TRUE(Box->ZoomIsTemporary());
    HeadlessBackend().Wheel(At, -WHEEL_DELTA);
    Application()->ProcessMessages();
    EXPECT_EQ(Box->Zoom(), 0);
    HeadlessBackend().Wheel(At, WHEEL_DELTA);
    Application()->ProcessMessages();
    EXPECT_EQ(Box->Zoom(), 10);
    // Turning zooming off keeps the zoom already reached and only stops further steps, hence 10
    // again after one more notch up.
    Box->SetZoomAllowed(false);
    HeadlessBackend().Wheel(At, WHEEL_DELTA);
    Application()->ProcessMessages();
    EXPECT_EQ(Box->Zoom(), 10);
}

TEST_F(DBImageKxTest, DraggingPansAndALoadResetsZoomAndPosition) {
    TDBImageKx* Box = PutImage();
    HeadlessBackend().MouseDown(HeadlessBackend().ScreenPoint(Box->Handle(), TPoint{50, 50}));
    HeadlessBackend().MouseMove(HeadlessBackend().ScreenPoint(Box->Handle(), TPoint{70, 40}));
    HeadlessBackend().MouseUp(HeadlessBackend().ScreenPoint(Box->Handle(), TPoint{70, 40}));
    Application()->ProcessMessages();
    // The offset is the distance dragged: 70 - 50 = 20 across and 40 - 50 = -10 down. A negative Y
    // means the picture moved up.
    EXPECT_EQ(Box->ImagePos(), (TPoint{20, -10}));
    EXPECT_TRUE(Box->Focused());
    Box->TemporaryZoomTo(130);
    // Away and back ends on the same record, so it is the load itself that resets the pan and the
    // temporary zoom, not a different picture.
    Table->Next();
    Table->Prior();
    EXPECT_EQ(Box->ImagePos(), (TPoint{0, 0}));
    EXPECT_EQ(Box->Zoom(), 100);
}

TEST_F(DBImageKxTest, ContextMenuOffersWhatTheBoxCanDo) {
    TDBImageKx* Box = PutImage();
    // The clipboard is shared state, so it is given text first. Otherwise a picture left there
    // earlier would add Paste to the list.
    Clipboard()->SetAsText(u"no picture");
    std::vector<String> Items = MenuCaptions(Box->SystemPopupMenu());
    EXPECT_EQ(Items, (std::vector<String>{u"Cut", u"Copy", u"Delete", u"-", u"Load...", u"Save...", u"-",
                                          u"Default Pos (Enter)"}));
    // With a picture on the clipboard Paste appears. The captions are asked for again after every
    // change, as they depend on the state at the time of the call.
    Box->CopyToClipboard();
    EXPECT_TRUE(Has(MenuCaptions(Box->SystemPopupMenu()), u"Paste"));
    Table->Next(); // an empty picture has nothing to save
    EXPECT_FALSE(Has(MenuCaptions(Box->SystemPopupMenu()), u"Save..."));
    Box->SetReadOnly(true);
    Items = MenuCaptions(Box->SystemPopupMenu());
    // The clipboard still holds the picture, so Paste is missing because of the read-only link
    // alone. The separators stay when the items between them go, which leaves two in a row, and
    // Copy is offered even on the empty row.
    EXPECT_EQ(Items, (std::vector<String>{u"Copy", u"-", u"-", u"Default Pos (Enter)"}));
}

TEST_F(DBImageKxTest, ReadOnlyLinkRefusesCutPasteAndDelete) {
    TDBImageKx* Box = PutImage();
    // Gives the clipboard a picture, so that the paste below fails only because the link is
    // read-only.
    Box->CopyToClipboard();
    Box->SetReadOnly(true);
    Box->CutToClipboard();
    EXPECT_NE(Box->Picture()->Graphic(), nullptr);
    Box->MenuItemDelete(nullptr);
    EXPECT_NE(Box->Picture()->Graphic(), nullptr);
    // On the empty row a paste that went through would show at once.
    Table->Next();
    Box->PasteFromClipboard();
    EXPECT_TRUE(Box->IsEmpty());
    // The refused paste must not open an edit either, or the row would be left in edit state with
    // nothing to write.
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DBImageKxTest, LoadFromTheMenuWritesTheFileUnlessReadOnly) {
    // The process id in the name keeps test processes running side by side from sharing one file.
    const std::string Path =
        (std::filesystem::temp_directory_path() / ("kx_dbimage_load_" + std::to_string(::getpid()) + ".bmp")).string();
    TOwnedPtr<TBitmap> Bmp(NewBitmap(9, 4, clGreen));
    Bmp->SaveToFile(Utf8ToUtf16(Path));
    String Title;
    // Stands in for the user, who picks the file and confirms. It captures locals by reference, so
    // it has to be removed before the test returns.
    SetOpenDialogHook([&](TOpenDialog& Dialog) {
        Title = Dialog.Title();
        Dialog.SetFileName(Utf8ToUtf16(Path));
        return true;
    });
    TDBImageKx* Box = PutImage();
    Box->SetReadOnly(true);
    // The dialog opens even on a read-only link, as the recorded title shows; only the file chosen
    // is not taken.
    Box->MenuItemLoad(nullptr);
    EXPECT_EQ(Box->Picture()->Width(), 40);
    EXPECT_EQ(Title, u"Load Picture");
    Box->SetReadOnly(false);
    Box->MenuItemLoad(nullptr);
    SetOpenDialogHook(nullptr);
    std::filesystem::remove(Path);
    EXPECT_EQ(Box->Picture()->Width(), 9);
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    // Decodes the posted field into a new picture, so the check does not depend on what the box
    // happens to show.
    TOwnedPtr<TPicture> Stored(CreatePictureFromBlobField(Table->FieldByName(u"Data")));
    EXPECT_EQ(Stored->Width(), 9);
}

// Delete used to remove the picture without entering edit state: the box showed no picture while
// the record still held it, and nothing was ever written.
TEST_F(DBImageKxTest, DeleteEntersEditingSoTheRemovalIsWritten) {
    TDBImageKx* Box = PutImage();
    Box->MenuItemDelete(nullptr);
    EXPECT_TRUE(Box->IsEmpty());
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    // A removed picture is stored as Null, not as a blob without bytes.
    EXPECT_TRUE(Table->FieldByName(u"Data")->IsNull());
}

TEST_F(DBImageKxTest, LeavingWritesTheRecordAndARefusedWriteKeepsTheFocus) {
    TDBImageKx* Box = PutImage();
    TDBEditKx* Other = PutBox(170);
    bool Refuse = true;
    // Removing the picture does not run this check yet. The field is written when the box is left,
    // so the exception comes up during the change of focus.
    Table->FieldByName(u"Data")->OnValidate = [&](TField*) {
        if (Refuse) {
            throw Exception(u"no pictures today");
        }
    };
    Focus(Box);
    Box->MenuItemDelete(nullptr);
    Focus(Other);
    EXPECT_TRUE(Box->Focused());
    // The refusal arrives among the collected errors instead of reaching the test as an exception.
    // ASSERT is used because the next line reads the first entry.
    ASSERT_EQ(Errors.size(), 1u);
    // rfind with position 0 tests for a prefix, so the reported message may go on after the
    // handler's text.
    EXPECT_EQ(Errors[0].rfind(u"no pictures today", 0), 0u);
    // The same removal is still pending in the box, so leaving again writes it without another
    // Delete.
    Refuse = false;
    Focus(Other);
    EXPECT_TRUE(Other->Focused());
    EXPECT_TRUE(Table->FieldByName(u"Data")->IsNull()); // written, not yet posted
    EXPECT_EQ(Table->State(), dsEdit);
}

TEST_F(DBImageKxTest, PasteWritesTheBitmapToTheField) {
    TDBImageKx* Box = PutImage();
    TOwnedPtr<TBitmap> Bmp(NewBitmap(7, 5, clBlue));
    Clipboard()->Assign(Bmp.get());
    // The second row has no picture, so the width of 7 can only come from the paste.
    Table->Next();
    Box->PasteFromClipboard();
    EXPECT_EQ(Box->Picture()->Width(), 7);
    Table->Post();
    TOwnedPtr<TPicture> Stored(CreatePictureFromBlobField(Table->FieldByName(u"Data")));
    EXPECT_EQ(Stored->Width(), 7);
    EXPECT_EQ(Stored->Height(), 5);
}

TEST_F(DBImageKxTest, EscapeRestoresTheFieldsPicture) {
    TDBImageKx* Box = PutImage();
    Focus(Box);
    Stroke(VK_DELETE, true); // Shift+Delete cuts
    EXPECT_TRUE(Box->IsEmpty());
    // The cut leaves the field's value alone until the box is left or the record posted, so Escape
    // can still read the picture back from it.
    Stroke(VK_ESCAPE);
    EXPECT_EQ(Box->Picture()->Width(), 40);
}

TEST_F(DBImageKxTest, BrokenBlobShowsAnEmptyPictureWithoutAnError) {
    Table->Edit();
    // The bytes start with the bitmap signature "BM" but end long before the 14 bytes of a bitmap
    // file header, so the format looks right and reading it still fails.
    Table->FieldByName(u"Data")->SetAsBytes(TBytes{'B', 'M', 1, 2, 3});
    Table->Post();
    TDBImageKx* Box = PutImage();
    // A picture that could not be read counts as loaded but empty. The repaint below checks that
    // drawing this state raises nothing either.
    EXPECT_TRUE(Box->PictureLoaded());
    EXPECT_TRUE(Box->IsEmpty());
    Box->Repaint();
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DBImageKxTest, ActiveBoxDrawsAFrameAndClassicStyleFillsOnFocus) {
    TDBImageKx* Box = PutImage();
    // Keeps the picture away from the left side, where the pixels are sampled; its red would
    // otherwise hide the frame and the fill.
    Box->SetPicturePlacement(ipBottomRightKx);
    auto* Other = PutBox(170);
    Focus(Other);
    Box->Repaint();
    EXPECT_NE(GetWindowImage(Box->Handle()).PixelColor(2, 2), ColorToRGB(clWindowFrame));
    Focus(Box);
    Box->Repaint();
    TWindowImage Img = GetWindowImage(Box->Handle());
    // The window image includes the border, so client positions are shifted by its width on one
    // side: a window of 200 with a client width of 196 gives (200 - 196) / 2 = 2.
    const int B = (Img.Width - Box->ClientWidth()) / 2; // the client edge
    // Client column 0 is where the focus frame runs; five pixels further in lies the background,
    // which keeps the box's colour until the classic style fills it.
    EXPECT_EQ(Img.PixelColor(B, B + 40), ColorToRGB(clWindowFrame));
    EXPECT_EQ(Img.PixelColor(B + 5, B + 40), ColorToRGB(Box->Color()));
    Box->SetSelectionDrawStyle(sdsClassicKx);
    Box->Repaint();
    Img = GetWindowImage(Box->Handle());
    EXPECT_EQ(Img.PixelColor(B + 5, B + 40), ColorToRGB(clHighlight));
}

// ---- picture editor dialog

class PictureEditorDialogTest : public DBImageKxTest {
protected:
    // The wait script belongs to the backend and outlives the test, while its captures may refer
    // to the test's locals. It is cleared before the base class takes the form down.
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        DBImageKxTest::TearDown();
    }
    // The dialog is one shared form that exists only after the default edit procedure has run. The
    // first call therefore runs it once on a throwaway picture and cancels; later calls return the
    // same form.
    TPictureEditorDialog* Dialog() {
        if (!PictureEditorDialog()) {
            TOwnedPtr<TPicture> Dummy(New<TPicture>());
            // Asks for the form when the script runs, as there is none yet when the script is set.
            HeadlessBackend().OnWait = [] { EndModal(PictureEditorDialog(), mrCancel); };
            DefaultEditPictureProcKx(Dummy.get());
        }
        return dynamic_cast<TPictureEditorDialog*>(PictureEditorDialog());
    }
    // Runs Edit; While runs once inside the modal loop, then the form closes with Result.
    bool RunEdit(TPicture* Picture, TDialogAllowedEditOperationsKx Ops, std::function<void()> While,
                 TModalResult Result) {
        // Must come before the script is set: on first use Dialog() installs a script of its own,
        // which would replace this one.
        TPictureEditorDialog* D = Dialog();
        HeadlessBackend().OnWait = [=] {
            HeadlessBackend().OnWait = nullptr;
            if (While) {
                While();
            }
            EndModal(D, Result);
        };
        return D->Edit(Picture, Ops);
    }
};

TEST_F(PictureEditorDialogTest, NoOperationsDisableEveryEditingButtonYetOkCopiesBack) {
    TOwnedPtr<TBitmap> Bmp(NewBitmap(12, 8, clRed));
    TOwnedPtr<TPicture> Picture(New<TPicture>());
    Picture->SetGraphic(Bmp.get());
    TPictureEditorDialog* D = Dialog();
    // Starts as true, so the test also fails if the script never runs inside the modal loop.
    bool AnyEnabled = true;
    EXPECT_TRUE(RunEdit(
        Picture.get(), {},
        [&] {
            AnyEnabled = false;
            for (TButton* B : {D->bCut(), D->bCopy(), D->bPaste(), D->Load(), D->Save(), D->Clear(), D->bZoomIn(),
                               D->bZoomOut(), D->bReset()}) {
                AnyEnabled = AnyEnabled || B->Enabled();
            }
        },
        mrOk));
    EXPECT_FALSE(AnyEnabled);
    EXPECT_EQ(Picture->Width(), 12);
}

TEST_F(PictureEditorDialogTest, ButtonsFollowTheAllowedOperations) {
    TOwnedPtr<TPicture> Picture(New<TPicture>());
    TPictureEditorDialog* D = Dialog();
    const struct {
        TDialogAllowedEditOperationsKx Ops;
        bool ZoomIn, Reset, Paste;
        const char* What;
    } Cases[] = {
        {{dealopShiftKx}, false, true, false, "shift alone enables reset only"},
        {{dealopZoomingKx}, true, true, false, "zooming enables reset too"},
        {{dealopPasteKx}, false, false, true, "paste alone"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The form is only closed, not freed, so its buttons can be read afterwards in the state
        // this run gave them.
        RunEdit(Picture.get(), Case.Ops, nullptr, mrCancel);
        EXPECT_EQ(D->bZoomIn()->Enabled(), Case.ZoomIn);
        EXPECT_EQ(D->bZoomOut()->Enabled(), Case.ZoomIn);
        EXPECT_EQ(D->bReset()->Enabled(), Case.Reset);
        EXPECT_EQ(D->bPaste()->Enabled(), Case.Paste);
    }
}

TEST_F(PictureEditorDialogTest, ClearThenOkEmptiesTheCallersPictureAndCancelLeavesIt) {
    TOwnedPtr<TBitmap> Bmp(NewBitmap(12, 8, clRed));
    TOwnedPtr<TPicture> Picture(New<TPicture>());
    Picture->SetGraphic(Bmp.get());
    TPictureEditorDialog* D = Dialog();
    // The dialog edits its own copy. Cancelling comes first, so the untouched picture can serve
    // the second run, where OK copies the emptiness back.
    EXPECT_FALSE(RunEdit(
        Picture.get(), {dealopClearKx}, [&] { D->Clear()->Click(); }, mrCancel));
    EXPECT_EQ(Picture->Width(), 12);
    EXPECT_TRUE(RunEdit(
        Picture.get(), {dealopClearKx}, [&] { D->Clear()->Click(); }, mrOk));
    EXPECT_EQ(Picture->Graphic(), nullptr);
    // The operation is still allowed, but with nothing left to clear the button turns itself off.
    EXPECT_FALSE(D->Clear()->Enabled());
}

TEST_F(PictureEditorDialogTest, ZoomButtonsStepByTenAndStopAtZero) {
    TOwnedPtr<TPicture> Picture(New<TPicture>());
    TPictureEditorDialog* D = Dialog();
    RunEdit(
        Picture.get(), {dealopZoomingKx},
        [&] {
            // Ten clicks take 100 to 0; the eleventh shows that the zoom stays there.
            for (int I = 0; I < 11; ++I) {
                D->bZoomOut()->Click();
            }
        },
        mrCancel);
    EXPECT_EQ(D->Image()->Zoom(), 0);
}

TEST_F(PictureEditorDialogTest, EllipsisButtonEditsTheFieldsPictureThroughTheDialog) {
    TDBImageKx* Box = PutImage();
    Box->EditButton()->SetStyle(ebsEllipsisKx);
    Box->EditButton()->SetVisible(true);
    Application()->ProcessMessages();
    // Creates the shared dialog before this test's script is set, so the button's click meets the
    // script below and not the one that cancels.
    TPictureEditorDialog* D = Dialog();
    HeadlessBackend().OnWait = [D] {
        HeadlessBackend().OnWait = nullptr;
        D->Clear()->Click();
        EndModal(D, mrOk);
    };
    TEditButtonControlKx* Control = Box->EditButtonControl();
    ASSERT_TRUE(Control->Visible());
    // The container of the button control ends two pixels short of the client area's right edge.
    EXPECT_EQ(Control->Parent()->Left() + Control->Parent()->Width(), Box->ClientWidth() - 2);
    // Returns only after the modal dialog has closed. The accepted result then goes through the
    // box into the record, which puts the table in edit state.
    Control->Click();
    Application()->ProcessMessages();
    EXPECT_TRUE(Box->IsEmpty());
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    EXPECT_TRUE(Table->FieldByName(u"Data")->IsNull());
}

} // namespace
} // namespace kx::test
