// DBConsts.cpp: the dataset error routines and the names of field types.
#include "platform/db/DBConsts.h"

#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"

#include <array>

namespace kx {

// A component whose name is empty gets no prefix, so the text never starts with a bare ": ".
void DatabaseError(const String& Msg, const TComponent* Component) {
    if (Component && !Component->Name().empty()) {
        throw EDatabaseError(Component->Name() + u": " + Msg);
    }
    throw EDatabaseError(Msg);
}

// The message is formatted before DatabaseError adds the component's name, so a '%' in that name
// is not taken for a format specifier.
void DatabaseErrorFmt(const String& Fmt, std::initializer_list<TVarRec> Args, const TComponent* Component) {
    DatabaseError(Format(Fmt, Args), Component);
}

String FieldTypeName(TFieldType Type) {
    // Indexed by the ordinal of TFieldType, so the order must match the enum from ftUnknown (0) to
    // ftSingle (51); a new type needs its name at the same position.
    static const std::array<const Char*, 52> Names = {
        u"Unknown",    u"String",          u"SmallInt",      u"Integer",     u"Word",         u"Boolean",
        u"Float",      u"Currency",        u"BCD",           u"Date",        u"Time",         u"DateTime",
        u"Bytes",      u"VarBytes",        u"AutoInc",       u"Blob",        u"Memo",         u"Graphic",
        u"FmtMemo",    u"ParadoxOle",      u"DBaseOle",      u"TypedBinary", u"Cursor",       u"FixedChar",
        u"WideString", u"Largeint",        u"ADT",           u"Array",       u"Reference",    u"DataSet",
        u"OraBlob",    u"OraClob",         u"Variant",       u"Interface",   u"IDispatch",    u"Guid",
        u"TimeStamp",  u"FMTBcd",          u"FixedWideChar", u"WideMemo",    u"OraTimeStamp", u"OraInterval",
        u"LongWord",   u"Shortint",        u"Byte",          u"Extended",    u"Connection",   u"Params",
        u"Stream",     u"TimeStampOffset", u"Object",        u"Single"};
    const auto Index = static_cast<std::size_t>(Type);
    // An ordinal past the table, possible through a cast, yields "Unknown" instead of reading
    // beyond the array.
    return Index < Names.size() ? String(Names[Index]) : String(u"Unknown");
}

String ExtractFieldName(const String& Fields, int& Pos) {
    const int Length = static_cast<int>(Fields.size());
    int End = Pos;
    while (End <= Length && Fields[End - 1] != u';') {
        ++End;
    }
    String Result = Trim(Fields.substr(Pos - 1, End - Pos));
    // For "A; B" and Pos 1, the first call returns "A" and sets Pos to 3; the second returns "B"
    // and sets Pos to 6, past the length of 4, which ends the caller's loop.
    Pos = End + 1;
    return Result;
}

} // namespace kx
