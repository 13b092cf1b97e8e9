// DBGridKxGroupingTree.cpp: the group data tree: built from all rows, kept current row by row,
// flattened into grid rows, and the footer nodes' values.
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/DBGridKxGroupingStats.h"

#include "editors/FieldTextKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/SlabPoolKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace kx {

using enum TVariantRelationship;

namespace {

// The largest 32-bit signed number. AppendDataRec puts it in the row-number element of an insert
// key, so the search in AddRecordNodeForKey finds no row at or past it and ends after the group's
// last row.
constexpr int MaxViewNo = 2147483647;

// Keeps the table's instant-read stack balanced whatever the work in between throws; a leave that
// fails raises as any clean-up does (ScopeExit.h).
class TInstantRead {
public:
    // When InstantReadEnter throws, the object was never constructed and its destructor does not
    // run, so no leave happens without its enter. A null table makes the whole guard do nothing.
    TInstantRead(IMemTableKx* Table, int RowNum) : FTable(Table) {
        if (FTable) {
            FTable->InstantReadEnter(RowNum);
        }
    }
    ~TInstantRead() noexcept(false) {
        if (FTable) {
            RunCleanup(FUncaught, [this] { FTable->InstantReadLeave(); });
        }
    }
    TInstantRead(const TInstantRead&) = delete;
    TInstantRead& operator=(const TInstantRead&) = delete;

private:
    IMemTableKx* FTable;
    // The count of exceptions in flight at entry. RunCleanup gets it so that a failing leave can
    // be told apart from one that runs while an exception raised since then is unwinding.
    int FUncaught = std::uncaught_exceptions();
};

// As a key read for a row event: the row the table is on is read as it stands, not entered again.
class TRowRead {
public:
    // FTable stays null when the table is already on the row. The destructor tests only FTable, so
    // it leaves exactly when this constructor entered, whatever row the table reports by then.
    TRowRead(IMemTableKx* Table, int RowNum) : FTable(Table && Table->CurrentViewRow() != RowNum ? Table : nullptr) {
        if (FTable) {
            FTable->InstantReadEnter(RowNum);
        }
    }
    ~TRowRead() noexcept(false) {
        if (FTable) {
            RunCleanup(FUncaught, [this] { FTable->InstantReadLeave(); });
        }
    }
    TRowRead(const TRowRead&) = delete;
    TRowRead& operator=(const TRowRead&) = delete;

private:
    IMemTableKx* FTable;
    int FUncaught = std::uncaught_exceptions();
};

// Equal and not-comparable keys are neither before nor after, so callers that test both treat such
// a pair as a match. Descending, 5 against 3 compares as vrGreaterThan and 5 is therefore before
// 3.
bool IsBefore(TVariantRelationship Rel, TSortOrderKx SortOrder) {
    return SortOrder == soAscKx ? Rel == vrLessThan : Rel == vrGreaterThan;
}

bool IsAfter(TVariantRelationship Rel, TSortOrderKx SortOrder) {
    return SortOrder == soAscKx ? Rel == vrGreaterThan : Rel == vrLessThan;
}

bool IsRecord(const TGroupDataTreeNodeKx* Node) {
    return Node->NodeType() == dntDataSetRecordKx;
}

} // namespace

// --- TGroupDataTreeNodeKx ---

const TClassRef& TGroupDataTreeNodeKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGroupDataTreeNodeKx>(u"TGroupDataTreeNodeKx", &TBaseTreeNodeKx::StaticClass());
    return Ref;
}

// The cast is unchecked: these nodes may belong only to a TGridGroupDataTreeKx.
TGridGroupDataTreeKx* TGroupDataTreeNodeKx::Owner() const {
    return static_cast<TGridGroupDataTreeKx*>(TBaseTreeNodeKx::Owner());
}

// Footer nodes sit behind the data nodes in the same child list, so 5 children with 2 footers give
// 3. The clamp matters while SetFooterItemCount has deleted a footer but not yet lowered its
// count: a node without data would give -1 there.
int TGroupDataTreeNodeKx::Count() const {
    const int Data = FullItemCount() - FooterItemCount();
    return Data < 0 ? 0 : Data;
}

// Adds and removes at the end of the child list only, which is what keeps footers behind all data
// nodes. New nodes are still plain here; ResetFooters gives them their type, footer and values.
void TGroupDataTreeNodeKx::SetFooterItemCount(int Value) {
    TGridGroupDataTreeKx* Tree = Owner();
    while (Part().FooterItemCount < Value) {
        TBaseTreeNodeKx* Node = Tree->CreateNode(String(), nullptr);
        Tree->AttachNode(Node, this, naAddChildKx, true);
        ++Part().FooterItemCount;
    }
    // Stops early when no child is left to delete; the assignment after the loop then still sets
    // the count asked for.
    while (Part().FooterItemCount > Value && FullItemCount() > 0) {
        Tree->DeleteNode(TBaseTreeNodeKx::Items(FullItemCount() - 1), true);
        --Part().FooterItemCount;
    }
    Part().FooterItemCount = Value;
}

int TGroupDataTreeNodeKx::RowHeight() {
    if (FRowHeightNeedUpdate) {
        UpdateRowHeight();
    }
    return FRowHeight;
}

void TGroupDataTreeNodeKx::SetRowHeight(int Value) {
    FRowHeight = Value;
    FRowHeightNeedUpdate = false;
}

// Without a grid there is nothing to measure with: the old height stays and the flag is cleared,
// so RowHeight does not try again on each call.
void TGroupDataTreeNodeKx::UpdateRowHeight() {
    TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
    IGridDataGroupsOwnerKx* Grid = Groups->GridIntf();
    if (!Grid) {
        FRowHeightNeedUpdate = false;
        return;
    }
    if (!IsRecord(this)) {
        SetRowHeight(Grid->CalcGroupNodeRowHeight(this));
        return;
    }
    // CalcDataRowHeight takes no row and measures the one the table is on, so the table has to be
    // on this node's row during the call.
    TInstantRead Read(Groups->IntMemTable(), DataSetRecordViewNo());
    SetRowHeight(Grid->CalcDataRowHeight());
}

// The root gets one footer node for each footer defined, a group only for its level's visible
// ones. Every footer value is set back to Empty, so totals have to be computed again afterwards,
// as RebuildFooters does. A group without a level is left alone.
void TGroupDataTreeNodeKx::ResetFooters() {
    TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
    const bool IsRoot = this == Owner()->Root();
    if (!IsRoot && !DataGroupLevel()) {
        return;
    }
    const int Wanted = IsRoot ? Groups->Footers()->Count() : DataGroupLevel()->VisibleFootersCount();
    SetFooterItemCount(Wanted);
    for (int I = 0; I < Wanted; ++I) {
        TGroupDataTreeNodeKx* Footer = GetFooterItem(I);
        Footer->FNodeType = dntDataGroupFooterKx;
        Footer->Part().DataGroupFooter =
            IsRoot ? Groups->Footers()->GetFooter(I) : Part().DataGroupLevel->GetVisibleFooter(I);
        Footer->Part().FooterValue.assign(static_cast<size_t>(Footer->Part().DataGroupFooter->ColumnItems()->Count()),
                                          Variant());
    }
}

bool TGroupDataTreeNodeKx::RecordNodeLastInGroup() const {
    return IsRecord(this) && Parent() && Parent()->Count() > 0 && Parent()->GetDataItem(Parent()->Count() - 1) == this;
}

// True only at the deepest active level, on a group itself or on the first footer of such a group.
// Groups further up hold groups, not rows, and without active levels there is no group to append
// to.
bool TGroupDataTreeNodeKx::CanAppendDataRec() const {
    TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
    const int N = Groups->ActiveGroupLevelsCount();
    if (N == 0) {
        return false;
    }
    TGridDataGroupLevelKx* Last = Groups->GetActiveGroupLevels(N - 1);
    switch (FNodeType) {
    case dntDataGroupKx:
        return DataGroupLevel() == Last;
    case dntDataGroupFooterKx:
        return Parent() && Parent()->DataGroupLevel() == Last && Parent()->FooterItemCount() > 0 &&
               Parent()->GetFooterItem(0) == this;
    default:
        return false;
    }
}

// Starts an insert whose row is to land at the end of this group. The last row's key, with its
// number replaced by MaxViewNo, is left as the inserting key; RecordInserted later takes it
// instead of the new row's own key and writes its group values into the row's fields. A node whose
// children are groups, or that has none, does nothing.
void TGroupDataTreeNodeKx::AppendDataRec(IMemTableKx* AIntMemTable, TDataSet* ADataSet) {
    if (Count() == 0 || !IsRecord(GetDataItem(0))) {
        return;
    }
    TGroupDataTreeNodeKx* Last = GetDataItem(Count() - 1);
    TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
    IGridDataGroupsOwnerKx* Grid = Groups->GridIntf();
    Variant Key = Groups->GetKeyValueForViewRecNo(Last->DataSetRecordViewNo());
    Key.PutElement(VarArrayHighBound(Key), Variant(MaxViewNo));
    Groups->SetInsertingKeyValue(Key);
    // Remembers whether this call raised the flag. If it was already up, an outer caller owns it
    // and the clean-up leaves it as it is.
    const bool SetFlag = Grid && !Grid->InternalUpdatingDatasetPos();
    if (SetFlag) {
        Grid->SetInternalUpdatingDatasetPos(true);
    }
    TScopeExit Finally([&] {
        if (SetFlag) {
            Grid->SetRecordGroupExpanded(AIntMemTable->CurrentViewRow(), false);
            Grid->SetInternalUpdatingDatasetPos(false);
        }
    });
    // The group's last row is also the table's last when its number plus one is the row count,
    // such as 9 of 10 rows. Then a plain append puts the new row in the right place.
    if (AIntMemTable->InstantReadRowCount() == Last->DataSetRecordViewNo() + 1) {
        ADataSet->Append();
        return;
    }
    TBookmark Bookmark;
    {
        // The bookmark is taken while the table is only lent to the row. The read is left before
        // GotoBookmark moves the data set, so the two moves do not overlap.
        TInstantRead Read(AIntMemTable, Last->DataSetRecordViewNo());
        Bookmark = ADataSet->GetBookmark();
    }
    ADataSet->GotoBookmark(Bookmark);
    // Insert places a row before the current one, so the cursor first steps to the row after the
    // group's last.
    ADataSet->Next();
    ADataSet->Insert();
}

// Adds to the caller's counters and recurses through groups, so one pair of counters covers the
// whole subtree. Only records are counted, and each is read with the table on its row because
// IsCurrentRowSelected takes no row.
void TGroupDataTreeNodeKx::CountSelected(int& Total, int& Selected) {
    for (int I = 0; I < Count(); ++I) {
        TGroupDataTreeNodeKx* Child = GetDataItem(I);
        if (!IsRecord(Child)) {
            Child->CountSelected(Total, Selected);
            continue;
        }
        ++Total;
        TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
        TInstantRead Read(Groups->IntMemTable(), Child->DataSetRecordViewNo());
        if (Groups->GridIntf() && Groups->GridIntf()->IsCurrentRowSelected()) {
            ++Selected;
        }
    }
}

TCheckBoxState TGroupDataTreeNodeKx::ChildSelectionState() {
    int Total = 0;
    int Selected = 0;
    CountSelected(Total, Selected);
    // Tested before the comparison with Total: a group without rows has 0 of 0 selected and must
    // show as unchecked. With 3 rows, 3 selected give checked and 1 gives grayed.
    if (Selected == 0) {
        return cbUnchecked;
    }
    return Selected == Total ? cbChecked : cbGrayed;
}

// The range ends at Count() - 1, so footers keep their place behind the data. The children are
// indexed again before any recursion, since KeyMovesRow, ListedIndex and FlatIndexAfter rely on
// Index() being a node's real position.
void TGroupDataTreeNodeKx::SortChildren(TObject* ParamSort, bool ARecurse, const TCompareNodesKx& CompareProg) {
    if (Count() == 0) {
        return;
    }
    QuickSortChildren(0, Count() - 1, ParamSort, CompareProg);
    Owner()->ReindexChildren(this, false, -1, -1);
    if (!ARecurse) {
        return;
    }
    for (int I = 0; I < Count(); ++I) {
        GetDataItem(I)->SortChildren(ParamSort, true, CompareProg);
    }
}

// Turns a freshly placed node into a row's node. Any group or footer fields it gathered go first,
// because records carry no part. The height is left to be worked out later.
void TGroupDataTreeNodeKx::MakeRecordNode(int ViewNo) {
    DropPart();
    FNodeType = dntDataSetRecordKx;
    Owner()->SetViewNo(this, ViewNo);
    RowDataChanged();
}

