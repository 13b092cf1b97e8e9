// SmsIniFormat.cpp: the device file's line classes, reading state machine, value encodings and the
// replace-by-rename write.
#include "app/SmsIniFormat.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Forward.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace kx {

namespace {

const String StandardComments[SmsIniStandardCommentCount] = {
    u"Конфигурационный файл для Korvan Varnik-310",
    u"",
    u"Список телефонных номеров для отправки или приема сообщений  (Число - ID номера значение от 1 до 255)",
    u"Шаблоны для запроса и разбора ответа баланса",
    u"Запросы начинающиеся с * или # рассматриваются как USSD и не требуют номера телефона",
    u"USSD запросы не требуют номера телефона (NUMBER=)",
    u"Шаблон оповещения о запуске устройства и подключении к сотовой сети",
    u"Шаблон оповещения о пропадании шины KNX",
    u"Шаблон оповещения о недостаточном балансе лицевого счета",
    u"Шаблоны сообщений, до 50 штук (M01-M50)",
    u"Шаблоны команд, до 20 штук (C01-C20)",
    u"Недельные таймеры, до 10 штук (W01-W10)",
    u"1-Пн, 2-Вт, 3-Ср, 4-Чт, 5-Пт, 6-Сб, 7-Вс",
};

struct TSlotKey {
    const char16_t* Section;
    const char16_t* Key;
    int Slot;
};

constexpr TSlotKey SlotKeys[] = {
    {u"TEL", u"NUMBER", 1},         {u"BALANCE", u"NUMBER", 1}, {u"BALANCE", u"SEND", 2},   {u"BALANCE", u"ANSWER", 3},
    {u"BALANCE", u"DEBTANSWER", 4}, {u"WEEKTIMER", u"TIME", 1}, {u"WEEKTIMER", u"DAYS", 2},
};

constexpr const char16_t* PatternSections[] = {u"LOW BALANCE", u"POWERUP",         u"POWERDOWN",      u"MESSAGE",
                                               u"COMMAND",     u"UNKNOWN COMMAND", u"CONFIRM COMMAND"};

constexpr const char16_t* ArgumentSections[] = {u"MESSAGE", u"COMMAND", u"WEEKTIMER", u"TEL"};

bool IsArgumentSection(const String& Name) {
    for (const char16_t* Section : ArgumentSections) {
        if (SameText(Name, Section)) {
            return true;
        }
    }
    return false;
}

// The reading state: the open section, the comments since the last header, the finished sections.
class TSectionReader {
public:
    void Comment(const String& Text) {
        if (!IsStandardComment(Text)) {
            FComments.push_back(Text);
        }
    }

    void Header(const String& Inner, int Line) {
        const std::size_t Blank = Inner.find(u' ');
        if (Blank != String::npos && IsArgumentSection(Inner.substr(0, Blank))) {
            Begin(Inner.substr(0, Blank), Line);
            FCurrent.Params[0] = Inner.substr(Blank + 1, SmsIniValueLimit);
            return;
        }
        Begin(Inner, Line);
    }

    void KeyLine(const String& Key, const String& Value) {
        if (!FOpen) {
            return;
        }
        const int Slot = SmsIniSlot(FCurrent.Name, Key);
        if (Slot > 0) {
            FCurrent.Params[Slot] = Value;
        }
    }

    std::vector<TSmsIniSection> Finish() {
        Commit();
        return std::move(FSections);
    }

private:
    void Begin(const String& Name, int Line) {
        Commit();
        FCurrent.Remark = std::move(FComments);
        FComments.clear();
        FCurrent.Name = UpperCase(Name);
        FCurrent.Line = Line;
        FOpen = true;
    }

    void Commit() {
        if (!FOpen) {
            return;
        }
        FSections.push_back(std::move(FCurrent));
        FCurrent = TSmsIniSection();
        FOpen = false;
    }

