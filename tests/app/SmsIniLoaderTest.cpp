// Tests of the device file's loader: what a hand-written file puts into the tables and boxes, what
// a broken file leaves behind, and that loading never rewrites a TELIDS list through the
// checklists of the page being shown.
#include "SmsIniTestSupport.h"
#include "app/SmsIniFormat.h"
#include "app/TemplateCounters.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "tests/platform/SpecialFilesSupport.h"

namespace kx {
namespace {

class SmsIniLoaderTest : public test::EditorWindowTest {};

TEST_F(SmsIniLoaderTest, HandWrittenFileFillsRowsAndBoxes) {
    Load(test::DataFile("handwritten-utf8.ini"));
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], u"В файле \"" + test::ToString(DeviceFile) +
                                u"\" есть части, которые редактор не хранит:\n"
                                u"комментарий перед [Balance] (строка 8)\n[message m7] pattern (строка 15)\n"
                                u"[MESSAGE X01] (строка 18)\n[OTHER SECTION] (строка 26)\n"
                                u"комментарий после последнего раздела (строка 33)\n"
                                u"Они не показаны и при сохранении не будут записаны в файл.");
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(Form->TelMD->RecordCount(), 2);
    EXPECT_EQ(ValueWhere(Form->TelMD, u"TelID", u"3", u"Number"), u"+70001112233");
    EXPECT_EQ(ValueWhere(Form->TelMD, u"TelID", u"3", u"rem"), u"вызов директора");
    EXPECT_EQ(Form->MessageMD->RecordCount(), 1) << "[MESSAGE X01] adds no row";
    EXPECT_EQ(ValueWhere(Form->MessageMD, u"ID", u"7", u"Pattern"), u"Сообщение #v") << "pattern= is not a key";
    EXPECT_EQ(ValueWhere(Form->CommandMD, u"ID", u"5", u"rem"), u"между заголовком и ключом");
    EXPECT_EQ(Form->WeektimerMD->RecordCount(), 1);
    const char16_t* Fields[] = {u"Hrs", u"Min", u"Sec", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa", u"su"};
    const char16_t* Values[] = {u"7", u"5", u"0", u"True", u"False", u"True", u"False", u"True", u"False", u"True"};
    Form->WeektimerMD->First();
    for (int I = 0; I < 10; ++I) {
        SCOPED_TRACE(Utf16ToUtf8(Fields[I]));
        EXPECT_EQ(Text(Form->WeektimerMD, Fields[I]), Values[I]);
    }
    EXPECT_EQ(Form->eNumber->Text(), u"   111") << "read as written; the writer trims";
    EXPECT_EQ(Form->eSend->Text(), u" 11");
    EXPECT_EQ(Form->ePowerUp->Text(), u"Старт");
    EXPECT_EQ(Form->ePowerUp->Hint(), u"1,3");
    EXPECT_EQ(Form->eCommandConfirm->Text(), u"   Принято #v");
    EXPECT_EQ(Form->eCommandRejected->Text(), u"Unknown command or invalid telephone number");
    EXPECT_EQ(Form->LinkTelsMD->RecordCount(), 2) << "checklists rebuilt";
}

TEST_F(SmsIniLoaderTest, UssdRequestDropsTheBalanceNumber) {
    LoadBytes("\xEF\xBB\xBF[BALANCE]\r\nNUMBER=111\r\nSEND=#100#\r\n");
    EXPECT_EQ(Form->eNumber->Text(), u"");
    EXPECT_TRUE(Form->eNumber->ReadOnly());
}

TEST_F(SmsIniLoaderTest, MissingFileLoadsEmptyWithDefaultReplies) {
    Load(test::DataFile("sample-utf8.ini"));
    std::filesystem::remove(DeviceFile);
    Form->LoadIniFile();
    EXPECT_EQ(Form->TelMD->RecordCount(), 0);
    EXPECT_EQ(Form->MessageMD->RecordCount(), 0);
    EXPECT_EQ(Form->eCommandConfirm->Text(), u"Command #v accepted");
    EXPECT_FALSE(Form->Modified());
}

TEST_F(SmsIniLoaderTest, AnEmptyFileLoadsLikeAMissingOne) {
    Load(test::DataFile("sample-utf8.ini"));
    LoadBytes("");
    EXPECT_EQ(Form->TelMD->RecordCount(), 0);
    EXPECT_EQ(Form->eCommandConfirm->Text(), u"Command #v accepted");
    EXPECT_EQ(Form->SLH->Encoding(), TTextEncoding::Utf16LE) << "read as a file without a mark";
    EXPECT_FALSE(Form->Modified());
}

// The tables' screen updates are held while a file goes in and released once: what shows the message
// table (its grid, its counter) hears of the load once, not at every field of every row.
TEST_F(SmsIniLoaderTest, WhatShowsATableHearsOfALoadOnce) {
    const TDataChangeEvent Counter = Form->MessageDS->OnDataChange;
    int Changes = 0;
    Form->MessageDS->OnDataChange = [&](TObject* Sender, TField* Field) {
        ++Changes;
        Counter(Sender, Field);
    };
    for (TTabSheet* Page : {Form->tsTels, Form->tsMessage}) {
        SCOPED_TRACE(Utf16ToUtf8(Page->Name()));
        Form->pcMode->SetActivePage(Page);
        Changes = 0;
        Load(test::DataFile("sample-utf8.ini"));
        ASSERT_GE(Form->MessageMD->RecordCount(), 2);
        EXPECT_EQ(Changes, 1);
        EXPECT_EQ(Form->lMessageStat->Caption().rfind(u"15 ", 0), 0u)
            << "the counter shows the first message, \"Свет включен #v\"";
    }
    Form->MessageDS->OnDataChange = Counter;
}

// The counters of the notice and reply boxes wait while a load fills the boxes and then count what
// each box holds, after a load that ends well and after one that a row's rule stops half-way.
TEST_F(SmsIniLoaderTest, TheCountersCountWhatTheBoxesHoldAfterALoad) {
    const std::pair<TLabel*, TDBEditKx*> Counters[] = {
        {Form->lCPowerUpStat, Form->ePowerUp},          {Form->lCPowerDownStat, Form->ePowerDown},
        {Form->lCLowBalanceStat, Form->eLowBalance},    {Form->lCConfirmStat, Form->eCommandConfirm},
        {Form->lCRejectedStat, Form->eCommandRejected},
    };
    auto ExpectCounted = [&Counters] {
        for (const auto& [Counter, Box] : Counters) {
            SCOPED_TRACE(Utf16ToUtf8(Box->Name()));
            EXPECT_EQ(Counter->Caption(), SmsCounterText(Box->Text()));
        }
    };
    Load(test::DataFile("sample-utf8.ini"));
    EXPECT_NE(Form->lCPowerUpStat->Caption(), SmsCounterText(u""));
    ExpectCounted();
    EXPECT_THROW(LoadBytes("\xEF\xBB\xBF[POWERUP]\r\nPATTERN=Старт\r\n[TEL 1]\r\nNUMBER=71\r\n"), EDatabaseError);
    EXPECT_EQ(Form->lCPowerUpStat->Caption(), u"5 characters, 1 SMS");
    ExpectCounted();
    LoadBytes("\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+71\r\n");
    EXPECT_EQ(Form->lCPowerUpStat->Caption(), u"0 characters, 1 SMS");
    ExpectCounted();
}

// A second file without notice sections must not send the notices to the first file's telephones.
TEST_F(SmsIniLoaderTest, SecondLoadClearsNoticeListsWithTheirTexts) {
    Load(test::DataFile("sample-utf8.ini"));
    ASSERT_EQ(Form->eLowBalance->Hint(), u"1,4");
    LoadBytes("\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+71\r\n");
    for (TDBEditKx* Box : {Form->ePowerUp, Form->ePowerDown, Form->eLowBalance}) {
        SCOPED_TRACE(Utf16ToUtf8(Box->Name()));
        EXPECT_EQ(Box->Text(), u"");
        EXPECT_EQ(Box->Hint(), u"");
    }
}

// While rows go in, the checklists still hold the previous telephones; ticking them from a row
// would rewrite that row's list (or a notice's) with what they happen to hold.
TEST_F(SmsIniLoaderTest, LoadingOnAnyPageKeepsEveryTelIdsList) {
    TTabSheet* Pages[] = {Form->tsTels, Form->tsCommon, Form->tsMessage, Form->tsControl, Form->tsWeekTimer};
    for (TTabSheet* Page : Pages) {
        SCOPED_TRACE(Utf16ToUtf8(Page->Name()));
        LoadBytes("\xEF\xBB\xBF[TEL 9]\r\nNUMBER=+79\r\n[POWERUP]\r\nTELIDS=9\r\n[MESSAGE M01]\r\nTELIDS=9\r\n");
        Form->pcMode->SetActivePage(Page);
        Load(test::DataFile("sample-utf8.ini"));
        EXPECT_EQ(Form->ePowerUp->Hint(), u"1,2,4");
        EXPECT_EQ(Form->ePowerDown->Hint(), u"2");
        EXPECT_EQ(Form->eLowBalance->Hint(), u"1,4");
        EXPECT_EQ(ValueWhere(Form->MessageMD, u"ID", u"1", u"TelIds"), u"1");
        EXPECT_EQ(ValueWhere(Form->MessageMD, u"ID", u"7", u"TelIds"), u"1,2");
        EXPECT_EQ(ValueWhere(Form->CommandMD, u"ID", u"1", u"TelIds"), u"1,2");
        EXPECT_FALSE(Form->Modified());
        EXPECT_TRUE(AllBrowsing());
    }
}

struct BrokenCase {
    const char* File;
    const char16_t* Message; // nullptr: the platform's own wording
    int TelephonesKept;      // rows read before the refused one stay; -1: nothing changed at all
};

const BrokenCase BrokenCases[] = {
    {"duplicate-tel.ini", u"Such ID already exists!", 2},
    {"number-without-plus.ini", u"The number must be in the international format: start with +", 1},
    {"duplicate-message.ini", u"This number already exists", 1},
    {"bad-id.ini", nullptr, 1},
    {"long-pattern.ini", u"line 3: the PATTERN of [MESSAGE M01] has 131 characters; at most 130 can be kept", -1},
    {"number-outside-code-page.ini",
     u"line 1: the NUMBER of [TEL 1] holds characters that the 8-bit code page cannot keep", -1},
    {"tel-without-identifier.ini", u"line 3: [TEL \x13] has no telephone identifier", -1},
    {"message-without-number.ini", u"line 3: [MESSAGE M] has no number; the device knows messages 1 to 50", -1},
    // The format's numbers are decimal; the integer field alone would read these as 10 and 16.
    {"message-hex-number.ini", u"'$A' is not a valid integer value for field 'ID'", 1},
    {"tel-hex-identifier.ini", u"'0x10' is not a valid integer value for field 'TelID'", 1},
};

// A refused load must not leave a pending row (a later post would add it) nor a "modified" mark
// (the close prompt would offer to save the half-read file over the device file).
TEST_F(SmsIniLoaderTest, BrokenFilesStopWithAClearMessageAndLeaveNothingPending) {
    for (const BrokenCase& Case : BrokenCases) {
        SCOPED_TRACE(Case.File);
        Load(test::DataFile("sample-utf8.ini"));
        String Message;
        try {
            Load(test::DataFile("broken") / Case.File);
            ADD_FAILURE() << "the load was not refused";
        } catch (const Exception& Error) {
            Message = Error.Message();
        }
        if (Case.Message) {
            EXPECT_EQ(Message, Case.Message);
        } else {
            EXPECT_FALSE(Message.empty());
        }
        EXPECT_TRUE(AllBrowsing());
        EXPECT_FALSE(Form->Modified());
        if (Case.TelephonesKept >= 0) {
            EXPECT_EQ(Form->TelMD->RecordCount(), Case.TelephonesKept);
            EXPECT_EQ(ValueWhere(Form->TelMD, u"TelID", u"1", u"Number"), u"+70000000001");
        } else {
            EXPECT_EQ(Form->TelMD->RecordCount(), 3) << "checked before anything changed";
            EXPECT_EQ(Form->ePowerUp->Hint(), u"1,2,4");
        }
    }
}

// Regression: one section numbered beyond what the device knows refused the whole file, so the
// window opened empty and the file could not be edited at all. Now every row loads and shows, and
// one warning, at load, names each such section and says that a save leaves it out.
TEST_F(SmsIniLoaderTest, SectionsTheDeviceDoesNotKnowLoadAndAreNamedOnce) {
    LoadBytes("\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+70000000001\r\n[MESSAGE M01]\r\nPATTERN=Hi\r\n"
              "[MESSAGE M51]\r\nPATTERN=Hello\r\nTELIDS=1\r\n[COMMAND C21]\r\nPATTERN=Light\r\n"
              "[WEEKTIMER T11]\r\nTIME=07:00\r\nDAYS=12345\r\n");
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0],
              u"В файле \"" + test::ToString(DeviceFile) +
                  u"\" есть разделы, которых устройство не знает (сообщения 1-50, команды 1-20, таймеры 1-10):\n"
                  u"[MESSAGE M51] (строка 5)\n[COMMAND C21] (строка 8)\n[WEEKTIMER T11] (строка 10)\n"
                  u"Они показаны в таблицах, но при сохранении не будут записаны в файл.");
    EXPECT_EQ(QuestionCaption, u"Внимание");
    EXPECT_EQ(QuestionFlags, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(Form->MessageMD->RecordCount(), 2);
    EXPECT_EQ(ValueWhere(Form->MessageMD, u"ID", u"51", u"Pattern"), u"Hello");
    EXPECT_EQ(ValueWhere(Form->CommandMD, u"ID", u"21", u"Pattern"), u"Light");
    EXPECT_EQ(ValueWhere(Form->WeektimerMD, u"ID", u"11", u"Hrs"), u"7");
    EXPECT_EQ(Form->TelMD->RecordCount(), 1);
    EXPECT_FALSE(Form->Modified());
    EXPECT_TRUE(AllBrowsing());

    Questions.clear();
    Load(test::DataFile("sample-utf8.ini"));
    EXPECT_TRUE(Questions.empty()) << "a file the device knows whole loads without a word";
}

