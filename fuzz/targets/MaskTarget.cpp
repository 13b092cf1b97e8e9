// MaskTarget.cpp: the edit-mask layout and FormatMaskText, and a masked edit typed into.
// The bytes are "mask NUL value NUL keys", one character a byte (Latin-1); each key byte types
// itself, or below 0x20 is a key stroke (Backspace, Delete, arrows, Home, End, a selection, cut,
// paste of the value, undo, Escape) or a character outside the Basic Multilingual Plane typed.
// Invariants: no crash, no leak; FormatMaskText gives the value unchanged for a mask without places
// and otherwise the masked edit's text with spaces for blanks; the edit text keeps one character
// a place through every key and never holds half a surrogate pair; ValidateEdit refuses only with
// EDBEditError; Reset brings back the text assigned.
#include "fuzz/FuzzSupport.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PlatformInit.h"

#include <memory>

namespace {

using namespace kx;
using kx::fuzz::Piece;
using kx::fuzz::Require;

// At most this many keys an input, so one input stays quick.
constexpr std::size_t MaxKeys = 48;

struct TMaskForm {
    TForm* Form = nullptr;
    TMaskEdit* Edit = nullptr;
    ~TMaskForm() { FreeAndNil(Form); }
};

TMaskForm& Window() {
    static const std::unique_ptr<TMaskForm> Made = [] {
        InitPlatform();
        auto W = std::make_unique<TMaskForm>();
        W->Form = New<TForm>(nullptr);
        W->Form->SetBounds(100, 100, 320, 120);
        W->Edit = New<TMaskEdit>(W->Form);
        W->Edit->SetBounds(10, 10, 150, 21);
        W->Edit->SetParent(W->Form);
        W->Form->Show();
        W->Edit->SetFocus();
        Application()->ProcessMessages();
        return W;
    }();
    return *Made;
}

void Press(Byte Key, const String& Value) {
    THeadlessBackend& B = HeadlessBackend();
    switch (Key % 16) {
    case 0:
        B.KeyStroke(VK_BACK);
        break;
    case 1:
        B.KeyStroke(VK_DELETE);
        break;
    case 2:
        B.KeyStroke(VK_LEFT);
        break;
    case 3:
        B.KeyStroke(VK_RIGHT);
        break;
    case 4:
        B.KeyStroke(VK_HOME);
        break;
    case 5:
        B.KeyStroke(VK_END);
        break;
    case 6:
        B.KeyStroke(VK_LEFT, true);
        break;
    case 7:
        B.KeyStroke(VK_RIGHT, true);
        break;
    case 8:
        B.KeyStroke('X', false, true);
        break;
    case 9:
        Clipboard()->SetAsText(Value);
        B.KeyStroke('V', false, true);
        break;
    case 10:
        B.KeyStroke('Z', false, true);
        break;
    case 11:
        B.KeyStroke(VK_ESCAPE);
        break;
    case 12:
        B.KeyStroke(VK_DELETE, true);
        break;
    case 13:
        Clipboard()->SetAsText(Value);
        B.KeyStroke(VK_INSERT, true);
        break;
    case 15:
        B.TypeText(u"\U0001F600");
        break;
    default:
        B.KeyStroke('A', false, true);
        break;
    }
}

// Characters, a surrogate pair counting one.
std::size_t CharCount(const String& Text) {
    std::size_t Count = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        Count += SplitsSurrogatePair(Text, I) ? 0 : 1;
    }
    return Count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TMaskForm& W = Window();
    const std::uint8_t* End = Data + Size;
    const String Mask = Piece(Data, End);
    const String Value = Piece(Data, End);

    const String Formatted = FormatMaskText(Mask, Value);
    TMaskEdit& Edit = *W.Edit;
    Edit.SetEditMask(u"");
    Edit.SetText(u"");
    Edit.SetEditMask(Mask);
    Edit.SetText(Value);
    const String Assigned = Edit.EditText();
    if (!Edit.IsMasked()) {
        Require(Formatted == Value, "FormatMaskText changed a value for a mask without places");
    } else {
        Require(Formatted.size() == Assigned.size(), "FormatMaskText and the masked edit disagree on the length");
        for (std::size_t I = 0; I < Assigned.size(); ++I) {
            Require(Formatted[I] == Assigned[I] || Formatted[I] == u' ',
                    "FormatMaskText and the masked edit disagree on a place");
        }
    }
    (void)Edit.Text();

    for (std::size_t I = 0; Data < End && I < MaxKeys; ++I, ++Data) {
        if (*Data < 0x20) {
            Press(*Data, Value);
        } else {
            HeadlessBackend().TypeText(String(1, static_cast<Char>(*Data)));
        }
        Application()->ProcessMessages();
        if (Edit.IsMasked()) {
            Require(CharCount(Edit.EditText()) == CharCount(Assigned), "a key changed the number of places");
            Require(!HasLoneSurrogate(Edit.EditText()), "a key left half a surrogate pair");
        }
        (void)Edit.Text();
    }
    try {
        Edit.ValidateEdit();
    } catch (const EDBEditError&) {
    }
    Edit.Reset();
    Require(!Edit.IsMasked() || Edit.EditText() == Assigned, "Reset did not bring back the text assigned");
    return 0;
}
