// MTDataStructKxTest.cpp: field definitions with their defaults, names and refusals; a structure
// built from platform fields, turned into field definitions, copied, and streamed.
#include "memtable/MTDataStructKx.h"
#include "MemTableKxTestSupport.h"

#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/ArrayDataSet.h"

#include <gtest/gtest.h>

#include <functional>

namespace kx {
namespace {

using test::Utf8;

using test::MessageOf;

// Exercises field definitions inside the structure of a record store: their defaults, names and
// refusals, their change reports, and their conversion to and from platform fields and field
// definitions. Definitions are created through Struct, usually by Add, and remain part of it, so
// the fixture frees only Store. Where the store has records, the tests also check that each value
// follows its definition when the structure changes. A derived fixture sends the structure through
// a stream and compares what comes back.
class MTDataStructKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        // The store's name is part of the messages for a missing or duplicate field name, so the
        // expected texts begin with "Store1".
        Store->SetName(u"Store1");
        Struct = Store->DataStruct();
    }
    void TearDown() override { Store->Free(); }

    // Creates a definition at the end of the structure, then names it. Naming comes second because
    // it runs the checks for empty and duplicate names and also derives the component name.
    template <class T> T* Add(const String& Name) {
        T* Field = Struct->CreateField<T>();
        Field->SetFieldName(Name);
        return Field;
    }

    TMemTableDataKx* Store = nullptr;
    TMTDataStructKx* Struct = nullptr;
};

// One row of expected defaults. Class is a function rather than a reference, so the class is asked
// for only when its row runs; What labels a failure.
struct DefaultCase {
    const char* What;
    const TClassRef& (*Class)();
    TFieldType DataType;
    TVarType VarType;
    int Size;
    int DisplayWidth;
    TAlignment Alignment;
};

TEST_F(MTDataStructKxTest, NewDefinitionsCarryTheirKindsDefaults) {
    const DefaultCase Cases[] = {
        {"string", &TMTStringDataFieldKx::StaticClass, ftString, varString, 20, 20, taLeftJustify},
        {"numeric", &TMTNumericDataFieldKx::StaticClass, ftSmallint, varSmallint, 0, 10, taRightJustify},
        {"date-time", &TMTDateTimeDataFieldKx::StaticClass, ftDate, varDate, 0, 18, taLeftJustify},
        {"blob", &TMTBlobDataFieldKx::StaticClass, ftBlob, varArray | varByte, 0, 10, taLeftJustify},
        {"boolean: the longer of True and False", &TMTBooleanDataFieldKx::StaticClass, ftBoolean, varBoolean, 0, 5,
         taLeftJustify},
        {"interface", &TMTInterfaceDataFieldKx::StaticClass, ftInterface, varUnknown, 0, 10, taLeftJustify},
        {"variant", &TMTVariantDataFieldKx::StaticClass, ftVariant, varVariant, 0, 15, taLeftJustify},
        {"object reference holds integers", &TMTRefObjectFieldKx::StaticClass, ftUnknown, varInteger, 0, 10,
         taLeftJustify},
        {"SQL time stamp", &TMTSQLTimeStampDataFieldKx::StaticClass, ftTimeStamp, VarSQLTimeStamp(), 0, 10,
         taLeftJustify},
    };
    // The nine definitions pile up in the same structure, unnamed, so their positions match the
    // rows of the table. The FieldId checks after the loop rely on that.
    for (const DefaultCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const TMTDataFieldKx* Field = Struct->CreateField(Case.Class());
        EXPECT_EQ(Field->DataType(), Case.DataType);
        EXPECT_EQ(Field->VarDataType(), Case.VarType);
        EXPECT_EQ(Field->Size(), Case.Size);
        EXPECT_EQ(Field->DisplayWidth(), Case.DisplayWidth);
        EXPECT_EQ(Field->Alignment(), Case.Alignment);
        EXPECT_TRUE(Field->Visible());
        // The identity is a GUID text in braces: 32 hex digits, 4 hyphens and 2 braces make 38
        // characters.
        EXPECT_EQ(Field->GUID().size(), 38u);
    }
    EXPECT_EQ(Struct->GetDataField(0)->FieldId(), 0);
    EXPECT_EQ(Struct->GetDataField(8)->FieldId(), 8);
    EXPECT_NE(Struct->GetDataField(0)->GUID(), Struct->GetDataField(1)->GUID());
}