constexpr const char16_t* NotShownNotWritten = u"Они не показаны и при сохранении не будут записаны в файл.";
constexpr const char16_t* ShownAndWrittenAsRead =
    u"Они показаны так, как читаются, и при сохранении так и будут записаны в файл.";

// The part of a device file a save leaves out, in a file that holds nothing else of the kind.
struct UnsavedPartCase {
    const char* What;
    std::string Bytes;   // the file
    std::string Without; // the same file without the part
    const char16_t* Named;
    const char16_t* Closing = NotShownNotWritten; // what the warning says the save does
};

const std::string Telephone = "\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+79001234567\r\n";
const std::string PowerUp = "[POWERUP]\r\nPATTERN=Старт\r\nTELIDS=1\r\n";
const std::string Long(300, 'x');
// A timer after the telephone: its header on line 3, TIME on 4, DAYS on 5.
std::string Timer(const std::string& Time, const std::string& Days) {
    return Telephone + "[WEEKTIMER T04]\r\nTIME=" + Time + "\r\nDAYS=" + Days + "\r\n";
}
// A remark of the given lines before a message or a command, its header on the line after them.
std::string Remarked(const std::vector<std::string>& Lines, const std::string& Section) {
    std::string File = Telephone;
    for (const std::string& Line : Lines) {
        File += "; " + Line + "\r\n";
    }
    return File + Section;
}
std::string Cyrillic(std::size_t Count) {
    std::string Text;
    for (std::size_t I = 0; I < Count; ++I) {
        Text += "ж";
    }
    return Text;
}
const std::string Message = "[MESSAGE M01]\r\nPATTERN=Hi\r\nTELIDS=1\r\n";
const std::string Command = "[COMMAND C01]\r\nPATTERN=Go\r\nTELIDS=1\r\n";

