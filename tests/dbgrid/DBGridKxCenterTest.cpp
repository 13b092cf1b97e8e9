// The default-behaviour object's decisions: the default operator of a column filter, the sort
// order and first state of a sort marker, which columns read as text, and the dispatch of filter,
// sort and text location to the center's events, a dataset-features object or the generic path.
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridDataSetFeaturesKx.h"
#include "dbgrid/DBGridKxEdit.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/db/Field.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx::test {
namespace {

// Test base over the center that the grid of DBGridFixture already has. That center is
// process-wide and shared by the grids the fixture makes, so what a test changes on it would reach
// later tests unless it is put back.
class CenterFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        Center = Grid->Center();
        // A fatal failure in SetUp makes gtest skip the test body, so no test body runs with a
        // null center.
        ASSERT_NE(Center, nullptr);
    }
    void TearDown() override {
        // The center outlives the test, so the four operator settings go back to fdoAuto here.
        // Center must point to a live center at this point; a test that frees the default one has
        // to store its successor in the member first.
        Center->SetSTFilterDefaultBooleanOperator(fdoAuto);
        Center->SetSTFilterDefaultDateTimeOperator(fdoAuto);
        Center->SetSTFilterDefaultNumberOperator(fdoAuto);
        Center->SetSTFilterDefaultStringOperator(fdoAuto);
        DBGridFixture::TearDown();
    }
    // The collection hands out its general item type, hence the cast. The name need not match a
    // field of the table: an empty or unknown name gives a column without a field, which the
    // text-reading test relies on.
    TColumnKx* AddColumn(const String& FieldName) {
        auto* Column = static_cast<TColumnKx*>(Grid->Columns()->Add());
        Column->SetFieldName(FieldName);
        return Column;
    }

    // Not owned. It is read from the grid in SetUp and replaced by the test that frees the default
    // center.
    TDBGridKxCenter* Center = nullptr;
};

// One operand type with the operator expected for it; What names the case in the failure trace.
struct DefaultOperatorCase {
    TSTOperandTypeKx Type;
    TSTFilterDefaultOperatorKx Expected;
    const char* What;
};

// Each setting gets its own operator, so a type that reads the wrong setting shows.
constexpr DefaultOperatorCase DefaultOperatorCases[] = {
    {botNumber, fdoGreaterThan, "number columns"},
    {botDateTime, fdoLessThan, "date-time columns"},
    {botBoolean, fdoNotEqual, "Boolean columns"},
    {botString, fdoContains, "string columns"},
    {botNon, fdoContains, "other types take the string setting"},
};

// The expression carries nothing but its type, so the answer can come from the settings alone.
// With the four set apart, botDateTime must give fdoLessThan, and botNon, which has no setting of
// its own, must give the string setting's fdoContains.
TEST_F(CenterFixture, DefaultOperatorFollowsTheSettingOfTheExpressionsType) {
    OpenWithRows();
    Bind();
    TColumnKx* Name = AddColumn(u"Name");
    Center->SetSTFilterDefaultNumberOperator(fdoGreaterThan);
    Center->SetSTFilterDefaultDateTimeOperator(fdoLessThan);
    Center->SetSTFilterDefaultBooleanOperator(fdoNotEqual);
    Center->SetSTFilterDefaultStringOperator(fdoContains);
    for (const DefaultOperatorCase& Case : DefaultOperatorCases) {
        SCOPED_TRACE(Case.What);
        TSTFilterExpressionKx Expression;
        Expression.ExpressionType = Case.Type;
        EXPECT_EQ(Center->GetSTFilterDefaultOperator(Grid, Name, Expression), Case.Expected);
    }
    TSTFilterExpressionKx Fresh;
    Fresh.ExpressionType = botNumber;
    // The settings belong to one center object: with the same grid and column, the grid's center
    // would answer fdoGreaterThan for a number while this new one still answers fdoAuto.
    TOwnedPtr<TDBGridKxCenter> Other(New<TDBGridKxCenter>());
    EXPECT_EQ(Other->GetSTFilterDefaultOperator(Grid, Name, Fresh), fdoAuto) << "a new center leaves it to the type";
}

