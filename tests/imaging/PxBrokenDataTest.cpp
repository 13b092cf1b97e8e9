// Every kept broken input (tests/imaging/data/broken): LZW data is refused without tolerance and
// flagged with it; an icon directory is refused with the stream put back.
#include "ImagingTestSupport.h"

#include "fuzz/LzwInput.h"
#include "imaging/PxGIFLzw.h"
#include "imaging/PxUtils.h"

#include "platform/rtl/Exceptions.h"

#include <filesystem>
#include <iterator>

namespace kx::test {
namespace {

class PxBrokenDataTest : public ImagingTest {};

std::vector<std::filesystem::path> FilesIn(const std::string& Folder) {
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry :
         std::filesystem::directory_iterator(std::string(KX_IMAGING_TEST_DATA) + "/broken/" + Folder)) {
        Files.push_back(Entry.path());
    }
    // A directory lists its entries in no set order. Sorting gives the same sequence of cases on
    // each run.
    std::sort(Files.begin(), Files.end());
    return Files;
}

TBytes ReadAll(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(In), {});
}

TEST_F(PxBrokenDataTest, BrokenLzwDataIsRefusedOrFlagged) {
    const auto Files = FilesIn("lzw");
    // An empty folder would let the loop below pass without testing anything.
    ASSERT_FALSE(Files.empty());
    for (const auto& File : Files) {
        SCOPED_TRACE(File.filename().string());
        const TBytes Bytes = ReadAll(File);
        fuzz::TLzwInput In;
        ASSERT_TRUE(fuzz::ParseLzwInput(Bytes.data(), Bytes.size(), In));
        for (const bool Tolerate : {false, true}) {
            // Each mode gets a new stream and zeroed rows, since a decode that raises may already
            // have read input and written pixels.
            TBytesStream Stream;
            Stream.Create(TBytes(In.Data, In.Data + In.Size));
            std::vector<Byte> Rows(In.Image.Size(), 0);
            if (!Tolerate) {
                EXPECT_THROW(DecodeLZW(Stream, In.Image, In.Interlaced, nullptr, Rows, false),
                             EInvalidGraphicOperation);
                continue;
            }
            // True here reports that the data was broken, not that decoding went well. With
            // tolerance the damage is flagged and nothing is raised.
            EXPECT_TRUE(DecodeLZW(Stream, In.Image, In.Interlaced, nullptr, Rows, true));
        }
    }
}

TEST_F(PxBrokenDataTest, BrokenIconDirectoriesAreRefused) {
    const auto Files = FilesIn("icon");
    ASSERT_FALSE(Files.empty());
    for (const auto& File : Files) {
        SCOPED_TRACE(File.filename().string());
        const TBytes Bytes = ReadAll(File);
        ASSERT_GE(Bytes.size(), 6u);
        TBytesStream Stream;
        Stream.Create(Bytes);
        // The header takes six bytes, with the entry count little-endian in bytes 4 and 5, so the
        // directory starts at 6. After the refusal the stream must be back there, where the call
        // began, and not at 0.
        Stream.SetPosition(6);
        EXPECT_THROW(ReadBestIconImage(Stream, Bytes[4] | Bytes[5] << 8, 6), EInvalidGraphic);
        EXPECT_EQ(Stream.Position(), 6);
    }
}

} // namespace
} // namespace kx::test
