// Registry.h: the per-user registry of our own and the settings stores on it.
// Keys are folders under RegistryFolder() (the user's configuration folder, "kestrix/registry"),
// one folder per root key ("HKEY_CURRENT_USER/Software/Lumbra/..."); a key's values live in the
// file "values" of its folder, one "S name=text" or "D name=number" line each (UTF-8).
// Key paths use "\" as on the original platform; names compare with their case.
// The readers of the support units accept a root-name prefix on a key path and check it.
#pragma once

#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

namespace kx {

using HKEY = Cardinal;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr HKEY HKEY_USERS = 0x80000003;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;
constexpr HKEY HKEY_DYN_DATA = 0x80000006;

// $XDG_CONFIG_HOME/kestrix/registry, else ~/.config/kestrix/registry.
String RegistryFolder();
// The root key's long name, or "$" and eight hex digits for any other value.
String RootKeyName(HKEY Root);
// Key without a leading root name ("HKLM\", "HKEY_LOCAL_MACHINE\") or a single leading "\";
// ESysRegistryError ""%s" does not match RootKey" when the prefix names another root.
String RegistryKeyPathForRoot(HKEY Root, const String& Key);

class TRegistry : public TObject {
public:
    virtual void Create(HKEY ARootKey = HKEY_CURRENT_USER);
    void Destroy() override;

    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY Value);
    // The opened key's path ("" when none is open).
    const String& CurrentPath() const { return FCurrentPath; }
    bool KeyExists(const String& Key) const;
    // False when the key is missing and CanCreate is false, or it cannot be made.
    bool OpenKey(const String& Key, bool CanCreate);
    void CloseKey();
    bool ValueExists(const String& Name) const;
    // ESysRegistryError when the value is missing or of the other kind.
    String ReadString(const String& Name) const;
    Integer ReadInteger(const String& Name) const;
    void WriteString(const String& Name, const String& Value);
    void WriteInteger(const String& Name, Integer Value);

private:
    String KeyFolder(const String& Key) const;

    HKEY FRootKey = HKEY_CURRENT_USER;
    String FCurrentPath;
    bool FKeyOpen = false;
};

// A settings store on one key under HKEY_CURRENT_USER, created when missing.
class TRegistryIniFile : public TObject {
public:
    virtual void Create(const String& AFileName);

    const String& FileName() const { return FFileName; }
    TRegistry* RegIniFile() const { return FRegistry.get(); }

private:
    String FFileName;
    TOwnedPtr<TRegistry> FRegistry;
};

// A settings store on an INI file; nothing is read until asked.
class TIniFile : public TObject {
public:
    virtual void Create(const String& AFileName) { FFileName = AFileName; }

    const String& FileName() const { return FFileName; }

private:
    String FFileName;
};

String RegistryStringOrDefault(HKEY Root, const String& Key, const String& Name, const String& Default);
Integer RegistryIntegerOrDefault(HKEY Root, const String& Key, const String& Name, Integer Default);

} // namespace kx
