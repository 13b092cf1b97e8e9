#include "platform/rtl/Exceptions.h"

#include "platform/rtl/Unicode.h"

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

} // namespace kx
