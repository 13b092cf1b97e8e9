// Cell buttons: up-down stepping with auto-repeat on the virtual clock, disabled buttons, the
// wait after a drop-down menu closed and the close-up notice of a drop-down opened from a cell.
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "editors/DBCtrlsKx.h"
#include "editors/MemoEditFormsKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Timer.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace kx::test {

class CellButtonsTest : public AxisGridFixture {
protected:
    void SetUp() override {
        AxisGridFixture::SetUp();
        OpenWithRows();
        Bind();
        LayOutBarsAndRows();
        Bar = Grid->GetFieldAxisBars(u"Code");
        Bar->SetIncrement(2);
        Button = static_cast<TCellButtonKx*>(Bar->CellButtons()->Add());
        Button->SetStyle(ebsUpDownKx);
        Button->SetDefaultAction(true);
        Box = New<TInCellPlaceBoxKx>();
        Box->SetCtrlClientRect(TRect{0, 0, 16, 17}); // odd: line 8 is the middle
    }
    void TearDown() override {
        Box->Free();
        AxisGridFixture::TearDown();
    }
    int Code() { return Table->FieldByName(u"Code")->AsInteger(); }
    void Wait(UInt64 Ms) {
        Clock.Advance(Ms);
        Application()->ProcessMessages();
    }
    void Press(int Y) { Button->InCellMouseDown(3, 1, Box, mbLeft, TShiftState(), 4, Y); }
    void Release(int Y) { Button->InCellMouseUp(3, 1, Box, mbLeft, TShiftState(), 4, Y); }

    TVirtualClockScope Clock;
    TAxisBarKx* Bar = nullptr;
    TCellButtonKx* Button = nullptr;
    TInCellPlaceBoxKx* Box = nullptr;
};

TEST_F(CellButtonsTest, UpperHalfStepsUpAtOnceThenAfter400ThenEvery100) {
    ASSERT_EQ(Code(), 10);
    Press(2);
    EXPECT_EQ(Button->UpDownButtonNum(), 1);
    EXPECT_EQ(Code(), 12);
    Wait(399);
    EXPECT_EQ(Code(), 12);
    Wait(1);
    EXPECT_EQ(Code(), 14);
    Wait(99);
    EXPECT_EQ(Code(), 14);
    Wait(1);
    EXPECT_EQ(Code(), 16);
    Wait(100);
    EXPECT_EQ(Code(), 18);
    Release(2);
    EXPECT_EQ(Button->UpDownButtonNum(), 0);
    Wait(1000);
    EXPECT_EQ(Code(), 18);
}