TEST_F(MTDataStructKxTest, SubtypesSetSizesAndTheDefaultWidthFollowsThem) {
    auto* Guid = Add<TMTStringDataFieldKx>(u"G");
    // Choosing the GUID subtype replaces the default size of 20 with 38, the length of such a
    // text.
    Guid->SetStringDataType(fdtGuidKx);
    EXPECT_EQ(Guid->Size(), 38);
    EXPECT_EQ(Guid->DataType(), ftGuid);

    auto* Wide = Add<TMTStringDataFieldKx>(u"W");
    Wide->SetSize(150);
    Wide->SetStringDataType(fdtWideStringKx);
    // The default width of a string follows its size, as with 20 and 20 above, but only up to 100,
    // so size 150 gives 100.
    EXPECT_EQ(Wide->DisplayWidth(), 100);
    EXPECT_EQ(Wide->VarDataType(), varOleStr);

    auto* Bcd = Add<TMTNumericDataFieldKx>(u"B");
    Bcd->SetNumericDataType(fdtBCDKx);
    EXPECT_EQ(Bcd->Size(), 4);
    Bcd->SetPrecision(12);
    // The width leaves room for one character more than the precision: 12 gives 13.
    EXPECT_EQ(Bcd->DisplayWidth(), 13);
    EXPECT_EQ(Bcd->VarDataType(), varCurrency);

    auto* Large = Add<TMTNumericDataFieldKx>(u"L");
    Large->SetNumericDataType(fdtLargeintKx);
    EXPECT_EQ(Large->DisplayWidth(), 15);
    // A width set by hand replaces the default of 15 that came with the subtype.
    Large->SetDisplayWidth(7);
    EXPECT_EQ(Large->DisplayWidth(), 7);

    auto* Bytes = Add<TMTVariantDataFieldKx>(u"Y");
    Bytes->SetVariantDataType(fdtVarBytes);
    EXPECT_EQ(Bytes->VarDataType(), varArray | varByte);
}

TEST_F(MTDataStructKxTest, SizeIsRefusedWhereTheKindHasNoVariableSize) {
    auto* Int = Add<TMTNumericDataFieldKx>(u"I");
    Int->SetNumericDataType(fdtIntegerKx);
    const std::function<void()> Writes[] = {
        [&] { Int->SetSize(0); },
        [&] { Int->SetScale(2); },
        [&] { Add<TMTDateTimeDataFieldKx>(u"D")->SetSize(8); },
        [&] { Add<TMTVariantDataFieldKx>(u"V")->SetSize(16); },
    };
    for (const auto& Write : Writes) {
        EXPECT_EQ(MessageOf(Write), u"Invalid field size");
    }
    // The refused writes left the size as it was.
    EXPECT_EQ(Int->Size(), 0);
}

struct NameCase {
    const char16_t* FieldName;
    const char16_t* ComponentName;
};

TEST_F(MTDataStructKxTest, ComponentNamesAreMadeFromFieldNames) {
    // All rows go into one structure, so their order matters. Characters that cannot stand in a
    // component name are dropped. If nothing is left, or the rest begins with a digit, the class
    // name without its T is put in front. "Имя" takes the bare class name first, so "Фамилия" has
    // to get the suffix 2. An underscore is kept, which leaves "name_" distinct from "Name".
    const NameCase Cases[] = {
        {u"Name", u"Name"},
        {u"My Field!", u"MyField"},
        {u"1st", u"MTStringDataFieldKx1st"},
        {u"Имя", u"MTStringDataFieldKx"},
        {u"Фамилия", u"MTStringDataFieldKx2"},
        {u"name_", u"name_"},
    };
    for (const NameCase& Case : Cases) {
        SCOPED_TRACE(Utf8(Case.FieldName));
        EXPECT_EQ(Add<TMTStringDataFieldKx>(Case.FieldName)->Name(), Case.ComponentName);
    }
}

