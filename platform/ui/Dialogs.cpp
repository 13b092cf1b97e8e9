// Dialogs.cpp: message boxes and the open-file dialog, as forms of our own with hooks in front.
#include "platform/ui/Dialogs.h"

#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScrollBarGeometry.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

namespace kx {
namespace {

namespace fs = std::filesystem;

// Shows message boxes and a file chooser on the platform's own forms. MessageBox asks the
// installed hook first; without one, its flags become a type, a button set and a default button,
// BuildMessageForm lays out the form from the measured text, and RunMessageForm shows it, frees it
// and returns the answer. TOpenDialog::Execute gets a name from its hook or from TOwnOpenForm, and
// either way ValidateFileName must accept the name before it counts. ValidateFileName asks its
// questions through MessageBox, so a message hook answers those too. The two hooks are the state
// shared between calls.
constexpr int DlgMargin = 12;
constexpr int DlgButtonWidth = 75;
constexpr int DlgButtonHeight = 25;
constexpr int DlgButtonGap = 6;
constexpr int DlgIconSize = 32;
constexpr int DlgMaxTextWidth = 400;

// The hook is a local static, built at the first call, so it can be installed from another file's
// static initialization. Returning a reference lets SetMessageBoxHook and MessageBox work on the
// same object.
TMessageBoxHook& BoxHook() {
    static TMessageBoxHook Hook;
    return Hook;
}

TOpenDialogHook& OpenHook() {
    static TOpenDialogHook Hook;
    return Hook;
}

// What a message box needs to make one button: Result is the modal result that closes the form,
// and Name is the component name, which unlike Caption carries no accelerator mark.
struct TButtonInfo {
    TMsgDlgBtn Button;
    const char16_t* Caption;
    TModalResult Result;
    const char16_t* Name;
};

// The order of this table matters: buttons are laid out from left to right in it, DefaultOfFlags
// counts default buttons along it, and MessageDlg falls back on its first match. Moving a row
// changes all three.
constexpr TButtonInfo ButtonInfos[] = {
    {mbYes, u"&Yes", mrYes, u"Yes"},
    {mbNo, u"&No", mrNo, u"No"},
    {mbOK, u"OK", mrOk, u"OK"},
    {mbCancel, u"Cancel", mrCancel, u"Cancel"},
    {mbAbort, u"&Abort", mrAbort, u"Abort"},
    {mbRetry, u"&Retry", mrRetry, u"Retry"},
    {mbIgnore, u"&Ignore", mrIgnore, u"Ignore"},
    {mbAll, u"&All", mrAll, u"All"},
    {mbNoToAll, u"N&o to All", mrNoToAll, u"NoToAll"},
    {mbYesToAll, u"Yes to &All", mrYesToAll, u"YesToAll"},
    {mbHelp, u"&Help", mrHelp, u"Help"},
    {mbClose, u"&Close", mrClose, u"Close"},
};

const char16_t* TypeCaption(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning:
        return u"Warning";
    case mtError:
        return u"Error";
    case mtInformation:
        return u"Information";
    case mtConfirmation:
        return u"Confirm";
    default:
        return u"";
    }
}

// The message's picture, drawn in code: a warning triangle, an error disc, an information or
// question disc.
class TMessageIcon : public TGraphicControl {
public:
    // Setting this does not repaint, so BuildMessageForm sets it before the icon gets its parent.
    TMsgDlgType Kind = mtInformation;

protected:
    // The shapes are drawn at fixed coordinates for a 32 by 32 control, so a change of DlgIconSize
    // needs new coordinates here.
    void Paint() override {
        TCanvas* C = Canvas();
        const TColor Fill = Kind == mtWarning ? 0x00D7FF : (Kind == mtError ? 0x2020D0 : 0xC06000);
        C->Pen()->SetColor(Kind == mtWarning ? 0x0090B0 : clWhite);
        C->Brush()->SetColor(Fill);
        if (Kind == mtWarning) {
            C->Polygon({{15, 1}, {30, 29}, {1, 29}});
        } else {
            C->Ellipse(0, 0, 32, 32);
        }
        const char16_t* Mark =
            Kind == mtWarning ? u"!" : (Kind == mtError ? u"X" : (Kind == mtConfirmation ? u"?" : u"i"));
        C->Font()->SetName(u"Tahoma");
        C->Font()->SetHeight(-18);
        C->Font()->SetStyle(TFontStyles{fsBold});
        C->Font()->SetColor(Kind == mtWarning ? clBlack : clWhite);
        // The clear brush keeps the text background from covering the shape just filled.
        C->Brush()->SetStyle(bsClear);
        // A triangle is widest at its base, so its mark sits lower: the text box runs from 6 to 32
        // and centres on 19, while a disc's runs from 0 to 32 and centres on 16.
        TRect R = Rect(0, Kind == mtWarning ? 6 : 0, 32, 32);
        DrawText(C->Handle(), Mark, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
};

// The icon flags have aliases with equal values (MB_ICONERROR is MB_ICONHAND, MB_ICONWARNING is
// MB_ICONEXCLAMATION), so these four cases cover them. Flags without an icon give mtCustom, which
// BuildMessageForm takes as no picture and no space for one.
TMsgDlgType TypeOfFlags(UINT Flags) {
    switch (Flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return mtError;
    case MB_ICONQUESTION:
        return mtConfirmation;
    case MB_ICONEXCLAMATION:
        return mtWarning;
    case MB_ICONASTERISK:
        return mtInformation;
    default:
        return mtCustom;
    }
}

// MB_OK has the value 0 and lands in the default case, as does a type not listed here, so the set
// is never empty.
TMsgDlgButtons ButtonsOfFlags(UINT Flags) {
    switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {mbOK, mbCancel};
    case MB_ABORTRETRYIGNORE:
        return {mbAbort, mbRetry, mbIgnore};
    case MB_YESNOCANCEL:
        return {mbYes, mbNo, mbCancel};
    case MB_YESNO:
        return {mbYes, mbNo};
    case MB_RETRYCANCEL:
        return {mbRetry, mbCancel};
    default:
        return {mbOK};
    }
}

// The default button of MB_DEFBUTTONn among the buttons in their order.
TMsgDlgBtn DefaultOfFlags(UINT Flags, TMsgDlgButtons Buttons) {
    // MB_DEFBUTTON1, 2 and 3 are 0x000, 0x100 and 0x200, so the shift gives a 0-based position
    // among the shown buttons. MB_YESNO with MB_DEFBUTTON2 gives 1: Yes is counted as 0, No as 1,
    // and No is returned.
    const int Wanted = static_cast<int>((Flags & MB_DEFMASK) >> 8);
    int N = 0;
    TMsgDlgBtn First = mbOK;
    bool HaveFirst = false;
    for (const TButtonInfo& Info : ButtonInfos) {
        if (!Buttons.Contains(Info.Button)) {
            continue;
        }
        if (!HaveFirst) {
            First = Info.Button;
            HaveFirst = true;
        }
        if (N++ == Wanted) {
            return Info.Button;
        }
    }
    // The position lies past the last button, as with MB_OK and MB_DEFBUTTON3, so the first shown
    // button is the default.
    return First;
}

// Measures the text first, because the client size and the button row are derived from it. The
// form comes back hidden and the caller has to free it; RunMessageForm does so for its callers. A
// DefaultButton that is not in Buttons leaves the form without a default button and without an
// OnShow handler.
TForm* BuildMessageForm(const String& Msg, const String& Caption, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        TMsgDlgBtn DefaultButton) {
    TForm* Form = New<TForm>(Application());
    Form->SetFormBorderStyle(bsDialog);
    Form->SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu});
    Form->SetPosition(poScreenCenter);
    Form->SetCaption(Caption);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    Form->SetColor(clBtnFace);
    // With a picture the text starts at 12 + 32 + 12 = 56, without one at 12.
    const int TextLeft = DlgMargin + (DlgType == mtCustom ? 0 : DlgIconSize + DlgMargin);
    if (DlgType != mtCustom) {
        auto* Icon = New<TMessageIcon>(Form);
        Icon->Kind = DlgType;
        Icon->SetBounds(DlgMargin, DlgMargin, DlgIconSize, DlgIconSize);
        Icon->SetParent(Form);
    }
    auto* Text = New<TLabel>(Form);
    Text->SetName(u"Message");
    // An ampersand in the message is shown as it is; DT_NOPREFIX below makes the measurement agree
    // with that.
    Text->SetShowAccelChar(false);
    Text->SetWordWrap(true);
    Text->SetBounds(TextLeft, DlgMargin, DlgMaxTextWidth, 13);
    Text->SetParent(Form);
    Text->SetCaption(Msg);
    Text->SetAutoSize(false);
    Text->SetAutoSize(true);
    // Shrink the label to the longest line when the text is narrower than the limit.
    TRect Extent = Rect(0, 0, DlgMaxTextWidth, 0);
    // The canvas must carry the form's font before measuring, or the extent would be that of
    // another font.
    Text->Canvas()->SetFont(Form->Font());
    DrawText(Text->Canvas()->Handle(), Msg, Extent, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    // Text lower than the picture is centred beside it: one line of 13 pixels is moved down by (32
    // - 13) / 2 = 9 and starts at 21. Taller text starts at the margin.
    Text->SetBounds(
        TextLeft,
        DlgMargin + (DlgType != mtCustom && Extent.Height() < DlgIconSize ? (DlgIconSize - Extent.Height()) / 2 : 0),
        Extent.Width(), Extent.Height());
    std::vector<const TButtonInfo*> Shown;
    for (const TButtonInfo& Info : ButtonInfos) {
        if (Buttons.Contains(Info.Button)) {
            Shown.push_back(&Info);
        }
    }
    // Each button brings a gap with it and the last gap is taken off again: three buttons need 3 *
    // 81 - 6 = 237 pixels.
    const int ButtonsWidth = static_cast<int>(Shown.size()) * (DlgButtonWidth + DlgButtonGap) - DlgButtonGap;
    // The button row must clear both the text and the picture. With a picture and one line of 13
    // pixels at 21, the text ends at 34 but the picture at 44, so 44 counts; the buttons then
    // start at 60 and the client height is 60 + 25 + 12 = 97.
    const int ContentBottom = std::max(Text->Top() + Text->Height(), DlgType == mtCustom ? 0 : DlgMargin + DlgIconSize);
    const int ClientW = std::max(TextLeft + Text->Width() + DlgMargin, ButtonsWidth + 2 * DlgMargin);
    const int ButtonTop = ContentBottom + DlgMargin + 4;
    Form->SetClientWidth(ClientW);
    Form->SetClientHeight(ButtonTop + DlgButtonHeight + DlgMargin);
    const bool HasCancel = Buttons.Contains(mbCancel);
    int X = (ClientW - ButtonsWidth) / 2;
    for (const TButtonInfo* Info : Shown) {
        auto* Button = New<TButton>(Form);
        Button->SetName(Info->Name);
        Button->SetCaption(Info->Caption);
        Button->SetModalResult(Info->Result);
        Button->SetBounds(X, ButtonTop, DlgButtonWidth, DlgButtonHeight);
        Button->SetParent(Form);
        // Escape presses Cancel where there is one, otherwise No, otherwise an OK that stands
        // alone. A set such as Abort, Retry, Ignore has no Escape button, so the user has to
        // choose.
        const bool EscapeHere = Info->Button == mbCancel || (!HasCancel && Info->Button == mbNo) ||
                                (Shown.size() == 1 && Info->Button == mbOK);
        Button->SetCancel(EscapeHere);
        if (Info->Button == DefaultButton) {
            Button->SetDefault(true);
            // Focus can only be given once the form shows.
            Form->OnShow = [Form, Button](TObject*) { Form->SetActiveControl(Button); };
        }
        X += DlgButtonWidth + DlgButtonGap;
    }
    return Form;
}

// The answer of a closed box: the close box counts as Cancel when there is one.
int RunMessageForm(TForm* Form, TMsgDlgButtons Buttons) {
    // The guard frees the form, with the controls it owns, on return and also when ShowModal
    // throws.
    TOwnedPtr<TForm> Guard(Form);
    const TModalResult Result = Form->ShowModal();
    if (Result == mrNone || Result == mrClose) {
        if (Buttons.Contains(mbCancel)) {
            return mrCancel;
        }
        // A lone OK has just one possible answer, so closing the box counts as OK. For sets such
        // as Yes and No the raw result goes back, and the caller sees neither mrYes nor mrNo.
        return Buttons.Contains(mbOK) && Buttons.Count() == 1 ? mrOk : Result;
    }
    return Result;
}

// --- file names ---

std::string ToUtf8(const String& S) {
    return Utf16ToUtf8(S);
}
// Controls hold UTF-16 and fs::path holds narrow bytes, taken here as UTF-8. This function and
// ToUtf8 are the pair for crossing between them, so names read from disk can be turned back into
// the same path.
String FromPath(const fs::path& P) {
    return Utf8ToUtf16(P.string());
}

// Matches Name from N against Mask from M. A star tries each possible length, starting with none:
// "a.txt" against "*.txt" fails at K = 0, where "a" meets ".", and matches at K = 1. K runs up to
// Name.size() so that a star at the end can take the rest or nothing. The comparison is
// case-sensitive; MatchesMaskList lower-cases both sides first.
bool WildMatch(const String& Name, std::size_t N, const String& Mask, std::size_t M) {
    while (M < Mask.size()) {
        if (Mask[M] == u'*') {
            for (std::size_t K = N; K <= Name.size(); ++K) {
                if (WildMatch(Name, K, Mask, M + 1)) {
                    return true;
                }
            }
            return false;
        }
        if (N >= Name.size() || (Mask[M] != u'?' && Mask[M] != Name[N])) {
            return false;
        }
        ++N;
        ++M;
    }
    // The mask is used up, so it is a match only if the name is too: "*.txt" does not match
    // "a.txt.bak".
    return N == Name.size();
}

// A dot counts only in the last path component and not as its first character after a slash. In
// "/home/.profile" the slash is at 5 and the dot at 6, which is not above 6, so there is no
// extension; "/home/a.txt" has its dot at 7 and has one. A dot at the end counts too, so
// "/home/a." gets no default extension.
bool HasExtension(const String& Name) {
    const std::size_t Slash = Name.find_last_of(u'/');
    const std::size_t Dot = Name.find_last_of(u'.');
    return Dot != String::npos && (Slash == String::npos || Dot > Slash + 1);
}

// One row of a list: highlighted when selected, its text on one line and without prefixes.
void PaintListRow(HDC DC, TRect Row, const String& Text, bool Selected, int Indent) {
    FillRect(DC, Row, Selected ? clHighlight : clWindow);
    SetTextColor(DC, Selected ? clHighlightText : clWindowText);
    // Row is a copy and is already filled, so the indent moves the text while the highlight keeps
    // the full width.
    Row.Left += Indent;
    DrawText(DC, Text, Row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The file chooser of our own: the folder's entries, a name box, the filter and OK/Cancel.
class TFileListBox;
class TNameBox;
class TDropDownList;

// Lives on the stack of Execute for one run. Run fills the controls and shows the form; clicks and
// the OK button lead to Chosen, which fills the name box, enters a folder, or validates the name
// and ends the modal loop. The handlers capture this object's address, so it must stay where it
// was built.
class TOwnOpenForm {
public:
    explicit TOwnOpenForm(TOpenDialog& Dialog);
    bool Run();
    void EnterFolder(const fs::path& Folder);
    void Chosen(const String& Name, bool Open);

    TOpenDialog& FDialog;
    TLabel* FFolderLabel = nullptr;
    TFileListBox* FList = nullptr;
    TNameBox* FName = nullptr;
    TDropDownList* FFilterBox = nullptr;
    // The folder being listed, and the base for relative names in Chosen.
    fs::path FFolder;
    int FFilter = 0; // 0-based
    // Last, so it goes first: its controls' events use the members above.
    TOwnedPtr<TForm> FForm;
};

class TFileListBox : public TCustomControl {
public:
    // Has to be set right after creation, as MouseDown calls through it without a test. The name
    // hides the component's own Owner() in this class.
    TOwnOpenForm* Owner = nullptr;
    std::vector<String> Entries; // folders end in '/'
    int Selected = -1;

    // Painting and hit testing both use this height, which keeps a click on the row that was drawn
    // there.
    int RowHeight() const { return Canvas()->TextHeight(u"Wg") + 2; }

protected:
    void Paint() override {
        TCanvas* C = Canvas();
        C->SetFont(Font());
        HDC DC = C->Handle();
        TRect R = ClientRect();
        FillRect(DC, R, clWindow);
        DrawEdge(DC, R, EDGE_SUNKEN, BF_RECT);
        const int H = RowHeight();
        SetBkMode(DC, TRANSPARENT);
        for (int I = 0; I < static_cast<int>(Entries.size()); ++I) {
            TRect Row = Rect(2, 2 + I * H, Width() - 2, 2 + (I + 1) * H);
            // Stops at the first row that would start below the frame, so a long folder costs no
            // more painting than the rows in view.
            if (Row.Top >= Height() - 2) {
                break;
            }
            PaintListRow(DC, Row, Entries[I], I == Selected, 3);
        }
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        const int Row = (Y - 2) / RowHeight();
        if (Row < 0 || Row >= static_cast<int>(Entries.size())) {
            return;
        }
        Selected = Row;
        Invalidate();
        // Selected is set before this call because entering a folder resets it to -1. The entry
        // goes by reference and EnterFolder replaces Entries, so Chosen must be finished with Name
        // before it enters a folder. A single press fills the name box; the second press of a
        // double click carries ssDouble and opens.
        Owner->Chosen(Entries[Row], Shift.Contains(ssDouble));
    }
};

// A one-line text box: typing appends, Backspace removes the last character.
class TNameBox : public TCustomControl {
public:
    String Value;

    void SetValue(const String& S) {
        Value = S;
        Invalidate();
    }

protected:
    void Paint() override {
        TCanvas* C = Canvas();
        C->SetFont(Font());
        HDC DC = C->Handle();
        TRect R = ClientRect();
        FillRect(DC, R, clWindow);
        DrawEdge(DC, R, EDGE_SUNKEN, BF_RECT);
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, clWindowText);
        InflateRect(R, -4, 0);
        // The caret is a bar drawn after the text while the box has the focus, which is why both
        // focus messages repaint.
        DrawText(DC, Value + (Focused() ? u"|" : u""), R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // Characters and arrows come to the box, but Tab, Enter and Escape are not asked for, so the
    // form can still use them for moving the focus and for its OK and Cancel buttons.
    void WMGetDlgCode(TMessage& Message) override { Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS; }
    void KeyPress(Char& Key) override {
        TCustomControl::KeyPress(Key);
        // Backspace arrives as character 8, the value of VK_BACK. Other control characters are
        // below the space and are dropped. The test for an empty value is needed because pop_back
        // on an empty string is undefined.
        if (Key == VK_BACK) {
            if (!Value.empty()) {
                Value.pop_back();
            }
        } else if (Key >= u' ') {
            Value += Key;
        }
        Invalidate();
    }
    void WMSetFocus(TMessage& Message) override {
        TCustomControl::WMSetFocus(Message);
        Invalidate();
    }
    void WMKillFocus(TMessage& Message) override {
        TCustomControl::WMKillFocus(Message);
        Invalidate();
    }
};

// The open list of a drop-down list: a framed column of rows over the form's other controls,
// holding the mouse while open.
class TDropList : public TCustomControl {
public:
    std::vector<String> Items;
    // The highlighted row, or -1. It follows the mouse here and the arrow keys through the
    // drop-down list's ListKey.
    int Hot = -1;
    std::function<void(int Index)> OnClose; // the picked row, or -1

    int RowHeight() const { return Canvas()->TextHeight(u"Wg") + 2; }

protected:
    void Paint() override {
        TCanvas* C = Canvas();
        C->SetFont(Font());
        HDC DC = C->Handle();
        const TRect R = ClientRect();
        FillRect(DC, R, clWindow);
        FrameRect(DC, R, clWindowFrame);
        SetBkMode(DC, TRANSPARENT);
        for (int I = 0; I < static_cast<int>(Items.size()); ++I) {
            PaintListRow(DC, Rect(1, 1 + I * RowHeight(), Width() - 1, 1 + (I + 1) * RowHeight()), Items[I], I == Hot,
                         2);
        }
    }
    int RowAt(int X, int Y) const {
        const int Row = (Y - 1) / RowHeight();
        // The test on Y is needed because integer division rounds toward zero: at Y = 0 and a row
        // height of 15, -1 / 15 gives 0 and the frame would count as the first row.
        return X >= 0 && X < Width() && Y >= 1 && Row < static_cast<int>(Items.size()) ? Row : -1;
    }
    void MouseMove(TShiftState Shift, int X, int Y) override {
        TCustomControl::MouseMove(Shift, X, Y);
        // Off the rows the last mark stays, so Enter still has a row to pick.
        if (const int Row = RowAt(X, Y); Row >= 0 && Row != Hot) {
            Hot = Row;
            Invalidate();
        }
    }
    // A press outside closes the list; a release on a row picks it (the release of the press that
    // opened the list lands elsewhere and keeps it open).
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        if (!ClientRect().Contains({X, Y}) && OnClose) {
            OnClose(-1);
        }
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        TCustomControl::MouseUp(Button, Shift, X, Y);
        if (const int Row = RowAt(X, Y); Button == mbLeft && Row >= 0 && OnClose) {
            OnClose(Row);
        }
    }
};

// A drop-down list (a combo box whose text is always one of its items): the chosen item with the
// drop button beside it; the arrow keys choose without opening, Alt+Down or F4 opens the list.
class TDropDownList : public TCustomControl {
public:
    std::vector<String> Items;
    std::function<void()> OnChange;

    int ItemIndex() const { return FIndex; }
    // Clamps the index, or takes -1 for an empty list, and reports a real change only: Up on the
    // first item asks for -1, gets 0 and returns without OnChange. Calls from code raise OnChange
    // as well as the user's choices do, which TOwnOpenForm::Run has to allow for.
    void SetItemIndex(int Value) {
        Value = Items.empty() ? -1 : std::clamp(Value, 0, static_cast<int>(Items.size()) - 1);
        if (Value == FIndex) {
            return;
        }
        FIndex = Value;
        Invalidate();
        if (OnChange) {
            OnChange();
        }
    }
    // The list window is kept after its first use and hidden between uses, so its visibility is
    // the open state.
    bool DroppedDown() const { return FList != nullptr && FList->Visible(); }

    void DropDown() {
        if (DroppedDown() || Items.empty()) {
            return;
        }
        if (!FList) {
            FList = New<TDropList>(Owner());
            FList->OnClose = [this](int Index) { CloseUp(Index); };
        }
        FList->Items = Items;
        FList->Hot = FIndex;
        FList->SetFont(Font());
        // Below the box where the form has room, else above it.
        const int Height = static_cast<int>(Items.size()) * FList->RowHeight() + 2;
        // The filter box has its top at 261 and is 21 high in a client area of 294. Two rows of 15
        // make a list of 32, and 282 + 32 is more than 294, so the list goes above, at 261 - 32 =
        // 229.
        const bool Below = Top() + this->Height() + Height <= Parent()->ClientHeight();
        FList->SetBounds(Left(), Below ? Top() + this->Height() : Top() - Height, Width(), Height);
        FList->SetParent(Parent());
        FList->BringToFront();
        FList->Show();
        // With the capture, a press anywhere outside reaches the list, whose MouseDown then closes
        // it. CloseUp releases the capture again.
        FList->SetMouseCapture(true);
        Invalidate();
    }

    // The test at the top also ends nested calls, since moving the focus can bring another CloseUp
    // through WMKillFocus. The focus is read before hiding because a hidden window loses it. The
    // pick comes last, so that OnChange runs with the list already closed; -1 keeps the current
    // item.
    void CloseUp(int Picked) {
        if (!DroppedDown()) {
            return;
        }
        FList->SetMouseCapture(false);
        const bool ListFocused = FList->Focused();
        FList->Hide();
        if (ListFocused) {
            SetFocus();
        }
        Invalidate();
        if (Picked >= 0) {
            SetItemIndex(Picked);
        }
    }

protected:
    TRect ButtonRect() const { return Rect(Width() - 2 - ScrollBarSize + 1, 2, Width() - 2, Height() - 2); }

    void Paint() override {
        TCanvas* C = Canvas();
        C->SetFont(Font());
        HDC DC = C->Handle();
        TRect R = ClientRect();
        FillRect(DC, R, Enabled() ? clWindow : clBtnFace);
        // BF_ADJUST shrinks R to the inside of the edge, and the field below is placed from that
        // smaller rectangle.
        DrawEdge(DC, R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        TRect Button = ButtonRect();
        DrawFrameControl(DC, Button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (DroppedDown() ? DFCS_PUSHED : 0));
        if (FIndex < 0) {
            return;
        }
        TRect Field = Rect(R.Left + 1, R.Top + 1, Button.Left - 1, R.Bottom - 1);
        const bool Marked = Focused() && !DroppedDown();
        FillRect(DC, Field, Marked ? clHighlight : clWindow);
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, Marked ? clHighlightText : clWindowText);
        TRect Text = Field;
        Text.Left += 2;
        DrawText(DC, Items[FIndex], Text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (Marked) {
            DrawFocusRect(DC, Field);
        }
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        if (Button != mbLeft) {
            return;
        }
        SetFocus();
        DroppedDown() ? CloseUp(-1) : DropDown();
    }
    // While the list is open every key is claimed, so that Enter picks and Escape closes the list
    // instead of pressing the form's OK or Cancel. Closed, the box claims just the arrows.
    void WMGetDlgCode(TMessage& Message) override {
        Message.Result = DLGC_WANTARROWS | (DroppedDown() ? DLGC_WANTALLKEYS : 0);
    }
    void KeyDown(Word& Key, TShiftState Shift) override {
        TCustomControl::KeyDown(Key, Shift);
        if (DroppedDown()) {
            ListKey(Key);
            return;
        }
        // Alt+Down has to be tested before the plain Down below, which would step to the next item
        // instead.
        if (Key == VK_F4 || (Key == VK_DOWN && Shift.Contains(ssAlt))) {
            DropDown();
        } else if (Key == VK_UP || Key == VK_LEFT) {
            SetItemIndex(FIndex - 1);
        } else if (Key == VK_DOWN || Key == VK_RIGHT) {
            SetItemIndex(FIndex + 1);
        } else if (Key == VK_HOME) {
            SetItemIndex(0);
        } else if (Key == VK_END) {
            SetItemIndex(static_cast<int>(Items.size()) - 1);
        } else {
            return;
        }
        // A zero key marks it as handled; keys not used here return earlier and keep their value.
        Key = 0;
    }
    // Focus leaving for anything but the open list closes it.
    void WMKillFocus(TMessage& Message) override {
        TCustomControl::WMKillFocus(Message);
        if (!FList || static_cast<HWND>(Message.WParam) != FList->Handle()) {
            CloseUp(-1);
        }
    }
    void WMSetFocus(TMessage& Message) override {
        TCustomControl::WMSetFocus(Message);
        Invalidate();
    }

private:
    // Keys while the list is open: the arrows move its mark, Enter picks, Escape and F4 close.
    void ListKey(Word& Key) {
        const int Last = static_cast<int>(FList->Items.size()) - 1;
        if (Key == VK_UP || Key == VK_DOWN) {
            // The lower bound also covers a mark of -1, from which Down goes to row 0. DropDown
            // refuses an empty list, so Last is at least 0 and the range is valid for clamp.
            FList->Hot = std::clamp(FList->Hot + (Key == VK_UP ? -1 : 1), 0, Last);
            FList->Invalidate();
        } else if (Key == VK_RETURN) {
            CloseUp(FList->Hot);
        } else if (Key == VK_ESCAPE || Key == VK_F4) {
            CloseUp(-1);
        } else {
            return;
        }
        Key = 0;
    }

    TDropList* FList = nullptr; // made on the first drop-down; owned by the form
    int FIndex = -1;
};

// Builds the controls and connects their events; the folder, the filters and the name are filled
// in by Run.
TOwnOpenForm::TOwnOpenForm(TOpenDialog& Dialog) : FDialog(Dialog) {
    FForm.reset(New<TForm>(Application()));
    FForm->SetFormBorderStyle(bsDialog);
    FForm->SetPosition(poScreenCenter);
    FForm->SetCaption(Dialog.Title().empty() ? Dialog.DefaultTitle() : Dialog.Title());
    FForm->Font()->SetName(u"Tahoma");
    FForm->Font()->SetHeight(-11);
    FForm->SetColor(clBtnFace);
    FForm->HandleNeeded();
    FForm->SetClientWidth(420);
    FForm->SetClientHeight(294);
    FFolderLabel = New<TLabel>(FForm.get());
    FFolderLabel->SetShowAccelChar(false);
    FFolderLabel->SetBounds(8, 8, 404, 13);
    FFolderLabel->SetParent(FForm.get());
    FList = New<TFileListBox>(FForm.get());
    FList->Owner = this;
    FList->SetName(u"Entries");
    FList->SetBounds(8, 26, 404, 200);
    FList->SetParent(FForm.get());
    auto* NameLabel = New<TLabel>(FForm.get());
    NameLabel->SetCaption(u"File &name:");
    NameLabel->SetBounds(8, 238, 70, 13);
    NameLabel->SetParent(FForm.get());
    FName = New<TNameBox>(FForm.get());
    FName->SetName(u"FileNameBox");
    FName->SetTabStop(true);
    FName->SetBounds(84, 234, 240, 21);
    FName->SetParent(FForm.get());
    NameLabel->SetFocusControl(FName);
    auto* Ok = New<TButton>(FForm.get());
    Ok->SetName(u"OK");
    Ok->SetCaption(Dialog.OkCaption());
    Ok->SetDefault(true);
    Ok->SetBounds(332, 233, 80, 23);
    Ok->SetParent(FForm.get());
    // OK has no modal result of its own, because the name may be a folder or be refused; Chosen
    // decides whether the form closes. Cancel has one and closes at once.
    Ok->OnClick = [this](TObject*) { Chosen(FName->Value, true); };
    auto* TypeLabel = New<TLabel>(FForm.get());
    TypeLabel->SetCaption(u"Files of &type:");
    TypeLabel->SetBounds(8, 265, 70, 13);
    TypeLabel->SetParent(FForm.get());
    FFilterBox = New<TDropDownList>(FForm.get());
    FFilterBox->SetName(u"FileTypeBox");
    FFilterBox->SetTabStop(true);
    FFilterBox->SetBounds(84, 261, 240, 21);
    FFilterBox->SetParent(FForm.get());
    FFilterBox->OnChange = [this] {
        FFilter = std::max(0, FFilterBox->ItemIndex());
        EnterFolder(FFolder);
    };
    TypeLabel->SetFocusControl(FFilterBox);
    auto* Cancel = New<TButton>(FForm.get());
    Cancel->SetName(u"Cancel");
    Cancel->SetCaption(u"Cancel");
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    Cancel->SetBounds(332, 260, 80, 23);
    Cancel->SetParent(FForm.get());
    FForm->OnShow = [this](TObject*) { FForm->SetActiveControl(FName); };
}

// Lists a folder again from disk, folders first and then the files that match the current filter.
// FFilter must be a valid index whenever there are filters; Run clamps it and the filter box stays
// in range.
void TOwnOpenForm::EnterFolder(const fs::path& Folder) {
    FFolder = Folder;
    FFolderLabel->SetCaption(FromPath(Folder));
    const std::vector<TFileFilter> Filters = FDialog.Filters();
    const String Masks = Filters.empty() ? String(u"*") : Filters[FFilter].Masks;
    // The way up is always the first entry, so the sort below starts after it.
    std::vector<String> Folders{u"../"};
    std::vector<String> Files;
    std::error_code Error;
    // Errors go to Error instead of being thrown: a folder that cannot be read shows just "../",
    // and a failing step ends the list with what was found so far.
    for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
        const String Name = FromPath(It->path().filename());
        // Folders are listed whatever the filter, or a mask such as "*.txt" would leave no way
        // down. The added slash is what Chosen knows them by.
        if (It->is_directory(Error)) {
            Folders.push_back(Name + u"/");
        } else if (MatchesMaskList(Name, Masks)) {
            Files.push_back(Name);
        }
    }
    std::sort(Folders.begin() + 1, Folders.end());
    std::sort(Files.begin(), Files.end());
    FList->Entries = Folders;
    FList->Entries.insert(FList->Entries.end(), Files.begin(), Files.end());
    FList->Selected = -1;
    FList->Invalidate();
}

// Handles a name from the list or from the name box. Without Open, a file name is just copied to
// the name box and a folder does nothing. With it, a folder is entered and a file is validated.
void TOwnOpenForm::Chosen(const String& Name, bool Open) {
    if (Name.empty()) {
        return;
    }
    const bool Folder = Name.back() == u'/';
    if (!Folder) {
        FName->SetValue(Name);
    }
    if (!Open) {
        return;
    }
    fs::path Target = fs::path(ToUtf8(Name));
    if (Target.is_relative()) {
        Target = FFolder / Target;
    }
    std::error_code Error;
    // A folder typed without a slash is found on disk and entered as well. weakly_canonical
    // resolves the dots, so "../" in "/home/u" leads to "/home", not to a path that grows with
    // each step.
    if (Folder || fs::is_directory(Target, Error)) {
        EnterFolder(fs::weakly_canonical(Target, Error));
        return;
    }
    // lexically_normal works on the text alone, so a file that does not exist yet is fine:
    // "/home/u/../a.txt" becomes "/home/a.txt".
    String Result = FromPath(Target.lexically_normal());
    if (!FDialog.ValidateFileName(Result)) {
        // A refused name leaves the form open for another try, unless the dialog reports that it
        // was abandoned; then the form closes as cancelled.
        if (FDialog.Abandoned()) {
            FForm->SetModalResult(mrCancel);
        }
        return;
    }
    // The dialog's name and its 1-based filter index are written only after the name is accepted,
    // so cancelling leaves both as they were.
    FDialog.SetFileName(Result);
    FDialog.SetFilterIndex(FFilter + 1);
    FForm->SetModalResult(mrOk);
}

bool TOwnOpenForm::Run() {
    std::error_code Error;
    fs::path Start = FDialog.InitialDir().empty() ? fs::current_path(Error) : fs::path(ToUtf8(FDialog.InitialDir()));
    if (!FDialog.FileName().empty()) {
        const fs::path Given(ToUtf8(FDialog.FileName()));
        if (Given.has_parent_path()) {
            // A folder in the given name goes before the initial one. With "/home/u" and
            // "docs/a.txt" the start is "/home/u/docs" and the name box gets "a.txt"; "/tmp/b.txt"
            // starts in "/tmp".
            Start = Given.is_relative() ? Start / Given.parent_path() : Given.parent_path();
        }
        FName->SetValue(FromPath(Given.filename()));
    }
    // FilterIndex counts from 1 and may be out of range: 5 with three filters gives 2, and no
    // filters give 0.
    FFilter = std::clamp(FDialog.FilterIndex() - 1, 0, std::max(0, static_cast<int>(FDialog.Filters().size()) - 1));
    FFilterBox->Items.clear();
    for (const TFileFilter& Filter : FDialog.Filters()) {
        FFilterBox->Items.push_back(Filter.Description);
    }
    if (FFilterBox->Items.empty()) {
        FFilterBox->Items.push_back(u"*");
    }
    // Must come before SetItemIndex: the box goes from -1 to an item there, and its OnChange lists
    // FFolder at once.
    FFolder = Start;
    FFilterBox->SetItemIndex(FFilter);
    EnterFolder(Start);
    return FForm->ShowModal() == mrOk;
}

} // namespace

// --- message boxes ---

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook) {
    // The old hook is returned so that a caller can put it back when done. An empty hook brings
    // back the built-in form.
    TMessageBoxHook Previous = BoxHook();
    BoxHook() = std::move(Hook);
    return Previous;
}

TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton) {
    return BuildMessageForm(Msg, TypeCaption(DlgType), DlgType, Buttons, DefaultButton);
}

