// DBGridKxImport.cpp: the import run over the grid's selection and the two text readers.
#include "gridservices/DBGridKxImport.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "editors/FieldTextKx.h"
#include "editors/MomentTextKx.h"
#include "editors/NumberTextKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/MRUListKx.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldCast.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <typeinfo>

namespace kx {

namespace {

constexpr const char16_t* SImportStoreError = u"Ошибка при вставке значения:";
constexpr const char16_t* SImportIgnoreError = u"Игнорировать ошибку?";
constexpr const char16_t* SImportBadTextFormat = u"Неверный формат текста";
constexpr const char16_t* STextNotInList = u"'%s' is not in the list of field '%s'";
constexpr const char16_t* STextInListTwice =
    u"'%s' is shown by several entries of the list of field '%s', none of them the record's";
constexpr const char16_t* STextLongerThanField =
    u"The text of %d characters is longer than field '%s' holds (%d); ignoring the error stores its first %d";
constexpr const char16_t* SImportInvalidValue = u"'%s' is not a valid value for field '%s'";
constexpr const char16_t* STextOutsideCodePage =
    u"The text holds characters the code page of field '%s' lacks; ignoring the error stores each as \"?\"";
// Text sources are read from the stream in blocks of this many bytes (a whole number of units).
constexpr std::size_t TextReadBlock = 65536;
constexpr std::size_t NoKeep = static_cast<std::size_t>(-1);

// The minus signs of typeset text (minus, dashes, full-width hyphen): dropped, they would turn the
// number's sign.
bool IsMinusLike(Char C) {
    return C == u'\u2212' || (C >= u'\u2012' && C <= u'\u2015') || C == u'\uFE63' || C == u'\uFF0D';
}

// The text a field of no number kind is given for Text, of which it accepts the characters Accepts
// says: Text without the characters that change nothing (Kept, made here), or Text whole, for the
// field's own conversion to refuse it and the question to come. Dropped are the characters before
// the first accepted one and after the last (spaces, a unit). A character dropped from between
// others would make another value ("1.5" 15 where the decimal separator is ','); a text
// of which the field takes nothing would be stored as Null; the text of a number that is no digits
// ("-INF", "NAN": what an export writes for a value that is no finite number) would be cut to its
// sign.
template <class A> const String& TextToStore(const String& Text, A&& Accepts, String& Kept) {
    Kept.clear();
    std::size_t First = 0;
    while (First < Text.size() && !Accepts(Text[First])) {
        ++First;
    }
    if (First == Text.size()) {
        return Text.find_first_not_of(u' ') == String::npos ? Kept : Text;
    }
    std::size_t Last = Text.size();
    while (!Accepts(Text[Last - 1])) {
        --Last;
    }
    Kept = Text.substr(First, Last - First);
    if (Kept.size() == Text.size() || !std::all_of(Kept.begin(), Kept.end(), Accepts)) {
        return Text;
    }
    double Number = 0;
    const bool SignDropped = std::any_of(Text.begin(), Text.begin() + First, IsMinusLike) ||
                             std::any_of(Text.begin() + Last, Text.end(), IsMinusLike);
    return SignDropped || TryStrToFloat(Text, Number) ? Text : Kept;
}

// The units that end a plain run of a field: TAB, CR, LF and NUL.
constexpr bool IsTextStop(unsigned Unit) {
    constexpr unsigned Stops = 1u << 0 | 1u << '\t' | 1u << '\r' | 1u << '\n';
    return Unit <= u'\r' && (Stops >> Unit & 1u) != 0;
}

// A field that reads a number text as a whole number.
bool ReadsWholeNumbers(const TField& Field) {
    const TNumberKindKx Kind = NumberKindOf(&Field);
    return Kind == TNumberKindKx::Integer || Kind == TNumberKindKx::Largeint;
}

// The error for a text the one routine refuses for Field, in the words a field gives a text it cannot
// read.
[[noreturn]] void RaiseRefusedText(const TField& Field, const String& Text) {
    const Char* Message = SImportInvalidValue;
    if (IsMomentFieldKx(&Field)) {
        Message = dbconsts::SInvalidDateTimeValue;
    } else if (FieldAs<TBooleanField>(&Field) != nullptr) {
        Message = dbconsts::SInvalidBoolValue;
    } else if (FieldAs<TNumericField>(&Field) != nullptr) {
        Message = ReadsWholeNumbers(Field) ? dbconsts::SInvalidIntegerValue : dbconsts::SInvalidFloatValue;
    }
    DatabaseErrorFmt(Message, {Text, Field.DisplayName()});
}

void CheckGivenText(const TField& Field, const String& Text) {
    if (!FieldStoresTextKx(&Field, Text)) {
        RaiseRefusedText(Field, Text);
    }
}

bool DataSetEditing(const TDataSet& DS) {
    return DS.State() == dsEdit || DS.State() == dsInsert;
}

// Runs Body, then Restore; Restore runs also when Body fails, and then the failure of Body is
// the one that goes on.
template <class B, class R> void RunThenRestore(B&& Body, R&& Restore) {
    try {
        Body();
    } catch (...) {
        try {
            Restore();
        } catch (...) {
            // The first failure is the one the caller must see; a second one while restoring
            // (a post refused on the way back) would hide it.
        }
        throw;
    }
    Restore();
}

} // namespace

// ---- TDBGridKxImport ----

String TDBGridKxImport::NumberTextToStore(const String& Text, const TField& Field) {
    const TFormatSettings& Settings = FormatSettings();
    // The settings' decimal separator alone: an imported text is in one notation.
    const TNumberKindKx Kind = NumberKindOf(&Field);
    const TNumberReadingKx Reading = ReadFieldNumberText(Field, Text, Settings, Settings.DecimalSeparator);
    if (Reading.Read()) {
        return Reading.Text;
    }
    const bool Whole = ReadsWholeNumbers(Field);
    const bool Range = Reading.Refusal == TNumberRefusalKx::Range;
    // A whole number past the field's range is given on as read, for the one routine to refuse.
    if (Range && Whole) {
        return Reading.Text;
    }
    // A Currency field's double would take a number just past the range as the range's end. A BCD
    // field's own precision, narrower, has no range to name.
    Currency Unused;
    if (Range && Kind == TNumberKindKx::Currency && !TryStrToCurr(Reading.Text, Unused, Settings)) {
        double Value = 0;
        TryStrToFloat(Reading.Text, Value, Settings);
        DatabaseErrorFmt(dbconsts::SFieldRangeError,
                         {Value, Field.DisplayName(),
                          Currency::FromScaled(std::numeric_limits<Int64>::min()).ToDouble(),
                          Currency::FromScaled(std::numeric_limits<Int64>::max()).ToDouble()});
    }
    DatabaseErrorFmt(Whole ? dbconsts::SInvalidIntegerValue : dbconsts::SInvalidFloatValue,
                     {Text, Field.DisplayName()});
}

void TDBGridKxImport::WriteGivenText(TField& Field, const String& Text) {
    if (!TryWriteFieldTextKx(&Field, Text)) {
        RaiseRefusedText(Field, Text);
    }
}

void TDBGridKxImport::GiveColumnText(TColumnKx* Column, const String& Text) {
    if (!Column->OnUpdateData) {
        CheckGivenText(*Column->Field(), Text);
    }
    Column->SetValueAsText(Text);
}

const TClassRef& TDBGridKxImport::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxImport>(u"TDBGridKxImport", &TObject::StaticClass());
    return Ref;
}

