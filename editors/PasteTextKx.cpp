// PasteTextKx.cpp: see the header.
#include "editors/PasteTextKx.h"

#include "platform/rtl/SysUtils.h"

namespace kx {

// Rewrites the line breaks of a text to be pasted and checks its length against a limit.
// Flattening builds on the unifying pass, so each break has become one pair to replace.
String UnifyLineBreaks(const String& Text) {
    String Result;
    Result.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const Char C = Text[I];
        if (C != u'\r' && C != u'\n') {
            Result += C;
            continue;
        }
        Result += u"\r\n";
        // The other of the two characters right after it belongs to the same break.
        if (I + 1 < Text.size() && (Text[I + 1] == u'\r' || Text[I + 1] == u'\n') && Text[I + 1] != C) {
            ++I;
        }
    }
    return Result;
}

String FlattenLineBreaks(const String& Text) {
    String Result = Text;
    // Breaks at the end go first, else they would turn into trailing spaces: "a\nb\r\n" gives "a
    // b".
    while (!Result.empty() && (Result.back() == u'\r' || Result.back() == u'\n')) {
        Result.pop_back();
    }
    return StringReplace(UnifyLineBreaks(Result), u"\r\n", u" ", TReplaceFlags{TReplaceFlag::rfReplaceAll});
}

String WithoutRowEnd(const String& Text) {
    std::size_t End = Text.size();
    if (End > 0 && Text[End - 1] == u'\n') {
        --End;
    }
    if (End > 0 && Text[End - 1] == u'\r') {
        --End;
    }
    return Text.substr(0, End);
}

bool PasteFits(int TextLength, int Selected, int PastedLength, int MaxLength) {
    // The paste replaces the selection, so that length is taken off: 8 - 3 + 5 = 10 still fits a
    // limit of 10.
    return MaxLength <= 0 || TextLength - Selected + PastedLength <= MaxLength;
}

} // namespace kx
