// Tests of the device file's writer, byte for byte: the file of an empty window, round trips in
// every encoding, a hand-written file brought into the editor's layout, failures that keep the
// old file, and the checklist after a save.
#include "SmsIniTestSupport.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComCtrls.h"

#include <functional>

namespace kx {
namespace {

class SmsIniWriterTest : public test::EditorWindowTest {
protected:
    // Ticks telephone 2 in the shown recipients' checklist; gives the current message's list.
    String TickTelephone2() {
        if (!Form->LinkTelsMD->Locate(u"TelID", Variant(String(u"2")), {})) {
            return u"no telephone 2";
        }
        Form->LinkTelsMD->Edit();
        Form->LinkTelsMD->FieldByName(u"Checked")->SetAsBoolean(true);
        Form->LinkTelsMD->Post();
        return Text(Form->MessageMD, u"TelIds");
    }
};

std::string Encoded(const String& Text, TTextEncoding Encoding, bool WithMark) {
    TBytes Bytes = WithMark ? Preamble(Encoding) : TBytes();
    const TBytes Body = EncodeString(Text, Encoding);
    Bytes.insert(Bytes.end(), Body.begin(), Body.end());
    return std::string(Bytes.begin(), Bytes.end());
}

// The text of a UTF-8 fixture with its mark.
String FixtureText(const std::filesystem::path& File) {
    const std::string Bytes = test::ReadBytes(File);
    return Utf8ToUtf16(Bytes.substr(3));
}

TEST_F(SmsIniWriterTest, EmptyWindowWritesTheBareLayoutInUtf16LE) {
    EXPECT_EQ(Save(), test::ReadBytes(test::DataFile("empty-written-utf16le.ini")));
    EXPECT_FALSE(Form->Modified());
}

struct EncodingCase {
    TTextEncoding Encoding;
    bool WithMark;
    const char* What;
};

constexpr EncodingCase EncodingCases[] = {
    {TTextEncoding::Utf8, true, "UTF-8"},
    {TTextEncoding::Utf16LE, true, "UTF-16 LE"},
    {TTextEncoding::Utf16LE, false, "UTF-16 LE without mark"},
    {TTextEncoding::Utf16BE, true, "UTF-16 BE"},
};

TEST_F(SmsIniWriterTest, EditorsOwnFileComesBackInItsEncodingWithAMark) {
    const String Text = FixtureText(test::DataFile("sample-utf8.ini"));
    for (const EncodingCase& Case : EncodingCases) {
        SCOPED_TRACE(Case.What);
        LoadBytes(Encoded(Text, Case.Encoding, Case.WithMark));
        EXPECT_EQ(Save(), Encoded(Text, Case.Encoding, true));
        EXPECT_FALSE(Form->Modified());
    }
}

// The parts of the hand-written file that the layout has no place for were named at load, so the
// first save asks before it leaves them out; the file it writes holds nothing more to name.
TEST_F(SmsIniWriterTest, HandWrittenFileComesBackInTheEditorsLayout) {
    Load(test::DataFile("handwritten-utf8.ini"));
    ASSERT_EQ(Questions.size(), 1u);
    Answer = IDYES;
    EXPECT_EQ(Save(), test::ReadBytes(test::DataFile("handwritten-expected-utf8.ini")));
    EXPECT_EQ(Questions.size(), 2u);
    Form->LoadIniFile();
    EXPECT_EQ(Save(), test::ReadBytes(test::DataFile("handwritten-expected-utf8.ini")))
        << "a second round changes nothing";
    EXPECT_EQ(Questions.size(), 2u);
}

// A number the device does not know comes only from a file now (typing one is refused).
TEST_F(SmsIniWriterTest, SkipsRowsTheDeviceWouldNotKnow) {
    LoadBytes("\xEF\xBB\xBF[MESSAGE M01]\r\nPATTERN=a\r\n[MESSAGE M51]\r\nPATTERN=b\r\n[WEEKTIMER T02]\r\n");
    ASSERT_EQ(ValueWhere(Form->MessageMD, u"ID", u"51", u"Pattern"), u"b");
    Answer = IDYES;
    // Neither the file nor the grid lets a telephone without identifier in (the identifier rule
    // refuses it), so it is posted past the rules here.
    const TDataSetNotifyEvent Rules = Form->TelMD->BeforePost;
    Form->TelMD->BeforePost = nullptr;
    Form->TelMD->Append();
    Form->TelMD->FieldByName(u"Number")->SetAsString(u"+7");
    Form->TelMD->Post();
    Form->TelMD->BeforePost = Rules;
    const String Saved = Utf8ToUtf16(Save().substr(3));
    EXPECT_EQ(Saved.find(u"M51"), String::npos);
    EXPECT_EQ(Saved.find(u"[TEL"), String::npos) << "a telephone without identifier";
    EXPECT_NE(Saved.find(u"[WEEKTIMER T02]\r\nTIME=00:00\r\nDAYS=\r\n"), String::npos) << "empty time fields";
}

// Regression: a timer read without TIME was written "TIME=0:0" and, read back, "TIME=00:00" on the
// next save, so saving an unchanged file changed it.
TEST_F(SmsIniWriterTest, ATimerWithoutTimeIsWrittenInTheEditorsFormTheFirstTime) {
    LoadBytes("\xEF\xBB\xBF[WEEKTIMER T01]\r\nDAYS=135\r\n");
    // It shows the time a save will write, so the next load shows the same row.
    for (const char16_t* Part : {u"Hrs", u"Min", u"Sec"}) {
        EXPECT_EQ(Form->WeektimerMD->FieldByName(Part)->AsString(), u"0") << Utf16ToUtf8(Part);
    }
    const std::string First = Save();
    EXPECT_NE(First.find("[WEEKTIMER T01]\r\nTIME=00:00\r\nDAYS=135\r\n"), std::string::npos);
    Form->LoadIniFile();
    EXPECT_EQ(Save(), First);
}

TEST_F(SmsIniWriterTest, AFailedWriteKeepsTheOldFileAndTheModifiedMark) {
    Load(test::DataFile("sample-utf8.ini"));
    Form->ePowerUp->SetText(u"changed");
    const std::filesystem::path Blocked = Folder / "blocked";
    std::filesystem::create_directories(Blocked / "SMS.INI");
    Form->eFileName->SetText(test::ToString(Blocked / "SMS.INI"));
    EXPECT_THROW(Form->sbSaveClick(nullptr), EFCreateError);
    EXPECT_TRUE(Form->Modified());
    EXPECT_FALSE(Form->InSaveProcedure);
    EXPECT_TRUE(std::filesystem::is_directory(Blocked / "SMS.INI"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Blocked), {}), 1);
}

TEST_F(SmsIniWriterTest, RefusedPendingRowStopsTheSaveBeforeWriting) {
    Load(test::DataFile("sample-utf8.ini"));
    const std::string Before = test::ReadBytes(DeviceFile);
    Form->ePowerUp->SetText(u"changed");
    Form->TelMD->Append();
    Form->TelMD->FieldByName(u"TelID")->SetAsInteger(9);
    Form->TelMD->FieldByName(u"Number")->SetAsString(u"8900");
    EXPECT_THROW(Form->sbSaveClick(nullptr), Exception);
    EXPECT_EQ(test::ReadBytes(DeviceFile), Before);
    EXPECT_TRUE(Form->Modified());
}

// Regression: a value that took a line break was written into its key's line, and the device read
// the rest as a line of its own. The save refuses it before writing, naming the key and its section;
// the old file and the modified mark stay.
TEST_F(SmsIniWriterTest, AValueHoldingALineBreakStopsTheSaveBeforeWriting) {
    Load(test::DataFile("sample-utf8.ini"));
    const std::string Before = test::ReadBytes(DeviceFile);
    const auto SetField = [](TMemTableKx* Table, const char16_t* Field, const String& Value) {
        Table->Edit();
        Table->FieldByName(Field)->SetAsString(Value);
        Table->Post();
    };
    const struct {
        const char* What;
        std::function<void(const String&)> Set;
        const char16_t* Broken;
        const char16_t* Place;
        const char16_t* Mended;
    } Cases[] = {
        {"telephone number",
         [&](const String& V) {
             Form->TelMD->First();
             SetField(Form->TelMD, u"Number", V);
         },
         u"+7900\r\n1", u"NUMBER in [TEL 1]", u"+7900"},
        {"message template",
         [&](const String& V) {
             Form->MessageMD->Last();
             SetField(Form->MessageMD, u"Pattern", V);
         },
         u"Alarm\nin zone #v", u"PATTERN in [MESSAGE M12]", u"Alarm"},
        {"notice text", [this](const String& V) { Form->ePowerDown->SetText(V); }, u"Шина\rKNX",
         u"PATTERN in [POWERDOWN]", u"KNX"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Form->SetModified(false);
        C.Set(C.Broken);
        try {
            Form->sbSaveClick(nullptr);
            ADD_FAILURE() << "saved";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), u"Cannot save: the value of " + String(C.Place) +
                                       u" holds a line break, which the device would read as the end of its line");
        }
        EXPECT_EQ(test::ReadBytes(DeviceFile), Before);
        EXPECT_TRUE(Form->Modified());
        EXPECT_FALSE(Form->InSaveProcedure);
        C.Set(C.Mended);
    }
    const std::string Saved = Save();
    for (const char* Line : {"NUMBER=+7900\r\n", "PATTERN=Alarm\r\n", "PATTERN=KNX\r\n"}) {
        EXPECT_NE(Saved.find(Line), std::string::npos) << Line;
    }
}

