// SmsIniBench: the largest device file the format allows (255 telephones, 50 messages, 20
// commands, 10 timers, every remark and pattern as long as its field keeps) loaded into the main
// window and saved back, against reading and writing the same lines with a bare string list (the
// floor that text decoding and file I/O set); both write through a synced replacement. The round
// trip is checked once to give the same bytes. Beside it, a file as long as the loader accepts, all
// of sections the device ignores, loaded through the window; its counter gives the peak of the heap
// memory the first such load takes (all C++ allocations are counted), in bytes per byte of file.
// The scratch folder is removed when the run ends.
#include "app/KestrixUnits.h"
#include "app/MainF.h"
#include "app/SmsIniFormat.h"
#include "editors/DBEditKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/HeapAdvice.h"
#include "platform/ui/Dialogs.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>

// The heap growth while counting is on, at most and now, over every C++ allocation and release in
// that time (a block made before and released meanwhile counts as negative growth). Counting asks
// the allocator for each block's size, so it stays off while the load and save are timed: it would
// charge the editor, which allocates more than the bare list, for the measurement itself.
// GCC takes the replaced operator delete's free() for a mismatch with the replaced new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
bool GHeapCounting = false;
long long GHeapLive = 0;
long long GHeapPeak = 0;
} // namespace

void* operator new(std::size_t Size) {
    void* Block = std::malloc(Size == 0 ? 1 : Size);
    if (!Block) {
        throw std::bad_alloc();
    }
    if (GHeapCounting) {
        GHeapLive += static_cast<long long>(malloc_usable_size(Block));
        GHeapPeak = std::max(GHeapPeak, GHeapLive);
    }
    return Block;
}

void operator delete(void* Block) noexcept {
    if (Block) {
        if (GHeapCounting) {
            GHeapLive -= static_cast<long long>(malloc_usable_size(Block));
        }
        std::free(Block);
    }
}

void operator delete(void* Block, std::size_t) noexcept {
    operator delete(Block);
}