// A rename in letter case runs no duplicate check; the definition's own name takes part in the
// search for a free component name, so "ID" renamed to "id" becomes "id2".
TEST_F(MTDataStructKxTest, RenamingInLetterCaseOnly) {
    auto* Id = Add<TMTNumericDataFieldKx>(u"ID");
    Id->SetFieldName(u"id");
    EXPECT_EQ(Id->FieldName(), u"id");
    EXPECT_EQ(Id->Name(), u"id2");
}

TEST_F(MTDataStructKxTest, BadNamesAndPositionsAreRefusedAndChangeNothing) {
    auto* Id = Add<TMTNumericDataFieldKx>(u"ID");
    auto* Name = Add<TMTStringDataFieldKx>(u"Name");
    struct Case {
        const char* What;
        std::function<void()> Fn;
        const char16_t* Message;
    };
    // The row order counts here too: position 2 is out of bounds only while ID and Name are the
    // sole definitions, and later rows add more. Name checks report under the store's name,
    // lookups under "DataStruct".
    const Case Cases[] = {
        {"empty name", [&] { Name->SetFieldName(u""); }, u"Store1: Field name missing"},
        {"duplicate in other case", [&] { Name->SetFieldName(u"id"); }, u"Store1: Duplicate field name 'id'"},
        {"missing name", [&] { Struct->FieldByName(u"Price"); }, u"DataStruct: Field 'Price' not found"},
        {"several names, one missing", [&] { Struct->FieldsIndex(u"ID; Price"); },
         u"DataStruct: Field 'Price' not found"},
        {"bad position", [&] { Struct->GetDataField(2); }, u"List index out of bounds (2)"},
        {"base data type", [&] { Struct->CreateField<TMTDataFieldKx>()->AssignDataType(ftString); },
         u"Can't assign DataType from Field"},
        {"kind data type", [&] { Name->AssignDataType(ftInteger); }, u"Can not assign DataType from Field"},
        {"boolean data type", [&] { Add<TMTBooleanDataFieldKx>(u"F")->AssignDataType(ftString); },
         u"Can not assign DataType from Field"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(MessageOf(C.Fn), C.Message);
    }
    // After all refusals Name has its old name and type, and ID is still first.
    EXPECT_EQ(Name->FieldName(), u"Name");
    EXPECT_EQ(Name->DataType(), ftString);
    EXPECT_EQ(Id->Index(), 0);
}

TEST_F(MTDataStructKxTest, FindFieldIgnoresCaseByLocaleAndFieldIndexOnlyForAscii) {
    Add<TMTStringDataFieldKx>(u"ИМЯ");
    Add<TMTStringDataFieldKx>(u"CODE");
    EXPECT_EQ(Struct->FindField(u"имя"), Struct->GetDataField(0));
    // FieldIndex folds only ASCII letters, so the Cyrillic name in other case is not found, while
    // "code" finds "CODE" below.
    EXPECT_EQ(Struct->FieldIndex(u"имя"), -1);
    EXPECT_EQ(Struct->FieldIndex(u"code"), 1);
    // The result follows the order of the names in the text, not of the structure, and the blank
    // after the semicolon is ignored. The Cyrillic name is written in its exact case here.
    EXPECT_EQ(Struct->FieldsIndex(u"code; ИМЯ"), (std::vector<int>{1, 0}));
    // A single unknown name gives an empty result, whereas an unknown name among several raises,
    // as the refusal test shows.
    EXPECT_TRUE(Struct->FieldsIndex(u"Price").empty());
    EXPECT_EQ(Struct->FindFieldByGIUD(Struct->GetDataField(1)->GUID()), Struct->GetDataField(1));
}

TEST_F(MTDataStructKxTest, ChangesAreReportedOnceOutsideAnUpdateBracket) {
    auto* Name = Add<TMTStringDataFieldKx>(u"Name");
    auto* Code = Add<TMTStringDataFieldKx>(u"Code");
    int Reports = 0;
    // The handler is set after both definitions exist, so their creation and naming are not
    // counted.
    Struct->OnStructChanged = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Struct);
        ++Reports;
    };
    Name->SetDisplayLabel(u"Имя");
    Name->SetDisplayLabel(u"Имя");
    Name->SetFixedChar(true); // a plain store
    // One report for three calls: the repeated label changes nothing, and a fixed-char change is
    // stored without a report.
    EXPECT_EQ(Reports, 1);

    // Size and Required are held back until the bracket ends and then make one report together.
    // With the report from SetIndex in between, the count goes 1, 2, 3.
    Struct->BeginUpdate();
    Name->SetSize(40);
    Name->SetRequired(true);
    EXPECT_EQ(Reports, 1);
    Code->SetIndex(0); // reports even inside the bracket
    EXPECT_EQ(Reports, 2);
    Struct->EndUpdate(true);
    EXPECT_EQ(Reports, 3);
    EXPECT_EQ(Struct->GetDataField(0), Code);

    Code->Free(); // a freed definition leaves its structure
    EXPECT_EQ(Struct->Count(), 1);
    EXPECT_EQ(Name->Index(), 0);
    // The handler counts into this test's frame; the store's destruction reports again later.
    Struct->OnStructChanged = {};
}

