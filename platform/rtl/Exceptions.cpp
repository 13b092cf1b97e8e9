/*
 * Builds the texts of the platform's exceptions and throws its two ready-made failures, the silent
 * cancel and the failed assertion. A message is held as a String and as a UTF-8 copy made in the
 * same step, so what() can hand out a pointer without converting or throwing. A loop that catches
 * a failed assertion passes it to the single hook slot kept here.
 */
#include "platform/rtl/Exceptions.h"

#include "platform/rtl/Unicode.h"

#include <string>
#include <string_view>
#include <utility>

namespace kx {

Exception::Exception(String Msg) : FMessage(std::move(Msg)), FUtf8(Utf16ToUtf8(FMessage)) {}

Exception::~Exception() = default;

void Exception::SetMessage(const String& Value) {
    FMessage = Value;
    FUtf8 = Utf16ToUtf8(FMessage);
}

const char* Exception::what() const noexcept {
    return FUtf8.c_str();
}

void Abort() {
    throw EAbort(u"Operation aborted");
}

namespace {

// The folder and the file name: the build may hand the compiler absolute or relative paths.
std::string ShortSourcePath(const char* Path) {
    const std::string_view Full(Path ? Path : "");
    const std::size_t Last = Full.find_last_of("/\\");
    if (Last == std::string_view::npos || Last == 0) {
        return std::string(Full);
    }
    // The second separator from the end starts the part kept: "a/b/c.cpp" becomes "b/c.cpp", while
    // "b/c.cpp" has none and stays whole.
    const std::size_t Before = Full.find_last_of("/\\", Last - 1);
    return std::string(Before == std::string_view::npos ? Full : Full.substr(Before + 1));
}

TCaughtAssertionHook& CaughtHookSlot() {
    static TCaughtAssertionHook Hook;
    return Hook;
}

} // namespace

EAssertionFailed::EAssertionFailed(const String& What, const char* File, int Line)
    : FFile(ShortSourcePath(File ? File : "")), FLine(Line) {
    // Composed in the body because FMessage is declared before FFile: in the initializer list
    // FFile would not be built yet.
    FMessage = What + u" (" + Utf8ToUtf16(FFile) + u", line " + Utf8ToUtf16(std::to_string(FLine)) + u")";
    FUtf8 = Utf16ToUtf8(FMessage);
}

const char* EAssertionFailed::what() const noexcept {
    return FUtf8.c_str();
}

void AssertionFailed(const String& What, const char* File, int Line) {
    throw EAssertionFailed(What.empty() ? String(u"Assertion failed") : What, File, Line);
}

void AssertionFailed(const char* What, const char* File, int Line) {
    AssertionFailed(Utf8ToUtf16(What ? What : ""), File, Line);
}

void SetCaughtAssertionHook(TCaughtAssertionHook Hook) {
    CaughtHookSlot() = std::move(Hook);
}

const TCaughtAssertionHook& CaughtAssertionHook() {
    return CaughtHookSlot();
}

void NotifyCaughtAssertion(const EAssertionFailed& E) {
    if (CaughtHookSlot()) {
        CaughtHookSlot()(E);
    }
}

} // namespace kx
