// VersionInfoTarget.cpp: the program version block: its node walk (fixed information, string
// tables, translations) and the search for it in an ELF file. The first byte picks the reader:
// even, the rest is the block itself; odd, the rest is a whole file that is searched for it.
// Invariants: no crash, no leak, no read outside the bytes; a refused block raises
// ESysFileVersionInfoError (a file whose section lies past its end, EOSError); a block that was read keeps 0 <=
// LanguageIndex < LanguageCount while it has a table, answers every key and every language it lists, and only from its
// own tables: a key's answer is that key's line of the selected table;
// the binary versions are the fixed information's. A file reads as the block found in it reads, and its fixed
// information read alone is the same.
#include "fuzz/FuzzSupport.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/FileVersionInfo.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace kx;
using kx::fuzz::Require;

// One file for the whole run, removed at exit.
struct TScratch {
    std::filesystem::path File =
        std::filesystem::temp_directory_path() / ("kx_fuzz_version_" + std::to_string(getpid()));
    ~TScratch() {
        std::error_code Ignored;
        std::filesystem::remove(File, Ignored);
    }
};

const std::filesystem::path& ScratchFile() {
    static const TScratch Scratch;
    return Scratch.File;
}

// Made from a block in memory, as the reader is once it has a file's block.
class TBlockVersionInfo : public TSysFileVersionInfo {
public:
    using TSysFileVersionInfo::Create;
    void Create(const AnsiString& Block) {
        TObject::Create();
        CreateFromBlock(Block);
    }
};

const char16_t* const KeyNames[] = {u"Comments",     u"CompanyName",    u"FileDescription", u"FileVersion",
                                    u"InternalName", u"LegalCopyright", u"LegalTradeMarks", u"OriginalFilename",
                                    u"ProductName",  u"ProductVersion", u"SpecialBuild",    u"PrivateBuild"};

// A key's answer from a table's lines: the value of its first line whose name is the key in any case.
String AnswerOfLines(const TStrings& Lines, const String& Key) {
    for (int I = 0; I < Lines.Count(); ++I) {
        const String Line = Lines.Strings(I);
        const std::size_t Eq = Line.find(Lines.NameValueSeparator());
        if (Eq != String::npos && AnsiSameText(Line.substr(0, Eq), Key)) {
            return Line.substr(Eq + 1);
        }
    }
    return String();
}

String VersionOf(Cardinal MS, Cardinal LS) {
    return Format(u"%u.%u.%u.%u", {MS >> 16, MS & 0xFFFF, LS >> 16, LS & 0xFFFF});
}

// Every answer of the reader, language by language, as one text; checked on the way.
String CheckRead(TSysFileVersionInfo& Info) {
    if (Info.LanguageCount() > 0) {
        Require(Info.LanguageIndex() >= 0 && Info.LanguageIndex() < Info.LanguageCount(),
                "the language index lies outside the tables");
    }
    const int Selected = Info.LanguageIndex();
    String Answers;
    int Lines = 0;
    for (int Language = 0; Language < Info.LanguageCount(); ++Language) {
        Info.SetLanguageIndex(Language);
        Lines += Info.Items()->Count();
        Answers += Info.Items()->Text() + u"\n";
        for (int Key = 1; Key <= 12; ++Key) {
            const String Answer = Info.VersionKeyValue(Key);
            Require(Answer == AnswerOfLines(*Info.Items(), KeyNames[Key - 1]),
                    "a key's answer is not its line of the selected table");
            Answers += Answer + u"\n";
        }
        Answers += Info.FileVersionMajor() + u"." + Info.ProductVersionBuild() + u"\n";
    }
    Require(Info.LanguageCount() > 0 || Info.Items()->Count() == 0, "strings without a table");
    if (Info.LanguageCount() > 0) {
        Info.SetLanguageIndex(Selected);
    }
    const TVSFixedFileInfo& Fixed = Info.FixedInfo();
    Require(Info.BinFileVersion() == VersionOf(Fixed.FileVersionMS, Fixed.FileVersionLS),
            "the binary file version is not the fixed information's");
    Require(Info.BinProductVersion() == VersionOf(Fixed.ProductVersionMS, Fixed.ProductVersionLS),
            "the binary product version is not the fixed information's");
    return Answers + IntToStr(Lines) + u"\n" + Info.BinFileVersion() + u"\n" + Info.BinProductVersion() + u"\n" +
           IntToStr(static_cast<Integer>(Info.FileOS())) + u"\n" + IntToStr(static_cast<Integer>(Info.FileType()));
}

// The file's reader answers as a reader of the block found in the file does, and the fixed
// information read alone is the reader's.
void CheckFileAgainstItsBlock(TSysFileVersionInfo& Info, const String& FileName, const String& Answers) {
    TOwnedPtr<TSysFileVersionInfo> FromBlock(New<TBlockVersionInfo>(ReadVersionBlock(FileName)));
    Require(CheckRead(*FromBlock) == Answers, "a file reads otherwise than the block found in it");
    TVSFixedFileInfo Fixed;
    if (ReadFixedFileInfo(FileName, Fixed)) {
        Require(std::memcmp(&Fixed, &Info.FixedInfo(), sizeof Fixed) == 0,
                "the fixed information read alone differs from the reader's");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) {
        return 0;
    }
    const bool AsFile = Data[0] & 1;
    const AnsiString Bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
    TOwnedPtr<TSysFileVersionInfo> Info;
    try {
        if (AsFile) {
            std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc) << Bytes;
            TVSFixedFileInfo Fixed;
            (void)ReadFixedFileInfo(Utf8ToUtf16(ScratchFile().string()), Fixed);
            Info.reset(New<TSysFileVersionInfo>(Utf8ToUtf16(ScratchFile().string())));
        } else {
            Info.reset(New<TBlockVersionInfo>(Bytes));
        }
    } catch (const ESysFileVersionInfoError&) {
        return 0;
    } catch (const EOSError&) {
        Require(AsFile, "a block in memory failed as a file would");
        return 0;
    }
    const String Answers = CheckRead(*Info);
    if (AsFile) {
        CheckFileAgainstItsBlock(*Info, Utf8ToUtf16(ScratchFile().string()), Answers);
    }
    return 0;
}
