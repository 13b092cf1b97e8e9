// DBGridKxMultiTitle.cpp: multi-level titles. Column captions are paths of words split by "|";
// adjacent columns whose paths begin with the same word share a super-title cell above them. The
// layout rebuild makes the tree from the columns, then measures every cell's height; the title
// painting, the optimal widths and the title mouse read the leaves through LeafFieldArr.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <vector>

namespace kx {

namespace {

const String MultiTitleDelims = u"|";
// The height a super-title is made with; the measuring replaces it.
constexpr int MultiTitleUnionHeight = 20;

bool MultiTitleIsDelim(char16_t C, const String& Delims) {
    return C <= 255 && Delims.find(C) != String::npos;
}

} // namespace

// ---- words of a caption

int TitleWordPositionKx(int N, const String& S, const String& Delims) {
    int Count = 0;
    const int Len = static_cast<int>(S.size());
    for (int I = 0; I < Len; ++I) {
        const bool Starts = !MultiTitleIsDelim(S[I], Delims) && (I == 0 || MultiTitleIsDelim(S[I - 1], Delims));
        if (Starts && ++Count == N) {
            return I + 1;
        }
    }
    return 0;
}

String TitleExtractWordPosKx(int N, const String& S, const String& Delims, int& Pos) {
    Pos = TitleWordPositionKx(N, S, Delims);
    if (Pos == 0) {
        return String();
    }
    size_t End = Pos - 1;
    while (End < S.size() && !MultiTitleIsDelim(S[End], Delims)) {
        ++End;
    }
    return S.substr(Pos - 1, End - (Pos - 1));
}

String TitleExtractWordKx(int N, const String& S, const String& Delims) {
    int Pos = 0;
    return TitleExtractWordPosKx(N, S, Delims, Pos);
}

// ---- nodes

const TClassRef& TDBGridMultiTitleNodeKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridMultiTitleNodeKx>(u"TDBGridMultiTitleNodeKx", &TBaseTreeNodeKx::StaticClass());
    return Ref;
}

TDBGridMultiTitleNodeKx* TDBGridMultiTitleNodeKx::FirstChild() const {
    return Count() > 0 ? Item(0) : nullptr;
}

TDBGridMultiTitleNodeKx* TDBGridMultiTitleNodeKx::NextSibling() const {
    const TBaseTreeNodeKx* P = Parent();
    if (P == nullptr || P->Count() == 0) {
        return nullptr;
    }
    const TNodeList& Siblings = P->ChildList();
    const auto It = std::find(Siblings.begin(), Siblings.end(), this);
    const auto Next = It == Siblings.end() || std::next(It) == Siblings.end() ? Siblings.begin() : std::next(It);
    return static_cast<TDBGridMultiTitleNodeKx*>(*Next);
}

TDBGridMultiTitleNodeKx* TDBGridMultiTitleNodeKx::Item(int Index) const {
    return static_cast<TDBGridMultiTitleNodeKx*>(Items(Index));
}

// ---- the tree

const TClassRef& TDBGridMultiTitleTreeListKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridMultiTitleTreeListKx>(u"TDBGridMultiTitleTreeListKx", &TTreeListKx::StaticClass());
    return Ref;
}

void TDBGridMultiTitleTreeListKx::Create() {
    TTreeListKx::Create(TDBGridMultiTitleNodeKx::StaticClass());
    TitleRoot()->SetNodeType(gmtnRootKx);
}

TDBGridMultiTitleNodeKx* TDBGridMultiTitleTreeListKx::TitleRoot() const {
    return static_cast<TDBGridMultiTitleNodeKx*>(Root());
}

TDBGridMultiTitleNodeKx* TDBGridMultiTitleTreeListKx::CreateChild(const String& AText, int AHeight, int AWidth) {
    auto* Node = static_cast<TDBGridMultiTitleNodeKx*>(CreateNode(AText, nullptr));
    Node->Height = AHeight;
    Node->Width = AWidth;
    return Node;
}

TDBGridMultiTitleNodeKx* TDBGridMultiTitleTreeListKx::AddChild(TBaseTreeNodeKx* ANode, const String& AText, int AHeight,
                                                               int AWidth, TNodeAttachModeKx Mode) {
    TDBGridMultiTitleNodeKx* Node = CreateChild(AText, AHeight, AWidth);
    try {
        AttachNode(Node, ANode, Mode, true);
    } catch (...) {
        Node->Free();
        throw;
    }
    return Node;
}