    TSmsIniSection FCurrent;
    bool FOpen = false;
    std::vector<String> FComments; // comments read since the last header
    std::vector<TSmsIniSection> FSections;
};

// The decimal value of Text when it is 0 to Max, else 0.
int TimePart(const String& Text, int Max) {
    Integer Value = 0;
    if (!TryStrToInt(Text, Value) || Value < 0 || Value > Max) {
        return 0;
    }
    return Value;
}

String SystemMessage(int Error) {
    return Utf8ToUtf16(std::strerror(Error));
}

constexpr int MaxLinkHops = 40;
constexpr std::size_t TemporarySuffixLength = 6; // mkstemp's XXXXXX

// The file a save replaces: the end of a chain of symbolic links (which stay links), else Path.
std::filesystem::path SaveTarget(const String& Path) {
    std::filesystem::path Target(Utf16ToUtf8(Path));
    for (int Hop = 0; Hop < MaxLinkHops; ++Hop) {
        std::error_code Error;
        if (!std::filesystem::is_symlink(Target, Error)) {
            return Target;
        }
        const std::filesystem::path Next = std::filesystem::read_symlink(Target, Error);
        if (Error) {
            throw EFCreateError(u"Cannot write file \"" + Path + u"\". " + SystemMessage(Error.value()));
        }
        Target = Next.is_absolute() ? Next : Target.parent_path() / Next;
    }
    throw EFCreateError(u"Cannot write file \"" + Path + u"\". " + SystemMessage(ELOOP));
}

// The rename would replace a file whatever its mode says, so the mode is asked first: a file the
// process may not write, or one with no write permission for anybody, is refused.
void CheckWritable(const std::filesystem::path& Target, const struct stat& Old, const String& Path) {
    int Error = access(Target.c_str(), W_OK) == 0 ? 0 : errno;
    if (Error == 0 && (Old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        Error = EACCES;
    }
    if (Error != 0) {
        throw EFCreateError(u"Cannot write file \"" + Path + u"\". " + SystemMessage(Error));
    }
}

// The new file takes the old one's owner and group where the process may give them (only the
// group, or neither, otherwise), and its mode.
void KeepOwnerAndMode(int Handle, const struct stat& Old) {
    if (fchown(Handle, Old.st_uid, Old.st_gid) != 0) {
        // Not allowed to give the file away; when not even the group can stay, the file is the saving
        // user's, as a new file would be.
        [[maybe_unused]] const int GroupKept = fchown(Handle, static_cast<uid_t>(-1), Old.st_gid);
    }
    fchmod(Handle, Old.st_mode & 07777);
}

// The temporary file sits beside the target, hidden, with a name no operator's file is likely to
// have, so that stale ones can be told apart and removed.
std::string TemporaryPrefix(const std::filesystem::path& Target) {
    const std::filesystem::path Folder = Target.has_parent_path() ? Target.parent_path() : ".";
    return (Folder / ("." + Target.filename().string() + ".kxsave-")).string();
}

// Temporary files of earlier saves of the same file that never got renamed (the program was ended
// half-way) would stay for ever.
void RemoveStaleTemporaries(const std::string& Prefix) {
    const std::filesystem::path PrefixPath(Prefix);
    const std::string Stem = PrefixPath.filename().string();
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(PrefixPath.parent_path(), Error)) {
        const std::string Name = Entry.path().filename().string();
        if (Name.size() == Stem.size() + TemporarySuffixLength && Name.compare(0, Stem.size(), Stem) == 0 &&
            Entry.is_regular_file(Error) && !Entry.is_symlink(Error)) {
            unlink(Entry.path().c_str());
        }
    }
}

} // namespace

const String& SmsIniStandardComment(int Index) {
    return StandardComments[Index];
}

bool IsStandardComment(const String& Text) {
    String Bare = Text;
    if (!Bare.empty() && Bare[0] == u';') {
        Bare.erase(0, 1);
    }
    Bare = Trim(Bare);
    for (const String& Standard : StandardComments) {
        if (SameText(Bare, Standard)) {
            return true;
        }
    }
    return false;
}

