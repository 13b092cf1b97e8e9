// DBGridKxImportKXDBIF.cpp: the interchange stream read into the grid's selection.
#include "gridservices/DBGridKxImportKXDBIF.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "editors/FieldTextKx.h"
#include "editors/MomentTextKx.h"
#include "editors/NumberTextKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldCast.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace kx {

namespace {

// A value's text; a typed floating-point number's with every digit it holds, read as a text value
// is: a conversion would round one the field cannot hold (1.5 on an integer column) without a word.
// A single copied travels as a double; for a single field it is the single's own text.
String TypedNumberText(const Variant& Value, const TField& Field) {
    if (!VarIsType(Value, {varSingle, varDouble})) {
        return VarToStr(Value);
    }
    const double Number = Value.AsDouble();
    const bool Single = VarIsType(Value, varSingle) ||
                        (NumberKindOf(&Field) == TNumberKindKx::Single && static_cast<float>(Number) == Number);
    return FloatToExactStr(Number, Single, FormatSettings());
}

// Where the last seconds token of a date-time format ends, its quoted literals passed over; npos for
// a format that shows no seconds.
std::size_t SecondsEnd(const String& Format) {
    std::size_t End = String::npos;
    for (std::size_t P = 0; P < Format.size(); ++P) {
        const Char C = Format[P];
        if (C == u'\'' || C == u'"') {
            P = std::min(Format.find(C, P + 1), Format.size());
            continue;
        }
        if (C == u's' || C == u'S') {
            End = P + 1;
        }
    }
    return End;
}

// A time stamp's text with every part it holds: its own text drops the milliseconds, which follow the
// seconds after the decimal separator, as the moment reading takes them, whatever follows the seconds
// in the locale's time format (an AM/PM marker, a literal). A format that shows no seconds gives way
// to the hours, minutes and seconds of the day.
String ZonedStampText(const Variant& Value) {
    const TSQLTimeStampOffset Stamp = VarToSQLTimeStampOffset(Value);
    const TFormatSettings& Settings = FormatSettings();
    String Time = Settings.LongTimeFormat;
    std::size_t End = SecondsEnd(Time);
    if (End == String::npos) {
        Time = u"hh:nn:ss";
        End = Time.size();
    }
    if (Stamp.Fractions != 0) {
        Time.insert(End, u"\"" + String(1, Settings.DecimalSeparator) + u"\"zzz");
    }
    return SQLTimeStampOffsetToStr(Settings.ShortDateFormat + u" " + Time, Stamp);
}

constexpr const char16_t* SKeysNotOfLookup =
    u"The copy holds %d keys, and field '%s' has %d key fields; no entry is named by them";
constexpr const char16_t* SKeyNotHeld = u"Key field '%s' cannot hold the copied key '%s' as it is";
constexpr const char16_t* SValueNamesNoEntry =
    u"The value '%s' is no entry of field '%s', which takes an entry's keys or its shown text";
constexpr const char16_t* SCellsNotStored =
    u"The copy holds no value of the kind of %s: those cells were not stored and keep their values";

// A value's text in a question: a time stamp's with every part it holds.
String ValueTextOf(const Variant& Value) {
    return VarIsSQLTimeStampOffset(Value) ? ZonedStampText(Value) : VarToStr(Value);
}

} // namespace

const TClassRef& TDBGridKxImportAsKXDBIF::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxImportAsKXDBIF>(u"TDBGridKxImportAsKXDBIF", &TDBGridKxImport::StaticClass());
    return Ref;
}

void TDBGridKxImportAsKXDBIF::ImportFromStream(TStream& AStream, bool IsImportAll) {
    FIgnoreAll = false;
    FUseFieldNames = false;
    FRow.clear();
    FRowPending = false;
    LastValue = Variant();
    FCellsTaken = 0;
    FNotStored.clear();
    FFieldNames.reset(New<TStringList>());
    TScopeExit FreeNames([this] { FFieldNames.reset(); });
    TDBGridKxImport::ImportFromStream(AStream, IsImportAll);
}

