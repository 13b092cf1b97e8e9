// The grid around its stream and its life: legacy properties, counts brought into range after
// loading, stored heights and fonts past what can be painted, leaving the grid, the delete
// confirmation and the busy cursor.
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Themes.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {
namespace {

class DBGridKxStorageTest : public DBGridFixture {
protected:
    void LayOut() {
        OpenWithRows();
        Bind();
        Grid->SetFixedColCount(1);
        Grid->SetFixedRowCount(1);
        Grid->SetRolColCount(3);
        Grid->SetRolRowCount(3);
    }
    // Reads Value into Instance as a stored form holds the integer property Name (a dotted path).
    static void ReadStoredInteger(TPersistent* Instance, const String& Name, Integer Value) {
        TMemoryStream Stream;
        {
            TWriter Writer(Stream);
            Writer.WritePropName(Name);
            Writer.WriteInteger(Value);
        }
        Stream.SetPosition(0);
        TReader Reader(Stream);
        Reader.ReadProperty(Instance);
    }
    std::string StreamText(TComponent* C) {
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        WriteComponentToStream(*Stream, C);
        const auto* Bytes = static_cast<const char*>(Stream->Memory());
        return std::string(Bytes, Bytes + Stream->Size());
    }
};

// Old streams hold five settings that are read and never written again.
TEST_F(DBGridKxStorageTest, LegacyPropertiesAreReadAndNeverWritten) {
    TOwnedPtr<TGridSettingsImage> Image(New<TGridSettingsImage>(nullptr));
    Image->Legacy = true;
    LoadSettingsImage(Grid, Image.get());
    EXPECT_EQ(Grid->VTitleMargin(), 7);
    EXPECT_TRUE(Grid->UseMultiTitle());
    EXPECT_EQ(Grid->TitleHeight(), 30);
    EXPECT_EQ(Grid->TitleLines(), 2);
    EXPECT_EQ(Grid->FooterColor(), clRed);

    const std::string Text = StreamText(Grid);
    for (const char* Name : {"VTitleMargin", "UseMultiTitle", "TitleHeight", "TitleLines", "FooterColor"}) {
        SCOPED_TRACE(Name);
        // The title parameters that the grid's settings forward to keep their own values.
        const std::string Own = std::string("TitleParams.") + Name;
        for (size_t At = Text.find(Name); At != std::string::npos; At = Text.find(Name, At + 1)) {
            EXPECT_TRUE(At >= Own.size() - std::strlen(Name) &&
                        Text.compare(At + std::strlen(Name) - Own.size(), Own.size(), Own) == 0);
        }
    }
    EXPECT_NE(Text.find("TitleParams.VTitleMargin"), std::string::npos) << "the margin is the title parameters'";

    // The footer colour may also be stored as a number.
    TTestDBGridKx* Other = NewGrid();
    Image->LegacyFooterColorWriter = [](TWriter& W) { W.WriteInteger(0x123456); };
    LoadSettingsImage(Other, Image.get());
    EXPECT_EQ(Other->FooterColor(), static_cast<TColor>(0x123456));
}

// A stored title height of -33 million made the area below the rows that many pixels tall, and
// every paint then drew it row by row. The title's and the footer's heights and line counts are
// taken as 0 below 0, as the grid's own row height is, and the grid lays out and paints as with 0.
TEST_F(DBGridKxStorageTest, NegativeTitleAndFooterHeightsAreTakenAsZero) {
    const std::pair<const char*, std::function<int(TCustomDBGridKx*, int)>> Settings[] = {
        {"TitleHeight",
         [](TCustomDBGridKx* G, int V) {
             G->SetTitleHeight(V);
             return G->TitleHeight();
         }},
        {"TitleLines",
         [](TCustomDBGridKx* G, int V) {
             G->SetTitleLines(V);
             return G->TitleLines();
         }},
        {"TitleParams.RowHeight",
         [](TCustomDBGridKx* G, int V) {
             G->TitleParams()->SetRowHeight(V);
             return G->TitleParams()->RowHeight();
         }},
        {"FooterParams.RowHeight",
         [](TCustomDBGridKx* G, int V) {
             G->FooterParams()->SetRowHeight(V);
             return G->FooterParams()->RowHeight();
         }},
        {"FooterParams.RowLines",
         [](TCustomDBGridKx* G, int V) {
             G->FooterParams()->SetRowLines(V);
             return G->FooterParams()->RowLines();
         }},
    };
    LayOut();
    Grid->SetFooterRowCount(1);
    TTestDBGridKx* Plain = NewGrid();
    Plain->SetFooterRowCount(1);
    Bind(Plain);
    for (const auto& [Name, Set] : Settings) {
        SCOPED_TRACE(Name);
        for (const int Value : {-1, -33554432}) {
            EXPECT_EQ(Set(Grid, Value), 0);
            Grid->Repaint();
            Plain->Repaint();
            for (const int Row : {0, Grid->RowCount() - 1}) {
                EXPECT_EQ(Grid->GetRowHeightAt(Row), Plain->GetRowHeightAt(Row)) << "row " << Row;
            }
        }
    }
}

// A stored TitleHeight of 2,147,483,647 overflowed the title's height once the row line was added,
// and every paint then raised "place box outside the visible buffer" (each error shown in a message
// box whose own paint met the next). Heights and line counts are clamped to what a screen can hold.
TEST_F(DBGridKxStorageTest, AStoredTitleHeightOrLineCountNearTheIntRangePaintsWithNoError) {
    struct TCase {
        const char* Name;
        int Height;
        int Lines;
    };
    const TCase Cases[] = {
        {"height", 2147483647, 0},
        {"lines", 0, 2147483647},
        {"both", 2147483647, 2147483647},
    };
    std::vector<String> Errors;
    Application()->OnException = [&Errors](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    TScopeExit Restore([] { Application()->OnException = nullptr; });
    OpenWithRows();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTestDBGridKx* Stored = NewGrid();
        Stored->SetFooterRowCount(1);
        Bind(Stored);
        TOwnedPtr<TGridSettingsImage> Image(New<TGridSettingsImage>(nullptr));
        Image->Legacy = true;
        Image->LegacyTitleHeight = Case.Height;
        Image->LegacyTitleLines = Case.Lines;
        LoadSettingsImage(Stored, Image.get());
        EXPECT_EQ(Stored->TitleHeight(), std::min(Case.Height, GridMaxRowExtent));
        EXPECT_EQ(Stored->TitleLines(), std::min(Case.Lines, GridMaxRowExtent));
        const int Painted = Stored->PaintCount;
        EXPECT_NO_THROW({
            Stored->Repaint();
            Application()->ProcessMessages();
        });
        EXPECT_GT(Stored->PaintCount, Painted);
        EXPECT_EQ(Stored->TitleHeightFull(), GridMaxRowExtent) << "the title is as tall as a screen holds";
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Utf8(Errors.front()));
    }
}

// Heights and line counts as a stored form may give them, past what the drawing layer can paint
// (an image side of 32,767) or at its edge, each set through the setter a form's reader calls. Row
// says which grid row the value makes: at the cap, that row with its line is exactly the cap.
enum class TStoredRow { Title, Filter, Data, Footer, None };

struct TStoredHeight {
    const char* Name;
    std::function<void(TCustomDBGridKx*)> Store;
    TStoredRow Row;
};

const TStoredHeight StoredHeights[] = {
    {"TitleHeight 2^31-1", [](TCustomDBGridKx* G) { G->SetTitleHeight(2147483647); }, TStoredRow::Title},
    {"TitleHeight 32767", [](TCustomDBGridKx* G) { G->SetTitleHeight(32767); }, TStoredRow::Title},
    {"TitleHeight 32750", [](TCustomDBGridKx* G) { G->SetTitleHeight(32750); }, TStoredRow::None},
    {"TitleLines 2^31-1", [](TCustomDBGridKx* G) { G->SetTitleLines(2147483647); }, TStoredRow::Title},
    {"TitleLines 5000", [](TCustomDBGridKx* G) { G->SetTitleLines(5000); }, TStoredRow::Title},
    {"RowHeight 32751", [](TCustomDBGridKx* G) { G->SetRowHeight(32751); }, TStoredRow::None},
    {"RowHeight 32767", [](TCustomDBGridKx* G) { G->SetRowHeight(32767); }, TStoredRow::Data},
    {"RowLines 5000", [](TCustomDBGridKx* G) { G->SetRowLines(5000); }, TStoredRow::Data},
    {"STFilter.RowHeight 32767", [](TCustomDBGridKx* G) { G->STFilter()->SetRowHeight(32767); }, TStoredRow::Filter},
    {"STFilter.RowLines 2^31-1", [](TCustomDBGridKx* G) { G->STFilter()->SetRowLines(2147483647); },
     TStoredRow::Filter},
    {"FooterParams.RowHeight 32767", [](TCustomDBGridKx* G) { G->FooterParams()->SetRowHeight(32767); },
     TStoredRow::Footer},
    // Multi-level titles add the stored margin to each caption's height: 2^31-1 overflowed and the
    // title came out 1 pixel tall.
    {"VTitleMargin 2^31-1, multi-titles",
     [](TCustomDBGridKx* G) {
         G->SetUseMultiTitle(true);
         G->SetVTitleMargin(2147483647);
     },
     TStoredRow::Title},
    {"VTitleMargin 2^30, multi-titles",
     [](TCustomDBGridKx* G) {
         G->SetUseMultiTitle(true);
         G->SetVTitleMargin(1073741824);
     },
     TStoredRow::Title},
};

class DBGridKxStoredHeightTest : public DBGridKxStorageTest {
protected:
    void SetUp() override {
        DBGridKxStorageTest::SetUp();
        Application()->OnException = [this](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
        OpenWithRows();
    }
    void TearDown() override {
        Application()->OnException = nullptr;
        DBGridKxStorageTest::TearDown();
    }
    // A grid with its filter row shown at Location, over a pick-list column whose drop-down button
    // every data cell shows, a footer row, and the stored value.
    TTestDBGridKx* StoredGrid(const TStoredHeight& Height, TSTFilterLocationKx Location) {
        TTestDBGridKx* G = NewGrid();
        G->SetFooterRowCount(1);
        G->STFilter()->SetVisible(true);
        G->STFilter()->SetLocation(Location);
        Bind(G);
        TColumnKx* Name = G->Columns()->GetColumn(1);
        Name->PickList()->SetText(u"Ann\r\nBob\r\nCid");
        Name->SetAlwaysShowEditButton(true);
        Height.Store(G);
        return G;
    }
    void PaintWithNoError(TTestDBGridKx* G) {
        const int Painted = G->PaintCount;
        EXPECT_NO_THROW({
            G->Repaint();
            Application()->ProcessMessages();
        });
        EXPECT_GT(G->PaintCount, Painted);
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Utf8(Errors.front()));
        Errors.clear();
    }
    std::vector<String> Errors;
};

// With the filter row shown, a title taller than an image can be (or one whose rows reach past it)
// put the filter row's drop-down button below 32,767, and the button's buffer was made as tall as
// the button's bottom: every paint raised "Cannot make a 300 x 32784 image". The same held for the
// drop-down buttons of a pick-list column in rows past the limit. A button is buffered only where
// it shows.
TEST_F(DBGridKxStoredHeightTest, AStoredHeightPastTheDrawingLimitPaintsEveryInCellButtonWithNoError) {
    for (const bool Themed : {false, true}) {
        const TStyleServicesScope Look(Themed);
        for (const TSTFilterLocationKx Location : {stflUnderTitleFilterKx, stflInTitleFilterKx}) {
            for (const TStoredHeight& Height : StoredHeights) {
                SCOPED_TRACE(std::string(Height.Name) + (Location == stflInTitleFilterKx ? ", in the title" : "") +
                             (Themed ? ", themed" : ""));
                PaintWithNoError(StoredGrid(Height, Location));
            }
        }
    }
}

// The clamp bounded a stored height, and the row line was added after it: the row came out at
// 32,768 pixels. The row with its line is at most as tall as the clamp.
TEST_F(DBGridKxStoredHeightTest, ARowMadeFromAStoredHeightAtTheCapEndsAtTheCap) {
    for (const TStoredHeight& Height : StoredHeights) {
        if (Height.Row == TStoredRow::None) {
            continue;
        }
        SCOPED_TRACE(Height.Name);
        TTestDBGridKx* G = StoredGrid(Height, stflUnderTitleFilterKx);
        ASSERT_TRUE(G->Options().Contains(dgRowLines));
        const int Rows[] = {0, G->TitleRowCount(), G->TopDataOffset(), G->RowCount()};
        const int Row = Rows[static_cast<int>(Height.Row)];
        EXPECT_EQ(G->GetRowHeightAt(Row), GridMaxRowExtent);
        for (int R = 0; R < G->FullRowCount(); ++R) {
            EXPECT_LE(G->GetRowHeightAt(R), GridMaxRowExtent) << "row " << R;
        }
    }
}

// A stored font height past 46,340 overflowed the text layout's whole-number products, and from
// 2,097,152 text measured a negative height: binding a grid stored with such a font raised out of
// SetDataSource. A height read past the tallest font is taken as it, of its sign.
TEST_F(DBGridKxStoredHeightTest, AStoredFontHeightPastTheTallestIsBoundedAndTheGridBindsAndPaints) {
    const struct {
        const char* Name;
        Integer Value;
        int Height;
    } Cases[] = {
        {"Font.Height", 46341, MaxFontHeight},
        {"Font.Height", 2097152, MaxFontHeight},
        {"Font.Height", 2147483647, MaxFontHeight},
        {"Font.Height", -100000, -MaxFontHeight},
        {"Font.Height", -2147483647 - 1, -MaxFontHeight},
        {"TitleParams.Font.Height", 3000000, MaxFontHeight},
        {"STFilter.Font.Height", -3000000, -MaxFontHeight},
    };
    const std::map<std::string, std::function<TFont*(TCustomDBGridKx*)>> FontOf = {
        {"Font.Height", [](TCustomDBGridKx* G) { return G->Font(); }},
        {"TitleParams.Font.Height", [](TCustomDBGridKx* G) { return G->TitleParams()->Font(); }},
        {"STFilter.Font.Height", [](TCustomDBGridKx* G) { return G->STFilter()->Font(); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Name) + " " + std::to_string(Case.Value));
        TTestDBGridKx* G = NewGrid();
        G->SetFooterRowCount(1);
        G->STFilter()->SetVisible(true);
        ReadStoredInteger(G, Utf8ToUtf16(Case.Name), Case.Value);
        EXPECT_EQ(FontOf.at(Case.Name)(G)->Height(), Case.Height);
        EXPECT_NO_THROW(Bind(G));
        PaintWithNoError(G);
    }
}

// A negative count raises at run time and leaves the value; with a bound grid so does a count that
// leaves no scrollable column. While loading any value is taken, and loading ends with it in range.
TEST_F(DBGridKxStorageTest, ContraColCountIsCheckedAtRunTimeAndBroughtIntoRangeAfterLoading) {
    const struct {
        const char* What;
        bool Bound;
        int Value;
        const char16_t* Error; // nullptr: taken
    } Writes[] = {
        {"negative on an unbound grid", false, -1, u"Grid index out of range"},
        {"any positive on an unbound grid", false, 5, nullptr},
        {"negative on a bound grid", true, -1, u"Grid index out of range"},
        {"all scrollable columns", true, 3, u"Contra column count must be less than scrollable column count"},
        {"one scrollable column left", true, 2, nullptr},
    };
    for (const auto& W : Writes) {
        SCOPED_TRACE(W.What);
        TTestDBGridKx* G = NewGrid();
        if (W.Bound) {
            if (!Table->Active()) {
                OpenWithRows();
            }
            Bind(G);
            G->SetFixedColCount(1);
            G->SetRolColCount(3);
        }
        G->SetContraColCount(1);
        if (W.Error == nullptr) {
            G->SetContraColCount(W.Value);
            EXPECT_EQ(G->ContraColCount(), W.Value);
            continue;
        }
        try {
            G->SetContraColCount(W.Value);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGridOperationKx& E) {
            EXPECT_EQ(E.Message(), W.Error);
        }
        EXPECT_EQ(G->ContraColCount(), 1);
    }

    TOwnedPtr<TGridSettingsImage> Image(New<TGridSettingsImage>(nullptr));
    Image->Contra = -1;
    Image->Frozen = -2;
    LoadSettingsImage(Grid, Image.get());
    EXPECT_EQ(Grid->ContraColCount(), 0);
    EXPECT_EQ(Grid->FrozenCols(), 0);
}

// Leaving the grid drops an inserted record nobody touched; a touched one stays inserted and only
// the pending cell edit reaches its field.
TEST_F(DBGridKxStorageTest, LeavingTheGridCancelsAnUntouchedInsertAndWritesAPendingEdit) {
    LayOut();
    Table->Insert();
    Grid->DoExit();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 3);

    Table->Insert();
    Table->FieldByName(u"Name")->SetAsString(u"Dan");
    Grid->SetCol(3); // Code
    Grid->SetEditText(u"42");
    Grid->DataLink()->Modified();
    Grid->DoExit();
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 42);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Dan");
    Table->Cancel();

    // Without dgCancelOnExit even an untouched insert stays.
    Grid->SetOptions(DefOptions - dgCancelOnExit);
    Table->Insert();
    Grid->DoExit();
    EXPECT_EQ(Table->State(), dsInsert);
    Table->Cancel();
}

