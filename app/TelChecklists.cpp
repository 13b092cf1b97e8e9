// TelChecklists.cpp: the three telephone checklists and the TELIDS lists they edit.
// A list lives in the TelIds field of a message or command row, or in the hint text of a notice
// box (ePowerUp, ePowerDown, eLowBalance); it is identifier texts joined by ",". The checklists
// hold one row per telephone; what LinkTelsMD edits depends on the page shown (POWERUP on the
// miscellaneous page, the current message or command on theirs), LinkTels2MD and LinkTels3MD
// edit POWERDOWN and LOW BALANCE.
// Only the operator's ticks write a list: building a checklist and ticking it from a list run with
// the checklists' after-post handler detached, so showing a page or moving between messages
// changes no list, sets no Modified and leaves no table in edit.
#include "app/MainF.h"

#include "app/MainFInternal.h"
#include "editors/DBEditKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"

#include <initializer_list>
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

void PostChecklistIfEditing(TDataSet* Table) {
    if (Table->Active() && Table->State() == dsEdit) {
        Table->Post();
    }
}

// The fields a telephone row shares with a checklist row; Checked is the checklists' own (nullptr in
// the telephone table).
struct TTelephoneFields {
    explicit TTelephoneFields(TDataSet* ATable)
        : Table(ATable), Number(ATable->FieldByName(u"Number")), TelID(ATable->FieldByName(u"TelID")),
          Rem(ATable->FieldByName(u"rem")), Checked(ATable->FindField(u"Checked")) {}

    TDataSet* Table;
    TField* Number;
    TField* TelID;
    TField* Rem;
    TField* Checked;
};

// The TelID texts of the ticked rows, in table order.
String JoinTickedIds(TDataSet* Checklist) {
    String Joined;
    TField* Checked = Checklist->FieldByName(u"Checked");
    TField* TelID = Checklist->FieldByName(u"TelID");
    for (Checklist->First(); !Checklist->Eof(); Checklist->Next()) {
        if (!Checked->AsBoolean()) {
            continue;
        }
        if (!Joined.empty()) {
            Joined += u',';
        }
        Joined += TelID->AsString();
    }
    return Joined;
}

// The joined text goes to the current message or command. With no current row there is nothing to
// write to: putting an empty table in edit would add a row.
void WriteRowList(TDataSet* Table, const String& Joined) {
    if (Table->State() == dsBrowse && Table->IsEmpty()) {
        return;
    }
    TField* TelIds = Table->FieldByName(TelIdsField);
    if (TelIds->AsString() == Joined) {
        return;
    }
    if (Table->State() == dsBrowse) {
        Table->Edit();
    }
    TelIds->SetAsString(Joined);
}

// The list without Id; false when Id is not in it.
bool ListWithout(const String& List, const String& Id, String& Rest) {
    TStringListPtr Ids = ParseList(List);
    const int Index = Ids->IndexOf(Id);
    if (Index < 0) {
        return false;
    }
    Ids->Delete(Index);
    Rest = Ids->CommaText();
    return true;
}

} // namespace