void TDBGridKxImportAsKXDBIF::ReadPrefix() {
    ReadKXDBIFPrefix(*FStream, FPrefix, *FFieldNames);
    for (int I = 0; I < FFieldNames->Count(); ++I) {
        FUseFieldNames = FUseFieldNames || !FFieldNames->Strings(I).empty();
    }
    ReadNextValue();
    // Values with no column to belong to would never be used up: a row of no values reads none.
    if (FPrefix.ColCount == 0 && !Eos) {
        throw Exception(KXDBIFFormatErrorMessage());
    }
}

void TDBGridKxImportAsKXDBIF::ReadNextValue() {
    if (Eos) {
        return;
    }
    if (!ReadValueFromKXDBIFStream(*FStream, LastValue)) {
        Eos = true;
    }
}

// A break inside the row stops at once; a break in the value read ahead after it comes after the
// row is stored, as the row itself is whole.
void TDBGridKxImportAsKXDBIF::ReadRecordRow() {
    FRowPending = false;
    FRow.clear();
    FBrokenAfterRow = nullptr;
    for (std::int32_t I = 0; I < FPrefix.ColCount; ++I) {
        FRow.push_back(LastValue);
        if (I + 1 < FPrefix.ColCount) {
            ReadNextValue();
            continue;
        }
        try {
            ReadNextValue();
        } catch (const Exception&) {
            FBrokenAfterRow = std::current_exception();
        }
    }
    FRowPending = true;
}

void TDBGridKxImportAsKXDBIF::ImportRecordRow(const TImportColumnsKx& Columns) {
    if (!FRowPending) {
        if (Eos) {
            return;
        }
        ReadRecordRow();
    }
    FRowPending = false;
    // Values beyond the receiving columns are dropped.
    for (std::size_t K = 0; K < FRow.size(); ++K) {
        FCellValue = FRow[K];
        ImportCellValue(K < Columns.size() ? Columns[K] : nullptr);
    }
    if (FBrokenAfterRow != nullptr) {
        std::rethrow_exception(std::exchange(FBrokenAfterRow, nullptr));
    }
}

void TDBGridKxImportAsKXDBIF::ImportCellValue(TColumnKx* Column) {
    if (Column == nullptr) {
        return;
    }
    ++FCellsTaken;
    if (FCellValue.IsEmpty()) {
        ImportValuelessCell(Column);
        return;
    }
    GiveCell();
    TDBLookupDataKx* Lookup = Column->LookupParams();
    const bool Keys = Lookup != nullptr && Lookup->LookupActive();
    if (TField* Field = Column->Field(); !Keys && Field != nullptr && Field->IsBlob()) {
        StoreImportedBlobValue(Column, *Field, FCellValue);
        return;
    }
    if (!Column->CanModify(false)) {
        RefuseCell();
        return;
    }
    if (Keys) {
        StoreImportedLookupKeys(Column, FCellValue);
        return;
    }
    StoreImportedFieldValue(Column, Column->Field(), FCellValue);
}

// A cell the copy had no value for: a column of no field, or a kind with no form. A column of no
// field, or of a kind that has a form, keeps its value, as the copy's column had none to give. A
// column of a kind with no form could never be given one: the cell is counted, a paste of that one
// cell stores nothing and so beeps, and among several cells the run names such columns at its end.
void TDBGridKxImportAsKXDBIF::ImportValuelessCell(TColumnKx* Column) {
    TField* Field = Column->Field();
    if (Field == nullptr || (Column->LookupParams() != nullptr && Column->LookupParams()->LookupActive()) ||
        KXDBIFTagOfFieldType(Field->DataType()) != TKXDBIFValueTag::kvtUnassigned) {
        return;
    }
    GiveCell();
    RefuseCell();
    const String Name = u"'" + Field->DisplayName() + u"'";
    if (std::find(FNotStored.begin(), FNotStored.end(), Name) == FNotStored.end()) {
        FNotStored.push_back(Name);
    }
}