TGroupDataTreeNodeKx::~TGroupDataTreeNodeKx() = default;

namespace {

// Node blocks are taken from the pool a run at a time, under one lock of the pool a run.
struct TNodeReserve {
    static constexpr std::size_t Run = 64;
    std::vector<void*> Blocks;
    // Blocks a thread took from the pool but never handed out go back when the thread ends.
    ~TNodeReserve() {
        for (void* Block : Blocks) {
            SlabFreeKx(Block, sizeof(TGroupDataTreeNodeKx));
        }
    }
};

// One reserve per thread, so handing out a block needs no lock; only refilling the reserve goes to
// the pool.
thread_local TNodeReserve NodeReserve;

} // namespace

void* TGroupDataTreeNodeKx::operator new(std::size_t Size) {
    // The reserve holds blocks of exactly this class's size. An object of another size, such as a
    // derived class, takes its block straight from the pool.
    if (Size != sizeof(TGroupDataTreeNodeKx)) {
        return SlabAllocateKx(Size);
    }
    std::vector<void*>& Blocks = NodeReserve.Blocks;
    if (Blocks.empty()) {
        Blocks.resize(TNodeReserve::Run);
        try {
            SlabAllocateBatchKx(Size, TNodeReserve::Run, Blocks.data());
        } catch (...) {
            // The vector was already sized to a full run. If the pool fails, those entries must
            // not stay, or the next call would hand them out as blocks.
            Blocks.clear();
            throw;
        }
        // Handed out from the back: the first block taken goes first, so nodes made one after
        // another lie one after another.
        std::reverse(Blocks.begin(), Blocks.end());
    }
    void* Block = Blocks.back();
    Blocks.pop_back();
    return Block;
}

// Freed blocks go to the pool, not back into a thread's reserve, so a node may be deleted on
// another thread than the one that made it without touching that thread's reserve.
void TGroupDataTreeNodeKx::operator delete(void* Block, std::size_t Size) noexcept {
    SlabFreeKx(Block, Size);
}

// Makes the part on first use, so calling this on a record node gives it one and drops its stored
// footer values: a node has either a part or a values row, not both. The reference stays good
// while other parts are added, since FParts holds pointers to them.
TGroupNodePartKx& TGroupDataTreeNodeKx::Part() {
    TGridGroupDataTreeKx* Tree = Owner();
    if (!FHasPart) {
        if (FValueRow != TGroupRowValuesKx::NoRow) {
            Tree->ClearRowValues(this);
        }
        FPartNo = Tree->NewPart();
        FHasPart = true;
    }
    return *Tree->FParts[FPartNo];
}

// The const form makes nothing: a node without a part reads a shared set of defaults, so a record
// has 0 footers, no level and no footer values. Readers should come through here or the const
// accessors to keep records free of parts.
const TGroupNodePartKx& TGroupDataTreeNodeKx::Part() const {
    static const TGroupNodePartKx None;
    return FHasPart ? *Owner()->FParts[FPartNo] : None;
}

// Does nothing to a node without a part; in particular its values row stays as it is.
// ResetForReuse therefore clears FValueRow itself.
void TGroupDataTreeNodeKx::DropPart() {
    if (FHasPart) {
        Owner()->FreePart(FPartNo);
        FHasPart = false;
        FValueRow = TGroupRowValuesKx::NoRow;
    }
}

TGridDataGroupFooterKx* TGroupDataTreeNodeKx::DataGroupFooter() const {
    return Part().DataGroupFooter;
}

TGridDataGroupLevelKx* TGroupDataTreeNodeKx::DataGroupLevel() const {
    return Part().DataGroupLevel;
}

const String& TGroupDataTreeNodeKx::DisplayValue() const {
    return Part().DisplayValue;
}

// A record's key is its view number, caught up with pending shifts; only group nodes keep a stored
// key.
Variant TGroupDataTreeNodeKx::KeyValue() const {
    return FNodeType == dntDataSetRecordKx ? Variant(DataSetRecordViewNo()) : Part().KeyValue;
}

int TGroupDataTreeNodeKx::FooterItemCount() const {
    return Part().FooterItemCount;
}

// Throws std::out_of_range for an index past the values, which is any index on a node without a
// part.
const Variant& TGroupDataTreeNodeKx::GetFooterValues(int Index) const {
    return Part().FooterValue.at(static_cast<size_t>(Index));
}

int TGroupDataTreeNodeKx::FooterValueCount() const {
    return static_cast<int>(Part().FooterValue.size());
}

// Brings a record node kept from the last build back to the state of a new one, so the build can
// fill it as if just created. Its place in the tree and its view number are the caller's to set.
void TGroupDataTreeNodeKx::ResetForReuse() {
    SetData(nullptr);
    DropPart();
    FValueRow = TGroupRowValuesKx::NoRow;
    FNodeType = dntDataSetRecordKx;
    FRowHeight = 0;
    FRowHeightNeedUpdate = false;
}

// Everything the tree holds about the node is undone before the base class ends it: its values
// row, its part and its place in the record index. A place left behind there would point to a
// freed node.
void TGroupDataTreeNodeKx::Destroy() {
    TGridGroupDataTreeKx* Tree = Owner();
    if (Tree && Tree->FValues) {
        Tree->ClearRowValues(this);
    }
    DropPart();
    if (FNodeType == dntDataSetRecordKx && Tree && Tree->FRecords.Count() > 0) {
        TNodeSequenceKx& Records = Tree->FRecords;
        const int ViewNo = DataSetRecordViewNo();
        // The node's number is normally its place in the index. The search over all records is for
        // moments when number and place are out of step. Once the index is emptied, as in
        // DetachRecordNodes, this whole step is skipped, which keeps mass deletes quick.
        if (ViewNo >= 0 && ViewNo < Records.Count() && Records.At(ViewNo) == this) {
            Records.Set(ViewNo, nullptr);
        } else if (const int At = Records.Find(this); At >= 0) {
            Records.Set(At, nullptr);
        }
    }
    TBaseTreeNodeKx::Destroy();
}

// Reading applies the shifts made since the node was last read, so the stored field must not be
// used directly while shifts are pending. A footer node gives its stored number as it is.
int TGroupDataTreeNodeKx::DataSetRecordViewNo() const {
    if (FNodeType != dntDataGroupFooterKx && Owner()) {
        Owner()->CatchUpViewNo(this);
    }
    return FDataSetRecordViewNo;
}

// The group keys from the outermost level inwards, then the row's number: row 7 in group B inside
// group A gives [A, B, 7]. The walk goes upwards, so the path is read back from its end. Other
// nodes give Empty.
Variant TGroupDataTreeNodeKx::FullKey() const {
    if (FNodeType != dntDataSetRecordKx) {
        return Variant();
    }
    std::vector<const TGroupDataTreeNodeKx*> Path;
    for (const TGroupDataTreeNodeKx* Up = Parent(); Up && Up->NodeType() == dntDataGroupKx; Up = Up->Parent()) {
        Path.push_back(Up);
    }
    const int N = static_cast<int>(Path.size());
    Variant Key = VarArrayCreate({0, N}, varVariant);
    for (int I = 0; I < N; ++I) {
        Key.PutElement(I, Path[static_cast<size_t>(N - 1 - I)]->KeyValue());
    }
    Key.PutElement(N, Variant(DataSetRecordViewNo()));
    return Key;
}

// --- TNodeSequenceKx ---

namespace {

// Whole chunks fill the pool's slabs exactly.
constexpr int SequenceChunk = static_cast<int>(SlabLargeBlockKx / sizeof(TGroupDataTreeNodeKx*));

} // namespace

// Frees the blocks in use and the spare ones. The nodes the blocks point to are not owned here.
TNodeSequenceKx::~TNodeSequenceKx() {
    for (const TChunk& Chunk : FChunks) {
        SlabFreeLargeKx(Chunk.Nodes);
    }
    for (TGroupDataTreeNodeKx** Block : FSpare) {
        SlabFreeLargeKx(Block);
    }
}

TGroupDataTreeNodeKx** TNodeSequenceKx::TakeBlock() {
    if (!FSpare.empty()) {
        TGroupDataTreeNodeKx** Block = FSpare.back();
        FSpare.pop_back();
        return Block;
    }
    // Room for every block ever held is made in the spare list before the new block is taken.
    // KeepBlock can then add any block without allocating, which is what lets it be noexcept, and
    // a failure here loses no block.
    FSpare.reserve(FHeld + 1);
    auto** Block = static_cast<TGroupDataTreeNodeKx**>(SlabAllocateLargeKx());
    ++FHeld;
    return Block;
}

void TNodeSequenceKx::KeepBlock(TGroupDataTreeNodeKx** Block) noexcept {
    FSpare.push_back(Block);
}

// Expects FStarts to be current. With starts 0, 100 and 250, index 120 gives chunk 1 and Within
// 20. An index equal to the count gives the last chunk with Within at its size, which is the place
// Insert needs for adding at the end.
size_t TNodeSequenceKx::Locate(int Index, int& Within) const {
    // Chunks mostly keep their usual size: the guess from it is right without a search.
    if (const size_t Guess = static_cast<size_t>(Index / SequenceChunk); Guess < FStarts.size()) {
        const int Start = FStarts[Guess];
        if (Start <= Index && Index - Start < FChunks[Guess].Size) {
            Within = Index - Start;
            return Guess;
        }
    }
    const auto It = std::upper_bound(FStarts.begin(), FStarts.end(), Index);
    size_t Chunk = It == FStarts.begin() ? 0 : static_cast<size_t>(It - FStarts.begin()) - 1;
    Within = Index - (FStarts.empty() ? 0 : FStarts[Chunk]);
    return Chunk;
}

TGroupDataTreeNodeKx* TNodeSequenceKx::At(int Index) const {
    if (Index < 0 || Index >= FCount) {
        throw std::out_of_range("TNodeSequenceKx::At");
    }
    int Within = 0;
    const size_t Chunk = Locate(Index, Within);
    return FChunks[Chunk].Nodes[Within];
}

void TNodeSequenceKx::Set(int Index, TGroupDataTreeNodeKx* Node) {
    if (Index < 0 || Index >= FCount) {
        throw std::out_of_range("TNodeSequenceKx::Set");
    }
    int Within = 0;
    const size_t Chunk = Locate(Index, Within);
    FChunks[Chunk].Nodes[Within] = Node;
}

// Works out the chunk starts again from FromChunk on, and the total count; the starts before it
// must be right. Sizes 4, 2 and 5 give starts 0, 4 and 6 and a count of 11. FromChunk may be one
// past the last chunk: then only the count is set.
void TNodeSequenceKx::Restart(size_t FromChunk) {
    FStarts.resize(FChunks.size());
    int Start = FromChunk == 0 ? 0 : FStarts[FromChunk - 1] + FChunks[FromChunk - 1].Size;
    for (size_t C = FromChunk; C < FChunks.size(); ++C) {
        FStarts[C] = Start;
        Start += FChunks[C].Size;
    }
    FCount = Start;
}

// Adds whole chunks at the end; null Nodes gives N empty places instead of copies. Neither FStarts
// nor FCount is updated, so a Restart must follow. The chunk list is enlarged first, so no block
// is lost to a failing push_back.
void TNodeSequenceKx::Append(TGroupDataTreeNodeKx* const* Nodes, int N) {
    FChunks.reserve(FChunks.size() + static_cast<size_t>((N + SequenceChunk - 1) / SequenceChunk));
    for (int From = 0; From < N; From += SequenceChunk) {
        const int Size = std::min(N - From, SequenceChunk);
        TGroupDataTreeNodeKx** Block = TakeBlock();
        if (Nodes) {
            std::copy(Nodes + From, Nodes + From + Size, Block);
        } else {
            std::fill(Block, Block + Size, nullptr);
        }
        FChunks.push_back({Block, Size});
    }
}

