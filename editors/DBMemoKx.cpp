// DBMemoKx.cpp: the data-aware memo and its line view over the window.
#include "editors/DBMemoKx.h"

#include "editors/FieldDataLinkKx.h"

#include "platform/db/DataSet.h"
#include "platform/ui/EditWindowLines.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

// The memo's lines; each change is bracketed by the memo's LinesChanging and LinesChanged.
class TDBMemoStringsKx : public TEditWindowLines {
public:
    TCustomDBMemoKx* Memo = nullptr;

    // The box's own, which its text and clearing go through.
    void Clear() override { Memo->Clear(); }
    String Text() const override { return Memo->Text(); }

protected:
    void Replace(const String& S) override {
        // LinesChanging runs before the text is touched, so a bound dataset is already asked to
        // edit when the replacement happens; LinesChanged then passes the new text on through
        // UpdateData.
        Memo->LinesChanging();
        TEditWindowLines::Replace(S);
        Memo->LinesChanged();
    }

    void WriteText(const String& Adjusted) override {
        TDataSet* DataSet = Memo->DataSource() ? Memo->DataSource()->DataSet() : nullptr;
        // Sampled before LinesChanging, which may itself switch the dataset to dsEdit. Taken
        // later, it could not tell an edit begun here from one the user already had open, and
        // Cancel would discard the user's other changes. True also implies that DataSet is not
        // null, which the failure branch relies on.
        const bool WasBrowsing = DataSet && DataSet->State() == dsBrowse;
        Memo->LinesChanging();
        if (!SetWindowText(Memo->Handle(), Adjusted)) {
            // Nothing changed, so an edit started only for this change is taken back.
            if (WasBrowsing && DataSet->State() == dsEdit) {
                DataSet->Cancel();
            }
            RaiseTooLong();
        }
        Memo->LinesChanged();
    }

    void Redrawn() override {
        Memo->Perform(CM_SHOWINGCHANGED, 0, 0);
        TEditWindowLines::Redrawn();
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
    // Both pointers refer back to this memo without owning it, and the overrides use Memo with no
    // null check, so they are set before FLines takes over the object.
    Strings->Edit = this;
    Strings->Memo = this;
    FLines.reset(Strings);
}

void TCustomDBMemoKx::Destroy() {
    // The lines point back into the memo, so they go before the base class tears it down.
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
    // The scroll bars are window styles that CreateParams reads from FScrollBars, so the field is
    // set first and the window rebuilt.
    RecreateWnd();
}

// X and Y count from zero. In "ab\r\ncd" with the caret before "d", Start is 5, the line is 1 and
// begins at 4, giving (1, 1).
TPoint TCustomDBMemoKx::CaretPos() {
    Cardinal Start = 0;
    Cardinal End = 0;
    // The positions come back through the two pointers because the packed result has only 16 bits
    // for each.
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    const int Line = static_cast<int>(SendMessage(Handle(), EM_LINEFROMCHAR, Start, 0));
    const int LineStart = static_cast<int>(SendMessage(Handle(), EM_LINEINDEX, static_cast<WPARAM>(-1), 0));
    return {static_cast<int>(Start) - LineStart, Line};
}

void TCustomDBMemoKx::SetCaretPos(const TPoint& Value) {
    // The reverse of CaretPos: (1, 1) in "ab\r\ncd" gives 4 + 1 = 5. Equal start and end leave a
    // caret with nothing selected.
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
        // The link is reset when the update fails, and the rethrow still lets the caller see the
        // error.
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
        // Without this flag a dialog can use Enter for its default button instead of handing it to
        // the memo.
        Message.Result &= ~DLGC_WANTALLKEYS;
    }
}

void TCustomDBMemoKx::KeyPress(Char& Key) {
    TCustomDBEditKx::KeyPress(Key);
    if (Key == u'\r' && !WantReturns()) {
        // A zero key drops the Enter, so no line break is inserted; the inherited handler has
        // already seen it.
        Key = 0;
    }
}

// --- TDBMemoKx ---

const TClassRef& TDBMemoKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBMemoKx>(u"TDBMemoKx", &TCustomDBMemoKx::StaticClass());
    return Ref;
}

} // namespace kx
