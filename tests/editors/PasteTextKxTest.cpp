// PasteTextKxTest.cpp: the line break that ends a copied row.
#include "editors/PasteTextKx.h"

#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

// Runs WithoutRowEnd over a table of texts and compares the results as UTF-8, so a failure prints
// readably. One closing CR LF, LF or CR goes; tabs, quotes and breaks inside the text stay.
TEST(PasteTextKxTest, OnlyTheOneLineBreakThatEndsACopiedRowIsDropped) {
    struct TCase {
        const char16_t* Text;
        const char16_t* Value; // WithoutRowEnd
    };
    // "three\r\n\r\n" loses only its second CR LF, quoted or unbalanced text follows the same
    // rule, and an empty text stays empty.
    const TCase Cases[] = {
        {u"first line\r\nsecond line", u"first line\r\nsecond line"},
        {u"first\nsecond\n", u"first\nsecond"},
        {u"three\r\n", u"three"},
        {u"three\r", u"three"},
        {u"three\r\n\r\n", u"three\r\n"},
        {u"a\tb\r\nc", u"a\tb\r\nc"},
        {u"\"x\r\ny\"\r\n", u"\"x\r\ny\""},
        {u"\"x\"\"\r\ny\"", u"\"x\"\"\r\ny\""},
        {u"\"\"", u"\"\""},
        {u"\"x\"\r\ny\"", u"\"x\"\r\ny\""},
        {u"\"x\r\ny\"\"", u"\"x\r\ny\"\""},
        {u"\"x\r\ny", u"\"x\r\ny"},
        {u"", u""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Text));
        EXPECT_EQ(Utf16ToUtf8(WithoutRowEnd(Case.Text)), Utf16ToUtf8(Case.Value));
    }
}

} // namespace
} // namespace kx::test
