// DBGridKxRowsTest.cpp: the data grid's rows over a table (table mode) and over a plain dataset
// (record-buffer mode): row counts, row heights and the current row following the table's row
// events, the cell areas, instant reads that fail, keeping the position and the selection's
// auto-scroll step.
#include "dbgrid/DBGridKxRows.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/GridAxisKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Region.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"
#include "tests/platform/ArrayDataSet.h"
#include "tests/support/PropertySeeds.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>

namespace kx::test {

namespace {

// Ten rows: Id 1..10, Code 10..100, Name short except where a row's text wraps in a narrow column.
class RowsFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        TDBGridKxOptions Options = Grid->OptionsKx();
        Options.Include(dghAutoFitRowHeight);
        Grid->SetOptionsKx(Options);
    }
    void OpenTen() {
        Table->Open();
        for (int I = 1; I <= 10; ++I) {
            AppendRow(I, I == 4 ? LongText : u"Row");
        }
        Table->First();
    }
    void AppendRow(int Id, const String& Name) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id);
        Table->FieldByName(u"Name")->SetAsString(Name);
        Table->FieldByName(u"Code")->SetAsInteger(10 * Id);
        Table->Post();
    }
    // Binds G with a narrow Name column, so a long name wraps.
    void BindWithColumns(TTestDBGridKx* G) {
        for (const char16_t* Name : {u"Id", u"Name"}) {
            G->Columns()->Add()->SetFieldName(Name);
        }
        G->Columns()->GetColumn(1)->SetWidth(40);
        TDBGridKxOptions Options = G->OptionsKx();
        Options.Include(dghAutoFitRowHeight);
        G->SetOptionsKx(Options);
        Bind(G);
        G->SetFixedColCount(1);
        G->SetRolColCount(2);
    }
    std::vector<int> DataRowHeights(TCustomDBGridKx* G) {
        std::vector<int> Heights;
        for (int R = G->TopDataOffset(); R < G->RowCount(); ++R) {
            Heights.push_back(G->GetRowHeightAt(R));
        }
        return Heights;
    }
    // Every data row's height as measuring its texts gives it, written out here from the rule: the
    // tallest column, a text higher than the default row height taking that height plus 3 (1 on a
    // flat grid) and the line width. Without automatic heights a record row has the default one.
    std::vector<int> MeasuredHeights(TCustomDBGridKx* G) {
        std::vector<int> Heights;
        const int Default = G->DefaultRowHeight();
        const int Lines = G->Options().Contains(dgRowLines) ? G->GridLineWidth() : 0;
        TCanvas* Canvas = G->Canvas();
        for (int R = 0; R < G->DataRowCount() && Table->RecordCount() > 0; ++R) {
            TGroupDataTreeNodeKx* Node =
                G->GroupingWorks() ? G->DataGrouping()->GroupDataTree()->GetFlatVisibleItem(R) : nullptr;
            if (Node != nullptr && Node->NodeType() != dntDataSetRecordKx) {
                Heights.push_back(G->CalcGroupNodeRowHeight(Node) + Lines);
                continue;
            }
            if (!G->OptionsKx().Contains(dghAutoFitRowHeight)) {
                Heights.push_back(Default + Lines);
                continue;
            }
            int Height = Default;
            G->InstantReadRow(R, [&] {
                for (int C = 0; C < G->Columns()->Count(); ++C) {
                    auto* Col = static_cast<TColumnKx*>(G->Columns()->GetColumn(C));
                    Canvas->Font()->Assign(Col->Font());
                    TRect Box{0, 0, Col->Width() - 4, Default};
                    DrawText(Canvas, Col->Field()->DisplayText(), Box,
                             DT_CALCRECT | DT_NOPREFIX | (Col->WordWrap() ? DT_WORDBREAK : 0u));
                    if (Box.Height() > Default) {
                        Height = std::max(Height, Box.Height() + (G->Flat() ? 1 : 3) + Lines);
                    }
                }
            });
            Heights.push_back(Height + Lines);
        }
        if (Heights.empty()) {
            Heights.push_back(Default + Lines);
        }
        return Heights;
    }
    // The grid as it is painted: every row in view has its measured height, and every other row
    // its measured height or, not measured since the rows last changed as a whole, the default one.
    // Answers the measured heights.
    std::vector<int> ExpectMeasuredInView(TCustomDBGridKx* G, const std::string& Step, bool Paint = true) {
        if (Paint) {
            G->Repaint();
        }
        const std::vector<int> Heights = DataRowHeights(G);
        const std::vector<int> Measured = MeasuredHeights(G);
        EXPECT_EQ(Heights.size(), Measured.size()) << Step;
        if (Heights.size() != Measured.size()) {
            return Measured;
        }
        const int Estimate = G->DefaultRowHeight() + (G->Options().Contains(dgRowLines) ? G->GridLineWidth() : 0);
        TGridAxisDataKx* V = G->VertAxis();
        for (size_t R = 0; R < Heights.size(); ++R) {
            const int Cel = static_cast<int>(R) + G->TopDataOffset() - V->FixedCelCount();
            const bool InView = Cel >= V->RolStartVisCel() && Cel <= V->RolLastVisCel();
            if (InView || Heights[R] != Estimate) {
                EXPECT_EQ(Heights[R], Measured[R]) << Step << ": row " << R << (InView ? " in view" : "");
            }
        }
        return Measured;
    }
    // Every row in view measured, and where the rows in view start on screen, against the measured
    // heights from the first one.
    void ExpectPlaced(TCustomDBGridKx* G, const std::string& Step) {
        const std::vector<int> Measured = ExpectMeasuredInView(G, Step);
        ASSERT_EQ(Measured.size(), static_cast<size_t>(G->DataRowCount())) << Step;
        TGridAxisDataKx* V = G->VertAxis();
        const int First = V->FixedCelCount() + V->RolStartVisCel();
        int Y = G->CalcCellRectAbs(0, First).Top;
        for (int Row = First; Row <= V->FixedCelCount() + V->RolLastFullVisCel(); ++Row) {
            EXPECT_EQ(G->CalcCellRectAbs(0, Row).Top, Y) << Step << ": grid row " << Row;
            Y += Measured[static_cast<size_t>(Row - G->TopDataOffset())];
        }
    }
    // The grid against one that is bound afresh to the same view: the row count, the heights (as
    // each grid measured them) and the current row.
    void ExpectLikeFreshGrid(const std::string& Step) {
        TTestDBGridKx* Fresh = NewGrid();
        BindWithColumns(Fresh);
        EXPECT_EQ(Grid->RowCount(), Fresh->RowCount()) << Step;
        ExpectMeasuredInView(Grid, Step);
        ExpectMeasuredInView(Fresh, Step + " (fresh grid)");
        EXPECT_EQ(Grid->Row() - Grid->TopDataOffset(), std::max(0, Grid->IntMemTable()->CurrentViewRow())) << Step;
        Grids.pop_back();
        Fresh->Free();
    }
    IMemTableKx* MemTable() { return dynamic_cast<IMemTableKx*>(static_cast<TDataSet*>(Table)); }
    // Kinds: Code 0..Count-1 with Text "K" followed by the code.
    TMemTableKx* MakeKinds(int Count) {
        TMemTableKx* Kinds = MakeTable(u"Kinds");
        AddInteger(Kinds, u"Code");
        AddString(Kinds, u"Text", 20, true);
        Kinds->Open();
        for (int C = 0; C < Count; ++C) {
            Kinds->Append();
            Kinds->FieldByName(u"Code")->SetAsInteger(C);
            Kinds->FieldByName(u"Text")->SetAsString(u"K" + IntToStr(C));
            Kinds->Post();
        }
        return Kinds;
    }
    // A column showing the Kinds text of the row's Code.
    TColumnKx* AddLookupColumn(TMemTableKx* Kinds) {
        auto* Column = static_cast<TColumnKx*>(Grid->Columns()->Add());
        Column->SetFieldName(u"Code");
        TDBLookupDataKx* Lookup = Column->LookupParams();
        Lookup->SetKeyFieldNames(u"Code");
        Lookup->SetLookupDataSet(Kinds);
        Lookup->SetLookupKeyFieldNames(u"Code");
        Lookup->SetLookupDisplayFieldName(u"Text");
        return Column;
    }
    // Every row's lookup cell shows what the lookup gives for that row's key.
    void ExpectLookupCellsShowTheirKeys(TColumnKx* Column, const std::string& Step) {
        const int Rows = MemTable()->InstantReadRowCount();
        for (int R = 0; R < Rows; ++R) {
            String Expected;
            String Shown;
            Variant Key;
            Grid->InstantReadRow(R, [&] {
                Key = Table->FieldByName(u"Code")->Value();
                Expected = VarToStr(Column->LookupParams()->GetLookupValue());
                Shown = Column->DisplayText();
            });
            EXPECT_EQ(Utf8(Shown), Utf8(Expected)) << Step << ": row " << R << " of key " << Utf8(VarToStr(Key));
        }
    }

    const String LongText = u"wrap wrap wrap wrap";
};

} // namespace

TEST_F(RowsFixture, EmptyTableHasOnePlaceholderRowThatTheFirstInsertTakesOver) {
    Table->Open();
    BindWithColumns(Grid);
    ASSERT_TRUE(Grid->UsesMemTable());
    const int Top = Grid->TopDataOffset();
    EXPECT_EQ(Grid->RowCount(), Top + 1);
    EXPECT_FALSE(Grid->IsActiveRecordRow(0)) << "the dataset holds no record";
    AppendRow(1, u"A");
    EXPECT_EQ(Grid->RowCount(), Top + 1) << "the placeholder row became the record";
    EXPECT_TRUE(Grid->IsActiveRecordRow(0));
    AppendRow(2, u"B");
    EXPECT_EQ(Grid->RowCount(), Top + 2);
    Table->Delete();
    EXPECT_EQ(Grid->RowCount(), Top + 1);
    Table->Delete();
    EXPECT_EQ(Grid->RowCount(), Top + 1) << "the last delete leaves the placeholder";
}

TEST_F(RowsFixture, AnEditThatWrapsReheightsOnlyItsRow) {
    OpenTen();
    BindWithColumns(Grid);
    const std::vector<int> Before = DataRowHeights(Grid);
    ASSERT_GT(Before[3], Before[0]) << "row 4 wraps";
    Table->First();
    Table->MoveBy(6);
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(LongText);
    Table->Post();
    std::vector<int> Expected = Before;
    Expected[6] = Before[3];
    EXPECT_EQ(DataRowHeights(Grid), Expected);
}

