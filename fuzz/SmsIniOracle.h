// SmsIniOracle.h: what a load of a device file and a save answering Yes may do to it, checked
// line by line with a reading of its own (not the editor's reader): every line of the file that the
// saved file does not keep, or keeps changed, was named at load; a file loaded without a word saves
// as it was or in the editor's layout of the same values, in its own encoding; and a second load and
// save change nothing. Shared by the editor's fuzz target and the app tests' generated files.
// A line is kept when the saved file has it in the section of the same identity (names without
// regard to case, numbers read as decimal integers: [tel 007] is [TEL 7]) with a value the format
// reads the same: the balance and reply texts are written trimmed, a blank reply or low-balance text
// takes its default, TIME and DAYS are written in their one form. A comment is kept before the same
// header; one of the editor's standard comments anywhere, as long as the saved file has as many of
// its kind. Blank lines and empty comments carry nothing.
#pragma once

#include "app/MainF.h"
#include "app/SmsIniFormat.h"
#include "editors/DBEditKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kx::oracle {

// The file's text as its bytes say: the mark, or (none) a zero byte for UTF-16 LE and UTF-8
// otherwise. Valid is false for bytes that are no text of that encoding.
struct TDecoded {
    String Text;
    std::string Mark; // the mark the editor writes back
    bool Valid = true;
};

inline void AppendUtf16(TDecoded& Out, const std::string& Bytes, std::size_t From, bool BigEndian) {
    for (std::size_t I = From; I + 1 < Bytes.size(); I += 2) {
        const auto Hi = static_cast<unsigned char>(Bytes[BigEndian ? I : I + 1]);
        const auto Lo = static_cast<unsigned char>(Bytes[BigEndian ? I + 1 : I]);
        Out.Text += static_cast<Char>(Hi << 8 | Lo);
    }
}

inline void AppendUtf8(TDecoded& Out, const std::string& Bytes, std::size_t From) {
    for (std::size_t I = From; I < Bytes.size();) {
        const auto Lead = static_cast<unsigned char>(Bytes[I]);
        const int More = Lead < 0x80                   ? 0
                         : Lead >= 0xC2 && Lead < 0xE0 ? 1
                         : Lead >= 0xE0 && Lead < 0xF0 ? 2
                         : Lead >= 0xF0 && Lead < 0xF5 ? 3
                                                       : -1;
        char32_t Code = More == 0 ? Lead : More == 1 ? Lead & 0x1F : More == 2 ? Lead & 0x0F : Lead & 0x07;
        bool Good = More >= 0 && I + More < Bytes.size();
        for (int K = 1; Good && K <= More; ++K) {
            const auto Next = static_cast<unsigned char>(Bytes[I + K]);
            Good = (Next & 0xC0) == 0x80;
            Code = Code << 6 | (Next & 0x3F);
        }
        const char32_t Least[4] = {0, 0x80, 0x800, 0x10000};
        if (!Good || Code < Least[More] || Code > 0x10FFFF || (Code >= 0xD800 && Code < 0xE000)) {
            Out.Valid = false;
            return;
        }
        if (Code >= 0x10000) {
            Out.Text += static_cast<Char>(0xD800 + ((Code - 0x10000) >> 10));
            Out.Text += static_cast<Char>(0xDC00 + ((Code - 0x10000) & 0x3FF));
        } else {
            Out.Text += static_cast<Char>(Code);
        }
        I += static_cast<std::size_t>(More) + 1;
    }
}

inline TDecoded Decode(const std::string& Bytes) {
    TDecoded Out;
    if (Bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        Out.Mark = Bytes.substr(0, 3);
        AppendUtf8(Out, Bytes, 3);
    } else if (Bytes.rfind("\xFF\xFE", 0) == 0 || Bytes.rfind("\xFE\xFF", 0) == 0) {
        Out.Mark = Bytes.substr(0, 2);
        AppendUtf16(Out, Bytes, 2, Bytes[0] == '\xFE');
    } else if (Bytes.empty() || Bytes.find('\0') != std::string::npos) {
        Out.Mark = "\xFF\xFE";
        AppendUtf16(Out, Bytes, 0, false);
    } else {
        Out.Mark = "\xEF\xBB\xBF";
        AppendUtf8(Out, Bytes, 0);
    }
    return Out;
}

