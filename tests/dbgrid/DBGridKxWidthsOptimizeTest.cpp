// Optimal column widths of the data grid: the title, the records walked within the row, time and
// maximum-width limits, the footers, and a measuring failure.
#include "tests/dbgrid/DBGridKxWidthsTestSupport.h"

#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

class OptimizeFixture : public WidthsFixture {
protected:
    void SetUp() override {
        WidthsFixture::SetUp();
        Table->Open();
        for (const char16_t* Name : Names) {
            Table->Append();
            Table->FieldByName(u"Name")->SetAsString(Name);
            Table->Post();
        }
        Table->First();
        Bind();
        SetLines(true, true);
        AddColumns({40, 40, 40});
        Name = Col(1);
        Grid->OnGetCellParams = [this](TObject*, TColumnKx* Column, TFont*, TColor&, TGridDrawState) {
            if (Column != Name) {
                return;
            }
            ++Measures;
            if (Clock != nullptr) {
                Clock->Advance(10);
            }
            if (Measures == FailAt) {
                throw Exception(u"measuring failed");
            }
        };
    }
    // The width DrawText gives Text in Font, plus the margin of 5.
    int TextWidthIn(TFont* Font, const String& Text) {
        TCanvas* C = Grid->Canvas();
        TOwnedPtr<TFont> Saved(New<TFont>());
        Saved->Assign(C->Font());
        C->Font()->Assign(Font);
        TRect R{0, 0, 0, 0};
        DrawText(C, Text, R, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
        C->Font()->Assign(Saved.get());
        return R.Width() + 5;
    }
    int DataWidth(int Record) { return TextWidthIn(Name->Font(), Names[Record]); }
    int TitleWidth() { return TextWidthIn(Name->Title()->Font(), Name->Title()->Caption()); }
    void Optimize(int CheckRowCount, int MaxWaitingTime) {
        TOwnedPtr<TColumnsKxList> List(New<TColumnsKxList>());
        List->Add(Name);
        Grid->OptimizeColsWidth(List.get(), CheckRowCount, MaxWaitingTime);
    }

    // The longest text comes last, so every stop shows in the width.
    const char16_t* Names[3] = {u"Bo", u"Bartholomew", u"Cyrano de Bergerac"};
    TColumnKx* Name = nullptr;
    int Measures = 0;
    int FailAt = -1;
    TVirtualClock* Clock = nullptr;
};

struct OptimizeCase {
    int CheckRowCount;
    int MaxWaitingTime;
    int MaxWidth;
    int RecordsRead; // the records whose data count, the first ones
    const char* What;
};

const OptimizeCase OptimizeCases[] = {
    {-1, 0, 0, 3, "no limits: every record"},
    {1, 0, 0, 1, "CheckRowCount 1: the first record"},
    {2, 0, 0, 2, "CheckRowCount 2: two records"},
    {-1, 15, 0, 2, "10 ms a record: past 15 ms after the second"},
    {-1, 0, 50, 2, "the second record reaches the maximum: the walk stops there"},
};

TEST_F(OptimizeFixture, WidthsComeFromTitleAndTheRecordsWalked) {
    TVirtualClockScope Virtual;
    Clock = &Virtual.Clock();
    Table->Last();
    for (const OptimizeCase& Case : OptimizeCases) {
        SCOPED_TRACE(Case.What);
        Name->SetMaxWidth(Case.MaxWidth);
        Measures = 0;
        Optimize(Case.CheckRowCount, Case.MaxWaitingTime);
        int Expected = TitleWidth();
        for (int Record = 0; Record < Case.RecordsRead; ++Record) {
            Expected = std::max(Expected, DataWidth(Record));
        }
        if (Case.MaxWidth > 0) {
            Expected = std::min(Expected, Case.MaxWidth);
        }
        EXPECT_EQ(Name->Width(), Expected);
        EXPECT_EQ(Measures, Case.RecordsRead);
        EXPECT_EQ(Table->RecNo(), 3) << "the current record comes back";
        EXPECT_FALSE(Table->ControlsDisabled());
    }
    Name->SetMaxWidth(0);
    Name->SetWidth(40);
    Name->OptimizeWidth();
    EXPECT_EQ(Name->Width(), DataWidth(2)) << "a column's own optimisation reads every record";
}

// A title's width: its caption and a margin of 5, which the sort marker (its width + 3) and the
// in-title filter button (a scroll bar's width in a grid that is not flat) widen; an image
// replaces the caption unless the title shows both.
TEST_F(OptimizeFixture, TitleWidthsMakeRoomForMarkerFilterButtonAndImage) {
    TOwnedPtr<TImageList> Images(New<TImageList>(nullptr));
    Images->SetWidth(16);
    const int Caption = TitleWidth() - 5;
    const struct {
        bool Marker, Filter, Image, ImageAndText;
        int Expected;
        const char* What;
    } Cases[] = {
        {false, false, false, false, Caption + 5, "the caption and the margin"},
        {true, false, false, false, Caption + 16 + 3, "the sort marker's 16 and 3"},
        {false, true, false, false, Caption + 5 + GetSystemMetrics(SM_CXVSCROLL),
         "the filter button beside the margin"},
        {false, false, true, false, 5 + 16, "the image instead of the caption"},
        {false, false, true, true, 5 + 16 + Caption + 5, "the image and the caption"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Name->Title()->SetSortMarker(Case.Marker ? TSortMarkerKx::smDownKx : TSortMarkerKx::smNoneKx);
        Grid->STFilter()->SetVisible(Case.Filter);
        Grid->STFilter()->SetLocation(Case.Filter ? stflInTitleFilterKx : stflUnderTitleFilterKx);
        Grid->SetTitleImages(Case.Image ? Images.get() : nullptr);
        Name->Title()->SetImageIndex(Case.Image ? 0 : -1);
        Name->Title()->SetShowImageAndText(Case.ImageAndText);
        EXPECT_EQ(Grid->OptimalTitleWidth(Name), Case.Expected);
    }
    Grid->SetTitleImages(nullptr);
}

// A footer wider than title and data sets the width.
TEST_F(OptimizeFixture, AWiderFooterSetsTheWidth) {
    Grid->SetFooterRowCount(1);
    Name->Footer()->SetValueType(fvtStaticText);
    const String Text = u"A footer wider than any name in the table";
    Name->Footer()->SetValue(Text);
    Optimize(-1, 0);
    EXPECT_EQ(Name->Width(), TextWidthIn(Name->Footer()->Font(), Text));
}

// A measuring failure half-way through the walk used to leave the dataset on the record the walk
// had reached and its controls disabled, so no grid over it followed the data any more.
TEST_F(OptimizeFixture, AMeasuringFailureGivesPlaceAndControlsBack) {
    Table->Last();
    FailAt = 2;
    EXPECT_THROW(Optimize(-1, 0), Exception);
    EXPECT_EQ(Table->RecNo(), 3);
    EXPECT_FALSE(Table->ControlsDisabled());
    EXPECT_EQ(Name->Width(), 40);
    FailAt = -1;
    Optimize(-1, 0);
    EXPECT_EQ(Name->Width(), DataWidth(2)) << "the grid optimises again after the failure";

    // A footer that fails to measure inside the layout lock gives the lock back as well.
    Grid->SetFooterRowCount(1);
    Grid->OnGetFooterParams = [](TObject*, int, int, TColumnKx*, TFont*, TColor&, TAlignment&, TGridDrawState,
                                 String&) { throw Exception(u"footer failed"); };
    EXPECT_THROW(Optimize(-1, 0), Exception);
    EXPECT_EQ(Grid->LayoutLock(), 0);
    EXPECT_EQ(Grid->UpdateLock(), 0);
    EXPECT_FALSE(Table->ControlsDisabled());
    EXPECT_EQ(Table->RecNo(), 3);
}

// The selected columns and the one asked for are optimised; the others keep their widths.
TEST_F(OptimizeFixture, TheSelectedColumnsAndTheGivenOneAreOptimised) {
    TDBGridOptions O = Grid->Options();
    O.Include(dgMultiSelect);
    Grid->SetOptions(O);
    Grid->SetAllowedSelections(TDBGridKxAllowedSelections{gstColumns, gstAll});
    Grid->Selection()->Columns()->Select(Col(0), false);
    Grid->OptimizeSelectedColsWidth(Name, 0);
    EXPECT_NE(Col(0)->Width(), 40);
    EXPECT_EQ(Name->Width(), DataWidth(2));
    EXPECT_EQ(Col(2)->Width(), 40);
    Name->SetWidth(40);
    Grid->Selection()->SelectAll();
    Grid->OptimizeSelectedColsWidth(nullptr, 0);
    EXPECT_NE(Col(2)->Width(), 40);
    EXPECT_EQ(Name->Width(), DataWidth(2));
}

TEST_F(OptimizeFixture, AnInactiveLinkChangesNoWidth) {
    Table->Close();
    Optimize(-1, 0);
    Name->OptimizeWidth();
    EXPECT_EQ(Name->Width(), 40);
    EXPECT_EQ(Measures, 0);
}

} // namespace
} // namespace kx::test
