/*
 * Checks a shared list of graphic signatures, each a byte string expected at some offset and tied
 * to a graphic class. The fixture empties the list around each test, so the first successful
 * registration also has to bring in six built-in entries, and the sizes checked are 0 or 7. The
 * last test picks entries by index to match them against streams, so it relies on the order that
 * the first test pins down.
 */
#include "imaging/PxGraphicSignature.h"

#include "ImagingTestSupport.h"

#include "imaging/PxTypes.h"

#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/PngImage.h"

namespace kx::test {
namespace {

class PxGraphicSignatureTest : public ImagingTest {
protected:
    // The list outlives a single test. Without this call, entries registered earlier in the
    // process would break the checks for an empty list.
    void SetUp() override { FreeGraphicSignatures(); }
    void TearDown() override { FreeGraphicSignatures(); }
};

struct Expected {
    AnsiString Signature;
    int Offset;
    TGraphicClass Class;
};

TEST_F(PxGraphicSignatureTest, FirstRegistrationLeavesSevenInOrder) {
    EXPECT_TRUE(GraphicSignatures().empty());
    AddGraphicSignature("GIF", 0, &TPngImage::StaticClass());
    // Signatures with zero bytes are given an explicit length, since a C string would end at the
    // first zero.
    const Expected List[] = {
        {"BM", 0, &TBitmap::StaticClass()},         {AnsiString("\0\0\1\0", 4), 0, &TIcon::StaticClass()},
        {"\xD7\xCD", 0, &TMetafile::StaticClass()}, {AnsiString("\1\0", 2), 0, &TMetafile::StaticClass()},
        {"JFIF", 6, &TJPEGImage::StaticClass()},    {"Exif", 6, &TJPEGImage::StaticClass()},
        {"GIF", 0, &TPngImage::StaticClass()},
    };
    ASSERT_EQ(GraphicSignatures().size(), 7u);
    for (std::size_t I = 0; I < 7; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(GraphicSignatures()[I]->Signature, List[I].Signature);
        EXPECT_EQ(GraphicSignatures()[I]->Offset, List[I].Offset);
        EXPECT_EQ(GraphicSignatures()[I]->GraphicClass, List[I].Class);
    }
}

TEST_F(PxGraphicSignatureTest, BadRegistrationsRaiseAndLeaveTheListUnchanged) {
    AddGraphicSignature("GIF", 0, &TPngImage::StaticClass());
    struct Case {
        AnsiString Signature;
        int Offset;
        TGraphicClass Class;
        const char* What;
    };
    const Case Cases[] = {
        {"", 0, &TPngImage::StaticClass(), "empty signature"},
        {"X", -1, &TPngImage::StaticClass(), "negative offset"},
        {"X", 0, nullptr, "no class"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        try {
            AddGraphicSignature(C.Signature, C.Offset, C.Class);
            ADD_FAILURE();
        } catch (const EPxException& E) {
            EXPECT_EQ(E.Message(), u"Bad Graphic Signature");
        }
        // Six built-in entries plus GIF: a refused call adds nothing.
        EXPECT_EQ(GraphicSignatures().size(), 7u);
    }
}

TEST_F(PxGraphicSignatureTest, BytesRegisterTheSameBytesAndNoneRegisterNothing) {
    // An empty byte list is ignored and does not even bring in the built-in entries, whereas an
    // empty string raises.
    AddGraphicSignatureBytes({}, 0, &TPngImage::StaticClass());
    EXPECT_TRUE(GraphicSignatures().empty());
    AddGraphicSignatureBytes({0x89, 0x00, 'P'}, 2, &TPngImage::StaticClass());
    ASSERT_EQ(GraphicSignatures().size(), 7u);
    EXPECT_EQ(GraphicSignatures().back()->Signature, AnsiString("\x89\0P", 3));
    EXPECT_EQ(GraphicSignatures().back()->Offset, 2);
}

// The picture starts at the stream's position: a JPEG after three other bytes has "JFIF" at 9.
TEST_F(PxGraphicSignatureTest, CheckSignatureComparesAtTheOffsetFromThePositionAndPutsTheStreamBack) {
    EnsureGraphicSignatures();
    const auto& List = GraphicSignatures();
    TBytesStream Jpeg;
    Jpeg.Create(TBytes{'x', 'y', 'z', 0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0});
    Jpeg.SetPosition(3);
    EXPECT_TRUE(List[4]->CheckSignature(Jpeg));
    EXPECT_EQ(Jpeg.Position(), 3);
    EXPECT_FALSE(List[0]->CheckSignature(Jpeg));
    EXPECT_FALSE(List[5]->CheckSignature(Jpeg));
    Jpeg.SetPosition(0);
    // From position 0 the same entry compares at index 6, which holds 0xE0: the signature is not
    // searched for.
    EXPECT_FALSE(List[4]->CheckSignature(Jpeg));
    TBytesStream Short;
    Short.Create(TBytes{'B'});
    EXPECT_FALSE(List[0]->CheckSignature(Short)) << "a stream shorter than the signature";
    EXPECT_EQ(Short.Position(), 0);
}

} // namespace
} // namespace kx::test
