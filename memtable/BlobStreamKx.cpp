// BlobStreamKx.cpp: TMemBlobStreamKx and the table's CreateBlobStream.
#include "memtable/BlobStreamKx.h"

#include "memtable/MemTableKx.h"

#include "platform/db/DBConsts.h"
#include "platform/db/Field.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Forms.h"

#include <cstring>

namespace kx {

namespace {

// A type in neither this group nor the wide one is stored back as a byte array.
bool HoldsAnsiText(TFieldType Type) {
    return Type == ftMemo || Type == ftFmtMemo || Type == ftFixedChar || Type == ftOraClob || Type == ftString;
}

bool HoldsWideText(TFieldType Type) {
    return Type == ftFixedWideChar || Type == ftWideMemo || Type == ftWideString;
}

TBytes ValueBytes(const Variant& Value, TFieldType Type) {
    // The value's own kind decides before the field's type does: 8-bit text and arrays give their
    // bytes whatever the field is. Only other values depend on the type; the UTF-16 text "ab"
    // gives 4 bytes for a wide field, and 2 for a narrow one on a single-byte code page.
    if (Value.VarType() == varString) {
        const AnsiString Text = Value.AsAnsiString();
        return TBytes(Text.begin(), Text.end());
    }
    if (Value.IsArray()) {
        return VarArrayToBytes(Value);
    }
    const String Text = Value.AsString();
    if (!HoldsWideText(Type)) {
        // A narrow field holding UTF-16 text: its readers expect the code page's bytes.
        const AnsiString Ansi = StringToAnsi(Text);
        return TBytes(Ansi.begin(), Ansi.end());
    }
    const auto* Raw = reinterpret_cast<const Byte*>(Text.data());
    return TBytes(Raw, Raw + Text.size() * sizeof(Char));
}

Variant BytesValue(const Byte* Data, std::size_t Size, TFieldType Type) {
    if (HoldsAnsiText(Type)) {
        // An empty stream may have no memory block, so a null pointer becomes empty text, not
        // Null.
        return Variant(Data ? AnsiString(reinterpret_cast<const char*>(Data), Size) : AnsiString());
    }
    if (HoldsWideText(Type)) {
        // Only whole code units are taken: 5 bytes give 2 characters, and the copy below reads 4
        // bytes.
        String Text(Size / sizeof(Char), u'\0');
        if (!Text.empty()) {
            std::memcpy(Text.data(), Data, Text.size() * sizeof(Char));
        }
        return Variant(Text);
    }
    return VarArrayFromBytes(Data, Size);
}

} // namespace

const TClassRef& TMemBlobStreamKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemBlobStreamKx>(u"TMemBlobStreamKx", &TMemoryStream::StaticClass());
    return Ref;
}

void TMemBlobStreamKx::Create(TField* Field, TBlobStreamMode Mode) {
    TMemoryStream::Create();
    FField = Field;
    FDataSet = static_cast<TCustomMemTableKx*>(Field->DataSet());
    // This comes before the mode checks, so without a current row even a writing mode raises
    // nothing here.
    if (!FDataSet->ActiveRecordBuffer(false)) {
        return;
    }
    if (Mode != bmRead) {
        if (Field->ReadOnly()) {
            DatabaseErrorFmt(dbconsts::SFieldReadOnly, {Field->DisplayName()}, FDataSet);
        }
        if (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert) {
            DatabaseError(dbconsts::SNotEditing, FDataSet);
        }
    }
    // Write mode starts empty and already modified, so freeing the stream without a Write stores
    // an empty value. The other modes start from the field's present bytes.
    if (Mode == bmWrite) {
        Truncate();
        return;
    }
    LoadFieldValue();
}

void TMemBlobStreamKx::LoadFieldValue() {
    Variant Value;
    // Without a value the stream stays empty and unmodified, which is how a Null field remains
    // Null after reading.
    if (!FDataSet->GetFieldValue(FField, Value)) {
        return;
    }
    const TBytes Bytes = ValueBytes(Value, FField->DataType());
    SetSize(static_cast<Int64>(Bytes.size()));
    if (!Bytes.empty()) {
        // Copied straight into the memory, since going through Write would mark the stream
        // modified and store the value back on freeing.
        std::memcpy(Memory(), Bytes.data(), Bytes.size());
    }
}

void TMemBlobStreamKx::Destroy() {
    // Storing must precede the base Destroy, which releases the bytes. The field and the table
    // must still exist when a modified stream is freed.
    if (FModified) {
        try {
            StoreFieldValue();
        } catch (...) {
            TApplication* App = Application();
            if (!App) {
                throw;
            }
            App->HandleException(this);
        }
    }
    TMemoryStream::Destroy();
}

void TMemBlobStreamKx::StoreFieldValue() {
    const Variant Value =
        BytesValue(static_cast<const Byte*>(Memory()), static_cast<std::size_t>(Size()), FField->DataType());
    // The table's store signals the field change, which marks the row modified.
    FDataSet->StoreFieldData(FField, Value);
}

Int64 TMemBlobStreamKx::Write(const void* Buffer, Int64 Count) {
    const Int64 Result = TMemoryStream::Write(Buffer, Count);
    // Set after the base call, so a write that throws does not mark the stream by itself; a write
    // of 0 bytes does.
    FModified = true;
    return Result;
}

void TMemBlobStreamKx::Truncate() {
    Clear();
    // Marked even if the stream was already empty, so that the empty value replaces the old one.
    FModified = true;
}

TStream* TCustomMemTableKx::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    // The caller has to free the stream, because its destruction is what stores the changes.
    return New<TMemBlobStreamKx>(Field, Mode);
}

} // namespace kx
