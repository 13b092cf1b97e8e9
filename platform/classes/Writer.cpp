// Writer.cpp: TWriter, the component stream writer (format in Filer.h).
#include "platform/classes/Filer.h"

#include "platform/classes/Collection.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace kx {

namespace {

// WriteRaw copies a value's memory straight to the stream, so a big-endian host would write
// multi-byte values with their bytes reversed.
static_assert(std::endian::native == std::endian::little, "stream values are written as little-endian memory");

// The type of the argument fixes how many bytes go out, which is why callers cast to the exact
// width first. Changing such a cast changes the stream format.
template <class T> void WriteRaw(TWriter& Writer, T Value) {
    Writer.Write(&Value, sizeof(T));
}

// Units below 0x80 fit one byte each, so text that passes can be narrowed by a plain copy without
// loss, and its byte count equals its length. An empty string passes.
bool IsAsciiOnly(const String& S) {
    return std::all_of(S.begin(), S.end(), [](Char C) { return C < 0x80; });
}

// The bytes a value makes, for comparing an object's value with its ancestor's.
template <class F> TBytes Encode(TComponent* Root, F Write) {
    // A separate writer on its own memory stream leaves the calling writer's position, ancestor
    // and property path untouched.
    TBytesStream Stream;
    TWriter Writer(Stream);
    Writer.SetRoot(Root);
    Write(Writer);
    return Stream.Bytes();
}

} // namespace

TWriter::TWriter(TStream& Stream) : TFiler(Stream) {}

TWriter::~TWriter() = default;

void TWriter::SetRoot(TComponent* Value) {
    TFiler::SetRoot(Value);
    // Kept apart from the filer's root because WriteChildren moves FRoot to an inline component
    // while references still have to be named from the outermost root.
    FLookupRoot = Value;
}

void TWriter::Write(const void* Buffer, Int64 Count) {
    FStream->WriteBuffer(Buffer, Count);
}

// Values

void TWriter::WriteValue(TValueType Value) {
    WriteRaw<Byte>(*this, Value);
}

void TWriter::WriteSignature() {
    // The count of 4 leaves out the literal's terminating zero.
    Write("TPF0", 4);
}

void TWriter::WritePrefix(const TFilerFlags& Flags, int AChildPos) {
    if (Flags.Empty()) {
        return;
    }
    // The flags occupy the low four bits beneath a high nibble of F, so flag bits 0 and 1 together
    // give 0xF3. With no flags the byte is left out altogether.
    WriteRaw<Byte>(*this, static_cast<Byte>(0xF0 | Flags.ToBits()));
    if (Flags.Contains(ffChildPos)) {
        WriteInteger(AChildPos);
    }
}

// Picks the narrowest form that holds the value, whatever the property's declared kind: 127 takes
// vaInt8 and one byte, 128 takes vaInt16 and two, 40000 takes vaInt32 and four. A reader therefore
// has to go by the tag for the width.
void TWriter::WriteInteger(Int64 Value) {
    if (Value >= std::numeric_limits<std::int8_t>::min() && Value <= std::numeric_limits<std::int8_t>::max()) {
        WriteValue(vaInt8);
        WriteRaw(*this, static_cast<std::int8_t>(Value));
    } else if (Value >= std::numeric_limits<std::int16_t>::min() && Value <= std::numeric_limits<std::int16_t>::max()) {
        WriteValue(vaInt16);
        WriteRaw(*this, static_cast<std::int16_t>(Value));
    } else if (Value >= std::numeric_limits<std::int32_t>::min() && Value <= std::numeric_limits<std::int32_t>::max()) {
        WriteValue(vaInt32);
        WriteRaw(*this, static_cast<std::int32_t>(Value));
    } else {
        WriteValue(vaInt64);
        WriteRaw(*this, Value);
    }
}

void TWriter::WriteFloat(double Value) {
    Byte Ext[10];
    DoubleToExtended(Value, Ext);
    WriteValue(vaExtended);
    Write(Ext, sizeof(Ext));
}

void TWriter::WriteSingle(float Value) {
    WriteValue(vaSingle);
    WriteRaw(*this, Value);
}