void TDBGridKxImport::ImportFromFile(const String& FileName, bool IsImportAll) {
    // A FIFO or a device would block the import or never end: only a regular file is read.
    TOwnedPtr<TFileStream> File(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite | fmRegularFileOnly));
    ImportFromStream(*File, IsImportAll);
}

void TDBGridKxImport::ImportFromStream(TStream& AStream, bool IsImportAll) {
    assert(FDBGridKx != nullptr && "the import needs its grid");
    FStream = &AStream;
    Eos = false;
    FCellsGiven = 0;
    FCellsRefused = 0;
    FImportAll = IsImportAll;
    FRowsDeclined = false;
    TCustomDBGridKx* Grid = FDBGridKx;
    TDataSet* DS = Grid->DataLink()->Active() ? Grid->DataLink()->DataSet() : nullptr;
    if (DS == nullptr) {
        return;
    }
    if (IsImportAll) {
        Grid->Selection()->Clear();
        DS->First();
        const TImportColumnsKx Visible = VisibleColumnsBetween(0, Grid->Columns()->Count() - 1);
        if (!Visible.empty()) {
            Grid->SetSelectedIndex(Visible.front()->Index());
        }
    }
    const bool AppendMode = DS->Eof();
    const bool HadRecords = !DS->IsEmpty();
    bool Inserting = DS->State() == dsInsert;
    if (!Inserting) {
        Grid->SaveBookmark();
    }
    DS->DisableControls();
    {
        // Enabled also when going back to the position fails.
        TScopeExit Enable([DS] { DS->EnableControls(); });
        RunThenRestore(
            [&] {
                ImportIntoSelection(*DS, AppendMode, Inserting);
                // The way back would post the last record outside the question. From a dataset
                // that held no record there is no way back, and a single new record stays unposted.
                if (!Inserting && HadRecords) {
                    LeaveImportedRecord(*DS);
                }
            },
            [&] {
                if (!Inserting) {
                    Grid->RestoreBookmark();
                }
            });
    }
    FinishImport();
    // Rows the user declined to paste were answered, not refused.
    if (FCellsRefused == FCellsGiven && !FRowsDeclined) {
        MessageBeep(0);
    }
}

