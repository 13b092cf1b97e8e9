// DBGridKxGroupingTest.cpp: the data grid's grouping view over a table: group row texts and
// counts as rows come and go, the group indent, the current group node following the table and
// moving it, moving and appending inside groups, and the group keys.
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/AxisGridTypesKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxMenus.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/PopupMenusKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <exception>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kx::test {

namespace {

// Twenty rows: Berlin twelve times, Paris five, Rome three, interleaved; Code runs 5, 10, ... 100.
class DBGridGroupingFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        AddString(Table, u"City", 20, true);
        AddString(Table, u"Town", 20, false);
        Table->Open();
        for (int I = 0; I < 20; ++I) {
            AppendRow(I + 1, I % 4 == 1 ? u"Paris" : (I == 3 || I == 10 || I == 15 ? u"Rome" : u"Berlin"), 5 * (I + 1));
        }
        Table->First();
        for (const char16_t* Name : {u"Id", u"Name", u"City", u"Code"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Bind();
    }
    void AppendRow(int Id, const String& City, int Code) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id);
        Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(Id));
        Table->FieldByName(u"City")->SetAsString(City);
        Table->FieldByName(u"Code")->SetAsInteger(Code);
        Table->Post();
    }
    TDBGridKxDataGroupLevelKx* GroupBy(TCustomDBGridKx* G, const String& FieldName) {
        auto* Level = static_cast<TDBGridKxDataGroupLevelKx*>(G->DataGrouping()->GroupLevels()->Add());
        for (int I = 0; I < G->Columns()->Count(); ++I) {
            if (G->Columns()->GetColumn(I)->FieldName() == FieldName) {
                Level->SetColumn(G->Columns()->GetColumn(I));
            }
        }
        return Level;
    }
    TGridGroupDataTreeKx* Tree(TCustomDBGridKx* G = nullptr) {
        return (G != nullptr ? G : Grid)->DataGrouping()->GroupDataTree();
    }
    // The top-level group showing Value.
    TGroupDataTreeNodeKx* Group(const String& Value) {
        TGroupDataTreeNodeKx* Root = Tree()->Root();
        for (int I = 0; I < Root->Count(); ++I) {
            if (Root->Items(I)->DisplayValue() == Value) {
                return Root->Items(I);
            }
        }
        return nullptr;
    }
    void MoveTableToId(int Id) {
        Table->First();
        while (!Table->Eof() && Table->FieldByName(u"Id")->AsInteger() != Id) {
            Table->Next();
        }
        ASSERT_FALSE(Table->Eof());
    }
};

} // namespace

// The group row reads the column title, the value and the count; a level without a column shows
// the value and the count only. The counts follow an insert, a delete and a key change.
TEST_F(DBGridGroupingFixture, GroupRowTextsAndCountsFollowTheTable) {
    TDBGridKxDataGroupLevelKx* Level = GroupBy(Grid, u"City");
    auto* Loose = static_cast<TDBGridKxDataGroupLevelKx*>(Grid->DataGrouping()->GroupLevels()->Add());
    Grid->DataGrouping()->SetActive(true);
    ASSERT_TRUE(Grid->GroupingWorks());
    ASSERT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 1);
    ASSERT_NE(Group(u"Berlin"), nullptr);
    EXPECT_EQ(Level->GetGroupRowText(Group(u"Berlin")), u"City: Berlin (12)");
    EXPECT_EQ(Loose->GetGroupRowText(Group(u"Berlin")), u"Berlin (12)");
    EXPECT_EQ(Level->GetGroupRowText(Group(u"Rome")), u"City: Rome (3)");

    struct Step {
        const char* What;
        std::function<void()> Change;
        const char16_t* Berlin;
        const char16_t* Paris;
    };
    const Step Steps[] = {
        {"insert", [&] { AppendRow(21, u"Berlin", 1); }, u"City: Berlin (13)", u"City: Paris (5)"},
        {"delete",
         [&] {
             MoveTableToId(1);
             Table->Delete();
         },
         u"City: Berlin (12)", u"City: Paris (5)"},
        {"key change",
         [&] {
             MoveTableToId(5);
             Table->Edit();
             Table->FieldByName(u"City")->SetAsString(u"Paris");
             Table->Post();
         },
         u"City: Berlin (11)", u"City: Paris (6)"},
    };
    for (const Step& S : Steps) {
        S.Change();
        ASSERT_NE(Group(u"Berlin"), nullptr) << S.What;
        EXPECT_EQ(Level->GetGroupRowText(Group(u"Berlin")), S.Berlin) << S.What;
        EXPECT_EQ(Level->GetGroupRowText(Group(u"Paris")), S.Paris) << S.What;
        EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + Tree()->FlatVisibleCount()) << S.What;
    }
    // The grid's and the level's handlers may change the text, the grid's first.
    Grid->OnDataGroupGetRowText = [](TCustomDBGridKx*, TGroupDataTreeNodeKx*, String& Text) { Text += u"!"; };
    Level->OnGetGroupRowText = [](TObject*, TGroupDataTreeNodeKx*, String& Text) { Text = u"<" + Text + u">"; };
    EXPECT_EQ(Level->GetGroupRowText(Group(u"Rome")), u"<City: Rome (3)!>");
    EXPECT_EQ(Loose->GetGroupRowText(Group(u"Rome")), u"Rome (3)") << "without a column no handler runs";
}

// The column's key events run before the level's: the column's key joins Paris and Rome, and
// the texts pass through the column's and then the level's handler.
// With the row panel, a change of the current group node brings the selected panel cell back into
// view when the panel was scrolled away from it.
TEST_F(DBGridGroupingFixture, ANewCurrentNodeScrollsTheSelectedPanelCellIntoView) {
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        Grid->Columns()->GetColumn(I)->SetWidth(90);
    }
    Grid->SetBounds(0, 0, 200, 400);
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    Grid->RowPanel()->SetActive(true);
    Application()->ProcessMessages();
    Grid->SetSelectedIndex(3);
    const Int64 Shown = Grid->GetHorzScrollPos();
    ASSERT_GT(Shown, 0);
    for (const int Id : {5, 3}) {
        Grid->SetHorzScrollPos(0);
        TGroupDataTreeNodeKx* Old = Grid->CurGroupDataNode();
        MoveTableToId(Id);
        ASSERT_NE(Grid->CurGroupDataNode(), Old);
        EXPECT_EQ(Grid->GetHorzScrollPos(), Shown) << "to record " << Id;
    }
}