int MessageBox(const String& Text, const String& Caption, UINT Flags) {
    // The hook's answer is returned unchanged, so it has to use the ID values callers compare
    // with, such as IDYES in ValidateFileName.
    if (BoxHook()) {
        return BoxHook()(Text, Caption, Flags);
    }
    const TMsgDlgButtons Buttons = ButtonsOfFlags(Flags);
    TForm* Form = BuildMessageForm(Text, Caption, TypeOfFlags(Flags), Buttons, DefaultOfFlags(Flags, Buttons));
    // The answers IDOK..IDNO have the numbers of mrOk..mrNo.
    return RunMessageForm(Form, Buttons);
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    // OK is preferred as the default, then Yes, then the first button in table order: Abort,
    // Retry, Ignore gives Abort.
    TMsgDlgBtn Default = mbOK;
    for (const TButtonInfo& Info : ButtonInfos) {
        if (Buttons.Contains(Info.Button)) {
            Default = Info.Button;
            break;
        }
    }
    if (Buttons.Contains(mbOK)) {
        Default = mbOK;
    } else if (Buttons.Contains(mbYes)) {
        Default = mbYes;
    }
    return RunMessageForm(CreateMessageDialog(Msg, DlgType, Buttons, Default), Buttons);
}

void ShowMessage(const String& Msg) {
    const String Title = Application() && !Application()->Title().empty() ? Application()->Title() : String(u"Kestrix");
    MessageBox(Msg, Title, MB_OK);
}

