// MemTableStreamKx.cpp: the record store in a component stream: the store's "AutoIncCurValue"
// and children, the records list's "Data" property value by value, and the unit's class
// registration.
//
// "Data" layout: vaList; per active record vaList, one value per definition, vaNull; vaNull.
// A value of a byte-block type is vaBinary (32-bit count, bytes; Null as count 0); any other is
// the writer's Variant (Null as vaNil, SQL time stamps as their ISO-8601 text). Records are read
// back with FetchRecord, so they are not logged and take no auto-increment value.
// A store reads a stream twice: first into a scratch store that stands in for it, then, when
// that went through, into itself. A truncated or corrupt stream so raises before the store, its
// structure or its records change. The structure and the records list are the store's own only
// as its direct children; listed anywhere else they are a stream format error.
#include "memtable/MemTableDataKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MTIndexKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/ValueConversionsKx.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

namespace {

const Char* const InvalidPropertyValue = u"Invalid property value";
const Char* const StreamReadError = u"Stream read error";
const Char* const InvalidStreamFormat = u"Invalid stream format";

bool IsByteBlockType(TFieldType DataType) {
    switch (DataType) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
        return true;
    default:
        return false;
    }
}

bool IsText(const Variant& Value) {
    const TVarType Type = VarType(Value);
    return Type == varOleStr || Type == varString || Type == varUString;
}

TBytes BytesOfValue(const Variant& Value) {
    if (Value.IsNull()) {
        return {};
    }
    if (VarType(Value) == varByteArrayKx) {
        return VarArrayToBytes(Value);
    }
    if (VarType(Value) == varString) {
        const AnsiString Text = Value.AsAnsiString();
        return TBytes(Text.begin(), Text.end());
    }
    throw EVariantTypeCastError(u"Could not convert variant of type (" + VarTypeAsText(VarType(Value)) +
                                u") into type (" + VarTypeAsText(varByteArrayKx) + u")");
}

TBytes EncodeRecords(const TRecordsListKx& List, void (TRecordsListKx::*Write)(TWriter&) const) {
    TBytesStream Stream;
    TWriter Writer(Stream);
    (List.*Write)(Writer);
    return Stream.Bytes();
}

// Restores the reader's component hooks however reading ends.
class TReaderHooksGuard {
public:
    explicit TReaderHooksGuard(TReader& Reader)
        : FReader(Reader), FOnCreateComponent(Reader.OnCreateComponent),
          FOnAncestorNotFound(Reader.OnAncestorNotFound) {}
    ~TReaderHooksGuard() {
        FReader.OnCreateComponent = FOnCreateComponent;
        FReader.OnAncestorNotFound = FOnAncestorNotFound;
    }
    TReaderHooksGuard(const TReaderHooksGuard&) = delete;
    TReaderHooksGuard& operator=(const TReaderHooksGuard&) = delete;

private:
    TReader& FReader;
    decltype(TReader::OnCreateComponent) FOnCreateComponent;
    decltype(TReader::OnAncestorNotFound) FOnAncestorNotFound;
};

} // namespace

// --- TMTDataFieldKx ---

void TMTDataFieldKx::WriteDataToWriter(const Variant& Value, TWriter& Writer) const {
    if (IsByteBlockType(DataType())) {
        const TBytes Bytes = BytesOfValue(Value);
        const auto Count = static_cast<Integer>(Bytes.size());
        Writer.WriteValue(vaBinary);
        Writer.Write(&Count, sizeof(Count));
        Writer.Write(Bytes.data(), Count);
        return;
    }
    if (Value.IsNull()) {
        Writer.WriteValue(vaNil);
        return;
    }
    if (Value.IsEmpty()) {
        throw Exception(u"\"TMemoryRecordKx.WriteData\" - Invalid variant type - varEmpty");
    }
    if (VarType(Value) == VarSQLTimeStamp()) {
        Writer.WriteString(SQLTimeStampToText(Value));
        return;
    }
    if (VarType(Value) == VarSQLTimeStampOffset()) {
        Writer.WriteString(SQLTimeStampOffsetToText(Value));
        return;
    }
    Writer.WriteVariant(Value);
}