void TWriter::WriteCurrency(Currency Value) {
    WriteValue(vaCurrency);
    // The scaled integer is written as it stands, so 1.5 goes out as 15000 and no floating-point
    // rounding enters.
    WriteRaw(*this, Value.Scaled);
}

void TWriter::WriteDate(TDateTime Value) {
    WriteValue(vaDate);
    WriteRaw(*this, Value);
}

// Chooses between three forms. Text with a unit of 0x80 or above goes out as UTF-8; plain ASCII
// gets a one-byte length up to 255 characters and an Integer length from 256 on.
void TWriter::WriteString(const String& Value) {
    if (!IsAsciiOnly(Value)) {
        WriteUTF8Str(Value);
        return;
    }
    if (Value.size() <= 255) {
        WriteValue(vaString);
        WriteRaw(*this, static_cast<Byte>(Value.size()));
    } else {
        WriteValue(vaLString);
        WriteRaw(*this, static_cast<Integer>(Value.size()));
    }
    const AnsiString Bytes(Value.begin(), Value.end());
    Write(Bytes.data(), static_cast<Int64>(Bytes.size()));
}

void TWriter::WriteWideString(const String& Value) {
    WriteValue(vaWString);
    // The count is in UTF-16 units while the data is twice as many bytes: "ab" has count 2 and 4
    // bytes of data.
    WriteRaw(*this, static_cast<Integer>(Value.size()));
    Write(Value.data(), static_cast<Int64>(Value.size() * 2));
}

void TWriter::WriteUTF8Str(const String& Value) {
    const std::string Bytes = Utf16ToUtf8(Value);
    WriteValue(vaUTF8String);
    // The count is taken after conversion and is in bytes, so a single é has count 2.
    WriteRaw(*this, static_cast<Integer>(Bytes.size()));
    Write(Bytes.data(), static_cast<Int64>(Bytes.size()));
}

void TWriter::WriteBoolean(bool Value) {
    WriteValue(Value ? vaTrue : vaFalse);
}

void TWriter::WriteChar(Char Value) {
    WriteString(String(1, Value));
}