TEST_F(MTDataStructKxTest, BuildStructFromFieldsTakesDataAndInternalCalcFields) {
    // Owner holds the platform fields, so freeing it at the end releases them all; Fields only
    // lists them.
    auto* Owner = New<TComponent>(nullptr);
    TFields Fields(nullptr);
    const auto Make = [&](const TClassRef& Class, const String& Name, TFieldKind Kind) {
        TField* Field = CreateFieldOfClass(Class, Owner);
        Field->SetFieldName(Name);
        Field->SetFieldKind(Kind);
        Fields.Add(Field);
        return Field;
    };
    auto* Name = static_cast<TStringField*>(Make(TStringField::StaticClass(), u"Name", fkData));
    Name->SetSize(30);
    Name->SetRequired(true);
    Name->SetDisplayLabel(u"Имя");
    Name->SetFixedChar(true);
    Make(TIntegerField::StaticClass(), u"Id", fkData)->SetAutoGenerateValue(arAutoInc);
    auto* Total = static_cast<TFloatField*>(Make(TFloatField::StaticClass(), u"Total", fkInternalCalc));
    Total->SetPrecision(8);
    Total->SetMaxValue(99.5);
    Make(TStringField::StaticClass(), u"Looked", fkLookup);
    Make(TIntegerField::StaticClass(), u"Calc", fkCalculated);

    // An old definition and a posted record are put in first, to show that building clears both
    // the structure and the store.
    Add<TMTStringDataFieldKx>(u"Old");
    Store->RecordsList()->NewRecord()->Post();

    Struct->BuildStructFromFields(Fields);

    // Name and Id are data fields and Total is an internally calculated one. The lookup field and
    // the plain calculated field are left out.
    ASSERT_EQ(Struct->Count(), 3);
    EXPECT_EQ(Store->RecordsList()->Count(), 0);
    const auto* NameDef = dynamic_cast<TMTStringDataFieldKx*>(Struct->GetDataField(0));
    ASSERT_NE(NameDef, nullptr);
    EXPECT_EQ(NameDef->FieldName(), u"Name");
    EXPECT_EQ(NameDef->Size(), 30);
    EXPECT_TRUE(NameDef->Required());
    EXPECT_TRUE(NameDef->FixedChar());
    EXPECT_EQ(NameDef->DisplayLabel(), u"Имя");
    const auto* IdDef = dynamic_cast<TMTNumericDataFieldKx*>(Struct->GetDataField(1));
    ASSERT_NE(IdDef, nullptr);
    EXPECT_EQ(IdDef->NumericDataType(), fdtIntegerKx);
    // The definition has a plain flag where the platform field has an auto-generate value;
    // arAutoInc sets it.
    EXPECT_TRUE(IdDef->AutoIncrement());
    // No label was set on Id, so the label is the field name.
    EXPECT_EQ(IdDef->DisplayLabel(), u"Id");
    const auto* TotalDef = dynamic_cast<TMTNumericDataFieldKx*>(Struct->GetDataField(2));
    ASSERT_NE(TotalDef, nullptr);
    EXPECT_EQ(TotalDef->DataType(), ftFloat);
    // The internal-calc kind lives on as the Calculated flag, so the definition still tells this
    // field from ordinary data.
    EXPECT_TRUE(TotalDef->Calculated());
    EXPECT_EQ(TotalDef->Precision(), 8);
    EXPECT_EQ(TotalDef->MaxValue(), 99.5);

    // And back to platform fields: the mirror of the properties.
    auto* Back = static_cast<TFloatField*>(CreateFieldOfClass(TFloatField::StaticClass(), Owner));
    // Precision and limit come from the source field, while right alignment is the numeric kind's
    // own default.
    TotalDef->AssignPropsTo(Back);
    EXPECT_EQ(Back->Precision(), 8);
    EXPECT_EQ(Back->MaxValue(), 99.5);
    EXPECT_EQ(Back->Alignment(), taRightJustify);
    Owner->Free();
}

