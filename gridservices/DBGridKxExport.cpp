// DBGridKxExport.cpp: the export walk and the text, Unicode-text and CSV formats.
#include "gridservices/DBGridKxExport.h"

#include "gridservices/DBGridKxExportTape.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/KxLibVCL.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kx {

namespace {

// Sum and Count are totalled by the export's own walk over the records it writes; the text of the
// other footer kinds comes from the grid's GetFooterValue (see FooterCellText).
bool ExportIsTotalFooter(const TColumnFooterKx* Footer) {
    return Footer->ValueType() == fvtSum || Footer->ValueType() == fvtCount;
}

// The field a footer totals: its own FieldName, else the column's.
TField* ExportFooterField(TDataSet* DS, TColumnFooterKx* Footer, TColumnKx* Column) {
    // A null result, from no data set or no such field, makes the tally skip the footer and leaves
    // its total's text empty.
    const String& Name = !Footer->FieldName().empty() ? Footer->FieldName() : Column->FieldName();
    return DS != nullptr ? DS->FindField(Name) : nullptr;
}

// Throws instead of returning null, so a field whose class disagrees with its DataType stops the
// export before it is read as something else.
template <class T> T* ExportFieldAs(TField* Field) {
    if (auto* Result = dynamic_cast<T*>(Field)) {
        return Result;
    }
    throw EInvalidCast(u"Invalid class typecast");
}

// The text of a Sum total (in units of 1/10000) formatted as the field's type asks.
String ExportFormatSumTotal(TField* Field, const String& Format, Currency Total) {
    // A Scaled value of 123450 arrives here as 12.345.
    const double Value = Total.ToDouble();
    const TFormatSettings& FS = FormatSettings();
    switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        // Only the check matters here: the cast's result is dropped.
        ExportFieldAs<TIntegerField>(Field);
        // Without a format the total is rounded to a whole number, halves away from zero: 2.5
        // gives 3.
        return !Format.empty() ? FormatFloat(Format, Value) : IntToStr(static_cast<Int64>(std::llround(Value)));
    case ftFloat:
    case ftCurrency: {
        auto* Float = ExportFieldAs<TFloatField>(Field);
        if (!Format.empty()) {
            return FormatFloat(Format, Value);
        }
        return Float->IsCurrency()
                   ? FloatToStrF(Value, TFloatFormat::ffCurrency, Float->Precision(), FS.CurrencyDecimals)
                   : FloatToStrF(Value, TFloatFormat::ffGeneral, Float->Precision(), 0);
    }
    case ftBCD:
    case ftFMTBcd: {
        bool IsCurrency = false;
        // The two BCD types have separate field classes, so the data type decides which class is
        // asked for IsCurrency.
        if (Field->DataType() == ftBCD) {
            IsCurrency = ExportFieldAs<TBCDField>(Field)->IsCurrency();
        } else {
            IsCurrency = ExportFieldAs<TFMTBCDField>(Field)->IsCurrency();
        }
        if (!Format.empty()) {
            // Formatted from the Currency itself, not from the double above, so no decimal digits
            // pass through binary floating point on the way in.
            return FormatCurr(Format, Total);
        }
        return IsCurrency ? CurrToStrF(Total, TFloatFormat::ffCurrency, FS.CurrencyDecimals)
                          : CurrToStrF(Total, TFloatFormat::ffGeneral, 0);
    }
    default:
        // A Sum footer on a field of another type, such as a string or a date, shows nothing.
        return String();
    }
}

// A data cell's parameters when no hook works them out. Nothing but the writer reads them, and no
// writer reads the image index or the check box state: only the text differs from cell to cell.
void SetPlainCellParams(TColCellParamsKx& P, TFont* Font, TColor Background, TAlignment Alignment, String Text) {
    // Each member used by a cell is set again because one parameters object serves the whole run;
    // one left out would carry over from the cell before.
    P.Row = -1;
    P.Col = -1;
    P.State = {};
    P.Font = Font;
    P.Background = Background;
    P.Alignment = Alignment;
    P.ImageIndex = -1;
    P.Text = std::move(Text);
    P.CheckboxState = static_cast<int>(cbUnchecked);
}

// Empty for a field that is not numeric, or for none; the total is then formatted by the default
// for its data type.
String ExportNumericDisplayFormat(TField* Field) {
    auto* Numeric = dynamic_cast<TNumericField*>(Field);
    return Numeric != nullptr ? Numeric->DisplayFormat() : String();
}

} // namespace

