// SmsIniLoader.cpp: the device file read into the main window: one table row per telephone,
// message, command and timer section, the single-value sections into the edit boxes, the
// operator's remarks into the rows' remark fields.
// The file is read, taken apart and checked before anything in the window changes, so an unreadable
// file or a value that a field could not hold whole leaves the window as it was. Rows go in through
// the tables' append-and-post path, so the identifier and number rules check each one; a row they
// refuse stops the load with their message, and the load then leaves no pending row and no
// "modified" mark, so nobody is invited to save a half-read file over the device file.
// While the rows go in, the scroll and post work of the checklists is held off (as during a save):
// the checklists still hold the old telephones then, and a tick from them would rewrite the lists
// just read. The shown page's own step re-ticks them at the end. The tables' screen updates are
// held too, so grids and counters follow once rather than at every field of every row.
// The file is read in one pass over its text, which is the only copy of it kept during the load
// (the sections are positions in it); a file longer than any device file is refused once the limit
// and one byte more were read, whatever its size claims.
#include "app/MainF.h"

#include "app/MainFInternal.h"
#include "app/SmsIniFormat.h"
#include "app/TemplateCounters.h"
#include "editors/DBEditKx.h"
#include "editors/FieldTextKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/Field.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/FileTime.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kx {

namespace {

constexpr const char16_t* DayFields[7] = {u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa", u"su"};

// The file's text, the encoding it was read in (which the writer writes back with its mark), and
// whether its end was cut: a UTF-16 file of an odd number of bytes is damaged, and its last byte is
// no character.
struct TDeviceText {
    String Text;
    TTextEncoding Encoding = TTextEncoding::Utf16LE;
    bool EndCut = false;
};

// The one place where the file's bytes become text. A byte-order mark names the encoding. Without
// one, a file with a zero byte (or none at all) is UTF-16 LE, and 8-bit text is read as UTF-8 when
// it is valid UTF-8: no 8-bit code page can be told from another, so other 8-bit text is refused,
// naming the file. So is 8-bit text behind the UTF-8 mark: read, each bad byte would become a
// replacement character, which the save then writes.
TDeviceText DecodeDeviceText(const TBytes& Bytes, const String& Path) {
    TDeviceText Result;
    std::size_t MarkLength = 0;
    const bool Marked = DetectPreamble(Bytes.data(), Bytes.size(), Result.Encoding, MarkLength);
    const bool EightBit = !Bytes.empty() && std::find(Bytes.begin(), Bytes.end(), Byte(0)) == Bytes.end();
    if (Marked && Result.Encoding == TTextEncoding::Utf8 &&
        !IsValidUtf8(Bytes.data() + MarkLength, Bytes.size() - MarkLength)) {
        throw EReadError(u"Cannot read \"" + Path +
                         u"\": it begins with the UTF-8 byte-order mark but is not UTF-8 text");
    }
    if (!Marked && EightBit) {
        if (!IsValidUtf8(Bytes.data(), Bytes.size())) {
            throw EReadError(u"Cannot read \"" + Path +
                             u"\": it has no byte-order mark and is neither UTF-16 nor UTF-8 text");
        }
        Result.Encoding = TTextEncoding::Utf8;
    }
    const std::size_t Length = Bytes.size() - MarkLength;
    Result.EndCut =
        Length % 2 != 0 && (Result.Encoding == TTextEncoding::Utf16LE || Result.Encoding == TTextEncoding::Utf16BE);
    Result.Text = DecodeBytes(Bytes.data() + MarkLength, Length, Result.Encoding);
    return Result;
}

// Only a regular file is read: a FIFO or a device named like the device file would block the
// editor or never end, and a folder is no file; each is refused by name.
TDeviceText ReadDeviceText(const String& Path) {
    TOwnedPtr<TFileStream> File(New<TFileStream>(Path, fmOpenRead | fmShareDenyWrite | fmRegularFileOnly));
    return DecodeDeviceText(ReadSmsIniBytes(*File, Path), Path);
}

// Told at load, so that the question before the next save over the file is no surprise.
void WarnOfCutEnd(const String& Path) {
    MessageBox(u"Файл \"" + Path +
                   u"\" повреждён: в нём нечётное число байтов, а в UTF-16 каждый символ занимает два. "
                   u"Загружено всё, кроме последнего байта.",
               u"Внимание", MB_OK | MB_ICONWARNING);
}

// The writer writes in SLH's encoding and rebuilds its lines at every save, so of the file read
// SLH takes only the encoding: keeping the lines would hold a large file twice for nothing.
void TakeEncoding(TStrings& Lines, TTextEncoding Encoding) {
    TOwnedPtr<TBytesStream> Mark(New<TBytesStream>(Preamble(Encoding)));
    Lines.LoadFromStream(*Mark, Encoding);
}

// A row's remark: its comment lines joined with CR LF, trimmed.
String JoinedRemark(const std::vector<String>& Lines) {
    String Result;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        if (I > 0) {
            Result += u"\r\n";
        }
        Result += Lines[I];
    }
    return Trim(Result);
}

bool HasLetter(const String& Argument, Char Letter) {
    return !Argument.empty() && UpCase(Argument[0]) == Letter;
}

String HeaderText(const TSmsIniSection& Section) {
    return Section.Params[0].empty() ? u"[" + Section.Name + u"]"
                                     : u"[" + Section.Name + u" " + Section.Params[0] + u"]";
}

// A text field cuts what is longer than its size and an 8-bit one turns characters outside the
// code page into "?": the load refuses such a value rather than keep less than the file says. Lists
// and remarks are kept in part instead (KeptList, KeptRemark), and what they lose is named.
void CheckFits(const TSmsIniSection& Section, const TField* Field, const String& What, const String& Value) {
    const auto Place = [&] {
        return u"line " + IntToStr(Section.Line) + u": the " + What + u" of " + HeaderText(Section);
    };
    if (Field->Size() > 0 && static_cast<int>(Value.size()) > Field->Size()) {
        throw EConvertError(Place() + u" has " + IntToStr(static_cast<Int64>(Value.size())) + u" characters; at most " +
                            IntToStr(Field->Size()) + u" can be kept");
    }
    if (!FieldHoldsCharsKx(Field, Value)) {
        throw EConvertError(Place() + u" holds characters that the 8-bit code page cannot keep");
    }
}

// The whole entries of a list that a field of Size characters keeps.
String KeptList(const String& List, int Size) {
    return Size > 0 ? List.substr(0, SmsIniListFit(List, static_cast<std::size_t>(Size))) : List;
}

// The start of a remark that a field of Size characters keeps, a line break or a character of two
// units left whole.
String KeptRemark(const String& Remark, int Size) {
    if (Size <= 0 || Remark.size() <= static_cast<std::size_t>(Size)) {
        return Remark;
    }
    std::size_t Length = static_cast<std::size_t>(Size);
    if (SplitsSurrogatePair(Remark, Length) || (Remark[Length - 1] == u'\r' && Remark[Length] == u'\n')) {
        --Length;
    }
    return TrimRight(Remark.substr(0, Length));
}

// A section without a number would be a row without an identifier, which nothing can name.
void CheckHasNumber(const TSmsIniSection& Section, const String& What, int Last) {
    if (!Trim(Section.Params[0].substr(1)).empty()) {
        return;
    }
    throw EConvertError(u"line " + IntToStr(Section.Line) + u": " + HeaderText(Section) +
                        u" has no number; the device knows " + What + u" 1 to " + IntToStr(Last));
}

// A number that is no integer is left to the integer field, which refuses it.
bool NumberKnown(const TSmsIniSection& Section, int Last) {
    Integer Number = 0;
    return !TryStrToInt(Trim(Section.Params[0].substr(1)), Number) || (Number >= 1 && Number <= Last);
}

String LinePlace(int Line) {
    return u" (строка " + IntToStr(Line) + u")";
}

// What names such a section to the operator: its header and line.
String SectionPlace(const TSmsIniSection& Section) {
    return HeaderText(Section) + LinePlace(Section.Line);
}

// A header or key as long as a line may be would fill the message box: its start names it well enough.
String Shortened(const String& Text) {
    constexpr std::size_t Most = 60;
    return Text.size() <= Most ? Text : Text.substr(0, Most) + u"…";
}

// Where a key or a line of text stands: in a section, or before the first one.
String InSection(const TSmsIniDropped& Part, const String& What) {
    return Part.Header.empty() ? What + u" до первого раздела" : Shortened(Part.Header) + u" " + What;
}

// Keys compare untrimmed: "NUMBER =" has the key "NUMBER ", which the quotes show.
String KeyName(const String& Key) {
    return !Key.empty() && Trim(Key) == Key ? Shortened(Key) : u"«" + Shortened(Key) + u"»";
}

// A value the window shows as another, and what a save writes for it.
String UnreadValuePlace(const TSmsIniDropped& Part, const String& Key, const String& Shown) {
    return InSection(Part, u"«" + Key + u"=" + Shortened(Part.Text) + u"»") + LinePlace(Part.Line) +
           u": читается как «" + Key + u"=" + Shown + u"»";
}

String ShownDays(const String& Days) {
    String Digits;
    for (int Day = 1; Day <= 7; ++Day) {
        if (SmsIniHasDay(Days, Day)) {
            Digits += static_cast<Char>(u'0' + Day);
        }
    }
    return Digits;
}

String ShownTime(const String& Text) {
    const TSmsIniTime Time = ParseSmsIniTime(Text);
    return FormatSmsIniTime(IntToStr(Time.Hrs), Time.Hrs, IntToStr(Time.Min), Time.Min, IntToStr(Time.Sec), Time.Sec);
}

String CommentsPlace(int Line, int LastLine, const String& Where) {
    if (LastLine == Line) {
        return u"комментарий " + Where + LinePlace(Line);
    }
    return u"комментарии " + Where + u" (строки " + IntToStr(Line) + u"-" + IntToStr(LastLine) + u")";
}

String CommentsPlace(const TSmsIniDropped& Part, const String& Where) {
    return CommentsPlace(Part.Line, Part.LastLine, Where);
}

// What names the entries a list loses, the field's or the value's Limit given.
String ListCutPlace(const String& Where, int Line, int Limit, const String& Rest) {
    return Where + u" TELIDS" + LinePlace(Line) + u": номера, не уместившиеся в " + IntToStr(Limit) + u" символов: " +
           Shortened(Rest);
}

// What names a part of the file that a save leaves out: the section it belongs to and its line.
String DroppedPlace(const TSmsIniDropped& Part) {
    switch (Part.Kind) {
    case TSmsIniDropKind::Section:
        return Shortened(Part.Header) + LinePlace(Part.Line);
    case TSmsIniDropKind::Key:
        return InSection(Part, KeyName(Part.Text)) + LinePlace(Part.Line);
    case TSmsIniDropKind::Text:
        return InSection(Part, u"текст «" + Shortened(Part.Text) + u"»") + LinePlace(Part.Line);
    case TSmsIniDropKind::CommentsBefore:
        return CommentsPlace(Part, u"перед " + Shortened(Part.Header));
    case TSmsIniDropKind::CommentsAtEnd:
        return CommentsPlace(Part, Part.Header.empty() ? u"в файле без разделов" : u"после последнего раздела");
    case TSmsIniDropKind::RepeatedSection:
        return Shortened(Part.Header) + LinePlace(Part.Line) + u": повторён в строке " + IntToStr(Part.LastLine);
    case TSmsIniDropKind::RepeatedKey:
        return InSection(Part, KeyName(Part.Text)) + LinePlace(Part.Line) + u": повторён в строке " +
               IntToStr(Part.LastLine);
    case TSmsIniDropKind::LongList:
        return ListCutPlace(Shortened(Part.Header), Part.Line, SmsIniValueLimit, Part.Text);
    case TSmsIniDropKind::LongValue:
        return InSection(Part, KeyName(Part.Text)) + LinePlace(Part.Line) + u": символы значения после " +
               IntToStr(SmsIniValueLimit) + u"-го";
    case TSmsIniDropKind::LongArgument:
        return Shortened(Part.Header) + LinePlace(Part.Line) + u": символы номера после " + IntToStr(SmsIniValueLimit) +
               u"-го";
    case TSmsIniDropKind::UnreadTime:
        return UnreadValuePlace(Part, u"TIME", ShownTime(Part.Text));
    case TSmsIniDropKind::UnreadDays:
        return UnreadValuePlace(Part, u"DAYS", ShownDays(Part.Text));
    case TSmsIniDropKind::UssdNumber:
        return InSection(Part, u"NUMBER") + LinePlace(Part.Line) +
               u": запрос USSD номера не требует, номер не записывается";
    }
    return String();
}

// One name a line, the first SmsIniDroppedKept of Count; the rest counted.
String NameLines(const std::vector<String>& Names, std::size_t Count) {
    String Result;
    const std::size_t Shown = std::min(Names.size(), SmsIniDroppedKept);
    for (std::size_t I = 0; I < Shown; ++I) {
        Result += u"\n" + Names[I];
    }
    if (Count > Shown) {
        Result += u"\nи ещё " + IntToStr(static_cast<Int64>(Count - Shown));
    }
    return Result;
}

// The remark as much as its field keeps: the load named what it loses.
void SetRemark(TDataSet* Table, const TStrings& Lines) {
    TField* Remark = Table->FieldByName(u"rem");
    Remark->SetAsString(KeptRemark(Trim(Lines.Text()), Remark->Size()));
}

// The format's numbers are decimal. The integer field also reads "$A" and "0x10", which a save would
// write renumbered, so such a text is refused as the field refuses "1.0".
void SetIdentifier(TField* Field, const String& Text) {
    Int64 Number = 0;
    if (!TrySmsIniNumber(Text, Number)) {
        DatabaseErrorFmt(dbconsts::SInvalidIntegerValue, {Text, Field->DisplayName()});
    }
    Field->SetAsLargeInt(Number);
}

// A blank identifier reads as none, and the writer keeps no telephone without one.
void CheckTelephoneIdentifier(const TSmsIniSection& Section) {
    if (!Trim(Section.Params[0]).empty()) {
        return;
    }
    throw EConvertError(u"line " + IntToStr(Section.Line) + u": " + HeaderText(Section) +
                        u" has no telephone identifier");
}

// The fields a section's values are checked against, looked up once for all the sections.
struct TCheckedFields {
    explicit TCheckedFields(TDataSet* Table)
        : Remark(Table->FieldByName(u"rem")), Pattern(Table->FindField(u"Pattern")),
          TelIds(Table->FindField(u"TelIds")), Number(Table->FindField(u"Number")) {}
    const TField* Remark;
    const TField* Pattern;
    const TField* TelIds;
    const TField* Number;
};

void CheckRemarkFits(const TSmsIniSection& Section, const TField* Field, std::vector<TSmsIniNamedPart>& Cut) {
    const String Remark = JoinedRemark(Section.Remark);
    const String Kept = KeptRemark(Remark, Field->Size());
    CheckFits(Section, Field, u"remark", Kept);
    if (Kept.size() < Remark.size()) {
        Cut.push_back({Section.RemarkLine, CommentsPlace(Section.RemarkLine, Section.RemarkLastLine,
                                                         u"перед " + Shortened(HeaderText(Section))) +
                                               u": символы после " + IntToStr(Field->Size()) + u"-го"});
    }
}

void CheckPatternSection(const TSmsIniSection& Section, const TCheckedFields& Fields,
                         std::vector<TSmsIniNamedPart>& Cut) {
    CheckFits(Section, Fields.Pattern, u"PATTERN", Section.Params[1]);
    const String& List = Section.Params[2];
    const String Kept = KeptList(List, Fields.TelIds->Size());
    CheckFits(Section, Fields.TelIds, u"TELIDS", Kept);
    if (Kept.size() < List.size()) {
        const int Line = Section.ParamLines[2];
        Cut.push_back({Line, ListCutPlace(Shortened(HeaderText(Section)), Line, Fields.TelIds->Size(),
                                          String(SmsIniListRest(List, Kept.size())))});
    }
    CheckRemarkFits(Section, Fields.Remark, Cut);
}

} // namespace