void TDBGridKxImport::ImportIntoSelection(TDataSet& DS, bool AppendMode, bool& Inserting) {
    TCustomDBGridKx* Grid = FDBGridKx;
    TDBGridKxSelection* Selection = Grid->Selection();
    const TDBGridKxSelectionType Kind = Selection->SelectionType();
    int Count = 0;
    if (FAimedColumn != nullptr) {
        FImpCols.assign(1, FAimedColumn);
        ReadPrefix();
        ImportRecordRow(FImpCols);
        return;
    }
    switch (Kind) {
    case gstRecordBookmarks:
    case gstAll:
        FImpCols = VisibleColumnsBetween(0, Grid->Columns()->Count() - 1);
        break;
    case gstRectangle:
        FImpCols = VisibleColumnsBetween(Selection->Rect()->LeftCol(), Selection->Rect()->RightCol());
        break;
    case gstColumns:
        FImpCols.clear();
        for (int I = 0; I < Selection->Columns()->Count(); ++I) {
            FImpCols.push_back(Selection->Columns()->GetColumn(I));
        }
        break;
    case gstNon:
        FImpCols = VisibleColumnsBetween(Grid->SelectedIndex(), Grid->Columns()->Count() - 1);
        break;
    }
    ReadPrefix();
    if (Inserting) {
        InsertImportedRows(DS, AppendMode, Count);
        return;
    }
    switch (Kind) {
    case gstRecordBookmarks: {
        TBookmarkListKx* Rows = Selection->Rows();
        for (int I = 0; I < Rows->Count() && !Eos; ++I) {
            if (!DS.BookmarkValid(Rows->GetItem(I))) {
                continue;
            }
            LeaveImportedRecord(DS);
            DS.GotoBookmark(Rows->GetItem(I));
            ImportRecordRow(FImpCols);
        }
        return;
    }
    case gstRectangle: {
        const TBookmark Top = Selection->Rect()->TopRow();
        const TBookmark Bottom = Selection->Rect()->BottomRow();
        // A corner record deleted since it was selected leaves nothing to paste onto.
        if (!DS.BookmarkValid(Top)) {
            return;
        }
        DS.GotoBookmark(Top);
        while (!Eos) {
            ImportRecordRow(FImpCols);
            if (CompareDataSetBookmarks(DS, DS.GetBookmark(), Bottom) == 0) {
                return;
            }
            LeaveImportedRecord(DS);
            DS.Next();
            if (DS.Eof()) {
                return;
            }
        }
        return;
    }
    case gstColumns:
    case gstAll:
        DS.First();
        while (!DS.Eof() && !Eos) {
            ImportRecordRow(FImpCols);
            LeaveImportedRecord(DS);
            DS.Next();
        }
        return;
    case gstNon:
        ImportFromCurrentCell(DS, Inserting);
        return;
    }
}

void TDBGridKxImport::ImportFromCurrentCell(TDataSet& DS, bool& Inserting) {
    FDBGridKx->RestoreBookmark();
    if (!FurtherRowsConfirmed()) {
        return;
    }
    int Count = 0;
    while (true) {
        ImportRecordRow(FImpCols);
        if (Eos) {
            break;
        }
        LeaveImportedRecord(DS);
        DS.Next();
        ++Count;
        if (DS.Eof()) {
            break;
        }
    }
    if (Count > 0) {
        PostImportedRecord(DS);
    }
    if (!Eos && FDBGridKx->AllowedOperations().Contains(alopAppendKx)) {
        Inserting = true;
        InsertImportedRows(DS, true, Count);
    }
}

