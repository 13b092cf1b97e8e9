// TelChecklists.cpp: the three telephone checklists and the TELIDS lists they edit.
// A list lives in the TelIds field of a message or command row, or in the hint text of a notice
// box (ePowerUp, ePowerDown, eLowBalance); it is identifier texts joined by ",". The checklists
// hold one row per telephone; what LinkTelsMD edits depends on the page shown (POWERUP on the
// miscellaneous page, the current message or command on theirs), LinkTels2MD and LinkTels3MD
// edit POWERDOWN and LOW BALANCE.
// Only the operator's ticks write a list: a checklist is built straight into its store, past its
// after-post handler, and ticking it from a list runs with that handler detached, so showing a page
// or moving between messages changes no list, sets no Modified and leaves no table in edit.
// A telephone deleted leaves every list; one renumbered is renamed in every list, in its place.
// Entries name telephones by number, read as section numbers are; an entry naming no telephone shown
// (a number no telephone has, an empty entry, a word) keeps its text and place through ticks and
// renumbering, as a ticked telephone keeps the text the list named it by.
// A list holds what a device file keeps of a value: a tick, renumbering or delete that would make
// it longer is refused with a beep and a box naming the list, and the ticks and lists stay as they
// were; no list is ever cut.
#include "app/MainF.h"

#include "app/MainFInternal.h"
#include "app/SmsIniFormat.h"
#include "editors/DBEditKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kx {

