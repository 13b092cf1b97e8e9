// DBGridKxExportTapeTest.cpp: an export run from a tape writes what it wrote over the grid when the
// tape was taken, byte for byte, for every export class and selection kind, after the table, the
// columns and the grid have changed or gone; grids the tape cannot stand for are not taped.
#include "gridservices/DBGridKxExportTape.h"

#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridservices/DBGridKxExportRTF.h"
#include "gridservices/DBGridKxExportXML.h"
#include "gridservices/DBGridKxKXDBIF.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/gridservices/DBGridKxExportTestSupport.h"

#include <functional>
#include <map>
#include <memory>

namespace kx::test {
namespace {

// The name is both the key of the export's bytes in the map ExportEach returns and the label of a
// failed comparison. The class is held by reference so that one loop can make objects of types it
// doesn't name.
struct TapeExportClass {
    const char* Name;
    const TClassRef* Class;
};

// Names must differ from each other: ExportEach stores by name, so a second entry with the same
// name would overwrite the first one's bytes and that class would no longer be compared. A class
// added here is covered by the tests that go through ExportEach.
const TapeExportClass TapeExportClasses[] = {
    {"text", &TDBGridKxExportAsText::StaticClass()},     {"Unicode text", &TDBGridKxExportAsUnicodeText::StaticClass()},
    {"CSV", &TDBGridKxExportAsCSV::StaticClass()},       {"RTF", &TDBGridKxExportAsRTF::StaticClass()},
    {"KXDBIF", &TDBGridKxExportAsKXDBIF::StaticClass()}, {"XML", &TDBGridKxExportAsXMLSpreadsheet::StaticClass()},
};

class DBGridKxExportTapeTest : public ExportGridFixture {
protected:
    // Titles, a footer row of every kind, fonts and colours of the columns' own, and values that
    // quote, escape or convert: a TAB and a line break, a date before 1900, a large currency.
    void SetUp() override {
        ExportGridFixture::SetUp();
        AddThreeRows();
        AddRow({4, Variant(-0.125), 922337203685.4775, EncodeDate(1899, 12, 30), u"tab\there\r\nline \U0001F600", 2});
        Table->First();
        Grid->SetFooterRowCount(1);
        Col(0)->Footer()->SetValueType(fvtCount);
        Col(1)->Footer()->SetValueType(fvtSum);
        Col(3)->Footer()->SetValueType(fvtSum);
        Col(4)->Footer()->SetValueType(fvtStaticText);
        Col(4)->Footer()->SetValue(u"итого");
        Col(5)->Footer()->SetValueType(fvtAvg);
        // The column shows text, so its average is taken from Id instead; a tape has to keep a
        // footer whose field is not its column's.
        Col(5)->Footer()->SetFieldName(u"Id");
        Col(1)->SetColor(clYellow);
        Col(1)->Font()->SetStyle({fsBold});
        Col(3)->SetAlignment(taCenter);
        Col(5)->Title()->SetColor(clAqua);
        Col(5)->Title()->Font()->SetName(u"Courier New");
        Col(5)->SetWidth(123);
    }

    // Runs each class once and returns the bytes by name. A null Tape means the live grid;
    // otherwise the object gets the tape's own grid as well as the tape, and the fixture's Grid is
    // not touched, which lets the tape be played after that grid is freed.
    std::map<std::string, std::string> ExportEach(const TDBGridKxExportTape* Tape, bool IsExportAll) {
        std::map<std::string, std::string> Result;
        for (const TapeExportClass& C : TapeExportClasses) {
            // The class is known only at run time, so New<T> can't be used: NewInstance supplies
            // the object, the cast brings it to the common export base, and Construct has to run
            // before the object is used.
            auto* Instance = dynamic_cast<TDBGridKxExport*>(C.Class->NewInstance());
            TOwnedPtr<TDBGridKxExport> E(detail::Construct(Instance));
            E->SetDBGridKx(Tape != nullptr ? Tape->Grid() : Grid);
            E->SetTape(Tape);
            TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
            E->ExportToStream(Stream.get(), IsExportAll);
            // The length is passed because Unicode text holds a zero byte after each ASCII
            // character; building the string from the pointer alone would stop at the first one.
            Result[C.Name] =
                std::string(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->Size()));
        }
        return Result;
    }

