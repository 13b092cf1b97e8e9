// MRUListKx.h: TMRUListKx, the recently entered texts of an edit box, kept up to a limit (oldest
// first, newest last) and filtered by the typed prefix for its drop-down list.
//
// Add stores a text as it was typed (untrimmed); a text that is blank after trimming is ignored,
// and one already listed (case-insensitive unless CaseSensitive) moves to the end instead.
// FilterItemsTo gives way to typing: every 100 items it looks for a waiting key press and stops.
#pragma once

#include "gridbase/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Types.h"

namespace kx {

class TStrings;
class TStringList;

enum class TMRUListSourceKindKx : Byte { lskMRUListItemsKx, lskDataSetFieldValuesKx };
using enum TMRUListSourceKindKx;

class TMRUListKx;
using TMRUListFillAutogenItemsEventKx = TEvent<void(TObject* Sender, TStrings* AutogenItems)>;
using TFilterMRUItemEventKx = TEvent<void(TObject* Sender, bool& Accept)>;
using TSetCloseUpEventKx = TEvent<void(TObject* Sender, bool Accept)>;
using TSetDropDownEventKx = TEvent<void(TObject* Sender)>;
using TMRUItemFilterKx = TEvent<void(const String& Item, bool& Accept)>;

class TMRUListKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TMRUListKx();
    ~TMRUListKx() override;
    void Create(TPersistent* AOwner);
    void Destroy() override;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    bool AutoAdd() const { return FAutoAdd; }
    void SetAutoAdd(bool Value) { FAutoAdd = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
    bool CancelIfKeyInQueue() const { return FCancelIfKeyInQueue; }
    void SetCancelIfKeyInQueue(bool Value) { FCancelIfKeyInQueue = Value; }
    TStrings* Items() const;
    void SetItems(const TStrings* Value);
    int Limit() const { return FLimit; }
    void SetLimit(int Value);
    TMRUListSourceKindKx ListSourceKind() const { return FListSourceKind; }
    void SetListSourceKind(TMRUListSourceKindKx Value) { FListSourceKind = Value; }
    // Rows of the drop-down list.
    int Rows() const { return FRows; }
    void SetRows(int Value) { FRows = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    bool DroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool Value) { FDroppedDown = Value; }
    // Items for lskMRUListItemsKx, the texts OnFillAutogenItems made otherwise.
    TStrings* ActiveItems() const;

    void Add(const String& S);
    // Fills FilteredItems with the active items that begin with MaskText; false when a waiting
    // key press stopped it (FilteredItems then holds what was found so far). A given Filter decides
    // for every item instead of the prefix test and OnFilterItem.
    bool FilterItemsTo(TStrings* FilteredItems, const String& MaskText, const TMRUItemFilterKx& Filter = {});
    // Whether Item begins with MaskText, with regard to case only when CaseSensitive.
    bool ItemMatches(const String& Item, const String& MaskText) const;
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override { return FOwner; }

    virtual void CloseUp(bool Accept);
    virtual void DropDown();
    virtual void PrepareActiveItems();

    TNotifyEvent OnActiveChanged;
    TSetCloseUpEventKx OnSetCloseUp;
    TSetDropDownEventKx OnSetDropDown;
    TFilterMRUItemEventKx OnFilterItem;
    TMRUListFillAutogenItemsEventKx OnFillAutogenItems;

private:
    int IndexOfText(const String& S) const;
    void TrimToLimit();

    bool FActive = false;
    bool FAutoAdd = true;
    TOwnedPtr<TStringList> FAutogenItems;
    bool FCancelIfKeyInQueue = true;
    bool FCaseSensitive = false;
    TOwnedPtr<TStringList> FItems;
    int FLimit = 100;
    TMRUListSourceKindKx FListSourceKind = lskMRUListItemsKx;
    TPersistent* FOwner = nullptr; // not owned
    int FRows = 7;
    int FWidth = 0;
    bool FDroppedDown = false;
};

} // namespace kx
