// Params.cpp: parameters, their values and types, and the SQL parameter scanner.
#include "platform/db/Params.h"

#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"

#include <string_view>

namespace kx {

namespace {

// The field type a value of this Variant type stands for, when the parameter has none yet.
TFieldType FieldTypeOfVariant(const Variant& Value) {
    const TVarType Type = VarType(Value);
    switch (Type) {
    // A 16-bit signed type holds the whole byte range, 0 to 255, so both kinds share it.
    case varSmallint:
    case varByte:
        return ftSmallint;
    case varShortInt:
        return ftShortint;
    case varWord:
        return ftWord;
    case varInteger:
        return ftInteger;
    case varLongWord:
        return ftLongWord;
    case varInt64:
    case varUInt64:
        return ftLargeint;
    case varSingle:
        return ftSingle;
    case varDouble:
        return ftFloat;
    case varCurrency:
        return ftBCD;
    case varDate:
        return ftDateTime;
    case varBoolean:
        return ftBoolean;
    case varString:
        return ftString;
    case varOleStr:
    case varUString:
        return ftWideString;
    // An array's type is the varArray flag combined with its element type, so a byte array becomes
    // a blob while an array of variants falls through to ftUnknown.
    case varArray | varByte:
        return ftBlob;
    default:
        break;
    }
    // These type codes are obtained by calls, so they are compared after the switch instead of
    // being case labels.
    if (Type == VarSQLTimeStamp()) {
        return ftTimeStamp;
    }
    if (Type == VarSQLTimeStampOffset()) {
        return ftTimeStampOffset;
    }
    if (Type == VarFMTBcd()) {
        return ftFMTBcd;
    }
    return ftUnknown;
}

// The Variant type a value of the field type is held as; varEmpty where values stay as given
// (blobs, variants and the object kinds).
TVarType VarTypeOfField(TFieldType Type) {
    switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftGuid:
        return varUString;
    case ftSmallint:
        return varSmallint;
    case ftShortint:
        return varShortInt;
    case ftByte:
        return varByte;
    case ftWord:
        return varWord;
    case ftInteger:
    case ftAutoInc:
        return varInteger;
    case ftLongWord:
        return varLongWord;
    case ftLargeint:
        return varInt64;
    case ftBoolean:
        return varBoolean;
    case ftFloat:
    case ftExtended:
        return varDouble;
    case ftSingle:
        return varSingle;
    // FieldTypeOfVariant gives ftBCD for a currency Variant, and this maps it back to varCurrency,
    // so such a value is not converted when its type is set again.
    case ftCurrency:
    case ftBCD:
        return varCurrency;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return varDate;
    case ftTimeStamp:
        return VarSQLTimeStamp();
    case ftTimeStampOffset:
        return VarSQLTimeStampOffset();
    case ftFMTBcd:
        return VarFMTBcd();
    default:
        // SetDataType reads varEmpty as "leave the value alone", so a kind missing from this
        // switch keeps whatever Variant it was given.
        return varEmpty;
    }
}

// Variant equality that also compares arrays, element by element.
bool SameData(const Variant& A, const Variant& B) {
    // A mixed pair, one array and one single value, is also left to the Variant comparison.
    if (!A.IsArray() || !B.IsArray()) {
        return A == B;
    }
    const Integer Low = VarArrayLowBound(A);
    const Integer High = VarArrayHighBound(A);
    // Both bounds must agree, not just the length: arrays running 0 to 2 and 1 to 3 differ even
    // when their three elements are equal.
    if (Low != VarArrayLowBound(B) || High != VarArrayHighBound(B)) {
        return false;
    }
    for (Integer I = Low; I <= High; ++I) {
        // The recursion lets an element be an array itself.
        if (!SameData(A.GetElement(I), B.GetElement(I))) {
            return false;
        }
    }
    return true;
}

// The parameter type a field's value travels as: fixed-width texts say so, and memos short
// enough to be bound as plain text are sent as text.
TFieldType ParamTypeOfField(const TField* Field) {
    constexpr int LongMemoSize = 255;
    const TFieldType Type = Field->DataType();
    // Null for a field that is not a TStringField, which is why the tests below check the pointer
    // before asking for FixedChar.
    const auto* Text = dynamic_cast<const TStringField*>(Field);
    if (Type == ftString && Text && Text->FixedChar()) {
        return ftFixedChar;
    }
    if (Type == ftWideString && Text && Text->FixedChar()) {
        return ftFixedWideChar;
    }
    // The limit is exclusive: a memo field with Size 256 travels as ftString, while one with Size
    // 255 or 0 stays ftMemo.
    if (Type == ftMemo && Field->Size() > LongMemoSize) {
        return ftString;
    }
    if (Type == ftWideMemo && Field->Size() > LongMemoSize) {
        return ftWideString;
    }
    return Type;
}

bool IsQuote(Char C) {
    return C == u'\'' || C == u'"' || C == u'`';
}

// Ends an unquoted parameter name: blanks and control characters, separators, brackets, operators.
bool IsNameDelimiter(Char C) {
    // Characters absent from this list belong to the name, so the dot in ":a.b" does not end it
    // and the name is "a.b".
    constexpr std::u16string_view Delimiters = u",;()[]{}=<>+-*/|!&%^~:?";
    return C <= u' ' || Delimiters.find(C) != std::u16string_view::npos || IsQuote(C);
}

// Reads the parameter name that starts at Pos (just after the colon) and sets End past it.
// Returns false for a colon that starts no name.
bool ReadParamName(const String& SQL, std::size_t Pos, String& Name, std::size_t& End) {
    // The closing quote must be the same character as the opening one. For :"my name" the name is
    // the text between the quotes and End lands after the second quote. Without a closing quote
    // the rest of the SQL is the name. An empty pair of quotes still counts as a name, here the
    // empty one.
    if (Pos < SQL.size() && IsQuote(SQL[Pos])) {
        const std::size_t Close = SQL.find(SQL[Pos], Pos + 1);
        End = Close == String::npos ? SQL.size() : Close + 1;
        Name = SQL.substr(Pos + 1, (Close == String::npos ? SQL.size() : Close) - Pos - 1);
        return true;
    }
    // In "a = :id)" Pos is 5, the scan stops at the bracket with End 7, and the name is "id". For
    // ":=" nothing is collected, so the result is false and ParseSQL keeps the colon as text.
    End = Pos;
    while (End < SQL.size() && !IsNameDelimiter(SQL[End])) {
        ++End;
    }
    Name = SQL.substr(Pos, End - Pos);
    return !Name.empty();
}

} // namespace