// Three ways in: an empty sequence is filled chunk by chunk, a chunk with room moves its tail
// along, and a full one is split. Index may equal the count, which adds at the end.
void TNodeSequenceKx::Insert(int Index, TGroupDataTreeNodeKx* const* Nodes, int N) {
    if (Index < 0 || Index > FCount) {
        throw std::out_of_range("TNodeSequenceKx::Insert");
    }
    if (N <= 0) {
        return;
    }
    if (FCount == 0) {
        // Straight into chunks of the usual size: a whole build's rows are not copied twice.
        Clear();
        Append(Nodes, N);
        Restart(0);
        return;
    }
    int Within = 0;
    const size_t At = Locate(Index, Within);
    TChunk& Chunk = FChunks[At];
    if (Chunk.Size + N <= SequenceChunk) {
        // Copied from the back because the tail moves right over itself; a forward copy would
        // overwrite nodes not yet moved.
        std::copy_backward(Chunk.Nodes + Within, Chunk.Nodes + Chunk.Size, Chunk.Nodes + Chunk.Size + N);
        std::copy(Nodes, Nodes + N, Chunk.Nodes + Within);
        Chunk.Size += N;
        Restart(At);
        return;
    }
    // An overfull chunk is shared evenly among as few chunks as hold it, so the next inserts there
    // find room.
    std::vector<TGroupDataTreeNodeKx*> All;
    All.reserve(static_cast<size_t>(Chunk.Size + N));
    All.insert(All.end(), Chunk.Nodes, Chunk.Nodes + Within);
    All.insert(All.end(), Nodes, Nodes + N);
    All.insert(All.end(), Chunk.Nodes + Within, Chunk.Nodes + Chunk.Size);
    const int Total = static_cast<int>(All.size());
    const int Parts = (Total + SequenceChunk - 1) / SequenceChunk;
    // All new blocks are taken before the sequence changes. If one cannot be had, those already
    // taken become spares and the nodes stay as they were. The reference Chunk is not used past
    // the reserve below, which may move the chunk list.
    std::vector<TChunk> Added(static_cast<size_t>(Parts - 1));
    FChunks.reserve(FChunks.size() + Added.size());
    try {
        for (TChunk& Part : Added) {
            Part.Nodes = TakeBlock();
        }
    } catch (...) {
        for (const TChunk& Part : Added) {
            if (Part.Nodes) {
                KeepBlock(Part.Nodes);
            }
        }
        throw;
    }
    FChunks.insert(FChunks.begin() + static_cast<std::ptrdiff_t>(At) + 1, Added.begin(), Added.end());
    int From = 0;
    for (int P = 0; P < Parts; ++P) {
        TChunk& Part = FChunks[At + static_cast<size_t>(P)];
        // The first Total % Parts chunks take one node more: 10 nodes over 3 chunks become 4, 3
        // and 3.
        Part.Size = Total / Parts + (P < Total % Parts ? 1 : 0);
        std::copy(All.begin() + From, All.begin() + From + Part.Size, Part.Nodes);
        From += Part.Size;
    }
    Restart(At);
}

// Cuts across chunks. With sizes 4, 4 and 4, erasing 7 from index 2 takes 2 from the first, all 4
// of the second, whose block becomes a spare, and 1 from the third, leaving 2 and 3.
void TNodeSequenceKx::Erase(int Index, int N) {
    if (Index < 0 || N < 0 || Index + N > FCount) {
        throw std::out_of_range("TNodeSequenceKx::Erase");
    }
    if (N == 0) {
        return;
    }
    int Within = 0;
    size_t At = Locate(Index, Within);
    const size_t First = At;
    while (N > 0) {
        TChunk& Chunk = FChunks[At];
        const int Take = std::min(N, Chunk.Size - Within);
        std::copy(Chunk.Nodes + Within + Take, Chunk.Nodes + Chunk.Size, Chunk.Nodes + Within);
        Chunk.Size -= Take;
        N -= Take;
        if (Chunk.Size == 0) {
            KeepBlock(Chunk.Nodes);
            // After this erase, At already names the next chunk, so it moves on only when the
            // chunk stays.
            FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(At));
        } else {
            ++At;
        }
        Within = 0;
    }
    // First may lie past the end when the last chunks were removed; the smaller value then makes
    // Restart set just the count.
    Restart(std::min(First, FChunks.size()));
}

// Leaves Count places all holding null, to be filled with Set in whatever order the rows come.
void TNodeSequenceKx::Reset(int Count) {
    Clear();
    Append(nullptr, Count);
    Restart(0);
}

void TNodeSequenceKx::Clear() {
    // Kept so that the first chunks come back first, in the order they lie in memory.
    for (auto It = FChunks.rbegin(); It != FChunks.rend(); ++It) {
        KeepBlock(It->Nodes);
    }
    FChunks.clear();
    FStarts.clear();
    FCount = 0;
}

// Keeps FStarts and FCount in step itself, so unlike Append it needs no Restart. Both lists get
// their room before the block is taken, so the two additions cannot fail halfway.
void TNodeSequenceKx::PushBack(TGroupDataTreeNodeKx* Node) {
    if (FChunks.empty() || FChunks.back().Size >= SequenceChunk) {
        FChunks.reserve(FChunks.size() + 1);
        FStarts.reserve(FChunks.size() + 1);
        FChunks.push_back({TakeBlock(), 0});
        FStarts.push_back(FCount);
    }
    TChunk& Last = FChunks.back();
    Last.Nodes[Last.Size++] = Node;
    ++FCount;
}

// Looks through every chunk, so its cost grows with the whole sequence; callers try a direct place
// first.
int TNodeSequenceKx::Find(const TGroupDataTreeNodeKx* Node) const {
    for (size_t C = 0; C < FChunks.size(); ++C) {
        const auto It = std::find(FChunks[C].begin(), FChunks[C].end(), Node);
        if (It != FChunks[C].end()) {
            return FStarts[C] + static_cast<int>(It - FChunks[C].begin());
        }
    }
    return -1;
}

// --- TGridGroupDataTreeKx ---

const TClassRef& TGridGroupDataTreeKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridGroupDataTreeKx>(u"TGridGroupDataTreeKx", &TTreeListKx::StaticClass());
    return Ref;
}

TGridGroupDataTreeKx::TGridGroupDataTreeKx() = default;
TGridGroupDataTreeKx::~TGridGroupDataTreeKx() = default;

// Numbers of freed parts are used again before the list grows. When it does grow, the free list
// gets room for every number first, so FreePart never has to allocate and can be noexcept.
unsigned TGridGroupDataTreeKx::NewPart() {
    auto Part = std::make_unique<TGroupNodePartKx>();
    if (!FFreeParts.empty()) {
        const unsigned No = FFreeParts.back();
        FFreeParts.pop_back();
        FParts[No] = std::move(Part);
        return No;
    }
    FFreeParts.reserve(FParts.size() + 1);
    FParts.push_back(std::move(Part));
    return static_cast<unsigned>(FParts.size() - 1);
}

void TGridGroupDataTreeKx::FreePart(unsigned No) noexcept {
    FParts[No].reset();
    FFreeParts.push_back(No);
}

void TGridGroupDataTreeKx::Create(TGridDataGroupsKx* AGridDataGroups, const TClassRef& ItemClass) {
    FGridDataGroups = AGridDataGroups;
    FValues = std::make_unique<TGroupRowValuesKx>();
    TTreeListKx::Create(ItemClass);
}

IGridDataGroupsOwnerKx* TGridGroupDataTreeKx::GridIntf() const {
    return FGridDataGroups->GridIntf();
}

IMemTableKx* TGridGroupDataTreeKx::MemTable() const {
    return FGridDataGroups->IntMemTable();
}

void TGridGroupDataTreeKx::NotifyFlatListChanged() {
    if (GridIntf()) {
        GridIntf()->GroupFlatListChanged();
    }
}

// Finds where a key belongs among a parent's groups, which must be in SortOrder. The node and mode
// come as a pair: naAddChildKx with a node means that group has the key, naAddChildKx with null
// that the parent is empty, naInsertKx that a new group goes before the node, naAddKx that it goes
// after the last one.
TGroupDataTreeNodeKx* TGridGroupDataTreeKx::GetNodeToInsertForKey1(TGroupDataTreeNodeKx* ParentNode,
                                                                   const Variant& Key1, TNodeAttachModeKx& InsertMode,
                                                                   TSortOrderKx SortOrder) {
    const int Count = ParentNode->Count();
    if (Count == 0) {
        InsertMode = naAddChildKx;
        return nullptr;
    }
    auto Rel = [&](int Index) { return CompareVariants(ParentNode->GetDataItem(Index)->KeyValue(), Key1); };
    if (IsAfter(Rel(0), SortOrder)) {
        InsertMode = naInsertKx;
        return ParentNode->GetDataItem(0);
    }
    if (IsBefore(Rel(Count - 1), SortOrder)) {
        InsertMode = naAddKx;
        return ParentNode->GetDataItem(Count - 1);
    }
    int Lo = 0;
    int Hi = Count - 1;
    int Mid = Hi / 2;
    for (;;) {
        const TVariantRelationship R = Rel(Mid);
        int Next;
        if (IsAfter(R, SortOrder)) {
            Hi = Mid;
            Next = (Lo + Mid) / 2;
        } else if (IsBefore(R, SortOrder)) {
            Lo = Mid;
            Next = (Hi + Mid) / 2;
        } else {
            InsertMode = naAddChildKx;
            return ParentNode->GetDataItem(Mid);
        }
        // The halving stands still once the key lies behind Mid and Mid + 1 is the upper bound.
        // With keys 10, 20, 30, 40 and 35 sought, Mid goes 1, 2, 2, and the new group goes before
        // 40.
        if (Next == Mid) {
            TGroupDataTreeNodeKx* Found = ParentNode->GetDataItem(Mid + 1);
            // The last group was so far only found not to be before the key, so it may be the
            // match itself: seeking 40 among 10, 20, 30, 40 ends here with equal.
            InsertMode = CompareVariants(Found->KeyValue(), Key1) == vrEqual ? naAddChildKx : naInsertKx;
            return Found;
        }
        Mid = Next;
    }
}

// Puts the node before the first footer when there is one; a plain AddChild would land behind the
// footers and break Count() and GetDataItem.
TGroupDataTreeNodeKx* TGridGroupDataTreeKx::AddChildDataNode(const String& Text, TGroupDataTreeNodeKx* Parent,
                                                             TObject* Data) {
    if (Parent->FooterItemCount() == 0 || Parent->FullItemCount() == 0) {
        return Cast(AddChild(Text, Parent, Data));
    }
    TBaseTreeNodeKx* Node = CreateNode(Text, Data);
    AttachNode(Node, Parent->GetFooterItem(0), naInsertKx, true);
    return Cast(Node);
}

// Attaches as Mode says, except where that would put the node behind footers: as a child of
// Destination, or after the last sibling, it goes before the first footer instead.
void TGridGroupDataTreeKx::AddDataNode(TGroupDataTreeNodeKx* Node, TGroupDataTreeNodeKx* Destination,
                                       TNodeAttachModeKx Mode, bool ReIndex) {
    if (Mode == naAddChildKx && Destination->FooterItemCount() > 0) {
        AttachNode(Node, Destination->GetFooterItem(0), naInsertKx, ReIndex);
        return;
    }
    TGroupDataTreeNodeKx* Parent = Destination->Parent();
    if (Mode == naAddKx && Parent && Parent->FooterItemCount() > 0) {
        AttachNode(Node, Parent->GetFooterItem(0), naInsertKx, ReIndex);
        return;
    }
    AttachNode(Node, Destination, Mode, ReIndex);
}

