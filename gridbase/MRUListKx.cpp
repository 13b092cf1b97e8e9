// MRUListKx.cpp: see the header.
#include "gridbase/MRUListKx.h"

#include "gridbase/KxLibVCL.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/WinApi.h"

namespace kx {
namespace {

// Spaces and control characters at both ends.
bool IsBlankText(const String& S) {
    // One character above the space is enough to make the text count; an empty text runs through
    // the loop and is blank.
    for (const Char Ch : S) {
        if (Ch > u' ') {
            return false;
        }
    }
    return true;
}

bool KeyPressWaiting() {
    // PM_NOREMOVE leaves the key press in the queue, so the control it is meant for still receives
    // it.
    TMsg Msg;
    return PeekMessage(Msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
}

} // namespace

const TClassRef& TMRUListKx::StaticClass() {
    // Each Default belongs to the property just before it and must equal the field's initial value
    // in the header, such as 100 for Limit. The enumeration names follow the order of the
    // enumerators.
    static const TClassRef Ref =
        TClassBuilder<TMRUListKx>(u"TMRUListKx", &TPersistent::StaticClass())
            .BoolProp(u"Active", &TMRUListKx::Active, &TMRUListKx::SetActive)
            .Default(false)
            .BoolProp(u"AutoAdd", &TMRUListKx::AutoAdd, &TMRUListKx::SetAutoAdd)
            .Default(true)
            .BoolProp(u"CaseSensitive", &TMRUListKx::CaseSensitive, &TMRUListKx::SetCaseSensitive)
            .Default(false)
            .ClassProp<TStrings>(u"Items", &TMRUListKx::Items)
            .IntProp(u"Limit", &TMRUListKx::Limit, &TMRUListKx::SetLimit)
            .Default(100)
            .EnumProp(u"ListSourceKind", &TMRUListKx::ListSourceKind, &TMRUListKx::SetListSourceKind,
                      {u"lskMRUListItemsKx", u"lskDataSetFieldValuesKx"})
            .Default(lskMRUListItemsKx)
            .IntProp(u"Rows", &TMRUListKx::Rows, &TMRUListKx::SetRows)
            .Default(7)
            .Build();
    return Ref;
}

// Constructor and destructor are defined here because the header only forward-declares
// TStringList, which the owning pointers need in full.
TMRUListKx::TMRUListKx() = default;
TMRUListKx::~TMRUListKx() = default;

// Must run before the items are used: until then both lists are null, and methods such as Add and
// SetItems dereference them unchecked.
void TMRUListKx::Create(TPersistent* AOwner) {
    TPersistent::Create();
    FOwner = AOwner;
    FItems.reset(New<TStringList>());
    FAutogenItems.reset(New<TStringList>());
}

void TMRUListKx::Destroy() {
    FItems.reset();
    FAutogenItems.reset();
    TPersistent::Destroy();
}

void TMRUListKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    // Stored before the event, so a handler that reads Active gets the new value.
    FActive = Value;
    if (OnActiveChanged) {
        OnActiveChanged(this);
    }
}

TStrings* TMRUListKx::Items() const {
    return FItems.get();
}

void TMRUListKx::SetItems(const TStrings* Value) {
    // Copies the texts without trimming, so the list may exceed Limit until a new text is added or
    // the limit changes.
    FItems->Assign(Value);
}

void TMRUListKx::SetLimit(int Value) {
    if (Value == FLimit) {
        return;
    }
    FLimit = Value;
    TrimToLimit();
}

TStrings* TMRUListKx::ActiveItems() const {
    return FListSourceKind == lskMRUListItemsKx ? FItems.get() : FAutogenItems.get();
}

void TMRUListKx::TrimToLimit() {
    // Deletes from the front, where the oldest texts are: 5 items with a limit of 3 lose the first
    // two. The second test ends the loop on an empty list when the limit is negative. The
    // generated texts are not limited.
    while (FItems->Count() > FLimit && FItems->Count() > 0) {
        FItems->Delete(0);
    }
}

int TMRUListKx::IndexOfText(const String& S) const {
    for (int I = 0; I < FItems->Count(); ++I) {
        const String Item = FItems->Strings(I);
        if (FCaseSensitive ? Item == S : AnsiSameText(Item, S)) {
            return I;
        }
    }
    return -1;
}

void TMRUListKx::Add(const String& S) {
    if (IsBlankText(S)) {
        return;
    }
    const int Index = IndexOfText(S);
    if (Index >= 0) {
        // The listed spelling stays: adding "PARIS" when "Paris" is listed only moves "Paris" to
        // the end. The count is unchanged, so no trimming is needed.
        FItems->Move(Index, FItems->Count() - 1);
        return;
    }
    FItems->Add(S);
    TrimToLimit();
}

bool TMRUListKx::ItemMatches(const String& Item, const String& MaskText) const {
    if (MaskText.empty()) {
        return true;
    }
    if (Item.size() < MaskText.size()) {
        return false;
    }
    // Cuts the item to the mask's length and compares that whole piece (0 means no length limit):
    // for "Lon", "London" is compared as "Lon" and matches. The size test above rules out shorter
    // items.
    return CompareUnicodeStrLocale(Item.substr(0, MaskText.size()), MaskText, 0, !FCaseSensitive) == 0;
}

bool TMRUListKx::FilterItemsTo(TStrings* FilteredItems, const String& MaskText, const TMRUItemFilterKx& Filter) {
    const TStringsUpdate Update(*FilteredItems);
    // FilteredItems must not be the active list itself, which would be emptied here before it is
    // read.
    FilteredItems->Clear();
    const TStrings* Source = ActiveItems();
    for (int I = 0; I < Source->Count(); ++I) {
        const String Item = Source->Strings(I);
        bool Accept = false;
        if (Filter) {
            Filter(Item, Accept);
        } else {
            Accept = ItemMatches(Item, MaskText);
            // The handler receives the prefix test's result in Accept and can overturn it either
            // way.
            if (OnFilterItem) {
                OnFilterItem(this, Accept);
            }
        }
        if (Accept) {
            FilteredItems->Add(Item);
        }
        // Tested after items 0, 100, 200 and so on, once the item has been handled. A key already
        // waiting therefore stops the run after the first item.
        if (I % 100 == 0 && FCancelIfKeyInQueue && KeyPressWaiting()) {
            return false;
        }
    }
    return true;
}

void TMRUListKx::Assign(const TPersistent* Source) {
    const auto* List = dynamic_cast<const TMRUListKx*>(Source);
    if (!List) {
        TPersistent::Assign(Source);
        return;
    }
    SetActive(List->Active());
    // The items go in before the limit, so that a changed limit trims the copied list and not the
    // old one.
    SetItems(List->Items());
    SetLimit(List->Limit());
    SetRows(List->Rows());
    SetCaseSensitive(List->CaseSensitive());
}

void TMRUListKx::CloseUp(bool Accept) {
    // Only passes the request on; DroppedDown is not touched here and has to be set through
    // SetDroppedDown.
    if (OnSetCloseUp) {
        OnSetCloseUp(this, Accept);
    }
}

void TMRUListKx::DropDown() {
    if (OnSetDropDown) {
        OnSetDropDown(this);
    }
}

void TMRUListKx::PrepareActiveItems() {
    // FilterItemsTo does not call this, so generated texts must be prepared before filtering. The
    // handler gets the list as the last call left it, not emptied.
    if (FListSourceKind == lskDataSetFieldValuesKx && OnFillAutogenItems) {
        OnFillAutogenItems(this, FAutogenItems.get());
    }
}

} // namespace kx