TEST_F(DBGridKxStorageTest, AFailingWriteOnLeavingGivesTheGridTheFocusBackAndPassesTheError) {
    LayOut();
    TTestDBGridKx* Other = NewGrid();
    Other->SetFocus();
    ASSERT_TRUE(Other->Focused());
    Table->Edit();
    Grid->SetCol(3);
    Grid->SetEditText(u"7");
    Grid->DataLink()->Modified();
    Grid->ThrowOnUpdate = true;
    EXPECT_THROW(Grid->DoExit(), Exception);
    EXPECT_TRUE(Grid->Focused());
    Table->Cancel();
}

class TMessageBoxScope {
public:
    explicit TMessageBoxScope(TMessageBoxHook Hook) : FSaved(SetMessageBoxHook(std::move(Hook))) {}
    ~TMessageBoxScope() { SetMessageBoxHook(FSaved); }

private:
    TMessageBoxHook FSaved;
};

TEST_F(DBGridKxStorageTest, DeleteConfirmationAsksOnlyWithTheOptionAndReturnsTheAnswer) {
    std::vector<String> Asked;
    int Answer = IDOK;
    TMessageBoxScope Scope([&](const String& Text, const String&, UINT Flags) {
        Asked.push_back(Text);
        EXPECT_EQ(Flags & MB_OKCANCEL, MB_OKCANCEL);
        return Answer;
    });
    EXPECT_TRUE(Grid->ConfirmDeleteRecords());
    Answer = IDCANCEL;
    EXPECT_FALSE(Grid->ConfirmDeleteRecords());
    ASSERT_EQ(Asked.size(), 2u);
    EXPECT_EQ(Asked[0], u"Delete record?");

    // Two selected rows or more: all of them.
    LayOut();
    // The row model that tells the list of the link's activity comes with the data rows.
    Grid->SelectedRows()->LinkActiveChanged(true);
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    EXPECT_FALSE(Grid->ConfirmDeleteRecords());
    EXPECT_EQ(Asked.back(), u"Delete record?") << "one selected row";
    Table->Next();
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    ASSERT_EQ(Grid->SelectedRows()->Count(), 2);
    EXPECT_FALSE(Grid->ConfirmDeleteRecords());
    EXPECT_EQ(Asked.back(), u"Delete all selected records?");

    Grid->SetOptions(DefOptions - dgConfirmDelete);
    const size_t AskedBefore = Asked.size();
    EXPECT_TRUE(Grid->ConfirmDeleteRecords());
    EXPECT_EQ(Asked.size(), AskedBefore);
}

