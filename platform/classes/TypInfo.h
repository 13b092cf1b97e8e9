// TypInfo.h: published-property metadata, the run-time type information the component stream
// reader and writer work from.
//
// Each class lists its published properties in its StaticClass() with TClassBuilder:
//
//     const TClassRef& TFoo::StaticClass() {
//         static const TClassRef Ref = TClassBuilder<TFoo>(u"TFoo", &TComponent::StaticClass())
//             .IntProp(u"Width", &TFoo::Width, &TFoo::SetWidth).Default(10)
//             .EnumProp(u"Kind", &TFoo::Kind, &TFoo::SetKind, {u"fkNone", u"fkSome"}).Default(fkNone)
//             .StrProp(u"Caption", &TFoo::Caption, &TFoo::SetCaption).Stored(&TFoo::IsCaptionStored)
//             .ClassProp<TFont>(u"Font", &TFoo::Font)
//             .Build();
//         return Ref;
//     }
//
// Getters take a const object and setters a non-const one; both may be member functions, member
// data pointers or callables. A value kind maps to one accessor pair: ordinals (integer, char,
// enumeration, set as member bits, boolean) travel as Int64, floats as double, strings as String,
// class properties as TObject*, Variants by reference. Enumeration and set members are named by
// their ordinal: EnumNames[i] names value i.
//
// Defaults follow the platform's rules: an ordinal is stored unless a default is declared and the
// value equals it; a float is stored unless it equals its default (0 unless declared); a string
// unless it equals its default (empty unless declared); a Variant unless it is empty; a class
// property as its kind says (see Filer.h). Stored(...) can veto storing altogether.
#pragma once

#include "platform/classes/Object.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

namespace kx {

class Variant;

enum class TTypeKind {
    tkInteger,
    tkInt64,
    tkChar,
    tkEnumeration,
    tkSet,
    tkFloat,
    tkString,
    tkClass,
    tkBoolean,
    tkVariant
};

// How a float property travels in a component stream: Extended as the 10-byte extended value.
enum class TFloatKind { Extended, Double, Single, Currency, Date };

struct TPropInfo {
    String Name;
    TTypeKind Kind = TTypeKind::tkInteger;
    TFloatKind FloatKind = TFloatKind::Extended;
    std::vector<String> EnumNames; // enumeration values and set members, by ordinal
    // tkClass: the declared class of the value, asked for on use because a class may have a
    // property of its own class while its reference is still being built.
    const TClassRef& (*PropClassOf)() = nullptr;

    std::optional<Int64> OrdDefault; // no value: ordinals are always stored
    double FloatDefault = 0;
    String StrDefault;

    std::function<Int64(const TObject*)> GetOrd;
    std::function<void(TObject*, Int64)> SetOrd;
    std::function<double(const TObject*)> GetFloat;
    std::function<void(TObject*, double)> SetFloat;
    std::function<String(const TObject*)> GetStr;
    std::function<void(TObject*, const String&)> SetStr;
    std::function<TObject*(const TObject*)> GetObj;
    std::function<void(TObject*, TObject*)> SetObj; // empty for owned sub-objects, filled in place
    std::function<void(const TObject*, Variant&)> GetVar;
    std::function<void(TObject*, const Variant&)> SetVar;
    std::function<bool(const TObject*)> StoredFn; // empty: always stored

    bool IsStored(const TObject* Instance) const { return !StoredFn || StoredFn(Instance); }
    const TClassRef* PropClass() const { return PropClassOf ? &PropClassOf() : nullptr; }
    bool IsOrdinal() const;
    bool CanWrite() const;
};

// Lookups and typed access by name, for code that works on any published class.
const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName); // nullptr when absent
String GetEnumName(const TPropInfo& Prop, Int64 Value);                        // "" when out of range
int GetEnumValue(const TPropInfo& Prop, const String& Name);                   // -1 when unknown