// Walks the levels from the outside in, entering groups that have the key and making those that
// lack. The node returned is only placed; PlaceRecord makes it a record. Key element N, after the
// N group keys, says where in the group the row goes.
TGroupDataTreeNodeKx* TGridGroupDataTreeKx::AddRecordNodeForKey(const Variant& AKey, int RecViewNo) {
    TGroupDataTreeNodeKx* Current = Root();
    TGroupDataTreeNodeKx* Candidate = Root();
    TNodeAttachModeKx InsertMode = naAddChildKx;
    const int N = FGridDataGroups->ActiveGroupLevelsCount();
    for (int I = 0; I < N; ++I) {
        TGridDataGroupLevelKx* Level = FGridDataGroups->GetActiveGroupLevels(I);
        const Variant Key = AKey.GetElement(I);
        if (InsertMode == naAddChildKx && Candidate) {
            Candidate = GetNodeToInsertForKey1(Current, Key, InsertMode, Level->SortOrder());
        }
        if (InsertMode == naAddChildKx && Candidate) {
            Current = Candidate;
            // A group kept from the last build has number -1 until a row reaches it again; it
            // takes the number of the first row placed in it.
            if (Current->DataSetRecordViewNo() == -1) {
                SetViewNo(Current, RecViewNo);
            }
            continue;
        }
        TGroupDataTreeNodeKx* Group;
        if (Candidate) {
            Group = Cast(CreateNode(String(), nullptr));
            AddDataNode(Group, Candidate, InsertMode, true);
            // Once one group is new, everything below it is new too. With no candidate left, the
            // deeper levels skip the search and each get a child of the group just made.
            Candidate = nullptr;
        } else {
            Group = AddChildDataNode(String(), Current, nullptr);
        }
        Group->Part().DataGroupLevel = Level;
        Group->FNodeType = dntDataGroupKx;
        SetViewNo(Group, RecViewNo);
        Group->Part().KeyValue = Key;
        // The level is handed the group to make its text, so the group's level, type, number and
        // key are set before. ResetFooters further down needs the level as well.
        Group->Part().DisplayValue = Level->GetKeyValueAsText(Group);
        Group->SetExpanded(FGridDataGroups->DefaultStateExpanded());
        Group->RowDataChanged();
        Group->ResetFooters();
        Current = Group;
    }
    // A group's rows are in view-number order; a key may place a row last with a number past all.
    const Variant PlaceBy = AKey.GetElement(N);
    const int PlaceNo = PlaceBy.IsNull() || PlaceBy.IsEmpty() ? RecViewNo : PlaceBy.AsInteger();
    // Finds the first row whose number is not below PlaceNo. In a group with rows 2, 5 and 9,
    // number 6 goes before 9; MaxViewNo goes after all of them.
    int Lo = 0;
    int Hi = Current->Count();
    while (Lo < Hi) {
        const int Mid = (Lo + Hi) / 2;
        if (Current->GetDataItem(Mid)->DataSetRecordViewNo() < PlaceNo) {
            Lo = Mid + 1;
        } else {
            Hi = Mid;
        }
    }
    if (Lo >= Current->Count()) {
        return AddChildDataNode(String(), Current, nullptr);
    }
    TGroupDataTreeNodeKx* Node = Cast(CreateNode(String(), nullptr));
    AddDataNode(Node, Current->GetDataItem(Lo), naInsertKx, true);
    return Node;
}

TGroupDataTreeNodeKx* TGridGroupDataTreeKx::PlaceRecord(int ViewNo, const Variant& Key) {
    // A new group opening by default does not rebuild the flat list: the caller places its rows.
    BeginUpdate();
    TScopeExit Close([&] { EndUpdate(); });
    TGroupDataTreeNodeKx* Node = AddRecordNodeForKey(Key, ViewNo);
    Node->MakeRecordNode(ViewNo);
    return Node;
}

// --- View numbers ---

void TGridGroupDataTreeKx::SetViewNo(TGroupDataTreeNodeKx* Node, int ViewNo) const {
    Node->FDataSetRecordViewNo = ViewNo;
    // Marks the number as already containing every shift made so far, so CatchUpViewNo applies
    // only later ones to it.
    Node->FViewEpoch = FViewShiftBase + static_cast<unsigned>(FViewShifts.size());
}

// An epoch is the count of shifts ever made, of which those before FViewShiftBase are no longer
// kept. The missed ones are applied in the order they were made, as each start is in the numbering
// of its time: number 7 with shifts (5, +1) and (8, -1) becomes 8, then 7 again.
void TGridGroupDataTreeKx::CatchUpViewNo(const TGroupDataTreeNodeKx* Node) const {
    const unsigned Now = FViewShiftBase + static_cast<unsigned>(FViewShifts.size());
    if (Node->FViewEpoch >= Now) {
        return;
    }
    if (Node->FViewEpoch >= FViewShiftBase) {
        for (size_t I = Node->FViewEpoch - FViewShiftBase; I < FViewShifts.size(); ++I) {
            if (Node->FDataSetRecordViewNo >= FViewShifts[I].first) {
                Node->FDataSetRecordViewNo += FViewShifts[I].second;
            }
        }
    }
    Node->FViewEpoch = Now;
}

namespace {

// The groups below Node, parents before children; records and footers are not visited.
template <typename TVisit> void ForEachGroup(TGroupDataTreeNodeKx* Node, const TVisit& Visit) {
    for (int I = 0; I < Node->Count(); ++I) {
        TGroupDataTreeNodeKx* Child = Node->GetDataItem(I);
        if (Child->NodeType() != dntDataGroupKx) {
            // A node's data children are of one type, so the first child that is not a group ends
            // the visit of this node.
            return;
        }
        Visit(Child);
        ForEachGroup(Child, Visit);
    }
}

// A compaction walks every record (milliseconds at a million rows); a node read catches up on
// the shifts made since it was last read. Rare compactions make the walk a small share of each row.
constexpr size_t MaxPendingViewShifts = 16384;

} // namespace

// An insert or delete moves the numbers of every later row: each node catches up on read, and
// all of them at once only every some thousands of shifts, so a single row costs no walk of the table.
void TGridGroupDataTreeKx::ShiftViewNumbers(int From, int Delta) {
    // From is in the numbering before this shift. Nodes whose number is at or past it move by
    // Delta when next read.
    FViewShifts.emplace_back(From, Delta);
    if (FViewShifts.size() >= MaxPendingViewShifts) {
        CompactViewShifts();
    }
}

void TGridGroupDataTreeKx::CatchUpAllViewNumbers() const {
    if (!FViewShifts.empty()) {
        CompactViewShifts();
    }
}

// Writes the pending shifts into all groups and records, then drops them. The record index must
// already reflect each of them, since records are renumbered from their places there rather than
// by their shifts.
void TGridGroupDataTreeKx::CompactViewShifts() const {
    // Groups have no such index and still need the pending list, so they are caught up before it
    // is cleared.
    ForEachGroup(Root(), [this](TGroupDataTreeNodeKx* Group) { CatchUpViewNo(Group); });
    FViewShiftBase += static_cast<unsigned>(FViewShifts.size());
    FViewShifts.clear();
    // The records' index follows every shift: a record's number is its place there.
    int ViewNo = 0;
    for (const TNodeSequenceKx::TChunk& Chunk : FRecords.Chunks()) {
        for (TGroupDataTreeNodeKx* Record : Chunk) {
            if (Record) {
                SetViewNo(Record, ViewNo);
            }
            // An empty place counts too: it stands for a row whose node is not made yet, as during
            // RecordInserted.
            ++ViewNo;
        }
    }
}

// Fills the record index anew from the tree. Numbers no record has become null places, and
// negative numbers are left out.
void TGridGroupDataTreeKx::IndexRecordsByViewNo() {
    CatchUpAllViewNumbers();
    std::vector<TGroupDataTreeNodeKx*> ByViewNo;
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (!IsRecord(Node)) {
            continue;
        }
        const int ViewNo = Node->DataSetRecordViewNo();
        if (ViewNo < 0) {
            continue;
        }
        if (ViewNo >= static_cast<int>(ByViewNo.size())) {
            ByViewNo.resize(static_cast<size_t>(ViewNo) + 1, nullptr);
        }
        ByViewNo[static_cast<size_t>(ViewNo)] = Node;
    }
    FRecords.Clear();
    FRecords.Insert(0, ByViewNo.data(), static_cast<int>(ByViewNo.size()));
}

// --- Building ---

namespace {

enum class TKeyClass : std::uint8_t { Null, Number, Text, Date, Other };

// Everything that cannot be ordered with numbers, texts or dates is Other. One such key makes the
// sorted build give up, and RebuildDataTreeEx then places the rows one by one.
TKeyClass ClassOfKey(const Variant& V) {
    if (V.IsNull()) {
        return TKeyClass::Null;
    }
    const TVarType Type = V.VarType();
    if (VarTypeIsInteger(Type) || Type == varDouble || Type == varSingle) {
        return TKeyClass::Number;
    }
    if (Type == varUString || Type == varOleStr || Type == varString) {
        return TKeyClass::Text;
    }
    return Type == varDate ? TKeyClass::Date : TKeyClass::Other;
}

// The transparent hash, with std::equal_to<>, lets the map be searched by a view, so a String is
// made only for a text not seen before.
struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view Text) const { return std::hash<std::u16string_view>()(Text); }
};

struct TAnsiTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
};

// One level's key per row as a dense id: equal values share an id (values that only compare
// equal, such as 1 and 1.0, are joined later by rank). No Variant is made per row where the
// value can be read in place.
class TLevelKeyIds {
public:
    explicit TLevelKeyIds(size_t Rows) { Ids.reserve(Rows); }

    // Each successful call adds exactly one id, so Ids[R] is row R's key as long as rows come in
    // order. False adds nothing, which lets the caller try AddVariant for the same row.
    bool AddPeek(const TFieldDataPeek& Peek, int Row) {
        if (Peek.VarType == varNull) {
            return Push(NullId(Row));
        }
        if (VarTypeIsInteger(Peek.VarType)) {
            return Push(IntId(static_cast<std::int64_t>(Peek.Bits), Row));
        }
        if (Peek.VarType == varUString && Peek.Wide) {
            return Push(TextId(std::u16string_view(Peek.Wide, Peek.Length), Row));
        }
        // 8-bit texts keep ids of their own; a text that also came as a wide one joins it by rank.
        if (Peek.VarType == varString && Peek.Ansi) {
            return Push(AnsiTextId(std::string_view(Peek.Ansi, Peek.Length), Row));
        }
        return false;
    }
    bool AddVariant(const Variant& V, int Row) {
        switch (ClassOfKey(V)) {
        case TKeyClass::Null:
            return Push(NullId(Row));
        case TKeyClass::Number:
            if (VarTypeIsInteger(V.VarType())) {
                return Push(IntId(V.AsInt64(), Row));
            }
            return PushFloat(V.AsDouble(), 0, Row);
        case TKeyClass::Date:
            // Dates use their own map of floats, so a date and a number with the same bits do not
            // share an id.
            return PushFloat(V.AsDouble(), 1, Row);
        case TKeyClass::Text: {
            const String Text = V.AsString();
            return Push(TextId(Text, Row));
        }
        case TKeyClass::Other:
            break;
        }
        return false;
    }

    std::vector<std::uint32_t, TLargeBlockAllocatorKx<std::uint32_t>> Ids; // per row
    std::vector<int> FirstRow;                                             // per id

private:
    bool Push(std::uint32_t Id) {
        Ids.push_back(Id);
        return true;
    }
    std::uint32_t NewId(int Row) {
        FirstRow.push_back(Row);
        return static_cast<std::uint32_t>(FirstRow.size() - 1);
    }
    std::uint32_t NullId(int Row) {
        if (FNull < 0) {
            FNull = static_cast<int>(NewId(Row));
        }
        return static_cast<std::uint32_t>(FNull);
    }
    // Values 0 to 1023 are looked up in a plain table, others in a hash map. A table slot holds
    // the id plus one, so that 0 can mean not seen: value 5, first met when 3 ids exist, gets id 3
    // and slot 4.
    std::uint32_t IntId(std::int64_t Value, int Row) {
        if (Value >= 0 && Value < static_cast<std::int64_t>(SmallInts)) {
            std::uint32_t& Slot = FSmall[static_cast<size_t>(Value)];
            if (Slot == 0) {
                Slot = NewId(Row) + 1;
            }
            return Slot - 1;
        }
        const auto [It, Added] = FInts.try_emplace(Value, 0U);
        if (Added) {
            It->second = NewId(Row);
        }
        return It->second;
    }
    bool PushFloat(double Value, std::uint64_t Kind, int Row) {
        // NaN has no place in an order and would never equal itself, so it sends the build to the
        // row-by-row way.
        if (std::isnan(Value)) {
            return false;
        }
        if (Value == 0) {
            Value = 0; // -0 and 0 are one key
        }
        std::uint64_t Bits;
        std::memcpy(&Bits, &Value, sizeof Bits);
        const auto [It, Added] = FFloats[Kind].try_emplace(Bits, 0U);
        if (Added) {
            It->second = NewId(Row);
        }
        return Push(It->second);
    }
    std::uint32_t TextId(std::u16string_view Text, int Row) {
        if (const auto It = FTexts.find(Text); It != FTexts.end()) {
            return It->second;
        }
        const std::uint32_t Id = NewId(Row);
        FTexts.emplace(String(Text), Id);
        return Id;
    }

    std::uint32_t AnsiTextId(std::string_view Text, int Row) {
        if (const auto It = FAnsiTexts.find(Text); It != FAnsiTexts.end()) {
            return It->second;
        }
        const std::uint32_t Id = NewId(Row);
        FAnsiTexts.emplace(AnsiString(Text), Id);
        return Id;
    }

    static constexpr size_t SmallInts = 1024;
    std::vector<std::uint32_t> FSmall = std::vector<std::uint32_t>(SmallInts, 0U); // id + 1
    std::unordered_map<std::int64_t, std::uint32_t> FInts;
    std::unordered_map<std::uint64_t, std::uint32_t> FFloats[2];
    std::unordered_map<String, std::uint32_t, TTextHash, std::equal_to<>> FTexts;
    std::unordered_map<AnsiString, std::uint32_t, TAnsiTextHash, std::equal_to<>> FAnsiTexts;
    int FNull = -1;
};