namespace {

constexpr const char16_t* TelIdsField = u"TelIds";

using TStringListPtr = TOwnedPtr<TStringList>;

// Detaches the after-post handlers of some tables for a scope and puts them back however it ends.
class TAfterPostDetached {
public:
    explicit TAfterPostDetached(std::initializer_list<TDataSet*> Tables) {
        for (TDataSet* Table : Tables) {
            FSaved.emplace_back(Table, Table->AfterPost);
            Table->AfterPost = nullptr;
        }
    }
    ~TAfterPostDetached() {
        for (auto& [Table, Handler] : FSaved) {
            Table->AfterPost = Handler;
        }
    }
    TAfterPostDetached(const TAfterPostDetached&) = delete;
    TAfterPostDetached& operator=(const TAfterPostDetached&) = delete;

private:
    std::vector<std::pair<TDataSet*, TDataSetNotifyEvent>> FSaved;
};

// A list read with the platform's comma-list rules (blanks also separate, double quotes group).
TStringListPtr ParseList(const String& List) {
    TStringListPtr Ids(New<TStringList>());
    Ids->SetCommaText(List);
    return Ids;
}

// An entry of a list and the telephone it names, read as the file's section numbers are read ("01"
// and "+1" name telephone 1, as "[TEL 001]" is telephone 1). An entry that reads as no number (an
// empty one, a word) names none; neither does a number no telephone has. The editor shows no tick
// for such entries but keeps their text, so that the device reads the list as the file gave it.
struct TListEntry {
    String Text;
    bool IsNumber = false;
    Int64 Number = 0;
};

std::vector<TListEntry> ReadEntries(const String& List) {
    const TStringListPtr Ids = ParseList(List);
    std::vector<TListEntry> Entries;
    for (int I = 0; I < Ids->Count(); ++I) {
        TListEntry Entry{Ids->Strings(I)};
        Entry.IsNumber = TrySmsIniNumber(Entry.Text, Entry.Number);
        Entries.push_back(std::move(Entry));
    }
    return Entries;
}

bool EntryNames(const TListEntry& Entry, Int64 TelId) {
    return Entry.IsNumber && Entry.Number == TelId;
}

// Written by the comma-list rules the list is read with, so every entry reads back as it was given.
String JoinEntries(const std::vector<String>& Texts) {
    TStringListPtr Ids(New<TStringList>());
    for (const String& Text : Texts) {
        Ids->Add(Text);
    }
    return Ids->CommaText();
}

void PostChecklistIfEditing(TDataSet* Table) {
    if (Table->Active() && Table->State() == dsEdit) {
        Table->Post();
    }
}

// The fields a telephone row shares with a checklist row.
constexpr const char16_t* SharedFields[] = {u"Number", u"TelID", u"rem"};

// Fills empty checklists with one unticked row per telephone record, in one update of each record
// list, so that their views and grids follow once. The rows go straight into the store: no rule
// watches a checklist's rows, and a checklist declares the shared fields as the telephone table
// does, so a telephone's stored values are a checklist's too. Each telephone's values are read once
// for all the checklists, and each row gets every field in the checklist's own order, which the
// store writes in one step without looking at the new record's nulls first.
void FillChecklists(std::initializer_list<TMemTableKx*> Checklists, const TMTDataStructKx& From,
                    const std::vector<TMemoryRecordKx*>& Telephones) {
    constexpr std::size_t SharedCount = std::size(SharedFields);
    const Variant Unticked(false);
    std::vector<Variant> Read(SharedCount);
    struct TTarget {
        TRecordsListKx* List;
        std::vector<std::pair<int, const Variant*>> Values; // every field of the checklist, by index
    };
    std::vector<TTarget> Targets;
    for (TMemTableKx* Checklist : Checklists) {
        const TMTDataStructKx& Into = *Checklist->MemTableData()->DataStruct();
        TTarget Target{Checklist->MemTableData()->RecordsList(), {}};
        for (std::size_t I = 0; I < SharedCount; ++I) {
            assert(From.FieldByName(SharedFields[I])->DataType() == Into.FieldByName(SharedFields[I])->DataType() &&
                   "a checklist keeps a shared field as the telephone table does");
            Target.Values.emplace_back(Into.FieldIndex(SharedFields[I]), &Read[I]);
        }
        Target.Values.emplace_back(Into.FieldIndex(u"Checked"), &Unticked);
        std::sort(Target.Values.begin(), Target.Values.end(),
                  [](const auto& A, const auto& B) { return A.first < B.first; });
        Targets.push_back(std::move(Target));
    }
    std::vector<int> ReadFrom;
    for (const char16_t* Name : SharedFields) {
        ReadFrom.push_back(From.FieldIndex(Name));
    }
    std::size_t Begun = 0;
    const TScopeExit Done([&Targets, &Begun] {
        for (std::size_t I = 0; I < Begun; ++I) {
            Targets[I].List->EndUpdate();
        }
    });
    for (; Begun < Targets.size(); ++Begun) {
        Targets[Begun].List->BeginUpdate();
    }
    for (const TMemoryRecordKx* Telephone : Telephones) {
        for (std::size_t I = 0; I < SharedCount; ++I) {
            Telephone->ReadDataValue(ReadFrom[I], Read[I]);
        }
        for (TTarget& Target : Targets) {
            TMemoryRecordKx* Row = Target.List->NewRecord();
            try {
                Row->AssignDataValues(Target.Values);
                Row->Post();
            } catch (...) {
                if (!Row->Attached()) {
                    Row->Free();
                }
                throw;
            }
        }
    }
}

struct TChecklistRow {
    Int64 TelId;
    bool Ticked;
};

// The checklist's telephones and their ticks, in table order.
std::vector<TChecklistRow> ChecklistRows(TDataSet* Checklist) {
    std::vector<TChecklistRow> Rows;
    TField* Checked = Checklist->FieldByName(u"Checked");
    TField* TelID = Checklist->FieldByName(u"TelID");
    for (Checklist->First(); !Checklist->Eof(); Checklist->Next()) {
        if (!TelID->IsNull()) {
            Rows.push_back({TelID->AsLargeInt(), Checked->AsBoolean()});
        }
    }
    return Rows;
}

// The list the ticks make of List: the ticked telephones in table order, each under the text List
// named it by (one newly ticked under its number), and each entry that names no telephone of the
// checklist where it stood: after the ticked telephone it followed, or first.
String ListWithTicks(const String& List, const std::vector<TChecklistRow>& Rows) {
    std::vector<String> Leading;
    // A ticked telephone the list names: the text it is named by and the entries that follow it.
    std::map<Int64, std::pair<String, std::vector<String>>> Named;
    std::vector<String>* Following = &Leading;
    for (const TListEntry& Entry : ReadEntries(List)) {
        const auto Row = std::find_if(Rows.begin(), Rows.end(),
                                      [&Entry](const TChecklistRow& R) { return EntryNames(Entry, R.TelId); });
        if (Row == Rows.end()) {
            Following->push_back(Entry.Text);
        } else if (Row->Ticked) {
            Following = &Named.try_emplace(Row->TelId, Entry.Text, std::vector<String>()).first->second.second;
        }
    }
    std::vector<String> Texts = std::move(Leading);
    for (const TChecklistRow& Row : Rows) {
        if (!Row.Ticked) {
            continue;
        }
        const auto At = Named.find(Row.TelId);
        if (At == Named.end()) {
            Texts.push_back(IntToStr(Row.TelId));
            continue;
        }
        Texts.push_back(At->second.first);
        Texts.insert(Texts.end(), At->second.second.begin(), At->second.second.end());
    }
    return JoinEntries(Texts);
}

// With no current row there is nothing to write to: putting an empty table in edit would add a row.
bool HasCurrentRow(TDataSet* Table) {
    return Table->State() != dsBrowse || !Table->IsEmpty();
}

// The joined text goes to the current message or command.
void WriteRowList(TDataSet* Table, const String& Joined) {
    TField* TelIds = Table->FieldByName(TelIdsField);
    if (TelIds->AsString() == Joined) {
        return;
    }
    if (Table->State() == dsBrowse) {
        Table->Edit();
    }
    TelIds->SetAsString(Joined);
}

// The list with the entries naming telephone Id naming NewId instead, where the first of them stood,
// or without them when NewId is empty or the list names it already; false when none names Id.
bool ListReplacing(const String& List, const String& Id, const String& NewId, String& Result) {
    Int64 From = 0;
    Int64 To = 0;
    if (!TrySmsIniNumber(Id, From)) {
        return false;
    }
    const std::vector<TListEntry> Entries = ReadEntries(List);
    const bool Renamed = TrySmsIniNumber(NewId, To) && std::none_of(Entries.begin(), Entries.end(),
                                                                    [To](const auto& E) { return EntryNames(E, To); });
    bool Found = false;
    std::vector<String> Texts;
    for (const TListEntry& Entry : Entries) {
        if (!EntryNames(Entry, From)) {
            Texts.push_back(Entry.Text);
            continue;
        }
        if (!Found && Renamed) {
            Texts.push_back(NewId);
        }
        Found = true;
    }
    Result = JoinEntries(Texts);
    return Found;
}

bool TooLongForFile(const String& List) {
    return List.size() > static_cast<std::size_t>(SmsIniValueLimit);
}

// What was left undone is said after the limit: "Отметка отменена.", "Телефон не удалён.".
void RefuseLongList(const String& ListName, const String& List, const String& Undone) {
    MessageBeep(0);
    MessageBox(u"В списке TELIDS раздела " + ListName + u" может быть не больше " + IntToStr(SmsIniValueLimit) +
                   u" символов, а после этого изменения было бы " + IntToStr(static_cast<Int64>(List.size())) + u". " +
                   Undone,
               u"Внимание", MB_OK | MB_ICONWARNING);
}

// Puts the tick of the checklist's current row back as it was, writing no list.
void UndoTick(TDataSet* Checklist) {
    TAfterPostDetached Detached{Checklist};
    TField* Checked = Checklist->FieldByName(u"Checked");
    Checklist->Edit();
    Checked->SetAsBoolean(!Checked->AsBoolean());
    Checklist->Post();
}

} // namespace

