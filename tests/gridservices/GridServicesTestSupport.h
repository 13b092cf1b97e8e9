// GridServicesTestSupport.h: a data grid over five people for the import and clipboard tests, with
// helpers that write the table as one line and answer the question boxes by keys (test code only).
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {

// The fixture's table as Dump() writes it.
inline const std::string FivePeople = "1 Ann 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50";

// Columns Id, Name, Code over Ann 10, Bob 20, Cid 30, Dan 40, Eve 50 (ids 1 to 5); the grid
// allows every operation and every selection kind; the clipboard unit runs.
class GridServicesFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        InitDBGridKxClipboardActionsUnit();
        for (const char16_t* Name : {u"Id", u"Name", u"Code"}) {
            static_cast<TColumnKx*>(Grid->Columns()->Add())->SetFieldName(Name);
        }
        Table->Open();
        FillPeople();
        Bind();
        Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
        Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
        Grid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
        Grid->SetFocus();
        Application()->ProcessMessages();
        Clipboard()->Clear();
    }
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        Clipboard()->Clear();
        DoneDBGridKxClipboardActionsUnit();
        DBGridFixture::TearDown();
    }

    // The five people again, in browse state on the first, nothing selected.
    void FillPeople() {
        if (Table->State() != dsBrowse) {
            Table->Cancel();
        }
        if (Grid->DataLink()->Active()) {
            Grid->Selection()->Clear();
        }
        while (!Table->IsEmpty()) {
            Table->First();
            Table->Delete();
        }
        const char16_t* Names[] = {u"Ann", u"Bob", u"Cid", u"Dan", u"Eve"};
        for (int I = 0; I < 5; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I + 1);
            Table->FieldByName(u"Name")->SetAsString(Names[I]);
            Table->FieldByName(u"Code")->SetAsInteger(10 * (I + 1));
            Table->Post();
        }
        Table->First();
    }

    // Every record as "Id Name Code" joined by "|"; Null shows as "~".
    static std::string Dump(TDataSet* DS) {
        const TBookmark Saved = DS->GetBookmark();
        std::string Result;
        DS->DisableControls();
        DS->First();
        while (!DS->Eof()) {
            if (!Result.empty()) {
                Result += "|";
            }
            std::string Row;
            for (int I = 0; I < DS->FieldCount(); ++I) {
                TField* Field = DS->Fields()[I];
                Row += (I > 0 ? " " : "") + (Field->IsNull() ? std::string("~") : Utf8(Field->AsString()));
            }
            Result += Row;
            DS->Next();
        }
        if (DS->BookmarkValid(Saved)) {
            DS->GotoBookmark(Saved);
        }
        DS->EnableControls();
        return Result;
    }
    std::string Dump() { return Dump(Table); }

    void Go(int Id) { ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), TLocateOptions{})); }
    TBookmark BM(int Id) {
        const TBookmark Saved = Table->GetBookmark();
        Go(Id);
        const TBookmark Result = Table->GetBookmark();
        Table->GotoBookmark(Saved);
        return Result;
    }
    TColumnKx* Col(int Index) { return Grid->Columns()->GetColumn(Index); }
    int CurrentId() { return Table->FieldByName(u"Id")->AsInteger(); }

    // Answers every message box by the next key and keeps its text; a box beyond the keys fails
    // the test and is closed by Escape.
    void AnswerBoxes(const std::vector<Word>& Keys) {
        BoxKeys = Keys;
        BoxTexts.clear();
        HeadlessBackend().OnWait = [this] {
            TCustomForm* Form = Screen()->ActiveForm();
            auto* Label = Form != nullptr ? dynamic_cast<TLabel*>(Form->FindComponent(u"Message")) : nullptr;
            if (Label == nullptr) {
                return;
            }
            BoxTexts.push_back(Label->Caption());
            const std::size_t Index = BoxTexts.size() - 1;
            EXPECT_LT(Index, BoxKeys.size()) << "an unexpected box: " << Utf8(Label->Caption());
            HeadlessBackend().KeyStroke(Index < BoxKeys.size() ? BoxKeys[Index] : VK_ESCAPE);
        };
    }

    TVirtualClockScope Clock;
    std::vector<Word> BoxKeys;
    std::vector<String> BoxTexts;
};

inline TBytes AnsiBytes(const std::string& Text) {
    return TBytes(Text.begin(), Text.end());
}

inline TBytes Utf16Bytes(const String& Text) {
    TBytes Result;
    for (Char C : Text) {
        Result.push_back(static_cast<Byte>(C & 0xFF));
        Result.push_back(static_cast<Byte>(C >> 8));
    }
    return Result;
}

} // namespace kx::test
