// SmsIniBench: the largest device file the format allows (255 telephones, 50 messages, 20
// commands, 10 timers, every remark and pattern as long as its field keeps) loaded into the main
// window and saved back, against reading and writing the same lines with a bare string list (the
// floor that text decoding and file I/O set). The round trip is checked once to give the same bytes.
#include "app/AppEditKx.h"
#include "app/KestrixUnits.h"
#include "app/MainF.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace kx {
namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path Path = [] {
        auto Made = std::filesystem::temp_directory_path() / ("kx_smsini_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(Made / "config");
        return Made;
    }();
    return Path;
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
}
BENCHMARK(BM_LoadAndSaveThroughTheWindow)->Unit(benchmark::kMillisecond);

void BM_ReferenceBareStringList(benchmark::State& State) {
    Window();
    const String Path = Utf8ToUtf16((Folder() / "SMS.INI").string());
    const String Copy = Utf8ToUtf16((Folder() / "copy.ini").string());
    TStringList* Lines = New<TStringList>();
    Lines->SetDefaultEncoding(TTextEncoding::Utf16LE);
    for (auto _ : State) {
        Lines->LoadFromFile(Path);
        Lines->SaveToFile(Copy);
    }
    Lines->Free();
}
BENCHMARK(BM_ReferenceBareStringList)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
