// MemTableKxFields.cpp: TCustomMemTableKx's field data transfer: reads and writes of field
// objects through the record buffers, the value events, BCD precision checks and calculated fields.
// Values travel as Variants end to end: the field objects convert to and from their native types,
// so the table keeps no native value layouts.
#include "memtable/MemTableKx.h"

#include "memtable/AggregatesKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsViewKx.h"

#include "platform/db/DBConsts.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/FmtBcd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kx {

namespace {

bool IsCalcOrLookupField(const TField* Field) {
    return Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup;
}

// Field values set in these states are by-products of reading or calculating a row, so WriteField
// stores them without raising deFieldChange; CalculateInternalFields relies on this when it
// switches to dsInternalCalc.
bool StateSignalsFieldChange(TDataSetState State) {
    return State != dsCalcFields && State != dsFilter && State != dsNewValue && State != dsInternalCalc;
}

// Value as currency rounded to Places (0..3) decimals, halves to even. The value becomes currency
// first, so 1.135 rounds from its exact ten-thousandths (to 1.14), not from the nearest double.
Variant RoundCurrency(const Variant& Value, int Places) {
    const Int64 Scaled = Value.AsCurrency().Scaled;
    // Divisor is one unit of the last kept decimal, counted in ten-thousandths: Places 2 gives
    // 100, Places 0 gives 10000.
    Int64 Divisor = 1;
    for (int I = Places; I < 4; ++I) {
        Divisor *= 10;
    }
    Int64 Quotient = Scaled / Divisor;
    // The remainder carries the sign of Scaled, and doubling it allows an exact test against half
    // a unit. For 1.125 at two places, 11250 gives quotient 112 and Twice 100, a tie on an even
    // quotient, so it stays 1.12; -1.135 gives -113 and a tie on an odd quotient, so Sign moves it
    // to -1.14.
    const Int64 Twice = 2 * (Scaled % Divisor);
    const Int64 Sign = Scaled < 0 ? -1 : 1;
    if (Twice * Sign > Divisor || (Twice * Sign == Divisor && Quotient % 2 != 0)) {
        Quotient += Sign;
    }
    return Variant(Currency::FromScaled(Quotient * Divisor));
}

} // namespace

bool TCustomMemTableKx::GetFieldData(TField* Field, Variant& Value) {
    return GetFieldData(Field, Value, true);
}

// On false Value keeps what the caller had in it, whereas GetFieldValue sets it to Null first.
// NativeFormat has no effect here.
bool TCustomMemTableKx::GetFieldData(TField* Field, Variant& Value, bool NativeFormat) {
    TMTRecBuf* Buffer = ActiveRecordBuffer(false);
    if (!Buffer) {
        return false;
    }
    Variant Result;
    // Aggregates are tested first because their value comes from the view's bound item, not from
    // the record buffer; in dsOldValue they therefore still give the present result.
    if (Field->FieldKind() == fkAggregate) {
        Result = AggregateFieldValue(Field);
    } else if (State() == dsOldValue) {
        Result = Buffer->GetOldValue(Field);
    } else if (const int No = Field->FieldNo(); No > 0 && Buffer->UseMemRec) {
        if (static_cast<std::size_t>(No) > FReadTexts.size()) {
            FReadTexts.resize(static_cast<std::size_t>(No));
        }
        // Field numbers start at 1, so field 3 uses slot 2. The slot outlives the call, and the
        // next read of the field passes it to ReadRecordValue with the earlier text still in it.
        Variant& Text = FReadTexts[static_cast<std::size_t>(No) - 1];
        if (Buffer->ReadRecordValue(Field, Text)) {
            Result = Text;
            // Only texts are kept: a kept object reference would outlive its record.
            if (!VarIsStr(Text)) {
                Text.Clear();
            }
        } else {
            Result = Buffer->GetValue(Field);
        }
    } else {
        Result = Buffer->GetValue(Field);
    }
    // The handler runs before the null test, so it can supply a value for an empty field or blank
    // out a filled one.
    if (OnGetFieldValue) {
        OnGetFieldValue(this, Field, Result);
    }
    if (Result.IsNull() || Result.IsEmpty()) {
        return false;
    }
    Value = std::move(Result);
    return true;
}

