// ComponentTarget.cpp: the component stream reader, fed the bytes as a whole stream read into an
// existing root whose class has a property of every kind (enumeration, set, float, string,
// boolean, sub-object, collection, component reference, variant, binary defined property) and
// that reads the components the stream lists as its children.
// Invariant: no crash; a refused stream leaves the root its name and its children (no component
// made by the read survives it); a stream that was read saves and reads back to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <memory>

namespace {

using namespace kx;
using kx::fuzz::Require;

enum TShape { shCircle, shSquare, shTriangle };
enum TStyle { stBold, stItalic, stUnderline };
using TStyles = TSet<TStyle, 8>;

class TFuzzPen : public TPersistent {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = TClassBuilder<TFuzzPen>(u"TFuzzPen", &TPersistent::StaticClass())
                                         .IntProp(u"Width", &TFuzzPen::Width, &TFuzzPen::SetWidth)
                                         .Default(1)
                                         .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }

private:
    Integer FWidth = 1;
};

class TFuzzEntry : public TCollectionItem {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = TClassBuilder<TFuzzEntry>(u"TFuzzEntry", &TCollectionItem::StaticClass())
                                         .StrProp(u"Text", &TFuzzEntry::Text, &TFuzzEntry::SetText)
                                         .Int64Prop(u"Big", &TFuzzEntry::Big, &TFuzzEntry::SetBig)
                                         .Default(0)
                                         .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    const String& Text() const { return FText; }
    void SetText(const String& Value) { FText = Value; }
    Int64 Big() const { return FBig; }
    void SetBig(Int64 Value) { FBig = Value; }

private:
    String FText;
    Int64 FBig = 0;
};

class TFuzzGadget : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override {
        TComponent::Create(AOwner);
        FPen = New<TFuzzPen>();
        FEntries = New<TOwnedCollection>(this, TFuzzEntry::StaticClass());
    }
    void Destroy() override {
        FreeAndNil(FEntries);
        FreeAndNil(FPen);
        TComponent::Destroy();
    }
    // The root writes the components it owns as its children, as a data module does.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
        for (int I = 0; I < ComponentCount(); ++I) {
            Proc(Components(I));
        }
    }

    TShape Shape() const { return FShape; }
    void SetShape(TShape Value) { FShape = Value; }
    TStyles Styles() const { return FStyles; }
    void SetStyles(TStyles Value) { FStyles = Value; }
    double Ratio() const { return FRatio; }
    void SetRatio(double Value) { FRatio = Value; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    TFuzzPen* Pen() const { return FPen; }
    TOwnedCollection* Entries() const { return FEntries; }
    TFuzzGadget* Buddy() const { return FBuddy; }
    void SetBuddy(TFuzzGadget* Value) {
        if (FBuddy) {
            FBuddy->RemoveFreeNotification(this);
        }
        FBuddy = Value;
        if (FBuddy) {
            FBuddy->FreeNotification(this);
        }
    }
    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& V) { FValue = V; }

protected:
    void DefineProperties(TFiler* Filer) override {
        TComponent::DefineProperties(Filer);
        Filer->DefineBinaryProperty(
            u"Blob",
            [this](TStream& S) {
                FBlob.resize(static_cast<std::size_t>(S.Size()));
                S.ReadBuffer(FBlob.data(), S.Size());
            },
            [this](TStream& S) { S.WriteBuffer(FBlob); }, !FBlob.empty());
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FBuddy) {
            FBuddy = nullptr;
        }
    }

private:
    TShape FShape = shCircle;
    TStyles FStyles;
    double FRatio = 0;
    String FCaption;
    bool FEnabled = true;
    TFuzzPen* FPen = nullptr;
    TOwnedCollection* FEntries = nullptr;
    TFuzzGadget* FBuddy = nullptr;
    Variant FValue;
    TBytes FBlob;
};

const TClassRef& TFuzzGadget::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TFuzzGadget>(u"TFuzzGadget", &TComponent::StaticClass())
            .EnumProp(u"Shape", &TFuzzGadget::Shape, &TFuzzGadget::SetShape, {u"shCircle", u"shSquare", u"shTriangle"})
            .Default(shCircle)
            .SetProp(u"Styles", &TFuzzGadget::Styles, &TFuzzGadget::SetStyles, {u"stBold", u"stItalic", u"stUnderline"})
            .Default(TStyles())
            .FloatProp(u"Ratio", &TFuzzGadget::Ratio, &TFuzzGadget::SetRatio)
            .StrProp(u"Caption", &TFuzzGadget::Caption, &TFuzzGadget::SetCaption)
            .BoolProp(u"Enabled", &TFuzzGadget::Enabled, &TFuzzGadget::SetEnabled)
            .Default(true)
            .ClassProp<TFuzzPen>(u"Pen", &TFuzzGadget::Pen)
            .ClassProp<TOwnedCollection>(u"Entries", &TFuzzGadget::Entries)
            .ClassProp<TFuzzGadget>(u"Buddy", &TFuzzGadget::Buddy, &TFuzzGadget::SetBuddy)
            .VariantProp(u"Value", &TFuzzGadget::Value, &TFuzzGadget::SetValue)
            .Build();
    return Ref;
}

using TGadgetPtr = std::unique_ptr<TFuzzGadget, TFreeDeleter<TFuzzGadget>>;

TBytes Save(TComponent& Root) {
    TBytesStream Stream;
    WriteComponentToStream(Stream, &Root);
    return Stream.Bytes();
}

void Load(const TBytes& Bytes, TComponent& Root) {
    TBytesStream Stream;
    Stream.Create(Bytes);
    ReadComponentFromStream(Stream, &Root);
}

TGadgetPtr NewRoot() {
    TGadgetPtr Root(New<TFuzzGadget>(nullptr));
    Root->SetName(u"Before");
    return Root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Started = [] {
        RegisterClass(TFuzzGadget::StaticClass());
        return true;
    }();
    (void)Started;
    TGadgetPtr Root = NewRoot();
    New<TFuzzGadget>(Root.get())->SetName(u"Child");
    try {
        Load(kx::fuzz::BytesOf(Data, Size), *Root);
    } catch (const Exception&) {
        Require(Root->Name() == u"Before", "a refused stream renamed the root");
        Require(Root->ComponentCount() == 1 && Root->Components(0)->Name() == u"Child",
                "a refused stream changed the root's children");
        return 0;
    }
    const TBytes Read = Save(*Root);
    TGadgetPtr Copy = NewRoot();
    Load(Read, *Copy);
    Require(Save(*Copy) == Read, "a stream that was read did not save and read back the same");
    return 0;
}