// Keys are matched as a whole, so the type's setting must not count. The settings are chosen to
// differ from fdoEqual: without the key rule the loop would get fdoGreaterThan for botNumber and
// fdoContains for botString.
TEST_F(CenterFixture, DefaultOperatorOverKeysIsEqualWhateverTheSettings) {
    TMemTableKx* Kinds = MakeTable(u"Kinds");
    AddInteger(Kinds, u"Code");
    AddString(Kinds, u"Text", 20, true);
    Kinds->Open();
    OpenWithRows();
    Bind();
    TColumnKx* Code = AddColumn(u"Code");
    TDBLookupDataKx* Lookup = Code->LookupParams();
    Lookup->SetKeyFieldNames(u"Code");
    Lookup->SetLookupDataSet(Kinds);
    Lookup->SetLookupKeyFieldNames(u"Code");
    Lookup->SetLookupDisplayFieldName(u"Text");
    // The lookup has to be complete before the loop, otherwise the center would rightly answer by
    // type and the loop would test the wrong branch.
    ASSERT_TRUE(Lookup->LookupActive());
    Center->SetSTFilterDefaultNumberOperator(fdoGreaterThan);
    Center->SetSTFilterDefaultStringOperator(fdoContains);
    for (TSTOperandTypeKx Type : {botNumber, botString}) {
        TSTFilterExpressionKx Expression;
        Expression.ExpressionType = Type;
        EXPECT_EQ(Center->GetSTFilterDefaultOperator(Grid, Code, Expression), fdoEqual);
    }
    // Taking the dataset away ends the lookup, so the same number expression falls back to
    // fdoGreaterThan. Setting a key field on the column's filter then brings fdoEqual back without
    // any lookup, which shows the two conditions work independently.
    Lookup->SetLookupDataSet(nullptr);
    TSTFilterExpressionKx Number;
    Number.ExpressionType = botNumber;
    EXPECT_EQ(Center->GetSTFilterDefaultOperator(Grid, Code, Number), fdoGreaterThan) << "lookup no longer active";
    Code->STFilter()->SetKeyField(u"Code");
    EXPECT_EQ(Center->GetSTFilterDefaultOperator(Grid, Code, Number), fdoEqual) << "a column filter over keys";
    // The columns go before the lookup table they were set up with, which this test made and frees
    // itself.
    Grid->Columns()->Clear();
    Kinds->Free();
}

// Which columns read as text (and so may be searched, sorted and grouped by): a blob does not; a
// column without a field does.
TEST_F(CenterFixture, ColumnsReadAsTextUnlessTheirFieldIsBinary) {
    // The blob field is added to the table's structure before OpenWithRows opens the table.
    auto* Photo = Table->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
    Photo->SetFieldName(u"Photo");
    Photo->SetBlobType(ftGraphic);
    OpenWithRows();
    Bind();
    const struct {
        const char16_t* FieldName;
        bool Readable;
    } Cases[] = {{u"Name", true}, {u"Id", true}, {u"Photo", false}, {u"", true}, {u"NoSuchField", true}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf8(Case.FieldName));
        TColumnKx* Column = AddColumn(Case.FieldName);
        // Both questions must get the same answer for each column: the graphic blob is neither
        // readable nor comparable, while the empty and the unknown field name leave a column
        // without a field, which counts as both.
        EXPECT_EQ(Center->CanColumnValueReadAsText(Grid, Column), Case.Readable);
        EXPECT_EQ(Center->ColumnValueTypeIsComparable(Grid, Column), Case.Readable);
    }
}

