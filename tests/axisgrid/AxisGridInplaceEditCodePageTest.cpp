// Tests of the axis grid's cell editor on an 8-bit text field: characters its code page lacks are
// refused, typed or pasted, where a wide field takes them.
#include "tests/axisgrid/AxisGridInplaceEditTestSupport.h"
#include "tests/editors/CodePageCasesSupport.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

// The cell stored "?" in the 8-bit field for each such character, without a beep. The cell refuses
// it with a beep, typed or pasted, as it refuses a letter in a number; the wide field next to it
// takes the same texts whole.
TEST_F(InplaceEditFixture, ACharacterOutsideTheCodePageOfAn8BitFieldIsRefusedByTheCell) {
    MakeBars({u"Ansi", u"Name"});
    for (const int B : {0, 1}) {
        TField* Field = Bar(B)->Field();
        for (const bool Paste : {false, true}) {
            for (const TCodePageCase& Case : CodePageCases) {
                SCOPED_TRACE(Utf8(Field->FieldName() + (Paste ? u" pasted " : u" typed ") + Case.Input));
                TDBAxisGridInplaceEdit* E = Edit(B);
                const String Before = E->Text();
                E->SelectAll();
                const bool Whole = B == 1 || String(Case.Typed) == Case.Input;
                const int Beeps = HeadlessBackend().BeepCount();
                String Kept;
                if (Paste) {
                    Clipboard()->SetAsText(Case.Input);
                    SendMessage(E->Handle(), WM_PASTE, 0, 0);
                    EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Whole ? 0 : 1);
                    Kept = Whole ? Case.Input : Before;
                } else {
                    Type(Case.Input);
                    EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, B == 1 ? 0 : Case.TypedBeeps);
                    Kept = B == 1 ? Case.Input : Case.Typed;
                }
                EXPECT_EQ(Utf8(E->Text()), Utf8(Kept));
                if (Table->State() != dsBrowse) {
                    Table->Post();
                }
                EXPECT_EQ(Utf8(Field->AsString()), Utf8(Kept));
                Grid->HideCellEditor();
            }
        }
    }
}

} // namespace
} // namespace kx::test
