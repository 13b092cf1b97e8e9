// Forward.h: forward declarations of the platform's dataset framework, for headers that only need
// a pointer or a reference.
#pragma once

namespace kx {

class TDataSet;
class TDataSource;
class TDataLink;
class TDetailDataLink;
class TField;
class TFields;
class TFieldList;
class TFieldDef;
class TFieldDefs;
class TFieldDefList;
class TIndexDef;
class TIndexDefs;
class TParam;
class TParams;
class TLookupList;
class TStringField;
class TWideStringField;
class TNumericField;
class TIntegerField;
class TLargeintField;
class TFloatField;
class TBCDField;
class TFMTBCDField;
class TBooleanField;
class TDateTimeField;
class TSQLTimeStampField;
class TBlobField;
class TAggregateField;
class TExprParser;
class TExprData;
struct TExprNode;

} // namespace kx
