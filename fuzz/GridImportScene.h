// GridImportScene.h: what the grid import and clipboard paste targets share: one form with a data
// grid over a small in-memory table of four column kinds (integer, float, 8-bit and Unicode text),
// refilled before every input and put in the state an input's first byte picks, and the checks that
// hold after any import.
// A refused value asks Yes/No/All: the headless backend answers the first question of an input Yes
// and the next All (both go on), so an input of many refused values shows two dialogs, not one
// each.
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"
#include "fuzz/FuzzSupport.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "gridservices/DBGridKxImportKXDBIF.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

namespace kx::fuzz {

inline int GQuestionsAnswered = 0; // of the current input

struct TGridImportScene {
    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;
};

inline void AddSceneField(TMemTableKx* Table, const char16_t* Name, int Kind) {
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    if (Kind < 2) {
        auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(Kind == 0 ? fdtIntegerKx : fdtFloatKx);
        return;
    }
    auto* Field = Struct->CreateField<TMTStringDataFieldKx>();
    Field->SetFieldName(Name);
    Field->SetSize(12);
    if (Kind == 3) {
        Field->SetStringDataType(fdtWideStringKx);
    }
}

// One scene for the whole run.
inline TGridImportScene& GridImportScene() {
    static TGridImportScene S = [] {
        InitPlatform();
        InitDBGridsKxUnit();
        InitDBGridKxClipboardActionsUnit();
        TGridImportScene Made;
        Made.Form = New<TForm>(nullptr);
        Made.Form->SetBounds(0, 0, 400, 300);
        Made.Table = New<TMemTableKx>(nullptr);
        Made.Table->SetOptions({mtoPersistentStructKx});
        const char16_t* Names[] = {u"Id", u"Amount", u"Code", u"Name"};
        for (int I = 0; I < 4; ++I) {
            AddSceneField(Made.Table, Names[I], I);
        }
        Made.Table->Open();
        Made.Source = New<TDataSource>(nullptr);
        Made.Source->SetDataSet(Made.Table);
        Made.Grid = New<TDBGridKx>(nullptr);
        Made.Grid->SetParent(Made.Form);
        Made.Grid->SetBounds(0, 0, 380, 280);
        for (const char16_t* Name : Names) {
            static_cast<TColumnKx*>(Made.Grid->Columns()->Add())->SetFieldName(Name);
        }
        Made.Grid->SetOptions(Made.Grid->Options() | TDBGridOptions{dgMultiSelect});
        Made.Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
        Made.Grid->SetDataSourceProp(Made.Source);
        Made.Form->Show();
        HeadlessBackend().OnWait = [] { HeadlessBackend().KeyStroke(GQuestionsAnswered++ == 0 ? 'Y' : 'A'); };
        return Made;
    }();
    return S;
}

// Three rows, refilled with the grid's updates held: a grid that followed every deleted and
// appended row would cost more than the import itself.
inline void RefillSceneTable(TMemTableKx* Table) {
    if (Table->State() != dsBrowse) {
        Table->Cancel();
    }
    Table->DisableControls();
    const TScopeExit Enable([Table] { Table->EnableControls(); });
    Table->EmptyTable();
    for (int I = 0; I < 3; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Amount")->SetAsFloat(I + 0.5);
        Table->FieldByName(u"Code")->SetAsString(u"c");
        Table->FieldByName(u"Name")->SetAsString(u"n");
        Table->Post();
    }
    Table->First();
}

// The scene as Choice picks it: bits 2-3 the selection, 4-5 the start column (bit 4 also the start
// row), 6 a record being inserted, 7 whether the grid may append. Bits 0-1 are the target's own.
inline void PrepareGridImportScene(TGridImportScene& S, std::uint8_t Choice) {
    GQuestionsAnswered = 0;
    RefillSceneTable(S.Table);
    S.Grid->Selection()->Clear();
    S.Table->MoveBy(Choice >> 4 & 1);
    S.Grid->SetSelectedIndex(Choice >> 4 & 3);
    switch (Choice >> 2 & 3) {
    case 1:
        S.Grid->SelectedRows()->SetCurrentRowSelected(true);
        break;
    case 2:
        S.Grid->Selection()->Columns()->Select(S.Grid->Columns()->GetColumn(Choice >> 4 & 3), false);
        break;
    case 3:
        S.Grid->Selection()->SelectAll();
        break;
    default:
        break;
    }
    S.Grid->SetAllowedOperations(Choice & 0x80 ? TDBGridKxAllowedOperations{alopUpdateKx, alopAppendKx}
                                               : TDBGridKxAllowedOperations{alopUpdateKx});
    if (Choice & 0x40) {
        S.Table->Insert();
    }
}

inline bool IsTextReaderError(const String& Message) {
    return Message == u"TDBGridKxImportAsText.CheckState: Неверный формат текста";
}
inline bool IsUnicodeTextReaderError(const String& Message) {
    return Message == u"TDBGridKxImportAsUnicodeText.CheckState: Неверный формат текста";
}
inline bool IsKXDBIFReaderError(const String& Message) {
    return Message == KXDBIFFormatErrorMessage() ||
           Message.starts_with(u"ReadValueFromKXDBIFStream: Unixpected value type: ");
}

// After any import: the dataset's controls are enabled, the table's record list is sound, and no
// more records were added than the source has units (each added record took a line break or the
// last unit).
inline void CheckAfterGridImport(TGridImportScene& S, std::size_t SourceSize) {
    Require(!S.Table->ControlsDisabled(), "the dataset's controls were left disabled");
    if (S.Table->State() != dsBrowse) {
        S.Table->Cancel();
    }
    S.Table->CheckInvariants();
    Require(S.Table->RecordCount() <= 3 + static_cast<int>(SourceSize), "more records than the source has rows");
}

} // namespace kx::fuzz
