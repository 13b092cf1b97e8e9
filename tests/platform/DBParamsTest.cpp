// DBParamsTest.cpp: parameters: the SQL scanner, typed values, lookups by name and the exchange of
// values with fields.
#include "platform/db/Params.h"

#include "ArrayDataSet.h"
#include "platform/classes/Strings.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <functional>

namespace kx {
namespace {

using test::TArrayDataSet;

// Texts are compared as UTF-8 so that a failed comparison shows both sides as readable text,
// Cyrillic included.
std::string U8(const String& Text) {
    return Utf16ToUtf8(Text);
}

// The names of a list joined with "|", to compare a whole list at once.
String NamesOf(const TParams& Params) {
    String Result;
    for (int I = 0; I < Params.Count(); ++I) {
        // The mark goes in front of a name except for the first, so "a" and "B" give "a|B" and an
        // empty list gives an empty text, which the cases without parameters expect.
        Result += (I > 0 ? u"|" : u"") + Params.Items(I)->Name();
    }
    return Result;
}

// Gives a test its own empty, ownerless parameter list. The list is made with New and has to be
// released with Free, which TearDown does even after a failed assertion.
class DBParamsTest : public ::testing::Test {
protected:
    void SetUp() override { Params = New<TParams>(); }
    void TearDown() override { Params->Free(); }

