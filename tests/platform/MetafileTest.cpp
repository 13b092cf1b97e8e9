// Tests of TMetafile: a picture class that tables can name but that has no format behind it.
#include "GraphicsTestSupport.h"

#include "platform/rtl/Exceptions.h"

namespace kx::test {
namespace {

class MetafileTest : public GraphicsTest {};

TEST_F(MetafileTest, IsANamedClassUnderNoExtension) {
    // The class can be found by name although no file extension leads to it, so a metafile is made
    // from its class and not from a file name.
    EXPECT_EQ(GetClass(u"TMetafile"), &TMetafile::StaticClass());
    EXPECT_TRUE(TMetafile::StaticClass().InheritsFrom(TGraphic::StaticClass()));
    EXPECT_EQ(TPicture::GraphicExtension(TMetafile::StaticClass()), u"");
    EXPECT_EQ(TPicture::GraphicFilter(TMetafile::StaticClass()), u"");
    EXPECT_EQ(TPicture::FindGraphicClassForExtension(u"wmf"), nullptr);
    EXPECT_EQ(TPicture::FindGraphicClassForExtension(u"emf"), nullptr);
}

TEST_F(MetafileTest, LoadingOneRaisesAndLeavesThePictureAlone) {
    TOwned<TGraphic> Meta(NewGraphic(TMetafile::StaticClass()));
    EXPECT_TRUE(Meta->Empty());
    TOwned<TMemoryStream> Stream(New<TMemoryStream>());
    Stream->WriteBuffer(TBytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0});
    // Writing left the position at the end; without the rewind the load would meet an empty
    // stream.
    Stream->SetPosition(0);
    EXPECT_THROW(Meta->LoadFromStream(*Stream), EInvalidGraphic);
    EXPECT_THROW(Meta->SetWidth(10), EInvalidGraphicOperation);

    TOwned<TPicture> Picture(New<TPicture>());
    TOwned<TBitmap> Bmp = MakeBitmap(4, 2);
    // The picture first holds a bitmap, so the check below shows that setting the metafile
    // replaced it.
    Picture->SetGraphic(Bmp.get());
    Picture->SetGraphic(Meta.get());
    EXPECT_NE(dynamic_cast<TMetafile*>(Picture->Graphic()), nullptr) << "an empty metafile copies";
    // The failed load above may have moved the position, so the stream is rewound before the
    // picture reads it.
    Stream->SetPosition(0);
    EXPECT_THROW(Picture->LoadFromStream(*Stream), EInvalidGraphic) << "no signature leads to it";
}

} // namespace
} // namespace kx::test
