// CharTable.h: the start-up probes of the support units (character-type tables and case maps for
// the 8-bit code page and for UTF-16, the ANSI default character) and the small string routines
// the version reader and the image formats use.
// The tables are made by InitCharTableUnit() (each filled on first use) and dropped by
// DoneCharTableUnit(); the routines that use the wide case map need the unit started. Positions are 1-based.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kx {

class ESysError : public Exception {
public:
    using Exception::Exception;
};
class ESysInternalError : public ESysError {
public:
    using ESysError::ESysError;
};
class ESysRegistryError : public ESysError {
public:
    using ESysError::ESysError;
};

// Character-type flags of the tables.
constexpr Word C1_UPPER = 0x0001;
constexpr Word C1_LOWER = 0x0002;
constexpr Word C1_DIGIT = 0x0004;

void InitCharTableUnit();
void DoneCharTableUnit();

// The ANSI code page's replacement character.
AnsiChar AnsiDefaultChar();
Word AnsiCharType(AnsiChar Ch);
Word WideCharType(Char Ch);

// Characters 0..Last of Chars (Last is the array's highest index); Last -1 gives "".
AnsiString AnsiCharsToString(const AnsiChar* Chars, int Last);
String ReplaceCharInString(const String& Text, Char OldChar, Char NewChar);
String UpperCaseByMap(const String& Text);
// The text before the first occurrence of Sub (case ignored through the map); all of Text when absent.
String TextBeforeSubStr(const String& Sub, const String& Text);
// First (last) position at or after From holding Ch; 0 when absent or From is outside the text.
int CharPosFrom(const String& Text, Char Ch, int From);
int LastCharPosFrom(const String& Text, Char Ch, int From);
String TruncateAtNullChar(const String& Text);
// The 0-based offset of Sub in the NUL-terminated Text; -1 when either is missing or empty.
int FindWideSubStr(const Char* Text, const Char* Sub);

} // namespace kx
