// ZipInteropTool.cpp: the zip archives of the provider and the platform's zip class, reached from
// zip-interop.py, which holds them against zip, unzip and Python's zipfile.
//   provider ARCHIVE EXPECTED stream|file   writes the sample archive, and its files into EXPECTED
//   list ARCHIVE                            one line per entry: name, size, CRC, method
//   extract ARCHIVE FOLDER [LIMIT]          extracts all; LIMIT caps the bytes written
// A refused archive prints "ERROR: " and the message and exits with 1. extract reports the program's
// peak memory on the standard error stream ("PEAK_KB n"), which rusage cannot tell apart from the
// parent's before exec.
#include "gridservices/XlsxFormatKx.h"
#include "platform/classes/Stream.h"
#include "platform/classes/ZipFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kx;

namespace {

struct TSample {
    std::string Name;
    std::string Data;
};

// A Cyrillic name, an empty file, and 10 MB of compressible data.
std::vector<TSample> Samples() {
    std::string Big(10 << 20, ' ');
    unsigned Seed = 99;
    for (std::size_t I = 0; I < Big.size(); ++I) {
        Seed = Seed * 1103515245 + 12345;
        Big[I] = "abcdefgh ;\n"[(Seed >> 16) % 11];
    }
    return {{"Отчёт за год.txt", "Строка отчёта\n"}, {"empty/empty.bin", ""}, {"data/big.txt", Big}};
}

int Provider(const String& Archive, const std::filesystem::path& Expected, bool ToFile) {
    InitXlsxFormatUnit();
    TOwnedPtr<TCustomFileZipingProviderKx> Zip(FileZipingProviderClass()->CreateInstance());
    Zip->InitZipFile(ToFile ? Archive : String());
    for (const TSample& Sample : Samples()) {
        TOwnedPtr<TBytesStream> Data(New<TBytesStream>(TBytes(Sample.Data.begin(), Sample.Data.end())));
        Zip->AddFile(*Data, Utf8ToUtf16(Sample.Name));
        const std::filesystem::path Path = Expected / Sample.Name;
        std::filesystem::create_directories(Path.parent_path());
        std::ofstream(Path, std::ios::binary) << Sample.Data;
    }
    if (ToFile) {
        Zip->FinalizeZipFile();
    } else {
        TOwnedPtr<TFileStream> Out(New<TFileStream>(Archive, fmCreate));
        Zip->FinalizeZipFile(*Out);
    }
    Zip.reset();
    DoneXlsxFormatUnit();
    return 0;
}

int List(const String& Archive) {
    TOwnedPtr<TZipFile> Zip(New<TZipFile>());
    Zip->Open(Archive, zmRead);
    for (int I = 0; I < Zip->FileCount(); ++I) {
        const TZipHeader& Entry = Zip->FileInfo(I);
        std::printf("%s\t%llu\t%08x\t%u\n", Utf16ToUtf8(Entry.FileName).c_str(),
                    static_cast<unsigned long long>(Entry.UncompressedSize), Entry.CRC32, Entry.CompressionMethod);
    }
    return 0;
}

void ReportPeakMemory() {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line)) {
        if (Line.rfind("VmHWM:", 0) == 0) {
            std::fprintf(stderr, "PEAK_KB %lld\n", std::atoll(Line.c_str() + 6));
#if defined(KX_ADDRESS_SANITIZER)
            // The sanitizer's shadow memory and quarantine come on top.
            std::fprintf(stderr, "SANITIZED\n");
#endif
        }
    }
}

int Extract(const String& Archive, const String& Folder, const char* Limit) {
    TOwnedPtr<TZipFile> Zip(New<TZipFile>());
    Zip->Open(Archive, zmRead);
    if (Limit) {
        Zip->SetMaxTotalSize(std::stoull(Limit));
    }
    Zip->ExtractAll(Folder);
    return 0;
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc < 3) {
        std::fprintf(stderr, "usage: %s provider|list|extract ARCHIVE ...\n", Argv[0]);
        return 2;
    }
    const std::string Command = Argv[1];
    const String Archive = Utf8ToUtf16(Argv[2]);
    try {
        if (Command == "provider" && Argc == 5) {
            return Provider(Archive, Argv[3], std::strcmp(Argv[4], "file") == 0);
        }
        if (Command == "list") {
            return List(Archive);
        }
        if (Command == "extract" && Argc >= 4) {
            const int Result = Extract(Archive, Utf8ToUtf16(Argv[3]), Argc > 4 ? Argv[4] : nullptr);
            ReportPeakMemory();
            return Result;
        }
    } catch (const Exception& Error) {
        std::printf("ERROR: %s\n", Error.what());
        std::fflush(stdout);
        ReportPeakMemory();
        return 1;
    }
    std::fprintf(stderr, "unknown command\n");
    return 2;
}
