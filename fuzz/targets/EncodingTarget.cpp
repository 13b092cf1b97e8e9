// EncodingTarget.cpp: the text encoding converters: byte-order mark detection, decoding in every
// encoding, the 8-bit code page both ways, and UTF-8 at the edges.
// Invariant: no crash; decoding repairs damaged input, so text once decoded encodes and decodes
// back to itself in UTF-8 and in both UTF-16 orders.
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Unicode.h"

#include <cstring>
#include <string>

namespace {

using namespace kx;
using kx::fuzz::Require;

constexpr TTextEncoding Encodings[] = {TTextEncoding::Ansi, TTextEncoding::Utf8, TTextEncoding::Utf16LE,
                                       TTextEncoding::Utf16BE};

void CheckRoundTrips(const String& Text, bool Repaired) {
    for (TTextEncoding Encoding : {TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
        const TBytes Bytes = EncodeString(Text, Encoding);
        Require(DecodeBytes(Bytes.data(), Bytes.size(), Encoding) == Text, "UTF-16 did not read back");
    }
    if (!Repaired) {
        return;
    }
    const TBytes Utf8 = EncodeString(Text, TTextEncoding::Utf8);
    Require(DecodeBytes(Utf8.data(), Utf8.size(), TTextEncoding::Utf8) == Text, "UTF-8 did not read back");
    Require(Utf8ToUtf16(Utf16ToUtf8(Text)) == Text, "the UTF-8 edge did not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TTextEncoding Detected = TTextEncoding::Ansi;
    std::size_t BomLength = 0;
    if (DetectPreamble(Data, Size, Detected, BomLength)) {
        Require(BomLength <= Size, "a byte-order mark longer than the data");
    }
    for (TTextEncoding Encoding : Encodings) {
        const String Text = DecodeBytes(Data, Size, Encoding);
        // UTF-8 and the code page decode to well-formed UTF-16; UTF-16 input keeps lone surrogates.
        CheckRoundTrips(Text, Encoding == TTextEncoding::Ansi || Encoding == TTextEncoding::Utf8);
    }
    const AnsiString Ansi(reinterpret_cast<const char*>(Data), Size);
    const String FromAnsi = AnsiToString(Ansi);
    (void)StringToAnsi(FromAnsi);
    (void)Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    // An empty input may come as a null pointer, which no copy routine may be handed.
    if (Size % 2 == 0 && Size != 0) {
        String Raw(Size / 2, u'\0');
        std::memcpy(Raw.data(), Data, Size);
        (void)StringToAnsi(Raw);
        (void)Utf16ToUtf8(Raw);
    }
    return 0;
}