// Everything that a table field would keep shortened or changed, checked before the window changes.
// Returns the sections numbered beyond what the device knows: they load and show, but the writer
// keeps only what the device knows, so the operator hears of them. Cut gets the lists and remarks
// longer than their fields, which load in part.
std::vector<String> TMainD::CheckSectionValues(const TSmsIniSections& Sections,
                                               std::vector<TSmsIniNamedPart>& Cut) const {
    std::vector<String> Unknown;
    const TCheckedFields Telephone(TelMD), Message(MessageMD), Command(CommandMD), Timer(WeektimerMD);
    for (std::size_t I = 0; I < Sections.Count(); ++I) {
        const TSmsIniSection Section = Sections.Section(I);
        int Last = 0;
        if (Section.Name == u"TEL") {
            CheckTelephoneIdentifier(Section);
            CheckFits(Section, Telephone.Number, u"NUMBER", Section.Params[1]);
            CheckRemarkFits(Section, Telephone.Remark, Cut);
        } else if (Section.Name == u"MESSAGE" && HasLetter(Section.Params[0], u'M')) {
            Last = SmsIniLastMessage;
            CheckHasNumber(Section, u"messages", Last);
            CheckPatternSection(Section, Message, Cut);
        } else if (Section.Name == u"COMMAND" && HasLetter(Section.Params[0], u'C')) {
            Last = SmsIniLastCommand;
            CheckHasNumber(Section, u"commands", Last);
            CheckPatternSection(Section, Command, Cut);
        } else if (Section.Name == u"WEEKTIMER" && HasLetter(Section.Params[0], u'T')) {
            Last = SmsIniLastTimer;
            CheckHasNumber(Section, u"timers", Last);
            CheckRemarkFits(Section, Timer.Remark, Cut);
        }
        if (Last > 0 && !NumberKnown(Section, Last)) {
            Unknown.push_back(SectionPlace(Section));
        }
    }
    return Unknown;
}