// Regression: after a refused load the window shows part of the file (or still the file before),
// and a save wrote that over the whole file without a word. The question says what happened: a file
// refused before anything changed was not read at all, and over an empty window a Yes writes an
// empty configuration.
TEST_F(SmsIniWriterTest, SavingOverAFileThatWasNotReadWholeAsksFirst) {
    const TBytes Cp1251 =
        EncodeString(u"[TEL 5]\r\nNUMBER=+7900\r\n[POWERUP]\r\nPATTERN=Старт\r\n", TTextEncoding::Ansi);
    struct Case {
        const char* What;
        std::string Bytes;
        bool SampleShown; // the sample file was loaded before
        const char16_t* Question;
    };
    const Case Cases[] = {
        {"a row refused half-way", test::ReadBytes(test::DataFile("broken/number-without-plus.ini")), true,
         u"\" прочитан не полностью. Заменить его тем, что показано в редакторе?"},
        {"a file refused before anything changed", std::string(Cp1251.begin(), Cp1251.end()), true,
         u"\" не был прочитан. Заменить его тем, что показано в редакторе?"},
        {"a file refused into an empty window", std::string(Cp1251.begin(), Cp1251.end()), false,
         u"\" не был прочитан. Заменить его тем, что показано в редакторе (пустой конфигурацией)?"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        if (C.SampleShown) {
            Load(test::DataFile("sample-utf8.ini"));
        } else {
            LoadBytes(std::string()); // an empty file loads as none
        }
        EXPECT_THROW(LoadBytes(C.Bytes), Exception);
        Questions.clear();
        Answer = IDNO;
        EXPECT_THROW(Form->sbSaveClick(nullptr), EAbort);
        EXPECT_EQ(test::ReadBytes(DeviceFile), C.Bytes);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Questions[0], u"Файл \"" + test::ToString(DeviceFile) + C.Question);
        EXPECT_EQ(QuestionCaption, u"Внимание");
        EXPECT_EQ(QuestionFlags, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));

        Answer = IDYES;
        const std::string Shown = Save();
        EXPECT_NE(Shown, C.Bytes);
        EXPECT_EQ(Questions.size(), 2u);
        Save(); // the file now holds what is shown
        EXPECT_EQ(Questions.size(), 2u);
    }
}