const UnsavedPartCase UnsavedPartCases[] = {
    {"a section of a name the editor does not know", Telephone + PowerUp + "[FOO]\r\nBAR=1\r\n", Telephone + PowerUp,
     u"[FOO] (строка 6)"},
    {"a message section without its letter", Telephone + PowerUp + "[MESSAGE X01]\r\nPATTERN=Hi\r\n",
     Telephone + PowerUp, u"[MESSAGE X01] (строка 6)"},
    {"a key a telephone does not have", Telephone + "NAME=x\r\n" + PowerUp, Telephone + PowerUp,
     u"[TEL 1] NAME (строка 3)"},
    {"a key a notice does not have", Telephone + PowerUp + "REPEAT=2\r\n", Telephone + PowerUp,
     u"[POWERUP] REPEAT (строка 6)"},
    {"a key in another case", Telephone + "number=+79001234567\r\n" + PowerUp, Telephone + PowerUp,
     u"[TEL 1] number (строка 3)"},
    {"a key with a blank before its =", Telephone + "NUMBER =+79001234567\r\n" + PowerUp, Telephone + PowerUp,
     u"[TEL 1] «NUMBER » (строка 3)"},
    {"a key before the first section", "\xEF\xBB\xBFNAME=x\r\n" + Telephone.substr(3) + PowerUp, Telephone + PowerUp,
     u"NAME до первого раздела (строка 1)"},
    {"a line that is neither key nor comment", Telephone + "just words\r\n" + PowerUp, Telephone + PowerUp,
     u"[TEL 1] текст «just words» (строка 3)"},
    {"a comment before a section that keeps no remark", Telephone + "; о запуске\r\n" + PowerUp, Telephone + PowerUp,
     u"комментарий перед [POWERUP] (строка 3)"},
    {"comment lines after the last section", Telephone + PowerUp + "; конец\r\n\r\n; ещё\r\n", Telephone + PowerUp,
     u"комментарии после последнего раздела (строки 6-8)"},
    {"comment lines in a file without sections", "\xEF\xBB\xBF; только\r\n; комментарии\r\n", "\xEF\xBB\xBF",
     u"комментарии в файле без разделов (строки 1-2)"},
    {"a key given again", "\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+79000000000\r\nNUMBER=+79001234567\r\n" + PowerUp,
     Telephone + PowerUp, u"[TEL 1] NUMBER (строка 2): повторён в строке 3"},
    {"a notice given again, its list only in the first", Telephone + PowerUp + "[powerup]\r\nPATTERN=Снова\r\n",
     Telephone + "[POWERUP]\r\nPATTERN=Снова\r\n", u"[POWERUP] (строка 3): повторён в строке 6"},
    {"a value longer than the device reads", Telephone + "[POWERUP]\r\nPATTERN=" + Long + "\r\nTELIDS=1\r\n",
     Telephone + "[POWERUP]\r\nPATTERN=" + Long.substr(0, 255) + "\r\nTELIDS=1\r\n",
     u"[POWERUP] PATTERN (строка 4): символы значения после 255-го"},
    {"a telephone identifier longer than the device reads",
     "\xEF\xBB\xBF[TEL 1" + std::string(300, ' ') + "]\r\nNUMBER=+79001234567\r\n" + PowerUp, Telephone + PowerUp,
     u"[TEL 1                                                      …"
     u" (строка 1): символы номера после 255-го"},
    {"a value cut where it has a blank",
     Telephone + "[POWERUP]\r\nPATTERN=" + Long.substr(0, 254) + " " + Long + "\r\n",
     Telephone + "[POWERUP]\r\nPATTERN=" + Long.substr(0, 254) + "\r\n",
     u"[POWERUP] PATTERN (строка 4): символы значения после 255-го"},
    {"TELIDS in the rejection reply", Telephone + "[UNKNOWN COMMAND]\r\nPATTERN=Нет\r\nTELIDS=1,2,5\r\n",
     Telephone + "[UNKNOWN COMMAND]\r\nPATTERN=Нет\r\n", u"[UNKNOWN COMMAND] TELIDS (строка 5)"},
    {"TELIDS in the confirmation reply", Telephone + "[CONFIRM COMMAND]\r\nTELIDS=1\r\nPATTERN=Да\r\n",
     Telephone + "[CONFIRM COMMAND]\r\nPATTERN=Да\r\n", u"[CONFIRM COMMAND] TELIDS (строка 4)"},
    {"a balance number beside a USSD request", Telephone + "[BALANCE]\r\nNUMBER=111\r\nSEND= *100#\r\n",
     Telephone + "[BALANCE]\r\nSEND=*100#\r\n",
     u"[BALANCE] NUMBER (строка 4): запрос USSD номера не требует, номер не записывается"},
    // Timer values read by the format's rules but shown, and so written, as other values.
    {"an hour of 24", Timer("24:00:00", "1"), Timer("00:00", "1"),
     u"[WEEKTIMER T04] «TIME=24:00:00» (строка 4): читается как «TIME=00:00»", ShownAndWrittenAsRead},
    {"a time with a dot", Timer("7.30", "1"), Timer("00:00", "1"),
     u"[WEEKTIMER T04] «TIME=7.30» (строка 4): читается как «TIME=00:00»", ShownAndWrittenAsRead},
    {"a minute of 65", Timer("7:65", "1"), Timer("07:00", "1"),
     u"[WEEKTIMER T04] «TIME=7:65» (строка 4): читается как «TIME=07:00»", ShownAndWrittenAsRead},
    {"an empty time", Timer("", "1"), Timer("00:00", "1"),
     u"[WEEKTIMER T04] «TIME=» (строка 4): читается как «TIME=00:00»", ShownAndWrittenAsRead},
    {"a day 9", Timer("07:30", "9"), Timer("07:30", ""), u"[WEEKTIMER T04] «DAYS=9» (строка 5): читается как «DAYS=»",
     ShownAndWrittenAsRead},
    {"days by name", Timer("07:30", "Пн,Ср"), Timer("07:30", ""),
     u"[WEEKTIMER T04] «DAYS=Пн,Ср» (строка 5): читается как «DAYS=»", ShownAndWrittenAsRead},
    {"a day 8", Timer("07:30", "8"), Timer("07:30", ""), u"[WEEKTIMER T04] «DAYS=8» (строка 5): читается как «DAYS=»",
     ShownAndWrittenAsRead},
    {"days with commas", Timer("07:30", "3,1"), Timer("07:30", "13"),
     u"[WEEKTIMER T04] «DAYS=3,1» (строка 5): читается как «DAYS=13»", ShownAndWrittenAsRead},
    {"a time read another way beside a key the editor does not keep", Timer("24:00:00", "1") + "NAME=x\r\n",
     Timer("00:00", "1"),
     u"[WEEKTIMER T04] «TIME=24:00:00» (строка 4): читается как «TIME=00:00»\n[WEEKTIMER T04] NAME (строка 6)",
     u"Значения TIME и DAYS, которые читаются иначе, показаны так, как читаются, и при сохранении так и будут "
     u"записаны; остальные части не показаны и при сохранении не будут записаны в файл."},
    // Remarks longer than their fields (200 characters, 500 for a command) keep their start.
    {"a message remark of 201 characters", Remarked({Cyrillic(201)}, Message), Remarked({Cyrillic(200)}, Message),
     u"комментарий перед [MESSAGE M01] (строка 3): символы после 200-го"},
    {"a command remark of 501 characters", Remarked({std::string(501, 'x')}, Command),
     Remarked({std::string(500, 'x')}, Command), u"комментарий перед [COMMAND C01] (строка 3): символы после 500-го"},
    {"a remark of two lines longer than its field", Remarked({Cyrillic(150), Cyrillic(60)}, Message),
     Remarked({Cyrillic(150), Cyrillic(48)}, Message),
     u"комментарии перед [MESSAGE M01] (строки 3-4): символы после 200-го"},
    {"a remark cut at its line break", Remarked({Cyrillic(199), "x"}, Message), Remarked({Cyrillic(199)}, Message),
     u"комментарии перед [MESSAGE M01] (строки 3-4): символы после 200-го"},
    {"a timer's remark", Remarked({Cyrillic(205)}, Timer("07:30", "1").substr(Telephone.size())),
     Remarked({Cyrillic(200)}, Timer("07:30", "1").substr(Telephone.size())),
     u"комментарий перед [WEEKTIMER T04] (строка 3): символы после 200-го"},
    {"a telephone's remark", Remarked({"x", Cyrillic(201)}, "[TEL 2]\r\nNUMBER=+79007654321\r\n"),
     Remarked({"x", Cyrillic(197)}, "[TEL 2]\r\nNUMBER=+79007654321\r\n"),
     u"комментарии перед [TEL 2] (строки 3-4): символы после 200-го"},
};