// Until a load ends well the window does not show the whole file named in the file box, so a save
// over it asks first (ConfirmReplacingPartialFile); a file refused before the window changed was
// not read at all. A file with sections numbered beyond what the device knows loads whole, but
// counts as read in part: a save cannot keep those sections. So does a file with parts the writer's
// layout has no place for (a section or key the editor does not know, comments no row keeps, a
// section or key given again, a value or section number cut at 255 characters, a list or remark
// longer than its field), and a UTF-16 file whose last byte is no whole character.
void TMainD::LoadIniFile() {
    FFileShown = TFileShown::NotRead;
    const String Path = eFileName->Text();
    // Whatever stands under the name is read or refused by what it is, never taken for no file.
    const bool Present = PathIsTaken(Path);
    const TDeviceText File = Present ? ReadDeviceText(Path) : TDeviceText();
    const TSmsIniSections Sections(File.Text, true);
    std::vector<TSmsIniNamedPart> Cut;
    const std::vector<String> Unknown = CheckSectionValues(Sections, Cut);
    FFileShown = TFileShown::Partly;

    const bool WasInSaveProcedure = InSaveProcedure;
    InSaveProcedure = true;
    TScopeExit HoldChecklists([this, WasInSaveProcedure] { InSaveProcedure = WasInSaveProcedure; });
    TControlsHeld HoldScreen{TelMD, MessageMD, CommandMD, WeektimerMD, LinkTelsMD, LinkTels2MD, LinkTels3MD};
    CancelPendingEdits();
    CurrentSection.clear();
    for (TMemTableKx* Table : {CommandMD, MessageMD, WeektimerMD, TelMD}) {
        Table->EmptyTable();
    }
    for (TStringList* List : {MsgSL.get(), WTSL.get(), CtrlSL.get(), TelSL.get(), SLH.get(), RemSL.get()}) {
        List->Clear();
    }
    if (Present) {
        TakeEncoding(*SLH, File.Encoding);
    }
    // The counters of the boxes are held until every box is filled: each text would otherwise be
    // counted, and its caption laid out, when it is cleared and again when it is set.
    FLoading = true;
    TScopeExit Loaded([this] { FLoading = false; });
    ClearSingleValueBoxes();
    try {
        for (std::size_t I = 0; I < Sections.Count(); ++I) {
            TSmsIniSection Section = Sections.Section(I);
            FixRemSL->Clear();
            for (String& Line : Section.Remark) {
                FixRemSL->Add(std::move(Line));
            }
            CurrentSection = std::move(Section.Name);
            std::move(std::begin(Section.Params), std::end(Section.Params), std::begin(SectionParams));
            CommitSection();
        }
    } catch (...) {
        CancelPendingEdits();
        CurrentSection.clear();
        ShowTemplateCounters(*this);
        SetModified(false);
        throw;
    }
    FinishLoad();
    ShowTemplateCounters(*this);
    const bool Whole = Unknown.empty() && Cut.empty() && Sections.DroppedCount() == 0 && !File.EndCut;
    FFileShown = Whole ? TFileShown::Whole : TFileShown::Partly;
    if (File.EndCut) {
        WarnOfCutEnd(Path);
    }
    WarnOfUnsavedParts(Path, Unknown, Cut, Sections);
    WarnOfDanglingTelIds(Path);
}

