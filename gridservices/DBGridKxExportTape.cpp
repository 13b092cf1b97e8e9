// DBGridKxExportTape.cpp: taking a tape of a grid's selection.
#include "gridservices/DBGridKxExportTape.h"

#include "gridservices/DBGridKxExport.h"
#include "gridservices/DBGridKxExportXML.h"
#include "gridservices/DBGridKxKXDBIF.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxSelection.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <limits>

namespace kx {

// Takes a tape by running an export over the grid with a recorder in place of a writer, and reads
// the kept values back. The recorder's overrides append cells to flat arrays row by row, and each
// cell refers by 32-bit offset or index to shared stores: its texts in FChars, its encoded value
// in FInterchange, its number or date in FXmlValues. A cell's place in the array is its row and
// column, so the order of the calls is part of the data. The document must open before the first
// row, as that sets the column count.
TDBGridKxExportTape::TDBGridKxExportTape() = default;
TDBGridKxExportTape::~TDBGridKxExportTape() = default;

// Rebuilds the source that KeepXmlValue took apart and gives it to XmlDataCellText, which the live
// export uses too. The kind decides which half of the cell may be read: in a text cell XmlValue is
// still 0, which would be the index of some other cell's number. NumberFormat is written for dates
// only.
void TDBGridKxExportTape::XmlCell(int Row, int Col, String& Value, String& Type, String& NumberFormat) const {
    const TCell& C = Cell(Row, Col);
    TXmlCellSourceKx Source;
    Source.Kind = static_cast<TXmlCellSourceKx::TKind>(C.XmlKind);
    if (Source.Kind == TXmlCellSourceKx::TKind::Number || Source.Kind == TXmlCellSourceKx::TKind::DateTime) {
        Source.Value = FXmlValues[C.XmlValue];
        Source.AsNumber = C.XmlAsNumber;
        Source.TimeOnly = C.XmlTimeOnly;
    } else {
        Source.Text = Text(C.XmlText);
    }
    XmlDataCellText(Source, Value, Type, NumberFormat);
}

// A cell keeps only where its value starts; the end is the next cell's start, or the store's end
// for the last cell. With starts 0, 9 and 9 and 20 bytes in the store, the cells hold 9, 0 and 11
// bytes. A cell with an InterchangeTextTag gives a length of 0, as its value was kept as a text.
// The view points into the tape and must not outlive it.
std::string_view TDBGridKxExportTape::Interchange(int Row, int Col) const {
    const std::size_t Index = static_cast<std::size_t>(Row * FColumnCount + Col);
    const std::size_t Start = FCells[Index].Interchange;
    const std::size_t End = Index + 1 < FCells.size() ? FCells[Index + 1].Interchange : FInterchange.size();
    return std::string_view(FInterchange).substr(Start, End - Start);
}

// An export run over the grid that keeps what each export class would read instead of writing.
class TExportTapeRecorder : public TDBGridKxExport {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TExportTapeRecorder>(u"TExportTapeRecorder", &TDBGridKxExport::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Record(TDBGridKxExportTape& Out, TDBGridKxExportTape::TWalk Walk, bool IsExportAll) {
        FOut = &Out;
        FWalk = Walk;
        FInterchange = std::make_unique<TAppendStream>(Out.FInterchange);
        TMemoryStream Unused;
        ExportToStream(&Unused, IsExportAll);
        // Only OpenDocument has set FGrid so far, so a null here means that no document was
        // opened; FWalk is then still None and the column count 0.
        if (!Out.FGrid) {
            // Nothing was walked: the exports still run, over a grid without columns.
            TOwnedPtr<TColumnsKxList> None(New<TColumnsKxList>());
            Out.FGrid.reset(CopyOfGrid(DBGridKx(), None.get()));
        }
    }

protected:
    void OpenDocument() override {
        FOut->FWalk = FWalk;
        FOut->FColumnCount = ExpCols()->Count();
        FOut->FLooks.resize(static_cast<std::size_t>(FOut->FColumnCount));
        FOut->FGrid.reset(CopyOfGrid(DBGridKx(), ExpCols()));
    }

    // FColumn has to be zero before the inherited walk reaches PutDataCell, which counts it up.
    // The first row serves as the sample for the reserves: with 3 columns, 1000 records and 40
    // characters in that row, room is made for 3000 cells and 41000 characters.
    void PutRecordRow(TColumnsKxList* ColumnsList) override {
        FColumn = 0;
        TDBGridKxExport::PutRecordRow(ColumnsList);
        if (FFirstRow) {
            // The walk goes over at most the dataset's records; room for them is made at once, as
            // growing by doubling would copy the texts and cells again and again.
            FFirstRow = false;
            TDataSet* DS = WalkDataSet();
            // At least 1, since a record count below zero would turn into a huge size in the cast.
            const std::size_t Rows = DS != nullptr ? static_cast<std::size_t>(std::max(DS->RecordCount(), 1)) : 1;
            FOut->FCells.reserve(Rows * static_cast<std::size_t>(FOut->FColumnCount));
            FOut->FXmlValues.reserve(Rows * FOut->FXmlValues.size());
            FOut->FInterchange.reserve(std::min<std::size_t>(FOut->FInterchange.size() * Rows + Rows,
                                                             std::numeric_limits<std::uint32_t>::max()));
            FOut->FChars.reserve(
                std::min<std::size_t>(FOut->FChars.size() * Rows + Rows, std::numeric_limits<std::uint32_t>::max()));
        }
    }

    void PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) override {
        // The look is taken once per column, from the first row; Take has already refused grids
        // whose cell parameters are hooked, so later rows would give the same.
        if (FFirstRow) {
            TDBGridKxExportTape::TColumnLook& Look = FOut->FLooks[static_cast<std::size_t>(FColumn)];
            Look.Font.reset(New<TFont>());
            Look.Font->Assign(Params->Font);
            Look.Background = Params->Background;
            Look.Alignment = Params->Alignment;
        }
        ++FColumn;
        TDBGridKxExportTape::TCell Cell;
        Cell.Text = Keep(Params->Text);
        Cell.TabText = TabTextIsEditText(DBGridKx(), Column) ? Keep(Column->EditText()) : Cell.Text;
        // The start is kept in 32 bits and has to be taken before the value is appended, or the
        // cell would point behind its own bytes.
        if (FOut->FInterchange.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw EOutOfMemory(u"The selection is too large to copy");
        }
        Cell.Interchange = static_cast<std::uint32_t>(FOut->FInterchange.size());
        // A text value is kept as a text, mostly the cell's own, and encoded when written.
        if (const TKXDBIFValueTag Tag = KXDBIFTextTagOf(Column); Tag != TKXDBIFValueTag::kvtEnd) {
            const String Value = KXDBIFTextOf(*Column->Field());
            Cell.InterchangeTextTag = static_cast<Byte>(Tag);
            // An equal text shares the range of the cell's text, so it costs no second copy in
            // FChars.
            Cell.InterchangeText = Value == Params->Text ? Cell.Text : Keep(Value);
        } else {
            WriteValueToKXDBIFStream(*FInterchange, Column);
        }
        KeepXmlValue(Column, Params->Text, Cell);
        FOut->FCells.push_back(Cell);
    }

