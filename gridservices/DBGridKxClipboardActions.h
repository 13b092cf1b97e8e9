// DBGridKxClipboardActions.h: copy, cut, paste and delete of a data grid's selection.
//
// Copy puts the selection on the clipboard in six formats at once (8-bit text, Unicode text, CSV,
// RTF, the KXDBIF interchange stream and the XML spreadsheet), each made by its export class,
// inside one open of the clipboard. The selection is taped once (gridservices/DBGridKxExportTape.h)
// and a block is made from the tape when a program first reads it, so later changes to the grid or
// its data leave the copy as it was; a grid the tape cannot stand for has every block made at the
// copy. Paste takes the richest format present (KXDBIF, then Unicode text, then 8-bit text) and
// hands it to the matching import class. Delete asks, then deletes the selected records or clears
// the selected cells. The unit's start-up registers the formats and sets the data grid's
// clipboard hooks (dbgrid/DBGridKxClipboard.h) to these routines. ForceAll acts on every record as
// if everything were selected.
#pragma once

#include "platform/ui/Messages.h"

namespace kx {

class TClassRef;
class TColumnKx;
class TCustomDBGridKx;
class TMemoryStream;
class TStream;

// Clipboard format numbers, registered by RegisterGridClipboardFormats and kept for the process's
// life; 0 before it ran. "XML Spreadsheet" is registered by the XML spreadsheet export's unit.
extern UINT CF_KXDBIF;
extern UINT CF_CSV;
extern UINT CF_RICH_TEXT_FORMAT;

void RegisterGridClipboardFormats();

void CopyGridSelectionToClipboard(TCustomDBGridKx* Grid, bool ForceAll);
// Copy, then delete, both with the same ForceAll; the clipboard stays filled when the delete's
// question is cancelled.
void CutGridSelectionToClipboard(TCustomDBGridKx* Grid, bool ForceAll);
// A source of more than one row pasted with nothing selected asks this first (OK, Cancel), before
// anything is stored: the rows after the first would change the records below the current one.
extern const char16_t* const PasteFurtherRowsQuestion;
void PasteClipboardToGrid(TCustomDBGridKx* Grid, bool ForceAll);
// The clipboard's interchange block onto Column's cell of the current record: its first value, as
// the grid's paste gives a value; nothing else of the block is read.
void PasteClipboardBlockToCell(TColumnKx* Column);
void DeleteGridSelection(TCustomDBGridKx* Grid, bool ForceAll);

// One run of an export (import) class, a descendant of TDBGridKxExport (TDBGridKxImport): an
// instance is made, given the grid, run over the stream, and freed also when the run fails.
void ExportGridToStream(const TClassRef& ExportClass, TCustomDBGridKx* Grid, TStream& Stream, bool IsExportAll);
void ImportGridFromStream(const TClassRef& ImportClass, TCustomDBGridKx* Grid, TStream& Stream, bool IsImportAll);

// The stream's bytes, from its start, as the clipboard's block of that format.
void PutStreamToClipboard(UINT Format, TMemoryStream& Stream);
// Appends the clipboard's whole block of that format (terminator included) to the stream.
void GetStreamFromClipboard(UINT Format, TStream& Stream);

// Start-up: registers the formats and sets the data grid's clipboard hooks; shut-down clears them.
// A copy's blocks still waiting to be made are made from a tape of the grid units: at shut-down the
// formats kept at exit (the text, the interchange block) are made and stay on the clipboard, for the
// desktop's store at the backend's end whichever ends first, and the other blocks go.
void InitDBGridKxClipboardActionsUnit();
void DoneDBGridKxClipboardActionsUnit();

} // namespace kx
