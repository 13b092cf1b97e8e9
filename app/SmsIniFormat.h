// SmsIniFormat.h: the device file SMS.INI as text: its line classes, its sections with their value
// slots, the standard comment lines, the defaults written for blank values, the TIME and DAYS
// encodings, and the safe replacement of the file on disk.
// The reading state machine runs over the file's text without touching the window, so the loader
// can check every value before it empties a table. Keys compare with exact case, section names
// without regard to the case of Latin letters; values and arguments keep at most 255 characters.
#pragma once

#include "platform/rtl/Types.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kx {

class TStream;
class TStrings;

constexpr int SmsIniStandardCommentCount = 13;
constexpr int SmsIniValueLimit = 255;
constexpr int SmsIniSlotCount = 7;
// The device knows messages, commands and timers by these numbers, from 1.
constexpr int SmsIniLastMessage = 50;
constexpr int SmsIniLastCommand = 20;
constexpr int SmsIniLastTimer = 10;
// No device file comes near it: the largest one the writer makes from what the tables hold
// (telephones 1 to 255, 50 messages, 20 commands, 10 timers, every value, list and remark as long as
// its field keeps, each remark broken into one-character lines, in UTF-8 at three bytes a character)
// is under 400 KB. The rest of the mebibyte leaves room for hand-written comments and sections the
// device ignores.
constexpr std::int64_t SmsIniFileSizeLimit = 1024 * 1024;

// The bytes of a device file from Stream's position to its end. At most the limit and one byte more
// are read, whatever the stream says its size is (a pipe tells none, a file may grow while read);
// a longer file is refused with an Exception naming Name.
TBytes ReadSmsIniBytes(TStream& Stream, const String& Name);

// The fixed comment texts by number; each is written as "; " and the text.
const String& SmsIniStandardComment(int Index);
// True when Text (one leading ";" dropped, trimmed) equals a standard comment, Latin case ignored.
// The reading takes such a line for the writer's own only where the writer puts it (TSmsIniSections).
bool IsStandardComment(const String& Text);

// A balance request beginning with "*" or "#" (after blanks, which the writer trims) is USSD: it
// goes to the network itself and has no number.
bool IsSmsIniUssdRequest(std::u16string_view Request);

inline constexpr const char16_t* SmsIniLowBalanceDefault = u"Недостаточно средств на счету: #v";
inline constexpr const char16_t* SmsIniWriterRejectedDefault = u"Unknown command";
inline constexpr const char16_t* SmsIniConfirmDefault = u"Command #v accepted";
// The loader's default differs from the writer's: the device shows the longer one after a load.
inline constexpr const char16_t* SmsIniLoaderRejectedDefault = u"Unknown command or invalid telephone number";

enum class TSmsIniLineKind { Comment, Header, KeyLine, Other };

// One trimmed line taken apart: Text is the comment text (trimmed) or the header's inner text
// (untrimmed); Key and Value are a key line's parts, the value cut at 255 characters.
struct TSmsIniLine {
    TSmsIniLineKind Kind = TSmsIniLineKind::Other;
    String Text;
    String Key;
    String Value;
};

TSmsIniLine ClassifySmsIniLine(const String& Line);

// The slot 1 to 4 a key fills in the section named Section (upper-cased); -1 when it fills none.
int SmsIniSlot(const String& Section, const String& Key);

// One section as read: Name upper-cased (Latin letters), Params[0] the header's argument, 1 to 4 the
// key values; Remark the comments read between the previous header and this one.
struct TSmsIniSection {
    String Name;
    String Params[SmsIniSlotCount];
    std::vector<String> Remark;
    int Line = 0;                           // 1-based line of the header
    int ParamLines[SmsIniSlotCount] = {};   // the line of the key that filled each value slot; 0: none
    int RemarkLine = 0, RemarkLastLine = 0; // the first and last line of the remark's comments; 0: none
};

// The length of the longest start of a TELIDS list that holds whole entries only and at most Most
// characters, the separators at its end left off: a list cut inside an entry ("1,12" of "1,123")
// would name another telephone. Entries are separated as the platform's comma lists separate them,
// by "," or blanks outside double quotes.
std::size_t SmsIniListFit(std::u16string_view List, std::size_t Most);
// The entries of List after its first Kept characters.
std::u16string_view SmsIniListRest(std::u16string_view List, std::size_t Kept);

// A part of a file that the reading puts into no value slot and no remark, so a save, which writes
// only its own layout, leaves it out: a section that stores nothing (with its key and text lines),
// a key the section has no slot for or a key line before any section, a line of another class that
// is not blank, and the comment lines (standard ones aside) that precede a section without a remark
// (a single-value section, a section that stores nothing) or that no section follows. So do a
// single-value section and a key given again, whose later values replace them, and the characters
// of a value or a stored section's argument after its 255th (a TELIDS list loses the entries that do
// not fit whole). A value the window shows as another
// is written back as that other: a timer's TIME or DAYS that does not read whole (an hour of 24,
// "7.30", a day "9"), and the balance number beside a USSD request, which empties it.
enum class TSmsIniDropKind {
    Section,
    Key,
    Text,
    CommentsBefore,
    CommentsAtEnd,
    RepeatedSection,
    RepeatedKey,
    LongValue,
    LongList,
    LongArgument,
    UnreadTime,
    UnreadDays,
    UssdNumber
};

