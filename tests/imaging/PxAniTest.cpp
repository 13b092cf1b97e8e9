// The animated-cursor picture: steps, rates, hot spots, saving, refusals and the animation.
#include "AniFiles.h"
#include "ImagingTestSupport.h"

#include "imaging/PxAni.h"
#include "imaging/PxGIF.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"

#include <cstring>

namespace kx::test {
namespace {

class PxAniTest : public ImagingTest {
protected:
    // Errors from the reader pass straight through to the caller, so this serves only files
    // expected to load. Tests of broken files call LoadFromStream themselves, because they need
    // the object afterwards to see what a failure left in it.
    static TOwned<TPxAni> Load(const TBytes& Bytes) {
        TOwned<TPxAni> Ani(New<TPxAni>());
        TBytesStream Stream;
        Stream.Create(Bytes);
        Ani->LoadFromStream(Stream);
        return Ani;
    }
    static TBytes Save(TPxAni& Ani) {
        TBytesStream Stream;
        Ani.SaveToStream(Stream);
        return Stream.Bytes();
    }
    // Red, green and blue make the order of the icons visible in the pixels. Only the last entry,
    // index 2, is a cursor, with the hot spot (5, 7), so a step that names icon 2 can be told from
    // the others by kind as well as by colour.
    static TAniSpec ThreeColours() {
        TAniSpec S;
        S.Icons = {IconOf(32, RGB(255, 0, 0)), IconOf(32, RGB(0, 255, 0)), CursorFile(32, RGB(0, 0, 255), 5, 7)};
        return S;
    }
};

struct TChangeCounter {
    int Count = 0;
    void Hit(TObject*) { ++Count; }
};

TEST_F(PxAniTest, StepsMapOntoIconsThroughTheSequenceAndRates) {
    TAniSpec S = ThreeColours();
    S.JifRate = 9;
    S.Sequence = {2, 0, 0, 1};
    S.Rates = {6, 0}; // shorter than the steps: the rest take the header's rate
    TOwned<TPxAni> Ani = Load(AniFile(S));
    ASSERT_EQ(Ani->IconCount(), 3);
    ASSERT_EQ(Ani->FrameCount(), 4);
    EXPECT_EQ(Ani->Index(), 0);
    EXPECT_EQ(Ani->Header().dwFrames, 3u);
    // Each pair is the icon a step shows and its rate. The 0 given for step 1 is an entry like any
    // other and stays 0, while steps 2 and 3 lie past the two rates and take the header's 9.
    const int Expected[][2] = {{2, 6}, {0, 0}, {0, 9}, {1, 9}};
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(I);
        TPxIconFrame* Frame = Ani->GetFrames(I);
        ASSERT_NE(Frame, nullptr);
        // The pointers are compared, not the pictures: a step refers to the icon object in the
        // list and has no copy of its own. Steps 1 and 2 therefore share icon 0.
        EXPECT_EQ(Frame->Icon(), Ani->GetIcons(Expected[I][0]));
        EXPECT_EQ(Frame->Rate(), Expected[I][1]);
    }
    // An index outside the range, on either side, gives null and does not raise.
    EXPECT_EQ(Ani->GetFrames(4), nullptr);
    EXPECT_EQ(Ani->GetIcons(-1), nullptr);
    // Step 0 is the cursor: its hot spot comes from its directory; an icon's is its centre.
    EXPECT_FALSE(Ani->GetFrames(0)->IsIcon());
    EXPECT_EQ(Ani->GetFrames(0)->HotSpot(), Point(5, 7));
    EXPECT_TRUE(Ani->GetFrames(1)->IsIcon());
    EXPECT_EQ(Ani->GetFrames(1)->HotSpot(), Point(16, 16));
}

TEST_F(PxAniTest, WithoutSequenceOrRatesStepsAreTheIconsAtTheHeaderRate) {
    TAniSpec S = ThreeColours();
    S.JifRate = 4;
    TOwned<TPxAni> Ani = Load(AniFile(S));
    ASSERT_EQ(Ani->FrameCount(), 3);
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(Ani->GetFrames(I)->Icon(), Ani->GetIcons(I));
        EXPECT_EQ(Ani->GetFrames(I)->Rate(), 4);
    }
    EXPECT_EQ(Ani->Width(), 32);
    EXPECT_EQ(Ani->Height(), 32);
}

