// Mask.cpp: mask parsing, the text conversions and the masked edit's editing keys.
#include "platform/ui/Mask.h"

#include "platform/ui/Clipboard.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IcuLibrary.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kx {

namespace {

constexpr const Char* MaskEditErrText = u"Invalid input value.  Use escape key to abandon changes";

enum class TMaskKind : Byte { Literal, Letter, AlphaNum, AnyChar, Digit, DigitSign };
enum class TMaskCase : Byte { None, Upper, Lower };

// One whole character a place: a surrogate pair is one code point, a lone surrogate stays a unit.
using TMaskChars = std::u32string;

TMaskChars ToMaskChars(const String& Text) {
    TMaskChars Chars;
    Chars.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (SplitsSurrogatePair(Text, I + 1)) {
            Chars += SurrogatePairCode(Text[I], Text[I + 1]);
            ++I;
            continue;
        }
        Chars += Text[I];
    }
    return Chars;
}

int UnitCount(char32_t C) {
    return C > 0xFFFF ? 2 : 1;
}

String ToUnits(const TMaskChars& Chars) {
    String Text;
    Text.reserve(Chars.size());
    for (const char32_t C : Chars) {
        AppendUtf16(Text, C);
    }
    return Text;
}

// The text position (in units) where place Place starts.
int UnitPos(const TMaskChars& Chars, int Place) {
    int Pos = 0;
    for (int I = 0; I < Place && I < static_cast<int>(Chars.size()); ++I) {
        Pos += UnitCount(Chars[I]);
    }
    return Pos;
}

// The place a text position (in units) stands before; one inside a pair stands behind it, as the
// window puts its caret there.
int PlaceAt(const String& Text, int Pos) {
    int Place = 0;
    for (int I = 0; I < Pos && I < static_cast<int>(Text.size()); ++Place) {
        I += SplitsSurrogatePair(Text, I + 1) ? 2 : 1;
    }
    return Place;
}

struct TMaskCell {
    TMaskKind Kind = TMaskKind::Literal;
    bool Required = false;
    char32_t Literal = 0;
    TMaskCase Case = TMaskCase::None;
};

bool IsDigitChar(char32_t C) {
    return C >= u'0' && C <= u'9';
}

bool IsSurrogateUnit(char32_t C) {
    return C >= 0xD800 && C <= 0xDFFF;
}

// A single-line window keeps CR LF together and cuts what replaces its selection at a line break,
// so the edit text never holds one: a place needs room of its own on either side.
bool IsLineBreak(char32_t C) {
    return C == u'\r' || C == u'\n';
}

char32_t ConvertCase(char32_t C, TMaskCase Case) {
    if (Case == TMaskCase::None) {
        return C;
    }
    String S;
    AppendUtf16(S, C);
    const TMaskChars Converted = ToMaskChars(Case == TMaskCase::Upper ? AnsiUpperCase(S) : AnsiLowerCase(S));
    return Converted.empty() ? C : Converted[0];
}

} // namespace

struct TMaskLayout {
    std::vector<TMaskCell> Cells;
    bool LeadingBlanks = false;
    bool SaveLiterals = true;
    char32_t Blank = u'_';

    int Size() const { return static_cast<int>(Cells.size()); }
    bool Editable(int I) const { return Cells[I].Kind != TMaskKind::Literal; }

    static TMaskLayout Parse(const String& Mask);
    static int BodyEnd(const String& Mask);
    bool Accepts(int I, char32_t C) const;
    bool Fits(int I, char32_t C) const;
    char32_t Stored(int I, char32_t C) const;
    TMaskChars FromText(const String& Value) const;
    String ToText(const TMaskChars& Edit) const;
    TMaskChars Normalised(const String& Edit) const;
    TMaskChars Blanked(const TMaskChars& Edit, int From, int To) const;
    int NextEditable(int From) const;
    int PriorEditable(int Before) const;
    int FirstBad(const TMaskChars& Edit) const;
    int EditableCount() const;
};

// The body ends at the first ";" that no "\" escapes.
int TMaskLayout::BodyEnd(const String& Mask) {
    for (size_t I = 0; I < Mask.size(); ++I) {
        if (Mask[I] == u'\\') {
            ++I;
            continue;
        }
        if (Mask[I] == u';') {
            return static_cast<int>(I);
        }
    }
    return static_cast<int>(Mask.size());
}

