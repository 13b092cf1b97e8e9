// SmsIniWriter.cpp: the save step: the window's tables and boxes written back as the device file,
// in its one layout and in the encoding of the file last read (UTF-16 LE before any).
// The whole file is rebuilt each time; nothing of the file read is kept but its encoding. The new
// bytes replace the old file only once they are all on disk (SaveSmsIniLines).
#include "app/MainF.h"

#include "app/MainFInternal.h"
#include "app/SmsIniFormat.h"
#include "editors/DBEditKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/FileTime.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <ctime>

namespace kx {

namespace {

constexpr const char16_t* WrittenDayFields[7] = {u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa", u"su"};

// The file's time is kept in UTC; the platform clock gives local time.
TDateTime UtcNow() {
    const std::time_t Seconds = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    return Now() - static_cast<double>(Local.tm_gmtoff) / SecsPerDay;
}

} // namespace

void TMainD::sbSaveClick(TObject* Sender) {
    bool AllowChange = true;
    pcModeChanging(nullptr, AllowChange);
    ConfirmReplacingPartialFile();
    {
        InSaveProcedure = true;
        // Reset however the walk ends.
        TScopeExit Walk([this] { InSaveProcedure = false; });
        SLH->Clear();
        // Grids and counters follow the walk's end once, not every row it passes.
        TControlsHeld HoldScreen{TelMD, MessageMD, CommandMD, WeektimerMD};
        AddIniLines();
    }
    // The walk left every table on its last row; the shown checklist still holds the ticks of the
    // row before, and its next tick would write them into the wrong row's list, whether or not the
    // file is then written.
    if (pcMode->ActivePage() == tsMessage) {
        MessageMDAfterScroll(MessageMD);
    } else if (pcMode->ActivePage() == tsControl) {
        CommandMDAfterScroll(CommandMD);
    }
    SaveSmsIniLines(*SLH, eFileName->Text());
    SetFileLastWriteTime(eFileName->Text(), UtcNow());
    FFileShown = TFileShown::Whole;
    SetModified(false);
}

// After a refused or partial load the window shows less than the file holds (or another file's
// content): replacing the file then needs the operator's word. No cancels the save silently.
void TMainD::ConfirmReplacingPartialFile() const {
    if (FFileShown == TFileShown::Whole || !PathIsTaken(eFileName->Text())) {
        return;
    }
    const String File = u"Файл \"" + eFileName->Text() + u"\"";
    String Question = File + u" прочитан не полностью. Заменить его тем, что показано в редакторе?";
    if (FFileShown == TFileShown::NotRead) {
        const bool Empty = TelMD->IsEmpty() && MessageMD->IsEmpty() && CommandMD->IsEmpty() && WeektimerMD->IsEmpty();
        Question = File + u" не был прочитан. Заменить его тем, что показано в редакторе" +
                   (Empty ? u" (пустой конфигурацией)?" : u"?");
    }
    if (MessageBox(Question, u"Внимание", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        Abort();
    }
}

void TMainD::AddComment(int Index) {
    SLH->Add(u"; " + SmsIniStandardComment(Index));
}

void TMainD::AddRemark(const TField* RemarkField) {
    const String Remark = RemarkField->AsString();
    if (std::all_of(Remark.begin(), Remark.end(), [](Char C) { return C <= u' '; })) {
        return;
    }
    // A remark of one line, the usual kind, needs no split.
    if (std::none_of(Remark.begin(), Remark.end(), [](Char C) { return C == u'\r' || C == u'\n'; })) {
        SLH->Add(u"; " + Remark);
        return;
    }
    RemSL->SetText(Remark);
    for (Integer I = 0; I < RemSL->Count(); ++I) {
        SLH->Add(u"; " + RemSL->Strings(I));
    }
}

void TMainD::AddIniLines() {
    AddComment(0);
    AddComment(1);
    AddComment(2);
    SLH->Add(String());
    AddTelephoneLines();
    SLH->Add(String());
    AddBalanceLines();
    AddNoticeLines(8, u"[LOW BALANCE]", eLowBalance, SmsIniLowBalanceDefault);
    AddNoticeLines(6, u"[POWERUP]", ePowerUp, u"");
    AddNoticeLines(7, u"[POWERDOWN]", ePowerDown, u"");
    AddComment(9);
    AddPatternRows(MessageMD, u"MESSAGE", u'M', SmsIniLastMessage);
    SLH->Add(String());
    AddComment(10);
    SLH->Add(String());
    AddReply(u"[UNKNOWN COMMAND]", eCommandRejected, SmsIniWriterRejectedDefault);
    AddReply(u"[CONFIRM COMMAND]", eCommandConfirm, SmsIniConfirmDefault);
    AddPatternRows(CommandMD, u"COMMAND", u'C', SmsIniLastCommand);
    SLH->Add(String());
    AddComment(11);
    AddComment(12);
    AddTimerRows();
}

// A walk's fields are looked up once: the tables keep their fields while the save walks them.
void TMainD::AddTelephoneLines() {
    const TField* TelID = TelMD->FieldByName(u"TelID");
    const TField* Number = TelMD->FieldByName(u"Number");
    const TField* Remark = TelMD->FieldByName(u"rem");
    for (TelMD->First(); !TelMD->Eof(); TelMD->Next()) {
        const String Id = TelID->AsString();
        if (Id.empty()) {
            continue;
        }
        AddRemark(Remark);
        SLH->Add(u"[TEL " + Id + u"]");
        SLH->Add(u"NUMBER=" + Number->AsString());
        SLH->Add(String());
    }
}

void TMainD::AddBalanceLines() {
    AddComment(3);
    AddComment(4);
    AddComment(5);
    SLH->Add(u"[BALANCE]");
    const String Number = Trim(eNumber->Text());
    if (!Number.empty()) {
        SLH->Add(u"NUMBER=" + Number);
    }
    SLH->Add(u"SEND=" + Trim(eSend->Text()));
    SLH->Add(u"ANSWER=" + Trim(eAnswer->Text()));
    const String Debt = Trim(eDebtAnswer->Text());
    if (!Debt.empty()) {
        SLH->Add(u"DEBTANSWER=" + Debt);
    }
    SLH->Add(String());
}

// A notice text is written as typed, blanks and all; only a blank one takes Default.
void TMainD::AddNoticeLines(int Comment, const String& Header, const TDBEditKx* Box, const String& Default) {
    AddComment(Comment);
    SLH->Add(Header);
    const String Text = Box->Text();
    SLH->Add(u"PATTERN=" + (Trim(Text).empty() && !Default.empty() ? Default : Text));
    SLH->Add(u"TELIDS=" + Box->Hint());
    SLH->Add(String());
}

void TMainD::AddReply(const String& Header, const TDBEditKx* Box, const String& Default) {
    const String Text = Trim(Box->Text());
    SLH->Add(Header);
    SLH->Add(u"PATTERN=" + (Text.empty() ? Default : Text));
    SLH->Add(String());
}

// Rows numbered outside 1 to Max stay in the table but the device would not know them.
void TMainD::AddPatternRows(TMemTableKx* Table, const String& Name, Char Letter, int Max) {
    const TField* IdField = Table->FieldByName(u"ID");
    const TField* Pattern = Table->FieldByName(u"Pattern");
    const TField* TelIds = Table->FieldByName(u"TelIds");
    const TField* Remark = Table->FieldByName(u"rem");
    for (Table->First(); !Table->Eof(); Table->Next()) {
        const int Id = IdField->AsInteger();
        if (Id < 1 || Id > Max) {
            continue;
        }
        AddRemark(Remark);
        SLH->Add(SmsIniNumberedHeader(Name, Letter, Id));
        SLH->Add(u"PATTERN=" + Pattern->AsString());
        SLH->Add(u"TELIDS=" + TelIds->AsString());
        SLH->Add(String());
    }
}

void TMainD::AddTimerRows() {
    TMemTableKx* Table = WeektimerMD;
    const TField* IdField = Table->FieldByName(u"ID");
    const TField* Remark = Table->FieldByName(u"rem");
    const TField* Hrs = Table->FieldByName(u"Hrs");
    const TField* Min = Table->FieldByName(u"Min");
    const TField* Sec = Table->FieldByName(u"Sec");
    const TField* DayFields[7];
    for (int Day = 0; Day < 7; ++Day) {
        DayFields[Day] = Table->FieldByName(WrittenDayFields[Day]);
    }
    for (Table->First(); !Table->Eof(); Table->Next()) {
        const int Id = IdField->AsInteger();
        if (Id < 1 || Id > SmsIniLastTimer) {
            continue;
        }
        AddRemark(Remark);
        SLH->Add(SmsIniNumberedHeader(u"WEEKTIMER", u'T', Id));
        SLH->Add(u"TIME=" + FormatSmsIniTime(Hrs->AsString(), Hrs->AsInteger(), Min->AsString(), Min->AsInteger(),
                                             Sec->AsString(), Sec->AsInteger()));
        String Days;
        for (int Day = 1; Day <= 7; ++Day) {
            if (DayFields[Day - 1]->AsBoolean()) {
                Days += static_cast<Char>(u'0' + Day);
            }
        }
        SLH->Add(u"DAYS=" + Days);
        SLH->Add(String());
    }
}

} // namespace kx
