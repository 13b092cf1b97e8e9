// MappingFlagsSupport.h: what the kernel reports of the mapping that holds an address, for tests of
// memory advice.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace kx {

inline bool HugePagesAvailable() {
    std::ifstream Mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string Text;
    std::getline(Mode, Text);
    return !Text.empty() && Text.find("[never]") == std::string::npos;
}

// The VmFlags line of the mapping that holds Address, from /proc/self/smaps.
inline std::string FlagsOfMappingAt(const void* Address) {
    const auto A = reinterpret_cast<std::uintptr_t>(Address);
    std::ifstream Smaps("/proc/self/smaps");
    bool Inside = false;
    for (std::string Line; std::getline(Smaps, Line);) {
        unsigned long Start = 0;
        unsigned long End = 0;
        char Dash = 0;
        std::istringstream Range(Line);
        if (Range >> std::hex >> Start >> Dash >> End && Dash == '-') {
            Inside = A >= Start && A < End;
        } else if (Inside && Line.rfind("VmFlags:", 0) == 0) {
            return Line;
        }
    }
    return {};
}

// Whether the mapping that holds Address is advised for huge pages.
inline bool AdvisedForHugePages(const void* Address) {
    return FlagsOfMappingAt(Address).find(" hg") != std::string::npos;
}

} // namespace kx
