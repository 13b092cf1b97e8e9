/*
 * Checks how pictures are recognised, loaded from blob fields, placed and drawn, and how button
 * images, shared bitmaps and hint windows behave. Results are read back in three ways: from return
 * values, from the calls a canvas recorded, or from the pixels of a bitmap or window. The graphic
 * provider list and the shared alpha and text bitmaps are global and outlive a test, so the tests
 * that use them reset them first. Hint tests also have to pump the application's messages before a
 * window has anything to read.
 */
#include "gridbase/PicturesKx.h"

#include "gridbase/CacheAlphaBitmapKx.h"
#include "gridbase/GraphicProvidersKx.h"
#include "gridbase/ImageDrawKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/platform/ArrayDataSet.h"
#include "tests/platform/GraphicsTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {
namespace {

// A picture class whose reading fails with an error other than a broken picture.
class TFailingGraphic : public TBitmap {
public:
    // The reference is built on the first call and kept. Naming TBitmap as the parent makes the
    // class pass for a bitmap wherever class inheritance is tested.
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFailingGraphic>(u"TFailingGraphic", &TBitmap::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Raises a stream error, as opposed to the broken picture data that the loader answers with an
    // empty bitmap.
    void LoadFromStream(TStream&) override { throw EReadError(u"disk gone"); }
};

class TFailingProvider : public TGraphicProviderKx {
public:
    // The size is tested first, so a buffer shorter than four bytes is never read. For any other
    // data nullptr says that this provider does not recognise it.
    const TClassRef* GetImageClassForStream(const Byte* Start, std::size_t Size) const override {
        return Size >= 4 && std::string(reinterpret_cast<const char*>(Start), 4) == "FAIL"
                   ? &TFailingGraphic::StaticClass()
                   : nullptr;
    }
};

// Lets the bitmap write itself to a stream, so the bytes are a complete file image that can be
// loaded whole or cut short. They are copied into the string before both owners free their objects
// on return.
std::string BmpBytes(int W, int H) {
    TOwned<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetPixelFormat(pf24bit);
    Bmp->SetSize(W, H);
    TOwned<TMemoryStream> Stream(New<TMemoryStream>());
    Bmp->SaveToStream(*Stream);
    const auto* Data = static_cast<const char*>(Stream->Memory());
    return std::string(Data, Data + Stream->Size());
}

std::string WithGraphicHeader(const std::string& Data) {
    // The header records the length of the data alone, without its own eight bytes. The length
    // goes in lowest byte first: 300 (0x12C) is stored as 2C 01 00 00.
    const std::uint32_t Size = static_cast<std::uint32_t>(Data.size());
    std::string Header = {
        1, 0, 0, 1, char(Size & 0xFF), char((Size >> 8) & 0xFF), char((Size >> 16) & 0xFF), char(Size >> 24)};
    return Header + Data;
}

class PicturesKxTest : public GraphicsTest {
protected:
    void SetUp() override {
        // Emptying the list before filling it drops providers that another test registered, so
        // every test here starts with the built-in one.
        DoneGraphicProviderList();
        InitGraphicProviderList();
        Table = New<TArrayDataSet>(nullptr);
        Table->FieldDefs().Add(u"Pic", ftBlob);
        // The integer column is there to give the tests a field that is not a blob.
        Table->FieldDefs().Add(u"Num", ftInteger);
    }
    void TearDown() override {
        Table->Free();
        DoneGraphicProviderList();
    }

    // A graphic loaded from a one-row table holding Data.
    TOwned<TGraphic> Load(const std::string& Data, bool GraphicHeader = true) {
        // The rows are replaced while the table is closed, so reopening it puts the new single row
        // under the cursor for the field to read.
        Table->Close();
        Table->Rows().clear();
        Table->AddRow({Variant(AnsiString(Data)), Variant(1)});
        Table->Open();
        // The cast holds because "Pic" was defined as ftBlob; the result is used without a null
        // check, so renaming or retyping that column would crash here.
        auto* Blob = dynamic_cast<TBlobField*>(Table->FieldByName(u"Pic"));
        Blob->SetGraphicHeader(GraphicHeader);
        // The graphic is handed to the caller, who must own it; TOwned frees it when the test
        // drops it.
        return TOwned<TGraphic>(GraphicFromBlobField(Blob));
    }

