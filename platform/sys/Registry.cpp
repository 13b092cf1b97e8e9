// Registry.cpp: keys as folders, values as lines of one file per key. The file is rewritten whole
// (to a temporary name, then renamed) so a failed write never leaves half a key behind.
#include "platform/sys/Registry.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/CharTable.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace kx {
namespace {

namespace fs = std::filesystem;

// One row pairs a root key with the two spellings accepted as a prefix on a key path. Only Long is
// ever produced, for folder names and messages; Short is just recognised.
struct TRootName {
    HKEY Root;
    const char16_t* Long;
    const char16_t* Short;
};

constexpr TRootName RootNames[] = {{HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT", u"HKCR"},
                                   {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", u"HKCU"},
                                   {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", u"HKLM"},
                                   {HKEY_USERS, u"HKEY_USERS", u"HKUS"},
                                   {HKEY_PERFORMANCE_DATA, u"HKEY_PERFORMANCE_DATA", u"HKPD"},
                                   {HKEY_CURRENT_CONFIG, u"HKEY_CURRENT_CONFIG", u"HKCC"},
                                   {HKEY_DYN_DATA, u"HKEY_DYN_DATA", u"HKDD"}};

// A value as stored: its kind letter ('S' text, 'D' number) and its text.
struct TStoredValue {
    // The letter is kept exactly as read, so a rewrite of the file gives each untouched value its
    // former kind back.
    char Kind = 'S';
    String Text;
};
using TValueMap = std::map<String, TStoredValue>;

fs::path ValuesFile(const String& Folder) {
    return fs::path(Utf16ToUtf8(Folder)) / "values";
}

// A key that has no values file yet gives an empty map: the stream fails to open and the first
// getline ends the loop.
TValueMap LoadValues(const String& Folder) {
    TValueMap Values;
    std::ifstream In(ValuesFile(Folder), std::ios::binary);
    std::string Line;
    while (std::getline(In, Line)) {
        // The name starts after the kind letter and its space; an "=" as the kind letter is no end of it.
        const std::size_t Eq = Line.find('=', 2);
        // The size test comes first because it makes Line[1] valid to read. Lines that do not fit
        // the form are skipped without an error.
        if (Line.size() < 3 || Line[1] != ' ' || Eq == std::string::npos) {
            continue;
        }
        // The first "=" after the name's start divides the line, so a text may hold more of them:
        // "S Mode=a=b" gives the name "Mode" and the text "a=b". When a name occurs twice, the
        // later line wins.
        Values[Utf8ToUtf16(Line.substr(2, Eq - 2))] = {Line[0], Utf8ToUtf16(Line.substr(Eq + 1))};
    }
    return Values;
}

// Writes the complete map, so Values must hold everything the key is to keep. The lines come out
// in the map's name order, not in the order they were written.
void SaveValues(const String& Folder, const TValueMap& Values) {
    const fs::path Target = ValuesFile(Folder);
    // The temporary file lies in the key's own folder, so the rename stays within one file system
    // and replaces the old file in one step.
    const fs::path Temp = Target.string() + ".new";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename
        // below.
        std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
        for (const auto& [Name, Value] : Values) {
            Out << Value.Kind << ' ' << Utf16ToUtf8(Name) << '=' << Utf16ToUtf8(Value.Text) << '\n';
        }
        if (!Out) {
            throw ESysRegistryError(u"Unable to write the values of key \"" + Folder + u"\"");
        }
    }
    fs::rename(Temp, Target);
}

String QuotedKey(HKEY Root, const String& Path) {
    return u"\"" + RootKeyName(Root) + u"\\" + Path + u"\"";
}

} // namespace

// An empty XDG_CONFIG_HOME counts as unset. With no HOME either, the folder is relative to the
// working directory: "./.config/kestrix/registry". The environment is read anew on each call.
String RegistryFolder() {
    const char* Config = std::getenv("XDG_CONFIG_HOME");
    fs::path Base;
    if (Config && *Config) {
        Base = Config;
    } else {
        const char* Home = std::getenv("HOME");
        Base = fs::path(Home ? Home : ".") / ".config";
    }
    return Utf8ToUtf16((Base / "kestrix" / "registry").string());
}

// The result is also the name of the root's folder, so changing a long name would cut off the keys
// already stored. A value outside the table, such as 5, gives "$00000005".
String RootKeyName(HKEY Root) {
    for (const TRootName& R : RootNames) {
        if (R.Root == Root) {
            return R.Long;
        }
    }
    return u"$" + IntToHex(static_cast<Cardinal>(Root), 8);
}

// For HKEY_LOCAL_MACHINE, "\HKLM\Software\X" loses its leading "\", is split at index 4 into
// "HKLM" and the rest, and returns "Software\X". A bare "HKLM" returns "", the root itself. A
// first part that is no root name belongs to the path, which is then returned whole.
String RegistryKeyPathForRoot(HKEY Root, const String& Key) {
    String Path = Key;
    if (!Path.empty() && Path[0] == u'\\') {
        Path.erase(0, 1);
    }
    const std::size_t Slash = Path.find(u'\\');
    const String First = Slash == String::npos ? Path : Path.substr(0, Slash);
    for (const TRootName& R : RootNames) {
        if (!SameText(First, R.Long) && !SameText(First, R.Short)) {
            continue;
        }
        if (R.Root != Root) {
            throw ESysRegistryError(Format(u"\"%s\" does not match RootKey", {Key}));
        }
        return Slash == String::npos ? String() : Path.substr(Slash + 1);
    }
    return Path;
}

void TRegistry::Create(HKEY ARootKey) {
    TObject::Create();
    FRootKey = ARootKey;
}

void TRegistry::Destroy() {
    CloseKey();
    TObject::Destroy();
}

// A key path counts from its root, so the open key is closed; kept open, the same path would point
// into another root's folder. Setting the present root again leaves the key open.
void TRegistry::SetRootKey(HKEY Value) {
    if (Value == FRootKey) {
        return;
    }
    CloseKey();
    FRootKey = Value;
}

// Turns each "\"-separated part into one folder level below the root's folder. Empty parts are
// dropped, so "\Software\\X\" and "Software\X" name the same folder, and "" is the root's folder.
String TRegistry::KeyFolder(const String& Key) const {
    fs::path Folder = fs::path(Utf16ToUtf8(RegistryFolder())) / Utf16ToUtf8(RootKeyName(FRootKey));
    String Rest = Key;
    while (!Rest.empty()) {
        const std::size_t Slash = Rest.find(u'\\');
        const String Part = Rest.substr(0, Slash);
        if (!Part.empty()) {
            Folder /= Utf16ToUtf8(Part);
        }
        Rest = Slash == String::npos ? String() : Rest.substr(Slash + 1);
    }
    return Utf8ToUtf16(Folder.string());
}

// Key counts from the root, not from the opened key. The error_code overload makes a folder that
// cannot be examined count as missing instead of throwing.
bool TRegistry::KeyExists(const String& Key) const {
    std::error_code Error;
    return fs::is_directory(Utf16ToUtf8(KeyFolder(Key)), Error);
}

// Key counts from the root here too, even while another key is open. The fields change only on
// success, so after a false result the key opened before is still the current one.
bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
    const String Folder = KeyFolder(Key);
    std::error_code Error;
    if (!fs::is_directory(Utf16ToUtf8(Folder), Error)) {
        // Missing parent folders are made along with the last one.
        if (!CanCreate || !fs::create_directories(Utf16ToUtf8(Folder), Error)) {
            return false;
        }
    }
    FCurrentPath = Key;
    FKeyOpen = true;
    return true;
}

// No file stays open between calls, so closing only resets the fields. FKeyOpen is separate from
// the path because "" is also the path of an opened root.
void TRegistry::CloseKey() {
    FCurrentPath.clear();
    FKeyOpen = false;
}

// Without an open key the answer is false, where the readers and writers throw.
bool TRegistry::ValueExists(const String& Name) const {
    return FKeyOpen && LoadValues(KeyFolder(FCurrentPath)).count(Name) != 0;
}

String TRegistry::ReadString(const String& Name) const {
    if (!FKeyOpen) {
        throw ESysRegistryError(Format(u"Unable to open key %s for read", {QuotedKey(FRootKey, FCurrentPath)}));
    }
    // Values are not cached: each read loads the file again and so sees what another TRegistry has
    // written meanwhile.
    const TValueMap Values = LoadValues(KeyFolder(FCurrentPath));
    const auto It = Values.find(Name);
    if (It == Values.end()) {
        throw ESysRegistryError(
            Format(u"Unable to open key %s and access value \"%s\"", {QuotedKey(FRootKey, FCurrentPath), Name}));
    }
    return It->second.Text;
}

// Whether the value is a number is decided by parsing its text. A missing value or a closed key
// has already thrown in ReadString.
Integer TRegistry::ReadInteger(const String& Name) const {
    const String Text = ReadString(Name);
    Integer Value = 0;
    if (!TryStrToInt(Text, Value)) {
        throw ESysRegistryError(
            Format(u"\"%s\\%s\\%s\" is of wrong kind or size", {RootKeyName(FRootKey), FCurrentPath, Name}));
    }
    return Value;
}

void TRegistry::WriteString(const String& Name, const String& Value) {
    if (!FKeyOpen) {
        throw ESysRegistryError(u"No key is open to write \"" + Name + u"\"");
    }
    // Saving replaces the whole file, so the key's other values are loaded first and written back
    // with the new one.
    TValueMap Values = LoadValues(KeyFolder(FCurrentPath));
    Values[Name] = {'S', Value};
    SaveValues(KeyFolder(FCurrentPath), Values);
}

void TRegistry::WriteInteger(const String& Name, Integer Value) {
    if (!FKeyOpen) {
        throw ESysRegistryError(u"No key is open to write \"" + Name + u"\"");
    }
    TValueMap Values = LoadValues(KeyFolder(FCurrentPath));
    // A name holds one value whatever its kind, so this replaces a text stored under the same
    // name.
    Values[Name] = {'D', IntToStr(Value)};
    SaveValues(KeyFolder(FCurrentPath), Values);
}

void TRegistryIniFile::Create(const String& AFileName) {
    TObject::Create();
    FFileName = AFileName;
    FRegistry.reset(New<TRegistry>(HKEY_CURRENT_USER));
    // The key stays open for the life of the store, ready for users of RegIniFile. The name is
    // taken as a path as it stands, without stripping a root prefix.
    if (!FRegistry->OpenKey(AFileName, true)) {
        throw ESysRegistryError(Format(u"Unable to open key %s for read", {QuotedKey(HKEY_CURRENT_USER, AFileName)}));
    }
}

namespace {

// Opens Key for reading and runs Read on it; the registry is freed whatever happens.
template <class T, class F> T ReadRegistryValue(HKEY Root, const String& Key, F Read) {
    // Created before the try block, so that both ways out, including a prefix that names another
    // root, pass through Free.
    TRegistry* Reg = New<TRegistry>(Root);
    try {
        const String Path = RegistryKeyPathForRoot(Root, Key);
        // Opened without creating, so asking for a value leaves no new folders behind.
        if (!Reg->OpenKey(Path, false)) {
            throw ESysRegistryError(Format(u"Unable to open key %s for read", {QuotedKey(Root, Path)}));
        }
        T Value = Read(*Reg);
        Reg->Free();
        return Value;
    } catch (...) {
        Reg->Free();
        throw;
    }
}

} // namespace

// The default stands in for a missing key, a missing value or a prefix of another root. A stored
// empty text is returned as it is, and other kinds of exception pass through.
String RegistryStringOrDefault(HKEY Root, const String& Key, const String& Name, const String& Default) {
    try {
        return ReadRegistryValue<String>(Root, Key, [&](TRegistry& Reg) { return Reg.ReadString(Name); });
    } catch (const ESysRegistryError&) {
        return Default;
    }
}

// Here the default also covers a stored text that does not parse as a number.
Integer RegistryIntegerOrDefault(HKEY Root, const String& Key, const String& Name, Integer Default) {
    try {
        return ReadRegistryValue<Integer>(Root, Key, [&](TRegistry& Reg) { return Reg.ReadInteger(Name); });
    } catch (const ESysRegistryError&) {
        return Default;
    }
}

} // namespace kx
