// Tests of the parameter bag: name lookup, dummy promotion, duplicate refusal that changes nothing,
// change reports, typed access and copying.
#include "gridbase/DynVarsKx.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kx;

namespace {

// Each test gets a new bag without an owner and a count of the reports that bag has made. Tests
// compare Changes with an earlier reading or start from zero, so a new test must not assume what
// an addition made earlier in its own body has counted.
class DynVarsKxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitDynVarsKxUnit(); }
    void SetUp() override {
        Bag = New<TDynVarsKx>(static_cast<TPersistent*>(nullptr));
        // The handler captures the fixture, so the bag has to be freed while the fixture still
        // exists, which TearDown does. The sender is the bag itself, even when the change was made
        // through one of its variables.
        Bag->OnChange = [this](TObject* Sender) {
            EXPECT_EQ(Sender, Bag);
            ++Changes;
        };
    }
    void TearDown() override { Bag->Free(); }

    // Runs Action, expects the duplicate-name message for Name, and that the bag kept its members.
    template <class F> void ExpectDuplicate(const String& Name, F Action) {
        // Both counters are read before Action runs. Count alone would miss a member that was
        // added and then taken out again; the number of reports can give that away.
        const int CountBefore = Bag->Count();
        const int ChangesBefore = Changes;
        try {
            Action();
            // ADD_FAILURE records the failure without leaving the function, so the two comparisons
            // at the end still run.
            ADD_FAILURE() << "a duplicate name was accepted";
        } catch (const Exception& E) {
            // The message quotes the name that was asked for, not the member it clashes with:
            // creating "A" beside the member "a" has to name "A".
            EXPECT_EQ(E.Message(), u"Переменная с именем '" + Name + u"' уже присутствует в Коллекции");
        }
        EXPECT_EQ(Bag->Count(), CountBefore);
        EXPECT_EQ(Changes, ChangesBefore);
    }

    TDynVarsKx* Bag = nullptr;
    int Changes = 0;
};

TEST_F(DynVarsKxTest, AbsentNameYieldsTheDummyAndReadingChangesNothing) {
    TDynVarKx* Var = Bag->GetDynVar(u"Width");
    ASSERT_NE(Var, nullptr);
    EXPECT_TRUE(Var->IsDummy());
    EXPECT_EQ(Var, Bag->DummyVar());
    EXPECT_EQ(Var->Name(), u"Width");
    // The dummy holds null, and null reads as an empty string, zero or a null pointer depending on
    // the accessor, so callers can read an absent name without checking for it first.
    EXPECT_TRUE(Var->IsNull());
    EXPECT_EQ(Var->AsString(), u"");
    EXPECT_EQ(Var->AsInteger(), 0);
    EXPECT_EQ(Var->AsRefObject(), nullptr);
    EXPECT_EQ(Var->VarCollection(), nullptr);
    EXPECT_EQ(Bag->Count(), 0);
    EXPECT_EQ(Changes, 0);

    // One dummy serves every absent name: it carries the last one asked for.
    EXPECT_EQ(Bag->GetDynVar(u"Height"), Var);
    EXPECT_EQ(Var->Name(), u"Height");
}

TEST_F(DynVarsKxTest, WritingTheDummyPromotesItUnderTheAskedName) {
    TDynVarKx* Var = Bag->GetDynVar(u"Width");
    // The write turns the very object the lookup returned into a member, so Var stays usable and
    // becomes item 0. The bag then needs another dummy, which is why DummyVar() no longer equals
    // Var.
    Var->SetAsInteger(42);
    EXPECT_FALSE(Var->IsDummy());
    EXPECT_EQ(Var->VarCollection(), Bag);
    ASSERT_EQ(Bag->Count(), 1);
    EXPECT_EQ(Bag->GetItem(0), Var);
    EXPECT_NE(Bag->DummyVar(), Var);
    EXPECT_TRUE(Bag->DummyVar()->IsDummy());

    // ASCII case is ignored, so the member answers.
    EXPECT_EQ(Bag->GetDynVar(u"wIDTH"), Var);
    EXPECT_EQ(Bag->GetDynVar(u"WIDTH")->AsInteger(), 42);

    // Every kind of write promotes.
    Bag->GetDynVar(u"Caption")->SetAsString(u"text");
    // The bag serves only as an object at hand; the variable must give the same pointer back.
    Bag->GetDynVar(u"Form")->SetAsRefObject(Bag);
    // Renaming counts as a write, and the dummy joins under the new name. "Renamed" therefore
    // never becomes a member, and the four members are Width, Caption, Form and Other.
    Bag->GetDynVar(u"Renamed")->SetName(u"Other");
    ASSERT_EQ(Bag->Count(), 4);
    EXPECT_EQ(Bag->GetDynVar(u"caption")->AsString(), u"text");
    EXPECT_EQ(Bag->GetDynVar(u"form")->AsRefObject(), Bag);
    EXPECT_NE(Bag->FindDynVar(u"other"), nullptr);
    EXPECT_EQ(Bag->FindDynVar(u"renamed"), nullptr);
}