    // Footer cells carry no row or column; Footer finds them by position, so they have to arrive
    // row by row, left to right. The font is copied because the grid may be gone when the tape is
    // used.
    void PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background, TFont* AFont,
                       TColumnKx* Column) override {
        TDBGridKxExportTape::TFooterCell Cell;
        Cell.Text = Text;
        {
            // The block ends the separator change right after the text is made anew, so the rest
            // of the walk keeps the user's separator.
            const TDecimalPoint Point;
            Cell.XmlText = FooterCellText(Row, DataCol);
        }
        Cell.Alignment = Alignment;
        Cell.Background = Background;
        Cell.Font.reset(New<TFont>());
        Cell.Font->Assign(AFont);
        FOut->FFooters.push_back(std::move(Cell));
    }

private:
    // Writes go to the end of a string; a stream of no reading, always at its end.
    class TAppendStream : public TStream {
    public:
        explicit TAppendStream(std::string& Target) : FTarget(Target) {}
        Int64 Read(void*, Int64) override { return 0; }
        Int64 Write(const void* Buffer, Int64 Count) override {
            if (Count <= 0) {
                return 0;
            }
            FTarget.append(static_cast<const char*>(Buffer), static_cast<std::size_t>(Count));
            return Count;
        }
        Int64 Seek(Int64, TSeekOrigin) override { return static_cast<Int64>(FTarget.size()); }
        Int64 Size() override { return static_cast<Int64>(FTarget.size()); }

    private:
        std::string& FTarget;
    };

    // The XML spreadsheet writes its values with "." as the decimal separator.
    class TDecimalPoint {
    public:
        // Changes the setting the formatting routines read and restores it in the destructor, so a
        // text that throws while it is made leaves the separator as it was.
        TDecimalPoint() : FSaved(FormatSettings().DecimalSeparator) { FormatSettings().DecimalSeparator = u'.'; }
        ~TDecimalPoint() { FormatSettings().DecimalSeparator = FSaved; }
        TDecimalPoint(const TDecimalPoint&) = delete;
        TDecimalPoint& operator=(const TDecimalPoint&) = delete;

    private:
        Char FSaved;
    };

    TDBGridKxExportTape::TTextRef Keep(const String& Text) {
        String& Chars = FOut->FChars;
        // Checked before the append, so that start and length both fit 32 bits. Two characters
        // kept behind five others give the reference {5, 2}.
        if (Chars.size() + Text.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw EOutOfMemory(u"The selection is too large to copy");
        }
        const TDBGridKxExportTape::TTextRef Ref{static_cast<std::uint32_t>(Chars.size()),
                                                static_cast<std::uint32_t>(Text.size())};
        Chars += Text;
        return Ref;
    }

