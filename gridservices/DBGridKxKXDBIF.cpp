// DBGridKxKXDBIF.cpp: the interchange stream's value codec and writer.
#include "gridservices/DBGridKxKXDBIF.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace kx {

String KXDBIFFormatErrorMessage() {
    return u"TDBGridKxImportAsKXDBIF.ReadPrefix: Неверный формат KXDBIF";
}

void WriteKXDBIFPrefix(TStream& Stream, TColumnsKxList* Columns) {}
void WriteValueToKXDBIFStream(TStream& Stream, TColumnKx* Column) {}
void ReadKXDBIFPrefix(TStream& Stream, TKXDBIF_BOF& Prefix, TStringList& FieldNames) {}
Byte KXDBIFColumnFlag(const TStringList& FieldNames, int Index) {
    return 0;
}
bool ReadValueFromKXDBIFStream(TStream& Stream, Variant& Value) {
    return false;
}

const TClassRef& TDBGridKxExportAsKXDBIF::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxExportAsKXDBIF>(u"TDBGridKxExportAsKXDBIF", &TDBGridKxExport::StaticClass());
    return Ref;
}
void TDBGridKxExportAsKXDBIF::OpenDocument() {}
void TDBGridKxExportAsKXDBIF::CloseDocument() {}
void TDBGridKxExportAsKXDBIF::PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {}

} // namespace kx
