// Tests of the axis grid's editing decisions and write-back: AllowsDataUpdate, CanEditCurrentCell
// and UpdateData for each kind of bar, including a lookup whose OnNotInList adds the missing row.
#include "axisgrid/AxisGridRoutinesKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

namespace kx::test {
namespace {

TEST_F(AxisGridFixture, AllowsDataUpdateFollowsTheOperationsAndTheRecordPosition) {
    struct Case {
        const char* Name;
        int Rows;
        bool Insert; // the table is inserting a record
        TDBGridKxAllowedOperations Ops;
        bool Expected;
    };
    const Case Cases[] = {
        {"empty, update only", 0, false, {alopUpdateKx}, false},
        {"empty, update and append", 0, false, {alopUpdateKx, alopAppendKx}, true},
        {"empty, update and insert", 0, false, {alopUpdateKx, alopInsertKx}, true},
        {"rows, update only", 3, false, {alopUpdateKx}, true},
        {"rows, no update", 3, false, {alopInsertKx, alopAppendKx}, false},
        {"inserting without update", 3, true, {alopInsertKx}, true},
        {"inserting into an empty table, append only", 0, true, {alopAppendKx}, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Table->Close();
        if (C.Rows > 0) {
            OpenWithRows();
        } else {
            Table->Open();
        }
        Bind();
        if (C.Insert) {
            Table->Insert();
        }
        Grid->SetAllowedOperations(C.Ops);
        EXPECT_EQ(Grid->AllowsDataUpdate(), C.Expected);
        Table->Cancel();
    }
    Table->Close();
    EXPECT_FALSE(Grid->AllowsDataUpdate()) << "an inactive link allows nothing";
}

// Edits the selected bar's cell as the cell editor would: the cell goes into edit, the editor's
// text (and key) reach the grid, and posting writes them through UpdateData.
void EditCell(TTestAxisGrid* Grid, TDataSet* Table, const String& Text, const Variant& Key = Null()) {
    ASSERT_TRUE(Grid->CanEditCurrentCell());
    Grid->SetCellEditText(0, 0, Text);
    Grid->SetEditKeyValue(Key);
    Table->Post();
}

TEST_F(AxisGridFixture, AnEditedTextReachesTheFieldForEachKindOfBar) {
    OpenWithRows();
    Bind();
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    TAxisBarKx* Common = Grid->AxisBars()->Add();
    Common->SetFieldName(u"Name");
    TAxisBarKx* Pick = Grid->AxisBars()->Add();
    Pick->SetFieldName(u"City");
    Pick->PickList()->Add(u"Oslo");
    Pick->PickList()->Add(u"Rome");
    TAxisBarKx* KeyPick = Grid->AxisBars()->Add();
    KeyPick->SetFieldName(u"Code");
    KeyPick->PickList()->Add(u"Ten");
    KeyPick->PickList()->Add(u"Twenty");
    KeyPick->KeyList()->Add(u"10");
    KeyPick->KeyList()->Add(u"20");
    Grid->EndLayout();
    ASSERT_EQ(Pick->GetBarType(), ctPickList);
    ASSERT_EQ(KeyPick->GetBarType(), ctKeyPickList);

    Grid->Selected = 0;
    EditCell(Grid, Table, u"Dora");
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Dora");

    Grid->Selected = 1;
    std::vector<String> NotInList;
    Pick->OnNotInList = [&](TObject*, const String& Text, bool&) { NotInList.push_back(Text); };
    EditCell(Grid, Table, u"Rome");
    EditCell(Grid, Table, u"Lima");
    EXPECT_EQ(Table->FieldByName(u"City")->AsString(), u"Lima") << "a pick list does not limit the text";
    EXPECT_EQ(NotInList, std::vector<String>{u"Lima"});

    Grid->Selected = 2;
    EditCell(Grid, Table, u"Twenty", Variant(u"20"));
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 20) << "the key, not the shown text";
    EXPECT_EQ(KeyPick->DisplayText(), u"Twenty");

    Common->OnUpdateData = [](TObject*, String& Text, Variant&, bool&, bool& Handled) {
        Text = u"taken over";
        Handled = true;
    };
    Grid->Selected = 0;
    EditCell(Grid, Table, u"Eve");
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Dora") << "OnUpdateData took the write";
}

TEST_F(AxisGridFixture, AnUnboundBarTakesTheTextWithoutAField) {
    OpenWithRows();
    Bind();
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    TAxisBarKx* Loose = Grid->AxisBars()->Add();
    Grid->EndLayout();
    String Seen;
    Loose->OnUpdateData = [&](TObject*, String& Text, Variant&, bool& UseText, bool&) { Seen = UseText ? Text : u""; };
    Grid->Selected = 0;
    Grid->SetEditText(u"free text");
    Grid->UpdateData();
    EXPECT_EQ(Seen, u"free text");
}

// A lookup bar over Code: the lookup table Codes (Code, Label) shows labels for the codes.
class LookupFixture : public AxisGridFixture {
protected:
    void SetUp() override {
        AxisGridFixture::SetUp();
        Codes = MakeTable(u"Codes");
        AddInteger(Codes, u"Code");
        AddString(Codes, u"Label", 20, true);
        Codes->Open();
        AddCode(10, u"ten");
        AddCode(20, u"twenty");
        OpenWithRows();
        Bind();
        Grid->BeginLayout();
        Grid->AxisBars()->Clear();
        Bar = Grid->AxisBars()->Add();
        Bar->SetFieldName(u"Code");
        Bar->LookupParams()->SetKeyFieldNames(u"Code");
        Bar->LookupParams()->SetLookupDataSet(Codes);
        Bar->LookupParams()->SetLookupKeyFieldNames(u"Code");
        Bar->LookupParams()->SetLookupDisplayFieldName(u"Label");
        Grid->EndLayout();
        Grid->Selected = 0;
    }
    void TearDown() override {
        AxisGridFixture::TearDown();
        Codes->Free();
    }
    void AddCode(int Code, const String& Label) {
        Codes->Append();
        Codes->FieldByName(u"Code")->SetAsInteger(Code);
        Codes->FieldByName(u"Label")->SetAsString(Label);
        Codes->Post();
    }

