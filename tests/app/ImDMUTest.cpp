// Tests of the image module: list sizes and the four bitmaps cut from the 13-pixel list.
#include "app/ImDMU.h"

#include "AppTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(ImDMUTest, ListsHaveTheirSizesAndTheBitmapsComeFromTheSmallList) {
    test::StartUnitsOnce();
    TImDM* Module = New<TImDM>(nullptr);
    // IL16S is the one list here whose images are not square: 32 wide by 16 high.
    const struct {
        TImageList* List;
        int Width, Height;
    } Lists[] = {{Module->IL16, 16, 16},  {Module->IL13, 13, 13},   {Module->IL16S, 32, 16}, {Module->IL12, 12, 12},
                 {Module->IL16_, 16, 16}, {Module->ilApps, 16, 16}, {Module->ILChat, 16, 16}};
    for (const auto& L : Lists) {
        SCOPED_TRACE(Utf16ToUtf8(L.List->Name()));
        EXPECT_EQ(L.List->Width(), L.Width);
        EXPECT_EQ(L.List->Height(), L.Height);
    }
    ASSERT_GE(Module->IL13->Count(), 4);
    // The order matters: a bitmap's position here is the IL13 image index it is compared with, so
    // CompBM must match image 0 and ParamBM image 3.
    TBitmap* const Bitmaps[] = {Module->CompBM.get(), Module->ImageBM.get(), Module->PrimBM.get(),
                                Module->ParamBM.get()};
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(I);
        ASSERT_NE(Bitmaps[I], nullptr);
        EXPECT_EQ(Bitmaps[I]->Width(), 13);
        TBitmap* Expected = New<TBitmap>();
        Module->IL13->GetBitmap(I, Expected);
        // Compares one row only, the middle of rows 0 to 12: 13 pixels at 4 bytes each, 52 bytes,
        // which relies on both bitmaps holding 32-bit pixels.
        EXPECT_EQ(std::memcmp(Expected->ScanLine(6), Bitmaps[I]->ScanLine(6), 13 * 4), 0);
        Expected->Free();
    }
    // Lists and Bitmaps hold plain pointers taken from the module, so it is freed after their last
    // use.
    Module->Free();
}

} // namespace
} // namespace kx
