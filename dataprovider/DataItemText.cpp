/*
 * Supplies an item's text and images and draws or measures items on a canvas. Setters compare
 * first and do nothing for an equal value; a real change is passed as a closure to Announce,
 * together with the provider, the reason and the item or item list concerned. Context-aware text
 * keeps one line per context and falls back through the ancestor contexts to the plain text.
 * Renderers let an item that can draw itself do so, and otherwise use a short-lived render object
 * that fetches the text before it paints or measures.
 */
#include "dataprovider/DataItemText.h"

#include "dataprovider/DataItems.h"
#include "dataprovider/PxDataProviderInternal.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

using namespace pxdp;

namespace {

// Both overloads follow the chain from item to list to provider and give nullptr as soon as a link
// is missing, so callers can pass on an item without checking it.
IPxDataProvider* ProviderOf(IPxDataItems* Items) {
    return Items ? Items->OwnerProvider() : nullptr;
}

IPxDataProvider* ProviderOf(IPxDataItem* Item) {
    return Item ? ProviderOf(Item->OwnerItems()) : nullptr;
}

} // namespace

// Texts

const TClassRef& TPxBaseDataItemTextImpl::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TPxBaseDataItemTextImpl>(u"TPxBaseDataItemTextImpl", &TPxDataItemAggregatedObject::StaticClass());
    return Ref;
}

// Shared by the text classes so that each change is announced as an update of the owning item. The
// closures given to it capture locals by reference and must therefore run before the calling
// setter returns.
template <class F> void TPxBaseDataItemTextImpl::AnnounceItemChange(F&& Change) {
    IPxDataItem* Item = OwnerAsItem();
    Announce(ProviderOf(Item), pcrUpdateItem, Item, std::forward<F>(Change));
}

const TClassRef& TPxDataItemTextImpl::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TPxDataItemTextImpl>(u"TPxDataItemTextImpl", &TPxBaseDataItemTextImpl::StaticClass())
            .StrProp(u"Text", &TPxDataItemTextImpl::Text, &TPxDataItemTextImpl::SetText)
            .Build();
    return Ref;
}

void TPxDataItemTextImpl::WriteText(const String& Value) {
    if (Value == FText) {
        return;
    }
    AnnounceItemChange([&] { FText = Value; });
}

const TClassRef& TPxDataItemContextTextImpl::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TPxDataItemContextTextImpl>(u"TPxDataItemContextTextImpl", &TPxDataItemTextImpl::StaticClass());
    return Ref;
}

// Without a provider there is no context, and reading and writing then work on the plain text.
IPxDataContext* TPxDataItemContextTextImpl::CurrentContext() const {
    IPxDataProvider* Provider = ProviderOf(OwnerAsItem());
    return Provider ? Provider->CurrentContext() : nullptr;
}

int TPxDataItemContextTextImpl::IndexOfLine(IPxDataContext* Context) const {
    for (size_t I = 0; I < FContextStrings.size(); ++I) {
        if (FContextStrings[I].first == Context) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

// Starts at the current context and climbs until a context has a line of its own. If context B
// lies under A and only A has the line "Hallo", reading in B finds no line, moves to A and returns
// "Hallo"; with no line in either, FText is returned.
String TPxDataItemContextTextImpl::ReadText() const {
    for (IPxDataContext* Context = CurrentContext(); Context;) {
        const int Line = IndexOfLine(Context);
        if (Line >= 0) {
            return FContextStrings[Line].second;
        }
        // A context's parent is the ancestor of the list that holds it. The climb ends at a
        // top-level list, which has no ancestor, or at a context whose list is gone.
        IPxDataContexts* Owner = Context->OwnerContexts();
        Context = Owner ? Owner->AncestorContext() : nullptr;
    }
    return FText;
}

void TPxDataItemContextTextImpl::WriteText(const String& Value) {
    IPxDataContext* Context = CurrentContext();
    if (!Context) {
        TPxDataItemTextImpl::WriteText(Value);
        return;
    }
    // Compared with the text in effect, inherited or not, so writing what the context already
    // shows creates no line. With FText "Hello" and no lines, writing "Hello" does nothing, while
    // "Hallo" adds a line for the current context and leaves FText alone.
    if (Value == ReadText()) {
        return;
    }
    AnnounceItemChange([&] {
        const int Line = IndexOfLine(Context);
        if (Line >= 0) {
            FContextStrings[Line].second = Value;
        } else {
            FContextStrings.emplace_back(Context, Value);
        }
    });
}

// Drops the current context's own line, so that ReadText finds the inherited text again. Without
// such a line nothing changes and no notice is sent.
void TPxDataItemContextTextImpl::RevertToAncestor() {
    const int Line = IndexOfLine(CurrentContext());
    if (Line < 0) {
        return;
    }
    AnnounceItemChange([&] { FContextStrings.erase(FContextStrings.begin() + Line); });
}

bool TPxDataItemContextTextImpl::IsEqualToAncestor() {
    // Tests whether the current context lacks a line of its own, not whether two texts match.
    // Without a current context the lookup finds nothing and the answer is true.
    return IndexOfLine(CurrentContext()) < 0;
}

void TPxDataItemContextTextImpl::ContextRemoved(IPxDataContext* Context) {
    // The line would outlive its context, and a later context made at the same address would
    // inherit it.
    const int Line = IndexOfLine(Context);
    // Erased directly, without an item notice, unlike in RevertToAncestor.
    if (Line >= 0) {
        FContextStrings.erase(FContextStrings.begin() + Line);
    }
}

const TClassRef& TPxDataItemBlockableTextImpl::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TPxDataItemBlockableTextImpl>(u"TPxDataItemBlockableTextImpl",
                                                    &TPxDataItemTextImpl::StaticClass())
            .BoolProp(u"ReadOnly", &TPxDataItemBlockableTextImpl::ReadOnly, &TPxDataItemBlockableTextImpl::SetReadOnly)
            .Default(false)
            .Build();
    return Ref;
}

void TPxDataItemBlockableTextImpl::SetReadOnly(bool Value) {
    if (Value == FReadOnly) {
        return;
    }
    // Announced like a text change, so views can refresh the item when only its read-only state
    // differs.
    AnnounceItemChange([&] { FReadOnly = Value; });
}

// Images

const TClassRef& TPxBaseDataItemImageImpl::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxBaseDataItemImageImpl>(u"TPxBaseDataItemImageImpl",
                                                                        &TPxDataItemAggregatedObject::StaticClass());
    return Ref;
}

