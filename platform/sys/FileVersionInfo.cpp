// FileVersionInfo.cpp: finding the block in an ELF file and walking its nodes.
// Every node is: total length, value length, (wide blocks only) value type, key, padding to 4,
// value, padding to 4, children. A wide text value's length counts UTF-16 units, any other value's
// length counts bytes. Reads never go past the block or past the node they belong to.
#include "platform/sys/FileVersionInfo.h"

#include "platform/classes/Strings.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/FileTime.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace kx {
namespace {

// Reads version information stored as a resource-style tree in a section of an ELF file.
// ReadVersionBlock() finds the section and returns its bytes, and Parse() has TParser walk them
// into the fixed info, the languages, the translations and one flat list of strings, each tagged
// with its table. FillItems() then copies the strings of the chosen language to FItems, where
// VersionKeyValue() looks. Create() or CreateFromBlock() must therefore come before any query.
// ReadFixedFileInfo() takes a shorter way and reads only the fixed part, without an object.
constexpr Cardinal FixedInfoSignature = 0xFEEF04BD;
// Both the value length the root node must declare and the number of bytes copied over a
// TVSFixedFileInfo, so that struct's layout has to agree with it.
constexpr std::size_t FixedInfoSize = 52;
// FindVersionSection() reads this name and its NUL, 11 bytes, into a buffer of 16; a name of more
// than 15 characters needs a larger buffer there.
constexpr const char* VersionSectionName = ".kxversion";

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays. Positions are counted from the start
// of the block.
std::size_t Align4(std::size_t Pos) {
    return (Pos + 3) & ~std::size_t(3);
}

// The bytes go into Value in the machine's own order, which suits little-endian files on a
// little-endian machine. After a failed read the stream stays failed and later calls fail too,
// until clear().
template <class T> bool ReadAt(std::ifstream& In, std::uint64_t Offset, T& Value) {
    In.seekg(static_cast<std::streamoff>(Offset));
    return static_cast<bool>(In.read(reinterpret_cast<char*>(&Value), sizeof(T)));
}

// ELF section headers, 32- and 64-bit alike, reduced to what the search needs.
struct TSection {
    Cardinal Name = 0;
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
};

bool ReadSection(std::ifstream& In, std::uint64_t At, bool Is64, TSection& S) {
    // The two classes lay out a section header differently: offset and size are 8 bytes wide at 24
    // and 32 in a 64-bit file, 4 bytes wide at 16 and 20 in a 32-bit one.
    if (Is64) {
        Cardinal Name = 0;
        std::uint64_t Offset = 0, Size = 0;
        if (!ReadAt(In, At, Name) || !ReadAt(In, At + 24, Offset) || !ReadAt(In, At + 32, Size)) {
            return false;
        }
        S = {Name, Offset, Size};
        return true;
    }
    Cardinal Name = 0, Offset = 0, Size = 0;
    if (!ReadAt(In, At, Name) || !ReadAt(In, At + 16, Offset) || !ReadAt(In, At + 20, Size)) {
        return false;
    }
    S = {Name, Offset, Size};
    return true;
}

// The section's place in the file; Size 0 when the file is no little-endian ELF file or lacks it.
TSection FindVersionSection(std::ifstream& In) {
    unsigned char Ident[16] = {};
    // The magic is written as two literals because in one the E would be taken as a further digit
    // of the hex escape. Byte 5 is the data encoding, where 1 means little-endian.
    if (!In.read(reinterpret_cast<char*>(Ident), sizeof(Ident)) ||
        std::memcmp(Ident,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        Ident[5] != 1) {
        return {};
    }
    // Byte 4 is the file class, and 2 means 64-bit; any other value is read with the 32-bit
    // layout.
    const bool Is64 = Ident[4] == 2;
    std::uint64_t ShOff = 0;
    Word ShEntSize = 0, ShNum = 0, ShStrNdx = 0;
    if (Is64) {
        // From the ELF header come the section table's offset, entry size and entry count, and the
        // index of the section that holds the names. The results are not tested one by one, as a
        // failure sticks to the stream and the test of In below catches it.
        ReadAt(In, 40, ShOff);
        ReadAt(In, 58, ShEntSize);
        ReadAt(In, 60, ShNum);
        ReadAt(In, 62, ShStrNdx);
    } else {
        Cardinal Off32 = 0;
        ReadAt(In, 32, Off32);
        ShOff = Off32;
        ReadAt(In, 46, ShEntSize);
        ReadAt(In, 48, ShNum);
        ReadAt(In, 50, ShStrNdx);
    }
    TSection Names;
    // ShStrNdx >= ShNum also covers a file without sections, where both are 0.
    if (!In || ShOff == 0 || ShStrNdx >= ShNum ||
        !ReadSection(In, ShOff + std::uint64_t(ShStrNdx) * ShEntSize, Is64, Names)) {
        return {};
    }
    // The NUL is compared as well, so a longer name that merely begins like this one does not
    // match.
    const std::size_t Wanted = std::strlen(VersionSectionName) + 1;
    for (Word I = 0; I < ShNum; ++I) {
        TSection S;
        if (!ReadSection(In, ShOff + std::uint64_t(I) * ShEntSize, Is64, S)) {
            return {};
        }
        char Name[16] = {};
        In.seekg(static_cast<std::streamoff>(Names.Offset + S.Name));
        if (In.read(Name, static_cast<std::streamsize>(Wanted)) && std::memcmp(Name, VersionSectionName, Wanted) == 0) {
            return S;
        }
        // A name that runs past the end of the file leaves the stream failed; without this the
        // next section header could not be read.
        In.clear();
    }
    return {};
}

// Reduces a table's key to its hex digits. "0x" must go first, because its 0 is a hex digit itself
// and would stay: "0x040904B0" becomes "040904B0". Fewer than 8 digits give the default key, while
// more than 8 are returned as they are and refused by ReadStringTables().
String CleanTableKey(const String& Key) {
    const String NoPrefix = StringReplace(Key, u"0x", u"", TReplaceFlags{TReplaceFlag::rfReplaceAll});
    String Hex;
    for (Char C : NoPrefix) {
        if ((C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F')) {
            Hex.push_back(C);
        }
    }
    return Hex.size() < 8 ? String(u"040904E4") : Hex;
}

} // namespace

AnsiString ReadVersionBlock(const String& FileName) {
    std::ifstream In(Utf16ToUtf8(FileName), std::ios::binary);
    // A file that cannot be opened and a file without the section both give an empty block;
    // Create() tells a missing file apart beforehand.
    if (!In) {
        return AnsiString();
    }
    const TSection S = FindVersionSection(In);
    // The size comes from the file, so it is limited to 1 MiB before any memory is taken for it.
    if (S.Size == 0 || S.Size > 0x100000) {
        return AnsiString();
    }
    AnsiString Block(static_cast<std::size_t>(S.Size), '\0');
    In.clear();
    In.seekg(static_cast<std::streamoff>(S.Offset));
    // Here the section is declared but its bytes cannot be read, which is an error and not a lack
    // of version information.
    if (!In.read(Block.data(), static_cast<std::streamsize>(S.Size))) {
        throw EOSError(u"Cannot read the version information of '" + FileName + u"'");
    }
    return Block;
}

// One walk over FBuffer; any error makes the whole block invalid.
class TSysFileVersionInfo::TParser {
public:
    // B refers to the object's own FBuffer, so the buffer must be set before the walk and stay
    // unchanged during it.
    explicit TParser(TSysFileVersionInfo& Info) : I(Info), B(Info.FBuffer) {}

    bool Run() {
        // Bytes 4 and 5 tell the two layouts apart. In a wide block they hold the value type, 0 or
        // 1; in a narrow one the key already starts there, and "VS" reads as 0x5356.
        Wide = B.size() >= 6 && Word16(4) <= 1;
        THeader Root;
        if (!ReadHeader(0, B.size(), Root) || Root.Length == 0) {
            return false;
        }
        // The order counts: the size test must pass before DWord() reads the signature. In a wide
        // block the header and key take 6 + 32 bytes, so the value starts at 40 and the children
        // at 92; in a narrow one 4 + 16 bytes put them at 20 and 72.
        if (!SameText(Root.Key, u"VS_VERSION_INFO") || Root.ValueLength != FixedInfoSize ||
            Root.ValuePos + FixedInfoSize > B.size() || DWord(Root.ValuePos) != FixedInfoSignature) {
            return false;
        }
        std::memcpy(&I.FFixedInfo, B.data() + Root.ValuePos, FixedInfoSize);
        // A declared length may exceed the bytes at hand. Every level clips its nodes to the end
        // of the parent in this way.
        const std::size_t End = std::min<std::size_t>(Root.Length, B.size());
        for (std::size_t Pos = Align4(Root.ValuePos + FixedInfoSize); Pos < End;) {
            THeader Child;
            if (!ReadHeader(Pos, End, Child)) {
                return false;
            }
            if (Child.Length == 0) {
                return ZeroFillFrom(Pos);
            }
            const std::size_t ChildEnd = std::min(Pos + Child.Length, End);
            const std::size_t Inner = Align4(Child.ValuePos + ValueBytes(Child));
            bool Ok = true;
            if (SameText(Child.Key, u"StringFileInfo")) {
                Ok = ReadStringTables(Inner, ChildEnd);
            } else if (SameText(Child.Key, u"VarFileInfo")) {
                Ok = ReadTranslations(Inner, ChildEnd);
            } else {
                // A child of any other name ends the walk without an error, and what was read
                // before it is kept.
                break;
            }
            if (!Ok) {
                return false;
            }
            // The length is not 0 here and Pos is a multiple of 4, so each round moves on by at
            // least 4 bytes or reaches End. The loops over tables and strings end for the same
            // reason.
            Pos = Align4(ChildEnd);
        }
        return true;
    }

private:
    // ValuePos is an offset in the whole block, not in the node. Rounding up can put it past the
    // node's end, so whoever uses it has to compare it with an end first.
    struct THeader {
        std::size_t Length = 0;
        std::size_t ValueLength = 0;
        Word Type = 1;
        String Key;
        std::size_t ValuePos = 0;
    };

    // No range check is made: the caller must know that both bytes lie in the block. The casts
    // keep bytes of 0x80 and above from turning negative, so E4 04 gives 0x04E4.
    Word Word16(std::size_t Pos) const {
        return static_cast<Word>(static_cast<unsigned char>(B[Pos]) | (static_cast<unsigned char>(B[Pos + 1]) << 8));
    }
    // The low word comes first: the bytes BD 04 EF FE give 0x04BD and 0xFEEF, together 0xFEEF04BD.
    Cardinal DWord(std::size_t Pos) const { return Word16(Pos) | (static_cast<Cardinal>(Word16(Pos + 2)) << 16); }

    // Fails when the fixed part or the key's NUL does not fit before End. Length is handed over as
    // found, and it is for the caller to handle 0 and to clip it.
    bool ReadHeader(std::size_t Pos, std::size_t End, THeader& H) const {
        const std::size_t Fixed = Wide ? 6 : 4;
        if (Pos + Fixed > End) {
            return false;
        }
        H.Length = Word16(Pos);
        H.ValueLength = Word16(Pos + 2);
        // Narrow nodes carry no type field and count as text.
        H.Type = Wide ? Word16(Pos + 4) : 1;
        std::size_t K = Pos + Fixed;
        H.Key.clear();
        for (;;) {
            // Tested before each character, so a key without a NUL fails at End instead of running
            // into the next node.
            if (K + (Wide ? 2 : 1) > End) {
                return false;
            }
            const Char C = Wide ? Word16(K) : static_cast<unsigned char>(B[K]);
            K += Wide ? 2 : 1;
            if (C == 0) {
                break;
            }
            H.Key.push_back(C);
        }
        H.ValuePos = Align4(K);
        return true;
    }

    std::size_t ValueBytes(const THeader& H) const { return Wide && H.Type == 1 ? H.ValueLength * 2 : H.ValueLength; }

    // A node of length 0 is padding: only zero bytes may follow it in the block.
    bool ZeroFillFrom(std::size_t Pos) const {
        for (std::size_t K = Pos; K < B.size(); ++K) {
            if (B[K] != 0) {
                return false;
            }
        }
        return true;
    }

    String TextAt(std::size_t Pos, std::size_t Bytes, std::size_t End) const {
        // The text ends at the declared length, at the node's end or at the first NUL, whichever
        // comes first.
        const std::size_t Stop = std::min(Pos + Bytes, End);
        String Text;
        if (!Wide) {
            AnsiString Ansi;
            for (std::size_t K = Pos; K < Stop && B[K] != 0; ++K) {
                Ansi.push_back(B[K]);
            }
            return AnsiToString(Ansi);
        }
        // A unit needs both of its bytes before Stop, so an odd last byte is left out.
        for (std::size_t K = Pos; K + 1 < Stop; K += 2) {
            const Char C = Word16(K);
            if (C == 0) {
                break;
            }
            Text.push_back(C);
        }
        return Text;
    }

    // Turns a node's value into the text kept in the list. Narrow nodes and type 1 are read as
    // text. A type 0 value of 1 to 4 bytes becomes "$" and hex digits, so the four bytes 78 56 34
    // 12 give "$12345678". A type other than 0 and 1 makes the block invalid.
    bool ValueOf(const THeader& H, std::size_t End, String& Value) const {
        if (!Wide || H.Type == 1) {
            Value = H.ValueLength == 0 ? String() : TextAt(H.ValuePos, ValueBytes(H), End);
            return true;
        }
        if (H.Type != 0) {
            return false;
        }
        if (H.ValueLength >= 1 && H.ValueLength <= 4) {
            Cardinal Data = 0;
            for (std::size_t K = 0; K < 4 && H.ValuePos + K < B.size(); ++K) {
                Data |= static_cast<Cardinal>(static_cast<unsigned char>(B[H.ValuePos + K])) << (8 * K);
            }
            Value = u"$" + IntToHex(Data, static_cast<int>(H.ValueLength) * 2);
            return true;
        }
        // Binary values of other lengths are read as text up to the node's end, whatever length
        // they declare. The min() keeps the subtraction from wrapping around when ValuePos lies
        // past End.
        Value = TextAt(H.ValuePos, End - std::min(End, H.ValuePos), End);
        return true;
    }

    bool ReadStringTables(std::size_t Pos, std::size_t End) {
        while (Pos < End) {
            THeader Table;
            if (!ReadHeader(Pos, End, Table)) {
                return false;
            }
            if (Table.Length == 0) {
                return ZeroFillFrom(Pos);
            }
            const String Key = CleanTableKey(Table.Key);
            // A string table has no value of its own, and its key must be exactly two groups of
            // four hex digits.
            if (Table.ValueLength != 0 || Key.size() != 8) {
                return false;
            }
            // Taken before the push, so it is the position the new language gets in FLanguages.
            // FillItems() later compares it with FLanguageIndex.
            const int TableIndex = static_cast<int>(I.FLanguages.size());
            // The "$" makes the conversion read hex: "040904B0" splits into $0409 and $04B0, or
            // 1033 and 1200.
            I.FLanguages.push_back({static_cast<Word>(StrToIntDef(u"$" + Key.substr(0, 4), 0)),
                                    static_cast<Word>(StrToIntDef(u"$" + Key.substr(4, 4), 0))});
            const std::size_t TableEnd = std::min(Pos + Table.Length, End);
            if (!ReadStrings(Table.ValuePos, TableEnd, TableIndex)) {
                return false;
            }
            Pos = Align4(TableEnd);
        }
        return true;
    }

    bool ReadStrings(std::size_t Pos, std::size_t End, int TableIndex) {
        while (Pos < End) {
            THeader Item;
            if (!ReadHeader(Pos, End, Item)) {
                return false;
            }
            // A zero-length string node ends its table: the rest is padding.
            if (Item.Length == 0) {
                return true;
            }
            const std::size_t ItemEnd = std::min(Pos + Item.Length, End);
            String Value;
            if (!ValueOf(Item, ItemEnd, Value)) {
                return false;
            }
            I.FItemList->Add(Item.Key + u"=" + Value);
            // FItemTables runs parallel to FItemList, one entry for each line, so the two must
            // always grow together.
            I.FItemTables.push_back(TableIndex);
            Pos = Align4(ItemEnd);
        }
        return true;
    }

    bool ReadTranslations(std::size_t Pos, std::size_t End) {
        THeader First;
        // Translations are optional: an empty node or a first child of another name is no error
        // and just adds none. Only the first child is read.
        if (Pos >= End || !ReadHeader(Pos, End, First) || First.Length == 0 || !SameText(First.Key, u"Translation")) {
            return true;
        }
        const std::size_t Stop = std::min(First.ValuePos + First.ValueLength, End);
        // Each pair takes two 16-bit words, so a value of 8 bytes gives two pairs; a remainder of
        // under 4 bytes is dropped.
        for (std::size_t K = First.ValuePos; K + 4 <= Stop; K += 4) {
            I.FTranslations.push_back({Word16(K), Word16(K + 2)});
        }
        return true;
    }

    TSysFileVersionInfo& I;
    const AnsiString& B;
    // Set at the start of Run(), before the first header is read, because every later read depends
    // on it.
    bool Wide = true;
};

TSysFileVersionInfo::TSysFileVersionInfo() = default;
TSysFileVersionInfo::~TSysFileVersionInfo() = default;

void TSysFileVersionInfo::Create(const String& FileName) {
    TObject::Create();
    // Checked first so that a missing file gets its own message; ReadVersionBlock() would return
    // the same empty block as for a file without version information.
    if (!FileIsPresent(FileName)) {
        throw ESysFileVersionInfoError(Format(u"The file %s does not exist", {FileName}));
    }
    const AnsiString Block = ReadVersionBlock(FileName);
    if (Block.empty()) {
        throw ESysFileVersionInfoError(u"File contains no version information");
    }
    CreateFromBlock(Block);
}

void TSysFileVersionInfo::CreateFromBlock(const AnsiString& Block) {
    FBuffer = Block;
    Parse();
}

void TSysFileVersionInfo::Destroy() {
    FItems.reset();
    FItemList.reset();
    TObject::Destroy();
}

void TSysFileVersionInfo::Parse() {
    // New lists are made before the walk, because the parser adds to them as it goes. A pointer
    // got earlier from Items() is no longer valid after this.
    FItemList.reset(New<TStringList>());
    FItems.reset(New<TStringList>());
    FItemTables.clear();
    FLanguages.clear();
    FTranslations.clear();
    if (!TParser(*this).Run()) {
        throw ESysFileVersionInfoError(u"File contains no version information");
    }
    // A flag counts only when the mask declares its bit meaningful: flags 0x03 with mask 0x01
    // leave ffDebug alone.
    const Cardinal Flags = FFixedInfo.FileFlags & FFixedInfo.FileFlagsMask;
    const std::pair<Cardinal, TFileFlag> Bits[] = {
        {0x01, TFileFlag::ffDebug},        {0x02, TFileFlag::ffPreRelease},   {0x04, TFileFlag::ffPatched},
        {0x08, TFileFlag::ffPrivateBuild}, {0x10, TFileFlag::ffInfoInferred}, {0x20, TFileFlag::ffSpecialBuild}};
    for (const auto& [Bit, Flag] : Bits) {
        if (Flags & Bit) {
            FFileFlags.Include(Flag);
        }
    }
    FillItems();
}

// Rebuilds FItems from the lines whose table number equals FLanguageIndex. If no table has that
// number, the list ends up empty.
void TSysFileVersionInfo::FillItems() {
    FItems->Clear();
    for (int K = 0; K < FItemList->Count(); ++K) {
        if (FItemTables[K] == FLanguageIndex) {
            FItems->Add(FItemList->Strings(K));
        }
    }
}

String TSysFileVersionInfo::VersionKeyValue(int Index) const {
    static const char16_t* const Keys[] = {u"",
                                           u"Comments",
                                           u"CompanyName",
                                           u"FileDescription",
                                           u"FileVersion",
                                           u"InternalName",
                                           u"LegalCopyright",
                                           u"LegalTradeMarks",
                                           u"OriginalFilename",
                                           u"ProductName",
                                           u"ProductVersion",
                                           u"SpecialBuild",
                                           u"PrivateBuild"};
    // Keys starts with an unused entry so that Index counts from 1: 4 is "FileVersion".
    Assert(Index >= 1 && Index <= 12, "version key index out of range");
    // As Values finds it, by equality only: the program reads its product name at start-up, and
    // an equality of ASCII names needs no collator.
    const Char Separator = FItems->NameValueSeparator();
    for (Integer I = 0; I < FItems->Count(); ++I) {
        const String Line = FItems->Get(I);
        // Only the first separator splits the line, so a value may contain one itself. The first
        // matching line wins, and a missing key gives "" just as an empty value does.
        const std::size_t P = Line.find(Separator);
        if (P != String::npos && AnsiSameText(Line.substr(0, P), Keys[Index])) {
            return Line.substr(P + 1);
        }
    }
    return String();
}

TStrings* TSysFileVersionInfo::Items() const {
    // The object keeps ownership. SetLanguageIndex() refills this same list, so a held pointer
    // then shows the new language's strings; Destroy() ends its life.
    return FItems.get();
}

void TSysFileVersionInfo::SetLanguageIndex(int Value) {
    if (Value < 0 || Value >= LanguageCount()) {
        throw ESysFileVersionInfoError(u"Illegal language index");
    }
    if (Value == FLanguageIndex) {
        return;
    }
    // FillItems() reads the index, so it must be set first.
    FLanguageIndex = Value;
    FillItems();
}

namespace {
String VersionOfParts(Cardinal MS, Cardinal LS) {
    return Format(u"%u.%u.%u.%u", {MS >> 16, MS & 0xFFFF, LS >> 16, LS & 0xFFFF});
}
} // namespace

String TSysFileVersionInfo::BinFileVersion() const {
    return VersionOfParts(FFixedInfo.FileVersionMS, FFixedInfo.FileVersionLS);
}

String TSysFileVersionInfo::BinProductVersion() const {
    return VersionOfParts(FFixedInfo.ProductVersionMS, FFixedInfo.ProductVersionLS);
}

String VersionTextPart(const String& Version, int Index) {
    // Versions written with commas are cut the same way: "1, 2, 3, 4" becomes "1. 2. 3. 4", and
    // Trim() removes the blanks from the pieces.
    const String Text = ReplaceCharInString(Version, u',', u'.');
    std::vector<String> Parts;
    std::size_t Start = 0;
    for (std::size_t Dot = Text.find(u'.'); Dot != String::npos; Dot = Text.find(u'.', Start)) {
        Parts.push_back(Text.substr(Start, Dot - Start));
        Start = Dot + 1;
    }
    // The rest after the last dot is always added, even when empty, so Parts is never empty and
    // its size is the number of dots plus one.
    Parts.push_back(Text.substr(Start));
    const int Dots = static_cast<int>(Parts.size()) - 1;
    // Major and build need one dot; minor and release need the dot after them too.
    switch (Index) {
    case 0:
        return Dots >= 1 ? Trim(Parts[0]) : String();
    case 1:
        return Dots >= 2 ? Trim(Parts[1]) : String();
    case 2:
        return Dots >= 3 ? Trim(Parts[2]) : String();
    default:
        return Dots >= 1 ? Trim(Parts.back()) : String();
    }
}

String TSysFileVersionInfo::FileVersionMajor() const {
    return VersionTextPart(FileVersion(), 0);
}
String TSysFileVersionInfo::FileVersionMinor() const {
    return VersionTextPart(FileVersion(), 1);
}
String TSysFileVersionInfo::FileVersionRelease() const {
    return VersionTextPart(FileVersion(), 2);
}
String TSysFileVersionInfo::FileVersionBuild() const {
    return VersionTextPart(FileVersion(), 3);
}
String TSysFileVersionInfo::ProductVersionMajor() const {
    return VersionTextPart(ProductVersion(), 0);
}
String TSysFileVersionInfo::ProductVersionMinor() const {
    return VersionTextPart(ProductVersion(), 1);
}
String TSysFileVersionInfo::ProductVersionRelease() const {
    return VersionTextPart(ProductVersion(), 2);
}
String TSysFileVersionInfo::ProductVersionBuild() const {
    return VersionTextPart(ProductVersion(), 3);
}

bool ReadFixedFileInfo(const String& FileName, TVSFixedFileInfo& FixedInfo) {
    // A missing file or section gives an empty block and ends in false below, but a section that
    // cannot be read throws EOSError from here.
    const AnsiString Block = ReadVersionBlock(FileName);
    const bool Wide = Block.size() >= 6 && (static_cast<unsigned char>(Block[4]) | (Block[5] << 8)) <= 1;
    const std::size_t KeyStart = Wide ? 6 : 4;
    const std::size_t KeyBytes = Wide ? 32 : 16; // "VS_VERSION_INFO" and its NUL
    // The root's key has a known length, so the value's place can be worked out without reading
    // the key: 6 + 32 rounds up to 40, and 4 + 16 stays 20.
    const std::size_t ValuePos = Align4(KeyStart + KeyBytes);
    // This must come before bytes 2 and 3 are read, as the block may be empty. FixedInfo is left
    // untouched whenever the result is false.
    if (Block.size() < ValuePos + FixedInfoSize) {
        return false;
    }
    const std::size_t ValueLength = static_cast<unsigned char>(Block[2]) | (static_cast<unsigned char>(Block[3]) << 8);
    if (ValueLength != FixedInfoSize) {
        return false;
    }
    std::memcpy(&FixedInfo, Block.data() + ValuePos, FixedInfoSize);
    return true;
}

} // namespace kx