// Four names have tags of their own and carry no text. Other identifiers, such as enumeration
// names and component references, go out as vaIdent followed by the name.
void TWriter::WriteIdent(const String& Ident) {
    if (SameIdentText(Ident, u"False")) {
        WriteValue(vaFalse);
    } else if (SameIdentText(Ident, u"True")) {
        WriteValue(vaTrue);
    } else if (SameIdentText(Ident, u"Null")) {
        WriteValue(vaNull);
    } else if (SameIdentText(Ident, u"nil")) {
        WriteValue(vaNil);
    } else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

// Writes a bare short string with no type tag, for places where the format already expects a name.
// The length is a single byte, so longer text is cut: 300 bytes become 255.
void TWriter::WriteStr(const String& Value) {
    AnsiString Bytes = IsAsciiOnly(Value) ? AnsiString(Value.begin(), Value.end()) : StringToAnsi(Value);
    if (Bytes.size() > 255) {
        Bytes.resize(255);
    }
    WriteRaw(*this, static_cast<Byte>(Bytes.size()));
    Write(Bytes.data(), static_cast<Int64>(Bytes.size()));
}

void TWriter::WritePropName(const String& PropName) {
    // Inside a nested object the path holds the outer names, so with the path "Font." the property
    // Name is written as "Font.Name".
    WriteStr(FPropPath + PropName);
}

// Writes the names of the members present and closes the list with an empty string. Bits 101 with
// the names A, B, C give A, C and then the empty string.
void TWriter::WriteSet(UInt64 Bits, const std::vector<String>& Names) {
    WriteValue(vaSet);
    // The bound of 64 keeps the shift below the width of UInt64, as a wider shift is undefined.
    for (size_t I = 0; I < Names.size() && I < 64; ++I) {
        if (Bits & (UInt64(1) << I)) {
            WriteStr(Names[I]);
        }
    }
    WriteStr(String());
}

void TWriter::WriteVariant(const Variant& Value) {
    // Arrays have to be turned away before the switch, because masking the type drops the array
    // flag and an array of integers would then look like a single integer.
    if (VarIsArray(Value)) {
        throw EWriteError(u"Stream write error");
    }
    switch (VarType(Value) & varTypeMask) {
    // Empty and Null keep separate tags, so the difference between them survives in the stream.
    case varEmpty:
        return WriteValue(vaNil);
    case varNull:
        return WriteValue(vaNull);
    case varOleStr:
        return WriteWideString(Value.AsString());
    case varString:
    case varUString:
        return WriteString(Value.AsString());
    case varByte:
    case varShortInt:
    case varWord:
    case varSmallint:
    case varInteger:
    case varLongWord:
    case varInt64:
        return WriteInteger(Value.AsInt64());
    case varUInt64:
        return WriteInteger(static_cast<Int64>(Value.AsUInt64()));
    case varSingle:
        return WriteSingle(static_cast<float>(Value.AsDouble()));
    case varDouble:
        return WriteFloat(Value.AsDouble());
    case varCurrency:
        return WriteCurrency(Value.AsCurrency());
    case varDate:
        return WriteDate(Value.AsDateTime());
    case varBoolean:
        return WriteBoolean(Value.AsBoolean());
    default:
        break;
    }
    // Types without a case of their own travel as text. The conversion comes before the value's
    // tag is written, so a failed one raises EWriteError without leaving a tag that has no data.
    String Text;
    try {
        Text = Value.AsString();
    } catch (const EVariantError&) {
        throw EWriteError(u"Stream write error");
    }
    WriteString(Text);
}

// Each item is a list of properties with its own begin and end marker, and one more end marker
// closes the collection. A null collection produces the same bytes as an empty one.
void TWriter::WriteCollection(TCollection* Value) {
    WriteValue(vaCollection);
    if (Value) {
        // Items are written whole and with plain property names.
        TPersistent* const OldAncestor = FAncestor;
        const String OldPath = FPropPath;
        // The restore also runs when an item throws, so the writer does not keep the cleared
        // ancestor and path.
        TScopeExit Restore([&] {
            FAncestor = OldAncestor;
            FPropPath = OldPath;
        });
        FAncestor = nullptr;
        FPropPath.clear();
        for (int I = 0; I < Value->Count(); ++I) {
            WriteListBegin();
            WriteProperties(Value->Items(I));
            WriteListEnd();
        }
    }
    WriteListEnd();
}

// Properties

void TWriter::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData) {
    // ReadData plays no part when writing. The name goes out before WriteData is called, so the
    // callback has to follow it with a value.
    if (!HasData || !WriteData) {
        return;
    }
    WritePropName(Name);
    WriteData(*this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                   bool HasData) {
    if (!HasData || !WriteData) {
        return;
    }
    // The data is made first, so a failing producer leaves no half property behind.
    TMemoryStream Data;
    WriteData(Data);
    WritePropName(Name);
    WriteValue(vaBinary);
    WriteRaw(*this, static_cast<Integer>(Data.Size()));
    Write(Data.Memory(), Data.Size());
}

// Writes the published properties first and then whatever DefineProperties adds. It writes no end
// marker: WriteData and WriteCollection add theirs, while a nested object's properties simply join
// the list of the object around it.
void TWriter::WriteProperties(TPersistent* Instance) {
    for (const TPropInfo* Prop : Instance->ClassType().Properties()) {
        if (Prop->IsStored(Instance)) {
            WriteProperty(Instance, *Prop);
        }
    }
    Instance->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Prop) {
    // The ancestor counts only when its class is exactly the same. The property getters cast the
    // object they are given to the declaring class without a check, so an unrelated object must
    // not reach them.
    TPersistent* AncestorObj = FAncestor && &FAncestor->ClassType() == &Instance->ClassType() ? FAncestor : nullptr;
    // Class properties branch off before the CanWrite test, since a sub-object without a setter is
    // still written through its own properties.
    if (Prop.Kind == TTypeKind::tkClass) {
        WriteClassProp(Instance, Prop, AncestorObj);
        return;
    }
    // Both tests come before the name, because a name in the stream must be followed by a value.
    if (!Prop.CanWrite() || IsDefaultValue(Instance, Prop, AncestorObj)) {
        return;
    }
    WritePropName(Prop.Name);
    if (Prop.IsOrdinal()) {
        WriteOrdinalProp(Instance, Prop);
        return;
    }
    switch (Prop.Kind) {
    case TTypeKind::tkFloat:
        return WriteFloatProp(Instance, Prop);
    case TTypeKind::tkString:
        return WriteString(Prop.GetStr(Instance));
    case TTypeKind::tkVariant:
        return WriteVariantProp(Instance, Prop);
    default:
        throw EWriteError(u"Unsupported property type " + Prop.Name);
    }
}

// With an ancestor, its value takes the place of the declared default. If the default is 10 and
// the ancestor holds 20, an instance with 20 is left out and one with 10 is written. An ordinal
// with neither ancestor nor declared default is written whatever its value.
bool TWriter::IsDefaultValue(TPersistent* Instance, const TPropInfo& Prop, TPersistent* AncestorObj) const {
    if (Prop.IsOrdinal()) {
        const Int64 Value = Prop.GetOrd(Instance);
        if (AncestorObj) {
            return Value == Prop.GetOrd(AncestorObj);
        }
        return Prop.OrdDefault && Value == *Prop.OrdDefault;
    }
    switch (Prop.Kind) {
    case TTypeKind::tkFloat:
        // The comparison is exact, and a NaN equals nothing, so a NaN value is written.
        return Prop.GetFloat(Instance) == (AncestorObj ? Prop.GetFloat(AncestorObj) : Prop.FloatDefault);
    case TTypeKind::tkString:
        return Prop.GetStr(Instance) == (AncestorObj ? Prop.GetStr(AncestorObj) : Prop.StrDefault);
    case TTypeKind::tkVariant:
        return IsDefaultVariant(Instance, Prop, AncestorObj);
    default:
        return false;
    }
}

bool TWriter::IsDefaultVariant(TPersistent* Instance, const TPropInfo& Prop, TPersistent* AncestorObj) const {
    Variant Value;
    Prop.GetVar(Instance, Value);
    if (!AncestorObj) {
        return VarIsClear(Value);
    }
    Variant Other;
    Prop.GetVar(AncestorObj, Other);
    // Bytes alone would not tell types apart: a Byte 5 and an Integer 5 both encode as vaInt8 with
    // 5. Checking the type first keeps such a change in the stream.
    if (VarType(Value) != VarType(Other)) {
        return false;
    }
    return Encode(FRoot, [&](TWriter& W) { W.WriteVariant(Value); }) ==
           Encode(FRoot, [&](TWriter& W) { W.WriteVariant(Other); });
}

void TWriter::WriteOrdinalProp(TPersistent* Instance, const TPropInfo& Prop) {
    const Int64 Value = Prop.GetOrd(Instance);
    switch (Prop.Kind) {
    case TTypeKind::tkChar:
        return WriteChar(static_cast<Char>(Value));
    case TTypeKind::tkBoolean:
        return WriteBoolean(Value != 0);
    case TTypeKind::tkSet:
        return WriteSet(static_cast<UInt64>(Value), Prop.EnumNames);
    case TTypeKind::tkEnumeration: {
        const String Name = GetEnumName(Prop, Value);
        // GetEnumName gives an empty name for an ordinal outside the list, such as 3 when the
        // names cover 0 to 2. Raising here avoids an identifier with no text.
        if (Name.empty()) {
            throw EWriteError(u"Invalid property value " + Prop.Name);
        }
        return WriteIdent(Name);
    }
    default:
        return WriteInteger(Value);
    }
}

void TWriter::WriteFloatProp(TPersistent* Instance, const TPropInfo& Prop) {
    const double Value = Prop.GetFloat(Instance);
    switch (Prop.FloatKind) {
    case TFloatKind::Single:
        return WriteSingle(static_cast<float>(Value));
    case TFloatKind::Currency:
        // The cast cuts toward zero, so adding half a unit with the value's sign rounds to the
        // nearest: 1.23456 becomes 12346.1 and then 12346, and the negative value gives -12346.
        return WriteCurrency(Currency::FromScaled(static_cast<Int64>(Value * 10000.0 + (Value < 0 ? -0.5 : 0.5))));
    case TFloatKind::Date:
        return WriteDate(Value);
    // Double and Extended properties both go out in the 10-byte form.
    default:
        return WriteFloat(Value);
    }
}

void TWriter::WriteVariantProp(TPersistent* Instance, const TPropInfo& Prop) {
    Variant Value;
    Prop.GetVar(Instance, Value);
    WriteVariant(Value);
}

// Handles three shapes in order: a collection, a component reference and a nested object. The
// order matters because a component is also a TPersistent, and tested later it would be written
// out property by property instead of by name.
void TWriter::WriteClassProp(TPersistent* Instance, const TPropInfo& Prop, TPersistent* AncestorObj) {
    TObject* Value = Prop.GetObj(Instance);
    TObject* AncestorValue = AncestorObj ? Prop.GetObj(AncestorObj) : nullptr;
    if (auto* Collection = dynamic_cast<TCollection*>(Value)) {
        auto* Other = dynamic_cast<TCollection*>(AncestorValue);
        // Against an ancestor the encoded bytes decide, so a collection that was emptied is still
        // written when the ancestor's has items. Without an ancestor, being empty is enough to
        // leave it out.
        const bool Same = AncestorObj ? Other && &Other->ClassType() == &Collection->ClassType() &&
                                            Encode(FRoot, [&](TWriter& W) { W.WriteCollection(Collection); }) ==
                                                Encode(FRoot, [&](TWriter& W) { W.WriteCollection(Other); })
                                      : Collection->Count() == 0;
        if (Same) {
            return;
        }
        WritePropName(Prop.Name);
        WriteCollection(Collection);
        return;
    }
    auto* Component = dynamic_cast<TComponent*>(Value);
    // A null value with a setter is a reference that may have been cleared. A null value without
    // one falls through to the end and writes nothing.
    if (Component || (!Value && Prop.SetObj)) {
        if (!Prop.SetObj) {
            return;
        }
        const String Reference = Component ? ComponentReference(Component) : String();
        auto* OtherComponent = dynamic_cast<TComponent*>(AncestorValue);
        const String AncestorReference = OtherComponent ? ComponentReference(OtherComponent) : String();
        // Nil is worth writing only when the ancestor had a component there; with both null there
        // is no change to record.
        if (!Component && !OtherComponent) {
            return;
        }
        // An empty reference means that no name could be formed for the component, so the property
        // is left out.
        if (Component && (Reference.empty() || (OtherComponent && SameIdentText(Reference, AncestorReference)))) {
            return;
        }
        WritePropName(Prop.Name);
        if (Component) {
            WriteIdent(Reference);
        } else {
            WriteValue(vaNil);
        }
        return;
    }
    auto* Sub = dynamic_cast<TPersistent*>(Value);
    if (!Sub) {
        return;
    }
    TPersistent* const OldAncestor = FAncestor;
    const String OldPath = FPropPath;
    TScopeExit Restore([&] {
        FAncestor = OldAncestor;
        FPropPath = OldPath;
    });
    // The nested object is compared with the ancestor's object in the same property. If there is
    // none, its declared defaults apply again.
    FAncestor = dynamic_cast<TPersistent*>(AncestorValue);
    // Levels add up: Font inside Title gives "Title.Font." in front of the innermost names.
    FPropPath = FPropPath + Prop.Name + u".";
    WriteProperties(Sub);
}

// The name a reading root resolves (TReader::ResolveReference).
String TWriter::ComponentReference(TComponent* Component) const {
    // A component owned by the root needs only its own name. The null test keeps an ownerless
    // component from matching a lookup root that is not set.
    if (Component->Owner() && Component->Owner() == FLookupRoot) {
        return Component->Name();
    }
    if (Component == FLookupRoot) {
        return u"Owner";
    }
    TComponent* Owner = Component->Owner();
    // A component of another named owner is qualified by it, as in "Data1.Query1".
    if (Owner && !Owner->Name().empty() && !Component->Name().empty()) {
        return Owner->Name() + u"." + Component->Name();
    }
    // A named component whose owner is missing or unnamed, such as another root, is written in the
    // form "Form2.Owner".
    if (!Component->Name().empty()) {
        return Component->Name() + u".Owner";
    }
    return String();
}

// Objects

void TWriter::WriteRootComponent(TComponent* Root) {
    WriteDescendent(Root, nullptr);
}

// Sets up the roots and the ancestor before the first byte, as the comparisons depend on them. The
// signature is written here and not in WriteComponent, which runs again for each child. With a
// null ancestor, values are compared with their declared defaults.
void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor) {
    FRootAncestor = AAncestor;
    FAncestor = AAncestor;
    FRoot = Root;
    FLookupRoot = Root;
    WriteSignature();
    WriteComponent(Root);
}

