// Encoding.h: text encodings for files and streams, and the platform's 8-bit code page.
// The 8-bit code page is Windows-1251, the device's users' code page. Encoding never fails: a
// character the target lacks becomes '?' in Windows-1251, and decoding repairs broken input
// with U+FFFD, so a damaged file still loads and shows where it was damaged.
#pragma once

#include "platform/rtl/Types.h"

#include <cstddef>

namespace kx {

String AnsiToString(const AnsiString& S);
String AnsiToString(const AnsiChar* Text, std::size_t Length);
// One '?' per character Windows-1251 lacks (a surrogate pair is one character).
AnsiString StringToAnsi(const String& S);
// Whether Windows-1251 has every character of S, so that StringToAnsi keeps S whole.
bool AnsiHolds(const String& S);

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The byte-order mark written before text in the encoding; empty for Ansi.
TBytes Preamble(TTextEncoding Encoding);
// Recognises a UTF-8, UTF-16 LE or UTF-16 BE byte-order mark at the start of Data; on success sets
// Encoding and BomLength and returns true, else leaves both alone.
bool DetectPreamble(const Byte* Data, std::size_t Size, TTextEncoding& Encoding, std::size_t& BomLength);
// True when Data is well-formed UTF-8: no stray or missing continuation byte, no overlong form, no
// surrogate and nothing above U+10FFFF.
bool IsValidUtf8(const Byte* Data, std::size_t Size);
// Data without byte-order mark. An odd trailing byte of UTF-16 is dropped.
String DecodeBytes(const Byte* Data, std::size_t Size, TTextEncoding Encoding);
// The bytes of S without byte-order mark.
TBytes EncodeString(const String& S, TTextEncoding Encoding);

} // namespace kx
