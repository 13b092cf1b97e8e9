// uOptions.cpp: opening and freeing the settings stores.
#include "app/uOptions.h"

#include "app/ProductName.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/FileTime.h"
#include "platform/sys/Registry.h"

#include <cstdio>
#include <cstdlib>

namespace kx {

// Opens the registry and INI stores into these shared pointers, frees them again, and passes
// diagnostic text to a replaceable sink. InitOptionsUnit() fills the pointers and key paths and
// DoneOptionsUnit() returns them to null and empty, so code that uses the stores has to run
// between the two. A hook meant to catch the INI file line must be set before InitOptionsUnit().
TRegistry* ProductRegistry = nullptr;
String ProductKeyPath;
TRegistryIniFile* ProductSettings = nullptr;
TRegistry* GlobalRegistry = nullptr;
String GlobalKeyPath;
TRegistryIniFile* GlobalSettings = nullptr;
TIniFile* LocalSettings = nullptr;

namespace {

TDebugOutputHook& DebugHook() {
    static TDebugOutputHook Hook;
    return Hook;
}

} // namespace

// The old hook is moved out before the new one is stored, so the caller can put it back later. An
// empty hook brings back the default output.
TDebugOutputHook SetDebugOutputHook(TDebugOutputHook Hook) {
    TDebugOutputHook Previous = std::move(DebugHook());
    DebugHook() = std::move(Hook);
    return Previous;
}

void OutputDebugString(const String& Text) {
    if (DebugHook()) {
        DebugHook()(Text);
        return;
    }
    if (std::getenv("KESTRIX_DEBUG")) {
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(Text).c_str());
    }
}

void InitOptionsUnit() {
    // ProductRegistry doubles as the opened flag: a second call changes nothing, while a call
    // after DoneOptionsUnit() opens the stores anew.
    if (ProductRegistry) {
        return;
    }
    const String Product = ProductNameOfExe();
    LocalSettings = nullptr;
    ProductRegistry = New<TRegistry>(HKEY_CURRENT_USER);
    ProductKeyPath = u"Software\\Lumbra\\" + Product;
    ProductSettings = New<TRegistryIniFile>(ProductKeyPath);
    GlobalRegistry = New<TRegistry>(HKEY_CURRENT_USER);
    GlobalKeyPath = u"Software\\Lumbra\\Global";
    GlobalSettings = New<TRegistryIniFile>(GlobalKeyPath);
    const String IniName = u"./" + Product + u".ini";
    OutputDebugString(u"Ини-файл:" + IniName);
    if (FileIsPresent(IniName)) {
        LocalSettings = New<TIniFile>(IniName);
    }
}

void DoneOptionsUnit() {
    FreeAndNil(ProductRegistry);
    FreeAndNil(ProductSettings);
    FreeAndNil(GlobalRegistry);
    FreeAndNil(GlobalSettings);
    FreeAndNil(LocalSettings);
    ProductKeyPath.clear();
    GlobalKeyPath.clear();
}

} // namespace kx