void TWriter::WriteComponent(TComponent* Component) {
    TPersistent* const OldAncestor = FAncestor;
    TScopeExit Restore([&] {
        FAncestor = OldAncestor;
        Component->FComponentState.Exclude(csWriting);
    });
    // Children are paired with the ancestor's children by name. One without a partner gets a null
    // ancestor and is written in full. The list is null when there is nothing to pair with, and
    // FAncestor then stays as it was set.
    if (FAncestorList) {
        auto It = std::find_if(FAncestorList->begin(), FAncestorList->end(),
                               [Component](TComponent* C) { return SameIdentText(C->Name(), Component->Name()); });
        FAncestor = It == FAncestorList->end() ? nullptr : *It;
    }
    Component->FComponentState.Include(csWriting);
    Component->WriteState(*this);
}

// Lays out one component: optional prefix, class name, name, properties, end marker, children, end
// marker. A component without children therefore ends in two end markers in a row.
void TWriter::WriteData(TComponent* Instance) {
    TFilerFlags Flags;
    if (Instance->ComponentState().Contains(csInline)) {
        Flags.Include(ffInline);
    }
    if (FAncestor) {
        Flags.Include(ffInherited);
    }
    WritePrefix(Flags, 0);
    WriteStr(Instance->ClassName());
    WriteStr(Instance->Name());
    WriteProperties(Instance);
    WriteListEnd();
    WriteChildren(Instance);
    WriteListEnd();
}

