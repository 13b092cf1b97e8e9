// Tests of the field data link on its own: its modes, its notifications, write requests in both
// modes, several fields at once, the dataset's disabled state and field look-up errors.
#include "EditorsTestSupport.h"

#include "platform/rtl/SysUtils.h"

namespace kx::test {
namespace {

// Tests a link that belongs to no control, with a counter on each of its three events, so a test
// can check which notifications fire and how often. The link starts without a data source or field
// name and each test binds it as needed.
class FieldDataLinkKxTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Link = New<TFieldDataLinkKx>();
        Link->OnDataChange = DataChanges.Event();
        Link->OnEditingChange = EditingChanges.Event();
        Link->OnUpdateData = Writes.Event();
    }
    void TearDown() override {
        // The link goes first, while the data source and the table it may be attached to still
        // exist.
        Link->Free();
        EditorsFixture::TearDown();
    }

    TFieldDataLinkKx* Link = nullptr;
    // Counts requests to reload from the link; Writes below counts the opposite, requests to hand
    // a pending text over.
    TCounter DataChanges;
    TCounter EditingChanges;
    TCounter Writes;
};

TEST_F(FieldDataLinkKxTest, ModeFollowsDataSourceAndFieldName) {
    struct Step {
        bool WithSource;
        const char16_t* FieldName;
        bool Independent;
        bool Active;
        bool CanModify;
        const char* What;
    };
    // The steps run in order on one link, each starting from the state the last one left. The link
    // is independent only with neither source nor name; with just one of them it is bound but has
    // no field, so it is neither active nor modifiable.
    const Step Steps[] = {
        {false, u"", true, true, true, "a new link is independent"},
        {true, u"", false, false, false, "a source alone makes it bound, with no field"},
        {false, u"Name", false, false, false, "a field name alone makes it bound too"},
        {true, u"Name", false, true, true, "source and name bind the field"},
        {false, u"", true, true, true, "both cleared: independent again"},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.What);
        Link->DataIndependentValue = Variant(u"held");
        Link->SetDataSource(S.WithSource ? Source : nullptr);
        Link->SetFieldName(S.FieldName);
        EXPECT_EQ(Link->DataIndepended(), S.Independent);
        EXPECT_EQ(Link->Active(), S.Active);
        EXPECT_EQ(Link->CanModify(), S.CanModify);
        EXPECT_EQ(Link->Field() != nullptr, S.WithSource && S.FieldName[0] != 0);
    }
    // Every switch of the mode dropped the held value; the last one was to independent.
    Link->SetFieldName(u"Name");
    // The name alone has bound the link, so clearing it switches the mode once more and the value
    // must be gone.
    Link->DataIndependentValue = Variant(u"held");
    Link->SetFieldName(u"");
    EXPECT_TRUE(VarIsNull(Link->DataIndependentValue));
}

TEST_F(FieldDataLinkKxTest, SetTextOnAnIndependentLinkStoresItAndReloadsOnce) {
    // Marked as modified first, so that the reload after SetText can be seen to clear the mark.
    Link->Modified();
    Link->SetText(u"abc");
    EXPECT_EQ(Link->DataIndependentValue.AsString(), u"abc");
    EXPECT_EQ(DataChanges.Count, 1);
    EXPECT_FALSE(Link->IsModified());

    Link->SetValue(Variant(12));
    EXPECT_EQ(Link->DataIndependentValue.AsInteger(), 12);
    EXPECT_EQ(DataChanges.Count, 2);
}

TEST_F(FieldDataLinkKxTest, ChangeOfAnUnrelatedFieldIsIgnored) {
    Link->SetDataSource(Source);
    Link->SetFieldName(u"Name");
    Table->Edit();
    // Binding and Edit may already have fired events, so only changes from here on are counted.
    const int Before = DataChanges.Count;
    Link->Modified();
    // A reload here would throw away the pending text the user typed, which is why the modified
    // mark must survive a change to another field.
    Table->FieldByName(u"Amount")->SetAsFloat(3);
    EXPECT_EQ(DataChanges.Count, Before);
    EXPECT_TRUE(Link->IsModified());
    // A change to the bound field does reload, and the pending text is given up with it: one more
    // event and no modified mark.
    Table->FieldByName(u"Name")->SetAsString(u"uno");
    EXPECT_EQ(DataChanges.Count, Before + 1);
    EXPECT_FALSE(Link->IsModified());
    Table->Cancel();
}