void TMainD::RebuildLinkTables() {
    for (TMemTableKx* Checklist : {LinkTelsMD, LinkTels2MD, LinkTels3MD}) {
        Checklist->Open();
        Checklist->EmptyTable();
    }
    std::vector<TMemoryRecordKx*> Telephones;
    {
        TControlsHeld Held{TelMD};
        for (TelMD->First(); !TelMD->Eof(); TelMD->Next()) {
            Telephones.push_back(TelMD->CurrentRecordObject());
        }
    }
    FillChecklists({LinkTelsMD, LinkTels2MD, LinkTels3MD}, *TelMD->MemTableData()->DataStruct(), Telephones);
    for (TMemTableKx* Checklist : {LinkTelsMD, LinkTels2MD, LinkTels3MD}) {
        Checklist->First();
    }
}

void TMainD::CheckLinkTable(TMemTableKx* Table, const String& List) {
    if (!Table->Active()) {
        return;
    }
    // A tick still pending belongs to the list it was made for: it is written before re-ticking.
    PostChecklistIfEditing(Table);
    TAfterPostDetached Detached{Table};
    const std::vector<TListEntry> Entries = ReadEntries(List);
    TField* Checked = Table->FieldByName(u"Checked");
    TField* TelID = Table->FieldByName(u"TelID");
    for (Table->First(); !Table->Eof(); Table->Next()) {
        const Int64 TelId = TelID->AsLargeInt();
        const bool InList = !TelID->IsNull() && std::any_of(Entries.begin(), Entries.end(),
                                                            [TelId](const auto& E) { return EntryNames(E, TelId); });
        if (Checked->AsBoolean() == InList) {
            continue;
        }
        Table->Edit();
        Checked->SetAsBoolean(InList);
        Table->Post();
    }
    Table->First();
}