// ---- the walk

const TClassRef& TDBGridKxExport::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxExport>(u"TDBGridKxExport", &TObject::StaticClass());
    return Ref;
}

TDBGridKxExport::TDBGridKxExport() = default;
TDBGridKxExport::~TDBGridKxExport() = default;

// Makes the scratch objects that are overwritten from cell to cell: one parameters object, one
// font for hooked cells and one for footers. A format class has to use what PutDataCell and
// PutFooterCell hand it during the call, since the next cell changes it.
void TDBGridKxExport::Create() {
    TObject::Create();
    FColCellParamsKx.reset(New<TColCellParamsKx>());
    FCellFont.reset(New<TFont>());
    FFooterFont.reset(New<TFont>());
}

void TDBGridKxExport::Destroy() {
    FExpCols.reset();
    TObject::Destroy();
}

// The grid has to be set first. The stream is borrowed for the run: EndRun forgets the pointer and
// does not free it.
void TDBGridKxExport::ExportToStream(TStream* AStream, bool IsExportAll) {
    assert(FDBGridKx != nullptr && "DBGridKx is set before an export runs");
    FStream = AStream;
    // The run's state goes whatever the outcome, so a second run starts from nothing.
    TScopeExit EndOfRun([this] { EndRun(); });
    RunWalk(IsExportAll);
}

void TDBGridKxExport::ExportToFile(const String& FileName, bool IsExportAll) {
    TOwnedPtr<TReplacingFileStream> File(New<TReplacingFileStream>(FileName));
    ExportToStream(File.get(), IsExportAll);
    // Reached only after a complete export; a run that throws frees the file stream without the
    // commit.
    File->Commit();
}

// The tape and the grid are not reset here, so the same exporter can be run again on them. The
// plans do go, so the next run reads the columns' fonts and colours afresh.
void TDBGridKxExport::EndRun() {
    FTapeRow = -1;
    FTapeColumn = -1;
    FStream = nullptr;
    FExpCols.reset();
    FFooterValues.clear();
    FPlans.clear();
}

// Null while the grid has no active data link; the walk then ends before a document is opened.
TDataSet* TDBGridKxExport::WalkDataSet() const {
    TGridDataLinkKx* Link = FDBGridKx->DataLink();
    return Link != nullptr && Link->Active() ? Link->DataSet() : nullptr;
}

void TDBGridKxExport::RunWalk(bool IsExportAll) {
    // The tape comes before the look at the data set because a taped run needs no live data.
    // IsExportAll has no effect on it: what was selected was settled when the tape was made.
    if (FTape != nullptr) {
        RunTape();
        return;
    }
    TDataSet* DS = WalkDataSet();
    if (DS == nullptr) {
        return;
    }
    // IsExportAll overrides whatever is selected. With nothing selected and no override, only the
    // current cell is written.
    const TDBGridKxSelectionType Kind = IsExportAll ? gstAll : FDBGridKx->Selection()->SelectionType();
    if (Kind == gstNon) {
        ExportCurrentCell(DS);
        return;
    }
    // The walk moves the data set's own cursor; with controls disabled, the grid and other bound
    // controls do not follow it record by record.
    DS->DisableControls();
    FDBGridKx->SaveBookmark();
    // The cursor goes back to its record on both paths, but CloseDocument runs only after a walk
    // that succeeded, and then with the controls enabled again.
    try {
        WalkSelection(DS, Kind);
    } catch (...) {
        RestoreAfterWalk(DS);
        throw;
    }
    RestoreAfterWalk(DS);
    CloseDocument();
}

void TDBGridKxExport::RestoreAfterWalk(TDataSet* DS) {
    // Enabling runs last, and also when restoring the bookmark throws. It balances the
    // DisableControls of RunWalk; since those calls nest, a missed one would leave the controls
    // frozen.
    TScopeExit Enable([DS] { DS->EnableControls(); });
    FDBGridKx->RestoreBookmark();
}