// Ranks of a level's ids in the level's order, ids whose keys compare equal sharing a rank; false
// when the keys are not all of one comparable kind.
bool RankKeys(const std::vector<Variant>& Keys, TSortOrderKx SortOrder, std::vector<std::uint32_t>& Rank) {
    TKeyClass Seen = TKeyClass::Null;
    for (const Variant& Key : Keys) {
        const TKeyClass Class = ClassOfKey(Key);
        // Nulls may be mixed with one other class; two different non-null classes have no common
        // order here.
        if (Class == TKeyClass::Other || (Class != TKeyClass::Null && Seen != TKeyClass::Null && Class != Seen)) {
            return false;
        }
        if (Class != TKeyClass::Null) {
            Seen = Class;
        }
    }
    std::vector<std::uint32_t> Order(Keys.size());
    std::iota(Order.begin(), Order.end(), 0U);
    bool Comparable = true;
    std::sort(Order.begin(), Order.end(), [&](std::uint32_t A, std::uint32_t B) {
        const TVariantRelationship Rel = CompareVariants(Keys[A], Keys[B]);
        // The sort cannot be stopped from its comparison, so a pair that has no order is only
        // noted and the result thrown away after the sort.
        Comparable = Comparable && Rel != vrNotEqual;
        return IsBefore(Rel, SortOrder);
    });
    if (!Comparable) {
        return false;
    }
    Rank.assign(Keys.size(), 0);
    std::uint32_t Current = 0;
    // Walks the ids in sorted order and raises the rank only where neighbours differ. Keys 2, 1
    // and 1.0 with ids 0, 1 and 2 get ranks 1, 0 and 0 ascending. The sort already went by
    // SortOrder, so ranks rise in the order shown, descending levels included.
    for (size_t K = 1; K < Order.size(); ++K) {
        const TVariantRelationship Rel = CompareVariants(Keys[Order[K - 1]], Keys[Order[K]]);
        if (Rel == vrNotEqual) {
            return false;
        }
        if (Rel != vrEqual) {
            ++Current;
        }
        Rank[Order[K]] = Current;
    }
    return true;
}

// Whether the level's key is its column's field value, so it can be read in place.
TField* PlainKeyField(TGridDataGroupLevelKx* Level, IGridDataGroupsOwnerKx* Grid) {
    // Null sends the caller to the level's own GetKeyValue; the field is only of use while its
    // data set is open.
    if (!Level->KeyIsFieldValue() || !Level->Column() || !Grid) {
        return nullptr;
    }
    TField* Field = Grid->ColumnField(Level->Column());
    return Field && Field->DataSet() && Field->DataSet()->Active() ? Field : nullptr;
}

} // namespace

// Builds the tree in four steps: read all rows into key ids, rank the ids, sort row numbers by
// rank, then make groups and records in one pass. It returns false before touching the tree or
// Spare, so the caller can still place the rows one by one. Record nodes are taken from Spare
// while it has any.
bool TGridGroupDataTreeKx::BuildFromSortedKeys(IMemTableKx* AIntMemTable, std::vector<TGroupDataTreeNodeKx*>& Spare) {
    const int N = FGridDataGroups->ActiveGroupLevelsCount();
    const int RowCount = AIntMemTable ? AIntMemTable->InstantReadRowCount() : 0;
    IGridDataGroupsOwnerKx* Grid = GridIntf();
    std::vector<TGridDataGroupLevelKx*> Levels;
    std::vector<TField*> KeyFields;
    std::vector<TLevelKeyIds> Ids;
    for (int I = 0; I < N; ++I) {
        Levels.push_back(FGridDataGroups->GetActiveGroupLevels(I));
        KeyFields.push_back(PlainKeyField(Levels.back(), Grid));
        Ids.emplace_back(static_cast<size_t>(RowCount));
    }
    // Each row is read once, in view order, for its keys, footer values (into values row R) and
    // height; its node is made later, in the order of the tree, so that the walks over the built
    // tree go through memory in order.
    const bool Slots = PrepareFooterSlots();
    FValues->Reset(Slots ? FSlotFields.size() : 0);
    FValues->Reserve(static_cast<size_t>(RowCount));
    // Every row's height, kept row by row only once one differs from the first row's.
    int FirstHeight = 0;
    std::vector<int> Heights;
    // With one level, each key's totals are summed as its rows are read, in their order: a walk of
    // the built tree would read the rows' values out of it.
    const bool TotalsByKey = Slots && N == 1;
    std::vector<TGroupFooterStatsKx> KeyTotals;
    bool Ok = true;
    for (int R = 0; R < RowCount && Ok; ++R) {
        TInstantRead Read(AIntMemTable, R);
        for (int I = 0; I < N && Ok; ++I) {
            TFieldDataPeek Peek;
            TLevelKeyIds& LevelIds = Ids[static_cast<size_t>(I)];
            if (TField* Field = KeyFields[static_cast<size_t>(I)]) {
                // A peek that fails or gives a type AddPeek does not take has added no id, so the
                // field's value is then read as a Variant for the same row.
                Ok = (Field->DataSet()->PeekFieldData(Field, Peek) && LevelIds.AddPeek(Peek, R)) ||
                     LevelIds.AddVariant(Field->Value(), R);
            } else {
                Ok = LevelIds.AddVariant(Levels[static_cast<size_t>(I)]->GetKeyValue(), R);
            }
        }
        if (Slots) {
            // Values rows are taken in view order from a store just reset, one for each row read.
            // The records made later rely on row R having values row R.
            const unsigned Row = FValues->NewRow();
            ReadRowValuesInto(Row);
            // Without Ok this row may have got no id, and the last id would be that of the row
            // before.
            if (TotalsByKey && Ok) {
                const std::uint32_t Id = Ids[0].Ids.back();
                // Ids are handed out one after another, so a new one is at most one past the end
                // and the resize adds just that entry.
                if (Id >= KeyTotals.size()) {
                    KeyTotals.resize(Id + 1);
                    KeyTotals.back().Columns.resize(FSlotColumns.size());
                }
                ++KeyTotals[Id].Rows;
                AddValueRow(KeyTotals[Id], Row, 1);
            }
        }
        if (Grid) {
            const int Height = Grid->CalcDataRowHeight();
            if (R == 0) {
                FirstHeight = Height;
            } else if (!Heights.empty() || Height != FirstHeight) {
                // With heights 20, 20, 30, the first two rows store nothing; the third fills two
                // entries with 20 and adds 30. From then on the list is not empty and every row
                // adds its own.
                Heights.resize(static_cast<size_t>(R), FirstHeight);
                Heights.push_back(Height);
            }
        }
    }
    // The keys a group shows are read as the level gives them, at the group's first row.
    std::vector<std::vector<Variant>> Keys(static_cast<size_t>(N));
    std::vector<std::vector<std::uint32_t>> Ranks(static_cast<size_t>(N));
    for (int I = 0; I < N && Ok; ++I) {
        // FirstRow is in id order, so the keys pushed here can be looked up by id.
        for (int Row : Ids[static_cast<size_t>(I)].FirstRow) {
            TInstantRead Read(AIntMemTable, Row);
            Keys[static_cast<size_t>(I)].push_back(Levels[static_cast<size_t>(I)]->GetKeyValue());
        }
        Ok = RankKeys(Keys[static_cast<size_t>(I)], Levels[static_cast<size_t>(I)]->SortOrder(),
                      Ranks[static_cast<size_t>(I)]);
    }
    if (!Ok) {
        // The values read so far are dropped because the row-by-row build reads every row again.
        FValues->Reset(FValues->Slots());
        return false;
    }
    // One stable sort of the rows' numbers on the composite key: a counting sort per level, the last
    // level first, a row's rank read through its key's id. Only the numbers travel, so a level adds
    // no memory per row; every place is written before it is read: the arrays are not cleared first.
    const auto Rows = static_cast<size_t>(RowCount);
    const auto RankOf = [&Ranks, &Ids](size_t L, std::uint32_t Row) { return Ranks[L][Ids[L].Ids[Row]]; };
    auto Order = MakeLargeArrayKx<std::uint32_t>(Rows);
    if (N == 0) {
        std::iota(Order.get(), Order.get() + Rows, 0U);
    }
    TLargeArrayKx<std::uint32_t> Sorted;
    // Sorting the deepest level first and keeping ties in place leaves rows ordered by the
    // outermost level, then the next, and at last by view number.
    for (int I = N - 1; I >= 0; --I) {
        const auto L = static_cast<size_t>(I);
        std::vector<size_t> Start(Ranks[L].size() + 1, 0);
        for (std::uint32_t Row = 0; Row < Rows; ++Row) {
            // Counts are kept one place up, so the running sum turns Start[r] into the first place
            // of rank r. Rows with ranks 1, 0, 1, 0 give 0, 2, 4 and the order 1, 3, 0, 2.
            ++Start[RankOf(L, Row) + 1];
        }
        for (size_t K = 1; K < Start.size(); ++K) {
            Start[K] += Start[K - 1];
        }
        // The last level sorts the rows in view order, the ones before it the order so far.
        const bool FromViewOrder = I == N - 1;
        if (!FromViewOrder && !Sorted) {
            Sorted = MakeLargeArrayKx<std::uint32_t>(Rows);
        }
        std::uint32_t* To = FromViewOrder ? Order.get() : Sorted.get();
        for (size_t K = 0; K < Rows; ++K) {
            const std::uint32_t Row = FromViewOrder ? static_cast<std::uint32_t>(K) : Order[K];
            // Moving the rank's start along puts rows of equal rank one after another in the order
            // they are read, which is what keeps the earlier passes' order.
            To[Start[RankOf(L, Row)]++] = Row;
        }
        if (!FromViewOrder) {
            Order.swap(Sorted);
        }
    }
    Sorted.reset();
    // The rows of the deepest group starting at place K: its children, made room for at once.
    const auto RunFrom = [&](size_t K) {
        const std::uint32_t First = Order[K];
        size_t End = K + 1;
        for (; End < Rows; ++End) {
            bool Same = true;
            for (size_t L = 0; L < static_cast<size_t>(N) && Same; ++L) {
                Same = RankOf(L, Order[End]) == RankOf(L, First);
            }
            if (!Same) {
                break;
            }
        }
        return static_cast<int>(End - K);
    };
    // One pass makes the groups, taking over the groups of the last build whose keys remain.
    Root()->SetFooterItemCount(0);
    ForEachGroup(Root(), [](TGroupDataTreeNodeKx* Group) { Group->SetFooterItemCount(0); });
    // The records by view number, written in place: a million rows' nodes are not copied there.
    FRecords.Reset(RowCount);
    std::vector<TGroupDataTreeNodeKx*> Path(static_cast<size_t>(N) + 1, nullptr);
    Path[0] = Root();
    if (N == 0 && Rows > 0) {
        Root()->ReserveChildren(Root()->FullItemCount() + RowCount);
    }
    std::vector<int> Cursor(static_cast<size_t>(N), 0);
    std::vector<std::uint32_t> PrevRank(static_cast<size_t>(N), 0);
    std::vector<TGroupDataTreeNodeKx*> GroupOfRank(TotalsByKey ? Ranks[0].size() : 0, nullptr);
    for (size_t K = 0; K < Rows; ++K) {
        const std::uint32_t Row = Order[K];
        // The outermost level at which this row's rank differs from the last row's. That level and
        // all below it move to another group; N means the row joins the current one. The first row
        // opens every level.
        int Changed = K == 0 ? 0 : N;
        for (int I = 0; I < N && Changed == N; ++I) {
            if (RankOf(static_cast<size_t>(I), Row) != PrevRank[static_cast<size_t>(I)]) {
                Changed = I;
            }
        }
        for (int I = Changed; I < N; ++I) {
            const auto L = static_cast<size_t>(I);
            const std::uint32_t Id = Ids[L].Ids[Row];
            PrevRank[L] = RankOf(L, Row);
            const Variant& Key = Keys[L][Id];
            TGroupDataTreeNodeKx* Parent = Path[L];
            TGridDataGroupLevelKx* Level = Levels[L];
            int& At = Cursor[L];
            TGroupDataTreeNodeKx* Group = nullptr;
            // Old and new groups are in the same order, so each cursor only moves forward. With
            // old groups A and C and new keys B and C, A is passed, B goes in before C, and C is
            // taken over. Passed groups stay without rows until DeleteEmptyNodes.
            while (At < Parent->FullItemCount()) {
                TGroupDataTreeNodeKx* Old = Parent->Items(At);
                const TVariantRelationship Rel = CompareVariants(Old->KeyValue(), Key);
                if (IsBefore(Rel, Level->SortOrder())) {
                    ++At;
                    continue;
                }
                if (!IsAfter(Rel, Level->SortOrder())) {
                    Group = Old;
                }
                break;
            }
            if (!Group) {
                Group = Cast(CreateNode(String(), nullptr));
                if (At < Parent->FullItemCount()) {
                    AttachNode(Group, Parent->Items(At), naInsertKx, true);
                } else {
                    // Added at the end without reindexing the siblings, while a group put between
                    // others shifts their indexes and has them set again.
                    AttachNode(Group, Parent, naAddChildKx, false);
                }
                Group->Part().DataGroupLevel = Level;
                Group->FNodeType = dntDataGroupKx;
                SetViewNo(Group, static_cast<int>(Row));
                Group->Part().KeyValue = Key;
                Group->Part().DisplayValue = Level->GetKeyValueAsText(Group);
                Group->SetExpanded(FGridDataGroups->DefaultStateExpanded());
                Group->RowDataChanged();
            }
            if (L + 1 == static_cast<size_t>(N)) {
                Group->ReserveChildren(Group->FullItemCount() + RunFrom(K) + Level->VisibleFootersCount());
            }
            if (TotalsByKey) {
                GroupOfRank[PrevRank[0]] = Group;
            }
            // Steps over the group just used, so the next key is compared with what follows it.
            ++At;
            Path[L + 1] = Group;
            if (L + 1 < Cursor.size()) {
                // The parent of the next level has changed, so its old groups are looked at from
                // the first again.
                Cursor[L + 1] = 0;
            }
        }
        // A group carries its first row's number, whatever order the deeper levels give its rows.
        for (int I = 1; I <= N; ++I) {
            TGroupDataTreeNodeKx* Group = Path[static_cast<size_t>(I)];
            // A group from the last build starts at -1. With deeper levels the rows may come as 7,
            // then 3, and the group's number drops to 3. The field can be read directly, as
            // DetachRecordNodes left no shifts pending.
            if (Group->FDataSetRecordViewNo == -1 || static_cast<int>(Row) < Group->FDataSetRecordViewNo) {
                SetViewNo(Group, static_cast<int>(Row));
            }
        }
        TGroupDataTreeNodeKx* Rec;
        if (Spare.empty()) {
            Rec = Cast(CreateNode(String(), nullptr));
        } else {
            Rec = Spare.back();
            Spare.pop_back();
            // The node still carries what it had in the last build; this clears it before number,
            // values row and height are set.
            Rec->ResetForReuse();
        }
        SetViewNo(Rec, static_cast<int>(Row));
        if (Slots) {
            Rec->FValueRow = Row;
        }
        if (Grid) {
            Rec->SetRowHeight(Heights.empty() ? FirstHeight : Heights[Row]);
        }
        AttachNode(Rec, Path[static_cast<size_t>(N)], naAddChildKx, false);
        // Rows arrive in tree order, so each is written to the place of its own number, which
        // Reset made beforehand.
        FRecords.Set(static_cast<int>(Row), Rec);
    }
    if (TotalsByKey) {
        // Keys that compare equal share a group: their totals are added up there.
        for (TGroupDataTreeNodeKx* Group : GroupOfRank) {
            if (Group) {
                Group->Part().Stats = std::make_unique<TGroupFooterStatsKx>();
                Group->Part().Stats->Columns.resize(FSlotColumns.size());
            }
        }
        for (size_t Id = 0; Id < KeyTotals.size(); ++Id) {
            if (TGroupDataTreeNodeKx* Group = GroupOfRank[Ranks[0][Id]]) {
                // Two ids can have one rank, such as those of 1 and 1.0, so a group may take in
                // the totals of several ids.
                MergeGroupTotals(*Group->Part().Stats, KeyTotals[Id]);
            }
        }
        FDeepestTotalsBuilt = true;
    }
    // Appended children took their exact indexes; groups put between others were indexed then.
    return true;
}

