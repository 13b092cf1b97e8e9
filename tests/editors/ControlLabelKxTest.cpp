// The attached label of an edit box (where it goes, its caption, its visibility) and the
// placeholder text of an empty box.
#include "EditorsTestSupport.h"

#include "editors/ControlLabelKx.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

// The expected positions come from fixed box and label sizes, so they don't depend on a caption's
// width in some font. The label is a sibling of its box on the form, and both use the form's
// coordinates.
class ControlLabelKxTest : public EditorsFixture {};

// To the left with the near bound, X is 100 - 3 - 40 = 57, and centring gives Y as 50 + (21 - 13)
// / 2 = 54. Above, the near bound puts the label's bottom 3 over the box, 50 - 3 - 13 = 34. The
// far bound leaves out the label's own size, so its top is at 50 - 3 = 47 and it overlaps the box.
// To the right, X is 100 + 120 + 3 = 223.
TEST_F(ControlLabelKxTest, PositionTable) {
    struct Case {
        TLabelPositionKx Position;
        TSpacingBoundKx Bound;
        TPoint Expected;
    };
    // Box at (100, 50), 120 x 21; label 40 x 13; spacing 3.
    const Case Cases[] = {
        {lpLeftCenterKx, sbNearBoundKx, {57, 54}},   {lpAboveLeftKx, sbNearBoundKx, {100, 34}},
        {lpAboveLeftKx, sbFarBoundKx, {100, 47}}, // its top Spacing above the box's top
        {lpBelowLeftKx, sbNearBoundKx, {100, 74}},   {lpBelowLeftKx, sbFarBoundKx, {100, 87}}, // down by its own height
        {lpAboveCenterKx, sbNearBoundKx, {140, 34}}, {lpBelowRightKx, sbNearBoundKx, {180, 74}},
        {lpLeftTopKx, sbFarBoundKx, {97, 50}},       {lpRightBottomKx, sbNearBoundKx, {223, 58}},
    };
    TDBEditKx* Box = PutBox(10);
    Box->SetBounds(100, 50, 120, 21);
    for (const Case& C : Cases) {
        // The trace number holds both enum values: the last digit is the bound, the digits before
        // it the position.
        SCOPED_TRACE(static_cast<int>(C.Position) * 10 + static_cast<int>(C.Bound));
        Box->ControlLabelLocation()->SetPosition(C.Position);
        Box->ControlLabelLocation()->SetLabelSpacingBound(C.Bound);
        // The label's size is passed in and the point is returned, so the table needs no visible
        // label.
        EXPECT_EQ(Box->ControlLabelLocation()->CalcLabelPosForControl(40, 13), C.Expected);
    }
    // The text-baseline positions line the label's bottom up with the box's text line.
    Box->ControlLabelLocation()->SetLabelSpacingBound(sbNearBoundKx);
    Box->ControlLabelLocation()->SetPosition(lpRightTextBaselineKx);
    const TPoint P = Box->ControlLabelLocation()->CalcLabelPosForControl(40, 13);
    EXPECT_EQ(P.X, 223);
    // The exact Y depends on the font's metrics, so the check asks just that the label's bottom
    // lies below the box's top edge.
    EXPECT_GT(P.Y, 50 - 13);
}

TEST_F(ControlLabelKxTest, TheLabelIsMovedWithTheBoxAndWhenTheLocationChanges) {
    TDBEditKx* Box = PutBox(10);
    TControlLabelKx* Label = Box->ControlLabel();
    // Automatic sizing is switched off first, since a caption's own width would replace the 40
    // used in the expected positions.
    Label->SetAutoSize(false);
    Label->SetLabelVisible(true);
    Label->SetBounds(0, 0, 40, 13);
    Box->ControlLabelLocation()->SetPosition(lpLeftCenterKx);
    Box->SetBounds(100, 50, 120, 21);
    EXPECT_EQ(Label->Left(), 57);
    EXPECT_EQ(Label->Top(), 54);
    // Spacing 5 instead of 3 moves the label two pixels further left, from 57 to 55, without the
    // box being moved again.
    Box->ControlLabelLocation()->SetSpacing(5);
    EXPECT_EQ(Label->Left(), 55);
    EXPECT_EQ(Label->Parent(), Form);
}

// The caption has three sources in order: a text set on the label, then the field's display label,
// then the component's name.
TEST_F(ControlLabelKxTest, CaptionFollowsTheFieldsDisplayNameOrTheComponentName) {
    TDBEditKx* Unbound = PutBox(10);
    EXPECT_EQ(Unbound->ControlLabel()->Caption(), Unbound->Name());
    TDBEditKx* Box = PutBox(40, u"Name");
    Table->FieldByName(u"Name")->SetDisplayLabel(u"Phone");
    Table->Next(); // a data reload refreshes the caption
    EXPECT_EQ(Box->ControlLabel()->Caption(), u"Phone");
    Box->ControlLabel()->SetCaption(u"Own");
    // Moving back reloads the data as Next did, but a caption of the label's own is not
    // overwritten.
    Table->Prior();
    EXPECT_EQ(Box->ControlLabel()->Caption(), u"Own");
    // An empty caption gives up the own text, and the field's label returns at once, with no data
    // reload.
    Box->ControlLabel()->SetCaption(u"");
    EXPECT_EQ(Box->ControlLabel()->Caption(), u"Phone");
}

