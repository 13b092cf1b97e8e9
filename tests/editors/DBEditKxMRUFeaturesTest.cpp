// The MRU list of a box bound to a table, its items generated from the column's values through
// the features object registered for the table's class.
#include "EditorsTestSupport.h"

#include "gridbase/CustomListboxKx.h"
#include "gridbase/DataSetFeaturesKx.h"
#include "gridbase/MRUListKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/Field.h"

namespace kx::test {
namespace {

// Fills a field's values from the table's own distinct-value list.
class TTableFeatures : public TDataSetFeaturesKx {
public:
    // The cast is unchecked and holds because the tests register this object for TMemTableKx's
    // class alone.
    void FillFieldUniqueValues(TField* Field, TStrings* Items) override {
        auto* Table = static_cast<TMemTableKx*>(Field->DataSet());
        Items->Assign(&Table->FieldValueListFor(Field->FieldName())->GetValues());
    }
};

class DBEditKxMRUFeaturesTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        AppendRow(3, u"three", 3, u"");
        AppendRow(4, u"two", 4, u""); // repeated: listed once
        Table->First();
        Box = PutBox(10, u"Name");
        Box->MRUList()->SetActive(true);
        // Registration is left to the tests, since one of them needs to see the box before
        // anything is registered.
        Box->MRUList()->SetListSourceKind(lskDataSetFieldValuesKx);
        Focus(Box);
    }
    void TearDown() override {
        // The registration was given the address of the member Features, so it must end before the
        // fixture object does; TearDown runs even when an ASSERT ends a test early.
        UnregisterDataSetFeatures(TMemTableKx::StaticClass());
        EditorsFixture::TearDown();
    }

    TTableFeatures Features;
    TDBEditKx* Box = nullptr;
};

TEST_F(DBEditKxMRUFeaturesTest, TheListOffersTheColumnsValuesThatBeginWithTheTypedText) {
    RegisterDataSetFeatures(TMemTableKx::StaticClass(), &Features);
    // With everything selected the typed "t" replaces the field's text, so the list is narrowed by
    // "t" alone.
    Box->SelectAll();
    Type(u"t");
    ASSERT_TRUE(Box->MRUList()->DroppedDown());
    // "one" does not begin with "t" and the repeated "two" counts once, which leaves two items;
    // "three" is expected first although a "two" stands in an earlier row.
    ASSERT_EQ(Box->MRUListBox()->Count(), 2);
    EXPECT_EQ(Box->MRUListBox()->Items()->Strings(0), u"three");
    EXPECT_EQ(Box->MRUListBox()->Items()->Strings(1), u"two");
    Stroke(VK_DOWN);
    Stroke(VK_RETURN);
    EXPECT_EQ(Box->Text(), u"three");
}

TEST_F(DBEditKxMRUFeaturesTest, WithoutFeaturesOrWithAClosedTableNothingIsGenerated) {
    TOwnedPtr<TStringList> Items(New<TStringList>());
    Box->FillMRUAutogenItems(nullptr, Items.get());
    EXPECT_EQ(Items->Count(), 0) << "nothing registered";

    RegisterDataSetFeatures(TMemTableKx::StaticClass(), &Features);
    Box->FillMRUAutogenItems(nullptr, Items.get());
    EXPECT_EQ(Items->Count(), 3);
    // Emptied so that the 0 below cannot be blurred by the three values of the call before.
    Items->Clear();
    Table->Close();
    Box->FillMRUAutogenItems(nullptr, Items.get());
    EXPECT_EQ(Items->Count(), 0) << "a closed table is not asked";
}

} // namespace
} // namespace kx::test
