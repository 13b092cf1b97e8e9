// ArrayDataSet.h: a dataset over an array of rows, for testing the dataset base (test code only).
// Rows carry a serial number that is never reused, which is also their bookmark. Buffers are
// handles into a map of value vectors indexed by field Index(); rows hold data values by
// FieldNo - 1.
#pragma once

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <cstring>
#include <map>
#include <vector>

namespace kx::test {

// Feeds the dataset base from rows in memory, with FPos as the cursor. ReadViewRecord moves the
// cursor and copies a row into a buffer, field access works on the buffer, and posting copies the
// buffer back into a row. FPos runs from -1, before the first row, to the row count, after the
// last, and reading and inserting rely on both ends. A buffer finds its row again by serial
// number, so bookmarks hold while other rows come and go. Field definitions must be in place
// before opening.
class TArrayDataSet : public TDataSet {
public:
    struct TRow {
        // Rows are numbered from 1, so 0 in a buffer or a bookmark matches no row.
        Int64 Serial = 0;
        std::vector<Variant> Values;
    };

    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TArrayDataSet>(u"TArrayDataSet", &TDataSet::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    std::vector<TRow>& Rows() { return FRows; }
    // Adds straight to the rows, without moving the cursor or refreshing the base's buffers. The
    // values must follow FieldNo order and cover every bound data field, as reading indexes them
    // without a check.
    void AddRow(std::vector<Variant> Values) { FRows.push_back({++FLastSerial, std::move(Values)}); }
    int Cursor() const { return FPos; }
    // Counts the buffers taken and not yet released, so a test can see whether the base gives them
    // back.
    int BufferPoolSize() const { return static_cast<int>(FPool.size()); }

    int RecordCount() const override { return static_cast<int>(FRows.size()); }
    int RecNo() const override {
        // A record being inserted has no place among the rows yet, so it reports 0, as does an
        // empty dataset.
        if (WindowRecordCount() == 0 || ReadBookmarkFlag(ActiveBuffer()) != bfCurrent) {
            return 0;
        }
        // Found by serial and not from FPos, which may stand on another row after the base has
        // filled several buffers. A row no longer there gives -1 + 1 = 0.
        return RowOfSerial(FPool.at(ActiveBuffer()).Serial) + 1;
    }
    bool IsSequenced() const override { return true; }

    // A bookmark of the wrong length reads as serial 0 and so counts as invalid.
    bool BookmarkValid(const TBookmark& B) override { return !B.empty() && RowOfSerial(SerialOf(B)) >= 0; }
    int CompareBookmarks(const TBookmark& B1, const TBookmark& B2) override {
        if (B1.empty() || B2.empty()) {
            return TDataSet::CompareBookmarks(B1, B2);
        }
        // Order means position, not serial: a row inserted in front has a higher serial but
        // compares as less. A deleted row gives -1 and sorts before all existing ones.
        const int R1 = RowOfSerial(SerialOf(B1));
        const int R2 = RowOfSerial(SerialOf(B2));
        return R1 < R2 ? -1 : (R1 > R2 ? 1 : 0);
    }

    bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) override {
        CheckBrowseMode();
        // The search comes before the scroll events, so a failed Locate raises none and leaves the
        // cursor where it was.
        const int Row = FindRow(KeyFields, KeyValues, Options);
        if (Row < 0) {
            return false;
        }
        if (BeforeScroll) {
            BeforeScroll(this);
        }
        FPos = Row;
        // Needs FPos set already, since the base rebuilds its buffers around the cursor.
        Resync({rmExact, rmCenter});
        if (AfterScroll) {
            AfterScroll(this);
        }
        return true;
    }

    // Reads the stored row directly: the cursor stays, no event is raised, and changes not yet
    // posted are not seen. ResultFields is taken as the name of one field, which must have a
    // FieldNo above 0. No match gives an unassigned value.
    Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) override {
        const int Row = FindRow(KeyFields, KeyValues, {});
        if (Row < 0) {
            return Variant();
        }
        return FRows[Row].Values[FieldByName(ResultFields)->FieldNo() - 1];
    }

    // False stands for a missing buffer as well as for a null value, and Value is left untouched
    // in both cases.
    bool GetFieldData(TField* Field, Variant& Value) override {
        const TRecordBuffer Buffer = CurrentBuffer();
        if (Buffer == 0) {
            return false;
        }
        const Variant& Stored = FPool.at(Buffer).Values.at(Field->Index());
        if (Stored.IsNull() || Stored.IsEmpty()) {
            return false;
        }
        Value = Stored;
        return true;
    }

    void StoreFieldData(TField* Field, const Variant& Value) override {
        CheckFieldWritable(Field);
        const TRecordBuffer Buffer = CurrentBuffer();
        if (Buffer == 0) {
            return;
        }
        // Validation comes before the store, so a value it rejects by raising leaves the buffer
        // unchanged.
        Field->Validate(Value);
        FPool.at(Buffer).Values.at(Field->Index()) = Value;
        // Values written while fields are calculated or a filter runs are not edits, so they are
        // stored without a change event.
        if (State() != dsCalcFields && State() != dsFilter && State() != dsNewValue && State() != dsInternalCalc) {
            DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
        }
    }

protected:
    struct TBuf {
        std::vector<Variant> Values;
        Int64 Serial = 0;
        TBookmarkFlag Flag = bfCurrent;
    };

