// AppTestPaths.cpp: where the build put the fixtures and the program. The only source given these
// absolute paths, so every other one compiles the same in any clone (and its compilation is shared).
#include "tests/app/AppTestSupport.h"

namespace kx::test {

std::filesystem::path DataFile(const std::string& Name) {
    return std::filesystem::path(KX_APP_TEST_DATA) / Name;
}

const char* KestrixProgramFile() {
    return KX_KESTRIX_EXE;
}

std::filesystem::path ProjectFile(const std::string& Name) {
    return std::filesystem::path(KX_PROJECT_SOURCE) / Name;
}

std::filesystem::path GalleryMainSource() {
    return ProjectFile("tools/gallery/Gallery.cpp");
}

} // namespace kx::test