TSmsIniLine ClassifySmsIniLine(const String& Line) {
    TSmsIniLine Result;
    const String Trimmed = Trim(Line);
    if (Trimmed.empty()) {
        return Result;
    }
    if (Trimmed.front() == u';') {
        Result.Kind = TSmsIniLineKind::Comment;
        Result.Text = Trim(Trimmed.substr(1));
        return Result;
    }
    if (Trimmed.front() == u'[' && Trimmed.back() == u']') {
        Result.Kind = TSmsIniLineKind::Header;
        Result.Text = Trimmed.size() < 2 ? String() : Trimmed.substr(1, Trimmed.size() - 2);
        return Result;
    }
    const std::size_t Equals = Trimmed.find(u'=');
    if (Equals == String::npos) {
        return Result;
    }
    Result.Kind = TSmsIniLineKind::KeyLine;
    Result.Key = Trimmed.substr(0, Equals);
    Result.Value = Trimmed.substr(Equals + 1, SmsIniValueLimit);
    return Result;
}

int SmsIniSlot(const String& Section, const String& Key) {
    for (const TSlotKey& Entry : SlotKeys) {
        if (Section == Entry.Section && Key == Entry.Key) {
            return Entry.Slot;
        }
    }
    for (const char16_t* Pattern : PatternSections) {
        if (Section != Pattern) {
            continue;
        }
        if (Key == u"PATTERN") {
            return 1;
        }
        return Key == u"TELIDS" ? 2 : -1;
    }
    return -1;
}

std::vector<TSmsIniSection> ReadSmsIniSections(const TStrings& Lines) {
    TSectionReader Reader;
    for (Integer I = 0; I < Lines.Count(); ++I) {
        const TSmsIniLine Line = ClassifySmsIniLine(Lines.Strings(I));
        switch (Line.Kind) {
        case TSmsIniLineKind::Comment:
            Reader.Comment(Line.Text);
            break;
        case TSmsIniLineKind::Header:
            Reader.Header(Line.Text, I + 1);
            break;
        case TSmsIniLineKind::KeyLine:
            Reader.KeyLine(Line.Key, Line.Value);
            break;
        case TSmsIniLineKind::Other:
            break;
        }
    }
    return Reader.Finish();
}

void LoadSmsIniLines(TStrings& Lines, const String& Path) {
    TBytes Data;
    {
        std::unique_ptr<TFileStream, TFreeDeleter<TFileStream>> File(
            New<TFileStream>(Path, fmOpenRead | fmShareDenyWrite));
        Data.resize(static_cast<std::size_t>(File->Size()));
        File->ReadBuffer(Data.data(), static_cast<Int64>(Data.size()));
    }
    TTextEncoding Encoding = TTextEncoding::Utf16LE;
    std::size_t BomLength = 0;
    const bool Marked = DetectPreamble(Data.data(), Data.size(), Encoding, BomLength);
    const bool EightBit = !Data.empty() && std::find(Data.begin(), Data.end(), Byte(0)) == Data.end();
    if (!Marked && EightBit) {
        // No 8-bit code page can be told from another, so only text that is UTF-8 beyond doubt is read.
        if (!IsValidUtf8(Data.data(), Data.size())) {
            throw EReadError(u"Cannot read \"" + Path +
                             u"\": it has no byte-order mark and is neither UTF-16 nor UTF-8 text");
        }
        Encoding = TTextEncoding::Utf8;
    }
    std::unique_ptr<TBytesStream, TFreeDeleter<TBytesStream>> Stream(New<TBytesStream>(Data));
    Lines.LoadFromStream(*Stream, Encoding);
}

TSmsIniTime ParseSmsIniTime(const String& Text) {
    TSmsIniTime Time;
    const std::size_t First = Text.find(u':');
    if (First == String::npos) {
        return Time;
    }
    Time.Set = true;
    Time.Hrs = TimePart(Text.substr(0, First), 23);
    const String Rest = Text.substr(First + 1);
    const std::size_t Second = Rest.find(u':');
    if (Second == String::npos) {
        Time.Min = TimePart(Rest, 59);
        return Time;
    }
    Time.Min = TimePart(Rest.substr(0, Second), 59);
    Time.Sec = TimePart(Rest.substr(Second + 1), 59);
    return Time;
}