// Copies the column pointers into a list that lasts for the run, as the caller's list is freed
// earlier; neither list owns the columns. Titles go out here, ahead of any record.
void TDBGridKxExport::PrepareRun(TColumnsKxList* Columns) {
    FExpCols.reset(New<TColumnsKxList>());
    for (int I = 0; I < Columns->Count(); ++I) {
        FExpCols->Add(Columns->Items(I));
    }
    // One flat array of totals, footer row after footer row, at index column + row * column count:
    // with 3 columns, column 1 of footer row 2 is entry 1 + 2 * 3 = 7. FExpCols has to be filled
    // first, as its count sets the size.
    FFooterValues.assign(static_cast<std::size_t>(FDBGridKx->FooterRowCount()) * FExpCols->Count(), Currency{});
    OpenDocument();
    if (FDBGridKx->Options().Contains(dgTitles)) {
        PutTitleRow(FExpCols.get());
    }
}

// Settles the columns by the kind of selection, then the records, then the footers. The output's
// column order is the order in which the list is filled here.
void TDBGridKxExport::WalkSelection(TDataSet* DS, TDBGridKxSelectionType Kind) {
    TOwnedPtr<TColumnsKxList> Columns(New<TColumnsKxList>());
    switch (Kind) {
    case gstRecordBookmarks:
    case gstAll:
        for (int I = 0; I < FDBGridKx->VisibleAxisBars().Count(); ++I) {
            Columns->Add(FDBGridKx->VisibleAxisBars().Items(I));
        }
        break;
    case gstRectangle: {
        TDBGridKxSelectionRect* Rect = FDBGridKx->Selection()->Rect();
        TDBGridColumnsKx* All = FDBGridKx->Columns();
        // The rectangle's columns are indexes into all the grid's columns, so they are clamped to
        // the existing ones and hidden columns are passed over. From -1 to 9 in a grid of 4
        // columns gives 0 to 3.
        for (int I = std::max(Rect->LeftCol(), 0); I <= Rect->RightCol() && I < All->Count(); ++I) {
            if (All->GetColumn(I)->Visible()) {
                Columns->Add(All->GetColumn(I));
            }
        }
        break;
    }
    case gstColumns: {
        // Selected columns are taken in the order of the selection's list, with no test for
        // visibility.
        TDBGridKxSelectionCols* Selected = FDBGridKx->Selection()->Columns();
        for (int I = 0; I < Selected->Count(); ++I) {
            Columns->Add(Selected->Items(I));
        }
        break;
    }
    // RunWalk has already sent this case to ExportCurrentCell.
    case gstNon:
        return;
    }
    PrepareRun(Columns.get());
    if (Kind == gstRecordBookmarks) {
        ExportRecordBookmarks(DS);
    } else if (Kind == gstRectangle) {
        ExportRectangle(DS);
    } else {
        // A selection of columns covers every record, just as gstAll does; the two differ only in
        // the columns gathered above.
        ExportToEnd(DS);
    }
    // Footers have to follow the records: their totals are complete only once the last record is
    // tallied.
    for (int Row = 0; Row < FDBGridKx->FooterRowCount(); ++Row) {
        PutFooterRow(FExpCols.get(), Row);
    }
}

// Records go out in the order of the bookmark list, and the totals cover just these records.
void TDBGridKxExport::ExportRecordBookmarks(TDataSet* DS) {
    TBookmarkListKx* Rows = FDBGridKx->Selection()->Rows();
    for (int I = 0; I < Rows->Count(); ++I) {
        // A record deleted since it was selected is left out.
        if (!DS->BookmarkValid(Rows->GetItem(I))) {
            continue;
        }
        DS->GotoBookmark(Rows->GetItem(I));
        TallyFooterValues();
        PutRecordRow(FExpCols.get());
    }
}

void TDBGridKxExport::ExportRectangle(TDataSet* DS) {
    TDBGridKxSelectionRect* Rect = FDBGridKx->Selection()->Rect();
    const TBookmark Top = Rect->TopRow();
    const TBookmark Bottom = Rect->BottomRow();
    // Without a valid top record no data rows are written, though the titles and footers around
    // them still are.
    if (!DS->BookmarkValid(Top)) {
        return;
    }
    DS->GotoBookmark(Top);
    while (!DS->Eof()) {
        PutRecordRow(FExpCols.get());
        TallyFooterValues();
        // Tested after the row is written, so the bottom record is included; a rectangle of one
        // row writes it and returns without a Next.
        if (CompareDataSetBookmarks(*DS, DS->Bookmark(), Bottom) == 0) {
            return;
        }
        DS->Next();
    }
}