void TWriter::WriteChildren(TComponent* Instance) {
    // WriteData still writes the end marker of the child list, so the layout stays complete when
    // children are skipped.
    if (FIgnoreChildren) {
        return;
    }
    const std::vector<TComponent*>* const OldList = FAncestorList;
    TComponent* const OldRoot = FRoot;
    TComponent* const OldRootAncestor = FRootAncestor;
    TScopeExit Restore([&] {
        FAncestorList = OldList;
        FRoot = OldRoot;
        FRootAncestor = OldRootAncestor;
    });
    std::vector<TComponent*> AncestorChildren;
    // Without this reset, the children of a component that has no ancestor would be matched
    // against the list made for its own level.
    FAncestorList = nullptr;
    if (auto* AncestorComponent = dynamic_cast<TComponent*>(FAncestor)) {
        // The children of an inline ancestor are enumerated with that ancestor as the root,
        // matching the switch of FRoot for an inline instance below.
        if (AncestorComponent->ComponentState().Contains(csInline)) {
            FRootAncestor = AncestorComponent;
        }
        AncestorComponent->GetChildren([&AncestorChildren](TComponent* C) { AncestorChildren.push_back(C); },
                                       FRootAncestor);
        // The list points at a local vector, so it is valid only during this call; Restore puts
        // the outer list back on return or on an exception.
        FAncestorList = &AncestorChildren;
    }
    if (Instance->ComponentState().Contains(csInline)) {
        FRoot = Instance;
    }
    Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
}

// Whole streams

void WriteComponentToStream(TStream& Stream, TComponent* Instance) {
    TWriter Writer(Stream);
    Writer.WriteRootComponent(Instance);
}

} // namespace kx
