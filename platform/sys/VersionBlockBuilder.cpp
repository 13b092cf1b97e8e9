// VersionBlockBuilder.cpp: encoding of version nodes; see the header for the layout.
#include "platform/sys/VersionBlockBuilder.h"

namespace kx {
namespace {

// Writes the low byte first whatever the host's byte order: 0x0409 becomes 09 04.
void PutWord(std::string& Out, std::uint16_t Value) {
    Out.push_back(static_cast<char>(Value & 0xFF));
    Out.push_back(static_cast<char>(Value >> 8));
}

void PutDWord(std::string& Out, std::uint32_t Value) {
    PutWord(Out, static_cast<std::uint16_t>(Value & 0xFFFF));
    PutWord(Out, static_cast<std::uint16_t>(Value >> 16));
}

// Counts from the start of Out, so the alignment holds in the finished block only if Out itself
// lands on a 4-byte boundary there.
void PadTo4(std::string& Out) {
    while (Out.size() % 4 != 0) {
        Out.push_back('\0');
    }
}

std::string Utf16Bytes(const std::u16string& Text) {
    std::string Out;
    for (char16_t Ch : Text) {
        PutWord(Out, static_cast<std::uint16_t>(Ch));
    }
    // The closing NUL is written for an empty text too, which therefore takes two bytes.
    PutWord(Out, 0);
    return Out;
}

} // namespace

TVersionNode VersionTextNode(const std::u16string& Key, const std::u16string& Text) {
    TVersionNode Node;
    Node.Key = Key;
    Node.Type = 1;
    Node.Value = Utf16Bytes(Text);
    return Node;
}

// Key "A" with text "B" takes 6 header bytes and 4 for the key, is padded to 12, and ends at 16
// with the value. The total length is then 16 and the value length 2 units.
std::string EncodeVersionNode(const TVersionNode& Node) {
    std::string Out(4, '\0'); // total and value lengths, filled in at the end
    PutWord(Out, Node.Type);
    Out += Utf16Bytes(Node.Key);
    PadTo4(Out);
    Out += Node.Value;
    for (const TVersionNode& Child : Node.Children) {
        // Padding goes before a child, since EncodeVersionNode aligns relative to the child's own
        // start. It counts in the parent's length, not in that of the child before it.
        PadTo4(Out);
        Out += EncodeVersionNode(Child);
    }
    const std::size_t ValueLength = Node.Type == 1 ? Node.Value.size() / 2 : Node.Value.size();
    // Both lengths are 16-bit fields, so a node with all its children has to stay below 65536
    // bytes.
    Out[0] = static_cast<char>(Out.size() & 0xFF);
    Out[1] = static_cast<char>((Out.size() >> 8) & 0xFF);
    Out[2] = static_cast<char>(ValueLength & 0xFF);
    Out[3] = static_cast<char>((ValueLength >> 8) & 0xFF);
    return Out;
}

std::string EncodeFixedFileInfo(const TVersionBlockSpec& Spec) {
    std::string Out;
    PutDWord(Out, 0xFEEF04BD);
    PutDWord(Out, 0x00010000);
    PutWord(Out, Spec.FileVersion[1]);
    PutWord(Out, Spec.FileVersion[0]);
    PutWord(Out, Spec.FileVersion[3]);
    PutWord(Out, Spec.FileVersion[2]);
    PutWord(Out, Spec.ProductVersion[1]);
    PutWord(Out, Spec.ProductVersion[0]);
    PutWord(Out, Spec.ProductVersion[3]);
    PutWord(Out, Spec.ProductVersion[2]);
    PutDWord(Out, Spec.FileFlagsMask);
    PutDWord(Out, Spec.FileFlags);
    PutDWord(Out, Spec.FileOS);
    PutDWord(Out, Spec.FileType);
    PutDWord(Out, Spec.FileSubType);
    PutDWord(Out, 0); // file date, unused
    PutDWord(Out, 0);
    return Out;
}

std::string BuildVersionBlock(const TVersionBlockSpec& Spec) {
    // The tree is built from the inside out because each node is copied into its parent; a later
    // change to Table would not reach StringInfo.
    TVersionNode Table;
    Table.Key = Spec.TableKey;
    for (const auto& [Key, Text] : Spec.Strings) {
        Table.Children.push_back(VersionTextNode(Key, Text));
    }
    TVersionNode StringInfo{u"StringFileInfo", 1, {}, {Table}};

    // Type 0 makes the value length count bytes, 4 for each language and code page pair.
    TVersionNode Translation{u"Translation", 0, {}, {}};
    for (const auto& [Language, CodePage] : Spec.Translations) {
        PutWord(Translation.Value, Language);
        PutWord(Translation.Value, CodePage);
    }
    TVersionNode VarInfo{u"VarFileInfo", 1, {}, {Translation}};

    TVersionNode Root{u"VS_VERSION_INFO", 0, EncodeFixedFileInfo(Spec), {StringInfo, VarInfo}};
    return EncodeVersionNode(Root);
}

} // namespace kx
