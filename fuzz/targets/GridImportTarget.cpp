// GridImportTarget.cpp: the grid imports (8-bit text, Unicode text and the KXDBIF interchange
// stream) fed the bytes after the first, which picks the reader, the target cell or selection and
// whether a record is being inserted, over a small table of four column kinds shown in a grid.
// A refused value is answered "Yes" (go on) by the headless backend.
// Invariant: no crash and no hang; a failure is the reader's format error, the unexpected-tag error
// or the silent abort; afterwards the dataset's controls are enabled, the table's record list is
// sound, and no more records were added than the source has rows.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"
#include "fuzz/FuzzSupport.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "gridservices/DBGridKxImport.h"
#include "gridservices/DBGridKxImportKXDBIF.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <algorithm>

namespace {

using namespace kx;
using kx::fuzz::Require;

struct TGridImportScene {
    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;
};

void AddField(TMemTableKx* Table, const char16_t* Name, int Kind) {
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    if (Kind == 0) {
        auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(fdtIntegerKx);
        return;
    }
    if (Kind == 1) {
        auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(fdtFloatKx);
        return;
    }
    auto* Field = Struct->CreateField<TMTStringDataFieldKx>();
    Field->SetFieldName(Name);
    Field->SetSize(12);
    if (Kind == 3) {
        Field->SetStringDataType(fdtWideStringKx);
    }
}

TGridImportScene& Scene() {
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
            AddField(Made.Table, Names[I], I);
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
        // A refused value asks Yes/No/All; the fuzzer answers Yes.
        HeadlessBackend().OnWait = [] { HeadlessBackend().KeyStroke('Y'); };
        return Made;
    }();
    return S;
}

void Refill(TMemTableKx* Table) {
    if (Table->State() != dsBrowse) {
        Table->Cancel();
    }
    while (!Table->IsEmpty()) {
        Table->First();
        Table->Delete();
    }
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

// The first byte: bits 0-1 the reader, 2-3 the selection, 4-5 the start column, 6 inserting, 7 all.
void Prepare(TGridImportScene& S, std::uint8_t Choice) {
    Refill(S.Table);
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

const TClassRef& ReaderOf(std::uint8_t Choice) {
    switch (Choice & 3) {
    case 1:
        return TDBGridKxImportAsUnicodeText::StaticClass();
    case 2:
    case 3:
        return TDBGridKxImportAsKXDBIF::StaticClass();
    default:
        return TDBGridKxImportAsText::StaticClass();
    }
}

bool IsReaderError(const String& Message) {
    return Message == u"TDBGridKxImportAsText.CheckState: Неверный формат текста" ||
           Message == u"TDBGridKxImportAsUnicodeText.CheckState: Неверный формат текста" ||
           Message == KXDBIFFormatErrorMessage() ||
           Message.starts_with(u"ReadValueFromKXDBIFStream: Unixpected value type: ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) {
        return 0;
    }
    TGridImportScene& S = Scene();
    Prepare(S, Data[0]);
    TBytesStream Stream;
    Stream.Create(kx::fuzz::BytesOf(Data + 1, Size - 1));
    try {
        ImportGridFromStream(ReaderOf(Data[0]), S.Grid, Stream, false);
    } catch (const EAbort&) {
        Require(false, "no question is answered No");
    } catch (const Exception& Error) {
        Require(IsReaderError(Error.Message()), "a failure other than the reader's format error");
    }
    Require(!S.Table->ControlsDisabled(), "the dataset's controls were left disabled");
    if (S.Table->State() != dsBrowse) {
        S.Table->Cancel();
    }
    S.Table->CheckInvariants();
    // Every added record took at least one unit of the source (a line break or the last unit).
    Require(S.Table->RecordCount() <= 3 + static_cast<int>(Size), "more records than the source has rows");
    return 0;
}
