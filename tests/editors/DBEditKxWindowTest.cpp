// Tests of the edit box's window: its creation style, automatic height, the required-field line,
// the flat frame and the tool tip. Pixels are read from the box's window image (window
// coordinates: the two-pixel frame, then the client area).
#include "EditorsTestSupport.h"

#include "editors/ToolTipsWindow.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

// Colours are 0x00BBGGRR, with red in the low byte: 0x0000FF is pure red, and 0xC8D0D4 is red D4,
// green D0, blue C8. Pixels are compared with these values exactly.
constexpr Integer Red = 0x0000FF;
constexpr Integer BtnFace = 0xC8D0D4;
constexpr Integer BtnShadow = 0x808080;

class DBEditKxWindowTest : public EditorsFixture {
protected:
    // Repaints the box and runs the message queue before reading, so the image shows the state
    // after the latest setter or message rather than an earlier paint.
    TWindowImage Image(TDBEditKx* Box) {
        Box->Repaint();
        Application()->ProcessMessages();
        return GetWindowImage(Box->Handle());
    }
    // Red pixels on the client's bottom row.
    int RequiredLinePixels(TDBEditKx* Box) {
        const TWindowImage Img = Image(Box);
        TRect Frame;
        GetWindowRect(Box->Handle(), Frame);
        const TPoint Client = Box->ClientToScreen(TPoint{0, 0});
        // Converts the client's bottom row to a row of the window image. Client.Y - Frame.Top is
        // the height of the frame above the client, so a two-pixel frame and a client 17 pixels
        // high give 2 + 17 - 1 = 18.
        const int Y = Client.Y - Frame.Top + Box->ClientHeight() - 1;
        int Count = 0;
        for (int X = 0; X < Img.Width; ++X) {
            Count += Img.PixelColor(X, Y) == Red ? 1 : 0;
        }
        return Count;
    }
    // Measures on a separate canvas that has only the box's font selected, so the expected height
    // does not depend on the box's own sizing.
    int FontHeight(TDBEditKx* Box) {
        TOwnedPtr<TCanvas> Measure(New<TCanvas>());
        Measure->SetFont(Box->Font());
        TTextMetric Metric;
        GetTextMetrics(Measure.get(), Metric);
        return Metric.tmHeight;
    }
};