bool TDBGridKxImport::FurtherRowsConfirmed() {
    if (!FConfirmFurtherRows || FImportAll || Eos) {
        return true;
    }
    ReadRecordRow();
    FRowsDeclined = !Eos && !FConfirmFurtherRows();
    return !FRowsDeclined;
}

void TDBGridKxImport::InsertImportedRows(TDataSet& DS, bool AppendMode, int& Count) {
    while (!Eos) {
        if (Count > 0) {
            PostImportedRecord(DS);
        }
        // The row is read before the new record is made, so a source that breaks off leaves no
        // empty record behind.
        ReadRecordRow();
        LeaveImportedRecord(DS);
        if (AppendMode) {
            DS.Append();
        } else {
            DS.Insert();
        }
        ImportRecordRow(FImpCols);
        if (!AppendMode && !Eos) {
            LeaveImportedRecord(DS);
            DS.Next();
        }
        ++Count;
    }
    if (Count >= 2) {
        PostImportedRecord(DS);
    }
}

void TDBGridKxImport::ImportRecordRow(const TImportColumnsKx& Columns) {
    for (TColumnKx* Column : Columns) {
        ImportCellValue(Column);
    }
}

TImportColumnsKx TDBGridKxImport::VisibleColumnsBetween(int First, int Last) const {
    TImportColumnsKx Result;
    TDBGridColumnsKx* Columns = FDBGridKx->Columns();
    for (int I = std::max(First, 0); I <= Last && I < Columns->Count(); ++I) {
        if (TColumnKx* Column = Columns->GetColumn(I); Column->Visible()) {
            Result.push_back(Column);
        }
    }
    return Result;
}

void TDBGridKxImport::PostImportedRecord(TDataSet& DS) {
    EndImportedRecord(DS, true);
}

void TDBGridKxImport::LeaveImportedRecord(TDataSet& DS) {
    EndImportedRecord(DS, false);
}

// A value may be refused only when its record is posted (a number beyond what the table stores):
// the question comes then, and the record's changes go, so that the import goes on, or ends, with
// the dataset browsing. (A single new record that stays unposted needs no such check: a field
// refuses a value beyond what it stores at the assignment, where the question comes as for any.)
void TDBGridKxImport::EndImportedRecord(TDataSet& DS, bool Post) {
    if (!DataSetEditing(DS)) {
        return;
    }
    try {
        if (Post) {
            DS.Post();
        } else {
            DS.CheckBrowseMode();
        }
    } catch (const Exception& E) {
        DS.Cancel();
        AskToIgnoreStoreError(E);
    }
}

void TDBGridKxImport::AskToIgnoreStoreError(const Exception& E) {
    if (FIgnoreAll) {
        return;
    }
    const String Text = String(SImportStoreError) + u"\n" + E.Message() + u"\n\n" + SImportIgnoreError;
    switch (MessageDlg(Text, mtError, TMsgDlgButtons{mbYes, mbNo, mbAll}, 0)) {
    case mrYes:
        return;
    case mrAll:
        FIgnoreAll = true;
        return;
    default:
        break;
    }
    // The import ends with the dataset browsing and the refused record's changes dropped, whether
    // its field or its post refused the value.
    TDataSet* DS = FDBGridKx->DataLink()->Active() ? FDBGridKx->DataLink()->DataSet() : nullptr;
    if (DS != nullptr && DataSetEditing(*DS)) {
        DS->Cancel();
    }
    Abort();
}

// Ignoring the error stores what the field keeps of the text, given it as such: the cells' write
// refuses a text its field would change.
const String& TDBGridKxImport::TextFittingField(const TField* Field, const String& Text) {
    const String* Kept = &Text;
    if (!FieldHoldsCharsKx(Field, Text)) {
        AskToIgnoreStoreError(Exception(Format(STextOutsideCodePage, {Field->DisplayName()})));
        FCutText = AnsiToString(StringToAnsi(Text));
        Kept = &FCutText;
    }
    const int Size = FieldAs<TStringField>(Field) != nullptr ? Field->Size() : 0;
    if (Size <= 0 || Kept->size() <= static_cast<std::size_t>(Size)) {
        return *Kept;
    }
    FCutText = TextCutToUnits(String(*Kept), static_cast<std::size_t>(Size));
    AskToIgnoreStoreError(Exception(Format(STextLongerThanField, {static_cast<int>(Text.size()), Field->DisplayName(),
                                                                  Size, static_cast<int>(FCutText.size())})));
    return FCutText;
}