void TMTDataFieldKx::ReadDataFromReader(Variant& Value, TReader& Reader) const {
    if (IsByteBlockType(DataType())) {
        if (Reader.NextValue() != vaBinary) {
            Reader.SkipValue();
            throw EReadError(InvalidPropertyValue);
        }
        Reader.ReadValue();
        Integer Count = 0;
        Reader.Read(&Count, sizeof(Count));
        TStream& Stream = Reader.Stream();
        // Checked before anything is allocated, so a corrupt count cannot ask for gigabytes.
        if (Count < 0 || Count > Stream.Size() - Stream.Position()) {
            throw EReadError(StreamReadError);
        }
        TBytes Bytes(static_cast<std::size_t>(Count));
        Reader.Read(Bytes.data(), Count);
        ByteArrayToVariant(VarArrayFromBytes(Bytes), Value, VarDataType());
        return;
    }
    Variant Read = Reader.ReadVariant();
    if (Read.IsEmpty()) {
        Value = Null();
        return;
    }
    if (VarDataType() == VarSQLTimeStamp() && IsText(Read)) {
        Read = TextToSQLTimeStamp(Read.AsString());
    } else if (VarDataType() == VarSQLTimeStampOffset() && IsText(Read)) {
        Read = TextToSQLTimeStampOffset(Read.AsString());
    }
    CastVariantToType(Value, Read, VarDataType());
}

// --- TMemoryRecordKx ---

void TMemoryRecordKx::WriteData(TWriter& Writer) const {
    Writer.WriteListBegin();
    for (int I = 0; I < FData.Count(); ++I) {
        DataStruct()->GetDataField(I)->WriteDataToWriter(FData.Get(I), Writer);
    }
    Writer.WriteListEnd();
}

// A list that ends early would otherwise have its end marker taken for a value.
void TMemoryRecordKx::ReadData(TReader& Reader) {
    Reader.ReadListBegin();
    for (int I = 0; I < FData.Count(); ++I) {
        if (Reader.EndOfList()) {
            throw EReadError(InvalidPropertyValue);
        }
        Variant Value = FData.Get(I);
        DataStruct()->GetDataField(I)->ReadDataFromReader(Value, Reader);
        FData.Set(I, Value);
    }
    Reader.ReadListEnd();
}

// --- TRecordsListKx ---

// The value is made before the property is defined, so a value the stream cannot hold raises
// before the property's name is written and leaves no half property behind.
void TRecordsListKx::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    if (!dynamic_cast<TWriter*>(Filer)) {
        Filer->DefineProperty(
            u"Data", [this](TReader& Reader) { ReadData(Reader); }, nullptr, false);
        return;
    }
    const auto* Ancestor = dynamic_cast<const TRecordsListKx*>(Filer->Ancestor());
    bool HasData = Count() > 0;
    TBytes Data;
    if (HasData || Filer->Ancestor()) {
        Data = EncodeRecords(*this, &TRecordsListKx::WriteData);
        HasData = !Filer->Ancestor() || !Ancestor || Data != EncodeRecords(*Ancestor, &TRecordsListKx::WriteData);
    }
    Filer->DefineProperty(
        u"Data", nullptr, [&Data](TWriter& Writer) { Writer.Write(Data.data(), static_cast<Int64>(Data.size())); },
        HasData);
}

void TRecordsListKx::WriteData(TWriter& Writer) const {
    Writer.WriteListBegin();
    for (const TMemoryRecordKx* Rec : FRecList) {
        Rec->WriteData(Writer);
    }
    Writer.WriteListEnd();
}

void TRecordsListKx::ReadData(TReader& Reader) {
    Clear();
    Reader.ReadListBegin();
    while (!Reader.EndOfList()) {
        TMemoryRecordKx* Rec = NewRecord();
        try {
            Rec->ReadData(Reader);
            FetchRecord(Rec);
        } catch (...) {
            if (!Rec->Attached()) {
                Rec->Free();
            }
            throw;
        }
    }
    Reader.ReadListEnd();
}

// --- TMemTableDataKx ---

void TMemTableDataKx::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    Filer->DefineProperty(
        u"AutoIncCurValue", [this](TReader& Reader) { FAutoIncrement->SetCurValue(Reader.ReadInteger()); },
        [this](TWriter& Writer) { Writer.WriteInteger(FAutoIncrement->CurValue()); },
        FAutoIncrement->CurValue() != FAutoIncrement->InitValue());
}

void TMemTableDataKx::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    if (FStoreStructInStream) {
        Proc(FDataStruct.get());
    }
    if (FStoreRecordsInStream) {
        Proc(FRecordsList.get());
    }
}