// Whether a label is wanted is kept apart from whether it shows. Hiding the box hides the label
// but keeps the wish, so the label returns with the box. Withdrawing the wish takes its parent
// away.
TEST_F(ControlLabelKxTest, HidingTheBoxHidesTheLabelAndAnUnwantedLabelHasNoParent) {
    TDBEditKx* Box = PutBox(10);
    TControlLabelKx* Label = Box->ControlLabel();
    EXPECT_EQ(Label->Parent(), nullptr);
    EXPECT_FALSE(Label->Visible());
    Label->SetLabelVisible(true);
    EXPECT_EQ(Label->Parent(), Form);
    EXPECT_TRUE(Label->Visible());
    Box->SetVisible(false);
    EXPECT_FALSE(Label->Visible());
    Box->SetVisible(true);
    EXPECT_TRUE(Label->Visible());
    Label->SetLabelVisible(false);
    EXPECT_EQ(Label->Parent(), nullptr);
}

TEST_F(ControlLabelKxTest, LocationAndPlaceholderCanBeWrittenWhole) {
    TDBEditKx* Box = PutBox(10);
    TDBEditKx* Other = PutBox(40);
    Other->ControlLabelLocation()->SetPosition(lpRightCenterKx);
    Other->ControlLabelLocation()->SetSpacing(7);
    Other->EmptyDataInfo()->SetText(u"enter a name");
    Other->EmptyDataInfo()->SetColor(clYellow);
    Box->SetControlLabelLocation(Other->ControlLabelLocation());
    // The values are taken over and not the object: were the pointer kept, Control() below would
    // return Other.
    Box->SetEmptyDataInfo(Other->EmptyDataInfo());
    EXPECT_EQ(Box->ControlLabelLocation()->Position(), lpRightCenterKx);
    EXPECT_EQ(Box->ControlLabelLocation()->Spacing(), 7);
    EXPECT_EQ(Box->EmptyDataInfo()->Text(), u"enter a name");
    EXPECT_EQ(Box->EmptyDataInfo()->Color(), clYellow);
    EXPECT_EQ(Box->EmptyDataInfo()->Control(), Box); // still bound to its own box
}

class PlaceholderTest : public EditorsFixture {
protected:
    // Silver pixels (the placeholder's ink) inside the box's client area.
    int SilverPixels(TDBEditKx* Box) {
        // The box is redrawn and its messages handled before the window is captured, otherwise the
        // image could show the state before the last change.
        Box->Repaint();
        Application()->ProcessMessages();
        const TWindowImage Img = GetWindowImage(Box->Handle());
        int Count = 0;
        for (int Y = 0; Y < Img.Height; ++Y) {
            for (int X = 0; X < Img.Width; ++X) {
                const Integer C = Img.PixelColor(X, Y);
                const int R = C & 0xFF;
                const int G = (C >> 8) & 0xFF;
                const int B = (C >> 16) & 0xFF;
                // Equal channels select greys, and the open range 0x90 to 0xE8 takes silver (0xC0)
                // with some of its smoothed edges while leaving out a white background and black
                // text. The comparison adds 1 or 0.
                Count += R > 0x90 && R < 0xE8 && R == G && G == B;
            }
        }
        return Count;
    }
};

TEST_F(PlaceholderTest, ShowsOnlyOnAnEmptyBox) {
    TDBEditKx* Box = PutBox(10);
    EXPECT_FALSE(Box->EmptyDataInfo()->Showing()); // no text, default colour: never
    EXPECT_EQ(SilverPixels(Box), 0);
    Box->EmptyDataInfo()->SetText(u"enter a name");
    EXPECT_TRUE(Box->EmptyDataInfo()->Showing());
    // Asking for more than ten pixels requires drawn text, not a stray dot.
    EXPECT_GT(SilverPixels(Box), 10);
    Box->SetText(u"x");
    EXPECT_FALSE(Box->EmptyDataInfo()->Showing());
    EXPECT_EQ(SilverPixels(Box), 0);
}

TEST_F(PlaceholderTest, KeepsSilverItalicWhenTheBoxFontChanges) {
    TDBEditKx* Box = PutBox(10);
    TFont* Placeholder = Box->EmptyDataInfo()->Font();
    EXPECT_EQ(Placeholder->Color(), clSilver);
    EXPECT_TRUE(Placeholder->Style().Contains(fsItalic));
    // Size and name are followed, while colour and style stay the placeholder's own. ParentFont
    // remains true in spite of that difference.
    Box->Font()->SetSize(14);
    Box->Font()->SetName(u"Courier New");
    Box->Font()->SetColor(clRed);
    EXPECT_EQ(Placeholder->Size(), 14);
    EXPECT_EQ(Placeholder->Name(), u"Courier New");
    EXPECT_EQ(Placeholder->Color(), clSilver);
    EXPECT_TRUE(Placeholder->Style().Contains(fsItalic));
    EXPECT_TRUE(Box->EmptyDataInfo()->ParentFont());
    Placeholder->SetSize(9); // a font of its own stops following the box
    EXPECT_FALSE(Box->EmptyDataInfo()->ParentFont());
    // Once ParentFont is false, later changes of the box's font no longer arrive, so 9 stays.
    Box->Font()->SetSize(16);
    EXPECT_EQ(Placeholder->Size(), 9);
}

} // namespace
} // namespace kx::test
