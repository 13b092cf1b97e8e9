// BookmarkListKx.h: TBMListKx, a set of records of one dataset kept as bookmarks in the dataset's
// own bookmark order, so membership is a bisection search and the records can be visited in
// dataset order. Base of the grid's selected-rows list and of the summary list's bookmarks.
//
// The base class is tied to no dataset: a descendant names it (LinkedDataSet), repaints its owner
// (RepaintOwner), hears of changes (SelectionChanged, ListRebuilt) and raises its own errors
// (RaiseListError). The owner's data link switches the link state, and each switch clears the list.
// Invariants: ascending, without duplicates, as long as bookmarks enter through AppendBookmark,
// SetCurrentRowSelected and SelectAll (AppendItem, InsertItem and SetItem trust the caller; Refresh
// re-sorts). The last Find answer is cached until the next change signal or re-sort.
#pragma once

#include "gridbase/Forward.h"
#include "platform/classes/Object.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Forward.h"

#include <functional>
#include <vector>

namespace kx {

class TBMListKx : public TObject {
public:
    // Compares the bookmarks at two indexes: < 0, 0 or > 0.
    using TIndexCompare = std::function<int(int Index1, int Index2)>;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Destroy() override;

    int Count() const { return static_cast<int>(FList.size()); }
    // No range check, no re-sorting, no signal: Index must lie in 0..Count()-1.
    const TBookmark& GetItem(int Index) const { return FList[static_cast<size_t>(Index)]; }
    void SetItem(int Index, const TBookmark& Bookmark) { FList[static_cast<size_t>(Index)] = Bookmark; }
    TDataSet* DataSet() const { return LinkedDataSet(); }
    bool LinkActive() const { return FLinkActive; }
    bool IgnoreOnSelectionChange() const { return FIgnoreOnSelectionChange; }
    void SetIgnoreOnSelectionChange(bool Value) { FIgnoreOnSelectionChange = Value; }

    // Index: the position when found, else the insertion point.
    bool Find(const TBookmark& Bookmark, int& Index);
    int IndexOf(const TBookmark& Bookmark);
    bool CurrentRowSelected();
    virtual void SetCurrentRowSelected(bool Value);
    // Drops bookmarks of records that are gone (with DeleteInvalid) and re-sorts; true when any
    // were dropped.
    bool Refresh(bool DeleteInvalid);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    // Called by the owner's data link when the dataset opens or closes.
    void LinkActiveChanged(bool Value);
    // Raises "Cannot perform this operation on a closed dataset" while the link is inactive.
    TBookmark CurrentBookmark();

    virtual void AppendItem(const TBookmark& Bookmark) { InsertItem(Count(), Bookmark); }
    // Raises EListError "List index out of bounds (%d)" outside 0..Count().
    virtual void InsertItem(int Index, const TBookmark& Bookmark);
    // Raises EListError "List index out of bounds (%d)" outside 0..Count()-1.
    virtual void DeleteItem(int Index);
    virtual void SortBookmarks();
    virtual bool DeleteBookmark(const TBookmark& Bookmark);
    virtual void AppendBookmark(const TBookmark& Bookmark);
    virtual void Clear();
    // Deletes every listed record from the dataset.
    virtual void Delete();
    // Lists every record of the dataset; nothing while the link is inactive.
    virtual void SelectAll();

protected:
    virtual TDataSet* LinkedDataSet() const { return nullptr; }
    virtual void SortItems(TDataSet* ADataSet, const TIndexCompare& CompareAt);
    virtual void RepaintOwner() {}
    // Item: the bookmark (a const TBookmark*) just inserted or removed by a single insertion or
    // deletion, valid during the call; nullptr from EndUpdate; this list from Clear and Refresh.
    // Descendants call the base first: it resets the find cache.
    virtual void SelectionChanged(const void* Item);
    [[noreturn]] virtual void RaiseListError(const String& Message);
    virtual void ListRebuilt() {}

private:
    void ResetCache();
    int Compare(TDataSet* ADataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2) const;
    // Deletes the bookmarks of records the dataset no longer has; true when there were any.
    bool DropInvalid(TDataSet& ADataSet);
    void QuickSort(int L, int R, const TIndexCompare& CompareAt);
    void FinishRefresh(TDataSet& ADataSet, bool HadItems, bool Removed);

    TBookmark FCache;
    bool FCacheFind = false;
    int FCacheIndex = -1; // -1: nothing cached
    bool FLinkActive = false;
    int FUpdateCount = 0;
    bool FIgnoreOnSelectionChange = false;
    std::vector<TBookmark> FList;
};

} // namespace kx
