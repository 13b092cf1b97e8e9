// Tests of the rich-text box: RTF and plain blobs, the field's RTF after an edit, plain fields'
// display and edit text, AutoDisplay, a read-only field, window re-creation, the default action
// of its buttons, and the drop-down rich window opened, used and cancelled from the box.
#include "EditorsTestSupport.h"

#include "editors/DBRichEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/RichEditFormsKx.h"

#include "gridbase/SpeedButtonsKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

const char16_t* const BoldRtf = u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 plain {\\b bold}}";

class DBRichEditKxTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Table->Edit();
        Table->FieldByName(u"Note")->SetAsString(BoldRtf);
        Table->Post();
    }
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        EditorsFixture::TearDown();
    }

    TDBRichEditKx* PutRich(const String& FieldName = u"Note") {
        auto* Box = New<TDBRichEditKx>(Form);
        Box->SetName(u"Rich1");
        Box->SetParent(Form);
        Box->SetBounds(10, 40, 280, 100);
        if (!FieldName.empty()) {
            Box->SetDataSource(Source);
            Box->SetDataField(FieldName);
        }
        Application()->ProcessMessages();
        return Box;
    }
    TEditButtonControlKx* ButtonControl(TDBRichEditKx* Box, int Index) {
        return Box->ButtonsBox()->BtnCtlList()[Index].EditButtonControl;
    }
    void PressButton(TDBRichEditKx* Box, int Index) {
        TEditButtonControlKx* Control = ButtonControl(Box, Index);
        HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(), TPoint{Control->Left() + 3, 5});
        Application()->ProcessMessages();
    }
};

TEST_F(DBRichEditKxTest, RtfBlobShowsFormattedAndPlainBlobPlain) {
    TDBRichEditKx* Box = PutRich();
    EXPECT_TRUE(Box->MemoLoaded());
    EXPECT_EQ(Box->Text(), u"plain bold");
    EXPECT_TRUE(Box->CharFormatAt(7).Style.Contains(fsBold));
    Table->Next(); // "" in the second row
    EXPECT_EQ(Box->Text(), u"");
    Table->Edit();
    Table->FieldByName(u"Note")->SetAsString(u"{not rtf} text");
    Table->Post();
    EXPECT_EQ(Box->Text(), u"{not rtf} text");
}

TEST_F(DBRichEditKxTest, AnEditStoresRtfInTheBlob) {
    TDBRichEditKx* Box = PutRich();
    Focus(Box);
    Box->SetSelStart(0);
    Type(u"Z");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Box->Text(), u"Zplain bold");
    Table->Post();
    const String Stored = Table->FieldByName(u"Note")->AsString();
    EXPECT_EQ(Stored.rfind(u"{\\rtf", 0), 0u);
    EXPECT_NE(Stored.find(u"Zplain"), String::npos);
    EXPECT_TRUE(Box->CharFormatAt(8).Style.Contains(fsBold)); // the document was not reloaded plain
}

TEST_F(DBRichEditKxTest, PlainFieldShowsDisplayTextUnfocusedAndEditTextFocused) {
    TField* Name = Table->FieldByName(u"Name");
    Name->OnGetText = [](TField* Sender, String& Text, bool DisplayText) {
        Text = DisplayText ? u"<" + Sender->AsString() + u">" : Sender->AsString();
    };
    TDBRichEditKx* Box = PutRich(u"Name");
    EXPECT_EQ(Box->Text(), u"<one>");
    Focus(Box);
    EXPECT_EQ(Box->Text(), u"one");
    Box->SetSelStart(0);
    Box->SetSelLength(3);
    Type(u"uno");
    Focus(PutBox(160));
    EXPECT_EQ(Name->AsString(), u"uno");
    EXPECT_EQ(Box->Text(), u"<uno>");
}

TEST_F(DBRichEditKxTest, WithoutAutoDisplayTheLabelShowsUntilEnterOrDoubleClick) {
    TDBRichEditKx* Box = PutRich();
    Box->SetAutoDisplay(false);
    Table->Next();
    Table->Prior();
    EXPECT_FALSE(Box->MemoLoaded());
    EXPECT_EQ(Box->Text(), u"(Note)");
    Focus(Box);
    Type(u"q"); // dropped while unloaded
    EXPECT_EQ(Box->Text(), u"(Note)");
    Stroke(VK_RETURN);
    EXPECT_TRUE(Box->MemoLoaded());
    EXPECT_EQ(Box->Text(), u"plain bold");
    Table->Next();
    EXPECT_EQ(Box->Text(), u"(Note)");
    HeadlessBackend().Click(Box->ClientToScreen(TPoint{30, 10}));
    HeadlessBackend().Click(Box->ClientToScreen(TPoint{30, 10}));
    Application()->ProcessMessages();
    EXPECT_TRUE(Box->MemoLoaded());
}