TEST_F(PxAniTest, SaveAndLoadKeepIconsSequenceRatesTitleAuthorAndHotSpots) {
    TAniSpec S = ThreeColours();
    S.Sequence = {0, 2, 1, 2};
    S.Rates = {3, 5, 7, 11};
    S.Title = u"Abc";
    S.Author = u"Автор";
    TOwned<TPxAni> Ani = Load(AniFile(S));
    const TBytes Saved = Save(*Ani);
    // The RIFF size counts what follows its own 8-byte header.
    ASSERT_GE(Saved.size(), 8u);
    // The size is little-endian. The top byte is made unsigned before its shift, since a value of
    // 128 or more moved up 24 bits would not fit a signed int.
    EXPECT_EQ(Saved[4] | Saved[5] << 8 | Saved[6] << 16 | std::uint32_t(Saved[7]) << 24, Saved.size() - 8);
    // A three-character title is an "INAM" chunk of 8 bytes.
    const std::string Text(Saved.begin(), Saved.end());
    // The header comes first: readers that want it before anything else once refused the file.
    EXPECT_EQ(Text.substr(12, 4), "anih");
    // The INFO list with title and author has to come after the header chunk. Offset 12, checked
    // above, is the first byte past the RIFF id, the size and the form type, four bytes each.
    EXPECT_GT(Text.find("INFO"), Text.find("anih"));
    const std::size_t Inam = Text.find("INAM");
    ASSERT_NE(Inam, std::string::npos);
    // (3 + 1) * 2 = 8: three characters and a terminator at two bytes each. Looking at the lowest
    // byte of the size is enough for a chunk this short.
    EXPECT_EQ(Saved[Inam + 4], 8);
    TOwned<TPxAni> Again = Load(Saved);
    EXPECT_EQ(Again->Title(), u"Abc");
    EXPECT_EQ(Again->Author(), u"Автор");
    EXPECT_EQ(Again->IconCount(), 3);
    EXPECT_EQ(Again->Sequence(), Ani->Sequence());
    EXPECT_EQ(Again->Rates(), Ani->Rates());
    // Step 1 shows icon 2 through the sequence {0, 2, 1, 2}, so this is the cursor, and both its
    // kind and its hot spot must have come through the saved file.
    EXPECT_FALSE(Again->GetFrames(1)->IsIcon());
    EXPECT_EQ(Again->GetFrames(1)->HotSpot(), Point(5, 7));
    EXPECT_TRUE(Again->GetIcons(2)->IsCursor());
    for (int I = 0; I < 3; ++I) {
        TIcon* Icon = Again->GetIcons(I);
        TOwned<TBitmap> Bmp(New<TBitmap>());
        Bmp->Assign(Icon);
        const TColorRef Colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
        EXPECT_EQ(PixelOf(*Bmp, 3, 3), Colors[I]) << I;
    }
}

// The "icon" sub-chunks of a saved file, in order.
std::vector<TBytes> IconChunks(const TBytes& File) {
    std::vector<TBytes> Icons;
    // Reads a little-endian 32-bit number with no bounds check, so the caller must first make sure
    // that four bytes follow P. The loops below do that by asking for a full 8-byte chunk header.
    auto U32 = [&](std::size_t P) {
        return File[P] | File[P + 1] << 8 | File[P + 2] << 16 | std::uint32_t(File[P + 3]) << 24;
    };
    auto Is = [&](std::size_t P, const char* Id) { return std::memcmp(File.data() + P, Id, 4) == 0; };
    // Chunks start on even offsets, so an odd size is followed by a pad byte that the size does
    // not count. A chunk of 5 bytes moves At by 8 + (5 + 1) / 2 * 2 = 14. The walk starts at 12,
    // past the RIFF header and form type.
    for (std::size_t At = 12; At + 8 <= File.size(); At += 8 + (U32(At + 4) + 1) / 2 * 2) {
        if (!Is(At, "LIST") || !Is(At + 8, "fram")) {
            continue;
        }
        // A LIST's size includes its four-byte type, so the end is counted from At + 8, while the
        // first sub-chunk starts after the type, at At + 12.
        const std::size_t End = At + 8 + U32(At + 4);
        for (std::size_t Sub = At + 12; Sub + 8 <= End; Sub += 8 + (U32(Sub + 4) + 1) / 2 * 2) {
            if (Is(Sub, "icon")) {
                // Exactly the stated size is copied, without the pad byte, so the result can be
                // compared byte for byte with the icon file that went in.
                Icons.emplace_back(File.begin() + Sub + 8, File.begin() + Sub + 8 + U32(Sub + 4));
            }
        }
    }
    return Icons;
}