inline String Trimmed(const String& S) {
    std::size_t First = 0;
    std::size_t Last = S.size();
    while (First < Last && S[First] <= u' ') {
        ++First;
    }
    while (Last > First && S[Last - 1] <= u' ') {
        --Last;
    }
    return S.substr(First, Last - First);
}

inline String AsciiUpper(String S) {
    for (Char& C : S) {
        C = C >= u'a' && C <= u'z' ? static_cast<Char>(C - 32) : C;
    }
    return S;
}

enum class TKind { Nothing, Comment, Header, Key, Other };

struct TLine {
    TKind Kind = TKind::Nothing;
    String Text; // a comment's text; a header's identity
    String Key;
    String Value;
    int Section = -1; // the header line (1-based) of the section the line stands in; 0 before any
};

// A section number as the format reads it: a decimal integer, blanks around it; "?" and the text
// for anything else, which names no section the editor writes.
inline String Decimal(const String& Text) {
    const String Bare = Trimmed(Text);
    std::size_t At = !Bare.empty() && (Bare[0] == u'+' || Bare[0] == u'-') ? 1 : 0;
    if (At == Bare.size() || !std::all_of(Bare.begin() + static_cast<std::ptrdiff_t>(At), Bare.end(),
                                          [](Char C) { return C >= u'0' && C <= u'9'; })) {
        return u"?" + Text;
    }
    const bool Negative = Bare[0] == u'-';
    while (At + 1 < Bare.size() && Bare[At] == u'0') {
        ++At;
    }
    const String Digits = Bare.substr(At);
    return (Negative && Digits != u"0" ? u"-" : u"") + Digits;
}

inline String Identity(const String& Inner) {
    const std::size_t Blank = Inner.find(u' ');
    const String Name = AsciiUpper(Inner.substr(0, Blank));
    if (Blank == String::npos || (Name != u"TEL" && Name != u"MESSAGE" && Name != u"COMMAND" && Name != u"WEEKTIMER")) {
        return AsciiUpper(Inner);
    }
    const String Argument = Inner.substr(Blank + 1);
    if (Name == u"TEL") {
        return u"TEL " + Decimal(Argument);
    }
    const Char Letter = Name == u"MESSAGE" ? u'M' : Name == u"COMMAND" ? u'C' : u'T';
    if (Argument.empty() || AsciiUpper(Argument.substr(0, 1))[0] != Letter) {
        return u"?" + Inner;
    }
    return Name + u" " + Letter + Decimal(Argument.substr(1));
}

inline std::vector<TLine> Lines(const String& Text) {
    std::vector<TLine> Result(1); // line 0 is none
    int Section = 0;
    for (std::size_t Start = 0; Start < Text.size();) {
        std::size_t End = Start;
        while (End < Text.size() && Text[End] != u'\r' && Text[End] != u'\n') {
            ++End;
        }
        const String Line = Trimmed(Text.substr(Start, End - Start));
        Start = End + (Text.compare(End, 2, u"\r\n") == 0 ? 2 : 1);
        TLine Parsed;
        if (Line.empty()) {
        } else if (Line[0] == u';') {
            Parsed.Kind = Trimmed(Line.substr(1)).empty() ? TKind::Nothing : TKind::Comment;
            Parsed.Text = Trimmed(Line.substr(1));
        } else if (Line[0] == u'[' && Line.back() == u']' && Line.size() >= 2) {
            Parsed.Kind = TKind::Header;
            Parsed.Text = Identity(Line.substr(1, Line.size() - 2));
            Section = static_cast<int>(Result.size());
        } else if (Line.find(u'=') != String::npos) {
            Parsed.Kind = TKind::Key;
            Parsed.Key = Line.substr(0, Line.find(u'='));
            Parsed.Value = Line.substr(Line.find(u'=') + 1);
        } else {
            Parsed.Kind = TKind::Other;
        }
        Parsed.Section = Section;
        Result.push_back(Parsed);
    }
    return Result;
}

// The editor's standard comment a comment's text (after its ";") is, Latin case ignored; -1: none. A
// ";" the text begins with is the operator's.
inline int StandardIndex(const String& Text) {
    const String Bare = Trimmed(Text);
    for (int I = 0; I < SmsIniStandardCommentCount; ++I) {
        if (AsciiUpper(Bare) == AsciiUpper(SmsIniStandardComment(I))) {
            return I;
        }
    }
    return -1;
}