// The rich-text box on a plain 8-bit string field of 10 stored its text cut to the size and with
// "?" for what the code page lacks, without a beep. A typed character the field would change beeps
// and is dropped; a paste the field would cut or change is refused whole, the box keeping its text.
TEST_F(DBRichEditKxTest, APlainStringFieldStoresTheTextAsGivenOrTheWayBeeps) {
    const struct {
        bool Paste;
        const char16_t* Given; // typed or pasted over the whole text "one"
        const char16_t* Stored;
        int Beeps;
    } Cases[] = {
        {false, u"abcd\u00E9", u"abcd", 1},      {false, u"\u0401\u0436\u2116", u"\u0401\u0436\u2116", 0},
        {true, u"X\U0001F600", u"one", 1},       {true, u"abcdefghijk", u"one", 1},
        {true, u"abcdefghij", u"abcdefghij", 0}, {true, u"\u0401\u0436", u"\u0401\u0436", 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Paste ? u"pasted " : u"typed ") + C.Given));
        Table->Edit();
        Table->FieldByName(u"Name")->SetAsString(u"one");
        Table->Post();
        TDBRichEditKx* Box = PutRich(u"Name");
        TDBEditKx* Other = PutBox(160);
        Focus(Box);
        Box->SelectAll();
        const int Beeps = HeadlessBackend().BeepCount();
        if (C.Paste) {
            Clipboard()->SetAsText(C.Given);
            Stroke('V', false, true);
        } else {
            Type(C.Given);
        }
        Focus(Other);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Beeps);
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Utf16ToUtf8(Table->FieldByName(u"Name")->AsString()), Utf16ToUtf8(C.Stored));
        Table->Cancel();
        Box->Free();
        Other->Free();
    }
}

TEST_F(DBRichEditKxTest, ReadOnlyFieldDropsEveryTypedCharacter) {
    Table->FieldByName(u"Note")->SetReadOnly(true);
    TDBRichEditKx* Box = PutRich();
    Focus(Box);
    Type(u"abc");
    Stroke(VK_DELETE);
    Stroke(VK_RETURN);
    EXPECT_EQ(Box->Text(), u"plain bold");
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DBRichEditKxTest, RecreatingTheWindowKeepsTheDocument) {
    TDBRichEditKx* Box = PutRich(String());
    Box->SetRtfText(BoldRtf);
    ASSERT_EQ(Box->Text(), u"plain bold");
    Box->RecreateWnd();
    Application()->ProcessMessages();
    EXPECT_EQ(Box->Text(), u"plain bold");
    EXPECT_TRUE(Box->CharFormatAt(7).Style.Contains(fsBold));
}

TEST_F(DBRichEditKxTest, UnboundDocumentStreamsAsRtfText) {
    TDBRichEditKx* Box = PutRich(String());
    Box->SetRtfText(BoldRtf);
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Box);
    auto* Copy = New<TDBRichEditKx>(Form);
    Copy->SetParent(Form);
    Application()->ProcessMessages();
    Stream->SetPosition(0);
    Box->SetName(u"Original"); // the copy reads the name
    ReadComponentFromStream(*Stream, Copy);
    EXPECT_EQ(Copy->Text(), u"plain bold");
    EXPECT_TRUE(Copy->CharFormatAt(7).Style.Contains(fsBold));
}

TEST_F(DBRichEditKxTest, OfTwoButtonsWithoutHandlersOnlyTheFirstHasTheDefaultAction) {
    TDBRichEditKx* Box = PutRich();
    Box->EditButtons()->Add();
    Box->EditButtons()->Add();
    EXPECT_TRUE(Box->EditButtons()->Items(0)->DefaultAction());
    EXPECT_FALSE(Box->EditButtons()->Items(1)->DefaultAction());
    ASSERT_TRUE(Box->ButtonsBox()->Visible());
    EXPECT_EQ(Box->ButtonsBox()->Left() + Box->ButtonsBox()->Width(), Box->ClientWidth());
    Box->EditButtons()->Items(0)->SetOnClick([](TObject*, bool& Handled) { Handled = true; });
    EXPECT_FALSE(Box->EditButtons()->Items(0)->DefaultAction());
    EXPECT_TRUE(Box->EditButtons()->Items(1)->DefaultAction());
}