TEST_F(DBGridGroupingFixture, TheColumnsKeyEventsRunBeforeTheLevels) {
    TDBGridKxDataGroupLevelKx* Level = GroupBy(Grid, u"City");
    TColumnKx* City = Grid->Columns()->GetColumn(2);
    std::string Order;
    City->OnGroupGetKeyValue = [&](TCustomDBGridKx* Sender, TColumnKx* Column, Variant& Key) {
        EXPECT_EQ(Sender, Grid);
        EXPECT_EQ(Column, City);
        if (VarToStr(Key) != u"Berlin") {
            Key = Variant(String(u"Other"));
        }
        Order += "c";
    };
    Level->OnGetKeyValue = [&](TObject*, TDBGridKxDataGroupLevelKx*, Variant& Key) {
        Order += VarToStr(Key) == u"Other" ? "L" : "l";
    };
    City->OnGroupGetKeyValueAsText = [&](TCustomDBGridKx*, TColumnKx*, TGroupDataTreeNodeKx*, const Variant& Key,
                                         String& Text) { Text = VarToStr(Key) + u"/" + Text; };
    Level->OnGetKeyValueAsText = [&](TObject*, TGroupDataTreeNodeKx*, const Variant&, String& Text) { Text += u"!"; };
    Grid->DataGrouping()->SetActive(true);
    ASSERT_EQ(Tree()->Root()->Count(), 2);
    ASSERT_GE(Order.size(), 2u);
    EXPECT_EQ(Order.substr(0, 2), "cl") << "Berlin is the first row";
    EXPECT_NE(Order.find("cL"), std::string::npos);
    ASSERT_NE(Group(u"Other/Paris!"), nullptr) << "the group's first record is a Paris one";
    EXPECT_EQ(Group(u"Other/Paris!")->Count(), 8);
    EXPECT_EQ(Level->GetGroupRowText(Group(u"Berlin/Berlin!")), u"City: Berlin/Berlin! (12)");
}

// Grouping switched on over the table, rebuilt levels, a level's new order and the table taken again
// under grouping apply the grid's sort marking again; a grid without an active link does not.
TEST_F(DBGridGroupingFixture, LevelChangesApplyTheSortMarkingAgain) {
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghAutoSortMarking});
    int Sorts = 0;
    Grid->OnSortMarkingChanged = [&](TObject*) { ++Sorts; };
    Grid->DataGrouping()->SetActive(true);
    EXPECT_EQ(Sorts, 1) << "grouping switched on";
    TDBGridKxDataGroupLevelKx* Level = GroupBy(Grid, u"City");
    EXPECT_EQ(Sorts, 2) << "a level added";
    Level->SetSortOrder(soDescKx);
    EXPECT_EQ(Sorts, 3) << "the level's order";
    GroupBy(Grid, u"Code");
    EXPECT_EQ(Sorts, 4);
    Source->SetDataSet(nullptr);
    Level->SetSortOrder(soAscKx);
    EXPECT_EQ(Sorts, 4) << "no active link";
    Source->SetDataSet(Table);
    EXPECT_EQ(Sorts, 5) << "the table taken again";
}

// The first column is widened by 18 pixels a level, one level less without the shifted fold.
TEST_F(DBGridGroupingFixture, TheGroupIndentIsEighteenPixelsALevel) {
    GroupBy(Grid, u"City");
    GroupBy(Grid, u"Code");
    Grid->DataGrouping()->SetActive(true);
    const struct {
        bool Shift;
        int Width;
    } Cases[] = {{false, 18}, {true, 36}};
    for (const auto& C : Cases) {
        Grid->DataGrouping()->SetShiftFolldataGroupRow(C.Shift);
        Grid->LayoutChangedNotify();
        EXPECT_EQ(Grid->ExtraFirstColumnWidth(), C.Width) << C.Shift;
    }
    Grid->DataGrouping()->SetActive(false);
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 0);
}

// A group row is as tall as "Wg" in the level's font plus a margin and the row line, or, with
// its own lines or height, that many lines plus the height; records keep the data-row height.
TEST_F(DBGridGroupingFixture, GroupRowHeightsFollowTheLevel) {
    TDBGridKxDataGroupLevelKx* Level = GroupBy(Grid, u"City");
    Level->SetParentFont(false);
    Level->Font()->SetSize(20);
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    TCanvas* C = Grid->Canvas();
    C->Font()->Assign(Level->Font());
    const int TextH = C->TextHeight(u"Wg");
    ASSERT_GT(TextH, Grid->DefaultRowHeight() / 2);
    const int Line = Grid->GridLineWidth();
    const struct {
        bool Flat;
        int Lines;
        int Height;
        int Expected;
    } Cases[] = {
        {false, 0, 0, TextH + 3 + Line},
        {true, 0, 0, TextH + 1 + Line},
        {false, 2, 4, 2 * TextH + 4},
        {false, 0, 7, 7},
    };
    for (const auto& K : Cases) {
        Grid->SetFlat(K.Flat);
        Level->SetRowLines(K.Lines);
        Level->SetRowHeight(K.Height);
        TGroupDataTreeNodeKx* G = Tree()->GetFlatVisibleItem(0);
        ASSERT_EQ(G->NodeType(), dntDataGroupKx);
        EXPECT_EQ(Grid->CalcGroupNodeRowHeight(G), K.Expected) << K.Flat << " " << K.Lines << " " << K.Height;
        EXPECT_EQ(Grid->GetDataRowHeight(0), K.Expected) << K.Flat << " " << K.Lines << " " << K.Height;
        EXPECT_EQ(Grid->GetDataRowHeight(1), Grid->DefaultRowHeight()) << "a record row";
    }
}

