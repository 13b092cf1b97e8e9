// DataProviderPages.cpp: see the header. The gallery keeps a provider of its own (nothing in the
// system implements one): a component with a tree of item lists and no contexts.
#include "DataProviderPages.h"

#include "dataprovider/PxDataProvider.h"
#include "platform/classes/Component.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Themes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kx {

namespace {

// Draws a small tree of text items into a bitmap, without a form, and writes it as a PNG. The
// provider holds nested item lists; a consumer attached to it carries a view list that turns the
// open branches into numbered rows, and PaintRows draws each row through the renderer of the
// item's own list. The tree is filled before the consumer is attached, and the rows are built
// before one is toggled or painted. The consumer is declared after the provider, so it is
// destroyed first, while the provider still exists.
class TGalleryProvider : public TComponent, public IPxDataProvider {
public:
    void Create(TComponent* AOwner) override {
        TComponent::Create(AOwner);
        FItems = New<TPxDataItemsList>(static_cast<IPxDataProvider*>(this));
        Equip(FItems.Get());
    }
    void Destroy() override {
        // Listeners hear of the end while the item tree still exists; after the Reset below,
        // TopLevelItems returns null.
        NotifyChanging(pcrDestroy, nullptr);
        FItems.Reset();
        TComponent::Destroy();
    }
    // The count of -1 means references are not counted: taking or dropping an interface never
    // frees the provider, whose life is ruled by its owner or owning pointer.
    int AddRef() override { return -1; }
    int Release() override { return -1; }
    HRESULT QueryInterface(const TGUID& IID, IInterface*& Obj) override {
        // Both item interfaces are answered by the top-level list, not by the provider itself, so
        // this works only between Create and Destroy, while FItems is set.
        if (IsEqualGUID(IID, IPxDataItems::IID) || IsEqualGUID(IID, IPxDataIDSearch::IID)) {
            return FItems->QueryInterface(IID, Obj);
        }
        Obj = nullptr;
        return E_NOINTERFACE;
    }

    void AddChangeListener(IPxDataProviderNotify* Listener) override { FListeners.push_back(Listener); }
    void RemoveChangeListener(IPxDataProviderNotify* Listener) override {
        // Drops every entry for this listener, so one added twice is gone after one call; an
        // unknown listener changes nothing.
        FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), Listener), FListeners.end());
    }
    IPxDataItems* TopLevelItems() override { return FItems.Get(); }
    void NotifyChanging(TDataProviderChangeReason Reason, IInterface* Source) override {
        // The loop runs over a copy, because a listener may add or remove listeners from inside
        // the call, which would invalidate iterators of FListeners. One added during the round
        // hears only the next notice.
        for (IPxDataProviderNotify* Listener : std::vector<IPxDataProviderNotify*>(FListeners)) {
            Listener->ProviderNoticeBefore(this, Reason, Source);
        }
    }
    void NotifyChanged(TDataProviderChangeReason Reason, IInterface* Source) override {
        for (IPxDataProviderNotify* Listener : std::vector<IPxDataProviderNotify*>(FListeners)) {
            Listener->ProviderNoticeAfter(this, Reason, Source);
        }
    }
    TClassArray ConsumerServiceClasses() override { return {}; }
    void PushConsumer(IPxDataConsumer* Consumer) override { FConsumers.push_back(Consumer); }
    IPxDataConsumer* CurrentConsumer() override { return FConsumers.empty() ? nullptr : FConsumers.back(); }
    // Needs an earlier PushConsumer that has not been popped yet; unlike CurrentConsumer, it does
    // not test for an empty stack.
    void PopConsumer() override { FConsumers.pop_back(); }
    void PushContext(IPxDataContext* Context) override { FContexts.push_back(Context); }
    IPxDataContext* CurrentContext() override { return FContexts.empty() ? nullptr : FContexts.back(); }
    void PopContext() override { FContexts.pop_back(); }

    // The text is attached before the item joins the list, so the list never holds an item without
    // one. List must have gone through Equip, which gives it the management object asked for here.
    TPxBaseDataItem* Add(IPxDataItems* List, const String& Text) {
        auto* Item = New<TPxBaseDataItem>(List);
        New<TPxDataItemTextImpl>(Item)->SetText(Text);
        Supports<IPxDataItemsManagement>(List)->AddItem(Item);
        return Item;
    }
    // The new list is built on the parent item where the top-level list is built on the provider;
    // that is what makes its items children of Parent.
    IPxDataItems* Sub(TPxBaseDataItem* Parent) {
        auto* List = New<TPxDataItemsList>(static_cast<IPxDataItem*>(Parent));
        Equip(List);
        return List;
    }

private:
    static void Equip(TPxBaseDataItems* List) {
        New<TPxBaseDataItemsListManagement>(List);
        New<TPxCustomDataItemsTextRenderer>(List);
    }

    TIntfPtr<TPxDataItemsList> FItems;
    std::vector<IPxDataProviderNotify*> FListeners;
    std::vector<IPxDataConsumer*> FConsumers;
    std::vector<IPxDataContext*> FContexts;
};

// A folder tree, the second folder open two levels.
void FillTree(TGalleryProvider& P) {
    TPxBaseDataItem* Messages = P.Add(P.TopLevelItems(), u"Messages");
    IPxDataItems* M = P.Sub(Messages);
    P.Add(M, u"M01 Start-up");
    P.Add(M, u"M02 Bus lost");
    TPxBaseDataItem* Commands = P.Add(P.TopLevelItems(), u"Commands");
    IPxDataItems* C = P.Sub(Commands);
    TPxBaseDataItem* Lights = P.Add(C, u"Lights");
    IPxDataItems* L = P.Sub(Lights);
    P.Add(L, u"C01 Hall on");
    P.Add(L, u"C02 Hall off");
    P.Add(C, u"C03 Heating");
    P.Add(P.TopLevelItems(), u"Weekly timers");
}