// The bit count of an icon file's first image.
int FirstImageBits(const TBytes& Icon) {
    // An icon file has a 6-byte header and then 16-byte entries. The image's offset is at byte 12
    // of its entry, so the first one is at 6 + 12 = 18.
    const std::size_t Image = Icon[18] | Icon[19] << 8 | Icon[20] << 16 | std::size_t(Icon[21]) << 24;
    // In a bitmap info header the bit count is the 16-bit number at offset 14. This holds only for
    // images stored as bitmaps, not as PNG.
    return Icon[Image + 14] | Icon[Image + 15] << 8;
}

// Saving wrote every icon as the platform's icon writes it, at 32 bits: a 1- or 4-bit cursor came
// back many times larger with its palette gone. An icon that has not changed now goes back as read.
TEST_F(PxAniTest, SavingKeepsEachIconAtItsOwnDepthUnlessItChanged) {
    TAniSpec S;
    S.Icons = {IconFile({{16, 1, 2, RGB(255, 255, 255)}}), IconFile({{32, 4, 16, RGB(0, 0, 128)}}, 2),
               IconOf(32, RGB(0, 255, 0))};
    TOwned<TPxAni> Ani = Load(AniFile(S));
    TOwned<TPxAni> Copy(New<TPxAni>());
    // The copy is saved in the same loop and must give the same bytes, so Assign has to carry over
    // whatever lets an unchanged icon go back as it was read.
    Copy->Assign(Ani.get());
    for (TPxAni* Saved : {Ani.get(), Copy.get()}) {
        const std::vector<TBytes> Icons = IconChunks(Save(*Saved));
        ASSERT_EQ(Icons.size(), 3u);
        const int Bits[] = {1, 4, 32};
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(FirstImageBits(Icons[I]), Bits[I]) << I;
            // Comparing the whole icon file covers what the bit count alone does not: palette,
            // masks and directory, hot spot included.
            EXPECT_EQ(Icons[I], S.Icons[I]) << I;
        }
    }
    // A changed icon is written as it is now.
    TOwned<TIcon> Other(New<TIcon>());
    TBytesStream OtherFile;
    OtherFile.Create(IconOf(16, RGB(9, 9, 9)));
    Other->LoadFromStream(OtherFile);
    // The icon is changed in place through the pointer the picture handed out, with no call on the
    // picture itself. Saving must still notice it, or the old bytes would be written.
    Ani->GetIcons(1)->Assign(Other.get());
    const TBytes Saved = Save(*Ani);
    const std::vector<TBytes> Icons = IconChunks(Saved);
    ASSERT_EQ(Icons.size(), 3u);
    EXPECT_EQ(Icons[0], S.Icons[0]);
    // Different bytes prove only that the old file was not reused. Loading the result again shows
    // that the new 16-pixel picture is what was written, while icon 0 beside it stays as read.
    EXPECT_NE(Icons[1], S.Icons[1]);
    TOwned<TPxAni> Again = Load(Saved);
    TOwned<TBitmap> Bmp(New<TBitmap>());
    Bmp->Assign(Again->GetIcons(1));
    EXPECT_EQ(Bmp->Width(), 16);
    EXPECT_EQ(PixelOf(*Bmp, 3, 3), RGB(9, 9, 9));
}