// The totals follow the grid's data source; a dataset that goes leaves them without one.
TEST_F(DBGridKxStorageTest, TheTotalsFollowTheDataSourceAndForgetAFreedDataSet) {
    Bind();
    EXPECT_EQ(Grid->SumList()->DataSet(), Table);
    TMemTableKx* Other = MakeTable(u"Other");
    AddInteger(Other, u"Id");
    Other->Open();
    TDataSource* OtherSource = New<TDataSource>(nullptr);
    OtherSource->SetDataSet(Other);
    Grid->SetDataSourceProp(OtherSource);
    EXPECT_EQ(Grid->SumList()->DataSet(), Other);
    Other->Free();
    EXPECT_EQ(Grid->SumList()->DataSet(), nullptr);
    Grid->SetDataSourceProp(nullptr);
    OtherSource->Free();
}

// The box may take the focus; the window that had it gets it back.
TEST_F(DBGridKxStorageTest, DeleteConfirmationGivesTheFocusBack) {
    TTestDBGridKx* Other = NewGrid();
    Grid->SetFocus();
    ASSERT_TRUE(Grid->Focused());
    TMessageBoxScope Scope([&](const String&, const String&, UINT) {
        Other->SetFocus();
        return IDOK;
    });
    EXPECT_TRUE(Grid->ConfirmDeleteRecords());
    EXPECT_TRUE(Grid->Focused());
}

