// PasteTextKxTest.cpp: how a cell whose value holds line breaks tells one pasted value from a
// block of cells, and the line break that ends a copied row.
#include "editors/PasteTextKx.h"

#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

TEST(PasteTextKxTest, ALineBreakIsPartOfAMultiLineCellsValueUnlessATabOrTheGridsQuotingMakesCells) {
    struct TCase {
        const char16_t* Text;
        bool OneCell;
        const char16_t* Value; // WithoutRowEnd
    };
    const TCase Cases[] = {
        {u"first line\r\nsecond line", true, u"first line\r\nsecond line"},
        {u"first\nsecond\n", true, u"first\nsecond"},
        {u"three\r\n", true, u"three"},
        {u"three\r", true, u"three"},
        {u"three\r\n\r\n", true, u"three\r\n"},
        {u"a\tb\r\nc", false, u"a\tb\r\nc"},
        {u"\"x\r\ny\"\r\n", false, u"\"x\r\ny\""},
        {u"\"x\"\"\r\ny\"", false, u"\"x\"\"\r\ny\""},
        {u"\"\"", false, u"\"\""},
        {u"\"x\"\r\ny\"", true, u"\"x\"\r\ny\""},
        {u"\"x\r\ny\"\"", true, u"\"x\r\ny\"\""},
        {u"\"x\r\ny", true, u"\"x\r\ny"},
        {u"", true, u""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Text));
        EXPECT_EQ(PastesAsOneMultiLineCell(Case.Text), Case.OneCell);
        EXPECT_EQ(Utf16ToUtf8(WithoutRowEnd(Case.Text)), Utf16ToUtf8(Case.Value));
    }
}

} // namespace
} // namespace kx::test