// A platform field of a type that no definition kind stands for (a nested object type).
class TNestedTestField : public TField {
public:
    // The base Create runs first and the type is set on top of it, so New gives a field that is
    // already ftADT.
    void Create(TComponent* AOwner) override {
        TField::Create(AOwner);
        SetDataType(ftADT);
    }
};

TEST_F(MTDataStructKxTest, BuildStructFromFieldsRefusesATypeWithoutKindBeforeClearing) {
    Add<TMTStringDataFieldKx>(u"Old");
    auto* Owner = New<TComponent>(nullptr);
    TFields Fields(nullptr);
    TField* Name = CreateFieldOfClass(TStringField::StaticClass(), Owner);
    Name->SetFieldName(u"Name");
    // A field that can be converted stands before the bad one. A build that cleared or added as it
    // went would have lost "Old" by the time it reached Nested.
    Fields.Add(Name);
    TField* Nested = New<TNestedTestField>(Owner);
    Nested->SetFieldName(u"Nested");
    Fields.Add(Nested);

    EXPECT_EQ(MessageOf([&] { Struct->BuildStructFromFields(Fields); }), u"Field 'Nested' is of an unknown type");
    // Neither was the old definition removed nor was Name added: the types are checked before the
    // structure is touched.
    ASSERT_EQ(Struct->Count(), 1);
    EXPECT_EQ(Struct->GetDataField(0)->FieldName(), u"Old");
    Owner->Free();
}