namespace kx {
namespace {

const std::filesystem::path& FolderPath() {
    static const std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("kx_smsini_bench_" + std::to_string(getpid()));
    return Path;
}

std::filesystem::path Folder() {
    static const bool Made = std::filesystem::create_directories(FolderPath() / "config");
    (void)Made;
    return FolderPath();
}

String Number(int I) {
    return IntToStr(I);
}

String Two(int I) {
    return I < 10 ? u"0" + IntToStr(I) : IntToStr(I);
}

// The file in the writer's own layout, so a save gives it back byte for byte.
String LargestFile() {
    const String Remark(200, u'р');
    String Ids;
    for (int I = 1; I <= 25; ++I) {
        Ids += (I > 1 ? u"," : u"") + Number(I);
    }
    TStringList* L = New<TStringList>();
    L->Add(u"; Конфигурационный файл для Korvan Varnik-310");
    L->Add(u"; ");
    L->Add(u"; Список телефонных номеров для отправки или приема сообщений  (Число - ID номера значение от 1 до 255)");
    L->Add(u"");
    for (int I = 1; I <= 255; ++I) {
        L->Add(u"; " + Remark);
        L->Add(u"[TEL " + Number(I) + u"]");
        L->Add(u"NUMBER=+7900000" + Two(I % 100) + Two(I / 100));
        L->Add(u"");
    }
    L->Add(u"");
    const char16_t* Middle[] = {
        u"; Шаблоны для запроса и разбора ответа баланса",
        u"; Запросы начинающиеся с * или # рассматриваются как USSD и не требуют номера телефона",
        u"; USSD запросы не требуют номера телефона (NUMBER=)",
        u"[BALANCE]",
        u"SEND=#100#",
        u"ANSWER=Balance:#vr",
        u"DEBTANSWER=Minus:#vr",
        u"",
        u"; Шаблон оповещения о недостаточном балансе лицевого счета",
        u"[LOW BALANCE]",
        u"PATTERN=Мало: #v",
        u"TELIDS=1,2",
        u"",
        u"; Шаблон оповещения о запуске устройства и подключении к сотовой сети",
        u"[POWERUP]",
        u"PATTERN=Старт",
        u"TELIDS=1",
        u"",
        u"; Шаблон оповещения о пропадании шины KNX",
        u"[POWERDOWN]",
        u"PATTERN=Стоп",
        u"TELIDS=2",
        u"",
        u"; Шаблоны сообщений, до 50 штук (M01-M50)"};
    for (const char16_t* Line : Middle) {
        L->Add(Line);
    }
    const String Pattern(128, u'ш');
    for (int I = 1; I <= 50; ++I) {
        L->Add(u"; " + Remark);
        L->Add(u"[MESSAGE M" + Two(I) + u"]");
        L->Add(u"PATTERN=" + Pattern + u"#v");
        L->Add(u"TELIDS=" + Ids);
        L->Add(u"");
    }
    L->Add(u"");
    L->Add(u"; Шаблоны команд, до 20 штук (C01-C20)");
    L->Add(u"");
    L->Add(u"[UNKNOWN COMMAND]");
    L->Add(u"PATTERN=Unknown command");
    L->Add(u"");
    L->Add(u"[CONFIRM COMMAND]");
    L->Add(u"PATTERN=Command #v accepted");
    L->Add(u"");
    for (int I = 1; I <= 20; ++I) {
        L->Add(u"; " + Remark);
        L->Add(u"[COMMAND C" + Two(I) + u"]");
        L->Add(u"PATTERN=" + Pattern + u"#v");
        L->Add(u"TELIDS=" + Ids);
        L->Add(u"");
    }
    L->Add(u"");
    L->Add(u"; Недельные таймеры, до 10 штук (W01-W10)");
    L->Add(u"; 1-Пн, 2-Вт, 3-Ср, 4-Чт, 5-Пт, 6-Сб, 7-Вс");
    for (int I = 1; I <= 10; ++I) {
        L->Add(u"; " + Remark);
        L->Add(u"[WEEKTIMER T" + Two(I) + u"]");
        L->Add(u"TIME=" + Two(I) + u":30:15");
        L->Add(u"DAYS=1234567");
        L->Add(u"");
    }
    const String Text = L->Text();
    L->Free();
    return Text;
}

std::string ReadBytes(const std::filesystem::path& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// One window for the whole run; the units start once.
TMainD* Window() {
    static TMainD* Made = [] {
        setenv("XDG_CONFIG_HOME", (Folder() / "config").c_str(), 1);
        InitKestrixUnits();
        // The file of sections the device ignores is warned of at every load; nobody is there to read it.
        SetMessageBoxHook([](const String&, const String&, UINT) { return IDOK; });
        std::filesystem::current_path(Folder());
        const TBytes Mark = Preamble(TTextEncoding::Utf16LE);
        const TBytes Body = EncodeString(LargestFile(), TTextEncoding::Utf16LE);
        std::ofstream Out(Folder() / "SMS.INI", std::ios::binary);
        Out.write(reinterpret_cast<const char*>(Mark.data()), static_cast<std::streamsize>(Mark.size()));
        Out.write(reinterpret_cast<const char*>(Body.data()), static_cast<std::streamsize>(Body.size()));
        Out.close();
        TMainD* Form = New<TMainD>(nullptr);
        Form->eFileName->SetText(Utf8ToUtf16((Folder() / "SMS.INI").string()));
        const std::string Before = ReadBytes(Folder() / "SMS.INI");
        Form->LoadIniFile();
        Form->sbSaveClick(nullptr);
        if (ReadBytes(Folder() / "SMS.INI") != Before) {
            throw std::runtime_error("the largest file did not come back byte for byte");
        }
        return Form;
    }();
    return Made;
}

void BM_LoadAndSaveThroughTheWindow(benchmark::State& State) {
    TMainD* Form = Window();
    for (auto _ : State) {
        Form->LoadIniFile();
        Form->sbSaveClick(nullptr);
    }
    State.counters["FileBytes"] = static_cast<double>(std::filesystem::file_size(Folder() / "SMS.INI"));
}
BENCHMARK(BM_LoadAndSaveThroughTheWindow)->Unit(benchmark::kMillisecond);

void WriteFile(const std::filesystem::path& File, const std::string& Bytes) {
    std::ofstream Out(File, std::ios::binary);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// UTF-8, as long as the loader accepts, of sections with names the device does not know, each with
// a remark and a key line, and one telephone at the end.
std::string UnknownSectionsFile() {
    const std::string Unknown = "; заметка\r\n[NOTE 1]\r\nNUMBER=+1\r\n";
    const std::string Tail = "[TEL 1]\r\nNUMBER=+71\r\n";
    std::string Bytes = "\xEF\xBB\xBF";
    while (Bytes.size() + Unknown.size() + Tail.size() <= static_cast<std::size_t>(SmsIniFileSizeLimit)) {
        Bytes += Unknown;
    }
    return Bytes + Tail;
}

void BM_LoadLargestFileOfUnknownSections(benchmark::State& State) {
    TMainD* Form = Window();
    const String Kept = Form->eFileName->Text();
    const std::filesystem::path File = Folder() / "unknown" / "SMS.INI";
    std::filesystem::create_directories(File.parent_path());
    const std::string Bytes = UnknownSectionsFile();
    WriteFile(File, Bytes);
    Form->eFileName->SetText(Utf8ToUtf16(File.string()));
    GHeapLive = 0;
    GHeapPeak = 0;
    GHeapCounting = true;
    Form->LoadIniFile();
    GHeapCounting = false;
    const long long Growth = GHeapPeak;
    if (Form->TelMD->RecordCount() != 1) {
        throw std::runtime_error("the telephone after the unknown sections was not read");
    }
    for (auto _ : State) {
        Form->LoadIniFile();
    }
    State.counters["PeakHeapPerFileByte"] = static_cast<double>(Growth) / static_cast<double>(Bytes.size());
    State.counters["FileBytes"] = static_cast<double>(Bytes.size());
    Form->eFileName->SetText(Kept);
}
BENCHMARK(BM_LoadLargestFileOfUnknownSections)->Unit(benchmark::kMillisecond);

// The editor's save puts the file in place safely (a temporary file, synced to disk, renamed over
// the old one), so the bare list writes the same way: a plain write that leaves the bytes in the
// page cache would make the floor look lower by the disk's flush and the extra file operations.
void BM_ReferenceBareStringList(benchmark::State& State) {
    Window();
    const String Path = Utf8ToUtf16((Folder() / "SMS.INI").string());
    const String Copy = Utf8ToUtf16((Folder() / "copy.ini").string());
    TStringList* Lines = New<TStringList>();
    Lines->SetDefaultEncoding(TTextEncoding::Utf16LE);
    for (auto _ : State) {
        Lines->LoadFromFile(Path);
        TOwnedPtr<TReplacingFileStream> File(New<TReplacingFileStream>(Copy));
        Lines->SaveToStream(*File);
        File->Commit();
    }
    Lines->Free();
}
BENCHMARK(BM_ReferenceBareStringList)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    // The editor's own heap settings: without them the C library's adaptive mmap threshold decides
    // from one run to the next whether each load's large blocks come from fresh pages.
    kx::GrowHeapsInLargeSteps();
    benchmark::Initialize(&Argc, Argv);
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code Ignored;
    std::filesystem::remove_all(kx::FolderPath(), Ignored);
    return 0;
}
