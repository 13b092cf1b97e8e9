// SmsIniFormat.h: the device file SMS.INI as text: its line classes, its sections with their value
// slots, the standard comment lines, the defaults written for blank values, the TIME and DAYS
// encodings, and the safe replacement of the file on disk.
// The file is a list of lines (the string list detects the byte-order mark; without one the text is
// UTF-16 LE). ReadSmsIniSections runs the reading state machine over the lines without touching the
// window, so the loader can check every value before it empties a table. Keys compare with exact
// case, section names without regard to the case of Latin letters; values and arguments keep at
// most 255 characters.
#pragma once

#include "platform/rtl/Types.h"

#include <vector>

namespace kx {

class TStrings;

constexpr int SmsIniStandardCommentCount = 13;
constexpr int SmsIniValueLimit = 255;
constexpr int SmsIniSlotCount = 7;

// The fixed comment texts by number; each is written as "; " and the text.
const String& SmsIniStandardComment(int Index);
// True when Text (one leading ";" dropped, trimmed) equals a standard comment, Latin case ignored.
bool IsStandardComment(const String& Text);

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

// Reads the file Path into Lines, choosing its encoding: a byte-order mark names it; without one, a
// file with a zero byte (or none at all) is UTF-16 LE, and 8-bit text is read as UTF-8 when it is
// valid UTF-8 (Lines then keep UTF-8, so it is written back with its mark) and refused otherwise.
// Raises EReadError naming the file when it refuses, and the platform's file errors; Lines change
// only when the file is read.
void LoadSmsIniLines(TStrings& Lines, const String& Path);

// The slot 1 to 4 a key fills in the section named Section (upper-cased); -1 when it fills none.
int SmsIniSlot(const String& Section, const String& Key);

// One section as read: Name upper-cased (Latin letters), Params[0] the header's argument, 1 to 4 the
// key values; Remark the comments read between the previous header and this one.
struct TSmsIniSection {
    String Name;
    String Params[SmsIniSlotCount];
    std::vector<String> Remark;
    int Line = 0; // 1-based line of the header
};

// Every section in file order, those of unknown names included (they store nothing).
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

// "[NAME L07]" for numbers below 10, "[NAME L12]" above.
String SmsIniNumberedHeader(const String& Name, Char Letter, int Id);

// Replaces Path with the bytes of Lines (in their encoding, with its mark): written to a new file
// in the same folder first and renamed over Path, so a failed write leaves the old file whole.
// A symbolic link is written through (the file it leads to is replaced; the link stays); the new
// file keeps the old one's mode, and its owner and group where the process may set them. A file
// that may not be written is refused with EFCreateError and left as it was. A successful save
// removes what earlier interrupted saves of the same file left behind.
void SaveSmsIniLines(const TStrings& Lines, const String& Path);

// Sets a time of an existing file, When taken as UTC: Selector 0 last access, 1 last write, 2
// creation (which this system does not keep, so false); false on any failure.
bool SetFileTimeStamp(const String& Path, int Selector, TDateTime When);
bool SetFileLastWriteTime(const String& Path, TDateTime When);

} // namespace kx
