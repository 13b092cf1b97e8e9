// ExtraFiltersKxTest.cpp: the extra-filter collection's rules, the object-reference field without a
// table, and update errors kept in the record until its change is merged.
#include "memtable/ExtraFiltersKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/db/DBConsts.h"

#include <gtest/gtest.h>

#include <memory>

namespace kx {
namespace {

using test::AddInteger;
using test::MakeTable;
using test::MessageOf;

// Checks when extra filters take effect on a table holding Num 1 to 4, and how a record's update
// error lives and ends. Filters is the table's own collection, so a change to an item shows
// directly in the table's RecordCount. One test uses a field with no table at all and needs
// nothing from the fixture.
class ExtraFiltersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = MakeTable(u"T");
        AddInteger(Table, u"Num");
        Table->Open();
        for (int I = 1; I <= 4; ++I) {
            Table->Append();
            Table->FieldByName(u"Num")->SetAsInteger(I);
            Table->Post();
        }
        Filters = Table->ExtraFilters();
    }
    void TearDown() override { Table->Free(); }

    TMemTableKx* Table = nullptr;
    TMemTableFiltersKx* Filters = nullptr;
};

TEST_F(ExtraFiltersTest, AnItemFiltersOnlyWhenActiveWithATextOrAHandler) {
    TMemTableFilterItemKx* Item = Filters->Add();
    Item->SetActive(true);
    EXPECT_FALSE(Item->Filtered());
    EXPECT_EQ(Filters->GetActiveFilterCount(), 0);
    EXPECT_EQ(Table->RecordCount(), 4);
    Item->SetActive(false);
    // An inactive item's text changes nothing until it is activated.
    Item->SetFilter(u"Num > 2");
    EXPECT_EQ(Table->RecordCount(), 4);
    // Activation puts the stored text to work: 3 and 4 pass, 1 and 2 are hidden.
    Item->SetActive(true);
    EXPECT_EQ(Filters->GetActiveFilterCount(), 1);
    EXPECT_EQ(Table->RecordCount(), 2);
    EXPECT_EQ(Filters->IndexOfFilter(Item), 0);
}

TEST_F(ExtraFiltersTest, EndingAnUpdateBracketRefiltersAndAHandlerChangeIsPickedUp) {
    int Limit = 3;
    // The handler reads Limit by reference, so assigning Limit tells the table nothing. The
    // records are judged again only after the bracket or the UpdateExtraFilter call below.
    TMemTableFilterItemKx* Item = Table->AddExtraFilter(u"", [&Limit](TDataSet* DataSet, bool& Accept) {
        Accept = DataSet->FieldByName(u"Num")->AsInteger() <= Limit;
    });
    EXPECT_EQ(Table->RecordCount(), 3);
    Limit = 1;
    Filters->BeginUpdate();
    Filters->EndUpdate();
    EXPECT_EQ(Table->RecordCount(), 1);
    Limit = 2;
    // The same handler is handed back, and that still counts as an update: the new Limit of 2 lets
    // two records through.
    EXPECT_TRUE(Table->UpdateExtraFilter(Item, u"", Item->OnFilterRecord()));
    EXPECT_EQ(Table->RecordCount(), 2);
}

TEST(RefObjectFieldTest, WithoutATableReadAndWriteRaise) {
    // The field has no owner, so the test frees it itself.
    TRefObjectField* Field = New<TRefObjectField>(nullptr);
    Field->SetFieldName(u"Obj");
    EXPECT_EQ(MessageOf([&] { Field->Value(); }), u"Field 'Obj' has no dataset");
    EXPECT_EQ(MessageOf([&] { Field->SetValue(nullptr); }), u"Field 'Obj' has no dataset");
    Field->Free();
}

TEST_F(ExtraFiltersTest, ARecordKeepsItsUpdateErrorUntilItsChangeIsMerged) {
    // With cached updates the posted edit stays pending in the record, which gives MergeChanges
    // something to merge.
    Table->SetCachedUpdates(true);
    Table->First();
    Table->Edit();
    Table->FieldByName(u"Num")->SetAsInteger(10);
    Table->Post();
    TMemoryRecordKx* Rec = Table->Rec();
    auto* Error = New<TUpdateErrorKx>(std::make_unique<EDatabaseError>(u"refused"));
    Rec->SetUpdateError(Error);
    // The table reports the error of its current record, here the one just edited.
    EXPECT_EQ(Table->UpdateError(), Error);
    EXPECT_EQ(Error->ExceptionObject()->Message(), u"refused");
    // Merging drops the error from the record, so the Error pointer is not used after this call.
    Rec->MergeChanges();
    EXPECT_EQ(Rec->UpdateError(), nullptr);
    EXPECT_EQ(Table->UpdateError(), nullptr);
}

} // namespace
} // namespace kx
