// Forward.h: the classes of the grid services library.
#pragma once

namespace kx {

class TCustomFileZipingProviderKx;
class TSystemZipFileProviderKx;
struct TFileZipingProviderClassKx;

// Exports of grid data
class TDBGridKxExport;
class TDBGridKxExportAsText;
class TDBGridKxExportAsUnicodeText;
class TDBGridKxExportAsCSV;
class TDBGridKxExportAsKXDBIF;
struct TKXDBIF_BOF;

// RTF and XML spreadsheet exports
class TDBGridKxExportAsRTF;
class TXMLSpreadsheetExportKx;
class TDBGridKxExportAsXMLSpreadsheet;

} // namespace kx
