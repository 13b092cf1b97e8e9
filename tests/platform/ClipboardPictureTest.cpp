// Tests of pictures on the clipboard: a graphic with a registered format of its own puts it beside
// a bitmap of its first frame, a paste takes the registered format before the bitmap, and once the
// class is unregistered the bitmap is what comes back.
#include "GraphicsTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/PlatformInit.h"

#include <algorithm>

namespace kx::test {
namespace {

// The number is known only at run time, once SetUp has registered the name. It is global because
// TFramesPicture compares against it without access to the fixture.
UINT GFramesFormat = 0;

// A picture of several frames with a format of its own, as an animation format would have; on
// the clipboard its first frame also goes as a bitmap, for programs that know no better.
class TFramesPicture : public TGraphic {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFramesPicture>(u"TFramesPicture", &TGraphic::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Copies the format's bytes and the frame. Frame() creates the bitmap if this picture has none
    // yet, so the pixels have a place to go; a source of another class is left to the base.
    void Assign(const TPersistent* Source) override {
        const auto* Other = dynamic_cast<const TFramesPicture*>(Source);
        if (!Other) {
            TGraphic::Assign(Source);
            return;
        }
        Own = Other->Own;
        Frame()->Assign(Other->FFrame.get());
    }
    // A picture whose frame was never made counts as empty and measures 0 x 0.
    bool Empty() const override { return !FFrame || FFrame->Empty(); }
    int Width() const override { return FFrame ? FFrame->Width() : 0; }
    // The size comes from the frame alone, so setting it on the picture has no effect.
    void SetWidth(int) override {}
    int Height() const override { return FFrame ? FFrame->Height() : 0; }
    void SetHeight(int) override {}
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}

    // Delivers two formats by two routes: the picture's own bytes go straight onto the clipboard,
    // while the bitmap is handed back in Format and Data for the caller to put there.
    void SaveToClipboardFormat(Word& Format, TBytes& Data) override {
        Clipboard()->SetAsData(GFramesFormat, Own);
        FFrame->SaveToClipboardFormat(Format, Data);
    }
    void LoadFromClipboardFormat(Word Format, const TBytes& Data) override {
        if (Format != GFramesFormat) {
            TGraphic::LoadFromClipboardFormat(Format, Data); // raises
        }
        // Data holds no pixels for the frame. They are taken from the bitmap lying beside it on
        // the clipboard; without one, the bytes are still loaded and the frame stays as it was.
        Own = Data;
        if (Clipboard()->HasFormat(CF_BITMAP)) {
            Frame()->LoadFromClipboardFormat(CF_BITMAP, Clipboard()->AsData(CF_BITMAP));
        }
    }

    // Makes the bitmap on first use. The picture keeps ownership of the pointer it returns.
    TBitmap* Frame() {
        if (!FFrame) {
            FFrame.reset(New<TBitmap>());
        }
        return FFrame.get();
    }
    TBytes Own; // the format's own bytes

protected:
    void Draw(TCanvas&, const TRect&) override {}

private:
    TOwnedPtr<TBitmap> FFrame;
};

class ClipboardPictureTest : public GraphicsTest {
protected:
    void SetUp() override {
        InitPlatform();
        GFramesFormat = RegisterClipboardFormat(u"Kestrix Frames");
        TPicture::RegisterClipboardFormat(static_cast<Word>(GFramesFormat), TFramesPicture::StaticClass());
        Clipboard()->Clear();
    }
    void TearDown() override {
        // The first test has already unregistered the class itself, so this call may find nothing
        // left to remove.
        TPicture::UnregisterGraphicClass(TFramesPicture::StaticClass());
        Clipboard()->Clear();
    }