// Cancel mode used to zero the pressed half only and left the auto-repeat timer stepping the value
// every 100 ms; a cancel mode sent to the grid did not reach the pressed button at all.
TEST_F(CellButtonsTest, CancelModeStopsTheAutoRepeat) {
    Box->SetControl(Button);
    const struct {
        const char* What;
        bool ThroughGrid;
    } Cases[] = {{"the button's own cancel", false}, {"WM_CANCELMODE to the grid", true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Press(2);
        Wait(500); // repeating by now
        const int Stepped = Code();
        EXPECT_EQ(Grid->MouseDownInCellPlaceBox(), Box);
        if (C.ThroughGrid) {
            SendMessage(Grid->Handle(), WM_CANCELMODE, 0, 0);
            EXPECT_EQ(Grid->MouseDownInCellPlaceBox(), nullptr);
        } else {
            Button->CancelInCellMode(Box);
        }
        EXPECT_EQ(Button->UpDownButtonNum(), 0);
        EXPECT_FALSE(Button->TimerIfMade()->Enabled());
        Wait(1000);
        EXPECT_EQ(Code(), Stepped);
        Release(2);
    }
}

TEST_F(CellButtonsTest, LowerHalfAndTheMiddleLineStepDown) {
    struct {
        int Y;
        int Num;
    } const Cases[] = {{15, 2}, {8, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Y);
        const int Before = Code();
        Press(C.Y);
        EXPECT_EQ(Button->UpDownButtonNum(), C.Num);
        EXPECT_EQ(Code(), Before - 2);
        Release(C.Y);
    }
}

TEST_F(CellButtonsTest, DisabledButtonIgnoresPresses) {
    Button->OnGetEnabledState = [](TCustomDBAxisGridKx*, TAxisBarKx*, TCellButtonKx*, bool& Enabled) {
        Enabled = false;
    };
    Press(2);
    EXPECT_EQ(Code(), 10);
    EXPECT_EQ(Grid->MouseDownInCellPlaceBox(), nullptr);
    Button->OnGetEnabledState = nullptr;
    EXPECT_TRUE(Button->GetEnabledState()); // the active link enables it
}

TEST_F(CellButtonsTest, MenuThatJustClosedDoesNotReopenWithin100Ms) {
    auto* Menu = New<TPopupMenu>(Form);
    int Opened = 0;
    Menu->OnPopup = [&](TObject*) { ++Opened; };
    Button->SetStyle(ebsDropDownKx);
    Button->SetDropdownMenu(Menu);
    Press(2);
    EXPECT_EQ(Opened, 1);
    EXPECT_TRUE(Button->IsWaitingForRepress(Box));
    Release(2);
    Press(2); // the click that closed the menu
    EXPECT_EQ(Opened, 1);
    Release(2);
    Wait(100);
    EXPECT_FALSE(Button->IsWaitingForRepress(Box));
    Press(2);
    EXPECT_EQ(Opened, 2);
    Release(2);
}

TEST_F(CellButtonsTest, CloseUpNoticeIsSeenOnlyForItsBox) {
    auto* Other = New<TInCellPlaceBoxKx>();
    EXPECT_FALSE(Grid->IsCloseUpMessageQueued(Box));
    PostMessage(Grid->Handle(), WM_USER, static_cast<WPARAM>(Grid->Handle()), reinterpret_cast<LPARAM>(Box));
    EXPECT_TRUE(Grid->IsCloseUpMessageQueued(Box));
    EXPECT_TRUE(Grid->IsCloseUpMessageQueued(Box)); // peeked, not removed
    EXPECT_FALSE(Grid->IsCloseUpMessageQueued(Other));
    Application()->ProcessMessages();
    EXPECT_FALSE(Grid->IsCloseUpMessageQueued(Box));
    Other->Free();
}

namespace {

// A drop-down form that shows itself and hands the call objects back when CloseUp is called.
class TCellDropDownForm : public TForm, public IDropDownFormKx {
public:
    bool Execute(TControl*, TControl*, TDropDownAlign, TDynVarsKx*) override { return false; }
    bool GetReadOnly() override { return false; }
    void SetReadOnly(bool) override {}
    void ExecuteNomodal(const TRect&, TControl*, TDropDownAlign, TDynVarsKx* DynParams,
                        TDropDownFormSysParams* SysParams, const TDropDownFormCallbackProcKx& CallbackProc) override {
        ++Shown;
        Bag = DynParams;
        Sys = SysParams;
        Callback = CallbackProc;
    }
    void Close() override { CloseUp(); }
    void CloseUp() { Callback(this, false, std::exchange(Bag, nullptr), std::exchange(Sys, nullptr)); }

    int Shown = 0;
    TDynVarsKx* Bag = nullptr;
    TDropDownFormSysParams* Sys = nullptr;
    TDropDownFormCallbackProcKx Callback;
};

} // namespace

// The button stays drawn down while its form is shown; the press that closed the form finds the
// close-up notice in the queue and does not open the form again; a later press does.
TEST_F(CellButtonsTest, DropDownDoesNotReopenWhileItsCloseUpNoticeWaits) {
    auto* DropDown = New<TCellDropDownForm>(Form);
    Button->SetStyle(ebsDropDownKx);
    Button->DropDownFormParams()->SetDropDownForm(DropDown);
    Press(2);
    ASSERT_EQ(DropDown->Shown, 1);
    EXPECT_TRUE(Button->PersistentDown());
    Release(2);
    DropDown->CloseUp();
    EXPECT_FALSE(Button->PersistentDown());
    EXPECT_TRUE(Grid->IsCloseUpMessageQueued(Box));
    Press(2);
    EXPECT_EQ(DropDown->Shown, 1);
    Release(2);
    Application()->ProcessMessages();
    Press(2);
    EXPECT_EQ(DropDown->Shown, 2);
    Release(2);
    DropDown->CloseUp();
}

// The bar hears its buttons' drop-down forms open and close, and may put another form in place of
// the one the button names.
TEST_F(CellButtonsTest, BarEventsSeeTheDropDownFormOpenAndClose) {
    auto* Named = New<TCellDropDownForm>(Form);
    auto* Other = New<TCellDropDownForm>(Form);
    Button->SetStyle(ebsDropDownKx);
    Button->DropDownFormParams()->SetDropDownForm(Named);
    std::vector<std::string> Heard;
    Bar->OnOpenDropDownForm = [&](TCustomDBAxisGridKx* G, TAxisBarKx* B, TEditButtonKx* Btn, TCustomForm*& F,
                                  TDynVarsKx*) {
        Heard.push_back("open");
        EXPECT_EQ(G, Grid);
        EXPECT_EQ(B, Bar);
        EXPECT_EQ(Btn, Button);
        EXPECT_EQ(F, Named);
        F = Other;
    };
    Bar->OnCloseDropDownForm = [&](TCustomDBAxisGridKx* G, TAxisBarKx* B, TEditButtonKx* Btn, bool Accept,
                                   TCustomForm* F, TDynVarsKx*) {
        Heard.push_back("close");
        EXPECT_EQ(B, Bar);
        EXPECT_EQ(F, Other);
        EXPECT_FALSE(Accept);
    };
    Press(2);
    Release(2);
    EXPECT_EQ(Named->Shown, 0);
    ASSERT_EQ(Other->Shown, 1);
    Other->CloseUp();
    EXPECT_EQ(Heard, (std::vector<std::string>{"open", "close"}));
    EXPECT_TRUE(Grid->IsCloseUpMessageQueued(Box)) << "the notice is posted once, by the call parameters";
    Application()->ProcessMessages();
}

// The form opened from a cell learns where it comes from, and keeps it: the button's call
// parameters are refilled by every press, so a close that read the box from them would post the
// notice for the last box pressed, letting the click that closed the form open it again.
TEST_F(CellButtonsTest, DropDownSystemParametersCarryTheBarButtonAndBoxItWasOpenedFrom) {
    auto* DropDown = New<TCellDropDownForm>(Form);
    Button->SetStyle(ebsDropDownKx);
    Button->DropDownFormParams()->SetDropDownForm(DropDown);
    Press(2);
    ASSERT_EQ(DropDown->Shown, 1);
    auto* Sys = dynamic_cast<TAxisGridDropDownFormSysParams*>(DropDown->Sys);
    ASSERT_NE(Sys, nullptr);
    EXPECT_EQ(Sys->FAxisBar, Bar);
    EXPECT_EQ(Sys->FEditButton, Button);
    EXPECT_EQ(Sys->FEditControl, nullptr) << "no cell editor";
    EXPECT_EQ(Sys->FPlaceBox, Box);
    const TRect Dropped = Button->DropDownFormParams()->FEditControlScreenRect;
    EXPECT_FALSE(Dropped.IsEmpty());
    EXPECT_EQ(Sys->FEditorScreenRect, Dropped);
    Release(2);

    auto* Other = New<TInCellPlaceBoxKx>();
    static_cast<TAxisBarDropDownFormCallParamsKx*>(Button->DropDownFormParams())->SetPlaceBox(Other);
    DropDown->CloseUp();
    EXPECT_FALSE(Button->PersistentDown());
    EXPECT_TRUE(Grid->IsCloseUpMessageQueued(Box));
    EXPECT_FALSE(Grid->IsCloseUpMessageQueued(Other));
    Application()->ProcessMessages();
    Other->Free();
}

// The bar's cell buttons left and right of the data take that much room from the cell editor.
TEST_F(CellButtonsTest, CellEditorMarginsAreTheWidthsOfTheCellButtonsOnEachSide) {
    Button->SetWidth(12); // right by default
    const struct {
        int Width;
        TEditButtonHorzPlacementKx Place;
        bool Visible;
    } More[] = {{16, ebhpLeftKx, true}, {20, ebhpLeftKx, true}, {30, ebhpLeftKx, false}, {9, ebhpRightKx, true}};
    for (const auto& M : More) {
        auto* B = static_cast<TCellButtonKx*>(Bar->CellButtons()->Add());
        B->SetWidth(M.Width);
        B->SetHorzPlacement(M.Place);
        B->SetVisible(M.Visible);
    }
    EXPECT_EQ(Bar->GetCellEditorLeftMargin(), 36);
    EXPECT_EQ(Bar->GetCellEditorRightMargin(), 21);
}

namespace {

// The process-wide default drop-down editor of these tests, with its shared instance.
class TDefaultCellDropDownForm : public TCellDropDownForm {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TDefaultCellDropDownForm>(u"TDefaultCellDropDownForm", &TForm::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    static inline TDefaultCellDropDownForm* Shared = nullptr;
    static TCustomForm* GlobalRef() { return Shared; }
};

struct TTextEditorCall {
    static inline String Seen;
    static bool Proc(String& Text, const TRect&, bool) {
        Seen = Text;
        Text = u"edited";
        return true;
    }
};

} // namespace

class CellButtonDefaultActionTest : public CellButtonsTest {
protected:
    void SetUp() override {
        CellButtonsTest::SetUp();
        InitDBAxisGridUnitKx(); // the shared default behaviour the grid hands its buttons to
        NameBar = Grid->GetFieldAxisBars(u"Name");
        NameButton = static_cast<TCellButtonKx*>(NameBar->CellButtons()->Add());
        NameButton->SetDefaultAction(true);
        TDefaultCellDropDownForm::Shared = New<TDefaultCellDropDownForm>(Form);
        RegisterDropDownFormGlobalRef(TDefaultCellDropDownForm::StaticClass(), &TDefaultCellDropDownForm::GlobalRef);
        OldFormClass = std::exchange(DefaultDropDownEditorFormClassKx, &TDefaultCellDropDownForm::StaticClass());
        OldTextProc = std::exchange(DefaultEditTextProcKx, &TTextEditorCall::Proc);
        TTextEditorCall::Seen.clear();
    }
    void TearDown() override {
        DefaultEditTextProcKx = OldTextProc;
        DefaultDropDownEditorFormClassKx = OldFormClass;
        UnRegisterDropDownFormGlobalRef(TDefaultCellDropDownForm::StaticClass());
        TDefaultCellDropDownForm::Shared = nullptr;
        CellButtonsTest::TearDown();
    }
    void PressName() { NameButton->InCellMouseDown(2, 1, Box, mbLeft, TShiftState(), 4, 2); }
    void ReleaseName() { NameButton->InCellMouseUp(2, 1, Box, mbLeft, TShiftState(), 4, 2); }

    TAxisBarKx* NameBar = nullptr;
    TCellButtonKx* NameButton = nullptr;
    const TClassRef* OldFormClass = nullptr;
    TEditTextProcKx OldTextProc = nullptr;
};

// A text cell's drop-down button without a form of its own shows the default editor through the
// grid's shared default action; the form knows its cell box, so the button stays down while it
// is open and its close-up notice keeps the closing click from opening it again.
TEST_F(CellButtonDefaultActionTest, ATextDropDownWithoutAFormShowsTheDefaultEditor) {
    TDefaultCellDropDownForm* DropDown = TDefaultCellDropDownForm::Shared;
    NameButton->SetStyle(ebsDropDownKx);
    PressName();
    ASSERT_EQ(DropDown->Shown, 1);
    const auto* Params = static_cast<TAxisBarDropDownFormCallParamsKx*>(NameButton->DropDownFormParams());
    EXPECT_EQ(Params->PlaceBox(), Box);
    EXPECT_EQ(Params->FField, Table->FieldByName(u"Name"));
    EXPECT_EQ(Params->FEditControl, nullptr);
    EXPECT_EQ(Params->FEditControlScreenRect.Width(), Grid->CellEditRect(2, 1, NameBar).Width());
    ASSERT_NE(DropDown->Sys, nullptr);
    EXPECT_FALSE(DropDown->Sys->FreeFormOnClose) << "the shared editor outlives its drop-down";
    EXPECT_TRUE(NameButton->PersistentDown());
    ReleaseName();
    EXPECT_EQ(DropDown->Shown, 1) << "the release is not a second drop-down";
    DropDown->CloseUp();
    EXPECT_FALSE(NameButton->PersistentDown());
    PressName();
    EXPECT_EQ(DropDown->Shown, 1);
    ReleaseName();
    Application()->ProcessMessages();
    PressName();
    EXPECT_EQ(DropDown->Shown, 2);
    ReleaseName();
    DropDown->CloseUp();
}

// The drop-down is placed against the cell editor's rectangle, which a descendant narrows (a tree or
// grouping indent); it used to take the whole cell.
TEST_F(CellButtonDefaultActionTest, TheDropDownIsPlacedByTheEditorRectangle) {
    TDefaultCellDropDownForm* DropDown = TDefaultCellDropDownForm::Shared;
    NameButton->SetStyle(ebsDropDownKx);
    Grid->EditRectIndent = 7;
    PressName();
    ASSERT_EQ(DropDown->Shown, 1);
    const auto* Params = static_cast<TAxisBarDropDownFormCallParamsKx*>(NameButton->DropDownFormParams());
    const TRect Cell = Grid->CellRectAbs(2, 1, false);
    const TPoint TopLeft = Grid->ClientToScreen(TPoint{Cell.Left + 7, Cell.Top});
    EXPECT_EQ(Params->FEditControlScreenRect.Left, TopLeft.X);
    EXPECT_EQ(Params->FEditControlScreenRect.Top, TopLeft.Y);
    EXPECT_EQ(Params->FEditControlScreenRect.Width(), Cell.Width() - 7);
    ReleaseName();
    DropDown->CloseUp();
}

// An ellipsis button without handlers edits the cell's text in the text editor on its click, and
// the edited text is stored; the press alone edits nothing.
TEST_F(CellButtonDefaultActionTest, ATextEllipsisClickEditsTheCellText) {
    NameButton->SetStyle(ebsEllipsisKx);
    PressName();
    EXPECT_EQ(TTextEditorCall::Seen, u"");
    ReleaseName();
    EXPECT_EQ(TTextEditorCall::Seen, u"Ann");
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"edited");
    Table->Cancel();
}

// The bar's default drop-down form: the shared editor for data bars, kept after closing; none for
// a picture bar or without a default editor class, leaving the free flag alone.
TEST_F(CellButtonDefaultActionTest, TheBarsDefaultDropDownForm) {
    TCustomForm* DropDownForm = nullptr;
    bool FreeFormOnClose = true;
    NameBar->DefaultDropDownForm(DropDownForm, FreeFormOnClose);
    EXPECT_EQ(DropDownForm, TDefaultCellDropDownForm::Shared);
    EXPECT_FALSE(FreeFormOnClose);

    DefaultDropDownEditorFormClassKx = nullptr;
    FreeFormOnClose = true;
    NameBar->DefaultDropDownForm(DropDownForm, FreeFormOnClose);
    EXPECT_EQ(DropDownForm, nullptr);
    EXPECT_TRUE(FreeFormOnClose);
}

// The button's own mouse events see the cell and the button; a handled press steps nothing, and a
// release over the button reports the click.
TEST_F(CellButtonsTest, MouseEventsSeeTheCellAndCanTakeThePress) {
    TCellButtonMouseParamsKx Seen;
    int Clicks = 0;
    Button->OnMouseDown = [&](TCustomDBAxisGridKx*, TAxisBarKx*, TCellButtonKx*, TMouseButton, TShiftState,
                              const TPoint&, TCellButtonMouseParamsKx& P, bool& Handled) {
        Seen = P;
        Handled = true;
    };
    Button->OnMouseClick = [&](TCustomDBAxisGridKx*, TAxisBarKx*, TCellButtonKx*, TMouseButton, TShiftState,
                               const TPoint&, TCellButtonMouseParamsKx&, bool&) { ++Clicks; };
    const int Before = Code();
    Press(2);
    EXPECT_EQ(Code(), Before);
    EXPECT_EQ(Seen.Cell, (TGridCoord{3, 1}));
    EXPECT_EQ(Seen.CellRect, Grid->CellEditRect(3, 1, Bar));
    EXPECT_EQ(Seen.ButtonRect, Box->CtrlClientRect());
    Release(2);
    EXPECT_EQ(Clicks, 1);
}

} // namespace kx::test