// An empty field (a timer read without TIME) is written as the editor writes a new timer's 0, so
// the file does not change again on the next save.
String SmsIniTimePart(const String& FieldText, int Value) {
    if (FieldText.empty()) {
        return u"00";
    }
    return Value <= 9 ? u"0" + FieldText : FieldText;
}

String FormatSmsIniTime(const String& HrsText, int Hrs, const String& MinText, int Min, const String& SecText,
                        int Sec) {
    String Result = SmsIniTimePart(HrsText, Hrs) + u":" + SmsIniTimePart(MinText, Min);
    if (Sec > 0) {
        Result += u":" + SmsIniTimePart(SecText, Sec);
    }
    return Result;
}

bool SmsIniHasDay(const String& Text, int Day) {
    return Text.find(static_cast<Char>(u'0' + Day)) != String::npos;
}

String SmsIniNumberedHeader(const String& Name, Char Letter, int Id) {
    const String Number = Id < 10 ? u"0" + IntToStr(Id) : IntToStr(Id);
    return u"[" + Name + u" " + String(1, Letter) + Number + u"]";
}

void SaveSmsIniLines(const TStrings& Lines, const String& Path) {
    TBytesStream Stream;
    Lines.SaveToStream(Stream);
    const std::filesystem::path Target = SaveTarget(Path);
    struct stat Old {};
    const bool Existed = stat(Target.c_str(), &Old) == 0;
    if (Existed) {
        CheckWritable(Target, Old, Path);
    }
    const std::string Prefix = TemporaryPrefix(Target);
    std::string Temporary = Prefix + "XXXXXX";
    const int Handle = mkstemp(Temporary.data());
    if (Handle < 0) {
        throw EFCreateError(u"Cannot create file \"" + Path + u"\". " + SystemMessage(errno));
    }
    if (Existed) {
        KeepOwnerAndMode(Handle, Old);
    } else {
        const mode_t Mask = umask(0);
        umask(Mask);
        fchmod(Handle, 0666 & ~Mask);
    }
    const TBytes Bytes = Stream.Bytes();
    std::size_t Done = 0;
    int Error = 0;
    while (Done < Bytes.size() && Error == 0) {
        const ssize_t Written = write(Handle, Bytes.data() + Done, Bytes.size() - Done);
        if (Written < 0 && errno != EINTR) {
            Error = errno;
        }
        Done += Written > 0 ? static_cast<std::size_t>(Written) : 0;
    }
    if (Error == 0 && fsync(Handle) != 0) {
        Error = errno;
    }
    if (close(Handle) != 0 && Error == 0) {
        Error = errno;
    }
    if (Error == 0 && rename(Temporary.c_str(), Target.c_str()) != 0) {
        Error = errno;
    }
    if (Error != 0) {
        unlink(Temporary.c_str());
        throw EFCreateError(u"Cannot write file \"" + Path + u"\". " + SystemMessage(Error));
    }
    RemoveStaleTemporaries(Prefix);
}

bool SetFileTimeStamp(const String& Path, int Selector, TDateTime When) {
    if (Selector < 0 || Selector > 1) {
        return false;
    }
    const int Handle = open(Utf16ToUtf8(Path).c_str(), O_WRONLY);
    if (Handle < 0) {
        return false;
    }
    timespec Times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    Times[Selector].tv_sec = static_cast<time_t>(DateTimeToUnix(When));
    Times[Selector].tv_nsec = 0;
    const bool Accepted = futimens(Handle, Times) == 0;
    close(Handle);
    return Accepted;
}

bool SetFileLastWriteTime(const String& Path, TDateTime When) {
    return SetFileTimeStamp(Path, 1, When);
}

} // namespace kx
