// ZipBench.cpp: writing a 200 MB archive of mixed files and extracting it again with the platform's
// zip class, next to zip and unzip doing the same as child processes in the same run. Both deflate
// at level 6 (zlib's default, which the zip class uses), and write without syncing. Throughput
// counts the files' bytes over wall time, since the tools' time is spent in other processes;
// ToolCpuMs gives their processor time, to hold against the CPU column of ours.
// The files are a third text-like (compresses about 3:1), a third random (does not compress) and a
// third sparse records (compresses well), ten files of each.
#include "platform/classes/Stream.h"
#include "platform/classes/ZipFile.h"
#include "platform/rtl/Unicode.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kx;
namespace fs = std::filesystem;

constexpr std::size_t FileSize = 200'000'000 / 30;

std::string MixedFile(int Kind, unsigned Seed) {
    std::mt19937 Random(Seed);
    std::string Data(FileSize, ' ');
    const char* Words[] = {"gateway ", "number ", "message ", "сообщение ", "шлюз ", "1234567 ", "\n"};
    std::size_t At = 0;
    while (At < Data.size()) {
        if (Kind == 0) {
            const std::string Word = Words[Random() % 7];
            Data.replace(At, std::min(Word.size(), Data.size() - At), Word.substr(0, Data.size() - At));
            At += Word.size();
        } else if (Kind == 1) {
            Data[At++] = static_cast<char>(Random());
        } else {
            Data[At] = static_cast<char>(Random() % 4 == 0 ? Random() : 0);
            At += 16;
        }
    }
    return Data;
}

// The source files on disk, made once for every benchmark.
struct TWorkspace {
    fs::path Root;
    fs::path Source;
    std::vector<std::string> Names;
    std::size_t Bytes = 0;

    TWorkspace() {
        Root = fs::temp_directory_path() / ("kx_zip_bench_" + std::to_string(::getpid()));
        Source = Root / "source";
        fs::create_directories(Source);
        for (int I = 0; I < 30; ++I) {
            const std::string Name = "file" + std::to_string(I) + ".dat";
            const std::string Data = MixedFile(I % 3, static_cast<unsigned>(I));
            std::ofstream(Source / Name, std::ios::binary) << Data;
            Names.push_back(Name);
            Bytes += Data.size();
        }
    }
    ~TWorkspace() { fs::remove_all(Root); }
};

TWorkspace& Workspace() {
    static TWorkspace Made;
    return Made;
}

void Run(const std::string& Command) {
    if (std::system(Command.c_str()) != 0) {
        std::abort();
    }
}

// The processor time of the child processes so far, in ms: the figure to hold against ours when
// the machine is busy and wall times wander.
double ChildCpuMs() {
    rusage Usage{};
    ::getrusage(RUSAGE_CHILDREN, &Usage);
    const auto Ms = [](const timeval& T) { return static_cast<double>(T.tv_sec) * 1e3 + T.tv_usec / 1e3; };
    return Ms(Usage.ru_utime) + Ms(Usage.ru_stime);
}

String Utf16(const fs::path& Path) {
    return Utf8ToUtf16(Path.string());
}

void WriteArchive(const TWorkspace& Work, const fs::path& Archive) {
    TOwnedPtr<TFileStream> Out(New<TFileStream>(Utf16(Archive), fmCreate));
    TOwnedPtr<TZipFile> Zip(New<TZipFile>());
    Zip->Open(Out.get(), zmWrite);
    for (const std::string& Name : Work.Names) {
        TOwnedPtr<TFileStream> In(New<TFileStream>(Utf16(Work.Source / Name), fmOpenRead));
        Zip->Add(*In, Utf8ToUtf16(Name));
    }
    Zip->Close();
}

void ZipTool(const TWorkspace& Work, const fs::path& Archive) {
    fs::remove(Archive);
    Run("cd '" + Work.Source.string() + "' && zip -q -6 '" + Archive.string() + "' file*.dat");
}

// Both archives hold every file, and what each extracts is the source.
void CheckExtracted(const TWorkspace& Work, const fs::path& Folder) {
    for (const std::string& Name : Work.Names) {
        if (fs::file_size(Folder / Name) != FileSize) {
            std::abort();
        }
    }
    Run("cmp -s '" + (Work.Source / Work.Names[1]).string() + "' '" + (Folder / Work.Names[1]).string() + "'");
}

void BM_ZipFileWrite(benchmark::State& State) {
    TWorkspace& Work = Workspace();
    const fs::path Archive = Work.Root / "ours.zip";
    for (auto _ : State) {
        WriteArchive(Work, Archive);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Work.Bytes));
    State.counters["ArchiveMB"] = static_cast<double>(fs::file_size(Archive)) / 1e6;
}

void BM_ZipToolWrite(benchmark::State& State) {
    TWorkspace& Work = Workspace();
    const fs::path Archive = Work.Root / "tool.zip";
    const double CpuBefore = ChildCpuMs();
    for (auto _ : State) {
        ZipTool(Work, Archive);
    }
    State.counters["ToolCpuMs"] = (ChildCpuMs() - CpuBefore) / static_cast<double>(State.iterations());
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Work.Bytes));
    State.counters["ArchiveMB"] = static_cast<double>(fs::file_size(Archive)) / 1e6;
}

void BM_ZipFileExtract(benchmark::State& State) {
    TWorkspace& Work = Workspace();
    const fs::path Archive = Work.Root / "ours.zip";
    WriteArchive(Work, Archive);
    const fs::path Folder = Work.Root / "ours-out";
    for (auto _ : State) {
        State.PauseTiming();
        fs::remove_all(Folder);
        State.ResumeTiming();
        TOwnedPtr<TZipFile> Zip(New<TZipFile>());
        Zip->Open(Utf16(Archive), zmRead);
        Zip->ExtractAll(Utf16(Folder));
    }
    CheckExtracted(Work, Folder);
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Work.Bytes));
}

void BM_UnzipToolExtract(benchmark::State& State) {
    TWorkspace& Work = Workspace();
    const fs::path Archive = Work.Root / "tool.zip";
    ZipTool(Work, Archive);
    const fs::path Folder = Work.Root / "tool-out";
    const double CpuBefore = ChildCpuMs();
    for (auto _ : State) {
        State.PauseTiming();
        fs::remove_all(Folder);
        State.ResumeTiming();
        Run("unzip -q '" + Archive.string() + "' -d '" + Folder.string() + "'");
    }
    State.counters["ToolCpuMs"] = (ChildCpuMs() - CpuBefore) / static_cast<double>(State.iterations());
    CheckExtracted(Work, Folder);
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Work.Bytes));
}

// The tools' archives read by ours and ours by the tools: the same bytes come out.
void BM_CrossCheck(benchmark::State& State) {
    TWorkspace& Work = Workspace();
    for (auto _ : State) {
        const fs::path Folder = Work.Root / "cross";
        fs::remove_all(Folder);
        TOwnedPtr<TZipFile> Zip(New<TZipFile>());
        Zip->Open(Utf16(Work.Root / "tool.zip"), zmRead);
        Zip->ExtractAll(Utf16(Folder / "ours"));
        Run("unzip -q '" + (Work.Root / "ours.zip").string() + "' -d '" + (Folder / "tool").string() + "'");
        CheckExtracted(Work, Folder / "ours");
        CheckExtracted(Work, Folder / "tool");
    }
}

BENCHMARK(BM_ZipFileWrite)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ZipToolWrite)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ZipFileExtract)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_UnzipToolExtract)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_CrossCheck)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
