// PasteTarget.cpp: the clipboard paste into a grid: its choice among the interchange stream
// ("KXDBIF"), Unicode text and 8-bit text, and each block as the clipboard holds it, terminator and
// all. The first byte picks the grid's state (GridImportScene.h); the second the formats on the
// clipboard (bit 0 "KXDBIF", 1 Unicode text, 2 8-bit text, 3 a "Csv" block, which paste ignores);
// then each present block in that order is a 16-bit little-endian length and that many bytes (the
// last block takes what is left when the length runs past the end).
// Invariant: no crash and no hang; the block read is the first non-empty interchange block, else the
// Unicode text, else the 8-bit text: the paste ends exactly as that block's reader fed that block
// ends, the same table and the same failure, which is that reader's format error; with none of the
// three nothing happens; afterwards the checks of every import hold.
#include "fuzz/GridImportScene.h"
#include "gridservices/DBGridKxImport.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"

namespace {

using namespace kx;
using kx::fuzz::Require;

enum class TPasteReader { None, Interchange, UnicodeText, Text };

// The next block: a 16-bit length, then up to that many bytes.
TBytes NextBlock(const std::uint8_t*& Data, const std::uint8_t* End) {
    std::size_t Length = static_cast<std::size_t>(End - Data);
    if (End - Data >= 2) {
        Length = std::min<std::size_t>(Data[0] | Data[1] << 8, static_cast<std::size_t>(End - Data - 2));
        Data += 2;
    }
    TBytes Block(Data, Data + Length);
    Data += Length;
    return Block;
}

struct TChoice {
    TPasteReader Reader = TPasteReader::None;
    TBytes Block; // the one the reader must read
};

// Puts the blocks on the clipboard and answers which reader the paste must take, and its block.
TChoice FillClipboard(std::uint8_t Formats, const std::uint8_t* Data, const std::uint8_t* End) {
    const UINT Order[] = {CF_KXDBIF, CF_UNICODETEXT, CF_TEXT, CF_CSV};
    TClipboard* Clip = Clipboard();
    Clip->Open();
    Clip->Clear();
    TChoice Choice;
    for (int I = 0; I < 4; ++I) {
        if ((Formats >> I & 1) == 0) {
            continue;
        }
        const TBytes Block = NextBlock(Data, End);
        Clip->SetAsData(Order[I], Block);
        if (Choice.Reader != TPasteReader::None || I == 3 || (I == 0 && Block.empty())) {
            continue;
        }
        Choice.Reader = I == 0 ? TPasteReader::Interchange : I == 1 ? TPasteReader::UnicodeText : TPasteReader::Text;
        Choice.Block = Block;
    }
    Clip->Close();
    return Choice;
}

const TClassRef& ClassOf(TPasteReader Reader) {
    switch (Reader) {
    case TPasteReader::Interchange:
        return TDBGridKxImportAsKXDBIF::StaticClass();
    case TPasteReader::UnicodeText:
        return TDBGridKxImportAsUnicodeText::StaticClass();
    default:
        return TDBGridKxImportAsText::StaticClass();
    }
}

bool IsErrorOf(TPasteReader Reader, const String& Message) {
    switch (Reader) {
    case TPasteReader::Interchange:
        return kx::fuzz::IsKXDBIFReaderError(Message);
    case TPasteReader::UnicodeText:
        return kx::fuzz::IsUnicodeTextReaderError(Message);
    case TPasteReader::Text:
        return kx::fuzz::IsTextReaderError(Message);
    case TPasteReader::None:
        break;
    }
    return false;
}

// How an import ended: its failure's text (none when it went through), the state it left the table
// in and the records once a record left in edit is cancelled.
struct TOutcome {
    String Failure;
    TDataSetState State = dsInactive;
    String Table;
    bool operator==(const TOutcome&) const = default;
};

String TableText(TMemTableKx* Table);

template <class F> TOutcome OutcomeOf(kx::fuzz::TGridImportScene& S, F&& Import) {
    TOutcome Outcome;
    try {
        Import();
    } catch (const EAbort&) {
        Require(false, "no question is answered No");
    } catch (const Exception& Error) {
        Outcome.Failure = Error.Message();
    }
    Outcome.State = S.Table->State();
    if (Outcome.State != dsBrowse) {
        S.Table->Cancel();
    }
    Outcome.Table = TableText(S.Table);
    return Outcome;
}

String TableText(TMemTableKx* Table) {
    String Text;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        for (int I = 0; I < Table->Fields().Count(); ++I) {
            Text += Table->Fields()[I]->AsString() + u"\t";
        }
    }
    return Text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 2) {
        return 0;
    }
    kx::fuzz::TGridImportScene& S = kx::fuzz::GridImportScene();
    static const String Fresh = [&S] {
        kx::fuzz::RefillSceneTable(S.Table);
        return TableText(S.Table);
    }();
    kx::fuzz::PrepareGridImportScene(S, Data[0]);
    const bool Inserting = S.Table->State() == dsInsert;
    const TChoice Choice = FillClipboard(Data[1], Data + 2, Data + Size);
    const TOutcome Pasted = OutcomeOf(S, [&S] { PasteClipboardToGrid(S.Grid, false); });
    if (Choice.Reader == TPasteReader::None) {
        Require(Pasted.Failure.empty(), "a paste without a block to read failed");
        Require(Inserting || Pasted.Table == Fresh, "a paste without a block to read changed the table");
        kx::fuzz::CheckAfterGridImport(S, 0, Inserting);
        return 0;
    }
    Require(Pasted.Failure.empty() || IsErrorOf(Choice.Reader, Pasted.Failure),
            "a failure other than the chosen reader's format error");
    kx::fuzz::CheckAfterGridImport(S, kx::fuzz::SourceRows(ClassOf(Choice.Reader), Choice.Block), Inserting);

    // The same scene fed the chosen block directly ends the same way.
    kx::fuzz::PrepareGridImportScene(S, Data[0]);
    const TOutcome Direct = OutcomeOf(S, [&S, &Choice] {
        TBytesStream Stream;
        Stream.Create(Choice.Block);
        ImportGridFromStream(ClassOf(Choice.Reader), S.Grid, Stream, false);
    });
    Require(Pasted == Direct, "the paste did not read the block it must choose");
    return 0;
}