void TDBGridKxExport::ExportToEnd(TDataSet* DS) {
    // Read once, before the walk starts, and used as the last record number below.
    const int Count = DS->RecordCount();
    DS->First();
    while (!DS->Eof()) {
        PutRecordRow(FExpCols.get());
        TallyFooterValues();
        // A sequenced data set stops on its last record without another Next: with 5 records the
        // walk returns after RecNo 5. Others run until Eof. An empty data set is at Eof at once
        // and gives no rows.
        if (DS->IsSequenced() && DS->RecNo() >= Count) {
            return;
        }
        DS->Next();
    }
}

// Writes a document of one cell, with neither titles nor footers. The cursor stays where it is, so
// no bookmark is saved. An empty data set or an index outside the columns returns before
// OpenDocument, leaving the stream untouched.
void TDBGridKxExport::ExportCurrentCell(TDataSet* DS) {
    const int Index = FDBGridKx->SelectedIndex();
    TDBGridColumnsKx* All = FDBGridKx->Columns();
    if (DS->IsEmpty() || Index < 0 || Index >= All->Count()) {
        return;
    }
    FExpCols.reset(New<TColumnsKxList>());
    FExpCols->Add(All->GetColumn(Index));
    DS->DisableControls();
    {
        // The inner block ends before CloseDocument, so the controls are enabled by then, and also
        // when a row fails.
        TScopeExit Enable([DS] { DS->EnableControls(); });
        OpenDocument();
        PutRecordRow(FExpCols.get());
    }
    CloseDocument();
}

// ---- the tape

// The walk's calls again, in the order the walk made them, from what the tape kept.
void TDBGridKxExport::RunTape() {
    const TDBGridKxExportTape& Tape = *FTape;
    // Matches a live walk that found nothing to write: no document is opened, so the stream gets
    // nothing.
    if (Tape.Walk() == TDBGridKxExportTape::TWalk::None) {
        return;
    }
    // Takes the columns of FDBGridKx in their own order, because the tape's looks, cells and
    // footers are found by position in this list.
    TOwnedPtr<TColumnsKxList> Columns(New<TColumnsKxList>());
    TDBGridColumnsKx* All = FDBGridKx->Columns();
    for (int I = 0; I < All->Count(); ++I) {
        Columns->Add(All->GetColumn(I));
    }
    if (Tape.Walk() == TDBGridKxExportTape::TWalk::CurrentCell) {
        // A single cell has no titles or footers, so PrepareRun, which writes the titles, is
        // passed over.
        FExpCols = std::move(Columns);
        OpenDocument();
    } else {
        PrepareRun(Columns.get());
    }
    // The member itself is the loop counter: PutTapeRecordRow and the tab text's PutDataCell read
    // the current row from it.
    for (FTapeRow = 0; FTapeRow < Tape.RowCount(); ++FTapeRow) {
        PutRecordRow(FExpCols.get());
    }
    if (Tape.Walk() == TDBGridKxExportTape::TWalk::Selection) {
        for (int Row = 0; Row < Tape.FooterRowCount(); ++Row) {
            PutFooterRow(FExpCols.get(), Row);
        }
    }
    CloseDocument();
}

void TDBGridKxExport::PutTapeRecordRow(TColumnsKxList* ColumnsList) {
    TColCellParamsKx* P = FColCellParamsKx.get();
    // A member again, so that PutDataCell, which is given only the column and its parameters, can
    // find the cell on the tape. It is -1 outside a row.
    for (FTapeColumn = 0; FTapeColumn < ColumnsList->Count(); ++FTapeColumn) {
        // Font, colour and alignment are kept once per column; only the text is looked up cell by
        // cell.
        const TDBGridKxExportTape::TColumnLook& Look = FTape->Look(FTapeColumn);
        SetPlainCellParams(*P, Look.Font.get(), Look.Background, Look.Alignment,
                           FTape->Text(FTape->Cell(FTapeRow, FTapeColumn).Text));
        PutDataCell(ColumnsList->GetColumn(FTapeColumn), P);
    }
    FTapeColumn = -1;
}

// ---- rows and cells

