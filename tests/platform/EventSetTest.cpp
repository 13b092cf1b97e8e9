/*
 * Checks four small runtime parts side by side: event equality and calls, set algebra, UTF-8 and
 * UTF-16 conversion with repair of broken text, and the UTF-8 message of an exception. Each test
 * builds its own values and shares nothing but the two helper types.
 */
#include "platform/rtl/Event.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Other has the same signature as OnEvent, so two events on one object can differ by method alone.
struct Listener {
    int Calls = 0;
    void OnEvent(TObject*) { ++Calls; }
    void Other(TObject*) {}
};

TEST(EventTest, BoundHandlersCompareByObjectAndMethod) {
    Listener A, B;
    TNotifyEvent E1(&A, &Listener::OnEvent);
    TNotifyEvent E2(&A, &Listener::OnEvent);
    EXPECT_TRUE(E1 == E2);
    EXPECT_FALSE(E1 == TNotifyEvent(&B, &Listener::OnEvent));
    EXPECT_FALSE(E1 == TNotifyEvent(&A, &Listener::Other));
    E1(nullptr);
    EXPECT_EQ(A.Calls, 1);
}

TEST(EventTest, FreeCallablesAreEqualOnlyToTheirCopies) {
    int Hits = 0;
    TNotifyEvent F1([&Hits](TObject*) { ++Hits; });
    TNotifyEvent Copy = F1;
    // Same text and same capture as F1, yet each lambda expression has its own closure type, so
    // equality must come from copying and not from behaviour.
    TNotifyEvent F2([&Hits](TObject*) { ++Hits; });
    EXPECT_TRUE(F1 == Copy);
    EXPECT_FALSE(F1 == F2);
    EXPECT_TRUE(TNotifyEvent() == TNotifyEvent(nullptr));
    EXPECT_FALSE(F1 == TNotifyEvent());
    EXPECT_FALSE(TNotifyEvent());
    // The lambda captured Hits by reference, so calling the copy raises the same counter.
    Copy(nullptr);
    EXPECT_EQ(Hits, 1);
}

enum class TColour { Red, Green, Blue };

TEST(SetTest, OperatorsFollowSetAlgebra) {
    const TSet<TColour> RG{TColour::Red, TColour::Green};
    const TSet<TColour> GB{TColour::Green, TColour::Blue};
    // Green is in both sets and counts once: two plus two gives three.
    EXPECT_EQ((RG | GB).Count(), 3u);
    EXPECT_TRUE((RG & GB) == TSet<TColour>{TColour::Green});
    EXPECT_TRUE((RG - GB) == TSet<TColour>{TColour::Red});
    EXPECT_TRUE(TSet<TColour>{TColour::Red}.SubsetOf(RG));
    EXPECT_FALSE(GB.SubsetOf(RG));
    EXPECT_TRUE(TSet<TColour>().Empty());
}

TEST(UnicodeTest, RoundTripsAndRepairsIllFormedText) {
    const String Text = u"Привет, \U0001F600!";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(Text)), Text);
    EXPECT_EQ(Utf16ToUtf8(String(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");
    // 0xC0 can't start a sequence and 0xAF is then a stray continuation byte, so each gets its own
    // replacement.
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong form
}

TEST(UnicodeTest, SurrogatePairsJoinAndSplitBothWaysAndLoneHalvesAreFound) {
    const String Pair = u"\U0001F600";
    // The halves are 0xD83D and 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(SurrogatePairCode(Pair[0], Pair[1]), U'\U0001F600');
    String Built;
    AppendUtf16(Built, U'\U0001F600');
    AppendUtf16(Built, U'\u0436');
    EXPECT_EQ(Built, u"\U0001F600\u0436");
    // Halves in the wrong order are both lone, and a whole pair must not hide a lone half after
    // it.
    const std::pair<String, bool> Cases[] = {
        {u"a\U0001F600b", false},         {String(), false},
        {String(1, Pair[0]), true},       {String(1, Pair[1]), true},
        {String{Pair[1], Pair[0]}, true}, {u"\U0001F600" + String(1, Pair[0]), true},
    };
    for (const auto& [Text, Lone] : Cases) {
        EXPECT_EQ(HasLoneSurrogate(Text), Lone) << Utf16ToUtf8(Text);
    }
}

TEST(ExceptionTest, MessageReachesWhatAsUtf8) {
    try {
        // Thrown as the derived type and caught by reference to the base, so the message must
        // survive that route.
        throw EConvertError(u"'абв' is not a valid integer value");
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "'абв' is not a valid integer value");
    }
    EXPECT_THROW(Abort(), EAbort);
}

} // namespace
} // namespace kx