    void KeepXmlValue(TColumnKx* Column, const String& Text, TDBGridKxExportTape::TCell& Cell) {
        // The empty option set asks for the values of a workbook written with neither the edit
        // text nor the display text option.
        TXmlCellSourceKx Source = XmlDataCellSource(Column, {});
        Cell.XmlKind = static_cast<Byte>(Source.Kind);
        switch (Source.Kind) {
        case TXmlCellSourceKx::TKind::DisplayText: {
            // The workbook is written with "." as the decimal separator, its display texts too.
            const TDecimalPoint Point;
            Source.Text = Column->DisplaysFieldText() && Column->Field() != nullptr ? Column->Field()->DisplayText()
                                                                                    : Column->DisplayText();
            [[fallthrough]];
        }
        case TXmlCellSourceKx::TKind::Text:
            Cell.XmlText = Source.Text == Text ? Cell.Text : Keep(Source.Text);
            return;
        case TXmlCellSourceKx::TKind::Number:
        case TXmlCellSourceKx::TKind::DateTime:
            Cell.XmlAsNumber = Source.AsNumber;
            Cell.XmlTimeOnly = Source.TimeOnly;
            // The index is read before the push, so it names the value about to be added.
            Cell.XmlValue = static_cast<std::uint32_t>(FOut->FXmlValues.size());
            FOut->FXmlValues.push_back(std::move(Source.Value));
            return;
        }
    }

    // A grid of no form or dataset with copies of the exported columns: what the export classes read
    // of a grid and its columns besides the cells.
    static TCustomDBGridKx* CopyOfGrid(TCustomDBGridKx* Source, TColumnsKxList* Columns) {
        TOwnedPtr<TDBGridKx> Copy(New<TDBGridKx>(nullptr));
        Copy->SetOptions(Source->Options());
        Copy->SetOptionsKx(Source->OptionsKx());
        Copy->SetFlat(Source->Flat());
        Copy->SetVTitleMargin(Source->VTitleMargin());
        Copy->SetFixedColor(Source->FixedColor());
        Copy->SetColor(Source->Color());
        Copy->Font()->Assign(Source->Font());
        Copy->GridLineParams()->Assign(Source->GridLineParams());
        Copy->TitleParams()->Assign(Source->TitleParams());
        Copy->SetFooterColor(Source->FooterColor());
        Copy->SetFooterFont(Source->FooterFont());
        Copy->SetFooterRowCount(Source->FooterRowCount());
        for (int I = 0; I < Columns->Count(); ++I) {
            TColumnKx* From = Columns->GetColumn(I);
            auto* To = static_cast<TColumnKx*>(Copy->Columns()->Add());
            // Assign goes first, because the settings after it must win over what it copied.
            To->Assign(From);
            // What a column works out from its field or grid, kept as it was worked out.
            To->SetWidth(From->Width());
            To->SetColor(From->Color());
            To->Font()->Assign(From->Font());
            To->SetAlignment(From->Alignment());
            To->SetVisible(From->Visible());
            To->Title()->SetCaption(From->Title()->Caption());
            To->Title()->SetColor(From->Title()->Color());
            To->Title()->Font()->Assign(From->Title()->Font());
            To->Title()->SetAlignment(From->Title()->Alignment());
            To->Title()->SetOrientation(From->Title()->Orientation());
        }
        return Copy.release();
    }

    TDBGridKxExportTape* FOut = nullptr;
    TDBGridKxExportTape::TWalk FWalk = TDBGridKxExportTape::TWalk::None;
    std::unique_ptr<TAppendStream> FInterchange; // the encoded values, into the tape's
    int FColumn = 0;
    bool FFirstRow = true;
};

std::unique_ptr<TDBGridKxExportTape> TDBGridKxExportTape::Take(TCustomDBGridKx* Grid, bool IsExportAll) {
    if (Grid->OnGetFooterParams || Grid->IsUseMultiTitle()) {
        return nullptr;
    }
    TDBGridColumnsKx* Columns = Grid->Columns();
    for (int I = 0; I < Columns->Count(); ++I) {
        if (TDBGridKxExport::CellParamsHooked(Grid, Columns->GetColumn(I))) {
            return nullptr;
        }
    }
    const bool CurrentCell = !IsExportAll && Grid->Selection()->SelectionType() == gstNon;
    // The constructor is private, which make_unique cannot get past. If the walk throws, the
    // half-filled tape is freed with this pointer.
    std::unique_ptr<TDBGridKxExportTape> Tape(new TDBGridKxExportTape);
    TOwnedPtr<TExportTapeRecorder> Recorder(New<TExportTapeRecorder>());
    Recorder->SetDBGridKx(Grid);
    Recorder->Record(*Tape, CurrentCell ? TWalk::CurrentCell : TWalk::Selection, IsExportAll);
    return Tape;
}

} // namespace kx
