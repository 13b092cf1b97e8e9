// IcuLibrary.cpp: ICU opened by name at run time. The library and entry-point names carry the
// version this program was built against (ICU renames its entry points per version), so the
// library opened is the one the headers describe.
#include "platform/rtl/IcuLibrary.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <dlfcn.h>

#include <string>

#define KX_ICU_NAME_TEXT(Name) #Name
#define KX_ICU_NAME(Name) KX_ICU_NAME_TEXT(Name) // the versioned name the headers rename Name to

namespace kx {

namespace {

// The collation library; the character library comes with it as its dependency.
constexpr char LibraryName[] = "libicui18n.so." U_ICU_VERSION_SHORT;

template <class TEntry> void Resolve(void* Library, const char* Name, TEntry& Entry) {
    Entry = reinterpret_cast<TEntry>(dlsym(Library, Name));
    if (!Entry) {
        throw Exception(Utf8ToUtf16(std::string("ICU (") + LibraryName + ") lacks " + Name));
    }
}

TIcuLibrary OpenIcu() {
    void* Library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!Library) {
        throw Exception(Utf8ToUtf16("cannot open ICU: " + std::string(dlerror())));
    }
    // Kept open for the process's life: collators and character data are used until exit.
    TIcuLibrary Result{};
    Resolve(Library, KX_ICU_NAME(u_toupper), Result.ToUpper);
    Resolve(Library, KX_ICU_NAME(u_tolower), Result.ToLower);
    Resolve(Library, KX_ICU_NAME(u_isalpha), Result.IsAlpha);
    Resolve(Library, KX_ICU_NAME(u_isalnum), Result.IsAlnum);
    Resolve(Library, KX_ICU_NAME(u_charDirection), Result.CharDirection);
    Resolve(Library, KX_ICU_NAME(ucol_open), Result.CollatorOpen);
    Resolve(Library, KX_ICU_NAME(ucol_setStrength), Result.CollatorSetStrength);
    Resolve(Library, KX_ICU_NAME(ucol_strcoll), Result.CollatorCompare);
    return Result;
}

} // namespace

const TIcuLibrary& Icu() {
    static const TIcuLibrary Library = OpenIcu();
    return Library;
}

} // namespace kx