TEST_F(RowsFixture, RowsFollowARandomRunOfTableChangesAsAFreshGridWouldShowThem) {
    OpenTen();
    BindWithColumns(Grid);
    std::mt19937 Rng(PropertySeed(62));
    int NextId = 11;
    for (int Step = 0; Step < 160; ++Step) {
        const int Op = static_cast<int>(Rng() % 7);
        const int Rows = Table->RecordCount();
        std::string What;
        if (Op <= 1) {
            const bool Long = Rng() % 3 == 0;
            if (Rows > 0) {
                Table->MoveBy(static_cast<int>(Rng() % Rows) - (Table->RecNo() - 1));
            }
            Op == 0 ? Table->Insert() : Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(NextId);
            Table->FieldByName(u"Name")->SetAsString(Long ? LongText : String(u"N"));
            Table->FieldByName(u"Code")->SetAsInteger(static_cast<int>(Rng() % 100));
            Table->Post();
            ++NextId;
            What = "insert";
        } else if (Op == 2 && Rows > 0) {
            Table->MoveBy(static_cast<int>(Rng() % Rows) - (Table->RecNo() - 1));
            Table->Delete();
            What = "delete";
        } else if (Op == 3 && Rows > 0) {
            Table->MoveBy(static_cast<int>(Rng() % Rows) - (Table->RecNo() - 1));
            Table->Edit();
            Table->FieldByName(u"Name")->SetAsString(Rng() % 2 == 0 ? LongText : String(u"S"));
            Table->FieldByName(u"Code")->SetAsInteger(static_cast<int>(Rng() % 100));
            Table->Post();
            What = "edit";
        } else if (Op == 4) {
            const char16_t* Orders[] = {u"", u"Code", u"Name DESC, Id", u"Id DESC"};
            Table->SetSortOrder(Orders[Rng() % 4]);
            What = "sort";
        } else if (Op == 5) {
            Table->SetFilter(u"Code > 30");
            Table->SetFiltered(!Table->Filtered());
            What = "filter";
        } else if (Rows > 0) {
            Table->MoveBy(static_cast<int>(Rng() % Rows) - (Table->RecNo() - 1));
            What = "move";
        }
        ExpectLikeFreshGrid("step " + std::to_string(Step) + " " + What);
        if (HasFailure()) {
            break;
        }
    }
}

// A float column holding NaN, Null and the infinities among its numbers, sorted and filtered while
// rows are added, edited and deleted and the grid moves. After every step the table's view, the
// grid's rows and its current row match a brute-force model: the filter "F > 1" and the order "F"
// (Null first, NaN after every number) with Id deciding ties. One NaN had left every number of the
// column unsorted.
class NaNRunFixture : public DBGridFixture {
protected:
    struct TModelRow {
        int Id;
        std::optional<double> F; // nullopt: Null
    };

    void SetUp() override {
        DBGridFixture::SetUp();
        auto* F = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        F->SetFieldName(u"F");
        F->SetNumericDataType(fdtFloatKx);
        Table->Open();
        for (const char16_t* Name : {u"Id", u"F"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Bind();
    }

    // -1, 0 or 1: Null first, then the numbers, then NaN.
    static int CompareF(const std::optional<double>& A, const std::optional<double>& B) {
        const auto Rank = [](const std::optional<double>& V) { return !V ? 0 : std::isnan(*V) ? 2 : 1; };
        if (Rank(A) != Rank(B) || Rank(A) != 1) {
            return (Rank(A) > Rank(B)) - (Rank(A) < Rank(B));
        }
        return (*A > *B) - (*A < *B);
    }

    // The rows the table must show, in order.
    std::vector<int> ExpectedIds() const {
        std::vector<TModelRow> Rows;
        for (const TModelRow& Row : Model) {
            if (!Filtered || (Row.F && (std::isnan(*Row.F) || *Row.F > 1))) {
                Rows.push_back(Row);
            }
        }
        std::sort(Rows.begin(), Rows.end(), [this](const TModelRow& A, const TModelRow& B) {
            const int ByF = (Desc ? -1 : 1) * CompareF(A.F, B.F);
            return ByF != 0 ? ByF < 0 : A.Id < B.Id;
        });
        std::vector<int> Ids;
        for (const TModelRow& Row : Rows) {
            Ids.push_back(Row.Id);
        }
        return Ids;
    }

    // Each view row's Id, read where the grid reads it.
    std::vector<int> ViewIds() {
        IMemTableKx* T = Grid->IntMemTable();
        std::vector<int> Ids;
        for (int Row = 0; Row < T->InstantReadRowCount(); ++Row) {
            T->InstantReadEnter(Row);
            Ids.push_back(Table->FieldByName(u"Id")->AsInteger());
            T->InstantReadLeave();
        }
        return Ids;
    }

    void Check(const std::string& Step) {
        const std::vector<int> Expected = ExpectedIds();
        ASSERT_EQ(ViewIds(), Expected) << Step;
        const int Top = Grid->TopDataOffset();
        const int Current = Grid->IntMemTable()->CurrentViewRow();
        if (!Expected.empty()) {
            ASSERT_GE(Current, 0) << Step;
            EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), Expected[static_cast<std::size_t>(Current)]) << Step;
        }
        ASSERT_EQ(Grid->RowCount(), Top + std::max<int>(1, static_cast<int>(Expected.size()))) << Step;
        for (int Row = 0; Row < static_cast<int>(Expected.size()); ++Row) {
            Grid->InstantReadRow(Row, [&] {
                EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), Expected[static_cast<std::size_t>(Row)])
                    << Step << ": grid row " << Row;
            });
        }
        if (!Expected.empty()) {
            EXPECT_EQ(Grid->Row() - Top, Current) << Step << ": the grid's current row";
        }
    }

    void SetF(const std::optional<double>& Value) {
        if (Value) {
            Table->FieldByName(u"F")->SetAsFloat(*Value);
        } else {
            Table->FieldByName(u"F")->Clear();
        }
    }

    // Moves the table to a random shown row; false when none is shown.
    bool GoToRandomRow(std::mt19937& Rng) {
        const int Rows = Table->RecordCount();
        if (Rows == 0) {
            return false;
        }
        Table->MoveBy(static_cast<int>(Rng() % static_cast<unsigned>(Rows)) - (Table->RecNo() - 1));
        return true;
    }

    TModelRow& ModelRowOfCurrent() {
        const int Id = Table->FieldByName(u"Id")->AsInteger();
        return *std::find_if(Model.begin(), Model.end(), [Id](const TModelRow& R) { return R.Id == Id; });
    }

    void Run(unsigned Seed, int Steps) {
        constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
        const std::optional<double> Values[] = {NaN, -NaN, -2.5, -1,       0,         0.5,
                                                1,   2,    3,    HUGE_VAL, -HUGE_VAL, std::nullopt};
        std::mt19937 Rng(Seed);
        const auto Pick = [&] { return Values[Rng() % std::size(Values)]; };
        int NextId = 1;
        Table->SetSortOrder(u"F; Id");
        for (int Step = 0; Step < Steps && !HasFailure(); ++Step) {
            const unsigned Op = Rng() % 9;
            std::string What;
            struct TReport {
                unsigned Seed;
                int Step;
                unsigned Op;
                ~TReport() {
                    if (std::uncaught_exceptions() > 0) {
                        ADD_FAILURE() << "thrown at seed " << Seed << " step " << Step << " op " << Op;
                    }
                }
            } Guard{Seed, Step, Op};
            if (Op <= 2 || Model.size() < 4) {
                const std::optional<double> Value = Pick();
                GoToRandomRow(Rng);
                Op == 0 ? Table->Insert() : Table->Append();
                Table->FieldByName(u"Id")->SetAsInteger(NextId);
                SetF(Value);
                Table->Post();
                Model.push_back({NextId++, Value});
                What = "add";
            } else if (Op == 3 && GoToRandomRow(Rng)) {
                const int Id = Table->FieldByName(u"Id")->AsInteger();
                Table->Delete();
                Model.erase(std::find_if(Model.begin(), Model.end(), [Id](const TModelRow& R) { return R.Id == Id; }));
                What = "delete";
            } else if (Op <= 5 && GoToRandomRow(Rng)) {
                const std::optional<double> Value = Pick();
                ModelRowOfCurrent().F = Value;
                Table->Edit();
                SetF(Value);
                Table->Post();
                What = "edit";
            } else if (Op == 6) {
                Desc = Rng() % 2 == 0;
                Table->SetSortOrder(Desc ? u"F DESC; Id" : u"F; Id");
                What = "sort";
            } else if (Op == 7) {
                Filtered = !Filtered;
                Table->SetFilter(u"F > 1");
                Table->SetFiltered(Filtered);
                What = "filter";
            } else {
                Grid->MoveBy(static_cast<int>(Rng() % 7) - 3);
                What = "grid move";
            }
            Check("seed " + std::to_string(Seed) + " step " + std::to_string(Step) + " " + What);
        }
    }

    std::vector<TModelRow> Model;
    bool Desc = false;
    bool Filtered = false;
};

TEST_F(NaNRunFixture, ASortedFloatColumnWithNaNFollowsARandomRunOfChanges) {
    for (const unsigned Seed : PropertySeedsOr({95u, 1995u, 30095u})) {
        SCOPED_TRACE(Seed);
        Table->SetFiltered(false);
        Table->EmptyTable();
        Model.clear();
        Desc = false;
        Filtered = false;
        Run(Seed, 1000);
    }
}

TEST_F(RowsFixture, AMovedRowTakesItsHeightWithIt) {
    OpenTen();
    BindWithColumns(Grid);
    const std::vector<int> Before = DataRowHeights(Grid);
    Grid->HandleMemTableEvent(0, mtRowMovedKx, 3);
    EXPECT_EQ(DataRowHeights(Grid)[0], Before[3]);
    EXPECT_EQ(DataRowHeights(Grid)[1], Before[0]);
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 10);
}

TEST_F(RowsFixture, ACellsAreaFollowsTheIndicatorTitlesFilterRowDataAndTwoFooterRows) {
    OpenTen();
    Grid->STFilter()->SetVisible(true);
    Grid->SetFooterRowCount(2);
    BindWithColumns(Grid);
    ASSERT_EQ(Grid->TopDataOffset(), 2);
    ASSERT_EQ(Grid->RowCount(), 12);
    ASSERT_EQ(Grid->ContraRowCount(), 2);
    struct Case {
        int Col, Row;
        THorzCellAreaTypeKx Horz;
        TVertCellAreaTypeKx Vert;
        int AreaCol, AreaRow;
    } Cases[] = {
        {0, 0, hctIndicatorKx, vctTitleKx, 0, 0},   {1, 0, hctDataKx, vctTitleKx, 0, 0},
        {2, 1, hctDataKx, vctSubTitleKx, 1, 0},     {0, 1, hctIndicatorKx, vctSubTitleKx, 0, 0},
        {1, 2, hctDataKx, vctDataKx, 0, 0},         {2, 11, hctDataKx, vctDataKx, 1, 9},
        {0, 12, hctIndicatorKx, vctFooterKx, 0, 0}, {2, 13, hctDataKx, vctFooterKx, 1, 1},
    };
    for (const Case& C : Cases) {
        int AreaCol = -1;
        int AreaRow = -1;
        const TCellAreaTypeKx Area = Grid->GetCellAreaType(C.Col, C.Row, AreaCol, AreaRow);
        EXPECT_EQ(Area.HorzType, C.Horz) << C.Col << "," << C.Row;
        EXPECT_EQ(Area.VertType, C.Vert) << C.Col << "," << C.Row;
        EXPECT_EQ(AreaCol, C.AreaCol) << C.Col << "," << C.Row;
        EXPECT_EQ(AreaRow, C.AreaRow) << C.Col << "," << C.Row;
    }
}