// A group level's height and line count were taken as given: RowHeight 2^31-1 made rows of
// -2,147,483,648 pixels once the line was added, RowLines 200,000,000 overflowed the text height
// times the lines, and RowHeight -100 made a row of -99, so that switching grouping on raised
// "RolStartVisPos can't be < 0" and off "... > RolLen". They are clamped as the grid's own heights
// are, on the level and on the defaults the levels take, and the row with its line ends at the cap.
TEST_F(DBGridGroupingFixture, AGroupLevelsHeightAndLineCountAreBoundedAsTheGridsOwn) {
    TDBGridKxDataGroupLevelKx* Level = GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    std::vector<String> Errors;
    Application()->OnException = [&Errors](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    TScopeExit Restore([] { Application()->OnException = nullptr; });
    Grid->DataGrouping()->SetActive(true);
    const int FontRow = Grid->GetRowHeightAt(Grid->TopDataOffset());
    Grid->DataGrouping()->SetActive(false);
    const struct {
        const char* What;
        bool OnDefaults;
        int Lines, Height;
        int StoredLines, StoredHeight;
        int Row; // 0: the row of RowHeight and RowLines 0 (the level's font)
    } Cases[] = {
        {"RowHeight 2^31-1", false, 0, 2147483647, 0, GridMaxRowExtent, GridMaxRowExtent},
        {"RowLines 200,000,000", false, 200000000, 0, GridMaxRowExtent, 0, GridMaxRowExtent},
        {"both 2^31-1", false, 2147483647, 2147483647, GridMaxRowExtent, GridMaxRowExtent, GridMaxRowExtent},
        {"RowHeight -100", false, 0, -100, 0, 0, 0},
        {"RowLines -3, RowHeight -100", false, -3, -100, 0, 0, 0},
        {"default RowHeight 2^31-1", true, 0, 2147483647, 0, GridMaxRowExtent, GridMaxRowExtent},
        {"default RowLines 200,000,000", true, 200000000, 0, GridMaxRowExtent, 0, GridMaxRowExtent},
        {"default RowHeight -100", true, 0, -100, 0, 0, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Level->SetRowLinesStored(false);
        Level->SetRowHeightStored(false);
        TGridDataGroupRowDefValuesKx* Defaults = Grid->DataGrouping()->GroupRowDefValues();
        Defaults->SetRowLines(Case.OnDefaults ? Case.Lines : 0);
        Defaults->SetRowHeight(Case.OnDefaults ? Case.Height : 0);
        if (!Case.OnDefaults) {
            Level->SetRowLines(Case.Lines);
            Level->SetRowHeight(Case.Height);
        }
        EXPECT_EQ(Level->RowLines(), Case.StoredLines);
        EXPECT_EQ(Level->RowHeight(), Case.StoredHeight);
        EXPECT_NO_THROW(Grid->DataGrouping()->SetActive(true));
        ASSERT_EQ(Tree()->GetFlatVisibleItem(0)->NodeType(), dntDataGroupKx);
        EXPECT_EQ(Grid->GetRowHeightAt(Grid->TopDataOffset()), Case.Row != 0 ? Case.Row : FontRow);
        EXPECT_NO_THROW({
            Grid->Repaint();
            Application()->ProcessMessages();
        });
        EXPECT_NO_THROW(Grid->DataGrouping()->SetActive(false));
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Utf8(Errors.front()));
        Errors.clear();
    }
}

// Every grid row of the grouped view has its node's height: a group row the level's, a record row
// the default one, or the one OnGetRowHeight gives for its record; after a rebuild and after an
// edit of one row.
TEST_F(DBGridGroupingFixture, GroupedRowsTakeTheirNodesHeights) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    const int Line = Grid->Options().Contains(dgRowLines) ? Grid->GridLineWidth() : 0;
    for (const bool Handler : {false, true}) {
        SCOPED_TRACE(Handler ? "with a handler" : "without a handler");
        if (Handler) {
            Grid->OnGetRowHeight = [this](TObject*, int& Height) {
                Height = 14 + Table->FieldByName(u"Code")->AsInteger() % 7;
            };
        }
        Table->SetSortOrder(Handler ? u"Code DESC" : u"Id");
        MoveTableToId(6);
        Table->Edit();
        Table->FieldByName(u"Code")->SetAsInteger(Handler ? 33 : 34);
        Table->Post();
        ASSERT_EQ(Grid->DataRowCount(), Tree()->FlatVisibleCount());
        for (int R = 0; R < Tree()->FlatVisibleCount(); ++R) {
            TGroupDataTreeNodeKx* Node = Tree()->GetFlatVisibleItem(R);
            int Expected = Grid->DefaultRowHeight();
            if (Node->NodeType() != dntDataSetRecordKx) {
                Expected = Grid->CalcGroupNodeRowHeight(Node);
            } else if (Handler) {
                Grid->IntMemTable()->InstantReadEnter(Node->DataSetRecordViewNo());
                Expected = 14 + Table->FieldByName(u"Code")->AsInteger() % 7;
                Grid->IntMemTable()->InstantReadLeave();
            }
            EXPECT_EQ(Grid->GetRowHeightAt(Grid->TopDataOffset() + R), Expected + Line) << "row " << R;
        }
    }
}

// A new grid font reaches the levels and the group footers that follow it, and the group rows'
// heights; a level with a font of its own keeps it.
TEST_F(DBGridGroupingFixture, TheGridFontReachesTheLevelsAndFooters) {
    TDBGridKxDataGroupLevelKx* Level = GroupBy(Grid, u"City");
    TDBGridKxDataGroupLevelKx* Own = GroupBy(Grid, u"Code");
    Own->SetParentFont(false);
    Own->Font()->SetSize(7);
    Grid->DataGrouping()->ColumnsLoaded();
    TGridDataGroupFooterKx* Footer = Grid->DataGrouping()->Footers()->Add();
    Footer->SetVisible(true);
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    const int Before = Grid->GetDataRowHeight(0);
    Grid->Font()->SetSize(Grid->Font()->Size() + 8);
    EXPECT_EQ(Level->Font()->Size(), Grid->Font()->Size());
    EXPECT_EQ(Own->Font()->Size(), 7);
    EXPECT_EQ(Footer->Font()->Size(), Grid->FooterFont()->Size());
    ASSERT_EQ(Tree()->GetFlatVisibleItem(0)->NodeType(), dntDataGroupKx);
    EXPECT_GT(Grid->GetDataRowHeight(0), Before) << "the group row grew with its font";
}