void TDBGridKxImport::StoreListText(TColumnKx* Column, TDataSet& DS, const String& Text, bool Beep) {
    StoreGuarded([&] {
        Variant Key = Null();
        TListTextNamesKx Names = Text.empty() ? TListTextNamesKx::One : Column->FindListKey(Text, Key);
        if (Names == TListTextNamesKx::None && KeyOfUnlistedText(Column, Text, Key)) {
            Names = TListTextNamesKx::One;
        }
        if (Names != TListTextNamesKx::One) {
            if (Beep) {
                MessageBeep(0);
                return;
            }
            const char16_t* Message = Names == TListTextNamesKx::Several ? STextInListTwice : STextNotInList;
            const String Name = Column->Field() != nullptr ? Column->Field()->DisplayName() : Column->FieldName();
            throw Exception(Format(Message, {Text, Name}));
        }
        DS.Edit();
        if (DataSetEditing(DS)) {
            Column->SetValueAsVariant(Key);
        }
    });
}

// ---- the text readers ----

const TClassRef& TDBGridKxImportTextBase::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxImportTextBase>(u"TDBGridKxImportTextBase", &TDBGridKxImport::StaticClass());
    return Ref;
}

void TDBGridKxImportTextBase::ImportFromStream(TStream& AStream, bool IsImportAll) {
    for (std::size_t B = 0; B < FByteChars.size(); ++B) {
        FByteChars[B] = static_cast<Char>(B);
    }
    FIgnoreAll = false;
    FUnitSize = static_cast<std::size_t>(UnitSize());
    FBuffer.clear();
    FBufferPos = 0;
    FKeepFrom = NoKeep;
    FRowUnits.clear();
    FFields.clear();
    FRowPending = false;
    FRowRead = false;
    FSingleCell = false;
    FStreamEnded = false;
    TDBGridKxImport::ImportFromStream(AStream, IsImportAll);
}

bool TDBGridKxImportTextBase::FillBuffer() {
    if (FStreamEnded) {
        return false;
    }
    // A unit split across two blocks keeps its first byte; a quoted field keeps its opening quote.
    const std::size_t Drop = std::min(FBufferPos, FKeepFrom);
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + static_cast<std::ptrdiff_t>(Drop));
    FBufferPos -= Drop;
    if (FKeepFrom != NoKeep) {
        FKeepFrom -= Drop;
    }
    const std::size_t Kept = FBuffer.size();
    FBuffer.resize(Kept + TextReadBlock);
    const Int64 Got = FStream->Read(FBuffer.data() + Kept, static_cast<Int64>(TextReadBlock));
    FBuffer.resize(Kept + static_cast<std::size_t>(std::max<Int64>(Got, 0)));
    if (Got <= 0) {
        FStreamEnded = true;
    }
    return Got > 0;
}

bool TDBGridKxImportTextBase::PeekUnit(Char& Unit) {
    const std::size_t Size = FUnitSize;
    while (FBuffer.size() - FBufferPos < Size) {
        if (!FillBuffer()) {
            return false; // the end, or an odd last byte of UTF-16 text
        }
    }
    Unit = Size == 1 ? Char(FBuffer[FBufferPos]) : Char(FBuffer[FBufferPos] | (FBuffer[FBufferPos + 1] << 8));
    return true;
}

bool TDBGridKxImportTextBase::NextUnit(Char& Unit) {
    if (!PeekUnit(Unit)) {
        return false;
    }
    FBufferPos += FUnitSize;
    return true;
}

void TDBGridKxImportTextBase::FieldText(const Char* Units, std::size_t Count, String& Text) const {
    Text.assign(Units, Count);
}

bool TDBGridKxImportTextBase::SkipLeadingBytes(std::initializer_list<Byte> Bytes) {
    while (FBuffer.size() - FBufferPos < Bytes.size()) {
        if (!FillBuffer()) {
            return false;
        }
    }
    if (!std::equal(Bytes.begin(), Bytes.end(), FBuffer.begin() + static_cast<std::ptrdiff_t>(FBufferPos))) {
        return false;
    }
    FBufferPos += Bytes.size();
    return true;
}

