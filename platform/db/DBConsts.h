// DBConsts.h: the dataset framework's message texts and its error routines.
// The texts are the platform's own; callers and tests compare them exactly, so they are written
// once here. DatabaseError puts "Name: " in front of the text when a named component is given, so
// the operator can tell which table refused.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Types.h"

#include <initializer_list>

namespace kx {

class TComponent;

namespace dbconsts {
inline constexpr const Char* SFieldNotFound = u"Field '%s' not found";
inline constexpr const Char* SNotEditing = u"Dataset not in edit or insert mode";
inline constexpr const Char* SDataSetClosed = u"Cannot perform this operation on a closed dataset";
inline constexpr const Char* SDataSetOpen = u"Cannot perform this operation on an open dataset";
inline constexpr const Char* SDataSetEmpty = u"Cannot perform this operation on an empty dataset";
inline constexpr const Char* SDataSetReadOnly = u"Cannot modify a read-only dataset";
inline constexpr const Char* SFieldRequired = u"Field '%s' must have a value";
inline constexpr const Char* SFieldReadOnly = u"Field '%s' cannot be modified";
inline constexpr const Char* SFieldRangeError =
    u"%g is not a valid value for field '%s'. The allowed range is %g to %g";
inline constexpr const Char* SInvalidIntegerValue = u"'%s' is not a valid integer value for field '%s'";
inline constexpr const Char* SInvalidFloatValue = u"'%s' is not a valid floating point value for field '%s'";
inline constexpr const Char* SInvalidBoolValue = u"'%s' is not a valid boolean value for field '%s'";
inline constexpr const Char* SInvalidDateTimeValue = u"'%s' is not a valid date and time for field '%s'";
inline constexpr const Char* SFieldValueError = u"Invalid value for field '%s'";
inline constexpr const Char* SFieldTypeMismatch = u"Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const Char* SFieldAccessError = u"Cannot access field '%s' as type %s";
inline constexpr const Char* SFieldSizeError = u"Field '%s' is too large for its size %d";
inline constexpr const Char* SInvalidFieldSize = u"Invalid field size";
inline constexpr const Char* SInvalidFieldKind = u"Invalid FieldKind";
inline constexpr const Char* SFieldNameMissing = u"Field name missing";
inline constexpr const Char* SDuplicateFieldName = u"Duplicate field name '%s'";
inline constexpr const Char* SFieldIndexError = u"Field index out of range";
inline constexpr const Char* SDataSetMissing = u"Field '%s' has no dataset";
inline constexpr const Char* SUnknownFieldType = u"Field '%s' is of an unknown type";
inline constexpr const Char* SLookupInfoError = u"Lookup information for field '%s' is incomplete";
inline constexpr const Char* SInvalidCalcType = u"Field '%s' cannot be a calculated or lookup field";
inline constexpr const Char* SNoFieldsDefined = u"No fields defined. Cannot create dataset.";
inline constexpr const Char* SRecordNotFound = u"Record not found";
inline constexpr const Char* SBookmarkNotFound = u"Bookmark not found for dataset";
inline constexpr const Char* SCircularDataLink = u"Circular datalinks are not allowed";
inline constexpr const Char* SDataSourceChange = u"DataSource cannot be changed";
inline constexpr const Char* SDuplicateIndexName = u"Duplicate index name '%s'";
inline constexpr const Char* SIndexNotFound = u"Index '%s' not found";
inline constexpr const Char* SNoIndexForFields = u"No index for fields '%s'";
inline constexpr const Char* SParameterNotFound = u"Parameter '%s' not found";
inline constexpr const Char* SBcdOverflow = u"BCD overflow";
inline constexpr const Char* SNotAggregateCalcField =
    u"Field '%s' is not the correct type of calculated field to be used in an aggregate, use an internalcalc";
inline constexpr const Char* STextTrue = u"True";
inline constexpr const Char* STextFalse = u"False";
} // namespace dbconsts

// Throws EDatabaseError with Msg, prefixed by "Name: " when Component is given and has a name.
[[noreturn]] void DatabaseError(const String& Msg, const TComponent* Component = nullptr);
[[noreturn]] void DatabaseErrorFmt(const String& Fmt, std::initializer_list<TVarRec> Args,
                                   const TComponent* Component = nullptr);

// The platform's name of a field type ("String", "Integer", ...), used in messages.
String FieldTypeName(TFieldType Type);

// The next name of a ";"-separated field list starting at the 1-based Pos, blanks around it
// dropped; Pos moves past the separator. Ends when Pos exceeds the text's length.
String ExtractFieldName(const String& Fields, int& Pos);

} // namespace kx
