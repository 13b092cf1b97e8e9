// IdentifierRules.cpp: the numbers that name telephones, messages, commands and timers in the
// device file: unique within their table, handed out from 1 up to the table's largest number, typed
// within the range the device knows, and telephone numbers in international format. The add buttons
// leave the operator in the new row's first cell still to fill; the telephone page's button hands out
// no number that a TELIDS list names, and a renumbered telephone takes its place in the lists along.
// A number the operator gives that lists name while no telephone has it is given only on a Yes.
// Uniqueness and the next free number are decided from the rows the table holds at that moment,
// never from the window's identifier lists: those lists only record what was posted (an entry per
// post, one removed per delete), so an edited or re-posted identifier would leave stale entries
// there that refuse good numbers and hide free ones.
#include "app/MainF.h"

#include "app/MainFInternal.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace kx {

namespace {

constexpr int MaxTels = 20;
// The device numbers its telephone book entries from 1 to 255 (the file's own comment says so); the
// page hands out the first free of 1 to 20.
constexpr int MaxTelId = 255;
constexpr int MaxMessages = 50;
constexpr int MaxCommands = 20;
constexpr int MaxTimers = 10;

constexpr const char16_t* TelIdField = u"TelID";
constexpr const char16_t* IdField = u"ID";

TCustomMemTableKx* AsTable(TDataSet* DataSet) {
    auto* Table = dynamic_cast<TCustomMemTableKx*>(DataSet);
    Assert(Table, "the identifier rules serve the window's in-memory tables");
    return Table;
}

// Whether a posted row other than the one being posted carries the row's identifier, looked up
// through the table's index on the field (the first shown row holding it). The row in edit still
// has its old values in the store, at its own position: when it is that first holder, another one
// can only stand after it.
bool IdTakenByAnotherRow(TCustomMemTableKx* Table, TField* Id) {
    const int Own = Table->State() == dsEdit ? Table->RecNo() - 1 : -1;
    const Variant Key = Id->AsVariant();
    const int First = Table->FindRec(Id->FieldName(), Key, {}, 0, true);
    if (First < 0) {
        return false;
    }
    if (First != Own) {
        return true;
    }
    return Table->FindRec(Id->FieldName(), Key, {}, Own + 1, false) >= 0;
}

TObject* RecNoAsObject(int RecNo) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(RecNo));
}

void PostIfEditing(TDataSet* Table) {
    if (Table->State() == dsEdit || Table->State() == dsInsert) {
        Table->Post();
    }
}

String IdRangeMessage(int Max) {
    return u"The number must be from 1 to " + IntToStr(Max);
}

// A decimal whole number that no 32-bit integer holds.
bool IsWholeNumberBeyondInteger(const String& Text) {
    const String Number = Trim(Text);
    const std::size_t Start = !Number.empty() && (Number[0] == u'-' || Number[0] == u'+') ? 1 : 0;
    if (Start == Number.size()) {
        return false;
    }
    for (std::size_t I = Start; I < Number.size(); ++I) {
        if (Number[I] < u'0' || Number[I] > u'9') {
            return false;
        }
    }
    Integer Value = 0;
    return !TryStrToInt(Number, Value);
}

// The first column of a grid the operator can type into whose field the current row leaves empty;
// -1 when there is none.
int FirstEmptyEditableColumn(TDBGridKx* Grid) {
    TDBGridColumnsKx* Columns = Grid->Columns();
    for (int I = 0; I < Columns->Count(); ++I) {
        TColumnKx* Column = Columns->GetColumn(I);
        const TField* Field = Column->Field();
        if (Column->Visible() && Column->CanModify(false) && Field && Field->AsString().empty()) {
            return I;
        }
    }
    return -1;
}

} // namespace

TOwnedPtr<TStringList> IdsInTable(TCustomMemTableKx* Table, const String& FieldName) {
    TOwnedPtr<TStringList> Ids(New<TStringList>());
    TField* Id = Table->FieldByName(FieldName);
    const int Count = Table->RecordCount();
    for (int Row = 0; Row < Count; ++Row) {
        TInstantRowScope Scope(Table, Row);
        Ids->Add(Id->AsString());
    }
    return Ids;
}

int TMainD::FirstFreeId(TStringList* List, int Max) {
    for (int Id = 1; Id <= Max; ++Id) {
        if (List->IndexOf(IntToStr(Id)) < 0) {
            return Id;
        }
    }
    return 0;
}

void TMainD::CheckUniqueId(TDataSet* DataSet, const String& IdFieldName, const String& Refusal) {
    TCustomMemTableKx* Table = AsTable(DataSet);
    if (IdTakenByAnotherRow(Table, Table->FieldByName(IdFieldName))) {
        throw EDatabaseError(Refusal);
    }
}

void TMainD::RecordId(TDataSet* DataSet, TStringList* List, const String& IdFieldName) {
    SetModified(true);
    List->AddObject(DataSet->FieldByName(IdFieldName)->AsString(), RecNoAsObject(DataSet->RecNo()));
}