    // A picture whose 6 x 4 first frame is white with a red pixel at (2, 1).
    static TOwned<TFramesPicture> Frames() {
        TOwned<TFramesPicture> F(New<TFramesPicture>());
        F->Frame()->SetPixelFormat(pf24bit);
        // The size must be set before drawing, since pixel (2, 1) exists only once the bitmap is 6
        // x 4.
        F->Frame()->SetSize(6, 4);
        F->Frame()->Canvas()->SetPixel(2, 1, clRed);
        // The bytes include 0 and 0xFF, so any step that handled them as text would spoil the
        // later comparison.
        F->Own = {'F', 'R', 0, 1, 2, 0xFF};
        return F;
    }
};

TEST_F(ClipboardPictureTest, TheRegisteredFormatBesideTheBitmapIsTheOnePastedBack) {
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(static_cast<Word>(GFramesFormat)));
    const std::vector<Word> Order = TPicture::ClipboardFormats();
    ASSERT_GE(Order.size(), 2u);
    EXPECT_EQ(Order.back(), CF_BITMAP) << "registered first, at start-up, yet tried last";
    // SetUp registers the format anew for each test, so an entry left behind by an earlier one
    // would show up here as a second.
    EXPECT_EQ(std::count(Order.begin(), Order.end(), static_cast<Word>(GFramesFormat)), 1);
    TOwned<TFramesPicture> F = Frames();
    // Assign makes the picture save itself, and that call sets GFramesFormat on the clipboard from
    // within. Adding the returned bitmap afterwards must not start a new content, or the first
    // format would be lost.
    Clipboard()->Assign(F.get());
    EXPECT_TRUE(Clipboard()->HasFormat(GFramesFormat));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP)) << "both formats stay: the hook's own and the main one";

    TOwned<TPicture> Pasted(New<TPicture>());
    Pasted->Assign(Clipboard());
    // Got belongs to Pasted, so it is used only until the second Assign puts another graphic in
    // its place.
    auto* Got = dynamic_cast<TFramesPicture*>(Pasted->Graphic());
    ASSERT_NE(Got, nullptr) << "the registered format comes before the bitmap";
    EXPECT_EQ(Got->Own, F->Own);
    ASSERT_EQ(Got->Width(), 6);
    // The red pixel can only have come through CF_BITMAP, as Own carries no image; this shows that
    // both formats were read in one paste.
    EXPECT_EQ(Px(*Got->Frame(), 2, 1), ColorToRGB(clRed));

    // The clipboard content is not touched here. Only the registration changes, so the different
    // result below comes from the choice TPicture makes among the formats.
    TPicture::UnregisterGraphicClass(TFramesPicture::StaticClass());
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(static_cast<Word>(GFramesFormat)));
    Pasted->Assign(Clipboard());
    ASSERT_NE(dynamic_cast<TBitmap*>(Pasted->Graphic()), nullptr) << "without the class, the bitmap";
    EXPECT_EQ(Pasted->Width(), 6);
    EXPECT_EQ(Px(*Pasted->Bitmap(), 2, 1), ColorToRGB(clRed));
}

TEST_F(ClipboardPictureTest, ABitmapGoesAndComesBackAsABitmap) {
    TOwned<TBitmap> Bmp = MakeBitmap(5, 3);
    // The last pixel of the last row in a 5 x 3 bitmap, where a mistake in row order or row length
    // would show.
    Bmp->Canvas()->SetPixel(4, 2, clBlue);
    TOwned<TPicture> Source(New<TPicture>());
    Source->SetGraphic(Bmp.get());
    Clipboard()->Assign(Source.get());
    // A plain bitmap has no second format of its own, unlike TFramesPicture.
    EXPECT_EQ(Clipboard()->FormatCount(), 1);

    TOwned<TPicture> Pasted(New<TPicture>());
    // This paste goes through the bitmap rather than the picture, so no choice among registered
    // classes is involved.
    Pasted->Bitmap()->Assign(Clipboard());
    EXPECT_EQ(Pasted->Width(), 5);
    EXPECT_EQ(Px(*Pasted->Bitmap(), 4, 2), ColorToRGB(clBlue));
}

TEST_F(ClipboardPictureTest, NoPictureOnTheClipboardRaisesAndKeepsThePicture) {
    TOwned<TBitmap> Bmp = MakeBitmap(5, 3);
    TOwned<TPicture> Pasted(New<TPicture>());
    Pasted->SetGraphic(Bmp.get());
    Clipboard()->SetAsText(u"not a picture");
    EXPECT_THROW(Pasted->Assign(Clipboard()), EInvalidGraphic);
    EXPECT_EQ(Pasted->Width(), 5);
    EXPECT_THROW(Pasted->Bitmap()->Assign(Clipboard()), EInvalidGraphic);
    EXPECT_THROW(Pasted->LoadFromClipboardFormat(CF_UNICODETEXT, {}), EInvalidGraphic);
}

TEST_F(ClipboardPictureTest, BrokenBitmapBytesRaiseAndKeepThePicture) {
    TOwned<TBitmap> Bmp = MakeBitmap(5, 3);
    TOwned<TPicture> Pasted(New<TPicture>());
    Pasted->SetGraphic(Bmp.get());
    // The bytes start like a bitmap file but stop after 5, well inside its header. The format is
    // therefore accepted and the failure comes while decoding, at which point the old 5-pixel-wide
    // graphic must still be in place.
    Clipboard()->SetAsData(CF_BITMAP, {'B', 'M', 1, 2, 3});
    EXPECT_THROW(Pasted->Assign(Clipboard()), EInvalidGraphic);
    EXPECT_EQ(Pasted->Width(), 5);
}

} // namespace
} // namespace kx::test