// Detaches the old records but keeps groups, so those whose keys come back keep their expanded
// state. The work runs inside one update; footer totals are recalculated only after it has closed.
void TGridGroupDataTreeKx::RebuildDataTreeEx(IMemTableKx* AIntMemTable) {
    {
        BeginUpdate();
        TScopeExit Close([&] { EndUpdate(); });
        // The last build's record nodes serve again: a million frees and allocations less.
        std::vector<TGroupDataTreeNodeKx*> Spare;
        // Nodes left over are out of the tree and nothing else would free them. This runs on an
        // exception too.
        TScopeExit FreeSpare([&] {
            for (TGroupDataTreeNodeKx* Node : Spare) {
                Node->Free();
            }
        });
        DetachRecordNodes(&Spare);
        if (!BuildFromSortedKeys(AIntMemTable, Spare)) {
            const bool Slots = PrepareFooterSlots();
            const int N = FGridDataGroups->ActiveGroupLevelsCount();
            Variant Key = VarArrayCreate({0, N}, varVariant);
            const int RowCount = AIntMemTable ? AIntMemTable->InstantReadRowCount() : 0;
            for (int R = 0; R < RowCount; ++R) {
                TInstantRead Read(AIntMemTable, R);
                for (int I = 0; I < N; ++I) {
                    Key.PutElement(I, FGridDataGroups->GetActiveGroupLevels(I)->GetKeyValue());
                }
                Key.PutElement(N, Variant(R));
                TGroupDataTreeNodeKx* Node = PlaceRecord(R, Key);
                // Rows come in view order into an index that is still empty here, so each record's
                // place is its number.
                FRecords.PushBack(Node);
                if (Slots) {
                    ReadRowValues(Node);
                }
                if (GridIntf()) {
                    Node->SetRowHeight(GridIntf()->CalcDataRowHeight());
                }
            }
        }
        DeleteEmptyNodes();
    }
    RecalculateFootersAfterBuild();
}

// Whether the row would be placed elsewhere under Key. The path is checked from the deepest level
// up; a key that is neither before nor after its group's counts as the same.
bool TGridGroupDataTreeKx::KeyMovesRow(TGroupDataTreeNodeKx* Node, const Variant& Key) {
    int I = FGridDataGroups->ActiveGroupLevelsCount() - 1;
    TGroupDataTreeNodeKx* Up = Node->Parent();
    for (; Up && Up != Root(); Up = Up->Parent(), --I) {
        if (I < 0 || Up->NodeType() != dntDataGroupKx) {
            return true;
        }
        const TVariantRelationship Rel = CompareVariants(Up->KeyValue(), Key.GetElement(I));
        const TSortOrderKx SortOrder = FGridDataGroups->GetActiveGroupLevels(I)->SortOrder();
        if (IsBefore(Rel, SortOrder) || IsAfter(Rel, SortOrder)) {
            return true;
        }
    }
    // The climb must use up exactly the active levels on reaching the root. A path of another
    // length belongs to other levels, so the row is placed anew.
    if (I != -1 || !Up) {
        return true;
    }
    // A row placed last by its insert key moves to its number's place.
    TGroupDataTreeNodeKx* Parent = Node->Parent();
    const int At = Node->Index();
    const int ViewNo = Node->DataSetRecordViewNo();
    if (At < 0 || At >= Parent->Count() || Parent->GetDataItem(At) != Node) {
        return true;
    }
    // A group's rows are in number order, so looking at the two neighbours is enough. A row with
    // number 5 standing after one with 9 has to move.
    return (At > 0 && Parent->GetDataItem(At - 1)->DataSetRecordViewNo() > ViewNo) ||
           (At + 1 < Parent->Count() && Parent->GetDataItem(At + 1)->DataSetRecordViewNo() < ViewNo);
}

// Whether totals can follow a single row's change. Without footers there is nothing to keep, so
// the answer is true and the slots are emptied. False makes the callers recalculate all footer
// values.
bool TGridGroupDataTreeKx::KeepsFootersByRow() {
    if (!AnyFootersDefined()) {
        FSlotColumns.clear();
        FSlotFields.clear();
        return true;
    }
    return FFootersTyped && PrepareFooterSlots();
}

void TGridGroupDataTreeKx::RecordInserted(int RecNum) {
    // The index first: a compaction the shift may start numbers the records by their place there.
    if (RecNum >= 0 && RecNum <= FRecords.Count()) {
        TGroupDataTreeNodeKx* const None = nullptr;
        // Holds the new row's place with null until its node exists.
        FRecords.Insert(RecNum, &None, 1);
    }
    // Shifted before the node is made: PlaceRecord stamps the node as up to date, so its own
    // number is not moved. A row inserted at 4 makes the old 4 become 5.
    ShiftViewNumbers(RecNum, 1);
    IMemTableKx* Table = MemTable();
    TGroupDataTreeNodeKx* Node;
    bool Inserting = false;
    const bool Typed = KeepsFootersByRow();
    {
        TInstantRead Read(Table, RecNum);
        Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(RecNum);
        TDataSet* DataSet = GridIntf() ? GridIntf()->GroupingDataSet() : nullptr;
        Inserting = DataSet && DataSet->State() == dsInsert && Table && Table->CurrentViewRow() == RecNum;
        if (Inserting) {
            // The inserting key's group values are written into the row's fields before the key is
            // cleared. The key serves one insert; later ones go by the values of their own rows.
            SetDataSetkeyValue();
            if (!FGridDataGroups->InsertingKeyValue().IsEmpty()) {
                Key = FGridDataGroups->InsertingKeyValue();
            }
            FGridDataGroups->ClearInsertingKeyValue();
        }
        Node = PlaceRecord(RecNum, Key);
        if (Typed) {
            ReadRowValues(Node);
        }
    }
    if (RecNum >= 0 && RecNum < FRecords.Count()) {
        FRecords.Set(RecNum, Node);
    }
    // Opening the path may rebuild the flat list, and then the new row is already in it. Inserting
    // it again would list it twice, so a changed generation leads to a rebuild instead.
    const unsigned Generation = FFlatGeneration;
    if (Inserting) {
        ExpandNodePathToView(Node);
    }
    if (!Typed) {
        FFootersTyped = false;
        RecalculateFootersValues();
        RebuildFlatVisibleList();
        NotifyFlatListChanged();
        return;
    }
    AddRowToPath(Node, 1);
    RowFootersChanged(Node->Parent(), nullptr);
    Node->UpdateRowHeight();
    if (Generation != FFlatGeneration) {
        RebuildFlatVisibleList();
    } else {
        InsertIntoFlatList(LoneTop(Node));
    }
    NotifyFlatListChanged();
}

// Keeps or moves the row's node and corrects only the totals on its path. A row with no node means
// the tree does not match the table, and everything is built again.
void TGridGroupDataTreeKx::RecordChanged(int RecordViewNo) {
    TGroupDataTreeNodeKx* Node = GetNodeByRecordViewNo(RecordViewNo);
    if (!Node) {
        RebuildDataTreeEx(MemTable());
        return;
    }
    const bool Typed = KeepsFootersByRow();
    const Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(RecordViewNo);
    if (Typed) {
        // Takes out the values stored for the row at its last read, so it must come before they
        // are cleared or read anew.
        AddRowToPath(Node, -1);
    }
    if (KeyMovesRow(Node, Key)) {
        TGroupDataTreeNodeKx* OldParent = Node->Parent();
        // Done while the node is still in the tree, as its flat place is worked out from its
        // parent and index. LoneTop includes the groups that DeleteRecordNode is about to delete
        // with the row.
        const bool Removed = RemoveFromFlatList(LoneTop(Node));
        if (Typed) {
            // The old path's totals are final before its groups may go; a look for a new extreme
            // there must not see the row.
            ClearRowValues(Node);
            RowFootersChanged(OldParent, nullptr);
        }
        DeleteRecordNode(Node);
        TGroupDataTreeNodeKx* Moved;
        {
            TRowRead Read(MemTable(), RecordViewNo);
            Moved = PlaceRecord(RecordViewNo, Key);
            if (Typed) {
                ReadRowValues(Moved);
            }
        }
        if (RecordViewNo >= 0 && RecordViewNo < FRecords.Count()) {
            FRecords.Set(RecordViewNo, Moved);
        }
        if (!Typed) {
            RebuildFlatVisibleList();
            NotifyFlatListChanged();
            RecalculateFootersValues();
            return;
        }
        AddRowToPath(Moved, 1);
        RowFootersChanged(Moved->Parent(), nullptr);
        Moved->UpdateRowHeight();
        if (!Removed) {
            RebuildFlatVisibleList();
        } else {
            InsertIntoFlatList(LoneTop(Moved));
        }
        NotifyFlatListChanged();
        return;
    }
    // The row stays where it is, so the flat list needs no change and only the grid's height for
    // it is refreshed.
    const int K = IndexOfVisibleNode(Node);
    if (K >= 0 && GridIntf()) {
        GridIntf()->UpdateDataRowHeight(K);
    }
    if (!Typed) {
        FFootersTyped = false;
        RecalculateFootersValues();
        return;
    }
    {
        TRowRead Read(MemTable(), RecordViewNo);
        ReadRowValues(Node);
    }
    AddRowToPath(Node, 1);
    RowFootersChanged(Node->Parent(), nullptr);
    Node->UpdateRowHeight();
}