// The list a checklist's ticks write on the page shown: a notice's, or the current message's or
// command's (Table then set); false when they write none there.
bool TMainD::TickedListTarget(const TDataSet* Checklist, TMemTableKx*& Table, TDBEditKx*& Notice) const {
    Table = nullptr;
    Notice = nullptr;
    const TTabSheet* Page = pcMode->ActivePage();
    if (SameText(Checklist->Name(), u"LinkTelsMD")) {
        if (Page == tsMessage) {
            Table = MessageMD;
        } else if (Page == tsControl) {
            Table = CommandMD;
        } else if (Page == tsCommon) {
            Notice = ePowerUp;
        }
    } else if (Page == tsCommon) {
        if (SameText(Checklist->Name(), u"LinkTels2MD")) {
            Notice = ePowerDown;
        } else if (SameText(Checklist->Name(), u"LinkTels3MD")) {
            Notice = eLowBalance;
        }
    }
    return Notice || (Table && HasCurrentRow(Table));
}

String TMainD::TelIdListName(const TDBEditKx* Notice, const TMemTableKx* Table) const {
    if (Notice == ePowerUp) {
        return u"[POWERUP]";
    }
    if (Notice == ePowerDown) {
        return u"[POWERDOWN]";
    }
    if (Notice == eLowBalance) {
        return u"[LOW BALANCE]";
    }
    const bool Message = Table == MessageMD;
    return SmsIniNumberedHeader(Message ? u"MESSAGE" : u"COMMAND", Message ? u'M' : u'C',
                                Table->FieldByName(u"ID")->AsInteger());
}