bool TDBGridKxExport::CellParamsHooked(TCustomDBGridKx* Grid, TColumnKx* Column) {
    // The default centre does nothing with the parameters, and neither the data grid's columns nor
    // their base class override how they are worked out.
    const TDBGridKxCenter* Center = Grid->Center();
    // Class references are single static objects, so comparing addresses compares exact classes. A
    // descendant of the known column or center classes counts as hooked even if it overrides
    // nothing, which costs speed but not correctness.
    const TClassRef* ColumnClass = &Column->ClassType();
    return static_cast<bool>(Grid->OnGetCellParams) ||
           (Center != nullptr && &Center->ClassType() != &TDBGridKxCenter::StaticClass()) ||
           static_cast<bool>(Column->OnGetCellParams()) ||
           (ColumnClass != &TColumnKx::StaticClass() && ColumnClass != &TDBGridColumnKx::StaticClass());
}

// Works out once what an unhooked column's cells have in common, so that PutRecordRow fetches only
// the text per record. A hooked column gets just the flag, and its cells are worked out one at a
// time.
void TDBGridKxExport::PlanColumns(TColumnsKxList* ColumnsList) {
    FPlans.clear();
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        TColumnKx* Column = ColumnsList->GetColumn(I);
        TColumnPlan Plan;
        Plan.Hooked = CellParamsHooked(FDBGridKx, Column);
        if (!Plan.Hooked) {
            Plan.Font.reset(New<TFont>());
            // A copy, since GetColCellParams below may change the font it is given, and the
            // column's own font has to stay as it is.
            Plan.Font->Assign(Column->Font());
            Plan.Color = Column->Color();
            Plan.Alignment = Column->Alignment();
            // With the field remembered, a cell's text comes straight from the field; null means
            // the column is asked for its DisplayText each time.
            Plan.FieldText = Column->DisplaysFieldText() ? Column->Field() : nullptr;
            // Unhooked, the column's own part of the parameters depends on no record: it is asked
            // once, with the font every cell of the column then shares.
            TColCellParamsKx* P = FColCellParamsKx.get();
            P->Row = -1;
            P->Col = -1;
            P->State = {};
            P->Font = Plan.Font.get();
            P->Background = Plan.Color;
            P->Alignment = Plan.Alignment;
            Column->GetColCellParams(false, P);
            // Colour and alignment are read back because the call may have changed them. The font
            // needs no such step: the parameters point at the plan's own.
            Plan.Color = P->Background;
            Plan.Alignment = P->Alignment;
        }
        FPlans.push_back(std::move(Plan));
    }
}

void TDBGridKxExport::PutRecordRow(TColumnsKxList* ColumnsList) {
    if (FTape != nullptr) {
        PutTapeRecordRow(ColumnsList);
        return;
    }
    // EndRun empties the plans, so the first row of a run makes them: with 3 columns, 0 plans
    // against 3 leads to PlanColumns, and later rows find 3 and reuse them. A list other than
    // FExpCols is planned on every call.
    if (ColumnsList != FExpCols.get() || FPlans.size() != static_cast<std::size_t>(ColumnsList->Count())) {
        PlanColumns(ColumnsList);
    }
    TColCellParamsKx* P = FColCellParamsKx.get();
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        TColumnKx* Column = ColumnsList->GetColumn(I);
        const TColumnPlan& Plan = FPlans[static_cast<std::size_t>(I)];
        if (!Plan.Hooked) {
            SetPlainCellParams(*P, Plan.Font.get(), Plan.Color, Plan.Alignment,
                               Plan.FieldText != nullptr ? Plan.FieldText->DisplayText() : Column->DisplayText());
            PutDataCell(Column, P);
            continue;
        }
        P->Row = -1;
        P->Col = -1;
        P->State = {};
        // Copied again for each cell, so a font change made by a handler for one record does not
        // reach the next.
        FCellFont->Assign(Column->Font());
        P->Font = FCellFont.get();
        P->Background = Column->Color();
        P->Alignment = Column->Alignment();
        // Filled here, unlike for plain cells, because a handler may read them.
        P->ImageIndex = Column->GetImageIndex();
        P->Text = Column->DisplayText();
        P->CheckboxState = static_cast<int>(Column->CheckboxState());
        // The grid's handler runs before the column's, so where both set the same thing the
        // column's choice stands.
        if (FDBGridKx->OnGetCellParams) {
            FDBGridKx->OnGetCellParams(FDBGridKx, Column, FCellFont.get(), P->Background, TGridDrawState{});
        }
        Column->GetColCellParams(false, P);
        PutDataCell(Column, P);
    }
}