    TArrayDataSet* Table = nullptr;
};

TEST_F(PicturesKxTest, BlobFieldsLoadAsBitmapsOrEmptyPictures) {
    EXPECT_EQ(GraphicProviderCount(), 1);
    struct Case {
        std::string Data;
        bool Header;
        int Width;
        const char* What;
    };
    const std::string Bmp = BmpBytes(3, 2);
    // Cutting the BMP at 30 bytes keeps its 14-byte file header and only part of the info header,
    // so the data still starts like a bitmap but cannot be read as one.
    const Case Cases[] = {
        {Bmp, true, 3, "a BM blob"},
        {WithGraphicHeader(Bmp), true, 3, "the 8-byte graphic header is skipped"},
        {"unknown bytes here", true, 0, "unknown data: an empty bitmap"},
        {Bmp.substr(0, 30), true, 0, "a truncated BMP: empty"},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true, 0, "a truncated PNG: empty"},
        {"", true, 0, "no data"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.What);
        TOwned<TGraphic> G = Load(K.Data, K.Header);
        // Bad or missing data gives an empty bitmap and not a null pointer; the checks below
        // dereference the result, so this one has to stop the test.
        ASSERT_NE(G, nullptr);
        EXPECT_TRUE(G->InheritsFrom(TBitmap::StaticClass()));
        EXPECT_EQ(G->Width(), K.Width);
        EXPECT_TRUE(static_cast<TBitmap*>(G.get())->IgnorePalette());
    }
    // A header whose size does not match stays part of the data, which then is no picture.
    EXPECT_EQ(Load(WithGraphicHeader(Bmp) + "x")->Width(), 0);
    // Not a blob field: nothing.
    EXPECT_EQ(GraphicFromBlobField(Table->FieldByName(u"Num")), nullptr);
    EXPECT_EQ(GraphicFromBlobField(nullptr), nullptr);
}

TEST_F(PicturesKxTest, OtherLoadFailuresPropagateAndPicturesCopyTheGraphic) {
    // Static, so the provider is still alive when TearDown empties the list after the test body
    // has ended.
    static const TFailingProvider Failing;
    RegisterGraphicProvider(Failing);
    RegisterGraphicProvider(Failing);
    EXPECT_EQ(GraphicProviderCount(), 2) << "registered once";
    // The provider picks TFailingGraphic by the first four bytes, and its EReadError must pass
    // through the loader instead of becoming an empty picture.
    EXPECT_THROW(Load("FAIL and more"), EReadError);

    // The row is set up by hand because Load returns a graphic, while CreatePictureFromBlobField
    // needs the field itself. Width and height differ so that a swap would show.
    Table->Close();
    Table->Rows().clear();
    Table->AddRow({Variant(AnsiString(BmpBytes(4, 5))), Variant(1)});
    Table->Open();
    TOwned<TPicture> Picture(CreatePictureFromBlobField(Table->FieldByName(u"Pic")));
    EXPECT_EQ(Picture->Width(), 4);
    EXPECT_EQ(Picture->Height(), 5);
}

TEST(CacheAlphaBitmapKxTest, SharedBitmapGrowsAndIsCapturedOnce) {
    InitGraphicsUnit();
    // Discards a bitmap left by an earlier test, whose larger size would otherwise carry over into
    // the checks below.
    FreeSharedCacheAlphaBitmap();
    EXPECT_FALSE(IsAlphaBitmapCaptured());
    SharedCacheAlphaBitmap(50, 20);
    // Each side grows on its own and does not shrink: 50 x 20 followed by a request for 100 x 10
    // gives 100 x 20.
    TCacheAlphaBitmapKx* Shared = SharedCacheAlphaBitmap(100, 10);
    EXPECT_EQ(Shared->Width(), 100);
    EXPECT_EQ(Shared->Height(), 20);
    EXPECT_EQ(Shared->PixelFormat(), pf32bit);
    // Capture and Release form a pair. While the bitmap is captured a second Capture raises, and
    // the failed attempt must not end the first one.
    Shared->Capture();
    EXPECT_TRUE(IsAlphaBitmapCaptured());
    try {
        Shared->Capture();
        ADD_FAILURE() << "a second capture must raise";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"CacheAlphaBitmap have captured");
    }
    EXPECT_TRUE(IsAlphaBitmapCaptured()) << "the first capture stays";
    Shared->Release();
    EXPECT_FALSE(IsAlphaBitmapCaptured());