// Regression: a section or key the editor does not know and comment lines that no row keeps loaded
// without a word, the file counted as read whole, and the next save wrote the file without them.
// Each is named at load, with its section and line, and the file counts as read in part: the save
// asks first, No leaves the file as it was, and Yes writes what the file without the part gives.
TEST_F(SmsIniLoaderTest, EachPartASaveLeavesOutIsNamedAndTheSaveAsksFirst) {
    for (const UnsavedPartCase& Case : UnsavedPartCases) {
        SCOPED_TRACE(Case.What);
        LoadBytes(Case.Without);
        const std::string Expected = Save();
        ASSERT_TRUE(Questions.empty()) << Utf16ToUtf8(Questions.front());

        LoadBytes(Case.Bytes);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Questions[0], u"В файле \"" + test::ToString(DeviceFile) +
                                    u"\" есть части, которые редактор не хранит:\n" + Case.Named + u"\n" +
                                    Case.Closing);
        EXPECT_EQ(QuestionFlags, UINT(MB_OK | MB_ICONWARNING));
        EXPECT_FALSE(Form->Modified());

        Answer = IDNO;
        EXPECT_THROW(Form->sbSaveClick(nullptr), EAbort);
        EXPECT_EQ(test::ReadBytes(DeviceFile), Case.Bytes);
        ASSERT_EQ(Questions.size(), 2u);
        EXPECT_EQ(Questions[1], u"Файл \"" + test::ToString(DeviceFile) +
                                    u"\" прочитан не полностью. Заменить его тем, что показано в редакторе?");
        Answer = IDYES;
        EXPECT_EQ(Save(), Expected) << "the part named is the part the save leaves out";
        EXPECT_EQ(Questions.size(), 3u);
        Answer = IDNO;
        Questions.clear();
    }
}