// A file's sections by identity (the last of a name) with their keys (the last value of each), the
// comments before each header ("" for the end of the file).
struct TModel {
    std::vector<TLine> All;
    std::map<String, std::map<String, String>> Keys;
    std::map<String, int> HeaderLine;
    std::map<String, std::vector<String>> CommentsBefore;

    explicit TModel(const String& Text) : All(Lines(Text)) {
        std::vector<String> Run;
        for (std::size_t I = 1; I < All.size(); ++I) {
            const TLine& Line = All[I];
            if (Line.Kind == TKind::Comment) {
                Run.push_back(Line.Text);
            } else if (Line.Kind == TKind::Header) {
                HeaderLine[Line.Text] = static_cast<int>(I);
                Keys[Line.Text].clear();
                CommentsBefore[Line.Text] = std::move(Run);
                Run.clear();
            } else if (Line.Kind == TKind::Key && Line.Section > 0) {
                Keys[All[static_cast<std::size_t>(Line.Section)].Text][Line.Key] = Line.Value;
            }
        }
        CommentsBefore[String()] = std::move(Run);
        NextHeader.assign(All.size(), 0);
        for (std::size_t I = All.size() - 1; I > 0; --I) {
            NextHeader[I - 1] = All[I].Kind == TKind::Header ? I : NextHeader[I];
        }
    }
    // The header a comment line's run ends at; "" for the end of the file.
    String RunEnd(std::size_t Line) const { return NextHeader[Line] > 0 ? All[NextHeader[Line]].Text : String(); }

    std::vector<std::size_t> NextHeader; // the first header line after each line; 0: none
};

// H:M or H:M:S of digits alone, in range, as many digits as a part has ("0000007" is 7); -1 for any
// other text.
inline int Seconds(const String& Text) {
    int Parts[3] = {};
    int Count = 0;
    int Value = 0;
    bool Digits = false;
    for (std::size_t I = 0; I <= Text.size(); ++I) {
        if (I < Text.size() && Text[I] != u':') {
            if (Text[I] < u'0' || Text[I] > u'9') {
                return -1;
            }
            Value = std::min(Value * 10 + (Text[I] - u'0'), 1000); // beyond any part's range, and no overflow
            Digits = true;
            continue;
        }
        if (!Digits || Count == 3) {
            return -1;
        }
        Parts[Count++] = Value;
        Value = 0;
        Digits = false;
    }
    if (Count < 2 || Parts[0] > 23 || Parts[1] > 59 || Parts[2] > 59) {
        return -1;
    }
    return Parts[0] * 3600 + Parts[1] * 60 + Parts[2];
}

inline String DaySet(const String& Text) {
    std::set<Char> Days;
    for (Char C : Text) {
        if (C < u'1' || C > u'7') {
            return u"?";
        }
        Days.insert(C);
    }
    return String(Days.begin(), Days.end());
}

// Whether the saved Value of Key in the section Identity says what the original Was said; Saved
// false when the saved section has no such key.
inline bool SameValue(const String& Identity, const String& Key, const String& Was, const String& Value, bool Saved) {
    const String Name = Identity.substr(0, Identity.find(u' '));
    const bool Default =
        Trimmed(Was).empty() && ((Identity == u"LOW BALANCE" && Value == SmsIniLowBalanceDefault) ||
                                 (Identity == u"UNKNOWN COMMAND" &&
                                  (Value == SmsIniWriterRejectedDefault || Value == SmsIniLoaderRejectedDefault)) ||
                                 (Identity == u"CONFIRM COMMAND" && Value == SmsIniConfirmDefault));
    if (Key == u"PATTERN" && Default) {
        return true;
    }
    if (Identity == u"BALANCE" || Identity == u"UNKNOWN COMMAND" || Identity == u"CONFIRM COMMAND") {
        return Trimmed(Was) == Trimmed(Value) && (Saved || Trimmed(Was).empty());
    }
    if (Name == u"WEEKTIMER" && Key == u"TIME") {
        return Saved && Seconds(Was) >= 0 && Seconds(Was) == Seconds(Value);
    }
    if (Name == u"WEEKTIMER" && Key == u"DAYS") {
        return Saved && DaySet(Was) != u"?" && DaySet(Was) == DaySet(Value);
    }
    return Saved && Was == Value;
}

