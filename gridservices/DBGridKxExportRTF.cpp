// DBGridKxExportRTF.cpp: the RTF export and the title matrix it shares with the XML export.
#include "gridservices/DBGridKxExportRTF.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/KxLibVCL.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace kx {

// Writes a grid export as RTF and lays out the rows of a multi-level title. RTF wants its colour
// and font tables in front, but the entries are found while rows are written, so the body goes
// first through TBodyFirstDocumentKx and Finish puts HeadText before it. A row is a frame of cell
// definitions ending in an open group, then the cells' texts, then PutRowEnd, which closes the
// group. Table indexes are handed out on first use and already stand in the written body, so the
// tables may only grow during a run. In the title matrix row 0 is the lowest row, and the rows are
// written from the last index down.
void AppendRtfText(AnsiString& Out, const String& S) {
    for (std::size_t I = 0; I < S.size(); ++I) {
        const char16_t C = S[I];
        // These three characters are RTF syntax; unescaped, a brace in a cell's text would open or
        // close a group and upset the nesting of the whole document.
        if (C == u'\\' || C == u'{' || C == u'}') {
            Out += '\\';
            Out += static_cast<char>(C);
        } else if (C == u'\r' || C == u'\n') {
            // Readers take a raw line break for blank space, and spreadsheets read \line as one too; a
            // paragraph inside the cell is a break everywhere. One CR LF is one break.
            if (C == u'\r' && I + 1 < S.size() && S[I + 1] == u'\n') {
                ++I;
            }
            Out += "\\par ";
        } else if (C == u'\t') {
            // A raw TAB is blank space to a reader; the control word keeps the character.
            Out += "\\tab ";
        } else if (C == u'\0') {
            // A reader takes the block's text to end at a zero byte.
            Out += ' ';
        } else if (C >= 128) {
            // The control word's parameter is a signed 16-bit number.
            Out += "\\u";
            AppendRtfInt(Out, static_cast<std::int16_t>(C));
            Out += '?';
        } else {
            Out += static_cast<char>(C);
        }
    }
}

AnsiString EscapeRtfText(const String& S) {
    AnsiString R;
    // Enough for text that needs no escapes; escapes make the result longer and the string grows
    // by itself.
    R.reserve(S.size());
    AppendRtfText(R, S);
    return R;
}

void AppendRtfInt(AnsiString& Out, int Value) {
    char Digits[16];
    // to_chars ignores the locale, so no digit grouping can slip into a control word. It writes no
    // terminating zero, hence the append up to End.ptr; 16 characters hold any 32-bit value with
    // its sign, so the conversion can't run out of room.
    const std::to_chars_result End = std::to_chars(Digits, Digits + sizeof(Digits), Value);
    Out.append(Digits, End.ptr);
}

namespace {

// The root node counts as no parent, so a climb from a leaf stops at its topmost title and the
// root never gets a row.
TDBGridMultiTitleNodeKx* RtfTitleParentOf(const TDBGridMultiTitleNodeKx* Node) {
    auto* Parent = static_cast<TDBGridMultiTitleNodeKx*>(Node->Parent());
    if (Parent == nullptr || Parent->NodeType() == gmtnRootKx) {
        return nullptr;
    }
    return Parent;
}

} // namespace

// Climbs from the leaves to their parents, one matrix row per step, moving just the columns whose
// stack of titles is lowest so far. Take A1 and A2, 20 high, under G, also 20 high, beside B, 40
// high without a parent: row 0 is A1 A2 B and row 1 is G G B. A title repeated across or upwards
// is one cell, which TakeTitleCellSpan measures later.
TTitleMatrixKx BuildTitleRows(const std::vector<TDBGridMultiTitleNodeKx*>& Leaves) {
    TTitleMatrixKx Matrix;
    // The loop below dereferences min_element, which needs at least one height.
    if (Leaves.empty()) {
        return Matrix;
    }
    TTitleMatrixRowKx Nodes = Leaves;
    std::vector<int> Heights;
    Heights.reserve(Leaves.size());
    for (const TDBGridMultiTitleNodeKx* Leaf : Leaves) {
        Heights.push_back(Leaf->Height);
    }
    Matrix.push_back(Nodes);
    for (;;) {
        // Taken once per pass, before heights change, so columns of equal height climb together
        // and a shared parent appears over all of them in the same row.
        const int Lowest = *std::min_element(Heights.begin(), Heights.end());
        bool Moved = false;
        for (std::size_t C = 0; C < Nodes.size(); ++C) {
            TDBGridMultiTitleNodeKx* Parent = RtfTitleParentOf(Nodes[C]);
            if (Heights[C] != Lowest || Parent == nullptr) {
                continue;
            }
            Nodes[C] = Parent;
            Heights[C] += Parent->Height;
            Moved = true;
        }
        // No column at the lowest height has a parent left; another row would repeat the last one.
        if (!Moved) {
            return Matrix;
        }
        Matrix.push_back(Nodes);
    }
}

