// ZipTarget.cpp: the zip archive reader over the bytes as the whole archive.
// Invariant: no crash, hang or unbounded memory; a refusal is an EZipException; an entry that reads
// gives exactly its declared size, within the limit; an archive that opens lists entries whose data
// lies inside the file.
#include "fuzz/FuzzSupport.h"
#include "platform/classes/ZipFile.h"

using namespace kx;
using kx::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    constexpr UInt64 Limit = 1 << 20;
    TOwnedPtr<TBytesStream> Archive(New<TBytesStream>(kx::fuzz::BytesOf(Data, Size)));
    TOwnedPtr<TZipFile> Zip(New<TZipFile>());
    try {
        Zip->Open(Archive.get(), zmRead);
    } catch (const EZipException&) {
        Require(Zip->Mode() == zmClosed && Zip->FileCount() == 0, "a refused archive stayed open");
        return 0;
    }
    Zip->SetMaxTotalSize(Limit);
    for (int I = 0; I < Zip->FileCount(); ++I) {
        const TZipHeader& Entry = Zip->FileInfo(I);
        Require(Entry.DataOffset + Entry.CompressedSize <= Size, "an entry's data lies outside the archive");
        TOwnedPtr<TBytesStream> Out(New<TBytesStream>());
        try {
            Zip->Read(I, *Out);
        } catch (const EZipException&) {
            Require(static_cast<UInt64>(Out->Size()) <= Limit, "a refused entry wrote past the limit");
            continue;
        }
        Require(static_cast<UInt64>(Out->Size()) == Entry.UncompressedSize, "an entry read to another size");
        Require(Entry.UncompressedSize <= Limit, "an entry read past the limit");
    }
    Zip->Close();
    return 0;
}