namespace {

// The length of Data without a character its end cuts short, which the next block completes.
std::size_t WholeUtf8Length(const Byte* Data, std::size_t Size) {
    for (std::size_t Back = 1; Back <= 3 && Back <= Size; ++Back) {
        const Byte B = Data[Size - Back];
        if ((B & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t Length = B >= 0xF0 ? 4 : B >= 0xE0 ? 3 : B >= 0xC0 ? 2 : 1;
        return Length > Back ? Size - Back : Size;
    }
    return Size;
}

} // namespace

// The source is read through to its end or its NUL in blocks, checked with the platform's UTF-8
// rule, and put back where it was; what the buffer holds stays. A text that is not UTF-8 is mostly
// told at once: few 8-bit texts hold a byte sequence that is.
bool TDBGridKxImportTextBase::RestIsUtf8() {
    std::vector<Byte> Piece(FBuffer.begin() + static_cast<std::ptrdiff_t>(FBufferPos), FBuffer.end());
    const Int64 Resume = FStreamEnded ? 0 : FStream->Position();
    bool Ended = FStreamEnded;
    bool BeyondAscii = false;
    bool Valid = true;
    while (true) {
        const auto Nul = std::find(Piece.begin(), Piece.end(), Byte(0));
        const bool Last = Ended || Nul != Piece.end();
        const auto Size = static_cast<std::size_t>(Nul - Piece.begin());
        const std::size_t Whole = Last ? Size : WholeUtf8Length(Piece.data(), Size);
        BeyondAscii = BeyondAscii || std::any_of(Piece.begin(), Piece.begin() + static_cast<std::ptrdiff_t>(Whole),
                                                 [](Byte B) { return B >= 0x80; });
        Valid = IsValidUtf8(Piece.data(), Whole);
        if (!Valid || Last) {
            break;
        }
        Piece.erase(Piece.begin(), Piece.begin() + static_cast<std::ptrdiff_t>(Whole));
        const std::size_t Kept = Piece.size();
        Piece.resize(Kept + TextReadBlock);
        const Int64 Got = FStream->Read(Piece.data() + Kept, static_cast<Int64>(TextReadBlock));
        Piece.resize(Kept + static_cast<std::size_t>(std::max<Int64>(Got, 0)));
        Ended = Got <= 0;
    }
    if (!FStreamEnded) {
        FStream->SetPosition(Resume);
    }
    return Valid && BeyondAscii;
}

void TDBGridKxImportTextBase::ReadPrefix() {
    PlanColumns();
    SkipByteOrderMark();
    Char Unit = 0;
    Eos = !PeekUnit(Unit) || Unit == 0;
}

// Appends the units up to the next TAB, CR, LF or NUL (left unread) or the source's end.
void TDBGridKxImportTextBase::AppendPlainRun() {
    const std::size_t Size = FUnitSize;
    while (true) {
        const Byte* P = FBuffer.data() + FBufferPos;
        const std::size_t Available = (FBuffer.size() - FBufferPos) / Size * Size;
        std::size_t I = 0;
        if (Size == 1) {
            while (I < Available && !IsTextStop(P[I])) {
                ++I;
            }
            const std::size_t Start = FRowUnits.size();
            FRowUnits.resize(Start + I);
            Char* Out = FRowUnits.data() + Start;
            for (std::size_t J = 0; J < I; ++J) {
                Out[J] = FByteChars[P[J]];
            }
        } else {
            for (; I < Available; I += 2) {
                const Char Unit = Char(P[I] | (P[I + 1] << 8));
                if (IsTextStop(Unit)) {
                    break;
                }
                FRowUnits.push_back(Unit);
            }
        }
        FBufferPos += I;
        if (I < Available || !FillBuffer()) {
            return;
        }
    }
}

// At the opening quote: the units up to the closing quote, a doubled quote standing for one.
void TDBGridKxImportTextBase::ReadQuotedField() {
    const std::size_t Size = FUnitSize;
    const std::size_t Units = FRowUnits.size();
    FKeepFrom = FBufferPos;
    FBufferPos += Size;
    Char Unit = 0;
    while (NextUnit(Unit) && Unit != 0) {
        if (Unit != u'"') {
            FRowUnits.push_back(Size == 1 ? FByteChars[Unit] : Unit);
            continue;
        }
        if (PeekUnit(Unit) && Unit == u'"') {
            FRowUnits.push_back(u'"');
            FBufferPos += Size;
            continue;
        }
        FKeepFrom = NoKeep;
        return;
    }
    // Never closed: the quote is the field's first character, and the rest is plain text again.
    FBufferPos = FKeepFrom + Size;
    FKeepFrom = NoKeep;
    FRowUnits.resize(Units);
    FRowUnits.push_back(u'"');
}

void TDBGridKxImportTextBase::ReadRecordRow() {
    const bool First = !FRowRead;
    FRowRead = true;
    ReadRowFields();
    FSingleCell = First && Eos && FFields.size() == 1;
}

// One line: fields separated by TAB, ended by CR LF, a bare LF, a NUL or the stream's end. After
// the line the next unit is looked at, so Eos is set as soon as no further line follows.
void TDBGridKxImportTextBase::ReadRowFields() {
    FRowUnits.clear();
    FFields.assign(1, TFieldSpan{});
    FRowPending = true;
    bool FieldStart = true;
    Char Unit = 0;
    while (true) {
        if (FieldStart && PeekUnit(Unit) && Unit == u'"') {
            ReadQuotedField();
        }
        FieldStart = false;
        AppendPlainRun();
        FFields.back().Length = FRowUnits.size() - FFields.back().Start;
        if (!NextUnit(Unit) || Unit == 0) {
            Eos = true;
            return;
        }
        if (Unit == u'\t') {
            FFields.push_back(TFieldSpan{FRowUnits.size(), 0});
            FieldStart = true;
            continue;
        }
        if (Unit == u'\r' && (!NextUnit(Unit) || Unit != u'\n')) {
            FRowPending = false;
            throw Exception(ReaderName() + u".CheckState: " + SImportBadTextFormat);
        }
        break;
    }
    Eos = !PeekUnit(Unit) || Unit == 0;
}

void TDBGridKxImportTextBase::ImportRecordRow(const TImportColumnsKx& Columns) {
    if (!FRowPending) {
        if (Eos) {
            return;
        }
        ReadRecordRow();
    }
    FRowPending = false;
    // Fields beyond the columns are read and dropped.
    const bool Planned = &Columns == &FImpCols && FPlans.size() == Columns.size();
    for (std::size_t K = 0; K < FFields.size() && K < Columns.size(); ++K) {
        GiveCell();
        FieldText(FRowUnits.data() + FFields[K].Start, FFields[K].Length, FLastString);
        if (Planned && FPlans[K].Field != nullptr) {
            ImportPlainCell(FPlans[K], Columns[K]);
        } else {
            ImportCellValue(Columns[K]);
        }
    }
}

void TDBGridKxImportTextBase::PlanColumns() {
    FPlans.assign(FImpCols.size(), TColumnPlan{});
    TDBGridKxCenter* Center = DBGridKx()->Center();
    // A center of another class may change a cell's parameters record by record.
    if (Center != nullptr && typeid(*Center) != typeid(TDBGridKxCenter)) {
        return;
    }
    for (std::size_t K = 0; K < FImpCols.size(); ++K) {
        TColumnKx* Column = FImpCols[K];
        TField* Field = Column->Field();
        const bool Plain = Field != nullptr && Field->FieldKind() == fkData && !Field->IsBlob() &&
                           Column->GetBarType() == ctCommon && !Column->LookupParams()->LookupActive() &&
                           !Column->OnUpdateData && !Column->OnGetCellParams() && !Column->MRUList()->Active();
        if (Plain) {
            TColumnPlan& Plan = FPlans[K];
            Plan.Field = Field;
            Plan.Filter = FieldAs<TStringField>(Field) == nullptr;
            for (std::size_t C = 0; Plan.Filter && C < Plan.Accepts.size(); ++C) {
                Plan.Accepts[C] = Field->IsValidChar(static_cast<Char>(C));
            }
        }
    }
}

// The column's ImportCellValue and StoreFieldText for a plain column, the text stored through the
// field as the column itself would store it.
void TDBGridKxImportTextBase::ImportPlainCell(TColumnPlan& Plan, TColumnKx* Column) {
    TField* Field = Plan.Field;
    TDataSet* DS = Field->DataSet();
    // What the column's CanModify depends on besides the run's constants: whether the dataset
    // inserts and whether it stands on a record.
    const int ModifyKey = (DS->State() == dsInsert ? 2 : 0) + (DS->ActiveRecord() < DS->WindowRecordCount() ? 1 : 0);
    signed char& Modify = Plan.Modify[ModifyKey];
    if (Modify < 0) {
        Modify = Column->CanModify(false) ? 1 : 0;
    }
    if (Modify == 0 || !DS->CanModify()) {
        RefuseCell();
        return;
    }
    const String& Text = Plan.Filter ? FLastString : TextFittingField(Field, FLastString);
    StoreGuarded([&] {
        DS->Edit();
        if (!DataSetEditing(*DS)) {
            return;
        }
        if (FieldAs<TNumericField>(Field) != nullptr) {
            WriteGivenText(*Field, NumberTextToStore(FLastString, *Field));
            return;
        }
        const auto Accepts = [&](Char C) { return C < Plan.Accepts.size() ? Plan.Accepts[C] : Field->IsValidChar(C); };
        // Most texts are taken whole: they are stored as they are, without a filtered copy.
        if (!Plan.Filter || std::all_of(FLastString.begin(), FLastString.end(), Accepts)) {
            WriteGivenText(*Field, Text);
            return;
        }
        WriteGivenText(*Field, TextToStore(FLastString, Accepts, FAccepted));
    });
}

void TDBGridKxImportTextBase::ImportCellValue(TColumnKx* Column) {
    TField* Field = Column->Field();
    TDataSet* DS = Field != nullptr ? Field->DataSet() : nullptr;
    if (Field == nullptr || !Column->CanModify(false) ||
        (Field->FieldKind() == fkLookup && Field->KeyFields().empty()) || DS == nullptr || !DS->CanModify()) {
        RefuseCell();
        return;
    }
    // A lookup or a key pick list stores a key its text names, not the text.
    if (Field->FieldKind() == fkLookup || Column->StoresListKeys()) {
        StoreListText(Column, *DS, FLastString, FSingleCell);
        return;
    }
    const String& Text = TextFittingField(Field, FLastString);
    StoreGuarded([&] {
        DS->Edit();
        if (DataSetEditing(*DS)) {
            StoreFieldText(Column, Text);
        }
    });
}

void TDBGridKxImportTextBase::StoreFieldText(TColumnKx* Column, const String& Text) {
    TField* Field = Column->Field();
    // A string field takes every character: its text is no number to drop blanks or groups from.
    if (FieldAs<TStringField>(Field) != nullptr) {
        GiveColumnText(Column, Text);
        return;
    }
    if (FieldAs<TNumericField>(Field) != nullptr) {
        GiveColumnText(Column, NumberTextToStore(Text, *Field));
        return;
    }
    const auto Accepts = [Column](Char C) { return Column->CanEditAcceptKey(C); };
    GiveColumnText(Column, TextToStore(Text, Accepts, FAccepted));
}

const TClassRef& TDBGridKxImportAsText::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxImportAsText>(u"TDBGridKxImportAsText", &TDBGridKxImportTextBase::StaticClass());
    return Ref;
}

String TDBGridKxImportAsText::ReaderName() const {
    return u"TDBGridKxImportAsText";
}

// After a UTF-8 byte-order mark, or in a text that is UTF-8 beyond ASCII without one (as most
// programs on Linux save text), the bytes stay as they are, for FieldText to decode; otherwise each
// byte is read in the 8-bit code page.
void TDBGridKxImportAsText::SkipByteOrderMark() {
    FUtf8 = SkipLeadingBytes({0xEF, 0xBB, 0xBF}) || RestIsUtf8();
    if (FUtf8) {
        return;
    }
    AnsiString All(FByteChars.size(), '\0');
    for (std::size_t B = 0; B < All.size(); ++B) {
        All[B] = static_cast<AnsiChar>(B);
    }
    const String Chars = AnsiToString(All);
    assert(Chars.size() == FByteChars.size() && "the 8-bit code page gives one unit per byte");
    std::copy(Chars.begin(), Chars.end(), FByteChars.begin());
}

void TDBGridKxImportAsText::FieldText(const Char* Units, std::size_t Count, String& Text) const {
    if (!FUtf8) {
        Text.assign(Units, Count);
        return;
    }
    std::string Bytes(Count, '\0');
    std::transform(Units, Units + Count, Bytes.begin(), [](Char U) { return static_cast<char>(U); });
    Text = Utf8ToUtf16(Bytes);
}

const TClassRef& TDBGridKxImportAsUnicodeText::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxImportAsUnicodeText>(u"TDBGridKxImportAsUnicodeText",
                                                                            &TDBGridKxImportTextBase::StaticClass());
    return Ref;
}

String TDBGridKxImportAsUnicodeText::ReaderName() const {
    return u"TDBGridKxImportAsUnicodeText";
}

void TDBGridKxImportAsUnicodeText::SkipByteOrderMark() {
    SkipLeadingBytes({0xFF, 0xFE});
}

} // namespace kx
