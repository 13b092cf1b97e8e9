// The record buttons' shared 10-pixel pictures.
#include "dbgrid/DBGridKxToolImages.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <set>
#include <vector>

namespace kx::test {
namespace {

using DBGridKxToolImagesTest = DBGridFixture;

// The picture of one image drawn on white, row by row.
std::vector<TColor> ToolImagePixels(TImageList* List, int Index) {
    TOwnedPtr<TBitmap> Paper(New<TBitmap>());
    Paper->SetSize(List->Width(), List->Height());
    Paper->Canvas()->Brush()->SetColor(clWhite);
    Paper->Canvas()->FillRect(TRect{0, 0, List->Width(), List->Height()});
    List->Draw(Paper->Canvas(), 0, 0, Index);
    std::vector<TColor> Pixels;
    for (int Y = 0; Y < List->Height(); ++Y) {
        for (int X = 0; X < List->Width(); ++X) {
            Pixels.push_back(Paper->Canvas()->Pixel(X, Y));
        }
    }
    return Pixels;
}

// One 10 x 10 picture per record button, each transparent in its corner, each with ink, no two
// alike; shut-down frees the list and start-up makes it again.
TEST_F(DBGridKxToolImagesTest, OnePictureForEachRecordButton) {
    TImageList* List = DBGridKxToolImages10();
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->Count(), DBGridKxToolImageCount);
    EXPECT_EQ(List->Width(), 10);
    EXPECT_EQ(List->Height(), 10);
    std::set<std::vector<TColor>> Seen;
    for (int I = 0; I < DBGridKxToolImageCount; ++I) {
        const std::vector<TColor> Pixels = ToolImagePixels(List, I);
        EXPECT_EQ(Pixels.front(), clWhite) << "image " << I;
        const auto Ink = std::count_if(Pixels.begin(), Pixels.end(), [](TColor C) { return C != clWhite; });
        EXPECT_GT(Ink, 6) << "image " << I;
        EXPECT_TRUE(Seen.insert(Pixels).second) << "image " << I << " repeats another";
    }
    DoneDBGridsKxUnit();
    EXPECT_EQ(DBGridKxToolImages10(), nullptr);
    InitDBGridsKxUnit();
    EXPECT_NE(DBGridKxToolImages10(), nullptr);
}

} // namespace
} // namespace kx::test