TEST_F(MTDataStructKxTest, BuildFieldDefsFromStruct) {
    auto* Name = Add<TMTStringDataFieldKx>(u"Name");
    Name->SetSize(12);
    Name->SetRequired(true);
    auto* Price = Add<TMTNumericDataFieldKx>(u"Price");
    Price->SetNumericDataType(fdtBCDKx);
    Price->SetPrecision(10);
    Price->SetCalculated(true);
    auto* Table = New<test::TArrayDataSet>(nullptr);
    // The stale entry shows that the target list is replaced, not extended: two entries are
    // expected, not three.
    Table->FieldDefs().Add(u"Stale", ftInteger);

    Struct->BuildFieldDefsFromStruct(Table->FieldDefs());

    ASSERT_EQ(Table->FieldDefs().Count(), 2);
    const TFieldDef* NameDef = Table->FieldDefs().Items(0);
    EXPECT_EQ(NameDef->Name(), u"Name");
    EXPECT_EQ(NameDef->DataType(), ftString);
    EXPECT_EQ(NameDef->Size(), 12);
    EXPECT_TRUE(NameDef->Required());
    const TFieldDef* PriceDef = Table->FieldDefs().Items(1);
    EXPECT_EQ(PriceDef->DataType(), ftBCD);
    // The size of 4 comes from choosing the BCD subtype, since the test sets only the precision.
    EXPECT_EQ(PriceDef->Size(), 4);
    EXPECT_EQ(PriceDef->Precision(), 10);
    // Calculated maps to the internal-calc flag, the reverse of what BuildStructFromFields does
    // with fkInternalCalc.
    EXPECT_TRUE(PriceDef->InternalCalcField());
    EXPECT_FALSE(PriceDef->Required());
    Table->Free();
}

TEST_F(MTDataStructKxTest, AssignCopiesDefinitionsWithNewIdentities) {
    auto* Name = Add<TMTStringDataFieldKx>(u"Name");
    Name->SetStringDataType(fdtWideStringKx);
    Name->SetSize(33);
    Name->SetDisplayLabel(u"Имя");
    Name->SetTransliterate(true);
    auto* Price = Add<TMTNumericDataFieldKx>(u"Price");
    Price->SetNumericDataType(fdtFMTBcdKx);
    Price->SetScale(6);
    Price->SetCurrency(true);
    auto* Dispatch = Add<TMTInterfaceDataFieldKx>(u"Obj");
    Dispatch->SetInterfaceDataType(fdtIDispatchKx);
    auto* Bytes = Add<TMTVariantDataFieldKx>(u"Raw");
    // The subtype must be set before the size, because a plain variant definition refuses any
    // size.
    Bytes->SetVariantDataType(fdtBytes);
    Bytes->SetSize(16);

    auto* Copy = New<TMTDataStructKx>(nullptr);
    int Reports = 0;
    Copy->OnStructChanged = [&](TObject*) { ++Reports; };
    // Four definitions with all their properties arrive as one change, so the handler runs once.
    Copy->Assign(Struct);

    EXPECT_EQ(Reports, 1);
    ASSERT_EQ(Copy->Count(), 4);
    const auto* NameCopy = dynamic_cast<TMTStringDataFieldKx*>(Copy->GetDataField(0));
    ASSERT_NE(NameCopy, nullptr);
    EXPECT_EQ(NameCopy->StringDataType(), fdtWideStringKx);
    EXPECT_EQ(NameCopy->Size(), 33);
    EXPECT_EQ(NameCopy->DisplayLabel(), u"Имя");
    EXPECT_TRUE(NameCopy->Transliterate());
    // A copy is a new definition with its own GUID. That decides what happens to records when a
    // structure is assigned to a store.
    EXPECT_NE(NameCopy->GUID(), Name->GUID());
    const auto* PriceCopy = dynamic_cast<TMTNumericDataFieldKx*>(Copy->GetDataField(1));
    EXPECT_EQ(PriceCopy->NumericDataType(), fdtFMTBcdKx);
    EXPECT_EQ(PriceCopy->Scale(), 6);
    EXPECT_TRUE(PriceCopy->IsCurrency());
    // A default width becomes an explicit one in the copy.
    EXPECT_EQ(PriceCopy->DisplayWidth(), 16);
    // Interface and variant subtypes travel too, and with them the size of the byte subtypes.
    EXPECT_EQ(Copy->GetDataField(2)->DataType(), ftIDispatch);
    EXPECT_EQ(Copy->GetDataField(3)->DataType(), ftBytes);
    EXPECT_EQ(Copy->GetDataField(3)->Size(), 16);
    Copy->Free();
}

