// FieldTextKxTest.cpp: the one check on a text a box or cell writes to its field, over every kind
// of string field with a size (plain and fixed-char, 8-bit and wide, GUID): a text the field would cut or
// turn into "?" is refused, through the check and through a box, and the field keeps its value.
#include "EditorsTestSupport.h"

#include "editors/FieldTextKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/FieldTypes.h"
#include "platform/ui/Clipboard.h"

namespace kx::test {
namespace {

class FieldTextKxTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Strings = New<TMemTableKx>(nullptr);
        TMTDataStructKx* Struct = Strings->MemTableData()->DataStruct();
        for (const auto& [Name, Type] : Kinds) {
            auto* Field = Struct->CreateField<TMTStringDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetStringDataType(Type);
            // A GUID column keeps its own size.
            if (Type != fdtGuidKx) {
                Field->SetSize(6);
            }
        }
        Strings->Open();
        Strings->Append();
        Strings->Post();
        StringSource = New<TDataSource>(nullptr);
        StringSource->SetDataSet(Strings);
    }
    void TearDown() override {
        StringSource->Free();
        Strings->Free();
        EditorsFixture::TearDown();
    }

    static constexpr std::pair<const char16_t*, TStringDataFieldTypesKx> Kinds[] = {
        {u"Ansi", fdtStringKx},     {u"Wide", fdtWideStringKx},
        {u"Fixed", fdtFixedCharKx}, {u"FixedWide", fdtFixedWideCharKx},
        {u"Guid", fdtGuidKx},
    };

    TMemTableKx* Strings = nullptr;
    TDataSource* StringSource = nullptr;
};

// Regression: the check measured only plain and wide string fields against their size and asked
// only plain 8-bit ones for their characters, so a GUID field (8-bit, 38) stored a pasted text of 39
// cut to 38 and "é" as "?", without a beep. Every string kind with a size, fixed-char ones among
// them, is asked, through the check and through a box.
TEST_F(FieldTextKxTest, ATextEveryStringKindWouldChangeIsRefused) {
    const struct {
        const char16_t* Field;
        const char16_t* Text;
        bool Held;
    } Cases[] = {
        {u"Ansi", u"abcdefgh", false},
        {u"Ansi", u"a\u4E2Db", false},
        {u"Ansi", u"abcdef", true},
        {u"Wide", u"abcdefgh", false},
        {u"Wide", u"a\u4E2Db", true},
        {u"Fixed", u"abcdefgh", false},
        {u"Fixed", u"a\u4E2Db", false},
        {u"Fixed", u"abcdef", true},
        {u"FixedWide", u"abcdefgh", false},
        {u"FixedWide", u"a\u4E2Db", true},
        {u"FixedWide", u"abcdef", true},
        {u"Guid", u"{00000000-0000-0000-0000-0000000000001}", false},
        {u"Guid", u"{0000000\u00E9-0000-0000-0000-000000000000}", false},
        {u"Guid", u"{00000000-0000-0000-0000-000000000001}", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Text));
        TField* Field = Strings->FieldByName(C.Field);
        EXPECT_EQ(FieldHoldsTextKx(Field, C.Text), C.Held);
        // Through a box: pasted over its whole text, then left.
        Strings->Edit();
        Field->SetAsString(u"old");
        Strings->Post();
        TDBEditKx* Box = PutBox(10);
        Box->SetDataSource(StringSource);
        Box->SetDataField(C.Field);
        TDBEditKx* Other = PutBox(60);
        Focus(Box);
        Box->SelectAll();
        Clipboard()->SetAsText(C.Text);
        const int Beeps = HeadlessBackend().BeepCount();
        Box->Perform(WM_PASTE, 0, 0);
        Focus(Other);
        if (Strings->State() != dsBrowse) {
            Strings->Post();
        }
        EXPECT_EQ(HeadlessBackend().BeepCount() != Beeps, !C.Held);
        EXPECT_EQ(Utf16ToUtf8(Field->AsString()), Utf16ToUtf8(C.Held ? String(C.Text) : String(u"old")));
        Box->Free();
        Other->Free();
    }
}

} // namespace
} // namespace kx::test