TEST_F(FieldDataLinkKxTest, IndependentWriteRequestEndsEditingEvenUnmodified) {
    EXPECT_TRUE(Link->Edit());
    EXPECT_EQ(EditingChanges.Count, 1);
    // With nothing modified there is no write event, yet editing ends all the same. The second
    // round differs only in the Modified call and gets exactly one write.
    Link->UpdateRecord();
    EXPECT_EQ(Writes.Count, 0);
    EXPECT_FALSE(Link->Editing());

    EXPECT_TRUE(Link->Edit());
    Link->Modified();
    Link->UpdateRecord();
    EXPECT_EQ(Writes.Count, 1);
    EXPECT_FALSE(Link->Editing());
    EXPECT_FALSE(Link->IsModified());
}

TEST_F(FieldDataLinkKxTest, IndependentEditOnAReadOnlyLinkFiresNothing) {
    // Edit must fail without an editing event, since the state of the link has not changed.
    Link->SetReadOnly(true);
    EXPECT_FALSE(Link->Edit());
    EXPECT_EQ(EditingChanges.Count, 0);
}

TEST_F(FieldDataLinkKxTest, BoundWriteRequestOnlyWhenModified) {
    Link->SetDataSource(Source);
    Link->SetFieldName(u"Name");
    EXPECT_TRUE(Link->Edit());
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_TRUE(Link->Editing());
    // Nothing is modified yet, so the request passes without a write and the dataset stays in edit
    // for the Post below.
    Link->UpdateRecord();
    EXPECT_EQ(Writes.Count, 0);
    Link->Modified();
    Table->Post(); // the post asks for pending edits
    EXPECT_EQ(Writes.Count, 1);
    EXPECT_FALSE(Link->IsModified());
    EXPECT_FALSE(Link->Editing());
}

TEST_F(FieldDataLinkKxTest, SetTextGoesThroughTheFieldsTextAndMemoTakesItRaw) {
    Link->SetDataSource(Source);
    Link->SetFieldName(u"Amount");
    Table->Edit();
    // FloatToStr writes the decimal separator of the current settings, so the field can parse the
    // text under any locale.
    Link->SetText(FloatToStr(2.5));
    EXPECT_EQ(Table->FieldByName(u"Amount")->AsFloat(), 2.5);
    // A text that is no number raises an error, and the 2.5 stored before stays.
    EXPECT_NE(MessageOf([&] { Link->SetText(u"x"); }), u"(nothing raised)");
    EXPECT_EQ(Table->FieldByName(u"Amount")->AsFloat(), 2.5);
    Link->SetFieldName(u"Note");
    // The line break must come back unchanged from the memo.
    Link->SetText(u"a\r\nb");
    EXPECT_EQ(Table->FieldByName(u"Note")->AsString(), u"a\r\nb");
    Table->Cancel();
}

TEST_F(FieldDataLinkKxTest, SeveralFieldsTakeNullAndArrayElements) {
    Link->SetMultiFields(true);
    Link->SetDataSource(Source);
    Link->SetFieldName(u"Name;Amount");
    ASSERT_EQ(Link->FieldsCount(), 2);
    EXPECT_EQ(Link->GetFieldsField(1), Table->FieldByName(u"Amount"));
    Table->Edit();
    // A single Null clears every bound field; an array is handed out by position, here "pair" to
    // Name and 2.5 to Amount.
    Link->SetValue(Null());
    EXPECT_TRUE(Table->FieldByName(u"Name")->IsNull());
    EXPECT_TRUE(Table->FieldByName(u"Amount")->IsNull());
    Link->SetValue(VarArrayOf({Variant(u"pair"), Variant(2.5)}));
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"pair");
    EXPECT_EQ(Table->FieldByName(u"Amount")->AsFloat(), 2.5);
    Table->Cancel();
}

