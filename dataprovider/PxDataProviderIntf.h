// PxDataProviderIntf.h: the shared vocabulary of the data-provider framework: change reasons, draw
// states, the interfaces with their identities, the event types, the exceptions and four shared
// routines.
//
// A provider hands out items, item lists and named contexts through these interfaces; every change
// it makes is announced to its listeners as a pair of notices, changing before and changed after.
// Nothing in the system implements IPxDataProvider: a control's owner supplies one. Getters lend
// the interface (no reference added, as QueryInterface does); whoever keeps one takes a TIntfPtr.
#pragma once

#include "dataprovider/Forward.h"
#include "platform/classes/Forward.h"
#include "platform/classes/Interface.h"
#include "platform/db/DBTypes.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Set.h"

#include <vector>

namespace kx {

// Announce sends the same reason before and after a change, so a listener can match the two
// notices. Values follow the order of declaration, from 0 to 8; inserting one in the middle shifts
// those behind it.
enum class TDataProviderChangeReason : Byte {
    pcrAdd,
    pcrDelete,
    pcrUpdateItem,
    pcrUpdateItems,
    pcrDestroy,
    pcrContextAdd,
    pcrContextDelete,
    pcrContextUpdate,
    pcrFullRefresh
};
using enum TDataProviderChangeReason;

// The values 0 to 6 serve as members of TProviderDrawStates below, so several states can hold at
// once, such as selected and focused. That set is declared for 8 values, which leaves room for one
// more.
enum class TProviderDrawState : Byte {
    pdsSelected,
    pdsGrayed,
    pdsDisabled,
    pdsChecked,
    pdsFocused,
    pdsDefault,
    pdsHot
};
using enum TProviderDrawState;
using TProviderDrawStates = TSet<TProviderDrawState, 8>;

// Tells a TPxDataConsumerChangeEvent handler the kind of change only; the details have to be asked
// of the Sender.
enum class TPxDataConsumerChangeReason : Byte {
    ccrProviderSelect,
    ccrProviderChange,
    ccrViewChange,
    ccrContextChange,
    ccrOther
};
using enum TPxDataConsumerChangeReason;

using TPxDataItemID = String;
using TPxDataContextID = String;
using TClassArray = std::vector<const TClassRef*>;
// Class references of context managers and consumer services.
using TPxDataContextsManagerClass = const TClassRef*;
using TPxDataConsumerAggregatedObjectClass = const TClassRef*;

using TProviderNotifyEvent =
    TEvent<void(IPxDataProvider* ADataProvider, TDataProviderChangeReason AReason, IInterface* Source)>;
using TBeforeCreateSubSvcEvent =
    TEvent<void(TPxDataConsumer* Sender, TPxDataConsumerAggregatedObjectClass& SubSvcClass)>;
using TAfterCreateSubSvcEvent = TEvent<void(TPxDataConsumer* Sender, TPxDataConsumerAggregatedObject* SubSvc)>;
using TPxDataConsumerChangeEvent = TEvent<void(TPxDataConsumer* Sender, TPxDataConsumerChangeReason Reason)>;

// Root of the framework's own errors. A duplicate extension is raised as this class itself, so a
// handler for EPxDataProvider does not catch it. Stream format errors are EReadError and lie
// outside this family.
class EPxException : public Exception {
public:
    using Exception::Exception;
};
// Catching this also catches the consumer, item and context errors derived from it.
class EPxDataProvider : public EPxException {
public:
    using EPxException::EPxException;
};
// A handler for this class must stand before one for EPxDataProvider, or the base handler takes
// the exception first. The same holds for the two siblings below.
class EPxDataConsumer : public EPxDataProvider {
public:
    using EPxDataProvider::EPxDataProvider;
};
class EPxDataItems : public EPxDataProvider {
public:
    using EPxDataProvider::EPxDataProvider;
};
class EPxDataContexts : public EPxDataProvider {
public:
    using EPxDataProvider::EPxDataProvider;
};

// The provider: only the methods the framework calls are declared.
class IPxDataProvider : public virtual IInterface {
public:
    // Queries compare this value with IsEqualGUID and stop at the first match, so each interface
    // needs an IID of its own; with two alike, the later one in the table could not be reached.
    static constexpr TGUID IID{0x62A7A17D, 0x1E21, 0x427E, {0x86, 0x1D, 0xC9, 0x2F, 0xBB, 0x9B, 0x09, 0xA6}};
    virtual void AddChangeListener(IPxDataProviderNotify* Listener) = 0;
    virtual void RemoveChangeListener(IPxDataProviderNotify* Listener) = 0;
    virtual IPxDataItems* TopLevelItems() = 0;
    // Announce calls this before it applies the change. If the change throws, no NotifyChanged
    // follows, so a listener must not rely on every first notice being completed by a second.
    virtual void NotifyChanging(TDataProviderChangeReason Reason, IInterface* Source) = 0;
    // Called after the change has been applied, with the same Reason and Source as the notice
    // before it.
    virtual void NotifyChanged(TDataProviderChangeReason Reason, IInterface* Source) = 0;
    // The vector is a copy, but its elements point to class references that it does not own.
    virtual TClassArray ConsumerServiceClasses() = 0;
    // Consumers nest, so every push needs its own pop, also when the work in between throws.
    // Within takes care of both.
    virtual void PushConsumer(IPxDataConsumer* Consumer) = 0;
    // The consumer pushed last. ItemVisibleState asks it about an item, and
    // ReleaseConsumerAndContext reads it so that it can be pushed back.
    virtual IPxDataConsumer* CurrentConsumer() = 0;
    virtual void PopConsumer() = 0;
    // Contexts need a stack separate from the consumers: the framework pushes consumer then
    // context, and also pops consumer then context, which a single shared stack could not serve.
    virtual void PushContext(IPxDataContext* Context) = 0;
    virtual IPxDataContext* CurrentContext() = 0;
    // On failure the context must still be in place, because ReleaseConsumerAndContext then
    // restores only the consumer.
    virtual void PopContext() = 0;
};

class IPxDataProviderNotify : public virtual IInterface {
public:
    static constexpr TGUID IID{0x5B9D1847, 0x6D35, 0x4D9C, {0x8B, 0xC2, 0x20, 0x54, 0x99, 0x7A, 0xB1, 0x20}};
    // The last chance to look at Source in its old state. What a listener needs from it after a
    // deletion has to be saved here.
    virtual void ProviderNoticeBefore(IPxDataProvider* Provider, TDataProviderChangeReason Reason,
                                      IInterface* Source) = 0;
    virtual void ProviderNoticeAfter(IPxDataProvider* Provider, TDataProviderChangeReason Reason,
                                     IInterface* Source) = 0;
    // Lent without an added reference, like the other getters here.
    virtual IPxDataConsumer* NotifiedConsumer() = 0;
};

class IPxDataItems : public virtual IInterface {
public:
    static constexpr TGUID IID{0x93747660, 0x24FB, 0x4294, {0xBF, 0x4E, 0xC7, 0xF8, 0x8E, 0xA2, 0x39, 0x83}};
    virtual int ItemCount() const = 0;
    // Index counts from 0, so with ItemCount() at 3 the positions are 0, 1 and 2.
    virtual IPxDataItem* ItemAt(int Index) const = 0;
    virtual IPxDataItem* ItemByPath(const String& Path) = 0;
    virtual IPxDataItem* ItemByIndexPath(const std::vector<int>& Indexes) = 0;
    virtual IPxDataItem* ParentItem() const = 0;
    // Can be null for a list that no provider owns; ItemVisibleState, Within and Announce all
    // allow for that.
    virtual IPxDataProvider* OwnerProvider() const = 0;
    // Gives the object behind the interface, for code that needs its class. The plain pointer
    // keeps nothing alive, so hold an interface reference as long as it is used.
    virtual TObject* Implementer() = 0;
    virtual bool ItemsRefCounted() const = 0;
    // Items and both kinds of extension declare the same method, so word of a removed context can
    // be carried down from a list to whatever its items keep for that context.
    virtual void ContextRemoved(IPxDataContext* Context) = 0;
};

class IPxDataIDSearch : public virtual IInterface {
public:
    static constexpr TGUID IID{0x0F5BDC79, 0x893B, 0x45C9, {0x94, 0xE9, 0xC2, 0xB2, 0xFD, 0x4A, 0xBF, 0xE7}};
    // ID search is an interface of its own, so a caller has to query for it and cope with a list
    // that does not offer it.
    virtual IPxDataItem* FindItem(const TPxDataItemID& ID, bool Recursive) = 0;
};

class IPxDataItem : public virtual IInterface {
public:
    static constexpr TGUID IID{0xC965CF64, 0xA1F2, 0x44A4, {0xB8, 0x56, 0x3A, 0x4E, 0xC6, 0xB6, 0x93, 0xE1}};
    // Null for an item outside any list; ItemVisibleState then has no provider to ask and turns to
    // the item itself.
    virtual IPxDataItems* OwnerItems() const = 0;
    virtual int IndexInOwner() const = 0;
    virtual TObject* Implementer() = 0;
    // The same kind of string that FindItem and the view list's IndexOfID take, so it can stand in
    // for a reference when a position must be remembered.
    virtual TPxDataItemID ItemID() const = 0;
    virtual void ContextRemoved(IPxDataContext* Context) = 0;
    virtual bool IsAncestorOf(IPxDataItem* Item, bool DirectOnly) = 0;
    virtual bool CanDelete() = 0;
};

// May be supplied by an extension of the item instead of the item's own class. Ask for it with a
// query; a C++ cast of the item would miss the extension.
class IPxDataItemText : public virtual IInterface {
public:
    static constexpr TGUID IID{0x94FA56D9, 0x281B, 0x4252, {0xB4, 0x6D, 0x15, 0xE7, 0xBA, 0xDA, 0x70, 0xDA}};
    virtual String ReadText() const = 0;
    virtual void WriteText(const String& Value) = 0;
    virtual bool CanEditText() const = 0;
};

// Like the text, this may come from an extension, so it too has to be asked for by query.
class IPxDataItemImage : public virtual IInterface {
public:
    static constexpr TGUID IID{0x6425D73A, 0x90CF, 0x42ED, {0x9A, 0xB2, 0x63, 0x12, 0x5A, 0x4C, 0x07, 0x74}};
    virtual TAlignment Alignment() const = 0;
    virtual void SetAlignment(TAlignment Value) = 0;
    virtual int ImageIndex() const = 0;
    virtual void SetImageIndex(int Value) = 0;
    virtual int SelectedIndex() const = 0;
    virtual void SetSelectedIndex(int Value) = 0;
};

class IPxDataItemsImages : public virtual IInterface {
public:
    static constexpr TGUID IID{0x735755A6, 0xAD11, 0x460C, {0xB9, 0x85, 0x46, 0x46, 0x4D, 0x73, 0xED, 0xBC}};
    virtual TImageList* DisabledImages() const = 0;
    virtual void SetDisabledImages(TImageList* Value) = 0;
    virtual TImageList* HotImages() const = 0;
    virtual void SetHotImages(TImageList* Value) = 0;
    virtual TImageList* Images() const = 0;
    virtual void SetImages(TImageList* Value) = 0;
};

// Painting and measuring each come in two forms, by position and by item. An implementation has to
// keep the two in agreement, since callers may use either.
class IPxDataItemsRenderer : public virtual IInterface {
public:
    static constexpr TGUID IID{0x4EA490F4, 0x7CCF, 0x44A1, {0xAA, 0x26, 0x53, 0x20, 0xCD, 0xE9, 0xFA, 0xFC}};
    virtual void PaintIndex(TCanvas* Canvas, const TRect& Rect, int Index, TProviderDrawStates State) = 0;
    virtual TSize MeasureIndex(TCanvas* Canvas, int Index) = 0;
    virtual void PaintItem(TCanvas* Canvas, const TRect& Rect, IPxDataItem* Item, TProviderDrawStates State) = 0;
    virtual TSize MeasureItemSize(TCanvas* Canvas, IPxDataItem* Item) = 0;
    virtual TSize TypicalItemSize(TCanvas* Canvas) = 0;
};

// Changing a list is kept apart from reading it through IPxDataItems, so code that edits must
// query for this first and accept that a list may not offer it.
class IPxDataItemsManagement : public virtual IInterface {
public:
    static constexpr TGUID IID{0x76611CC0, 0x9DCD, 0x4394, {0x8B, 0x6E, 0x1A, 0xDE, 0xF1, 0x94, 0x2B, 0xC3}};
    virtual IPxDataItem* AddItem(IPxDataItem* Item) = 0;
    virtual IPxDataItem* NewItem() = 0;
    virtual void ClearItems() = 0;
    virtual void DeleteAt(int Index) = 0;
    // The pointer is passed by reference so that the implementation can clear the caller's
    // variable. Other copies of it are not reached and must not be used once the item is gone.
    virtual void RemoveItem(IPxDataItem*& Item) = 0;
};

class IPxDataContextSensitive : public virtual IInterface {
public:
    // The one identity that IsContextSensitiveIntf recognises. An item's extension answers it for
    // itself alone, so a refusal there says nothing about the item or its other extensions.
    static constexpr TGUID IID{0x7067F5C1, 0x05DC, 0x4DAC, {0xA5, 0x95, 0xAF, 0x91, 0x51, 0x69, 0x5F, 0xBB}};
    virtual void RevertToAncestor() = 0;
    virtual bool IsEqualToAncestor() = 0;
};

class IPxDataConsumer : public virtual IInterface {
public:
    static constexpr TGUID IID{0xB2F18D03, 0xF615, 0x4AA2, {0xA5, 0x1A, 0x74, 0xD3, 0x30, 0xC0, 0x5C, 0x0E}};
    virtual TComponent* OwnerComponent() const = 0;
    virtual bool HasAttribute(int Number) const = 0;
};

class IPxDataConsumerProvider : public virtual IInterface {
public:
    static constexpr TGUID IID{0x1F01D2E5, 0x2ACB, 0x4B84, {0xAF, 0xE6, 0x67, 0xE5, 0x63, 0xFB, 0x47, 0x0B}};
    virtual IPxDataProvider* ProviderIntf() const = 0;
};

class IPxDataConsumerItemSelect : public virtual IInterface {
public:
    static constexpr TGUID IID{0xF11554AE, 0x263D, 0x4C04, {0xBC, 0xDB, 0x79, 0xF0, 0x4D, 0xE8, 0x96, 0x09}};
    virtual IPxDataItem* GetItemIntf() const = 0;
    // A provider has to be in place before an item is set, and the item is looked for in the
    // selected context; the framework has an error text for each case.
    virtual void SetItemIntf(IPxDataItem* Item) = 0;
};

// Shows a tree as one run of numbered rows. A row number is a place in this view and not in the
// item's own list, and it can go stale after RebuildRows, ToggleItem or ExpandTreeTo. Keep an item
// or its ID across such calls and look the row up again.
class IPxDataConsumerViewList : public virtual IInterface {
public:
    static constexpr TGUID IID{0xF3A78F68, 0xD998, 0x4877, {0x8C, 0x73, 0x1E, 0x0D, 0x29, 0x87, 0x80, 0x8D}};
    virtual int AutoExpandLevel() const = 0;
    virtual void SetAutoExpandLevel(int Value) = 0;
    virtual bool ExpandOnNewItem() const = 0;
    virtual void SetExpandOnNewItem(bool Value) = 0;
    virtual int LevelIndent() const = 0;
    virtual void SetLevelIndent(int Value) = 0;
    virtual void RebuildRows() = 0;
    virtual void ExpandTreeTo(IPxDataItem* Item) = 0;
    virtual void ToggleItem(int Index) = 0;
    virtual int IndexOfItem(IPxDataItem* Item) const = 0;
    // Needs no item reference, so it suits finding a remembered row after the items were reloaded.
    virtual int IndexOfID(const TPxDataItemID& ID) const = 0;
    virtual int ChildIndexOfItem(IPxDataItem* Item) const = 0;
    virtual int ChildIndexOfID(const TPxDataItemID& ID) const = 0;
    // The methods that return an item are not const, while their index counterparts are, so code
    // with a const view list has to work with row numbers.
    virtual IPxDataItem* Item(int Index) = 0;
    virtual int ItemLevel(int Index) const = 0;
    virtual bool ItemIsExpanded(int Index) const = 0;
    virtual bool ItemHasChildren(int Index) const = 0;
    virtual IPxDataItem* ItemParent(int Index) = 0;
    virtual int ItemParentIndex(int Index) const = 0;
    virtual IPxDataItem* ItemSibling(int Index) = 0;
    virtual int ItemSiblingIndex(int Index) const = 0;
    virtual IPxDataItem* SubItem(IPxDataItem* Parent, int Index) = 0;
    // A literal 0 selects this overload: SubItem(0, 1) concerns row 0. To pass a null parent item,
    // write nullptr, which selects the overload above.
    virtual IPxDataItem* SubItem(int ParentIndex, int Index) = 0;
    virtual int SubItemIndex(IPxDataItem* Parent, int Index) const = 0;
    // The same choice applies here: 0 means row 0 and nullptr means a null item.
    virtual int SubItemIndex(int ParentIndex, int Index) const = 0;
    virtual std::vector<LongWord> ItemGroupInfo(int Index) const = 0;
    virtual int Count() const = 0;
};

class IPxDataConsumerClientNotify : public virtual IInterface {
public:
    static constexpr TGUID IID{0xD1AAAFDF, 0xBEB1, 0x44DB, {0xB8, 0xD8, 0xA6, 0x00, 0x80, 0xCE, 0xF3, 0xC7}};
    // Server comes as a bare IInterface, so a client has to query it for whatever it wants to use.
    virtual void LinkedItemChanged(IInterface* Server, IPxDataItem* Item) = 0;
    virtual void ServerLinked(IInterface* Server) = 0;
    virtual void ServerUnlinked(IInterface* Server) = 0;
};

class IPxDataContexts : public virtual IInterface {
public:
    static constexpr TGUID IID{0xBA5DC787, 0x29C6, 0x40FA, {0x95, 0x42, 0xF0, 0xA1, 0xE9, 0x2A, 0x2B, 0x30}};
    virtual IPxDataProvider* ContextsProvider() const = 0;
    virtual IPxDataContext* AncestorContext() const = 0;
    virtual int ContextCount() const = 0;
    virtual IPxDataContext* ContextAt(int Index) const = 0;
    // Takes a String where ContextAt takes a position. A name does not shift when other contexts
    // are added or deleted.
    virtual IPxDataContext* ContextByName(const String& Path) = 0;
    virtual int IndexOfContext(IPxDataContext* Context) const = 0;
};

// The editing side of a context list. Users who hold only IPxDataContexts can look but not change,
// and have to query for this.
class IPxDataContextsManager : public virtual IInterface {
public:
    static constexpr TGUID IID{0xA94D62CA, 0xF9B4, 0x4DAA, {0x90, 0x91, 0x86, 0xD0, 0x1A, 0x96, 0x2B, 0xB1}};
    virtual IPxDataContext* AddContext(IPxDataContext* Context) = 0;
    virtual IPxDataContext* NewContext() = 0;
    // Unlike RemoveItem this takes the pointer by value, so the caller's variable is left as it
    // was and must be dropped by the caller.
    virtual void DeleteContext(IPxDataContext* Context) = 0;
    virtual void ClearContexts() = 0;
};

class IPxDataContext : public virtual IInterface {
public:
    static constexpr TGUID IID{0xF226D92A, 0x3493, 0x4EF8, {0x9C, 0xE6, 0x03, 0x73, 0x57, 0xEB, 0x0C, 0xEA}};
    virtual TObject* Implementer() = 0;
    virtual IPxDataContexts* OwnerContexts() const = 0;
    virtual TPxDataContextID ContextName() const = 0;
    virtual bool CanDelete() = 0;
};

class IPxDataContextManager : public virtual IInterface {
public:
    static constexpr TGUID IID{0x530367D8, 0x601C, 0x4E36, {0xB5, 0xF0, 0x35, 0x71, 0x60, 0x49, 0x7C, 0x50}};
    // ContextByName finds a context by its name, so a name stored elsewhere does not follow the
    // change and has to be updated by its keeper.
    virtual void RenameContext(const TPxDataContextID& Name) = 0;
};

// Asked of the provider's current consumer: the visibility state of an item (0 hides it).
class IItemVisibilityQuery : public virtual IInterface {
public:
    static constexpr TGUID IID{0x09EBDED8, 0x502E, 0x4C2E, {0x98, 0x42, 0x31, 0x28, 0x50, 0xFF, 0x33, 0x58}};
    // Answering 0 or 1 settles the matter. Answering 2 or 3 passes the question to the item, whose
    // own answer then replaces this one.
    virtual int ItemVisibility(IPxDataItem* Item) = 0;
};

// Asked of an item when the consumer left its state at 2 or 3.
class IItemOwnVisibility : public virtual IInterface {
public:
    static constexpr TGUID IID{0x5BD81E0B, 0xDAD2, 0x4560, {0x94, 0x3A, 0x20, 0x5E, 0x0F, 0xF2, 0xA9, 0x7F}};
    // The final word: ItemVisibleState returns this value unchanged, so 0 hides the item even
    // though the consumer left it visible.
    virtual int OwnVisibility() = 0;
};

// An item that draws and measures itself instead of the list's renderer.
class ISelfDrawingItem : public virtual IInterface {
public:
    static constexpr TGUID IID{0x9E877A0D, 0x01C2, 0x4204, {0xAA, 0x74, 0x84, 0xD6, 0x51, 0x6B, 0xBE, 0xB9}};
    virtual void DrawSelf(TCanvas* Canvas, const TRect& Rect, TProviderDrawStates State) = 0;
    // Size is passed by reference, so the item sees the caller's starting value and may leave it
    // as it is.
    virtual void MeasureSelf(TCanvas* Canvas, TSize& Size) = 0;
};

// The server side of a consumer link; told when the consumer's provider changes.
class IConsumerServer : public virtual IInterface {
public:
    // This interface declares no IID, so it cannot be found by query; the consumer side must be
    // given the pointer directly.
    virtual void ConsumerProviderChanged(IPxDataConsumerClientNotify* Client) = 0;
};

// Pushes Consumer, then Context; when the second push fails the consumer is popped again.
void SelectConsumerAndContext(IPxDataProvider* Provider, IPxDataConsumer* Consumer, IPxDataContext* Context);
// Pops the consumer, then the context; when the second pop fails the consumer is pushed again.
void ReleaseConsumerAndContext(IPxDataProvider* Provider);
// Lets an item's extension stop such a query at itself before the rest goes on to the controller.
bool IsContextSensitiveIntf(const TGUID& IID);
// 0: hidden; any other value: visible. A nil item gives 3.
int ItemVisibleState(IPxDataItem* Item);

} // namespace kx