void TMemTableDataKx::ReadState(TReader& Reader) {
    CheckStreamReadable(Reader);
    ReadOwnState(Reader);
}

void TMemTableDataKx::CheckStreamReadable(TReader& Reader) {
    TStream& Stream = Reader.Stream();
    const Int64 Start = Stream.Position();
    auto* Trial = New<TMemTableDataKx>(nullptr);
    try {
        Trial->PrepareTrialOf(*this);
        TReader TrialReader(Stream);
        // Anything else the stream lists as a child gets an owner that frees it.
        TrialReader.SetRoot(Trial);
        Trial->ReadOwnState(TrialReader);
    } catch (...) {
        Trial->Free();
        throw;
    }
    Trial->Free();
    Stream.SetPosition(Start);
}

void TMemTableDataKx::PrepareTrialOf(const TMemTableDataKx& Source) {
    FDataStruct->Assign(Source.DataStruct());
    FAutoIncrement->Assign(Source.AutoIncrement());
    const TMTIndexesKx* SourceIndexes = Source.RecordsList()->Indexes();
    for (int I = 0; I < SourceIndexes->Count(); ++I) {
        const TMTIndexKx* From = SourceIndexes->GetItem(I);
        TMTIndexKx* To = FRecordsList->Indexes()->Add();
        To->SetFields(From->Fields());
        To->SetUnical(From->Unical());
        To->SetPrimary(From->Primary());
        To->SetActive(From->Active());
    }
}

void TMemTableDataKx::ReadOwnState(TReader& Reader) {
    TReaderHooksGuard Guard(Reader);
    Reader.OnCreateComponent = [this](TReader* AReader, const TClassRef* ComponentClass, TComponent*& Component) {
        const bool Struct = ComponentClass->InheritsFrom(TMTDataStructKx::StaticClass());
        if (!Struct && !ComponentClass->InheritsFrom(TRecordsListKx::StaticClass())) {
            return;
        }
        // Anywhere else (inside a field definition, say) taking the store's own would free or
        // refill what is being read.
        if (AReader->Parent() != this) {
            throw EReadError(InvalidStreamFormat);
        }
        if (Struct) {
            TakeStructForReading();
            Component = FDataStruct.get();
            return;
        }
        Component = FRecordsList.get();
    };
    Reader.OnAncestorNotFound = [this](TReader* AReader, const String& ComponentName, const TClassRef*,
                                       TComponent*& Component) {
        if (!AReader->Root() || AReader->Parent() != this) {
            return;
        }
        if (SameIdentText(ComponentName, u"DataStruct")) {
            Component = FDataStruct.get();
        } else if (SameIdentText(ComponentName, u"RecordsList")) {
            Component = FRecordsList.get();
        }
    };
    TComponent::ReadState(Reader);
}

void TMemTableDataKx::TakeStructForReading() {
    if (FRecordsList->Count() > 0) {
        FRecordsList->Clear();
    }
    FDataStruct->Clear();
}

// --- Unit ---

namespace {

const TClassRef* const* StreamClasses() {
    static const TClassRef* const Classes[] = {&TMemTableDataKx::StaticClass(),
                                               &TMTDataStructKx::StaticClass(),
                                               &TRecordsListKx::StaticClass(),
                                               &TMTDataFieldKx::StaticClass(),
                                               &TMTStringDataFieldKx::StaticClass(),
                                               &TMTNumericDataFieldKx::StaticClass(),
                                               &TMTDateTimeDataFieldKx::StaticClass(),
                                               &TMTBlobDataFieldKx::StaticClass(),
                                               &TMTBooleanDataFieldKx::StaticClass(),
                                               &TMTInterfaceDataFieldKx::StaticClass(),
                                               &TMTVariantDataFieldKx::StaticClass(),
                                               &TMTRefObjectFieldKx::StaticClass(),
                                               &TMTSQLTimeStampDataFieldKx::StaticClass(),
                                               nullptr};
    return Classes;
}

} // namespace

void InitMemTableDataKxUnit() {
    for (const TClassRef* const* Class = StreamClasses(); *Class; ++Class) {
        RegisterClass(**Class);
    }
}

void DoneMemTableDataKxUnit() {
    for (const TClassRef* const* Class = StreamClasses(); *Class; ++Class) {
        UnRegisterClass(**Class);
    }
}

} // namespace kx
