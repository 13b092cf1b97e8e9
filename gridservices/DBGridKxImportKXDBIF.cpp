// DBGridKxImportKXDBIF.cpp: the interchange stream read into the grid's selection.
#include "gridservices/DBGridKxImportKXDBIF.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "editors/MomentTextKx.h"
#include "editors/NumberTextKx.h"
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
    // A cell the copy had no value for (a kind with no form, a column of no field) is not given: a
    // paste of that one cell stores nothing and so beeps; among several cells it is passed over.
    if (FCellValue.IsEmpty() || Column == nullptr) {
        return;
    }
    GiveCell();
    if (!Column->CanModify(false)) {
        RefuseCell();
        return;
    }
    TDBLookupDataKx* Lookup = Column->LookupParams();
    if (Lookup != nullptr && Lookup->LookupActive()) {
        StoreImportedLookupKeys(Column, FCellValue);
        return;
    }
    StoreImportedFieldValue(Column, Column->Field(), FCellValue);
}

// The keys travelled as one comma text; each part goes to its key field, an empty part of a
// numeric key as Null. Several keys are stored together, as the column stores a picked entry.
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
    TOwnedPtr<TStringList> Parts(New<TStringList>());
    Parts->SetCommaText(VarToStr(Value));
    std::vector<Variant> Values;
    // A numeric key's part reads as the number it means; a part that is none asks, as a value does.
    StoreGuarded([&] {
        for (std::size_t I = 0; I < Keys.size(); ++I) {
            const String Part = static_cast<int>(I) < Parts->Count() ? Parts->Strings(static_cast<int>(I)) : String();
            const bool Numeric = dynamic_cast<TNumericField*>(Keys[I]) != nullptr;
            const String Text = Numeric ? NumberTextToStore(Part, *Keys[I]) : Part;
            Values.push_back(Numeric && Text.empty() ? Null() : Variant(Text));
        }
    });
    if (Values.size() != Keys.size()) {
        return;
    }
    StoreImportedFieldValue(Column, Keys.front(), Values.size() == 1 ? Values.front() : VarArrayOf(Values));
}

// The keys travelled as values of their own kinds: each is stored as it is, or the paste asks. A key
// the copy had no value for is Null, as a key of the old comma text is.
void TDBGridKxImportAsKXDBIF::StoreImportedTypedKeys(TColumnKx* Column, const std::vector<TField*>& Keys,
                                                     const Variant& Value) {
    std::vector<Variant> Values;
    const Integer Low = VarArrayLowBound(Value);
    const Integer Count = VarArrayHighBound(Value) - Low + 1;
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        const Integer At = static_cast<Integer>(I);
        Values.push_back(At < Count ? Value.GetElement(Low + At) : Variant(Null()));
    }
    StoreImportedFieldValue(Column, Keys.front(), Values.size() == 1 ? Values.front() : VarArrayOf(Values));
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