TMaskLayout TMaskLayout::Parse(const String& Mask) {
    TMaskLayout L;
    const int End = BodyEnd(Mask);
    if (End + 1 < static_cast<int>(Mask.size())) {
        L.SaveLiterals = Mask[End + 1] != u'0';
        if (End + 3 < static_cast<int>(Mask.size()) && Mask[End + 2] == u';') {
            const char32_t Blank = ToMaskChars(Mask.substr(End + 3, 2))[0];
            L.Blank = IsLineBreak(Blank) || IsSurrogateUnit(Blank) ? u' ' : Blank;
        }
    }
    // Places and literals are whole characters, so a literal outside the plane is one place.
    const TMaskChars Body = ToMaskChars(Mask.substr(0, End));
    const int BodySize = static_cast<int>(Body.size());
    TMaskCase Case = TMaskCase::None;
    auto AddLiteral = [&](char32_t C) {
        L.Cells.push_back({TMaskKind::Literal, false, IsLineBreak(C) ? u' ' : C, Case});
    };
    auto AddPlace = [&](TMaskKind Kind, bool Required) { L.Cells.push_back({Kind, Required, 0, Case}); };
    for (int I = 0; I < BodySize; ++I) {
        const char32_t C = Body[I];
        switch (C) {
        case u'!':
            L.LeadingBlanks = true;
            break;
        case u'>':
            Case = TMaskCase::Upper;
            break;
        case u'<':
            if (I + 1 < BodySize && Body[I + 1] == u'>') {
                Case = TMaskCase::None;
                ++I;
            } else {
                Case = TMaskCase::Lower;
            }
            break;
        case u'\\':
            if (I + 1 < BodySize) {
                AddLiteral(Body[++I]);
            }
            break;
        case u'L':
            AddPlace(TMaskKind::Letter, true);
            break;
        case u'l':
            AddPlace(TMaskKind::Letter, false);
            break;
        case u'A':
            AddPlace(TMaskKind::AlphaNum, true);
            break;
        case u'a':
            AddPlace(TMaskKind::AlphaNum, false);
            break;
        case u'C':
            AddPlace(TMaskKind::AnyChar, true);
            break;
        case u'c':
            AddPlace(TMaskKind::AnyChar, false);
            break;
        case u'0':
            AddPlace(TMaskKind::Digit, true);
            break;
        case u'9':
            AddPlace(TMaskKind::Digit, false);
            break;
        case u'#':
            AddPlace(TMaskKind::DigitSign, false);
            break;
        case u':':
            AddLiteral(FormatSettings().TimeSeparator);
            break;
        case u'/':
            AddLiteral(FormatSettings().DateSeparator);
            break;
        default:
            AddLiteral(C);
            break;
        }
    }
    return L;
}

// Whether place I takes C as a typed character; a space stands for a blank in optional places.
bool TMaskLayout::Accepts(int I, char32_t C) const {
    const TMaskCell& Cell = Cells[I];
    if (C == u' ' || C == Blank) {
        return !Cell.Required || (Cell.Kind == TMaskKind::AnyChar && C == u' ');
    }
    return Fits(I, C);
}

// Half a surrogate pair is no character, so no place takes one.
bool TMaskLayout::Fits(int I, char32_t C) const {
    switch (Cells[I].Kind) {
    case TMaskKind::Letter:
        return Icu().IsAlpha(static_cast<UChar32>(C)) != 0;
    case TMaskKind::AlphaNum:
        return Icu().IsAlnum(static_cast<UChar32>(C)) != 0;
    case TMaskKind::AnyChar:
        return C >= 0x20 && !IsSurrogateUnit(C);
    case TMaskKind::Digit:
        return IsDigitChar(C);
    case TMaskKind::DigitSign:
        return IsDigitChar(C) || C == u'+' || C == u'-';
    case TMaskKind::Literal:
        return C == Cells[I].Literal;
    }
    return false;
}

// What place I holds for C: the blank for a space (except where a space is a character) or a line
// break, else C in the place's case.
char32_t TMaskLayout::Stored(int I, char32_t C) const {
    const TMaskCell& Cell = Cells[I];
    if (Cell.Kind == TMaskKind::Literal) {
        return Cell.Literal;
    }
    if ((C == u' ' && !(Cell.Kind == TMaskKind::AnyChar && Cell.Required)) || C == Blank || IsLineBreak(C)) {
        return Blank;
    }
    return ConvertCase(C, Cell.Case);
}