struct TSmsIniDropped {
    TSmsIniDropKind Kind = TSmsIniDropKind::Section;
    // The header as written, brackets included ("[tel 1]"): of the section dropped, of the one the key
    // or text stands in, of the one the comments precede, of the last one before comments at the end;
    // "" when there is none.
    String Header;
    // The key, or the trimmed line of text, or the value a window shows as another, or the entries a
    // list loses; "" for a section, an argument and comments.
    String Text;
    int Line = 0;
    // The last of the comment lines; the line that gives a repeated section or key again; Line for
    // the other kinds.
    int LastLine = 0;
};

// The reading keeps this many dropped parts to name and counts the rest: a message naming thousands
// would help nobody.
constexpr std::size_t SmsIniDroppedKept = 20;

// Whether a section of this name (upper-cased) and header argument fills a row or a box when
// committed: the four row sections need their letter ("M", "C", "T") except TEL, the six
// single-value sections need nothing, every other name stores nothing.
bool SmsIniSectionStores(const String& Name, const String& Argument);

// The sections of a file's text (lines end at CR LF, CR or LF), read in one pass and kept as
// positions in the text, which must outlive them; Section() gives one with its values as strings.
// With StoredOnly a section that stores nothing is skipped as soon as its header is read, with its
// key lines and the comments before it, so sections the device ignores cost nothing beyond the
// text, and each kept one a few dozen bytes.
class TSmsIniSections {
public:
    TSmsIniSections(std::u16string_view Text, bool StoredOnly);

    std::size_t Count() const { return FSections.size(); }
    TSmsIniSection Section(std::size_t Index) const;
    // The parts dropped, in the order the reading finds them (a repeated section or key when it is
    // given again): all of them are counted, the first SmsIniDroppedKept kept.
    std::size_t DroppedCount() const { return FDroppedCount; }
    // Of DroppedCount, the timer values the window shows, and a save writes, as it reads them.
    std::size_t ShownOtherwiseCount() const { return FShownOtherwiseCount; }
    std::vector<TSmsIniDropped> Dropped() const;

private:
    class TReader;

    // Part of the text: its first character's position and its length.
    struct TSpan {
        std::uint32_t Start = 0;
        std::uint32_t Length = 0;
    };
    // Slots 5 and 6 are never filled.
    static constexpr int KeptSlots = 5;
    struct TEntry {
        TSpan Name; // as written; Section() upper-cases it
        TSpan Params[KeptSlots];
        std::uint32_t FirstRemark = 0; // into FRemarks
        std::uint32_t RemarkCount = 0;
        int Line = 0;
        int ParamLines[KeptSlots] = {};
        int RemarkLine = 0;
        int RemarkLastLine = 0;
    };

    struct TDrop {
        TSmsIniDropKind Kind;
        TSpan Header;
        TSpan Text;
        int Line;
        int LastLine;
    };

    std::u16string_view Slice(TSpan Span) const { return FText.substr(Span.Start, Span.Length); }

    std::u16string_view FText;
    std::vector<TEntry> FSections;
    std::vector<TSpan> FRemarks; // the remark lines of every kept section, in file order
    std::vector<TDrop> FDropped; // at most SmsIniDroppedKept
    std::size_t FDroppedCount = 0;
    std::size_t FShownOtherwiseCount = 0;
};

// Every section in file order, those of unknown names included (they store nothing); the list's
// items are the lines.
std::vector<TSmsIniSection> ReadSmsIniSections(const TStrings& Lines);

// TIME as read: Set false when the text has no ":"; a part that is not a number, is negative or is
// out of range reads as 0.
struct TSmsIniTime {
    bool Set = false;
    int Hrs = 0;
    int Min = 0;
    int Sec = 0;
};

TSmsIniTime ParseSmsIniTime(const String& Text);
// One TIME part from a field's text and integer value: "0" goes before values of 9 and less.
String SmsIniTimePart(const String& FieldText, int Value);
// Hours and minutes, then seconds only when above 0.
String FormatSmsIniTime(const String& HrsText, int Hrs, const String& MinText, int Min, const String& SecText, int Sec);
// Day 1 (Monday) to 7 (Sunday) is selected when its digit stands anywhere in Text.
bool SmsIniHasDay(const String& Text, int Day);

// A section's number or a TELIDS list's entry as a number: blanks around, an optional sign and
// decimal digits ("003" and "+3" are 3), read by the platform's 64-bit reading; false for other text
// and for a number of more than 64 bits.
bool TrySmsIniNumber(const String& Text, Int64& Value);

// "[NAME L07]" for numbers below 10, "[NAME L12]" above.
String SmsIniNumberedHeader(const String& Name, Char Letter, int Id);

// Replaces Path with the bytes of Lines (in their encoding, with its mark): written to a new file
// in the same folder first and renamed over Path, so a failed write leaves the old file whole.
// A symbolic link is written through (the file it leads to is replaced; the link stays); the new
// file keeps the old one's mode, and its owner and group where the process may set them. A file
// that may not be written is refused with EFCreateError and left as it was. A successful save
// removes what earlier interrupted saves of the same file left behind. A line holding a line break
// (a value of one line that took one) is refused with a message naming its key and section, before
// anything is written.
void SaveSmsIniLines(const TStrings& Lines, const String& Path);

// Sets a time of an existing file, When taken as UTC: Selector 0 last access, 1 last write, 2
// creation (which this system does not keep, so false); false on any failure.
bool SetFileTimeStamp(const String& Path, int Selector, TDateTime When);
bool SetFileLastWriteTime(const String& Path, TDateTime When);

} // namespace kx