// Measures the block of equal nodes that has this cell at its top left, then blanks the rest of it
// so the title is written once. Call it from the highest row index down and from left to right, or
// the cell passed won't be the block's corner. With rows A1 A2 B and G G B, G yields 1 row by 2
// columns, and B yields 2 rows by 1 column.
TTitleCellSpanKx TakeTitleCellSpan(TTitleMatrixKx& Matrix, int Row, int Col) {
    TDBGridMultiTitleNodeKx* Node = Matrix[Row][Col];
    if (Node == nullptr) {
        return {};
    }
    TTitleCellSpanKx Span{1, 1};
    // A lower index is further down on the page, so the span grows towards row 0.
    while (Row - Span.Rows >= 0 && Matrix[Row - Span.Rows][Col] == Node) {
        ++Span.Rows;
    }
    const int ColCount = static_cast<int>(Matrix[Row].size());
    while (Col + Span.Cols < ColCount && Matrix[Row][Col + Span.Cols] == Node) {
        ++Span.Cols;
    }
    for (int R = Row; R > Row - Span.Rows; --R) {
        for (int C = Col; C < Col + Span.Cols; ++C) {
            if (R != Row || C != Col) {
                Matrix[R][C] = nullptr;
            }
        }
    }
    return Span;
}

// Records which sides lie between two cells of one title, so that the block looks like a single
// cell. G over columns 0 and 1 costs column 0 its right side and column 1 its left; B over rows 1
// and 0 costs row 1 its bottom and row 0 its top. A span of one cell records nothing.
void TTitleInnerBordersKx::NoteInnerBorders(int Row, int Col, const TTitleCellSpanKx& Span) {
    const int LastCol = Col + Span.Cols - 1;
    const int BottomRow = Row - Span.Rows + 1;
    for (int R = Row; R >= BottomRow; --R) {
        for (int C = Col; C <= LastCol; ++C) {
            if (C != Col) {
                FNoLeft.insert({C, R});
            }
            if (C != LastCol) {
                FNoRight.insert({C, R});
            }
            if (R != Row) {
                FNoTop.insert({C, R});
            }
            if (R != BottomRow) {
                FNoBottom.insert({C, R});
            }
        }
    }
}

TTitleInnerBordersKx::TBorderFlags TTitleInnerBordersKx::GetCellBorderFlags(int Row, int Col) const {
    // Keys hold the column first, the reverse of the parameters' order, and must match the keys
    // NoteInnerBorders inserts. A cell that was never noted has all four borders.
    const TCellKey Key{Col, Row};
    return {!FNoLeft.contains(Key), !FNoTop.contains(Key), !FNoRight.contains(Key), !FNoBottom.contains(Key)};
}

// --- TBodyFirstDocumentKx ---

TBodyFirstDocumentKx::TBodyFirstDocumentKx(TStream& Target) : FTarget(Target) {
    // The body can go straight into the caller's stream if that is a memory stream standing at its
    // end: Finish can then shift it in memory, without a second copy of the document.
    FInPlace = dynamic_cast<TMemoryStream*>(&Target);
    if (FInPlace != nullptr && FInPlace->Position() == FInPlace->Size()) {
        FStart = FInPlace->Size();
        FBody = FInPlace;
        return;
    }
    // The other methods take a null FInPlace to mean that the body is in the cache, so it must be
    // cleared for a memory stream that isn't at its end.
    FInPlace = nullptr;
    FCache.reset(New<TMemoryStreamKx>());
    FCache->SetHalfMemoryDelta(65536);
    FBody = FCache.get();
}