TEST_F(RowsFixture, AFailingInstantReadLeavesTheTableTheRecordAndTheGuardsAsTheyWere) {
    OpenTen();
    BindWithColumns(Grid);
    Table->MoveBy(2);
    const int Current = MemTable()->CurrentViewRow();
    EXPECT_THROW(Grid->InstantReadRow(6, [] { throw Exception(u"read failed"); }), Exception);
    EXPECT_THROW(MemTable()->InstantReadLeave(), Exception) << "no instant read is left open";
    EXPECT_EQ(MemTable()->CurrentViewRow(), Current);
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 3);
    EXPECT_FALSE(Grid->WholeGridChanged());
    EXPECT_FALSE(Grid->FetchingRecords());
    EXPECT_FALSE(Grid->InternalUpdatingDatasetPos());
    // The read after it works as before.
    int Id = 0;
    Grid->InstantReadRow(6, [&] { Id = Table->FieldByName(u"Id")->AsInteger(); });
    EXPECT_EQ(Id, 7);
}

TEST_F(RowsFixture, AViewChangeWhoseRowHeightCallbackFailsClearsTheWholeViewFlag) {
    OpenTen();
    BindWithColumns(Grid);
    Grid->OnGetRowHeight = [](TObject*, int&) { throw Exception(u"height failed"); };
    EXPECT_THROW(Table->SetSortOrder(u"Code DESC"), Exception);
    EXPECT_FALSE(Grid->WholeGridChanged());
    EXPECT_THROW(MemTable()->InstantReadLeave(), Exception) << "no instant read is left open";
    Grid->OnGetRowHeight = nullptr;
    Grid->HandleMemTableEvent(-1, mtViewDataChangedKx, -1);
    ExpectLikeFreshGrid("after the failure");
}

TEST_F(RowsFixture, DataRowToRecNoInTableModeIsTheRowPlusOneAndZeroWithoutAnActiveLink) {
    OpenTen();
    BindWithColumns(Grid);
    Table->Last();
    EXPECT_EQ(Grid->DataRowToRecNo(0), 1);
    EXPECT_EQ(Grid->DataRowToRecNo(4), 5);
    Table->Close();
    EXPECT_EQ(Grid->DataRowToRecNo(4), 0);
    EXPECT_FALSE(Grid->UsesMemTable()) << "the closed table's interface is let go";
}

// ---- record-buffer mode over a plain dataset

namespace {

class BufferRowsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Data = New<TArrayDataSet>(nullptr);
        Data->FieldDefs().Add(u"Id", ftInteger);
        for (int I = 1; I <= 30; ++I) {
            Data->AddRow({Variant(I)});
        }
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Data);
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 400, 300);
        Grid = New<TTestDBGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 300, 200);
        Form->Show();
        Data->Open();
        Grid->SetDataSourceProp(Source);
    }
    void TearDown() override {
        Grid->Free();
        Source->Free();
        Data->Free();
        Form->Free();
    }
    // The window the layout will size; the tests set it themselves.
    void SetWindow(int Rows) {
        Grid->DataLink()->SetBufferCount(Rows);
        Grid->SetRowCount(Grid->TopDataOffset() + Rows);
    }
    int Id() { return Data->FieldByName(u"Id")->AsInteger(); }

    TArrayDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TTestDBGridKx* Grid = nullptr;
};

} // namespace

TEST_F(BufferRowsFixture, DataRowsAreTheWindowsRecords) {
    ASSERT_FALSE(Grid->UsesMemTable());
    SetWindow(10);
    Data->MoveBy(3);
    EXPECT_EQ(Grid->DataRowToRecNo(7), 8);
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), 3) << "the active record is given back";
    EXPECT_TRUE(Grid->IsActiveRecordRow(3));
    EXPECT_FALSE(Grid->IsActiveRecordRow(4));
    int ReadId = 0;
    EXPECT_THROW(Grid->InstantReadRow(5, [] { throw Exception(u"read failed"); }), Exception);
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), 3);
    Grid->InstantReadRow(5, [&] { ReadId = Id(); });
    EXPECT_EQ(ReadId, 6);
    EXPECT_EQ(Id(), 4);
}

// The window moving by a record scrolls the rows on screen: what is left to paint is the row
// uncovered at the bottom and the old and new current rows, not the whole grid; a move by more
// rows than show repaints everything.
TEST_F(BufferRowsFixture, AWindowMovedByARecordScrollsTheRowsInsteadOfRepaintingThem) {
    // The window the layout would size: the rows that show in full.
    SetWindow(10);
    const int Shown = Grid->FullVisibleRolRowCount();
    ASSERT_GT(Shown, 4);
    SetWindow(Shown);
    const int Top = Grid->TopDataOffset();
    Grid->MoveBy(Shown - 1);
    Grid->Update();
    auto CentreOf = [&](int GridRow) {
        const TRect R = Grid->CellRect(1, GridRow);
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    };
    auto Painted = [&](const TPoint& P) {
        return std::any_of(Grid->PaintedClips.begin(), Grid->PaintedClips.end(),
                           [&](const TRect& R) { return PtInRect(R, P); });
    };
    const int RowHeight = Grid->CellRect(1, Top + 1).Top - Grid->CellRect(1, Top).Top;
    const TPoint Middle = CentreOf(Top + 3);
    const TPoint Current = CentreOf(Grid->Row());

    Grid->PaintedClips.clear();
    Grid->MoveBy(1);
    Grid->Update();
    ASSERT_EQ(Id(), Shown + 1);
    EXPECT_FALSE(Painted(Middle)) << "a row that only moved is not painted again";
    EXPECT_TRUE(Painted(Current)) << "the current row";
    EXPECT_TRUE(Painted(TPoint{Current.X, Current.Y - RowHeight})) << "the old current row, moved up";
    EXPECT_TRUE(Painted(TPoint{Current.X, Grid->VertAxis()->ContraStart() - 1})) << "the uncovered strip";
    EXPECT_EQ(Grid->Row(), Top + Shown - 1);

    Grid->PaintedClips.clear();
    Grid->MoveBy(15);
    Grid->Update();
    EXPECT_TRUE(Painted(Middle)) << "a move by more rows than show repaints";
}

// Under hot tracking the hot row's look moves with its record in the scroll: the row it moved to
// and the row under the mouse are repainted whole, and the row under the mouse stays the hot one.
TEST_F(BufferRowsFixture, AScrollMovesTheHotRowsLookWithItsRecord) {
    SetWindow(10);
    const int Shown = Grid->FullVisibleRolRowCount();
    SetWindow(Shown);
    const int Top = Grid->TopDataOffset();
    Grid->MoveBy(Shown - 1);
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghHotTrack, dghRowHighlight});
    const TRect Cell = Grid->CellRect(1, Top + 2);
    const TPoint Mouse{Cell.Left + 3, Cell.Top + 3};
    const TPoint OnScreen = Grid->ClientToScreen(Mouse);
    SetCursorPos(OnScreen.X, OnScreen.Y);
    Grid->TrackHotCell(Mouse.X, Mouse.Y);
    ASSERT_EQ(Grid->HotTrackCell().Y, Top + 2);
    Grid->InvalidatedRects.clear();
    Grid->MoveBy(1);
    const int Last = Grid->FullColCount() - 1;
    auto RowInvalidated = [&](int GridRow) {
        return std::any_of(Grid->InvalidatedRects.begin(), Grid->InvalidatedRects.end(), [&](const TGridRect& R) {
            return R.Top == GridRow && R.Bottom == GridRow && R.Left == 0 && R.Right == Last;
        });
    };
    EXPECT_TRUE(RowInvalidated(Top + 1)) << "where the hot record went";
    EXPECT_TRUE(RowInvalidated(Top + 2)) << "the row under the mouse";
    EXPECT_EQ(Grid->HotTrackCell().Y, Top + 2);
}

// A column that hides duplicates: after a scroll the top row shows a value its new neighbour
// above no longer hides, so it is repainted although its pixels only moved.
TEST_F(BufferRowsFixture, AScrollRepaintsTheTopRowWhenAColumnHidesDuplicates) {
    SetWindow(10);
    const int Shown = Grid->FullVisibleRolRowCount();
    SetWindow(Shown);
    const int Top = Grid->TopDataOffset();
    Grid->MoveBy(Shown - 1);
    const int Last = Grid->FullColCount() - 1;
    auto TopRowInvalidated = [&] {
        return std::any_of(Grid->InvalidatedRects.begin(), Grid->InvalidatedRects.end(), [&](const TGridRect& R) {
            return R.Top == Top && R.Bottom == Top && R.Left == 0 && R.Right == Last;
        });
    };
    for (const bool Hide : {false, true}) {
        static_cast<TColumnKx*>(Grid->Columns()->GetColumn(0))->SetHideDuplicates(Hide);
        Grid->InvalidatedRects.clear();
        Grid->MoveBy(1);
        EXPECT_EQ(TopRowInvalidated(), Hide) << (Hide ? "hiding duplicates" : "showing every value");
    }
}

TEST_F(BufferRowsFixture, TheCurrentRowFollowsScrollsByOneAndByMoreThanTheWindow) {
    SetWindow(10);
    const int Top = Grid->TopDataOffset();
    for (int Distance : {1, 1, 15, -3, 12, -25}) {
        Grid->MoveBy(Distance);
        EXPECT_EQ(Grid->Row(), Top + Grid->DataLink()->ActiveRecord()) << "after " << Distance;
        EXPECT_EQ(Grid->DataRowToRecNo(Grid->Row() - Top), Data->RecNo()) << "after " << Distance;
    }
}

TEST_F(BufferRowsFixture, SavedBookmarkIsTheWindowsMiddleRecordAndItsOffset) {
    struct Case {
        int Window, Active, ExpectedOffsetId;
    } Cases[] = {{10, 7, 8}, {1, 0, 1}};
    for (const Case& C : Cases) {
        SetWindow(C.Window);
        Data->First();
        Grid->MoveBy(C.Active);
        ASSERT_EQ(Grid->DataLink()->ActiveRecord(), C.Active);
        Grid->SaveBookmark();
        EXPECT_EQ(Grid->DataLink()->ActiveRecord(), C.Active) << "saving leaves the window";
        Data->Last();
        Grid->RestoreBookmark();
        EXPECT_EQ(Id(), C.ExpectedOffsetId) << "window " << C.Window;
        EXPECT_EQ(Grid->DataLink()->ActiveRecord(), C.Active) << "window " << C.Window;
    }
    // A bookmark the dataset no longer holds changes nothing.
    SetWindow(10);
    Data->First();
    Grid->MoveBy(7);
    Grid->SaveBookmark();
    Data->Rows().erase(Data->Rows().begin() + 4);
    Data->Refresh();
    Data->Last();
    Grid->RestoreBookmark();
    EXPECT_EQ(Id(), 30);
}

TEST_F(BufferRowsFixture, SavedVerticalPositionComesBackByItsKey) {
    SetWindow(10);
    Grid->MoveBy(7);
    Grid->SaveVertPos(u"Id");
    EXPECT_EQ(Id(), 8) << "saving moves back where it was";
    Data->Last();
    Grid->RestoreVertPos(u"Id");
    EXPECT_EQ(Id(), 8);
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), 7);
}

