// RegistryTarget.cpp: the registry's values file ("S name=text" and "D name=number" lines, UTF-8),
// fed the bytes as the whole file of one key and read through the registry and the support units'
// readers.
// Invariants: no crash, no leak; every value a line names exists and reads as its text; reading
// a number refuses only with ESysRegistryError; the readers with a default never raise; writing
// another value keeps every value read before as it was.
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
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

// The values the file's lines give, by name, with their texts as the registry reads them: the text
// after the first "=" behind the name, up to the line's end (the later of two lines wins).
std::map<String, String> LineValues(const std::string& Bytes) {
    std::map<String, String> Values;
    std::size_t Start = 0;
    while (Start < Bytes.size() && Values.size() < 64) {
        std::size_t End = Bytes.find('\n', Start);
        if (End == std::string::npos) {
            End = Bytes.size();
        }
        const std::string Line = Bytes.substr(Start, End - Start);
        const std::size_t Eq = Line.find('=', 2);
        if (Line.size() >= 3 && Line[1] == ' ' && Eq != std::string::npos) {
            Values[Utf8ToUtf16(Line.substr(2, Eq - 2))] = Utf8ToUtf16(Line.substr(Eq + 1));
        }
        Start = End + 1;
    }
    return Values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const TScratch& S = Scratch();
    const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    std::error_code Ignored;
    fs::remove(S.Values.string() + ".new", Ignored);
    std::ofstream(S.Values, std::ios::binary | std::ios::trunc) << Bytes;

    const std::map<String, String> Lines = LineValues(Bytes);
    TOwnedPtr<TRegistry> Reg(New<TRegistry>(HKEY_CURRENT_USER));
    Require(Reg->OpenKey(Key, false), "the key of the file did not open");
    std::map<String, String> Read;
    for (const auto& [Name, Text] : Lines) {
        Require(Reg->ValueExists(Name), "a value a line names does not exist");
        Read[Name] = Reg->ReadString(Name);
        Require(Read[Name] == Text, "a value does not read as its line's text");
        Integer Number = 0;
        const bool IsNumber = TryStrToInt(Text, Number);
        try {
            Require(Reg->ReadInteger(Name) == Number && IsNumber, "a value reads as a number its text is not");
        } catch (const ESysRegistryError&) {
            Require(!IsNumber, "a number's text was refused as a number");
        }
        Require(RegistryStringOrDefault(HKEY_CURRENT_USER, u"HKCU\\Software\\Fuzz", Name, u"") == Text,
                "the reader with a default does not read a value as its text");
        Require(RegistryIntegerOrDefault(HKEY_CURRENT_USER, u"\\Software\\Fuzz", Name, 0) == (IsNumber ? Number : 0),
                "the number reader with a default does not read a value as its text");
    }
    Reg->WriteInteger(Added, 1);
    for (const auto& [Name, Text] : Read) {
        Require(Name == Added || Reg->ReadString(Name) == Text, "writing a value changed another");
    }
    return 0;
}
