// DataSetFields.cpp: TDataSet's field lookups by name and values by name lists.
#include "platform/db/DataSet.h"

#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/Field.h"
#include "platform/rtl/Variant.h"

namespace kx {

// Finds fields by name or number and moves values for one name or a semicolon-separated list.
// FindField returns null for an unknown name, while FieldByName raises an error. The list methods
// resolve all names before touching a value, so an unknown one leaves every field unwritten.
int TDataSet::FieldCount() const {
    return FFields->Count();
}

TField* TDataSet::FindField(const String& FieldName) const {
    TField* Field = FFields->FindField(FieldName);
    if (!Field) {
        // An ordinary field hides an aggregate field of the same name.
        Field = FAggFields->FindField(FieldName);
    }
    return Field;
}

TField* TDataSet::FieldByName(const String& FieldName) const {
    TField* Field = FindField(FieldName);
    if (!Field) {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {FieldName}, this);
    }
    return Field;
}

TField* TDataSet::FieldByNumber(int FieldNo) const {
    return FFields->FieldByNumber(FieldNo);
}

// Appends to List without clearing it. Pos counts from 1 and is advanced by ExtractFieldName; an
// empty string adds nothing.
void TDataSet::GetFieldList(std::vector<TField*>& List, const String& FieldNames) const {
    int Pos = 1;
    while (Pos <= static_cast<int>(FieldNames.size())) {
        List.push_back(FieldByName(ExtractFieldName(FieldNames, Pos)));
    }
}

void TDataSet::GetFieldNames(TStrings& List) const {
    List.BeginUpdate();
    List.Clear();
    // Aggregate fields are not listed, although FindField can find them.
    for (TField* Field : FFields->Items()) {
        List.Add(Field->FieldName());
    }
    List.EndUpdate();
}

Variant TDataSet::FieldValues(const String& FieldNames) const {
    if (FieldNames.find(u';') == String::npos) {
        return FieldByName(FieldNames)->AsVariant();
    }
    std::vector<TField*> List;
    GetFieldList(List, FieldNames);
    // Bounds are inclusive: two names give elements 0 and 1, in name order.
    Variant Result = VarArrayCreate({0, static_cast<Integer>(List.size()) - 1}, varVariant);
    for (std::size_t I = 0; I < List.size(); ++I) {
        Result.PutElement(static_cast<Integer>(I), List[I]->AsVariant());
    }
    return Result;
}

void TDataSet::SetFieldValues(const String& FieldNames, const Variant& Value) {
    if (FieldNames.find(u';') == String::npos) {
        FieldByName(FieldNames)->SetAsVariant(Value);
        return;
    }
    std::vector<TField*> List;
    GetFieldList(List, FieldNames);
    // A Null for several fields clears them all.
    if (!Value.IsArray()) {
        // Any single value is handled this way, so 5 for two names sets both to 5.
        for (TField* Field : List) {
            Field->SetAsVariant(Value);
        }
        return;
    }
    // The array need not start at 0: with bounds 1 to 2, the first name takes element 1. It needs
    // an element for each name, and extra ones are ignored.
    const Integer Low = VarArrayLowBound(Value);
    for (std::size_t I = 0; I < List.size(); ++I) {
        List[I]->SetAsVariant(Value.GetElement(Low + static_cast<Integer>(I)));
    }
}

int TDataSet::CopyFields(TDataSet* Source) {
    int Copied = 0;
    for (TField* SourceField : Source->Fields().Items()) {
        TField* Field = FindField(SourceField->FieldName());
        // Fields without a writable data field of the same name here are skipped without error and
        // not counted.
        if (!Field || Field->FieldKind() != fkData || Field->ReadOnly()) {
            continue;
        }
        Field->SetAsVariant(SourceField->AsVariant());
        ++Copied;
    }
    return Copied;
}

} // namespace kx