    TMemTableKx* Codes = nullptr;
    TAxisBarKx* Bar = nullptr;
};

TEST_F(LookupFixture, ATextMissingFromTheListIsAddedByOnNotInListAndItsKeyWritten) {
    ASSERT_EQ(Bar->GetBarType(), ctLookupField);
    ASSERT_TRUE(Bar->LookupParams()->LookupActive());
    EXPECT_EQ(Bar->DisplayText(), u"ten");
    Bar->OnNotInList = [&](TObject* Sender, const String& Text, bool& Handled) {
        EXPECT_EQ(Sender, Bar);
        AddCode(30, Text);
        Handled = true;
    };
    EditCell(Grid, Table, u"Thirty");
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 30);
    EXPECT_EQ(Codes->RecordCount(), 3);
    // The cache used to learn of the added row only on the next re-binding, so the cell showed
    // empty; the write-back now reads that one key into the cache.
    EXPECT_EQ(Bar->DisplayText(), u"Thirty");
    EXPECT_EQ(Bar->LookupParams()->LookupListCache()->Count(), 3);
    Table->Next();
    EXPECT_EQ(Bar->DisplayText(), u"twenty") << "the cache stays sorted";
}

// A chosen key is written as it is. A text with no key that no entry shows and the handler adds no
// entry for is refused with a beep, the record keeping its key (it was once cleared).
TEST_F(LookupFixture, AListedTextOrAnUnhandledOneLeavesTheKeyAsChosen) {
    bool Asked = false;
    Bar->OnNotInList = [&](TObject*, const String&, bool&) { Asked = true; };
    EditCell(Grid, Table, u"TWENTY", Variant(20));
    EXPECT_FALSE(Asked) << "a chosen key needs no search";
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 20);

    const int Beeps = HeadlessBackend().BeepCount();
    EXPECT_THROW(EditCell(Grid, Table, u"Forty"), EAbort);
    EXPECT_TRUE(Asked);
    EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 20) << "no key found: the key stays";
    Table->Cancel();
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 20);
}

