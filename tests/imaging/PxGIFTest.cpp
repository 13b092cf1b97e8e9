// The GIF picture: what round trips keep, the blocks it reads, broken files and the clipboard.
#include "ImagingTestSupport.h"

#include "imaging/PxColorReduction.h"
#include "imaging/PxGIF.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"

#include <string>

namespace kx::test {
namespace {

// Builds GIF pictures in memory, passes them through byte streams or the clipboard, and checks
// what comes back. Most tests start from Frames or from hand-made bytes, then go through Save and
// Load, so writer and reader are tested against each other; hand-made bytes test the reader alone.
// Some tests change the process-wide settings TolerateCorruptGIF and DefaultColorReduction and set
// them again at their end, because later tests read the same variables. The clipboard is shared
// between tests in the same way.
class PxGIFTest : public ImagingTest {
protected:
    static void SetUpTestSuite() {
        ImagingTest::SetUpTestSuite();
        // A function-local static runs its initialiser once per process, so InitPxGIFUnit is not
        // called again if the suite is set up a second time.
        static const bool Registered = [] {
            InitPxGIFUnit();
            return true;
        }();
        (void)Registered;
    }
    // An exception from LoadFromStream passes through to the caller, so tests that need the
    // stream's position or the old picture after a failure make their own stream instead.
    static TOwned<TPxGIFImage> Load(const TBytes& Bytes) {
        TOwned<TPxGIFImage> Gif(New<TPxGIFImage>());
        TBytesStream Stream;
        Stream.Create(Bytes);
        Gif->LoadFromStream(Stream);
        return Gif;
    }
    static TBytes Save(TPxGIFImage& Gif) {
        TBytesStream Stream;
        Gif.SaveToStream(Stream);
        return Stream.Bytes();
    }
    // A picture of Frames frames of 4 x 3, frame I in its own flat colour.
    static TOwned<TPxGIFImage> Frames(int Count) {
        TOwned<TPxGIFImage> Gif(New<TPxGIFImage>());
        for (int I = 0; I < Count; ++I) {
            // Frame 0 is (0, 255, 7), frame 1 (40, 215, 7) and frame 2 (80, 175, 7). Seven frames
            // are the limit: an eighth would need red 280, which does not fit a channel.
            TOwned<TBitmap> Bmp = Picture(4, 3, [I](int, int) { return RGB(40 * I, 255 - 40 * I, 7); });
            Gif->AddFrame(Bmp.get());
        }
        return Gif;
    }
};

bool Contains(const TBytes& Bytes, const std::string& Text) {
    // The range constructor copies zero bytes too, so the search covers the entire file. A match
    // counts at any offset, not just in the header.
    return std::string(Bytes.begin(), Bytes.end()).find(Text) != std::string::npos;
}

// GIF89a, a 1 x 1 screen with a global table of two colours (black, white), Body, the trailer.
TBytes GifWith(const std::string& Body, const char* Version = "89a") {
    std::string S = std::string("GIF") + Version;
    // The lengths are given because these literals hold zero bytes, at which a plain C string
    // would end. Width and height are low byte first; 0x80 announces a global table, and its low
    // three bits, 0, give 2 to the power 0 + 1, so two entries or six bytes.
    S += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);
    S += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    S += Body;
    // The semicolon is 0x3B, the trailer byte. Where Body stops inside a sub-block, the reader
    // meets this byte as data first.
    S += ';';
    return TBytes(S.begin(), S.end());
}

// One 1 x 1 image of colour 0.
const std::string Image1x1("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);

TEST_F(PxGIFTest, RoundTripsKeepIntervalsCommentsAndTheLoop) {
    TOwned<TPxGIFImage> Gif = Frames(3);
    // The file counts delays in hundredths of a second in 16 bits, so only multiples of ten come
    // back unchanged: 50 is stored as 5 and 655350 as 65535.
    const int Intervals[] = {50, 655350, 0}; // 655350: the longest delay the file holds
    for (int I = 0; I < 3; ++I) {
        Gif->GetFrame(I)->SetAnimateInterval(Intervals[I]);
    }
    Gif->GetFrame(1)->SetDisposalMethod(dmRestoreBackground);
    Gif->SetLooping(true);
    Gif->SetRepeatCount(200);
    // A sub-block holds at most 255 bytes, so 300 characters cannot fit in one.
    const std::string Long(300, 'x');
    Gif->SetComment({u"first", String(Long.begin(), Long.end())});
    Gif->GetFrame(0)->Comment() = {u"frame note"};
    TOwned<TPxGIFImage> Again = Load(Save(*Gif));
    ASSERT_EQ(Again->Count(), 3);
    // No version was set by hand; the delays, comments and loop need blocks that 87a does not
    // have.
    EXPECT_EQ(Again->Version(), gv89a);
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(Again->GetFrame(I)->AnimateInterval(), Intervals[I]) << I;
        // A flat frame has a single colour, so colour reduction has nothing to merge and the pixel
        // can be compared exactly.
        EXPECT_EQ(PixelOf(*Again->GetFrame(I)->Bitmap(), 2, 1), RGB(40 * I, 255 - 40 * I, 7)) << I;
    }
    EXPECT_EQ(Again->GetFrame(1)->DisposalMethod(), dmRestoreBackground);
    EXPECT_TRUE(Again->Looping());
    EXPECT_EQ(Again->RepeatCount(), 200);
    // The long line goes on in a second sub-block, so it reads back as two lines.
    const std::vector<String> Comment = {u"first", String(255, u'x'), String(45, u'x')};
    EXPECT_EQ(Again->Comment(), Comment);
    EXPECT_EQ(Again->GetFrame(0)->Comment(), std::vector<String>{u"frame note"});
}

TEST_F(PxGIFTest, SavingChoosesTheVersionAndTheLoopBlock) {
    TOwned<TPxGIFImage> One = Frames(1);
    One->SetLooping(true);
    TBytes Bytes = Save(*One);
    EXPECT_FALSE(Contains(Bytes, "NETSCAPE2.0")) << "one frame needs no loop block";
    EXPECT_TRUE(Contains(Bytes, "GIF87a"));

    TOwned<TPxGIFImage> Old = Load(Bytes);
    EXPECT_EQ(Old->Version(), gv87a);
    // A delay is kept in a graphic control extension, which exists only from 89a on, so saving
    // must raise the version that was read as 87a.
    Old->GetFrame(0)->SetAnimateInterval(30);
    Bytes = Save(*Old);
    EXPECT_TRUE(Contains(Bytes, "GIF89a"));
    EXPECT_EQ(Load(Bytes)->GetFrame(0)->AnimateInterval(), 30);

    // The setter itself limits the count, so 30000 is seen without saving.
    One->SetRepeatCount(40000);
    EXPECT_EQ(One->RepeatCount(), 30000);
}

TEST_F(PxGIFTest, ATrueColourBitmapGoesIntoTheGlobalTable) {
    // Red and green step separately with X and Y, giving 40 x 30 = 1,200 different colours, far
    // more than a table of 256 can hold, so saving has to reduce them. The pixels are therefore
    // not compared afterwards.
    TOwned<TBitmap> Bmp = Picture(40, 30, [](int X, int Y) { return RGB(X * 6, Y * 8, 100); });
    TOwned<TPxGIFImage> Gif(New<TPxGIFImage>());
    Gif->Assign(Bmp.get());
    TOwned<TPxGIFImage> Again = Load(Save(*Gif));
    ASSERT_EQ(Again->Count(), 1);
    EXPECT_GT(Again->GlobalColorCount(), 0);
    EXPECT_LE(Again->GlobalColorCount(), 256);
    EXPECT_FALSE(Again->GetFrame(0)->LocalColors());
    EXPECT_EQ(Again->Width(), 40);
    EXPECT_EQ(Again->Height(), 30);
}

TEST_F(PxGIFTest, ApplicationBlocksAreReadByTheirOwnSize) {
    struct TCase {
        const char* Name;
        std::string Block;
        bool Looping;
        int Repeat;
    };
    // Each block is 0x21 0xFF, a size byte, that many identifier bytes, then sub-blocks up to a
    // zero. With 0x0D the identifier has 13 bytes; a reader assuming 11 would take the 'a' as a
    // sub-block length of 97. The count is low byte first, so C8 00 is 200. ANIMEXTS starts a new
    // literal because its A would otherwise join the hex escape before it. Without a loop block
    // the repeat count is 1.
    const TCase Cases[] = {
        {"standard, count 200", std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\xC8\x00\x00", 19), true, 200},
        {"other identifier",
         std::string("\x21\xFF\x0B"
                     "ANIMEXTS1.0\x03\x01\x05\x00\x00",
                     19),
         true, 5},
        {"surplus after the identifier", std::string("\x21\xFF\x0DNETSCAPE2.0ab\x03\x01\x07\x00\x00", 21), true, 7},
        {"short block", std::string("\x21\xFF\x03XMP\x02zz\x00", 10), false, 1},
        {"not a loop", std::string("\x21\xFF\x0BXMP DataXMP\x01z\x00", 17), false, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TOwned<TPxGIFImage> Gif = Load(GifWith(C.Block + Image1x1));
        EXPECT_EQ(Gif->Count(), 1); // the image after it was found where it is
        EXPECT_EQ(Gif->Looping(), C.Looping);
        EXPECT_EQ(Gif->RepeatCount(), C.Repeat);
    }
}

TEST_F(PxGIFTest, ATransparentEntryIsMadeUniqueInItsTable) {
    // A local table of four entries, 1 and 3 both white; entry 3 is transparent.
    const std::string Gce("\x21\xF9\x04\x01\x05\x00\x03\x00", 8);
    // The flag byte 0x81 announces a local table, and its low bits, 1, give 2 to the power 1 + 1,
    // so four entries or twelve bytes.
    const std::string Local = std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x81", 10) +
                              std::string("\x00\x00\x00\xFF\xFF\xFF\x10\x20\x30\xFF\xFF\xFF", 12) +
                              "\x02\x02\x44\x01\x00" + std::string(1, '\0');
    TOwned<TPxGIFImage> Gif = Load(GifWith(Gce + Local.substr(0, Local.size() - 1)));
    ASSERT_EQ(Gif->Count(), 1);
    TPxGIFFrame* Frame = Gif->GetFrame(0);
    // The control block stores delay 5, in hundredths of a second, which reads as 50 milliseconds.
    EXPECT_EQ(Frame->AnimateInterval(), 50);
    const TColor Key = Frame->TransparentColor();
    EXPECT_NE(Key, clNone);
    // White is also entry 1, which is opaque. If entry 3 kept the same value, a transparent colour
    // given by value would make pixels of entry 1 transparent too.
    EXPECT_NE(Key, static_cast<TColor>(RGB(255, 255, 255)));
    // Red and green stay at 255, so the colour was moved off white without touching these two
    // channels.
    EXPECT_EQ(GetRValue(Key), 255);
    EXPECT_EQ(GetGValue(Key), 255);
    // Saving finds the same entry again and writes delay 5.
    TOwned<TPxGIFImage> Again = Load(Save(*Gif));
    // An entry that is already unique must not be moved again, or the colour would drift with each
    // save.
    EXPECT_EQ(Again->GetFrame(0)->TransparentColor(), Key);
    EXPECT_EQ(Again->GetFrame(0)->AnimateInterval(), 50);
}

TEST_F(PxGIFTest, BrokenFilesGiveAClearErrorOrToleratedDamageAndLeaveThePicture) {
    struct TCase {
        const char* Name;
        TBytes Bytes;
        const char16_t* Error;  // nullptr: loads with the damage flagged
        const char16_t* Strict; // the error without tolerance
    };
    // The sub-block promises two bytes but holds only 0x44.
    const std::string Cut("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44", 13);
    const TCase Cases[] = {
        {"not a GIF", TBytes{'P', 'N', 'G', '8', '9', 'a', 0, 0}, u"Unknown GIF version", u"Unknown GIF version"},
        {"unknown version", GifWith("", "90a"), u"Unknown GIF version", u"Unknown GIF version"},
        {"unknown extension", GifWith(std::string("\x21\x99\x00", 3)), u"Unrecognized extension block: 99",
         u"Unrecognized extension block: 99"},
        {"stray introducer", GifWith("x"), u"Stream read error", u"Stream read error"},
        {"huge sub-block", GifWith(std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\xFF\x44", 13)), nullptr,
         u"Stream read error"},
        {"image data cut short",
         [&] {
             TBytes B = GifWith(Cut);
             // Left in place, the trailer would be taken as the missing second data byte, and the
             // data would no longer be cut short at that point.
             B.pop_back(); // no trailer either
             return B;
         }(),
         nullptr, u"Stream read error"},
        {"comment cut short", GifWith(std::string("\x21\xFE\x09short", 8)), nullptr, u"Stream read error"},
        {"a frame larger than its data can fill",
         GifWith(std::string("\x2C\x00\x00\x00\x00\xFF\x7F\xFF\x7F\x00\x02\x02\x44\x01\x00", 15)),
         u"GIF image is not valid: bad size", u"GIF image is not valid: bad size"},
    };
    for (bool Tolerate : {true, false}) {
        // Tolerance decides only the cases whose Error is nullptr. A wrong signature, an unknown
        // block or an impossible size is refused in both passes.
        TolerateCorruptGIF = Tolerate;
        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Tolerate ? " tolerated" : " strict"));
            // The picture starts with two frames 4 wide, so a failed load that had already
            // replaced something would show in the count or the width.
            TOwned<TPxGIFImage> Gif = Frames(2);
            TBytesStream Stream;
            Stream.Create(C.Bytes);
            const char16_t* Expected = Tolerate ? C.Error : C.Strict;
            try {
                Gif->LoadFromStream(Stream);
                // Getting here is right only for a case that expects no error; for the others this
                // check reports the load that should have failed.
                EXPECT_EQ(Expected, nullptr) << "loaded";
                EXPECT_TRUE(Gif->Corrupted());
                // A tolerated file does replace the picture, so the checks for an unchanged one
                // are skipped.
                continue;
            } catch (const Exception& E) {
                ASSERT_NE(Expected, nullptr) << Utf16ToUtf8(E.Message());
                EXPECT_EQ(E.Message(), Expected);
            }
            // A refused load puts the stream back where it started, so the caller can try another
            // reader on the same bytes.
            EXPECT_EQ(Stream.Position(), 0);
            EXPECT_EQ(Gif->Count(), 2);
            EXPECT_EQ(Gif->Width(), 4);
        }
    }
    TolerateCorruptGIF = true;
}

// Saving reduces a true-colour frame to 256 colours; a rare transparent colour was merged away,
// the transparency flag was then cleared without a word, and the frame still answered the colour.
TEST_F(PxGIFTest, ATransparentColourSurvivesColourReductionOnSaving) {
    const TColorRef Key = RGB(255, 0, 255);
    // Every 13th diagonal is the key colour, 124 of the 1,600 pixels. Ordinary pixels reach red 39
    // * 6 = 234 at most, so none of them equals the key's 255 by chance.
    auto Colour = [&](int X, int Y) { return (X + Y) % 13 == 0 ? Key : RGB(X * 6, Y * 6, (X * Y) % 256); };
    for (const TColorReductionMethod Method :
         {crmHistogram, crmMedianCut, crmTrunc784, crmTrunc666, crmChannelCycle, crmGrayscale}) {
        SCOPED_TRACE(Method);
        // The reduction happens while saving, so the method must be set before Save is called.
        DefaultColorReduction = Method;
        TOwned<TBitmap> Bmp = Picture(40, 40, Colour);
        TOwned<TPxGIFImage> Gif(New<TPxGIFImage>());
        Gif->AddFrame(Bmp.get());
        Gif->GetFrame(0)->SetTransparentColor(static_cast<TColor>(Key));
        TOwned<TPxGIFImage> Again = Load(Save(*Gif));
        EXPECT_EQ(Again->GetFrame(0)->TransparentColor(), static_cast<TColor>(Key));
        TBitmap& Back = *Again->GetFrame(0)->Bitmap();
        for (int Y = 0; Y < 40; ++Y) {
            for (int X = 0; X < 40; ++X) {
                // The comparison works both ways: no key pixel may be lost, and no ordinary pixel
                // may be merged into the key and become transparent.
                ASSERT_EQ(PixelOf(Back, X, Y) == Key, Colour(X, Y) == Key) << X << "," << Y;
            }
        }
    }
    DefaultColorReduction = crmHistogram;
}

// A frame's image data bounds its pixels: a 12-bit code stands for fewer than 4,096 pixels, so a
// byte for at most 2,731. The reader once allowed four times that, so 2.3 KB could declare a
// 25-megapixel frame; five bytes of data (Clear, one pixel, End) now describe 13,655 pixels.
TEST_F(PxGIFTest, AFrameIsRefusedWhenItsDataCannotDescribeItsPixels) {
    struct TCase {
        int Width, Height;
        bool Refused;
    };
    // The first size uses the limit exactly, 2731 * 5 = 13,655. One more column gives 13,660 and
    // must fail, as must 200 * 100 = 20,000.
    for (const TCase& C : {TCase{2731, 5, false}, TCase{2732, 5, true}, TCase{200, 100, true}}) {
        SCOPED_TRACE(std::to_string(C.Width) + " x " + std::to_string(C.Height));
        std::string Descriptor("\x2C\x00\x00\x00\x00", 5);
        for (const int Side : {C.Width, C.Height}) {
            // Sizes are stored low byte first: 2731 is 0x0AAB, so AB comes before 0A.
            Descriptor += static_cast<char>(Side & 0xFF);
            Descriptor += static_cast<char>(Side >> 8);
        }
        // After the flag byte come the five counted bytes: code size 2, length 2, data 44 01 and
        // the end mark. Read from the low bit in threes, 44 01 gives 4 (Clear), 0 (the pixel) and
        // 5 (End).
        Descriptor += std::string("\x00\x02\x02\x44\x01\x00", 6);
        TBytesStream Stream;
        Stream.Create(GifWith(Descriptor));
        TOwned<TPxGIFImage> Gif(New<TPxGIFImage>());
        if (C.Refused) {
            EXPECT_THROW(Gif->LoadFromStream(Stream), EInvalidGraphic);
            continue;
        }
        Gif->LoadFromStream(Stream);
        EXPECT_EQ(Gif->GetFrame(0)->Width(), C.Width);
    }
}

TEST_F(PxGIFTest, FilesCutAtEveryByteNeverCrash) {
    TOwned<TPxGIFImage> Source = Frames(2);
    // This is frame 1's own flat colour. Together with the comment and the loop it puts several
    // kinds of block into the file, so that cuts fall inside each of them.
    Source->GetFrame(1)->SetTransparentColor(static_cast<TColor>(RGB(40, 215, 7)));
    Source->SetComment({u"comment"});
    Source->SetLooping(true);
    const TBytes Whole = Save(*Source);
    for (bool Tolerate : {true, false}) {
        TolerateCorruptGIF = Tolerate;
        // N is the number of bytes kept, from an empty stream to a file lacking just its last
        // byte; the whole file is left out.
        for (std::size_t N = 0; N < Whole.size(); ++N) {
            TOwned<TPxGIFImage> Gif(New<TPxGIFImage>());
            TBytesStream Stream;
            Stream.Create(TBytes(Whole.begin(), Whole.begin() + N));
            try {
                Gif->LoadFromStream(Stream);
                for (int I = 0; I < Gif->Count(); ++I) {
                    // The result is dropped; the call is there so that damaged image data is also
                    // taken as far as a bitmap. Loading and throwing an Exception are both
                    // accepted, but another kind of exception fails the test.
                    Gif->GetFrame(I)->Bitmap();
                }
            } catch (const Exception&) {
                EXPECT_EQ(Stream.Position(), 0) << N;
            }
        }
    }
    TolerateCorruptGIF = true;
}

TEST_F(PxGIFTest, TheClipboardCarriesTheStreamAndTheFirstFrame) {
    TOwned<TPxGIFImage> Gif = Frames(2);
    Gif->GetFrame(1)->SetAnimateInterval(70);
    Clipboard()->Assign(Gif.get());
    ASSERT_TRUE(Clipboard()->HasFormat(GIFClipboardFormat));
    ASSERT_TRUE(Clipboard()->HasFormat(TBitmap::ClipboardFormat));
    const TBytes Data = Clipboard()->AsData(GIFClipboardFormat);
    ASSERT_GT(Data.size(), 4u);
    // The clipboard data starts with the stream's length in four bytes, low byte first, not
    // counting those four. The top byte is widened to unsigned before the shift, since 128 or more
    // moved up by 24 would not fit a signed int.
    EXPECT_EQ(Data[0] | Data[1] << 8 | Data[2] << 16 | std::uint32_t(Data[3]) << 24, Data.size() - 4);
    EXPECT_EQ(std::string(Data.begin() + 4, Data.begin() + 10), "GIF89a");

    TOwned<TPicture> Pasted(New<TPicture>());
    Pasted->Assign(Clipboard());
    // Both formats are on the clipboard, and the picture has to take the GIF one; a bitmap would
    // lose the second frame and the delays.
    auto* Back = dynamic_cast<TPxGIFImage*>(Pasted->Graphic());
    ASSERT_NE(Back, nullptr);
    ASSERT_EQ(Back->Count(), 2);
    EXPECT_EQ(Back->FrameIndex(), 0);
    EXPECT_EQ(Back->GetFrame(1)->AnimateInterval(), 70);
    EXPECT_EQ(PixelOf(*Back->GetFrame(0)->Bitmap(), 1, 1), RGB(0, 255, 7));
    EXPECT_EQ(PixelOf(*Back->GetFrame(1)->Bitmap(), 1, 1), RGB(40, 215, 7));

    TOwned<TBitmap> First(New<TBitmap>());
    // A bitmap takes the other format, which holds frame 0 alone.
    First->Assign(Clipboard());
    EXPECT_EQ(PixelOf(*First, 1, 1), RGB(0, 255, 7));
}

// Pasted GIF data whose first frame cannot be decoded (its size is more than its data can give),
// with no bitmap beside it on the clipboard: refused at once, the picture kept.
TEST_F(PxGIFTest, ClipboardDataWhoseFirstFrameCannotBeDecodedIsRefused) {
    static const Byte Data[] = {
        0x8A, 0x00, 0x00, 0x00, 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x06, 0x00, 0x04, 0x00, 0xF1, 0x00, 0x00, 0x00,
        0x00, 0x00, 0xBF, 0x05, 0x00, 0x00, 0x68, 0x65, 0x6C, 0x6C, 0x6F, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x0C, 0x00,
        0x03, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x26, 0x00, 0x00, 0xD2, 0x2D, 0x64, 0x03, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0x64, 0x3C, 0xC3, 0x64, 0x5A, 0xA5, 0x64, 0x78, 0x87, 0x64, 0x96, 0x6D, 0x65, 0x41, 0xE7,
        0x00, 0x00, 0x00, 0x83, 0x25, 0x41, 0xE7, 0x00, 0x00, 0x00, 0x83, 0x25, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD2, 0x2D, 0x64, 0x03, 0xFF, 0x64, 0xB4, 0x4B, 0x64, 0xD2,
        0x2D, 0x64, 0x03, 0x0B, 0x08, 0x63, 0x41, 0xE7, 0x00, 0x00, 0x00, 0x83, 0x25, 0x01, 0x00, 0x3B, 0x64, 0xD2,
        0x2D, 0x64, 0x6E, 0x61, 0x6D, 0x65, 0x41, 0xE7, 0x00, 0x00, 0x00, 0x83, 0x25, 0x01, 0x00, 0x3B,
    };
    // The clipboard outlives each test, and a bitmap left by an earlier one would break the
    // condition that none lies beside the data.
    Clipboard()->Clear();
    TOwned<TPxGIFImage> Gif = Frames(1);
    const int Width = Gif->Width(), Height = Gif->Height();
    EXPECT_THROW(Gif->LoadFromClipboardFormat(GIFClipboardFormat, TBytes(std::begin(Data), std::end(Data))),
                 EInvalidGraphic);
    EXPECT_EQ(Gif->Width(), Width);
    EXPECT_EQ(Gif->Height(), Height);
    EXPECT_EQ(Gif->Count(), 1);
}

TEST_F(PxGIFTest, CopiesShareDataUntilOneChangesItsComment) {
    TOwned<TPxGIFImage> Gif = Frames(2);
    Gif->SetComment({u"original"});
    TOwned<TPxGIFImage> Copy(New<TPxGIFImage>());
    Copy->Assign(Gif.get());
    EXPECT_TRUE(Copy->Equals(Gif.get()));
    ASSERT_EQ(Copy->Count(), 2);
    // The change has to give the copy its own data first; written into the shared data, it would
    // show up in the original as well.
    Copy->SetComment({u"changed"});
    EXPECT_FALSE(Copy->Equals(Gif.get()));
    EXPECT_EQ(Gif->Comment(), std::vector<String>{u"original"});
    // Saving the copy encodes its frames without touching the original's tables.
    TOwned<TPxGIFImage> Again = Load(Save(*Copy));
    EXPECT_EQ(Again->Comment(), std::vector<String>{u"changed"});
    // The original was never saved, so it has no global table yet. A count above zero would mean
    // that saving the copy had filled in shared data.
    EXPECT_EQ(Gif->GlobalColorCount(), 0);
}

TEST_F(PxGIFTest, AFrameGivesABitmapWithItsTransparentColour) {
    TOwned<TPxGIFImage> Gif = Frames(2);
    const TColor Key = static_cast<TColor>(RGB(40, 215, 7));
    Gif->GetFrame(1)->SetTransparentColor(Key);
    // Assigning a GIF to a bitmap takes the current frame, so the index is set before Assign;
    // frame 0 has no transparent colour.
    Gif->SetFrameIndex(1);
    TOwned<TBitmap> Bmp(New<TBitmap>());
    Bmp->Assign(Gif.get());
    EXPECT_EQ(Bmp->Width(), 4);
    EXPECT_TRUE(Bmp->Transparent());
    EXPECT_EQ(Bmp->TransparentColor(), Key);
    Gif->SetFrameIndex(7); // clamped
    EXPECT_EQ(Gif->FrameIndex(), 1);
    TOwned<TPxGIFImage> Empty(New<TPxGIFImage>());
    TBytesStream Out;
    try {
        Empty->SaveToStream(Out);
        // Without this line the test would pass silently if saving an empty picture stopped
        // throwing.
        ADD_FAILURE() << "saved";
    } catch (const EInvalidGraphicOperation& E) {
        EXPECT_EQ(E.Message(), u"No GIF Data to write");
    }
}

TEST_F(PxGIFTest, PicturesFindTheFormatByExtensionAndSignature) {
    const TBytes Bytes = Save(*Frames(1));
    TOwned<TPicture> Picture(New<TPicture>());
    TBytesStream Stream;
    Stream.Create(Bytes);
    // Only bytes are given, with no file name or class, so the signature alone must lead to the
    // GIF class.
    Picture->LoadFromStream(Stream);
    EXPECT_NE(dynamic_cast<TPxGIFImage*>(Picture->Graphic()), nullptr);
    EXPECT_EQ(TPicture::FindGraphicClassForExtension(u"gif"), &TPxGIFImage::StaticClass());
    // A GIF's size comes from its data, so setting the width directly is refused, not treated as a
    // resize.
    EXPECT_THROW(dynamic_cast<TPxGIFImage*>(Picture->Graphic())->SetWidth(3), EInvalidGraphicOperation);
}

} // namespace
} // namespace kx::test