void TMainD::RemoveFirstEntry(TStringList* List, const String& Id) {
    const int Index = List->IndexOf(Id);
    if (Index >= 0) {
        List->Delete(Index);
    }
}

void TMainD::ForgetId(TDataSet* DataSet, TStringList* List, const String& IdFieldName) {
    RemoveFirstEntry(List, DataSet->FieldByName(IdFieldName)->AsString());
    SetModified(true);
}

void TMainD::TelMDBeforePost(TDataSet* DataSet) {
    const String Number = DataSet->FieldByName(u"Number")->AsString();
    if (Number.empty() || Number[0] != u'+') {
        throw EDatabaseError(u"The number must be in the international format: start with +");
    }
    CheckIdInRange(DataSet, TelIdField, MaxTelId);
    CheckUniqueId(DataSet, TelIdField, u"Such ID already exists!");
    NoteRenumbering(DataSet);
    ConfirmTelIdJoiningLists(DataSet);
}

// The lists name a telephone by its identifier: once a changed one is posted, they must name the new
// one, or the telephone would lose its notices and commands and the next telephone added would get
// them with the freed number. A number a list could not take is refused here, before anything changes.
void TMainD::NoteRenumbering(TDataSet* DataSet) {
    FRenumberedFrom.clear();
    FRenumberedTo.clear();
    const TField* Id = DataSet->FieldByName(TelIdField);
    if (DataSet->State() != dsEdit || Id->OldValue() == Id->AsVariant()) {
        return;
    }
    const String From = VarToStr(Id->OldValue()); // empty for a row that had no identifier
    CheckTelIdReplacement(From, Id->AsString());
    FRenumberedFrom = From;
    FRenumberedTo = Id->AsString();
}

// A number that lists name while no telephone has it (a loaded file's, which the add button never
// hands out) would give the telephone those lists' messages, notices and command rights. No keeps the
// number the telephone had, or for a new row the one the add button hands out, and the post goes on:
// the operator declined the number, not the row's other values. (A file going in means what it says.)
void TMainD::ConfirmTelIdJoiningLists(TDataSet* DataSet) {
    TField* Id = DataSet->FieldByName(TelIdField);
    const bool Edited = DataSet->State() == dsEdit;
    if (FLoading || (Edited && Id->OldValue() == Id->AsVariant())) {
        return;
    }
    const String Former = Edited ? VarToStr(Id->OldValue()) : String();
    if (ConfirmJoiningLists(Former, Id->AsString(), DataSet->FieldByName(u"Number")->AsString())) {
        return;
    }
    FRenumberedFrom.clear();
    FRenumberedTo.clear();
    if (Edited) {
        Id->SetValue(Id->OldValue());
        return;
    }
    const int Free = FreeId(TelMD, TelIdField, MaxTels, TelIdsNamedInLists().get());
    if (Free == 0) {
        Abort();
    }
    Id->SetAsInteger(Free);
}

// The writer keeps only the message, command and timer numbers the device knows, so a row numbered
// otherwise would be lost at the next save without a word, and a telephone without a number the
// device knows would be written with one it cannot read (or, without any, left out). A row loaded
// with another number (the load named it) keeps it while its other fields are edited; a new or
// changed number must be one the device knows.
void TMainD::CheckIdInRange(TDataSet* DataSet, const String& IdFieldName, int Max) const {
    const TField* Id = DataSet->FieldByName(IdFieldName);
    if (FLoading || (!Id->IsNull() && Id->AsInteger() >= 1 && Id->AsInteger() <= Max)) {
        return;
    }
    if (DataSet->State() == dsEdit && Id->OldValue() == Id->AsVariant()) {
        return;
    }
    throw EDatabaseError(IdRangeMessage(Max));
}

int TMainD::MaxId(const TDataSet* DataSet) const {
    if (DataSet == TelMD) {
        return MaxTelId;
    }
    if (DataSet == MessageMD) {
        return MaxMessages;
    }
    return DataSet == CommandMD ? MaxCommands : MaxTimers;
}

// What the operator types into an identifier cell: a number too large for the field's integer is
// refused with the device's range, as a smaller one outside it is at the post.
void TMainD::IdFieldSetText(TField* Sender, const String& Text) {
    if (IsWholeNumberBeyondInteger(Text)) {
        throw EDatabaseError(IdRangeMessage(MaxId(Sender->DataSet())));
    }
    Sender->SetAsString(Text);
}

void TMainD::MessageMDBeforePost(TDataSet* DataSet) {
    CheckIdInRange(DataSet, IdField, MaxMessages);
    CheckUniqueId(DataSet, IdField, u"This number already exists");
}

void TMainD::CommandMDBeforePost(TDataSet* DataSet) {
    CheckIdInRange(DataSet, IdField, MaxCommands);
    CheckUniqueId(DataSet, IdField, u"This number already exists");
}

void TMainD::WeektimerMDBeforePost(TDataSet* DataSet) {
    CheckIdInRange(DataSet, IdField, MaxTimers);
    CheckUniqueId(DataSet, IdField, u"This number already exists");
}

