// Tests of deferred clipboard blocks: made once, at the first read, by whatever reads; counted and
// listed without being made; let go with the content they belong to; a failing one is a clear
// error to its reader and leaves the clipboard usable.
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kx {
namespace {

class ClipboardDeferredTest : public ::testing::Test {
protected:
    // The clipboard is shared by all tests, so it is emptied before each one; a block left by
    // another test would upset the format counts.
    void SetUp() override {
        InitPlatform();
        Clipboard()->Clear();
        Format = RegisterClipboardFormat(u"Deferred Test Format");
    }
    // Clearing here also drops the procedures made by Counting, which point at this fixture and
    // must not outlive it.
    void TearDown() override { Clipboard()->Clear(); }

    // A procedure that counts its runs and holds Owned alive while the clipboard keeps it.
    TClipboardRenderProc Counting(TBytes Data) {
        // The copy goes into the closure by value and so shares ownership of the int. Capturing
        // only this would not prolong its life, and a weak pointer could then not show when the
        // clipboard lets the closure go.
        auto Held = Owned;
        return [this, Held, Data] {
            ++Runs;
            return Data;
        };
    }

    UINT Format = 0;
    int Runs = 0;
    std::shared_ptr<int> Owned = std::make_shared<int>(0);
};

TEST_F(ClipboardDeferredTest, EveryReaderMakesTheBlockOnceAndCountingMakesNothing) {
    // "hi" as little-endian UTF-16 with a two-byte terminator, the layout AsText has to decode.
    const TBytes Text = {'h', 0, 'i', 0, 0, 0};
    struct TCase {
        const char* Reader;
        std::function<void(UINT)> Read;
    };
    const TCase Cases[] = {
        {"AsData", [](UINT F) { EXPECT_FALSE(Clipboard()->AsData(F).empty()); }},
        {"AsText", [](UINT) { EXPECT_EQ(Clipboard()->AsText(), u"hi"); }},
        {"desktop rendering", [](UINT F) { EXPECT_EQ(Clipboard()->DesktopRendering(F, "text/x-test"), TBytes{'d'}); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Reader);
        Runs = 0;
        // The three blocks are put between Open and Close to form one content. They count as two
        // formats, since the desktop rendering is attached to Format and is no format of its own.
        Clipboard()->Open();
        Clipboard()->SetDeferredData(CF_UNICODETEXT, Counting(Text));
        Clipboard()->SetDeferredData(Format, Counting({1, 2, 3}));
        Clipboard()->SetDeferredDesktopRendering(Format, "text/x-test", Counting({'d'}));
        Clipboard()->Close();
        EXPECT_TRUE(Clipboard()->HasFormat(Format));
        EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
        EXPECT_EQ(Clipboard()->FormatCount(), 2);
        EXPECT_EQ(Clipboard()->Formats(0), static_cast<UINT>(CF_UNICODETEXT));
        EXPECT_EQ(Clipboard()->Formats(1), Format);
        EXPECT_EQ(Runs, 0);
        // The AsText reader ignores this argument, so the value matters only to the other two
        // readers, which both ask for Format.
        const UINT Read = std::string(Case.Reader) == "AsText" ? static_cast<UINT>(CF_UNICODETEXT) : Format;
        Case.Read(Read);
        Case.Read(Read);
        // Two reads, one run: the first result is kept, and reading one block leaves the
        // procedures of the other two alone.
        EXPECT_EQ(Runs, 1);
        EXPECT_EQ(Clipboard()->FormatCount(), 2);
    }
    // The last case made only the desktop rendering, so this is the first read of the data block
    // itself: the two are kept apart although both belong to Format.
    EXPECT_EQ(Clipboard()->AsData(Format), (TBytes{1, 2, 3}));
}

TEST_F(ClipboardDeferredTest, TheProceduresGoWithTheContentTheyBelongTo) {
    struct TCase {
        const char* Step;
        std::function<void(UINT)> Replace;
    };
    // After DoneClipboardUnit the next call of Clipboard() has to give a usable clipboard again,
    // as the checks below and TearDown go on calling it.
    const TCase Cases[] = {
        {"Clear", [](UINT) { Clipboard()->Clear(); }},
        {"a new content", [](UINT) { Clipboard()->SetAsText(u"new"); }},
        {"the format set again", [](UINT F) { Clipboard()->SetAsData(F, TBytes{9}); }},
        {"the clipboard freed", [](UINT) { DoneClipboardUnit(); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Step);
        Runs = 0;
        Owned = std::make_shared<int>(0);
        std::weak_ptr<int> Watch = Owned;
        Clipboard()->SetDeferredData(Format, Counting({1}));
        Clipboard()->SetDeferredDesktopRendering(Format, "text/x-test", Counting({2}));
        // From here only the two closures hold the int, so Watch expires exactly when the
        // clipboard has dropped both of them.
        Owned.reset();
        ASSERT_FALSE(Watch.expired());
        Case.Replace(Format);
        EXPECT_TRUE(Watch.expired());
        EXPECT_EQ(Runs, 0);
        // Only inequality is asked, because the third case leaves {9} under Format while the
        // others leave nothing of their own there.
        EXPECT_NE(Clipboard()->AsData(Format), TBytes{1});
        EXPECT_TRUE(Clipboard()->DesktopRendering(Format, "text/x-test").empty());
    }
}

TEST_F(ClipboardDeferredTest, AFailingBlockIsTheReadersErrorAndTheOthersStayReadable) {
    Clipboard()->Open();
    // The procedure throws another exception type on purpose: the reader must get
    // EClipboardException, with the format's name and the original message both in its text.
    Clipboard()->SetDeferredData(Format, []() -> TBytes { throw EOutOfMemory(u"no room for the rows"); });
    Clipboard()->SetDeferredData(CF_TEXT, [] { return TBytes{'o', 'k', 0}; });
    Clipboard()->Close();
    try {
        Clipboard()->AsData(Format);
        FAIL() << "no error";
    } catch (const EClipboardException& E) {
        EXPECT_NE(E.Message().find(u"\"Deferred Test Format\""), String::npos);
        EXPECT_NE(E.Message().find(u"no room for the rows"), String::npos);
    }
    // A failure is not remembered as an empty block; the second read raises as well, and the
    // format stays listed.
    EXPECT_THROW(Clipboard()->AsData(Format), EClipboardException);
    EXPECT_TRUE(Clipboard()->HasFormat(Format));
    // CF_TEXT is the only text put here, so AsText must also accept the 8-bit format when there is
    // no Unicode one.
    EXPECT_EQ(Clipboard()->AsText(), u"ok");
}

} // namespace
} // namespace kx
