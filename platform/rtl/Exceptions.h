// Exceptions.h: the platform's exception hierarchy.
// Every failure a user, a file or bad input can cause is one of these, carrying its text as a
// String. EAbort is the silent cancel: the application's error box never shows it.
// Programmer errors are checked with Assert (below), which stays on in every build and throws
// EAssertionFailed instead of ending the process, so the message loop's error box shows it and the
// user's unsaved work survives. A loop that catches one to carry on reports it to the caught-
// assertion hook first; the test programs make that a test failure.
#pragma once

#include "platform/rtl/Types.h"

#include <exception>
#include <functional>

namespace kx {

class Exception : public std::exception {
public:
    explicit Exception(String Msg);
    ~Exception() override;

    const String& Message() const { return FMessage; }
    void SetMessage(const String& Value);
    const char* what() const noexcept override; // UTF-8 form of Message()

private:
    String FMessage;
    std::string FUtf8; // kept in step with FMessage for what()
};

// Each class keeps the constructor of its base; catch sites tell them apart by type.
class EAbort : public Exception {
public:
    using Exception::Exception;
};
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
class EListError : public Exception {
public:
    using Exception::Exception;
};
class EStringListError : public Exception {
public:
    using Exception::Exception;
};
class EVariantError : public Exception {
public:
    using Exception::Exception;
};
class EVariantTypeCastError : public EVariantError {
public:
    using EVariantError::EVariantError;
};
class EVariantOverflowError : public EVariantError {
public:
    using EVariantError::EVariantError;
};
class EVariantBadIndexError : public EVariantError {
public:
    using EVariantError::EVariantError;
};
class EVariantArrayCreateError : public EVariantError {
public:
    using EVariantError::EVariantError;
};
class EVariantInvalidOpError : public EVariantError {
public:
    using EVariantError::EVariantError;
};
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EFileStreamError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};
class EFOpenError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};
class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
};
class EWriteError : public EFilerError {
public:
    using EFilerError::EFilerError;
};
class EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
};
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
class EInvalidPointer : public Exception {
public:
    using Exception::Exception;
};
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};
class EComponentError : public Exception {
public:
    using Exception::Exception;
};
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};
// A system object (a cursor, a device context) could not be made.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};
class EIntError : public Exception {
public:
    using Exception::Exception;
};
class ERangeError : public EIntError {
public:
    using EIntError::EIntError;
};
class EIntOverflow : public EIntError {
public:
    using EIntError::EIntError;
};
class EDivByZero : public EIntError {
public:
    using EIntError::EIntError;
};
class EMathError : public Exception {
public:
    using Exception::Exception;
};
class EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
};
class EOverflow : public EMathError {
public:
    using EMathError::EMathError;
};
class EInvalidOp : public EMathError {
public:
    using EMathError::EMathError;
};
class ENotSupportedException : public Exception {
public:
    using Exception::Exception;
};
class EArgumentException : public Exception {
public:
    using Exception::Exception;
};
class EArgumentOutOfRangeException : public EArgumentException {
public:
    using EArgumentException::EArgumentException;
};
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};
class EOSError : public Exception {
public:
    using Exception::Exception;
};

// A failed assertion or invariant check; the text ends with the place of the check:
// "what went wrong (gridbase/GridAxisKx.cpp, line 155)". A programmer error, not a refusal of bad
// input: it does not descend from Exception, so the places that catch a refusal to carry on or to
// roll back pass it by, and it reaches the message loop's error box (or the test runner) intact.
class EAssertionFailed : public std::exception {
public:
    EAssertionFailed(const String& What, const char* File, int Line);

    const String& Message() const { return FMessage; }
    const char* what() const noexcept override;       // UTF-8 form of Message()
    const std::string& File() const { return FFile; } // the last two parts of the source path
    int Line() const { return FLine; }

private:
    String FMessage;
    std::string FUtf8;
    std::string FFile;
    int FLine = 0;
};

// The silent cancel: throws EAbort with the platform's text "Operation aborted".
[[noreturn]] void Abort();

// The place of the call comes from the compilers' builtins as default arguments (clang 14, which
// the sanitizer pass uses, has no std::source_location).
[[noreturn]] void AssertionFailed(const String& What, const char* File = __builtin_FILE(), int Line = __builtin_LINE());
[[noreturn]] void AssertionFailed(const char* What, const char* File, int Line);

// The assertion idiom: Assert(Condition, "what went wrong") throws EAssertionFailed naming the
// text and the place of the call when Condition is false.
inline void Assert(bool Condition, const char* What, const char* File = __builtin_FILE(), int Line = __builtin_LINE()) {
    if (!Condition) [[unlikely]] {
        AssertionFailed(What, File, Line);
    }
}

// Told of every failed assertion that a loop caught to carry on (the application's error box),
// before it is shown. Empty by default; an empty hook removes the one set.
using TCaughtAssertionHook = std::function<void(const EAssertionFailed& E)>;
void SetCaughtAssertionHook(TCaughtAssertionHook Hook);
const TCaughtAssertionHook& CaughtAssertionHook();
void NotifyCaughtAssertion(const EAssertionFailed& E);

} // namespace kx