// The footer menu offers what the item's column can aggregate, in a fixed order and always
// "(Empty)"; a menu with entries gets a separator first; a click sets the item's value type.
TEST_F(DBGridGroupingFixture, TheFooterMenuSetsTheValueType) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->ColumnsLoaded();
    Grid->DataGrouping()->Footers()->Add();
    Grid->DataGrouping()->SetActive(true);
    TGridDataGroupFooterColumnItemsKx* Items = Grid->DataGrouping()->Footers()->GetFooter(0)->ColumnItems();
    auto ItemOf = [&](const String& FieldName) -> TGridDataGroupFooterColumnItemKx* {
        for (int I = 0; I < Items->Count(); ++I) {
            if (Grid->ColumnFieldName(Items->GetItem(I)->Column()) == FieldName) {
                return Items->GetItem(I);
            }
        }
        return nullptr;
    };
    auto Captions = [](TPopupMenuKx* Menu) {
        String All;
        for (int I = 0; I < Menu->Items()->Count(); ++I) {
            All += Menu->Items()->Items(I)->Caption() + u"|";
        }
        return All;
    };
    const struct {
        const char16_t* Field;
        const char16_t* Expected;
    } Cases[] = {
        {u"Code", u"Sum|Max|Min|Count|Average|(Empty)|"},
        {u"City", u"Max|Min|Count|(Empty)|"},
    };
    for (const auto& C : Cases) {
        ASSERT_NE(ItemOf(C.Field), nullptr) << Utf16ToUtf8(C.Field);
        TPopupMenuKx* Menu = nullptr;
        Grid->BuildGroupFooterMenu(ItemOf(C.Field), Menu);
        ASSERT_NE(Menu, nullptr);
        EXPECT_EQ(Captions(Menu), C.Expected) << Utf16ToUtf8(C.Field);
    }
    TPopupMenuKx* Own = nullptr;
    Grid->BuildGroupFooterMenu(ItemOf(u"Code"), Own);
    TPopupMenuKx* Again = nullptr;
    Grid->BuildGroupFooterMenu(ItemOf(u"Code"), Again);
    EXPECT_EQ(Again, Own) << "the grid's own menu, cleared and filled again";
    EXPECT_EQ(Captions(Again), u"Sum|Max|Min|Count|Average|(Empty)|");
    Grid->BuildGroupFooterMenu(ItemOf(u"City"), Again);
    EXPECT_EQ(Captions(Again), u"Sum|Max|Min|Count|Average|(Empty)|-|Max|Min|Count|(Empty)|");

    Own->Items()->Items(1)->Click(); // Code's Max
    EXPECT_EQ(ItemOf(u"Code")->ValueType(), gfvMaxKx);
    Own->Items()->Items(4)->Click(); // Code's Average
    EXPECT_EQ(ItemOf(u"Code")->ValueType(), gfvAvgKx);
    EXPECT_NE(ItemOf(u"City")->ValueType(), gfvAvgKx);
}

// A stored level names its column; a grid read from the stream binds it once its columns exist,
// and groups by it.
TEST_F(DBGridGroupingFixture, AStoredLevelFindsItsColumnAfterLoading) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetActive(true);
    const String Name =
        static_cast<TDBGridKxDataGroupLevelKx*>(Grid->DataGrouping()->GroupLevels()->GetDataGroup(0))->ColumnName();
    ASSERT_FALSE(Name.empty());
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Grid);
    Stream->SetPosition(0);
    TTestDBGridKx* Copy = NewGrid();
    ReadComponentFromStream(*Stream, Copy);
    ASSERT_EQ(Copy->DataGrouping()->GroupLevels()->Count(), 1);
    auto* Level = static_cast<TDBGridKxDataGroupLevelKx*>(Copy->DataGrouping()->GroupLevels()->GetDataGroup(0));
    ASSERT_NE(Level->Column(), nullptr);
    EXPECT_EQ(Level->ColumnName(), Name);
    EXPECT_EQ(Copy->ColumnFieldName(Level->Column()), u"City");
    Bind(Copy);
    ASSERT_TRUE(Copy->GroupingWorks());
    EXPECT_EQ(Copy->DataGrouping()->ActiveGroupLevelsCount(), 1);
    EXPECT_EQ(Tree(Copy)->Root()->Count(), 3);
}

// A build reads the keys of a plain column in place, wide and 8-bit texts alike: texts that share
// a start, differ by a space or in case stay apart, and every group holds the rows whose field
// value is its key.
TEST_F(DBGridGroupingFixture, KeysReadInPlaceGroupTheRowsByTheirWholeText) {
    const String Texts[] = {u"Berlin", u"Berl", u"Berlin ", u"berlin", u"\u041C\u043E\u0441\u043A\u0432\u0430"};
    for (int I = 0; I < 30; ++I) {
        AppendRow(100 + I, Texts[(I * 7) % 5], I);
        Table->Edit();
        Table->FieldByName(u"Town")->SetAsString(Texts[(I * 3) % 5]);
        Table->Post();
    }
    Grid->Columns()->Add()->SetFieldName(u"Town");
    for (const char16_t* Field : {u"City", u"Town"}) {
        SCOPED_TRACE(Utf16ToUtf8(Field));
        Grid->DataGrouping()->GroupLevels()->Clear();
        GroupBy(Grid, Field);
        Grid->DataGrouping()->SetActive(true);
        std::map<String, int> Rows;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            ++Rows[Table->FieldByName(Field)->AsString()];
        }
        std::map<String, int> Groups;
        for (int I = 0; I < Tree()->Root()->Count(); ++I) {
            TGroupDataTreeNodeKx* G = Tree()->Root()->Items(I);
            EXPECT_EQ(Groups.count(VarToStr(G->KeyValue())), 0u) << "one group per text";
            Groups[VarToStr(G->KeyValue())] = G->Count();
        }
        EXPECT_EQ(Groups, Rows);
        Grid->DataGrouping()->SetActive(false);
    }
}

