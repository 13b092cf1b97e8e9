// RegistryTarget.cpp: the registry's values file ("S name=text" and "D name=number" lines, UTF-8),
// fed the bytes as the whole file of one key and read through the registry and the support units'
// readers.
// Invariants: no crash, no leak; every value a line names exists and reads as its text; reading
// a number refuses only with ESysRegistryError; the readers with a default never raise; writing
// another value keeps every value read before as it was.
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/CharTable.h"
#include "platform/sys/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

using namespace kx;
using kx::fuzz::Require;

namespace fs = std::filesystem;

constexpr const Char* Key = u"Software\\Fuzz";
constexpr const Char* Added = u"Added by the target";

// A scratch configuration folder for the whole run, removed at exit.
struct TScratch {
    fs::path Folder = fs::temp_directory_path() / ("kx_fuzz_registry_" + std::to_string(getpid()));
    fs::path Values;
    TScratch() {
        setenv("XDG_CONFIG_HOME", Folder.c_str(), 1);
        Values = fs::path(Utf16ToUtf8(RegistryFolder())) / "HKEY_CURRENT_USER" / "Software" / "Fuzz" / "values";
        fs::create_directories(Values.parent_path());
    }
    ~TScratch() {
        std::error_code Ignored;
        fs::remove_all(Folder, Ignored);
    }
};

const TScratch& Scratch() {
    static const TScratch Made;
    return Made;
}

// The names the file's lines give, as the registry reads them (the later of two lines wins).
std::vector<String> LineNames(const std::string& Bytes) {
    std::vector<String> Names;
    std::size_t Start = 0;
    while (Start < Bytes.size() && Names.size() < 64) {
        std::size_t End = Bytes.find('\n', Start);
        if (End == std::string::npos) {
            End = Bytes.size();
        }
        const std::string Line = Bytes.substr(Start, End - Start);
        const std::size_t Eq = Line.find('=', 2);
        if (Line.size() >= 3 && Line[1] == ' ' && Eq != std::string::npos) {
            Names.push_back(Utf8ToUtf16(Line.substr(2, Eq - 2)));
        }
        Start = End + 1;
    }
    return Names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const TScratch& S = Scratch();
    const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    std::error_code Ignored;
    fs::remove(S.Values.string() + ".new", Ignored);
    std::ofstream(S.Values, std::ios::binary | std::ios::trunc) << Bytes;

    const std::vector<String> Names = LineNames(Bytes);
    TOwnedPtr<TRegistry> Reg(New<TRegistry>(HKEY_CURRENT_USER));
    Require(Reg->OpenKey(Key, false), "the key of the file did not open");
    std::map<String, String> Read;
    for (const String& Name : Names) {
        Require(Reg->ValueExists(Name), "a value a line names does not exist");
        Read[Name] = Reg->ReadString(Name);
        try {
            (void)Reg->ReadInteger(Name);
        } catch (const ESysRegistryError&) {
        }
        (void)RegistryStringOrDefault(HKEY_CURRENT_USER, u"HKCU\\Software\\Fuzz", Name, u"");
        (void)RegistryIntegerOrDefault(HKEY_CURRENT_USER, u"\\Software\\Fuzz", Name, 0);
    }
    Reg->WriteInteger(Added, 1);
    for (const auto& [Name, Text] : Read) {
        Require(Name == Added || Reg->ReadString(Name) == Text, "writing a value changed another");
    }
    return 0;
}
