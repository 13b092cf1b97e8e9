// Reader.cpp: TReader, the component stream reader (format in Filer.h).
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

namespace kx {

namespace {

// ReadRaw copies stream bytes straight into numbers, so on a big-endian host multi-byte values
// would come out reversed.
static_assert(std::endian::native == std::endian::little, "stream values are read as little-endian memory");

// The high four bits mark a prefix byte, and the low four carry the filer flags.
constexpr Byte PrefixMark = 0xF0;
// Far deeper than any real stream nests; stops a corrupt stream of list tags from exhausting the stack.
constexpr int MaxDepth = 1000;

const char16_t* const InvalidPropertyValue = u"Invalid property value";
const char16_t* const InvalidStreamFormat = u"Invalid stream format";

// T must be trivially copyable, since its bytes are overwritten directly. Value starts
// uninitialised, but Read throws when it cannot fill it, so no half-read value is returned.
template <class T> T ReadRaw(TReader& Reader) {
    T Value;
    Reader.Read(&Value, sizeof(T));
    return Value;
}

bool IsAsciiOnly(const AnsiString& S) {
    return std::all_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// Counts nesting while it lives.
class TDepthGuard {
public:
    // Nesting 1000 deep is accepted and the next level throws. A constructor that throws gets no
    // destructor call, so the count is taken back by hand first.
    explicit TDepthGuard(int& Depth) : FDepth(Depth) {
        if (++FDepth > MaxDepth) {
            --FDepth;
            throw EReadError(InvalidStreamFormat);
        }
    }
    ~TDepthGuard() { --FDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
    int& FDepth;
};

std::vector<TComponent*> OwnedComponents(const TComponent& Owner) {
    std::vector<TComponent*> Result;
    for (int I = 0; I < Owner.ComponentCount(); ++I) {
        Result.push_back(Owner.Components(I));
    }
    return Result;
}

// Frees what Owner owns now and did not own before (with whatever those own in turn).
void FreeComponentsAdded(TComponent& Owner, const std::vector<TComponent*>& Before) {
    // Walks a copy of the list, so that freeing a component can change what Owner holds without
    // disturbing the loop.
    for (TComponent* C : OwnedComponents(Owner)) {
        if (std::find(Before.begin(), Before.end(), C) == Before.end()) {
            C->Free();
        }
    }
}

// A component counts as owned by itself, which ForgetComponent relies on to drop the component
// along with what it owns. A null C gives false.
bool OwnedBy(const TComponent* C, const TComponent* Owner) {
    for (const TComponent* O = C; O; O = O->Owner()) {
        if (O == Owner) {
            return true;
        }
    }
    return false;
}

} // namespace

TReader::TReader(TStream& Stream) : TFiler(Stream) {}

TReader::~TReader() = default;

// All or nothing: a short read throws, so callers need not check a result. A count of zero does
// nothing, which lets empty strings and empty binary data pass.
void TReader::Read(void* Buffer, Int64 Count) {
    if (Count <= 0) {
        return;
    }
    if (FStream->Read(Buffer, Count) != Count) {
        throw EReadError(u"Stream read error");
    }
}

// Without a handler the answer is false, and ReadProperty then rethrows.
bool TReader::Error(const String& Message) {
    bool Handled = false;
    if (OnError) {
        OnError(this, Message, Handled);
    }
    return Handled;
}

void TReader::PropValueError() {
    throw EReadError(InvalidPropertyValue);
}

// Values

TValueType TReader::ReadValue() {
    const Byte B = ReadRaw<Byte>(*this);
    if (B > vaDouble) {
        throw EReadError(InvalidPropertyValue);
    }
    return static_cast<TValueType>(B);
}

// Not checked: an object's prefix byte is peeked here too, and callers only compare the result.
TValueType TReader::NextValue() {
    // The peek reads one byte and steps back, so the stream has to be seekable.
    const Byte Result = ReadRaw<Byte>(*this);
    FStream->Seek(-1, soCurrent);
    return static_cast<TValueType>(Result);
}

void TReader::CheckValue(TValueType Value) {
    if (ReadValue() == Value) {
        return;
    }
    // Goes back to the tag and skips the whole unexpected value, so the stream stands behind it
    // when the exception leaves.
    FStream->Seek(-1, soCurrent);
    SkipValue();
    PropValueError();
}

Int64 TReader::ReadLength() {
    const Integer Count = ReadRaw<Integer>(*this);
    // Checked before anything is allocated, so a corrupt length cannot ask for gigabytes.
    if (Count < 0 || Count > FStream->Size() - FStream->Position()) {
        throw EReadError(u"Stream read error");
    }
    return Count;
}

String TReader::ReadAnsiBytes(Int64 Count) {
    AnsiString Bytes(static_cast<size_t>(Count), '\0');
    Read(Bytes.data(), Count);
    // Pure ASCII is widened one byte to one UTF-16 unit; other text goes through the ANSI
    // conversion.
    return IsAsciiOnly(Bytes) ? String(Bytes.begin(), Bytes.end()) : AnsiToString(Bytes);
}

String TReader::ReadStr() {
    // One length byte comes first, so names and short strings hold at most 255 bytes. A zero
    // length gives the empty string, which also ends a set.
    return ReadAnsiBytes(ReadRaw<Byte>(*this));
}

// Moves past one complete value, its tag included, without storing it; a vaInt32 takes 5 bytes.
// Lists and collections recurse, so the depth guard bounds the stack use on nested input.
void TReader::SkipValue() {
    TDepthGuard Depth(FDepth);
    auto Skip = [this](Int64 Count) {
        // The result of Seek is not looked at, so the remaining length is compared first to catch
        // a value that runs past the end.
        if (Count > FStream->Size() - FStream->Position()) {
            throw EReadError(u"Stream read error");
        }
        FStream->Seek(Count, soCurrent);
    };
    switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        return;
    case vaList:
        while (!EndOfList()) {
            SkipValue();
        }
        ReadListEnd();
        return;
    case vaInt8:
        return Skip(1);
    case vaInt16:
        return Skip(2);
    case vaInt32:
    case vaSingle:
        return Skip(4);
    case vaInt64:
    case vaDouble:
    case vaCurrency:
    case vaDate:
        return Skip(8);
    case vaExtended:
        return Skip(10);
    case vaString:
    case vaIdent:
        ReadStr();
        return;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        return Skip(ReadLength());
    case vaWString: {
        const Integer Count = ReadRaw<Integer>(*this);
        if (Count < 0) {
            throw EReadError(u"Stream read error");
        }
        // The count is in 16-bit units. It is widened before doubling, because a count of
        // 0x40000000 doubled would overflow a 32-bit integer.
        return Skip(Int64(Count) * 2);
    }
    case vaSet:
        while (!ReadStr().empty()) {
        }
        return;
    case vaCollection:
        // Follows the layout ReadCollection reads: for each item an optional integer, then a list
        // of name and value pairs with its own end mark, and one more end mark after the last
        // item.
        while (!EndOfList()) {
            const TValueType Next = NextValue();
            if (Next == vaInt8 || Next == vaInt16 || Next == vaInt32) {
                SkipValue();
            }
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        return;
    }
}

// Accepts the three narrow integer tags and sign-extends them: vaInt8 followed by 0xFF gives -1. A
// vaInt64 value is refused here, whatever its size; ReadInt64 takes it.
Integer TReader::ReadInteger() {
    switch (ReadValue()) {
    case vaInt8:
        return ReadRaw<std::int8_t>(*this);
    case vaInt16:
        return ReadRaw<std::int16_t>(*this);
    case vaInt32:
        return ReadRaw<std::int32_t>(*this);
    default:
        PropValueError();
    }
}

Int64 TReader::ReadInt64() {
    if (NextValue() == vaInt64) {
        ReadValue();
        return ReadRaw<std::int64_t>(*this);
    }
    return ReadInteger();
}

double TReader::ReadFloat() {
    // Peeks instead of reading the tag, because ReadCurrency and ReadInt64 expect to read it
    // themselves. Integers are accepted as floats, and a tag that is no number fails at the end of
    // that chain, in ReadInteger.
    switch (NextValue()) {
    case vaExtended: {
        ReadValue();
        Byte Ext[10];
        Read(Ext, sizeof(Ext));
        return ExtendedToDouble(Ext);
    }
    case vaDouble:
    case vaDate:
        ReadValue();
        return ReadRaw<double>(*this);
    case vaSingle:
        ReadValue();
        return ReadRaw<float>(*this);
    case vaCurrency:
        return ReadCurrency().ToDouble();
    default:
        return static_cast<double>(ReadInt64());
    }
}

float TReader::ReadSingle() {
    if (NextValue() == vaSingle) {
        ReadValue();
        return ReadRaw<float>(*this);
    }
    return static_cast<float>(ReadFloat());
}

Currency TReader::ReadCurrency() {
    switch (NextValue()) {
    case vaCurrency:
        ReadValue();
        return Currency::FromScaled(ReadRaw<std::int64_t>(*this));
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        // Currency is a 64-bit count of ten-thousandths, so integers are scaled without passing
        // through a double: 12 becomes 120000.
        return Currency::FromScaled(ReadInt64() * 10000);
    default: {
        const double Value = ReadFloat();
        // The cast cuts towards zero, so half a unit is added away from zero first. 1.23456 gives
        // 12345.6 + 0.5, cut to 12346, which is 1.2346; -1.23456 gives -12346 in the same way.
        return Currency::FromScaled(static_cast<Int64>(Value * 10000.0 + (Value < 0 ? -0.5 : 0.5)));
    }
    }
}

TDateTime TReader::ReadDate() {
    return ReadFloat();
}

String TReader::ReadString() {
    // Each string tag has its own length form: vaString a single byte, vaLString and vaUTF8String
    // a 32-bit byte count, vaWString a 32-bit count of UTF-16 units. All of them come back as
    // UTF-16.
    switch (ReadValue()) {
    case vaString:
        return ReadStr();
    case vaLString:
        return ReadAnsiBytes(ReadLength());
    case vaUTF8String: {
        std::string Bytes(static_cast<size_t>(ReadLength()), '\0');
        Read(Bytes.data(), static_cast<Int64>(Bytes.size()));
        return Utf8ToUtf16(Bytes);
    }
    case vaWString: {
        const Integer Count = ReadRaw<Integer>(*this);
        // Compared with the bytes left before the string is allocated, as ReadLength does for byte
        // counts.
        if (Count < 0 || Int64(Count) * 2 > FStream->Size() - FStream->Position()) {
            throw EReadError(u"Stream read error");
        }
        String Result(static_cast<size_t>(Count), u'\0');
        Read(Result.data(), Int64(Count) * 2);
        return Result;
    }
    default:
        PropValueError();
    }
}

String TReader::ReadWideString() {
    return ReadString();
}

bool TReader::ReadBoolean() {
    switch (ReadValue()) {
    case vaTrue:
        return true;
    case vaFalse:
        return false;
    default:
        PropValueError();
    }
}

Char TReader::ReadChar() {
    const String Value = ReadString();
    // The limit is one UTF-16 unit, so a character that needs a surrogate pair is refused. An
    // empty string reads as character zero.
    if (Value.size() > 1) {
        PropValueError();
    }
    return Value.empty() ? u'\0' : Value[0];
}

// The tags that stand for constants are turned back into their names, so ReadOrdinalProp can look
// up a Boolean value like any other enumeration name.
String TReader::ReadIdent() {
    switch (ReadValue()) {
    case vaIdent:
        return ReadStr();
    case vaFalse:
        return u"False";
    case vaTrue:
        return u"True";
    case vaNil:
        return u"nil";
    case vaNull:
        return u"Null";
    default:
        PropValueError();
    }
}

// Each name sets the bit of its index in Names: with Names A, B, C and the stream holding A and C,
// the result is 1 | 4 = 5. A repeated name changes nothing.
UInt64 TReader::ReadSet(const std::vector<String>& Names) {
    if (ReadValue() != vaSet) {
        PropValueError();
    }
    UInt64 Bits = 0;
    for (String Name = ReadStr(); !Name.empty(); Name = ReadStr()) {
        auto It = std::find_if(Names.begin(), Names.end(), [&Name](const String& N) { return SameIdentText(N, Name); });
        // An index of 64 or more has no bit in the result, and shifting by it would be undefined
        // behaviour.
        if (It == Names.end() || It - Names.begin() >= 64) {
            PropValueError();
        }
        Bits |= UInt64(1) << (It - Names.begin());
    }
    return Bits;
}

Variant TReader::ReadVariant() {
    // The tag picks the variant's type, so the casts keep the streamed width. vaNil gives an empty
    // variant and vaNull a Null one, which are different values.
    switch (ReadValue()) {
    case vaNil:
        return Variant();
    case vaNull:
        return Null();
    case vaInt8:
        return Variant(static_cast<signed char>(ReadRaw<std::int8_t>(*this)));
    case vaInt16:
        return Variant(static_cast<short>(ReadRaw<std::int16_t>(*this)));
    case vaInt32:
        return Variant(static_cast<int>(ReadRaw<std::int32_t>(*this)));
    case vaInt64:
        return Variant(static_cast<long long>(ReadRaw<std::int64_t>(*this)));
    case vaExtended:
    case vaDouble:
        // ReadFloat and ReadString read the tag themselves, so the stream is put back in front of
        // it; the same holds for the string cases below.
        FStream->Seek(-1, soCurrent);
        return Variant(ReadFloat());
    case vaSingle:
        return Variant(ReadRaw<float>(*this));
    case vaCurrency:
        return Variant(Currency::FromScaled(ReadRaw<std::int64_t>(*this)));
    case vaDate:
        return VarFromDateTime(ReadRaw<double>(*this));
    case vaFalse:
        return Variant(false);
    case vaTrue:
        return Variant(true);
    case vaWString:
        FStream->Seek(-1, soCurrent);
        return VarAsType(Variant(ReadString()), varOleStr);
    case vaString:
    case vaLString:
    case vaUTF8String:
        FStream->Seek(-1, soCurrent);
        return Variant(ReadString());
    default:
        throw EReadError(u"Stream read error");
    }
}

// The caller has already read the vaCollection tag. BeginUpdate is matched by EndUpdate on the
// normal and on the failing path; after a failure, items added so far stay in the collection.
void TReader::ReadCollection(TCollection* Collection) {
    Collection->BeginUpdate();
    try {
        // The old items are cleared just when the stream has at least one item, so an empty
        // streamed list leaves the collection as it was.
        if (!EndOfList()) {
            Collection->Clear();
        }
        while (!EndOfList()) {
            const TValueType Next = NextValue();
            if (Next == vaInt8 || Next == vaInt16 || Next == vaInt32) {
                ReadInteger(); // the item's order in a descendant stream; items are added in stream order
            }
            TCollectionItem* Item = Collection->Add();
            ReadListBegin();
            while (!EndOfList()) {
                ReadProperty(Item);
            }
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        Collection->EndUpdate();
        throw;
    }
    Collection->EndUpdate();
}

// Properties

void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData) {
    // DefineProperties declares its properties one after another, and the one matching the pending
    // FPropName is read. Clearing the name tells ReadProperty that the value was consumed, and
    // makes later declarations in the same pass return at once.
    if (!ReadData || FPropName.empty() || !SameIdentText(Name, FPropName)) {
        return;
    }
    ReadData(*this);
    FPropName.clear();
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                   bool HasData) {
    if (!ReadData || FPropName.empty() || !SameIdentText(Name, FPropName)) {
        return;
    }
    CheckValue(vaBinary);
    const Int64 Count = ReadLength();
    // The data is copied into a stream of its own, so ReadData cannot run into the following
    // values, and the reader stands behind the data however much of it ReadData uses.
    TMemoryStream Data;
    Data.SetSize(Count);
    Read(Data.Memory(), Count);
    Data.SetPosition(0);
    ReadData(Data);
    FPropName.clear();
}

// Reads one name and value. The name is looked up first as a published property, then offered to
// DefineProperties through FPropName; when neither takes it, the value is skipped and an error
// raised.
void TReader::ReadProperty(TPersistent* AInstance) {
    const String FullName = ReadStr();
    FPropName = FullName;
    FCanHandleExcepts = false;
    try {
        String Path = FullName;
        TPersistent* Instance = FindNestedInstance(AInstance, Path);
        if (Instance) {
            if (const TPropInfo* Prop = Instance->ClassType().FindProperty(Path)) {
                FPropName.clear();
                ReadPropValue(Instance, *Prop);
                return;
            }
            FPropName = Path;
            Instance->DefineProperties(this);
            if (FPropName.empty()) {
                return;
            }
        }
        SkipValue();
        // The value is skipped whole, so OnError may let reading go on after this one.
        FCanHandleExcepts = true;
        // When a step of the path is missing, Path holds just that step: for "Font.Style" without
        // a Font object the message names Font.
        throw EReadError(u"Property " + Path + u" does not exist");
    } catch (Exception& E) {
        // The exception is caught by reference, so the rethrow below carries the longer message.
        // An item of a collection is no component and adds nothing; the ReadProperty call for the
        // component around it puts its name in front.
        if (const auto* Component = dynamic_cast<const TComponent*>(AInstance)) {
            const String Name = Component->Name().empty() ? Component->ClassName() : Component->Name();
            E.SetMessage(u"Error reading " + Name + u"." + FullName + u": " + E.Message());
        }
        const bool CanHandle = FCanHandleExcepts;
        // Reset before the handler runs and before rethrowing. Otherwise an enclosing
        // ReadProperty, whose own value is half read, would ask OnError again and might go on from
        // the middle of that value.
        FCanHandleExcepts = false;
        if (CanHandle && Error(E.Message())) {
            return;
        }
        throw;
    }
}

// Walks "Font.Style" down to the Font object and leaves "Style" in Path; nullptr when a step is not
// a published sub-object (the value is then skipped as an unknown property's).
TPersistent* TReader::FindNestedInstance(TPersistent* Instance, String& Path) {
    for (size_t Dot = Path.find(u'.'); Dot != String::npos; Dot = Path.find(u'.')) {
        const String Part = Path.substr(0, Dot);
        const TPropInfo* Prop = Instance->ClassType().FindProperty(Part);
        TPersistent* Next = nullptr;
        if (Prop && Prop->Kind == TTypeKind::tkClass) {
            Next = dynamic_cast<TPersistent*>(Prop->GetObj(Instance));
        }
        if (!Next) {
            Path = Part;
            return nullptr;
        }
        Instance = Next;
        Path = Path.substr(Dot + 1);
    }
    return Instance;
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& Prop) {
    // A class property needs no setter here, since a collection is filled in place through its
    // getter; ReadClassProp checks for SetObj where a reference is to be stored.
    if (!Prop.CanWrite() && Prop.Kind != TTypeKind::tkClass) {
        SkipValue();
        throw EReadError(u"Property is read-only");
    }
    if (Prop.IsOrdinal()) {
        ReadOrdinalProp(Instance, Prop);
        return;
    }
    switch (Prop.Kind) {
    case TTypeKind::tkFloat:
        Prop.SetFloat(Instance, Prop.FloatKind == TFloatKind::Currency ? ReadCurrency().ToDouble() : ReadFloat());
        return;
    case TTypeKind::tkString:
        Prop.SetStr(Instance, ReadString());
        return;
    case TTypeKind::tkClass:
        ReadClassProp(Instance, Prop);
        return;
    case TTypeKind::tkVariant:
        ReadVariantProp(Instance, Prop);
        return;
    default:
        SkipValue();
        PropValueError();
    }
}

void TReader::ReadOrdinalProp(TPersistent* Instance, const TPropInfo& Prop) {
    switch (Prop.Kind) {
    case TTypeKind::tkInteger:
        Prop.SetOrd(Instance, ReadInteger());
        return;
    case TTypeKind::tkInt64:
        Prop.SetOrd(Instance, ReadInt64());
        return;
    case TTypeKind::tkChar:
        Prop.SetOrd(Instance, ReadChar());
        return;
    case TTypeKind::tkSet:
        Prop.SetOrd(Instance, static_cast<Int64>(ReadSet(Prop.EnumNames)));
        return;
    default: {
        // Ordinals not handled above, Boolean among them, are streamed as names; a negative result
        // means that the name is unknown.
        const int Value = GetEnumValue(Prop, ReadIdent());
        if (Value < 0) {
            PropValueError();
        }
        Prop.SetOrd(Instance, Value);
        return;
    }
    }
}

void TReader::ReadClassProp(TPersistent* Instance, const TPropInfo& Prop) {
    switch (NextValue()) {
    case vaNil:
        ReadValue();
        if (!Prop.SetObj) {
            PropValueError();
        }
        Prop.SetObj(Instance, nullptr);
        return;
    case vaCollection: {
        ReadValue();
        auto* Collection = dynamic_cast<TCollection*>(Prop.GetObj(Instance));
        if (!Collection) {
            // Back to the tag, so that SkipValue sees a collection and passes over all of it.
            FStream->Seek(-1, soCurrent);
            SkipValue();
            PropValueError();
        }
        ReadCollection(Collection);
        return;
    }
    case vaIdent: {
        const String Name = ReadIdent();
        if (!Prop.SetObj || !Prop.PropClass()->InheritsFrom(TComponent::StaticClass())) {
            PropValueError();
        }
        // The named component may come later in the stream, so the reference is noted here and set
        // by FixupReferences. The entry holds plain pointers, so Instance and Prop must stay alive
        // until then or the entry must be dropped, as ForgetComponent does.
        FFixups.push_back({Instance, &Prop, Name});
        return;
    }
    default:
        SkipValue();
        PropValueError();
    }
}

void TReader::ReadVariantProp(TPersistent* Instance, const TPropInfo& Prop) {
    Prop.SetVar(Instance, ReadVariant());
}

// Objects

void TReader::ReadSignature() {
    char Signature[4];
    Read(Signature, sizeof(Signature));
    if (std::memcmp(Signature, "TPF0", 4) != 0) {
        throw EReadError(InvalidStreamFormat);
    }
}

// The prefix is optional. A byte such as 7 has other high bits and is the length of the class
// name, for example TButton, so it is put back. AChildPos keeps the caller's value unless
// ffChildPos is set.
void TReader::ReadPrefix(TFilerFlags& Flags, int& AChildPos) {
    Flags.Clear();
    const Byte Prefix = ReadRaw<Byte>(*this);
    if ((Prefix & 0xF0) != PrefixMark) {
        FStream->Seek(-1, soCurrent);
        return;
    }
    Flags = TFilerFlags::FromBits(Prefix & 0x0F);
    if (Flags.Contains(ffChildPos)) {
        AChildPos = ReadInteger();
    }
}

const TClassRef& TReader::FindComponentClass(const String& ClassName) {
    const TClassRef* Class = GetClass(ClassName);
    if (!Class && OnFindComponentClass) {
        OnFindComponentClass(this, ClassName, Class);
    }
    // The handler's answer is checked as well, because CreateComponent casts the new instance to
    // TComponent without a test.
    if (!Class || !Class->InheritsFrom(TComponent::StaticClass())) {
        throw EClassNotFound(u"Class " + ClassName + u" not found");
    }
    return *Class;
}

TComponent* TReader::CreateComponent(const TClassRef& Class, const TFilerFlags& Flags) {
    auto* Result = static_cast<TComponent*>(Class.NewInstance());
    if (!Result) {
        throw EReadError(u"Cannot create an instance of abstract class " + Class.ClassName());
    }
    // The state is set between allocation and Construct, so code run during construction can
    // already tell that the component is being loaded.
    Result->FComponentState.Include(csLoading);
    Result->FComponentState.Include(csReading);
    if (Flags.Contains(ffInline)) {
        Result->FComponentState.Include(csInline);
    }
    return detail::Construct(Result, FOwner);
}

// Used for an inherited component, which must exist already. The current owner is searched first,
// then the lookup root, and then the handler may supply one.
TComponent* TReader::FindExistingComponent(const String& ClassName, const String& Name) {
    TComponent* Result = FOwner ? FOwner->FindComponent(Name) : nullptr;
    if (!Result && FLookupRoot) {
        Result = FLookupRoot->FindComponent(Name);
    }
    if (!Result && OnAncestorNotFound) {
        const TClassRef* Class = GetClass(ClassName);
        OnAncestorNotFound(this, Name, Class, Result);
    }
    if (!Result) {
        throw EReadError(u"Ancestor for '" + Name + u"' not found");
    }
    return Result;
}

// The component is the one passed in, an existing one for ffInherited, or a new one from the
// handler or CreateComponent. Created marks just the last kind, so a failure frees what the reader
// made and puts back the name and state flags of the others.
TComponent* TReader::ReadComponent(TComponent* Component) {
    TDepthGuard Depth(FDepth);
    TFilerFlags Flags;
    int ChildPos = 0;
    ReadPrefix(Flags, ChildPos);
    const String ClassName = ReadStr();
    const String Name = ReadStr();
    TComponent* Result = Component;
    bool Created = false;
    if (!Result && Flags.Contains(ffInherited)) {
        Result = FindExistingComponent(ClassName, Name);
    } else if (!Result) {
        const TClassRef& Class = FindComponentClass(ClassName);
        if (OnCreateComponent) {
            OnCreateComponent(this, &Class, Result);
        }
        if (!Result) {
            Result = CreateComponent(Class, Flags);
            Created = true;
        }
    }
    const String OldName = Result->Name();
    try {
        // Repeated here for components that did not come from CreateComponent. On success
        // csLoading stays set after csReading is removed.
        Result->FComponentState.Include(csLoading);
        Result->FComponentState.Include(csReading);
        if (!Flags.Contains(ffInherited)) {
            Result->SetName(Name);
        }
        ReadComponentBody(Result, Flags, ChildPos);
    } catch (...) {
        if (Created) {
            // Must come before Free, because OwnedBy follows the owner links of objects that still
            // have to exist.
            ForgetComponent(Result);
            Result->Free();
        } else {
            Result->FComponentState.Exclude(csReading);
            Result->FComponentState.Exclude(csLoading);
            Result->SetName(OldName);
        }
        throw;
    }
    return Result;
}

void TReader::ReadComponentBody(TComponent* Result, const TFilerFlags& Flags, int ChildPos) {
    Result->ReadState(*this);
    Result->FComponentState.Exclude(csReading);
    // ChildPos was streamed for the place in the surrounding parent, and ReadData has put that
    // FParent back by the time ReadState returns.
    if (Flags.Contains(ffChildPos) && FParent) {
        FParent->SetChildOrder(Result, ChildPos);
    }
    // An inherited component can turn up more than once; the check keeps Loaded from being called
    // twice for it.
    if (std::find(FLoaded.begin(), FLoaded.end(), Result) == FLoaded.end()) {
        FLoaded.push_back(Result);
    }
}

// A component made here is about to be freed: drop what refers to it or to what it owns.
void TReader::ForgetComponent(TComponent* Component) {
    std::erase_if(FLoaded, [Component](TComponent* C) { return OwnedBy(C, Component); });
    std::erase_if(FFixups, [Component](const TFixup& F) {
        const auto* Holder = dynamic_cast<const TComponent*>(F.Instance);
        // A holder that is no component, such as a collection item, has no owner chain to follow
        // here, so its entry is dropped too rather than risk a pointer into freed memory.
        return !Holder || OwnedBy(Holder, Component);
    });
}

// Reads the body of a component: a list of properties, then a list of child components, each with
// its own end mark.
void TReader::ReadData(TComponent* Instance) {
    while (!EndOfList()) {
        ReadProperty(Instance);
    }
    ReadListEnd();
    TComponent* const OldOwner = FOwner;
    TComponent* const OldParent = FParent;
    // Children are read with this instance's owner and parent in force. The old pair is put back
    // on exceptions too, so the next sibling is not attached to the wrong component.
    TScopeExit Restore([&] {
        FOwner = OldOwner;
        FParent = OldParent;
    });
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    // Without a child owner of its own, an instance leaves its children to the root, which is
    // where ResolveReference looks for plain names.
    if (!FOwner) {
        FOwner = FRoot;
    }
    while (!EndOfList()) {
        ReadComponent(nullptr);
    }
    ReadListEnd();
}

TComponent* TReader::ReadRootComponent(TComponent* Root, TComponent* RootOwner) {
    ReadSignature();
    TComponent* Result = Root;
    bool Created = false;
    const String OldName = Root ? Root->Name() : String();
    // Name and children are recorded so that a failed read into an existing root can be undone
    // that far; property values already read stay changed.
    const std::vector<TComponent*> OldChildren = Root ? OwnedComponents(*Root) : std::vector<TComponent*>();
    try {
        TFilerFlags Flags;
        int ChildPos = 0;
        ReadPrefix(Flags, ChildPos);
        const String ClassName = ReadStr();
        const String Name = ReadStr();
        if (!Result) {
            const TClassRef& Class = FindClass(ClassName);
            if (!Class.InheritsFrom(TComponent::StaticClass())) {
                throw EClassNotFound(u"Class " + ClassName + u" not found");
            }
            // RootOwner applies to creating the root alone; FOwner becomes the root itself before
            // its contents are read.
            FOwner = RootOwner;
            Result = CreateComponent(Class, Flags);
            Created = true;
        }
        Result->FComponentState.Include(csLoading);
        Result->FComponentState.Include(csReading);
        // A root that is being designed keeps the name it has.
        if (!Result->FComponentState.Contains(csDesigning)) {
            Result->SetName(Name);
        }
        FRoot = Result;
        FLookupRoot = Result;
        FOwner = Result;
        FLoaded.assign(1, Result);
        Result->ReadState(*this);
        Result->FComponentState.Exclude(csReading);
        // References are set before Loaded is called, so Loaded can follow them to other
        // components.
        FixupReferences();
        // The list is moved to a local, so a Loaded method that reaches this reader cannot change
        // what is being walked.
        const std::vector<TComponent*> Loaded = std::move(FLoaded);
        FLoaded.clear();
        for (TComponent* C : Loaded) {
            C->Loaded();
        }
    } catch (...) {
        // Has to run before anything is freed, because it clears state flags through the pointers
        // in FLoaded.
        AbandonLoading();
        if (Created) {
            Result->Free();
        } else if (Result) {
            FreeComponentsAdded(*Result, OldChildren);
            Result->FComponentState.Exclude(csReading);
            Result->FComponentState.Exclude(csLoading);
            Result->SetName(OldName);
        }
        FRoot = nullptr;
        FLookupRoot = nullptr;
        throw;
    }
    return Result;
}

void TReader::AbandonLoading() {
    for (TComponent* C : FLoaded) {
        C->FComponentState.Exclude(csReading);
        C->FComponentState.Exclude(csLoading);
    }
    FLoaded.clear();
    FFixups.clear();
}

void TReader::FixupReferences() {
    const std::vector<TFixup> Fixups = std::move(FFixups);
    FFixups.clear();
    for (const TFixup& Fixup : Fixups) {
        TComponent* Target = ResolveReference(Fixup.Name);
        // A name that is not found, or finds a component of the wrong class, leaves the property
        // as it was and raises no error.
        if (Target && Target->InheritsFrom(*Fixup.Prop->PropClass())) {
            Fixup.Prop->SetObj(Fixup.Instance, Target);
        }
    }
}

// Names as the writer makes them: "Name" (owned by the root), "Owner" (the root itself),
// "Owner.Name" (owned by another component of the root, or by the root named so).
TComponent* TReader::ResolveReference(const String& Name) const {
    if (!FRoot) {
        return nullptr;
    }
    // Tested before any lookup, so "Owner" means the root even if a component has that name.
    if (SameIdentText(Name, u"Owner")) {
        return FRoot;
    }
    const size_t Dot = Name.find(u'.');
    if (Dot == String::npos) {
        return FRoot->FindComponent(Name);
    }
    const String Head = Name.substr(0, Dot);
    // With a root called Form1, "Form1.Edit1" finds Edit1 in the root, while "Frame1.Edit1" finds
    // Frame1 in the root and then Edit1 in Frame1. The split is at the first dot.
    TComponent* Base = SameIdentText(Head, FRoot->Name()) ? FRoot : FRoot->FindComponent(Head);
    return Base ? Base->FindComponent(Name.substr(Dot + 1)) : nullptr;
}

// Whole streams

TComponent* ReadComponentFromStream(TStream& Stream, TComponent* Instance, TComponent* Owner) {
    // The reader lasts for this one call. With a null Instance, the class named in the stream
    // decides what is created.
    TReader Reader(Stream);
    return Reader.ReadRootComponent(Instance, Owner);
}

} // namespace kx
