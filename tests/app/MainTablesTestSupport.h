// MainTablesTestSupport.h: the fixture of the tests of the main window's tables, identifier rules
// and checklists (test code only): a shown window with no device file, whose open dialog is
// cancelled, with the error box recorded; helpers that press its buttons and tabs with injected
// clicks, tick checklist cells, and read a table's rows without moving its cursor.
#pragma once

#include "../memtable/MemTableKxTestSupport.h"
#include "AppTestSupport.h"
#include "app/MainF.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "editors/DBEditKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kx::test {

class MainTablesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        StartUnitsOnce();
        Folder = ScratchFolder("maintables");
        OldDialogHook = SetOpenDialogHook([](TOpenDialog&) { return false; });
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        TCurrentFolderScope InFolder(Folder);
        Form = New<TMainD>(nullptr);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Form->Free();
        SetOpenDialogHook(OldDialogHook);
        SetErrorBoxHook(nullptr);
    }

    // A click of the operator: errors reach the error box, not the test.
    void Press(TControl* Control) {
        const TPoint At{Control->Left() + Control->Width() / 2, Control->Top() + Control->Height() / 2};
        HeadlessBackend().ClickWindow(Control->Parent()->Handle(), At);
        Application()->ProcessMessages();
        Clock.Advance(1000);
    }

    void ShowPage(TTabSheet* Page) {
        const TRect Tab = Form->pcMode->TabRect(Page->TabIndex());
        HeadlessBackend().ClickWindow(Form->pcMode->Handle(), {Tab.Left + Tab.Width() / 2, Tab.Top + Tab.Height() / 2});
        Application()->ProcessMessages();
        Clock.Advance(1000);
        ASSERT_EQ(Form->pcMode->ActivePage(), Page);
    }

    // A click in the cell of data column Col and data row Row of a grid (the rows are the table's
    // view rows, after the title).
    void ClickCell(TDBGridKx* Grid, int Col, int Row) {
        const TRect R = Grid->CellRect(Grid->IndicatorOffset() + Col, Grid->TopDataOffset() + Row);
        HeadlessBackend().ClickWindow(Grid->Handle(), {R.Left + R.Width() / 2, R.Top + R.Height() / 2});
        Application()->ProcessMessages();
        Clock.Advance(1000);
    }

    // Two clicks in the same cell within the double-click time.
    void DoubleClickCell(TDBGridKx* Grid, int Col, int Row) {
        const TRect R = Grid->CellRect(Grid->IndicatorOffset() + Col, Grid->TopDataOffset() + Row);
        const TPoint At{R.Left + R.Width() / 2, R.Top + R.Height() / 2};
        HeadlessBackend().ClickWindow(Grid->Handle(), At);
        HeadlessBackend().ClickWindow(Grid->Handle(), At);
        Application()->ProcessMessages();
        Clock.Advance(1000);
    }

    // Telephones added by the page's button, each given a number, posted.
    void AddTels(int Count) {
        for (int I = 0; I < Count; ++I) {
            Form->sbTelAddClick(nullptr);
            Form->TelMD->FieldByName(u"Number")->SetAsString(u"+7900" + IntToStr(I));
            Form->TelMD->Post();
        }
    }

    // Appends and posts rows by code, as the loader does.
    void AppendTel(int TelID) {
        Form->TelMD->Append();
        Form->TelMD->FieldByName(u"Number")->SetAsString(u"+7911" + IntToStr(TelID));
        Form->TelMD->FieldByName(u"TelID")->SetAsInteger(TelID);
        Form->TelMD->Post();
    }
    void AppendWithList(TMemTableKx* Table, int ID, const String& TelIds) {
        Table->Append();
        Table->FieldByName(u"ID")->SetAsInteger(ID);
        Table->FieldByName(u"TelIds")->SetAsString(TelIds);
        Table->Post();
    }

    // Saves the window into SMS.INI in the test's folder and gives the file's lines.
    std::vector<String> SavedLines() {
        const std::filesystem::path File = Folder / "SMS.INI";
        Form->eFileName->SetText(ToString(File));
        Form->sbSaveClick(nullptr);
        TOwnedPtr<TStringList> Lines(New<TStringList>());
        Lines->LoadFromFile(ToString(File));
        std::vector<String> Result;
        for (int I = 0; I < Lines->Count(); ++I) {
            Result.push_back(Lines->Strings(I));
        }
        return Result;
    }

    // The field's text in every row, read without moving the cursor (moves fire the handlers).
    static std::vector<std::string> Column(TMemTableKx* Table, const String& FieldName) {
        std::vector<std::string> Result;
        TField* Field = Table->FieldByName(FieldName);
        for (int Row = 0; Row < Table->RecordCount(); ++Row) {
            Table->InstantReadEnter(Row);
            Result.push_back(Utf8(Field->AsString()));
            Table->InstantReadLeave();
        }
        return Result;
    }

    TVirtualClockScope Clock;
    std::filesystem::path Folder;
    TOpenDialogHook OldDialogHook;
    std::vector<String> Errors;
    TMainD* Form = nullptr;
};

} // namespace kx::test