// The whole path a user takes: the button drops the rich window down with the field's document,
// a word is made italic there, OK writes RTF back to the field; a second run is cancelled.
TEST_F(DBRichEditKxTest, DropDownWindowFormatsAWordAndWritesRtfBack) {
    TDBRichEditKx* Box = PutRich();
    Box->EditButtons()->Add();
    Application()->ProcessMessages();
    PressButton(Box, 0);
    TRichEditWinKx* Win = TRichEditWinKx::GetGlobalRef();
    ASSERT_TRUE(Win->Visible());
    EXPECT_TRUE(Box->DroppedDown());
    EXPECT_EQ(Win->Editor()->Text(), u"plain bold");
    Win->Editor()->SetSelStart(0);
    Win->Editor()->SetSelLength(5);
    Win->SelectionChange(nullptr);
    Win->ItalicButton()->Click();
    HeadlessBackend().ClickWindow(Win->OKButton()->Handle(), TPoint{5, 5});
    Application()->ProcessMessages();
    EXPECT_FALSE(Win->Visible());
    EXPECT_FALSE(Box->DroppedDown());
    const String Stored = Table->FieldByName(u"Note")->AsString();
    EXPECT_EQ(Stored.rfind(u"{\\rtf", 0), 0u);
    EXPECT_NE(Stored.find(u"\\i "), String::npos);
    EXPECT_TRUE(Box->CharFormatAt(1).Style.Contains(fsItalic));

    PressButton(Box, 0);
    ASSERT_TRUE(Win->Visible());
    Win->Editor()->SetSelStart(0);
    Win->Editor()->SetSelLength(5);
    Win->BoldButton()->Click();
    HeadlessBackend().ClickWindow(Win->CancelButton()->Handle(), TPoint{5, 5});
    Application()->ProcessMessages();
    EXPECT_FALSE(Win->Visible());
    EXPECT_EQ(Table->FieldByName(u"Note")->AsString(), Stored);
    EXPECT_FALSE(Box->CharFormatAt(1).Style.Contains(fsBold));
}

TEST_F(DBRichEditKxTest, EllipsisButtonRunsTheWindowAsADialog) {
    TDBRichEditKx* Box = PutRich(String());
    Box->SetRtfText(BoldRtf);
    Box->EditButtons()->Add()->SetStyle(ebsEllipsisKx);
    Application()->ProcessMessages();
    TRichEditWinKx* Win = TRichEditWinKx::GetGlobalRef();
    HeadlessBackend().OnWait = [Win] {
        HeadlessBackend().OnWait = nullptr;
        Win->Editor()->SetSelStart(0);
        Win->Editor()->SetSelLength(0);
        Win->Editor()->SetSelText(u"new ");
        Win->SetModalResult(mrOk);
        PostMessage(Win->Handle(), WM_NULL, 0, 0);
    };
    PressButton(Box, 0);
    EXPECT_EQ(Box->Text(), u"new plain bold");
    EXPECT_TRUE(Box->CharFormatAt(11).Style.Contains(fsBold));
}

// The ellipsis dialog of a read-only box took edits back through OK; it now opens read-only as
// the box's drop-down does.
TEST_F(DBRichEditKxTest, TheDialogOfAReadOnlyBoxOpensReadOnly) {
    TDBRichEditKx* Box = PutRich(String());
    Box->SetRtfText(BoldRtf);
    Box->EditButtons()->Add()->SetStyle(ebsEllipsisKx);
    Application()->ProcessMessages();
    TRichEditWinKx* Win = TRichEditWinKx::GetGlobalRef();
    for (const bool ReadOnly : {true, false}) {
        SCOPED_TRACE(ReadOnly);
        Box->SetReadOnly(ReadOnly);
        bool OkEnabled = ReadOnly;
        HeadlessBackend().OnWait = [&] {
            HeadlessBackend().OnWait = nullptr;
            OkEnabled = Win->OKButton()->Enabled();
            Win->SetModalResult(mrCancel);
            PostMessage(Win->Handle(), WM_NULL, 0, 0);
        };
        PressButton(Box, 0);
        EXPECT_EQ(OkEnabled, !ReadOnly);
    }
}

