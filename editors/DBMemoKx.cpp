// DBMemoKx.cpp: the data-aware memo and its line view over the window.
#include "editors/DBMemoKx.h"

#include "editors/FieldDataLinkKx.h"

#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <vector>

namespace kx {

namespace {

// The memo's lines, read from and written to its window one message at a time; each change is
// bracketed by the memo's LinesChanging and LinesChanged.
class TDBMemoStringsKx : public TStrings {
public:
    TCustomDBMemoKx* Memo = nullptr;

    Integer Count() const override {
        if (!Memo->HandleAllocated() && Memo->Text().empty()) {
            return 0;
        }
        const HWND Wnd = Memo->Handle();
        int Result = static_cast<int>(SendMessage(Wnd, EM_GETLINECOUNT, 0, 0));
        const LRESULT LastStart = SendMessage(Wnd, EM_LINEINDEX, Result - 1, 0);
        if (SendMessage(Wnd, EM_LINELENGTH, LastStart, 0) == 0) {
            --Result;
        }
        return Result;
    }

    // The buffer takes the whole line, however long (a fixed buffer would cut long lines).
    String Get(Integer Index) const override {
        const HWND Wnd = Memo->Handle();
        const LRESULT Start = SendMessage(Wnd, EM_LINEINDEX, Index, 0);
        if (Start < 0) {
            return String();
        }
        const int Length = static_cast<int>(SendMessage(Wnd, EM_LINELENGTH, Start, 0));
        if (Length >= 0xFFFF) {
            // The buffer's size word cannot say so much; take the line from the text.
            return Memo->Text().substr(static_cast<size_t>(Start), static_cast<size_t>(Length));
        }
        std::vector<Char> Buffer(std::max(1, Length) + 1);
        Buffer[0] = static_cast<Char>(Buffer.size());
        const int Got = static_cast<int>(SendMessage(Wnd, EM_GETLINE, Index, reinterpret_cast<LPARAM>(Buffer.data())));
        return String(Buffer.data(), std::max(0, Got));
    }

    void Put(Integer Index, const String& S) override {
        const HWND Wnd = Memo->Handle();
        const LRESULT Start = SendMessage(Wnd, EM_LINEINDEX, Index, 0);
        if (Start < 0) {
            return;
        }
        const LRESULT Length = SendMessage(Wnd, EM_LINELENGTH, Start, 0);
        SendMessage(Wnd, EM_SETSEL, Start, Start + Length);
        Replace(S);
    }

    // A new last line goes after the line before it, so Insert(Count(), S) appends.
    void Insert(Integer Index, const String& S) override {
        if (Index < 0) {
            return;
        }
        const HWND Wnd = Memo->Handle();
        LRESULT Start = SendMessage(Wnd, EM_LINEINDEX, Index, 0);
        String Line = S + u"\r\n";
        if (Start < 0) {
            Start = SendMessage(Wnd, EM_LINEINDEX, Index - 1, 0);
            if (Start < 0) {
                return;
            }
            const LRESULT Length = SendMessage(Wnd, EM_LINELENGTH, Start, 0);
            if (Length == 0) {
                return;
            }
            Start += Length;
            Line = u"\r\n" + S;
        }
        SendMessage(Wnd, EM_SETSEL, Start, Start);
        Replace(Line);
    }

