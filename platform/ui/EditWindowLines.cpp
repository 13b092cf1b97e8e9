// EditWindowLines.cpp: see the header.
#include "platform/ui/EditWindowLines.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <vector>

namespace kx {

// Presents a multi-line edit window's text as an indexed list without keeping a copy of it.
// Single-line reads and edits turn the index into a character position with EM_LINEINDEX; an index
// past the window's last line gives a negative start. Put, Insert and Delete then select a range
// and hand the new text to Replace, so they move the window's selection, while SetText writes
// everything at once through WriteText. Replace, WriteText and Redrawn are virtual, so a derived
// list can change how text reaches the window.
Integer TEditWindowLines::Count() const {
    if (!Edit->HandleAllocated() && Text().empty()) {
        return 0;
    }
    const HWND Wnd = Edit->Handle();
    int Result = static_cast<int>(SendMessage(Wnd, EM_GETLINECOUNT, 0, 0));
    // A final empty line is not counted: "a", break, "b", break makes three window lines but gives
    // 2, and an empty window gives 0.
    const LRESULT LastStart = SendMessage(Wnd, EM_LINEINDEX, Result - 1, 0);
    if (SendMessage(Wnd, EM_LINELENGTH, LastStart, 0) == 0) {
        --Result;
    }
    return Result;
}

String TEditWindowLines::Get(Integer Index) const {
    const HWND Wnd = Edit->Handle();
    const LRESULT Start = SendMessage(Wnd, EM_LINEINDEX, Index, 0);
    if (Start < 0) {
        return String();
    }
    const int Length = static_cast<int>(SendMessage(Wnd, EM_LINELENGTH, Start, 0));
    if (Length >= 0xFFFF) {
        // The buffer's size word cannot say so much; take the line from the text.
        return Text().substr(static_cast<size_t>(Start), static_cast<size_t>(Length));
    }
    std::vector<Char> Buffer(std::max(1, Length) + 1);
    // EM_GETLINE reads the buffer's capacity from its first word, so this must come before the
    // call. The longest line that gets here, 0xFFFE characters, makes a size of 0xFFFF, which
    // still fits.
    Buffer[0] = static_cast<Char>(Buffer.size());
    const int Got = static_cast<int>(SendMessage(Wnd, EM_GETLINE, Index, reinterpret_cast<LPARAM>(Buffer.data())));
    return String(Buffer.data(), std::max(0, Got));
}

void TEditWindowLines::Put(Integer Index, const String& S) {
    const HWND Wnd = Edit->Handle();
    const LRESULT Start = SendMessage(Wnd, EM_LINEINDEX, Index, 0);
    if (Start < 0) {
        return;
    }
    const LRESULT Length = SendMessage(Wnd, EM_LINELENGTH, Start, 0);
    SendMessage(Wnd, EM_SETSEL, Start, Start + Length);
    Replace(S);
}

void TEditWindowLines::Insert(Integer Index, const String& S) {
    // EM_LINEINDEX takes -1 to mean the caret's line, so negative indexes must stop here.
    if (Index < 0) {
        return;
    }
    const HWND Wnd = Edit->Handle();
    LRESULT Start = SendMessage(Wnd, EM_LINEINDEX, Index, 0);
    String Line = S + u"\r\n";
    if (Start < 0) {
        Start = SendMessage(Wnd, EM_LINEINDEX, Index - 1, 0);
        if (Start < 0) {
            return;
        }
        const LRESULT Length = SendMessage(Wnd, EM_LINELENGTH, Start, 0);
        // An empty last line is not part of the list, so this Index lies beyond Count() and is
        // ignored.
        if (Length == 0) {
            return;
        }
        Start += Length;
        Line = u"\r\n" + S;
    }
    SendMessage(Wnd, EM_SETSEL, Start, Start);
    Replace(Line);
}

void TEditWindowLines::Delete(Integer Index) {
    const HWND Wnd = Edit->Handle();
    const LRESULT Start = SendMessage(Wnd, EM_LINEINDEX, Index, 0);
    if (Start < 0) {
        return;
    }
    // Ending at the next line's start takes the break along. The last line has none, so only its
    // characters go; the break before it stays, and Count leaves out the empty line that remains.
    LRESULT End = SendMessage(Wnd, EM_LINEINDEX, Index + 1, 0);
    if (End < 0) {
        End = Start + SendMessage(Wnd, EM_LINELENGTH, Start, 0);
    }
    // The empty line after a final break is not a line of the list: nothing to delete.
    if (End <= Start) {
        return;
    }
    SendMessage(Wnd, EM_SETSEL, Start, End);
    Replace(String());
}

void TEditWindowLines::Clear() {
    Edit->Clear();
}

String TEditWindowLines::Text() const {
    return Edit->Text();
}

void TEditWindowLines::SetText(const String& Value) {
    const String Adjusted = AdjustLineBreaks(Value);
    // Compared after adjustment, so text that comes out the same causes neither a write nor a
    // notification.
    if (Adjusted == Text()) {
        return;
    }
    WriteText(Adjusted);
    Edit->Perform(CM_TEXTCHANGED, 0, 0);
}

void TEditWindowLines::SetUpdateState(bool Updating) {
    if (!Edit->HandleAllocated()) {
        return;
    }
    // Turning drawing back on does not itself repaint what changed meanwhile, hence the call to
    // Redrawn.
    SendMessage(Edit->Handle(), WM_SETREDRAW, Updating ? 0 : 1, 0);
    if (!Updating) {
        Redrawn();
    }
}

void TEditWindowLines::Replace(const String& S) {
    SendMessage(Edit->Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(&S));
}

void TEditWindowLines::WriteText(const String& Adjusted) {
    if (!SetWindowText(Edit->Handle(), Adjusted)) {
        RaiseTooLong();
    }
}

void TEditWindowLines::Redrawn() {
    Edit->Refresh();
}

void TEditWindowLines::RaiseTooLong() {
    throw EInvalidOperation(u"Text exceeds memo capacity");
}

} // namespace kx
