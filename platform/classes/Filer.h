// Filer.h: component streaming in the platform's binary form: TFiler, TReader and TWriter.
//
// Stream layout: the signature "TPF0", then one object. An object is an optional prefix byte 0xF0|flags
// (ffInherited 1, ffChildPos 2 followed by an integer value, ffInline 4), the class name and the
// object name as short strings (8-bit length, bytes in the 8-bit code page), its properties (each a
// short-string name and one value), vaNull, its child objects, vaNull. A value is a TValueType tag
// followed by its data, all little-endian:
//   vaInt8/16/32/64: the integer (writers choose the smallest that holds it);
//   vaExtended: the 10-byte extended float; vaDouble 8, vaSingle 4 bytes; vaCurrency int64 * 10^4;
//   vaDate: 8-byte double days; vaString/vaIdent: short string; vaLString: 32-bit length + 8-bit
//   bytes; vaWString: 32-bit count + UTF-16 units; vaUTF8String: 32-bit length + UTF-8 bytes;
//   vaFalse/vaTrue/vaNil/vaNull: nothing; vaBinary: 32-bit length + bytes;
//   vaSet: short-string member names ended by an empty one; vaList: values ended by vaNull;
//   vaCollection: per item (an optional integer order, then) vaList with properties ended by vaNull,
//   and vaNull after the last item.
// Texts that are ASCII only are written as vaString (vaLString beyond 255), others as vaUTF8String.
// Properties come from the published-property table (TypInfo.h) and then from DefineProperties.
// A class property holds a TCollection (written as vaCollection), a component reference (written as
// an identifier: its name, "Owner.Name" outside the lookup root; read back as a fix-up resolved after
// the root is read; a name that does not resolve leaves the property as it was) or another
// TPersistent (its properties written as "Font.Name" etc.).
//
// Reading failures raise EReadError (EClassNotFound for unknown classes) with the platform's texts;
// a property's error is prefixed "Error reading <component>.<property>: ". Components the reader made
// are freed when reading them fails, so a broken stream leaks nothing; properties already read into
// existing objects stay applied.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Forward.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"

#include <functional>
#include <vector>

namespace kx {

class Variant;
struct TPropInfo;

enum TValueType : Byte {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble
};

enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag, 8>;

// The platform's 10-byte extended float (little-endian: 64-bit mantissa with explicit integer bit,
// then sign and 15-bit exponent). Doubles convert exactly; the way back rounds to nearest even.
void DoubleToExtended(double Value, Byte (&Out)[10]);
double ExtendedToDouble(const Byte (&In)[10]);

class TFiler : public TObject {
public:
    using TReaderProc = std::function<void(TReader& Reader)>;
    using TWriterProc = std::function<void(TWriter& Writer)>;
    using TStreamProc = std::function<void(TStream& Stream)>;

    explicit TFiler(TStream& Stream) : FStream(&Stream) {}

    TStream& Stream() const { return *FStream; }
    TComponent* Root() const { return FRoot; }
    virtual void SetRoot(TComponent* Value) { FRoot = Value; }
    TComponent* LookupRoot() const { return FLookupRoot; }
    // While writing: the object of the ancestor that this one is compared with (nullptr: defaults).
    TPersistent* Ancestor() const { return FAncestor; }
    void SetAncestor(TPersistent* Value) { FAncestor = Value; }
    bool IgnoreChildren() const { return FIgnoreChildren; }
    void SetIgnoreChildren(bool Value) { FIgnoreChildren = Value; }

    // A property streamed by the object's own code. The writer writes it when HasData and WriteData
    // is set; the reader calls ReadData when the stream holds a property of that name.
    virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                                bool HasData) = 0;
    // As DefineProperty, with the value as a vaBinary block read from or written to a stream.
    virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                      bool HasData) = 0;

protected:
    TStream* FStream;
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
    TPersistent* FAncestor = nullptr;
    bool FIgnoreChildren = false;
};

class TReader : public TFiler {
public:
    explicit TReader(TStream& Stream);
    ~TReader() override;

    void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    // Reads a whole stream (signature included). Without Root the root is made from its class
    // name with RootOwner as owner; with Root the stream is read into it. A stream that raises
    // leaves no component it made alive and gives Root its name back.
    TComponent* ReadRootComponent(TComponent* Root, TComponent* RootOwner = nullptr);
    // Reads one object; Component nullptr makes it (OnCreateComponent, then the class registry).
    TComponent* ReadComponent(TComponent* Component);
    // Properties and children of Instance; TComponent::ReadState calls it.
    void ReadData(TComponent* Instance);
    void ReadProperty(TPersistent* Instance);
    // Resolves the component references read so far against the root; unresolved ones are dropped.
    void FixupReferences();

    void ReadSignature();
    void ReadPrefix(TFilerFlags& Flags, int& AChildPos);
    TValueType ReadValue();
    TValueType NextValue();
    void SkipValue();
    void CheckValue(TValueType Value);
    void ReadListBegin() { CheckValue(vaList); }
    void ReadListEnd() { CheckValue(vaNull); }
    bool EndOfList() { return NextValue() == vaNull; }

    Integer ReadInteger();
    Int64 ReadInt64();
    double ReadFloat();
    float ReadSingle();
    Currency ReadCurrency();
    TDateTime ReadDate();
    String ReadString();
    String ReadWideString();
    bool ReadBoolean();
    Char ReadChar();
    String ReadIdent();
    // A bare short string (names in object headers and properties).
    String ReadStr();
    Variant ReadVariant();
    void ReadCollection(TCollection* Collection);
    // A vaSet value as member bits; Names name the members by ordinal.
    UInt64 ReadSet(const std::vector<String>& Names);
    void Read(void* Buffer, Int64 Count);