bool TCustomMemTableKx::GetFieldValue(TField* Field, Variant& Value) {
    Value = Null();
    TMTRecBuf* Buffer = ActiveRecordBuffer(false);
    if (!Buffer) {
        return false;
    }
    Variant Result = Buffer->GetValue(Field);
    if (OnGetFieldValue) {
        OnGetFieldValue(this, Field, Result);
    }
    if (Result.IsNull()) {
        return false;
    }
    Value = std::move(Result);
    return true;
}

void TCustomMemTableKx::StoreFieldData(TField* Field, const Variant& Value) {
    StoreFieldData(Field, Value, true);
}

void TCustomMemTableKx::StoreFieldData(TField* Field, const Variant& Value, bool NativeFormat) {
    // WriteField may round the value in place and then moves it into the buffer, so a const
    // argument needs its own copy; the rvalue overload skips the copy and gives up the caller's
    // value.
    Variant Copy = Value;
    WriteField(Field, Copy, false);
}

void TCustomMemTableKx::StoreFieldData(TField* Field, Variant&& Value) {
    WriteField(Field, Value, false);
}

void TCustomMemTableKx::WriteField(TField* Field, Variant& Value, bool CheckInternalCalc) {
    const TFieldKind Kind = Field->FieldKind();
    // The StoreFieldData overloads pass false for CheckInternalCalc, which lets an internally
    // calculated field be written outside the write states, as a calculation needs. Calculated and
    // lookup fields are not held to a write state here either.
    const bool NeedsWriteState = Kind == fkData || Kind == fkAggregate || (CheckInternalCalc && Kind == fkInternalCalc);
    if (NeedsWriteState && !dsWriteModes.Contains(State())) {
        DatabaseError(dbconsts::SNotEditing, this);
    }
    const bool Stored = Kind == fkData || Kind == fkInternalCalc;
    if (Stored && Field->ReadOnly() && State() != dsSetKey && State() != dsFilter) {
        DatabaseErrorFmt(dbconsts::SFieldReadOnly, {Field->DisplayName()});
    }
    TMTRecBuf* Buffer = ActiveRecordBuffer(true);
    // With no buffer to write to, the value is dropped without an exception or an event.
    if (!Buffer) {
        return;
    }
    // Validation and the precision check come before SetValue, so an exception from either leaves
    // the buffer's old value in place.
    Field->Validate(Value);
    // Only BCD values are checked into another value; the rest go in as they are unless a handler
    // may change them.
    if (OnSetFieldValue || Field->DataType() == ftBCD || Field->DataType() == ftFMTBcd) {
        CheckFieldDataVarValue(Field, Value);
        if (OnSetFieldValue) {
            OnSetFieldValue(this, Field, Value);
        }
    }
    Buffer->SetValue(Field, std::move(Value));
    // The event follows the store, so whoever reads the field in response finds the new value.
    if (StateSignalsFieldChange(State())) {
        DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
    }
}