const TClassRef& TPxDataItemImageImpl::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TPxDataItemImageImpl>(u"TPxDataItemImageImpl", &TPxBaseDataItemImageImpl::StaticClass())
            .EnumProp(u"Alignment", &TPxDataItemImageImpl::Alignment, &TPxDataItemImageImpl::SetAlignment,
                      {u"taLeftJustify", u"taRightJustify", u"taCenter"})
            .Default(taLeftJustify)
            .IntProp(u"ImageIndex", &TPxDataItemImageImpl::ImageIndex, &TPxDataItemImageImpl::SetImageIndex)
            .Default(0)
            .IntProp(u"SelectedIndex", &TPxDataItemImageImpl::SelectedIndex, &TPxDataItemImageImpl::SetSelectedIndex)
            .Default(0)
            .Build();
    return Ref;
}

// Common path of the three image setters. T is deduced from both arguments, so field and value
// must have exactly the same type.
template <class T> void TPxDataItemImageImpl::Assign(T& Field, T Value) {
    if (Value == Field) {
        return;
    }
    IPxDataItem* Item = OwnerAsItem();
    Announce(ProviderOf(Item), pcrUpdateItem, Item, [&] { Field = Value; });
}

void TPxDataItemImageImpl::SetAlignment(TAlignment Value) {
    Assign(FAlignment, Value);
}

void TPxDataItemImageImpl::SetImageIndex(int Value) {
    Assign(FImageIndex, Value);
}

void TPxDataItemImageImpl::SetSelectedIndex(int Value) {
    Assign(FSelectedIndex, Value);
}

const TClassRef& TPxBaseDataItemsImagesImpl::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxBaseDataItemsImagesImpl>(u"TPxBaseDataItemsImagesImpl",
                                                                          &TPxDataItemsAggregatedObject::StaticClass());
    return Ref;
}

const TClassRef& TPxCustomDataItemsImages::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TPxCustomDataItemsImages>(u"TPxCustomDataItemsImages", &TPxBaseDataItemsImagesImpl::StaticClass())
            .ClassProp<TImageList>(u"DisabledImages", &TPxCustomDataItemsImages::DisabledImages,
                                   &TPxCustomDataItemsImages::SetDisabledImages)
            .ClassProp<TImageList>(u"HotImages", &TPxCustomDataItemsImages::HotImages,
                                   &TPxCustomDataItemsImages::SetHotImages)
            .ClassProp<TImageList>(u"Images", &TPxCustomDataItemsImages::Images, &TPxCustomDataItemsImages::SetImages)
            .Build();
    return Ref;
}

void TPxCustomDataItemsImages::Assign(TImageList*& Field, TImageList* Value) {
    if (Value == Field) {
        return;
    }
    IPxDataItems* Items = OwnerAsItems();
    // Image lists serve the whole item list, so the notice is pcrUpdateItems for the list, not
    // pcrUpdateItem for one item. Only the pointer is replaced; the previous image list is not
    // freed here.
    Announce(ProviderOf(Items), pcrUpdateItems, Items, [&] { Field = Value; });
}

// Rendering

