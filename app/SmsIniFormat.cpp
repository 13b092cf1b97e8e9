// SmsIniFormat.cpp: the device file's line classes, reading state machine, value encodings and the
// replace-by-rename write.
#include "app/SmsIniFormat.h"

#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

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

// The two command replies have no telephones: a TELIDS there has no place in the window.
constexpr TSlotKey SlotKeys[] = {
    {u"TEL", u"NUMBER", 1},     {u"BALANCE", u"NUMBER", 1},          {u"BALANCE", u"SEND", 2},
    {u"BALANCE", u"ANSWER", 3}, {u"BALANCE", u"DEBTANSWER", 4},      {u"WEEKTIMER", u"TIME", 1},
    {u"WEEKTIMER", u"DAYS", 2}, {u"UNKNOWN COMMAND", u"PATTERN", 1}, {u"CONFIRM COMMAND", u"PATTERN", 1},
};

constexpr const char16_t* PatternSections[] = {u"LOW BALANCE", u"POWERUP", u"POWERDOWN", u"MESSAGE", u"COMMAND"};

constexpr const char16_t* ArgumentSections[] = {u"MESSAGE", u"COMMAND", u"WEEKTIMER", u"TEL"};

constexpr const char16_t* SingleValueSections[] = {u"BALANCE",   u"LOW BALANCE",     u"POWERUP",
                                                   u"POWERDOWN", u"UNKNOWN COMMAND", u"CONFIRM COMMAND"};

using TTextView = std::u16string_view;

TTextView TrimRightView(TTextView S) {
    std::size_t Last = S.size();
    while (Last > 0 && S[Last - 1] <= u' ') {
        --Last;
    }
    return S.substr(0, Last);
}

TTextView TrimView(TTextView S) {
    std::size_t First = 0;
    while (First < S.size() && S[First] <= u' ') {
        ++First;
    }
    return TrimRightView(S.substr(First));
}

bool SameLatinText(TTextView A, TTextView B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (std::size_t I = 0; I < A.size(); ++I) {
        if (UpCase(A[I]) != UpCase(B[I])) {
            return false;
        }
    }
    return true;
}

