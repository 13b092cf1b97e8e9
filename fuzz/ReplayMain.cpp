// ReplayMain.cpp: runs a fuzz target's entry point over every file under the folders or files
// given, so the corpus (seeds and kept crash files) is checked in the normal build without
// libFuzzer. A crash or a failed invariant aborts; the file being read is named first.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

namespace {

std::vector<std::filesystem::path> InputsUnder(const std::filesystem::path& Path) {
    std::vector<std::filesystem::path> Files;
    if (!std::filesystem::is_directory(Path)) {
        Files.push_back(Path);
        return Files;
    }
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Path)) {
        if (Entry.is_regular_file()) {
            Files.push_back(Entry.path());
        }
    }
    std::sort(Files.begin(), Files.end());
    return Files;
}

} // namespace

int main(int argc, char** argv) {
    int Count = 0;
    for (int I = 1; I < argc; ++I) {
        if (!std::filesystem::exists(argv[I])) {
            std::fprintf(stderr, "no such input: %s\n", argv[I]);
            return 1;
        }
        for (const auto& File : InputsUnder(argv[I])) {
            std::fprintf(stderr, "%s\n", File.c_str());
            std::ifstream In(File, std::ios::binary);
            const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size());
            ++Count;
        }
    }
    std::fprintf(stderr, "%d inputs read\n", Count);
    return Count > 0 ? 0 : 1;
}