// A features object of the data grid's kind that records what the center hands it.
class TRecordingGridFeatures : public TDBGridDataSetFeaturesKx {
public:
    // The entry holds the field, the text and the time-out, as in "locate Name Cid 60000", so a
    // swapped or dropped argument shows. The true result lets the test see that the center passes
    // the answer on.
    bool LocateText(TCustomDBGridKx* Grid, const String& FieldName, const String& Text, TLocateTextOptionsKx,
                    TLocateTextDirectionKx, TLocateTextMatchingKx, TLocateTextTreeFindRangeKx TreeFindRange,
                    Cardinal TimeOut, const TCheckColumnValueAcceptEventKx&) override {
        Calls.push_back("locate " + Utf8(FieldName) + " " + Utf8(Text) + " " + std::to_string(TimeOut));
        return true;
    }
    // Reports success without moving a row; the caller's true can therefore come from here and not
    // from the center's default, which returns false in these tests.
    bool MoveDataRows(TCustomDBGridKx*, TBMListKx*, int ToRecNo, int, bool CheckOnly) override {
        Calls.push_back("move " + std::to_string(ToRecNo));
        return true;
    }
    // Notes whether the dataset was handed over as active, and keeps the dataset itself in Seen
    // for the identity check.
    void ApplyFilter(TCustomDBGridKx*, TDataSet* DataSet, bool DataSetActive) override {
        Calls.push_back(std::string("filter ") + (DataSetActive ? "active" : "closed"));
        Seen = DataSet;
    }
    void ApplySorting(TCustomDBGridKx*, TDataSet* DataSet, bool DataSetActive) override {
        Calls.push_back(std::string("sort ") + (DataSetActive ? "active" : "closed"));
        Seen = DataSet;
    }
    // Adds one recognisable row, so a list that also held the table's own values would have a
    // count other than one.
    void FillSTFilterListDataValues(TCustomDBGridKx*, TColumnKx* Column, TStrings* Items) override {
        Calls.push_back("values " + Utf8(Column->FieldName()));
        Items->Add(u"from features");
    }
    void ShowFindDialog(TCustomDBGridKx*, const String& Text, bool Modal) override {
        Calls.push_back("find " + Utf8(Text) + (Modal ? " modal" : ""));
    }
    std::vector<std::string> Calls;
    // The dataset of the latest ApplyFilter or ApplySorting call; not owned.
    TDataSet* Seen = nullptr;
};

// A features object of the foundation's kind only.
class TPlainFeatures : public TDataSetFeaturesKx {};

// Adds the two process-wide hooks these tests touch: the find dialog procedure, replaced by a
// recorder, and the registry of features objects by dataset class. Both are put back in TearDown
// so that other tests see neither.
class CenterFeaturesFixture : public CenterFixture {
protected:
    void SetUp() override {
        CenterFixture::SetUp();
        OldFindDialogProc = GridFindDialogProc;
        // The recorder captures this, so it must be replaced before the fixture object goes;
        // TearDown does that first.
        GridFindDialogProc = [this](TCustomDBGridKx*, const String& Text, const String&, const TColumnFieldsArrKx&,
                                    bool Modal) { DialogProcCalls.push_back(Utf8(Text) + (Modal ? " modal" : "")); };
    }
    void TearDown() override {
        GridFindDialogProc = OldFindDialogProc;
        // The registry keeps the addresses of objects that are local to the test bodies, so the
        // entries are removed before another test looks a dataset up. A test here registers for
        // one of the two classes, and clearing both spares it from saying which.
        UnregisterDataSetFeatures(TMemTableKx::StaticClass());
        UnregisterDataSetFeatures(TDataSet::StaticClass());
        CenterFixture::TearDown();
    }
    // Every dataset-class call the center makes, in order.
    void CallAll(TColumnKx* Column, TStrings* Items) {
        Center->ApplyFilter(Grid);
        Center->ApplySorting(Grid);
        // The arguments are fixed so that tests can compare exact results. The search for the
        // whole text "Cid" moves the table's current record when the generic walk runs, which is
        // why TableState differs after this call.
        LocateResult = Center->LocateText(Grid, u"Name", u"Cid", {}, ltdDownKx, ltmWholeKx, lttInAllNodesKx, 60000, {});
        // CheckOnly is true: the question is whether rows could move to record 2, and no move is
        // asked for.
        MoveResult = Center->DefaultMoveDataRows(Grid, Grid->SelectedRows(), 2, 0, true);
        Center->DefaultFillSTFilterListDataValues(Grid, Column, Items);
        Center->ShowFindDialog(Grid, u"Cid", true);
    }
    // The table's rows, current record and filter, to show that nothing touched it.
    std::string TableState() {
        // Gives for example "3 at Cid" with no filter; an active filter adds " filtered", and the
        // filter text follows even when the filter is off.
        return std::to_string(Table->RecordCount()) + " at " + Utf8(Table->FieldByName(u"Name")->AsString()) +
               (Table->Filtered() ? " filtered" : "") + Utf8(Table->Filter());
    }

    // Results of the latest CallAll, overwritten on each call.
    bool LocateResult = false;
    bool MoveResult = false;
    // What the process-wide find dialog was opened with.
    std::vector<std::string> DialogProcCalls;
    TGridFindDialogProcKx OldFindDialogProc;
};