// Without a completed Finish, the caller's memory stream is cut back to the length it had before
// the body. In the cached case the target receives nothing before Finish, so there is nothing to
// take back.
TBodyFirstDocumentKx::~TBodyFirstDocumentKx() {
    if (!FFinished && FInPlace != nullptr) {
        FInPlace->SetSize(FStart);
    }
}

void TBodyFirstDocumentKx::Finish(std::string_view Head) {
    if (FInPlace == nullptr) {
        FTarget.WriteBuffer(Head.data(), static_cast<Int64>(Head.size()));
        FTarget.WriteBuffer(FCache->Memory(), FCache->Size());
        FFinished = true;
        return;
    }
    // Measured before the stream grows, since the size includes the head's room afterwards.
    const Int64 BodySize = FInPlace->Size() - FStart;
    FInPlace->SetSize(FInPlace->Size() + static_cast<Int64>(Head.size()));
    // The address is taken after SetSize, which may move the memory block.
    Byte* At = static_cast<Byte*>(FInPlace->Memory()) + FStart;
    // Source and destination overlap whenever the body is longer than the head, so memcpy wouldn't
    // do here. The body has to move before the head is copied over its old place.
    std::memmove(At + Head.size(), At, static_cast<std::size_t>(BodySize));
    std::memcpy(At, Head.data(), Head.size());
    // Leaves the position after the document, as ordinary writing would.
    FInPlace->Seek(0, soEnd);
    FFinished = true;
}

// --- TDBGridKxExportAsRTF ---

namespace {

constexpr char RtfLineEnd[] = "\r\n";

AnsiString RtfInt(int Value) {
    AnsiString S;
    AppendRtfInt(S, Value);
    return S;
}

// A column's width in twips; integer arithmetic keeps 64 pixels at 960 exactly.
int PixelsToTwips(int Pixels) {
    return Pixels * 1440 / ScreenPixelsPerInch;
}

} // namespace

const TClassRef& TDBGridKxExportAsRTF::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxExportAsRTF>(u"TDBGridKxExportAsRTF", &TDBGridKxExport::StaticClass());
    return Ref;
}

TDBGridKxExportAsRTF::TDBGridKxExportAsRTF() = default;
TDBGridKxExportAsRTF::~TDBGridKxExportAsRTF() = default;

// Runs the base export into the body stream, then puts the head before it. The base class is given
// the body, so Stream() in the writer operations means the body and not AStream.
void TDBGridKxExportAsRTF::ExportToStream(TStream* AStream, bool IsExportAll) {
    // Also runs when the export throws: dropping FDocument then undoes a body written in place.
    // The cached edges and frame must go too, because column widths and colour indexes may differ
    // in the next run.
    TScopeExit Release([this] {
        FDocument.reset();
        ColorTblList.clear();
        FontTblList.clear();
        FColorIndexes.clear();
        FCellRightEdges.clear();
        FFrame.clear();
    });
    ColorTblList.clear();
    FontTblList.clear();
    FColorIndexes.clear();
    FDocumentClosed = false;
    // Black has to be registered first: AppendCellBorders writes \brdrcf0 and relies on index 0
    // being black.
    ColorTableIndex(clBlack);
    ColorTableIndex(clWhite);
    ColorTableIndex(clBtnFace);
    FDocument = std::make_unique<TBodyFirstDocumentKx>(*AStream);
    TDBGridKxExport::ExportToStream(&FDocument->Body(), IsExportAll);
    if (!FDocumentClosed) {
        // Nothing was walked (no current record): the document is still a whole group.
        FDocument->Body().WriteBuffer("}", 1);
    }
    // The head is built after the walk, when both tables are complete.
    FDocument->Finish(HeadText());
}

// Opens the document's outer group, which the brace from CloseDocument or ExportToStream ends.
// Table entries go out in list order, since their positions are the numbers the body refers to.
AnsiString TDBGridKxExportAsRTF::HeadText() const {
    AnsiString Head = AnsiString("{\\rtf0\\ansi") + RtfLineEnd;
    Head += "{\\colortbl";
    for (const std::string& Entry : ColorTblList) {
        // An entry is three fields of three characters, padded with blanks that stoi skips: "
        // 0128255" becomes \red0\green128\blue255.
        Head += "\\red" + RtfInt(std::stoi(Entry.substr(0, 3))) + "\\green" + RtfInt(std::stoi(Entry.substr(3, 3))) +
                "\\blue" + RtfInt(std::stoi(Entry.substr(6, 3))) + ";";
    }
    Head += AnsiString("}") + RtfLineEnd + "{\\fonttbl";
    for (std::size_t I = 0; I < FontTblList.size(); ++I) {
        Head += "\\f" + RtfInt(static_cast<int>(I)) + "\\fnil " + StringToAnsi(FontTblList[I]) + ";";
    }
    Head += AnsiString("}") + RtfLineEnd;
    return Head;
}