// The expand box of a row with children: a square with a minus (open) or a plus.
void ExpandBox(TCanvas& C, int X, int Y, bool Open) {
    // The box is 9 pixels wide with its centre at offset 4. LineTo leaves out its end point, so a
    // stroke from 2 to 7 covers pixels 2 to 6, two on either side of the centre.
    C.Pen()->SetColor(clGray);
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
    C.Rectangle(X, Y, X + 9, Y + 9);
    C.Pen()->SetColor(StyleServices()->GetSystemColor(clWindowText));
    C.MoveTo(X + 2, Y + 4);
    C.LineTo(X + 7, Y + 4);
    if (!Open) {
        C.MoveTo(X + 4, Y + 2);
        C.LineTo(X + 4, Y + 7);
    }
}

void PaintRows(TCanvas& C, TPxDataConsumerViewList& View, const TRect& Box, int Selected) {
    const int RowHeight = 18;
    for (int Row = 0; Row < View.Count(); ++Row) {
        IPxDataItem* Item = View.Item(Row);
        // With the box's top at 29, as the page passes it, row 4 starts at 29 + 2 + 4 * 18 = 103.
        // Nothing stops at the bottom edge, so the caller must keep the number of rows within the
        // box.
        const int Top = Box.Top + 2 + Row * RowHeight;
        const int Left = Box.Left + 4 + View.ItemLevel(Row) * View.LevelIndent();
        if (View.ItemHasChildren(Row)) {
            ExpandBox(C, Left, Top + 4, View.ItemIsExpanded(Row));
        }
        const TSize Size = Supports<IPxDataItemsRenderer>(Item->OwnerItems())->MeasureItemSize(&C, Item);
        // The text begins 14 pixels in, past the 9-pixel expand box and a gap, also on rows
        // without a box, so that texts of one level line up. The extra 4 in the width leaves 2
        // pixels on each side of the text.
        const TRect TextRect{Left + 14, Top + 1, Left + 14 + Size.cx + 4, Top + RowHeight - 1};
        TProviderDrawStates State;
        C.Brush()->SetStyle(bsClear);
        C.Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
        if (Row == Selected) {
            State.Include(pdsSelected);
            C.Brush()->SetStyle(bsSolid);
            C.Brush()->SetColor(StyleServices()->GetSystemColor(clHighlight));
            C.FillRect(TextRect);
            C.Font()->SetColor(StyleServices()->GetSystemColor(clHighlightText));
        }
        // Centres the text in the 16-pixel high rectangle: a text 13 high is moved down by (16 -
        // 13) / 2 = 1.
        const TRect Inner{TextRect.Left + 2, TextRect.Top + (TextRect.Height() - Size.cy) / 2, TextRect.Right,
                          TextRect.Bottom};
        Supports<IPxDataItemsRenderer>(Item->OwnerItems())->PaintItem(&C, Inner, Item, State);
        // Leaves the brush solid for the next row's expand box, which sets only its colour.
        C.Brush()->SetStyle(bsSolid);
    }
}

} // namespace

void DataProviderPages(const String& Folder, const char* Look) {
    TOwnedPtr<TGalleryProvider> Provider(New<TGalleryProvider>(nullptr));
    FillTree(*Provider);
    TOwnedPtr<TPxDataConsumer> Consumer(New<TPxDataConsumer>(nullptr, std::vector<int>{3}));
    Consumer->SetProviderIntf(Provider.get());
    auto* View = static_cast<TPxDataConsumerViewList*>(
        Consumer->Extensions(Consumer->IndexOfExtensionClass(TPxDataConsumerViewList::StaticClass())));
    View->SetAutoExpandLevel(2);
    View->RebuildRows();
    // The index is that of a visible row, so this has to follow RebuildRows; row 0 is Messages.
    View->ToggleItem(0); // the first folder closed

    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetPixelFormat(pf24bit);
    Bmp->SetSize(300, 200);
    TCanvas& C = *Bmp->Canvas();
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clBtnFace));
    C.FillRect(TRect{0, 0, 300, 200});
    C.Font()->SetName(u"Tahoma");
    C.Font()->SetHeight(-11);
    C.Brush()->SetStyle(bsClear);
    C.Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
    C.TextOut(10, 8, u"Data provider through a view list");
    const TRect Box{10, 28, 290, 190};
    // The caption above was written with a clear brush; the list's ground has to be filled.
    C.Brush()->SetStyle(bsSolid);
    C.Pen()->SetColor(clGray);
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
    C.Rectangle(Box.Left, Box.Top, Box.Right, Box.Bottom);
    // The inset of one pixel keeps the rows off the grey frame. With Messages closed and Commands
    // and Lights open, the rows run Messages, Commands, Lights, C01, C02, so the selected row 4 is
    // C02 Hall off.
    PaintRows(C, *View, TRect{Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1}, 4);

    TOwnedPtr<TPngImage> Png(New<TPngImage>());
    Png->Assign(Bmp.get());
    Png->SaveToFile(Folder + u"/dataprovider-" + Utf8ToUtf16(Look) + u".png");
    std::printf("wrote dataprovider-%s.png\n", Look);
}

} // namespace kx
