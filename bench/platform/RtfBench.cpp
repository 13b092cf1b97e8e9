// RtfBench.cpp: reading and writing a formatted document of about 1 MB of RTF, next to loading the
// same text as plain text in one style, by the format alone and through the rich edit's streams.
// Throughput counts the RTF bytes (the text's for plain). The layout figures wrap the whole text
// into lines: the rich edit's formatted lines, and a word-wrapping memo's lines of the same text.
#include "platform/classes/Stream.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/RichTextFormat.h"
#include "platform/ui/StdEdit.h"

#include <benchmark/benchmark.h>

#include "platform/rtl/Unicode.h"

#include <cstdlib>
#include <string>

namespace {

using namespace kx;

// Paragraphs of Latin and Cyrillic words in runs of changing style, colour and size.
TRtfDocument MakeDocument() {
    const char16_t* Words[] = {u"alpha ", u"шлюз ", u"gateway ", u"сообщение ", u"text ", u"номер ", u"\u4e2d "};
    TRtfDocument Document;
    TBytes Written;
    for (int P = 0; Written.size() < 1'000'000; ++P) {
        TRtfParagraph Paragraph;
        Paragraph.Format.Alignment = P % 3 == 0 ? taCenter : taLeftJustify;
        Paragraph.Format.Bullet = P % 5 == 0;
        for (int R = 0; R < 8; ++R) {
            TRtfRun Run;
            Run.Format.Size = 8 + R;
            Run.Format.Name = R % 2 == 0 ? u"Arial" : u"Times New Roman";
            if (R % 3 == 0) {
                Run.Format.Style.Include(TFontStyle::fsBold);
            }
            Run.Format.Color = R % 4 == 0 ? clRed : clWindowText;
            for (int W = 0; W < 6; ++W) {
                Run.Text += Words[(P + R + W) % 7];
            }
            Paragraph.Runs.push_back(Run);
        }
        Document.Paragraphs.push_back(Paragraph);
        if (P % 100 == 0) {
            Written = WriteRtf(Document);
        }
    }
    return Document;
}

const TRtfDocument& Document() {
    static const TRtfDocument Made = MakeDocument();
    return Made;
}

void BM_RtfRead(benchmark::State& State) {
    const TBytes Bytes = WriteRtf(Document());
    for (auto _ : State) {
        TRtfDocument Read = ReadRtf(Bytes.data(), Bytes.size());
        benchmark::DoNotOptimize(Read);
    }
    if (!(ReadRtf(Bytes.data(), Bytes.size()) == Document())) {
        std::abort();
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes.size()));
}

void BM_RtfWrite(benchmark::State& State) {
    std::size_t Size = 0;
    for (auto _ : State) {
        TBytes Bytes = WriteRtf(Document());
        Size = Bytes.size();
        benchmark::DoNotOptimize(Bytes);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Size));
}

// The reference: the same text as plain text in one style.
void BM_PlainTextLoad(benchmark::State& State) {
    const String Text = DocumentText(Document());
    for (auto _ : State) {
        TRtfDocument Plain = PlainTextDocument(Text, TRtfCharFormat());
        benchmark::DoNotOptimize(Plain);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Text.size() * sizeof(Char)));
}

// The same through the rich edit's streams (the window's text, formats and undo included).
struct TEditHost {
    TForm* Form = nullptr;
    TRichEdit* Edit = nullptr;
    TEditHost() {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Edit = New<TRichEdit>(Form);
        Edit->SetParent(Form);
        Edit->HandleNeeded();
    }
    ~TEditHost() { Form->Free(); }
};

void LoadInto(TRichEdit& Edit, const TBytes& Bytes) {
    TBytesStream Stream;
    Stream.Create(Bytes);
    Edit.Lines()->LoadFromStream(Stream);
}

void BM_RichEditLoadRtf(benchmark::State& State) {
    TEditHost Host;
    const TBytes Bytes = WriteRtf(Document());
    for (auto _ : State) {
        LoadInto(*Host.Edit, Bytes);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes.size()));
}

void BM_RichEditSaveRtf(benchmark::State& State) {
    TEditHost Host;
    LoadInto(*Host.Edit, WriteRtf(Document()));
    for (auto _ : State) {
        TBytesStream Stream;
        Host.Edit->Lines()->SaveToStream(Stream);
        benchmark::DoNotOptimize(Stream.Size());
    }
}

void BM_RichEditLoadPlainText(benchmark::State& State) {
    TEditHost Host;
    Host.Edit->SetPlainText(true);
    const String Text = DocumentText(Document());
    const std::string Utf8 = Utf16ToUtf8(Text);
    const TBytes Bytes(Utf8.begin(), Utf8.end());
    for (auto _ : State) {
        LoadInto(*Host.Edit, Bytes);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes.size()));
}

// Loading and then laying out every line, as EM_GETLINECOUNT asks (painting lays out only what shows).
void BM_RichEditLoadRtfAndLayOut(benchmark::State& State) {
    TEditHost Host;
    Host.Edit->SetBounds(0, 0, 600, 400);
    const TBytes Bytes = WriteRtf(Document());
    LRESULT Lines = 0;
    for (auto _ : State) {
        LoadInto(*Host.Edit, Bytes);
        Lines = Host.Edit->Perform(EM_GETLINECOUNT, 0, 0);
    }
    if (Lines <= static_cast<LRESULT>(Document().Paragraphs.size())) {
        std::abort(); // the paragraphs wrap
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes.size()));
}

// The document's text with each line numbered, so that no two lines are alike.
String NumberedText() {
    const String Text = DocumentText(Document());
    String Result = u"0 ";
    int Line = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        Result += Text[I];
        if (Text[I] == u'\n') {
            const std::string Number = std::to_string(++Line) + " ";
            Result.append(Number.begin(), Number.end());
        }
    }
    return Result;
}

// A fresh word-wrapping memo per load, so no breaks are known from before.
void BM_MemoLoadTextAndWrap(benchmark::State& State) {
    TEditHost Host;
    const String Text = NumberedText();
    LRESULT Lines = 0;
    for (auto _ : State) {
        TMemo* Memo = New<TMemo>(Host.Form);
        Memo->SetBounds(0, 0, 600, 400);
        Memo->SetParent(Host.Form);
        Memo->HandleNeeded();
        Memo->SetText(Text);
        Lines = Memo->Perform(EM_GETLINECOUNT, 0, 0);
        Memo->Free();
    }
    if (Lines <= static_cast<LRESULT>(Document().Paragraphs.size())) {
        std::abort();
    }
    State.counters["Lines"] = static_cast<double>(Lines);
    State.counters["Chars"] = static_cast<double>(Text.size());
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Text.size() * sizeof(Char)));
}

BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichEditLoadRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichEditSaveRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichEditLoadPlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichEditLoadRtfAndLayOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoLoadTextAndWrap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