void TDBGridKxExportAsRTF::CloseDocument() {
    PutRtf("}");
    // Tells ExportToStream that the outer group is closed, so it doesn't write a second brace.
    FDocumentClosed = true;
}

void TDBGridKxExportAsRTF::PutRtf(std::string_view S) {
    Stream()->WriteBuffer(S.data(), static_cast<Int64>(S.size()));
}

void TDBGridKxExportAsRTF::PutRtfLine(std::string_view S) {
    PutRtf(S);
    PutRtf(RtfLineEnd);
}

const char* TDBGridKxExportAsRTF::AlignmentControlWord(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify:
        return "\\qr";
    case taCenter:
        return "\\qc";
    default:
        return "\\ql";
    }
}

int TDBGridKxExportAsRTF::FontTableIndex(const String& Name) {
    const auto It = std::find(FontTblList.begin(), FontTblList.end(), Name);
    if (It != FontTblList.end()) {
        return static_cast<int>(It - FontTblList.begin());
    }
    FontTblList.push_back(Name);
    return static_cast<int>(FontTblList.size()) - 1;
}

// Two steps: a short list keyed by the TColor as given, then ColorTableEntry, which compares RGB
// values. A system colour and a plain colour that resolve to the same RGB thus share one table
// entry.
int TDBGridKxExportAsRTF::ColorTableIndex(TColor Color) {
    // Asked three times a cell, mostly for the same few colours.
    for (const auto& [Known, Index] : FColorIndexes) {
        if (Known == Color) {
            return Index;
        }
    }
    const int Index = ColorTableEntry(Color);
    FColorIndexes.emplace_back(Color, Index);
    return Index;
}

int TDBGridKxExportAsRTF::ColorTableEntry(TColor Color) {
    const TColorRef Rgb = ColorToRGB(Color);
    char Entry[16];
    // Components run from 0 to 255, so the text is exactly nine characters and HeadText can cut it
    // at fixed positions.
    std::snprintf(Entry, sizeof(Entry), "%3d%3d%3d", GetRValue(Rgb), GetGValue(Rgb), GetBValue(Rgb));
    const auto It = std::find(ColorTblList.begin(), ColorTblList.end(), Entry);
    if (It != ColorTblList.end()) {
        return static_cast<int>(It - ColorTblList.begin());
    }
    ColorTblList.emplace_back(Entry);
    return static_cast<int>(ColorTblList.size()) - 1;
}

void TDBGridKxExportAsRTF::PutCellBorders(bool Left, bool Top, bool Right, bool Bottom) {
    // FLine is one buffer shared by the Put methods. Code that is filling it must use the Append
    // forms, as PutCell does, because calling this or PutCellText would wipe what it has gathered.
    FLine.clear();
    AppendCellBorders(FLine, Left, Top, Right, Bottom);
    PutRtf(FLine);
}

// Border words belong to the cell definition that follows, so they must come before that cell's
// \cellx.
void TDBGridKxExportAsRTF::AppendCellBorders(AnsiString& Out, bool Left, bool Top, bool Right, bool Bottom) {
    const std::pair<bool, const char*> Sides[] = {
        {Left, "\\clbrdrl"}, {Top, "\\clbrdrt"}, {Bottom, "\\clbrdrb"}, {Right, "\\clbrdrr"}};
    for (const auto& [Asked, Word] : Sides) {
        if (Asked) {
            Out += Word;
            Out += "\\brdrs\\brdrcf0";
            Out += RtfLineEnd;
        }
    }
}

void TDBGridKxExportAsRTF::AppendCellDefinition(AnsiString& Out, int ShadingIndex, int RightEdge) {
    // Shading is in hundredths of a percent: 10000 means the pattern colour covers the cell
    // completely. \cellx ends the definition and gives the cell's right edge from the start of the
    // row, not its width.
    Out += "\\clshdng10000\\clcfpat";
    AppendRtfInt(Out, ShadingIndex);
    Out += "\\cellx";
    AppendRtfInt(Out, RightEdge);
    Out += RtfLineEnd;
}