// Unbinding a grouped grid lets go of its record nodes: they named rows of a view the grid no
// longer reads, and a million of them held their memory until the next bind.
TEST_F(DBGridGroupingFixture, UnbindingFreesTheRecordNodes) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetActive(true);
    ASSERT_GT(Tree()->Root()->Count(), 0);
    Grid->SetDataSourceProp(nullptr);
    for (TGroupDataTreeNodeKx* N = Tree()->GetFirst(); N != nullptr; N = Tree()->GetNext(N)) {
        EXPECT_NE(N->NodeType(), dntDataSetRecordKx) << "record of row " << N->DataSetRecordViewNo();
    }
    Bind();
    EXPECT_EQ(Group(u"Berlin")->Count(), 12);
}

// Over a dataset without the in-memory table interface grouping does not work: flat rows.
TEST_F(DBGridGroupingFixture, WithoutATableTheRowsStayFlat) {
    GroupBy(Grid, u"City");
    Grid->SetDataSourceProp(nullptr);
    Grid->DataGrouping()->SetActive(true);
    EXPECT_FALSE(Grid->GroupingWorks());
    Bind();
    EXPECT_TRUE(Grid->GroupingWorks());
}

// Switching grouping on and changing its levels each fire the structure event once.
TEST_F(DBGridGroupingFixture, StructureChangesFireTheEventOnce) {
    int Fired = 0;
    Grid->OnActiveGroupingStructChanged = [&](TObject*) { ++Fired; };
    GroupBy(Grid, u"City");
    EXPECT_EQ(Fired, 0) << "inactive grouping changes no structure";
    Grid->DataGrouping()->SetActive(true);
    EXPECT_EQ(Fired, 1);
    GroupBy(Grid, u"Code");
    EXPECT_EQ(Fired, 2);
    EXPECT_EQ(Tree()->Root()->Items(0)->Items(0)->NodeType(), dntDataGroupKx) << "the second level groups";
}

// The dataset moved into a closed group makes that group's row current; into an open one, the
// record's row.
TEST_F(DBGridGroupingFixture, TheCurrentRowFollowsTheTableIntoGroups) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetActive(true);
    Group(u"Rome")->SetExpanded(false);
    Group(u"Paris")->SetExpanded(true);
    MoveTableToId(11); // Rome
    EXPECT_EQ(Grid->CurGroupDataNode(), Group(u"Rome"));
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Tree()->IndexOfVisibleNode(Group(u"Rome")));
    MoveTableToId(6); // Paris
    ASSERT_NE(Grid->CurGroupDataNode(), nullptr);
    EXPECT_EQ(Grid->CurGroupDataNode()->NodeType(), dntDataSetRecordKx);
    EXPECT_EQ(Grid->CurGroupDataNode()->Parent(), Group(u"Paris"));
    EXPECT_EQ(Grid->CurGroupDataNode()->DataSetRecordViewNo(), Grid->IntMemTable()->CurrentViewRow());
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Tree()->IndexOfVisibleNode(Grid->CurGroupDataNode()));
}

// Down past the last record of the list appends or inserts into that record's group only when
// appending is allowed; up on the first row stops there and sets Bof.
TEST_F(DBGridGroupingFixture, MovingPastTheEndsOfTheList) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    const int Count = Tree()->FlatVisibleCount();
    ASSERT_EQ(Count, 3 + 20);
    Grid->SetCurGroupDataNode(Tree()->GetFlatVisibleItem(1), true);
    EXPECT_EQ(Grid->MoveByInGroupView(-5, false), -1);
    EXPECT_TRUE(Grid->Bof());
    EXPECT_EQ(Grid->CurGroupDataNode(), Tree()->GetFlatVisibleItem(0));

    TGroupDataTreeNodeKx* Last = Tree()->GetFlatVisibleItem(Count - 1);
    ASSERT_EQ(Last->NodeType(), dntDataSetRecordKx);
    const String LastCity = Last->Parent()->DisplayValue();
    Grid->SetCurGroupDataNode(Last, true);
    EXPECT_EQ(Grid->IntMemTable()->CurrentViewRow(), Last->DataSetRecordViewNo());
    EXPECT_EQ(Grid->MoveByInGroupView(1, false), 0);
    EXPECT_EQ(Grid->CurGroupDataNode(), Last);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_TRUE(Grid->Eof());

    EXPECT_EQ(Grid->MoveByInGroupView(1, true), 0);
    ASSERT_EQ(Table->State(), dsInsert);
    Table->FieldByName(u"Id")->SetAsInteger(99);
    Table->Post();
    int InGroup = 0;
    for (int I = 0; I < Group(LastCity)->Count(); ++I) {
        TGroupDataTreeNodeKx* N = Group(LastCity)->Items(I);
        InGroup += N->NodeType() == dntDataSetRecordKx ? 1 : 0;
    }
    EXPECT_EQ(Group(LastCity)->Count(), InGroup);
    EXPECT_EQ(Table->FieldByName(u"City")->AsString(), LastCity) << "the new record joins the group";
}

