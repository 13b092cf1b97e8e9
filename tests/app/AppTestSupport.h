// AppTestSupport.h: what the editor's tests share: one start of the units per test binary (with
// the configuration folder moved to a temporary folder first, so no test touches the user's own),
// a scratch folder per test, small ELF files that carry a given version block, and window images
// saved as PNG when KX_APP_PNG_DIR names a folder.
#pragma once

#include "app/KestrixUnits.h"
#include "app/VersionBlockBuilder.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/WinApi.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kx::test {

inline std::filesystem::path TestRoot() {
    static const std::filesystem::path Root = [] {
        auto Path = std::filesystem::temp_directory_path() / ("kx_app_tests_" + std::to_string(getpid()));
        std::filesystem::create_directories(Path / "config");
        return Path;
    }();
    return Root;
}

inline void StartUnitsOnce() {
    static const bool Started = [] {
        setenv("XDG_CONFIG_HOME", (TestRoot() / "config").c_str(), 1);
        InitKestrixUnits();
        return true;
    }();
    (void)Started;
}

// A fresh empty folder for one test.
inline std::filesystem::path ScratchFolder(const std::string& Name) {
    const auto Path = TestRoot() / Name;
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
    return Path;
}

// Runs the scope in another current folder and goes back at its end.
class TCurrentFolderScope {
public:
    explicit TCurrentFolderScope(const std::filesystem::path& Folder) : FOld(std::filesystem::current_path()) {
        std::filesystem::current_path(Folder);
    }
    ~TCurrentFolderScope() { std::filesystem::current_path(FOld); }

private:
    std::filesystem::path FOld;
};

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

// Saves an image, for looking at; does nothing unless KX_APP_PNG_DIR is set.
inline void SaveImagePng(const TWindowImage& Image, const std::string& Name) {
    const char* Dir = std::getenv("KX_APP_PNG_DIR");
    if (!Dir || !*Dir) {
        return;
    }
    TBitmap* Bitmap = New<TBitmap>();
    Bitmap->SetPixelFormat(pf32bit);
    Bitmap->SetSize(Image.Width, Image.Height);
    for (int Y = 0; Y < Image.Height; ++Y) {
        std::memcpy(Bitmap->ScanLine(Y), &Image.Pixels[static_cast<std::size_t>(Y) * Image.Width],
                    static_cast<std::size_t>(Image.Width) * 4);
    }
    SaveSurfacePng(*Bitmap, Utf8ToUtf16(std::string(Dir) + "/" + Name + ".png"));
    Bitmap->Free();
}

// Saves what a top-level window shows, as SaveImagePng.
inline void SaveWindowPng(HWND Wnd, const std::string& Name) {
    SaveImagePng(GetWindowImage(Wnd), Name);
}

} // namespace kx::test