// The hourglass shows while any busy section runs. An end without a begin took the count below
// zero, so the next begin saved nothing and showed no hourglass; it now changes nothing.
TEST_F(DBGridKxStorageTest, BusyCursorNestsAndIgnoresAnUnmatchedEnd) {
    Screen()->SetCursor(crHandPoint);
    EndGridBusyCursor();
    EXPECT_EQ(GridBusyCursorCount(), 0);
    EXPECT_EQ(Screen()->Cursor(), crHandPoint);

    BeginGridBusyCursor();
    EXPECT_EQ(Screen()->Cursor(), crHourGlass);
    BeginGridBusyCursor();
    EndGridBusyCursor();
    EXPECT_EQ(Screen()->Cursor(), crHourGlass);
    EXPECT_EQ(GridBusyCursorCount(), 1);
    EndGridBusyCursor();
    EXPECT_EQ(GridBusyCursorCount(), 0);
    EXPECT_EQ(Screen()->Cursor(), crHandPoint);
    Screen()->SetCursor(crDefault);
}

TEST_F(DBGridKxStorageTest, RowColoursFollowTheGridUntilAssigned) {
    Grid->SetColor(clYellow);
    EXPECT_EQ(Grid->EvenRowColor(), clYellow);
    EXPECT_FALSE(Grid->EvenRowColorStored());
    Grid->SetEvenRowColor(clYellow); // the value it reads already
    EXPECT_TRUE(Grid->EvenRowColorStored());
    Grid->SetColor(clWhite);
    EXPECT_EQ(Grid->EvenRowColor(), clYellow);
    EXPECT_EQ(Grid->OddRowColor(), clWhite);
}

// The default row height excludes the row line, which every stored row height includes.
TEST_F(DBGridKxStorageTest, DefaultRowHeightLeavesOutTheRowLine) {
    LayOut();
    const int Line = Grid->GridLineWidth();
    ASSERT_GT(Line, 0);
    Grid->SetDefaultRowHeight(20);
    EXPECT_EQ(Grid->DefaultRowHeight(), 20);
    EXPECT_EQ(Grid->GetRowDefaultHeight(), 20 + Line);
    EXPECT_EQ(Grid->GetRowHeightAt(2), 20 + Line);
    EXPECT_EQ(Grid->RowHeightWithoutLine(2), 20);
    // Without row lines the rebuild lays the rows out again; heights pass unchanged.
    Grid->SetOptions(DefOptions - dgRowLines);
    EXPECT_EQ(Grid->HorzLineWidth(), 0);
    EXPECT_EQ(Grid->DefaultRowHeight(), Grid->GetRowDefaultHeight());
    Grid->SetDefaultRowHeight(20);
    EXPECT_EQ(Grid->GetRowDefaultHeight(), 20);
    EXPECT_EQ(Grid->GetRowHeightAt(2), 20);
}

} // namespace
} // namespace kx::test