TEST_F(PxAniTest, BrokenFilesAreRefusedAndLeaveThePictureAsItWas) {
    struct TCase {
        const char* Name;
        TBytes Bytes;
    };
    TAniSpec NoAcon = ThreeColours(), FlagClear = ThreeColours(), NoFrames = ThreeColours(), NoIcons = ThreeColours(),
             SeqBeyond = ThreeColours();
    NoAcon.Acon = false;
    FlagClear.Flags = 0;
    NoFrames.Frames = 0;
    NoIcons.Icons.clear();
    // With three icons the valid entries are 0 to 2, so 3 is the first one out of range. The valid
    // 0 before it shows that one good step does not save the file.
    SeqBeyond.Sequence = {0, 3};
    TBytes BadIcon = AniFile(ThreeColours());
    const std::string Text(BadIcon.begin(), BadIcon.end());
    // Eight bytes pass the chunk's id and size, and two more the icon header's reserved word. Only
    // the type is spoilt, and the chunk structure around it stays intact.
    BadIcon[Text.find("icon") + 8 + 2] = 7; // the first icon's type: no icon at all then
    const TCase Cases[] = {
        {"not RIFF", TBytes{'R', 'I', 'F'}},      {"no ACON", AniFile(NoAcon)},
        {"frame flag clear", AniFile(FlagClear)}, {"no frames in the header", AniFile(NoFrames)},
        {"no icons", AniFile(NoIcons)},           {"a seq entry beyond the icons", AniFile(SeqBeyond)},
        {"an unreadable first icon", BadIcon},
    };
    TAniSpec Good = ThreeColours();
    Good.Title = u"kept";
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case starts from a newly loaded picture, so damage done by one refused file cannot
        // show up under the name of another.
        TOwned<TPxAni> Ani = Load(AniFile(Good));
        TBytesStream Stream;
        Stream.Create(C.Bytes);
        try {
            Ani->LoadFromStream(Stream);
            ADD_FAILURE() << "loaded";
        } catch (const EReadError& E) {
            EXPECT_EQ(E.Message(), u"Stream read error");
        }
        // A refused load puts the stream back where it was, so the caller could try another reader
        // on the same data.
        EXPECT_EQ(Stream.Position(), 0);
        EXPECT_EQ(Ani->IconCount(), 3);
        EXPECT_EQ(Ani->Title(), u"kept");
        EXPECT_EQ(Ani->Index(), 0);
    }
}

TEST_F(PxAniTest, AFileWithoutAHeaderSavesOneThatReadsBack) {
    TBytes Bytes = AniFile(ThreeColours());
    const std::string Text(Bytes.begin(), Bytes.end());
    // Only the id is overwritten. The chunk keeps its size, so the reader can still step over it
    // to the icons.
    std::memcpy(Bytes.data() + Text.find("anih"), "junk", 4); // the header becomes an unknown chunk
    TOwned<TPxAni> Ani = Load(Bytes);
    ASSERT_EQ(Ani->IconCount(), 3);
    TOwned<TPxAni> Again = Load(Save(*Ani));
    EXPECT_EQ(Again->IconCount(), 3);
    // A file with this flag clear is refused, as the broken files above show, so a saved header
    // without it could not be loaded again.
    EXPECT_EQ(Again->Header().dwFlags & 1, 1u);
}

TEST_F(PxAniTest, FilesCutAtEveryByteNeverCrash) {
    TAniSpec S = ThreeColours();
    S.Sequence = {0, 1, 2};
    S.Rates = {1, 2, 3};
    S.Title = u"T";
    const TBytes Whole = AniFile(S);
    // N stops one short of the whole file, so each pass really lacks something. Both outcomes are
    // allowed: a refusal that leaves the picture empty, or a load whose steps all have a frame.
    for (std::size_t N = 0; N < Whole.size(); ++N) {
        TOwned<TPxAni> Ani(New<TPxAni>());
        TBytesStream Stream;
        Stream.Create(TBytes(Whole.begin(), Whole.begin() + N));
        try {
            Ani->LoadFromStream(Stream);
        } catch (const Exception&) {
            EXPECT_EQ(Ani->IconCount(), 0) << N;
            continue;
        }
        // What loads from a cut file keeps only whole icons and steps that name them.
        for (int I = 0; I < Ani->FrameCount(); ++I) {
            ASSERT_NE(Ani->GetFrames(I), nullptr) << N;
        }
    }
}

