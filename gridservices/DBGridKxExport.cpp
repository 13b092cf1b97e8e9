// DBGridKxExport.cpp: the export walk and the text, Unicode-text and CSV formats.
#include "gridservices/DBGridKxExport.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kx {

const TClassRef& TDBGridKxExport::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxExport>(u"TDBGridKxExport", &TObject::StaticClass());
    return Ref;
}

TDBGridKxExport::TDBGridKxExport() = default;
TDBGridKxExport::~TDBGridKxExport() = default;

void TDBGridKxExport::Create() {
    TObject::Create();
}

void TDBGridKxExport::Destroy() {
    TObject::Destroy();
}

void TDBGridKxExport::ExportToStream(TStream* AStream, bool IsExportAll) {}
void TDBGridKxExport::ExportToFile(const String& FileName, bool IsExportAll) {}
void TDBGridKxExport::TallyFooterValues() {}
void TDBGridKxExport::PutRecordRow(TColumnsKxList* ColumnsList) {}
void TDBGridKxExport::PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) {}
String TDBGridKxExport::FormatFooterTotal(int Row, int DataCol) {
    return String();
}

const TClassRef& TDBGridKxExportAsText::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxExportAsText>(u"TDBGridKxExportAsText", &TDBGridKxExport::StaticClass());
    return Ref;
}
void TDBGridKxExportAsText::ExportToStream(TStream* AStream, bool IsExportAll) {}
void TDBGridKxExportAsText::PutTitleRow(TColumnsKxList* ColumnsList) {}
void TDBGridKxExportAsText::PutRecordRow(TColumnsKxList* ColumnsList) {}
void TDBGridKxExportAsText::PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {}
void TDBGridKxExportAsText::PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) {}
void TDBGridKxExportAsText::PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment,
                                          TColor Background, TFont* AFont, TColumnKx* Column) {}
void TDBGridKxExportAsText::PutRowBreak() {}
void TDBGridKxExportAsText::PutCellSeparator() {}
void TDBGridKxExportAsText::WriteText(const String& S) {}

const TClassRef& TDBGridKxExportAsUnicodeText::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxExportAsUnicodeText>(u"TDBGridKxExportAsUnicodeText", &TDBGridKxExport::StaticClass());
    return Ref;
}
void TDBGridKxExportAsUnicodeText::ExportToStream(TStream* AStream, bool IsExportAll) {}
void TDBGridKxExportAsUnicodeText::PutTitleRow(TColumnsKxList* ColumnsList) {}
void TDBGridKxExportAsUnicodeText::PutRecordRow(TColumnsKxList* ColumnsList) {}
void TDBGridKxExportAsUnicodeText::PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {}
void TDBGridKxExportAsUnicodeText::PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) {}
void TDBGridKxExportAsUnicodeText::PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment,
                                                 TColor Background, TFont* AFont, TColumnKx* Column) {}
void TDBGridKxExportAsUnicodeText::PutRowBreak() {}
void TDBGridKxExportAsUnicodeText::PutCellSeparator() {}
void TDBGridKxExportAsUnicodeText::WriteText(const String& S) {}

const TClassRef& TDBGridKxExportAsCSV::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxExportAsCSV>(u"TDBGridKxExportAsCSV", &TDBGridKxExportAsText::StaticClass());
    return Ref;
}
void TDBGridKxExportAsCSV::Create() {
    TDBGridKxExportAsText::Create();
}
void TDBGridKxExportAsCSV::PutTitleRow(TColumnsKxList* ColumnsList) {}
void TDBGridKxExportAsCSV::PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {}
void TDBGridKxExportAsCSV::PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment,
                                         TColor Background, TFont* AFont, TColumnKx* Column) {}
void TDBGridKxExportAsCSV::PutCellSeparator() {}
void TDBGridKxExportAsCSV::WriteQuoted(const String& S) {}

} // namespace kx
