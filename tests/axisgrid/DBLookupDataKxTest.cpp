// Tests of the lookup binding of a bar: values through the sorted cache agree with the dataset's
// own Lookup, data-field mode, recovery after a refused re-binding, a destroyed lookup dataset and
// the cache's search.
#include "axisgrid/DBLookupDataKx.h"
#include "gridbase/SpecRowKx.h"
#include "platform/db/FieldTypes.h"
#include "tests/axisgrid/AxisGridTestSupport.h"
#include "tests/platform/ArrayDataSet.h"

namespace kx::test {
namespace {

// Pairs (Id, Code) of the grid's table name a row of Labels (A, B, Label); Code alone names the
// rows with A = Code.
class LookupDataFixture : public AxisGridFixture {
protected:
    // The labels are added out of key order, with A = 10 twice and with one Null pair, so a search
    // has to sort them, choose between equal keys and match Null.
    void SetUp() override {
        AxisGridFixture::SetUp();
        Labels = MakeTable(u"Labels");
        AddInteger(Labels, u"A");
        AddInteger(Labels, u"B");
        AddString(Labels, u"Label", 20, true);
        Labels->Open();
        AddLabel(Variant(20), Variant(2), u"twenty/2");
        AddLabel(Variant(10), Variant(1), u"ten/1");
        AddLabel(Null(), Null(), u"none");
        AddLabel(Variant(30), Variant(3), u"thirty/3");
        AddLabel(Variant(10), Variant(2), u"ten/2");
        OpenWithRows();
        // The last row, Id 3, loses its Code here and becomes the row with a Null key that the
        // tests below rely on.
        Table->Last();
        Table->Edit();
        Table->FieldByName(u"Code")->Clear();
        Table->Post();
        // The tests that read DisplayText without moving first expect to stand on Id 1, Code 10.
        Table->First();
        Bind();
        Grid->BeginLayout();
        Grid->AxisBars()->Clear();
        Bar = Grid->AxisBars()->Add();
        Bar->SetFieldName(u"Code");
        Grid->EndLayout();
    }
    // The base fixture goes down while Labels is still alive. A test that frees Labels itself has
    // to set the pointer to nullptr, or it would be freed a second time here.
    void TearDown() override {
        AxisGridFixture::TearDown();
        if (Labels != nullptr) {
            Labels->Free();
        }
    }
    // Also called after the lookup is bound; there the Post is the point from which the new label
    // must show.
    void AddLabel(const Variant& A, const Variant& B, const String& Label) {
        Labels->Append();
        Labels->FieldByName(u"A")->SetAsVariant(A);
        Labels->FieldByName(u"B")->SetAsVariant(B);
        Labels->FieldByName(u"Label")->SetAsString(Label);
        Labels->Post();
    }
    // Both key lists are separated by semicolons and matched by position: Id;Code with B;A
    // compares Id with B and Code with A, so the row Id 1, Code 10 finds A = 10, B = 1, which is
    // ten/1.
    void BindLookup(const String& Keys, const String& LookupKeys) {
        TDBLookupDataKx* L = Bar->LookupParams();
        L->SetKeyFieldNames(Keys);
        L->SetLookupDataSet(Labels);
        L->SetLookupKeyFieldNames(LookupKeys);
        L->SetLookupDisplayFieldName(u"Label");
    }
    // The bar's text on every row of the grid's table.
    std::vector<String> Texts() {
        // DisplayText answers for the table's current record, so the cursor has to visit every
        // row. It ends on the first row, whatever row it stood on before.
        std::vector<String> Result;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result.push_back(Bar->DisplayText());
        }
        Table->First();
        return Result;
    }