// Totals first, then the flat list, the node, its place in the index and last the shift. Each step
// needs what the next removes: the totals need the stored values, the flat place needs the node's
// position.
void TGridGroupDataTreeKx::RecordDeleted(int RecNum) {
    const bool Typed = KeepsFootersByRow();
    bool ListStale = false;
    if (TGroupDataTreeNodeKx* Node = GetNodeByRecordViewNo(RecNum)) {
        if (Typed) {
            AddRowToPath(Node, -1);
            ClearRowValues(Node);
            RowFootersChanged(Node->Parent(), nullptr);
        }
        ListStale = !RemoveFromFlatList(LoneTop(Node));
        DeleteRecordNode(Node);
    } else {
        ListStale = true;
    }
    if (RecNum >= 0 && RecNum < FRecords.Count()) {
        // Must come before the shift, because a compaction started there numbers records by their
        // place. Until this point the deleted node's place holds null.
        FRecords.Erase(RecNum, 1);
    }
    // The rows behind the deleted one move up: with row 4 gone, 5 becomes 4.
    ShiftViewNumbers(RecNum + 1, -1);
    if (!Typed) {
        FFootersTyped = false;
        RecalculateFootersValues();
        RebuildFlatVisibleList();
        NotifyFlatListChanged();
        return;
    }
    // Set when the rows could not be cut out of the flat list in place, or when the row had no
    // node.
    if (ListStale) {
        RebuildFlatVisibleList();
    }
    NotifyFlatListChanged();
}

// Climbs from the deleted row and removes each group left without data, stopping at the root or at
// the first group that still has some. Footers do not keep a group alive, as Count() leaves them
// out.
void TGridGroupDataTreeKx::DeleteWithEmptyAncestors(TGroupDataTreeNodeKx* RecNode) {
    TGroupDataTreeNodeKx* Parent = RecNode->Parent();
    DeleteNode(RecNode, true);
    for (int I = 0; I < FGridDataGroups->ActiveGroupLevelsCount(); ++I) {
        if (!Parent || Parent == Root() || Parent->Count() > 0) {
            return;
        }
        TGroupDataTreeNodeKx* Up = Parent->Parent();
        DeleteNode(Parent, true);
        Parent = Up;
    }
}

void TGridGroupDataTreeKx::DeleteRecordNode(TGroupDataTreeNodeKx* RecNode) {
    DeleteWithEmptyAncestors(RecNode);
}

// The number and key are read before the node goes. Only the tree and the record index are
// updated; footer totals and the flat list are left to the caller.
void TGridGroupDataTreeKx::UpdateRecordNodePosInTree(TGroupDataTreeNodeKx* RecNode) {
    const int ViewNo = RecNode->DataSetRecordViewNo();
    const Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(ViewNo);
    DeleteRecordNode(RecNode);
    TInstantRead Read(MemTable(), ViewNo);
    TGroupDataTreeNodeKx* Node = PlaceRecord(ViewNo, Key);
    if (ViewNo >= 0 && ViewNo < FRecords.Count()) {
        FRecords.Set(ViewNo, Node);
    }
}

namespace {

// Deletes the record nodes below Node, or, given Spare, unlinks them into it for another build.
void DeleteRecordChildren(TGridGroupDataTreeKx* Tree, TGroupDataTreeNodeKx* Node,
                          std::vector<TGroupDataTreeNodeKx*>* Spare) {
    // Runs from the back so that a removal does not move the children still to come. Nothing is
    // reindexed here; DetachRecordNodes does it once for the whole tree.
    for (int I = Node->FullItemCount() - 1; I >= 0; --I) {
        TGroupDataTreeNodeKx* Child = Node->Items(I);
        if (IsRecord(Child)) {
            // Only a visible node without children matches a new one after ResetForReuse; the
            // others are deleted.
            if (Spare && Child->Visible() && Child->FullItemCount() == 0) {
                Tree->DetachNode(Child, false);
                Spare->push_back(Child);
            } else {
                Tree->DeleteNode(Child, false);
            }
        } else if (Child->NodeType() == dntDataGroupKx) {
            DeleteRecordChildren(Tree, Child, Spare);
        }
    }
}

} // namespace

void TGridGroupDataTreeKx::DeleteRecordNodes() {
    DetachRecordNodes(nullptr);
}

void TGridGroupDataTreeKx::DetachRecordNodes(std::vector<TGroupDataTreeNodeKx*>* Spare) {
    // Emptied first, so that deleting records does not look each of them up in the index.
    FRecords.Clear();
    DeleteRecordChildren(this, Root(), Spare);
    // No record is left in the tree: the values start again with the next rows read.
    if (Spare) {
        for (TGroupDataTreeNodeKx* Node : *Spare) {
            // The reset below makes all values rows invalid. A node still naming one could later
            // clear a row that belongs to another record.
            Node->ForgetValueRow();
        }
    }
    FValues->Reset(FValues->Slots());
    // The pending shifts are dropped unapplied because every node left gets number -1 below.
    // Moving the base on keeps epochs rising, so old stamps are not taken for new ones.
    FViewShiftBase += static_cast<unsigned>(FViewShifts.size());
    FViewShifts.clear();
    ReindexChildren(Root(), true, -1, -1);
    const int N = FGridDataGroups->ActiveGroupLevelsCount();
    TGroupDataTreeNodeKx* Node = GetFirst();
    while (Node) {
        SetViewNo(Node, -1);
        const int Depth = Node->Level();
        // A node at depth 1 belongs to level 0. Empty groups whose level is no longer the active
        // one at their depth go now; those still in place are kept for the next build to take
        // over.
        const bool LevelActive =
            Depth >= 1 && Depth <= N && FGridDataGroups->GetActiveGroupLevels(Depth - 1) == Node->DataGroupLevel();
        if (Node->NodeType() == dntDataGroupKx && Node->Count() == 0 && !LevelActive) {
            TGroupDataTreeNodeKx* After = Node;
            // Finds the next node outside Node's own subtree, which is deleted with it: its next
            // sibling or, failing that, the next sibling of the nearest ancestor that has one.
            // This has to be known before the delete.
            while (After && !GetNextSibling(After)) {
                After = After->Parent() == Root() ? nullptr : After->Parent();
            }
            After = After ? Cast(GetNextSibling(After)) : nullptr;
            DeleteNode(Node, true);
            Node = After;
            continue;
        }
        Node = GetNext(Node);
    }
    ReindexChildren(Root(), true, -1, -1);
}

namespace {

// Deletes the groups left without data below Node, deepest first.
void DeleteEmptyGroupsBelow(TGridGroupDataTreeKx* Tree, TGroupDataTreeNodeKx* Node) {
    // A node's data children are all groups or all records: a group of records has none to visit.
    if (Node->Count() == 0 || Node->GetDataItem(0)->NodeType() != dntDataGroupKx) {
        return;
    }
    // Back to front, so deleting a child leaves the indexes still to be visited unchanged.
    // Children are emptied before they are tested, so a group whose groups all go is deleted too.
    for (int I = Node->Count() - 1; I >= 0; --I) {
        TGroupDataTreeNodeKx* Child = Node->GetDataItem(I);
        if (Child->NodeType() != dntDataGroupKx) {
            continue;
        }
        DeleteEmptyGroupsBelow(Tree, Child);
        if (Child->Count() == 0) {
            Tree->DeleteNode(Child, true);
        }
    }
}

} // namespace

void TGridGroupDataTreeKx::DeleteEmptyNodes() {
    DeleteEmptyGroupsBelow(this, Root());
}

TGroupDataTreeNodeKx* TGridGroupDataTreeKx::GetFirstNodeAtLevel(int Level) const {
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (Node->Level() == Level) {
            return Node;
        }
    }
    return nullptr;
}

TGroupDataTreeNodeKx* TGridGroupDataTreeKx::GetNextNodeAtLevel(TGroupDataTreeNodeKx* Node, int Level) const {
    for (Node = GetNext(Node); Node; Node = GetNext(Node)) {
        if (Node->Level() == Level) {
            return Node;
        }
    }
    return nullptr;
}

void TGridGroupDataTreeKx::DeleteRecordNodesUpToLevel(int Level) {
    TGroupDataTreeNodeKx* Node = GetFirstNodeAtLevel(Level);
    while (Node) {
        if (Node->NodeType() != dntDataGroupKx) {
            Node = GetNextNodeAtLevel(Node, Level);
            continue;
        }
        // Taken before the delete. A node at the same level cannot lie inside Node's subtree, so
        // it survives.
        TGroupDataTreeNodeKx* Next = GetNextNodeAtLevel(Node, Level);
        DeleteNode(Node, true);
        Node = Next;
    }
}

// The index entry counts only if the node agrees about its number; otherwise the whole tree is
// searched. Null means no record has that number.
TGroupDataTreeNodeKx* TGridGroupDataTreeKx::GetNodeByRecordViewNo(int RecordViewNo) const {
    if (RecordViewNo >= 0 && RecordViewNo < FRecords.Count()) {
        TGroupDataTreeNodeKx* Node = FRecords.At(RecordViewNo);
        if (Node && Node->DataSetRecordViewNo() == RecordViewNo) {
            return Node;
        }
    }
    // A walk reads every row's number: each is caught up once, not on every pending shift.
    CatchUpAllViewNumbers();
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (IsRecord(Node) && Node->DataSetRecordViewNo() == RecordViewNo) {
            return Node;
        }
    }
    return nullptr;
}

// The place of a node in the flat list without a search, or -1 if it is not known. The place
// worked out is checked against the list itself, so a stale one is not returned. A record with
// index 3 in a group listed at 10 is at 14.
int TGridGroupDataTreeKx::ListedIndex(const TGroupDataTreeNodeKx* Node) const {
    const auto Listed = [this](int Index, const TGroupDataTreeNodeKx* Of) {
        return Index >= 0 && Index < FlatVisibleCount() && FFlatVisibleList.At(Index) == Of;
    };
    // Groups and footer rows know their places; a record's follows from its group's and its index.
    if (!IsRecord(Node)) {
        return Node->Part().FlatGeneration == FFlatGeneration && Listed(Node->Part().FlatIndex, Node)
                   ? Node->Part().FlatIndex
                   : -1;
    }
    const TGroupDataTreeNodeKx* Parent = Node->Parent();
    if (!Parent) {
        return -1;
    }
    // The root is not listed, so records directly below it start at 0. For another parent, 0 means
    // its place is unknown.
    const int Base = Parent == Root() ? 0 : ListedIndex(Parent) + 1;
    return Base > 0 || Parent == Root() ? (Listed(Base + Node->Index(), Node) ? Base + Node->Index() : -1) : -1;
}

int TGridGroupDataTreeKx::IndexOfVisibleNode(const TGroupDataTreeNodeKx* Node) const {
    if (const int Index = Node ? ListedIndex(Node) : -1; Index >= 0) {
        return Index;
    }
    return FFlatVisibleList.Find(Node);
}

// Climbs while the parent has this one data child. A row alone in its group, which is alone in its
// own parent, gives that parent: the whole branch that came with the row or goes with it.
TGroupDataTreeNodeKx* TGridGroupDataTreeKx::LoneTop(TGroupDataTreeNodeKx* RecNode) const {
    TGroupDataTreeNodeKx* Top = RecNode;
    for (int Levels = FGridDataGroups->ActiveGroupLevelsCount(); Levels > 0; --Levels) {
        TGroupDataTreeNodeKx* Parent = Top->Parent();
        if (!Parent || Parent == Root() || Parent->Count() != 1) {
            break;
        }
        Top = Parent;
    }
    return Top;
}