// A section the device does not know is shown but cannot be saved, so the file counts as read in
// part: the save asks, No keeps the file, and Yes writes what a file without that section gives.
TEST_F(SmsIniWriterTest, SavingAfterALoadWithAnUnknownSectionAsksAndLeavesItOut) {
    const std::string Known = test::ReadBytes(test::DataFile("sample-utf8.ini"));
    const std::string WithUnknown = Known + "\r\n; Лишнее\r\n[MESSAGE M51]\r\nPATTERN=Hello\r\nTELIDS=1\r\n";
    LoadBytes(Known);
    const std::string Expected = Save();
    ASSERT_TRUE(Questions.empty());

    LoadBytes(WithUnknown);
    ASSERT_EQ(Questions.size(), 1u) << "the load's warning";
    Answer = IDNO;
    EXPECT_THROW(Form->sbSaveClick(nullptr), EAbort);
    EXPECT_EQ(test::ReadBytes(DeviceFile), WithUnknown);
    ASSERT_EQ(Questions.size(), 2u);
    EXPECT_EQ(Questions[1], u"Файл \"" + test::ToString(DeviceFile) +
                                u"\" прочитан не полностью. Заменить его тем, что показано в редакторе?");

    Answer = IDYES;
    EXPECT_EQ(Save(), Expected);
    EXPECT_EQ(Questions.size(), 3u);
    EXPECT_EQ(ValueWhere(Form->MessageMD, u"ID", u"51", u"Pattern"), u"Hello") << "the row stays shown";
}

// The save walks every table to its last row; a checklist still ticked for the row shown before
// would write its ticks into the last row's list on the next tick.
TEST_F(SmsIniWriterTest, ChecklistFollowsTheCurrentRowAfterASave) {
    Load(test::DataFile("sample-utf8.ini"));
    Form->pcMode->SetActivePage(Form->tsMessage);
    Form->MessageMD->First();
    Save();
    ASSERT_EQ(Text(Form->MessageMD, u"ID"), u"12");
    EXPECT_EQ(TickTelephone2(), u"2,4");
}

// Regression: a save that failed after its walk (a name it may not write over, a value it refuses)
// left the shown checklist ticked for the row shown before the walk, so the next tick went into the
// last row's list.
TEST_F(SmsIniWriterTest, ChecklistFollowsTheCurrentRowAfterAFailedSave) {
    const struct {
        const char* What;
        std::function<void()> Spoil;
    } Cases[] = {
        {"a folder under the name",
         [this] {
             const std::filesystem::path Blocked = Folder / "blocked";
             std::filesystem::create_directories(Blocked / "SMS.INI");
             Form->eFileName->SetText(test::ToString(Blocked / "SMS.INI"));
         }},
        {"a line break in a value", [this] { Form->ePowerUp->SetText(u"a\r\nb"); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Form->eFileName->SetText(test::ToString(DeviceFile));
        Load(test::DataFile("sample-utf8.ini"));
        Form->pcMode->SetActivePage(Form->tsMessage);
        Form->MessageMD->First();
        C.Spoil();
        EXPECT_THROW(Form->sbSaveClick(nullptr), Exception);
        ASSERT_EQ(Text(Form->MessageMD, u"ID"), u"12");
        EXPECT_EQ(TickTelephone2(), u"2,4");
    }
}

} // namespace
} // namespace kx