// --- TParam ---

const TClassRef& TParam::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TParam>(u"TParam", &TCollectionItem::StaticClass());
    return Ref;
}

void TParam::Create(TCollection* Collection) {
    TCollectionItem::Create(Collection);
}

void TParam::Assign(const TPersistent* Source) {
    // The source kinds are tried in turn. A null Source fails all three casts and ends in the base
    // class. The TStrings case changes type and value but leaves the name as it was, unlike the
    // other two.
    if (const auto* Param = dynamic_cast<const TParam*>(Source)) {
        AssignParam(Param);
        return;
    }
    if (const auto* Field = dynamic_cast<const TField*>(Source)) {
        AssignField(Field);
        return;
    }
    if (const auto* Lines = dynamic_cast<const TStrings*>(Source)) {
        SetAsMemo(Lines->Text());
        return;
    }
    TCollectionItem::Assign(Source);
}

void TParam::AssignTo(TPersistent* Dest) const {
    if (auto* Field = dynamic_cast<TField*>(Dest)) {
        AssignToField(Field);
        return;
    }
    TCollectionItem::AssignTo(Dest);
}

void TParam::AssignParam(const TParam* Param) {
    // The type is copied before the value because SetValue derives a type from the Variant while
    // FDataType is ftUnknown. The direct write also avoids converting the old value, which is
    // about to be replaced.
    FDataType = Param->FDataType;
    if (Param->IsNull()) {
        Clear();
    } else {
        SetValue(Param->FData);
    }
    // Copied after the value, since SetValue sets FBound itself and Clear leaves the old one
    // standing. This is how a null but bound source stays bound in the copy.
    FBound = Param->FBound;
    FName = Param->FName;
    // A direction this parameter already has survives the copy, so assigning values from another
    // list does not change it.
    if (FParamType == ptUnknown) {
        FParamType = Param->FParamType;
    }
    FSize = Param->FSize;
    FPrecision = Param->FPrecision;
    FNumericScale = Param->FNumericScale;
}

