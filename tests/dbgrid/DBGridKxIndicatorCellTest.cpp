// The indicator column's cells: record numbers by step, the row glyph by dataset state, row
// check boxes and the record count in the footer.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"

#include "gridbase/ToolCtrlsKx.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <map>

namespace kx::test {
namespace {

// Numbers, dots and dashes of rows 1..Count: Count is also the last record.
std::vector<String> IndicatorRecNoRun(int Step, int Count, int Active) {
    std::vector<String> Texts;
    for (int RecNo = 1; RecNo <= Count; ++RecNo) {
        TIndicatorRecNoKx R;
        R.RecNo = RecNo;
        R.Step = Step;
        R.RecordCount = Count;
        R.ActiveRow = RecNo == Active;
        Texts.push_back(IndicatorRecNoTextKx(R));
    }
    return Texts;
}

const String IndicatorDot = u"\u00B7";

// Step 5: multiples of 5, the first, the last and the active row show numbers; step 4 dashes the
// rows half-way between; a step below 1 (it used to divide by zero) numbers only the fixed rows.
TEST(IndicatorRecNoTextKxTest, NumbersDotsAndDashesByStep) {
    const String D = IndicatorDot;
    EXPECT_EQ(IndicatorRecNoRun(5, 12, 7), (std::vector<String>{u"1", D, D, D, u"5", D, u"7", D, D, u"10", D, u"12"}));
    EXPECT_EQ(IndicatorRecNoRun(4, 11, 0),
              (std::vector<String>{u"1", u"-", D, u"4", D, u"-", D, u"8", D, u"-", u"11"}));
    EXPECT_EQ(IndicatorRecNoRun(3, 7, 0), (std::vector<String>{u"1", D, u"3", D, D, u"6", u"7"}))
        << "an odd step has no half-way row";
    EXPECT_EQ(IndicatorRecNoRun(1, 4, 0), (std::vector<String>{u"1", u"2", u"3", u"4"}));
    for (int Step : {0, -2}) {
        SCOPED_TRACE(Step);
        EXPECT_EQ(IndicatorRecNoRun(Step, 6, 3), (std::vector<String>{u"1", D, u"3", D, D, u"6"}));
    }
}

TEST(IndicatorRecNoTextKxTest, RowsWithoutANumber) {
    TIndicatorRecNoKx R;
    R.RecordCount = 5;
    R.RecNo = 0;
    EXPECT_EQ(IndicatorRecNoTextKx(R), u"") << "no record";
    R.RecNo = 2;
    R.GroupRow = true;
    EXPECT_EQ(IndicatorRecNoTextKx(R), u"") << "a group row";
    R.GroupRow = false;
    R.ActiveRow = true;
    R.Inserting = true;
    EXPECT_EQ(IndicatorRecNoTextKx(R), u"") << "the row being inserted";
    R.ActiveRow = false;
    EXPECT_EQ(IndicatorRecNoTextKx(R), u"2") << "other rows while inserting";
}

// Records the row glyphs the indicator draws.
class TIndicatorTestGridKx : public TDBGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TIndicatorTestGridKx>(u"TIndicatorTestGridKx", &TDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void DrawIndicatorRowGlyph(int ACol, int ARow, int Kind, int YOffset, int XOffset, const TRect& ARect) override {
        Glyphs.push_back({ARow, Kind});
        TDBGridKx::DrawIndicatorRowGlyph(ACol, ARow, Kind, YOffset, XOffset, ARect);
    }
    std::vector<std::pair<int, int>> Glyphs;
};

class DBGridKxIndicatorCellTest : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        Grid->Hide();
        G = New<TIndicatorTestGridKx>(nullptr);
        G->SetParent(Form);
        G->SetBounds(0, 0, 300, 280);
        Table->Open();
        for (int I = 1; I <= 12; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I);
            Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I));
            Table->Post();
        }
        Table->First();
        G->SetDataSourceProp(Source);
        Application()->ProcessMessages();
    }
    void TearDown() override {
        G->Free();
        DBGridFixture::TearDown();
    }
    // The texts written into the indicator cell of a grid row.
    std::vector<String> IndicatorTexts(int ARow) {
        TCanvas* C = G->Canvas();
        C->StartRecording();
        G->PaintCell(0, ARow, {gdFixed}, G->CellRect(0, ARow));
        std::vector<String> Texts;
        for (const TCanvasCall& Call : C->StopRecording()) {
            if (!Call.Text.empty()) {
                Texts.push_back(Call.Text);
            }
        }
        return Texts;
    }
    String RowNumber(int DataRow) {
        const std::vector<String> Texts = IndicatorTexts(G->TopDataOffset() + DataRow);
        return Texts.empty() ? String() : Texts.back();
    }
    TIndicatorTestGridKx* G = nullptr;
};