TDBGridMultiTitleNodeKx* TDBGridMultiTitleTreeListKx::Union(TDBGridMultiTitleNodeKx* AFrom,
                                                            TDBGridMultiTitleNodeKx* ATo, const String& AText,
                                                            int AHeight) {
    std::vector<TDBGridMultiTitleNodeKx*> Run;
    if (AFrom != nullptr && ATo != nullptr && AFrom->Parent() != nullptr && AFrom->Parent() == ATo->Parent()) {
        const TBaseTreeNodeKx::TNodeList& Siblings = AFrom->Parent()->ChildList();
        auto It = std::find(Siblings.begin(), Siblings.end(), AFrom);
        for (; It != Siblings.end(); ++It) {
            Run.push_back(static_cast<TDBGridMultiTitleNodeKx*>(*It));
            if (*It == ATo) {
                break;
            }
        }
        if (It == Siblings.end()) {
            Run.clear();
        }
    }
    if (Run.empty()) {
        throw Exception(u"ATo not in level");
    }
    TDBGridMultiTitleNodeKx* Super = AddChild(ATo, AText, AHeight, 0, naAddAfterKx);
    Super->VLineWidth = ATo->VLineWidth;
    for (TDBGridMultiTitleNodeKx* Node : Run) {
        MoveTo(Node, Super, naAddChildKx, true);
        Node->Height -= AHeight;
        Super->Width += Node->Width + Super->VLineWidth;
    }
    if (Super->VLineWidth > 0) {
        Super->Width -= Super->VLineWidth;
    }
    return Super;
}

void TDBGridMultiTitleTreeListKx::CreateFieldTree(TCustomDBGridKx* AAxisGrid) {
    Clear();
    std::vector<TLeafColKx>& Leaves = AAxisGrid->FLeafFieldArr;
    const bool ColLines = AAxisGrid->Options().Contains(dgColLines);
    const bool VertLines = AAxisGrid->TitleParams()->VertLines();
    const int RowHeight = AAxisGrid->RowCount() > 0 ? AAxisGrid->RowHeightWithoutLine(0) : 0;
    TSTDBGridKxFilter* Filter = AAxisGrid->STFilter();
    for (TLeafColKx& Entry : Leaves) {
        TColumnKx* Column = Entry.FColumn;
        TColumnTitleKx* Title = Column->Title();
        const int Width = Column->Visible() ? Column->FullWidth() : (ColLines ? -1 : 0);
        TDBGridMultiTitleNodeKx* Leaf = AddChild(TitleRoot(), Title->Caption(), RowHeight, Width, naAddChildKx);
        Leaf->SetColumn(Column);
        Leaf->SetNodeType(gmtnColumnTitleKx);
        Leaf->WIndent = Title->SortMarker() != smNoneKx ? 16 : 0;
        const bool FilterInTitle = Filter != nullptr && Filter->Visible() &&
                                   Filter->Location() == stflInTitleFilterKx && Filter->ColumnFilterVisible(Column);
        const int FilterWidth = FilterInTitle ? AAxisGrid->InTitleFilterButtonWidth() : 0;
        if (FilterWidth > 0 && Filter->FilterButtonDrawTime() == fbdtAlwaysKx) {
            Leaf->WIndent += FilterWidth;
        }
        if (VertLines) {
            Leaf->VLineWidth = 1;
            Leaf->Width -= ColLines ? 0 : 1;
        } else {
            Leaf->VLineWidth = 0;
            Leaf->Width += ColLines ? 1 : 0;
        }
        Entry.FLeaf = Leaf;
    }

    // The leftmost leaf that still has a path is joined with its right neighbours of the same
    // first word and depth, until no leaf has more than one word left. Every leaf of a run loses
    // as many characters as the run's first leaf: a leaf captioned just "A" next to "A|X" joins
    // the run under the super-title "A" and is left with an empty caption. Stored grids show their
    // titles that way, so it stays.
    for (bool Changed = true; Changed;) {
        Changed = false;
        for (size_t I = 0; I < Leaves.size() && !Changed; ++I) {
            TDBGridMultiTitleNodeKx* First = Leaves[I].FLeaf;
            const int SecondPos = TitleWordPositionKx(2, First->Text(), MultiTitleDelims);
            if (SecondPos == 0) {
                continue;
            }
            const String Word = TitleExtractWordKx(1, First->Text(), MultiTitleDelims);
            const int Depth = GetDepth(First);
            size_t Last = I;
            while (Last + 1 < Leaves.size() && GetDepth(Leaves[Last + 1].FLeaf) == Depth &&
                   TitleExtractWordKx(1, Leaves[Last + 1].FLeaf->Text(), MultiTitleDelims) == Word) {
                ++Last;
            }
            for (size_t K = I; K <= Last; ++K) {
                String Text = Leaves[K].FLeaf->Text();
                Delete(Text, 1, SecondPos - 1);
                Leaves[K].FLeaf->SetText(Text);
            }
            Union(First, Leaves[Last].FLeaf, Word, MultiTitleUnionHeight);
            Changed = true;
        }
    }
}