// Builds a class reference with its published properties; see the header comment for use.
template <class T> class TClassBuilder {
public:
    TClassBuilder(const char16_t* Name, const TClassRef* Parent) : FName(Name), FParent(Parent) {}

    template <class G, class S> TClassBuilder& IntProp(const char16_t* Name, G Get, S Set) {
        return Ordinal(Name, TTypeKind::tkInteger, Get, Set);
    }
    template <class G, class S> TClassBuilder& Int64Prop(const char16_t* Name, G Get, S Set) {
        return Ordinal(Name, TTypeKind::tkInt64, Get, Set);
    }
    template <class G, class S> TClassBuilder& CharProp(const char16_t* Name, G Get, S Set) {
        return Ordinal(Name, TTypeKind::tkChar, Get, Set);
    }
    template <class G, class S> TClassBuilder& BoolProp(const char16_t* Name, G Get, S Set) {
        return Ordinal(Name, TTypeKind::tkBoolean, Get, Set);
    }
    template <class G, class S>
    TClassBuilder& EnumProp(const char16_t* Name, G Get, S Set, std::initializer_list<const char16_t*> Names) {
        Ordinal(Name, TTypeKind::tkEnumeration, Get, Set);
        SetNames(Names);
        return *this;
    }
    // The getter returns a TSet<E>; Names name the members of E by ordinal.
    template <class G, class S>
    TClassBuilder& SetProp(const char16_t* Name, G Get, S Set, std::initializer_list<const char16_t*> Names) {
        using V = Value<G>;
        TPropInfo& P = Add(Name, TTypeKind::tkSet);
        P.GetOrd = [Get](const TObject* O) { return static_cast<Int64>(std::invoke(Get, Self(O)).ToBits()); };
        if constexpr (!std::is_null_pointer_v<S>) {
            P.SetOrd = [Set](TObject* O, Int64 V2) { std::invoke(Set, Self(O), V::FromBits(static_cast<UInt64>(V2))); };
        }
        SetNames(Names);
        return *this;
    }
    template <class G, class S>
    TClassBuilder& FloatProp(const char16_t* Name, G Get, S Set, TFloatKind FloatKind = TFloatKind::Extended) {
        using V = Value<G>;
        TPropInfo& P = Add(Name, TTypeKind::tkFloat);
        P.FloatKind = FloatKind;
        P.GetFloat = [Get](const TObject* O) { return ToDouble(std::invoke(Get, Self(O))); };
        if constexpr (!std::is_null_pointer_v<S>) {
            P.SetFloat = [Set](TObject* O, double V2) { std::invoke(Set, Self(O), FromDouble<V>(V2)); };
        }
        return *this;
    }
    template <class G, class S> TClassBuilder& StrProp(const char16_t* Name, G Get, S Set) {
        TPropInfo& P = Add(Name, TTypeKind::tkString);
        P.GetStr = [Get](const TObject* O) { return String(std::invoke(Get, Self(O))); };
        if constexpr (!std::is_null_pointer_v<S>) {
            P.SetStr = [Set](TObject* O, const String& V2) { std::invoke(Set, Self(O), V2); };
        }
        return *this;
    }
    template <class G, class S> TClassBuilder& VariantProp(const char16_t* Name, G Get, S Set) {
        TPropInfo& P = Add(Name, TTypeKind::tkVariant);
        P.GetVar = [Get](const TObject* O, Variant& Out) { Out = std::invoke(Get, Self(O)); };
        if constexpr (!std::is_null_pointer_v<S>) {
            P.SetVar = [Set](TObject* O, const Variant& V2) { std::invoke(Set, Self(O), V2); };
        }
        return *this;
    }
    // C is the declared class. Without a setter the value is an owned sub-object (a TPersistent
    // written as nested properties, or a TCollection); with one it is usually a component reference.
    template <class C, class G, class S = std::nullptr_t>
    TClassBuilder& ClassProp(const char16_t* Name, G Get, S Set = nullptr) {
        TPropInfo& P = Add(Name, TTypeKind::tkClass);
        P.PropClassOf = &C::StaticClass;
        P.GetObj = [Get](const TObject* O) -> TObject* { return std::invoke(Get, Self(O)); };
        if constexpr (!std::is_null_pointer_v<S>) {
            P.SetObj = [Set](TObject* O, TObject* V2) { std::invoke(Set, Self(O), static_cast<C*>(V2)); };
        }
        return *this;
    }

    // Modifiers of the property added last.
    template <class V> TClassBuilder& Default(V Value) {
        TPropInfo& P = Last();
        if constexpr (std::is_floating_point_v<V>) {
            P.FloatDefault = static_cast<double>(Value);
        } else if constexpr (std::is_convertible_v<V, String>) {
            P.StrDefault = String(Value);
        } else if constexpr (requires { Value.ToBits(); }) {
            P.OrdDefault = static_cast<Int64>(Value.ToBits());
        } else {
            P.OrdDefault = static_cast<Int64>(Value);
        }
        return *this;
    }
    TClassBuilder& Stored(bool Value) {
        Last().StoredFn = [Value](const TObject*) { return Value; };
        return *this;
    }
    template <class F> TClassBuilder& Stored(F Fn) {
        Last().StoredFn = [Fn](const TObject* O) -> bool { return std::invoke(Fn, Self(O)); };
        return *this;
    }

    TClassRef Build() { return TClassRef(FName, FParent, Factory(), std::move(FProps)); }

private:
    template <class G> using Value = std::decay_t<std::invoke_result_t<G, const T*>>;

    static const T* Self(const TObject* O) { return static_cast<const T*>(O); }
    static T* Self(TObject* O) { return static_cast<T*>(O); }

    template <class V> static double ToDouble(const V& X) {
        if constexpr (std::is_same_v<V, Currency>) {
            return X.ToDouble();
        } else {
            return static_cast<double>(X);
        }
    }
    template <class V> static V FromDouble(double X) {
        if constexpr (std::is_same_v<V, Currency>) {
            return Currency::FromScaled(static_cast<Int64>(X * 10000.0 + (X < 0 ? -0.5 : 0.5)));
        } else {
            return static_cast<V>(X);
        }
    }

    static TClassRef::TFactory Factory() {
        if constexpr (std::is_abstract_v<T>) {
            return nullptr;
        } else {
            return []() -> TObject* { return new T(); };
        }
    }

    template <class G, class S> TClassBuilder& Ordinal(const char16_t* Name, TTypeKind Kind, G Get, S Set) {
        using V = Value<G>;
        TPropInfo& P = Add(Name, Kind);
        P.GetOrd = [Get](const TObject* O) { return static_cast<Int64>(std::invoke(Get, Self(O))); };
        if constexpr (!std::is_null_pointer_v<S>) {
            P.SetOrd = [Set](TObject* O, Int64 V2) { std::invoke(Set, Self(O), static_cast<V>(V2)); };
        }
        return *this;
    }

    TPropInfo& Add(const char16_t* Name, TTypeKind Kind) {
        TPropInfo& P = FProps.emplace_back();
        P.Name = Name;
        P.Kind = Kind;
        return P;
    }
    TPropInfo& Last() { return FProps.back(); }
    void SetNames(std::initializer_list<const char16_t*> Names) {
        for (const char16_t* N : Names) {
            Last().EnumNames.emplace_back(N);
        }
    }

    const char16_t* FName;
    const TClassRef* FParent;
    std::vector<TPropInfo> FProps;
};

} // namespace kx