void TDBGridKxExportAsRTF::PutCellText(TFont* AFont, const String& Text, TColor Background) {
    FLine.clear();
    AppendCellText(FLine, AFont, Text, Background);
    PutRtf(FLine);
}

// Looking up the font and the two colours may add them to the tables. The style words are never
// switched off here; they end with the group the caller has put around the cell.
void TDBGridKxExportAsRTF::AppendCellText(AnsiString& Out, TFont* AFont, const String& Text, TColor Background) {
    Out += "\\fs";
    // \fs counts half points, so a 10 point font is \fs20.
    AppendRtfInt(Out, AFont->Size() * 2);
    const TFontStyles Style = AFont->Style();
    if (Style.Contains(fsBold)) {
        Out += "\\b";
    }
    if (Style.Contains(fsItalic)) {
        Out += "\\i";
    }
    if (Style.Contains(fsStrikeOut)) {
        Out += "\\strike";
    }
    if (Style.Contains(fsUnderline)) {
        Out += "\\ul";
    }
    Out += "\\f";
    AppendRtfInt(Out, FontTableIndex(AFont->Name()));
    Out += "\\cf";
    AppendRtfInt(Out, ColorTableIndex(AFont->Color()));
    Out += "\\cb";
    AppendRtfInt(Out, ColorTableIndex(Background));
    // This blank ends the \cb control word and isn't shown; without it, text starting with a digit
    // would be read as part of the colour index.
    Out += ' ';
    AppendRtfText(Out, Text);
}

void TDBGridKxExportAsRTF::PutCell(TAlignment Alignment, TFont* AFont, const String& Text, TColor Background,
                                   std::string_view Space) {
    // The group confines alignment, spacing and font to this cell. Space is a number in twips,
    // used both above and below the text.
    FLine.assign("\\pard\\intbl{");
    FLine += AlignmentControlWord(Alignment);
    FLine += "\\sb";
    FLine += Space;
    FLine += "\\sa";
    FLine += Space;
    AppendCellText(FLine, AFont, Text, Background);
    FLine += "\\cell}";
    FLine += RtfLineEnd;
    PutRtf(FLine);
}

AnsiString TDBGridKxExportAsRTF::Spacing(bool MultiTitle) const {
    if (!MultiTitle) {
        return DBGridKx()->Flat() ? "12" : "24";
    }
    // Half the title margin in twips, less 20, with the sign dropped. At 96 pixels per inch a
    // margin of 10 gives 75 - 20 = 55, and a margin of 2 gives 15 - 20 = -5, written as 5.
    const double Twips = DBGridKx()->VTitleMargin() / 2.0 / ScreenPixelsPerInch * 1440 - 20;
    return RtfInt(static_cast<int>(std::fabs(Twips)));
}

// Running totals of the widths, as \cellx needs them: at 96 pixels per inch, columns of 64 and 100
// pixels end at 960 and 2460.
std::vector<int> TDBGridKxExportAsRTF::CellRightEdges(TColumnsKxList* ColumnsList) const {
    std::vector<int> Edges;
    int Sum = 0;
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        Sum += PixelsToTwips(ColumnsList->GetColumn(I)->Width());
        Edges.push_back(Sum);
    }
    return Edges;
}

// Writes the part of a row before its texts and leaves a group open for PutRowEnd to close.
// Shading gives the colour for a column position and is asked for all columns each time, even if
// the cached frame turns out to fit.
template <class F> void TDBGridKxExportAsRTF::PutRowFrame(TColumnsKxList* ColumnsList, F Shading) {
    FRowShading.resize(static_cast<std::size_t>(ColumnsList->Count()));
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        FRowShading[static_cast<std::size_t>(I)] = ColorTableIndex(Shading(I));
    }
    // Rows shaded alike (every data row, unless the grid's event colours cells) share the frame.
    if (FFrame.empty() || FRowShading != FFrameShading) {
        const std::vector<int>& Edges = RunCellRightEdges(ColumnsList);
        FFrame.assign("\\trowd\\trgaph40");
        FFrame += RtfLineEnd;
        for (std::size_t I = 0; I < FRowShading.size(); ++I) {
            AppendCellBorders(FFrame, true, true, true, true);
            AppendCellDefinition(FFrame, FRowShading[I], Edges[I]);
        }
        FFrame += "{\\trrh0";
        FFrame += RtfLineEnd;
        FFrameShading = FRowShading;
    }
    PutRtf(FFrame);
}