void TDBGridKxExport::PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) {
    if (FTape != nullptr) {
        // The tape holds the footers' final text and look, so neither the totals nor
        // OnGetFooterParams are consulted again.
        for (int I = 0; I < ColumnsList->Count(); ++I) {
            const TDBGridKxExportTape::TFooterCell& Cell = FTape->Footer(FooterNo, I);
            PutFooterCell(I, FooterNo, Cell.Text, Cell.Alignment, Cell.Background, Cell.Font.get(),
                          ColumnsList->GetColumn(I));
        }
        return;
    }
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        TColumnKx* Column = ColumnsList->GetColumn(I);
        TColumnFooterKx* Footer = Column->UsedFooter(FooterNo);
        FFooterFont->Assign(Footer->Font());
        TColor Background = Footer->Color();
        TAlignment Alignment = Footer->Alignment();
        // Worked out before the handler is called, so the handler is given the finished text.
        String Text = FooterCellText(FooterNo, I);
        if (FDBGridKx->OnGetFooterParams) {
            // The handler gets the column's own index, while PutFooterCell gets the position among
            // the exported columns; the two differ once some columns are left out.
            FDBGridKx->OnGetFooterParams(FDBGridKx, Column->Index(), FooterNo, Column, FFooterFont.get(), Background,
                                         Alignment, TGridDrawState{}, Text);
        }
        PutFooterCell(I, FooterNo, Text, Alignment, Background, FFooterFont.get(), Column);
    }
}

// ---- footer totals

void TDBGridKxExport::TallyFooterValues() {
    const int Rows = FDBGridKx->FooterRowCount();
    if (Rows == 0) {
        return;
    }
    TDataSet* DS = WalkDataSet();
    const int Count = FExpCols->Count();
    for (int Row = 0; Row < Rows; ++Row) {
        for (int I = 0; I < Count; ++I) {
            TColumnKx* Column = FExpCols->GetColumn(I);
            TColumnFooterKx* Footer = Column->UsedFooter(Row);
            if (!ExportIsTotalFooter(Footer)) {
                continue;
            }
            TField* Field = ExportFooterField(DS, Footer, Column);
            if (Field == nullptr) {
                continue;
            }
            Currency& Entry = FFooterValues[static_cast<std::size_t>(I + Row * Count)];
            if (Footer->ValueType() == fvtCount) {
                // A count goes up by 1.0000 in units of 1/10000, whether or not the field is null:
                // three records give 30000, shown as 3.
                Entry.Scaled += 10000;
            } else if (!Field->IsNull()) {
                // Each value is rounded to four decimals before it is added, so 0.1 adds exactly
                // 1000 and binary fractions do not build up over many records. Null values are
                // left out of the sum.
                Entry.Scaled += std::llrint(Field->AsFloat() * 10000.0);
            }
        }
    }
}

String TDBGridKxExport::FooterCellText(int Row, int DataCol) {
    TColumnKx* Column = FExpCols->GetColumn(DataCol);
    return ExportIsTotalFooter(Column->UsedFooter(Row)) ? FormatFooterTotal(Row, DataCol)
                                                        : FDBGridKx->GetFooterValue(Row, Column);
}

String TDBGridKxExport::FormatFooterTotal(int Row, int DataCol) {
    TColumnKx* Column = FExpCols->GetColumn(DataCol);
    TColumnFooterKx* Footer = Column->UsedFooter(Row);
    // The same index as in TallyFooterValues; the two have to stay in step.
    const Currency Total = FFooterValues[static_cast<std::size_t>(DataCol + Row * FExpCols->Count())];
    if (Footer->ValueType() == fvtCount) {
        const double Count = static_cast<double>(Total.Scaled / 10000);
        return !Footer->DisplayFormat().empty() ? FormatFloat(Footer->DisplayFormat(), Count) : FloatToStr(Count);
    }
    if (Footer->ValueType() != fvtSum) {
        return String();
    }
    TField* Field = ExportFooterField(WalkDataSet(), Footer, Column);
    if (Field == nullptr) {
        return String();
    }
    // The footer's own format comes first, then the field's display format; with both empty, the
    // data type decides.
    const String Format =
        !Footer->DisplayFormat().empty() ? Footer->DisplayFormat() : ExportNumericDisplayFormat(Field);
    return ExportFormatSumTotal(Field, Format, Total);
}