namespace {

// What the save does with the parts named, by their kinds: timer values read another way are shown,
// and written, as read; the other parts are not shown and not written.
String SavedPartsSentence(std::size_t Count, std::size_t ShownOtherwise) {
    if (ShownOtherwise == 0) {
        return u"Они не показаны и при сохранении не будут записаны в файл.";
    }
    if (ShownOtherwise == Count) {
        return u"Они показаны так, как читаются, и при сохранении так и будут записаны в файл.";
    }
    return u"Значения TIME и DAYS, которые читаются иначе, показаны так, как читаются, и при сохранении так и "
           u"будут записаны; остальные части не показаны и при сохранении не будут записаны в файл.";
}

} // namespace

// Told once, at load, so that what the next save leaves out is no surprise: the rows numbered beyond
// what the device knows, which show, and the parts the window has no place for, which do not.
void TMainD::WarnOfUnsavedParts(const String& Path, const std::vector<String>& Unknown,
                                std::vector<TSmsIniNamedPart>& Cut, const TSmsIniSections& Sections) const {
    String Text;
    if (!Unknown.empty()) {
        Text = u"В файле \"" + Path + u"\" есть разделы, которых устройство не знает (сообщения 1-" +
               IntToStr(SmsIniLastMessage) + u", команды 1-" + IntToStr(SmsIniLastCommand) + u", таймеры 1-" +
               IntToStr(SmsIniLastTimer) + u"):" + NameLines(Unknown, Unknown.size()) +
               u"\nОни показаны в таблицах, но при сохранении не будут записаны в файл.";
    }
    const std::size_t Count = Sections.DroppedCount() + Cut.size();
    if (Count > 0) {
        // In the order of the file, which the reading's parts (the first of them) nearly keep.
        for (const TSmsIniDropped& Part : Sections.Dropped()) {
            Cut.push_back({Part.Line, DroppedPlace(Part)});
        }
        std::stable_sort(Cut.begin(), Cut.end(),
                         [](const TSmsIniNamedPart& A, const TSmsIniNamedPart& B) { return A.Line < B.Line; });
        std::vector<String> Names;
        for (TSmsIniNamedPart& Part : Cut) {
            Names.push_back(std::move(Part.Name));
        }
        Text += Text.empty() ? u"В файле \"" + Path + u"\" есть части, которые редактор не хранит:"
                             : u"\nЕсть и части, которые редактор не хранит:";
        Text += NameLines(Names, Count) + u"\n" + SavedPartsSentence(Count, Sections.ShownOtherwiseCount());
    }
    if (!Text.empty()) {
        MessageBox(Text, u"Внимание", MB_OK | MB_ICONWARNING);
    }
}