int TMaskLayout::EditableCount() const {
    return static_cast<int>(
        std::count_if(Cells.begin(), Cells.end(), [](const TMaskCell& C) { return C.Kind != TMaskKind::Literal; }));
}

TMaskChars TMaskLayout::FromText(const String& Value) const {
    TMaskChars Edit(Cells.size(), Blank);
    if (SaveLiterals) {
        TMaskChars V = ToMaskChars(Value);
        if (LeadingBlanks && V.size() < Cells.size()) {
            V.insert(0, Cells.size() - V.size(), u' ');
        }
        for (int I = 0; I < Size(); ++I) {
            Edit[I] = Stored(I, I < static_cast<int>(V.size()) ? V[I] : Blank);
        }
        return Edit;
    }
    const int Count = EditableCount();
    TMaskChars V = ToMaskChars(Value).substr(0, Count);
    if (LeadingBlanks && static_cast<int>(V.size()) < Count) {
        V.insert(0, Count - V.size(), u' ');
    }
    size_t Next = 0;
    for (int I = 0; I < Size(); ++I) {
        Edit[I] = Stored(I, Editable(I) && Next < V.size() ? V[Next++] : Blank);
    }
    return Edit;
}

String TMaskLayout::ToText(const TMaskChars& Edit) const {
    String Text;
    for (int I = 0; I < Size() && I < static_cast<int>(Edit.size()); ++I) {
        if (!Editable(I)) {
            if (SaveLiterals) {
                AppendUtf16(Text, Edit[I]);
            }
            continue;
        }
        AppendUtf16(Text, Edit[I] == Blank ? U' ' : Edit[I]);
    }
    if (SaveLiterals) {
        return Text;
    }
    // Unfilled places at either end are no part of the value; those between filled ones are.
    const size_t First = Text.find_first_not_of(u' ');
    return First == String::npos ? String() : Text.substr(First, Text.find_last_not_of(u' ') - First + 1);
}

// An edit text laid over the mask: literals in their places, missing places blank.
TMaskChars TMaskLayout::Normalised(const String& EditText) const {
    const TMaskChars Edit = ToMaskChars(EditText);
    TMaskChars Result(Cells.size(), Blank);
    for (int I = 0; I < Size(); ++I) {
        if (!Editable(I)) {
            Result[I] = Cells[I].Literal;
        } else if (I < static_cast<int>(Edit.size())) {
            Result[I] = IsLineBreak(Edit[I]) ? Blank : Edit[I];
        }
    }
    return Result;
}

TMaskChars TMaskLayout::Blanked(const TMaskChars& Edit, int From, int To) const {
    TMaskChars Result = Edit;
    for (int I = std::max(0, From); I < std::min(To, Size()); ++I) {
        if (Editable(I)) {
            Result[I] = Blank;
        }
    }
    return Result;
}

int TMaskLayout::NextEditable(int From) const {
    for (int I = std::max(0, From); I < Size(); ++I) {
        if (Editable(I)) {
            return I;
        }
    }
    return Size();
}

int TMaskLayout::PriorEditable(int Before) const {
    for (int I = std::min(Before, Size()) - 1; I >= 0; --I) {
        if (Editable(I)) {
            return I;
        }
    }
    return -1;
}

int TMaskLayout::FirstBad(const TMaskChars& Edit) const {
    for (int I = 0; I < Size(); ++I) {
        if (!Editable(I)) {
            continue;
        }
        const char32_t C = I < static_cast<int>(Edit.size()) ? Edit[I] : Blank;
        const bool Ok = C == Blank ? !Cells[I].Required : Fits(I, C);
        if (!Ok) {
            return I;
        }
    }
    return -1;
}

void InitMaskUnit() {
    RegisterResStrings({{SMaskEditErr, MaskEditErrText}});
}

String FormatMaskText(const String& EditMask, const String& Value) {
    const TMaskLayout L = TMaskLayout::Parse(EditMask);
    if (L.Cells.empty()) {
        return Value;
    }
    TMaskChars Edit = L.FromText(Value);
    for (int I = 0; I < L.Size(); ++I) {
        if (L.Editable(I) && Edit[I] == L.Blank) {
            Edit[I] = u' ';
        }
    }
    return ToUnits(Edit);
}

