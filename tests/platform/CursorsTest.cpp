// Tests of cursors made from pictures and of the screen's cursor table: what a control whose
// Cursor is a custom number shows under the mouse, read-back of a made cursor, slots sharing one
// cursor, and the images that cannot become a cursor.
#include "platform/ui/Cursors.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Icon.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Makes cursors from bitmaps and icons, files their handles under numbers in the screen's table,
// and checks which cursor appears once the mouse moves over a control. A control holds a number,
// the table maps it to a handle, and ShownOver reports what results. The table belongs to Screen()
// and not to the fixture, so TearDown empties the slots the tests use before it destroys the
// handles collected by Keep.
constexpr TCursor crTestDown = 500; // a custom number the tests fill

// A 32 x 32 picture with a transparent background and an opaque cross through (15, 19).
TOwnedPtr<TBitmap> CrossBitmap() {
    TOwnedPtr<TBitmap> B(New<TBitmap>());
    B->SetPixelFormat(pf32bit);
    B->SetAlphaFormat(afPremultiplied);
    B->SetSize(32, 32);
    for (int I = 0; I < 32; ++I) {
        // Row 19 and column 15 are filled with full alpha, so premultiplied and plain colour
        // values are the same. Pixels not written here make up the transparent background.
        B->ScanLine(19)[I] = 0xFF000080u;
        B->ScanLine(I)[15] = 0xFF000080u;
    }
    return B;
}

class CursorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 200);
        Panel = New<TPanel>(Form);
        Panel->SetBounds(10, 10, 100, 80);
        Panel->SetParent(Form);
        Bevel = New<TBevel>(Form);
        Bevel->SetBounds(150, 10, 100, 80);
        Bevel->SetParent(Form);
        Form->Show();
        Pump();
    }
    void TearDown() override {
        Form->Free();
        // Slots are emptied before the cursors are destroyed, so none is left holding a dead
        // handle for a later test.
        for (TCursor Slot : {crTestDown, TCursor(368), TCursor(369)}) {
            Screen()->SetCursors(Slot, crDefault);
        }
        for (HCURSOR H : Made) {
            DestroyCursor(H);
        }
    }
    void Pump() { Application()->ProcessMessages(); }
    // The cursor shown with the mouse at the control's client point (5, 5).
    HCURSOR ShownOver(TControl* C) {
        // Starting from crNone keeps the cursor of an earlier call from passing as this one's
        // result.
        SetCursor(crNone);
        HeadlessBackend().MouseMove(C->ClientToScreen({5, 5}));
        Pump();
        return GetCursor();
    }
    // Registers a made cursor for destruction in TearDown and returns the handle, so it can wrap
    // the creating call.
    HCURSOR Keep(HCURSOR H) {
        Made.push_back(H);
        return H;
    }

    TForm* Form = nullptr;
    TPanel* Panel = nullptr;
    TBevel* Bevel = nullptr;
    std::vector<HCURSOR> Made;
};

TEST_F(CursorsTest, APictureCursorInASlotIsWhatAControlWithThatCursorShows) {
    TOwnedPtr<TBitmap> Cross = CrossBitmap();
    const HCURSOR Down = Keep(CreateCursorFromBitmap(Cross.get(), {15, 19}));
    // Stock cursor numbers double as handles here, so made handles start at FirstMadeCursor to
    // stay apart from them.
    EXPECT_GE(Down, FirstMadeCursor);
    Screen()->SetCursors(crTestDown, Down);
    EXPECT_EQ(Screen()->Cursors(crTestDown), Down);

    Panel->SetCursor(crTestDown);
    Bevel->SetCursor(crTestDown);
    EXPECT_EQ(ShownOver(Panel), Down) << "a windowed control";
    EXPECT_EQ(ShownOver(Bevel), Down) << "a graphic control, found by its parent";
    EXPECT_EQ(ShownOver(Form), crArrow) << "the form's own cursor elsewhere";

    Screen()->SetCursor(crTestDown);
    EXPECT_EQ(ShownOver(Form), Down) << "the screen's cursor wins over every control";
    // TearDown resets slots but not the screen's own cursor, so it is put back here; left set, it
    // would override the controls in later tests.
    Screen()->SetCursor(crDefault);

    TOwnedPtr<TBitmap> Image(New<TBitmap>());
    TPoint HotSpot;
    ASSERT_TRUE(GetCursorImage(Down, *Image, HotSpot));
    EXPECT_EQ(HotSpot, Point(15, 19));
    ASSERT_EQ(Image->Width(), 32);
    ASSERT_EQ(Image->Height(), 32);
    // Three samples tell the parts apart: (3, 19) is on the horizontal bar, (15, 2) on the
    // vertical one and (3, 3) on neither, where the top byte, the alpha, must be 0.
    EXPECT_EQ(Image->ScanLine(19)[3], 0xFF000080u) << "the cross";
    EXPECT_EQ(Image->ScanLine(2)[15], 0xFF000080u);
    EXPECT_EQ(Image->ScanLine(3)[3] >> 24, 0u) << "the transparent background";
}

