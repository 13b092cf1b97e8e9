// DBGridKxMouseTestSupport.h: a data grid of twenty rows given mouse input as a user gives it,
// on the virtual clock (test code only).
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

namespace kx::test {

// Twenty rows (Id 1..20) on a 360 x 240 grid; the clock is virtual, so two clicks make a double
// click unless Settle lets the double-click time pass.
class DBGridMouseFixture : public DBGridFixture {
public:
    using DBGridFixture::Grid;
    using DBGridFixture::Table;
    void SetUp() override {
        DBGridFixture::SetUp();
        // The extra fields are added before the table is opened with its rows, so an override of
        // AddFields must not count on any row being there.
        AddFields();
        OpenWithRows();
        for (int I = 4; I <= 20; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I);
            Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I));
            Table->FieldByName(u"Code")->SetAsInteger(10 * I);
            Table->Post();
        }
        // The appends leave the table on its last record, so it goes back to Id 1 before the grid
        // is bound.
        Table->First();
        Grid->SetBounds(0, 0, 360, 240);
        Bind();
        Application()->ProcessMessages();
    }
    // The fields after Id, Name and Code.
    virtual void AddFields() { AddBoolean(Table, u"Done"); }
    // ACol and ARow are grid coordinates that count the indicator and title cells. The result is
    // the cell's middle in client coordinates: edges 10 and 74 give 42.
    TPoint At(int ACol, int ARow) {
        const TRect R = Grid->CalcCellRect(ACol, ARow);
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }
    TPoint Screen(const TPoint& P) { return Grid->ClientToScreen(P); }
    // Only ssShift and ssCtrl become key input; other members of the set are ignored.
    void Keys(TShiftState Shift, bool Down) {
        if (Shift.Contains(ssShift)) {
            InputKey(VK_SHIFT, Down);
        }
        if (Shift.Contains(ssCtrl)) {
            InputKey(VK_CONTROL, Down);
        }
    }
    void Move(const TPoint& P) {
        InputMouseMove(Screen(P));
        Application()->ProcessMessages();
    }
    // Leaves the button down until Release. The modifier keys go up only after the messages are
    // processed, so handlers still find them held.
    void Press(const TPoint& P, TShiftState Shift = {}, TMouseButton Button = mbLeft) {
        Keys(Shift, true);
        InputMouseMove(Screen(P));
        InputMouseButton(Button, true, Screen(P));
        Application()->ProcessMessages();
        Keys(Shift, false);
    }
    // Moves to P with the button still down, so a P away from the pressed point ends a drag there.
    // Press has let the modifiers go, so pass Shift again if the drop needs it.
    void Release(const TPoint& P, TShiftState Shift = {}, TMouseButton Button = mbLeft) {
        Keys(Shift, true);
        InputMouseMove(Screen(P));
        InputMouseButton(Button, false, Screen(P));
        Application()->ProcessMessages();
        Keys(Shift, false);
    }
    // Down and up are both sent before messages are processed, unlike Press followed by Release,
    // which processes them in between.
    void Click(const TPoint& P, TShiftState Shift = {}, TMouseButton Button = mbLeft) {
        Keys(Shift, true);
        InputMouseMove(Screen(P));
        InputMouseButton(Button, true, Screen(P));
        InputMouseButton(Button, false, Screen(P));
        Application()->ProcessMessages();
        Keys(Shift, false);
    }
    // Call this between two clicks on one spot that must count as separate.
    void Settle() {
        Clock.Advance(2000);
        Application()->ProcessMessages();
    }
    void Wheel(int Delta, TShiftState Shift = {}) {
        Keys(Shift, true);
        const TPoint P = Screen(TPoint{Grid->ClientWidth() / 2, Grid->ClientHeight() / 2});
        InputMouseMove(P);
        InputMouseWheel(Delta, P);
        Application()->ProcessMessages();
        Keys(Shift, false);
    }
    // Both indexes start at 0 past the fixed cells: with both offsets 1, ClickAt(2, 3) clicks grid
    // cell (3, 4).
    void ClickAt(int DataCol, int DataRow) {
        Click(At(DataCol + Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRow));
    }
    // The right edge of grid column GridCol's title: its sizing zone holds the last pixel.
    TPoint TitleEdge(int GridCol) {
        // GridCol includes the indicator, unlike the DataCol of TitleAt.
        const TRect R = Grid->CalcCellRect(GridCol, 0);
        return TPoint{R.Right - 1, (R.Top + R.Bottom) / 2};
    }
    TPoint TitleAt(int DataCol) { return At(DataCol + Grid->IndicatorOffset(), 0); }
    void ClickTitle(int DataCol, TShiftState Shift = {}) { Click(TitleAt(DataCol), Shift); }
    int CurrentId() { return Table->FieldByName(u"Id")->AsInteger(); }
    // An editor that exists but is hidden counts as not shown.
    bool EditorShown() { return Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Visible(); }
    TColumnKx* Column(int Index) { return Grid->Columns()->GetColumn(Index); }

    // As a member it is in place before SetUp runs, so the setup is on virtual time too.
    TVirtualClockScope Clock;
};

} // namespace kx::test
