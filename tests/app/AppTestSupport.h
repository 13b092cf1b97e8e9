// AppTestSupport.h: what the editor's tests share: one start of the units per test binary (with
// the configuration folder moved to a temporary folder first, so no test touches the user's own),
// a scratch folder per test, the fixtures found through the source tree, and window images saved
// as PNG when KX_APP_PNG_DIR names a folder.
// Small ELF files that carry a given version block come from the system services' tests.
#pragma once

#include "app/KestrixUnits.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/WinApi.h"
#include "tests/platform/SysTestSupport.h"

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

// A fixture file of the editor's tests, found from wherever the tests are started.
std::filesystem::path DataFile(const std::string& Name);

// The editor's program file, which carries a version block.
const char* KestrixProgramFile();

// A file of the project's source tree (the sample device file, for one).
std::filesystem::path ProjectFile(const std::string& Name);

// The gallery program's main source, whose start-up the tests hold to the editor's.
std::filesystem::path GalleryMainSource();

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