TEST_F(CursorsTest, SlotsMayShareOneCursorAndEmptySlotsShowTheDefault) {
    TOwnedPtr<TBitmap> Cross = CrossBitmap();
    const HCURSOR Drag = Keep(CreateCursorFromBitmap(Cross.get(), {0, 0}));
    Screen()->SetCursors(368, Drag);
    // Reading slot 368 yields the handle it holds, and that handle is what slot 369 stores.
    // Refilling 368 below therefore leaves 369 unchanged.
    Screen()->SetCursors(369, Screen()->Cursors(368));
    EXPECT_EQ(Screen()->Cursors(369), Drag);
    Panel->SetCursor(369);
    EXPECT_EQ(ShownOver(Panel), Drag);

    Screen()->SetCursors(368, crMultiDrag);
    EXPECT_EQ(Screen()->Cursors(369), Drag) << "an alias keeps the handle, not the slot";
    Panel->SetCursor(368);
    EXPECT_EQ(ShownOver(Panel), crMultiDrag) << "a slot may name a stock cursor";

    Screen()->SetCursors(368, crDefault);
    EXPECT_EQ(Screen()->Cursors(368), crDefault);
    EXPECT_EQ(ShownOver(Panel), crArrow) << "an empty slot shows the window's own cursor";
}

TEST_F(CursorsTest, StockNumbersAnswerThemselvesAndOnlyCustomNumbersTakeCursors) {
    for (TCursor Stock : {crDefault, crArrow, crDrag, crSizeAll}) {
        SCOPED_TRACE(Stock);
        EXPECT_EQ(Screen()->Cursors(Stock), Stock);
    }
    // A custom number nobody has filled answers crDefault, the same value that empties a slot.
    EXPECT_EQ(Screen()->Cursors(crLastCustom), crDefault);
    // These try both ends of the range: stock numbers cannot be redefined, and crLastCustom is the
    // last number that can be filled.
    for (TCursor Wrong : {crDefault, crDrag, crLastCustom + 1}) {
        SCOPED_TRACE(Wrong);
        EXPECT_THROW(Screen()->SetCursors(Wrong, crArrow), EInvalidOperation);
    }
}

TEST_F(CursorsTest, EmptyOrOversizedImagesRaiseOutOfResources) {
    struct TCase {
        int Width, Height;
        TPoint HotSpot;
        const char* What;
    };
    // Each case breaks one limit. A hot spot must lie inside the image, so for a width of 32 the
    // valid X values are 0 to 31 and both 32 and -1 are refused.
    const TCase Cases[] = {
        {0, 0, {0, 0}, "empty"},
        {MaxCursorSize + 1, 16, {0, 0}, "too wide"},
        {16, MaxCursorSize + 1, {0, 0}, "too high"},
        {32, 32, {32, 5}, "hot spot right of the image"},
        {32, 32, {-1, 5}, "hot spot left of the image"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TOwnedPtr<TBitmap> B(New<TBitmap>());
        B->SetSize(Case.Width, Case.Height);
        EXPECT_THROW(CreateCursorFromBitmap(B.get(), Case.HotSpot), EOutOfResources);
    }
    EXPECT_THROW(CreateCursorFromBitmap(nullptr, {0, 0}), EOutOfResources);
    TOwnedPtr<TIcon> NoImages(New<TIcon>());
    // The icon holds no images, so even index 0 names nothing.
    EXPECT_THROW(CreateCursorFromIcon(NoImages.get(), 0), EOutOfResources);
    TOwnedPtr<TBitmap> Largest(New<TBitmap>());
    Largest->SetSize(MaxCursorSize, MaxCursorSize);
    // The size limit is inclusive: MaxCursorSize in both directions still works, one pixel more
    // does not.
    EXPECT_NO_THROW(Keep(CreateCursorFromBitmap(Largest.get(), {0, 0})));
}

TEST_F(CursorsTest, IconImagesBecomeCursorsWithTheirHotSpots) {
    TOwnedPtr<TBitmap> Cross = CrossBitmap();
    TOwnedPtr<TIcon> Icon(New<TIcon>());
    // The hot spot is stored with the image but used only once the icon is marked as a cursor.
    // Until then the centre counts, 32 / 2 = 16 in each direction.
    Icon->AddImage(Cross.get(), false, {15, 19});
    TPoint HotSpot;
    TOwnedPtr<TBitmap> Image(New<TBitmap>());

    const HCURSOR FromIcon = Keep(CreateCursorFromIcon(Icon.get(), 0));
    ASSERT_TRUE(GetCursorImage(FromIcon, *Image, HotSpot));
    EXPECT_EQ(HotSpot, Point(16, 16)) << "an icon's hot spot is its centre";
    EXPECT_EQ(Image->ScanLine(19)[3], 0xFF000080u);

    Icon->SetCursor(true);
    const HCURSOR FromCursorFile = Keep(CreateCursorFromIcon(Icon.get(), 0));
    ASSERT_TRUE(GetCursorImage(FromCursorFile, *Image, HotSpot));
    EXPECT_EQ(HotSpot, Point(15, 19)) << "a cursor file's image keeps its own";
}

TEST_F(CursorsTest, DestroyedHandlesAreNeverCursorsAgain) {
    TOwnedPtr<TBitmap> Cross = CrossBitmap();
    // Not passed to Keep, because the test destroys this cursor itself.
    const HCURSOR First = CreateCursorFromBitmap(Cross.get(), {1, 1});
    TPoint HotSpot;
    TOwnedPtr<TBitmap> Image(New<TBitmap>());
    EXPECT_TRUE(DestroyCursor(First));
    EXPECT_FALSE(DestroyCursor(First));
    EXPECT_FALSE(GetCursorImage(First, *Image, HotSpot));
    EXPECT_FALSE(DestroyCursor(crArrow)) << "stock cursors are nobody's to destroy";
    const HCURSOR Second = Keep(CreateCursorFromBitmap(Cross.get(), {1, 1}));
    // The new cursor gets a different handle from the one just destroyed, so the stale handle does
    // not come to name it.
    EXPECT_NE(Second, First);
}

} // namespace
} // namespace kx