    TRecordBuffer TakeRecordBuffer() override {
        // Handles start at 1 and are never reused, which leaves 0 free to mean no buffer.
        const TRecordBuffer Handle = ++FLastHandle;
        FPool[Handle].Values.assign(FieldCount(), Null());
        return Handle;
    }
    void ReleaseRecordBuffer(TRecordBuffer& Buffer) override {
        FPool.erase(Buffer);
        Buffer = 0;
    }
    // Clears the values and the link to a row but leaves the bookmark flag, which has its own
    // setter.
    void ClearRecordBuffer(TRecordBuffer Buffer) override {
        TBuf& B = FPool.at(Buffer);
        B.Values.assign(FieldCount(), Null());
        B.Serial = 0;
    }
    void ClearCalculatedValues(TRecordBuffer Buffer) override {
        for (TField* Field : Fields().Items()) {
            // Data fields keep their values, so only what can be worked out again is lost.
            if (Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup) {
                FPool.at(Buffer).Values.at(Field->Index()) = Null();
            }
        }
    }

    // Moves the cursor first and copies afterwards. With three rows and FPos at 2, gmNext sets
    // FPos to 3 and returns grEOF, and a following gmPrior goes back to 2, the last row. Other
    // modes read the row at FPos without moving.
    TGetResult ReadViewRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override {
        const int Count = static_cast<int>(FRows.size());
        TGetResult Result = grOK;
        if (GetMode == gmNext) {
            if (FPos >= Count - 1) {
                FPos = Count;
                Result = grEOF;
            } else {
                ++FPos;
            }
        } else if (GetMode == gmPrior) {
            if (FPos <= 0) {
                FPos = -1;
                Result = grBOF;
            } else {
                --FPos;
            }
        } else if (FPos < 0 || FPos >= Count) {
            Result = grError;
        }
        // Only a cursor off the rows can raise here. Reaching either end is a normal result, even
        // with DoCheck set.
        if (Result == grError && DoCheck) {
            DatabaseError(dbconsts::SRecordNotFound, this);
        }
        // At either end, or on an error, the buffer keeps its earlier content.
        if (Result != grOK) {
            return Result;
        }
        TBuf& B = FPool.at(Buffer);
        // Fields without a FieldNo get nothing from the row, so they start as Null and not with
        // values of the record the buffer held before.
        B.Values.assign(FieldCount(), Null());
        for (TField* Field : Fields().Items()) {
            if (Field->FieldNo() > 0) {
                B.Values[Field->Index()] = FRows[FPos].Values[Field->FieldNo() - 1];
            }
        }
        B.Serial = FRows[FPos].Serial;
        B.Flag = bfCurrent;
        // Runs last because the calculations read the data values just copied.
        GetCalcFields(Buffer);
        return grOK;
    }
    void MoveBeforeFirst() override { FPos = -1; }
    // One past the last row, so that the next gmPrior lands on the last one.
    void MoveAfterLast() override { FPos = static_cast<int>(FRows.size()); }
    void MoveToBookmark(const TBookmark& B) override {
        const int Row = RowOfSerial(SerialOf(B));
        // A bookmark whose row is gone is an error here, while MoveToBufferRecord leaves the
        // cursor alone in the same situation.
        if (Row < 0) {
            DatabaseError(dbconsts::SRecordNotFound, this);
        }
        FPos = Row;
    }
    void MoveToBufferRecord(TRecordBuffer Buffer) override {
        const int Row = RowOfSerial(FPool.at(Buffer).Serial);
        if (Row >= 0) {
            FPos = Row;
        }
    }
    void CopyBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const override {
        // The bookmark is the raw bytes of the serial, which SerialOf reads back.
        const Int64 Serial = FPool.at(Buffer).Serial;
        Data.resize(sizeof(Serial));
        std::memcpy(Data.data(), &Serial, sizeof(Serial));
    }
    void StoreBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override {
        FPool.at(Buffer).Serial = SerialOf(Data);
    }
    TBookmarkFlag ReadBookmarkFlag(TRecordBuffer Buffer) const override { return FPool.at(Buffer).Flag; }
    void WriteBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override { FPool.at(Buffer).Flag = Value; }