const std::vector<int>& TDBGridKxExportAsRTF::RunCellRightEdges(TColumnsKxList* ColumnsList) {
    // A column's width may be measured from its font (a layout per call); the walk changes none.
    if (FCellRightEdges.empty()) {
        FCellRightEdges = CellRightEdges(ColumnsList);
    }
    return FCellRightEdges;
}

void TDBGridKxExportAsRTF::PutRowEnd() {
    PutRtfLine("\\pard\\intbl\\row}");
}

// The frame stands before the cells' texts, so the shading is needed before PutDataCell gets its
// parameters. The grid's OnGetCellParams is therefore called here as well, and just the background
// it sets is kept.
TColor TDBGridKxExportAsRTF::DataCellBackground(TColumnKx* Column) {
    TColor Background = Column->Color();
    TCustomDBGridKx* Grid = DBGridKx();
    if (Grid->OnGetCellParams) {
        if (!FShadingFont) {
            FShadingFont.reset(New<TFont>());
        }
        // The handler gets a scratch copy, refreshed for each cell, so a font change in it reaches
        // neither the column nor the next cell.
        FShadingFont->Assign(Column->Font());
        Grid->OnGetCellParams(Grid, Column, FShadingFont.get(), Background, TGridDrawState{});
    }
    return Background;
}

// Finds the footer's shading ahead of its text, as DataCellBackground does for data. The handler
// works on copies of font, alignment and text, and what it does to them is dropped; the text
// itself comes later through PutFooterCell.
TColor TDBGridKxExportAsRTF::FooterCellBackground(TColumnKx* Column, int FooterNo, int DataCol) {
    TColumnFooterKx* Footer = Column->UsedFooter(FooterNo);
    TColor Background = Footer->Color();
    TCustomDBGridKx* Grid = DBGridKx();
    if (Grid->OnGetFooterParams) {
        TOwnedPtr<TFont> Font(New<TFont>());
        Font->Assign(Footer->Font());
        TAlignment Alignment = Footer->Alignment();
        String Text = Grid->GetFooterValue(FooterNo, Column);
        Grid->OnGetFooterParams(Grid, Column->Index(), FooterNo, Column, Font.get(), Background, Alignment,
                                TGridDrawState{}, Text);
    }
    return Background;
}

void TDBGridKxExportAsRTF::PutRecordRow(TColumnsKxList* ColumnsList) {
    PutRowFrame(ColumnsList, [&](int I) { return DataCellBackground(ColumnsList->GetColumn(I)); });
    // The base class calls PutDataCell per column, which must fall between the frame and the row's
    // end.
    TDBGridKxExport::PutRecordRow(ColumnsList);
    PutRowEnd();
}

void TDBGridKxExportAsRTF::PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {
    PutCell(Params->Alignment, Params->Font, Params->Text, Params->Background, Spacing(false));
}

void TDBGridKxExportAsRTF::PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) {
    PutRowFrame(ColumnsList, [&](int I) { return FooterCellBackground(ColumnsList->GetColumn(I), FooterNo, I); });
    TDBGridKxExport::PutFooterRow(ColumnsList, FooterNo);
    PutRowEnd();
}

void TDBGridKxExportAsRTF::PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment,
                                         TColor Background, TFont* AFont, TColumnKx* Column) {
    PutCell(Alignment, AFont, Text, Background, Spacing(false));
}

// An empty leaf list means some exported column has no title node, or there are no columns; the
// title is then one plain row.
void TDBGridKxExportAsRTF::PutTitleRow(TColumnsKxList* ColumnsList) {
    if (DBGridKx()->IsUseMultiTitle()) {
        const std::vector<TDBGridMultiTitleNodeKx*> Leaves = TitleLeaves(ColumnsList);
        if (!Leaves.empty()) {
            PutMultiTitleRows(ColumnsList, Leaves);
            return;
        }
    }
    PutSingleTitleRow(ColumnsList);
}

