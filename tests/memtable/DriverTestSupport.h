// DriverTestSupport.h: small helpers shared by the data driver suites (test code only).
#pragma once

#include "platform/rtl/Exceptions.h"

#include <functional>

namespace kx::test {

// The message of what Fn raises, or "(nothing raised)".
inline String MessageOf(const std::function<void()>& Fn) {
    try {
        Fn();
    } catch (const Exception& E) {
        return E.Message();
    }
    return u"(nothing raised)";
}

// Texts of string lists end lines with CR LF; the expectations are written with LF.
inline String Unix(const String& S) {
    String Result;
    for (char16_t Ch : S) {
        if (Ch != u'\r') {
            Result += Ch;
        }
    }
    return Result;
}

} // namespace kx::test