// ---- the grid's side

int TCustomDBGridKx::VTitleMargin() const {
    return FTitleParams->VTitleMargin();
}

void TCustomDBGridKx::SetVTitleMargin(int Value) {
    FTitleParams->SetVTitleMargin(Value);
}

bool TCustomDBGridKx::UseMultiTitle() const {
    return FTitleParams->MultiTitle();
}

void TCustomDBGridKx::SetUseMultiTitle(bool Value) {
    FTitleParams->SetMultiTitle(Value);
}

bool TCustomDBGridKx::IsUseMultiTitle() {
    return UseMultiTitle() && !GridRowPanelActiveKx(this);
}

TDBGridMultiTitleNodeKx* TCustomDBGridKx::MultiTitleLeaf(TColumnKx* Column) const {
    if (Column == nullptr) {
        return nullptr;
    }
    // The array is in collection order; a column moved since the last rebuild is looked for.
    const int Index = Column->Index();
    if (Index >= 0 && Index < static_cast<int>(FLeafFieldArr.size()) && FLeafFieldArr[Index].FColumn == Column) {
        return FLeafFieldArr[Index].FLeaf;
    }
    for (const TLeafColKx& Entry : FLeafFieldArr) {
        if (Entry.FColumn == Column) {
            return Entry.FLeaf;
        }
    }
    return nullptr;
}

bool TCustomDBGridKx::PointAboveMultiTitleLeaf(int ACol, int Y) {
    if (!IsUseMultiTitle() || ACol < FIndicatorOffset || ACol >= FullColCount()) {
        return false;
    }
    TDBGridMultiTitleNodeKx* Leaf = MultiTitleLeaf(DataColumnAt(ACol));
    const auto* Parent = Leaf != nullptr ? static_cast<TDBGridMultiTitleNodeKx*>(Leaf->Parent()) : nullptr;
    if (Parent == nullptr || Parent->NodeType() == gmtnRootKx) {
        return false;
    }
    // The leaf's caption starts one pixel below the super-title's bottom line; the heights are
    // counted without the row line.
    return Y < CellRect(ACol, 0, false).Bottom - Leaf->Height + 1;
}

void TCustomDBGridKx::CalcMultiTitleRowHeight() {
    FLeafFieldArr.clear();
    if (!IsUseMultiTitle()) {
        FHeadTree->Clear();
        return;
    }
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        FLeafFieldArr.push_back(TLeafColKx{nullptr, Cols->GetColumn(I)});
    }
    const TCanvasFontScope Scope(Canvas(), GetTitleFont());
    FHeadTree->CreateFieldTree(this);
    FTitleRowHeight = CalcMultiTitleNodeHeight(FHeadTree->TitleRoot()) - 1;
    const bool RowLines = FOptions.Contains(dgRowLines);
    if (!RowLines && FTitleParams->HorzLines()) {
        ++FTitleRowHeight;
    } else if (RowLines && !FTitleParams->HorzLines()) {
        --FTitleRowHeight;
    }
    if (FTitleParams->BorderInFillStyle()) {
        --FTitleRowHeight;
    }
}

int TCustomDBGridKx::CalcMultiTitleNodeHeight(TDBGridMultiTitleNodeKx* Node) {
    if (Node == nullptr || Node->Count() == 0) {
        return 0;
    }
    // The platform has no screen device to borrow: a grid that has neither a window nor a
    // painting surface measures on a canvas of its own with the same font.
    if (!HandleAllocated() && !Canvas()->HandleAllocated()) {
        TOwnedPtr<TCanvas> Measure(New<TCanvas>());
        Measure->SetFont(Canvas()->Font());
        return CalcMultiTitleNodeHeightOn(*Measure, Node);
    }
    return CalcMultiTitleNodeHeightOn(*Canvas(), Node);
}

