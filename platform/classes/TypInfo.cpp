/*
 * Answers questions about one published property: whether its value travels as an Int64, whether
 * it can be set, and how enumeration ordinals and names convert both ways. Ordinal kinds share the
 * one SetOrd accessor, so CanWrite settles them through IsOrdinal before it looks at the other
 * kinds.
 */
#include "platform/classes/TypInfo.h"

namespace kx {

bool TPropInfo::IsOrdinal() const {
    switch (Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
    case TTypeKind::tkBoolean:
        return true;
    default:
        return false;
    }
}

bool TPropInfo::CanWrite() const {
    if (IsOrdinal()) {
        return static_cast<bool>(SetOrd);
    }
    switch (Kind) {
    case TTypeKind::tkFloat:
        return static_cast<bool>(SetFloat);
    case TTypeKind::tkString:
        return static_cast<bool>(SetStr);
    case TTypeKind::tkClass:
        return static_cast<bool>(SetObj);
    case TTypeKind::tkVariant:
        return static_cast<bool>(SetVar);
    default:
        return false;
    }
}

const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName) {
    return Instance ? Instance->ClassType().FindProperty(PropName) : nullptr;
}

String GetEnumName(const TPropInfo& Prop, Int64 Value) {
    // BoolProp records no EnumNames, so the two names are fixed here, and a nonzero value gives
    // True.
    if (Prop.Kind == TTypeKind::tkBoolean) {
        return Value ? u"True" : u"False";
    }
    if (Value < 0 || Value >= static_cast<Int64>(Prop.EnumNames.size())) {
        return String();
    }
    return Prop.EnumNames[static_cast<size_t>(Value)];
}

int GetEnumValue(const TPropInfo& Prop, const String& Name) {
    if (Prop.Kind == TTypeKind::tkBoolean) {
        if (SameIdentText(Name, u"True")) {
            return 1;
        }
        return SameIdentText(Name, u"False") ? 0 : -1;
    }
    // The index of the match is the ordinal: with the names fkNone and fkSome, fkSome gives 1.
    for (size_t I = 0; I < Prop.EnumNames.size(); ++I) {
        if (SameIdentText(Prop.EnumNames[I], Name)) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

} // namespace kx
