// BookmarkListKx.cpp: the bookmark list. Bookmarks compare only through the dataset; the list
// never looks inside them.
#include "gridbase/BookmarkListKx.h"

#include "gridbase/DataLinkKx.h"
#include "gridbase/KxLibVCL.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/SysUtils.h"

#include <utility>

namespace kx {

namespace {

// InsertItem and DeleteItem both raise through here, so the two report a bad index with the same
// text.
[[noreturn]] void ListIndexError(int Index) {
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

// Holds one BeginUpdate for the life of a scope, so item changes inside send no signal of their
// own and the matching EndUpdate runs on an exception too.
class TListUpdate {
public:
    explicit TListUpdate(TBMListKx& AList) : FList(AList) { FList.BeginUpdate(); }
    // EndUpdate can reach the virtual SelectionChanged, and a descendant may raise there, hence
    // noexcept(false).
    ~TListUpdate() noexcept(false) {
        RunCleanup(FUncaught, [this] { FList.EndUpdate(); });
    }
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    TBMListKx& FList;
    // The count of exceptions in flight at construction. RunCleanup gets it so that the destructor
    // can tell normal scope exit from unwinding.
    int FUncaught = std::uncaught_exceptions();
};

} // namespace

const TClassRef& TBMListKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBMListKx>(u"TBMListKx", &TObject::StaticClass());
    return Ref;
}

void TBMListKx::Destroy() {
    Clear();
    ListRebuilt();
    TObject::Destroy();
}

// Answers from the cache when the same bookmark is asked for again, then tries both ends of the
// list, then bisects. The result is right only while FList is ascending in the dataset's order.
bool TBMListKx::Find(const TBookmark& Bookmark, int& Index) {
    TDataSet* Linked = LinkedDataSet();
    if (FCacheIndex >= 0 && Compare(Linked, Bookmark, FCache) == 0) {
        Index = FCacheIndex;
        return FCacheFind;
    }
    bool Found = false;
    // An empty list gives insertion point 0. A bookmark before the first or after the last is
    // settled with one or two comparisons, which keeps appending in dataset order cheap.
    if (FList.empty() || Compare(Linked, FList.front(), Bookmark) > 0) {
        Index = 0;
    } else if (Compare(Linked, FList.back(), Bookmark) < 0) {
        Index = Count();
    } else {
        int Low = 0;
        int High = Count() - 1;
        // With 10, 20, 30, 40, a search for 25 tries 20 (Low becomes 2), then 30 (High becomes 1),
        // and stops with Index 2, the place where 25 would go.
        while (High >= Low) {
            const int Mid = (Low + High) >> 1;
            const int Order = Compare(Linked, FList[static_cast<size_t>(Mid)], Bookmark);
            if (Order < 0) {
                Low = Mid + 1;
                continue;
            }
            // On a match High drops below Mid while Low is set to Mid, so the loop ends with Low
            // on the match.
            High = Mid - 1;
            if (Order == 0) {
                Low = Mid;
                Found = true;
            }
        }
        Index = Low;
    }
    // A miss is cached as well as a hit, so asking twice about an unselected row costs one
    // comparison the second time.
    FCache = Bookmark;
    FCacheIndex = Index;
    FCacheFind = Found;
    return Found;
}

int TBMListKx::IndexOf(const TBookmark& Bookmark) {
    int Index = -1;
    return Find(Bookmark, Index) ? Index : -1;
}

bool TBMListKx::CurrentRowSelected() {
    if (FList.empty()) {
        return false;
    }
    int Index = 0;
    return Find(CurrentBookmark(), Index);
}

// Find's Index serves both ways: it is the insertion point when the row is to be added and the
// position when it is to be removed. A row already in the wanted state changes nothing and sends
// no signal.
void TBMListKx::SetCurrentRowSelected(bool Value) {
    const TBookmark Current = CurrentBookmark();
    int Index = 0;
    if (Find(Current, Index) == Value) {
        return;
    }
    if (Value) {
        InsertItem(Index, Current);
        return;
    }
    DeleteItem(Index);
}

bool TBMListKx::Refresh(bool DeleteInvalid) {
    TDataSet* Linked = LinkedDataSet();
    Assert(Linked, "a bookmark list needs a dataset to refresh against");
    const bool HadItems = !FList.empty();
    bool Removed = false;
    // FinishRefresh has to run whether or not the work raises, because descendants must hear
    // ListRebuilt after a partial change too. The exception then goes on to the caller.
    try {
        Linked->CheckBrowseMode();
        Removed = DeleteInvalid && DropInvalid(*Linked);
        SortBookmarks();
    } catch (...) {
        FinishRefresh(*Linked, HadItems, Removed);
        throw;
    }
    FinishRefresh(*Linked, HadItems, Removed);
    return Removed;
}

// Brackets nest, and only the outermost end signals. It does so with nullptr, since no single item
// stands for the whole batch.
void TBMListKx::EndUpdate() {
    Assert(FUpdateCount > 0, "EndUpdate without BeginUpdate");
    --FUpdateCount;
    if (FUpdateCount == 0) {
        SelectionChanged(nullptr);
    }
}

// Clearing comes before the new state is stored, so descendants called from Clear and ListRebuilt
// still see the old LinkActive value.
void TBMListKx::LinkActiveChanged(bool Value) {
    Clear();
    ListRebuilt();
    FLinkActive = Value;
}

TBookmark TBMListKx::CurrentBookmark() {
    if (!FLinkActive) {
        RaiseListError(dbconsts::SDataSetClosed);
    }
    return LinkedDataSet()->GetBookmark();
}

// Index may equal Count(), which appends. The order is not checked here: callers pass the Index
// that Find gave, or must sort afterwards.
void TBMListKx::InsertItem(int Index, const TBookmark& Bookmark) {
    if (Index < 0 || Index > Count()) {
        ListIndexError(Index);
    }
    FList.insert(FList.begin() + Index, Bookmark);
    if (!Updating()) {
        // The pointer leads into the vector, so a later insertion or deletion can make it dangle.
        SelectionChanged(&FList[static_cast<size_t>(Index)]);
    }
}

void TBMListKx::DeleteItem(int Index) {
    if (Index < 0 || Index >= Count()) {
        ListIndexError(Index);
    }
    // The bookmark is moved out before the erase so that the signal can still point at it. It
    // lives until this method returns.
    const TBookmark Removed = std::move(FList[static_cast<size_t>(Index)]);
    FList.erase(FList.begin() + Index);
    if (!Updating()) {
        SelectionChanged(&Removed);
    }
}

void TBMListKx::SortBookmarks() {
    TDataSet* Linked = LinkedDataSet();
    // The comparison reads FList by index at each call, so it sees the exchanges QuickSort has
    // already made.
    SortItems(Linked, [this, Linked](int Index1, int Index2) {
        return Compare(Linked, FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
    });
}

bool TBMListKx::DeleteBookmark(const TBookmark& Bookmark) {
    int Index = 0;
    if (!Find(Bookmark, Index)) {
        return false;
    }
    DeleteItem(Index);
    return true;
}

void TBMListKx::AppendBookmark(const TBookmark& Bookmark) {
    int Index = 0;
    if (!Find(Bookmark, Index)) {
        InsertItem(Index, Bookmark);
    }
}

// The deletions run inside an update bracket and stay silent. Listeners then get one signal with
// this list, and a nullptr signal when the bracket closes. An empty list gives no signal and no
// repaint.
void TBMListKx::Clear() {
    if (FList.empty()) {
        return;
    }
    TListUpdate Update(*this);
    for (int I = Count() - 1; I >= 0; --I) {
        DeleteItem(I);
    }
    SelectionChanged(this);
    RepaintOwner();
}

void TBMListKx::Delete() {
    TDataSet* Linked = LinkedDataSet();
    Assert(Linked, "a bookmark list needs a dataset to delete from");
    {
        TDataSetControlsLockKx Disabled(*Linked);
        // Going backward keeps the remaining indexes valid. The bookmark leaves the list only
        // after the dataset has deleted its record, so if that raises, the bookmark stays listed.
        for (int I = Count() - 1; I >= 0; --I) {
            Linked->GotoBookmark(FList[static_cast<size_t>(I)]);
            Linked->Delete();
            DeleteItem(I);
        }
    }
    ListRebuilt();
}

void TBMListKx::SelectAll() {
    if (!FLinkActive) {
        return;
    }
    TDataSet& Linked = *LinkedDataSet();
    // Declared in this order so that the controls come back before the update bracket closes.
    TListUpdate Update(*this);
    TDataSetControlsLockKx Disabled(Linked);
    // The walk moves the dataset's cursor, so the current record is remembered here and restored
    // after the loop.
    const TBookmark Saved = Linked.GetBookmark();
    Linked.First();
    while (!Linked.Eof()) {
        // Rows already listed are left alone, so a partial selection is filled up without
        // duplicates.
        SetCurrentRowSelected(true);
        Linked.Next();
    }
    Linked.GotoBookmark(Saved);
}

void TBMListKx::SortItems(TDataSet* ADataSet, const TIndexCompare& CompareAt) {
    // Positions change, so a cached answer would point at the wrong bookmark; and the order may
    // have changed under a short list too, where a cached insertion point is then wrong.
    ResetCache();
    if (Count() < 2) {
        return;
    }
    QuickSort(0, Count() - 1, CompareAt);
}

void TBMListKx::SelectionChanged(const void* Item) {
    ResetCache();
}

void TBMListKx::RaiseListError(const String& Message) {
    throw Exception(Message);
}

// FCacheFind can keep its old value, because Find reads it only when FCacheIndex is 0 or more.
void TBMListKx::ResetCache() {
    FCache.clear();
    FCacheIndex = -1;
}

int TBMListKx::Compare(TDataSet* ADataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
    Assert(ADataSet, "bookmarks compare only through a dataset");
    return CompareDataSetBookmarks(*ADataSet, Bookmark1, Bookmark2);
}

bool TBMListKx::DropInvalid(TDataSet& ADataSet) {
    bool Removed = false;
    // Backward, since a deletion shifts only the items behind it, which have been checked already.
    for (int I = Count() - 1; I >= 0; --I) {
        if (DataSetBookmarkValid(ADataSet, FList[static_cast<size_t>(I)])) {
            continue;
        }
        DeleteItem(I);
        Removed = true;
    }
    return Removed;
}

void TBMListKx::QuickSort(int L, int R, const TIndexCompare& CompareAt) {
    // The pivot is compared by index, so it follows its bookmark through the exchanges.
    QuickSortRange(L, R, CompareAt,
                   [this](int I, int J) { std::swap(FList[static_cast<size_t>(I)], FList[static_cast<size_t>(J)]); });
}

void TBMListKx::FinishRefresh(TDataSet& ADataSet, bool HadItems, bool Removed) {
    ListRebuilt();
    ADataSet.UpdateCursorPos();
    if (HadItems && Removed) {
        SelectionChanged(this);
    }
    if (Removed) {
        RepaintOwner();
    }
}

} // namespace kx