    // Runs are clipped to the bitmap; rows outside do nothing.
    Shared->DrawHorzLine(TPoint{-3, 0}, 5, clRed);
    // Of the ten pixels from x = 98 only 98 and 99 lie inside the 100-pixel width.
    Shared->DrawHorzLine(TPoint{98, 1}, 10, clRed);
    // Row 20 is the first one below a bitmap 20 rows high.
    Shared->DrawHorzLine(TPoint{0, 20}, 10, clRed);
    // Five pixels from x = -3 cover -3 to 1, so pixel 1 is the last red one and pixel 2 stays
    // untouched. The bitmap stores alpha, red, green, blue from the high byte down, and the line
    // sets full alpha.
    EXPECT_EQ(Shared->ScanLine(0)[1], 0xFFFF0000u);
    EXPECT_NE(Shared->ScanLine(0)[2], 0xFFFF0000u);
    EXPECT_EQ(Shared->ScanLine(1)[99], 0xFFFF0000u);

    // The shared text bitmap counts its users; the last release frees the alpha bitmap too.
    AcquireSharedTextBitmap();
    AcquireSharedTextBitmap();
    ReleaseSharedTextBitmap();
    EXPECT_EQ(SharedTextBitmapRefCount(), 1);
    ReleaseSharedTextBitmap();
    EXPECT_EQ(SharedTextBitmapRefCount(), 0);
    // A width of 1 proves that the old bitmap is gone, since the surviving one would have stayed
    // at 100.
    EXPECT_EQ(SharedCacheAlphaBitmap(1, 1)->Width(), 1) << "made anew";
    ReleaseSharedTextBitmap();
    EXPECT_EQ(SharedTextBitmapRefCount(), 0) << "never below zero";
}

TEST(ToolCtrlsKxUnitTest, InitAndDoneSetUpAndFreeTheSharedObjects) {
    InitGraphicsUnit();
    // Removes providers left by other tests, so the count of 1 below can be credited to the init
    // call.
    DoneGraphicProviderList();
    InitToolCtrlsKxDrawing();
    EXPECT_EQ(GraphicProviderCount(), 1);
    EXPECT_EQ(SharedTextBitmapRefCount(), 1);
    // Made larger than the 1 x 1 asked for after the shutdown, so that a bitmap that survived it
    // would be noticed by its width of 40.
    SharedCacheAlphaBitmap(40, 40);
    DoneToolCtrlsKxDrawing();
    EXPECT_EQ(GraphicProviderCount(), 0);
    EXPECT_EQ(SharedTextBitmapRefCount(), 0);
    EXPECT_EQ(SharedCacheAlphaBitmap(1, 1)->Width(), 1) << "the alpha bitmap was freed with the text bitmap";
    // Frees the bitmap that the check just above created, so that it does not leak into later
    // tests.
    FreeSharedCacheAlphaBitmap();
}