// The lines the message boxes name: "(строка 7)", "(строки 3-5)".
inline std::set<int> NamedLines(const std::vector<String>& Boxes) {
    std::set<int> Named;
    for (const String& Box : Boxes) {
        const std::string Text = Utf16ToUtf8(Box);
        for (const std::string Mark : {"(строка ", "(строки "}) {
            for (std::size_t At = Text.find(Mark); At != std::string::npos; At = Text.find(Mark, At + 1)) {
                std::size_t End = At + Mark.size();
                const int First = std::atoi(Text.c_str() + End);
                End = Text.find_first_not_of("0123456789", End);
                const int Last = Text[End] == '-' ? std::atoi(Text.c_str() + End + 1) : First;
                for (int Line = First; Line <= Last && Line - First < 100000; ++Line) {
                    Named.insert(Line);
                }
            }
        }
    }
    return Named;
}

// Whether the comments Runs has before the header that ends comment line I's run of Model hold its
// text; the one found is taken, so each matches one line.
inline bool TakeComment(std::map<String, std::vector<String>>& Runs, const TModel& Model, std::size_t I) {
    std::vector<String>& Run = Runs[Model.RunEnd(I)];
    const auto Same = std::find(Run.begin(), Run.end(), Model.All[I].Text);
    if (Same == Run.end()) {
        return false;
    }
    Run.erase(Same);
    return true;
}

// How a line of the original fares: "" when the saved file keeps it; otherwise what is wrong.
inline std::string LineLost(const TModel& Original, const TModel& Saved, std::size_t I,
                            std::map<String, std::vector<String>>& SavedRuns) {
    const TLine& Line = Original.All[I];
    switch (Line.Kind) {
    case TKind::Nothing:
        return "";
    case TKind::Other:
        return "a line of text is not kept";
    case TKind::Header:
        return Saved.HeaderLine.count(Line.Text) > 0 ? "" : "the section is not kept";
    case TKind::Key: {
        if (Line.Section == 0) {
            return "a key before the first section is not kept";
        }
        const String& Identity = Original.All[static_cast<std::size_t>(Line.Section)].Text;
        const auto Section = Saved.Keys.find(Identity);
        if (Section == Saved.Keys.end()) {
            return "its section is not kept";
        }
        const auto Key = Section->second.find(Line.Key);
        const bool Has = Key != Section->second.end();
        return SameValue(Identity, Line.Key, Line.Value, Has ? Key->second : String(), Has) ? ""
                                                                                            : "the value is not kept";
    }
    case TKind::Comment:
        return TakeComment(SavedRuns, Original, I) ? "" : "the comment is not kept before its header";
    }
    return "";
}

// A saved line that no original line justifies, in a file loaded without a word: "" when none.
inline std::string SavedLineUnjustified(const TModel& Original, const TModel& Saved, std::size_t I,
                                        std::map<String, std::vector<String>>& OriginalRuns) {
    const TLine& Line = Saved.All[I];
    static const std::set<String> Single = {u"BALANCE",   u"LOW BALANCE",     u"POWERUP",
                                            u"POWERDOWN", u"UNKNOWN COMMAND", u"CONFIRM COMMAND"};
    switch (Line.Kind) {
    case TKind::Header:
        return Original.HeaderLine.count(Line.Text) > 0 || Single.count(Line.Text) > 0 ? "" : "a section was added";
    case TKind::Key: {
        const String& Identity = Saved.All[static_cast<std::size_t>(Line.Section)].Text;
        const auto Section = Original.Keys.find(Identity);
        const bool Has = Section != Original.Keys.end() && Section->second.count(Line.Key) > 0;
        const String Was = Has ? Section->second.at(Line.Key) : String();
        // A key the file does not give is written empty or with its default; a timer without a
        // time shows and is written as 00:00.
        const bool Default = Trimmed(Line.Value).empty() || SameValue(Identity, Line.Key, u"", Line.Value, true) ||
                             (Line.Key == u"TIME" && Seconds(Line.Value) == 0);
        return SameValue(Identity, Line.Key, Was, Line.Value, true) || (!Has && Default)
                   ? ""
                   : "a value the file did not say was written";
    }
    case TKind::Comment:
        return StandardIndex(Line.Text) >= 0 || TakeComment(OriginalRuns, Saved, I)
                   ? ""
                   : "a comment the file did not have before that header was written";
    default:
        return Line.Kind == TKind::Other ? "a line of text was written" : "";
    }
}