    TMemTableKx* Labels = nullptr;
    TAxisBarKx* Bar = nullptr;
};

// Reads the texts with the cache on, then with it off, and expects the same answers. With Code
// alone, key 10 fits both ten/1 and ten/2, and both ways must settle on ten/1, the label added
// first.
TEST_F(LookupDataFixture, TheCacheAnswersAsTheDataSetsOwnLookup) {
    struct Case {
        const char* Name;
        const char16_t* Keys;
        const char16_t* LookupKeys;
        std::vector<String> Expected; // rows Id 1..3, Code 10, 20, Null
    };
    const Case Cases[] = {
        {"one field", u"Code", u"A", {u"ten/1", u"twenty/2", u"none"}},
        {"two fields", u"Id;Code", u"B;A", {u"ten/1", u"twenty/2", u""}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        BindLookup(C.Keys, C.LookupKeys);
        ASSERT_TRUE(Bar->LookupParams()->LookupActive());
        // No test line sets the bar type; it follows from the lookup binding.
        ASSERT_EQ(Bar->GetBarType(), ctLookupField);
        // Both labels with A = 10 and the one with Null keys have entries of their own.
        EXPECT_EQ(Bar->LookupParams()->LookupListCache()->Count(), 5);
        const std::vector<String> Cached = Texts();
        Bar->LookupParams()->SetLookupCache(false);
        EXPECT_EQ(Bar->LookupParams()->LookupListCache()->Count(), 0) << "switching the cache off empties it";
        EXPECT_EQ(Texts(), Cached);
        // The next case binds the same bar again and expects a filled cache, so it has to be on by
        // then.
        Bar->LookupParams()->SetLookupCache(true);
        // With two fields the text of the Null row is checked only for agreement between the two
        // ways, in the comparison of Texts with Cached above.
        if (std::string(C.Name) == "one field") {
            EXPECT_EQ(Cached, C.Expected);
        } else {
            // Row 3 has Id 3 and a Null code: no label has B = 3 with a Null A.
            EXPECT_EQ(std::vector<String>(Cached.begin(), Cached.end() - 1),
                      std::vector<String>(C.Expected.begin(), C.Expected.end() - 1));
        }
    }
}

TEST_F(LookupDataFixture, RenamedAddedAndDeletedLookupRowsShowAtOnce) {
    // The cache was read on binding only: a renamed, added or deleted lookup row kept showing its
    // old text until the lookup table was opened again.
    BindLookup(u"Code", u"A");
    // Code 40 has no label yet, so the third row shows an empty text until forty is added below.
    Table->Last();
    Table->Edit();
    Table->FieldByName(u"Code")->SetAsInteger(40);
    Table->Post();
    // One label per key from here on, so that each text has one answer.
    ASSERT_TRUE(Labels->Locate(u"Label", Variant(u"ten/2"), {}));
    Labels->Delete();
    ASSERT_EQ(Texts(), (std::vector<String>{u"ten/1", u"twenty/2", u""}));

    ASSERT_TRUE(Labels->Locate(u"Label", Variant(u"ten/1"), {}));
    Labels->Edit();
    Labels->FieldByName(u"Label")->SetAsString(u"TEN");
    // B is neither a key nor the display field of this binding; changing it along with the label
    // must leave the match on A as it was.
    Labels->FieldByName(u"B")->SetAsInteger(7);
    // Texts moves the cursor of the grid's table, not that of Labels, so the edit of the label is
    // still pending while the texts are read.
    EXPECT_EQ(Texts()[0], u"ten/1") << "nothing shows before the post";
    Labels->Post();
    EXPECT_EQ(Texts(), (std::vector<String>{u"TEN", u"twenty/2", u""})) << "renamed";

    AddLabel(Variant(40), Variant(4), u"forty");
    EXPECT_EQ(Texts(), (std::vector<String>{u"TEN", u"twenty/2", u"forty"})) << "added";

    ASSERT_TRUE(Labels->Locate(u"Label", Variant(u"twenty/2"), {}));
    Labels->Delete();
    EXPECT_EQ(Texts(), (std::vector<String>{u"TEN", u"", u"forty"})) << "deleted";
    // Five labels, less ten/2, plus forty, less twenty/2, leave 4.
    EXPECT_EQ(Bar->LookupParams()->LookupListCache()->Count(), 4);
}

// The special row's text can replace a label in two ways: the key equals its value, here 20, or
// the key is Null and ShowIfNotInKeyList is on. Both need the row to be visible.
TEST_F(LookupDataFixture, AVisibleSpecialRowStandsForItsValueAndForNullKeys) {
    BindLookup(u"Code", u"A");
    TSpecRowKx* Spec = Bar->DropDownSpecRow();
    Spec->SetCellsText(u"(special)");
    Spec->SetValue(Variant(20));
    // Off at first, so that the Null row can show its own label before the switch is tried.
    Spec->SetShowIfNotInKeyList(false);
    Table->Next(); // Code 20
    EXPECT_EQ(Bar->DisplayText(), u"twenty/2") << "an invisible special row stands for nothing";
    Spec->SetVisible(true);
    EXPECT_EQ(Bar->DisplayText(), u"(special)");
    EXPECT_EQ(Bar->LookupEditText(), u"(special)");
    // Only the text is replaced: the key being edited is still 20.
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 20);
    Table->Next(); // Code Null
    EXPECT_EQ(Bar->DisplayText(), u"none") << "the Null key's own label";
    // With the switch on, the special row wins even though Labels has a label for the Null key.
    Spec->SetShowIfNotInKeyList(true);
    EXPECT_EQ(Bar->DisplayText(), u"(special)");
}

TEST_F(LookupDataFixture, EmptyKeyNamesLeaveTheBindingInactive) {
    // The lookup dataset, its key and the display field are set as usual, so the empty key side
    // alone keeps the binding inactive.
    BindLookup(u"", u"A");
    EXPECT_EQ(Bar->LookupParams()->KeyFieldNames(), u"");
    EXPECT_FALSE(Bar->LookupParams()->LookupActive());
    // An inactive binding answers Null and does not raise.
    EXPECT_TRUE(Bar->LookupParams()->GetLookupValue().IsNull());
}

TEST_F(LookupDataFixture, AfterACircularLinkErrorTheBindingFollowsTheNextChange) {
    // A detail of the grid's own data source may not be the lookup dataset.
    TMemTableKx* Detail = MakeTable(u"Detail");
    AddInteger(Detail, u"A");
    AddString(Detail, u"Label", 20, true);
    // Source is the grid's own data source, so a lookup into Detail would make the grid depend on
    // a dataset that itself follows the grid's table.
    Detail->SetMasterSource(Source);
    Detail->Open();
    TDBLookupDataKx* L = Bar->LookupParams();
    L->SetKeyFieldNames(u"Code");
    L->SetLookupKeyFieldNames(u"A");
    L->SetLookupDisplayFieldName(u"Label");
    EXPECT_EQ(MessageOf([&] { L->SetLookupDataSet(Detail); }), u"Circular datalinks are not allowed");
    // The refused dataset still counts after the error: changing a key name raises as well, until
    // SetLookupDataSet is given a dataset that is allowed.
    EXPECT_THROW(L->SetKeyFieldNames(u"Id"), EDatabaseError) << "the key side refuses too";
    L->SetLookupDataSet(Labels);
    // The key name is set once more because the refused call above tried to change it to Id.
    L->SetKeyFieldNames(u"Code");
    ASSERT_EQ(L->KeyFields().size(), 1u) << "the key side was bound again";
    EXPECT_TRUE(L->LookupActive());
    EXPECT_EQ(Bar->DisplayText(), u"ten/1");
    // TearDown frees Labels but not this dataset, so the test does it.
    Detail->Free();
}

TEST_F(LookupDataFixture, ADestroyedLookupDataSetIsForgotten) {
    BindLookup(u"Code", u"A");
    ASSERT_TRUE(Bar->LookupParams()->LookupActive());
    Labels->Free();
    // Keeps TearDown from freeing the dataset again.
    Labels = nullptr;
    EXPECT_EQ(Bar->LookupParams()->LookupDataSet(), nullptr);
    EXPECT_EQ(Bar->LookupParams()->LookupListSource()->DataSet(), nullptr);
    EXPECT_FALSE(Bar->LookupParams()->LookupActive());
    // Without a lookup the bar falls back to the field's own value, Code 10.
    EXPECT_EQ(Bar->DisplayText(), u"10");
    EXPECT_EQ(Bar->ColumnLookupListDataSet(), nullptr);
    // A second record makes the bar work out a new text after the dataset has gone.
    Table->Next();
    EXPECT_NO_THROW(Bar->DisplayText());
}

// Uses the cache's list without a grid. The keys are added as 3, Null, 1, 2, and SortData is
// called before the first search.
TEST(LookupListKx, SortsNullFirstAndFindsArraysAndSingleKeys) {
    TLookupListKx List;
    List.Add(Variant(3), Variant(u"c"));
    List.Add(Null(), Variant(u"null"));
    List.Add(Variant(1), Variant(u"a"));
    List.Add(Variant(2), Variant(u"b"));
    List.SortData();
    EXPECT_TRUE(List.Items(0).KeyValue.IsNull());
    EXPECT_EQ(List.ValueOfKey(Variant(2)).AsString(), u"b");
    EXPECT_EQ(List.ValueOfKey(Null()).AsString(), u"null");
    // Unassigned tells a missing key from a key that was found with a Null value.
    EXPECT_TRUE(List.ValueOfKey(Variant(7)).IsEmpty()) << "absent keys give Unassigned";

    TLookupListKx Pairs;
    // Keys of several fields are arrays. They are added in descending order, so SortData has to
    // compare them element by element to put (1, 2) before (2, 1).
    Pairs.Add(VarArrayOf({Variant(2), Variant(1)}), Variant(u"2-1"));
    Pairs.Add(VarArrayOf({Variant(1), Variant(2)}), Variant(u"1-2"));
    Pairs.SortData();
    EXPECT_EQ(Pairs.ValueOfKey(VarArrayOf({Variant(1), Variant(2)})).AsString(), u"1-2");
    // Keys of one list must have one shape; a mismatch raises and is not reported as an absent
    // key.
    EXPECT_THROW(Pairs.ValueOfKey(Variant(1)), Exception) << "an array and a single value do not compare";
}

// A grid over an array dataset whose field City is a platform lookup field into Cities.
TEST_F(AxisGridFixture, ABarOnALookupFieldReadsTheFieldsSettingsAndRefusesOwnOnes) {
    auto* Cities = New<TArrayDataSet>(nullptr);
    Cities->FieldDefs().Add(u"CityID", ftInteger);
    Cities->FieldDefs().Add(u"CityName", ftString, 30);
    Cities->AddRow({Variant(1), Variant(u"Minsk")});
    Cities->AddRow({Variant(2), Variant(u"Vilnius")});
    auto* People = New<TArrayDataSet>(nullptr);
    People->FieldDefs().Add(u"ID", ftInteger);
    People->FieldDefs().Add(u"CityID", ftInteger);
    People->AddRow({Variant(10), Variant(2)});
    // The fields are created by hand because City is a lookup field and has no column among the
    // FieldDefs.
    auto* Id = New<TIntegerField>(People);
    Id->SetFieldName(u"ID");
    Id->SetDataSet(People);
    auto* CityId = New<TIntegerField>(People);
    CityId->SetFieldName(u"CityID");
    CityId->SetDataSet(People);
    auto* City = New<TStringField>(People);
    City->SetFieldName(u"City");
    City->SetFieldKind(fkLookup);
    City->SetLookupDataSet(Cities);
    City->SetKeyFields(u"CityID");
    City->SetLookupKeyFields(u"CityID");
    City->SetLookupResultField(u"CityName");
    City->SetDataSet(People);
    // NoKeys starts with the same valid settings as City, since the dataset could not be opened
    // otherwise; its key fields are emptied further down.
    auto* NoKeys = New<TStringField>(People);
    NoKeys->SetFieldName(u"NoKeys");
    NoKeys->SetFieldKind(fkLookup);
    NoKeys->SetLookupDataSet(Cities);
    NoKeys->SetKeyFields(u"CityID");
    NoKeys->SetLookupKeyFields(u"CityID");
    NoKeys->SetLookupResultField(u"CityName");
    NoKeys->SetDataSet(People);
    People->Open();
    auto* PeopleSource = New<TDataSource>(nullptr);
    PeopleSource->SetDataSet(People);
    TTestAxisGrid* G = NewGrid();
    G->SetDataSourceProp(PeopleSource);
    G->BeginLayout();
    G->AxisBars()->Clear();
    TAxisBarKx* Bar = G->AxisBars()->Add();
    Bar->SetFieldName(u"City");
    TAxisBarKx* Loose = G->AxisBars()->Add();
    Loose->SetFieldName(u"NoKeys");
    G->EndLayout();

    TDBLookupDataKx* L = Bar->LookupParams();
    ASSERT_NE(Bar->Field(), nullptr);
    // In this mode the bar takes its lookup settings from the field: it has none of its own to
    // store, the getters pass on the field's names, and the setters raise.
    EXPECT_TRUE(L->LookupInDataField());
    EXPECT_FALSE(L->LookupDataIsStored());
    EXPECT_EQ(L->KeyFieldNames(), u"CityID");
    EXPECT_EQ(L->LookupKeyFieldNames(), u"CityID");
    EXPECT_EQ(L->LookupDisplayFieldName(), u"CityName");
    EXPECT_EQ(L->LookupDataSet(), Cities);
    EXPECT_TRUE(L->LookupActive());
    // The only person has CityID 2, which is Vilnius.
    EXPECT_EQ(Bar->DisplayText(), u"Vilnius");
    EXPECT_EQ(MessageOf([&] { L->SetKeyFieldNames(u"ID"); }), u"Property already defined by lookup field");
    EXPECT_EQ(MessageOf([&] { L->SetLookupDataSet(nullptr); }), u"Property already defined by lookup field");

    // Stepping writes to the key field CityID and not to City itself: the value goes from 2,
    // Vilnius, to 1, Minsk.
    Bar->StepCellValue(1.0L);
    EXPECT_EQ(CityId->AsInteger(), 1) << "the next lookup row's key";
    // The step leaves the record in edit state, so it is posted before the dataset is closed.
    People->Post();
    // The platform checks a lookup field's settings only when opening.
    People->Close();
    NoKeys->SetKeyFields(u"");
    // The bar keeps its field while the dataset is closed, so the step below does reach a lookup
    // field without keys.
    ASSERT_EQ(Loose->Field(), NoKeys);
    EXPECT_NO_THROW(Loose->StepCellValue(1.0L)) << "a lookup field without key fields is refused quietly";

    // The order matters: the grid lets go of the source first, then the source and People are
    // freed, and Cities goes last because the fields of People point to it.
    G->SetDataSourceProp(nullptr);
    PeopleSource->Free();
    People->Free();
    Cities->Free();
}

} // namespace
} // namespace kx::test
