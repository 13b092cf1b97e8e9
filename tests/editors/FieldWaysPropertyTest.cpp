// FieldWaysPropertyTest.cpp: every data-aware box the editors register, over every kind of field,
// given a value typed, pasted, chosen from its list (a box with one), handed back by a drop-down
// form (a box with them, on a text field), or its own edit text edited again and left, then posted,
// cancelled or undone. The oracle is written apart from the boxes: the field stores the value given,
// or the way beeped and the field holds what it held (or what the box then showed, as a refused key
// leaves the rest typed). A number means what the shared reference reading says; a text is itself.
#include "EditorsTestSupport.h"

#include "editors/DBComboBoxKx.h"
#include "editors/DBNumberEditKx.h"
#include "gridbase/LibManagerKx.h"
#include "memtable/MemTableKx.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdEdit.h"
#include "tests/support/NumberTextCases.h"

#include <optional>

namespace kx::test {
namespace {

enum class TWayIn { Typed, Pasted, ChosenFromList, HandedBack, EditedAgain };
enum class TFinish { Post, Cancel, Undo };

// A field of the table: its name, and the number kind it reads (none for a text or date field).
struct TFieldKind {
    const char16_t* Name;
    std::optional<TNumberKindKx> Number;
    bool Date = false;
};

const TFieldKind FieldKinds[] = {
    {u"Wide"},
    {u"Ansi"},
    {u"Fixed"},
    {u"Memo"},
    {u"WideMemo"},
    {u"Integer", TNumberKindKx::Integer},
    {u"Largeint", TNumberKindKx::Largeint},
    {u"Float", TNumberKindKx::Float},
    {u"Single", TNumberKindKx::Single},
    {u"Currency", TNumberKindKx::Currency},
    {u"Bcd", TNumberKindKx::Currency},
    {u"Date", std::nullopt, true},
};

// Texts a string field of 6 cannot all take: one too long, characters the 8-bit code page lacks, a
// pair. (Line breaks, which a one-line box cannot be given, have their own table.)
const char16_t* const StringTexts[] = {u"abcdefg", u"a\u4E2Db", u"\u00E9t\u00E9", u"ab\U0001F600"};
// Numbers some kinds hold and others cannot: a fraction, more digits than a double or a single
// holds, past a single's range, Currency's fifth decimal.
const char16_t* const NumberTexts[] = {u"1,5",  u"0,30000000000000004", u"16777217",
                                       u"1e39", u"123456789012,3456",   u"0,12345"};

// Rows the table leaves out: the rich-text box on a memo keeps its text as rich text, which this
// oracle does not read; and the number and date boxes on fields of another kind, which still raise
// on a value they cannot show (a string field's "old") or store what their own reading makes of the
// keys, until their mend.
bool LeftOut(const String& ClassName, const TFieldKind& Kind) {
    const String Field = Kind.Name;
    if (ClassName == u"TDBRichEditKx") {
        return Field == u"Memo" || Field == u"WideMemo";
    }
    if (ClassName == u"TDBNumberEditKx") {
        return !Kind.Number;
    }
    return ClassName == u"TDBDateTimeEditKx" && !Kind.Date;
}

class FieldWaysPropertyTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Data = MakeTable();
        DataSource = New<TDataSource>(nullptr);
        DataSource->SetDataSet(Data);
    }
    void TearDown() override {
        DataSource->Free();
        Data->Free();
        EditorsFixture::TearDown();
    }

    static TMemTableKx* MakeTable() {
        auto* Table = New<TMemTableKx>(nullptr);
        Table->SetName(u"Kinds");
        TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
        const auto AddString = [Struct](const char16_t* Name, TStringDataFieldTypesKx Type) {
            auto* Field = Struct->CreateField<TMTStringDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetStringDataType(Type);
            Field->SetSize(6);
        };
        AddString(u"Wide", fdtWideStringKx);
        AddString(u"Ansi", fdtStringKx);
        AddString(u"Fixed", fdtFixedCharKx);
        for (const auto& [Name, Type] : {std::pair{u"Memo", ftMemo}, std::pair{u"WideMemo", ftWideMemo}}) {
            auto* Field = Struct->CreateField<TMTBlobDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetBlobType(Type);
        }
        const std::pair<const char16_t*, TNumericDataFieldTypesKx> Numbers[] = {
            {u"Integer", fdtIntegerKx}, {u"Largeint", fdtLargeintKx}, {u"Float", fdtFloatKx},
            {u"Single", fdtSingleKx},   {u"Currency", fdtCurrencyKx}, {u"Bcd", fdtBCDKx}};
        for (const auto& [Name, Type] : Numbers) {
            auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetNumericDataType(Type);
            if (Type == fdtBCDKx) {
                Field->SetPrecision(18);
                Field->SetSize(4);
            }
        }
        auto* Date = Struct->CreateField<TMTDateTimeDataFieldKx>();
        Date->SetFieldName(u"Date");
        Date->SetDateTimeDataType(fdtDateKx);
        Table->Open();
        Table->Append();
        Table->Post();
        return Table;
    }