    TParams* Params = nullptr;
};

// One scanner case: the SQL that goes in, the SQL expected back, and the expected parameter names
// in the form NamesOf builds, in order of appearance.
struct ParseCase {
    const char* What;
    const char16_t* SQL;
    const char16_t* Result;
    const char16_t* Names;
};

// A colon opens a parameter only when a name or a quoted name follows directly. In "x := 1; y : z
// :" the colons are followed by "=", a blank and the end of the text, so they stay. In "a::int"
// the pair shrinks to one colon and "int" is no parameter, while '1::2' keeps both colons because
// it is quoted.
constexpr ParseCase ParseCases[] = {
    {"plain names", u"select * from t where a = :a and b=:B", u"select * from t where a = ? and b=?", u"a|B"},
    {"names end at separators and line ends", u"values (:p1,:p2);\r\n:p3\tx", u"values (?,?);\r\n?\tx", u"p1|p2|p3"},
    {"names end at operators", u"where a=:a+1 and b<>:b||'x'", u"where a=?+1 and b<>?||'x'", u"a|b"},
    {"one parameter per mark, repeats included", u":a or :a", u"? or ?", u"a|a"},
    {"quoted texts are skipped", u"where s = ':no' and t = \"x:y\" and u = `:z` and v = :v",
     u"where s = ':no' and t = \"x:y\" and u = `:z` and v = ?", u"v"},
    {"a doubled quote stays inside the text", u"where s = 'it''s :no' and v = :v", u"where s = 'it''s :no' and v = ?",
     u"v"},
    {"another quote kind does not end a text", u"where s = 'say \":no' and v = :v", u"where s = 'say \":no' and v = ?",
     u"v"},
    {"a doubled colon is a plain colon", u"select a::int, '1::2' from t", u"select a:int, '1::2' from t", u""},
    {"quoted names may hold blanks", u"where x = :\"my name\" and y = :'b'", u"where x = ? and y = ?", u"my name|b"},
    {"a colon that starts no name stays", u"x := 1; y : z :", u"x := 1; y : z :", u""},
    {"names in Cyrillic", u"where Имя = :Имя", u"where Имя = ?", u"Имя"},
    {"no parameters", u"select 1", u"select 1", u""},
};

// The cases share one list without clearing it between them. This works because a parse that
// creates parameters replaces the earlier ones: after "a|B" the second case expects just
// "p1|p2|p3", and the last case expects an empty list.
TEST_F(DBParamsTest, ParseSQLMarksParametersOutsideQuotedText) {
    for (const ParseCase& Case : ParseCases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(U8(Params->ParseSQL(Case.SQL, true)), U8(Case.Result));
        EXPECT_EQ(U8(NamesOf(*Params)), U8(Case.Names));
    }
}

TEST_F(DBParamsTest, ParseSQLCreatesParametersOnlyWhenAsked) {
    Params->CreateParam(ftInteger, u"old", ptInput);
    // With false the text is still rewritten to hold "?", but the list is not touched, so "old"
    // survives although the SQL names "a".
    EXPECT_EQ(Params->ParseSQL(u"a = :a", false), u"a = ?");
    EXPECT_EQ(NamesOf(*Params), u"old");

    // With true the list is rebuilt from the SQL, which removes "old". The scanner knows names
    // only, so type and direction stay unknown until someone sets them.
    Params->ParseSQL(u"a = :a and b = :b", true);
    ASSERT_EQ(NamesOf(*Params), u"a|b");
    EXPECT_EQ(Params->Items(0)->DataType(), ftUnknown);
    EXPECT_EQ(Params->Items(0)->ParamType(), ptUnknown);
    EXPECT_TRUE(Params->Items(0)->IsNull());
}

// One setter case: Set is run on a fresh parameter, then Type and Text are what DataType and
// AsString must give.
struct SetterCase {
    const char* What;
    std::function<void(TParam&)> Set;
    TFieldType Type;
    const char16_t* Text;
};

TEST_F(DBParamsTest, TypedSettersFixTheTypeAndReadBack) {
    // Has to outlive the loop below, because AsString formats with these settings when it is
    // called: 2.5 reads "2,5" with a decimal comma, and dates read day first with dots.
    const TFormatSettingsScope Russian(TFormatSettings::Russian()); // texts of numbers and dates
    // Currency carries four decimals, so the scaled 12345 is 1.2345 and the scaled 10000 is 1.
    // Shifting 1 left by 40 gives 1099511627776, which does not fit in 32 bits. Date 0 is the zero
    // day of the date type, 30.12.1899.
    const SetterCase Cases[] = {
        {"integer", [](TParam& P) { P.SetAsInteger(-42); }, ftInteger, u"-42"},
        {"large integer", [](TParam& P) { P.SetAsLargeInt(1LL << 40); }, ftLargeint, u"1099511627776"},
        {"float", [](TParam& P) { P.SetAsFloat(2.5); }, ftFloat, u"2,5"},
        {"currency", [](TParam& P) { P.SetAsCurrency(Currency::FromScaled(12345)); }, ftCurrency, u"1,2345"},
        {"boolean", [](TParam& P) { P.SetAsBoolean(true); }, ftBoolean, u"True"},
        {"string", [](TParam& P) { P.SetAsString(u"Привет"); }, ftString, u"Привет"},
        {"wide string", [](TParam& P) { P.SetAsWideString(u"x"); }, ftWideString, u"x"},
        {"memo", [](TParam& P) { P.SetAsMemo(u"a\r\nb"); }, ftMemo, u"a\r\nb"},
        {"blob",
         [](TParam& P) {
             // The bytes 0x41 and 0x42 are the letters A and B, so the blob reads back as the text
             // "AB".
             P.SetAsBlob({0x41, 0x42});
         },
         ftBlob, u"AB"},
        {"a typed setter wins over the type set before",
         [](TParam& P) {
             P.SetAsString(u"1");
             // A typed setter replaces the type, here string by integer. SetValue further down
             // behaves differently: it converts to a type that is already set.
             P.SetAsInteger(7);
         },
         ftInteger, u"7"},
        {"a text setter keeps fixed width",
         [](TParam& P) {
             // Fixed-width text is still text, so SetAsString has no reason to turn ftFixedChar
             // into ftString.
             P.SetDataType(ftFixedChar);
             P.SetAsString(u"ab");
         },
         ftFixedChar, u"ab"},
        {"a value keeps a type set before",
         [](TParam& P) {
             P.SetDataType(ftString);
             // The integer 5 does not make this an integer parameter: the type was chosen first
             // and remains ftString. Only a parameter without a type takes it from the value, as
             // the next case shows.
             P.SetValue(5);
         },
         ftString, u"5"},
        {"a value gives the type while there is none", [](TParam& P) { P.SetValue(short(5)); }, ftSmallint, u"5"},
        {"a currency value is taken as BCD", [](TParam& P) { P.SetValue(Currency::FromScaled(10000)); }, ftBCD, u"1"},
        {"a date value", [](TParam& P) { P.SetValue(VarFromDateTime(0)); }, ftDateTime, u"30.12.1899"},
    };
    for (const SetterCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // A new parameter for the case keeps the type left by one setter from influencing the
        // next, which matters for those that respect an existing type.
        TParam* Param = Params->Add();
        Case.Set(*Param);
        EXPECT_EQ(Param->DataType(), Case.Type);
        EXPECT_EQ(U8(Param->AsString()), U8(Case.Text));
        EXPECT_TRUE(Param->Bound());
        EXPECT_FALSE(Param->IsNull());
    }
    TParam* Param = Params->Add();
    // Getters convert from whatever is stored: the text "12" reads as the number 12 and as a blob
    // of its two characters.
    Param->SetAsString(u"12");
    EXPECT_EQ(Param->AsInteger(), 12);
    EXPECT_EQ(Param->AsBlob(), TBytes({'1', '2'}));
    // A date is a count of days with the time as fraction, so 1.5 is noon of 31.12.1899 and
    // AsFloat returns the same number.
    Param->SetAsDateTime(1.5);
    EXPECT_EQ(Param->AsDateTime(), 1.5);
    EXPECT_EQ(Param->AsFloat(), 1.5);
    Param->SetAsString(u"abc");
    // Text that is no number raises an error on reading. It does not quietly become 0, which is
    // reserved for a parameter without a value.
    EXPECT_THROW(Param->AsInteger(), EVariantError);
}

TEST_F(DBParamsTest, NullEmptyAndBoundFollowTheValue) {
    TParam* Param = Params->Add();
    // A fresh parameter is null and unbound, yet its getters do not throw: they give 0, an empty
    // text and false.
    EXPECT_TRUE(Param->IsNull());
    EXPECT_FALSE(Param->Bound());
    EXPECT_EQ(Param->AsInteger(), 0);
    EXPECT_EQ(Param->AsString(), u"");
    EXPECT_FALSE(Param->AsBoolean());

    Param->SetValue(Null()); // an explicit null is a bound value
    EXPECT_TRUE(Param->IsNull());
    EXPECT_TRUE(Param->Bound());

    Param->SetAsInteger(3);
    Param->Clear(); // clearing keeps the binding
    EXPECT_TRUE(Param->IsNull());
    EXPECT_TRUE(Param->Bound());
    // Clear leaves an empty value, not an explicit null, and keeps the type, so the parameter can
    // be filled again as an integer.
    EXPECT_TRUE(Param->Value().IsEmpty());
    EXPECT_EQ(Param->DataType(), ftInteger);

    // Assigning an unassigned value is the way to lose the binding through SetValue. Null() above
    // and Clear both left the parameter bound.
    Param->SetValue(Unassigned());
    EXPECT_FALSE(Param->Bound());
}

TEST_F(DBParamsTest, ChangingTheTypeConvertsTheValueOrDropsIt) {
    TParam* Param = Params->Add();
    Param->SetAsString(u"12");
    // Changing the type converts the stored value itself, not just the label: the text "12"
    // becomes a varInteger, and turns back into text below.
    Param->SetDataType(ftInteger);
    EXPECT_EQ(VarType(Param->Value()), varInteger);
    EXPECT_EQ(Param->AsInteger(), 12);

    Param->SetDataType(ftString);
    EXPECT_TRUE(VarIsStr(Param->Value()));
    EXPECT_EQ(Param->AsString(), u"12");

    Param->SetAsString(u"twelve");
    // "twelve" cannot become an integer, so the value is dropped without an exception and the new
    // type stands. Reading such text through AsInteger would throw instead.
    Param->SetDataType(ftInteger);
    EXPECT_TRUE(Param->IsNull());
    EXPECT_EQ(Param->DataType(), ftInteger);
}

TEST_F(DBParamsTest, LookupsIgnoreCaseAndMissingNamesAreRefused) {
    Params->CreateParam(ftInteger, u"Код", ptInput);
    TParam* Second = Params->CreateParam(ftString, u"Name", ptOutput);
    EXPECT_EQ(Params->FindParam(u"NAME"), Second);
    // Case is ignored beyond ASCII too: the lower-case Cyrillic name finds the parameter created
    // with a capital letter.
    EXPECT_EQ(Params->FindParam(u"код"), Params->Items(0));
    EXPECT_EQ(Params->ParamByName(u"name"), Second);
    // The whole name has to match, a prefix is not enough. FindParam answers a miss with null,
    // whereas ParamByName throws, as shown below.
    EXPECT_EQ(Params->FindParam(u"Nam"), nullptr);
    EXPECT_EQ(Second->ParamType(), ptOutput);
    EXPECT_EQ(Second->DisplayName(), u"Name");

    struct Case {
        TComponent* Owner;
        const char16_t* Message;
    };
    // The dataset is never opened. It is needed just as the owner of a list, since its name
    // becomes the prefix of the error message.
    TArrayDataSet* Query = New<TArrayDataSet>(nullptr);
    Query->SetName(u"Query1");
    TParams* Owned = New<TParams>(Query);
    const Case Cases[] = {
        {nullptr, u"Parameter 'Missing' not found"},
        {Query, u"Query1: Parameter 'Missing' not found"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(U8(C.Message));
        const TParams* List = C.Owner ? Owned : Params;
        try {
            List->ParamByName(u"Missing");
            // ADD_FAILURE records the failure and goes on, so the second case still runs and the
            // Free calls after the loop are reached.
            ADD_FAILURE() << "no exception";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(U8(E.Message()), U8(C.Message));
        }
    }
    EXPECT_EQ(Owned->DataSet(), Query);
    // The list refers to the dataset as its owner, so it is freed while the dataset still exists.
    Owned->Free();
    Query->Free();
}

TEST_F(DBParamsTest, ParamValuesReadAndWriteNameLists) {
    Params->CreateParam(ftInteger, u"a", ptInput)->SetAsInteger(1);
    Params->CreateParam(ftString, u"b", ptInput)->SetAsString(u"x");
    Params->CreateParam(ftInteger, u"c", ptInput)->SetAsInteger(3);

    // Values come in the order of the requested names, not of the list: "c; A" gives 3 and then 1.
    // The blank after the semicolon and the case of the name do not matter.
    const Variant Values = Params->ParamValues(u"c; A");
    ASSERT_TRUE(Values.IsArray());
    EXPECT_EQ(Values.GetElement(0).AsInteger(), 3);
    EXPECT_EQ(Values.GetElement(1).AsInteger(), 1);
    // A single name gives the plain value and not an array of one element.
    EXPECT_EQ(Params->ParamValues(u"b").AsString(), u"x");

    // Array elements are matched to names by position: "a" takes 10 and "b" takes "y".
    Params->SetParamValues(u"a;b", VarArrayOf({Variant(10), Variant(u"y")}));
    EXPECT_EQ(Params->ParamByName(u"a")->AsInteger(), 10);
    EXPECT_EQ(Params->ParamByName(u"b")->AsString(), u"y");
    Params->SetParamValues(u"a;c", Null()); // one value for all
    EXPECT_TRUE(Params->ParamByName(u"a")->IsNull());
    EXPECT_TRUE(Params->ParamByName(u"c")->IsNull());

    // A refused list changes nothing: an unknown name, an array too short.
    Params->ParamByName(u"a")->SetAsInteger(1);
    // The valid name stands first on purpose: had the values been written while the names were
    // still being looked up, "a" would now be 5 and not 1.
    EXPECT_THROW(Params->SetParamValues(u"a;zz", VarArrayOf({Variant(5), Variant(6)})), EDatabaseError);
    EXPECT_THROW(Params->SetParamValues(u"a;b", VarArrayOf({Variant(5)})), EVariantError);
    EXPECT_EQ(Params->ParamByName(u"a")->AsInteger(), 1);
    EXPECT_EQ(Params->ParamByName(u"b")->AsString(), u"y");
}

TEST_F(DBParamsTest, ListsCopyCompareAndTakeValuesByName) {
    TParam* A = Params->CreateParam(ftInteger, u"a", ptInput);
    A->SetAsInteger(1);
    A->SetSize(4);
    Params->CreateParam(ftBlob, u"b", ptInputOutput)->SetAsBlob({1, 2, 3});

    TParams* Copy = New<TParams>();
    Copy->Assign(Params);
    // Equality is asked from both sides, because the comparison must not depend on which list it
    // is called on.
    EXPECT_TRUE(Copy->IsEqual(Params));
    EXPECT_TRUE(Params->IsEqual(Copy));
    EXPECT_EQ(Copy->Items(0)->Size(), 4);
    EXPECT_EQ(Copy->Items(1)->ParamType(), ptInputOutput);

    Copy->Items(1)->SetAsBlob({1, 2, 4});
    EXPECT_FALSE(Copy->IsEqual(Params));
    Copy->Items(1)->SetAsBlob({1, 2, 3});
    // The blob has just been restored, so the dropped binding of the first parameter is the
    // difference left between the lists.
    Copy->Items(0)->SetBound(false);
    EXPECT_FALSE(Params->IsEqual(Copy));

    // Values travel by name and without regard to case: "B" receives the blob of "b", while "z"
    // has no counterpart in the source and stays null.
    TParams* Target = New<TParams>();
    TParam* Other = Target->CreateParam(ftUnknown, u"B", ptOutput);
    Target->CreateParam(ftUnknown, u"z", ptInput);
    Target->AssignValues(Params);
    EXPECT_EQ(Other->AsBlob(), TBytes({1, 2, 3}));
    EXPECT_EQ(Other->ParamType(), ptOutput); // a set direction is kept
    EXPECT_TRUE(Target->Items(1)->IsNull());
    Target->Free();
    Copy->Free();
}

// Adds an open table next to the parameter list, with one filled row and one row of nulls, for
// moving values between parameters and fields.
class DBParamsFieldTest : public DBParamsTest {
protected:
    void SetUp() override {
        // The base fixture goes first so that Params exists; TearDown releases in the opposite
        // order.
        DBParamsTest::SetUp();
        Table = New<TArrayDataSet>(nullptr);
        Table->FieldDefs().Add(u"Count", ftInteger);
        Table->FieldDefs().Add(u"Code", ftString, 4);
        Table->FieldDefs().Add(u"Price", ftBCD, 2);
        // The scaled 15000 is a price of 1.5. The null row added next serves the check of what a
        // null field does to a parameter.
        Table->AddRow({Variant(5), Variant(AnsiString("AB")), Variant(Currency::FromScaled(15000))});
        Table->AddRow({Null(), Null(), Null()});
        Table->Open();
    }
    void TearDown() override {
        Table->Free();
        DBParamsTest::TearDown();
    }

    TArrayDataSet* Table = nullptr;
};

TEST_F(DBParamsFieldTest, AssignFieldTakesNameTypeSizeAndValue) {
    TParam* Param = Params->Add();
    Param->SetParamType(ptInput);
    // A field brings name, type and value but has no direction, so the ptInput set above must
    // survive.
    Param->AssignField(Table->FieldByName(u"Count"));
    EXPECT_EQ(Param->Name(), u"Count");
    EXPECT_EQ(Param->DataType(), ftInteger);
    EXPECT_EQ(Param->AsInteger(), 5);
    EXPECT_TRUE(Param->Bound());
    EXPECT_EQ(Param->ParamType(), ptInput);

    auto* Code = static_cast<TStringField*>(Table->FieldByName(u"Code"));
    // Assign recognises a field as its source and does the same work as AssignField, including the
    // size of 4.
    Param->Assign(Code);
    EXPECT_EQ(Param->Name(), u"Code");
    EXPECT_EQ(Param->DataType(), ftString);
    EXPECT_EQ(Param->Size(), 4);
    EXPECT_EQ(Param->AsString(), u"AB");
    // The field is the same string field, but its fixed-width flag makes the parameter ftFixedChar
    // and not ftString.
    Code->SetFixedChar(true);
    Param->AssignField(Code);
    EXPECT_EQ(Param->DataType(), ftFixedChar);

    auto* Price = static_cast<TBCDField*>(Table->FieldByName(u"Price"));
    // Precision is set on the field, whereas the scale of 2 comes from the size given in the field
    // definition.
    Price->SetPrecision(10);
    Param->AssignField(Price);
    EXPECT_EQ(Param->DataType(), ftBCD);
    EXPECT_EQ(Param->Precision(), 10);
    EXPECT_EQ(Param->NumericScale(), 2);
    EXPECT_EQ(Param->AsCurrency(), Currency::FromScaled(15000));

    // A null field clears the value but not the binding of the earlier one.
    Table->Next();
    // The type still follows the field, going from ftBCD back to ftInteger, although there is no
    // value to take.
    Param->AssignFieldValue(Table->FieldByName(u"Count"), Table->FieldByName(u"Count")->Value());
    EXPECT_EQ(Param->DataType(), ftInteger);
    EXPECT_TRUE(Param->IsNull());
    EXPECT_EQ(Param->Name(), u"Price"); // AssignFieldValue leaves the name alone
}

TEST_F(DBParamsFieldTest, AssignToFieldWritesTheValueOrClears) {
    TParam* Param = Params->CreateParam(ftInteger, u"Count", ptInput);
    Param->SetAsInteger(77);
    // Fields accept writes only while their dataset is being edited, so this has to come before
    // the first assignment.
    Table->Edit();
    TField* Count = Table->FieldByName(u"Count");
    // The transfer can start from either side: here the field pulls from the parameter, and below
    // AssignToField pushes a cleared one, which makes the field null.
    Count->Assign(Param);
    EXPECT_EQ(Count->AsInteger(), 77);
    Param->Clear();
    Param->AssignToField(Count);
    EXPECT_TRUE(Count->IsNull());
    Table->Cancel();
}

TEST_F(DBParamsTest, AssignFromLinesTakesTheTextAsMemo) {
    TStringList* Lines = New<TStringList>();
    Lines->Add(u"one");
    Lines->Add(u"two");
    TParam* Param = Params->Add();
    // The lines arrive as one text with their line breaks, hence the comparison with Text() and
    // not with the single strings.
    Param->Assign(Lines);
    EXPECT_EQ(Param->DataType(), ftMemo);
    EXPECT_EQ(Param->AsMemo(), Lines->Text());
    Lines->Free();
}

} // namespace
} // namespace kx