TEST_F(DynVarsKxTest, NamesDifferingInCyrillicCaseAreDifferent) {
    // Only ASCII letters are matched without regard to case. The two Cyrillic spellings live side
    // by side, and looking up the first must still give 1 and not 2.
    Bag->CreateDynVar(u"Имя", Variant(1));
    EXPECT_EQ(Bag->FindDynVar(u"ИМЯ"), nullptr);
    Bag->CreateDynVar(u"ИМЯ", Variant(2));
    EXPECT_EQ(Bag->Count(), 2);
    EXPECT_EQ(Bag->GetDynVar(u"Имя")->AsInteger(), 1);
}

TEST_F(DynVarsKxTest, DuplicateNamesAreRefusedAndChangeNothing) {
    TDynVarKx* First = Bag->CreateDynVar(u"a", Variant(1));
    TDynVarKx* Second = Bag->CreateDynVar(u"b", Variant(2));

    ExpectDuplicate(u"A", [&] { Bag->CreateDynVar(u"A", Variant(3)); });
    // The clash is found before the name is changed, so Second is still "b" after the exception.
    ExpectDuplicate(u"a", [&] { Second->SetName(u"a"); });
    EXPECT_EQ(Second->Name(), u"b");

    // A dummy named after an absent name that was added since must not join the bag.
    TDynVarKx* Dummy = Bag->GetDynVar(u"c");
    Bag->CreateDynVar(u"c", Variant(4));
    // Taken after "c" was added, so it is 3: a, b and c. The refused write must leave that count,
    // the dummy's state and the member's value 4 as they are.
    const int Count = Bag->Count();
    EXPECT_THROW(Dummy->SetAsInteger(5), Exception);
    EXPECT_EQ(Bag->Count(), Count);
    EXPECT_TRUE(Dummy->IsDummy());
    EXPECT_EQ(Bag->GetDynVar(u"c")->AsInteger(), 4);

    // A dummy renamed directly is checked under its new name.
    ExpectDuplicate(u"a", [&] { Bag->GetDynVar(u"d")->SetName(u"a"); });
    EXPECT_TRUE(Bag->DummyVar()->IsDummy());

    // Renaming a member to its own name, in another case, is no clash.
    First->SetName(u"A");
    EXPECT_EQ(First->Name(), u"A");
}

TEST_F(DynVarsKxTest, PromotedDummyStaysAnOrdinaryMember) {
    TDynVarKx* Stale = Bag->GetDynVar(u"x");
    Stale->SetAsInteger(1); // promoted; a fresh dummy took its place
    TDynVarKx* Fresh = Bag->GetDynVar(u"y");
    ASSERT_NE(Fresh, Stale);

    // The promoted variable is an ordinary member now; writes go to it.
    Stale->SetAsInteger(2);
    EXPECT_EQ(Bag->Count(), 1);
    EXPECT_EQ(Bag->GetDynVar(u"x")->AsInteger(), 2);
}

TEST_F(DynVarsKxTest, AddDynVarMovesAVariableAndRefusesDuplicates) {
    // The second bag belongs to the test and not to the fixture, so the test frees it at the end.
    TDynVarsKx* Other = New<TDynVarsKx>(static_cast<TPersistent*>(nullptr));
    TDynVarKx* Moving = Other->CreateDynVar(u"m", Variant(7));
    TDynVarKx* Clash = Other->CreateDynVar(u"a", Variant(8));
    Bag->CreateDynVar(u"a", Variant(1));

    // Adding a variable that sits in another bag moves it and makes no copy: Other drops from two
    // members to one, and Moving names Bag as its collection.
    Bag->AddDynVar(Moving);
    EXPECT_EQ(Moving->VarCollection(), Bag);
    EXPECT_EQ(Other->Count(), 1);
    EXPECT_EQ(Bag->GetDynVar(u"M")->AsInteger(), 7);

    // The refusal must come before the variable leaves its old bag, otherwise Clash would belong
    // to neither.
    ExpectDuplicate(u"a", [&] { Bag->AddDynVar(Clash); });
    EXPECT_EQ(Clash->VarCollection(), Other);
    Other->Free();
}