// Copying another structure into a store with records reshapes every record; a definition the
// current structure does not know (a copy has a new identity) starts out Null.
TEST_F(MTDataStructKxTest, AssignReshapesTheStoresRecords) {
    Add<TMTStringDataFieldKx>(u"Name");
    TMemoryRecordKx* Rec = Store->RecordsList()->NewRecord();
    Rec->SetDataValue(0, dvvValueKx, Variant(u"Ann"));
    Rec->Post();

    auto* Other = New<TMTDataStructKx>(nullptr);
    // This definition has the same name and kind as the one in the store, but another GUID.
    Other->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");
    Other->CreateField<TMTNumericDataFieldKx>()->SetFieldName(u"Age");
    Struct->Assign(Other);
    // Other can go before the checks, since Struct now has definitions of its own.
    Other->Free();

    ASSERT_EQ(Struct->Count(), 2);
    // "Ann" is lost although a Name field is still at position 0: values are carried over by
    // identity, not by name. Age has no earlier value either, so both read Null.
    EXPECT_TRUE(Rec->GetDataValue(0, dvvValueKx).IsNull());
    EXPECT_TRUE(Rec->GetDataValue(1, dvvValueKx).IsNull());
}

TEST_F(MTDataStructKxTest, AddingOrRemovingADefinitionKeepsTheRecordsValuesInTheirFields) {
    Add<TMTStringDataFieldKx>(u"Name");
    Add<TMTNumericDataFieldKx>(u"Age");
    TMemoryRecordKx* Rec = Store->RecordsList()->NewRecord();
    // Names and values are matched by position, so Name gets "Ann" and Age gets 30.
    Rec->SetDataValues(u"Name;Age", dvvValueKx, VarArrayOf({Variant(u"Ann"), Variant(30)}));
    Rec->Post();
    Rec->Edit(); // the edit copy follows the structure as well

    Add<TMTStringDataFieldKx>(u"City");
    EXPECT_TRUE(Rec->GetDataValue(2, dvvValueKx).IsNull()) << "the new field reads Null";
    EXPECT_TRUE(Rec->GetDataValue(2, dvvCurValueKx).IsNull());
    // This is written while the record is being edited, after City was added with Null, so it
    // belongs to the pending edit.
    Rec->SetDataValue(2, dvvValueKx, Variant(u"Tver"));

    // Removing the first definition moves the others down: Age goes from 1 to 0 and City from 2 to
    // 1. Each value must move with its field, in the record and in its edit copy alike.
    Struct->FindField(u"Name")->Free();
    ASSERT_EQ(Struct->Count(), 2);
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 30);
    EXPECT_EQ(Rec->GetDataValue(1, dvvValueKx).AsString(), u"Tver");
    EXPECT_EQ(Rec->GetDataValue(0, dvvCurValueKx).AsInteger(), 30);
    // Cancelling goes back to the edit copy, which also lost Name, so City is read at position 1
    // and "Tver" is gone.
    Rec->Cancel();
    EXPECT_TRUE(Rec->GetDataValue(1, dvvValueKx).IsNull()) << "the edit copy had Null there";
}

// Adds class registration around each streaming test, because the reader creates the definitions
// from the class names in the stream.
class MTDataStructKxStreamTest : public MTDataStructKxTest {
protected:
    void SetUp() override {
        // The base fixture must run first, as it makes the store and structure that RoundTrip
        // writes.
        MTDataStructKxTest::SetUp();
        for (const TClassRef* Class : Classes) {
            RegisterClass(*Class);
        }
    }
    void TearDown() override {
        for (const TClassRef* Class : Classes) {
            UnRegisterClass(*Class);
        }
        MTDataStructKxTest::TearDown();
    }

    // Writes the structure and reads it into a new one without an owner. The stream is rewound in
    // between, otherwise reading would start at its end. The caller frees the result.
    TMTDataStructKx* RoundTrip() {
        TMemoryStream Stream;
        WriteComponentToStream(Stream, Struct);
        Stream.SetPosition(0);
        auto* Read = New<TMTDataStructKx>(nullptr);
        ReadComponentFromStream(Stream, Read);
        return Read;
    }