// The tick just posted is undone when the list it makes would not fit: the box comes once the grid
// shows the tick as it was.
void TMainD::LinkTelsMDAfterPost(TDataSet* DataSet) {
    TMemTableKx* Table = nullptr;
    TDBEditKx* Notice = nullptr;
    if (!TickedListTarget(DataSet, Table, Notice)) {
        return;
    }
    const TBookmark Mark = DataSet->Bookmark();
    DataSet->DisableControls();
    auto Restore = [DataSet, &Mark] {
        if (DataSet->BookmarkValid(Mark)) {
            DataSet->GotoBookmark(Mark);
        }
        DataSet->EnableControls();
    };
    String Refused;
    try {
        const String Joined = ListWithTicks(Notice ? Notice->Hint() : Table->FieldByName(TelIdsField)->AsString(),
                                            ChecklistRows(DataSet));
        if (TooLongForFile(Joined)) {
            DataSet->GotoBookmark(Mark);
            UndoTick(DataSet);
            Refused = Joined;
        } else if (Notice) {
            SetNoticeList(Notice, Joined);
        } else {
            WriteRowList(Table, Joined);
        }
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
    if (!Refused.empty()) {
        RefuseLongList(TelIdListName(Notice, Table), Refused, u"Отметка отменена.");
    }
}

void TMainD::SetNoticeList(TDBEditKx* Notice, const String& Joined) {
    if (Notice->Hint() == Joined) {
        return;
    }
    Notice->SetHint(Joined);
    SetModified(true);
}

void TMainD::LinkTelsMDBeforeClose(TDataSet* DataSet) {
    PostChecklistIfEditing(DataSet);
}

void TMainD::PostPendingRow(TMemTableKx* Table) {
    if (!InSaveProcedure) {
        PostChecklistIfEditing(LinkTelsMD);
    }
    PostChecklistIfEditing(Table);
}

void TMainD::MessageMDBeforeScroll(TDataSet* DataSet) {
    PostPendingRow(MessageMD);
}

void TMainD::CommandMDBeforeScroll(TDataSet* DataSet) {
    PostPendingRow(CommandMD);
}

void TMainD::RecheckCurrentList(TMemTableKx* Table) {
    if (InSaveProcedure) {
        return;
    }
    CheckLinkTable(LinkTelsMD, Table->FieldByName(TelIdsField)->AsString());
}

// LinkTelsMD shows the current message's list only on the message page; elsewhere it holds another
// list (POWERUP on the miscellaneous page), which a move through the messages must not re-tick.
void TMainD::MessageMDAfterScroll(TDataSet* DataSet) {
    if (pcMode->ActivePage() == tsMessage) {
        RecheckCurrentList(MessageMD);
    }
}

void TMainD::CommandMDAfterScroll(TDataSet* DataSet) {
    if (pcMode->ActivePage() == tsControl) {
        RecheckCurrentList(CommandMD);
    }
}

// The checklist stays closed, showing no rows, until its page is shown again.
void TMainD::DropLinkChecklist() {
    if (LinkTelsMD->Active() && LinkTelsMD->State() == dsEdit) {
        LinkTelsMD->Cancel();
    }
    LinkTelsMD->Close();
}

void TMainD::MessageMDBeforeDelete(TDataSet* DataSet) {
    ForgetId(DataSet, MsgSL.get(), u"ID");
    DropLinkChecklist();
}

void TMainD::CommandMDBeforeDelete(TDataSet* DataSet) {
    ForgetId(DataSet, CtrlSL.get(), u"ID");
    DropLinkChecklist();
}

void TMainD::ReplaceTelIdInTable(TMemTableKx* Table, const String& Id, const String& NewId) {
    TField* TelIds = Table->FieldByName(TelIdsField);
    for (Table->First(); !Table->Eof(); Table->Next()) {
        String Result;
        if (!ListReplacing(TelIds->AsString(), Id, NewId, Result)) {
            continue;
        }
        Table->Edit();
        TelIds->SetAsString(Result);
        Table->Post();
    }
    Table->First();
}

// Checked before the telephone changes, so that a refusal leaves the telephone and every list as
// they were.
void TMainD::CheckTelIdReplacement(const String& Id, const String& NewId) const {
    if (Id.empty()) {
        return;
    }
    for (const TTelIdList& List : TelIdLists()) {
        String Result;
        if (ListReplacing(List.List, Id, NewId, Result) && TooLongForFile(Result)) {
            RefuseLongList(List.Name, Result, NewId.empty() ? u"Телефон не удалён." : u"Номер телефона не изменён.");
            Abort();
        }
    }
}

// The lists name NewId while no telephone has it (the uniqueness rule has held by now): those of them
// that do not already name the telephone by Id would name it once it takes NewId.
bool TMainD::ConfirmJoiningLists(const String& Id, const String& NewId, const String& Number) const {
    Int64 To = 0;
    if (!TrySmsIniNumber(NewId, To)) {
        return true;
    }
    Int64 From = 0;
    const bool HadId = TrySmsIniNumber(Id, From);
    std::vector<String> Joined;
    for (const TTelIdList& List : TelIdLists()) {
        const std::vector<TListEntry> Entries = ReadEntries(List.List);
        const auto Names = [&Entries](Int64 TelId) {
            return std::any_of(Entries.begin(), Entries.end(), [TelId](const auto& E) { return EntryNames(E, TelId); });
        };
        if (Names(To) && !(HadId && Names(From)) &&
            std::find(Joined.begin(), Joined.end(), List.Name) == Joined.end()) {
            Joined.push_back(List.Name);
        }
    }
    if (Joined.empty()) {
        return true;
    }
    String Names;
    for (const String& Name : Joined) {
        Names += (Names.empty() ? u"" : u", ") + Name;
    }
    const bool One = Joined.size() == 1;
    const String Question = String(One ? u"Список TELIDS раздела " : u"Списки TELIDS разделов ") + Names +
                            (One ? u" называет" : u" называют") + u" номер " + NewId +
                            u", а телефона с этим номером нет. Телефон " + Number + u" с этим номером войдёт в " +
                            (One ? u"этот список" : u"эти списки") + u". Дать ему номер " + NewId + u"?";
    return MessageBox(Question, u"Внимание", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

// Every list that names Id names NewId instead, in the same place (the lists follow the telephone
// table's order, where a renumbered telephone keeps its row); an empty NewId drops Id.
void TMainD::ReplaceTelIdInLists(const String& Id, const String& NewId) {
    for (TDBEditKx* Notice : {ePowerUp, ePowerDown, eLowBalance}) {
        String Result;
        if (ListReplacing(Notice->Hint(), Id, NewId, Result)) {
            Notice->SetHint(Result);
        }
    }
    ReplaceTelIdInTable(MessageMD, Id, NewId);
    ReplaceTelIdInTable(CommandMD, Id, NewId);
}

// A telephone's identifier leaves every list with it.
void TMainD::TelMDBeforeDelete(TDataSet* DataSet) {
    TField* TelID = DataSet->FieldByName(u"TelID");
    const String Id = TelID->AsString();
    const Variant Key = TelID->AsVariant();
    CheckTelIdReplacement(Id, String());
    RemoveFirstEntry(TelSL.get(), Id);
    for (TMemTableKx* Checklist : {LinkTelsMD, LinkTels2MD, LinkTels3MD}) {
        if (Checklist->Active() && Checklist->Locate(u"TelID", Key, {})) {
            Checklist->Delete();
        }
    }
    SetModified(true);
    RemoveFirstEntry(TelSL.get(), Id);
    ReplaceTelIdInLists(Id, String());
    SetModified(true);
}

// A row in edit is read as edited: its list is the one a post will store.
std::vector<TMainD::TTelIdList> TMainD::TelIdLists() const {
    std::vector<TTelIdList> Lists;
    for (TDBEditKx* Notice : {ePowerUp, ePowerDown, eLowBalance}) {
        Lists.push_back({TelIdListName(Notice, nullptr), Notice->Hint()});
    }
    for (TMemTableKx* Table : {MessageMD, CommandMD}) {
        const TField* TelIds = Table->FieldByName(TelIdsField);
        const int Edited = Table->State() == dsEdit ? Table->RecNo() - 1 : -1;
        for (int Row = 0; Row < Table->RecordCount(); ++Row) {
            if (Row == Edited) {
                Lists.push_back({TelIdListName(nullptr, Table), TelIds->AsString()});
                continue;
            }
            TInstantRowScope Scope(Table, Row);
            Lists.push_back({TelIdListName(nullptr, Table), TelIds->AsString()});
        }
    }
    return Lists;
}

TOwnedPtr<TStringList> TMainD::TelIdsNamedInLists() const {
    TStringListPtr Named(New<TStringList>());
    for (const TTelIdList& List : TelIdLists()) {
        for (const TListEntry& Entry : ReadEntries(List.List)) {
            if (Entry.IsNumber) {
                Named->Add(IntToStr(Entry.Number));
            }
        }
    }
    return Named;
}

// Told once, at load: the lists keep such numbers as the file has them, and the add button hands
// none of them out, so that a new telephone does not silently receive what they send or allow.
void TMainD::WarnOfDanglingTelIds(const String& Path) const {
    const TStringListPtr Telephones = IdsInTable(TelMD, u"TelID");
    std::vector<std::pair<String, String>> Dangling; // a number and the lists that name it
    for (const TTelIdList& List : TelIdLists()) {
        for (const TListEntry& Entry : ReadEntries(List.List)) {
            if (Entry.IsNumber && Telephones->IndexOf(IntToStr(Entry.Number)) >= 0) {
                continue;
            }
            const String& Id = Entry.Text;
            auto Found = std::find_if(Dangling.begin(), Dangling.end(), [&Id](const auto& D) { return D.first == Id; });
            if (Found == Dangling.end()) {
                Dangling.emplace_back(Id, List.Name);
            } else if (Found->second.find(List.Name) == String::npos) {
                Found->second += u", " + List.Name;
            }
        }
    }
    if (Dangling.empty()) {
        return;
    }
    String Names;
    for (const auto& [Id, Lists] : Dangling) {
        Names += u"\n" + Id + u": " + Lists;
    }
    MessageBox(u"В файле \"" + Path + u"\" списки TELIDS называют телефоны, которых в нём нет:" + Names +
                   u"\nСписки оставлены как есть. Новым телефонам эти номера выдаваться не будут.",
               u"Внимание", MB_OK | MB_ICONWARNING);
}

void TMainD::tsCommonShow(TObject* Sender) {
    RebuildLinkTables();
    CheckLinkTable(LinkTelsMD, ePowerUp->Hint());
    CheckLinkTable(LinkTels2MD, ePowerDown->Hint());
    CheckLinkTable(LinkTels3MD, eLowBalance->Hint());
}

void TMainD::tsMessageShow(TObject* Sender) {
    RebuildLinkTables();
    RecheckCurrentList(MessageMD);
}

void TMainD::tsControlShow(TObject* Sender) {
    RebuildLinkTables();
    RecheckCurrentList(CommandMD);
}

} // namespace kx