void TMainD::TelMDAfterPost(TDataSet* DataSet) {
    RecordId(DataSet, TelSL.get(), TelIdField);
    if (FRenumberedFrom.empty()) {
        return;
    }
    const String From = std::exchange(FRenumberedFrom, String());
    ReplaceTelIdInLists(From, std::exchange(FRenumberedTo, String()));
}

void TMainD::MessageMDAfterPost(TDataSet* DataSet) {
    RecordId(DataSet, MsgSL.get(), IdField);
}

void TMainD::CommandMDAfterPost(TDataSet* DataSet) {
    RecordId(DataSet, CtrlSL.get(), IdField);
}

void TMainD::WeektimerMDAfterPost(TDataSet* DataSet) {
    RecordId(DataSet, WTSL.get(), IdField);
}

void TMainD::WeektimerMDBeforeDelete(TDataSet* DataSet) {
    ForgetId(DataSet, WTSL.get(), IdField);
}

// The stored rows are read: a new row pending stands after them, where the add buttons append it.
int TMainD::FreeId(TMemTableKx* Table, const String& IdFieldName, int Max, const TStringList* AlsoTaken) {
    TOwnedPtr<TStringList> Taken = IdsInTable(Table, IdFieldName);
    if (AlsoTaken) {
        Taken->AddStrings(*AlsoTaken);
    }
    return FirstFreeId(Taken.get(), Max);
}

// Posts what is pending (its rules may refuse), then appends a row with the first free number.
// The new row stays unposted for the operator to fill in.
int TMainD::AppendWithFreeId(TMemTableKx* Table, const String& IdFieldName, int Max, const String& Full,
                             const TStringList* AlsoTaken) {
    PostIfEditing(Table);
    const int Id = FreeId(Table, IdFieldName, Max, AlsoTaken);
    if (Id == 0) {
        throw EDatabaseError(Full);
    }
    Table->Append();
    Table->FieldByName(IdFieldName)->SetAsInteger(Id);
    return Id;
}

// As an add button beside a grid is expected to do, what the operator types next goes into the new
// row's first cell that takes typing and is still to be filled, not into the number the button
// filled in (and Esc drops the row).
void TMainD::FocusNewRow(TDBGridKx* Grid) {
    const int Column = FirstEmptyEditableColumn(Grid);
    if (Column >= 0) {
        Grid->SetSelectedIndex(Column);
    }
    if (Grid->CanFocus()) {
        Grid->SetFocus();
    }
}

void TMainD::sbTelAddClick(TObject* Sender) {
    // A number a list still names (a loaded file's telephone it does not define) would hand that
    // list's notices and commands to the new telephone.
    PostIfEditing(TelMD);
    AppendWithFreeId(TelMD, TelIdField, MaxTels, u"The maximum possible amount has been filled in!",
                     TelIdsNamedInLists().get());
    FocusNewRow(DBGridKx2);
}

void TMainD::sbMessageAddClick(TObject* Sender) {
    AppendWithFreeId(MessageMD, IdField, MaxMessages, u"The maximum possible number of messages has been filled in!");
    MessageMD->FieldByName(u"M")->SetAsString(u"M");
    FocusNewRow(dbgMessage);
}

void TMainD::sbCommandAddClick(TObject* Sender) {
    AppendWithFreeId(CommandMD, IdField, MaxCommands, u"The maximum possible number of commands has been filled in!");
    CommandMD->FieldByName(u"C")->SetAsString(u"C");
    FocusNewRow(dbgCommand);
}

void TMainD::sbWTimerAddClick(TObject* Sender) {
    AppendWithFreeId(WeektimerMD, IdField, MaxTimers, u"The maximum possible amount has been filled in!");
    WeektimerMD->FieldByName(u"W")->SetAsString(u"T");
    for (const char16_t* Name : {u"Hrs", u"Min", u"Sec"}) {
        WeektimerMD->FieldByName(Name)->SetAsInteger(0);
    }
    for (const char16_t* Day : {u"Mo", u"Th", u"We", u"Tu", u"Fr", u"Sa", u"su"}) {
        WeektimerMD->FieldByName(Day)->SetAsBoolean(false);
    }
    FocusNewRow(DBGridKx1);
}

// A new row not yet posted is only dropped: it is in no list and no file yet, and deleting it
// would instead remove the posted row it was appended after.
void TMainD::DeleteCurrentRow(TMemTableKx* Table) {
    if (Table->State() == dsInsert) {
        Table->Cancel();
        return;
    }
    if (Table->RecordCount() == 0) {
        Abort();
    }
    Table->Delete();
}

void TMainD::sbTelDelClick(TObject* Sender) {
    DeleteCurrentRow(TelMD);
}

void TMainD::sbMessageDelClick(TObject* Sender) {
    DeleteCurrentRow(MessageMD);
}

void TMainD::sbCommandDelClick(TObject* Sender) {
    DeleteCurrentRow(CommandMD);
}

void TMainD::sbWTimerDelClick(TObject* Sender) {
    DeleteCurrentRow(WeektimerMD);
}

} // namespace kx