TEST(ButtonImagesKxTest, StateImagesFallBackToTheNormalList) {
    InitGraphicsUnit();
    TOwned<TImageList> Normal(New<TImageList>(nullptr));
    TOwned<TImageList> Hot(New<TImageList>(nullptr));
    // Declared after the two lists and therefore destroyed before them, so the lists outlive the
    // object that points to them.
    TOwned<TButtonImagesKx> Images(New<TButtonImagesKx>());
    Images->SetNormalImages(Normal.get());
    Images->SetNormalIndex(1);
    Images->SetHotIndex(2);
    Images->SetPressedIndex(3);
    Images->SetDisabledIndex(4);
    struct Case {
        TEditButtonStateKx State;
        TImageList* List;
        int Index;
    };
    // With no hot, pressed or disabled list set, the normal list serves every state while each
    // state keeps its own index. The control-hot index was not set, and it reads -1 instead of
    // falling back to the normal index.
    const Case Without[] = {{ebstNormalKx, Normal.get(), 1},
                            {ebstControlHotKx, Normal.get(), -1},
                            {ebstHotKx, Normal.get(), 2},
                            {ebstPressedKx, Normal.get(), 3},
                            {ebstDisabledKx, Normal.get(), 4}};
    for (const Case& K : Without) {
        SCOPED_TRACE(int(K.State));
        EXPECT_EQ(Images->GetStateImages(K.State), K.List);
        EXPECT_EQ(Images->GetStateIndex(K.State), K.Index);
    }
    Images->SetHotImages(Hot.get());
    EXPECT_EQ(Images->GetStateImages(ebstHotKx), Hot.get());
    // Control-hot is a state of its own: without a list for it the normal list is used, even
    // though a hot list now exists.
    EXPECT_EQ(Images->GetStateImages(ebstControlHotKx), Normal.get());

    TOwned<TButtonImagesKx> Copy(New<TButtonImagesKx>());
    // Assign takes over the pointer to the same image list, not a copy of the list, along with the
    // indexes.
    Copy->Assign(Images.get());
    EXPECT_EQ(Copy->HotImages(), Hot.get());
    EXPECT_EQ(Copy->DisabledIndex(), 4);
}

TEST(PictureKxTest, DestRectPlacementTable) {
    struct Case {
        int PW, PH;
        TImagePlacementKx Placement;
        TRect Expected;
        const char* What;
    };
    // The origin is off zero, with different x and y, so a placement that forgets or swaps the
    // offset fails.
    const TRect Area{10, 20, 110, 120}; // 100 x 100
    // Fitting 200 x 100 scales by 0.5 to 100 x 50, leaving 50 rows, so the top is 20 + 25 = 45.
    // Filling keeps the scale at 1 and lets 50 columns overhang each side: 10 - 50 = -40. Centring
    // 31 x 21 leaves 69 and 79, halved to 34 and 39, which gives 44 and 59.
    const Case Cases[] = {
        {50, 50, ipReduceFitKx, {35, 45, 85, 95}, "reduce-fit centres a smaller picture"},
        {200, 100, ipReduceFitKx, {10, 45, 110, 95}, "reduce-fit fits a larger one, centred vertically"},
        {200, 100, ipFitKx, {10, 45, 110, 95}, "fit"},
        {50, 100, ipFitKx, {35, 20, 85, 120}, "fit a tall one, centred horizontally"},
        {200, 100, ipFillKx, {-40, 20, 160, 120}, "fill cuts the sides"},
        {50, 50, ipStretchKx, {10, 20, 110, 120}, "stretch"},
        {30, 20, ipTopLeftKx, {10, 20, 40, 40}, "top-left"},
        {30, 20, ipBottomRightKx, {80, 100, 110, 120}, "bottom-right"},
        {31, 21, ipCenterCenterKx, {44, 59, 75, 80}, "centre halves truncate"},
        {30, 20, ipTileKx, {10, 20, 40, 40}, "tiles start at the top-left"},
        {0, 0, ipFitKx, {10, 20, 110, 120}, "fit of an empty picture takes the area"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.What);
        // Reduce-fit is resolved here before the call: a picture larger than the area on either
        // side is fitted, any other is centred at its own size. The 100s are the sides of Area and
        // must change with it.
        EXPECT_EQ(PlaceImageInRect(Area, K.PW, K.PH,
                                   K.Placement == ipReduceFitKx
                                       ? (K.PW > 100 || K.PH > 100 ? ipFitKx : ipCenterCenterKx)
                                       : K.Placement),
                  K.Expected);
    }
    // Through the picture itself.
    InitGraphicsUnit();
    // Here reduce-fit is passed on as it is, so GetDestRect has to make that choice itself from
    // the size of its graphic.
    TOwned<TPictureKx> Picture(New<TPictureKx>());
    TOwned<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(200, 100);
    Picture->SetGraphic(Bmp.get());
    EXPECT_EQ(Picture->GetDestRect(Area, ipReduceFitKx), (TRect{10, 45, 110, 95}));
    Bmp->SetSize(50, 50);
    // The graphic is set again after the resize, so the check does not depend on the picture
    // following later changes to the bitmap.
    Picture->SetGraphic(Bmp.get());
    EXPECT_EQ(Picture->GetDestRect(Area, ipReduceFitKx), (TRect{35, 45, 85, 95}));
}

