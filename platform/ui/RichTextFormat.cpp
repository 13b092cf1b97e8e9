// RichTextFormat.cpp: the RTF reader (a flat loop over a group stack, so depth costs no native
// stack) and writer.
#include "platform/ui/RichTextFormat.h"

#include "platform/rtl/Encoding.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace kx {

namespace {

constexpr int MaxGroupDepth = 512; // deeper groups are read as skipped, so depth costs no memory
constexpr int MaxControlWordLength = 32;
constexpr int MinSize = 1;
constexpr int MaxSize = 1638;
constexpr Char LineBreak = 0x000B;
constexpr Char Tab = 0x0009;

// The high half of Windows-1251 and its inverse, built once from the platform's table.
struct TCodePage {
    std::array<Char, 128> High{};
    std::array<Byte, 65536> Reverse{}; // 0 where the code page lacks the character
    TCodePage() {
        for (int B = 0x80; B < 0x100; ++B) {
            const String Ch = AnsiToString(AnsiString(1, static_cast<char>(B)));
            High[B - 0x80] = Ch[0];
            if (Reverse[Ch[0]] == 0) {
                Reverse[Ch[0]] = static_cast<Byte>(B);
            }
        }
    }
};

const TCodePage& CodePage() {
    static const TCodePage Table;
    return Table;
}

// Destinations that hold no body text.
constexpr std::string_view SkippedDestinations[] = {"aftncn",
                                                    "aftnsep",
                                                    "aftnsepc",
                                                    "annotation",
                                                    "atnauthor",
                                                    "atnid",
                                                    "author",
                                                    "bkmkend",
                                                    "bkmkstart",
                                                    "category",
                                                    "colorschememapping",
                                                    "comment",
                                                    "company",
                                                    "datastore",
                                                    "doccomm",
                                                    "docvar",
                                                    "filetbl",
                                                    "fldinst",
                                                    "footer",
                                                    "footerf",
                                                    "footerl",
                                                    "footerr",
                                                    "footnote",
                                                    "ftncn",
                                                    "ftnsep",
                                                    "ftnsepc",
                                                    "generator",
                                                    "header",
                                                    "headerf",
                                                    "headerl",
                                                    "headerr",
                                                    "hlinkbase",
                                                    "info",
                                                    "keywords",
                                                    "latentstyles",
                                                    "leveltext",
                                                    "levelnumbers",
                                                    "listoverridetable",
                                                    "listtable",
                                                    "manager",
                                                    "mmathPr",
                                                    "nonshppict",
                                                    "object",
                                                    "objdata",
                                                    "operator",
                                                    "pgdsctbl",
                                                    "pict",
                                                    "pntext",
                                                    "pntxta",
                                                    "pntxtb",
                                                    "revtbl",
                                                    "rsidtbl",
                                                    "shp",
                                                    "shpinst",
                                                    "stylesheet",
                                                    "subject",
                                                    "tc",
                                                    "template",
                                                    "themedata",
                                                    "title",
                                                    "txe",
                                                    "userprops",
                                                    "wgrffmtfilter",
                                                    "xe",
                                                    "xmlnstbl"};

// Words that start content the document cannot hold, so that a write would lose it: pictures and
// embedded objects, fields (their instructions and links), tables (their cells run together),
// notes, annotations, headers and footers.
constexpr std::string_view DroppedContentWords[] = {
    "annotation", "cell",    "field", "footer",     "footerf", "footerl", "footerr", "footnote", "header",  "headerf",
    "headerl",    "headerr", "intbl", "nonshppict", "object",  "pict",    "row",     "shp",      "shppict", "trowd"};

bool IsDroppedContentWord(std::string_view Word) {
    return std::find(std::begin(DroppedContentWords), std::end(DroppedContentWords), Word) !=
           std::end(DroppedContentWords);
}

bool IsSkippedDestination(std::string_view Word) {
    return std::find(std::begin(SkippedDestinations), std::end(SkippedDestinations), Word) !=
           std::end(SkippedDestinations);
}

enum class TDestination : Byte { Body, Skip, FontTable, ColorTable };

struct TGroupState {
    TDestination Destination = TDestination::Body;
    int Font = -1; // -1: the document's default font
    int HalfPoints = 24;
    TFontStyles Style;
    int ColorIndex = 0;
    TRtfParaFormat Para;
    int UnicodeSkip = 1;
};

int ClampInt(Int64 Value, int Low, int High) {
    return static_cast<int>(std::clamp<Int64>(Value, Low, High));
}

int TwipsToPoints(int Twips) {
    return Twips >= 0 ? (Twips + 10) / 20 : -((-Twips + 10) / 20);
}

class TRtfReader {
public:
    TRtfReader(const Byte* Data, std::size_t Size) : FData(Data), FSize(Size) {}
    TRtfDocument Read();
    bool DroppedContent() const { return FDroppedContent; }

private:
    void OpenGroup();
    void CloseGroup();
    void ReadControl();
    void ReadControlSymbol(Byte Symbol);
    void ControlWord(std::string_view Word, bool HasParam, int Param);
    void ColorTableWord(std::string_view Word, int Param);
    bool CharacterWord(std::string_view Word, bool HasParam, int Param);
    bool ParagraphWord(std::string_view Word, int Param);
    void Text(Char Ch);
    void TableText(Char Ch);
    void EndParagraph();
    Char FromCodePage(Byte B) const;
    TRtfCharFormat CurrentFormat() const;
    bool Skipping() const { return FExcessDepth > 0 || FState.Destination == TDestination::Skip; }