// Without dgIndicator but with dghShowRecNo the column stays and numbers the rows by the step,
// with no row glyph.
TEST_F(DBGridKxIndicatorCellTest, RecordNumbersWithoutGlyphsByStep) {
    G->SetOptions(G->Options() - TDBGridOptions{dgIndicator});
    G->SetOptionsKx(G->OptionsKx() | TDBGridKxOptions{dghShowRecNo});
    G->IndicatorParams()->SetRecNoShowStep(4);
    Table->SetRecNo(3);
    Application()->ProcessMessages();
    ASSERT_EQ(G->IndicatorOffset(), 1);
    ASSERT_GE(G->DataRowCount(), 12);
    const String D = IndicatorDot;
    const std::vector<String> Expected{u"1", u"-", u"3", u"4", D, u"-", D, u"8", D, u"-", D, u"12"};
    G->Glyphs.clear();
    for (int Row = 0; Row < 12; ++Row) {
        EXPECT_EQ(RowNumber(Row), Expected[Row]) << "row " << Row;
    }
    EXPECT_TRUE(G->Glyphs.empty());
    G->IndicatorParams()->SetRecNoShowStep(0);
    EXPECT_EQ(RowNumber(0), u"1");
    EXPECT_EQ(RowNumber(4), D);
    EXPECT_EQ(RowNumber(11), u"12");
    // The same numbers when the grid reads the records through the data link's buffer.
    G->IndicatorParams()->SetRecNoShowStep(4);
    G->SetTryUseMemTableInt(false);
    G->SetDataSourceProp(nullptr);
    G->SetDataSourceProp(Source);
    Table->SetRecNo(3);
    Application()->ProcessMessages();
    ASSERT_FALSE(G->UsesMemTable());
    ASSERT_GE(G->DataRowCount(), 12);
    for (int Row = 0; Row < 12; ++Row) {
        EXPECT_EQ(RowNumber(Row), Expected[Row]) << "buffered row " << Row;
    }
}

// The active row's glyph: browsing, selected, editing, inserting; the inserted row has no number.
TEST_F(DBGridKxIndicatorCellTest, RowGlyphByDatasetState) {
    G->SetOptionsKx(G->OptionsKx() | TDBGridKxOptions{dghShowRecNo});
    const int Row = G->TopDataOffset();
    auto GlyphOfRow = [&](int ARow) {
        G->Glyphs.clear();
        IndicatorTexts(ARow);
        return G->Glyphs.size() == 1 && G->Glyphs[0].first == ARow ? G->Glyphs[0].second : -1;
    };
    EXPECT_EQ(GlyphOfRow(Row), 0);
    EXPECT_EQ(GlyphOfRow(Row + 1), -1) << "only the active row";
    G->SetOptions(G->Options() | TDBGridOptions{dgMultiSelect});
    G->SelectedRows()->SetCurrentRowSelected(true);
    ASSERT_EQ(G->Selection()->SelectionType(), gstRecordBookmarks);
    EXPECT_EQ(GlyphOfRow(Row), 1);
    G->SelectedRows()->Clear();
    Table->Edit();
    EXPECT_EQ(GlyphOfRow(Row), 2);
    Table->Cancel();
    Table->Insert();
    Application()->ProcessMessages();
    const int Inserted = G->Row();
    EXPECT_EQ(GlyphOfRow(Inserted), 3);
    const std::vector<String> Texts = IndicatorTexts(Inserted);
    EXPECT_TRUE(Texts.empty()) << Utf8(Texts.front());
    Table->Cancel();
}