// ---- tab-separated text, 8-bit and UTF-16

namespace {

// A text block ends at its first NUL for the programs reading it (and for the import): a NUL of a
// cell is written as a blank, so the rows after it arrive. A zero byte of the 8-bit and UTF-8 forms
// stands for nothing else.
void BlankNuls(AnsiString& Bytes) {
    std::replace(Bytes.begin(), Bytes.end(), '\0', ' ');
}

} // namespace

// Set for each run, so a second run on the same exporter does not begin with a line break.
void TDBGridKxExportAsTabText::ExportToStream(TStream* AStream, bool IsExportAll) {
    FirstRec = true;
    TDBGridKxExport::ExportToStream(AStream, IsExportAll);
}

// The break goes before a row, not after it, so the last row ends without one: two rows come out
// as first, CR LF, second.
void TDBGridKxExportAsTabText::PutRowBreak() {
    if (FirstRec) {
        FirstRec = false;
        return;
    }
    WriteText(u"\r\n");
}

// Relies on FirstCell being set at the start of each row, as PutRecordRow and PutFooterRow do;
// otherwise a row would begin with a tab.
void TDBGridKxExportAsTabText::PutCellSeparator() {
    if (FirstCell) {
        FirstCell = false;
        return;
    }
    WriteText(u"\t");
}

void TDBGridKxExportAsTabText::PutTitleRow(TColumnsKxList* ColumnsList) {
    PutRowBreak();
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        if (I > 0) {
            // Written by WriteText, as WriteCell would put quotes around the tab.
            WriteText(u"\t");
        }
        WriteCell(ColumnsList->GetColumn(I)->Title()->Caption());
    }
}

// Quoted as spreadsheets read tab-separated text: a TAB or a line break would start another cell
// or row, and a leading quote (after blanks, which a spreadsheet passes over) would be taken for
// quoting. Other cells go out as they are, so what readers of the plain form relied on stays.
void TDBGridKxExportAsTabText::WriteCell(const String& S) {
    const std::size_t First = S.find_first_not_of(u' ');
    // A quote further inside a cell does not count: a"b goes out unchanged, while "x" becomes
    // """x""". For an empty or all-blank cell First is npos, and the check before S[First] keeps
    // the index in range.
    const bool Quote = (First != String::npos && S[First] == u'"') || S.find_first_of(u"\t\r\n") != String::npos;
    if (!Quote) {
        WriteText(S);
        return;
    }
    // A member buffer, restarted for each cell so that its memory is reused.
    FQuoted.assign(1, u'"');
    for (const Char C : S) {
        FQuoted.push_back(C);
        if (C == u'"') {
            FQuoted.push_back(C);
        }
    }
    FQuoted.push_back(u'"');
    WriteText(FQuoted);
}

void TDBGridKxExportAsTabText::PutRecordRow(TColumnsKxList* ColumnsList) {
    PutRowBreak();
    // Has to precede the base call, which runs through the cells and comes back to PutDataCell for
    // each.
    FirstCell = true;
    TDBGridKxExport::PutRecordRow(ColumnsList);
}

void TDBGridKxExportAsTabText::PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) {
    PutRowBreak();
    FirstCell = true;
    TDBGridKxExport::PutFooterRow(ColumnsList, FooterNo);
}

// Decides between edit text and display text for a cell of tab-separated text. Only a column with
// a numeric field can give edit text, and only when the grid's center prefers it.
bool TabTextIsEditText(TCustomDBGridKx* Grid, TColumnKx* Column) {
    return dynamic_cast<TNumericField*>(Column->Field()) != nullptr &&
           Grid->Center()->PreferEditFormatForNumberFields();
}

void TDBGridKxExportAsTabText::PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {
    PutCellSeparator();
    // The tape keeps the tab text apart from the display text in Params, because the two can
    // differ for number columns.
    if (Tape() != nullptr) {
        WriteCell(Tape()->Text(Tape()->Cell(TapeRow(), TapeColumn()).TabText));
        return;
    }
    WriteCell(TabTextIsEditText(DBGridKx(), Column) ? Column->EditText() : Params->Text);
}

// Plain text has no place for alignment, colour or font, so only the text is used.
void TDBGridKxExportAsTabText::PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment,
                                             TColor Background, TFont* AFont, TColumnKx* Column) {
    PutCellSeparator();
    WriteCell(Text);
}