// ---- the selection's auto-scroll

TEST(SelectionAutoScrollStepTest, RowsPerStepAndIntervalGrowWithTheDistanceOutside) {
    const TRect Data{10, 20, 210, 220};
    struct Case {
        TPoint Mouse;
        bool ColSelecting, RightToLeft;
        int VertDir, HorzDir, RowStep, Interval;
    } Cases[] = {
        {{100, 250}, false, false, 1, 0, 5, 0},   // 30 px below: 200 - 450 is below 0
        {{100, 226}, false, false, 1, 0, 1, 110}, // 6 px below
        {{100, 220}, false, false, 1, 0, 0, 200}, // at the bottom edge
        {{100, 5}, false, false, -1, 0, 2, 0},    // 15 px above
        {{100, 100}, false, false, 0, 0, 0, 200}, // inside: no direction
        {{100, 400}, false, false, 1, 0, 8, 0},   // far below: 8 at most
        {{0, 100}, false, false, 0, -1, 1, 50},   // 10 px left
        {{0, 100}, false, true, 0, 1, 1, 50},     // mirrored
        {{230, 300}, false, false, 1, 1, 8, 0},   // the larger distance counts
        {{215, 100}, true, false, 0, 1, 0, 150},  // columns by pixels: 5 px right
        {{-20, 100}, true, false, 0, -1, 0, 0},   // 30 px left
    };
    for (const Case& C : Cases) {
        const TSelectionAutoScrollStepKx S = CalcSelectionAutoScrollStep(Data, C.Mouse, C.ColSelecting, C.RightToLeft);
        EXPECT_EQ(S.VertDir, C.VertDir) << C.Mouse.X << "," << C.Mouse.Y;
        EXPECT_EQ(S.HorzDir, C.HorzDir) << C.Mouse.X << "," << C.Mouse.Y;
        EXPECT_EQ(S.RowStep, C.RowStep) << C.Mouse.X << "," << C.Mouse.Y;
        EXPECT_EQ(S.Interval, C.Interval) << C.Mouse.X << "," << C.Mouse.Y;
    }
}

TEST_F(RowsFixture, SelectionAutoScrollMovesTheRecordsAndRunsTheTimerOnTheVirtualClock) {
    TVirtualClockScope Clock;
    OpenTen();
    BindWithColumns(Grid);
    int Ticks = 0;
    Grid->GridTimer()->SetOnTimer([&](TObject*) { ++Ticks; });
    // The rows shown: the table's rows run on below the window.
    const TRect Data = Grid->CalcCellRangeRect(Grid->DataBox(), true);
    Grid->SelectionAutoScroll(TPoint{Data.Left + 5, Data.Bottom + 6}, false, false);
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 2) << "6 px: one record";
    EXPECT_EQ(Grid->GridTimer()->Interval(), 110u);
    HeadlessBackend().AdvanceClock(109);
    Application()->ProcessMessages();
    EXPECT_EQ(Ticks, 0);
    HeadlessBackend().AdvanceClock(1);
    Application()->ProcessMessages();
    EXPECT_EQ(Ticks, 1);
    Grid->SelectionAutoScroll(TPoint{Data.Left + 5, Data.Bottom + 30}, false, false);
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 7) << "30 px: five records";
    EXPECT_EQ(Grid->GridTimer()->Interval(), 1u) << "0 ms runs at the timer's 1 ms";
    Grid->SelectionAutoScroll(TPoint{Data.Left + 5, Data.Top + 5}, false, false);
    EXPECT_FALSE(Grid->GridTimer()->Enabled()) << "back inside: the timer stops";
}

namespace kx::test {

TEST_F(RowsFixture, AViewChangeUnderGroupingWithThePositionGuardHeldStillRecalculatesTheTotals) {
    OpenTen();
    BindWithColumns(Grid);
    Grid->SumList()->SetActive(true);
    Grid->DataGrouping()->SetActive(true);
    ASSERT_TRUE(Grid->GroupingWorks());
    // Switching grouping on recalculates on its own; what counts is the guarded view change.
    int Recalcs = 0;
    Grid->OnSumListRecalcAll = [&](TObject*) { ++Recalcs; };
    Grid->SetInternalUpdatingDatasetPos(true);
    Grid->HandleMemTableEvent(-1, mtViewDataChangedKx, -1);
    EXPECT_EQ(Recalcs, 1);
    EXPECT_TRUE(Grid->InternalUpdatingDatasetPos()) << "the guard is its holder's";
    EXPECT_FALSE(Grid->WholeGridChanged());
    Grid->SetInternalUpdatingDatasetPos(false);
    Grid->DataGrouping()->SetActive(false);
}

} // namespace kx::test

namespace kx::test {

// The lookup cells show the text of their own row's key whatever the rows went through, the cell
// editor open on the lookup column or closed: the key changed and not yet stored, stored or taken
// back, rows inserted, deleted, moved by a changed sort key, sorted and filtered, the lookup's
// cache read again.
TEST_F(RowsFixture, LookupCellsShowTheirRowsKeyAfterEveryKindOfRowChange) {
    TMemTableKx* Kinds = MakeKinds(120);
    const TScopeExit FreeKinds([&] { Kinds->Free(); });
    OpenTen();
    BindWithColumns(Grid);
    TColumnKx* Column = AddLookupColumn(Kinds);
    ASSERT_TRUE(Column->LookupParams()->LookupActive());
    Grid->SetFocus();
    // To the record at place N of the view, counted from 1.
    auto Go = [&](int N) {
        Table->First();
        Table->MoveBy(N - 1);
    };
    auto SetCode = [&](int Code) { Table->FieldByName(u"Code")->SetAsInteger(Code); };
    int NextId = 11;
    struct Step {
        const char* Name;
        std::function<void()> Run;
    };
    const std::vector<Step> Steps = {
        {"key edited", [&] { Go(3), Table->Edit(), SetCode(5); }},
        {"edit stored", [&] { Table->Post(); }},
        {"key edited and taken back", [&] { Go(4), Table->Edit(), SetCode(7), Table->Cancel(); }},
        {"row inserted",
         [&] { Go(2), Table->Insert(), Table->FieldByName(u"Id")->SetAsInteger(NextId++), SetCode(99); }},
        {"insert stored", [&] { Table->Post(); }},
        {"row inserted and taken back", [&] { Go(6), Table->Insert(), SetCode(98), Table->Cancel(); }},
        {"row deleted", [&] { Go(5), Table->Delete(); }},
        {"sorted", [&] { Table->SetSortOrder(u"Code"); }},
        {"key edited in the sort", [&] { Go(1), Table->Edit(), SetCode(115); }},
        {"moved by its key", [&] { Table->Post(); }},
        {"moved back by its key", [&] { Go(1), Table->Edit(), SetCode(0), Table->Post(); }},
        {"deleted in the sort", [&] { Go(7), Table->Delete(); }},
        {"filtered", [&] { Table->SetFilter(u"Code > 40"), Table->SetFiltered(true); }},
        {"key edited out of the filter", [&] { Table->Last(), Table->Edit(), SetCode(1), Table->Post(); }},
        {"filter off", [&] { Table->SetFiltered(false); }},
        {"sort off", [&] { Table->SetSortOrder(u""); }},
        {"key edited at the end", [&] { Table->Last(), Table->Edit(), SetCode(33), Table->Post(); }},
        {"lookup text changed",
         [&] {
             ASSERT_TRUE(Kinds->Locate(u"Code", Variant(33), {}));
             Kinds->Edit();
             Kinds->FieldByName(u"Text")->SetAsString(u"T" + IntToStr(NextId++));
             Kinds->Post();
         }},
        {"lookup cache read again", [&] { Column->LookupParams()->RefreshLookupListCache(); }},
    };
    for (const bool EditorOpen : {false, true}) {
        for (const Step& S : Steps) {
            const std::string Name = std::string(S.Name) + (EditorOpen ? ", editor open" : "");
            if (EditorOpen && Table->State() == dsBrowse) {
                Grid->SetSelectedIndex(Column->Index());
                Grid->SetEditorMode(true);
            }
            S.Run();
            Application()->ProcessMessages();
            ExpectLookupCellsShowTheirKeys(Column, Name);
            if (HasFailure()) {
                return;
            }
        }
        Grid->SetEditorMode(false);
    }
}

// The Code column looks its text up in a second table: code C shows "K" followed by C.
TEST_F(RowsFixture, TheLookupBufferFollowsARandomRunOfTableChanges) {
    TMemTableKx* Kinds = MakeKinds(120);
    OpenTen();
    BindWithColumns(Grid);
    TColumnKx* Column = AddLookupColumn(Kinds);
    TDBLookupDataKx* Lookup = Column->LookupParams();
    ASSERT_TRUE(Lookup->LookupActive());
    auto* Params = dynamic_cast<TDBGridColumnLookupDataKx*>(Lookup);
    ASSERT_NE(Params, nullptr);
    auto Check = [&](const std::string& Step) {
        const int Rows = MemTable()->InstantReadRowCount();
        ASSERT_EQ(static_cast<int>(Params->LookupValues().size()), Rows) << Step;
        for (int R = 0; R < Rows; ++R) {
            String Expected;
            String Shown;
            Grid->InstantReadRow(R, [&] {
                Expected = u"K" + IntToStr(Table->FieldByName(u"Code")->AsInteger());
                const TRowLookupKx& Entry = Params->LookupValues()[R];
                if (!VarIsEmpty(Entry.Key)) {
                    EXPECT_EQ(Utf8(VarToStr(Entry.Value)), Utf8(Expected)) << Step << " buffered row " << R;
                }
                Shown = Column->DisplayText();
            });
            EXPECT_EQ(Utf8(Shown), Utf8(Expected)) << Step << " row " << R;
        }
    };
    Check("bound");
    std::mt19937 Rng(PropertySeed(6102));
    int NextId = 11;
    for (int Step = 0; Step < PropertyStepsOr(120) && !HasFailure(); ++Step) {
        const int Op = static_cast<int>(Rng() % 6);
        const int Rows = Table->RecordCount();
        auto GoRandom = [&] {
            Table->First();
            Table->MoveBy(static_cast<int>(Rng() % Rows));
        };
        std::string What = "move";
        if (Op <= 1 || Rows == 0) {
            if (Rows > 0) {
                GoRandom();
            }
            Op == 0 ? Table->Insert() : Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(NextId++);
            Table->FieldByName(u"Code")->SetAsInteger(static_cast<int>(Rng() % 120));
            Table->Post();
            What = "insert";
        } else if (Op == 2) {
            GoRandom();
            Table->Delete();
            What = "delete";
        } else if (Op == 3) {
            GoRandom();
            Table->Edit();
            Table->FieldByName(u"Code")->SetAsInteger(static_cast<int>(Rng() % 120));
            Table->Post();
            What = "edit";
        } else if (Op == 4) {
            const char16_t* Orders[] = {u"", u"Code", u"Id DESC"};
            Table->SetSortOrder(Orders[Rng() % 3]);
            What = "sort";
        } else {
            Table->SetFilter(u"Code > 40");
            Table->SetFiltered(!Table->Filtered());
            What = "filter";
        }
        Check("step " + std::to_string(Step) + " " + What);
    }
    Table->Close();
    EXPECT_TRUE(Params->LookupValues().empty()) << "no table read in place, no buffer";
    Column->Free();
    Kinds->Free();
}

} // namespace kx::test