TEST_F(DBEditKxWindowTest, StyleFollowsWordWrapAlignmentAndPassword) {
    struct Case {
        bool WordWrap;
        bool RightToLeft;
        TAlignment Alignment;
        // ES_LEFT is zero, so the left-aligned cases expect both alignment bits to be clear.
        // Right-to-left swaps left and right: taLeftJustify gives ES_RIGHT and taRightJustify
        // gives ES_LEFT.
        Cardinal AlignStyle;
        const char* What;
    };
    const Case Cases[] = {
        {false, false, taRightJustify, ES_RIGHT, "right without wrap"},
        {false, false, taCenter, ES_CENTER, "centre without wrap"},
        {false, true, taLeftJustify, ES_RIGHT, "right-to-left without wrap"},
        {false, true, taRightJustify, ES_LEFT, "right without wrap, mirrored"},
        {true, false, taRightJustify, ES_RIGHT, "wrapped right"},
        {true, false, taCenter, ES_CENTER, "wrapped centre"},
        {true, true, taRightJustify, ES_LEFT, "wrapped right, mirrored"},
        {true, true, taLeftJustify, ES_RIGHT, "wrapped left, mirrored"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TDBEditKx* Box = PutBox(10);
        Box->SetBiDiMode(C.RightToLeft ? bdRightToLeft : bdLeftToRight);
        Box->SetWordWrap(C.WordWrap);
        Box->SetAlignment(C.Alignment);
        // The handle is asked for after the setters, so the style read belongs to the window as
        // they leave it.
        const Cardinal Style = static_cast<Cardinal>(GetWindowLong(Box->Handle(), GWL_STYLE));
        EXPECT_EQ(Style & (ES_CENTER | ES_RIGHT), C.AlignStyle);
        EXPECT_NE(Style & ES_MULTILINE, 0u);
        // Horizontal scrolling is the opposite of wrapping, while ES_MULTILINE is expected in both
        // cases. Only the password box below must be single-line.
        EXPECT_EQ((Style & ES_AUTOHSCROLL) != 0, !C.WordWrap);
        EXPECT_NE(Style & WS_CLIPCHILDREN, 0u);
        Box->Free();
    }
    TDBEditKx* Password = PutBox(10);
    Password->SetPasswordChar(u'*');
    EXPECT_EQ(GetWindowLong(Password->Handle(), GWL_STYLE) & ES_MULTILINE, 0);
}

// Without word wrap the window drew left whatever the alignment, so a centred or right-aligned
// box moved its text to the left edge while it had the focus (a read-only box too). Focused or
// not, the text stays where the alignment puts it.
TEST_F(DBEditKxWindowTest, FocusKeepsTheTextWhereTheAlignmentPutsIt) {
    TDBEditKx* Other = PutBox(60);
    for (const TAlignment Alignment : {taCenter, taRightJustify}) {
        SCOPED_TRACE(Alignment == taCenter ? "centred" : "right-aligned");
        TDBEditKx* Box = PutBox(10, String(), 200);
        Box->SetText(u"SMS.INI");
        Box->SetReadOnly(true);
        // Keeps focus from selecting the text; a dark selection background would count as ink and
        // widen the span.
        Box->SetAutoSelect(false);
        Box->SetAlignment(Alignment);
        // The first and last columns with ink on the client's rows.
        auto InkSpan = [&] {
            const TWindowImage Img = Image(Box);
            // With no ink, First stays at the image's width and Last at -1, which the ASSERT_GE
            // below turns into a failure instead of comparing two empty spans.
            int First = Img.Width, Last = -1;
            // The loops skip the two-pixel frame on each side, whose dark lines would otherwise be
            // taken for text.
            for (int Y = 2; Y < Img.Height - 2; ++Y) {
                for (int X = 2; X < Img.Width - 2; ++X) {
                    const Integer C = Img.PixelColor(X, Y);
                    // Ink is a pixel whose channels add up to less than 384. Black adds up to 0
                    // and counts; the grey 0x808080 adds up to exactly 384 and does not.
                    if (GetRValue(C) + GetGValue(C) + GetBValue(C) < 3 * 128) {
                        First = std::min(First, X);
                        Last = std::max(Last, X);
                    }
                }
            }
            return std::pair<int, int>{First, Last};
        };
        Focus(Other);
        const auto Unfocused = InkSpan();
        Focus(Box);
        Box->SetSelStart(0); // the caret at the text's start, outside its ink's right end
        const auto Focused = InkSpan();
        ASSERT_GE(Unfocused.second, 0);
        EXPECT_GT(Unfocused.first, 30) << "the text is away from the left edge";
        // The right ends are compared closely because the caret stands at the other end. The left
        // end gets only a lower bound, since a visible caret there may count as ink.
        EXPECT_NEAR(Focused.second, Unfocused.second, 2);
        EXPECT_GT(Focused.first, 30);
        Box->Free();
    }
}

TEST_F(DBEditKxWindowTest, APasswordBoxPaintsItselfWithPasswordCharacters) {
    TDBEditKx* Box = PutBox(10);
    Box->SetPasswordChar(u'*');
    Box->SetAlignment(taRightJustify);
    Box->SetText(u"secret");
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(Box->ClientWidth(), Box->ClientHeight());
    TCanvas* Canvas = Bmp->Canvas();
    Canvas->StartRecording();
    // The canvas passed in WPARAM receives the painting, so the recorded calls show the text the
    // box draws itself.
    Box->Perform(WM_PAINT, reinterpret_cast<WPARAM>(Canvas), 0);
    const std::vector<TCanvasCall> Calls = Canvas->StopRecording();
    bool Found = false;
    for (const TCanvasCall& Call : Calls) {
        EXPECT_EQ(Call.Text.find(u"secret"), String::npos) << Utf16ToUtf8(Call.ToString());
        // Six asterisks, one for each letter of "secret". The check above covers each recorded
        // call, so the plain text may not appear even once.
        Found = Found || Call.Text == u"******";
    }
    EXPECT_TRUE(Found);
}

TEST_F(DBEditKxWindowTest, AutoHeightFollowsCtl3DAndFlat) {
    struct Case {
        bool Ctl3D;
        bool Flat;
        int Border; // SM_CYBORDER (1 px) times this, above the font
    };
    // Turning Ctl3D off and turning Flat on each take 2 from the 8, so both together leave 4.
    const Case Cases[] = {{true, false, 8}, {false, false, 6}, {true, true, 6}, {false, true, 4}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "Ctl3D " << C.Ctl3D << " Flat " << C.Flat);
        TDBEditKx* Box = PutBox(10);
        Box->SetCtl3D(C.Ctl3D);
        Box->SetFlat(C.Flat);
        // Doubling the font size after the flags are set makes the box work out its height again:
        // a font 26 pixels high gives 34 in the first case.
        Box->Font()->SetSize(Box->Font()->Size() * 2);
        EXPECT_EQ(Box->Height(), FontHeight(Box) + C.Border);
        Box->Free();
    }
    // With AutoSize off, a change of Flat must leave the height that was set by hand.
    TDBEditKx* Fixed = PutBox(10);
    Fixed->SetAutoSize(false);
    Fixed->SetHeight(40);
    Fixed->SetFlat(true);
    EXPECT_EQ(Fixed->Height(), 40);
}