void TMainD::CancelPendingEdits() {
    for (TMemTableKx* Table : {TelMD, MessageMD, CommandMD, WeektimerMD, LinkTelsMD, LinkTels2MD, LinkTels3MD}) {
        if (Table->Active() && (Table->State() == dsEdit || Table->State() == dsInsert)) {
            Table->Cancel();
        }
    }
}

// The notices' telephone lists go with their texts: a file without a notice section must not
// send that notice to the previous file's telephones.
void TMainD::ClearSingleValueBoxes() {
    for (TDBEditKx* Box :
         {eCommandConfirm, eCommandRejected, eNumber, eSend, eAnswer, eDebtAnswer, ePowerUp, ePowerDown, eLowBalance}) {
        Box->SetText(String());
    }
    for (TDBEditKx* Box : {ePowerUp, ePowerDown, eLowBalance}) {
        Box->SetHint(String());
    }
}

void TMainD::FinishLoad() {
    RebuildLinkTables();
    if (Trim(eCommandConfirm->Text()).empty()) {
        eCommandConfirm->SetText(SmsIniConfirmDefault);
    }
    if (Trim(eCommandRejected->Text()).empty()) {
        eCommandRejected->SetText(SmsIniLoaderRejectedDefault);
    }
    for (TMemTableKx* Table : {MessageMD, CommandMD, WeektimerMD}) {
        Table->First();
    }
    InSaveProcedure = false;
    RunShownPageStep();
    SetModified(false);
}

