// StreamedGadgets.h: components for stream tests (test code only): a property of every kind
// (enumeration, set, float, string, boolean, sub-object, collection, component reference, variant,
// binary defined property), and a root that streams the components it owns as its children.
// GLive counts the objects alive, so a test sees leaks and double frees.
#pragma once

#include "platform/classes/Collection.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Variant.h"

namespace kx::test {

// Defines component classes that tests write to a stream and read back. Each class builds its
// property table on the first call to StaticClass, passing getters and setters to a builder
// together with the parent's class reference, and ClassType returns that same reference for an
// instance. A gadget makes its pen and entry collection in Create, frees them in Destroy, and
// declares one more property by hand in DefineProperties. TPen, TEntry and TGadget hold a TLive
// member, so their construction and destruction move the shared counter; TBoard is counted through
// its TGadget base.
inline int GLive = 0; // objects of the test classes alive now

struct TLive {
    TLive() { ++GLive; }
    ~TLive() { --GLive; }
};

// The name lists given to EnumProp and SetProp in TGadget::StaticClass follow the order of these
// enumerators, so a value added here needs its name at the same position there.
enum TShape { shCircle, shSquare, shTriangle };
enum TStyle { stBold, stItalic, stUnderline };
using TStyles = TSet<TStyle, 8>;

class TPen : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    const String& Name() const { return FName; }
    void SetName(const String& Value) { FName = Value; }

private:
    TLive FLive;
    // Must agree with Default(1) in StaticClass: a property left out of the stream because it has
    // its default value gets that value from here.
    Integer FWidth = 1;
    String FName;
};

inline const TClassRef& TPen::StaticClass() {
    // Built once, on the first call. The ampersand takes the address of the reference that the
    // parent's StaticClass returns, so the parent is set up first. Default applies to the property
    // declared just before it, here Width; Name declares none.
    static const TClassRef Ref = TClassBuilder<TPen>(u"TPen", &TPersistent::StaticClass())
                                     .IntProp(u"Width", &TPen::Width, &TPen::SetWidth)
                                     .Default(1)
                                     .StrProp(u"Name", &TPen::Name, &TPen::SetName)
                                     .Build();
    return Ref;
}

class TEntry : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    const String& Text() const { return FText; }
    void SetText(const String& Value) { FText = Value; }
    Int64 Big() const { return FBig; }
    void SetBig(Int64 Value) { FBig = Value; }

private:
    TLive FLive;
    String FText;
    Int64 FBig = 0;
};

inline const TClassRef& TEntry::StaticClass() {
    static const TClassRef Ref = TClassBuilder<TEntry>(u"TEntry", &TCollectionItem::StaticClass())
                                     .StrProp(u"Text", &TEntry::Text, &TEntry::SetText)
                                     .Int64Prop(u"Big", &TEntry::Big, &TEntry::SetBig)
                                     .Default(0)
                                     .Build();
    return Ref;
}

class TGadget : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override {
        TComponent::Create(AOwner);
        // The base is created first, then the parts. Both must exist before a stream is read,
        // because Pen and Entries are published without setters and can only be filled in place.
        FPen = New<TPen>();
        FEntries = New<TOwnedCollection>(this, TEntry::StaticClass());
    }
    void Destroy() override {
        // The parts go while the component base is still whole, in reverse order of creation. The
        // pointers become null, so nothing that runs in the base Destroy can reach a freed part
        // through the getters.
        FreeAndNil(FEntries);
        FreeAndNil(FPen);
        TComponent::Destroy();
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
    TPen* Pen() const { return FPen; }
    TOwnedCollection* Entries() const { return FEntries; }
    TGadget* Buddy() const { return FBuddy; }
    // Free notification clears the reference wherever the buddy lives.
    void SetBuddy(TGadget* Value) {
        // The old buddy is released before the new one is stored, so its later removal is no
        // longer reported here. Setting the same buddy again removes the registration and adds it
        // back; null only clears.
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
    TBytes Blob;
    int LoadedCalls = 0;
    bool LoadingSeenInLoaded = false;

protected:
    void DefineProperties(TFiler* Filer) override {
        TComponent::DefineProperties(Filer);
        Filer->DefineBinaryProperty(
            u"Blob",
            [this](TStream& S) {
                // The vector is sized first because ReadBuffer writes straight into its memory.
                // The whole size of S is taken as the value, so earlier contents of Blob are
                // replaced.
                Blob.resize(static_cast<size_t>(S.Size()));
                S.ReadBuffer(Blob.data(), S.Size());
            },
            [this](TStream& S) { S.WriteBuffer(Blob); }, !Blob.empty());
    }
    void Loaded() override {
        // Read before the base call, so it shows the state on entry and not what the base Loaded
        // makes of it.
        LoadingSeenInLoaded = ComponentState().Contains(csLoading);
        ++LoadedCalls;
        TComponent::Loaded();
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // Compares addresses only and clears the field directly; SetBuddy would call back into the
        // component that is being removed.
        if (Operation == opRemove && AComponent == FBuddy) {
            FBuddy = nullptr;
        }
    }

private:
    TLive FLive;
    // The starting values of Shape, Styles and Enabled repeat the defaults declared in StaticClass
    // and must change together with them.
    TShape FShape = shCircle;
    TStyles FStyles;
    double FRatio = 0;
    String FCaption;
    bool FEnabled = true;
    TPen* FPen = nullptr;
    TOwnedCollection* FEntries = nullptr;
    TGadget* FBuddy = nullptr;
    Variant FValue;
};

inline const TClassRef& TGadget::StaticClass() {
    // Pen and Entries have no setter, so they are sub-objects owned by the gadget, while Buddy has
    // one and is a reference to another component.
    static const TClassRef Ref =
        TClassBuilder<TGadget>(u"TGadget", &TComponent::StaticClass())
            .EnumProp(u"Shape", &TGadget::Shape, &TGadget::SetShape, {u"shCircle", u"shSquare", u"shTriangle"})
            .Default(shCircle)
            .SetProp(u"Styles", &TGadget::Styles, &TGadget::SetStyles, {u"stBold", u"stItalic", u"stUnderline"})
            .Default(TStyles())
            .FloatProp(u"Ratio", &TGadget::Ratio, &TGadget::SetRatio)
            .StrProp(u"Caption", &TGadget::Caption, &TGadget::SetCaption)
            .BoolProp(u"Enabled", &TGadget::Enabled, &TGadget::SetEnabled)
            .Default(true)
            .ClassProp<TPen>(u"Pen", &TGadget::Pen)
            .ClassProp<TOwnedCollection>(u"Entries", &TGadget::Entries)
            .ClassProp<TGadget>(u"Buddy", &TGadget::Buddy, &TGadget::SetBuddy)
            .VariantProp(u"Value", &TGadget::Value, &TGadget::SetValue)
            .Build();
    return Ref;
}

// A root that writes the components it owns as its children, as a data module does.
class TBoard : public TGadget {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
        // Children are passed on in the order of the Components index. Root is not consulted, so
        // each owned component is reported whichever root asks.
        for (int I = 0; I < ComponentCount(); ++I) {
            Proc(Components(I));
        }
    }
};

inline const TClassRef& TBoard::StaticClass() {
    // Adds no properties of its own; the published ones come from TGadget through the parent
    // reference.
    static const TClassRef Ref = MakeClassRef<TBoard>(u"TBoard", &TGadget::StaticClass());
    return Ref;
}

} // namespace kx::test