TEST_F(PxAniTest, SizeAndClipboardAreRefused) {
    TOwned<TPxAni> Ani = Load(AniFile(ThreeColours()));
    EXPECT_THROW(Ani->SetWidth(10), EInvalidGraphicOperation);
    Word Format = 0;
    TBytes Data;
    EXPECT_THROW(Ani->SaveToClipboardFormat(Format, Data), EInvalidGraphicOperation);
    TOwned<TPxAni> Empty(New<TPxAni>());
    TBytesStream Out;
    EXPECT_THROW(Empty->SaveToStream(Out), EInvalidGraphicOperation);
}

TEST_F(PxAniTest, IndexSignalsOnlyARealMove) {
    TOwned<TPxAni> Ani = Load(AniFile(ThreeColours()));
    TChangeCounter Changes;
    // The handler is attached after loading, so a change signalled by the load itself is not
    // counted.
    Ani->OnChange = TNotifyEvent(&Changes, &TChangeCounter::Hit);
    // -1 and 3 lie just outside the three steps and 0 is already current. None of them moves the
    // index, so none may signal.
    for (int Value : {-1, 3, 0}) {
        Ani->SetIndex(Value);
    }
    EXPECT_EQ(Changes.Count, 0);
    EXPECT_EQ(Ani->Index(), 0);
    Ani->SetIndex(2);
    EXPECT_EQ(Changes.Count, 1);
    EXPECT_EQ(Ani->Index(), 2);
}

TEST_F(PxAniTest, FramesAdvanceAtTheirRatesOnTheClock) {
    // Declared before the picture, the clock is in place when the animation starts and is
    // destroyed only after the picture.
    TVirtualClockScope Clock;
    TAniSpec S = ThreeColours();
    S.Rates = {6, 0, 12}; // 100 ms, 0 taken as 100 ms, 200 ms
    TOwned<TPxAni> Ani = Load(AniFile(S));
    Ani->SetAnimated(true);
    // The times are added to one another, not counted from the start. Each pair stops 1 ms before
    // a step is due and then crosses it: 99 + 1 = 100 ms for steps 0 and 1, 199 + 1 = 200 ms for
    // step 2, then back to 0.
    const struct {
        int Ms;
        int Index;
    } Steps[] = {{99, 0}, {1, 1}, {99, 1}, {1, 2}, {199, 2}, {1, 0}};
    for (const auto& Step : Steps) {
        Clock.Advance(Step.Ms);
        Application()->ProcessMessages();
        EXPECT_EQ(Ani->Index(), Step.Index) << Step.Ms;
    }
    Ani->SetAnimated(false);
    // One round lasts 100 + 100 + 200 = 400 ms, so 1000 ms would end in the middle of a round. An
    // animation still running would have left step 0.
    Clock.Advance(1000);
    Application()->ProcessMessages();
    EXPECT_EQ(Ani->Index(), 0);
}

TEST_F(PxAniTest, TheStripHoldsEveryStepAndAGIFTakesTheRates) {
    TAniSpec S = ThreeColours();
    S.Rates = {10, 0, 6};
    TOwned<TPxAni> Ani = Load(AniFile(S));
    TOwned<TBitmap> Strip(New<TBitmap>());
    Ani->AssignToBitmap(*Strip, clWhite, false, false);
    ASSERT_EQ(Strip->Width(), 96);
    EXPECT_EQ(PixelOf(*Strip, 10, 10), RGB(255, 0, 0));
    // Steps lie side by side, 32 pixels each: 42 is column 10 of the second and 74 is column 10 of
    // the third.
    EXPECT_EQ(PixelOf(*Strip, 42, 10), RGB(0, 255, 0));
    EXPECT_EQ(PixelOf(*Strip, 74, 10), RGB(0, 0, 255));
    // Drawing all the steps into the strip must not leave the current step moved.
    EXPECT_EQ(Ani->Index(), 0);

    TOwned<TPxGIFImage> Gif(New<TPxGIFImage>());
    Gif->Assign(Ani.get());
    ASSERT_EQ(Gif->Count(), 3);
    // Rates are sixtieths of a second: 10 * 1000 / 60 = 166 with the fraction dropped, and 6 gives
    // 100. The 0 is taken as 100 ms, the same as when the animation runs.
    const int Intervals[] = {166, 100, 100};
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(Gif->GetFrame(I)->AnimateInterval(), Intervals[I]) << I;
    }
    EXPECT_EQ(PixelOf(*Gif->GetFrame(2)->Bitmap(), 3, 3), RGB(0, 0, 255));
}

