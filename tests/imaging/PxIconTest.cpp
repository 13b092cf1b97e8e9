// The best icon image: crafted icon files with 2-colour, 16-colour and true-colour images.
#include "imaging/PxUtils.h"

#include "IconFiles.h"
#include "ImagingTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <sstream>

namespace kx::test {
namespace {

class PxIconTest : public ImagingTest {};

// Each image is filled with one colour of its own, so a single pixel read back tells which image
// was chosen.
constexpr TColorRef TwoColour = RGB(255, 0, 0), SixteenColour = RGB(0, 128, 0), TrueColour = RGB(0, 0, 255);
// The values are size, bits per pixel, colour count and fill colour. The sizes differ too, which
// lets a test recognise an image by its width. The 32-bit image gives its colour count as 0.
const TIconImageSpec Mono{32, 1, 2, TwoColour};
const TIconImageSpec Vga{16, 4, 16, SixteenColour};
const TIconImageSpec Deep{24, 32, 0, TrueColour};

// The colour of the one image of an icon made by the routines.
TColorRef ColourOf(TIcon& Icon) {
    EXPECT_EQ(Icon.ImageCount(), 1);
    TOwned<TBitmap> Bmp(New<TBitmap>());
    Bmp->Assign(&Icon);
    return Bmp->Empty() ? clNone : PixelOf(*Bmp, Bmp->Width() / 2, Bmp->Height() / 2);
}

// Plays a caller that has already read the 6-byte file header: the image count is the
// little-endian word at bytes 4 and 5, and the stream stands at the first directory entry. File
// must hold at least those six bytes.
TOwned<TIcon> ReadBest(const TBytes& File, int Depth) {
    TBytesStream Stream;
    Stream.Create(File);
    Stream.SetPosition(6);
    const int Count = File[4] | File[5] << 8;
    return ReadBestIconImage(Stream, Count, 6, Depth);
}

struct BestCase {
    std::vector<TIconImageSpec> Images;
    int ScreenDepth;
    TColorRef Expected;
    const char* What;
};

TEST_F(PxIconTest, BestImageOfCraftedFiles) {
    // The order of the images matters, as the choice must not depend on which comes last. In the
    // final case both images have 4 bits and the screen 1, so neither fits and entry 0 wins; its
    // twin differs only in colour, to tell them apart.
    const BestCase Cases[] = {
        {{Deep, Vga, Mono}, 32, TrueColour, "true-colour screen, deepest first (the classic loop ended on 2 colours)"},
        {{Mono, Vga, Deep}, 32, TrueColour, "true-colour screen, deepest last"},
        {{Mono, Vga}, 24, SixteenColour, "no true-colour image: the deepest there is"},
        {{Deep, Vga, Mono}, 4, SixteenColour, "16-colour screen: its own count wins"},
        {{Deep, Vga, Mono}, 1, TwoColour, "2-colour screen"},
        {{Vga, {16, 4, 16, TwoColour}}, 1, SixteenColour, "every image richer than the screen: entry 0"},
    };
    // ImageMagick only confirms that the crafted files are well formed, so the choice of image is
    // still tested without it.
    const bool Identify = HaveTool("identify -version");
    for (const BestCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const TBytes File = IconFile(Case.Images);
        if (Identify) {
            const std::string Path = TempPath("best.ico");
            WriteFile(Path, File);
            std::istringstream Widths(CommandOutput("identify -format '%w\\n' '" + Path + "' 2>&1"));
            std::vector<int> Read;
            // One width is printed per image. An error message in the output stops the number
            // parsing, and the comparison below then fails.
            for (int W = 0; Widths >> W;) {
                Read.push_back(W);
            }
            std::vector<int> Sizes;
            for (const TIconImageSpec& Image : Case.Images) {
                Sizes.push_back(Image.Size);
            }
            EXPECT_EQ(Read, Sizes) << "ImageMagick reads every image";
        }
        TOwned<TIcon> Best = ReadBest(File, Case.ScreenDepth);
        EXPECT_EQ(ColourOf(*Best), Case.Expected);

        TOwned<TIcon> Loaded(New<TIcon>());
        TBytesStream Stream;
        Stream.Create(File);
        Loaded->LoadFromStream(Stream);
        // The same choice must come out when the images are taken from an icon already loaded
        // instead of from the stream.
        EXPECT_EQ(ColourOf(*IconFromBestImage(*Loaded, Case.ScreenDepth)), Case.Expected) << "from a loaded icon";
    }
}

// Found by fuzzing: planes times bit count, both 16-bit values of the file, overflowed an int, so
// an entry claiming 65535 x 65535 bits came out shallower than a 32-bit one.
TEST_F(PxIconTest, HugePlanesTimesBitCountStaysTheDeepest) {
    std::vector<TIconDirEntry> Entries(2);
    Entries[0].Planes = 1;
    Entries[0].BitCount = 32;
    Entries[1].Planes = 65535;
    Entries[1].BitCount = 65535;
    // 65535 x 65535 is 4294836225, above the int limit of 2147483647; wrapped to 32 bits it would
    // be -131071, less than 1 x 32.
    EXPECT_EQ(ChooseIconEntry(Entries, 32), 1);
}

TEST_F(PxIconTest, DrawIconActualSizeDrawsTheBestImageAtItsOwnSize) {
    TOwned<TIcon> Icon(New<TIcon>());
    TBytesStream Stream;
    // The deepest image stands in the middle, so taking simply the first or the last one would
    // fail.
    Stream.Create(IconFile({Mono, Deep, Vga}));
    Icon->LoadFromStream(Stream);
    auto Dest = Picture(60, 60, [](int, int) { return RGB(255, 255, 255); });
    DrawIconActualSize(*Dest->Canvas(), *Icon, 5, 7);
    EXPECT_EQ(PixelOf(*Dest, 5, 7), TrueColour);
    // Drawn from x = 5, 24 pixels cover 5 to 28, so 28 is the last column inside and 29 the first
    // outside.
    EXPECT_EQ(PixelOf(*Dest, 5 + 23, 7 + 23), TrueColour);
    EXPECT_EQ(PixelOf(*Dest, 5 + 24, 7), RGB(255, 255, 255)) << "24 pixels wide, not the system's 32";
    EXPECT_EQ(PixelOf(*Dest, 5, 7 + 24), RGB(255, 255, 255));
    int W = 0, H = 0;
    IconHandleSize(*IconFromBestImage(*Icon), W, H);
    EXPECT_EQ(W, 24);
    EXPECT_EQ(H, 24);
    TOwned<TIcon> Empty(New<TIcon>());
    IconHandleSize(*Empty, W, H);
    EXPECT_EQ(W, 32) << "no image: the system icon size";
}

TEST_F(PxIconTest, CursorIsCopiedWhole) {
    TOwned<TIcon> Cursor(New<TIcon>());
    TBytesStream Stream;
    // The 2 makes the file a cursor. Choosing a best image would leave one, so the count of 2
    // below shows that no choice was made.
    Stream.Create(IconFile({Mono, Deep}, 2));
    Cursor->LoadFromStream(Stream);
    ASSERT_TRUE(Cursor->IsCursor());
    TOwned<TIcon> Copy = IconFromBestImage(*Cursor);
    EXPECT_TRUE(Copy->IsCursor());
    EXPECT_EQ(Copy->ImageCount(), 2);
    EXPECT_EQ(Copy->Width(), Cursor->Width());
}

TEST_F(PxIconTest, BrokenDirectoryRaisesAndPutsTheStreamBack) {
    TBytes BeyondEnd = IconFile({Deep});
    BeyondEnd[6 + 12] = 0xF0; // image offset far past the file
    TBytes TooLong = IconFile({Deep});
    // The entry starts at byte 6 and keeps its byte count in its bytes 8 to 11, low byte first, so
    // 0x7F in byte 10 claims at least 8323072 bytes.
    TooLong[6 + 10] = 0x7F; // byte count past the file
    TBytes Garbage = IconFile({Deep});
    Garbage[6 + 12] = 6; // the image "starts" at the directory
    // The last two pairs have a wrong count rather than a damaged entry: 5 images claimed where
    // the file has one, and no image at all.
    const std::pair<TBytes, int> Cases[] = {{BeyondEnd, 1}, {TooLong, 1}, {Garbage, 1}, {IconFile({Deep}), 5}, {{}, 0}};
    for (const auto& [File, Count] : Cases) {
        TBytes Padded = File;
        // The empty file is padded to header length so that position 6 exists in it.
        Padded.resize(std::max<std::size_t>(Padded.size(), 6));
        TBytesStream Stream;
        Stream.Create(Padded);
        Stream.SetPosition(6);
        EXPECT_THROW(ReadBestIconImage(Stream, Count, 6), EInvalidGraphic);
        EXPECT_EQ(Stream.Position(), 6);
    }
}

} // namespace
} // namespace kx::test
