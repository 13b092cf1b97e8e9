// DBGridKxGroupFooterRowsTest.cpp: the group footers of a grouped data grid follow single-row
// changes row by row: a post reads the changed row only, a random run of edits, inserts and
// deletes keeps every group's footer values equal to those of a grid grouped afresh, and a grid
// with its own aggregate event still gets every value from it.
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "platform/db/DataSet.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <random>
#include <string>

namespace kx::test {

namespace {

// Counts the data-row heights asked for: one per record read for its height.
class TRowCountingGridKx : public TDBGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TRowCountingGridKx>(u"TRowCountingGridKx", &TDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    int CalcDataRowHeight() override {
        ++RowReads;
        return TDBGridKx::CalcDataRowHeight();
    }
    int RowReads = 0;
};

// 40 rows in Berlin, Paris and Rome; grids grouped by City with one footer: the sum and the count
// of Code, the count of Id.
class GroupFooterRowsFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        AddString(Table, u"City", 20, true);
        Table->Open();
        for (int I = 0; I < 40; ++I) {
            AppendRow(I + 1, CityOf(I), 5 * (I + 1));
        }
        Table->First();
    }
    static String CityOf(int I) { return I % 3 == 0 ? u"Berlin" : (I % 3 == 1 ? u"Paris" : u"Rome"); }
    void AppendRow(int Id, const String& City, int Code) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id);
        Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(Id));
        Table->FieldByName(u"City")->SetAsString(City);
        Table->FieldByName(u"Code")->SetAsInteger(Code);
        Table->Post();
    }
    template <class G> G* GroupedGrid() {
        auto* Made = New<G>(nullptr);
        Made->SetParent(Form);
        Made->SetBounds(0, 0, 300, 200);
        for (const char16_t* Name : {u"Id", u"Name", u"City", u"Code"}) {
            Made->Columns()->Add()->SetFieldName(Name);
        }
        Bind(Made);
        TDBGridKxDataGroupsKx* Groups = Made->DataGrouping();
        static_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add())->SetColumn(Made->Columns()->GetColumn(2));
        Groups->ColumnsLoaded();
        TGridDataGroupFooterColumnItemsKx* Items = Groups->Footers()->Add()->ColumnItems();
        Items->GetItem(0)->SetValueType(gfvCountKx);
        Items->GetItem(3)->SetValueType(gfvSumKx);
        Groups->SetActive(true);
        Application()->ProcessMessages();
        return Made;
    }
    // Every group's value with its footer values, and the root's, as one text.
    static std::string Footers(TCustomDBGridKx* G) {
        std::string Text;
        auto Values = [&](TGroupDataTreeNodeKx* Node) {
            for (int Col : {0, 3}) {
                const Variant& V = Node->GetFooterItem(0)->GetFooterValues(Col);
                Text += " " + (V.IsNull() ? std::string("null") : std::to_string(V.AsInt64()));
            }
        };
        TGroupDataTreeNodeKx* Root = G->DataGrouping()->GroupDataTree()->Root();
        Text += "all";
        Values(Root);
        for (int I = 0; I < Root->Count(); ++I) {
            const String Value = Root->Items(I)->DisplayValue();
            Text += "; " + std::string(Value.begin(), Value.end());
            Values(Root->Items(I));
        }
        return Text;
    }
};

} // namespace

// A posted edit reads its own row again, not every row of the table, and the footers of its
// group and of the whole table follow it.
TEST_F(GroupFooterRowsFixture, APostReadsTheChangedRowOnly) {
    auto* G = GroupedGrid<TRowCountingGridKx>();
    ASSERT_TRUE(G->GroupingWorks());
    ASSERT_EQ(Footers(G).substr(0, 11), "all 40 4100");
    Table->Locate(u"Id", 4, {});
    G->RowReads = 0;
    Table->Edit();
    Table->FieldByName(u"Code")->SetAsInteger(1000);
    Table->Post();
    EXPECT_LE(G->RowReads, 2);
    EXPECT_EQ(Footers(G).substr(0, 11), "all 40 5080");
    G->Free();
}

// A long random run of edits (of the summed column and of the group key), inserts and deletes:
// after every step each group's footers equal those of a grid grouped afresh.
TEST_F(GroupFooterRowsFixture, ARandomRunKeepsTheFootersLikeAFreshGrouping) {
    auto* G = GroupedGrid<TDBGridKx>();
    std::mt19937 Rng(PropertySeed(70));
    int NextId = 100;
    for (int Step = 0; Step < 150; ++Step) {
        const int Kind = static_cast<int>(Rng() % 4);
        const int Rows = Table->RecordCount();
        Table->SetRecNo(1 + static_cast<int>(Rng() % static_cast<unsigned>(Rows)));
        std::string What;
        if (Kind == 0 || (Kind == 3 && Rows < 10)) {
            const int Code = static_cast<int>(Rng() % 500);
            Table->Edit();
            Table->FieldByName(u"Code")->SetAsInteger(Code);
            Table->Post();
            What = "code";
        } else if (Kind == 1) {
            Table->Edit();
            Table->FieldByName(u"City")->SetAsString(CityOf(static_cast<int>(Rng() % 4)) +
                                                     (Rng() % 5 == 0 ? u"X" : u""));
            Table->Post();
            What = "city";
        } else if (Kind == 2) {
            AppendRow(NextId++, CityOf(static_cast<int>(Rng() % 3)), static_cast<int>(Rng() % 500));
            What = "insert";
        } else {
            Table->Delete();
            What = "delete";
        }
        auto* Fresh = GroupedGrid<TDBGridKx>();
        ASSERT_EQ(Footers(G), Footers(Fresh)) << "step " << Step << " " << What;
        Fresh->Free();
    }
    G->Free();
}

// With the grid's aggregate event the values are the event's, also after a row changes.
TEST_F(GroupFooterRowsFixture, TheGridsOwnAggregateEventStillDecides) {
    auto* G = GroupedGrid<TDBGridKx>();
    G->OnDataGroupFooterAggregateValue = [](TCustomDBGridKx*, TColumnKx*, TGridDataGroupFooterKx*,
                                            TGroupDataTreeNodeKx*, Variant& Value, TGridDataGroupFooterColumnItemKx*,
                                            bool& Processed) {
        Value = Variant(7);
        Processed = true;
    };
    G->DataGrouping()->GroupDataTree()->RecalculateFootersValues();
    Table->Edit();
    Table->FieldByName(u"Code")->SetAsInteger(1);
    Table->Post();
    EXPECT_EQ(Footers(G).substr(0, 7), "all 7 7");
    G->Free();
}

} // namespace kx::test