const TClassRef& TPxBaseDataItemsRenderer::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxBaseDataItemsRenderer>(u"TPxBaseDataItemsRenderer",
                                                                        &TPxDataItemsAggregatedObject::StaticClass());
    return Ref;
}

void TPxBaseDataItemsRenderer::PaintIndex(TCanvas* Canvas, const TRect& Rect, int Index, TProviderDrawStates State) {
    IPxDataItems* Items = OwnerAsItems();
    // Also raised when the renderer has no item list, since no index can be valid then.
    if (!Items || Index < 0 || Index >= Items->ItemCount()) {
        throw EPxDataItems(Format(SListIndexOutOfBounds, {Index}));
    }
    PaintItem(Canvas, Rect, Items->ItemAt(Index), State);
}

TSize TPxBaseDataItemsRenderer::MeasureIndex(TCanvas* Canvas, int Index) {
    // Index -1 asks for a typical size and needs no item, so it is answered before the range
    // check; any other negative index raises.
    if (Index == -1) {
        return TypicalItemSize(Canvas);
    }
    IPxDataItems* Items = OwnerAsItems();
    if (!Items || Index < 0 || Index >= Items->ItemCount()) {
        throw EPxDataItems(Format(SListIndexOutOfBounds, {Index}));
    }
    return MeasureItemSize(Canvas, Items->ItemAt(Index));
}

// An item that implements ISelfDrawingItem takes over completely; DrawItemDefault is reached only
// by the others. MeasureItemSize makes the same choice, so an item is measured by the same side
// that paints it.
void TPxBaseDataItemsRenderer::PaintItem(TCanvas* Canvas, const TRect& Rect, IPxDataItem* Item,
                                         TProviderDrawStates State) {
    if (auto* Self = Supports<ISelfDrawingItem>(Item)) {
        Self->DrawSelf(Canvas, Rect, State);
        return;
    }
    DrawItemDefault(Canvas, Rect, Item, State);
}

TSize TPxBaseDataItemsRenderer::MeasureItemSize(TCanvas* Canvas, IPxDataItem* Item) {
    if (auto* Self = Supports<ISelfDrawingItem>(Item)) {
        // Starts at zero, so an item that leaves Size untouched measures 0 by 0.
        TSize Size{};
        Self->MeasureSelf(Canvas, Size);
        return Size;
    }
    return MeasureItemDefault(Canvas, Item);
}

const TClassRef& TPxCustomDataItemsTextRenderer::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxCustomDataItemsTextRenderer>(u"TPxCustomDataItemsTextRenderer",
                                                                              &TPxBaseDataItemsRenderer::StaticClass());
    return Ref;
}

void TPxCustomDataItemsTextRenderer::DrawItemDefault(TCanvas* Canvas, const TRect& Rect, IPxDataItem* Item,
                                                     TProviderDrawStates State) {
    // A copy, so whatever the render does to its rectangle stays out of the caller's Rect.
    TRect R = Rect;
    TPxDP_ProviderBaseRender::Draw<TPxDP_ProviderTextOnlyRender>(Item, Canvas, R, State);
}

TSize TPxCustomDataItemsTextRenderer::MeasureItemDefault(TCanvas* Canvas, IPxDataItem* Item) {
    // Measured with an empty state set, so the size does not depend on how the item will be drawn.
    return TPxDP_ProviderBaseRender::Measure<TPxDP_ProviderTextOnlyRender>(Item, Canvas, {});
}

TSize TPxCustomDataItemsTextRenderer::TypicalItemSize(TCanvas* Canvas) {
    // Twenty characters of sample text: the wide "W" gives a generous width, and the "y" brings in
    // the descender for the height.
    return Canvas->TextExtent(u"WyWyWyWyWyWyWyWyWyWy");
}

void TPxDP_ProviderBaseRender::Create(IPxDataItem* AItem, TCanvas* ACanvas, TProviderDrawStates AState) {
    TObject::Create();
    FItem = AItem;
    FCanvas = ACanvas;
    FState = AState;
}

// Has to run before RenderNow or MeasureNow, which only use the text and rectangle stored here. An
// item without IPxDataItemText is still drawn and measured, with the SNoTextInterface message in
// place of its text, and FHasNoText records this.
void TPxDP_ProviderTextOnlyRender::PrepareRender(bool ForMeasure) {
    auto* Text = Supports<IPxDataItemText>(FItem);
    FHasNoText = Text == nullptr;
    FText = Text ? Text->ReadText() : String(SNoTextInterface);
    FTextRect = Rect;
}

void TPxDP_ProviderTextOnlyRender::RenderNow() {
    FCanvas->TextRect(FTextRect, FTextRect.Left, FTextRect.Top, FText);
}

void TPxDP_ProviderTextOnlyRender::MeasureNow(TSize& Size) {
    // The extent depends on the text and the canvas font alone; the rectangle plays no part.
    Size = FCanvas->TextExtent(FText);
}

} // namespace kx