TEST(PictureKxTest, TilesCoverTheRectangle) {
    InitGraphicsUnit();
    TOwned<TPictureKx> Picture(New<TPictureKx>());
    TOwned<TBitmap> Tile(New<TBitmap>());
    Tile->SetSize(30, 20);
    Picture->SetGraphic(Tile.get());
    TOwned<TBitmap> Target(New<TBitmap>());
    Target->SetSize(100, 50);
    Target->Canvas()->StartRecording();
    Picture->PaintTo(*Target->Canvas(), TRect{0, 0, 70, 50}, ipTileKx);
    std::vector<TCanvasCall> Calls = Target->Canvas()->StopRecording();
    // Keeps just the tile draws, since other recorded calls would upset the count.
    std::erase_if(Calls, [](const TCanvasCall& Call) { return Call.Name != u"Draw"; });
    ASSERT_EQ(Calls.size(), 9u) << "3 columns (0, 30, 60) x 3 rows (0, 20, 40)";
    // Tiles are drawn so that the bottom-right one comes last. It starts inside the 70 x 50
    // rectangle at (60, 40) but its 30 x 20 size reaches past both edges.
    EXPECT_EQ(Calls.back().Args[0], 60);
    EXPECT_EQ(Calls.back().Args[1], 40);
}

class ImageDrawKxTest : public GraphicsTest {
protected:
    void SetUp() override {
        Target = MakeBitmap(100, 60);
        Image = MakeBitmap(10, 8);
        // A solid red image makes every pixel it paints countable against a white target.
        Image->Canvas()->Brush()->SetColor(clRed);
        Image->Canvas()->FillRect(TRect{0, 0, 10, 8});
    }

    // Returns where the image was painted, taken from the first recorded canvas call, or an empty
    // rectangle if nothing was drawn. DX is the horizontal offset passed to DrawImageInRect.
    TRect Drawn(const TRect& Cell, TAlignment A, double Zoom, int DX = 0) {
        Target->Canvas()->StartRecording();
        DrawImageInRect(nullptr, Image.get(), *Target->Canvas(), Cell, 0, DX, 0, A, TRect{0, 0, 100, 60}, Zoom, true);
        const std::vector<TCanvasCall> Calls = Target->Canvas()->StopRecording();
        if (Calls.empty()) {
            return {};
        }
        const TCanvasCall& C = Calls.front();
        // A Draw call records position and size, which are turned into edges here; the other
        // call's arguments are already the four edges.
        if (C.Name == u"Draw") {
            return {C.Args[0], C.Args[1], C.Args[0] + C.Args[2], C.Args[1] + C.Args[3]};
        }
        return {C.Args[0], C.Args[1], C.Args[2], C.Args[3]};
    }

    TOwned<TBitmap> Target;
    TOwned<TBitmap> Image;
};

