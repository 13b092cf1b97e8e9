// GridImportTarget.cpp: the grid imports (8-bit text, Unicode text and the KXDBIF interchange
// stream) fed the bytes after the first, which picks the reader (bits 0-1) and the grid's state
// (GridImportScene.h), over a small table of four column kinds shown in a grid.
// Invariant: no crash and no hang; a failure is the reader's format error or the unexpected-tag
// error, never the abort of a question answered No (none is); afterwards the dataset's controls are
// enabled, the table's record list is sound, and no more records were added than the source has
// rows.
#include "fuzz/GridImportScene.h"
#include "gridservices/DBGridKxImport.h"

namespace {

using namespace kx;
using kx::fuzz::Require;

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
    return kx::fuzz::IsTextReaderError(Message) || kx::fuzz::IsUnicodeTextReaderError(Message) ||
           kx::fuzz::IsKXDBIFReaderError(Message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) {
        return 0;
    }
    kx::fuzz::TGridImportScene& S = kx::fuzz::GridImportScene();
    kx::fuzz::PrepareGridImportScene(S, Data[0]);
    const bool Inserting = S.Table->State() == dsInsert;
    const TBytes Source = kx::fuzz::BytesOf(Data + 1, Size - 1);
    TBytesStream Stream;
    Stream.Create(Source);
    try {
        ImportGridFromStream(ReaderOf(Data[0]), S.Grid, Stream, false);
    } catch (const EAbort&) {
        Require(false, "no question is answered No");
    } catch (const Exception& Error) {
        Require(IsReaderError(Error.Message()), "a failure other than the reader's format error");
    }
    kx::fuzz::CheckAfterGridImport(S, kx::fuzz::SourceRows(ReaderOf(Data[0]), Source), Inserting);
    return 0;
}