namespace kx::test {

TEST_F(RowsFixture, TableModeKeepsTheCurrentRowsDistanceFromTheTopRow) {
    Table->Open();
    for (int I = 1; I <= 40; ++I) {
        AppendRow(I, u"Row");
    }
    Table->First();
    BindWithColumns(Grid);
    const int Top = Grid->TopDataOffset();
    Table->MoveBy(19);
    Grid->SetTopRolRow(Top + 17);
    ASSERT_EQ(Grid->Row() - Grid->GetTopRolRow(), 2);
    Grid->SaveBookmark();
    Grid->SaveVertPos(u"Id");
    Table->First();
    Grid->SetTopRolRow(Top);
    Grid->RestoreBookmark();
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 20);
    EXPECT_EQ(Grid->Row() - Grid->GetTopRolRow(), 2);
    EXPECT_FALSE(Grid->PaintLocked());
    Table->Last();
    Grid->RestoreVertPos(u"Id");
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 20);
    EXPECT_EQ(Grid->Row() - Grid->GetTopRolRow(), 2);
    EXPECT_FALSE(Grid->PaintLocked());
}

} // namespace kx::test

namespace kx::test {

TEST_F(RowsFixture, ACancelledInsertLeavesTheRowsAsTheyWere) {
    OpenTen();
    BindWithColumns(Grid);
    const std::vector<int> Before = DataRowHeights(Grid);
    Table->MoveBy(3);
    Table->Insert();
    EXPECT_EQ(Grid->DataRowCount(), 11) << "the insert row shows";
    Grid->CancelEditing();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(DataRowHeights(Grid), Before);
    ExpectLikeFreshGrid("after the cancel");
}

// A bound table freed under the grid: the grid lets go of it as a row source and as the totals'
// dataset, and falls back to the one empty row of an unbound grid; binding again works.
TEST_F(RowsFixture, ATableFreedUnderTheGridLeavesItUnbound) {
    TMemTableKx* Doomed = MakeTable(u"Doomed");
    AddInteger(Doomed, u"Id");
    Doomed->Open();
    for (int I = 1; I <= 5; ++I) {
        Doomed->Append();
        Doomed->FieldByName(u"Id")->SetAsInteger(I);
        Doomed->Post();
    }
    Source->SetDataSet(Doomed);
    Bind();
    ASSERT_TRUE(Grid->UsesMemTable());
    ASSERT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 5);
    ASSERT_EQ(Grid->SumList()->DataSet(), Doomed);

    Doomed->Free();
    EXPECT_FALSE(Grid->UsesMemTable());
    EXPECT_EQ(Grid->SumList()->DataSet(), nullptr);
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 1);
    Grid->Repaint();

    OpenTen();
    Source->SetDataSet(Table);
    Grid->SetDataSourceProp(nullptr);
    Bind();
    EXPECT_TRUE(Grid->UsesMemTable());
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 10);
}

} // namespace kx::test

// A move of the table's cursor repaints the old and the new current rows and the footers, which
// may show the current record's values, and nothing else of its own.
TEST_F(RowsFixture, ACursorMoveRepaintsTheTwoRowsAndTheFooters) {
    OpenTen();
    Grid->SetFooterRowCount(1);
    BindWithColumns(Grid);
    TColumnFooterKx* IdFooter = static_cast<TColumnKx*>(Grid->Columns()->GetColumn(0))->Footer();
    IdFooter->SetValueType(fvtFieldValue);
    IdFooter->SetFieldName(u"Id");
    Grid->Update();
    auto CentreOf = [&](int GridRow) {
        const TRect R = Grid->CellRect(1, GridRow);
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    };
    const int Top = Grid->TopDataOffset();
    const TPoint Old = CentreOf(Top);
    const TPoint New = CentreOf(Top + 1);
    const TPoint Aside = CentreOf(Top + 5);
    const TPoint Footer = CentreOf(Grid->RowCount());
    Grid->QuietSelectionChanges = true;
    Table->Next();
    const TRegion Pending = GetUpdateRegion(Grid->Handle());
    EXPECT_EQ(Grid->Row(), Top + 1);
    EXPECT_TRUE(Pending.Contains(Old.X, Old.Y));
    EXPECT_TRUE(Pending.Contains(New.X, New.Y));
    EXPECT_TRUE(Pending.Contains(Footer.X, Footer.Y)) << "the footer shows the new record's Id";
    EXPECT_FALSE(Pending.Contains(Aside.X, Aside.Y));
    EXPECT_EQ(Utf8(Grid->GetFooterValue(0, static_cast<TColumnKx*>(Grid->Columns()->GetColumn(0)))), "2");
}

// A change of the dataset refreshes the selected rows: with dghClearSelection the bookmark of a
// record deleted elsewhere goes, without it the list keeps it; either way the list stays in the
// view's order after a sort.
TEST_F(RowsFixture, ADatasetChangeRefreshesTheSelectedRows) {
    OpenTen();
    BindWithColumns(Grid);
    TDBGridOptions Options = Grid->Options();
    Options.Include(dgMultiSelect);
    Grid->SetOptions(Options);
    TBookmarkListKx* Rows = Grid->SelectedRows();
    auto Go = [&](int Id) { ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), TLocateOptions())); };
    auto ListedIds = [&] {
        std::vector<int> Ids;
        for (int I = 0; I < Rows->Count(); ++I) {
            if (Table->BookmarkValid(Rows->GetItem(I))) {
                Table->GotoBookmark(Rows->GetItem(I));
                Ids.push_back(Table->FieldByName(u"Id")->AsInteger());
            } else {
                Ids.push_back(0);
            }
        }
        return Ids;
    };
    for (const bool Clear : {true, false}) {
        SCOPED_TRACE(Clear ? "dghClearSelection" : "without dghClearSelection");
        TDBGridKxOptions OptionsKx = Grid->OptionsKx();
        Clear ? OptionsKx.Include(dghClearSelection) : OptionsKx.Exclude(dghClearSelection);
        Grid->SetOptionsKx(OptionsKx);
        Grid->ResetAllSelection();
        Table->SetSortOrder(u"");
        for (int Id : {2, 5, 7}) {
            Go(Id);
            Rows->SetCurrentRowSelected(true);
        }
        ASSERT_EQ(Rows->Count(), 3);
        Go(5);
        Table->Delete();
        EXPECT_EQ(Rows->Count(), Clear ? 2 : 3);
        Table->SetSortOrder(u"Id DESC");
        if (Clear) {
            EXPECT_EQ(ListedIds(), (std::vector<int>{7, 2})) << "in the view's order";
        }
        AppendRow(5, u"Row");
    }
}

// Under an update lock a dataset change leaves the current cell where it is; the relayout at the
// lock's end puts it on the current record.
TEST_F(RowsFixture, UnderAnUpdateLockTheCurrentCellFollowsTheRecordWhenTheLockEnds) {
    OpenTen();
    BindWithColumns(Grid);
    const int Top = Grid->TopDataOffset();
    Table->MoveBy(2);
    ASSERT_EQ(Grid->Row(), Top + 2);
    Grid->BeginUpdateLock();
    Table->SetSortOrder(u"Id DESC");
    EXPECT_EQ(Grid->Row(), Top + 2) << "nothing moves inside the lock";
    Grid->EndUpdateLock();
    EXPECT_EQ(Grid->Row(), Top + MemTable()->CurrentViewRow());
    EXPECT_EQ(MemTable()->CurrentViewRow(), 7);
}

// ---- automatic row heights against a measurement of every row

// Automatic row heights against a full measurement after each step of a long random run of edits
// (texts that wrap, that break lines, that are empty), inserts, deletes, sorts, filters and scrolls
// (keys, the wheel, the scroll bar's thumb), with the Name column wrapping and without, starting
// sorted and filtered, and grouped by the names: the rows in view have their measured heights and lie where those
// heights put them; every other row has its measured height or the default one as an estimate; a move to the first row
// puts the scroll bar at its start, a move or a scroll to the last row shows that row whole with the scroll bar at its
// end, a key that moves the record shows its row whole, and a scroll measures the rows it brings into view before
// anything paints.
TEST_F(RowsFixture, AutoRowHeightsAreMeasuredInViewAndPlaceTheRowsThroughARandomRun) {
    struct TCase {
        const char* Name;
        bool Wrap;
        const char16_t* SortOrder;
        bool Filtered;
        bool Grouped;
    };
    const TCase Cases[] = {
        {"wrapping, sorted", true, u"Name DESC, Id", false, false}, {"wrapping, filtered", true, u"", true, false},
        {"not wrapping, sorted", false, u"Code", false, false},     {"not wrapping, filtered", false, u"", true, false},
        {"wrapping, grouped by name", true, u"Code", false, true},
    };
    const String Texts[] = {u"S", LongText, u"one\ntwo", u"", u"a\r\nb\r\nc", u"wrap wrap"};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (!Table->Active()) {
            OpenTen();
        }
        Table->SetSortOrder(Case.SortOrder);
        Table->SetFilter(u"Code > 30");
        Table->SetFiltered(Case.Filtered);
        BindWithColumns(Grid);
        auto* Name = static_cast<TColumnKx*>(Grid->Columns()->GetColumn(1));
        Name->SetWordWrap(Case.Wrap);
        Grid->HandleMemTableEvent(-1, mtViewDataChangedKx, -1);
        if (Case.Grouped) {
            Grid->DataGrouping()->GroupLevels()->Add()->SetColumn(Name);
            Grid->DataGrouping()->SetDefaultStateExpanded(true);
            Grid->DataGrouping()->SetActive(true);
            ASSERT_TRUE(Grid->GroupingWorks());
        }
        Grid->SetFocus();
        TGridAxisDataKx* V = Grid->VertAxis();
        // The scroll bar at its start or its end, with the first or the last row in view.
        auto ExpectAtStart = [&](const std::string& Step) {
            EXPECT_EQ(V->RolStartVisPos(), 0) << Step;
            EXPECT_EQ(V->RolStartVisCel(), 0) << Step;
        };
        auto ExpectAtEnd = [&](const std::string& Step) {
            EXPECT_GE(V->RolStartVisPos(), V->RolLen() - V->RolClientLen()) << Step;
            EXPECT_EQ(V->RolLastFullVisCel(), V->RolCelCount() - 1) << Step << ": the last row shows whole";
        };
        std::mt19937 Rng(PropertySeed(6262));
        int NextId = 100;
        for (int Step = 0; Step < PropertyStepsOr(120); ++Step) {
            const int Op = static_cast<int>(Rng() % 10);
            const int Rows = Table->RecordCount();
            const int RowBefore = Grid->IntMemTable()->CurrentViewRow();
            const String& Text = Texts[Rng() % std::size(Texts)];
            std::string What;
            if (Op <= 1 || Rows == 0) {
                Op == 0 && Rows > 0 ? Table->Insert() : Table->Append();
                Table->FieldByName(u"Id")->SetAsInteger(NextId++);
                Table->FieldByName(u"Name")->SetAsString(Text);
                Table->FieldByName(u"Code")->SetAsInteger(static_cast<int>(Rng() % 100));
                Table->Post();
                What = "insert";
            } else if (Op == 2) {
                Table->MoveBy(static_cast<int>(Rng() % Rows) - (Table->RecNo() - 1));
                Table->Edit();
                Table->FieldByName(u"Name")->SetAsString(Text);
                Table->Post();
                What = "edit";
            } else if (Op == 3) {
                Table->MoveBy(static_cast<int>(Rng() % Rows) - (Table->RecNo() - 1));
                Table->Delete();
                What = "delete";
            } else if (Op == 4) {
                const char16_t* Orders[] = {u"", u"Code", u"Name DESC, Id"};
                Table->SetSortOrder(Orders[Rng() % 3]);
                What = "sort";
            } else if (Op == 5) {
                Table->SetFiltered(!Table->Filtered());
                What = "filter";
            } else if (Op == 6) {
                const Word Keys[] = {VK_NEXT, VK_PRIOR, VK_DOWN, VK_UP, VK_END, VK_HOME};
                const Word Key = Keys[Rng() % std::size(Keys)];
                // Ctrl+End and Ctrl+Home go to the last and the first row.
                HeadlessBackend().KeyStroke(Key, false, Key == VK_END || Key == VK_HOME);
                What = Key == VK_END ? "last row" : Key == VK_HOME ? "first row" : "key";
            } else if (Op == 7) {
                const TPoint At = Grid->ClientToScreen(TPoint{Grid->ClientWidth() / 2, Grid->ClientHeight() / 2});
                HeadlessBackend().MouseMove(At);
                HeadlessBackend().Wheel(At, Rng() % 2 == 0 ? -120 : 120);
                What = "wheel";
            } else if (Op == 8) {
                const auto Length = static_cast<unsigned>(V->RolLen() + 1);
                Grid->HandleVertScrollCommand(scPosition, static_cast<int>(Rng() % Length));
                What = "thumb";
            } else {
                Grid->HandleVertScrollCommand(scBottom, 0);
                What = "bottom";
            }
            const std::string Where = "step " + std::to_string(Step) + " " + What;
            if (Op >= 6) {
                // A scroll measures what it brings into view before anything paints.
                ExpectMeasuredInView(Grid, Where, false);
            }
            if (Op == 6 && Grid->IntMemTable()->CurrentViewRow() != RowBefore) {
                const int Cel = Grid->Row() - V->FixedCelCount();
                EXPECT_TRUE(Cel >= V->RolStartVisCel() && Cel <= V->RolLastFullVisCel())
                    << Where << ": the current row shows whole";
            }
            Application()->ProcessMessages();
            ExpectPlaced(Grid, Where);
            // Grouped, the first and the last record need not stand in the first and the last row.
            if (What == "first row" && !Case.Grouped) {
                ExpectAtStart(Where);
            } else if ((What == "last row" && !Case.Grouped) || What == "bottom") {
                ExpectAtEnd(Where);
            }
            if (HasFailure()) {
                return;
            }
        }
        Grid->DataGrouping()->SetActive(false);
        Grid->DataGrouping()->GroupLevels()->Clear();
        Grid->SetDataSourceProp(nullptr);
        Grid->Columns()->Clear();
        Table->Close();
    }
}