// Ctrl+numeric-pad Multiply closes every group of the level when the current one is open and
// opens them all when it is closed; Left and Right close and open the current group.
TEST_F(DBGridGroupingFixture, GroupKeysOpenAndCloseGroups) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    Grid->SetCurGroupDataNode(Group(u"Paris"), true);
    auto Press = [&](Word Key, TShiftState Shift) { Grid->KeyDown(Key, Shift); };
    auto OpenGroups = [&] {
        int Open = 0;
        for (const char16_t* City : {u"Berlin", u"Paris", u"Rome"}) {
            Open += Group(City)->Expanded() ? 1 : 0;
        }
        return Open;
    };
    ASSERT_EQ(OpenGroups(), 3);
    Press(VK_MULTIPLY, {ssCtrl});
    EXPECT_EQ(OpenGroups(), 0);
    EXPECT_EQ(Tree()->FlatVisibleCount(), 3);
    EXPECT_EQ(Grid->CurGroupDataNode(), Group(u"Paris"));
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Tree()->IndexOfVisibleNode(Group(u"Paris")));
    Press(VK_MULTIPLY, {ssCtrl});
    EXPECT_EQ(OpenGroups(), 3);
    Press(VK_LEFT, {});
    EXPECT_FALSE(Group(u"Paris")->Expanded());
    EXPECT_EQ(OpenGroups(), 2);
    Press(VK_RIGHT, {});
    EXPECT_TRUE(Group(u"Paris")->Expanded());
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + Tree()->FlatVisibleCount());
}

// A footer cell whose item may be changed at run time pops up the value menu: alone, or with
// BuildMenuOnPopup added to the shared menu; other footer items leave the ordinary choice.
TEST_F(DBGridGroupingFixture, TheFooterValueMenuIsTheCellPopupOfACustomizableFooterCell) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->ColumnsLoaded();
    TGridDataGroupFooterKx* Footer = Grid->DataGrouping()->Footers()->Add();
    Footer->SetVisible(true);
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    // Rome's footer row and the Code column in view.
    Grid->SetBounds(0, 0, 390, 290);
    Group(u"Berlin")->SetExpanded(false);
    Group(u"Paris")->SetExpanded(false);
    const auto Captions = [](TMenu* Menu) {
        std::string Result;
        for (int I = 0; I < Menu->Items()->Count(); ++I) {
            Result += Utf16ToUtf8(Menu->Items()->Items(I)->Caption()) + "|";
        }
        return Result;
    };
    int FooterRow = -1;
    for (int I = 0; I < Tree()->FlatVisibleCount() && FooterRow < 0; ++I) {
        if (Tree()->GetFlatVisibleItem(I)->NodeType() == dntDataGroupFooterKx) {
            FooterRow = I;
        }
    }
    ASSERT_GE(FooterRow, 0);
    TColumnKx* Code = Grid->Columns()->GetColumn(3);
    TDBGridKxCellPopupPlaceKx Place;
    Place.Column = Code;
    Place.GroupDataNode = Tree()->GetFlatVisibleItem(FooterRow);
    EXPECT_EQ(Grid->InternalGetCellPopupMenu(Place), nullptr) << "not customizable: no menu of its own";
    Footer->SetRunTimeCustomizable(true);
    TPopupMenu* Menu = Grid->InternalGetCellPopupMenu(Place);
    ASSERT_NE(Menu, nullptr);
    EXPECT_EQ(Captions(Menu), "Sum|Max|Min|Count|Average|(Empty)|");
    Place.GroupDataNode = Tree()->GetFlatVisibleItem(FooterRow - 1);
    EXPECT_EQ(Grid->InternalGetCellPopupMenu(Place), nullptr) << "a record row";

    // A right click on the footer cell, the menu built at the pop-up.
    Grid->PopupMenuParams()->SetBuildMenuOnPopup(true);
    std::string Shown;
    DBGridKxGlobalPopupMenu()->OnPopup = [&](TObject*) { Shown = Captions(DBGridKxGlobalPopupMenu()); };
    HeadlessBackend().OnWait = [] { HeadlessBackend().KeyStroke(VK_ESCAPE); };
    const TRect R = Grid->CalcCellRect(Code->Index() + Grid->IndicatorOffset(), Grid->TopDataOffset() + FooterRow);
    HeadlessBackend().ClickWindow(Grid->Handle(), TPoint{R.Left + 4, R.Top + 4}, mbRight);
    Application()->ProcessMessages();
    HeadlessBackend().OnWait = nullptr;
    DBGridKxGlobalPopupMenu()->OnPopup = nullptr;
    EXPECT_EQ(Shown.substr(0, 34), "Sum|Max|Min|Count|Average|(Empty)|");
}

// Tab on a group row moves a row, landing on a record in the first Tab column (Shift+Tab: back,
// in the last); Ctrl+Tab and Alt+Tab do nothing there. On a footer row Tab walks its columns and
// goes on to the next row past the last; Home, End, Left and Right choose its columns.
TEST_F(DBGridGroupingFixture, TabAndColumnKeysOnGroupAndFooterRows) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->ColumnsLoaded();
    Grid->DataGrouping()->Footers()->Add()->SetVisible(true);
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    auto Press = [&](Word Key, TShiftState Shift) { Grid->KeyDown(Key, Shift); };
    auto Cur = [&] { return Grid->CurGroupDataNode(); };
    Grid->SetSelectedIndex(2);
    Grid->SetCurGroupDataNode(Group(u"Paris"), true);
    for (TShiftState Shift : {TShiftState{ssCtrl}, TShiftState{ssAlt}}) {
        Press(VK_TAB, Shift);
        EXPECT_EQ(Cur(), Group(u"Paris"));
    }
    Press(VK_TAB, {});
    ASSERT_EQ(Cur()->NodeType(), dntDataSetRecordKx);
    EXPECT_EQ(Cur()->Parent(), Group(u"Paris"));
    EXPECT_EQ(Grid->SelectedIndex(), 0) << "the first Tab column";
    Grid->SetCurGroupDataNode(Group(u"Paris"), true);
    Press(VK_TAB, {ssShift});
    ASSERT_EQ(Cur()->NodeType(), dntDataGroupFooterKx) << "Berlin's footer lies above Paris";
    EXPECT_EQ(Grid->SelectedIndex(), 3) << "the last Tab column";

    // On the footer row.
    Press(VK_HOME, {});
    EXPECT_EQ(Grid->SelectedIndex(), 0);
    Press(VK_RIGHT, {});
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    Press(VK_END, {});
    EXPECT_EQ(Grid->SelectedIndex(), 3);
    Press(VK_LEFT, {});
    EXPECT_EQ(Grid->SelectedIndex(), 2);
    TGroupDataTreeNodeKx* Footer = Cur();
    Press(VK_TAB, {});
    EXPECT_EQ(Cur(), Footer);
    EXPECT_EQ(Grid->SelectedIndex(), 3);
    Press(VK_TAB, {ssCtrl});
    EXPECT_EQ(Cur(), Group(u"Paris")) << "past the last column to the next row";
    EXPECT_EQ(Grid->SelectedIndex(), 0) << "the first Tab column";
    Press(VK_TAB, {ssShift});
    EXPECT_EQ(Cur(), Footer);
    EXPECT_EQ(Grid->SelectedIndex(), 3);
    Press(VK_TAB, {ssShift, ssCtrl});
    EXPECT_EQ(Cur(), Footer);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgRowSelect});
    Grid->SetCurGroupDataNode(Footer, true);
    const int Selected = Grid->SelectedIndex();
    Press(VK_LEFT, {});
    EXPECT_EQ(Cur(), Footer);
    EXPECT_EQ(Grid->SelectedIndex(), Selected) << "row select: Left does nothing";
}

