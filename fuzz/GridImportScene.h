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
#include "gridservices/DBGridKxImport.h"
#include "gridservices/DBGridKxImportKXDBIF.h"
#include "gridservices/DBGridKxKXDBIF.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"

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
        HeadlessBackend().OnWait = [] {
            // The paste's question about the records below is answered OK: the rows go on as the
            // import fed the same block directly goes on, which never asks it.
            TCustomForm* Shown = ::kx::Screen()->ActiveForm();
            auto* Label = Shown != nullptr ? dynamic_cast<TLabel*>(Shown->FindComponent(u"Message")) : nullptr;
            if (Label != nullptr && Label->Caption() == PasteFurtherRowsQuestion) {
                HeadlessBackend().KeyStroke(VK_RETURN);
                return;
            }
            HeadlessBackend().KeyStroke(GQuestionsAnswered++ == 0 ? 'Y' : 'A');
        };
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

// The rows a text source holds for a reader of UnitSize-byte units: a line ends at LF (alone or after
// CR) and the text at the first NUL; a last line without its break counts too. An upper bound, as a
// quoted field may span lines.
inline std::size_t TextSourceRows(const TBytes& Source, std::size_t UnitSize) {
    std::size_t Rows = 1;
    for (std::size_t I = 0; I + UnitSize <= Source.size(); I += UnitSize) {
        const unsigned Unit = UnitSize == 1 ? Source[I] : Source[I] | Source[I + 1] << 8;
        if (Unit == 0) {
            break;
        }
        Rows += Unit == '\n';
    }
    return Rows;
}

// The rows an interchange stream holds: its values, as many to a row as its head has columns (a
// last row may be short); none when its head does not read.
inline std::size_t InterchangeSourceRows(const TBytes& Source) {
    TBytesStream Stream;
    Stream.Create(Source);
    TKXDBIF_BOF Prefix{};
    TOwnedPtr<TStringList> Names(New<TStringList>());
    std::size_t Values = 0;
    try {
        ReadKXDBIFPrefix(Stream, Prefix, *Names);
        Variant Value;
        while (ReadValueFromKXDBIFStream(Stream, Value)) {
            ++Values;
        }
    } catch (const Exception&) {
        // What was read before the break is all a reader can store.
    }
    if (Prefix.ColCount <= 0) {
        return 0;
    }
    const auto Columns = static_cast<std::size_t>(Prefix.ColCount);
    return (Values + Columns - 1) / Columns;
}

// The rows Source holds for the reader of that class.
inline std::size_t SourceRows(const TClassRef& Reader, const TBytes& Source) {
    if (&Reader == &TDBGridKxImportAsKXDBIF::StaticClass()) {
        return InterchangeSourceRows(Source);
    }
    return TextSourceRows(Source, &Reader == &TDBGridKxImportAsUnicodeText::StaticClass() ? 2 : 1);
}

// After any import: the dataset's controls are enabled, the table's record list is sound, and no
// more records were added than the source has rows, besides the record that was being inserted.
inline void CheckAfterGridImport(TGridImportScene& S, std::size_t SourceRows, bool Inserting) {
    Require(!S.Table->ControlsDisabled(), "the dataset's controls were left disabled");
    if (S.Table->State() != dsBrowse) {
        S.Table->Cancel();
    }
    S.Table->CheckInvariants();
    Require(S.Table->RecordCount() <= 3 + static_cast<int>(Inserting) + static_cast<int>(SourceRows),
            "more records than the source has rows");
}

} // namespace kx::fuzz
