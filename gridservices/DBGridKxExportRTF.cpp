// DBGridKxExportRTF.cpp: the RTF export and the title matrix it shares with the XML export.
#include "gridservices/DBGridKxExportRTF.h"

#include "dbgrid/DBGridKxParts.h"

#include <algorithm>
#include <string>

namespace kx {

AnsiString EscapeRtfText(const String& S) {
    AnsiString R;
    R.reserve(S.size());
    for (std::size_t I = 0; I < S.size(); ++I) {
        const char16_t C = S[I];
        if (C == u'\\' || C == u'{' || C == u'}') {
            R += '\\';
            R += static_cast<char>(C);
        } else if (C == u'\r' || C == u'\n') {
            // Readers take a raw line break for blank space, and spreadsheets read \line as one too; a
            // paragraph inside the cell is a break everywhere. One CR LF is one break.
            if (C == u'\r' && I + 1 < S.size() && S[I + 1] == u'\n') {
                ++I;
            }
            R += "\\par ";
        } else if (C >= 128) {
            // The control word's parameter is a signed 16-bit number.
            R += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(C))) + "?";
        } else {
            R += static_cast<char>(C);
        }
    }
    return R;
}

namespace {

TDBGridMultiTitleNodeKx* TitleParentOf(const TDBGridMultiTitleNodeKx* Node) {
    auto* Parent = static_cast<TDBGridMultiTitleNodeKx*>(Node->Parent());
    if (Parent == nullptr || Parent->NodeType() == gmtnRootKx) {
        return nullptr;
    }
    return Parent;
}

} // namespace

TTitleMatrixKx BuildTitleRows(const std::vector<TDBGridMultiTitleNodeKx*>& Leaves) {
    TTitleMatrixKx Matrix;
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
        const int Lowest = *std::min_element(Heights.begin(), Heights.end());
        bool Moved = false;
        for (std::size_t C = 0; C < Nodes.size(); ++C) {
            TDBGridMultiTitleNodeKx* Parent = TitleParentOf(Nodes[C]);
            if (Heights[C] != Lowest || Parent == nullptr) {
                continue;
            }
            Nodes[C] = Parent;
            Heights[C] += Parent->Height;
            Moved = true;
        }
        if (!Moved) {
            return Matrix;
        }
        Matrix.push_back(Nodes);
    }
}

TTitleCellSpanKx TakeTitleCellSpan(TTitleMatrixKx& Matrix, int Row, int Col) {
    TDBGridMultiTitleNodeKx* Node = Matrix[Row][Col];
    if (Node == nullptr) {
        return {};
    }
    TTitleCellSpanKx Span{1, 1};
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
    const TCellKey Key{Col, Row};
    return {!FNoLeft.contains(Key), !FNoTop.contains(Key), !FNoRight.contains(Key), !FNoBottom.contains(Key)};
}

} // namespace kx