// Regression: a message's or command's TELIDS list longer than its field refused the whole file
// ("at most 100 can be kept"), though the device reads it. The list keeps the entries that fit whole
// (a cut inside "125" would leave "1", another telephone), the rest is named, the save asks and
// writes the kept list, and that file loads without a word.
TEST_F(SmsIniLoaderTest, AListLongerThanItsFieldKeepsTheWholeEntriesThatFitAndNamesTheRest) {
    const int Size = Form->MessageMD->FieldByName(u"TelIds")->Size();
    ASSERT_EQ(Form->CommandMD->FieldByName(u"TelIds")->Size(), Size);
    std::string File = "\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+79000000001\r\n";
    std::string List;
    std::string Kept;
    std::string Rest;
    for (int Id = 100; static_cast<int>(List.size()) <= Size + 10; ++Id) {
        File += "[TEL " + std::to_string(Id) + "]\r\nNUMBER=+7900000" + std::to_string(Id) + "\r\n";
        List += (List.empty() ? "" : ",") + std::to_string(Id);
        if (static_cast<int>(List.size()) <= Size) {
            Kept = List;
        } else {
            Rest += (Rest.empty() ? "" : ",") + std::to_string(Id);
        }
    }
    const int ListLine = static_cast<int>(std::count(File.begin(), File.end(), '\n')) + 3;
    File +=
        "[MESSAGE M01]\r\nPATTERN=Hi\r\nTELIDS=" + List + "\r\n[COMMAND C02]\r\nPATTERN=Go\r\nTELIDS=" + List + "\r\n";
    LoadBytes(File);
    const auto Named = [&](const char* Header, int Line) {
        return Utf8ToUtf16(std::string(Header) + " TELIDS (строка " + std::to_string(Line) +
                           "): номера, не уместившиеся в " + std::to_string(Size) + " символов: " + Rest);
    };
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], u"В файле \"" + test::ToString(DeviceFile) +
                                u"\" есть части, которые редактор не хранит:\n" + Named("[MESSAGE M01]", ListLine) +
                                u"\n" + Named("[COMMAND C02]", ListLine + 3) + u"\n" + NotShownNotWritten);
    EXPECT_EQ(ValueWhere(Form->MessageMD, u"ID", u"1", u"TelIds"), Utf8ToUtf16(Kept));
    EXPECT_EQ(ValueWhere(Form->CommandMD, u"ID", u"2", u"TelIds"), Utf8ToUtf16(Kept));
    EXPECT_FALSE(Form->Modified());

    EXPECT_THROW(Form->sbSaveClick(nullptr), EAbort) << "the file counts as read in part";
    EXPECT_EQ(test::ReadBytes(DeviceFile), File);
    Answer = IDYES;
    const String Saved = Utf8ToUtf16(Save());
    const String Written = u"TELIDS=" + Utf8ToUtf16(Kept) + u"\r\n";
    EXPECT_NE(Saved.find(Written), String::npos);
    EXPECT_NE(Saved.find(Written, Saved.find(Written) + 1), String::npos);
    Questions.clear();
    Form->LoadIniFile();
    EXPECT_TRUE(Questions.empty()) << Utf16ToUtf8(Questions.front());
    EXPECT_EQ(ValueWhere(Form->MessageMD, u"ID", u"1", u"TelIds"), Utf8ToUtf16(Kept));
}

// What a save writes again is not named: remarks before rows (a comment between a telephone's header
// and its key belongs to the next row), the standard comments wherever they stand, blank lines.
TEST_F(SmsIniLoaderTest, WhatASaveKeepsIsNotNamed) {
    LoadBytes(Telephone.substr(0, 3) + "; директор\r\n" + Telephone.substr(3) + "; сторож\r\n   \r\n\t\r\n" +
              "[TEL 2]\r\nNUMBER=+79007654321\r\n" + PowerUp + ";\r\n; 1-Пн, 2-Вт, 3-Ср, 4-Чт, 5-Пт, 6-Сб, 7-Вс\r\n");
    EXPECT_TRUE(Questions.empty()) << Utf16ToUtf8(Questions.front());
    EXPECT_EQ(ValueWhere(Form->TelMD, u"TelID", u"2", u"rem"), u"сторож");
    const std::string Saved = Save();
    EXPECT_TRUE(Questions.empty());
    for (const char* Remark : {"; директор\r\n[TEL 1]", "; сторож\r\n[TEL 2]"}) {
        EXPECT_NE(Saved.find(Remark), std::string::npos) << Remark;
    }
    Load(test::ProjectFile("examples/SMS.INI"));
    EXPECT_TRUE(Questions.empty()) << "the example file is the editor's own";
    EXPECT_EQ(Save(), test::ReadBytes(test::ProjectFile("examples/SMS.INI")));
    EXPECT_TRUE(Questions.empty());
}

// Regression: a remark line equal to a standard comment (the day legend, the file's title, an empty
// line in the middle of a remark) was taken for the writer's own at the next load, wherever it stood,
// and dropped without a word. A standard comment is the writer's only where the writer puts it, so
// such remarks come back whole, and a second save writes the same file.
TEST_F(SmsIniLoaderTest, ARemarkEqualToAStandardCommentSurvivesASaveAndALoad) {
    struct Case {
        TMemTableKx* TMainD::*Table;
        const char16_t* Key;
        const char16_t* Id;
        String Remark;
    };
    const Case Cases[] = {
        {&TMainD::WeektimerMD, u"ID", u"1", SmsIniStandardComment(12)},
        {&TMainD::WeektimerMD, u"ID", u"3", SmsIniStandardComment(11) + u"\r\n" + SmsIniStandardComment(12)},
        {&TMainD::TelMD, u"TelID", u"1", SmsIniStandardComment(0)},
        {&TMainD::TelMD, u"TelID", u"2", u"до\r\n\r\nпосле"},
        {&TMainD::MessageMD, u"ID", u"1", SmsIniStandardComment(9)},
        {&TMainD::CommandMD, u"ID", u"1", SmsIniStandardComment(10)},
    };
    Load(test::DataFile("sample-utf8.ini"));
    for (const Case& C : Cases) {
        TMemTableKx* Table = Form->*C.Table;
        ASSERT_NE(ValueWhere(Table, C.Key, C.Id, u"rem"), u"?");
        Table->Edit();
        Table->FieldByName(u"rem")->SetAsString(C.Remark);
        Table->Post();
    }
    const std::string Saved = Save();
    Form->LoadIniFile();
    EXPECT_TRUE(Questions.empty()) << Utf16ToUtf8(Questions.front());
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Remark));
        EXPECT_EQ(ValueWhere(Form->*C.Table, C.Key, C.Id, u"rem"), C.Remark);
    }
    EXPECT_EQ(Save(), Saved);
}