// --- TCustomMaskEdit ---

const TClassRef& TCustomMaskEdit::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomMaskEdit>(u"TCustomMaskEdit", &TCustomEdit::StaticClass());
    return Ref;
}

TCustomMaskEdit::TCustomMaskEdit() : FLayout(std::make_unique<TMaskLayout>()) {}
TCustomMaskEdit::~TCustomMaskEdit() = default;

bool TCustomMaskEdit::IsMasked() const {
    return !FLayout->Cells.empty();
}

void TCustomMaskEdit::SetEditMask(const String& Value) {
    if (Value == FEditMask) {
        return;
    }
    const String Current = Text();
    FEditMask = Value;
    *FLayout = TMaskLayout::Parse(Value);
    if (HandleAllocated()) {
        DoSetMaxLength(MaxLength());
    }
    const String NewEdit = IsMasked() ? ToUnits(FLayout->FromText(Current)) : Current;
    if (NewEdit != EditText()) {
        TCustomEdit::SetTextValue(NewEdit);
        Perform(CM_TEXTCHANGED, 0, 0);
    }
    FOldValue = NewEdit;
}

void TCustomMaskEdit::SetEditText(const String& Value) {
    const String NewEdit = IsMasked() ? ToUnits(FLayout->Normalised(Value)) : Value;
    FOldValue = NewEdit;
    if (NewEdit == EditText()) {
        return;
    }
    TCustomEdit::SetTextValue(NewEdit);
    Perform(CM_TEXTCHANGED, 0, 0);
}

String TCustomMaskEdit::GetText() const {
    const String Edit = EditText();
    return IsMasked() ? FLayout->ToText(ToMaskChars(Edit)) : Edit;
}

// A value that shows as the edit text already (one without the blanks at its end, say) leaves the
// window, its caret and its undo as they are, as the same text does in a plain edit.
void TCustomMaskEdit::SetTextValue(const String& Value) {
    const String NewEdit = IsMasked() ? ToUnits(FLayout->FromText(Value)) : Value;
    FOldValue = NewEdit;
    if (IsMasked() && NewEdit == EditText()) {
        return;
    }
    TCustomEdit::SetTextValue(NewEdit);
}

// Any place may hold a character of two units, one the user typed or one assigned and kept.
void TCustomMaskEdit::DoSetMaxLength(int Value) {
    TCustomEdit::DoSetMaxLength(IsMasked() ? 2 * FLayout->Size() : Value);
}

bool TCustomMaskEdit::Validate(const String& Value, int& Pos) const {
    Pos = FLayout->FirstBad(ToMaskChars(Value));
    return Pos < 0;
}

void TCustomMaskEdit::ValidateEdit() {
    int Pos = 0;
    if (!IsMasked() || !Modified() || Validate(EditText(), Pos)) {
        return;
    }
    if (HandleAllocated()) {
        if (!Focused() && CanFocus()) {
            SetFocus();
        }
        const int At = UnitPos(ToMaskChars(EditText()), Pos);
        SendMessage(Handle(), EM_SETSEL, At, At);
    }
    String Message = LoadResString(SMaskEditErr);
    throw EDBEditError(Message.empty() ? String(MaskEditErrText) : Message);
}

void TCustomMaskEdit::Reset() {
    if (!Modified()) {
        return;
    }
    if (FOldValue != EditText()) {
        TCustomEdit::SetTextValue(FOldValue);
        Perform(CM_TEXTCHANGED, 0, 0);
    }
    SetModified(false);
}

void TCustomMaskEdit::CMEnter(TMessage& Message) {
    FOldValue = EditText();
    TCustomEdit::CMEnter(Message);
}

bool TCustomMaskEdit::CanChange() {
    return !ReadOnly() && EditCanModify();
}

void TCustomMaskEdit::GetSel(int& From, int& To) {
    Cardinal Start = 0;
    Cardinal End = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    const String Edit = EditText();
    From = PlaceAt(Edit, static_cast<int>(Start));
    To = PlaceAt(Edit, static_cast<int>(End));
}