// Registers for the table's own class, then expects the six entries in the order in which CallAll
// makes the calls, with the arguments it passes.
TEST_F(CenterFeaturesFixture, AGridFeaturesObjectGetsTheCentersFilterSortLocateValueListAndFindCalls) {
    OpenWithRows();
    Bind();
    TColumnKx* Name = AddColumn(u"Name");
    TRecordingGridFeatures Features;
    RegisterDataSetFeatures(TMemTableKx::StaticClass(), &Features);
    TOwnedPtr<TStringList> Items(New<TStringList>());
    CallAll(Name, Items.get());
    EXPECT_EQ(Features.Calls, (std::vector<std::string>{"filter active", "sort active", "locate Name Cid 60000",
                                                        "move 2", "values Name", "find Cid modal"}));
    EXPECT_TRUE(DialogProcCalls.empty()) << "the features object opens its own find dialog";
    EXPECT_EQ(Features.Seen, Table);
    EXPECT_TRUE(LocateResult);
    EXPECT_TRUE(MoveResult);
    ASSERT_EQ(Items->Count(), 1);
    EXPECT_EQ(Items->Strings(0), u"from features");
    // Closing the table does not keep the center from calling the features object: the same call
    // now arrives with DataSetActive false, and the object has to decide what to do.
    Table->Close();
    Center->ApplyFilter(Grid);
    EXPECT_EQ(Features.Calls.back(), "filter closed") << "a closed dataset is handed over as such";
}

TEST_F(CenterFeaturesFixture, TheCentersEventsComeBeforeTheFeaturesObject) {
    OpenWithRows();
    Bind();
    TRecordingGridFeatures Features;
    // Registered as in the test before, where these calls did reach the object, so an empty Calls
    // at the end shows that the events took them over.
    RegisterDataSetFeatures(TMemTableKx::StaticClass(), &Features);
    std::vector<std::string> Events;
    Center->OnApplyFilter = [&](TCustomDBGridKx*) { Events.push_back("filter"); };
    Center->OnApplySorting = [&](TCustomDBGridKx*) { Events.push_back("sort"); };
    Center->OnLocateText = [&](TCustomDBGridKx* Sender, const String& FieldName, const String& Text,
                               TLocateTextOptionsKx, TLocateTextDirectionKx, TLocateTextMatchingKx,
                               TLocateTextTreeFindRangeKx) {
        Events.push_back("locate " + Utf8(Text));
        // The handler's result becomes that of LocateText, so the EXPECT_TRUE below also checks
        // that the sender is the grid.
        return Sender == Grid;
    };
    EXPECT_TRUE(Center->LocateText(Grid, u"", u"x", {}, ltdDownKx, ltmAnyPartKx, lttInAllNodesKx, 0, {}));
    Center->ApplyFilter(Grid);
    Center->ApplySorting(Grid);
    // The center lives on after this test and the handlers capture its locals by reference, so
    // they are removed before the body ends.
    Center->OnApplyFilter = nullptr;
    Center->OnApplySorting = nullptr;
    Center->OnLocateText = nullptr;
    EXPECT_EQ(Events, (std::vector<std::string>{"locate x", "filter", "sort"}));
    EXPECT_TRUE(Features.Calls.empty());
}

// A plain features object (the foundation's kind), or none at all: the center's defaults leave the
// dataset as it was, text location takes the generic grid walk, the value list the table's and the
// find dialog the process-wide one.
TEST_F(CenterFeaturesFixture, WithoutAGridFeaturesObjectTheDatasetStaysAsItWas) {
    OpenWithRows();
    Bind();
    TColumnKx* Name = AddColumn(u"Name");
    Grid->SetFixedColCount(1);
    Grid->SetRolColCount(1);
    // Declared outside the loop because the registration made in the second pass must point to a
    // living object through the rest of that pass.
    TPlainFeatures Plain;
    // The pass without a registration comes first, since nothing unregisters the object between
    // passes.
    for (const bool Registered : {false, true}) {
        SCOPED_TRACE(Registered ? "plain object registered" : "nothing registered");
        if (Registered) {
            // Registered for the base class TDataSet while the table is a TMemTableKx; the
            // assertion after it shows that the search also goes up the class's ancestors.
            RegisterDataSetFeatures(TDataSet::StaticClass(), &Plain);
            ASSERT_EQ(FindDataSetFeatures(Table), &Plain);
        }
        Table->First();
        // Taken on the first record, so the later comparison shows a moved record as well as a
        // changed row count or filter.
        const std::string Before = TableState();
        TOwnedPtr<TStringList> Items(New<TStringList>());
        CallAll(Name, Items.get());
        EXPECT_EQ(TableState(), "3 at Cid") << "the generic walk found the name";
        EXPECT_TRUE(LocateResult);
        EXPECT_FALSE(MoveResult);
        // The generic filler lists the table's own values.
        EXPECT_EQ(Items->Text(), u"Ann\r\nBob\r\nCid\r\n");
        EXPECT_EQ(DialogProcCalls, std::vector<std::string>{"Cid modal"});
        // The recorder's list grows over both passes; emptying it lets each pass expect exactly
        // one entry.
        DialogProcCalls.clear();
        Table->First();
        EXPECT_EQ(TableState(), Before);
        // CallAll has moved the record by its text search, so filter and sorting run again on
        // their own from the first record. This separates their effect, which must be none, from
        // that of the search.
        Center->ApplyFilter(Grid);
        Center->ApplySorting(Grid);
        EXPECT_EQ(TableState(), Before);
    }
}