// Icons were drawn over magenta, which then stood for their transparent parts, so an icon's own
// opaque magenta pixels turned transparent too. The mask now comes from the icon's own
// transparency, with a key colour that no kept pixel has.
TEST_F(PxAniTest, AnIconOrCursorBecomesAGIFFrameMaskedByItsOwnTransparency) {
    // Columns 0-3 transparent, 4-7 opaque magenta, the rest opaque blue.
    const TColorRef Magenta = RGB(255, 0, 255), Blue = RGB(0, 0, 255);
    // The number returned also serves as the index into Want below, so both must list transparent,
    // magenta and blue in the same order.
    auto Kind = [](int X) { return X < 4 ? 0 : X < 8 ? 1 : 2; };
    TOwned<TBitmap> Source(New<TBitmap>());
    Source->SetPixelFormat(pf32bit);
    Source->SetSize(16, 16);
    for (int Y = 0; Y < 16; ++Y) {
        std::uint32_t* Row = Source->ScanLine(Y);
        for (int X = 0; X < 16; ++X) {
            // These values are alpha, red, green, blue from the top byte down, unlike RGB(), which
            // has red lowest. Blue is 0xFF0000FF here, and a plain 0 has alpha 0 and so is
            // transparent.
            Row[X] = Kind(X) == 0 ? 0 : Kind(X) == 1 ? 0xFFFF00FFu : 0xFF0000FFu;
        }
    }
    TOwned<TIcon> Icon(New<TIcon>());
    Icon->AddImage(Source.get());
    TBytesStream IconFileBytes;
    Icon->SaveToStream(IconFileBytes);
    TAniSpec S;
    S.Icons = {IconFileBytes.Bytes()};
    TOwned<TPxAni> Ani = Load(AniFile(S));
    TOwned<TPxGIFImage> FromIcon(New<TPxGIFImage>());
    FromIcon->AddFrame(Icon.get());
    TOwned<TPxGIFImage> FromAni(New<TPxGIFImage>());
    FromAni->Assign(Ani.get());
    for (TPxGIFImage* Made : {FromIcon.get(), FromAni.get()}) {
        SCOPED_TRACE(Made == FromIcon.get() ? "icon" : "animated cursor");
        TBytesStream Saved;
        Made->SaveToStream(Saved);
        // Saving leaves the position at the end, and loading reads from the current position.
        Saved.SetPosition(0);
        TOwned<TPxGIFImage> Again(New<TPxGIFImage>());
        Again->LoadFromStream(Saved);
        // The frame is checked as it was made and again after a save and load, because the key
        // colour and the magenta beside it must also stay apart in the written GIF.
        for (TPxGIFImage* Gif : {Made, Again.get()}) {
            TPxGIFFrame* Frame = Gif->GetFrame(0);
            const TColor Key = Frame->TransparentColor();
            ASSERT_NE(Key, clNone);
            EXPECT_NE(Key, static_cast<TColor>(Magenta));
            TBitmap& Bmp = *Frame->Bitmap();
            for (int Y = 0; Y < 16; ++Y) {
                for (int X = 0; X < 16; ++X) {
                    const TColorRef Want[] = {static_cast<TColorRef>(ColorToRGB(Key)), Magenta, Blue};
                    ASSERT_EQ(PixelOf(Bmp, X, Y), Want[Kind(X)]) << X << "," << Y;
                }
            }
        }
    }
}

} // namespace
} // namespace kx::test