TEST_F(ImageDrawKxTest, ImagesAlignCentreVerticallyAndZoomCentred) {
    const TRect Cell{10, 10, 50, 30}; // 40 x 20
    // The 10 x 8 image leaves 12 rows free in the cell, so its top is 10 + 6 = 16. The left edge
    // is 10 + 2 = 12 when left-aligned, 50 - 10 - 1 = 39 when right-aligned and 10 + 30 / 2 = 25
    // when centred.
    EXPECT_EQ(Drawn(Cell, taLeftJustify, 1.0, 2), (TRect{12, 16, 22, 24}));
    EXPECT_EQ(Drawn(Cell, taRightJustify, 1.0, -1), (TRect{39, 16, 49, 24}));
    EXPECT_EQ(Drawn(Cell, taCenter, 1.0), (TRect{25, 16, 35, 24}));
    for (const TAlignment A : {taLeftJustify, taRightJustify, taCenter}) {
        // At zoom 2 the image is 20 x 16, which gives a left edge of 10 + 10 = 20 and a top of 10
        // + 2 = 12. The offset of 5 has no effect either.
        EXPECT_EQ(Drawn(Cell, A, 2.0, 5), (TRect{20, 12, 40, 28})) << "zoom 2 is centred whatever the alignment";
    }
    // Outside the visible rectangle nothing is drawn; an image larger than the cell is clipped.
    Target->Canvas()->StartRecording();
    DrawImageInRect(nullptr, Image.get(), *Target->Canvas(), TRect{0, 0, 10, 10}, 0, 0, 0, taLeftJustify,
                    TRect{20, 20, 30, 30}, 1.0, true);
    EXPECT_TRUE(Target->Canvas()->StopRecording().empty());
    // Repaints the target so that the count below sees nothing but the next draw.
    Target->Canvas()->Brush()->SetColor(clWhite);
    Target->Canvas()->FillRect(TRect{0, 0, 100, 60});
    DrawImageInRect(nullptr, Image.get(), *Target->Canvas(), TRect{60, 40, 66, 44}, 0, 0, 0, taLeftJustify,
                    TRect{0, 0, 100, 60}, 1.0, true);
    // The 10 x 8 image is cut to the 6 x 4 cell, so exactly 24 pixels change. The clip region used
    // for that must be gone afterwards, or later drawing on the canvas would be cut too.
    EXPECT_EQ(CountOther(*Target, TRect{0, 0, 100, 60}, clWhite), 6 * 4);
    EXPECT_FALSE(Target->Canvas()->HasClipRegion());
}

TEST_F(ImageDrawKxTest, RotatedTextMeasuresWithoutTouchingTheFont) {
    TCanvas& C = *Target->Canvas();
    C.Font()->SetName(u"Default");
    // With the last argument true the call just returns the width of the text: nothing is painted,
    // and the font's name and orientation read the same as before.
    const int Width = WriteVerticalText(C, TRect{0, 0, 20, 60}, false, 0, 0, u"Title", taLeftJustify, tlTop, true);
    EXPECT_GT(Width, 0);
    EXPECT_EQ(C.Font()->Orientation(), 0);
    EXPECT_EQ(C.Font()->Name(), u"Default");
    EXPECT_EQ(CountOther(*Target, TRect{0, 0, 100, 60}, clWhite), 0);
    // Drawn, the text runs upward inside the cell.
    C.Font()->SetName(u"Tahoma");
    C.Font()->SetColor(clBlack);
    // Drawing needs a turned font, yet the canvas font must be back at orientation 0 afterwards.
    // The columns from 30 on must stay white, which shows that the text keeps within the cell's
    // right edge.
    WriteVerticalText(C, TRect{10, 0, 30, 60}, false, 1, 0, u"Title", taLeftJustify, tlBottom, false);
    EXPECT_EQ(C.Font()->Orientation(), 0);
    EXPECT_GT(CountOther(*Target, TRect{10, 0, 30, 60}, clWhite), 0);
    EXPECT_EQ(CountOther(*Target, TRect{30, 0, 100, 60}, clWhite), 0);
}