// --- TOpenDialog ---

bool MatchesMaskList(const String& FileName, const String& Masks) {
    const String Name = AnsiLowerCase(FileName);
    std::size_t Start = 0;
    // Start may equal the length so that the last piece is still looked at. "*.txt; *.md" is 11
    // long: the pieces are 0 to 5 and 6 to 11, the second trimmed to "*.md", and then Start is 12
    // and the loop ends. Empty pieces match nothing.
    while (Start <= Masks.size()) {
        std::size_t End = Masks.find(u';', Start);
        if (End == String::npos) {
            End = Masks.size();
        }
        String Mask = AnsiLowerCase(Trim(Masks.substr(Start, End - Start)));
        // "*.*" matches names without a dot too, as the platform's dialogs do.
        if (Mask == u"*.*") {
            Mask = u"*";
        }
        if (!Mask.empty() && WildMatch(Name, 0, Mask, 0)) {
            return true;
        }
        Start = End + 1;
    }
    return false;
}

const TClassRef& TOpenDialog::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TOpenDialog>(u"TOpenDialog", &TComponent::StaticClass());
    return Ref;
}

TOpenDialog::TOpenDialog() = default;
TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    // Execute uses this list without a test, so Create has to run before it.
    FFiles.reset(New<TStringList>());
}

