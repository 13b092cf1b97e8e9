// ProductName.cpp: the name falls back step by step so start-up never stops over a missing or
// broken version block; the settings keys are then named after the program's file instead.
#include "app/ProductName.h"

#include "platform/rtl/SysUtils.h"
#include "platform/sys/FileTime.h"
#include "platform/sys/FileVersionInfo.h"

namespace kx {
namespace {

String ValueOrEmpty(const TSysFileVersionInfo* Info, String (TSysFileVersionInfo::*Read)() const) {
    if (!Info) {
        return String();
    }
    try {
        return (Info->*Read)();
    } catch (const Exception&) {
        return String();
    }
}

} // namespace

String FileNameWithoutPathAndExt(const String& Path) {
    const std::size_t Slash = Path.find_last_of(u'/');
    const String Name = Slash == String::npos ? Path : Path.substr(Slash + 1);
    const std::size_t Last = Name.find_last_of(u":.\\");
    if (Last == String::npos || Name[Last] != u'.') {
        return Name;
    }
    return Name.substr(0, Last);
}

String ProductNameOfFile(const String& FileName) {
    TOwnedPtr<TSysFileVersionInfo> Info;
    try {
        Info.reset(New<TSysFileVersionInfo>(FileName));
    } catch (const ESysFileVersionInfoError&) {
        // no usable block: the file name stands in below
    } catch (const EOSError&) {
        // a block that cannot be read (cut short, past the file's end) counts as none
    }
    String Result = ValueOrEmpty(Info.get(), &TSysFileVersionInfo::ProductName);
    if (Result.empty()) {
        Result = ValueOrEmpty(Info.get(), &TSysFileVersionInfo::OriginalFilename);
    }
    Info.reset();
    if (Result.empty()) {
        const std::size_t Slash = FileName.find_last_of(u'/');
        Result = Slash == String::npos ? FileName : FileName.substr(Slash + 1);
    }
    return FileNameWithoutPathAndExt(Result);
}

String ProductNameOfExe() {
    return ProductNameOfFile(ProgramFileName());
}

} // namespace kx