// The platform's hint rectangle once added only 2 px to the text's height, which the window's 1-px
// frame took whole: with the 2-px top inset the hint paints its text at, the last line sat on the
// bottom frame, its descenders cut.
TEST(HintWindowKxTest, TheLastLineClearsTheBottomFrame) {
    InitPlatform();
    THintWindowKx* Hint = New<THintWindowKx>(nullptr);
    TFont* Font = New<TFont>();
    Font->SetName(u"Tahoma");
    Font->SetHeight(-11);
    Hint->SetColor(clInfoBk);
    // The letters "yp" reach below the baseline, so the descenders of the second line are the
    // lowest text pixels in the window.
    const String Text = u"Gypsy first line\nGypsy last line";
    const TRect Size = Hint->CalcHintRect(300, Text, Font);
    // The window gets exactly the measured size and the same font for painting, so the test
    // compares what CalcHintRect allows with what the text really takes.
    Hint->ActivateHintData(Bounds(100, 100, Size.Width(), Size.Height()), Text, Font);
    // Lets the window paint before its image is read.
    Application()->ProcessMessages();
    const TWindowImage Image = GetWindowImage(Hint->Handle());
    ASSERT_EQ(Image.Height, Size.Height());
    // clInfoBk is a system colour, so it has to be resolved to a real RGB value before it can be
    // compared with pixels.
    const Integer Back = static_cast<Integer>(ColorToRGB(clInfoBk));
    // Ends as the last row, inside the 1-pixel frame, that holds a pixel other than the
    // background; it stays -1 if no text was painted.
    int Lowest = -1;
    for (int Y = 1; Y < Image.Height - 1; ++Y) {
        for (int X = 1; X < Image.Width - 1; ++X) {
            if (Image.PixelColor(X, Y) != Back) {
                Lowest = Y;
            }
        }
    }
    // Without this check a hint that lost its second line would pass the next one. The last row
    // inside the frame is Height - 2, so a limit of Height - 3 keeps that row free of text.
    ASSERT_GT(Lowest, Image.Height / 2) << "the last line shows";
    EXPECT_LE(Lowest, Image.Height - 3) << "a background row between the text and the bottom frame";
    EXPECT_NE(Image.PixelColor(Image.Width / 2, Image.Height - 1), Back) << "the frame";
    Font->Free();
    Hint->Free();
}

// A control whose hints show in THintWindowKx with a font of its own, as the data grid's do.
class TFontHintControl : public TCustomControl {
public:
    // Not owned by the control: the test must keep the font alive as long as a hint may be shown
    // with it.
    TFont* HintFont = nullptr;

protected:
    void CMHintShow(TMessage& Message) override {
        // LParam carries the address of the application's hint record, so the changes made here in
        // place decide the text, the window class and the data of the hint.
        auto& Info = *reinterpret_cast<THintInfo*>(Message.LParam);
        Info.HintStr = u"WWW";
        Info.HintWindowClass = &THintWindowKx::StaticClass();
        Info.HintData = HintFont;
    }
};

// The application once showed every hint through ActivateHint, so THintWindowKx measured the text
// in the hint font but painted it in its own.
TEST(HintWindowKxTest, HintShownByTheApplicationPaintsInItsDataFont) {
    InitPlatform();
    // Puts the hint delay under the test's control, so it can pass without real waiting.
    TVirtualClockScope Clock;
    TForm* Form = New<TForm>(nullptr);
    Form->SetBounds(100, 100, 200, 100);
    auto* Control = New<TFontHintControl>(Form);
    Control->SetBounds(10, 10, 100, 30);
    Control->SetParent(Form);
    Control->SetShowHint(true);
    TOwnedPtr<TFont> Font(New<TFont>());
    Font->SetName(u"Tahoma");
    Font->SetSize(14);
    Font->SetStyle(TFontStyles{fsBold});
    // Red marks text painted in the hint font; text in the window's own font would leave no such
    // pixels.
    Font->SetColor(clRed);
    Control->HintFont = Font.get();
    Form->Show();
    // The order matters: the mouse move must be processed to start the hint delay, then the clock
    // passes the delay, and a second round of messages shows and paints the hint.
    HeadlessBackend().MoveToWindow(Control->Handle(), {5, 5});
    Application()->ProcessMessages();
    Clock.Advance(Application()->HintPause());
    Application()->ProcessMessages();
    THintWindow* Hint = Application()->HintWindow();
    ASSERT_NE(Hint, nullptr);
    ASSERT_TRUE(Hint->HandleAllocated());
    const TWindowImage Image = GetWindowImage(Hint->Handle());
    int Red = 0;
    for (int Y = 0; Y < Image.Height; ++Y) {
        for (int X = 0; X < Image.Width; ++X) {
            // Counts exact matches only, so blended edge pixels of the letters are left out.
            Red += Image.PixelColor(X, Y) == static_cast<Integer>(ColorToRGB(clRed)) ? 1 : 0;
        }
    }
    EXPECT_GT(Red, 20);
    // The hint is cancelled and the form freed, with the control it owns, before the font goes at
    // the end of the scope, so nothing can still paint with it.
    Application()->CancelHint();
    Form->Free();
}

} // namespace
} // namespace kx::test
