// DBGridKxHeldEditActionsTest.cpp: a value typed into a cell and held in its editor, against what
// the grid and its add-ons do next.
#include "dbgrid/DbUtilsKx.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdEdit.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"
#include "tests/dbgrid/DBGridKxSearchPanelStub.h"

#include <string>
#include <vector>

namespace kx::test {
namespace {

class HeldEditFixture : public DBGridMouseFixture {
public:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Application()->OnException = [this](TObject*, const Exception& E) { Messages.push_back(Utf8(E.Message())); };
    }
    void TearDown() override {
        Application()->OnException = nullptr;
        DBGridMouseFixture::TearDown();
    }
    TEdit* ShowFindBox() {
        InitDbUtilsKxUnit();
        Grid->SearchPanel()->SetEnabled(true);
        Grid->SearchPanel()->SetPersistentShowing(true);
        Grid->SetFocus();
        Settle();
        auto* Stub = static_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl());
        return Stub != nullptr && Stub->Showing() ? Stub->FindEdit() : nullptr;
    }
    void PressOn(TControl* Control) {
        Click(Grid->ScreenToClient(Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2})));
        Settle();
    }
    void Key(Word VirtualKey, TShiftState Shift = {}) {
        Keys(Shift, true);
        InputKey(VirtualKey, true);
        InputKey(VirtualKey, false);
        Keys(Shift, false);
        Settle();
    }
    void Type(const String& Text) {
        for (const Char C : Text) {
            InputChar(C);
        }
        Settle();
    }

    std::vector<std::string> Messages;
};

// The wheel scrolled the row of a held Code out of view, which hides its editor. A press on the
// find box wrote the value, was refused and said so, then gave the focus back to the editor only
// if it could take it: the hidden editor could not, the find box kept the focus, and what was
// typed there next searched, left the edit and dropped the refused value without a word. The
// focus now goes back to the grid, and the refused value stays on its record.
TEST_F(HeldEditFixture, ARefusedValueWhoseRowIsOutOfViewOutlivesAPressOnTheFindBox) {
    TEdit* Find = ShowFindBox();
    ASSERT_NE(Find, nullptr);
    Grid->SetSelectedIndex(2);
    Key(VK_F2);
    Grid->InplaceEditor()->SelectAll();
    Type(u"12345");
    ASSERT_EQ(Table->State(), dsEdit);
    for (int I = 0; I < 6; ++I) {
        Wheel(-120);
    }
    Settle();
    ASSERT_LT(Grid->Row(), Grid->GetTopRolRow()) << "the edited row is out of view";
    ASSERT_FALSE(EditorShown());
    Grid->ThrowOnUpdate = true;
    PressOn(Find);
    Grid->ThrowOnUpdate = false;
    EXPECT_EQ(Messages, std::vector<std::string>{"write failed"});
    EXPECT_FALSE(Find->Focused());
    EXPECT_TRUE(Grid->Focused() || (EditorShown() && Grid->InplaceEditor()->Focused()));
    // A letter the number cell cannot take, typed as for the find box.
    Type(u"N");
    EXPECT_EQ(Grid->SearchPanel()->SearchingText(), u"");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(CurrentId(), 1);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"12345");
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 10);
}

} // namespace
} // namespace kx::test