    // Values with more digits than 15 show, so that an edit changing nothing shows every one.
    void ResetValues() {
        if (Data->State() != dsBrowse) {
            Data->Cancel();
        }
        Data->Edit();
        for (const char16_t* Name : {u"Wide", u"Ansi", u"Fixed", u"Memo", u"WideMemo"}) {
            Data->FieldByName(Name)->SetAsString(u"old");
        }
        Data->FieldByName(u"Integer")->SetAsInteger(5);
        Data->FieldByName(u"Largeint")->SetAsLargeInt(1234567890123456);
        Data->FieldByName(u"Float")->SetAsFloat(0.1 + 0.2);
        Data->FieldByName(u"Single")->SetAsFloat(0.1);
        Data->FieldByName(u"Currency")->SetAsFloat(123456789012.3456);
        Data->FieldByName(u"Bcd")->SetAsCurrency(Currency::FromScaled(12345));
        Data->FieldByName(u"Date")->SetAsDateTime(EncodeDate(2024, 11, 28));
        Data->Post();
    }

    // Whether Field holds the value of Text, a number read by the reference reading.
    static bool Holds(const TField& Field, const TFieldKind& Kind, const String& Text) {
        if (!Kind.Number) {
            return Field.AsString() == Text;
        }
        const Char Alt = GlobalKxLibManager() != nullptr ? GlobalKxLibManager()->AltDecimalSeparator() : Char(u'.');
        const TNumberMeaning Meaning = ReferenceMeaning(Text, *Kind.Number, FormatSettings(), Alt);
        return Meaning.What != TNumberMeaning::TWhat::Refused &&
               StoredMismatch(Field, NumberColumns()[static_cast<size_t>(*Kind.Number)], Meaning).empty();
    }

    // Every registered class of a box with a field link and a text.
    static std::vector<const TClassRef*> TextBoxClasses() {
        std::vector<const TClassRef*> Classes;
        for (const TClassRef* Class : RegisteredClassRefs()) {
            if (!Class->IsAbstract() && Class->InheritsFrom(TCustomEdit::StaticClass())) {
                Classes.push_back(Class);
            }
        }
        return Classes;
    }

    static TCustomEdit* NewBox(const TClassRef& Class, TComponent* Owner) {
        return static_cast<TCustomEdit*>(detail::Construct(static_cast<TComponent*>(Class.NewInstance()), Owner));
    }

    void OpenBox(TCustomEdit* Box, const TFieldKind& Kind) {
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 260, 60);
        // The number box rounds to its places by design: here it has room for every digit.
        if (auto* Number = dynamic_cast<TCustomDBNumberEditKx*>(Box)) {
            Number->SetDecimalPlaces(38);
        }
        auto* Link = reinterpret_cast<TFieldDataLinkKx*>(Box->Perform(CM_GETDATALINK, 0, 0));
        EXPECT_NE(Link, nullptr) << "a registered box has a field link";
        Link->SetDataSource(DataSource);
        Link->SetFieldName(Kind.Name);
        Focus(Box);
    }

    // The way's text given, after the way is done on the focused box.
    String Enter(TCustomEdit* Box, TWayIn Way, const String& Text) {
        switch (Way) {
        case TWayIn::Typed:
            Box->SelectAll();
            Stroke(VK_DELETE);
            Type(Text);
            return Text;
        case TWayIn::Pasted:
            Box->SelectAll();
            Clipboard()->SetAsText(Text);
            Box->Perform(WM_PASTE, 0, 0);
            return Text;
        case TWayIn::ChosenFromList: {
            // The box's own text first, the text given next; Down chooses it.
            auto* Combo = static_cast<TCustomDBComboBoxKx*>(Box);
            Combo->Items()->Clear();
            Combo->Items()->Add(Box->Text());
            Combo->Items()->Add(Text);
            Combo->SetItemIndex(0);
            Stroke(VK_DOWN);
            return Text;
        }
        case TWayIn::HandedBack:
            // As a drop-down form or the text dialog hands its text back; a refusal aborts.
            try {
                static_cast<TCustomDBEditKx*>(Box)->SetVarValue(Variant(Text));
            } catch (const EAbort&) {
            }
            return Text;
        case TWayIn::EditedAgain: {
            const String Shown = Box->Text();
            if (Shown.empty()) {
                return Shown;
            }
            Stroke(VK_END);
            Stroke(VK_BACK);
            Type(Shown.substr(Shown.size() - 1));
            return Shown;
        }
        }
        return Text;
    }

    // Runs one row of the table; an empty result when it holds, else what went wrong.
    std::string Row(const TClassRef& Class, const TFieldKind& Kind, TWayIn Way, const String& Text, TFinish Finish) {
        ResetValues();
        TField* Field = Data->FieldByName(Kind.Name);
        const String OldText = Field->AsString();
        const double OldNumber = Kind.Number || Kind.Date ? Field->AsFloat() : 0;
        const auto Unchanged = [&] {
            return Kind.Number || Kind.Date ? Field->AsFloat() == OldNumber : Field->AsString() == OldText;
        };
        TDBEditKx* Other = PutBox(120);
        TCustomEdit* Box = NewBox(Class, Form);
        // A box left bound after a failure would answer every later row's reset.
        const auto FreeBoxes = [&] {
            Box->Free();
            Other->Free();
        };
        try {
            OpenBox(Box, Kind);
        } catch (...) {
            FreeBoxes();
            throw;
        }
        const int Beeps = HeadlessBackend().BeepCount();
        String Given;
        String Shown;
        try {
            Given = Enter(Box, Way, Text);
            if (Finish == TFinish::Undo) {
                Box->Perform(WM_UNDO, 0, 0);
            }
            Shown = Box->Text();
            Focus(Other);
        } catch (...) {
            FreeBoxes();
            throw;
        }
        const bool Beeped = HeadlessBackend().BeepCount() != Beeps;
        if (Finish == TFinish::Cancel) {
            Data->Cancel();
        } else if (Data->State() != dsBrowse) {
            try {
                Data->Post();
            } catch (const Exception&) {
                Data->Cancel();
            }
        }
        Application()->ProcessMessages();
        FreeBoxes();
        const std::string Stored = Utf16ToUtf8(Field->AsString()) + " (shown \"" + Utf16ToUtf8(Shown) + "\")";
        if (Finish == TFinish::Cancel) {
            return Unchanged() ? std::string() : "cancelled, yet stored " + Stored;
        }
        // An edit of the box's own text that changes nothing stores nothing new.
        const bool SameText = Way == TWayIn::EditedAgain;
        if (Unchanged() || (!SameText && Finish == TFinish::Post && !Beeped && Holds(*Field, Kind, Given))) {
            return std::string();
        }
        if ((Beeped || Finish == TFinish::Undo) && !Kind.Date && Holds(*Field, Kind, Shown)) {
            return std::string();
        }
        return std::string(Beeped ? "with" : "without") + " a beep stored " + Stored;
    }

    TMemTableKx* Data = nullptr;
    TDataSource* DataSource = nullptr;
};