void TCustomMemTableKx::CheckFieldDataVarValue(TField* Field, Variant& VarValue) const {
    if (VarValue.IsNull() || VarValue.IsEmpty()) {
        return;
    }
    if (Field->DataType() == ftBCD) {
        const auto* Bcd = dynamic_cast<const TBCDField*>(Field);
        // A field of another class, or one with no precision set, gets 0 here and its value passes
        // neither rounded nor checked.
        const int Precision = Bcd ? Bcd->Precision() : 0;
        const int Size = Field->Size();
        if (Precision <= 0) {
            return;
        }
        // Precision - Size digits before the point, whatever the sign; checked after rounding,
        // so 999.996 with two decimals (1000.00) does not slip through.
        // Compared in ten-thousandths: a double would take 99999999999999.9999 for 10^14.
        const int IntegerDigits = std::max(Precision - Size, 0);
        Variant Checked = Size < 4 ? RoundCurrency(VarValue, Size) : VarValue;
        const Int64 Scaled = Checked.AsCurrency().Scaled;
        // Subtracting as unsigned also gives the right magnitude for the lowest Int64, whose
        // signed negation would overflow.
        const UInt64 Magnitude = Scaled < 0 ? 0 - static_cast<UInt64>(Scaled) : static_cast<UInt64>(Scaled);
        // Limit is the first magnitude that no longer fits, in ten-thousandths. Precision 5 and
        // size 2 leave three integer digits, so it becomes 10000000: 999.99 (9999900) passes, and
        // 999.996, rounded to 1000.00, is refused.
        UInt64 Limit = 10000;
        for (int I = 0; I < IntegerDigits && Limit <= std::numeric_limits<UInt64>::max() / 10; ++I) {
            Limit *= 10;
        }
        // Fifteen digits already put Limit at 10^19, beyond any Int64. From sixteen on the loop
        // stops early to avoid overflow, Limit no longer matches the digits, and any currency
        // value fits anyway.
        if (IntegerDigits < 16 && Magnitude >= Limit) {
            throw EBcdOverflowException(dbconsts::SBcdOverflow);
        }
        VarValue = std::move(Checked);
        return;
    }
    if (Field->DataType() == ftFMTBcd) {
        const auto* Bcd = dynamic_cast<const TFMTBCDField*>(Field);
        const int Precision = Bcd ? Bcd->Precision() : 0;
        if (Precision <= 0) {
            return;
        }
        const TBcd Value = VarToBcd(VarValue);
        // Zero fits any precision, so it is left as it came and never reaches NormalizeBcd, where
        // a false result counts as overflow.
        if (BcdCompare(Value, IntegerToBcd(0)) == 0) {
            return;
        }
        TBcd Normalised;
        if (!NormalizeBcd(Value, Normalised, static_cast<Word>(Precision), static_cast<Word>(Field->Size()))) {
            throw EBcdOverflowException(dbconsts::SBcdOverflow);
        }
        VarValue = VarFMTBcdCreate(Normalised);
    }
}

// --- Calculated fields ---

void TCustomMemTableKx::CalculateFieldValues(TRecordBuffer Buffer) {
    FCalcBuffer = Buffer;
    TMTRecBuf& Buf = *RecBuf(Buffer);
    // A buffer backed by a memory record is calculated once until its flag is raised again; other
    // buffers are calculated on every call. FCalcBuffer has been redirected even when this returns
    // early.
    if (Buf.UseMemRec && !Buf.NeedUpdateCalcFields) {
        return;
    }
    // The handler runs while a row is being filled, for a filter, a sort or the window: the view's
    // lists or the window are half made.
    const TViewBuildGuard Building(*this);
    TDataSet::CalculateFieldValues(Buffer);
    // The flag drops only after the calculation succeeds, so a handler that throws leaves the row
    // due for another try.
    Buf.NeedUpdateCalcFields = false;
}

void TCustomMemTableKx::ClearCalculatedValues(TRecordBuffer Buffer) {
    if (!HasCalcFields()) {
        return;
    }
    TMTRecBuf& Buf = *RecBuf(Buffer);
    for (TField* Field : Fields().Items()) {
        if (IsCalcOrLookupField(Field)) {
            Buf.SetValue(Field, Null());
        }
    }
}

void TCustomMemTableKx::RefreshInternalCalcFields(TRecordBuffer Buffer) {
    // The flag must go up first, since CalculateFieldValues skips a record-backed buffer whose
    // flag is down.
    RecBuf(Buffer)->NeedUpdateCalcFields = true;
    GetCalcFields(Buffer);
}