// The features object belongs to a dataset: a grid without a data source, or one whose source has
// no dataset, has none, and the center's defaults do nothing for it.
TEST_F(CenterFeaturesFixture, AGridWithoutADatasetReachesNoFeaturesObject) {
    TRecordingGridFeatures Features;
    RegisterDataSetFeatures(TDataSet::StaticClass(), &Features);
    TOwnedPtr<TDataSource> Empty(New<TDataSource>(nullptr));
    // The cast gives both list elements the type TDataSource*; a bare nullptr beside a pointer
    // would leave the list's element type undeducible.
    for (TDataSource* Source : {static_cast<TDataSource*>(nullptr), Empty.get()}) {
        SCOPED_TRACE(Source == nullptr ? "no data source" : "a source without dataset");
        Grid->SetDataSourceProp(Source);
        TOwnedPtr<TStringList> Items(New<TStringList>());
        // There is no dataset to take values from, so the column is null here and the filler has
        // to return without needing one.
        CallAll(nullptr, Items.get());
        EXPECT_FALSE(LocateResult);
        EXPECT_FALSE(MoveResult);
    }
    EXPECT_TRUE(Features.Calls.empty());
    // The find dialog does not depend on a features object being found: it opens once in each of
    // the two passes.
    EXPECT_EQ(DialogProcCalls, (std::vector<std::string>{"Cid modal", "Cid modal"}));
    // Empty is destroyed at the end of the body while the grid lives until TearDown, so the grid
    // lets go of the source first.
    Grid->SetDataSourceProp(nullptr);
}

// Every grid path to the center: a grid without one sorts, marks and scrolls without it.
TEST_F(CenterFixture, AGridWithoutACenterTakesItsPathsWithoutIt) {
    OpenWithRows();
    Bind();
    AddColumn(u"Name");
    Grid->SetOptionsKx(Grid->OptionsKx() | dghAutoSortMarking);
    Grid->SetCenter(nullptr);
    // With no center to ask, the title picks the first state itself: an unmarked title becomes
    // smUpKx. The calls that follow have to get through without dereferencing the missing center.
    Grid->Columns()->GetColumn(0)->Title()->SetNextSortMarkerValue(false);
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->Title()->SortMarker(), TSortMarkerKx::smUpKx);
    Grid->SortMarkingChanged();
    Grid->DefaultApplySorting();
    EXPECT_FALSE(Grid->UseExtendedScrolling());
    Grid->SetCenter(Center);
}

// The switches that decide the command rows and the result expected. Rows holds the row texts in
// order, each followed by a bar, so "-|" is the separator row between the sorting and the filter
// rows.
struct CommandRowsCase {
    const char* What;
    bool AutoSortMarking;
    bool TitleButton;
    bool InstantApply;
    const char16_t* Rows;
};

// Sorting rows need both flags: each of the second and third cases drops one of them and loses
// both rows and the separator. The last case turns instant apply off, which adds the apply row
// directly after the clearing row.
const CommandRowsCase CommandRowsCases[] = {
    {"sorting rows need auto sort marking and a title button", true, true, true,
     u"(Сортировка по возрастанию)|(Сортировка по убыванию)|-|(Очистить фильтр)|(Условие...)|(Все)|(Не пустые)|"},
    {"no title button: no sorting rows", true, false, true, u"(Очистить фильтр)|(Условие...)|(Все)|(Не пустые)|"},
    {"no auto sort marking: no sorting rows", false, true, true, u"(Очистить фильтр)|(Условие...)|(Все)|(Не пустые)|"},
    {"a filter applied on demand offers Apply", false, false, false,
     u"(Очистить фильтр)|(Применить фильтр)|(Условие...)|(Все)|(Не пустые)|"},
};

