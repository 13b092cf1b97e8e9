// VersionInfoTarget.cpp: the program version block: its node walk (fixed information, string
// tables, translations) and the search for it in an ELF file. The first byte picks the reader:
// even, the rest is the block itself; odd, the rest is a whole file that is searched for it.
// Invariants: no crash, no leak, no read outside the bytes; a refused block raises
// ESysFileVersionInfoError (a file whose section lies past its end, EOSError); a block that was read keeps 0 <=
// LanguageIndex < LanguageCount while it has a table, answers every key and every language it lists, and only from its
// own tables.
#include "fuzz/FuzzSupport.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/FileVersionInfo.h"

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

void CheckRead(TSysFileVersionInfo& Info) {
    if (Info.LanguageCount() > 0) {
        Require(Info.LanguageIndex() >= 0 && Info.LanguageIndex() < Info.LanguageCount(),
                "the language index lies outside the tables");
    }
    for (int Language = 0; Language < Info.LanguageCount(); ++Language) {
        Info.SetLanguageIndex(Language);
        for (int Key = 1; Key <= 12; ++Key) {
            (void)Info.VersionKeyValue(Key);
        }
        (void)Info.FileVersionMajor();
        (void)Info.ProductVersionBuild();
    }
    Require(Info.LanguageCount() > 0 || Info.Items()->Count() == 0, "strings without a table");
    (void)Info.BinFileVersion();
    (void)Info.BinProductVersion();
    (void)Info.FileFlags();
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
    CheckRead(*Info);
    return 0;
}