// Whether a message box named line I: itself, the section it stands in, or (a comment) the section
// whose remark it is, as a row the device does not know is named whole.
inline bool Covered(const TModel& Original, const std::set<int>& Named, std::size_t I) {
    const TLine& Line = Original.All[I];
    if (Named.count(static_cast<int>(I)) > 0 || Named.count(Line.Section) > 0) {
        return true;
    }
    return Line.Kind == TKind::Comment && Named.count(static_cast<int>(Original.NextHeader[I])) > 0;
}

// The sizes of the window's fields that keep a list or a remark whole only up to them.
struct TFieldSizes {
    int List = 100;
    std::map<String, int> Remark = {{u"TEL", 200}, {u"MESSAGE", 200}, {u"COMMAND", 500}, {u"WEEKTIMER", 200}};
};

inline TFieldSizes FieldSizesOf(TMainD& Form) {
    TFieldSizes Sizes;
    Sizes.List = Form.MessageMD->FieldByName(u"TelIds")->Size();
    Sizes.Remark[u"TEL"] = Form.TelMD->FieldByName(u"rem")->Size();
    Sizes.Remark[u"MESSAGE"] = Form.MessageMD->FieldByName(u"rem")->Size();
    Sizes.Remark[u"COMMAND"] = Form.CommandMD->FieldByName(u"rem")->Size();
    Sizes.Remark[u"WEEKTIMER"] = Form.WeektimerMD->FieldByName(u"rem")->Size();
    return Sizes;
}

// A row section (TEL, MESSAGE, COMMAND, WEEKTIMER) by its identity: its name; "" for other sections.
inline String RowName(const String& Identity) {
    const std::size_t Blank = Identity.find(u' ');
    const String Name = Identity.substr(0, Blank);
    const bool Row = Name == u"TEL" || Name == u"MESSAGE" || Name == u"COMMAND" || Name == u"WEEKTIMER";
    return Row && Blank != String::npos ? Name : String();
}

inline bool SingleValueSection(const String& Identity) {
    static const std::set<String> Single = {u"BALANCE",   u"LOW BALANCE",     u"POWERUP",
                                            u"POWERDOWN", u"UNKNOWN COMMAND", u"CONFIRM COMMAND"};
    return Single.count(Identity) > 0;
}

// A row numbered beyond what the device knows: [MESSAGE M51], [COMMAND C0], [WEEKTIMER T11].
inline bool UnknownNumber(const String& Identity) {
    const String Name = RowName(Identity);
    const int Last = Name == u"MESSAGE"     ? SmsIniLastMessage
                     : Name == u"COMMAND"   ? SmsIniLastCommand
                     : Name == u"WEEKTIMER" ? SmsIniLastTimer
                                            : 0;
    const String Digits = Identity.substr(Identity.find(u' ') + 2);
    if (Last == 0 || Digits.empty()) {
        return false;
    }
    if (Digits[0] == u'-') {
        return true;
    }
    // Anything else that is no number the integer field refuses.
    if (!std::all_of(Digits.begin(), Digits.end(), [](Char C) { return C >= u'0' && C <= u'9'; })) {
        return false;
    }
    return Digits.size() > 4 || std::stoi(Utf16ToUtf8(Digits)) < 1 || std::stoi(Utf16ToUtf8(Digits)) > Last;
}

// The keys a section keeps, by its identity's name.
inline bool KeptKey(const String& Identity, const String& Key) {
    const String Name = RowName(Identity).empty() ? Identity : RowName(Identity);
    if (Name == u"TEL") {
        return Key == u"NUMBER";
    }
    if (Name == u"BALANCE") {
        return Key == u"NUMBER" || Key == u"SEND" || Key == u"ANSWER" || Key == u"DEBTANSWER";
    }
    if (Name == u"WEEKTIMER") {
        return Key == u"TIME" || Key == u"DAYS";
    }
    if (Name == u"UNKNOWN COMMAND" || Name == u"CONFIRM COMMAND") {
        return Key == u"PATTERN";
    }
    return Key == u"PATTERN" || Key == u"TELIDS";
}

// The part of a file each line belongs to by the oracle's own reading: the header of its section
// (for a comment, of the section it precedes; 0 at the end), and whether the load may name the line
// as a part a save leaves out or changes: text, a section or key the editor does not keep, one
// given again, a value or list longer than kept, a value shown another way, a remark longer than
// its field, comments before a section that keeps no remark.
struct TLineParts {
    std::vector<int> Header;
    std::vector<bool> MayBeNamed;