int TCustomDBGridKx::CalcMultiTitleNodeHeightOn(TCanvas& Measure, TDBGridMultiTitleNodeKx* Node) {
    if (Node->Count() == 0) {
        return 0;
    }
    const bool BorderFill = FTitleParams->BorderInFillStyle() && Node->NodeType() == gmtnRootKx;
    int Tallest = 0;
    for (int I = 0; I < Node->Count(); ++I) {
        TDBGridMultiTitleNodeKx* Child = Node->Item(I);
        const int Below = Child->Count() > 0 ? CalcMultiTitleNodeHeightOn(Measure, Child) : 0;
        const int Own = MeasureMultiTitleCaption(Measure, Child, I == 0);
        Tallest =
            std::max(Tallest, ClampRowExtent(static_cast<long long>(Below) + std::max(0, Own) + (BorderFill ? 1 : 0)));
    }
    // A child with children keeps what is left above its tallest branch (its own call stored
    // that branch's height in it); a leaf reaches down to the bottom.
    for (int I = 0; I < Node->Count(); ++I) {
        TDBGridMultiTitleNodeKx* Child = Node->Item(I);
        Child->Height = Child->Count() > 0 ? Tallest - Child->Height : Tallest;
    }
    Node->Height = Tallest;
    return Tallest;
}

int TCustomDBGridKx::MeasureMultiTitleCaption(TCanvas& Measure, TDBGridMultiTitleNodeKx* Child, bool FirstChild) {
    TColumnKx* Column = Child->NodeType() == gmtnColumnTitleKx ? Child->Column() : nullptr;
    TColumnTitleKx* Title = Column != nullptr ? Column->Title() : nullptr;
    String Text = Child->Text().empty() ? String(u" ") : Child->Text();
    if (FirstChild && Title != nullptr && TitleImages() != nullptr && Title->ImageIndex() != -1 &&
        !Title->ShowImageAndText()) {
        Text = u" ";
    }

    const TRect Cell{0, 0, Child->Width, Child->Height};
    TOwnedPtr<TDBGridDrawTitleCellParamsKx> Params(New<TDBGridDrawTitleCellParamsKx>());
    if (Title != nullptr) {
        TCellAreaTypeKx Area;
        Area.HorzType = hctDataKx;
        Area.VertType = vctTitleKx;
        Params->Column = Column;
        Params->MultiTitleNode = Child;
        FillTitleCellParams(DataToRawColumn(Column->Index()), 0, *Params, Area, TGridDrawState{gdFixed}, Cell,
                            Column->Index(), 0);
    } else {
        FillMultiTitleNodeParams(Cell, Child, true, *Params);
    }
    int Margin = Cell.Width() - Params->ForeInsideRect.Width();
    if (Title != nullptr && FTitleParams->GetActualFillStyle() == cfstSolidKx) {
        Margin += 2;
    }
    // The first child always gives up the margin; the further ones only when they are
    // super-titles.
    const int Taken = FirstChild || Title == nullptr ? Margin : 0;

    const TCanvasFontScope Scope(&Measure, Params->Font.get());
    TRect R{0, 0, std::max(1, Child->Width - 4 - Child->WIndent - Taken), 0};
    if (Title != nullptr) {
        R.Left += Title->ImageAreaWidth();
    }
    if (Title != nullptr && Title->Orientation() == tohVertical) {
        if (Child->Width <= 0) {
            return 0;
        }
        return ClampRowExtent(
            static_cast<long long>(WriteVerticalText(Measure, R, false, 0, 0, Text, taLeftJustify, tlTop, true)) + 6);
    }
    // The margin is a stored value and may be anything: the sum is worked out in 64 bits and
    // taken to what a row can be.
    if (Child->Width <= 0) {
        return ClampRowExtent(VTitleMargin());
    }
    DrawText(Measure.Handle(), Text, R, DT_CALCRECT | DT_WORDBREAK);
    return ClampRowExtent(static_cast<long long>(R.Height()) + VTitleMargin());
}

} // namespace kx