TEST_F(DynVarsKxTest, ChangesAreReportedForEveryWriteButAsString) {
    TDynVarKx* Var = Bag->CreateDynVar(u"v", Variant(1));
    struct Write {
        const char* What;
        std::function<void()> Action;
        int Reports;
    };
    // The rows run in order on one variable, and each writes something other than what the row
    // before left, so the table says nothing about writing an equal value. AsString comes last
    // because its result is checked after the loop.
    const Write Writes[] = {
        {"Value", [&] { Var->SetValue(Variant(2)); }, 1},
        {"Name", [&] { Var->SetName(u"w"); }, 1},
        {"AsInteger", [&] { Var->SetAsInteger(3); }, 1},
        {"AsBoolean", [&] { Var->SetAsBoolean(true); }, 1},
        {"AsFloat", [&] { Var->SetAsFloat(1.5); }, 1},
        {"AsCurrency", [&] { Var->SetAsCurrency(Currency::FromScaled(12345)); }, 1},
        {"AsDateTime", [&] { Var->SetAsDateTime(45000.25); }, 1},
        {"AsRefObject", [&] { Var->SetAsRefObject(Bag); }, 1},
        {"AsString", [&] { Var->SetAsString(u"quiet"); }, 0},
    };
    for (const Write& W : Writes) {
        SCOPED_TRACE(W.What);
        const int Before = Changes;
        W.Action();
        EXPECT_EQ(Changes - Before, W.Reports);
    }
    // With no report to go by, reading the value back is what proves that the silent write took
    // place.
    EXPECT_EQ(Var->AsString(), u"quiet");

    // An update bracket holds the reports back and ends with one.
    Bag->BeginUpdate();
    Var->SetAsInteger(5);
    Bag->CreateDynVar(u"z", Variant(6));
    // Read just before the bracket closes, so the single report counted below comes from EndUpdate
    // itself, although two changes were made: a write and an addition.
    const int Held = Changes;
    Bag->EndUpdate();
    EXPECT_EQ(Changes, Held + 1);
}

TEST_F(DynVarsKxTest, TypedReadsConvertAndTreatNullAsZero) {
    TDynVarKx* Var = Bag->CreateDynVar(u"v", Null());
    EXPECT_TRUE(Var->IsNull());
    EXPECT_FALSE(Var->AsBoolean());
    EXPECT_EQ(Var->AsFloat(), 0);
    EXPECT_EQ(Var->AsDateTime(), 0);
    EXPECT_EQ(Var->AsCurrency(), Currency{});
    EXPECT_EQ(Var->AsString(), u"");

    Var->SetValue(Variant(u"12"));
    EXPECT_FALSE(Var->IsNull());
    EXPECT_EQ(Var->AsInteger(), 12);
    EXPECT_EQ(Var->AsFloat(), 12.0);

    Var->SetValue(Variant(u"not a number"));
    // Only null falls back to zero; text that is no number raises an error instead.
    EXPECT_THROW(Var->AsInteger(), EVariantError);

    // Values equal to Unassigned under the Variant rules count as null.
    Var->SetAsInteger(0);
    EXPECT_TRUE(Var->IsNull());
    // An array is not null, and IsNull has to answer for it without raising.
    Var->SetValue(VarArrayOf({Variant(1), Variant(2)}));
    EXPECT_FALSE(Var->IsNull());
}

TEST_F(DynVarsKxTest, DisplayNameShowsNameAndValue) {
    struct DisplayCase {
        const char16_t* Name;
        Variant Value;
        const char16_t* Expected;
    };
    // Null and an unassigned value are shown differently, and an array becomes a question mark. An
    // empty name gets a placeholder if there is a value, as in "(EmptyName)=5"; with neither name
    // nor value the class name is shown.
    const DisplayCase Cases[] = {
        {u"A", Null(), u"A=(Null)"},         {u"", Variant(5), u"(EmptyName)=5"},      {u"B", Variant(), u"B=(Empty)"},
        {u"C", Variant(u"text"), u"C=text"}, {u"D", VarArrayOf({Variant(1)}), u"D=?"}, {u"", Variant(), u"TDynVarKx"},
    };
    for (const DisplayCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Expected));
        // Emptying the bag keeps each case independent of the variable the case before it created.
        Bag->Clear();
        TDynVarKx* Var = Bag->CreateDynVar(Case.Name, Case.Value);
        EXPECT_EQ(Var->DisplayName(), Case.Expected);
    }
}

TEST_F(DynVarsKxTest, AssignCopiesNamesAndValuesBetweenBagKinds) {
    Bag->CreateDynVar(u"a", Variant(1));
    Bag->CreateDynVar(u"b", Variant(u"two"));
    TStringVarsKx* Texts = New<TStringVarsKx>(static_cast<TPersistent*>(nullptr));
    Texts->CreateDynVar(u"old", Variant(u"gone"));

    // Assign replaces the whole content: "old" disappears, the order is kept, and the integer 1
    // arrives as the text "1" because this kind of bag holds strings.
    Texts->Assign(Bag);
    ASSERT_EQ(Texts->Count(), 2);
    EXPECT_EQ(Texts->GetItem(0)->Name(), u"a");
    EXPECT_EQ(Texts->GetItem(0)->Value(), u"1");
    EXPECT_EQ(Texts->GetDynVar(u"B")->Value(), u"two");
    EXPECT_EQ(Texts->FindDynVar(u"old"), nullptr);

    // The dummy of a string bag is promoted by a write too, which brings the count from 2 to 3.
    Texts->GetDynVar(u"c")->SetValue(u"three");
    EXPECT_EQ(Texts->Count(), 3);
    EXPECT_EQ(VarToStr(Texts->FindDynVar(u"c")->Value()), u"three");
    Texts->Free();
}

} // namespace