// Records and groups always take a line. The root's footers do not, nor does a group's first
// footer when the level shows it in the group's own row; other footers follow their Visible
// setting.
bool TGridGroupDataTreeKx::FlatRowShown(const TGroupDataTreeNodeKx* Node) const {
    if (Node->NodeType() != dntDataGroupFooterKx) {
        return true;
    }
    const TGroupDataTreeNodeKx* Parent = Node->Parent();
    if (Parent == Root()) {
        return false;
    }
    const bool InGroupRow =
        Parent->DataGroupLevel() && Parent->DataGroupLevel()->FooterInGroupRow() && Parent->GetFooterItem(0) == Node;
    return !InGroupRow && Node->DataGroupFooter() && Node->DataGroupFooter()->Visible();
}

// The flat index of the first line behind Node and all below it: the next sibling, else the
// parent's first shown footer, else the same question for the parent, and at the root the end of
// the list. -1 means it cannot be told.
int TGridGroupDataTreeKx::FlatIndexAfter(const TGroupDataTreeNodeKx* Node) const {
    for (;;) {
        const TGroupDataTreeNodeKx* Parent = Node->Parent();
        if (!Parent) {
            return -1;
        }
        const int At = Node->Index();
        if (At < 0 || At >= Parent->Count() || Parent->GetDataItem(At) != Node) {
            return -1;
        }
        if (At + 1 < Parent->Count()) {
            return ListedIndex(Parent->GetDataItem(At + 1));
        }
        for (int F = 0; F < Parent->FooterItemCount(); ++F) {
            if (FlatRowShown(Parent->GetFooterItem(F))) {
                return ListedIndex(Parent->GetFooterItem(F));
            }
        }
        if (Parent == Root()) {
            return FlatVisibleCount();
        }
        Node = Parent;
    }
}

template <typename TVisit>
void TGridGroupDataTreeKx::ForEachFlatRow(TGroupDataTreeNodeKx* Node, const TVisit& Visit) const {
    if (!FlatRowShown(Node)) {
        return;
    }
    Visit(Node);
    // A closed group is listed itself, but nothing below it, its footers included.
    if (!Node->Expanded()) {
        return;
    }
    for (int I = 0; I < Node->FullItemCount(); ++I) {
        if (Node->Items(I)->Visible()) {
            ForEachFlatRow(Node->Items(I), Visit);
        }
    }
}

void TGridGroupDataTreeKx::ShiftFlatRows(int From, int Delta) {
    // FListedRows is kept sorted by FlatIndex, so the first row to move is found by halving.
    // Records store no place and need no change here.
    auto First = std::lower_bound(FListedRows.begin(), FListedRows.end(), From,
                                  [](const TGroupDataTreeNodeKx* Row, int At) { return Row->Part().FlatIndex < At; });
    for (; First != FListedRows.end(); ++First) {
        (*First)->Part().FlatIndex += Delta;
    }
}

// The rows of a subtree a single row's insert made go in at their place, and those its delete
// leaves empty go out, without walking the rest of the list.
void TGridGroupDataTreeKx::InsertIntoFlatList(TGroupDataTreeNodeKx* Top) {
    if (!Top->Visible() || !GetPathVisible(Top, true)) {
        return;
    }
    // A record goes after the row before it: the rows after it in its group are not yet moved on
    // in the list, while their indexes in the group are.
    int Position;
    if (IsRecord(Top)) {
        TGroupDataTreeNodeKx* Parent = Top->Parent();
        const int At = Top->Index();
        const int Before = At > 0             ? ListedIndex(Parent->GetDataItem(At - 1))
                           : Parent == Root() ? -1
                                              : ListedIndex(Parent);
        // At index 0 directly below the root there is no line before, and -1 + 1 gives the right
        // place 0. In other cases -1 means unknown and leads to a rebuild.
        Position = Before >= 0 || (At == 0 && Parent == Root()) ? Before + 1 : -1;
    } else {
        Position = FlatIndexAfter(Top);
    }
    if (Position < 0) {
        RebuildFlatVisibleList();
        return;
    }
    std::vector<TGroupDataTreeNodeKx*> Rows;
    auto Collect = [&Rows](TGroupDataTreeNodeKx* Row) { Rows.push_back(Row); };
    ForEachFlatRow(Top, Collect);
    FFlatVisibleList.Insert(Position, Rows.data(), static_cast<int>(Rows.size()));
    // The lines already listed make room before the new ones get their places, or the new ones
    // would be moved as well. Inserting 2 lines at 5 moves a group from 5 to 7, and the new lines
    // take 5 and 6.
    ShiftFlatRows(Position, static_cast<int>(Rows.size()));
    std::vector<TGroupDataTreeNodeKx*> Listed;
    for (size_t K = 0; K < Rows.size(); ++K) {
        if (!IsRecord(Rows[K])) {
            Rows[K]->Part().FlatIndex = Position + static_cast<int>(K);
            Rows[K]->Part().FlatGeneration = FFlatGeneration;
            Listed.push_back(Rows[K]);
        }
    }
    auto At =
        std::lower_bound(FListedRows.begin(), FListedRows.end(), Position,
                         [](const TGroupDataTreeNodeKx* Row, int Index) { return Row->Part().FlatIndex < Index; });
    FListedRows.insert(At, Listed.begin(), Listed.end());
}

// True when the list is right afterwards, which includes a row that was hidden and so not listed.
// False means its lines could not be located and the caller must rebuild the list.
bool TGridGroupDataTreeKx::RemoveFromFlatList(TGroupDataTreeNodeKx* Top) {
    if (!Top->Visible() || !GetPathVisible(Top, true)) {
        return true;
    }
    const int Position = ListedIndex(Top);
    const int End = FlatIndexAfter(Top);
    if (Position < 0 || End <= Position) {
        return false;
    }
    FFlatVisibleList.Erase(Position, End - Position);
    const auto ByIndex = [](const TGroupDataTreeNodeKx* Row, int Index) { return Row->Part().FlatIndex < Index; };
    auto From = std::lower_bound(FListedRows.begin(), FListedRows.end(), Position, ByIndex);
    auto To = std::lower_bound(From, FListedRows.end(), End, ByIndex);
    for (auto It = From; It != To; ++It) {
        (*It)->Part().FlatGeneration = 0;
    }
    FListedRows.erase(From, To);
    ShiftFlatRows(End, Position - End);
    return true;
}

// Walks the list from its start. A group carries its first row's number and comes before that row,
// so for such a row the group's place is returned. -1 means neither is listed.
int TGridGroupDataTreeKx::IndexOfVisibleRecordViewNo(int RecordViewNo) const {
    CatchUpAllViewNumbers();
    int Index = 0;
    for (const TNodeSequenceKx::TChunk& Chunk : FFlatVisibleList.Chunks()) {
        for (const TGroupDataTreeNodeKx* Node : Chunk) {
            // A footer row stands for no row of its own, whatever number it carries.
            if (Node->NodeType() != dntDataGroupFooterKx && Node->DataSetRecordViewNo() == RecordViewNo) {
                return Index;
            }
            ++Index;
        }
    }
    return -1;
}

// Writes the inserting key's group values into the new row's fields, so the row belongs to the
// group it was started in. Columns without a field are passed over, and without a key nothing is
// written.
void TGridGroupDataTreeKx::SetDataSetkeyValue() {
    const Variant& Key = FGridDataGroups->InsertingKeyValue();
    if (Key.IsEmpty() || !GridIntf()) {
        return;
    }
    for (int I = 0; I < FGridDataGroups->ActiveGroupLevelsCount(); ++I) {
        TPersistent* Column = FGridDataGroups->GetActiveGroupLevels(I)->Column();
        if (TField* Field = GridIntf()->ColumnField(Column)) {
            WriteFieldValueKx(Field, Key.GetElement(I));
        }
    }
}

void TGridGroupDataTreeKx::ExpandNodePathToView(TGroupDataTreeNodeKx* Node) {
    for (TGroupDataTreeNodeKx* X = Node->Parent(); X && X != Root(); X = X->Parent()) {
        X->SetExpanded(true);
    }
}

void TGridGroupDataTreeKx::ExpandedChanged(TBaseTreeNodeKx* Node) {
    TTreeListKx::ExpandedChanged(Node);
    // Inside an update the list is left alone; those who open one rebuild it once themselves
    // instead of once for each node.
    if (FUpateCount == 0) {
        RebuildFlatVisibleList();
    }
}

void TGridGroupDataTreeKx::CollapseLevelNodes(int Level) {
    {
        BeginUpdate();
        TScopeExit Close([&] { EndUpdate(); });
        for (TGroupDataTreeNodeKx* Node = GetFirstNodeAtLevel(Level); Node; Node = GetNextNodeAtLevel(Node, Level)) {
            Node->SetExpanded(false);
        }
    }
    RebuildFlatVisibleList();
}

void TGridGroupDataTreeKx::ExpandLevelNodes(int Level) {
    {
        BeginUpdate();
        TScopeExit Close([&] { EndUpdate(); });
        for (TGroupDataTreeNodeKx* Node = GetFirstNodeAtLevel(Level); Node; Node = GetNextNodeAtLevel(Node, Level)) {
            Node->SetExpanded(true);
        }
    }
    RebuildFlatVisibleList();
}

// Records and footers compare as equal, so only groups are put in order. Keys without an order
// count as equal too. A non-null ParamSort turns the result round for descending order.
int TGridGroupDataTreeKx::CompareNodes(TBaseTreeNodeKx* Node1, TBaseTreeNodeKx* Node2, TObject* ParamSort) {
    auto* A = Cast(Node1);
    auto* B = Cast(Node2);
    if (A->NodeType() != dntDataGroupKx) {
        return 0;
    }
    const TVariantRelationship Rel = CompareVariants(A->KeyValue(), B->KeyValue());
    const int Result = Rel == vrLessThan ? -1 : Rel == vrGreaterThan ? 1 : 0;
    // ParamSort carries the sort order as a tag, not an object.
    return ParamSort ? -Result : Result;
}

// The groups of level 0 are the root's children; those of level 2 are children of the nodes at
// depth 2. So sorting one level means sorting the children of every node at depth LevelIndex.
void TGridGroupDataTreeKx::ResortLevel(int LevelIndex, TSortOrderKx SortOrder) {
    TObject* Param = SortOrder == soDescKx ? reinterpret_cast<TObject*>(static_cast<std::intptr_t>(1)) : nullptr;
    const TCompareNodesKx Compare(this, &TGridGroupDataTreeKx::CompareNodes);
    if (LevelIndex == 0) {
        Root()->SortChildren(Param, false, Compare);
    } else {
        BeginUpdate();
        TScopeExit Close([&] { EndUpdate(); });
        for (TGroupDataTreeNodeKx* Node = GetFirstNodeAtLevel(LevelIndex); Node;
             Node = GetNextNodeAtLevel(Node, LevelIndex)) {
            Node->SortChildren(Param, false, Compare);
        }
    }
    RebuildFlatVisibleList();
}

void TGridGroupDataTreeKx::RebuildFlatVisibleList() {
    FFlatVisibleList.Clear();
    FListedRows.clear();
    // Makes every place stored in a node out of date at once, without visiting nodes that are no
    // longer listed.
    ++FFlatGeneration;
    // Depth first through the open groups, the way a visible walk goes, without its sibling searches;
    // straight into the list, which a million rows would otherwise pass through a copy of first.
    auto Append = [this](TGroupDataTreeNodeKx* Node) {
        if (!IsRecord(Node)) {
            // Taken before the node is pushed, when the count is exactly the place it will get.
            // Nodes are added in list order, so FListedRows comes out sorted as the searches in it
            // need.
            Node->Part().FlatIndex = FlatVisibleCount();
            Node->Part().FlatGeneration = FFlatGeneration;
            FListedRows.push_back(Node);
        }
        FFlatVisibleList.PushBack(Node);
    };
    for (int I = 0; I < Root()->FullItemCount(); ++I) {
        if (Root()->Items(I)->Visible()) {
            ForEachFlatRow(Root()->Items(I), Append);
        }
    }
    NotifyFlatListChanged();
}

// The order matters: footers are made with Empty values, then filled, then rows are measured with
// them, and the flat list last takes in the footers now present.
void TGridGroupDataTreeKx::RebuildFooters() {
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (Node->NodeType() == dntDataGroupKx) {
            Node->ResetFooters();
        }
    }
    Root()->ResetFooters();
    RecalculateFootersValues();
    UpdateAllDataRowHeights();
    RebuildFlatVisibleList();
}

void TGridGroupDataTreeKx::UpdateAllDataRowHeights() {
    // Measuring a record reads its number to put the table on its row, so all numbers are caught
    // up once before the walk.
    CatchUpAllViewNumbers();
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        Node->UpdateRowHeight();
    }
}

} // namespace kx