// The window puts a selection end inside a surrogate pair behind it, so the replaced span is
// widened to whole characters on both sides.
void TCustomMaskEdit::CommitEdit(const std::u32string& NewChars, int Caret) {
    const String Old = EditText();
    const String NewEdit = ToUnits(NewChars);
    int First = 0;
    while (First < static_cast<int>(std::min(Old.size(), NewEdit.size())) && Old[First] == NewEdit[First]) {
        ++First;
    }
    if (SplitsSurrogatePair(Old, First) || SplitsSurrogatePair(NewEdit, First)) {
        --First;
    }
    const HWND Wnd = Handle();
    if (First < static_cast<int>(std::max(Old.size(), NewEdit.size()))) {
        int OldEnd = static_cast<int>(Old.size());
        int NewEnd = static_cast<int>(NewEdit.size());
        while (OldEnd > First && NewEnd > First && Old[OldEnd - 1] == NewEdit[NewEnd - 1]) {
            --OldEnd;
            --NewEnd;
        }
        if (SplitsSurrogatePair(Old, OldEnd) || SplitsSurrogatePair(NewEdit, NewEnd)) {
            ++OldEnd;
            ++NewEnd;
        }
        const String Part = NewEdit.substr(First, NewEnd - First);
        SendMessage(Wnd, EM_SETSEL, First, OldEnd);
        SendMessage(Wnd, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(&Part));
    }
    const int At = UnitPos(NewChars, Caret);
    SendMessage(Wnd, EM_SETSEL, At, At);
}

void TCustomMaskEdit::TypeChar(char32_t Ch) {
    int From = 0;
    int To = 0;
    GetSel(From, To);
    const TMaskLayout& L = *FLayout;
    TMaskChars Edit = L.Normalised(EditText());
    int P = From;
    // Typing the literal that stands at the caret steps over it.
    if (P < L.Size() && !L.Editable(P) && Ch == L.Cells[P].Literal) {
        CommitEdit(L.Blanked(Edit, From, To), P + 1);
        return;
    }
    P = L.NextEditable(P);
    if (P >= L.Size() || !L.Accepts(P, Ch)) {
        // The caret already stepped over this literal after the last place was typed.
        const bool JustPassed = From == To && From > 0 && !L.Editable(From - 1) && Ch == L.Cells[From - 1].Literal;
        if (!JustPassed) {
            MessageBeep(0);
        }
        return;
    }
    // CharCase is the window's case style, which converts whatever it is given after the mask.
    Edit = L.Blanked(Edit, From, To);
    Edit[P] = L.Stored(P, Ch);
    if (!HoldsValue(L.ToText(Edit))) {
        MessageBeep(0);
        return;
    }
    CommitEdit(Edit, L.NextEditable(P + 1));
}

void TCustomMaskEdit::DeleteKey(bool Backward) {
    int From = 0;
    int To = 0;
    GetSel(From, To);
    const TMaskLayout& L = *FLayout;
    const TMaskChars Edit = L.Normalised(EditText());
    if (From != To) {
        CommitEdit(L.Blanked(Edit, From, To), From);
        return;
    }
    const int P = Backward ? L.PriorEditable(From) : L.NextEditable(From);
    if (P < 0 || P >= L.Size()) {
        return;
    }
    CommitEdit(L.Blanked(Edit, P, P + 1), Backward ? P : From);
}

void TCustomMaskEdit::BlankSelection() {
    int From = 0;
    int To = 0;
    GetSel(From, To);
    if (From != To) {
        CommitEdit(FLayout->Blanked(FLayout->Normalised(EditText()), From, To), From);
    }
}

// The pasted characters go in as if typed, stepping over literals they match. A paste is taken
// whole or not at all: a character a place refuses, one left over at the mask's end, or a value
// the box cannot hold refuses it. So is a paste that fills no place (an empty text, the mask's own
// blank picture): it would only blank the selection, which is Delete's job.
bool TCustomMaskEdit::PastedEdit(const String& Value, std::u32string& NewEdit, int& Caret) {
    int From = 0;
    int To = 0;
    GetSel(From, To);
    const TMaskLayout& L = *FLayout;
    NewEdit = L.Blanked(L.Normalised(EditText()), From, To);
    int P = From;
    bool Fills = false;
    for (const char32_t Ch : ToMaskChars(Value)) {
        if (P < L.Size() && !L.Editable(P) && Ch == L.Cells[P].Literal) {
            ++P;
            continue;
        }
        P = L.NextEditable(P);
        if (P >= L.Size() || !L.Accepts(P, Ch)) {
            return false;
        }
        NewEdit[P] = L.Stored(P, Ch);
        Fills = Fills || NewEdit[P] != L.Blank;
        ++P;
    }
    Caret = std::min(P, L.Size());
    return Fills && HoldsValue(L.ToText(NewEdit));
}