    TComponent* Owner() const { return FOwner; }
    void SetOwner(TComponent* Value) { FOwner = Value; }
    TComponent* Parent() const { return FParent; }
    void SetParent(TComponent* Value) { FParent = Value; }
    // The name of the property being read ("" once a defined property took it).
    const String& PropName() const { return FPropName; }

    // Asks OnError whether a reading problem can be ignored.
    bool Error(const String& Message);

    TEvent<void(TReader* Reader, const String& ClassName, const TClassRef*& ComponentClass)> OnFindComponentClass;
    TEvent<void(TReader* Reader, const TClassRef* ComponentClass, TComponent*& Component)> OnCreateComponent;
    TEvent<void(TReader* Reader, const String& ComponentName, const TClassRef* ComponentClass, TComponent*& Component)>
        OnAncestorNotFound;
    TEvent<void(TReader* Reader, const String& Message, bool& Handled)> OnError;

private:
    struct TFixup {
        TPersistent* Instance;
        const TPropInfo* Prop;
        String Name;
    };

    TComponent* CreateComponent(const TClassRef& Class, const TFilerFlags& Flags);
    TComponent* FindExistingComponent(const String& ClassName, const String& Name);
    const TClassRef& FindComponentClass(const String& ClassName);
    void ReadComponentBody(TComponent* Result, const TFilerFlags& Flags, int ChildPos);
    void ForgetComponent(TComponent* Component);
    void ReadPropValue(TPersistent* Instance, const TPropInfo& Prop);
    void ReadOrdinalProp(TPersistent* Instance, const TPropInfo& Prop);
    void ReadClassProp(TPersistent* Instance, const TPropInfo& Prop);
    void ReadVariantProp(TPersistent* Instance, const TPropInfo& Prop);
    TPersistent* FindNestedInstance(TPersistent* Instance, String& Path);
    TComponent* ResolveReference(const String& Name) const;
    void AbandonLoading();
    Int64 ReadLength();
    String ReadAnsiBytes(Int64 Count);
    [[noreturn]] void PropValueError();

    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    String FPropName;
    bool FCanHandleExcepts = false;   // the failing property's value was consumed whole
    int FDepth = 0;                   // nesting of objects and skipped lists
    std::vector<TComponent*> FLoaded; // read and waiting for Loaded(), in reading order
    std::vector<TFixup> FFixups;
};

class TWriter : public TFiler {
public:
    explicit TWriter(TStream& Stream);
    ~TWriter() override;

    void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    // Signature and the root object with all it lists as children.
    void WriteRootComponent(TComponent* Root);
    // As WriteRootComponent, writing only what differs from AAncestor (nullptr: from defaults).
    void WriteDescendent(TComponent* Root, TComponent* AAncestor);
    void WriteComponent(TComponent* Component);
    // Header, properties and children of Instance; TComponent::WriteState calls it.
    void WriteData(TComponent* Instance);
    void WriteProperties(TPersistent* Instance);
    void WriteProperty(TPersistent* Instance, const TPropInfo& Prop);

    void WriteSignature();
    void WritePrefix(const TFilerFlags& Flags, int AChildPos);
    void WriteValue(TValueType Value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteInteger(Integer Value) { WriteInteger(static_cast<Int64>(Value)); }
    void WriteInteger(Int64 Value);
    void WriteFloat(double Value);
    void WriteSingle(float Value);
    void WriteCurrency(Currency Value);
    void WriteDate(TDateTime Value);
    void WriteString(const String& Value);
    void WriteWideString(const String& Value);
    void WriteUTF8Str(const String& Value);
    void WriteBoolean(bool Value);
    void WriteChar(Char Value);
    void WriteIdent(const String& Ident);
    // A bare short string; text beyond 255 bytes of the 8-bit code page is cut.
    void WriteStr(const String& Value);
    void WritePropName(const String& PropName);
    void WriteVariant(const Variant& Value);
    void WriteCollection(TCollection* Value);
    void WriteSet(UInt64 Bits, const std::vector<String>& Names);
    void Write(const void* Buffer, Int64 Count);

    // Also the lookup root that component references are named against.
    void SetRoot(TComponent* Value) override;
    TComponent* RootAncestor() const { return FRootAncestor; }
    void SetRootAncestor(TComponent* Value) { FRootAncestor = Value; }
    // The prefix put before property names while a sub-object's properties are written ("Font.").
    const String& PropPath() const { return FPropPath; }
    void SetPropPath(const String& Value) { FPropPath = Value; }

private:
    bool IsDefaultValue(TPersistent* Instance, const TPropInfo& Prop, TPersistent* AncestorObj) const;
    void WriteOrdinalProp(TPersistent* Instance, const TPropInfo& Prop);
    void WriteFloatProp(TPersistent* Instance, const TPropInfo& Prop);
    void WriteClassProp(TPersistent* Instance, const TPropInfo& Prop, TPersistent* AncestorObj);
    void WriteVariantProp(TPersistent* Instance, const TPropInfo& Prop);
    bool IsDefaultVariant(TPersistent* Instance, const TPropInfo& Prop, TPersistent* AncestorObj) const;
    String ComponentReference(TComponent* Component) const;
    void WriteChildren(TComponent* Instance);

    TComponent* FRootAncestor = nullptr;
    String FPropPath;
    // The ancestor's children matching the children being written; nullptr without an ancestor.
    const std::vector<TComponent*>* FAncestorList = nullptr;
};

// Whole-stream helpers: a component with everything it lists as children.
void WriteComponentToStream(TStream& Stream, TComponent* Instance);
// Reads into Instance, or makes the root from its class name (with Owner) when Instance is nullptr.
TComponent* ReadComponentFromStream(TStream& Stream, TComponent* Instance = nullptr, TComponent* Owner = nullptr);

} // namespace kx
