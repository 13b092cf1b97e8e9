// RtfTarget.cpp: the rich-text reader and writer.
// Invariant: no crash or hang; whatever the reader makes of the bytes, the writer writes it so that
// it reads back as the same document.
#include "fuzz/FuzzSupport.h"
#include "platform/ui/RichTextFormat.h"

using namespace kx;
using kx::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const TRtfDocument Document = ReadRtf(Data, Size);
    Require(!Document.Paragraphs.empty(), "a document without a paragraph");
    const TBytes Written = WriteRtf(Document);
    Require(IsRtf(Written.data(), Written.size()), "the writer wrote no RTF header");
    Require(ReadRtf(Written.data(), Written.size()) == Document, "the written document did not read back");
    return 0;
}