String TParam::GetDisplayName() const {
    return FName.empty() ? TCollectionItem::GetDisplayName() : FName;
}

TParams* TParam::Params() const {
    // A parameter in no collection, or in one that is not a TParams, gives nullptr here, and
    // DataSet passes that on.
    return dynamic_cast<TParams*>(Collection());
}

TDataSet* TParam::DataSet() const {
    const TParams* List = Params();
    return List ? List->DataSet() : nullptr;
}

void TParam::SetDataType(TFieldType Value) {
    if (Value == FDataType) {
        return;
    }
    FDataType = Value;
    const TVarType Target = VarTypeOfField(Value);
    // Nothing needs converting for a kind that keeps values as given, for a null parameter, or for
    // a value already of the right Variant type.
    if (Target == varEmpty || IsNull() || VarType(FData) == Target) {
        return;
    }
    // A value the new type cannot hold is dropped rather than refused, so that a type can be set
    // after a value of a provisional kind.
    try {
        // After either error below, the parameter is null under its new type and FBound is
        // unchanged. Any other exception reaches the caller with the new type set and the old
        // value still held.
        FData = VarAsType(FData, Target);
    } catch (const EVariantError&) {
        Clear();
    } catch (const EConvertError&) {
        Clear();
    }
}

void TParam::SetValue(const Variant& Value) {
    // Null and Empty differ here: Null makes the parameter null and bound, a NULL to be sent,
    // while Empty makes it null and unbound.
    FBound = !VarIsClear(Value);
    FNull = VarIsClear(Value) || VarIsNull(Value);
    if (FDataType == ftUnknown) {
        FDataType = FieldTypeOfVariant(Value);
    }
    // Stored as given, without conversion to FDataType: an integer put into an ftString parameter
    // remains an integer Variant until SetDataType changes the type.
    FData = Value;
}

bool TParam::IsNull() const {
    // The value is examined as well as the flag because SetDataType replaces FData without
    // updating FNull.
    return FNull || VarIsNull(FData) || VarIsClear(FData);
}

void TParam::Clear() {
    FNull = true;
    FData = Unassigned();
}

// --- Typed access ---

String TParam::AsString() const {
    if (IsNull()) {
        return String();
    }
    // Decided by the parameter's type, not the Variant's, so a boolean parameter holding a number
    // also reads as one of the two texts.
    if (FDataType == ftBoolean) {
        return FData.AsBoolean() ? dbconsts::STextTrue : dbconsts::STextFalse;
    }
    if (FData.IsArray()) {
        // An array's bytes are read as 8-bit text, the reverse of how AsBlob treats a text value.
        const TBytes Bytes = AsBlob();
        return AnsiToString(AnsiString(Bytes.begin(), Bytes.end()));
    }
    return FData.AsString();
}

void TParam::SetTextValue(TFieldType TextType, TFieldType FixedType, const String& Value) {
    // An ftFixedChar parameter given text by SetAsString stays ftFixedChar; one of any other type,
    // ftInteger included, becomes ftString. SetAsWideString keeps only ftFixedWideChar, so it
    // turns ftFixedChar into ftWideString.
    if (FDataType != FixedType) {
        FDataType = TextType;
    }
    SetValue(Value);
}