// A selected row's check box differs from the others'; unselected rows look alike.
TEST_F(DBGridKxIndicatorCellTest, RowCheckBoxesShowTheSelection) {
    G->SetOptions(G->Options() | TDBGridOptions{dgMultiSelect});
    G->SetIndicatorOptions(G->IndicatorOptions() | TDBGridKxIndicatorOptions{gioShowRowselCheckboxesKx});
    Table->SetRecNo(2);
    G->SelectedRows()->SetCurrentRowSelected(true);
    Table->First();
    G->Invalidate();
    Application()->ProcessMessages();
    auto Picture = [&](int DataRow) {
        const TRect Cell = G->CellRect(0, G->TopDataOffset() + DataRow);
        std::vector<unsigned> Pixels;
        const auto Image = GetWindowImage(G->Handle());
        // The check box lies left of the 11-pixel glyph box.
        for (int Y = Cell.Top + 1; Y < Cell.Bottom - 1; ++Y) {
            for (int X = Cell.Left + 1; X < Cell.Right - 12; ++X) {
                Pixels.push_back(Image.PixelColor(X, Y));
            }
        }
        return Pixels;
    };
    EXPECT_NE(Picture(1), Picture(2));
    EXPECT_EQ(Picture(2), Picture(3));
}

// The first footer row's indicator cell shows the record count.
TEST_F(DBGridKxIndicatorCellTest, FooterShowsTheRecordCount) {
    G->SetOptionsKx(G->OptionsKx() | TDBGridKxOptions{dghShowRecNo});
    G->SetFooterRowCount(1);
    Application()->ProcessMessages();
    const std::vector<String> Texts = IndicatorTexts(G->RowCount() - 1);
    ASSERT_FALSE(Texts.empty());
    EXPECT_EQ(Texts.back(), u"12");
}

// The indicator title shows its drop-down sign only when asked, in its right part.
TEST_F(DBGridKxIndicatorCellTest, IndicatorTitleDropDownSign) {
    auto DarkPixels = [&] {
        G->Invalidate();
        Application()->ProcessMessages();
        const auto Image = GetWindowImage(G->Handle());
        const TRect Cell = G->CellRect(0, 0);
        int Dark = 0;
        for (int Y = Cell.Top + 2; Y < Cell.Bottom - 2; ++Y) {
            for (int X = Cell.Right - 11; X < Cell.Right - 1; ++X) {
                Dark += ColorLuminance(static_cast<TColor>(Image.PixelColor(X, Y))) < 100 ? 1 : 0;
            }
        }
        return Dark;
    };
    const int Edges = DarkPixels();
    G->IndicatorTitle()->SetShowDropDownSign(true);
    EXPECT_GE(DarkPixels(), Edges + 4);
}

// In the themed look the editing and inserting glyphs are the record buttons' pictures, the
// current-row glyph a drawn triangle; the classic look takes all from the indicator images.
TEST_F(DBGridKxIndicatorCellTest, ThemedGlyphsComeFromTheToolPictures) {
    auto GlyphInk = [&](TColor Ink) {
        G->Invalidate();
        Application()->ProcessMessages();
        const auto Image = GetWindowImage(G->Handle());
        const TRect Cell = G->CellRect(0, G->Row());
        int Count = 0;
        for (int Y = Cell.Top; Y < Cell.Bottom; ++Y) {
            for (int X = Cell.Left; X < Cell.Right; ++X) {
                Count += static_cast<TColor>(Image.PixelColor(X, Y)) == Ink ? 1 : 0;
            }
        }
        return Count;
    };
    const TColor ToolInk = static_cast<TColor>(0x00404040);
    for (bool Themed : {false, true}) {
        SCOPED_TRACE(Themed);
        TStyleServicesScope Look(Themed);
        // The dark 3-D edges share the pictures' ink: count what the state adds.
        const int Browsing = GlyphInk(ToolInk);
        for (bool Insert : {false, true}) {
            Insert ? Table->Insert() : Table->Edit();
            const int Ink = GlyphInk(ToolInk);
            Table->Cancel();
            if (Themed) {
                EXPECT_GT(Ink, Browsing + 4) << Insert;
            } else {
                EXPECT_EQ(Ink, Browsing) << Insert;
            }
        }
    }
}

} // namespace
} // namespace kx::test
