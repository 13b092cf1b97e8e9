// RtfBench.cpp: reading and writing a formatted document of about 1 MB of RTF, next to loading the
// same text as plain text in one style. Throughput counts the RTF bytes (the text's for plain).
#include "platform/ui/RichTextFormat.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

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

BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
