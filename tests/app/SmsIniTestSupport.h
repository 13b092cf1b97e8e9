// SmsIniTestSupport.h: a main window made in a scratch folder for the device-file tests, with the
// error and message boxes answered by the test, and helpers that copy a fixture in as SMS.INI,
// load it, save it and read the saved bytes.
#pragma once

#include "AppTestSupport.h"
#include "app/MainF.h"
#include "editors/DBEditKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kx::test {

inline std::string ReadBytes(const std::filesystem::path& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& File, const std::string& Bytes) {
    std::ofstream(File, std::ios::binary) << Bytes;
}

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartUnitsOnce();
        Folder = ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        DeviceFile = Folder / "SMS.INI";
        OldBoxHook = SetMessageBoxHook([this](const String& Text, const String& Caption, UINT Flags) {
            Questions.push_back(Text);
            QuestionCaption = Caption;
            QuestionFlags = Flags;
            return Answer;
        });
        TCurrentFolderScope InFolder(Folder);
        Form = New<TMainD>(nullptr);
        Form->eFileName->SetText(ToString(DeviceFile));
    }
    void TearDown() override {
        Form->Free();
        SetMessageBoxHook(OldBoxHook);
    }

    // Copies the fixture in as the device file and loads it.
    void Load(const std::filesystem::path& Fixture) {
        std::filesystem::copy_file(Fixture, DeviceFile, std::filesystem::copy_options::overwrite_existing);
        Form->LoadIniFile();
    }
    void LoadBytes(const std::string& Bytes) {
        WriteBytes(DeviceFile, Bytes);
        Form->LoadIniFile();
    }
    std::string Save() {
        Form->sbSaveClick(nullptr);
        return ReadBytes(DeviceFile);
    }

    String Text(TMemTableKx* Table, const char16_t* Field) { return Table->FieldByName(Field)->AsString(); }
    // The value of Field in the row whose Key field has the text KeyText; "?" when there is none.
    String ValueWhere(TMemTableKx* Table, const char16_t* Key, const String& KeyText, const char16_t* Field) {
        for (Table->First(); !Table->Eof(); Table->Next()) {
            if (Text(Table, Key) == KeyText) {
                return Text(Table, Field);
            }
        }
        return u"?";
    }
    bool AllBrowsing() {
        for (TMemTableKx* Table : {Form->TelMD, Form->MessageMD, Form->CommandMD, Form->WeektimerMD, Form->LinkTelsMD,
                                   Form->LinkTels2MD, Form->LinkTels3MD}) {
            if (Table->Active() && Table->State() != dsBrowse) {
                return false;
            }
        }
        return true;
    }

    TVirtualClockScope Clock;
    std::filesystem::path Folder;
    std::filesystem::path DeviceFile;
    TMessageBoxHook OldBoxHook;
    int Answer = IDNO;
    std::vector<String> Questions;
    String QuestionCaption;
    UINT QuestionFlags = 0;
    TMainD* Form = nullptr;
};

} // namespace kx::test