// Rows out of view keep the default height as an estimate until they come into view: a key that
// moves onto such a row, three lines high, shows it whole, and so do Page Down, Page Up, the moves
// to the last and the first row and a request to show a row far below, over forty such rows.
TEST_F(RowsFixture, AKeyMoveShowsTheNewRowWholeBeforeItWasMeasured) {
    Table->Open();
    for (int I = 1; I <= 40; ++I) {
        AppendRow(I, I % 3 == 0 ? String(u"short") : String(u"a\r\nb\r\nc"));
    }
    Table->First();
    BindWithColumns(Grid);
    Grid->SetFocus();
    Grid->Repaint();
    TGridAxisDataKx* V = Grid->VertAxis();
    const int Estimate = Grid->DefaultRowHeight() + (Grid->Options().Contains(dgRowLines) ? Grid->GridLineWidth() : 0);
    ASSERT_EQ(Grid->GetRowHeightAt(Grid->TopDataOffset() + 39), Estimate) << "the last row is not measured yet";
    auto ExpectCurrentWhole = [&](const std::string& What) {
        Application()->ProcessMessages();
        const int Cel = Grid->Row() - V->FixedCelCount();
        EXPECT_GE(Cel, V->RolStartVisCel()) << What;
        EXPECT_LE(Cel, V->RolLastFullVisCel()) << What;
        EXPECT_EQ(Grid->GetRowHeightAt(Grid->Row()), MeasuredHeights(Grid)[static_cast<size_t>(Grid->Row() - 1)])
            << What;
    };
    for (int I = 1; I < 40; ++I) {
        HeadlessBackend().KeyStroke(VK_DOWN);
        ExpectCurrentWhole("down to row " + std::to_string(I));
    }
    const struct {
        Word Key;
        bool Ctrl;
        const char* What;
    } Moves[] = {{VK_HOME, true, "first row"}, {VK_NEXT, false, "page down"}, {VK_NEXT, false, "page down"},
                 {VK_END, true, "last row"},   {VK_PRIOR, false, "page up"},  {VK_PRIOR, false, "page up"}};
    for (const auto& Move : Moves) {
        Grid->HandleMemTableEvent(-1, mtViewDataChangedKx, -1);
        HeadlessBackend().KeyStroke(Move.Key, false, Move.Ctrl);
        ExpectCurrentWhole(Move.What);
    }
    // Asked once for a row far below the view.
    HeadlessBackend().KeyStroke(VK_HOME, false, true);
    Application()->ProcessMessages();
    Grid->HandleMemTableEvent(-1, mtViewDataChangedKx, -1);
    Grid->MakeCellVisible(TGridCoord{1, Grid->TopDataOffset() + 31}, false, true);
    const int Cel = Grid->TopDataOffset() + 31 - V->FixedCelCount();
    EXPECT_LE(Cel, V->RolLastFullVisCel()) << "made visible";
    EXPECT_GE(Cel, V->RolStartVisCel()) << "made visible";
}

// A column's measured height follows its font, its width and its wrapping after it measured the
// same text before: nothing measured under another font or width is taken again.
TEST_F(RowsFixture, AColumnsRowHeightFollowsItsFontWidthAndWrapping) {
    OpenTen();
    BindWithColumns(Grid);
    auto* Name = static_cast<TColumnKx*>(Grid->Columns()->GetColumn(1));
    const int Default = Grid->DefaultRowHeight();
    const int Lines = Grid->Options().Contains(dgRowLines) ? Grid->GridLineWidth() : 0;
    auto Measured = [&] {
        TCanvas* Canvas = Grid->Canvas();
        Canvas->Font()->Assign(Name->Font());
        TRect Box{0, 0, Name->Width() - 4, Default};
        DrawText(Canvas, LongText, Box, DT_CALCRECT | DT_NOPREFIX | (Name->WordWrap() ? DT_WORDBREAK : 0u));
        return Box.Height() > Default ? Box.Height() + (Grid->Flat() ? 1 : 3) + Lines : Default;
    };
    auto RowHeight = [&] {
        int Height = 0;
        Grid->InstantReadRow(3, [&] { Height = Name->CalcRowHeight(); });
        return Height;
    };
    const int Narrow = RowHeight();
    EXPECT_EQ(Narrow, Measured());
    EXPECT_GT(Narrow, Default) << "the long name wraps";
    struct TStep {
        const char* Name;
        std::function<void()> Change;
    } Steps[] = {
        {"a larger font", [&] { Name->Font()->SetSize(16); }},
        {"a wider column", [&] { Name->SetWidth(400); }},
        {"a narrow column again", [&] { Name->SetWidth(40); }},
        {"bold", [&] { Name->Font()->SetStyle(TFontStyles{fsBold}); }},
        {"no wrapping", [&] { Name->SetWordWrap(false); }},
        {"a small font", [&] { Name->Font()->SetSize(6); }},
    };
    for (const TStep& Step : Steps) {
        Step.Change();
        EXPECT_EQ(RowHeight(), Measured()) << Step.Name;
    }
}

// A wrapping text is measured as wrapped only when it is wider than its column: at the column
// width where it just fits, one pixel narrower and one wider, each text's row height is what its
// wrapped layout gives.
TEST_F(RowsFixture, AWrappingTextThatFitsItsWidthIsOneLineHigh) {
    OpenTen();
    BindWithColumns(Grid);
    auto* Name = static_cast<TColumnKx*>(Grid->Columns()->GetColumn(1));
    Name->SetWordWrap(true);
    const int Default = Grid->DefaultRowHeight();
    const int Lines = Grid->Options().Contains(dgRowLines) ? Grid->GridLineWidth() : 0;
    const String Texts[] = {u"wrap wrap", u"Berlin", u"x y z", u"  lead", u"trail  ", u"a,b;c-d"};
    for (const String& Text : Texts) {
        Table->First();
        Table->Edit();
        Table->FieldByName(u"Name")->SetAsString(Text);
        Table->Post();
        TCanvas* Canvas = Grid->Canvas();
        Canvas->Font()->Assign(Name->Font());
        const int Fits = Canvas->TextWidth(Text) + 4;
        for (const int Width : {Fits - 1, Fits, Fits + 1}) {
            SCOPED_TRACE(Utf16ToUtf8(Text) + " in " + std::to_string(Width));
            Name->SetWidth(Width);
            Canvas->Font()->Assign(Name->Font());
            TRect Box{0, 0, Width - 4, Default};
            DrawText(Canvas, Text, Box, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
            const int Expected = Box.Height() > Default ? Box.Height() + (Grid->Flat() ? 1 : 3) + Lines : Default;
            int Height = 0;
            Grid->InstantReadRow(0, [&] { Height = Name->CalcRowHeight(); });
            EXPECT_EQ(Height, Expected);
        }
    }
}

// ---- the source switching to another dataset

// The source re-pointed to another open table: the rows and the totals both follow it, and edits
// of the old table no longer reach the footers.
TEST_F(RowsFixture, RowsAndTotalsFollowTheSourceToAnotherDataset) {
    OpenTen();
    BindWithColumns(Grid);
    auto* IdCol = static_cast<TColumnKx*>(Grid->Columns()->GetColumn(0));
    IdCol->Footer()->SetValueType(fvtSum);
    Grid->SetFooterRowCount(1);
    Grid->SumList()->SetActive(true);
    ASSERT_EQ(Grid->GetFooterValue(0, IdCol), u"55");

    TMemTableKx* Other = MakeTable(u"Other");
    TScopeExit FreeOther([Other] { Other->Free(); });
    AddInteger(Other, u"Id");
    AddString(Other, u"Name", 20, true);
    Other->Open();
    for (int Id : {100, 200}) {
        Other->Append();
        Other->FieldByName(u"Id")->SetAsInteger(Id);
        Other->Post();
    }
    Source->SetDataSet(Other);
    EXPECT_EQ(Grid->SumList()->DataSet(), Other);
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 2);
    EXPECT_EQ(Grid->GetFooterValue(0, IdCol), u"300");
    Other->Append();
    Other->FieldByName(u"Id")->SetAsInteger(5);
    Other->Post();
    EXPECT_EQ(Grid->GetFooterValue(0, IdCol), u"305");
    AppendRow(11, u"Old");
    EXPECT_EQ(Grid->GetFooterValue(0, IdCol), u"305") << "the old table's edits stay out";

    Source->SetDataSet(nullptr);
    EXPECT_EQ(Grid->SumList()->DataSet(), nullptr);
    EXPECT_FALSE(Grid->UsesMemTable());
    Source->SetDataSet(Table);
    EXPECT_EQ(Grid->SumList()->DataSet(), Table);
    EXPECT_EQ(Grid->GetFooterValue(0, IdCol), u"66");
}

} // namespace kx::test