void TDBGridKxImportAsKXDBIF::FinishImport() {
    if (FNotStored.empty() || FCellsTaken < 2) {
        return;
    }
    String Names;
    for (const String& Name : FNotStored) {
        Names += (Names.empty() ? String() : String(u", ")) + Name;
    }
    MessageDlg(Format(SCellsNotStored, {Names}), mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// A memo's text or a blob's bytes, written to the field itself through the one routine of a user's
// value: the grid shows no editor for a blob, and the value is the one the copy carried. Bytes (an
// 8-bit text) go as they travelled; a wide memo reads them as the 8-bit text they are. Any other
// value is its text, asked about where the field would cut or change it.
void TDBGridKxImportAsKXDBIF::StoreImportedBlobValue(TColumnKx* Column, TField& Field, const Variant& Value) {
    TDataSet* DS = Field.DataSet();
    if (DS == nullptr || !DS->CanModify() || !Column->CanModify(false, true)) {
        RefuseCell();
        return;
    }
    Variant Given = Null();
    if (VarType(Value) == varString && Field.DataType() != ftWideMemo) {
        const AnsiString Raw = Value.AsAnsiString();
        Given = VarArrayFromBytes(reinterpret_cast<const Byte*>(Raw.data()), Raw.size());
    } else if (!Value.IsNull()) {
        Given = Variant(TextFittingField(&Field, VarIsStr(Value) ? VarToStr(Value) : ValueTextOf(Value)));
    }
    StoreGuarded([&] {
        DS->Edit();
        if (DS->State() == dsEdit || DS->State() == dsInsert) {
            WriteFieldValueKx(&Field, Given);
        }
    });
}

// The keys as they travelled, or a text an entry shows (or an older writer's comma text of an
// entry's keys), or Null, which clears the cell as an empty text does. Any other value names no
// entry and is asked about: split into keys it would store another entry, or keys of none.
void TDBGridKxImportAsKXDBIF::StoreImportedLookupKeys(TColumnKx* Column, const Variant& Value) {
    TDataSet* DS = DBGridKx()->DataLink()->DataSet();
    const TFieldsArrKx Keys = FieldsArrayByNames(*DS, Column->Grid(), Column->LookupParams()->KeyFieldNames());
    if (Keys.empty()) {
        RefuseCell();
        return;
    }
    if (Value.IsArray()) {
        StoreImportedTypedKeys(Column, Keys, Value);
        return;
    }
    if (Value.IsNull() || VarIsStr(Value)) {
        StoreListText(Column, *DS, Value.IsNull() ? String() : VarToStr(Value), false);
        return;
    }
    StoreGuarded([&] { throw Exception(Format(SValueNamesNoEntry, {ValueTextOf(Value), LookupName(Column)})); });
}

// The keys travelled as values of their own kinds: as many as the column has key fields, each held
// by its field as it is, they are stored together, as the column stores a picked entry; keys of
// another count, or one its field would change, are asked about and nothing is stored.
void TDBGridKxImportAsKXDBIF::StoreImportedTypedKeys(TColumnKx* Column, const std::vector<TField*>& Keys,
                                                     const Variant& Value) {
    const Integer Low = VarArrayLowBound(Value);
    const Integer Count = VarArrayHighBound(Value) - Low + 1;
    std::vector<Variant> Values;
    StoreGuarded([&] {
        if (Count != static_cast<Integer>(Keys.size())) {
            throw Exception(Format(SKeysNotOfLookup, {Count, LookupName(Column), static_cast<int>(Keys.size())}));
        }
        for (Integer I = 0; I < Count; ++I) {
            const Variant Key = Value.GetElement(Low + I);
            if (!FieldHoldsValueKx(Keys[static_cast<std::size_t>(I)], Key)) {
                throw Exception(
                    Format(SKeyNotHeld, {Keys[static_cast<std::size_t>(I)]->DisplayName(), ValueTextOf(Key)}));
            }
            Values.push_back(Key);
        }
    });
    if (Values.size() != Keys.size()) {
        return;
    }
    StoreImportedFieldValue(Column, Keys.front(), Values.size() == 1 ? Values.front() : VarArrayOf(Values));
}

// An older writer's keys: the comma text of the key fields' texts. They name the one entry whose key
// fields show those texts.
bool TDBGridKxImportAsKXDBIF::KeyOfUnlistedText(TColumnKx* Column, const String& Text, Variant& Key) {
    TDBLookupDataKx* Lookup = Column->LookupParams();
    TDataSet* List = Lookup != nullptr && Lookup->LookupActive() ? Lookup->LookupDataSet() : nullptr;
    if (List == nullptr || !List->Active()) {
        return false;
    }
    const String Names = Lookup->LookupKeyFieldNames();
    const TFieldsArrKx ListKeys = FieldsArrayByNames(*List, nullptr, Names);
    TOwnedPtr<TStringList> Parts(New<TStringList>());
    Parts->SetCommaText(Text);
    if (ListKeys.empty() || static_cast<std::size_t>(Parts->Count()) != ListKeys.size()) {
        return false;
    }
    int Found = 0;
    ForEachDataSetRow(*List, [&] {
        for (std::size_t I = 0; I < ListKeys.size(); ++I) {
            if (ListKeys[I]->AsString() != Parts->Strings(static_cast<int>(I))) {
                return;
            }
        }
        if (++Found == 1) {
            Key = List->FieldValues(Names);
        }
    });
    return Found == 1;
}

String TDBGridKxImportAsKXDBIF::LookupName(TColumnKx* Column) {
    return Column->Field() != nullptr ? Column->Field()->DisplayName() : Column->FieldName();
}

void TDBGridKxImportAsKXDBIF::StoreImportedFieldValue(TColumnKx* Column, TField* Field, const Variant& Value) {
    TDataSet* DS = Field != nullptr ? Field->DataSet() : nullptr;
    if (DS == nullptr || !DS->CanModify()) {
        RefuseCell();
        return;
    }
    // A time stamp is its text for a field that keeps no moment: a text field takes it whole, any
    // other reads it as the text it is (the field's own conversion would keep its count of days).
    if (VarIsSQLTimeStampOffset(Value) && !IsMomentFieldKx(Field)) {
        StoreImportedFieldValue(Column, Field, Variant(ZonedStampText(Value)));
        return;
    }
    // A typed number is read as its text with every digit, which the field's own conversion would
    // cut or round.
    const bool TypedNumber = VarIsNumeric(Value) && !VarIsType(Value, varBoolean);
    // A value longer than a string field is asked about; several keys stored together are no text.
    Variant Stored = Value;
    if (FieldAs<TStringField>(Field) != nullptr && !Value.IsArray() && !Value.IsNull()) {
        const String Given = TypedNumber ? TypedNumberText(Value, *Field) : VarToStr(Value);
        if (const String& Fitting = TextFittingField(Field, Given); Fitting != Given || TypedNumber) {
            Stored = Variant(Fitting);
        }
    }
    StoreGuarded([&] {
        DS->Edit();
        if ((DS->State() != dsEdit && DS->State() != dsInsert) || StoreImportedText(Column, Field, Stored)) {
            return;
        }
        const bool Numeric = FieldAs<TNumericField>(Field) != nullptr && !Value.IsArray();
        if (Numeric && TypedNumber && FieldReadsNumberValue(*Field, Value)) {
            // The number its text would read as: the cell writes it as that text.
            Column->SetValueAsVariant(Value);
            return;
        }
        if (Numeric && (VarIsStr(Value) || TypedNumber)) {
            // A text value reads as the number it means, as a pasted text does.
            const String Text = NumberTextToStore(TypedNumberText(Value, *Field), *Field);
            Column->SetValueAsVariant(Text.empty() ? Null() : Variant(Text));
            return;
        }
        const bool DateTime =
            FieldAs<TDateTimeField>(Field) != nullptr || FieldAs<TSQLTimeStampField>(Field) != nullptr;
        if (DateTime && TypedNumber) {
            // A number is a count of days: one past the calendar, or with a part the field drops,
            // would be stored as another date or none.
            const String Text = NumberTextToStore(TypedNumberText(Value, *Field), *Field);
            Column->SetValueAsVariant(VarFromDateTime(StrToFloat(Text)));
            return;
        }
        Column->SetValueAsVariant(Numeric && VarToStr(Value).empty() ? Null() : Stored);
    });
}

bool TDBGridKxImportAsKXDBIF::StoreImportedText(TColumnKx* Column, TField* Field, const Variant& Value) {
    if (!VarIsStr(Value) || Field != Column->Field() || Field->IsBlob()) {
        return false;
    }
    const String Text = Value.AsString();
    GiveColumnText(Column, FieldAs<TNumericField>(Field) != nullptr ? NumberTextToStore(Text, *Field) : Text);
    return true;
}

} // namespace kx