TEST_F(DBEditKxWindowTest, RequiredLineUnderAnEmptyUnboundBoxAndItsOverride) {
    TDBEditKx* Box = PutBox(10);
    EXPECT_EQ(RequiredLinePixels(Box), 0);
    Box->SetHighlightRequired(true);
    EXPECT_GT(RequiredLinePixels(Box), 10);
    Box->SetText(u"filled");
    EXPECT_EQ(RequiredLinePixels(Box), 0);
    Box->Clear();
    // The box is empty again and would show the line, so its absence now comes from the handler
    // clearing Draw.
    Box->OnCheckDrawRequiredState = TOnCheckDrawRequiredStateEventKx([](TObject*, bool& Draw) { Draw = false; });
    EXPECT_EQ(RequiredLinePixels(Box), 0);
}

TEST_F(DBEditKxWindowTest, RequiredLineUnderANullRequiredFieldWhileEditing) {
    TDBEditKx* Id = PutBox(10, u"ID");
    TDBEditKx* Name = PutBox(40, u"Name");
    Id->SetHighlightRequired(true);
    Name->SetHighlightRequired(true);
    EXPECT_EQ(RequiredLinePixels(Id), 0); // browsing
    // Append starts a new record in which ID is null, so the required field's line appears without
    // anything being typed.
    Table->Append();
    EXPECT_GT(RequiredLinePixels(Id), 10);
    EXPECT_EQ(RequiredLinePixels(Name), 0); // not required
    Table->FieldByName(u"ID")->SetAsInteger(3);
    EXPECT_EQ(RequiredLinePixels(Id), 0);
    // Drops the unfinished record, so the table does not stay in its editing state.
    Table->Cancel();
}

// Each cause is switched off and the plain frame checked before the next one is tried, so a lit
// corner can come from one cause only.
TEST_F(DBEditKxWindowTest, FlatFrameLightsUpWithAlwaysShowBorderFocusAndHover) {
    TDBEditKx* Box = PutBox(10);
    TDBEditKx* Other = PutBox(40);
    Box->SetFlat(true);
    auto Corner = [&] { return Image(Box).PixelColor(0, 0); };
    EXPECT_EQ(Corner(), BtnFace);
    EXPECT_EQ(Image(Box).PixelColor(1, 1), BtnFace);
    Box->SetAlwaysShowBorder(true);
    EXPECT_TRUE(Box->BorderActive());
    EXPECT_EQ(Corner(), BtnShadow);
    Box->SetAlwaysShowBorder(false);
    EXPECT_EQ(Corner(), BtnFace);
    Focus(Box);
    EXPECT_EQ(Corner(), BtnShadow);
    Focus(Other);
    EXPECT_EQ(Corner(), BtnFace);
    Box->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(Corner(), BtnShadow);
    Box->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Corner(), BtnFace);
}