    // The kinds that the streaming tests use. A test that streams another kind has to add its
    // class here; the structure itself is read into an existing object and needs no entry.
    const TClassRef* Classes[3] = {&TMTStringDataFieldKx::StaticClass(), &TMTNumericDataFieldKx::StaticClass(),
                                   &TMTVariantDataFieldKx::StaticClass()};
};

// A byte definition of size 16 came back with size 0, because its size was written only when it
// differed from 16, which is no default of any definition.
TEST_F(MTDataStructKxStreamTest, ByteDefinitionOfSize16KeepsItsSize) {
    auto* Bytes = Add<TMTVariantDataFieldKx>(u"Raw");
    Bytes->SetVariantDataType(fdtBytes);
    Bytes->SetSize(16);
    // A plain variant definition follows, so the test also shows that reading goes on correctly
    // after the byte definition.
    Add<TMTVariantDataFieldKx>(u"Any");

    TMTDataStructKx* Read = RoundTrip();
    ASSERT_EQ(Read->Count(), 2);
    EXPECT_EQ(Read->GetDataField(0)->DataType(), ftBytes);
    EXPECT_EQ(Read->GetDataField(0)->Size(), 16);
    EXPECT_EQ(Read->GetDataField(1)->DataType(), ftVariant);
    EXPECT_EQ(Read->GetDataField(0)->FieldId(), 0);
    Read->Free();
}

TEST_F(MTDataStructKxStreamTest, PublishedPropertiesTravelInStreamOrder) {
    auto* Name = Add<TMTStringDataFieldKx>(u"Имя");
    Name->SetStringDataType(fdtGuidKx);
    // Choosing the GUID subtype sets the size to 38, so 40 survives only if the reader, like this
    // test, applies the subtype before the size.
    Name->SetSize(40);
    Name->SetDisplayWidth(12);
    Name->SetRequired(true);
    auto* Price = Add<TMTNumericDataFieldKx>(u"Price");
    Price->SetNumericDataType(fdtBCDKx);
    // Order matters for this definition too: an integer subtype refuses a scale, so BCD has to be
    // in place first.
    Price->SetScale(2);
    Price->SetMinValue(-1.5);
    Price->SetAutoIncrement(true);

    TMTDataStructKx* Read = RoundTrip();
    ASSERT_EQ(Read->Count(), 2);
    const auto* NameRead = dynamic_cast<TMTStringDataFieldKx*>(Read->GetDataField(0));
    ASSERT_NE(NameRead, nullptr);
    EXPECT_EQ(NameRead->FieldName(), u"Имя");
    // The Cyrillic field name gives no usable letters, so the component name is the class name
    // without its T, as for a definition made by hand.
    EXPECT_EQ(NameRead->Name(), u"MTStringDataFieldKx");
    EXPECT_EQ(NameRead->StringDataType(), fdtGuidKx);
    EXPECT_EQ(NameRead->Size(), 40);
    EXPECT_EQ(NameRead->DisplayWidth(), 12);
    EXPECT_TRUE(NameRead->Required());
    const auto* PriceRead = dynamic_cast<TMTNumericDataFieldKx*>(Read->GetDataField(1));
    ASSERT_NE(PriceRead, nullptr);
    EXPECT_EQ(PriceRead->NumericDataType(), fdtBCDKx);
    EXPECT_EQ(PriceRead->Scale(), 2);
    EXPECT_EQ(PriceRead->MinValue(), -1.5);
    EXPECT_TRUE(PriceRead->AutoIncrement());
    // Alignment was never set here; the definition read back has the numeric default.
    EXPECT_EQ(PriceRead->Alignment(), taRightJustify);
    Read->Free();
}

} // namespace
} // namespace kx