    const Byte* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
    std::vector<TGroupState> FStack;
    TGroupState FState;
    int FExcessDepth = 0;    // groups opened beyond MaxGroupDepth and not yet closed
    int FFallbackLeft = 0;   // characters still to drop after \uN
    bool FIgnorable = false; // \* seen: an unknown destination that follows is skipped
    bool FLatin1 = false;
    int FDefaultFont = 0;
    std::map<int, String> FFonts;
    int FTableFont = 0;
    String FTableName;
    std::vector<TColor> FColors; // index 0 and empty entries are the automatic colour
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorGiven = false;
    bool FDroppedContent = false; // met content the document cannot hold
    TRtfDocument FDocument;
    TRtfParagraph FParagraph;
    TRtfParaFormat FParaFormat; // in effect for the open paragraph
};

TRtfDocument TRtfReader::Read() {
    while (FPos < FSize) {
        const Byte B = FData[FPos++];
        switch (B) {
        case '{':
            OpenGroup();
            break;
        case '}':
            CloseGroup();
            break;
        case '\\':
            ReadControl();
            break;
        case '\r':
        case '\n':
        case 0:
            break;
        default:
            Text(B < 0x80 ? static_cast<Char>(B) : FromCodePage(B));
            break;
        }
    }
    FParagraph.Format = FParaFormat; // the groups are closed by now, so the state is no guide
    FDocument.Paragraphs.push_back(std::move(FParagraph));
    NormaliseDocument(FDocument);
    return std::move(FDocument);
}

void TRtfReader::OpenGroup() {
    FFallbackLeft = 0;
    if (FExcessDepth > 0 || FStack.size() >= MaxGroupDepth) {
        ++FExcessDepth;
        return;
    }
    FStack.push_back(FState);
}

void TRtfReader::CloseGroup() {
    FFallbackLeft = 0;
    FIgnorable = false;
    if (FExcessDepth > 0) {
        --FExcessDepth;
        return;
    }
    if (FStack.empty()) {
        return; // an unbalanced brace
    }
    if (FState.Destination == TDestination::FontTable && !FTableName.empty()) {
        TableText(u';'); // a font entry whose ';' is missing
    }
    FState = FStack.back();
    FStack.pop_back();
}

void TRtfReader::ReadControl() {
    if (FPos >= FSize) {
        return;
    }
    const Byte First = FData[FPos];
    const bool Letter = (First >= 'a' && First <= 'z') || (First >= 'A' && First <= 'Z');
    if (!Letter) {
        ++FPos;
        ReadControlSymbol(First);
        return;
    }
    const std::size_t Start = FPos;
    while (FPos < FSize && ((FData[FPos] >= 'a' && FData[FPos] <= 'z') || (FData[FPos] >= 'A' && FData[FPos] <= 'Z'))) {
        ++FPos;
    }
    const std::size_t Length = std::min<std::size_t>(FPos - Start, MaxControlWordLength);
    const std::string_view Word(reinterpret_cast<const char*>(FData + Start), Length);
    bool Negative = false;
    if (FPos < FSize && FData[FPos] == '-') {
        Negative = true;
        ++FPos;
    }
    bool HasParam = false;
    Int64 Value = 0;
    while (FPos < FSize && FData[FPos] >= '0' && FData[FPos] <= '9') {
        HasParam = true;
        Value = std::min<Int64>(Value * 10 + (FData[FPos] - '0'), 1'000'000'000);
        ++FPos;
    }
    if (FPos < FSize && FData[FPos] == ' ') {
        ++FPos;
    }
    ControlWord(Word, HasParam, static_cast<int>(Negative ? -Value : Value));
}

int HexDigit(Byte B) {
    if (B >= '0' && B <= '9') {
        return B - '0';
    }
    if (B >= 'a' && B <= 'f') {
        return B - 'a' + 10;
    }
    if (B >= 'A' && B <= 'F') {
        return B - 'A' + 10;
    }
    return -1;
}

void TRtfReader::ReadControlSymbol(Byte Symbol) {
    switch (Symbol) {
    case '\'': {
        if (FPos + 2 > FSize) {
            FPos = FSize;
            return;
        }
        const int High = HexDigit(FData[FPos]);
        const int Low = HexDigit(FData[FPos + 1]);
        FPos += 2;
        if (High >= 0 && Low >= 0) {
            const Byte B = static_cast<Byte>(High * 16 + Low);
            Text(B < 0x80 ? static_cast<Char>(B) : FromCodePage(B));
        }
        return;
    }
    case '\\':
    case '{':
    case '}':
        Text(static_cast<Char>(Symbol));
        return;
    case '~':
        Text(0x00A0);
        return;
    case '_':
        Text(0x2011);
        return;
    case '*':
        FIgnorable = true;
        return;
    case '\r':
    case '\n':
        ControlWord("par", false, 0);
        return;
    default:
        return; // \- and symbols of no meaning here
    }
}

void TRtfReader::ControlWord(std::string_view Word, bool HasParam, int Param) {
    const bool Ignorable = FIgnorable;
    FIgnorable = false;
    if (FExcessDepth > 0) {
        return;
    }
    if (FFallbackLeft > 0) {
        --FFallbackLeft;
        return;
    }
    if (Word == "bin") {
        FPos += static_cast<std::size_t>(std::clamp<Int64>(Param, 0, static_cast<Int64>(FSize - FPos)));
        return;
    }
    if (Skipping()) {
        return;
    }
    if (IsDroppedContentWord(Word)) {
        FDroppedContent = true;
    }
    if (Word == "uc") {
        FState.UnicodeSkip = ClampInt(Param, 0, 16);
    } else if (Word == "u" && HasParam) {
        const int Code = Param < 0 ? Param + 65536 : Param;
        if (Code >= 0 && Code <= 0xFFFF) {
            Text(static_cast<Char>(Code));
            FFallbackLeft = FState.UnicodeSkip;
        }
    } else if (Word == "fonttbl") {
        FState.Destination = TDestination::FontTable;
    } else if (Word == "colortbl") {
        FState.Destination = TDestination::ColorTable;
    } else if (Word == "pn") {
        // A bullet or number list on the paragraph; numbers are kept as bullets.
        if (!FStack.empty()) {
            FStack.back().Para.Bullet = true;
            if (FStack.back().Destination == TDestination::Body) {
                FParaFormat = FStack.back().Para; // a paragraph with a bullet and no text yet
            }
        }
        FState.Para.Bullet = true;
        FState.Destination = TDestination::Skip;
    } else if (IsSkippedDestination(Word)) {
        FState.Destination = TDestination::Skip;
    } else if (FState.Destination == TDestination::FontTable) {
        if (Word == "f") {
            FTableFont = Param;
            FTableName.clear();
        }
    } else if (FState.Destination == TDestination::ColorTable) {
        ColorTableWord(Word, Param);
    } else if (Word == "ansicpg") {
        FLatin1 = Param != 1251;
    } else if (Word == "deff") {
        FDefaultFont = Param;
    } else if (Word == "par") {
        EndParagraph();
    } else if (Word == "tab") {
        Text(Tab);
    } else if (Word == "line") {
        Text(LineBreak);
    } else if (!CharacterWord(Word, HasParam, Param) && !ParagraphWord(Word, Param) && Ignorable) {
        FState.Destination = TDestination::Skip; // an unknown destination marked ignorable
    }
}

void TRtfReader::ColorTableWord(std::string_view Word, int Param) {
    int* Component = Word == "red" ? &FRed : Word == "green" ? &FGreen : Word == "blue" ? &FBlue : nullptr;
    if (Component == nullptr) {
        return;
    }
    *Component = ClampInt(Param, 0, 255);
    FColorGiven = true;
}

bool TRtfReader::CharacterWord(std::string_view Word, bool HasParam, int Param) {
    const bool On = !HasParam || Param != 0;
    auto SetStyle = [&](TFontStyle Style) {
        if (On) {
            FState.Style.Include(Style);
        } else {
            FState.Style.Exclude(Style);
        }
    };
    if (Word == "plain") {
        FState.Font = -1;
        FState.HalfPoints = 24;
        FState.Style = {};
        FState.ColorIndex = 0;
    } else if (Word == "b") {
        SetStyle(TFontStyle::fsBold);
    } else if (Word == "i") {
        SetStyle(TFontStyle::fsItalic);
    } else if (Word == "ul") {
        SetStyle(TFontStyle::fsUnderline);
    } else if (Word == "ulnone") {
        FState.Style.Exclude(TFontStyle::fsUnderline);
    } else if (Word == "strike") {
        SetStyle(TFontStyle::fsStrikeOut);
    } else if (Word == "fs") {
        FState.HalfPoints = HasParam ? ClampInt(Param, 2 * MinSize, 2 * MaxSize) : 24;
    } else if (Word == "f") {
        FState.Font = Param;
    } else if (Word == "cf") {
        FState.ColorIndex = Param;
    } else {
        return false;
    }
    return true;
}

bool TRtfReader::ParagraphWord(std::string_view Word, int Param) {
    TRtfParaFormat& Para = FState.Para;
    if (Word == "pard") {
        Para = TRtfParaFormat();
    } else if (Word == "ql" || Word == "qj") {
        Para.Alignment = taLeftJustify;
    } else if (Word == "qc") {
        Para.Alignment = taCenter;
    } else if (Word == "qr") {
        Para.Alignment = taRightJustify;
    } else if (Word == "fi") {
        Para.FirstIndent = TwipsToPoints(ClampInt(Param, -32767 * 20, 32767 * 20));
    } else if (Word == "li") {
        Para.LeftIndent = TwipsToPoints(ClampInt(Param, -32767 * 20, 32767 * 20));
    } else if (Word == "ri") {
        Para.RightIndent = TwipsToPoints(ClampInt(Param, -32767 * 20, 32767 * 20));
    } else {
        return false;
    }
    if (FState.Destination == TDestination::Body) {
        FParaFormat = Para;
    }
    return true;
}

Char TRtfReader::FromCodePage(Byte B) const {
    return FLatin1 ? static_cast<Char>(B) : CodePage().High[B - 0x80];
}

void TRtfReader::Text(Char Ch) {
    if (FFallbackLeft > 0) {
        --FFallbackLeft;
        return;
    }
    if (Skipping()) {
        return;
    }
    if (FState.Destination != TDestination::Body) {
        TableText(Ch);
        return;
    }
    if (Ch < 0x20 && Ch != Tab && Ch != LineBreak) {
        return;
    }
    FParaFormat = FState.Para;
    const TRtfCharFormat Format = CurrentFormat();
    if (FParagraph.Runs.empty() || !(FParagraph.Runs.back().Format == Format)) {
        FParagraph.Runs.push_back(TRtfRun{String(), Format});
    }
    FParagraph.Runs.back().Text += Ch;
}

void TRtfReader::TableText(Char Ch) {
    if (FState.Destination == TDestination::FontTable) {
        if (Ch < 0x20) {
            return; // no control character belongs in a font name
        }
        if (Ch != u';') {
            FTableName += Ch;
            return;
        }
        FFonts[FTableFont] = FTableName;
        FTableName.clear();
        return;
    }
    if (Ch != u';') {
        return;
    }
    FColors.push_back(FColorGiven ? static_cast<TColor>(RGB(static_cast<Byte>(FRed), static_cast<Byte>(FGreen),
                                                            static_cast<Byte>(FBlue)))
                                  : clWindowText);
    FRed = FGreen = FBlue = 0;
    FColorGiven = false;
}

TRtfCharFormat TRtfReader::CurrentFormat() const {
    TRtfCharFormat Format;
    auto Found = FFonts.find(FState.Font < 0 ? FDefaultFont : FState.Font);
    if (Found == FFonts.end()) {
        Found = FFonts.find(FDefaultFont);
    }
    if (Found != FFonts.end()) {
        Format.Name = Found->second;
    }
    Format.Size = FState.HalfPoints / 2;
    Format.Style = FState.Style;
    if (FState.ColorIndex > 0 && FState.ColorIndex < static_cast<int>(FColors.size())) {
        Format.Color = FColors[FState.ColorIndex];
    }
    return Format;
}

void TRtfReader::EndParagraph() {
    if (FState.Destination == TDestination::Body && !Skipping()) {
        FParaFormat = FState.Para;
    }
    FParagraph.Format = FParaFormat;
    FDocument.Paragraphs.push_back(std::move(FParagraph));
    FParagraph = TRtfParagraph();
}

// --- writer ---

class TRtfWriter {
public:
    explicit TRtfWriter(const TRtfDocument& Document) : FDocument(Document) {}
    TBytes Write();

private:
    void CollectTables();
    void WriteHeader();
    void WriteParagraph(const TRtfParagraph& Paragraph);
    void WriteRun(const TRtfRun& Run);
    void WriteText(const String& Text);
    void Put(std::string_view Text) { FOut.insert(FOut.end(), Text.begin(), Text.end()); }
    void PutWord(std::string_view Word, int Value);

    const TRtfDocument& FDocument;
    std::vector<String> FFonts;
    std::vector<TColor> FColors; // written from index 1; index 0 is automatic
    TBytes FOut;
};

TBytes TRtfWriter::Write() {
    CollectTables();
    WriteHeader();
    for (std::size_t I = 0; I < FDocument.Paragraphs.size(); ++I) {
        if (I > 0) {
            Put("\\par\r\n");
        }
        WriteParagraph(FDocument.Paragraphs[I]);
    }
    Put("}\r\n");
    return std::move(FOut);
}

void TRtfWriter::CollectTables() {
    for (const TRtfParagraph& Paragraph : FDocument.Paragraphs) {
        for (const TRtfRun& Run : Paragraph.Runs) {
            if (std::find(FFonts.begin(), FFonts.end(), Run.Format.Name) == FFonts.end()) {
                FFonts.push_back(Run.Format.Name);
            }
            if (Run.Format.Color != clWindowText &&
                std::find(FColors.begin(), FColors.end(), Run.Format.Color) == FColors.end()) {
                FColors.push_back(Run.Format.Color);
            }
        }
    }
    if (FFonts.empty()) {
        FFonts.push_back(TRtfCharFormat().Name);
    }
}

void TRtfWriter::PutWord(std::string_view Word, int Value) {
    Put("\\");
    Put(Word);
    Put(std::to_string(Value));
}

void TRtfWriter::WriteHeader() {
    Put("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl");
    for (std::size_t I = 0; I < FFonts.size(); ++I) {
        Put("{");
        PutWord("f", static_cast<int>(I));
        Put("\\fnil\\fcharset204 ");
        String Name = FFonts[I];
        std::erase_if(Name, [](Char Ch) { return Ch == u';' || Ch < 0x20; });
        WriteText(Name);
        Put(";}");
    }
    Put("}{\\colortbl ;");
    for (const TColor Color : FColors) {
        const TColorRef Rgb = ColorToRGB(Color);
        PutWord("red", GetRValue(Rgb));
        PutWord("green", GetGValue(Rgb));
        PutWord("blue", GetBValue(Rgb));
        Put(";");
    }
    Put("}\r\n");
}

void TRtfWriter::WriteParagraph(const TRtfParagraph& Paragraph) {
    const TRtfParaFormat& Format = Paragraph.Format;
    Put("\\pard");
    Put(Format.Alignment == taCenter ? "\\qc" : Format.Alignment == taRightJustify ? "\\qr" : "\\ql");
    PutWord("fi", Format.FirstIndent * 20);
    PutWord("li", Format.LeftIndent * 20);
    PutWord("ri", Format.RightIndent * 20);
    if (Format.Bullet) {
        Put("{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'B7}}");
    }
    for (const TRtfRun& Run : Paragraph.Runs) {
        WriteRun(Run);
    }
}

void TRtfWriter::WriteRun(const TRtfRun& Run) {
    const TRtfCharFormat& Format = Run.Format;
    const auto Font = std::find(FFonts.begin(), FFonts.end(), Format.Name) - FFonts.begin();
    Put("\\plain");
    PutWord("f", static_cast<int>(Font));
    PutWord("fs", std::clamp(Format.Size, MinSize, MaxSize) * 2);
    if (Format.Style.Contains(TFontStyle::fsBold)) {
        Put("\\b");
    }
    if (Format.Style.Contains(TFontStyle::fsItalic)) {
        Put("\\i");
    }
    if (Format.Style.Contains(TFontStyle::fsUnderline)) {
        Put("\\ul");
    }
    if (Format.Style.Contains(TFontStyle::fsStrikeOut)) {
        Put("\\strike");
    }
    if (Format.Color != clWindowText) {
        PutWord("cf", static_cast<int>(std::find(FColors.begin(), FColors.end(), Format.Color) - FColors.begin()) + 1);
    }
    Put(" ");
    WriteText(Run.Text);
}

void TRtfWriter::WriteText(const String& Text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const Char Ch : Text) {
        if (Ch == u'\\' || Ch == u'{' || Ch == u'}') {
            FOut.push_back('\\');
            FOut.push_back(static_cast<Byte>(Ch));
        } else if (Ch == Tab) {
            Put("\\tab ");
        } else if (Ch == LineBreak || Ch == u'\r' || Ch == u'\n') {
            Put("\\line ");
        } else if (Ch < 0x80) {
            FOut.push_back(static_cast<Byte>(Ch));
        } else if (const Byte B = CodePage().Reverse[Ch]; B != 0) {
            const char Escaped[] = {'\\', '\'', Hex[B >> 4], Hex[B & 15]};
            Put(std::string_view(Escaped, 4));
        } else {
            PutWord("u", static_cast<int>(static_cast<std::int16_t>(Ch)));
            Put("?");
        }
    }
}

} // namespace

