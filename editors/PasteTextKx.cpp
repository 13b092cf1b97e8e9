// PasteTextKx.cpp: see the header.
#include "editors/PasteTextKx.h"

#include "platform/rtl/SysUtils.h"

namespace kx {

String FlattenLineBreaks(const String& Text) {
    String Result = Text;
    while (!Result.empty() && (Result.back() == u'\r' || Result.back() == u'\n')) {
        Result.pop_back();
    }
    for (const char16_t* Break : {u"\r\n", u"\n\r", u"\n", u"\r"}) {
        Result = StringReplace(Result, Break, u" ", TReplaceFlags{TReplaceFlag::rfReplaceAll});
    }
    return Result;
}

bool PasteFits(int TextLength, int Selected, int PastedLength, int MaxLength) {
    return MaxLength <= 0 || TextLength - Selected + PastedLength <= MaxLength;
}

} // namespace kx