// Each telephone's values are read once and written straight into the three lists' fields, found
// once, with the screen updates of the four tables held until every row is in.
void TMainD::RebuildLinkTables() {
    TAfterPostDetached Detached{LinkTelsMD, LinkTels2MD, LinkTels3MD};
    for (TMemTableKx* Checklist : {LinkTelsMD, LinkTels2MD, LinkTels3MD}) {
        Checklist->Open();
        Checklist->EmptyTable();
    }
    TControlsHeld Held{TelMD, LinkTelsMD, LinkTels2MD, LinkTels3MD};
    const TTelephoneFields From(TelMD);
    const TTelephoneFields Into[] = {TTelephoneFields(LinkTelsMD), TTelephoneFields(LinkTels2MD),
                                     TTelephoneFields(LinkTels3MD)};
    for (TelMD->First(); !TelMD->Eof(); TelMD->Next()) {
        const Variant Number = From.Number->AsVariant();
        const Variant TelID = From.TelID->AsVariant();
        const Variant Rem = From.Rem->AsVariant();
        for (const TTelephoneFields& Checklist : Into) {
            Checklist.Table->Append();
            Checklist.Number->SetAsVariant(Number);
            Checklist.TelID->SetAsVariant(TelID);
            Checklist.Rem->SetAsVariant(Rem);
            Checklist.Checked->SetAsBoolean(false);
            Checklist.Table->Post();
        }
    }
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
    TStringListPtr Ids = ParseList(List);
    TField* Checked = Table->FieldByName(u"Checked");
    TField* TelID = Table->FieldByName(u"TelID");
    for (Table->First(); !Table->Eof(); Table->Next()) {
        const bool InList = Ids->IndexOf(TelID->AsString()) >= 0;
        if (Checked->AsBoolean() == InList) {
            continue;
        }
        Table->Edit();
        Checked->SetAsBoolean(InList);
        Table->Post();
    }
    Table->First();
}

void TMainD::LinkTelsMDAfterPost(TDataSet* DataSet) {
    const TBookmark Mark = DataSet->Bookmark();
    DataSet->DisableControls();
    auto Restore = [DataSet, &Mark] {
        if (DataSet->BookmarkValid(Mark)) {
            DataSet->GotoBookmark(Mark);
        }
        DataSet->EnableControls();
    };
    try {
        const String Joined = JoinTickedIds(DataSet);
        TTabSheet* Page = pcMode->ActivePage();
        if (SameText(DataSet->Name(), u"LinkTelsMD")) {
            if (Page == tsMessage) {
                WriteRowList(MessageMD, Joined);
            } else if (Page == tsControl) {
                WriteRowList(CommandMD, Joined);
            } else if (Page == tsCommon) {
                SetNoticeList(ePowerUp, Joined);
            }
        } else if (SameText(DataSet->Name(), u"LinkTels2MD") && Page == tsCommon) {
            SetNoticeList(ePowerDown, Joined);
        } else if (SameText(DataSet->Name(), u"LinkTels3MD") && Page == tsCommon) {
            SetNoticeList(eLowBalance, Joined);
        }
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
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

void TMainD::RemoveTelIdFromTable(TMemTableKx* Table, const String& Id) {
    TField* TelIds = Table->FieldByName(TelIdsField);
    for (Table->First(); !Table->Eof(); Table->Next()) {
        String Rest;
        if (!ListWithout(TelIds->AsString(), Id, Rest)) {
            continue;
        }
        Table->Edit();
        TelIds->SetAsString(Rest);
        Table->Post();
    }
    Table->First();
}

// A telephone's identifier leaves every list with it. Only the deleted row's identifier is
// removed: a telephone whose identifier was changed keeps its old one in the lists.
void TMainD::TelMDBeforeDelete(TDataSet* DataSet) {
    TField* TelID = DataSet->FieldByName(u"TelID");
    const String Id = TelID->AsString();
    const Variant Key = TelID->AsVariant();
    RemoveFirstEntry(TelSL.get(), Id);
    for (TMemTableKx* Checklist : {LinkTelsMD, LinkTels2MD, LinkTels3MD}) {
        if (Checklist->Active() && Checklist->Locate(u"TelID", Key, {})) {
            Checklist->Delete();
        }
    }
    SetModified(true);
    RemoveFirstEntry(TelSL.get(), Id);
    for (TDBEditKx* Notice : {ePowerUp, ePowerDown, eLowBalance}) {
        String Rest;
        if (ListWithout(Notice->Hint(), Id, Rest)) {
            Notice->SetHint(Rest);
        }
    }
    RemoveTelIdFromTable(MessageMD, Id);
    RemoveTelIdFromTable(CommandMD, Id);
    SetModified(true);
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