// Fault: the bar's own paste (its menu's Paste) wrote the clipboard text into the key field: a
// lookup's or a key pick list's shown text ("twenty") was refused by the integer field with an error
// box, and a key's own text ("20") was stored as the key. The text now gives the key of the entry it
// names, letter case ignored; a text naming none (a key, a beginning) beeps and the key stays; an
// empty text clears.
TEST_F(LookupFixture, TheBarsPasteStoresTheKeyOfTheEntryItsTextNames) {
    struct TCase {
        const char* What;
        bool KeyPickList; // else the lookup
        const char16_t* Clip;
        const char* Stored; // "~": Null
    };
    const TCase Cases[] = {
        {"a lookup entry's text", false, u"twenty", "20"},
        {"a lookup entry's text in capitals", false, u"TWENTY", "20"},
        {"a lookup key", false, u"20", "10"},
        {"the beginning of a lookup entry's text", false, u"tw", "10"},
        {"nothing on a lookup", false, u"", "~"},
        {"a pick-list entry's text", true, u"twenty", "20"},
        {"a key", true, u"20", "10"},
        {"a text in no entry", true, u"thirty", "10"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        if (Case.KeyPickList) {
            Bar->LookupParams()->SetLookupDataSet(nullptr);
            Bar->KeyList()->SetCommaText(u"10,20");
            Bar->PickList()->SetCommaText(u"ten,twenty");
        }
        ASSERT_EQ(Bar->GetBarType(), Case.KeyPickList ? ctKeyPickList : ctLookupField);
        Table->First();
        ASSERT_EQ(Table->FieldByName(u"Code")->AsInteger(), 10);
        Clipboard()->SetAsText(Case.Clip);
        const int Beeps = HeadlessBackend().BeepCount();
        Bar->PasteValueFromClipboard();
        const bool Refused = std::string(Case.Stored) == "10";
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
        const TField* Code = Table->FieldByName(u"Code");
        EXPECT_EQ(Code->IsNull() ? std::string("~") : Utf8(Code->AsString()), Case.Stored);
        Table->Cancel();
    }
}

// Fault: the bar's own paste kept the line break a spreadsheet ends its one copied cell with: a
// key-list cell's handler of texts not in the list was asked about "three" with the break, added an
// entry and its key 9 was stored instead of 3; a text cell stored the break. The bar's paste takes
// the clipboard's lines as the cell's editor does, the break ending the row no part of the value.
TEST_F(LookupFixture, TheBarsPasteDropsTheLineBreakThatEndsACopiedCell) {
    Bar->LookupParams()->SetLookupDataSet(nullptr);
    Bar->KeyList()->SetCommaText(u"1,2,3");
    Bar->PickList()->SetCommaText(u"one,two,three");
    ASSERT_EQ(Bar->GetBarType(), ctKeyPickList);
    std::vector<String> Asked;
    Bar->OnNotInList = [&](TObject*, const String& Text, bool& Recheck) {
        Asked.push_back(Text);
        Bar->KeyList()->Add(u"9");
        Bar->PickList()->Add(Text);
        Recheck = true;
    };
    Grid->BeginLayout();
    TAxisBarKx* Name = Grid->AxisBars()->Add();
    Name->SetFieldName(u"Name");
    Grid->EndLayout();
    struct TCase {
        const char16_t* Clip;
        const char* Code;
        const char* Name;
    };
    const TCase Cases[] = {
        {u"three\r\n", "3", "three"},
        {u"three\n", "3", "three"},
        {u"three\r", "3", "three"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Utf8(Case.Clip));
        Table->First();
        Clipboard()->SetAsText(Case.Clip);
        Bar->PasteValueFromClipboard();
        Name->PasteValueFromClipboard();
        EXPECT_EQ(Utf8(Table->FieldByName(u"Code")->AsString()), Case.Code);
        EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), Case.Name);
        Table->Cancel();
    }
    EXPECT_TRUE(Asked.empty()) << "asked about " << Utf8(Asked.front());
}

// Kept as the grid has it: the write-back drops a lookup edit whose key fields cannot change,
// and normal editing never gets there because the cell refuses to go into edit.
TEST_F(LookupFixture, ReadOnlyKeyFieldsRefuseTheEditAndTheWriteBackDropsIt) {
    Table->FieldByName(u"Code")->SetReadOnly(true);
    EXPECT_FALSE(Grid->CanEditCurrentCell());
    EXPECT_EQ(Table->State(), dsBrowse);

    Grid->SetEditText(u"twenty");
    Grid->SetEditKeyValue(Variant(20));
    Grid->UpdateData();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 10);
}