// Under dgAlwaysShowEditor the editor leaves a group row and comes back on the next record row,
// reading that record.
TEST_F(DBGridGroupingFixture, TheAlwaysShownEditorFollowsTheCurrentNode) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgEditing, dgAlwaysShowEditor});
    Grid->SetSelectedIndex(1);
    Grid->SetFocus();
    auto Shown = [&] { return Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Visible(); };
    Grid->SetCurGroupDataNode(Group(u"Paris")->Items(0), true);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), Table->FieldByName(u"Name")->Text());
    Grid->SetCurGroupDataNode(Group(u"Rome"), true);
    EXPECT_FALSE(Shown()) << "no editor on a group row";
    Grid->SetCurGroupDataNode(Group(u"Rome")->Items(1), true);
    ASSERT_TRUE(Shown()) << "back on a record";
    EXPECT_EQ(Table->FieldByName(u"City")->AsString(), u"Rome");
    EXPECT_EQ(Grid->InplaceEditor()->Text(), Table->FieldByName(u"Name")->Text());
}

// Insert on a group row appends a record that joins that group; on a read-only grid nothing.
TEST_F(DBGridGroupingFixture, InsertOnAGroupRowAppendsIntoTheGroup) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetActive(true);
    for (const bool ReadOnly : {true, false}) {
        Grid->SetReadOnly(ReadOnly);
        Grid->SetCurGroupDataNode(Group(u"Rome"), true);
        Word Key = VK_INSERT;
        Grid->KeyDown(Key, {});
        EXPECT_EQ(Table->State(), ReadOnly ? dsBrowse : dsInsert) << ReadOnly;
    }
    Table->FieldByName(u"Id")->SetAsInteger(77);
    Table->Post();
    EXPECT_EQ(Table->FieldByName(u"City")->AsString(), u"Rome");
    EXPECT_EQ(Group(u"Rome")->Count(), 4);
}

// An insert begun on the last record of a group and cancelled leaves the grid's current row on
// the table's record.
TEST_F(DBGridGroupingFixture, ACancelledInsertInAGroupKeepsTheRowOnTheRecord) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    TGroupDataTreeNodeKx* Berlin = Group(u"Berlin");
    Grid->SetCurGroupDataNode(Berlin->Items(Berlin->Count() - 1), true);
    Grid->DataInsert();
    ASSERT_EQ(Table->State(), dsInsert);
    Grid->CancelEditing();
    EXPECT_EQ(Table->State(), dsBrowse);
    TGroupDataTreeNodeKx* Cur = Grid->CurGroupDataNode();
    ASSERT_NE(Cur, nullptr);
    EXPECT_EQ(Cur->NodeType(), dntDataSetRecordKx);
    EXPECT_EQ(Cur->DataSetRecordViewNo(), Grid->IntMemTable()->CurrentViewRow());
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Tree()->IndexOfVisibleNode(Cur));
    EXPECT_EQ(Berlin->Count(), 12);
}

// A move in the group view treats a new record as the flat grid does. Standing on the last row,
// Page Down goes nowhere: the new record stays open, typed or not (once an untouched one was
// cancelled first, which removed the current node, and the move then read past the list's end; a
// typed one was posted). Page Up from there leaves it: an untouched one goes, a typed one is posted.
TEST_F(DBGridGroupingFixture, AMoveFromANewRecordInTheGroupViewKeepsOrEndsItAsTheFlatGridDoes) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    struct {
        const char* What;
        Word Key;
        bool Typed;
        TDataSetState State;
        int Records;
    } const Cases[] = {
        {"Page Down, untouched", VK_NEXT, false, dsInsert, 20},
        {"Page Down, typed", VK_NEXT, true, dsInsert, 20},
        {"Page Up, untouched", VK_PRIOR, false, dsBrowse, 20},
        {"Page Up, typed", VK_PRIOR, true, dsBrowse, 21},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const int Count = Tree()->FlatVisibleCount();
        Grid->SetCurGroupDataNode(Tree()->GetFlatVisibleItem(Count - 1), true);
        ASSERT_EQ(Grid->MoveByInGroupView(1, true), 0);
        ASSERT_EQ(Table->State(), dsInsert);
        if (Case.Typed) {
            Table->FieldByName(u"Id")->SetAsInteger(77);
        }
        Word Key = Case.Key;
        EXPECT_NO_THROW(Grid->KeyDown(Key, {}));
        EXPECT_EQ(Table->State(), Case.State);
        TGroupDataTreeNodeKx* Cur = Grid->CurGroupDataNode();
        ASSERT_NE(Cur, nullptr);
        EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Tree()->IndexOfVisibleNode(Cur));
        if (Table->State() == dsInsert) {
            EXPECT_EQ(Tree()->IndexOfVisibleNode(Cur), Tree()->FlatVisibleCount() - 1) << "still on the new row";
            Table->Cancel();
        }
        EXPECT_EQ(Table->RecordCount(), Case.Records);
        if (Table->RecordCount() > 20) {
            MoveTableToId(77);
            Table->Delete();
        }
    }
}

