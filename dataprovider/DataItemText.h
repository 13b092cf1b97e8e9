// DataItemText.h: what items and lists show: an item's text (plain, per data context, or with a
// read-only switch) and image settings, a list's three image lists, and the list renderer that
// draws and measures items on a canvas, by default as text.
//
// Every setter that changes a visible value announces it to the provider around the assignment:
// pcrUpdateItem with the item for item extensions, pcrUpdateItems with the list for list ones. A
// setter given the current value announces nothing.
// A context text keeps one line per context; reading walks from the provider's current context to
// its ancestors and falls back to the plain text. A context that is removed takes its line along.
#pragma once

#include "dataprovider/ExtensiblePersistent.h"

#include <utility>
#include <vector>

namespace kx {

class TPxBaseDataItemTextImpl : public TPxDataItemAggregatedObject, public IPxDataItemText {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    String Text() const { return ReadText(); }
    void SetText(const String& Value) { WriteText(Value); }

protected:
    // Announces pcrUpdateItem for the owning item around Change.
    template <class F> void AnnounceItemChange(F&& Change);
};

class TPxDataItemTextImpl : public TPxBaseDataItemTextImpl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    String ReadText() const override { return FText; }
    void WriteText(const String& Value) override;
    bool CanEditText() const override { return true; }

protected:
    String FText;
};

class TPxDataItemContextTextImpl : public TPxDataItemTextImpl, public IPxDataContextSensitive {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    String ReadText() const override;
    void WriteText(const String& Value) override;
    void RevertToAncestor() override;
    bool IsEqualToAncestor() override;
    void ContextRemoved(IPxDataContext* Context) override;

private:
    IPxDataContext* CurrentContext() const;
    int IndexOfLine(IPxDataContext* Context) const;

    std::vector<std::pair<IPxDataContext*, String>> FContextStrings; // the contexts are weak
};

class TPxDataItemBlockableTextImpl : public TPxDataItemTextImpl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The text itself can still be written while read-only.
    bool CanEditText() const override { return !FReadOnly; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

private:
    bool FReadOnly = false;
};

class TPxBaseDataItemImageImpl : public TPxDataItemAggregatedObject, public IPxDataItemImage {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

class TPxDataItemImageImpl : public TPxBaseDataItemImageImpl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TAlignment Alignment() const override { return FAlignment; }
    void SetAlignment(TAlignment Value) override;
    int ImageIndex() const override { return FImageIndex; }
    void SetImageIndex(int Value) override;
    int SelectedIndex() const override { return FSelectedIndex; }
    void SetSelectedIndex(int Value) override;

private:
    template <class T> void Assign(T& Field, T Value);

    TAlignment FAlignment = taLeftJustify;
    int FImageIndex = 0;
    int FSelectedIndex = 0;
};

class TPxBaseDataItemsImagesImpl : public TPxDataItemsAggregatedObject, public IPxDataItemsImages {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// The image lists are not owned; whoever gives one keeps it alive while it is set.
class TPxCustomDataItemsImages : public TPxBaseDataItemsImagesImpl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TImageList* DisabledImages() const override { return FDisabledImages; }
    void SetDisabledImages(TImageList* Value) override { Assign(FDisabledImages, Value); }
    TImageList* HotImages() const override { return FHotImages; }
    void SetHotImages(TImageList* Value) override { Assign(FHotImages, Value); }
    TImageList* Images() const override { return FImages; }
    void SetImages(TImageList* Value) override { Assign(FImages, Value); }

private:
    void Assign(TImageList*& Field, TImageList* Value);

    TImageList* FDisabledImages = nullptr;
    TImageList* FHotImages = nullptr;
    TImageList* FImages = nullptr;
};

class TPxBaseDataItemsRenderer : public TPxDataItemsAggregatedObject, public IPxDataItemsRenderer {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void DrawItemDefault(TCanvas* Canvas, const TRect& Rect, IPxDataItem* Item, TProviderDrawStates State) = 0;
    virtual TSize MeasureItemDefault(TCanvas* Canvas, IPxDataItem* Item) = 0;

    // Raise EPxDataItems "List index out of bounds (%d)" outside the list; MeasureIndex(-1) is the
    // typical size.
    void PaintIndex(TCanvas* Canvas, const TRect& Rect, int Index, TProviderDrawStates State) override;
    TSize MeasureIndex(TCanvas* Canvas, int Index) override;
    // A self-drawing item draws and measures itself.
    void PaintItem(TCanvas* Canvas, const TRect& Rect, IPxDataItem* Item, TProviderDrawStates State) override;
    TSize MeasureItemSize(TCanvas* Canvas, IPxDataItem* Item) override;
};

class TPxCustomDataItemsTextRenderer : public TPxBaseDataItemsRenderer {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void DrawItemDefault(TCanvas* Canvas, const TRect& Rect, IPxDataItem* Item, TProviderDrawStates State) override;
    TSize MeasureItemDefault(TCanvas* Canvas, IPxDataItem* Item) override;
    // The extent of "WyWyWyWyWyWyWyWyWyWy".
    TSize TypicalItemSize(TCanvas* Canvas) override;
};

// A drawing object made for one call: Draw<R> and Measure<R> make an R, prepare it, render or
// measure, and free it in every case.
class TPxDP_ProviderBaseRender : public TObject {
public:
    virtual void Create(IPxDataItem* AItem, TCanvas* ACanvas, TProviderDrawStates AState);

    template <class R>
    static void Draw(IPxDataItem* AItem, TCanvas* ACanvas, TRect& ARect, TProviderDrawStates AState) {
        TOwnedPtr<TPxDP_ProviderBaseRender> Render(New<R>(AItem, ACanvas, AState));
        Render->Rect = ARect;
        Render->PrepareRender(false);
        Render->RenderNow();
    }
    template <class R> static TSize Measure(IPxDataItem* AItem, TCanvas* ACanvas, TProviderDrawStates AState) {
        TOwnedPtr<TPxDP_ProviderBaseRender> Render(New<R>(AItem, ACanvas, AState));
        Render->PrepareRender(true);
        TSize Size{};
        Render->MeasureNow(Size);
        return Size;
    }

    TRect Rect{};

protected:
    virtual void PrepareRender(bool ForMeasure) {}
    virtual void RenderNow() = 0;
    virtual void MeasureNow(TSize& Size) = 0;

    IPxDataItem* FItem = nullptr;
    TCanvas* FCanvas = nullptr;
    TProviderDrawStates FState;
};

class TPxDP_ProviderTextOnlyRender : public TPxDP_ProviderBaseRender {
protected:
    void PrepareRender(bool ForMeasure) override;
    void RenderNow() override;
    void MeasureNow(TSize& Size) override;

private:
    bool FHasNoText = false;
    String FText;
    TRect FTextRect{};
};

} // namespace kx