TEST_F(DBEditKxWindowTest, UnderVisualStylesAFlatBoxLeavesTheFrameToThePlatform) {
    TStyleServicesScope Themed(true);
    // Read while the styles scope is active, because the themed face colour need not equal the
    // BtnFace constant.
    const Integer Face = ColorToRGB(StyleServices()->GetSystemColor(clBtnFace));
    TDBEditKx* Box = PutBox(10);
    Box->SetFlat(true);
    EXPECT_NE(Image(Box).PixelColor(1, 1), Face);
    FlatEditFrameUnderStylesKx = true;
    // Flat goes off and on again after the flag changes, so the frame is set up anew with the flag
    // on.
    Box->SetFlat(false);
    Box->SetFlat(true);
    EXPECT_EQ(Image(Box).PixelColor(1, 1), Face);
    // The flag is global and would carry over into later tests. The checks above are EXPECTs,
    // which do not leave the test on failure, so this line is still reached.
    FlatEditFrameUnderStylesKx = false;
}

TEST_F(DBEditKxWindowTest, TooltipOnlyWhenTheTextDoesNotFit) {
    TDBEditKx* Box = PutBox(10, String(), 60);
    Box->SetTooltips(true);
    EXPECT_TRUE(Box->TControl::ShowHint());
    // Sends the hint query directly, without pointer or timer. A result of 0 lets the hint show
    // and 1 suppresses it.
    auto Ask = [&](THintInfo& Info) { return Box->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)); };

    Box->SetText(u"short");
    THintInfo Fits;
    EXPECT_EQ(Ask(Fits), 1); // no own hint either
    EXPECT_EQ(Fits.HintStr, u"");

    const String Long = u"a text far too long for a box sixty pixels wide";
    Box->SetText(Long);
    THintInfo TooLong;
    EXPECT_EQ(Ask(TooLong), 0);
    EXPECT_EQ(TooLong.HintStr, Long);
    EXPECT_EQ(TooLong.HintPos, Box->ClientToScreen(TPoint{0, Box->Height()}));
    EXPECT_EQ(TooLong.HintWindowClass, &TToolTipsWindow::StaticClass());
    // The font travels in HintData, so the tip window can draw the text as the box does.
    EXPECT_EQ(TooLong.HintData, Box->Font());

    Box->SetText(u"short");
    Box->SetShowHint(true);
    Box->SetHint(u"own hint");
    THintInfo Own;
    // The box's own hint is filled in beforehand, and the query must leave it unchanged when the
    // text fits.
    Own.HintStr = Box->Hint();
    EXPECT_EQ(Ask(Own), 0);
    EXPECT_EQ(Own.HintStr, u"own hint");
}

TEST_F(DBEditKxWindowTest, TheTooltipShowsTheWholeTextInTheBoxsFontAtItsBottomLeft) {
    TDBEditKx* Box = PutBox(10, String(), 60);
    Box->SetTooltips(true);
    Box->Font()->SetSize(14);
    const String Long = u"a text far too long for a box sixty pixels wide";
    Box->SetText(Long);
    HeadlessBackend().MoveToWindow(Box->Handle(), {5, 5});
    Application()->ProcessMessages();
    // Moves the test clock past the hint delay instead of waiting; the next ProcessMessages then
    // brings up the tip.
    Clock.Advance(Application()->HintPause());
    Application()->ProcessMessages();
    THintWindow* Tip = Application()->HintWindow();
    // An ASSERT, because the lines below dereference Tip.
    ASSERT_NE(Tip, nullptr);
    EXPECT_EQ(&Tip->ClassType(), &TToolTipsWindow::StaticClass());
    ASSERT_TRUE(Tip->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(Tip->Handle()));
    EXPECT_EQ(Tip->Caption(), Long);
    EXPECT_EQ(Tip->BoundsRect().TopLeft(), Box->ClientToScreen(TPoint{0, Box->Height()}));
    EXPECT_EQ(Tip->Canvas()->Font()->Size(), 14);
    TOwnedPtr<TCanvas> Measure(New<TCanvas>());
    Measure->SetFont(Box->Font());
    EXPECT_GE(Tip->Width(), Measure->TextWidth(Long)); // the whole text, on one line
    Application()->CancelHint();
}

} // namespace
} // namespace kx::test