// A long random run of table changes, sorts, filters, grid moves and group toggles: after every
// step the tree matches a grid grouped afresh, the counts match the rows, and the grid's row
// count and current row agree with its tree and the table.
TEST_F(DBGridGroupingFixture, ARandomRunKeepsTheGroupViewLikeAFreshOne) {
    GroupBy(Grid, u"City");
    Grid->DataGrouping()->SetActive(true);
    std::mt19937 Rng(PropertySeed(71));
    auto Pick = [&](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
    const char16_t* Cities[] = {u"Berlin", u"Paris", u"Rome", u"Oslo"};
    int NextId = 100;

    auto Describe = [](TGridGroupDataTreeKx* T) {
        std::string Out;
        for (TGroupDataTreeNodeKx* N = T->GetFirst(); N != nullptr; N = T->GetNext(N)) {
            Out += std::to_string(N->Level()) + ":" + std::to_string(static_cast<int>(N->NodeType())) + ":";
            Out += N->NodeType() == dntDataSetRecordKx
                       ? std::to_string(N->DataSetRecordViewNo())
                       : Utf16ToUtf8(N->DisplayValue()) + "/" + std::to_string(N->Count());
            Out += " ";
        }
        return Out;
    };
    auto Check = [&](const std::string& What) {
        TTestDBGridKx* Fresh = NewGrid();
        for (const char16_t* Name : {u"Id", u"Name", u"City", u"Code"}) {
            Fresh->Columns()->Add()->SetFieldName(Name);
        }
        Bind(Fresh);
        GroupBy(Fresh, u"City");
        Fresh->DataGrouping()->SetActive(true);
        EXPECT_EQ(Describe(Tree()), Describe(Tree(Fresh))) << What;
        Grids.pop_back();
        Fresh->Free();

        // The counts against the rows the table shows.
        std::map<String, int> Rows;
        IMemTableKx* T = Grid->IntMemTable();
        for (int V = 0; V < T->InstantReadRowCount(); ++V) {
            Variant Key = Grid->DataGrouping()->GetKeyValueForViewRecNo(V);
            ++Rows[VarToStr(Key.GetElement(0))];
        }
        std::map<String, int> Groups;
        for (int I = 0; I < Tree()->Root()->Count(); ++I) {
            Groups[Tree()->Root()->Items(I)->DisplayValue()] = Tree()->Root()->Items(I)->Count();
        }
        EXPECT_EQ(Groups, Rows) << What;

        const int Flat = Tree()->FlatVisibleCount();
        EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + Flat + (Flat == 0 ? 1 : 0)) << What;
        TGroupDataTreeNodeKx* Cur = Grid->CurGroupDataNode();
        if (Flat > 0 && Cur != nullptr) {
            const int Index = Tree()->IndexOfVisibleNode(Cur);
            EXPECT_GE(Index, 0) << What << ": the current node is shown";
            EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Index) << What;
            // The table stands on the current record or inside the current group.
            TGroupDataTreeNodeKx* Rec = Tree()->GetNodeByRecordViewNo(T->CurrentViewRow());
            ASSERT_NE(Rec, nullptr) << What;
            while (Rec != nullptr && Rec != Cur) {
                Rec = Rec->Parent();
            }
            EXPECT_EQ(Rec, Cur) << What << ": the table stands under the current row";
        } else if (Flat > 0) {
            ADD_FAILURE() << What << ": rows but no current node";
        }
    };

    for (int Step = 0; Step < 300 && !HasFailure(); ++Step) {
        const int Rows = Table->RecordCount();
        const int Op = Pick(9);
        std::string What;
        struct Report {
            int Step;
            int Op;
            ~Report() {
                if (std::uncaught_exceptions() > 0) {
                    ADD_FAILURE() << "thrown at step " << Step << " op " << Op;
                }
            }
        } Guard{Step, Op};
        if (Op == 0) {
            AppendRow(NextId++, Cities[Pick(4)], 5 * Pick(20));
            What = "append";
        } else if (Op == 1 && Rows > 1) {
            Table->MoveBy(Pick(Rows) - (Table->RecNo() - 1));
            Table->Delete();
            What = "delete";
        } else if (Op == 2 && Rows > 0) {
            Table->MoveBy(Pick(Rows) - (Table->RecNo() - 1));
            Table->Edit();
            Table->FieldByName(u"City")->SetAsString(Cities[Pick(4)]);
            Table->FieldByName(u"Code")->SetAsInteger(5 * Pick(20));
            Table->Post();
            What = "key change";
        } else if (Op == 3) {
            const char16_t* Orders[] = {u"", u"Code", u"Name DESC, Id", u"Id DESC"};
            Table->SetSortOrder(Orders[Pick(4)]);
            What = "sort";
        } else if (Op == 4) {
            Table->SetFilter(u"Code > 30");
            Table->SetFiltered(!Table->Filtered());
            What = "filter";
        } else if (Op == 5 && Rows > 0) {
            Table->MoveBy(Pick(Rows) - (Table->RecNo() - 1));
            What = "table move";
        } else if (Op == 6) {
            Grid->MoveBy(Pick(7) - 3);
            What = "grid move";
        } else if (Op == 7 && Tree()->Root()->Count() > 0) {
            TGroupDataTreeNodeKx* G = Tree()->Root()->Items(Pick(Tree()->Root()->Count()));
            G->SetExpanded(!G->Expanded());
            What = "toggle";
        } else if (Op == 8 && Grid->CurGroupDataNode() != nullptr) {
            Word Key = Pick(2) == 0 ? VK_LEFT : VK_RIGHT;
            Grid->KeyDown(Key, {});
            What = "key";
        }
        Check("step " + std::to_string(Step) + " " + What);
    }
}

} // namespace kx::test