// The box rewrote foreign RTF through its subset writer on the first edit, so pictures, tables,
// fields, notes, headers and footers were lost for good. A document holding such content makes the
// box read-only: typing, Delete and paste are refused with a beep, the first refusal after a load
// with a notice, and the field keeps its bytes. A document of what the box keeps stays editable,
// skipped metadata (info, style sheet, generator) included.
TEST_F(DBRichEditKxTest, ABoxHoldingContentItCannotKeepIsReadOnlyAndKeepsTheBytes) {
    int Notices = 0;
    SetMessageBoxHook([&](const String&, const String&, UINT) {
        ++Notices;
        return IDOK;
    });
    TDBEditKx* Other = PutBox(150);
    const struct {
        const char* What;
        const char16_t* Rtf;
        bool Foreign;
        const char16_t* Shown;
    } Cases[] = {
        {"picture", u"{\\rtf1\\ansi see {\\pict\\wmetafile8 0102} it}", true, u"see  it"},
        {"shape picture", u"{\\rtf1\\ansi{\\*\\shppict{\\pict\\pngblip 00}}x}", true, u"x"},
        {"table", u"{\\rtf1\\ansi\\trowd\\cellx1000 a\\intbl\\cell b\\cell\\row}", true, u"ab"},
        {"field", u"{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", true, u"link"},
        {"header", u"{\\rtf1\\ansi{\\header head}body}", true, u"body"},
        {"footnote", u"{\\rtf1\\ansi body{\\footnote note}}", true, u"body"},
        {"bold", BoldRtf, false, u"plain bold"},
        {"metadata", u"{\\rtf1\\ansi{\\info{\\title T}}{\\*\\generator G;}{\\stylesheet{\\s0 Normal;}}text}", false,
         u"text"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Notices = 0;
        Table->Edit();
        Table->FieldByName(u"Note")->SetAsString(C.Rtf);
        Table->Post();
        TDBRichEditKx* Box = PutRich();
        EXPECT_EQ(Box->HoldsForeignContent(), C.Foreign);
        EXPECT_EQ(Box->Text().find(u"Z"), String::npos);
        Focus(Box);
        Box->SetSelStart(0);
        const int Beeps = HeadlessBackend().BeepCount();
        Type(u"Z");
        Stroke(VK_DELETE);
        Clipboard()->SetAsText(u"pasted");
        Box->Perform(WM_PASTE, 0, 0);
        Focus(Other);
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
        const String Stored = Table->FieldByName(u"Note")->AsString();
        if (C.Foreign) {
            EXPECT_EQ(Box->Text(), C.Shown);
            EXPECT_EQ(Stored, C.Rtf);
            EXPECT_EQ(Box->RtfText(), C.Rtf);
            EXPECT_EQ(Notices, 1);
            EXPECT_GE(HeadlessBackend().BeepCount() - Beeps, 3);
        } else {
            EXPECT_NE(Stored.find(u"Z"), String::npos);
            EXPECT_NE(Stored.find(u"pasted"), String::npos);
            EXPECT_EQ(Notices, 0);
        }
        Box->Free();
    }
    SetMessageBoxHook(nullptr);
}

// An unbound box holds such a document the same way: read-only, kept across a new window and in
// the form's stream, and its dialog editor opens read-only. A document from code that the box keeps
// makes it editable again.
TEST_F(DBRichEditKxTest, AnUnboundBoxKeepsContentItCannotKeepAcrossWindowsStreamsAndDialogs) {
    const String Picture = u"{\\rtf1\\ansi see {\\pict\\wmetafile8 0102} it}";
    int Notices = 0;
    SetMessageBoxHook([&](const String&, const String&, UINT) {
        ++Notices;
        return IDOK;
    });
    TDBRichEditKx* Box = PutRich(String());
    Box->SetRtfText(Picture);
    EXPECT_TRUE(Box->HoldsForeignContent());
    Focus(Box);
    Type(u"Z");
    EXPECT_EQ(Box->Text(), u"see  it");
    EXPECT_EQ(Notices, 1);
    Box->RecreateWnd();
    Application()->ProcessMessages();
    EXPECT_TRUE(Box->HoldsForeignContent());
    EXPECT_EQ(Box->RtfText(), Picture);

    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Box);
    auto* Copy = New<TDBRichEditKx>(Form);
    Copy->SetParent(Form);
    Application()->ProcessMessages();
    Stream->SetPosition(0);
    Box->SetName(u"Original");
    ReadComponentFromStream(*Stream, Copy);
    EXPECT_EQ(Copy->RtfText(), Picture);
    EXPECT_TRUE(Copy->HoldsForeignContent());

    Box->EditButtons()->Add()->SetStyle(ebsEllipsisKx);
    Application()->ProcessMessages();
    TRichEditWinKx* Win = TRichEditWinKx::GetGlobalRef();
    bool OkEnabled = true;
    bool EditorReadOnly = false;
    HeadlessBackend().OnWait = [&] {
        HeadlessBackend().OnWait = nullptr;
        OkEnabled = Win->OKButton()->Enabled();
        EditorReadOnly = Win->Editor()->ReadOnly();
        Win->SetModalResult(mrCancel);
        PostMessage(Win->Handle(), WM_NULL, 0, 0);
    };
    PressButton(Box, 0);
    EXPECT_FALSE(OkEnabled);
    EXPECT_TRUE(EditorReadOnly);
    EXPECT_EQ(Box->RtfText(), Picture);

    Box->SetRtfText(BoldRtf);
    EXPECT_FALSE(Box->HoldsForeignContent());
    Focus(Box);
    Box->SetSelStart(0);
    Type(u"Z");
    EXPECT_EQ(Box->Text(), u"Zplain bold");
    EXPECT_EQ(Notices, 1);
    SetMessageBoxHook(nullptr);
}

} // namespace
} // namespace kx::test
