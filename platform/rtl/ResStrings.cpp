// ResStrings.cpp: the message table behind LoadResString.
#include "platform/rtl/ResStrings.h"

#include <unordered_map>

namespace kx {

namespace {

// Built on first use, so registration works however early in start-up it comes.
std::unordered_map<int, String>& Table() {
    static std::unordered_map<int, String> Strings;
    return Strings;
}

} // namespace

void RegisterResStrings(std::initializer_list<std::pair<int, const char16_t*>> Strings) {
    for (const auto& [Ident, Text] : Strings) {
        // A null text is stored as an empty string, which LoadResString returns as it does for an
        // unknown identifier.
        Table()[Ident] = Text != nullptr ? String(Text) : String();
    }
}

String LoadResString(int Ident) {
    const auto Found = Table().find(Ident);
    return Found != Table().end() ? Found->second : String();
}

} // namespace kx