bool IsRtf(const Byte* Data, std::size_t Size) {
    std::size_t I = 0;
    while (I < Size && (Data[I] == ' ' || Data[I] == '\t' || Data[I] == '\r' || Data[I] == '\n')) {
        ++I;
    }
    return Size - I >= 5 && std::string_view(reinterpret_cast<const char*>(Data + I), 5) == "{\\rtf";
}

TRtfDocument ReadRtf(const Byte* Data, std::size_t Size, bool* DroppedContent) {
    TRtfReader Reader(Data, Size);
    TRtfDocument Document = Reader.Read();
    if (DroppedContent) {
        *DroppedContent = Reader.DroppedContent();
    }
    return Document;
}

TBytes WriteRtf(const TRtfDocument& Document) {
    return TRtfWriter(Document).Write();
}

TRtfDocument PlainTextDocument(const String& Text, const TRtfCharFormat& Format) {
    TRtfDocument Document;
    TRtfParagraph Paragraph;
    String Line;
    auto EndLine = [&] {
        Paragraph.Runs.push_back(TRtfRun{std::move(Line), Format});
        Document.Paragraphs.push_back(std::move(Paragraph));
        Paragraph = TRtfParagraph();
        Line.clear();
    };
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r' || Text[I] == u'\n') {
            if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
                ++I;
            }
            EndLine();
            continue;
        }
        Line += Text[I];
    }
    EndLine();
    NormaliseDocument(Document);
    return Document;
}

String DocumentText(const TRtfDocument& Document) {
    String Text;
    for (std::size_t I = 0; I < Document.Paragraphs.size(); ++I) {
        if (I > 0) {
            Text += u"\r\n";
        }
        for (const TRtfRun& Run : Document.Paragraphs[I].Runs) {
            Text += Run.Text;
        }
    }
    return Text;
}

void NormaliseDocument(TRtfDocument& Document) {
    for (TRtfParagraph& Paragraph : Document.Paragraphs) {
        std::vector<TRtfRun> Runs;
        for (TRtfRun& Run : Paragraph.Runs) {
            if (Run.Text.empty()) {
                continue;
            }
            if (!Runs.empty() && Runs.back().Format == Run.Format) {
                Runs.back().Text += Run.Text;
                continue;
            }
            Runs.push_back(std::move(Run));
        }
        Paragraph.Runs = std::move(Runs);
    }
    if (Document.Paragraphs.empty()) {
        Document.Paragraphs.emplace_back();
    }
}

} // namespace kx