void TDBGridKxExportAsRTF::PutSingleTitleRow(TColumnsKxList* ColumnsList) {
    PutRowFrame(ColumnsList, [&](int I) { return ColumnsList->GetColumn(I)->Title()->Color(); });
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        TColumnTitleKx* Title = ColumnsList->GetColumn(I)->Title();
        PutCell(Title->Alignment(), Title->Font(), Title->Caption(), Title->Color(), Spacing(false));
    }
    PutRowEnd();
}

std::vector<TDBGridMultiTitleNodeKx*> TDBGridKxExportAsRTF::TitleLeaves(TColumnsKxList* ColumnsList) const {
    return ExportTitleLeaves(DBGridKx(), ColumnsList);
}

// Writes the matrix from its highest index, the top row, down to the leaves. It builds its own
// frames instead of using PutRowFrame, since cells inside a merged title lack some borders.
void TDBGridKxExportAsRTF::PutMultiTitleRows(TColumnsKxList* ColumnsList,
                                             const std::vector<TDBGridMultiTitleNodeKx*>& Leaves) {
    TCustomDBGridKx* Grid = DBGridKx();
    TTitleMatrixKx Matrix = BuildTitleRows(Leaves);
    TTitleInnerBordersKx Borders;
    const std::vector<int>& Edges = RunCellRightEdges(ColumnsList);
    const int Cols = ColumnsList->Count();
    for (int Row = static_cast<int>(Matrix.size()) - 1; Row >= 0; --Row) {
        // All spans of the row are taken before any definition is written, because a title's
        // borders depend on its neighbours. Spans reaching further down are noted here too, before
        // their lower rows come up.
        for (int Col = 0; Col < Cols; ++Col) {
            const TTitleCellSpanKx Span = TakeTitleCellSpan(Matrix, Row, Col);
            if (Span.Rows > 0) {
                Borders.NoteInnerBorders(Row, Col, Span);
            }
        }
        PutRtfLine("\\trowd\\trgaph40");
        for (int Col = 0; Col < Cols; ++Col) {
            const TTitleInnerBordersKx::TBorderFlags Flags = Borders.GetCellBorderFlags(Row, Col);
            PutCellBorders(Flags.Left, Flags.Top, Flags.Right, Flags.Bottom);
            // Row 0 holds the columns' own titles and uses their colours; the rows above it use
            // the grid's fixed colour, and below likewise its title font.
            const TColor Shading = Row > 0 ? Grid->FixedColor() : ColumnsList->GetColumn(Col)->Title()->Color();
            FLine.clear();
            AppendCellDefinition(FLine, ColorTableIndex(Shading), Edges[Col]);
            PutRtf(FLine);
        }
        PutRtfLine("{\\trrh0");
        for (int Col = 0; Col < Cols; ++Col) {
            TColumnTitleKx* Title = ColumnsList->GetColumn(Col)->Title();
            TFont* Font = Row > 0 ? Grid->GetTitleFont() : Title->Font();
            const TColor Background = Row > 0 ? Grid->FixedColor() : Title->Color();
            const TDBGridMultiTitleNodeKx* Node = Matrix[Row][Col];
            // The cell is covered by a title written further up or to the left. It still needs an
            // empty \cell, or the following texts would shift one column to the left.
            if (Node == nullptr) {
                PutRtf("\\pard\\intbl{\\qc");
                PutCellText(Font, String(), Background);
                PutRtfLine("\\cell}");
                continue;
            }
            PutCell(taCenter, Font, Node->Text(), Background, Spacing(true));
        }
        PutRowEnd();
    }
}

std::vector<TDBGridMultiTitleNodeKx*> ExportTitleLeaves(TCustomDBGridKx* Grid, TColumnsKxList* ColumnsList) {
    std::vector<TDBGridMultiTitleNodeKx*> Leaves;
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        TColumnKx* Column = ColumnsList->GetColumn(I);
        const auto& Arr = Grid->LeafFieldArr();
        const auto It =
            std::find_if(Arr.begin(), Arr.end(), [Column](const TLeafColKx& Leaf) { return Leaf.FColumn == Column; });
        if (It == Arr.end() || It->FLeaf == nullptr) {
            return {};
        }
        Leaves.push_back(It->FLeaf);
    }
    return Leaves;
}

} // namespace kx
