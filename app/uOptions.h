// uOptions.h: the editor's settings stores, opened at start-up and freed at the end.
// Nothing reads or writes them after that: opening creates the two per-user registry keys
// ("Software\Lumbra\" + product name, and "Software\Lumbra\Global") when missing and looks for the
// INI file "./" + product name + ".ini" in the current folder. The values live from
// InitOptionsUnit() to DoneOptionsUnit().
// The stores are plain pointers on purpose: DoneOptionsUnit() frees them, not the exit, by which the
// class references their Free() needs may already be gone.
#pragma once

#include "platform/rtl/Types.h"

#include <functional>

namespace kx {

class TRegistry;
class TRegistryIniFile;
class TIniFile;

extern TRegistry* ProductRegistry;
extern String ProductKeyPath;
extern TRegistryIniFile* ProductSettings;
extern TRegistry* GlobalRegistry;
extern String GlobalKeyPath;
extern TRegistryIniFile* GlobalSettings;
extern TIniFile* LocalSettings; // nullptr unless the INI file was there at start-up

void InitOptionsUnit();
void DoneOptionsUnit();

// Where the start-up's one diagnostic line goes; by default to stderr when KESTRIX_DEBUG is set,
// else nowhere, as a debugger string with no debugger attached. Returns the previous hook.
using TDebugOutputHook = std::function<void(const String& Text)>;
TDebugOutputHook SetDebugOutputHook(TDebugOutputHook Hook);
void OutputDebugString(const String& Text);

} // namespace kx