// What showing the current page does to its checklists, so they tick the shown row's list.
void TMainD::RunShownPageStep() {
    TTabSheet* Page = pcMode->ActivePage();
    if (Page == tsCommon) {
        tsCommonShow(Page);
    } else if (Page == tsMessage) {
        tsMessageShow(Page);
    } else if (Page == tsControl) {
        tsControlShow(Page);
    }
}

void TMainD::CommitSection() {
    const String Name = CurrentSection;
    const String* Slot = SectionParams;
    if (Name == u"TEL") {
        TelMD->Append();
        SetIdentifier(TelMD->FieldByName(u"TelID"), Slot[0]);
        TelMD->FieldByName(u"Number")->SetAsString(Slot[1]);
        SetRemark(TelMD, *FixRemSL);
        TelMD->Post();
    } else if (Name == u"MESSAGE" && HasLetter(Slot[0], u'M')) {
        CommitPatternRow(MessageMD, u"M");
    } else if (Name == u"COMMAND" && HasLetter(Slot[0], u'C')) {
        CommitPatternRow(CommandMD, u"C");
    } else if (Name == u"WEEKTIMER" && HasLetter(Slot[0], u'T')) {
        CommitTimerRow();
    } else if (Name == u"BALANCE") {
        // The USSD rule empties the number when the request changes; a section given again with the
        // same request must lose its number as well.
        eSend->SetText(Slot[2]);
        eNumber->SetText(IsSmsIniUssdRequest(Slot[2]) ? String() : Slot[1]);
        eAnswer->SetText(Slot[3]);
        eDebtAnswer->SetText(Slot[4]);
    } else if (Name == u"LOW BALANCE" || Name == u"POWERUP" || Name == u"POWERDOWN") {
        TDBEditKx* Box = Name == u"LOW BALANCE" ? eLowBalance : Name == u"POWERUP" ? ePowerUp : ePowerDown;
        Box->SetText(Slot[1]);
        Box->SetHint(Slot[2]);
    } else if (Name == u"UNKNOWN COMMAND") {
        eCommandRejected->SetText(Slot[1]);
    } else if (Name == u"CONFIRM COMMAND") {
        eCommandConfirm->SetText(Slot[1]);
    }
    for (String& Value : SectionParams) {
        Value.clear();
    }
    CurrentSection.clear();
}