// Calculates in a temporary instant-read buffer filled from MemRec, then copies just the
// internally calculated values into FieldValues, where field number N sits at N - 1. The other
// columns are left alone, and the state and FCalcBuffer are put back on success and failure alike.
void TCustomMemTableKx::CalculateInternalFields(TMemoryRecordKx* MemRec, std::vector<Variant>& FieldValues) {
    const TDataSetState SavedState = SetTempState(dsInternalCalc);
    const TRecordBuffer SavedCalcBuffer = FCalcBuffer;
    const auto Restore = [&] {
        RestoreState(SavedState);
        FCalcBuffer = SavedCalcBuffer;
    };
    try {
        // This stands outside the inner try because InstantReadEnter pops its own buffer when
        // filling fails; a second leave would remove a buffer belonging to an outer read.
        InstantReadEnter(MemRec, -1);
        try {
            const TRecordBuffer Buffer = FInstantBuffers.back();
            TMTRecBuf& Buf = *RecBuf(Buffer);
            Buf.NeedUpdateCalcFields = true;
            CalculateFieldValues(Buffer);
            for (TField* Field : Fields().Items()) {
                const auto Column = static_cast<std::size_t>(Field->FieldNo() - 1);
                if (Field->FieldKind() == fkInternalCalc && Field->FieldNo() > 0 && Column < FieldValues.size()) {
                    FieldValues[Column] = Buf.GetValue(Field);
                }
            }
        } catch (...) {
            InstantReadLeave();
            throw;
        }
        InstantReadLeave();
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
}

// --- Aggregate fields ---

bool TCustomMemTableKx::AggregatesActive() const {
    return FRecordsView->Aggregates()->Active();
}

void TCustomMemTableKx::SetAggregatesActive(bool Value) {
    if (Value == AggregatesActive()) {
        return;
    }
    FRecordsView->Aggregates()->SetActive(Value);
    if (Active() && AggFields().Count() > 0) {
        UpdateCursorPos();
        Resync({});
    }
}

// The field's handle names its item; it is trusted only while the view still has that item.
TMTAggregateKx* TCustomMemTableKx::BoundAggregate(const TField* Field) const {
    const auto* Aggregate = dynamic_cast<const TAggregateField*>(Field);
    if (!Aggregate || Aggregate->Handle() == 0) {
        return nullptr;
    }
    TMTAggregatesKx* Items = FRecordsView->Aggregates();
    for (int I = 0; I < Items->Count(); ++I) {
        // The handle is compared as a number and never dereferenced, so one left from a deleted
        // item simply finds no match.
        if (reinterpret_cast<NativeInt>(Items->Items(I)) == Aggregate->Handle()) {
            return Items->Items(I);
        }
    }
    return nullptr;
}

Variant TCustomMemTableKx::AggregateFieldValue(TField* Field) {
    const TMTAggregateKx* Item = BoundAggregate(Field);
    if (!AggregatesActive() || !ReadingBuffer() || !Item) {
        return Null();
    }
    return Item->Value();
}

void TCustomMemTableKx::ResetAggregateField(TField* Field) {
    TMTAggregateKx* Item = BoundAggregate(Field);
    if (!Item) {
        TDataSet::ResetAggregateField(Field);
        return;
    }
    TMTAggregatesKx* Items = FRecordsView->Aggregates();
    // Each BeginUpdate needs its EndUpdate, also when Assign throws. Reset and Recalc wait until
    // the bracket is closed and the item holds the field's new settings.
    Items->BeginUpdate();
    try {
        Item->Assign(Field);
    } catch (...) {
        Items->EndUpdate();
        throw;
    }
    Items->EndUpdate();
    Item->Reset();
    Item->Recalc();
    if (Active()) {
        DataEvent(deDataSetChange, 0);
    }
}

} // namespace kx
