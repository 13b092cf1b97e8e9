#include "GraphicsTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {
namespace {

class GraphicsImageListTest : public GraphicsTest {
protected:
    void SetUp() override {
        List.reset(New<TImageList>(nullptr));
        // Two 16 x 16 images side by side: a red square on fuchsia, then a blue one.
        auto Strip = MakeBitmap(32, 16);
        Strip->Canvas()->Brush()->SetColor(clFuchsia);
        Strip->Canvas()->FillRect(TRect{0, 0, 32, 16});
        Strip->Canvas()->Brush()->SetColor(clRed);
        Strip->Canvas()->FillRect(TRect{4, 4, 12, 12});
        Strip->Canvas()->Brush()->SetColor(clBlue);
        Strip->Canvas()->FillRect(TRect{20, 4, 28, 12});
        EXPECT_EQ(List->AddMasked(Strip.get(), clFuchsia), 0);
        Target = MakeBitmap(40, 20);
        Target->Canvas()->Brush()->SetColor(clGreen);
        Target->Canvas()->FillRect(TRect{0, 0, 40, 20});
    }
    TOwned<TImageList> List;
    TOwned<TBitmap> Target;
};

TEST_F(GraphicsImageListTest, MaskedImagesDrawOnlyTheirOpaquePixels) {
    EXPECT_EQ(List->Count(), 2);
    List->Draw(Target->Canvas(), 0, 0, 0);
    List->Draw(Target->Canvas(), 20, 0, 1);
    EXPECT_EQ(Px(*Target, 6, 6), ColorToRGB(clRed));
    EXPECT_EQ(Px(*Target, 1, 1), ColorToRGB(clGreen));
    EXPECT_EQ(Px(*Target, 26, 6), ColorToRGB(clBlue));
    List->Delete(0);
    EXPECT_EQ(List->Count(), 1);
    auto Bmp = MakeBitmap(1, 1);
    ASSERT_TRUE(List->GetBitmap(0, Bmp.get()));
    EXPECT_EQ(Px(*Bmp, 6, 6), ColorToRGB(clBlue));
    EXPECT_FALSE(List->GetBitmap(5, Bmp.get()));
    List->Clear();
    EXPECT_EQ(List->Count(), 0);
}

TEST_F(GraphicsImageListTest, DisabledBlendedAndBackgroundForms) {
    List->Draw(Target->Canvas(), 0, 0, 0, false);
    EXPECT_EQ(Px(*Target, 6, 6), ColorToRGB(clBtnShadow));
    EXPECT_EQ(Px(*Target, 12, 12), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(Px(*Target, 1, 1), ColorToRGB(clGreen));
    ImageList_DrawEx(List.get(), 0, Target->Canvas()->Handle(), 20, 0, 0, 0, CLR_NONE, ColorToRGB(clBlue), ILD_BLEND50);
    const TColorRef Mixed = Px(*Target, 26, 6);
    EXPECT_NEAR(GetRValue(Mixed), 128, 2);
    EXPECT_NEAR(GetBValue(Mixed), 127, 2);
    ImageList_DrawEx(List.get(), 0, Target->Canvas()->Handle(), 20, 0, 0, 0, ColorToRGB(clYellow), CLR_NONE,
                     ILD_NORMAL);
    EXPECT_EQ(Px(*Target, 21, 1), ColorToRGB(clYellow));
}

// A disabled image turned every opaque pixel into the shadow colour, so a page glyph (black
// outline, white paper) became a flat grey block. The emboss takes only the dark pixels.
TEST_F(GraphicsImageListTest, DisabledFormEmbossesOnlyTheDarkLines) {
    auto Page = MakeBitmap(16, 16);
    Page->Canvas()->Brush()->SetColor(clFuchsia);
    Page->Canvas()->FillRect(TRect{0, 0, 16, 16});
    Page->Canvas()->Brush()->SetColor(clBlack);
    Page->Canvas()->FillRect(TRect{2, 2, 12, 14});
    Page->Canvas()->Brush()->SetColor(clWhite);
    Page->Canvas()->FillRect(TRect{3, 3, 11, 13});
    Page->Canvas()->Brush()->SetColor(clBtnFace);
    Page->Canvas()->FillRect(TRect{5, 5, 9, 9});
    List->Clear();
    ASSERT_EQ(List->AddMasked(Page.get(), clFuchsia), 0);
    List->Draw(Target->Canvas(), 0, 0, 0, false);
    const struct {
        int X, Y;
        TColor Expected;
        const char* What;
    } Cases[] = {
        {2, 2, clBtnShadow, "outline's corner"},
        {11, 8, clBtnShadow, "right outline"},
        {4, 12, clGreen, "white paper drops out"},
        {6, 6, clGreen, "a face-coloured patch drops out"},
        {3, 3, clBtnHighlight, "highlight under the outline, inside"},
        {12, 8, clBtnHighlight, "highlight right of the right outline"},
        {8, 14, clBtnHighlight, "highlight under the bottom outline"},
        {14, 14, clGreen, "transparent corner"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Px(*Target, Case.X, Case.Y), ColorToRGB(Case.Expected));
    }
}

// Every registered link hears a change, in registration order, before the list's own OnChange;
// an unregistered one no longer does, and a link moved to another list hears only that one.
TEST_F(GraphicsImageListTest, ChangeLinksHearTheirListBeforeItsOnChange) {
    std::vector<std::string> Heard;
    List->OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, List.get());
        Heard.push_back("OnChange");
    };
    TOwned<TChangeLink> A(New<TChangeLink>());
    TOwned<TChangeLink> B(New<TChangeLink>());
    A->OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, List.get());
        Heard.push_back("A");
    };
    B->OnChange = [&](TObject*) { Heard.push_back("B"); };
    List->RegisterChanges(A.get());
    List->RegisterChanges(B.get());
    List->RegisterChanges(A.get()); // again: still told once
    EXPECT_EQ(A->Sender(), List.get());
    List->Delete(0);
    EXPECT_EQ(Heard, (std::vector<std::string>{"A", "B", "OnChange"}));

    Heard.clear();
    List->UnRegisterChanges(A.get());
    EXPECT_EQ(A->Sender(), nullptr);
    List->Clear();
    EXPECT_EQ(Heard, (std::vector<std::string>{"B", "OnChange"}));

    Heard.clear();
    TOwned<TImageList> Other(New<TImageList>(nullptr));
    Other->RegisterChanges(B.get());
    EXPECT_EQ(B->Sender(), Other.get());
    List->SetWidth(20);
    EXPECT_EQ(Heard, (std::vector<std::string>{"OnChange"})) << "B moved to the other list";
    Other->SetWidth(20);
    EXPECT_EQ(Heard, (std::vector<std::string>{"OnChange", "B"}));
}