void TOpenDialog::Destroy() {
    FFiles.reset();
    TComponent::Destroy();
}

// Splits the filter text at the bars and takes the pieces in pairs: "Text|*.txt|All|*.*" gives two
// filters. A last description without masks gets an empty mask list, which matches no file.
std::vector<TFileFilter> TOpenDialog::Filters() const {
    std::vector<TFileFilter> Result;
    std::vector<String> Parts;
    std::size_t Start = 0;
    while (!FFilter.empty() && Start <= FFilter.size()) {
        std::size_t End = FFilter.find(u'|', Start);
        if (End == String::npos) {
            End = FFilter.size();
        }
        Parts.push_back(FFilter.substr(Start, End - Start));
        Start = End + 1;
    }
    for (std::size_t I = 0; I < Parts.size(); I += 2) {
        Result.push_back({Parts[I], I + 1 < Parts.size() ? Parts[I + 1] : String()});
    }
    return Result;
}

bool TOpenDialog::ValidateFileName(String& Name) {
    // Cleared first, so that a refusal of an earlier name does not carry over to this one.
    FRefusal = TRefusal::None;
    if (!FDefaultExt.empty() && !HasExtension(Name)) {
        // The extension may be set with or without its dot: "txt" and ".txt" both turn "/d/a" into
        // "/d/a.txt". Name is changed in place, and the checks below use the completed name.
        Name += (FDefaultExt[0] == u'.' ? u"" : u".") + FDefaultExt;
    }
    const fs::path P(Utf16ToUtf8(Name));
    std::error_code Error;
    // A file that must exist needs an existing folder too, so either option turns on this check,
    // and the user is told about the folder rather than the file.
    const bool PathMust = FOptions.Contains(ofPathMustExist) || FOptions.Contains(ofFileMustExist);
    if (PathMust && P.has_parent_path() && !fs::is_directory(P.parent_path(), Error)) {
        MessageBox(Name + u"\nPath does not exist.\nCheck the path and try again.",
                   FTitle.empty() ? DefaultTitle() : FTitle, MB_OK | MB_ICONWARNING);
        return false;
    }
    // Whatever takes the name (a loop of links too) is the caller's to open or refuse by what it is:
    // offering to create it would fail.
    if (fs::exists(P, Error) || Error == std::errc::too_many_symbolic_link_levels) {
        return true;
    }
    // Tested before ofFileMustExist, so with both options the user is asked about creating the
    // file instead of being refused. With neither option a missing file is accepted below.
    if (FOptions.Contains(ofCreatePrompt)) {
        return MessageBox(Name + u"\nThis file does not exist.\nDo you want to create it?",
                          FTitle.empty() ? DefaultTitle() : FTitle, MB_YESNO | MB_ICONWARNING) == IDYES;
    }
    if (FOptions.Contains(ofFileMustExist)) {
        MessageBox(Name + u"\nFile not found.\nCheck the file name and try again.",
                   FTitle.empty() ? DefaultTitle() : FTitle, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool TOpenDialog::Execute() {
    if (OnShow) {
        OnShow(this);
    }
    bool Ok = false;
    if (OpenHook()) {
        // A hook writes its choice straight into the dialog, so the old name and filter are kept
        // here and put back if no choice is accepted.
        const String OldName = FFileName;
        const int OldIndex = FFilterIndex;
        // A refused name the user wants to replace asks the hook again.
        do {
            Ok = OpenHook()(*this);
            if (Ok) {
                // ValidateFileName may add the default extension, and the completed name is what
                // the dialog keeps.
                String Name = FFileName;
                Ok = ValidateFileName(Name);
                FFileName = Name;
            }
        } while (!Ok && AsksAgain());
        if (!Ok) {
            FFileName = OldName;
            FFilterIndex = OldIndex;
        }
    } else {
        TOwnOpenForm Own(*this);
        Ok = Own.Run();
    }
    // The list holds the chosen name, or nothing after a cancel. It is filled before OnClose, so
    // that handler already sees the result.
    FFiles->Clear();
    if (Ok) {
        FFiles->Add(FFileName);
    }
    if (OnClose) {
        OnClose(this);
    }
    return Ok;
}

TOpenDialogHook SetOpenDialogHook(TOpenDialogHook Hook) {
    TOpenDialogHook Previous = OpenHook();
    OpenHook() = std::move(Hook);
    return Previous;
}

} // namespace kx