void TParam::SetAsString(const String& Value) {
    SetTextValue(ftString, ftFixedChar, Value);
}

void TParam::SetAsWideString(const String& Value) {
    SetTextValue(ftWideString, ftFixedWideChar, Value);
}

void TParam::SetAsMemo(const String& Value) {
    FDataType = ftMemo;
    SetValue(Value);
}

Integer TParam::AsInteger() const {
    return IsNull() ? 0 : FData.AsInteger();
}

void TParam::SetAsInteger(Integer Value) {
    // As in the other typed setters, the type is written directly and first: SetDataType would
    // convert the old value for nothing, and SetValue must not find ftUnknown.
    FDataType = ftInteger;
    SetValue(Value);
}

Int64 TParam::AsLargeInt() const {
    return IsNull() ? 0 : FData.AsInt64();
}

void TParam::SetAsLargeInt(Int64 Value) {
    FDataType = ftLargeint;
    // The cast gives Variant a long long whatever type Int64 stands for, so the choice of
    // constructor does not vary with the platform.
    SetValue(static_cast<long long>(Value));
}

double TParam::AsFloat() const {
    return IsNull() ? 0 : FData.AsDouble();
}

void TParam::SetAsFloat(double Value) {
    FDataType = ftFloat;
    SetValue(Value);
}

Currency TParam::AsCurrency() const {
    return IsNull() ? Currency() : FData.AsCurrency();
}

void TParam::SetAsCurrency(Currency Value) {
    // Left untyped, the parameter would become ftBCD, the type FieldTypeOfVariant picks for
    // currency.
    FDataType = ftCurrency;
    SetValue(Value);
}

bool TParam::AsBoolean() const {
    return !IsNull() && FData.AsBoolean();
}

void TParam::SetAsBoolean(bool Value) {
    FDataType = ftBoolean;
    SetValue(Value);
}

TDateTime TParam::AsDateTime() const {
    return IsNull() ? 0 : VarToDateTime(FData);
}

void TParam::SetAsDateTime(TDateTime Value) {
    FDataType = ftDateTime;
    SetValue(VarFromDateTime(Value));
}

TBytes TParam::AsBlob() const {
    if (IsNull()) {
        return TBytes();
    }
    if (FData.IsArray()) {
        return VarArrayToBytes(FData);
    }
    // Any value that is not an array goes by way of its text, numbers as well as strings.
    const AnsiString Text = FData.AsAnsiString();
    return TBytes(Text.begin(), Text.end());
}

void TParam::SetAsBlob(const TBytes& Value) {
    FDataType = ftBlob;
    SetValue(VarArrayFromBytes(Value));
}

// --- Fields ---

void TParam::AssignField(const TField* Field) {
    if (!Field) {
        return;
    }
    AssignFieldValue(Field, Field->Value());
    FName = Field->FieldName();
}

void TParam::AssignFieldValue(const TField* Field, const Variant& Value) {
    if (!Field) {
        return;
    }
    // The field's type replaces the old one even if the parameter had its own, and SetValue then
    // stores the value without converting it.
    FDataType = ParamTypeOfField(Field);
    // Null takes the Clear path, which leaves FBound as it was, whereas SetValue would have marked
    // the parameter bound.
    if (VarIsNull(Value)) {
        Clear();
    } else {
        SetValue(Value);
    }
    FSize = Field->Size();
    // For the two BCD kinds the field's Size is also the number of decimals, hence the scale. For
    // other fields the precision and scale the parameter had before are kept.
    if (const auto* Bcd = dynamic_cast<const TBCDField*>(Field)) {
        FPrecision = Bcd->Precision();
        FNumericScale = Field->Size();
    } else if (const auto* FmtBcd = dynamic_cast<const TFMTBCDField*>(Field)) {
        FPrecision = FmtBcd->Precision();
        FNumericScale = Field->Size();
    }
}