    TLineParts(const TModel& Model, const TFieldSizes& Sizes)
        : Header(Model.All.size(), 0), MayBeNamed(Model.All.size(), false) {
        std::map<String, int> Headers;
        for (std::size_t I = 1; I < Model.All.size(); ++I) {
            const TLine& Line = Model.All[I];
            Header[I] = Line.Kind == TKind::Comment ? static_cast<int>(Model.NextHeader[I]) : Line.Section;
            if (Line.Kind == TKind::Header) {
                ++Headers[Line.Text];
            }
        }
        std::map<std::pair<int, String>, int> KeyCount;
        for (std::size_t I = 1; I < Model.All.size(); ++I) {
            const TLine& Line = Model.All[I];
            if (Line.Kind == TKind::Key) {
                ++KeyCount[{Line.Section, Line.Key}];
            }
        }
        std::map<int, std::size_t> RemarkLength;
        for (std::size_t I = 1; I < Model.All.size(); ++I) {
            if (Model.All[I].Kind == TKind::Comment) {
                RemarkLength[Header[I]] += Model.All[I].Text.size() + 2;
            }
        }
        for (std::size_t I = 1; I < Model.All.size(); ++I) {
            const TLine& Line = Model.All[I];
            const String Identity = Header[I] > 0 ? Model.All[static_cast<std::size_t>(Header[I])].Text : String();
            const bool Stores = !RowName(Identity).empty() || SingleValueSection(Identity);
            const bool Repeated = Headers[Identity] > 1;
            const auto Remark = Sizes.Remark.find(RowName(Identity));
            switch (Line.Kind) {
            case TKind::Header:
                MayBeNamed[I] = !Stores || Repeated;
                break;
            case TKind::Comment:
                MayBeNamed[I] = Header[I] == 0 || !Stores || Remark == Sizes.Remark.end() ||
                                RemarkLength[Header[I]] > static_cast<std::size_t>(Remark->second) + 2;
                break;
            case TKind::Key:
                MayBeNamed[I] = Header[I] == 0 || !Stores || Repeated || !KeptKey(Identity, Line.Key) ||
                                KeyCount[{Line.Section, Line.Key}] > 1 || ValueMayBeNamed(Model, Identity, Line, Sizes);
                break;
            default:
                MayBeNamed[I] = Line.Kind == TKind::Other;
            }
        }
    }

    static bool ValueMayBeNamed(const TModel& Model, const String& Identity, const TLine& Line,
                                const TFieldSizes& Sizes) {
        if (Line.Value.size() > static_cast<std::size_t>(SmsIniValueLimit)) {
            return true;
        }
        if (Line.Key == u"TELIDS") {
            return Line.Value.size() > static_cast<std::size_t>(Sizes.List);
        }
        if (RowName(Identity) == u"WEEKTIMER") {
            return Line.Key == u"TIME" ? Seconds(Line.Value) < 0 : DaySet(Line.Value) == u"?";
        }
        const auto Balance = Model.Keys.find(u"BALANCE");
        return Identity == u"BALANCE" && Line.Key == u"NUMBER" && Balance != Model.Keys.end() &&
               Balance->second.count(u"SEND") > 0 && IsSmsIniUssdRequest(Balance->second.at(u"SEND"));
    }
};

// Which warnings count parts they do not name ("и ещё 12"): the sections numbered beyond what the
// device knows, or the parts a save leaves out or changes.
struct TCounted {
    bool Unknown = false;
    bool Parts = false;
};

inline TCounted CountedWarnings(const std::vector<String>& Boxes) {
    TCounted Counted;
    for (const String& Box : Boxes) {
        const std::size_t UnknownEnd = Box.find(u"Они показаны в таблицах");
        for (std::size_t At = Box.find(u"\nи ещё "); At != String::npos; At = Box.find(u"\nи ещё ", At + 1)) {
            (UnknownEnd != String::npos && At < UnknownEnd ? Counted.Unknown : Counted.Parts) = true;
        }
    }
    return Counted;
}