    // What changes under a copy: values, order, a record gone, the columns' looks and texts.
    void ChangeEverything() {
        // Records 2 and 3 must exist here, so callers check that the table isn't empty first.
        Go(2);
        Table->Edit();
        Table->FieldByName(u"Name")->SetAsString(u"changed");
        Table->FieldByName(u"Price")->SetAsFloat(99);
        Table->Post();
        Go(3);
        Table->Delete();
        Table->SetSortOrder(u"Id DESC");
        Col(0)->Title()->SetCaption(u"Other");
        Col(1)->SetColor(clRed);
        Col(5)->SetWidth(10);
        Col(4)->Footer()->SetValue(u"other");
        Grid->SetFooterRowCount(0);
        // Number texts worked out after this point get "!" as their decimal separator, so a tape
        // that kept values and formatted them only when played would be caught. The setting is
        // shared by the process and has to be put back.
        FormatSettings().DecimalSeparator = u'!';
    }

    // Runs also when an ASSERT leaves a test early, so the changed separator can't reach the tests
    // that follow.
    void TearDown() override {
        FormatSettings().DecimalSeparator = SavedSeparator;
        ExportGridFixture::TearDown();
    }

    // Read while the fixture object is constructed, which is before SetUp and before a test can
    // change it.
    Char SavedSeparator = FormatSettings().DecimalSeparator;
};

// IsExportAll goes to the taking of the tape and to the exports alike; the two have to agree for
// the bytes to be comparable.
struct TapeSelectionCase {
    const char* What;
    std::function<void(DBGridKxExportTapeTest&)> Select;
    bool IsExportAll;
};

// The order in each case matters: export from the grid, take the tape, change things, then export
// again from both. The tape must give the first result and the grid must no longer give it;
// without that second check a change that did not reach the output would let the test pass for
// nothing.
TEST_F(DBGridKxExportTapeTest, EveryExportFromTheTapeIsTheExportAtTheTaking) {
    const TapeSelectionCase Cases[] = {
        {"all", [](DBGridKxExportTapeTest& T) { T.Grid->Selection()->SelectAll(); }, false},
        {"export-all", [](DBGridKxExportTapeTest&) {}, true},
        {"rectangle",
         [](DBGridKxExportTapeTest& T) {
             T.Grid->Selection()->Rect()->Select(5, T.BM(4), false);
             T.Grid->Selection()->Rect()->Select(1, T.BM(2), true);
         },
         false},
        {"bookmarks",
         [](DBGridKxExportTapeTest& T) {
             // Record 4 is marked before record 1, against the order of the table.
             for (int Id : {4, 1}) {
                 T.Go(Id);
                 T.Grid->SelectedRows()->SetCurrentRowSelected(true);
             }
         },
         false},
        {"columns, a hidden one among them",
         [](DBGridKxExportTapeTest& T) {
             T.Grid->Selection()->Columns()->Select(T.Col(2), false);
             T.Grid->Selection()->Columns()->Select(T.Col(6), true);
         },
         false},
        {"one cell", [](DBGridKxExportTapeTest& T) { T.Grid->SetSelectedIndex(5); }, false},
        {"one cell of an empty table",
         [](DBGridKxExportTapeTest& T) {
             // The rows go before the first export, so the expected bytes are those of an empty
             // table too.
             while (!T.Table->IsEmpty()) {
                 T.Table->Delete();
             }
         },
         false},
        {"all of an empty table",
         [](DBGridKxExportTapeTest& T) {
             while (!T.Table->IsEmpty()) {
                 T.Table->Delete();
             }
             T.Grid->Selection()->SelectAll();
         },
         false},
    };
    for (const TapeSelectionCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->Selection()->Clear();
        Go(2);
        Case.Select(*this);
        const std::map<std::string, std::string> Expected = ExportEach(nullptr, Case.IsExportAll);
        std::unique_ptr<TDBGridKxExportTape> Tape = TDBGridKxExportTape::Take(Grid, Case.IsExportAll);
        // Must stop the test: ExportEach takes a null tape as a request for the live grid, so
        // going on would compare the grid with itself.
        ASSERT_NE(Tape, nullptr);
        // An empty table has no records 2 and 3 for ChangeEverything to edit and delete, so those
        // cases compare the tape with an unchanged grid.
        const bool Changed = !Table->IsEmpty();
        if (Changed) {
            ChangeEverything();
        }
        const std::map<std::string, std::string> Now = ExportEach(nullptr, Case.IsExportAll);
        const std::map<std::string, std::string> Taped = ExportEach(Tape.get(), Case.IsExportAll);
        for (const TapeExportClass& C : TapeExportClasses) {
            EXPECT_EQ(Taped.at(C.Name), Expected.at(C.Name)) << C.Name;
            if (Changed) {
                EXPECT_NE(Now.at(C.Name), Expected.at(C.Name))
                    << C.Name << ": the grid itself writes something else now";
            }
        }
        // The fixture is set up once for the whole test, so what ChangeEverything altered is put
        // back by hand before the next case. The separator comes first, and the sort order is
        // cleared before the rows are added again.
        FormatSettings().DecimalSeparator = SavedSeparator;
        Table->SetSortOrder(String());
        while (!Table->IsEmpty()) {
            Table->Delete();
        }
        AddThreeRows();
        AddRow({4, Variant(-0.125), 922337203685.4775, EncodeDate(1899, 12, 30), u"tab\there\r\nline", 2});
        Col(0)->Title()->SetCaption(u"Id");
        Col(1)->SetColor(clYellow);
        Col(5)->SetWidth(123);
        Col(4)->Footer()->SetValue(u"итого");
        Grid->SetFooterRowCount(1);
    }
}

TEST_F(DBGridKxExportTapeTest, TheTapeOutlivesTheGridAndItsTable) {
    Grid->Selection()->SelectAll();
    const std::map<std::string, std::string> Expected = ExportEach(nullptr, false);
    std::unique_ptr<TDBGridKxExportTape> Tape = TDBGridKxExportTape::Take(Grid, false);
    ASSERT_NE(Tape, nullptr);
    // Grid and table are replaced by new objects, so the fixture's members don't point at freed
    // ones when TearDown runs. The source is detached before its table is freed.
    Grid->Free();
    Grid = New<TDBGridKx>(nullptr);
    Source->SetDataSet(nullptr);
    Table->Free();
    Table = MakeTable(u"Later");
    EXPECT_EQ(ExportEach(Tape.get(), false), Expected);
}

// The handlers do nothing, so it is their presence that makes Take return null, not what they
// change. Taking again after each is removed shows that this hook alone was the reason and that it
// doesn't carry into the next case.
TEST_F(DBGridKxExportTapeTest, GridsWhoseCellsAHookWorksOutAreNotTaped) {
    struct Case {
        const char* What;
        std::function<void(DBGridKxExportTapeTest&)> Hook;
        std::function<void(DBGridKxExportTapeTest&)> Unhook;
    };
    const Case Cases[] = {
        {"the grid's cell event",
         [](DBGridKxExportTapeTest& T) {
             T.Grid->OnGetCellParams = [](TObject*, TColumnKx*, TFont*, TColor&, TGridDrawState) {};
         },
         [](DBGridKxExportTapeTest& T) { T.Grid->OnGetCellParams = nullptr; }},
        {"the grid's footer event",
         [](DBGridKxExportTapeTest& T) {
             T.Grid->OnGetFooterParams = [](TObject*, int, int, TColumnKx*, TFont*, TColor&, TAlignment&,
                                            TGridDrawState, String&) {};
         },
         [](DBGridKxExportTapeTest& T) { T.Grid->OnGetFooterParams = nullptr; }},
        {"a column's cell event",
         [](DBGridKxExportTapeTest& T) { T.Col(3)->SetOnGetCellParams([](TObject*, bool, TAxisColCellParamsKx*) {}); },
         [](DBGridKxExportTapeTest& T) { T.Col(3)->SetOnGetCellParams(nullptr); }},
    };
    Grid->Selection()->SelectAll();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        C.Hook(*this);
        EXPECT_EQ(TDBGridKxExportTape::Take(Grid, false), nullptr);
        C.Unhook(*this);
        EXPECT_NE(TDBGridKxExportTape::Take(Grid, false), nullptr);
    }
}

} // namespace
} // namespace kx::test