// A bar that is read-only or does not edit text answers what its field allows but leaves the
// dataset alone: only a cell that may really change is put into edit.
TEST_F(AxisGridFixture, CanEditCurrentCellPutsOnlyAChangeableCellIntoEdit) {
    OpenWithRows();
    Bind();
    struct Case {
        const char* Name;
        std::function<void(TAxisBarKx*)> Arrange;
        bool Answer;
        bool Edits;
    };
    const Case Cases[] = {
        {"a plain field", [](TAxisBarKx*) {}, true, true},
        {"a read-only grid", [&](TAxisBarKx*) { Grid->SetReadOnly(true); }, false, false},
        {"a read-only field", [&](TAxisBarKx*) { Table->FieldByName(u"Name")->SetReadOnly(true); }, false, false},
        {"a read-only bar", [](TAxisBarKx* Bar) { Bar->SetReadOnly(true); }, true, false},
        {"text editing off", [](TAxisBarKx* Bar) { Bar->SetTextEditing(false); }, true, false},
        {"no bar selected", [&](TAxisBarKx*) { Grid->Selected = -1; }, false, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SetReadOnly(false);
        Table->FieldByName(u"Name")->SetReadOnly(false);
        Grid->BeginLayout();
        Grid->AxisBars()->Clear();
        Grid->AxisBars()->Add()->SetFieldName(u"Id");
        TAxisBarKx* Bar = Grid->AxisBars()->Add();
        Bar->SetFieldName(u"Name");
        Grid->EndLayout();
        Grid->Selected = 1;
        C.Arrange(Bar);
        EXPECT_EQ(Grid->CanEditCurrentCell(), C.Answer);
        EXPECT_EQ(Table->State(), C.Edits ? dsEdit : dsBrowse);
        EXPECT_EQ(Grid->DataLink()->IsModified(), C.Edits);
        Table->Cancel();
    }
}

TEST_F(AxisGridFixture, CellEditorQuestionsFollowTheSelectedBar) {
    OpenWithRows();
    Bind();
    Grid->Selected = 1; // Name, a string of 20
    EXPECT_EQ(Grid->CellEditMaxLength(), 20);
    EXPECT_TRUE(Grid->CanEditAcceptKey(u'x'));
    Grid->Selected = 0; // Id, an integer
    EXPECT_EQ(Grid->CellEditMaxLength(), 0);
    EXPECT_FALSE(Grid->CanEditAcceptKey(u'x'));
    EXPECT_TRUE(Grid->CanEditAcceptKey(u'7'));
    Grid->AxisBars()->GetAxisBar(0)->KeyList()->Add(u"a");
    EXPECT_TRUE(Grid->CanEditAcceptKey(u'x')) << "a key list takes any key";
    Grid->Selected = -1;
    EXPECT_FALSE(Grid->CanEditAcceptKey(u'7'));
    // Placeholders the grid's own editor never reads.
    EXPECT_EQ(Grid->CellEditMask(1, 1), u"Must be rewrited in the inherited class");
    EXPECT_EQ(Grid->CellEditText(1, 1), u"Must be rewrited in the inherited class");
    EXPECT_FALSE(Grid->CellEditAllowed());
}

TEST_F(AxisGridFixture, OperationsForTheDataGridRaiseTheirTexts) {
    struct Case {
        const char* Name;
        std::function<void()> Call;
        const char16_t* Text;
    };
    const Case Cases[] = {
        {"SetSelectedIndex", [&] { Grid->TCustomDBAxisGridKx::SetSelectedIndex(1); },
         u" TCustomDBAxisGridKx.SetSelectedIndex must be realized in the inherited class."},
        {"SetTitleFont", [&] { Grid->SetTitleFont(nullptr); },
         u"Write TCustomDBAxisGridKx.SetTitleFont in the inherited class"},
        {"GetTitleFont", [&] { Grid->GetTitleFont(); },
         u"Write TCustomDBAxisGridKx.GetTitleFont in the inherited class"},
        {"UpdateCellTextBoundsAtPos", [&] { Grid->TCustomDBAxisGridKx::UpdateCellTextBoundsAtPos(1, 1); },
         u" UpdateCellTextBoundsAtPos must be realized in the inherited class."},
        {"UpdatePlaceBoxListForCell", [&] { Grid->TCustomDBAxisGridKx::UpdatePlaceBoxListForCell(1, 1, nullptr); },
         u"Realize TCustomDBAxisGridKx.UpdatePlaceBoxListForCell in an inherited class"},
        {"GetFieldAxisBars", [&] { Grid->GetFieldAxisBars(u"Nope"); }, u"Имя поля 'Nope' не найдено"},
        {"SetTextArea", [&] { Grid->AxisBars()->Add()->SetTextArea(TRect{}); },
         u" TAxisBarKx.SetTextArea must be realized in the inherited class."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(MessageOf(C.Call), C.Text);
    }
    EXPECT_THROW(Grid->GetFieldAxisBars(u"Nope"), EInvalidGridOperationKx);
}

TEST_F(AxisGridFixture, FindFieldColumnIgnoresCase) {
    OpenWithRows();
    Bind();
    EXPECT_EQ(Grid->FindFieldColumn(u"cODE"), Grid->AxisBars()->GetAxisBar(2));
    EXPECT_EQ(Grid->GetFieldAxisBars(u"city"), Grid->AxisBars()->GetAxisBar(4));
    EXPECT_EQ(Grid->FindFieldColumn(u"Nope"), nullptr);
}

} // namespace
} // namespace kx::test