    void Delete(Integer Index) override {
        const HWND Wnd = Memo->Handle();
        const LRESULT Start = SendMessage(Wnd, EM_LINEINDEX, Index, 0);
        if (Start < 0) {
            return;
        }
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

    void Clear() override { Memo->Clear(); }

    String Text() const override { return Memo->Text(); }

    void SetText(const String& Value) override {
        const String Adjusted = AdjustLineBreaks(Value);
        if (Adjusted == Memo->Text()) {
            return;
        }
        TDataSet* DataSet = Memo->DataSource() ? Memo->DataSource()->DataSet() : nullptr;
        const bool WasBrowsing = DataSet && DataSet->State() == dsBrowse;
        Memo->LinesChanging();
        if (!SetWindowText(Memo->Handle(), Adjusted)) {
            // Nothing changed, so an edit started only for this change is taken back.
            if (WasBrowsing && DataSet->State() == dsEdit) {
                DataSet->Cancel();
            }
            throw EInvalidOperation(u"Text exceeds memo capacity");
        }
        Memo->LinesChanged();
        Memo->Perform(CM_TEXTCHANGED, 0, 0);
    }

protected:
    void SetUpdateState(bool Updating) override {
        if (!Memo->HandleAllocated()) {
            return;
        }
        SendMessage(Memo->Handle(), WM_SETREDRAW, Updating ? 0 : 1, 0);
        if (!Updating) {
            Memo->Perform(CM_SHOWINGCHANGED, 0, 0);
            Memo->Refresh();
        }
    }

private:
    // Replaces the window's selection, inside the memo's two steps.
    void Replace(const String& S) {
        Memo->LinesChanging();
        SendMessage(Memo->Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(&S));
        Memo->LinesChanged();
    }
};

} // namespace

// --- TCustomDBMemoKx ---

const TClassRef& TCustomDBMemoKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomDBMemoKx>(u"TCustomDBMemoKx", &TCustomDBEditKx::StaticClass());
    return Ref;
}

TCustomDBMemoKx::TCustomDBMemoKx() = default;
TCustomDBMemoKx::~TCustomDBMemoKx() = default;

void TCustomDBMemoKx::Create(TComponent* AOwner) {
    TCustomDBEditKx::Create(AOwner);
    SetAutoSize(false);
    SetBounds(Left(), Top(), 185, 89);
    SetWordWrap(true);
    SetWantReturns(true);
    FControlStyle.Exclude(csParentBackground);
    auto* Strings = New<TDBMemoStringsKx>();
    Strings->Memo = this;
    FLines.reset(Strings);
}

void TCustomDBMemoKx::Destroy() {
    FLines.reset();
    TCustomDBEditKx::Destroy();
}

void TCustomDBMemoKx::SetLines(const TStrings* Value) {
    FLines->Assign(Value);
}

void TCustomDBMemoKx::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) {
        return;
    }
    FScrollBars = Value;
    RecreateWnd();
}

TPoint TCustomDBMemoKx::CaretPos() {
    Cardinal Start = 0;
    Cardinal End = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    const int Line = static_cast<int>(SendMessage(Handle(), EM_LINEFROMCHAR, Start, 0));
    const int LineStart = static_cast<int>(SendMessage(Handle(), EM_LINEINDEX, static_cast<WPARAM>(-1), 0));
    return {static_cast<int>(Start) - LineStart, Line};
}

void TCustomDBMemoKx::SetCaretPos(const TPoint& Value) {
    const LRESULT Pos = SendMessage(Handle(), EM_LINEINDEX, Value.Y, 0) + Value.X;
    SendMessage(Handle(), EM_SETSEL, Pos, Pos);
}

void TCustomDBMemoKx::LinesChanging() {
    if (ComponentState().Contains(csDesigning) || DataIndependent()) {
        return;
    }
    if (DataSource() && DataSource()->DataSet()) {
        DataSource()->DataSet()->Edit();
    }
}

void TCustomDBMemoKx::LinesChanged() {
    if (DataPosting()) {
        return;
    }
    try {
        UpdateData();
    } catch (...) {
        DataLink()->Reset();
        throw;
    }
}

void TCustomDBMemoKx::CreateParams(TCreateParams& Params) {
    TCustomDBEditKx::CreateParams(Params);
    Params.Style |= ES_MULTILINE;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        Params.Style |= WS_HSCROLL;
    }
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        Params.Style |= WS_VSCROLL;
    }
}

void TCustomDBMemoKx::Loaded() {
    TCustomDBEditKx::Loaded();
    SetModified(false);
}

void TCustomDBMemoKx::WMGetDlgCode(TMessage& Message) {
    TCustomDBEditKx::WMGetDlgCode(Message);
    if (FMemoWantTabs) {
        Message.Result |= DLGC_WANTTAB;
    } else {
        Message.Result &= ~DLGC_WANTTAB;
    }
    if (!WantReturns()) {
        Message.Result &= ~DLGC_WANTALLKEYS;
    }
}

void TCustomDBMemoKx::KeyPress(Char& Key) {
    TCustomDBEditKx::KeyPress(Key);
    if (Key == u'\r' && !WantReturns()) {
        Key = 0;
    }
}

// --- TDBMemoKx ---

const TClassRef& TDBMemoKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBMemoKx>(u"TDBMemoKx", &TCustomDBMemoKx::StaticClass());
    return Ref;
}

} // namespace kx