TEST_F(CenterFixture, CommandRowsFollowSortMarkingTitleButtonAndInstantApply) {
    OpenWithRows();
    Bind();
    TColumnKx* Name = AddColumn(u"Name");
    for (const CommandRowsCase& Case : CommandRowsCases) {
        SCOPED_TRACE(Case.What);
        TDBGridKxOptions Options = Grid->OptionsKx();
        // The grid is the same for all cases, so the option is set or cleared explicitly each
        // time; otherwise the first case's value would carry over.
        Case.AutoSortMarking ? Options.Include(dghAutoSortMarking) : Options.Exclude(dghAutoSortMarking);
        Grid->SetOptionsKx(Options);
        Name->Title()->SetTitleButton(Case.TitleButton);
        Grid->STFilter()->SetInstantApply(Case.InstantApply);
        TOwnedPtr<TStringList> Items(New<TStringList>());
        Center->DefaultFillSTFilterListCommandValues(Grid, Name, Items.get());
        String Rows;
        for (int I = 0; I < Items->Count(); ++I) {
            Rows += Items->Strings(I) + u"|";
            EXPECT_NE(Items->Objects(I), nullptr) << "each row carries its shared list item";
        }
        EXPECT_EQ(Rows, Case.Rows);
    }
}

// The codes are 10, 20 and 30, so ">15" drops Ann and keeps Bob and Cid. If the name's own filter
// "Ann" counted as well, no record would pass both and the list would be empty.
TEST_F(CenterFixture, ValueRowsLeaveOutRecordsOtherFiltersDropAndKeepTheColumnsOwnFilter) {
    OpenWithRows();
    Bind();
    TColumnKx* Name = AddColumn(u"Name");
    TColumnKx* Code = AddColumn(u"Code");
    Name->STFilter()->SetExpressionStr(u"Ann");
    // Copies taken before the call: the filler sets the column's own filter aside while it
    // collects values and must put the same one back.
    const TSTFilterExpressionKx Own = Name->STFilter()->Expression();
    const String OwnText = Name->STFilter()->ExpressionStr();
    Code->STFilter()->SetExpressionStr(u">15");
    TOwnedPtr<TStringList> Items(New<TStringList>());
    Center->StandardFillSTFilterListDataValues(Grid, Name, Items.get());
    EXPECT_EQ(Items->Text(), u"Bob\r\nCid\r\n") << "Ann fails the code filter; the name's own filter is ignored";
    EXPECT_EQ(Name->STFilter()->Expression().Operator1, Own.Operator1);
    EXPECT_EQ(Name->STFilter()->ExpressionStr(), OwnText);
    // A suppression left on after the fill would keep the grid from following its dataset.
    EXPECT_FALSE(Grid->SuppressDataSetChanged());

    // A condition the filter text cannot write throws; the column's filter is back all the same.
    TSTFilterExpressionKx Broken = Code->STFilter()->Expression();
    // An array is no operand that can be written as filter text. It goes into the code column's
    // filter, because the name's own filter is left out while its values are collected and would
    // not raise the error.
    Broken.Operand1 = VarArrayOf({Variant(1), Variant(2)});
    Code->STFilter()->SetExpression(Broken);
    Items->Clear();
    EXPECT_ANY_THROW(Center->StandardFillSTFilterListDataValues(Grid, Name, Items.get()));
    EXPECT_EQ(Name->STFilter()->Expression().Operator1, Own.Operator1);
    EXPECT_EQ(Name->STFilter()->Expression().Relation, Own.Relation);
    EXPECT_EQ(Items->Count(), 0);
}

// Key and pick lists pair by position: code 10 is the first key and shows as "ten", 20 as
// "twenty", 30 as "thirty". The filter list must offer the texts the cells show and not the stored
// codes.
TEST_F(CenterFixture, ValueRowsShowPickListTextsForKeys) {
    OpenWithRows();
    Bind();
    TColumnKx* Code = AddColumn(u"Code");
    Code->KeyList()->SetText(u"10\r\n20\r\n30");
    Code->PickList()->SetText(u"ten\r\ntwenty\r\nthirty");
    TOwnedPtr<TStringList> Items(New<TStringList>());
    Center->StandardFillSTFilterListDataValues(Grid, Code, Items.get());
    EXPECT_EQ(Items->Text(), u"ten\r\ntwenty\r\nthirty\r\n");
}

