// SysTestSupport.h: what the tests of the system services share: one temporary root per test
// binary (also the configuration folder, so no test touches the user's own registry store), the
// character tables started once, a scratch folder per test, and small ELF files that carry a
// given version block.
#pragma once

#include "platform/rtl/Unicode.h"
#include "platform/sys/CharTable.h"
#include "platform/sys/VersionBlockBuilder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kx::test {

inline std::filesystem::path SysTestRoot() {
    static const std::filesystem::path Root = [] {
        auto Path = std::filesystem::temp_directory_path() / ("kx_sys_tests_" + std::to_string(getpid()));
        // A folder left by an earlier run whose process had the same number would hold its keys.
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path / "config");
        return Path;
    }();
    return Root;
}

inline void StartSysUnitsOnce() {
    static const bool Started = [] {
        setenv("XDG_CONFIG_HOME", (SysTestRoot() / "config").c_str(), 1);
        InitCharTableUnit();
        return true;
    }();
    (void)Started;
}

// A fresh empty folder for one test.
inline std::filesystem::path SysScratchFolder(const std::string& Name) {
    const auto Path = SysTestRoot() / Name;
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
    return Path;
}

// The smallest ELF64 file that has a ".kxversion" section holding Block.
inline void WriteElfWithVersionBlock(const std::filesystem::path& File, const std::string& Block) {
    const std::string Names = std::string("\0.shstrtab\0.kxversion\0", 22);
    const std::size_t NamesAt = 64, BlockAt = NamesAt + Names.size(), HeadersAt = (BlockAt + Block.size() + 7) & ~7u;
    std::string Out(HeadersAt + 3 * 64, '\0');
    auto Put = [&Out](std::size_t At, std::uint64_t Value, int Bytes) {
        for (int I = 0; I < Bytes; ++I) {
            Out[At + I] = static_cast<char>((Value >> (8 * I)) & 0xFF);
        }
    };
    std::memcpy(Out.data(),
                "\x7F"
                "ELF\x02\x01\x01",
                7);
    Put(16, 2, 2);         // executable
    Put(18, 62, 2);        // x86-64
    Put(20, 1, 4);         // version
    Put(40, HeadersAt, 8); // section headers
    Put(52, 64, 2);
    Put(58, 64, 2);
    Put(60, 3, 2);
    Put(62, 1, 2); // the names are section 1
    std::memcpy(Out.data() + NamesAt, Names.data(), Names.size());
    std::memcpy(Out.data() + BlockAt, Block.data(), Block.size());
    const std::size_t Section1 = HeadersAt + 64, Section2 = HeadersAt + 128;
    Put(Section1, 1, 4);
    Put(Section1 + 4, 3, 4); // string table
    Put(Section1 + 24, NamesAt, 8);
    Put(Section1 + 32, Names.size(), 8);
    Put(Section2, 11, 4);
    Put(Section2 + 4, 1, 4); // program bits
    Put(Section2 + 24, BlockAt, 8);
    Put(Section2 + 32, Block.size(), 8);
    std::ofstream(File, std::ios::binary) << Out;
}

inline String ToString(const std::filesystem::path& Path) {
    return Utf8ToUtf16(Path.string());
}

} // namespace kx::test