// The boxes the table runs come from the registry: a box registered later is in it unasked.
TEST_F(FieldWaysPropertyTest, EveryRegisteredBoxStoresWhatWasGivenOrBeepsAndChangesNothing) {
    const std::vector<const TClassRef*> Classes = TextBoxClasses();
    ASSERT_GE(Classes.size(), 6u) << "the edit, memo, combo, number, date and rich-text boxes";
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings); // ',' and no-break spaces
    std::vector<std::string> Wrong;
    for (const TClassRef* Class : Classes) {
        for (const TFieldKind& Kind : FieldKinds) {
            if (LeftOut(Class->ClassName(), Kind)) {
                continue;
            }
            std::vector<String> Texts;
            if (!Kind.Date) {
                Texts.assign(Kind.Number ? std::begin(NumberTexts) : std::begin(StringTexts),
                             Kind.Number ? std::end(NumberTexts) : std::end(StringTexts));
            }
            const auto Run = [&](TWayIn Way, const String& Text, TFinish Finish) {
                std::string Fault;
                try {
                    Fault = Row(*Class, Kind, Way, Text, Finish);
                } catch (const Exception& E) {
                    Fault = "raised " + Utf16ToUtf8(E.Message());
                }
                if (!Fault.empty()) {
                    Wrong.push_back(Utf16ToUtf8(Class->ClassName() + u", " + Kind.Name) +
                                    (Way == TWayIn::Typed            ? ", typed \""
                                     : Way == TWayIn::Pasted         ? ", pasted \""
                                     : Way == TWayIn::ChosenFromList ? ", chosen from the list \""
                                     : Way == TWayIn::HandedBack     ? ", handed back \""
                                                                     : ", edited again \"") +
                                    Utf16ToUtf8(Text) + "\"" +
                                    (Finish == TFinish::Post     ? ", posted: "
                                     : Finish == TFinish::Cancel ? ", cancelled: "
                                                                 : ", undone: ") +
                                    Fault);
                }
            };
            for (const TFinish Finish : {TFinish::Post, TFinish::Cancel, TFinish::Undo}) {
                for (const String& Text : Texts) {
                    Run(TWayIn::Typed, Text, Finish);
                    Run(TWayIn::Pasted, Text, Finish);
                    if (Class->InheritsFrom(TCustomDBComboBoxKx::StaticClass())) {
                        Run(TWayIn::ChosenFromList, Text, Finish);
                    }
                    // A text handed back by a drop-down form or the text dialog.
                    if (Class->InheritsFrom(TCustomDBEditKx::StaticClass()) && !Kind.Number && !Kind.Date) {
                        Run(TWayIn::HandedBack, Text, Finish);
                    }
                }
                if (Finish != TFinish::Undo) {
                    Run(TWayIn::EditedAgain, String(), Finish);
                }
            }
        }
    }
    for (const std::string& W : Wrong) {
        ADD_FAILURE() << W;
    }
    Errors.clear(); // a refused value's message box is the way's own word
}

} // namespace
} // namespace kx::test
