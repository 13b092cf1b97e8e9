// Tests of what the desktop clipboard bridge relies on: the platform's clipboard asks the backend
// to bring in the desktop's content before a read of a closed clipboard only (a program reading
// what it is writing must not lose it), and says once per change that it changed.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

class TCountingBackend : public TUiBackend {
public:
    bool Wait(Int64) override { return false; }
    void ClipboardChanged() override { ++Changed; }
    // Stands for another program's content arriving at the read.
    void ClipboardNeeded() override {
        ++Needed;
        if (Incoming.empty()) {
            return;
        }
        const String Text = std::move(Incoming);
        Incoming.clear();
        Clipboard()->SetAsText(Text);
    }

    int Changed = 0;
    int Needed = 0;
    String Incoming;
};

class GtkClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Clipboard()->Clear();
        SetUiBackend(&Backend);
    }
    void TearDown() override { SetUiBackend(nullptr); }

    TCountingBackend Backend;
};

TEST_F(GtkClipboardTest, ReadsOfAClosedClipboardAskTheDesktopFirst) {
    Backend.Incoming = u"from another program";
    EXPECT_EQ(Clipboard()->AsText(), u"from another program");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->FormatCount(), 2); // Unicode and 8-bit text
    EXPECT_GE(Backend.Needed, 3);
}

TEST_F(GtkClipboardTest, ReadsWhileOpenSeeWhatTheProgramWrites) {
    Clipboard()->Open();
    Clipboard()->SetAsText(u"mine");
    Backend.Incoming = u"theirs";
    EXPECT_EQ(Clipboard()->AsText(), u"mine");
    EXPECT_EQ(Backend.Needed, 0);
    EXPECT_EQ(Backend.Changed, 0);
    Clipboard()->Close();
    EXPECT_EQ(Backend.Changed, 1);
}

// A clipboard manager fetches every target the program offers it for keeping. The text went under
// all the toolkit's text targets, each a conversion of the whole text at the program's end (plain
// text/plain into ASCII escapes, one character at a time), so that a large copy outlasted the
// toolkit's wait for the manager and was lost.
TEST_F(GtkClipboardTest, AManagerIsOfferedTheTextInUtf8AloneBesidesThePictureAndTheBlocksKeptAtExit) {
    const UINT Csv = RegisterClipboardFormat(u"Csv");
    const UINT Interchange = RegisterClipboardFormat(u"KXDBIF");
    KeepClipboardFormatAtExit(Interchange);
    Clipboard()->Open();
    Clipboard()->SetAsText(u"Ёлка");
    Clipboard()->SetAsData(CF_BITMAP, TBytes{'B', 'M'});
    Clipboard()->SetAsData(Csv, TBytes{'x', 0});
    Clipboard()->SetAsData(Interchange, TBytes{1});
    Clipboard()->Close();

    std::vector<std::string> Offered;
    std::vector<std::string> Stored;
    for (const TDesktopTarget& T : DesktopTargets(*Clipboard())) {
        Offered.push_back(T.Target);
        if (T.Stored) {
            Stored.push_back(T.Target);
        }
    }
    // No text/plain in a locale's other character set: the toolkit converts into it as slowly.
    EXPECT_EQ(Offered,
              (std::vector<std::string>{"UTF8_STRING", "COMPOUND_TEXT", "TEXT", "STRING", "text/plain;charset=utf-8",
                                        "text/plain", "image/png", "Csv", "text/csv", "KXDBIF"}));
    EXPECT_EQ(Stored, (std::vector<std::string>{"UTF8_STRING", "image/png", "KXDBIF"}));
}

TEST(GtkMimeAliasTest, TheDesktopNamesOfTheRegisteredFormats) {
    std::vector<std::string> Csv;
    for (const TMimeAlias& A : MimeAliases()) {
        if (String(A.Format) == u"Csv") {
            Csv.push_back(A.Mime);
            EXPECT_TRUE(A.AnsiText);
        }
    }
    EXPECT_EQ(Csv, (std::vector<std::string>{"text/csv"}));
}

} // namespace
} // namespace kx