void TParam::AssignToField(TField* Field) const {
    if (!Field) {
        return;
    }
    // Handled first because a cleared parameter holds Empty, which is not a value to hand to the
    // field.
    if (IsNull()) {
        Field->Clear();
        return;
    }
    // Goes directly to the field and not through WriteUserFieldValue, since this is not a value a
    // user typed.
    Field->SetValue(FData);
}

bool TParam::IsEqual(const TParam* Value) const {
    // The Variant types must match before the values are compared, so integer 1 and double 1 are
    // unequal. Names are compared exactly: "Id" and "ID" differ here, although FindParam treats
    // them as one. Size, precision and scale are not compared.
    return VarType(FData) == VarType(Value->FData) && (VarIsClear(FData) || SameData(FData, Value->FData)) &&
           FName == Value->FName && FDataType == Value->FDataType && IsNull() == Value->IsNull() &&
           FBound == Value->FBound && FParamType == Value->FParamType;
}

// --- TParams ---

const TClassRef& TParams::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TParams>(u"TParams", &TOwnedCollection::StaticClass());
    return Ref;
}

void TParams::Create(TPersistent* AOwner) {
    // The item class passed here is what the collection creates in Add, and the static_casts in
    // Items and Add rely on every item being a TParam.
    TOwnedCollection::Create(AOwner, TParam::StaticClass());
}

TDataSet* TParams::DataSet() const {
    return dynamic_cast<TDataSet*>(GetOwner());
}

TParam* TParams::Items(int Index) const {
    return static_cast<TParam*>(TCollection::Items(Index));
}

TParam* TParams::Add() {
    return static_cast<TParam*>(TCollection::Add());
}

void TParams::AddParam(TParam* Value) {
    Value->SetCollection(this);
}

void TParams::RemoveParam(TParam* Value) {
    // A parameter that sits in another list is left there.
    if (Value->Collection() == this) {
        Value->SetCollection(nullptr);
    }
}

TParam* TParams::CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType) {
    TParam* Result = Add();
    Result->SetParamType(ParamType);
    Result->SetName(ParamName);
    Result->SetDataType(FldType);
    return Result;
}

TParam* TParams::FindParam(const String& Value) const {
    // The search is linear and stops at the first match. After ParseSQL has made two parameters
    // named "id", the second can be reached only by its index.
    for (int I = 0; I < Count(); ++I) {
        TParam* Param = Items(I);
        if (AnsiSameText(Param->Name(), Value)) {
            return Param;
        }
    }
    return nullptr;
}

TParam* TParams::ParamByName(const String& Value) const {
    TParam* Result = FindParam(Value);
    if (!Result) {
        DatabaseErrorFmt(dbconsts::SParameterNotFound, {Value}, DataSet());
    }
    return Result;
}

void TParams::GetParamList(std::vector<TParam*>& List, const String& ParamNames) const {
    int Pos = 1;
    while (Pos <= static_cast<int>(ParamNames.size())) {
        // ExtractFieldName moves Pos, a 1-based position, past the name it returns and its
        // separator, which is what ends this loop. A missing name raises here, with the names
        // before it already in List.
        List.push_back(ParamByName(ExtractFieldName(ParamNames, Pos)));
    }
}

Variant TParams::ParamValues(const String& ParamName) const {
    if (ParamName.find(u';') == String::npos) {
        return ParamByName(ParamName)->Value();
    }
    std::vector<TParam*> List;
    GetParamList(List, ParamName);
    // The bounds are inclusive: "a;b;c" gives an array from 0 to 2.
    Variant Result = VarArrayCreate({0, static_cast<Integer>(List.size()) - 1}, varVariant);
    for (std::size_t I = 0; I < List.size(); ++I) {
        Result.PutElement(static_cast<Integer>(I), List[I]->Value());
    }
    return Result;
}