bool TCustomMaskEdit::TakesPaste(const String& Value) {
    std::u32string NewEdit;
    int Caret = 0;
    return PastedEdit(Value, NewEdit, Caret);
}

bool TCustomMaskEdit::PasteText(const String& Value) {
    std::u32string NewEdit;
    int Caret = 0;
    if (!PastedEdit(Value, NewEdit, Caret)) {
        MessageBeep(0);
        return false;
    }
    CommitEdit(NewEdit, Caret);
    return true;
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (Key == 0) {
        return;
    }
    if (Key == VK_ESCAPE && IsMasked() && Modified()) {
        Reset();
        Key = 0;
        return;
    }
    if (Key == VK_DELETE) {
        if (Shift.Contains(ssShift)) {
            Perform(WM_CUT, 0, 0);
        } else if (CanChange()) {
            if (IsMasked()) {
                DeleteKey(false);
            } else {
                return; // the window deletes
            }
        }
        Key = 0;
        return;
    }
    if (Key == VK_INSERT && Shift.Contains(ssShift)) {
        Perform(WM_PASTE, 0, 0);
        Key = 0;
    }
}

void TCustomMaskEdit::KeyPress(Char& Key) {
    // The two halves of a character outside the plane come as two characters; a place takes both.
    const Char High = std::exchange(FPendingHigh, 0);
    TCustomEdit::KeyPress(Key);
    if (Key == 0) {
        return;
    }
    switch (Key) {
    case 22: // Ctrl+V
        Perform(WM_PASTE, 0, 0);
        Key = 0;
        return;
    case 24: // Ctrl+X
        Perform(WM_CUT, 0, 0);
        Key = 0;
        return;
    case 26: // Ctrl+Z: the window undoes, when a change may be made
        if (!CanChange()) {
            Key = 0;
        }
        return;
    default:
        break;
    }
    const bool Edits = Key == VK_BACK || Key >= 0x20;
    if (!Edits) {
        return;
    }
    if (!CanChange()) {
        Key = 0;
        return;
    }
    if (!IsMasked()) {
        return;
    }
    if (Key == VK_BACK) {
        DeleteKey(true);
    } else if (IsHighSurrogate(Key)) {
        FPendingHigh = Key;
    } else if (IsLowSurrogate(Key)) {
        // A low half with no high half before it is no character: dropped, as the window does.
        if (High != 0) {
            TypeChar(SurrogatePairCode(High, Key));
        }
    } else {
        TypeChar(Key);
    }
    Key = 0;
}

void TCustomMaskEdit::DropLowHalfOfRefused(Char Typed, Char Key) {
    TMsg Next;
    if (Key != 0 || !IsHighSurrogate(Typed) || AwaitsLowSurrogate() || !HandleAllocated() ||
        !PeekMessage(Next, WindowHandle(), WM_CHAR, WM_CHAR, PM_NOREMOVE) ||
        !IsLowSurrogate(static_cast<Char>(Next.WParam))) {
        return;
    }
    PeekMessage(Next, WindowHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
}

void TCustomMaskEdit::WMCut(TMessage& Message) {
    if (!IsMasked()) {
        if (CanChange()) {
            TCustomEdit::WMCut(Message);
        }
        return;
    }
    Perform(WM_COPY, 0, 0);
    if (PasswordChar() == 0 && CanChange()) {
        BlankSelection();
    }
}

void TCustomMaskEdit::WMClear(TMessage& Message) {
    if (!CanChange()) {
        return;
    }
    if (!IsMasked()) {
        TCustomEdit::WMClear(Message);
        return;
    }
    BlankSelection();
}

void TCustomMaskEdit::WMPaste(TMessage& Message) {
    if (!CanChange()) {
        return;
    }
    if (!IsMasked()) {
        TCustomEdit::WMPaste(Message);
        return;
    }
    PasteText(Clipboard()->AsText());
}

// --- TMaskEdit ---

const TClassRef& TMaskEdit::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMaskEdit>(u"TMaskEdit", &TCustomMaskEdit::StaticClass());
    return Ref;
}

} // namespace kx
