// TestTempFolder.cpp: every test program writes its temporary files into a folder of its own.
// Before main runs, a fresh folder is made under the TMPDIR the program was given (or /tmp) and
// TMPDIR is pointed at it, so the tests' temporary names, the test framework's TempDir() and any
// program a test starts all land there; the folder goes with everything in it when the program
// ends. Two checks running at once on one machine thus never read each other's files, and a run
// leaves nothing behind. A test program started by another (a death test's child) nests its folder
// inside its parent's, which removes both.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kx::test {
namespace {

class TTestTempFolder {
public:
    TTestTempFolder() {
        const char* Given = std::getenv("TMPDIR");
        std::string Pattern = (Given != nullptr && *Given != '\0') ? Given : "/tmp";
        if (Pattern.back() != '/') {
            Pattern += '/';
        }
        Pattern += "kx-tests-XXXXXX";
        std::vector<char> Name(Pattern.begin(), Pattern.end());
        Name.push_back('\0');
        if (::mkdtemp(Name.data()) == nullptr) {
            return; // the tests then write where they were told to, as before
        }
        FPath = Name.data();
        ::setenv("TMPDIR", FPath.c_str(), 1);
    }
    ~TTestTempFolder() {
        if (FPath.empty()) {
            return;
        }
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TTestTempFolder(const TTestTempFolder&) = delete;
    TTestTempFolder& operator=(const TTestTempFolder&) = delete;

private:
    std::string FPath;
};

// Made before main runs, as the tests themselves are registered; removed after every static object
// made later is gone.
const TTestTempFolder TempFolder;

} // namespace
} // namespace kx::test