// Regression: the reading took remarks for the writer's own comments where the writer never puts
// them, and dropped them without a word. A remark of a lone ";" (written "; ;", a ";;" line by hand)
// was read as the empty standard comment; a comment equal to the timers' standard ones above the
// second timer was taken for them when the first timer had none. Each remark now comes back, and
// the second save writes what the first did.
TEST_F(SmsIniLoaderTest, RemarksWhereTheWriterPutsNoStandardCommentSurviveTwoSaves) {
    const std::string Timers = "[WEEKTIMER T01]\r\nTIME=07:00\r\nDAYS=1\r\n";
    struct Case {
        const char* What;
        std::string File;
        const char16_t* Typed; // typed into the first row's remark after the load; nullptr: none
        TMemTableKx* TMainD::*Table;
        const char16_t* Key;
        const char16_t* Id;
        String Remark;
    };
    const Case Cases[] = {
        {"a lone ; typed on the first telephone", Telephone, u";", &TMainD::TelMD, u"TelID", u"1", u";"},
        {"a ;; line before the first section", "\xEF\xBB\xBF;;\r\n" + Telephone.substr(3), nullptr, &TMainD::TelMD,
         u"TelID", u"1", u";"},
        {"the day legend above the second timer",
         Telephone + Timers + "; " + Utf16ToUtf8(SmsIniStandardComment(12)) +
             "\r\n[WEEKTIMER T02]\r\nTIME=08:00\r\nDAYS=2\r\n",
         nullptr, &TMainD::WeektimerMD, u"ID", u"2", SmsIniStandardComment(12)},
        {"both timer comments above the second timer",
         Telephone + Timers + "; " + Utf16ToUtf8(SmsIniStandardComment(11)) + "\r\n; " +
             Utf16ToUtf8(SmsIniStandardComment(12)) + "\r\n[WEEKTIMER T02]\r\nTIME=08:00\r\nDAYS=2\r\n",
         nullptr, &TMainD::WeektimerMD, u"ID", u"2", SmsIniStandardComment(11) + u"\r\n" + SmsIniStandardComment(12)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Questions.clear();
        LoadBytes(C.File);
        TMemTableKx* Table = Form->*C.Table;
        if (C.Typed != nullptr) {
            Table->First();
            Table->Edit();
            Table->FieldByName(u"rem")->SetAsString(C.Typed);
            Table->Post();
        }
        EXPECT_EQ(ValueWhere(Table, C.Key, C.Id, u"rem"), C.Remark) << "read at the first load";
        Answer = IDYES;
        const std::string Saved = Save();
        Form->LoadIniFile();
        EXPECT_TRUE(Questions.empty()) << Utf16ToUtf8(Questions.front());
        EXPECT_EQ(ValueWhere(Table, C.Key, C.Id, u"rem"), C.Remark) << "read back from the saved file";
        EXPECT_EQ(Save(), Saved);
        Answer = IDNO;
    }
}

// A file with rows numbered beyond what the device knows and with parts the editor does not keep:
// one warning names them all, the rows that show and the parts that do not.
TEST_F(SmsIniLoaderTest, UnknownNumbersAndUnsavedPartsAreNamedInOneWarning) {
    const std::string File = Telephone + "NAME=x\r\n[MESSAGE M51]\r\nPATTERN=Hello\r\n[FOO]\r\nBAR=1\r\n" +
                             "[COMMAND C21]\r\nPATTERN=Go\r\n; хвост\r\n";
    LoadBytes(File);
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0],
              u"В файле \"" + test::ToString(DeviceFile) +
                  u"\" есть разделы, которых устройство не знает (сообщения 1-50, команды 1-20, таймеры 1-10):\n"
                  u"[MESSAGE M51] (строка 4)\n[COMMAND C21] (строка 8)\n"
                  u"Они показаны в таблицах, но при сохранении не будут записаны в файл.\n"
                  u"Есть и части, которые редактор не хранит:\n"
                  u"[TEL 1] NAME (строка 3)\n[FOO] (строка 6)\nкомментарий после последнего раздела (строка 10)\n"
                  u"Они не показаны и при сохранении не будут записаны в файл.");
    EXPECT_EQ(ValueWhere(Form->MessageMD, u"ID", u"51", u"Pattern"), u"Hello");
    Answer = IDNO;
    EXPECT_THROW(Form->sbSaveClick(nullptr), EAbort);
    EXPECT_EQ(test::ReadBytes(DeviceFile), File);
}

// Regression: a file whose lists named telephones it does not define loaded without a word, and
// "Добавить" handed such a number to the next telephone, which then silently received what those
// lists send or allow. The load names each such number with its lists, once, and keeps the lists as
// the file has them; the button hands out a number that no telephone has and no list names.
TEST_F(SmsIniLoaderTest, ListsNamingUndefinedTelephonesAreNamedOnceAndTheirNumbersKept) {
    const std::string File =
        "\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+70000000001\r\n[TEL 3]\r\nNUMBER=+70000000003\r\n"
        "[POWERUP]\r\nPATTERN=Up\r\nTELIDS=1,2\r\n[POWERDOWN]\r\nPATTERN=Down\r\nTELIDS=2,4\r\n"
        "[MESSAGE M07]\r\nPATTERN=Hi\r\nTELIDS=3,4,4\r\n[COMMAND C12]\r\nPATTERN=Go\r\nTELIDS=1\r\n";
    LoadBytes(File);
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], u"В файле \"" + test::ToString(DeviceFile) +
                                u"\" списки TELIDS называют телефоны, которых в нём нет:\n"
                                u"2: [POWERUP], [POWERDOWN]\n4: [POWERDOWN], [MESSAGE M07]\n"
                                u"Списки оставлены как есть. Новым телефонам эти номера выдаваться не будут.");
    EXPECT_EQ(QuestionCaption, u"Внимание");
    EXPECT_EQ(QuestionFlags, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(Form->ePowerUp->Hint(), u"1,2");
    EXPECT_EQ(ValueWhere(Form->MessageMD, u"ID", u"7", u"TelIds"), u"3,4,4");
    EXPECT_FALSE(Form->Modified());

    Form->sbTelAddClick(nullptr);
    EXPECT_EQ(Text(Form->TelMD, u"TelID"), u"5");
    Form->TelMD->Cancel();
    const std::string Saved = Save();
    for (const char* List : {"TELIDS=1,2\r\n", "TELIDS=2,4\r\n", "TELIDS=3,4,4\r\n"}) {
        EXPECT_NE(Saved.find(List), std::string::npos) << List;
    }
    EXPECT_EQ(Questions.size(), 1u);
}

// Each kind of numbered row, with a number above and below what the device knows.
TEST_F(SmsIniLoaderTest, EachUnknownNumberShowsItsRow) {
    struct Case {
        const char* File;
        const char16_t* Header;
        TMemTableKx* TMainD::*Table;
        const char16_t* Id;
    };
    const Case Cases[] = {
        {"message-number-51.ini", u"[MESSAGE M51] (строка 3)", &TMainD::MessageMD, u"51"},
        {"command-number-0.ini", u"[COMMAND C00] (строка 3)", &TMainD::CommandMD, u"0"},
        {"timer-number-11.ini", u"[WEEKTIMER T11] (строка 3)", &TMainD::WeektimerMD, u"11"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.File);
        Questions.clear();
        Load(test::DataFile("unknown-number") / C.File);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_NE(Questions[0].find(C.Header), String::npos) << Utf16ToUtf8(Questions[0]);
        TMemTableKx* Table = Form->*C.Table;
        EXPECT_EQ(Table->RecordCount(), 1);
        EXPECT_EQ(ValueWhere(Table, u"ID", C.Id, u"ID"), C.Id);
        EXPECT_EQ(Form->TelMD->RecordCount(), 1);
    }
}

// Such a row was named at load, so it takes edits of its other fields; its number can change only
// to one the device knows.
TEST_F(SmsIniLoaderTest, ARowLoadedWithAnUnknownNumberKeepsItWhileEdited) {
    Load(test::DataFile("unknown-number/message-number-51.ini"));
    TMemTableKx* Table = Form->MessageMD;
    Table->First();
    Table->Edit();
    Table->FieldByName(u"Pattern")->SetAsString(u"Changed");
    EXPECT_NO_THROW(Table->Post());
    Table->Edit();
    Table->FieldByName(u"ID")->SetAsInteger(52);
    EXPECT_THROW(Table->Post(), EDatabaseError);
    Table->FieldByName(u"ID")->SetAsInteger(2);
    EXPECT_NO_THROW(Table->Post());
    EXPECT_EQ(Text(Table, u"ID"), u"2");
    EXPECT_EQ(Text(Table, u"Pattern"), u"Changed");
}

