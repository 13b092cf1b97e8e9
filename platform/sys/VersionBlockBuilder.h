// VersionBlockBuilder.h: writes a version block in the classic version-resource layout (a tree of
// nodes, each a header of total length, value length, value type and a NUL-terminated UTF-16 key,
// then its value and its children, every part starting on a 4-byte boundary).
// The build's generator makes the program's own block with it, and tests make odd blocks with it.
// It uses the standard library only, so the generator can be built before the platform library.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kx {

struct TVersionNode {
    std::u16string Key;
    // 1: the value is text (ValueLength counts UTF-16 units, the closing NUL included); 0: binary.
    std::uint16_t Type = 1;
    std::string Value; // the value's bytes as written
    std::vector<TVersionNode> Children;
};

// A text node: the value is Text in UTF-16 LE with a closing NUL.
TVersionNode VersionTextNode(const std::u16string& Key, const std::u16string& Text);
// The bytes of Node and its children; ValueLength is Value's size (halved for text nodes).
std::string EncodeVersionNode(const TVersionNode& Node);

struct TVersionBlockSpec {
    std::uint16_t FileVersion[4] = {0, 0, 0, 0};
    std::uint16_t ProductVersion[4] = {0, 0, 0, 0};
    std::uint32_t FileFlagsMask = 0x3F;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0x40004;
    std::uint32_t FileType = 1;
    std::uint32_t FileSubType = 0;
    std::u16string TableKey = u"040904E4";
    std::vector<std::pair<std::u16string, std::u16string>> Strings;                    // in table order
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Translations{{0x0409, 1252}}; // language, code page
};

// The 52-byte fixed file information of Spec, signature first.
std::string EncodeFixedFileInfo(const TVersionBlockSpec& Spec);
// "VS_VERSION_INFO" with the fixed information, one string table and the translations.
std::string BuildVersionBlock(const TVersionBlockSpec& Spec);

} // namespace kx