namespace kx::test {

// Controls enabled again while a record is being inserted: the table's held events reach the grid as
// one whole-view change that already counts the insert row, and the grid's rows must still agree
// with the table's row events at the post or cancel that ends the insert. The empty table once
// failed at the post with "DeleteRowAt: row N is not a rolling row".
// The empty view's placeholder row shows no record: when the last record's row becomes it, it once
// kept that record's height, three lines where the empty row measures one.
TEST_F(RowsFixture, TheLastRecordGoneLeavesThePlaceholderRowItsOwnHeight) {
    struct {
        const char* What;
        std::function<void(TMemTableKx*)> Empty;
    } const Cases[] = {
        {"deleted", [](TMemTableKx* T) { T->Delete(); }},
        {"filtered out by an edit",
         [](TMemTableKx* T) {
             T->Edit();
             T->FieldByName(u"Code")->SetAsInteger(0);
             T->Post();
         }},
        {"deleted with another change, the controls disabled",
         [](TMemTableKx* T) {
             T->DisableControls();
             T->Edit();
             T->FieldByName(u"Name")->SetAsString(u"x");
             T->Post();
             T->Delete();
             T->EnableControls();
         }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->Open();
        Table->EmptyTable();
        AppendRow(1, u"a\r\nb\r\nc");
        Table->SetFilter(u"Code > 0");
        Table->SetFiltered(true);
        BindWithColumns(Grid);
        Grid->Repaint();
        const int Estimate = Grid->DefaultRowHeight() + Grid->GridLineWidth();
        ASSERT_GT(Grid->GetRowHeightAt(Grid->TopDataOffset()), Estimate);
        Case.Empty(Table);
        EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 1);
        EXPECT_EQ(Grid->GetRowHeightAt(Grid->TopDataOffset()), Estimate);
        ExpectMeasuredInView(Grid, Case.What);
        Grid->SetDataSourceProp(nullptr);
        Grid->Columns()->Clear();
        Table->SetFiltered(false);
        Table->Close();
    }
}

// Grouping switched on again after rows went away while it was off: the group tree still named the
// rows of the old view, and switching on laid the rows out, measuring them through that tree, before
// the tree was built again. The reads then fell outside the view and raised, and the grid kept the
// old row count.
TEST_F(RowsFixture, GroupingOnAgainAfterRowsWentAwayLaysOutTheNewView) {
    struct {
        const char* What;
        bool Expanded;
        bool Filter; // else delete
    } const Cases[] = {
        {"open groups, rows deleted", true, false},
        {"open groups, rows filtered out", true, true},
        {"closed groups, rows deleted", false, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->Open();
        Table->EmptyTable();
        for (int I = 1; I <= 40; ++I) {
            AppendRow(I, I % 3 == 0 ? String(u"a\r\nb\r\nc") : String(u"Row ") + IntToStr(I % 7));
        }
        Table->First();
        BindWithColumns(Grid);
        Grid->DataGrouping()->GroupLevels()->Add()->SetColumn(Grid->Columns()->GetColumn(1));
        Grid->DataGrouping()->SetDefaultStateExpanded(Case.Expanded);
        Grid->DataGrouping()->SetActive(true);
        Grid->Repaint();
        Grid->DataGrouping()->SetActive(false);
        if (Case.Filter) {
            Table->SetFilter(u"Code > 100");
            Table->SetFiltered(true);
        } else {
            Table->Last();
            while (Table->RecordCount() > 10) {
                Table->Delete();
            }
        }
        ASSERT_NO_THROW(Grid->DataGrouping()->SetActive(true));
        ASSERT_TRUE(Grid->GroupingWorks());
        const int Flat = Grid->DataGrouping()->GroupDataTree()->FlatVisibleCount();
        EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + Flat);
        ExpectMeasuredInView(Grid, "grouped again");
        Grid->DataGrouping()->SetActive(false);
        Grid->DataGrouping()->GroupLevels()->Clear();
        Grid->SetDataSourceProp(nullptr);
        Grid->Columns()->Clear();
        Table->SetFiltered(false);
        Table->Close();
    }
}

TEST_F(RowsFixture, AnInsertStartedWithControlsDisabledEndsInStepWithTheTable) {
    struct Case {
        const char* What;
        int Rows;  // records before the insert
        int Start; // 0: Edit of the empty table, 1: Insert, 2: Append
        bool Post; // else Cancel
    };
    const Case Cases[] = {
        {"edit of the empty table, posted", 0, 0, true},
        {"edit of the empty table, cancelled", 0, 0, false},
        {"append to the empty table, posted", 0, 2, true},
        {"insert before the second of three, posted", 3, 1, true},
        {"insert before the second of three, cancelled", 3, 1, false},
        {"append after one, posted", 1, 2, true},
    };
    Table->Open();
    BindWithColumns(Grid);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        while (!Table->IsEmpty()) {
            Table->First();
            Table->Delete();
        }
        for (int I = 1; I <= C.Rows; ++I) {
            AppendRow(I, u"Row");
        }
        Table->First();
        if (C.Rows > 1) {
            Table->Next();
        }
        Table->DisableControls();
        if (C.Start == 0) {
            Table->Edit();
        } else if (C.Start == 1) {
            Table->Insert();
        } else {
            Table->Append();
        }
        ASSERT_EQ(Table->State(), dsInsert);
        Table->FieldByName(u"Id")->SetAsInteger(99);
        Table->EnableControls();
        ExpectLikeFreshGrid("while inserting");
        if (C.Post) {
            ASSERT_NO_THROW(Table->Post());
        } else {
            ASSERT_NO_THROW(Table->Cancel());
        }
        EXPECT_EQ(Table->RecordCount(), C.Rows + (C.Post ? 1 : 0));
        ExpectLikeFreshGrid("after the insert ended");
    }
}