// A file without a byte-order mark: zero bytes mean UTF-16 LE, 8-bit text must be UTF-8. Regression:
// every such file was read as UTF-16 LE, so an 8-bit file opened empty and the next save wrote
// that emptiness over it.
TEST_F(SmsIniLoaderTest, AFileWithoutAMarkIsReadByWhatItsBytesCanBe) {
    const std::string Text = "[TEL 1]\r\nNUMBER=+79001234567\r\n[POWERUP]\r\nPATTERN=Старт\r\n";
    struct Case {
        const char* What;
        std::string Bytes;
        std::string SavedMark;
    };
    const Case Cases[] = {
        {"UTF-8", Text, "\xEF\xBB\xBF"},
        {"ASCII", "[TEL 1]\nNUMBER=+79001234567\n[POWERUP]\nPATTERN=Start\n", "\xEF\xBB\xBF"},
        {"UTF-16 LE",
         [&Text] {
             const TBytes Bytes = EncodeString(Utf8ToUtf16(Text), TTextEncoding::Utf16LE);
             return std::string(Bytes.begin(), Bytes.end());
         }(),
         "\xFF\xFE"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        LoadBytes(C.Bytes);
        EXPECT_EQ(ValueWhere(Form->TelMD, u"TelID", u"1", u"Number"), u"+79001234567");
        EXPECT_NE(Form->ePowerUp->Text(), u"");
        const std::string Saved = Save();
        EXPECT_EQ(Saved.substr(0, C.SavedMark.size()), C.SavedMark);
        EXPECT_TRUE(Questions.empty());
    }
}

// Regression: an 8-bit file that kept a UTF-8 mark loaded with each bad byte as a replacement
// character, which the save wrote as EF BF BD; it is refused by name as it is without the mark.
TEST_F(SmsIniLoaderTest, An8BitFileThatIsNotUtf8IsRefusedNamingItAndChangesNothing) {
    const TBytes Cp1251 =
        EncodeString(u"[TEL 5]\r\nNUMBER=+7900\r\n[POWERUP]\r\nPATTERN=Старт\r\n", TTextEncoding::Ansi);
    const std::string Bytes(Cp1251.begin(), Cp1251.end());
    const std::pair<std::string, const char16_t*> Cases[] = {
        {Bytes, u"it has no byte-order mark and is neither UTF-16 nor UTF-8 text"},
        {"\xEF\xBB\xBF" + Bytes, u"it begins with the UTF-8 byte-order mark but is not UTF-8 text"},
    };
    for (const auto& [File, Why] : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Why));
        Load(test::DataFile("sample-utf8.ini"));
        try {
            LoadBytes(File);
            ADD_FAILURE() << "the load was not refused";
        } catch (const EReadError& Error) {
            EXPECT_EQ(Error.Message(), u"Cannot read \"" + test::ToString(DeviceFile) + u"\": " + Why);
        }
        EXPECT_EQ(Form->TelMD->RecordCount(), 3);
        EXPECT_EQ(Form->ePowerUp->Hint(), u"1,2,4");
        EXPECT_FALSE(Form->Modified());
    }
}

// A file longer than any device file is refused before it is read, and the window keeps the file
// it had, the encoding the next save writes in included.
TEST_F(SmsIniLoaderTest, AFileLongerThanAnyDeviceFileIsRefusedAndNothingIsLost) {
    Load(test::DataFile("sample-utf8.ini"));
    std::string Bytes = "\xEF\xBB\xBF[TEL 9]\r\nNUMBER=+79\r\n";
    Bytes.resize(SmsIniFileSizeLimit + 1, '\n');
    String Message;
    try {
        LoadBytes(Bytes);
        ADD_FAILURE() << "the load was not refused";
    } catch (const Exception& Error) {
        Message = Error.Message();
    }
    EXPECT_EQ(Message,
              u"The file \"" + test::ToString(DeviceFile) + u"\" is longer than 1048576 bytes; a device file never is");
    EXPECT_EQ(Form->TelMD->RecordCount(), 3);
    EXPECT_EQ(ValueWhere(Form->TelMD, u"TelID", u"1", u"Number"), u"+79001234567");
    EXPECT_EQ(Form->ePowerUp->Hint(), u"1,2,4");
    EXPECT_EQ(Form->SLH->Encoding(), TTextEncoding::Utf8);
    EXPECT_FALSE(Form->Modified());
    EXPECT_TRUE(AllBrowsing());
}

// A file of sections the device ignores, as long as a file may be, loads; the comments before
// them are no part of the next stored section's remark. The warning names the first few of them.
TEST_F(SmsIniLoaderTest, AFileOfUnknownSectionsAsLongAsAllowedLoads) {
    const std::string Unknown = "; чужой\r\n[NOTE 1]\r\nNUMBER=+1\r\n[MESSAGE X01]\r\nPATTERN=x\r\n";
    const std::string Tail = "; свой\r\n[TEL 5]\r\nNUMBER=+75\r\n";
    std::string Bytes = "\xEF\xBB\xBF";
    std::size_t Copies = 0;
    while (Bytes.size() + Unknown.size() + Tail.size() <= SmsIniFileSizeLimit) {
        Bytes += Unknown;
        ++Copies;
    }
    Bytes.resize(SmsIniFileSizeLimit - Tail.size(), '\n');
    LoadBytes(Bytes + Tail);
    // Each copy drops a comment and two sections; the warning names the first ones and counts the rest.
    ASSERT_EQ(Questions.size(), 1u);
    const String& Warning = Questions[0];
    EXPECT_EQ(Warning.find(u"\nкомментарий перед [NOTE 1] (строка 1)\n[NOTE 1] (строка 2)\n[MESSAGE X01] (строка 4)\n"),
              Warning.find(u'\n'));
    EXPECT_EQ(std::count(Warning.begin(), Warning.end(), u'\n'), SmsIniDroppedKept + 2);
    EXPECT_NE(Warning.find(u"\nи ещё " + IntToStr(static_cast<Int64>(3 * Copies - SmsIniDroppedKept)) + u"\n"),
              String::npos)
        << Utf16ToUtf8(Warning);
    EXPECT_EQ(Form->TelMD->RecordCount(), 1);
    EXPECT_EQ(ValueWhere(Form->TelMD, u"TelID", u"5", u"rem"), u"свой");
    EXPECT_EQ(Form->MessageMD->RecordCount(), 0);
    EXPECT_EQ(Form->LinkTelsMD->RecordCount(), 1);
    EXPECT_FALSE(Form->Modified());
}