// Letter is the table's constant first column ("M" or "C").
void TMainD::CommitPatternRow(TMemTableKx* Table, const String& Letter) {
    Table->Append();
    Table->FieldByName(Letter)->SetAsString(Letter);
    SetIdentifier(Table->FieldByName(u"ID"), SectionParams[0].substr(1));
    Table->FieldByName(u"Pattern")->SetAsString(SectionParams[1]);
    TField* TelIds = Table->FieldByName(u"TelIds");
    TelIds->SetAsString(KeptList(SectionParams[2], TelIds->Size()));
    SetRemark(Table, *FixRemSL);
    Table->Post();
}

void TMainD::CommitTimerRow() {
    WeektimerMD->Append();
    WeektimerMD->FieldByName(u"W")->SetAsString(u"T");
    SetIdentifier(WeektimerMD->FieldByName(u"ID"), SectionParams[0].substr(1));
    // A timer without a time is saved as 00:00, so it shows that time from the start: what the
    // window shows is what a save writes and what the next load reads.
    const TSmsIniTime Time = ParseSmsIniTime(SectionParams[1]);
    WeektimerMD->FieldByName(u"Hrs")->SetAsInteger(Time.Set ? Time.Hrs : 0);
    WeektimerMD->FieldByName(u"Min")->SetAsInteger(Time.Set ? Time.Min : 0);
    WeektimerMD->FieldByName(u"Sec")->SetAsInteger(Time.Set ? Time.Sec : 0);
    for (int Day = 1; Day <= 7; ++Day) {
        WeektimerMD->FieldByName(DayFields[Day - 1])->SetAsBoolean(SmsIniHasDay(SectionParams[2], Day));
    }
    SetRemark(WeektimerMD, *FixRemSL);
    WeektimerMD->Post();
}

} // namespace kx
