// Forward.h: forward declarations of the in-memory table engine's classes, for headers that only
// need a pointer or a reference.
#pragma once

namespace kx {

class TCustomMemTableKx;
class TMemTableKx;
class TMemTableDataKx;
class TMTDataStructKx;
class TMTDataFieldKx;
class TMemoryRecordKx;
class TRecordsListKx;
class TRecordsViewKx;
class TMemRecViewKx;
class TMTIndexKx;
class TMTIndexesKx;
class TRecordsListNotificatorKx;
class TMemTableDataShadowKx;
class TAutoIncrementKx;
class TDataSetExprParserKx;
class TMemTableDataFieldValueListKx;
class TUpdateErrorKx;

} // namespace kx