// Regression: a FIFO named like the device file blocked the load until some program wrote to it, a
// link to a device loaded as an empty file with no word, a socket was refused with the system's
// "No such device or address", and a folder or a loop of links was taken for no file at all (the
// save then failed with "Too many levels of symbolic links"). Each is now refused at
// once, naming the file and what it is, and the window keeps what it showed; a save over the name
// asks first, saying the file was not read, and a Yes is refused naming what the name is (it said
// "read in part" and "Invalid argument").
TEST_F(SmsIniLoaderTest, ANameThatIsNoRegularFileIsRefusedSayingWhatItIs) {
    for (const test::TSpecialFileCase& Case : test::SpecialFileCases) {
        SCOPED_TRACE(Case.What);
        Load(test::DataFile("sample-utf8.ini"));
        std::filesystem::remove(DeviceFile);
        test::MakeSpecialFile(DeviceFile, Case.Kind);
        test::TFifoReleaser Release(DeviceFile, std::chrono::milliseconds(2000));
        String Message;
        try {
            Form->LoadIniFile();
            ADD_FAILURE() << "the load was not refused";
        } catch (const Exception& Error) {
            Message = Error.Message();
        }
        EXPECT_FALSE(Release.HadToRelease()) << "the reader waited on the FIFO";
        EXPECT_EQ(Message, test::NotRegularFileMessage(test::ToString(DeviceFile), Case));
        EXPECT_EQ(Form->TelMD->RecordCount(), 3);
        EXPECT_EQ(Form->ePowerUp->Hint(), u"1,2,4");
        EXPECT_FALSE(Form->Modified());

        Questions.clear();
        Answer = IDNO;
        EXPECT_THROW(Form->sbSaveClick(nullptr), EAbort);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Questions[0], u"Файл \"" + test::ToString(DeviceFile) +
                                    u"\" не был прочитан. Заменить его тем, что показано в редакторе?");
        // Yes cannot replace it either, and says why as the load did.
        Answer = IDYES;
        try {
            Form->sbSaveClick(nullptr);
            ADD_FAILURE() << "the save was not refused";
        } catch (const EFCreateError& Error) {
            EXPECT_EQ(Error.Message(), u"Cannot write file \"" + test::ToString(DeviceFile) + u"\". It is " +
                                           Case.Named + u", not a regular file");
        }
        Answer = IDNO;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(DeviceFile)));
        std::filesystem::remove_all(DeviceFile);
    }
}

// The same names met at start-up, where the window looks for sms.ini in the current folder and
// loads it when it shows: a FIFO hung the editor before its window appeared, and a folder or a loop
// of links was passed over for the open dialog. The refusal reaches the error box and the window
// shows.
TEST_F(SmsIniLoaderTest, AtStartUpANameThatIsNoRegularFileIsRefusedSayingWhatItIs) {
    std::vector<String> Errors;
    SetErrorBoxHook([&Errors](const String&, const String& Text) { Errors.push_back(Text); });
    int DialogRuns = 0;
    const TOpenDialogHook OldDialogHook = SetOpenDialogHook([&DialogRuns](TOpenDialog&) {
        ++DialogRuns;
        return false;
    });
    for (const test::TSpecialFileCase& Case : test::SpecialFileCases) {
        SCOPED_TRACE(Case.What);
        const std::filesystem::path Start = Folder / ("start-" + std::to_string(static_cast<int>(Case.Kind)));
        std::filesystem::create_directory(Start);
        test::MakeSpecialFile(Start / "sms.ini", Case.Kind);
        test::TFifoReleaser Release(Start / "sms.ini", std::chrono::milliseconds(2000));
        test::TCurrentFolderScope InStart(Start);
        Errors.clear();
        TOwnedPtr<TMainD> Window(New<TMainD>(nullptr));
        Window->Show();
        Application()->ProcessMessages();
        EXPECT_FALSE(Release.HadToRelease()) << "the reader waited on the FIFO";
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], test::NotRegularFileMessage(u"sms.ini", Case) + u".")
            << "the box ends it with a full stop";
        EXPECT_TRUE(Window->Showing());
        EXPECT_EQ(DialogRuns, 0);
    }
    SetOpenDialogHook(OldDialogHook);
    SetErrorBoxHook(nullptr);
}

// Regression: a UTF-16 file of an odd number of bytes lost its last byte without a word. What is
// whole loads; the load says that the end was cut, and the file counts as read in part, so a save
// over it asks first.
TEST_F(SmsIniLoaderTest, AUtf16FileWithAnOddByteLoadsWhatIsWholeAndSaysTheEndWasCut) {
    const String Text = u"[TEL 1]\r\nNUMBER=+79001234567\r\n[POWERUP]\r\nPATTERN=Старт\r\n";
    auto Utf16 = [&Text](TTextEncoding Encoding, bool Marked) {
        TBytes Bytes = Marked ? Preamble(Encoding) : TBytes();
        const TBytes Body = EncodeString(Text, Encoding);
        Bytes.insert(Bytes.end(), Body.begin(), Body.end());
        return std::string(Bytes.begin(), Bytes.end()) + "\x01";
    };
    struct Case {
        const char* What;
        std::string Bytes;
    };
    const Case Cases[] = {
        {"UTF-16 LE with its mark", Utf16(TTextEncoding::Utf16LE, true)},
        {"UTF-16 BE with its mark", Utf16(TTextEncoding::Utf16BE, true)},
        {"UTF-16 LE without a mark", Utf16(TTextEncoding::Utf16LE, false)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Questions.clear();
        LoadBytes(C.Bytes);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Questions[0], u"Файл \"" + test::ToString(DeviceFile) +
                                    u"\" повреждён: в нём нечётное число байтов, а в UTF-16 каждый символ занимает "
                                    u"два. Загружено всё, кроме последнего байта.");
        EXPECT_EQ(QuestionFlags, UINT(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(ValueWhere(Form->TelMD, u"TelID", u"1", u"Number"), u"+79001234567");
        EXPECT_EQ(Form->ePowerUp->Text(), u"Старт");
        EXPECT_FALSE(Form->Modified());

        Answer = IDNO;
        EXPECT_THROW(Form->sbSaveClick(nullptr), EAbort);
        ASSERT_EQ(Questions.size(), 2u);
        EXPECT_EQ(Questions[1], u"Файл \"" + test::ToString(DeviceFile) +
                                    u"\" прочитан не полностью. Заменить его тем, что показано в редакторе?");
        EXPECT_EQ(test::ReadBytes(DeviceFile), C.Bytes);
        Answer = IDYES;
        EXPECT_EQ(Save().size() % 2, 0u);
        EXPECT_EQ(Questions.size(), 3u);
        Answer = IDNO;
    }
    LoadBytes(Utf16(TTextEncoding::Utf16LE, true).substr(0, Utf16(TTextEncoding::Utf16LE, true).size() - 1));
    EXPECT_EQ(Questions.size(), 3u) << "a whole file loads without a word";
}

} // namespace
} // namespace kx
