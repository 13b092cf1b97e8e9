// OrderByListKxTest.cpp: the sort-order tokenizer and parser with its messages.
#include "gridbase/OrderByListKx.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace kx {
namespace {

// Resolves a fixed set of names, as the records views resolve theirs.
class TNamedOrderByList : public TOrderByList {
protected:
    // Stores the index in MTFieldIndex and leaves the item's FieldIndex alone, which is why
    // Describe can expect that one to remain -1.
    void SetItemFieldIndex(TOrderByItemKx* Item, int FieldIndex) override { Item->MTFieldIndex = FieldIndex; }
    // The map lookup is exact and case-sensitive, so "Name" and "name" need an entry each. A
    // result of -1 means the name is unknown, and the parser turns it into its "not found"
    // message.
    int FindFieldIndex(const String& Name) const override {
        static const std::map<String, int> Fields = {{u"Name", 0}, {u"name", 0}, {u"Order Date", 1},
                                                     {u"A", 2},    {u"B", 3},    {u"A,B C", 4}};
        const auto It = Fields.find(Name);
        return It == Fields.end() ? -1 : It->second;
    }
};

// Lets unique_ptr release a list through Free, the counterpart of New, instead of a plain delete.
struct FreeList {
    void operator()(TOrderByList* List) const { List->Free(); }
};

class OrderByListKxTest : public ::testing::Test {
protected:
    // "index:D|A ..." for each item, so a table of cases can compare whole lists.
    String Describe() const {
        String Text;
        for (int I = 0; I < List->Count(); ++I) {
            const TOrderByItemKx* Item = List->GetItem(I);
            // The index becomes a single character, so this form works for indexes 0 to 9; the map
            // above stops at 4. An item with index 3 and Desc set reads "3:D".
            Text += (I ? u" " : u"") + String(1, Char(u'0' + Item->MTFieldIndex)) + (Item->Desc ? u":D" : u":A");
            EXPECT_EQ(Item->FieldIndex, -1);
            EXPECT_EQ(Item->ExtObjIndex, 0);
            EXPECT_EQ(Item->DataType, ftUnknown);
        }
        return Text;
    }

    std::unique_ptr<TOrderByList, FreeList> List{New<TNamedOrderByList>()};
};

struct ParseCase {
    const char16_t* Text;
    const char16_t* Items;   // as Describe() gives them on success
    const char16_t* Message; // nullptr on success
};

TEST_F(OrderByListKxTest, ParseTableWithItsMessages) {
    // The odd cases fix the grammar: after one direction word a second is ignored, an unclosed
    // bracket runs to the end of the text, and a tab does not separate tokens, so "A\tDESC" is
    // looked up as one name. In "A,,B" the second comma stands where a name is expected and is
    // reported as one.
    const ParseCase Cases[] = {
        {u"", u"", nullptr},
        {u"   ", u"", nullptr},
        {u"Name", u"0:A", nullptr},
        {u"name desc, [Order Date] ASC;", u"0:D 1:A", nullptr},
        {u"A DESC ASC", u"2:D", nullptr},
        {u"A Desc;B", u"2:D 3:A", nullptr},
        {u"[A,B C]", u"4:A", nullptr},
        {u"[A", u"2:A", nullptr},
        {u"A,,B", nullptr, u" Field - \",\" not found."},
        {u"A B", nullptr, u" Invalid token - \"B\""},
        {u"A\tDESC", nullptr, u" Field - \"A\tDESC\" not found."},
        {u"Nope", nullptr, u" Field - \"Nope\" not found."},
        {u"A, Nope", nullptr, u" Field - \"Nope\" not found."},
    };
    for (const ParseCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&Case - Cases));
        // Starts each case from the known item "3:D". A successful parse must replace it, even
        // with an empty list, and a failed one must leave it.
        List->ParseOrderByStr(u"B DESC");
        if (!Case.Message) {
            List->ParseOrderByStr(Case.Text);
            EXPECT_EQ(Describe(), Case.Items);
            continue;
        }
        try {
            List->ParseOrderByStr(Case.Text);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
        EXPECT_EQ(Describe(), u"3:D") << "a rejected text keeps the previous items";
    }
}

TEST_F(OrderByListKxTest, BaseListRejectsEveryName) {
    // Without the overrides above no name resolves, so blank text is all this list accepts here.
    std::unique_ptr<TOrderByList, FreeList> Plain(New<TOrderByList>());
    EXPECT_NO_THROW(Plain->ParseOrderByStr(u" "));
    try {
        Plain->ParseOrderByStr(u"Name");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u" Field - \"Name\" not found.");
    }
}

TEST(OrderByListKxTokenTest, GetTokenReadsNamesBracketsAndSeparators) {
    const String Exp = u"  ab,[x ;y]  \u0444\u044b\u00FF;";
    const String Expected[] = {u"ab", u",", u"x ;y", u"\u0444\u044b\u00FF", u";", u""};
    // The position is 1-based and GetToken advances it through the reference, so each call resumes
    // where the last one stopped. The text has 17 characters, hence 18 at the end.
    int Position = 1;
    for (const String& Want : Expected) {
        // A leftover value shows that GetToken overwrites the token on each call, including the
        // last one, which finds nothing and must give an empty string.
        String Token = u"stale";
        TOrderByList::GetToken(Exp, Position, Token);
        EXPECT_EQ(Token, Want);
    }
    EXPECT_EQ(Position, static_cast<int>(Exp.size()) + 1);
}

} // namespace
} // namespace kx