// The first thing the load and save did to Original that they may not, "" when none. Boxes are the
// texts the load showed.
inline std::string CheckSaved(const std::string& Original, const std::vector<String>& Boxes, const std::string& Saved,
                              const TFieldSizes& Sizes = TFieldSizes()) {
    const TDecoded Read = Decode(Original);
    if (!Read.Valid) {
        return "a file that is not text of its encoding was loaded";
    }
    if (Saved.rfind(Read.Mark, 0) != 0) {
        return "the save did not keep the file's encoding";
    }
    const TModel Before(Read.Text);
    const TDecoded Written = Decode(Saved);
    if (!Written.Valid) {
        return "the saved file is not text of its encoding";
    }
    const TModel After(Written.Text);
    const std::set<int> Named = NamedLines(Boxes);
    // A warning names the first parts and counts the rest ("и ещё 12") without saying which lines
    // those are: then the lines of the kinds it counts need not be kept, and the others still must.
    const TCounted Counted = CountedWarnings(Boxes);
    const TLineParts Parts(Before, Sizes);
    const auto CountedLine = [&](std::size_t I) {
        const int Header = Parts.Header[I];
        return (Counted.Unknown && Header > 0 && UnknownNumber(Before.All[static_cast<std::size_t>(Header)].Text)) ||
               (Counted.Parts && Parts.MayBeNamed[I]);
    };
    std::map<String, std::vector<String>> SavedRuns = After.CommentsBefore;
    // Lines named need not be kept, so they take no saved comment from a line that must be.
    std::vector<std::string> Lost(Before.All.size());
    for (std::size_t I = 1; I < Before.All.size(); ++I) {
        if (!Covered(Before, Named, I) && !CountedLine(I)) {
            Lost[I] = LineLost(Before, After, I, SavedRuns);
        }
    }
    // The saved standard comments no comment kept in its place took.
    int Free[SmsIniStandardCommentCount] = {};
    for (const auto& [Header, Run] : SavedRuns) {
        for (const String& Text : Run) {
            const int Index = StandardIndex(Text);
            Free[Index >= 0 ? Index : 0] += Index >= 0 ? 1 : 0;
        }
    }
    for (std::size_t I = 1; I < Before.All.size(); ++I) {
        const TLine& Line = Before.All[I];
        if (Lost[I].empty()) {
            continue;
        }
        const int Index = Line.Kind == TKind::Comment ? StandardIndex(Line.Text) : -1;
        if (Index >= 0 && Free[Index] > 0) {
            --Free[Index];
            continue;
        }
        return "line " + std::to_string(I) + " (" + Utf16ToUtf8(Line.Key + Line.Text) + "): " + Lost[I] +
               " and was not named";
    }
    if (!Boxes.empty()) {
        return "";
    }
    std::map<String, std::vector<String>> OriginalRuns = Before.CommentsBefore;
    for (std::size_t I = 1; I < After.All.size(); ++I) {
        const std::string Added = SavedLineUnjustified(Before, After, I, OriginalRuns);
        if (!Added.empty()) {
            return "saved line " + std::to_string(I) + " (" + Utf16ToUtf8(After.All[I].Key + After.All[I].Text) +
                   "): " + Added + " after a load without a word";
        }
    }
    return "";
}

inline std::string ReadFile(const std::filesystem::path& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Bytes written as the file Form's file box names, loaded, saved (the caller's message-box hook
// answers Yes and adds each text to Boxes), loaded and saved again. "" when the file was refused
// (Loaded false) or all went as it may; otherwise what went wrong. AfterLoad, when given, sees the
// window after each load.
inline std::string LoadSaveTwice(TMainD& Form, const std::filesystem::path& File, const std::string& Bytes,
                                 std::vector<String>& Boxes, bool& Loaded,
                                 const std::function<void()>& AfterLoad = nullptr) {
    std::ofstream(File, std::ios::binary | std::ios::trunc)
        .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Boxes.clear();
    try {
        Form.LoadIniFile();
    } catch (const Exception&) {
        Loaded = false;
        return "";
    }
    Loaded = true;
    if (AfterLoad) {
        AfterLoad();
    }
    const std::vector<String> Named = Boxes;
    Form.sbSaveClick(nullptr);
    const std::string Saved = ReadFile(File);
    const std::string Wrong = CheckSaved(Bytes, Named, Saved, FieldSizesOf(Form));
    if (!Wrong.empty()) {
        return Wrong;
    }
    Boxes.clear();
    Form.LoadIniFile();
    if (!NamedLines(Boxes).empty()) {
        return "the saved file loads with parts named: " + Utf16ToUtf8(Boxes.front());
    }
    if (AfterLoad) {
        AfterLoad();
    }
    Form.sbSaveClick(nullptr);
    return ReadFile(File) == Saved ? "" : "a second load and save changed the file";
}

} // namespace kx::oracle