// The index of a single-value section's name (upper-cased) in SingleValueSections; -1 for others.
int SingleValueIndex(const String& Name) {
    for (std::size_t I = 0; I < std::size(SingleValueSections); ++I) {
        if (Name == SingleValueSections[I]) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

bool IsArgumentSection(TTextView Name) {
    for (const char16_t* Section : ArgumentSections) {
        if (SameLatinText(Name, Section)) {
            return true;
        }
    }
    return false;
}

int SlotOf(TTextView Section, TTextView Key) {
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

// The number of the standard comment a comment's text (what follows its ";") equals, trimmed; -1 for
// none. A ";" the text itself begins with is the operator's: ";;" is no empty standard comment.
int StandardCommentIndex(TTextView Text) {
    const TTextView Bare = TrimView(Text);
    for (int I = 0; I < SmsIniStandardCommentCount; ++I) {
        if (SameLatinText(Bare, StandardComments[I])) {
            return I;
        }
    }
    return -1;
}

// The headers (upper-cased names) before which the writer puts each standard comment, by number;
// "" is the end of the file. Comments 0 to 2 head the file, before whatever header comes first.
constexpr const char16_t* StandardCommentPlaces[SmsIniStandardCommentCount][2] = {
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {u"BALANCE", nullptr},
    {u"BALANCE", nullptr},
    {u"BALANCE", nullptr},
    {u"POWERUP", nullptr},
    {u"POWERDOWN", nullptr},
    {u"LOW BALANCE", nullptr},
    {u"MESSAGE", u"UNKNOWN COMMAND"},
    {u"UNKNOWN COMMAND", nullptr},
    {u"WEEKTIMER", u""},
    {u"WEEKTIMER", u""},
};

// The names of StandardCommentPlaces, each a header the writer puts standard comments before only
// the first time it writes a section of that name.
constexpr const char16_t* StandardCommentHeaders[] = {u"BALANCE",         u"POWERUP", u"POWERDOWN", u"LOW BALANCE",
                                                      u"UNKNOWN COMMAND", u"MESSAGE", u"WEEKTIMER"};
constexpr std::size_t StandardCommentHeaderCount = std::size(StandardCommentHeaders);

// The index of Name (upper-cased) in StandardCommentHeaders; -1 for others.
int StandardCommentHeader(TTextView Name) {
    for (std::size_t I = 0; I < StandardCommentHeaderCount; ++I) {
        if (Name == StandardCommentHeaders[I]) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

// Seen tells, by StandardCommentHeaders, which headers came before Before: a comment above the second
// timer is no longer where the writer puts the timers' comments.
bool StandsWhereWritten(int Index, TTextView Before, bool TopOfFile, const bool* Seen) {
    if (Index <= 2) {
        return TopOfFile;
    }
    const int Header = StandardCommentHeader(Before);
    if (Header >= 0 && Seen[Header]) {
        return false;
    }
    for (const char16_t* Place : StandardCommentPlaces[Index]) {
        if (Place != nullptr && Before == Place) {
            return true;
        }
    }
    return false;
}

// TIME as the editor writes it back meaning the same: hours, minutes and perhaps seconds, each of
// decimal digits alone and in range.
bool TimeReadsWhole(TTextView Text) {
    const int Max[3] = {23, 59, 59};
    int Part = 0;
    int Value = 0;
    bool Digits = false;
    for (std::size_t I = 0; I <= Text.size(); ++I) {
        if (I == Text.size() || Text[I] == u':') {
            if (!Digits || Value > Max[Part] || (I < Text.size() && ++Part > 2)) {
                return false;
            }
            Value = 0;
            Digits = false;
            continue;
        }
        if (Text[I] < u'0' || Text[I] > u'9') {
            return false;
        }
        Value = std::min(Value * 10 + (Text[I] - u'0'), 100);
        Digits = true;
    }
    return Part >= 1;
}

// DAYS whose every character selects a day.
bool DaysReadWhole(TTextView Text) {
    return std::all_of(Text.begin(), Text.end(), [](Char C) { return C >= u'1' && C <= u'7'; });
}

// One trimmed line taken apart, its parts pointing into the line.
struct TLineParts {
    TSmsIniLineKind Kind = TSmsIniLineKind::Other;
    TTextView Text;
    TTextView Key;
    TTextView Value;
    TTextView Whole;  // the value before the cut
    bool Cut = false; // the value was longer than it may be
};

TLineParts SplitLine(TTextView Line) {
    TLineParts Result;
    const TTextView Trimmed = TrimView(Line);
    if (Trimmed.empty()) {
        return Result;
    }
    if (Trimmed.front() == u';') {
        Result.Kind = TSmsIniLineKind::Comment;
        Result.Text = TrimView(Trimmed.substr(1));
        return Result;
    }
    if (Trimmed.front() == u'[' && Trimmed.back() == u']') {
        Result.Kind = TSmsIniLineKind::Header;
        Result.Text = Trimmed.substr(1, Trimmed.size() >= 2 ? Trimmed.size() - 2 : 0);
        return Result;
    }
    const std::size_t Equals = Trimmed.find(u'=');
    if (Equals == TTextView::npos) {
        return Result;
    }
    Result.Kind = TSmsIniLineKind::KeyLine;
    Result.Key = Trimmed.substr(0, Equals);
    Result.Whole = Trimmed.substr(Equals + 1);
    Result.Value = Result.Whole.substr(0, SmsIniValueLimit);
    Result.Cut = Result.Whole.size() > Result.Value.size();
    // Blanks the cut leaves at the end would go with the trimming of the line the writer makes of it.
    if (Result.Cut) {
        Result.Value = TrimRightView(Result.Value);
    }
    return Result;
}

// The decimal value of Text when it is 0 to Max, else 0.
int TimePart(const String& Text, int Max) {
    Integer Value = 0;
    if (!TryStrToInt(Text, Value) || Value < 0 || Value > Max) {
        return 0;
    }
    return Value;
}

} // namespace

std::size_t SmsIniListFit(std::u16string_view List, std::size_t Most) {
    if (List.size() <= Most) {
        return List.size();
    }
    const auto Separates = [](Char C) { return C == u',' || C <= u' '; };
    bool Quoted = false;
    std::size_t Fit = 0;
    for (std::size_t I = 0; I <= Most; ++I) {
        if (!Quoted && Separates(List[I])) {
            Fit = I;
        }
        Quoted = List[I] == u'"' ? !Quoted : Quoted;
    }
    while (Fit > 0 && Separates(List[Fit - 1])) {
        --Fit;
    }
    return Fit;
}

std::u16string_view SmsIniListRest(std::u16string_view List, std::size_t Kept) {
    while (Kept < List.size() && (List[Kept] == u',' || List[Kept] <= u' ')) {
        ++Kept;
    }
    return List.substr(std::min(Kept, List.size()));
}

const String& SmsIniStandardComment(int Index) {
    return StandardComments[Index];
}

bool IsStandardComment(const String& Text) {
    TTextView Bare = TrimView(Text);
    if (!Bare.empty() && Bare[0] == u';') {
        Bare.remove_prefix(1);
    }
    return StandardCommentIndex(Bare) >= 0;
}

bool IsSmsIniUssdRequest(std::u16string_view Request) {
    const TTextView Bare = TrimView(Request);
    return !Bare.empty() && (Bare[0] == u'*' || Bare[0] == u'#');
}

TSmsIniLine ClassifySmsIniLine(const String& Line) {
    const TLineParts Parts = SplitLine(Line);
    TSmsIniLine Result;
    Result.Kind = Parts.Kind;
    Result.Text = Parts.Text;
    Result.Key = Parts.Key;
    Result.Value = Parts.Value;
    return Result;
}

int SmsIniSlot(const String& Section, const String& Key) {
    return SlotOf(Section, Key);
}

bool SmsIniSectionStores(const String& Name, const String& Argument) {
    const Char Letter = Argument.empty() ? Char(0) : UpCase(Argument[0]);
    if (Name == u"TEL") {
        return true;
    }
    if (Name == u"MESSAGE") {
        return Letter == u'M';
    }
    if (Name == u"COMMAND") {
        return Letter == u'C';
    }
    if (Name == u"WEEKTIMER") {
        return Letter == u'T';
    }
    return SingleValueIndex(Name) >= 0;
}

// The reading state machine: the open section, the comments since the last header (at the end of
// the remark list until a header takes or drops them), the finished sections, and what is dropped.
class TSmsIniSections::TReader {
public:
    TReader(TSmsIniSections& Target, bool StoredOnly) : FTarget(Target), FStoredOnly(StoredOnly) {}

    void Line(TTextView Text, int Number) {
        const TLineParts Parts = SplitLine(Text);
        switch (Parts.Kind) {
        case TSmsIniLineKind::Comment:
            Comment(Parts.Text, Number);
            break;
        case TSmsIniLineKind::Header:
            Header(Parts.Text, Number);
            break;
        case TSmsIniLineKind::KeyLine:
            KeyLine(Parts, Number);
            break;
        case TSmsIniLineKind::Other:
            OtherLine(TrimView(Text), Number);
            break;
        }
    }

    void Finish() {
        Commit();
        TakeStandardComments(TTextView());
        DropComments(TSmsIniDropKind::CommentsAtEnd, FHeader);
        FTarget.FRemarks.resize(FPendingRemarks);
    }

private:
    TSpan SpanOf(TTextView Part) const {
        return {static_cast<std::uint32_t>(Part.data() - FTarget.FText.data()),
                static_cast<std::uint32_t>(Part.size())};
    }

    void Drop(TSmsIniDropKind Kind, TSpan Header, TSpan Text, int Line, int LastLine) {
        if (FTarget.FDropped.size() < SmsIniDroppedKept) {
            FTarget.FDropped.push_back({Kind, Header, Text, Line, LastLine});
        }
        ++FTarget.FDroppedCount;
        if (Kind == TSmsIniDropKind::UnreadTime || Kind == TSmsIniDropKind::UnreadDays) {
            ++FTarget.FShownOtherwiseCount;
        }
    }

    // The comments read since the last header, when no row takes them as its remark. Empty ones say
    // nothing, so they alone are not named.
    void DropComments(TSmsIniDropKind Kind, TSpan Header) {
        int First = 0;
        int Last = 0;
        for (std::size_t I = 0; I < FPendingLines.size(); ++I) {
            if (FTarget.FRemarks[FPendingRemarks + I].Length > 0) {
                First = First > 0 ? First : FPendingLines[I];
                Last = FPendingLines[I];
            }
        }
        if (First > 0) {
            Drop(Kind, Header, TSpan(), First, Last);
        }
    }

    void Comment(TTextView Text, int Number) {
        FTarget.FRemarks.push_back(SpanOf(Text));
        FPendingLines.push_back(Number);
    }

    // A standard comment is the writer's own only where the writer puts it: at the start of the
    // comments before the header it belongs to (Before, upper-cased; empty at the end of the file),
    // once in a file. Elsewhere, or given again, its text is an operator's remark like any other, so
    // a remark that happens to equal one survives a save and a load.
    void TakeStandardComments(TTextView Before) {
        const bool TopOfFile = FHeader.Length == 0;
        std::size_t Taken = 0;
        for (; Taken < FPendingLines.size(); ++Taken) {
            const TSpan Text = FTarget.FRemarks[FPendingRemarks + Taken];
            if (Text.Length == 0) {
                continue;
            }
            const int Index = StandardCommentIndex(FTarget.Slice(Text));
            if (Index < 0 || FStandardTaken[Index] || !StandsWhereWritten(Index, Before, TopOfFile, FHeaderSeen)) {
                break;
            }
            FStandardTaken[Index] = true;
        }
        std::vector<TSpan>& Remarks = FTarget.FRemarks;
        Remarks.erase(Remarks.begin() + static_cast<std::ptrdiff_t>(FPendingRemarks),
                      Remarks.begin() + static_cast<std::ptrdiff_t>(FPendingRemarks + Taken));
        FPendingLines.erase(FPendingLines.begin(), FPendingLines.begin() + static_cast<std::ptrdiff_t>(Taken));
    }

    void Header(TTextView Inner, int Number) {
        // The brackets stand just outside the inner text.
        const TSpan Whole{static_cast<std::uint32_t>(Inner.data() - FTarget.FText.data() - 1),
                          static_cast<std::uint32_t>(Inner.size() + 2)};
        const std::size_t Blank = Inner.find(u' ');
        if (Blank != TTextView::npos && IsArgumentSection(Inner.substr(0, Blank))) {
            const TTextView Argument = Inner.substr(Blank + 1, SmsIniValueLimit);
            Begin(Inner.substr(0, Blank), Argument, Whole, Number);
            if (FStores && Inner.size() - Blank - 1 > Argument.size()) {
                Drop(TSmsIniDropKind::LongArgument, Whole, TSpan(), Number, Number);
            }
            return;
        }
        Begin(Inner, Inner.substr(Inner.size()), Whole, Number);
    }

    // A key line inside a section that stores nothing goes with that section.
    // A key given again replaces the value read before.
    void KeyLine(const TLineParts& Parts, int Number) {
        const TSpan Key = SpanOf(Parts.Key);
        if (!FOpen) {
            Drop(TSmsIniDropKind::Key, TSpan(), Key, Number, Number);
            return;
        }
        if (!FStores) {
            return;
        }
        const int Slot = SlotOf(FName, Parts.Key);
        if (Slot <= 0) {
            Drop(TSmsIniDropKind::Key, FHeader, Key, Number, Number);
            return;
        }
        if (FSlotLines[Slot] > 0) {
            Drop(TSmsIniDropKind::RepeatedKey, FHeader, Key, FSlotLines[Slot], Number);
        }
        FSlotLines[Slot] = Number;
        FCurrent.Params[Slot] = SpanOf(Parts.Value);
        if (Parts.Cut && Parts.Key == u"TELIDS") {
            const std::size_t Fit = SmsIniListFit(Parts.Whole, SmsIniValueLimit);
            FCurrent.Params[Slot] = SpanOf(Parts.Whole.substr(0, Fit));
            Drop(TSmsIniDropKind::LongList, FHeader, SpanOf(SmsIniListRest(Parts.Whole, Fit)), Number, Number);
        } else if (Parts.Cut) {
            Drop(TSmsIniDropKind::LongValue, FHeader, Key, Number, Number);
        }
    }

    void OtherLine(TTextView Trimmed, int Number) {
        if (Trimmed.empty() || (FOpen && !FStores)) {
            return;
        }
        Drop(TSmsIniDropKind::Text, FOpen ? FHeader : TSpan(), SpanOf(Trimmed), Number, Number);
    }

    void Begin(TTextView Name, TTextView Argument, TSpan Whole, int Number) {
        Commit();
        FOpen = true;
        FName = UpperCase(String(Name));
        TakeStandardComments(FName);
        if (const int Header = StandardCommentHeader(FName); Header >= 0) {
            FHeaderSeen[Header] = true;
        }
        FHeader = Whole;
        FStores = SmsIniSectionStores(FName, String(Argument));
        // Only the row sections keep a remark (the argument ones, when they store).
        if (!FStores || !IsArgumentSection(Name)) {
            DropComments(TSmsIniDropKind::CommentsBefore, Whole);
        }
        if (!FStores) {
            Drop(TSmsIniDropKind::Section, Whole, TSpan(), Number, Number);
        }
        // A single-value section given again replaces every value of the one read before.
        const int Single = FStores ? SingleValueIndex(FName) : -1;
        if (Single >= 0) {
            TSeen& Earlier = FSingles[Single];
            if (Earlier.Line > 0) {
                Drop(TSmsIniDropKind::RepeatedSection, Earlier.Header, TSpan(), Earlier.Line, Number);
            }
            Earlier = {Whole, Number};
        }
        std::fill(std::begin(FSlotLines), std::end(FSlotLines), 0);
        const int RemarkLine = FPendingLines.empty() ? 0 : FPendingLines.front();
        const int RemarkLastLine = FPendingLines.empty() ? 0 : FPendingLines.back();
        FPendingLines.clear();
        FSkipping = FStoredOnly && !FStores;
        std::vector<TSpan>& Remarks = FTarget.FRemarks;
        if (FSkipping) {
            Remarks.resize(FPendingRemarks);
            return;
        }
        FCurrent.Name = SpanOf(Name);
        FCurrent.Params[0] = SpanOf(Argument);
        FCurrent.FirstRemark = static_cast<std::uint32_t>(FPendingRemarks);
        FCurrent.RemarkCount = static_cast<std::uint32_t>(Remarks.size() - FPendingRemarks);
        FCurrent.Line = Number;
        FCurrent.RemarkLine = RemarkLine;
        FCurrent.RemarkLastLine = RemarkLastLine;
        FPendingRemarks = Remarks.size();
    }

    // A value the window would show as something else is written back as what it shows.
    void DropUnreadValue(TSmsIniDropKind Kind, int Slot) {
        if (FSlotLines[Slot] > 0) {
            Drop(Kind, FHeader, FCurrent.Params[Slot], FSlotLines[Slot], FSlotLines[Slot]);
        }
    }

    void CheckValuesRead() {
        if (FName == u"WEEKTIMER") {
            if (!TimeReadsWhole(FTarget.Slice(FCurrent.Params[1]))) {
                DropUnreadValue(TSmsIniDropKind::UnreadTime, 1);
            }
            if (!DaysReadWhole(FTarget.Slice(FCurrent.Params[2]))) {
                DropUnreadValue(TSmsIniDropKind::UnreadDays, 2);
            }
        }
        // A USSD request empties the number box, and a save then writes no number.
        if (FName == u"BALANCE" && IsSmsIniUssdRequest(FTarget.Slice(FCurrent.Params[2])) &&
            !TrimView(FTarget.Slice(FCurrent.Params[1])).empty()) {
            DropUnreadValue(TSmsIniDropKind::UssdNumber, 1);
        }
    }

    void Commit() {
        if (FOpen && FStores) {
            CheckValuesRead();
        }
        if (FOpen && !FSkipping) {
            std::copy(std::begin(FSlotLines), std::end(FSlotLines), std::begin(FCurrent.ParamLines));
            FTarget.FSections.push_back(FCurrent);
        }
        FCurrent = TEntry();
        FOpen = false;
        FSkipping = false;
    }

    TSmsIniSections& FTarget;
    const bool FStoredOnly;
    TEntry FCurrent;
    String FName;  // the open section's name, upper-cased
    TSpan FHeader; // the last header read, brackets included; kept after its section is committed
    bool FOpen = false;
    bool FStores = false;            // the open section fills a row or a box
    bool FSkipping = false;          // the open section stores nothing and is not kept
    std::size_t FPendingRemarks = 0; // where the comments read since the last header begin
    std::vector<int> FPendingLines;  // the line of each of them
    bool FStandardTaken[SmsIniStandardCommentCount] = {};
    bool FHeaderSeen[StandardCommentHeaderCount] = {}; // by StandardCommentHeaders
    int FSlotLines[KeptSlots] = {};                    // the line of the key that filled each slot of the open section
    struct TSeen {
        TSpan Header;
        int Line = 0; // 0: not read yet
    };
    TSeen FSingles[std::size(SingleValueSections)]; // the last of each single-value section read
};

TSmsIniSections::TSmsIniSections(std::u16string_view Text, bool StoredOnly) : FText(Text) {
    Assert(Text.size() <= UINT32_MAX, "positions in the text are 32-bit");
    TReader Reader(*this, StoredOnly);
    int Number = 0;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        // A plain scan: find_first_of looks each character up in the set of two.
        std::size_t End = Start;
        while (End < Text.size() && Text[End] != u'\r' && Text[End] != u'\n') {
            ++End;
        }
        Reader.Line(Text.substr(Start, End - Start), ++Number);
        const bool CrLf = End + 1 < Text.size() && Text[End] == u'\r' && Text[End + 1] == u'\n';
        Start = End + (CrLf ? 2 : 1);
    }
    Reader.Finish();
}

std::vector<TSmsIniDropped> TSmsIniSections::Dropped() const {
    std::vector<TSmsIniDropped> Result;
    Result.reserve(FDropped.size());
    for (const TDrop& Drop : FDropped) {
        Result.push_back({Drop.Kind, String(Slice(Drop.Header)), String(Slice(Drop.Text)), Drop.Line, Drop.LastLine});
    }
    return Result;
}

TSmsIniSection TSmsIniSections::Section(std::size_t Index) const {
    const TEntry& Entry = FSections[Index];
    TSmsIniSection Result;
    Result.Name = UpperCase(String(Slice(Entry.Name)));
    for (int Slot = 0; Slot < KeptSlots; ++Slot) {
        Result.Params[Slot] = Slice(Entry.Params[Slot]);
    }
    Result.Remark.reserve(Entry.RemarkCount);
    for (std::uint32_t I = 0; I < Entry.RemarkCount; ++I) {
        Result.Remark.emplace_back(Slice(FRemarks[Entry.FirstRemark + I]));
    }
    Result.Line = Entry.Line;
    std::copy(std::begin(Entry.ParamLines), std::end(Entry.ParamLines), std::begin(Result.ParamLines));
    Result.RemarkLine = Entry.RemarkLine;
    Result.RemarkLastLine = Entry.RemarkLastLine;
    return Result;
}

std::vector<TSmsIniSection> ReadSmsIniSections(const TStrings& Lines) {
    String Text;
    for (Integer I = 0; I < Lines.Count(); ++I) {
        Text += Lines.Strings(I);
        Text += u'\n';
    }
    const TSmsIniSections Sections(Text, false);
    std::vector<TSmsIniSection> Result;
    Result.reserve(Sections.Count());
    for (std::size_t I = 0; I < Sections.Count(); ++I) {
        Result.push_back(Sections.Section(I));
    }
    return Result;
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

bool TrySmsIniNumber(const String& Text, Int64& Value) {
    const String Bare = Trim(Text);
    const std::size_t Signed = !Bare.empty() && (Bare[0] == u'+' || Bare[0] == u'-') ? 1 : 0;
    if (Bare.size() == Signed || !std::all_of(Bare.begin() + static_cast<std::ptrdiff_t>(Signed), Bare.end(),
                                              [](Char C) { return C >= u'0' && C <= u'9'; })) {
        return false;
    }
    return TryStrToInt64(Bare, Value);
}

String SmsIniNumberedHeader(const String& Name, Char Letter, int Id) {
    const String Number = Id < 10 ? u"0" + IntToStr(Id) : IntToStr(Id);
    return u"[" + Name + u" " + String(1, Letter) + Number + u"]";
}

TBytes ReadSmsIniBytes(TStream& Stream, const String& Name) {
    constexpr std::size_t Most = static_cast<std::size_t>(SmsIniFileSizeLimit) + 1;
    constexpr std::size_t Step = 64 * 1024;
    TBytes Bytes;
    // The size a seekable stream tells only sizes the first read's room (one byte more, to see the
    // end in the same read): the reading itself stops at the limit whatever it says.
    if (Stream.Seek(0, soCurrent) >= 0) {
        const Int64 Left = Stream.Size() - Stream.Position();
        Bytes.reserve(static_cast<std::size_t>(std::clamp<Int64>(Left + 1, 1, static_cast<Int64>(Most))));
    }
    while (Bytes.size() < Most) {
        const std::size_t Done = Bytes.size();
        const std::size_t Room = Bytes.capacity() > Done ? Bytes.capacity() - Done : Step;
        Bytes.resize(Done + std::min(Room, Most - Done));
        const Int64 Read = Stream.Read(Bytes.data() + Done, static_cast<Int64>(Bytes.size() - Done));
        Bytes.resize(Done + static_cast<std::size_t>(std::max<Int64>(Read, 0)));
        if (Read <= 0) {
            break;
        }
    }
    if (Bytes.size() == Most) {
        throw Exception(u"The file \"" + Name + u"\" is longer than " + IntToStr(SmsIniFileSizeLimit) +
                        u" bytes; a device file never is");
    }
    return Bytes;
}

namespace {

// The device reads a key's value up to the end of its line: a line break inside a value would cut
// it there and leave the rest as a line of its own. Only remarks hold several lines, and they come
// as one comment line each.
void RefuseBrokenLines(const TStrings& Lines) {
    String Header;
    for (Integer I = 0; I < Lines.Count(); ++I) {
        const String Line = Lines.Strings(I);
        if (Line.find_first_of(u"\r\n") == String::npos) {
            if (!Line.empty() && Line.front() == u'[') {
                Header = Line;
            }
            continue;
        }
        const String Key = Line.substr(0, std::min(Line.find(u'='), Line.find_first_of(u"\r\n")));
        throw Exception(u"Cannot save: the value of " + Key + (Header.empty() ? String() : u" in " + Header) +
                        u" holds a line break, which the device would read as the end of its line");
    }
}

} // namespace

void SaveSmsIniLines(const TStrings& Lines, const String& Path) {
    RefuseBrokenLines(Lines);
    TOwnedPtr<TReplacingFileStream> File(New<TReplacingFileStream>(Path));
    Lines.SaveToStream(*File);
    File->Commit();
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