// Either side may go first. A link freed before its list leaves the list (a later change must not
// reach freed memory); a list freed before its links leaves them without a sender, and freeing
// them then must not reach the freed list. A handler freeing another link mid-notification stops
// that link from being told.
TEST_F(GraphicsImageListTest, ChangeLinksAndListsMayBeFreedInEitherOrder) {
    int Told = 0;
    TChangeLink* Early = New<TChangeLink>();
    TChangeLink* Late = New<TChangeLink>();
    TChangeLink* Victim = New<TChangeLink>();
    Early->OnChange = [&](TObject*) {
        ++Told;
        FreeAndNil(Victim);
    };
    Victim->OnChange = [&](TObject*) { ADD_FAILURE() << "a link freed during the notification was told"; };
    Late->OnChange = [&](TObject*) { ++Told; };
    List->RegisterChanges(Early);
    List->RegisterChanges(Victim);
    List->RegisterChanges(Late);
    List->Delete(0);
    EXPECT_EQ(Told, 2);
    EXPECT_EQ(Victim, nullptr);

    Early->Free();
    List->Delete(0);
    EXPECT_EQ(Told, 3) << "only the late link is left";

    List.reset();
    EXPECT_EQ(Late->Sender(), nullptr);
    Late->Free(); // must not reach the freed list
}

} // namespace
} // namespace kx::test