// Records the default cell click.
class TClickCenter : public TDBGridKxCenter {
public:
    static const TClassRef& StaticClass() {
        // Made once, on the first call, and linked to the parent's class reference so that the
        // class counts as a TDBGridKxCenter.
        static const TClassRef Ref = MakeClassRef<TClickCenter>(u"TClickCenter", &TDBGridKxCenter::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Records the cell and does not call the inherited method, so the usual effect of a click
    // stays out of the test.
    void DefaultCellMouseClick(TCustomDBGridKx*, const TGridCoord& Cell, TMouseButton, TShiftState, int X,
                               int Y) override {
        Defaults.push_back({Cell.X, Cell.Y});
    }
    std::vector<std::pair<int, int>> Defaults;
};

TEST_F(CenterFixture, ACellClickHandlerThatProcessesKeepsTheDefaultFromRunning) {
    OpenWithRows();
    Bind();
    AddColumn(u"Name");
    TOwnedPtr<TClickCenter> Clicks(New<TClickCenter>());
    Grid->SetCenter(Clicks.get());
    Grid->SetFocus();
    bool Process = false;
    int Handled = 0;
    // Processed is what decides: false lets the center go on to DefaultCellMouseClick, true stops
    // it. Process is captured by reference, so the loop switches the answer between clicks.
    Clicks->OnCellMouseClick = [&](TCustomGridKx* Sender, TGridCoord, TMouseButton, TShiftState, int, int,
                                   bool& Processed) {
        EXPECT_EQ(Sender, Grid);
        ++Handled;
        Processed = Process;
    };
    // Rows apart, so that the second click is no double click.
    for (const bool P : {false, true}) {
        Process = P;
        // Column 1 is the first one after the indicator. The unprocessed click goes to row 2 and
        // the processed one to row 3, so the single recorded cell must be (1, 2).
        const TRect R = Grid->CalcCellRect(1, P ? 3 : 2);
        HeadlessBackend().ClickWindow(Grid->Handle(), TPoint{R.Left + 3, R.Top + 3});
        Application()->ProcessMessages();
    }
    EXPECT_EQ(Handled, 2);
    ASSERT_EQ(Clicks->Defaults.size(), 1U) << "only the unprocessed click reached the default";
    EXPECT_EQ(Clicks->Defaults[0], std::make_pair(1, 2));
    // Clicks is destroyed at the end of the body, so the grid returns to the shared center before
    // that.
    Grid->SetCenter(Center);
}

// Two grids share one center and one table. Freeing the center must clear the reference in both,
// and afterwards keys, clicks, the context popup and sorting have to work through the grids' own
// paths.
TEST_F(CenterFixture, FreeingACenterLeavesEveryGridWorkingWithoutOne) {
    OpenWithRows();
    TTestDBGridKx* Second = NewGrid();
    Second->SetTop(200);
    TDBGridKxCenter* Own = New<TDBGridKxCenter>();
    for (TTestDBGridKx* G : {Grid, Second}) {
        Bind(G);
        G->SetCenter(Own);
        G->PopupMenuParams()->SetUseIndicatorMenu(true);
        // Multiple selection has to be on for the press on the indicator title to select all rows,
        // which is checked below as gstAll.
        G->SetOptions(G->Options() | TDBGridOptions{dgMultiSelect});
    }
    Own->Free();
    for (TTestDBGridKx* G : {Grid, Second}) {
        EXPECT_EQ(G->Center(), nullptr);
        G->SetFocus();
        Application()->ProcessMessages();
        HeadlessBackend().KeyStroke(VK_DOWN);
        HeadlessBackend().ClickWindow(G->Handle(), TPoint{3, 3}); // the indicator title
        Application()->ProcessMessages();
        EXPECT_EQ(G->Selection()->SelectionType(), gstAll) << "the grid's own indicator-title press ran";
        bool Handled = false;
        G->ShowContextPopup(TPoint{40, 40}, Handled);
        EXPECT_FALSE(Handled) << "without a center there is no indicator-title menu";
        G->DefaultApplySorting();
        EXPECT_EQ(Table->RecordCount(), 3);
    }
    // The grids share the table's current record: it starts at Id 1, the first grid's Down key
    // takes it to 2 and the second's to 3.
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 3) << "both grids moved the record";
    for (TTestDBGridKx* G : {Grid, Second}) {
        G->SetCenter(Center);
    }
}

// Frees the process-wide center itself, so the member Center dangles from the Free call until the
// new start-up, and the checks between use the grids and the global reference instead.
TEST_F(CenterFixture, FreeingTheDefaultCenterClearsTheProcessWideReference) {
    TTestDBGridKx* Second = NewGrid();
    ASSERT_EQ(Second->Center(), Center);
    Center->Free();
    EXPECT_EQ(GlobalDBGridCenter(), nullptr);
    EXPECT_EQ(Grid->Center(), nullptr);
    EXPECT_EQ(Second->Center(), nullptr);
    TTestDBGridKx* Later = NewGrid();
    EXPECT_EQ(Later->Center(), nullptr) << "a grid made meanwhile has none";
    // A new start-up makes the default center again for the tests after this one.
    DoneDBGridsKxUnit();
    InitDBGridsKxUnit();
    // TearDown resets the operators through this member, so it must point to the new center.
    Center = GlobalDBGridCenter();
    ASSERT_NE(Center, nullptr);
    // The three grids outlive the restart and do not pick up the new center by themselves, so each
    // is given it and the default style again.
    for (TTestDBGridKx* G : {Grid, Second, Later}) {
        G->SetCenter(Center);
        G->UseDefaultStyle();
    }
}

// Marks cell texts, widens the record-number area and counts record moves.
class TWideRecNoCenter : public TDBGridKxCenter {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TWideRecNoCenter>(u"TWideRecNoCenter", &TDBGridKxCenter::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Wraps the text it is given, "Ann" becoming "<Ann>", so that a later reader of the parameters
    // can be seen to get the changed text.
    void GetColCellParams(TCustomDBGridKx*, TColumnKx*, bool, TAxisColCellParamsKx* Params) override {
        Params->Text = u"<" + Params->Text + u">";
    }
    int CalcIndicatorRowNumAreaWidth(TCustomDBGridKx* Grid) override {
        // Builds on the inherited width, so the test can expect a difference of exactly 40 without
        // knowing the width itself.
        return TDBGridKxCenter::CalcIndicatorRowNumAreaWidth(Grid) + 40;
    }
    bool DefaultMoveDataRows(TCustomDBGridKx*, TBMListKx*, int ToRecNo, int, bool) override {
        Moves.push_back(ToRecNo);
        return true;
    }
    std::vector<int> Moves;
};

TEST_F(CenterFixture, CellParametersTheRecordNumberAreaAndRecordMovesAreTheCentersToDecide) {
    OpenWithRows();
    Bind();
    Grid->SetOptionsKx(Grid->OptionsKx() | dghShowRecNo);
    // Measured with the default center and the record numbers shown; it serves as the base for
    // both later comparisons, with the wide center and with none.
    const int Plain = Grid->CalcIndicatorColWidth();
    TOwnedPtr<TWideRecNoCenter> Wide(New<TWideRecNoCenter>());
    Grid->SetCenter(Wide.get());
    EXPECT_EQ(Grid->CalcIndicatorColWidth(), Plain + 40);
    TColumnKx* Name = AddColumn(u"Name");
    String SeenByColumn;
    Name->SetOnGetCellParams([&](TObject*, bool, TAxisColCellParamsKx* Params) { SeenByColumn = Params->Text; });
    EXPECT_EQ(Name->GetTextValue(true), u"<Ann>");
    EXPECT_EQ(SeenByColumn, u"<Ann>") << "the column's event comes after the center's hook";
    // Calls the public entry while the class overrides the default method: with no handler set,
    // MoveDataRows ends in DefaultMoveDataRows, which records target 2 and returns true.
    EXPECT_TRUE(Wide->MoveDataRows(Grid, Grid->SelectedRows(), 2, 0, true));
    EXPECT_EQ(Wide->Moves, std::vector<int>{2});
    Grid->SetCenter(nullptr);
    EXPECT_EQ(Grid->CalcIndicatorColWidth(), Plain) << "without a center the grid's own width";
    // The column's handler is still set but leaves the text alone, so the missing brackets show
    // that they came from the center.
    EXPECT_EQ(Name->GetTextValue(true), u"Ann");
    // Wide is destroyed at the end of the body, so the grid is back on the shared center by then.
    Grid->SetCenter(Center);
}

} // namespace
} // namespace kx::test
