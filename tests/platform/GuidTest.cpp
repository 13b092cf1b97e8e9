/*
 * Checks the conversion of GUIDs to and from their braced text form, the refusal of malformed
 * text, and the fixed bits of newly created identifiers.
 */
#include "platform/rtl/Guid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// The bytes differ from one another, so a swapped or misplaced one shows in the text. The first
// two bytes of the last field form the fourth group, the other six the fifth.
const TGUID Sample{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

TEST(GuidTest, TextFormRoundTrips) {
    EXPECT_EQ(GUIDToString(Sample), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    EXPECT_EQ(StringToGUID(u"{12345678-9ABC-DEF0-0123-456789ABCDEF}"), Sample);
    // Lower-case digits are accepted on input, while output is upper case.
    EXPECT_EQ(StringToGUID(u"{12345678-9abc-def0-0123-456789abcdef}"), Sample);
    EXPECT_EQ(GUIDToString(GUID_NULL), u"{00000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(IsEqualGUID(StringToGUID(GUIDToString(GUID_NULL)), GUID_NULL));
    EXPECT_FALSE(IsEqualGUID(Sample, GUID_NULL));
}

TEST(GuidTest, MalformedTextIsRefusedWithTheText) {
    const char16_t* Bad[] = {
        u"",
        u"12345678-9ABC-DEF0-0123-456789ABCDEF",    // no braces
        u"{12345678-9ABC-DEF0-0123-456789ABCDE}",   // one digit short
        u"{12345678-9ABC-DEF0-0123-456789ABCDEF0}", // one digit too many
        u"{123456789-ABC-DEF0-0123-456789ABCDEF}",  // dash moved
        u"{12345678-9ABC-DEF0-0123-456789ABCDEG}",  // not a digit
        u"{12345678-9ABC-DEF0-0123-456789ABCDEF ",  // wrong closing character
        u"{12345678 9ABC-DEF0-0123-456789ABCDEF}",
    };
    for (const char16_t* Text : Bad) {
        SCOPED_TRACE(Utf16ToUtf8(Text));
        // A try block rather than EXPECT_THROW, because the message must also quote the refused
        // text.
        try {
            StringToGUID(Text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message(), u"'" + String(Text) + u"' is not a valid GUID value");
        }
    }
}

TEST(GuidTest, NewIdentifiersAreRandomVersion4) {
    const TGUID A = CreateGUID();
    const TGUID B = CreateGUID();
    EXPECT_NE(A, B);
    for (const TGUID& G : {A, B}) {
        // The version is the top hex digit of D3: 0x4ABC >> 12 gives 4.
        EXPECT_EQ(G.D3 >> 12, 4);        // version: random
        // The mask keeps the top two bits, which must be 10. The fourth group therefore starts
        // with 8, 9, A or B; for example 0xA7 & 0xC0 = 0x80.
        EXPECT_EQ(G.D4[0] & 0xC0, 0x80); // variant: RFC 4122
        EXPECT_EQ(StringToGUID(GUIDToString(G)), G);
    }
}

} // namespace
} // namespace kx
