// FieldCast.h: dynamic_cast of a field to a field class, remembered per class of field.
//
// The routines every value a user gives passes through ask a field's class many times per value
// (which number kind it reads, whether it keeps text, dates, a double), and a dynamic_cast that
// fails walks the class chain comparing type names, about a thousand instructions a question. The
// answer depends only on the field's dynamic type, so each thread keeps the last few classes' answers
// per target class: the result is the dynamic_cast's, at the cost of a type lookup.
#pragma once

#include "platform/db/Field.h"

#include <array>
#include <cstddef>
#include <typeinfo>

namespace kx {

namespace fieldcast {

struct TAnswer {
    const std::type_info* Type = nullptr; // the field's dynamic type; null: no answer kept
    bool Is = false;
};

// The answers kept for T, the oldest replaced first.
template <class T> struct TAnswers {
    std::array<TAnswer, 8> Kept;
    std::size_t Next = 0;
};

template <class T> bool IsA(const TField& Field) {
    thread_local TAnswers<T> Answers;
    const std::type_info* Type = &typeid(Field);
    for (const TAnswer& Answer : Answers.Kept) {
        if (Answer.Type == Type) {
            return Answer.Is;
        }
    }
    const bool Is = dynamic_cast<const T*>(&Field) != nullptr;
    Answers.Kept[Answers.Next] = {Type, Is};
    Answers.Next = (Answers.Next + 1) % Answers.Kept.size();
    return Is;
}

} // namespace fieldcast

// dynamic_cast<const T*>(Field); null for no field.
template <class T> const T* FieldAs(const TField* Field) {
    return Field != nullptr && fieldcast::IsA<T>(*Field) ? static_cast<const T*>(Field) : nullptr;
}

template <class T> T* FieldAs(TField* Field) {
    return Field != nullptr && fieldcast::IsA<T>(*Field) ? static_cast<T*>(Field) : nullptr;
}

} // namespace kx
