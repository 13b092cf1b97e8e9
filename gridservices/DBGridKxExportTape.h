// DBGridKxExportTape.h: what one walk of a grid's selection met, kept for exports run later.
//
// Take walks the selection once, as an export does, and keeps what every export class reads of it:
// each data cell's text, the text a tab-separated form writes, the interchange stream's encoded
// value and the XML spreadsheet's value, type and number format; each footer cell as the grid shows
// it; and a grid of its own holding copies of the exported columns with their titles, widths, fonts,
// colours and footers and the grid's look. An export run with the tape (TDBGridKxExport::SetTape)
// writes, byte for byte, what it would have written over the grid when the tape was taken; the grid,
// its columns and its dataset may since have changed or gone.
//
// A grid whose cells' parameters a hook works out (an OnGetCellParams or OnGetFooterParams event, a
// centre or a column class of its own), or with multi-level titles, is not taped: Take gives
// nullptr, and the exports are run over the grid itself.
#pragma once

#include "gridservices/Forward.h"
#include "platform/classes/Object.h"
#include "platform/db/DBTypes.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class TCustomDBGridKx;
class TFont;

class TDBGridKxExportTape {
public:
    // IsExportAll: every record, as an export with IsExportAll does.
    static std::unique_ptr<TDBGridKxExportTape> Take(TCustomDBGridKx* Grid, bool IsExportAll);
    ~TDBGridKxExportTape();
    TDBGridKxExportTape(const TDBGridKxExportTape&) = delete;
    TDBGridKxExportTape& operator=(const TDBGridKxExportTape&) = delete;

    enum class TWalk : Byte {
        None,        // nothing was walked: no document was opened
        CurrentCell, // the focused cell alone, without titles or footers
        Selection,   // titles (when the grid shows them), records, footers
    };
    struct TTextRef {
        std::uint32_t Start = 0;
        std::uint32_t Length = 0;
    };
    struct TCell {
        TTextRef Text;
        TTextRef TabText;
        TTextRef XmlText;              // the workbook's value when it is a text
        TTextRef InterchangeText;      // the interchange value's text, when it is one
        std::uint32_t Interchange = 0; // start of the encoded value; its end is the next cell's start
        std::uint32_t XmlValue = 0;    // the number or date, by index, when the value is one
        Byte InterchangeTextTag = 0;   // the tag of InterchangeText's value; 0: the value is encoded
        Byte XmlKind = 0;              // what the workbook's value is made from (TXmlCellSourceKx)
        bool XmlAsNumber = false;
        bool XmlTimeOnly = false;
    };
    // A data cell's font, colour and alignment; the same in every record of a column.
    struct TColumnLook {
        TOwnedPtr<TFont> Font;
        TColor Background = clWindow;
        TAlignment Alignment = taLeftJustify;
    };
    struct TFooterCell {
        String Text;
        String XmlText; // made with "." as the decimal separator, as the XML spreadsheet writes

        TAlignment Alignment = taLeftJustify;
        TColor Background = clWindow;
        TOwnedPtr<TFont> Font;
    };

    TCustomDBGridKx* Grid() const { return FGrid.get(); }
    TWalk Walk() const { return FWalk; }
    int ColumnCount() const { return FColumnCount; }
    int RowCount() const { return FColumnCount == 0 ? 0 : static_cast<int>(FCells.size()) / FColumnCount; }
    int FooterRowCount() const { return FColumnCount == 0 ? 0 : static_cast<int>(FFooters.size()) / FColumnCount; }
    const TCell& Cell(int Row, int Col) const { return FCells[static_cast<std::size_t>(Row * FColumnCount + Col)]; }
    const TColumnLook& Look(int Col) const { return FLooks[static_cast<std::size_t>(Col)]; }
    const TFooterCell& Footer(int Row, int Col) const {
        return FFooters[static_cast<std::size_t>(Row * FColumnCount + Col)];
    }
    String Text(const TTextRef& Ref) const { return FChars.substr(Ref.Start, Ref.Length); }
    // The encoded interchange value of a data cell.
    std::string_view Interchange(int Row, int Col) const;
    // A data cell's value, type name and number format in the XML spreadsheet, made now from what the
    // tape kept (a number or date is formatted by the writer's rules at the time of the writing).
    void XmlCell(int Row, int Col, String& Value, String& Type, String& NumberFormat) const;

private:
    friend class TExportTapeRecorder;
    TDBGridKxExportTape();

    TOwnedPtr<TCustomDBGridKx> FGrid;
    TWalk FWalk = TWalk::None;
    int FColumnCount = 0;
    std::vector<TCell> FCells; // row by row
    std::vector<TColumnLook> FLooks;
    std::vector<TFooterCell> FFooters; // row by row
    String FChars;                     // every text of the cells, one after another
    std::string FInterchange;          // every encoded value, one after another
    std::vector<Variant> FXmlValues;   // the numbers and dates of the XML spreadsheet's cells
};

} // namespace kx