void TParams::SetParamValues(const String& ParamName, const Variant& Value) {
    // A single name takes Value whole, even when it is an array; elements are spread only over a
    // list of names.
    if (ParamName.find(u';') == String::npos) {
        ParamByName(ParamName)->SetValue(Value);
        return;
    }
    std::vector<TParam*> List;
    GetParamList(List, ParamName);
    // Elements are read before any parameter is written, so a short array changes nothing.
    std::vector<Variant> Values(List.size(), Value);
    if (Value.IsArray()) {
        // The array need not start at 0: with bounds 1 to 3, the first name takes element 1.
        // Elements beyond the number of names are ignored.
        const Integer Low = VarArrayLowBound(Value);
        for (std::size_t I = 0; I < List.size(); ++I) {
            Values[I] = Value.GetElement(Low + static_cast<Integer>(I));
        }
    }
    for (std::size_t I = 0; I < List.size(); ++I) {
        List[I]->SetValue(Values[I]);
    }
}

bool TParams::IsEqual(const TParams* Value) const {
    if (Count() != Value->Count()) {
        return false;
    }
    // Parameters are paired by position, so two lists with the same parameters in a different
    // order are unequal.
    for (int I = 0; I < Count(); ++I) {
        if (!Items(I)->IsEqual(Value->Items(I))) {
            return false;
        }
    }
    return true;
}

void TParams::AssignValues(const TParams* Value) {
    for (int I = 0; I < Value->Count(); ++I) {
        const TParam* Source = Value->Items(I);
        // Assign copies type, size and binding along with the value. With repeated names, each
        // source parameter goes to the first match here, so the last one wins: "id" = 1 followed
        // by "id" = 2 leaves the first "id" at 2 and a second "id" untouched.
        if (TParam* Target = FindParam(Source->Name())) {
            Target->Assign(Source);
        }
    }
}

String TParams::ParseSQL(const String& SQL, bool DoCreate) {
    String Result;
    Result.reserve(SQL.size());
    std::vector<String> Names;
    Char Quote = 0; // the quote character of the literal we are in, 0 outside one
    std::size_t I = 0;
    while (I < SQL.size()) {
        const Char C = SQL[I];
        // Inside quoted text each character is copied as it is, so a colon in a literal such as
        // '10:30' is never taken for a parameter.
        if (Quote != 0 || C != u':') {
            if (Quote == 0 && IsQuote(C)) {
                // Only the same character closes the literal, so a double quote inside single
                // quotes is plain text. A doubled quote, as in 'it''s', closes and at once reopens
                // it, which leaves the state correct.
                Quote = C;
            } else if (C == Quote) {
                Quote = 0;
            }
            Result += C;
            ++I;
            continue;
        }
        // A doubled colon is how a colon that is not a parameter is written.
        if (I + 1 < SQL.size() && SQL[I + 1] == u':') {
            // One colon is written and both are skipped, so "a::b" becomes "a:b" and the second
            // colon cannot start a name.
            Result += u':';
            I += 2;
            continue;
        }
        String Name;
        std::size_t End = 0;
        // A colon followed by a delimiter or the end of the text is copied, and scanning resumes
        // at the next character.
        if (!ReadParamName(SQL, I + 1, Name, End)) {
            Result += C;
            ++I;
            continue;
        }
        // "a = :x and b = :x" becomes "a = ? and b = ?" with Names holding x twice, one entry per
        // mark. Merging the repeats would put later parameters out of step with their marks.
        Names.push_back(std::move(Name));
        Result += u'?';
        // For a quoted name End is past the closing quote, so that quote is not mistaken for the
        // start of a literal.
        I = End;
    }
    if (DoCreate) {
        // The update bracket groups the clearing and the additions into one change. The old
        // parameters go with their values, and the new ones are null, unbound and untyped. A
        // caller that wants the old values must copy them beforehand and can put them back with
        // AssignValues.
        BeginUpdate();
        Clear();
        for (const String& Name : Names) {
            Add()->SetName(Name);
        }
        EndUpdate();
    }
    return Result;
}

} // namespace kx