    // The new row always gets a fresh serial, and the cursor ends on it. Inserting at FPos 2 puts
    // it before the old row 2, which becomes row 3.
    void AddRecordFromBuffer(TRecordBuffer Buffer, bool Append) override {
        TRow Row{++FLastSerial, RowValuesOf(Buffer)};
        if (Append || FPos >= static_cast<int>(FRows.size())) {
            FRows.push_back(std::move(Row));
            FPos = static_cast<int>(FRows.size()) - 1;
            return;
        }
        // A cursor before the first row inserts at the front.
        const int At = FPos < 0 ? 0 : FPos;
        FRows.insert(FRows.begin() + At, std::move(Row));
        FPos = At;
    }
    void DeleteCurrentRecord() override {
        FRows.erase(FRows.begin() + FPos);
        // After the erase FPos already stands on the following row. Deleting the last of three
        // rows steps back from 2 to 1, and deleting the only row gives -1.
        if (FPos >= static_cast<int>(FRows.size())) {
            FPos = static_cast<int>(FRows.size()) - 1;
        }
    }
    void PostRecordBuffer() override {
        // The base goes first, so if it raises, no row has changed.
        TDataSet::PostRecordBuffer();
        if (State() == dsEdit) {
            // Only the values are replaced: the row keeps its serial, so bookmarks to it stay
            // valid.
            FRows[FPos].Values = RowValuesOf(ActiveBuffer());
            return;
        }
        // A new record goes to the end when the dataset stands at its end, otherwise in front of
        // the cursor's row.
        AddRecordFromBuffer(ActiveBuffer(), Eof());
    }

    void OpenRecordStore() override {
        SetBookmarkSize(sizeof(Int64));
        // Marks the definitions as out of date so that Update does its work on each opening.
        FieldDefs().SetUpdated(false);
        FieldDefs().Update();
        if (DefaultFields()) {
            CreateFieldObjects();
        }
        // Binding follows the creation of the default fields, as it needs the field objects to
        // exist.
        BindFields(true);
        FOpen = true;
        FPos = -1;
    }
    void CloseCursorData() override {
        // Closing goes the opposite way, unbinding before the default fields are destroyed. The
        // rows stay, so the same data is there after reopening.
        BindFields(false);
        if (DefaultFields()) {
            DestroyFields();
        }
        FOpen = false;
    }
    void BuildFieldDefinitions() override {}
    bool CursorIsOpen() const override { return FOpen; }

private:
    // Picks the buffer that field access means in the present state. During calculation and
    // filtering that is not the active one, so reading the active buffer there would give another
    // record's values.
    TRecordBuffer CurrentBuffer() const {
        switch (State()) {
        case dsCalcFields:
            return CalcBuffer();
        case dsFilter:
            return TempBuffer();
        case dsInactive:
            return 0;
        default:
            return WindowRecordCount() == 0 ? 0 : ActiveBuffer();
        }
    }
    // Turns a buffer's layout into a row's. With a calculated field at Index 0 and a data field at
    // Index 1 with FieldNo 1, the value at 1 goes to place 0 and the calculated one is dropped.
    std::vector<Variant> RowValuesOf(TRecordBuffer Buffer) const {
        std::vector<Variant> Values(FieldDefs().Count(), Null());
        for (TField* Field : Fields().Items()) {
            if (Field->FieldNo() > 0) {
                Values[Field->FieldNo() - 1] = FPool.at(Buffer).Values[Field->Index()];
            }
        }
        return Values;
    }
    static Int64 SerialOf(const TBookmark& B) {
        Int64 Serial = 0;
        if (B.size() == sizeof(Serial)) {
            std::memcpy(&Serial, B.data(), sizeof(Serial));
        }
        return Serial;
    }
    // Searches from the front, because insertions leave the serials out of order.
    int RowOfSerial(Int64 Serial) const {
        for (std::size_t I = 0; I < FRows.size(); ++I) {
            if (FRows[I].Serial == Serial) {
                return static_cast<int>(I);
            }
        }
        return -1;
    }
    // Returns the first row, in row order, on which all key fields agree, or -1.
    int FindRow(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) const {
        std::vector<TField*> Keys;
        GetFieldList(Keys, KeyFields);
        for (std::size_t Row = 0; Row < FRows.size(); ++Row) {
            bool Match = true;
            for (std::size_t K = 0; K < Keys.size() && Match; ++K) {
                // A single key is passed as the value itself, several as an array with one element
                // for each field in the order of the names.
                const Variant Key = Keys.size() == 1 ? KeyValues : KeyValues.GetElement(static_cast<Integer>(K));
                const Variant& Stored = FRows[Row].Values[Keys[K]->FieldNo() - 1];
                // Ignoring case means comparing texts, so the number 5 and the text "5" match
                // here.
                if (Options.Contains(loCaseInsensitive)) {
                    Match = AnsiSameText(VarToStr(Stored), VarToStr(Key));
                } else {
                    Match = VarCompareValue(Stored, Key) == TVariantRelationship::vrEqual;
                }
            }
            if (Match) {
                return static_cast<int>(Row);
            }
        }
        return -1;
    }

    std::vector<TRow> FRows;
    std::map<TRecordBuffer, TBuf> FPool;
    TRecordBuffer FLastHandle = 0;
    Int64 FLastSerial = 0;
    int FPos = -1;
    bool FOpen = false;
};

} // namespace kx::test