// Every way a box writes passes the link, and it wrote what the field then cut to its size or
// changed to "?" (8-bit code page) without a word. Such a text or value is refused with a beep and
// a silent abort, the field keeping what it had; what the field keeps as given goes in.
TEST_F(FieldDataLinkKxTest, ATextOrValueTheFieldWouldCutOrChangeIsRefusedWithABeep) {
    // Numbers are judged by their text: 1234567890 has 10 characters and fits Name, 12345678901
    // has 11 and is refused. The memo has no such limit but still refuses a character outside its
    // code page.
    const struct {
        const char16_t* FieldName; // Name: 8-bit string of 10; Note: 8-bit memo
        Variant Given;
        bool Stored;
    } Cases[] = {
        {u"Name", Variant(u"abcdefghij"), true},
        {u"Name", Variant(u"abcdefghijk"), false},
        {u"Name", Variant(u"a\u4E2Db"), false},
        {u"Name", Variant(u"\u00E9t\u00E9"), false},
        {u"Name", Variant(u"\u0401\u0436\u2116"), true},
        {u"Name", Variant(12345678901.0), false},
        {u"Name", Variant(1234567890.0), true},
        {u"Note", Variant(u"a\u4E2Db"), false},
        {u"Note", Variant(u"a long note of more than ten"), true},
    };
    Link->SetDataSource(Source);
    for (const bool AsValue : {false, true}) {
        for (const auto& C : Cases) {
            const String Given = VarToStrSafe(C.Given);
            SCOPED_TRACE(Utf16ToUtf8(String(C.FieldName) + (AsValue ? u" value " : u" text ") + Given));
            // SetText takes only strings, so the numeric cases run in the value pass alone.
            if (!AsValue && !VarIsStr(C.Given)) {
                continue;
            }
            Link->SetFieldName(C.FieldName);
            TField* F = Table->FieldByName(C.FieldName);
            Table->Edit();
            const String Before = F->AsString();
            const int Beeps = HeadlessBackend().BeepCount();
            const String Raised = MessageOf([&] {
                if (AsValue) {
                    Link->SetValue(C.Given);
                } else {
                    Link->SetText(Given);
                }
            });
            // MessageOf turns the abort into its message, and gives "(nothing raised)" when the
            // call returns normally.
            EXPECT_EQ(Raised, C.Stored ? u"(nothing raised)" : u"Operation aborted");
            EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stored ? 0 : 1);
            EXPECT_EQ(Utf16ToUtf8(F->AsString()), Utf16ToUtf8(C.Stored ? Given : Before));
            // Undoes a stored text, so every case starts from the row as it was posted.
            Table->Cancel();
        }
    }
}

TEST_F(FieldDataLinkKxTest, DisabledStateEmptiesAndRebindsTheFields) {
    Link->SetMultiFields(true);
    Link->SetDataSource(Source);
    Link->SetFieldName(u"ID;Name");
    ASSERT_EQ(Link->FieldsCount(), 2);
    // The last argument carries the new state: 0 drops the bound fields, 1 looks them up again by
    // name. Field() is the first of them, so it turns null and then gives ID again.
    Table->DataEvent(deDisabledStateChange, 0);
    EXPECT_EQ(Link->FieldsCount(), 0);
    EXPECT_EQ(Link->Field(), nullptr);
    Table->DataEvent(deDisabledStateChange, 1);
    EXPECT_EQ(Link->FieldsCount(), 2);
    EXPECT_EQ(Link->Field(), Table->FieldByName(u"ID"));
}

TEST_F(FieldDataLinkKxTest, MissingFieldRaisesWhenTheLinkRebinds) {
    Link->SetDataSource(Source);
    // Without a control to name, the message starts with the dataset's name.
    EXPECT_EQ(MessageOf([&] { Link->SetFieldName(u"x"); }), u"Items: Field 'x' not found");
    Table->Close();
    // The name is accepted unchecked while the table is closed, so the error appears only when
    // Open binds the link.
    Link->SetFieldName(u"y"); // nothing to bind to while closed
    EXPECT_EQ(MessageOf([&] { Table->Open(); }), u"Items: Field 'y' not found");
}

// PutBox numbers its boxes, hence Box1 and Box2. In a list of fields only the missing one is
// reported: "Name;z" complains about "z".
TEST_F(FieldDataLinkKxTest, MissingFieldErrorNamesTheControl) {
    TDBEditKx* Single = PutBox(10);
    Single->SetDataSource(Source);
    EXPECT_EQ(MessageOf([&] { Single->SetDataField(u"x"); }), u"Box1: Field 'x' not found");
    TDBEditKx* Multi = PutBox(40);
    Multi->SetDataSource(Source);
    Multi->DataLink()->SetMultiFields(true);
    EXPECT_EQ(MessageOf([&] { Multi->SetDataField(u"Name;z"); }), u"Box2: Field 'z' not found");
}

} // namespace
} // namespace kx::test