const TClassRef& TDBGridKxExportAsText::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxExportAsText>(u"TDBGridKxExportAsText", &TDBGridKxExport::StaticClass());
    return Ref;
}

// NULs are blanked after the encoding, as BlankNuls works on the encoded bytes.
void TDBGridKxExportAsText::WriteText(const String& S) {
    AnsiString A = EncodeText(S);
    BlankNuls(A);
    Stream()->WriteBuffer(A.data(), static_cast<Int64>(A.size()));
}

AnsiString TDBGridKxExportAsText::EncodeText(const String& S) const {
    return StringToAnsi(S);
}

// ---- tab-separated UTF-16 text

const TClassRef& TDBGridKxExportAsUnicodeText::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxExportAsUnicodeText>(u"TDBGridKxExportAsUnicodeText", &TDBGridKxExport::StaticClass());
    return Ref;
}

void TDBGridKxExportAsUnicodeText::WriteText(const String& S) {
    // Code units in little-endian order whatever the host's.
    std::string Bytes;
    // Two bytes per code unit: U+20AC goes out as AC 20. A surrogate pair is written as its two
    // units in turn.
    Bytes.reserve(S.size() * 2);
    for (char16_t Unit : S) {
        Unit = Unit == u'\0' ? u' ' : Unit; // see BlankNuls
        Bytes.push_back(static_cast<char>(Unit & 0xFF));
        Bytes.push_back(static_cast<char>(Unit >> 8));
    }
    Stream()->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
}

// ---- CSV

const TClassRef& TDBGridKxExportAsCSV::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxExportAsCSV>(u"TDBGridKxExportAsCSV", &TDBGridKxExportAsText::StaticClass());
    return Ref;
}

void TDBGridKxExportAsCSV::Create() {
    TDBGridKxExportAsText::Create();
    // Either character may also be '\0': without a separator the cells run together, and without a
    // quote character values go out unquoted.
    FSeparator = ';';
    FQuoteChar = '"';
}

// Quoted after the encoding: a character the 8-bit code page lacks becomes "?", and with "?" as the
// quote character that one is doubled too, so a reader never takes it for a closing quote.
void TDBGridKxExportAsCSV::WriteQuoted(const String& S) {
    if (FQuoteChar == '\0') {
        WriteText(S);
        return;
    }
    AnsiString Text = EncodeText(S);
    BlankNuls(Text);
    FQuoted.assign(1, FQuoteChar);
    std::size_t From = 0;
    // Copies up to and including each quote, then adds a second one. For a"b the quote is at 1: a"
    // is copied, another " follows, and b is added after the loop, giving "a""b" with the outer
    // quotes.
    for (std::size_t At = Text.find(FQuoteChar); At != AnsiString::npos; At = Text.find(FQuoteChar, At + 1)) {
        FQuoted.append(Text, From, At + 1 - From);
        FQuoted.push_back(FQuoteChar);
        From = At + 1;
    }
    FQuoted.append(Text, From, AnsiString::npos);
    FQuoted.push_back(FQuoteChar);
    Stream()->WriteBuffer(FQuoted.data(), static_cast<Int64>(FQuoted.size()));
}

void TDBGridKxExportAsCSV::PutCellSeparator() {
    // With no separator set, the call just clears FirstCell and writes nothing.
    if (FirstCell || FSeparator == '\0') {
        FirstCell = false;
        return;
    }
    Stream()->WriteBuffer(&FSeparator, 1);
}

void TDBGridKxExportAsCSV::PutTitleRow(TColumnsKxList* ColumnsList) {
    PutRowBreak();
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        if (I > 0 && FSeparator != '\0') {
            // Written as a raw byte, past the quoting and the text encoding.
            Stream()->WriteBuffer(&FSeparator, 1);
        }
        WriteQuoted(ColumnsList->GetColumn(I)->Title()->Caption());
    }
}

void TDBGridKxExportAsCSV::PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {
    PutCellSeparator();
    // The display text, also for number columns where tab-separated text may take the edit text. A
    // taped run needs no case of its own, as Params is already filled from the tape.
    WriteQuoted(Params->Text);
}

void TDBGridKxExportAsCSV::PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment,
                                         TColor Background, TFont* AFont, TColumnKx* Column) {
    PutCellSeparator();
    WriteQuoted(Text);
}

} // namespace kx