// A long random run over a grid with automatic row heights (and once with fixed ones), grouped by name (names of one to
// three lines) with a group footer and a grid footer: edits, inserts, deletes, sorts, filters, keys, scrolls, groups
// opened and closed, grouping switched off and on, new records begun by the Insert key and left by a key, and changes
// made with the controls disabled, one alone or several in a row. After every step, against a model kept beside the
// table and rows read one by one from its view: the rows and their order, the groups and their members, the group and
// grid footers, the current record, and the rows in view measured and placed.
TEST_F(RowsFixture, GroupedRowsFollowARandomRunWithHeldChangesAndAutomaticHeights) {
    // Distinct first letters: the groups' order is the same under any text comparison.
    const String Names[] = {u"a\r\nb\r\nc", u"b", u"c wrap wrap wrap", u"d\ne", u"e wrap"};
    const char16_t* Orders[] = {u"", u"Code", u"Name DESC, Id", u"Id DESC"};
    const int FilterAbove = 15;
    struct TRec {
        String Name;
        int Code = 0;
    };
    const struct {
        unsigned Seed;
        bool AutoHeights;
        bool FooterRows; // the group footers shown as rows of the list
    } Runs[] = {{9501u, true, true}, {9502u, true, false}, {9503u, true, true}, {9504u, false, true}};
    // What a key raises reaches the application's error box, not the test.
    std::vector<std::string> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(Utf16ToUtf8(E.Message())); };
    TScopeExit NoHandler([] { Application()->OnException = nullptr; });
    for (const auto& [Seed, AutoHeights, FooterRows] : Runs) {
        SCOPED_TRACE("seed " + std::to_string(Seed) + (AutoHeights ? "" : ", fixed heights") +
                     (FooterRows ? "" : ", no footer rows"));
        std::mt19937 Rng(PropertySeed(Seed));
        auto Pick = [&](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
        std::map<int, TRec> Model; // every record by Id
        int NextId = 1;
        auto Fill = [&](int Id) {
            TRec Rec{Names[Pick(5)], Pick(30)};
            Table->FieldByName(u"Name")->SetAsString(Rec.Name);
            Table->FieldByName(u"Code")->SetAsInteger(Rec.Code);
            Model[Id] = Rec;
        };
        Table->Open();
        Table->EmptyTable();
        for (int I = 0; I < 16; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(NextId);
            Fill(NextId++);
            Table->Post();
        }
        Table->First();
        BindWithColumns(Grid);
        if (!AutoHeights) {
            Grid->SetOptionsKx(Grid->OptionsKx() - TDBGridKxOptions{dghAutoFitRowHeight});
        }
        TColumnKx* IdCol = Grid->Columns()->GetColumn(0);
        TColumnKx* NameCol = Grid->Columns()->GetColumn(1);
        Grid->SetFooterRowCount(1);
        IdCol->Footer()->SetValueType(fvtSum);
        NameCol->Footer()->SetValueType(fvtCount);
        Grid->SumList()->SetActive(true);
        TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
        static_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add())->SetColumn(NameCol);
        TGridDataGroupFooterKx* GroupFooter = Groups->Footers()->Add();
        GroupFooter->SetVisible(FooterRows);
        TGridDataGroupFooterColumnItemsKx* FooterItems = GroupFooter->ColumnItems();
        FooterItems->GetItem(0)->SetValueType(gfvSumKx);
        FooterItems->GetItem(1)->SetValueType(gfvCountKx);
        Groups->SetDefaultStateExpanded(true);
        Groups->SetActive(true);
        ASSERT_TRUE(Grid->GroupingWorks());
        Grid->SetFocus();
        TGridGroupDataTreeKx* Tree = Groups->GroupDataTree();
        IMemTableKx* T = Grid->IntMemTable();

        auto GoToRow = [&](int Rows) { Table->MoveBy(Pick(Rows) - (Table->RecNo() - 1)); };
        // One change of the table's records, the model following it.
        auto Change = [&]() -> std::string {
            // Inserts stop at thirty rows, so the run stays short.
            const int Rows = Table->RecordCount();
            const int Kind = Rows == 0 ? 0 : std::max(Rows >= 30 ? 1 : 0, Pick(3));
            if (Kind == 0) {
                if (Rows > 0) {
                    GoToRow(Rows);
                }
                Pick(2) == 0 ? Table->Insert() : Table->Append();
                Table->FieldByName(u"Id")->SetAsInteger(NextId);
                Fill(NextId++);
                Table->Post();
                return "insert";
            }
            GoToRow(Rows);
            const int Id = Table->FieldByName(u"Id")->AsInteger();
            if (Kind == 1) {
                Table->Delete();
                Model.erase(Id);
                return "delete";
            }
            Table->Edit();
            Fill(Id);
            Table->Post();
            return "edit";
        };
        // The records of the view as the model gives them: the filter's rows, sorted when a sort
        // is on (ties in any order).
        auto ExpectViewLikeTheModel = [&](const std::vector<int>& ViewIds, const std::string& Step) {
            std::vector<int> Expected;
            for (const auto& [Id, Rec] : Model) {
                if (!Table->Filtered() || Rec.Code > FilterAbove) {
                    Expected.push_back(Id);
                }
            }
            std::vector<int> Sorted = ViewIds;
            std::sort(Sorted.begin(), Sorted.end());
            EXPECT_EQ(Sorted, Expected) << Step << ": the view's records";
            const String Order = Table->SortOrder();
            for (size_t I = 1; I < ViewIds.size(); ++I) {
                const TRec& A = Model[ViewIds[I - 1]];
                const TRec& B = Model[ViewIds[I]];
                const bool InOrder = Order == u"Code" ? A.Code <= B.Code
                                     : Order == u"Name DESC, Id"
                                         ? (A.Name > B.Name || (A.Name == B.Name && ViewIds[I - 1] < ViewIds[I]))
                                     : Order == u"Id DESC" ? ViewIds[I - 1] > ViewIds[I]
                                                           : true;
                EXPECT_TRUE(InOrder) << Step << ": view rows " << I - 1 << " and " << I;
            }
        };
        auto ExpectGroupsLikeTheView = [&](const std::vector<int>& ViewIds, const std::string& Step) {
            // The groups in name order, each with the records of its name in view order, and the
            // footers' sums of Id and counts.
            std::map<String, std::vector<int>> Expected;
            for (int V = 0; V < static_cast<int>(ViewIds.size()); ++V) {
                Expected[Model[ViewIds[V]].Name].push_back(V);
            }
            TGroupDataTreeNodeKx* Root = Tree->Root();
            ASSERT_EQ(Root->Count(), static_cast<int>(Expected.size())) << Step << ": groups";
            auto ExpectFooter = [&](TGroupDataTreeNodeKx* Node, const std::vector<int>& Rows, const std::string& What) {
                Int64 Sum = 0;
                for (int V : Rows) {
                    Sum += ViewIds[static_cast<size_t>(V)];
                }
                const Variant& SumValue = Node->GetFooterItem(0)->GetFooterValues(0);
                const Variant& CountValue = Node->GetFooterItem(0)->GetFooterValues(1);
                EXPECT_EQ(SumValue.IsNull() ? 0 : SumValue.AsInt64(), Sum) << Step << ": sum of " << What;
                EXPECT_EQ(CountValue.IsNull() ? 0 : CountValue.AsInt64(), static_cast<Int64>(Rows.size()))
                    << Step << ": count of " << What;
            };
            std::vector<int> All;
            int I = 0;
            for (const auto& [Name, Rows] : Expected) {
                TGroupDataTreeNodeKx* Group = Root->Items(I++);
                const std::string What = "group " + Utf16ToUtf8(Name);
                EXPECT_EQ(Utf16ToUtf8(Group->DisplayValue()), Utf16ToUtf8(Name)) << Step;
                std::vector<int> Members;
                for (int K = 0; K < Group->Count(); ++K) {
                    Members.push_back(Group->Items(K)->DataSetRecordViewNo());
                }
                EXPECT_EQ(Members, Rows) << Step << ": members of " << What;
                ExpectFooter(Group, Rows, What);
                All.insert(All.end(), Rows.begin(), Rows.end());
            }
            ExpectFooter(Root, All, "all");
            // The flat list against a walk of the open groups.
            std::vector<TGroupDataTreeNodeKx*> Shown;
            for (TGroupDataTreeNodeKx* N = Tree->GetFirst(); N != nullptr; N = Tree->GetNext(N)) {
                // The whole table's footer is the grid's footer row, not a row of the list.
                const bool Footer = N->NodeType() == dntDataGroupFooterKx;
                bool Open = N->Visible() && (!Footer || (N->Parent() != Root && N->DataGroupFooter()->Visible()));
                for (TGroupDataTreeNodeKx* P = N->Parent(); P != nullptr && P != Root; P = P->Parent()) {
                    Open = Open && P->Expanded();
                }
                if (Open) {
                    Shown.push_back(N);
                }
            }
            std::vector<TGroupDataTreeNodeKx*> Flat;
            for (int K = 0; K < Tree->FlatVisibleCount(); ++K) {
                Flat.push_back(Tree->GetFlatVisibleItem(K));
                EXPECT_EQ(Tree->IndexOfVisibleNode(Flat.back()), K) << Step;
            }
            EXPECT_EQ(Flat, Shown) << Step << ": the shown rows";
            EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + std::max<int>(1, static_cast<int>(Flat.size())))
                << Step;
            TGroupDataTreeNodeKx* Cur = Grid->CurGroupDataNode();
            if (Flat.empty()) {
                return;
            }
            ASSERT_NE(Cur, nullptr) << Step << ": rows but no current node";
            EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Tree->IndexOfVisibleNode(Cur)) << Step;
            // On a footer row, the table stands in the footer's group.
            TGroupDataTreeNodeKx* Under = Cur->NodeType() == dntDataGroupFooterKx ? Cur->Parent() : Cur;
            TGroupDataTreeNodeKx* Rec = Tree->GetNodeByRecordViewNo(T->CurrentViewRow());
            while (Rec != nullptr && Rec != Under) {
                Rec = Rec->Parent();
            }
            EXPECT_EQ(Rec, Under) << Step << ": the table stands under the current row";
        };
        auto Check = [&](const std::string& Step) {
            std::vector<int> ViewIds;
            for (int V = 0; V < T->InstantReadRowCount(); ++V) {
                T->InstantReadEnter(V);
                ViewIds.push_back(Table->FieldByName(u"Id")->AsInteger());
                T->InstantReadLeave();
            }
            ExpectViewLikeTheModel(ViewIds, Step);
            Int64 Sum = 0;
            for (int Id : ViewIds) {
                Sum += Id;
            }
            EXPECT_EQ(Utf16ToUtf8(Grid->GetFooterValue(0, IdCol)), std::to_string(Sum)) << Step << ": grid sum";
            EXPECT_EQ(Utf16ToUtf8(Grid->GetFooterValue(0, NameCol)), std::to_string(ViewIds.size()))
                << Step << ": grid count";
            if (Grid->GroupingWorks()) {
                ExpectGroupsLikeTheView(ViewIds, Step);
            } else {
                EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + std::max<int>(1, static_cast<int>(ViewIds.size())))
                    << Step;
                EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + std::max(0, T->CurrentViewRow())) << Step;
            }
            ExpectPlaced(Grid, Step);
        };

        const int Steps = PropertyStepsOr(1000);
        for (int Step = 0; Step < Steps; ++Step) {
            const int Op = Pick(16);
            std::string What;
            if (Op <= 2) {
                What = Change();
            } else if (Op == 3) {
                Table->SetSortOrder(Orders[Pick(4)]);
                What = "sort";
            } else if (Op == 4) {
                Table->SetFilter(u"Code > " + IntToStr(FilterAbove));
                Table->SetFiltered(!Table->Filtered());
                What = "filter";
            } else if (Op == 5 && Table->RecordCount() > 0) {
                GoToRow(Table->RecordCount());
                What = "table move";
            } else if (Op == 6) {
                const Word Keys[] = {VK_NEXT, VK_PRIOR, VK_DOWN, VK_UP, VK_END, VK_HOME};
                const Word Key = Keys[Pick(6)];
                HeadlessBackend().KeyStroke(Key, false, Key == VK_END || Key == VK_HOME);
                What = "key";
            } else if (Op == 7) {
                const TPoint At = Grid->ClientToScreen(TPoint{Grid->ClientWidth() / 2, Grid->ClientHeight() / 2});
                HeadlessBackend().MouseMove(At);
                HeadlessBackend().Wheel(At, Pick(2) == 0 ? -120 : 120);
                What = "wheel";
            } else if (Op == 8 && Grid->GroupingWorks() && Tree->Root()->Count() > 0) {
                TGroupDataTreeNodeKx* G = Tree->Root()->Items(Pick(Tree->Root()->Count()));
                G->SetExpanded(!G->Expanded());
                What = "group toggle";
            } else if (Op == 9) {
                Groups->SetActive(!Groups->Active());
                What = Groups->Active() ? "grouping on" : "grouping off";
            } else if (Op == 10) {
                Grid->HandleVertScrollCommand(scPosition, Pick(static_cast<int>(Grid->VertAxis()->RolLen()) + 1));
                What = "thumb";
            } else if (Op == 14 || Op == 15) {
                // A new record begun by the Insert key, typed or not, and a key that moves off it or
                // runs off the list; a typed one that was stored joins the model.
                // Down on the list's last row appends there, the Insert key inserts before the row.
                const int Flat = Grid->GroupingWorks() ? Tree->FlatVisibleCount() : 0;
                if (Flat > 0 && Pick(2) == 0) {
                    Grid->SetCurGroupDataNode(Tree->GetFlatVisibleItem(Flat - 1), true);
                    HeadlessBackend().KeyStroke(VK_DOWN, false, false);
                } else {
                    HeadlessBackend().KeyStroke(VK_INSERT, false, false);
                }
                Application()->ProcessMessages();
                const bool Typed = Op == 15 && Table->State() == dsInsert;
                const int Id = NextId;
                if (Typed) {
                    Table->FieldByName(u"Id")->SetAsInteger(NextId++);
                    Fill(Id);
                    Table->FieldByName(u"Code")->SetAsInteger(FilterAbove + 1 + Pick(10));
                    Model[Id].Code = Table->FieldByName(u"Code")->AsInteger();
                }
                const Word Keys[] = {VK_NEXT, VK_PRIOR, VK_DOWN, VK_UP};
                HeadlessBackend().KeyStroke(Keys[Pick(4)], false, false);
                Application()->ProcessMessages();
                // Down past the stored record may have begun another one at the end.
                if (Table->State() != dsBrowse) {
                    Table->Cancel();
                }
                if (Typed && !Table->Locate(u"Id", Id, {})) {
                    Model.erase(Id);
                }
                What = Typed ? "typed new record, key" : "new record, key";
            } else if (Op >= 11) {
                // One change alone or a run of them, with the controls disabled.
                const int Count = Op == 11 ? 1 : 2 + Pick(4);
                What = "held";
                Table->DisableControls();
                for (int I = 0; I < Count; ++I) {
                    What += " " + Change();
                }
                Table->EnableControls();
            }
            Application()->ProcessMessages();
            // A key may have begun a new record at the end.
            if (Table->State() != dsBrowse) {
                Table->Cancel();
            }
            Check("step " + std::to_string(Step) + " " + What);
            EXPECT_EQ(Errors, std::vector<std::string>{}) << "step " << Step << " " << What;
            if (HasFailure()) {
                return;
            }
        }
        Groups->SetActive(false);
        Groups->GroupLevels()->Clear();
        Groups->Footers()->Clear();
        Grid->SetDataSourceProp(nullptr);
        Grid->Columns()->Clear();
        Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghAutoFitRowHeight});
        Table->SetFiltered(false);
        Table->SetSortOrder(u"");
        Table->Close();
    }
}

} // namespace kx::test
