// The data grid's look parameter objects: defaults that follow the grid until set (and then stream),
// Assign with the "stored" state, fonts that follow the grid's, the fill and colour-scheme rules,
// and the coupling of the line parameters with the grid's options.
#include "dbgrid/DBGridKxParams.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxStyle.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/Themes.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

// A grid with the data grid's line parameters and counters of what the parameters tell it.
class TParamsTestGrid : public TDBGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TParamsTestGrid>(u"TParamsTestGrid", &TDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGridLineColorsKx* NewGridLineColors() override { return New<TDBGridLineParamsKx>(this); }
    void LayoutChangedNotify() override {
        ++Relayouts;
        TDBGridKx::LayoutChangedNotify();
    }
    void Invalidate() override {
        ++Repaints;
        TDBGridKx::Invalidate();
    }
    TDBGridLineParamsKx* Lines() const {
        return static_cast<TDBGridLineParamsKx*>(TCustomDBAxisGridKx::GridLineParams());
    }

    int Relayouts = 0;
    int Repaints = 0;
};

// A component that streams one of each parameter object, made for its grid.
class TParamsHost : public TComponent {
public:
    static const TClassRef& StaticClass() {
        using H = TParamsHost;
        static const TClassRef Ref = TClassBuilder<H>(u"TParamsHost", &TComponent::StaticClass())
                                         .ClassProp<TDBGridTitleParamsKx>(u"TitleParams", &H::Title)
                                         .ClassProp<TDBGridIndicatorParamsKx>(u"IndicatorParams", &H::Indicator)
                                         .ClassProp<TDBGridFooterParamsKx>(u"FooterParams", &H::Footer)
                                         .ClassProp<TDBGridLineParamsKx>(u"GridLineParams", &H::Lines)
                                         .ClassProp<TGridEmptyDataInfoKx>(u"EmptyDataInfo", &H::EmptyData)
                                         .ClassProp<TGridTreeViewParamsKx>(u"TreeViewParams", &H::TreeView)
                                         .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void MakeParams(TParamsTestGrid* AGrid) {
        FTitle.reset(New<TDBGridTitleParamsKx>(AGrid));
        FIndicator.reset(New<TDBGridIndicatorParamsKx>(AGrid));
        FFooter.reset(New<TDBGridFooterParamsKx>(AGrid));
        FEmptyData.reset(New<TGridEmptyDataInfoKx>(AGrid));
        FTreeView.reset(New<TGridTreeViewParamsKx>(AGrid));
        FLines = AGrid->Lines();
    }
    void Destroy() override {
        FTitle.reset();
        FIndicator.reset();
        FFooter.reset();
        FEmptyData.reset();
        FTreeView.reset();
        TComponent::Destroy();
    }
    TDBGridTitleParamsKx* Title() const { return FTitle.get(); }
    TDBGridIndicatorParamsKx* Indicator() const { return FIndicator.get(); }
    TDBGridFooterParamsKx* Footer() const { return FFooter.get(); }
    TDBGridLineParamsKx* Lines() const { return FLines; }
    TGridEmptyDataInfoKx* EmptyData() const { return FEmptyData.get(); }
    TGridTreeViewParamsKx* TreeView() const { return FTreeView.get(); }

private:
    TOwnedPtr<TDBGridTitleParamsKx> FTitle;
    TOwnedPtr<TDBGridIndicatorParamsKx> FIndicator;
    TOwnedPtr<TDBGridFooterParamsKx> FFooter;
    TOwnedPtr<TGridEmptyDataInfoKx> FEmptyData;
    TOwnedPtr<TGridTreeViewParamsKx> FTreeView;
    TDBGridLineParamsKx* FLines = nullptr; // the grid's
};

class StyleServicesScope {
public:
    explicit StyleServicesScope(bool On) { StyleServices()->SetEnabled(On); }
    ~StyleServicesScope() { StyleServices()->SetEnabled(false); }
};

class DBGridKxParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Grid = New<TParamsTestGrid>(nullptr);
        Host = New<TParamsHost>(nullptr);
        Host->MakeParams(Grid);
    }
    void TearDown() override {
        for (TComponent* C : {static_cast<TComponent*>(CopyHost), static_cast<TComponent*>(Host),
                              static_cast<TComponent*>(CopyGrid), static_cast<TComponent*>(Grid)}) {
            if (C != nullptr) {
                C->Free();
            }
        }
    }
    // A second grid and host that read the host's stream back.
    TParamsHost* StreamedCopy() {
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        WriteComponentToStream(*Stream, Host);
        CopyGrid = New<TParamsTestGrid>(nullptr);
        CopyHost = New<TParamsHost>(nullptr);
        CopyHost->MakeParams(CopyGrid);
        Stream->SetPosition(0);
        ReadComponentFromStream(*Stream, CopyHost);
        return CopyHost;
    }

    TParamsTestGrid* Grid = nullptr;
    TParamsHost* Host = nullptr;
    TParamsTestGrid* CopyGrid = nullptr;
    TParamsHost* CopyHost = nullptr;
};

// A grid that sets nothing: titles and indicator take the grid's fixed colour, lines by the line
// options and the dark line colour; footers the grid's colour and the data lines' colour. A stream
// of the untouched objects carries none of these, so the copy still follows its own grid: a
// default written out by mistake would freeze it at the old grid's value.
TEST_F(DBGridKxParamsTest, UnsetValuesFollowTheGridAndDoNotStream) {
    Grid->SetFixedColor(clMaroon);
    EXPECT_EQ(Host->Title()->Color(), clMaroon);
    EXPECT_EQ(Host->Indicator()->Color(), clMaroon);
    EXPECT_EQ(Host->Footer()->GetColor(), Grid->Color());
    EXPECT_EQ(Host->Title()->SecondColor(), Grid->Color());
    const TColor Dark = Grid->Lines()->GetDarkColor();
    EXPECT_EQ(Host->Title()->GetHorzLineColor(), Dark);
    EXPECT_EQ(Host->Indicator()->GetVertLineColor(), Dark);
    EXPECT_EQ(Host->Footer()->GetHorzLineColor(), Grid->Lines()->ActualDataHorzColor());
    EXPECT_TRUE(Host->Title()->HorzLines());
    EXPECT_TRUE(Host->Lines()->DataVertLines());

    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowLines});
    EXPECT_FALSE(Host->Title()->HorzLines());
    EXPECT_FALSE(Host->Indicator()->HorzLines());
    EXPECT_FALSE(Host->Footer()->HorzLines());
    EXPECT_FALSE(Host->Lines()->DataHorzLines());
    EXPECT_TRUE(Host->Title()->VertLines());

    TParamsHost* Copy = StreamedCopy();
    CopyGrid->SetFixedColor(clNavy);
    EXPECT_EQ(Copy->Title()->Color(), clNavy);
    EXPECT_EQ(Copy->Indicator()->Color(), clNavy);
    EXPECT_TRUE(Copy->Title()->HorzLines()) << "the copy's grid still has dgRowLines";
    EXPECT_TRUE(Copy->Lines()->DataHorzLines());
    EXPECT_FALSE(Copy->Title()->ColorStored());
    EXPECT_FALSE(Copy->Title()->HorzLinesStored());
    EXPECT_FALSE(Copy->Lines()->DataHorzLinesStored());
    EXPECT_TRUE(Copy->Title()->ParentFont());
    EXPECT_EQ(Copy->Title()->VTitleMargin(), 10);
    EXPECT_EQ(Copy->Indicator()->RecNoShowStep(), 1);
    EXPECT_TRUE(Copy->TreeView()->ShowTreeLines());
    EXPECT_EQ(Copy->Lines()->VertEmptySpaceStyle(), dessGradiendKx);
}

// Every setting written comes back from a stream, a set value equal to the default included.
TEST_F(DBGridKxParamsTest, WrittenSettingsStreamOutAndBack) {
    TDBGridTitleParamsKx* T = Host->Title();
    T->SetColor(Grid->FixedColor()); // set to what it read: still the title's own from now on
    T->SetFillStyle(cfstGradientKx);
    T->SetHorzLines(false);
    T->SetVertLineColor(clRed);
    T->SetMultiTitle(true);
    T->SetRowLines(2);
    T->SetVTitleMargin(4);
    T->SetSortMarkerStyle(smstSolidKx);
    T->Font()->SetName(u"Arial");
    T->Font()->SetStyle(TFontStyles{fsBold});
    Host->Indicator()->SetColor(clYellow);
    Host->Indicator()->SetRecNoShowStep(5);
    Host->Indicator()->SetVertLines(false);
    Host->Footer()->SetColor(clAqua);
    Host->Footer()->SetRowHeight(30);
    Host->Footer()->Font()->SetHeight(-20);
    Host->Lines()->SetDataHorzLines(false);
    Host->Lines()->SetColorScheme(glcsFlatKx);
    Host->Lines()->SetDarkColor(clGreen);
    Host->Lines()->SetHorzEmptySpaceStyle(deshExtendGridWideSpaceKx);
    Host->EmptyData()->SetActive(true);
    Host->EmptyData()->SetText(u"Пусто");
    Host->EmptyData()->Font()->SetColor(clRed);
    Host->TreeView()->SetGlyphStyle(tvgsClassicKx);
    Host->TreeView()->SetShowTreeLines(false);

    TParamsHost* Copy = StreamedCopy();
    CopyGrid->SetFixedColor(clNavy);
    const TDBGridTitleParamsKx* C = Copy->Title();
    EXPECT_EQ(C->Color(), Grid->FixedColor()) << "a set title colour no longer follows the grid";
    EXPECT_EQ(C->FillStyle(), cfstGradientKx);
    EXPECT_FALSE(C->HorzLines());
    EXPECT_TRUE(C->HorzLinesStored());
    EXPECT_EQ(C->VertLineColor(), clRed);
    EXPECT_TRUE(C->MultiTitle());
    EXPECT_EQ(C->RowLines(), 2);
    EXPECT_EQ(C->VTitleMargin(), 4);
    EXPECT_EQ(C->SortMarkerStyle(), smstSolidKx);
    EXPECT_FALSE(C->ParentFont());
    EXPECT_EQ(C->Font()->Name(), u"Arial");
    EXPECT_TRUE(C->Font()->Style() == TFontStyles{fsBold});
    EXPECT_EQ(Copy->Indicator()->Color(), clYellow);
    EXPECT_EQ(Copy->Indicator()->RecNoShowStep(), 5);
    EXPECT_FALSE(Copy->Indicator()->VertLines());
    EXPECT_EQ(Copy->Footer()->Color(), clAqua);
    EXPECT_EQ(Copy->Footer()->RowHeight(), 30);
    EXPECT_FALSE(Copy->Footer()->ParentFont());
    EXPECT_EQ(Copy->Footer()->Font()->Height(), -20);
    EXPECT_FALSE(Copy->Lines()->DataHorzLines());
    EXPECT_TRUE(Copy->Lines()->DataHorzLinesStored());
    EXPECT_EQ(Copy->Lines()->ColorScheme(), glcsFlatKx);
    EXPECT_EQ(Copy->Lines()->DarkColor(), clGreen);
    EXPECT_EQ(Copy->Lines()->HorzEmptySpaceStyle(), deshExtendGridWideSpaceKx);
    EXPECT_TRUE(Copy->EmptyData()->Active());
    EXPECT_EQ(Copy->EmptyData()->Text(), u"Пусто");
    EXPECT_FALSE(Copy->EmptyData()->ParentFont());
    EXPECT_EQ(Copy->EmptyData()->Font()->Color(), clRed);
    EXPECT_EQ(Copy->TreeView()->GlyphStyle(), tvgsClassicKx);
    EXPECT_FALSE(Copy->TreeView()->ShowTreeLines());
}

// Assign copies whether a value is the object's own: an unset source value makes the destination
// follow the grid again, a set one is set in the destination even when it equals the default.
TEST_F(DBGridKxParamsTest, AssignCopiesTheStoredState) {
    TOwnedPtr<TDBGridTitleParamsKx> Source(New<TDBGridTitleParamsKx>(Grid));
    Source->SetSecondColor(Grid->Color());
    Source->SetVertLines(false);
    Source->Font()->SetName(u"Arial");
    TDBGridTitleParamsKx* Dest = Host->Title();
    Dest->SetColor(clRed);
    Dest->SetHorzLines(false);

    Dest->Assign(Source.get());
    EXPECT_FALSE(Dest->ColorStored());
    EXPECT_FALSE(Dest->HorzLinesStored());
    EXPECT_TRUE(Dest->SecondColorStored());
    EXPECT_FALSE(Dest->VertLines());
    EXPECT_FALSE(Dest->ParentFont());
    EXPECT_EQ(Dest->Font()->Name(), u"Arial");
    Grid->SetFixedColor(clTeal);
    Grid->SetColor(clCream);
    EXPECT_EQ(Dest->Color(), clTeal);
    EXPECT_TRUE(Dest->HorzLines());
    EXPECT_NE(Dest->SecondColor(), clCream);

    TOwnedPtr<TDBGridIndicatorParamsKx> Ind(New<TDBGridIndicatorParamsKx>(Grid));
    Ind->SetColor(clLime);
    Host->Indicator()->SetHorzLines(false);
    Host->Indicator()->Assign(Ind.get());
    EXPECT_EQ(Host->Indicator()->Color(), clLime);
    EXPECT_FALSE(Host->Indicator()->HorzLinesStored());

    TOwnedPtr<TDBGridFooterParamsKx> Foot(New<TDBGridFooterParamsKx>(Grid));
    Host->Footer()->Font()->SetHeight(-30);
    Host->Footer()->Assign(Foot.get());
    EXPECT_TRUE(Host->Footer()->ParentFont());
    EXPECT_EQ(Host->Footer()->Font()->Height(), Grid->Font()->Height()) << "the grid's font again";
}

// A hand-made change of a title or footer font leaves the grid's font behind (and relays out the
// titles); ParentFont set again copies the grid's font back. Refreshing from the grid is quiet.
TEST_F(DBGridKxParamsTest, FontsFollowTheGridUntilChangedByHand) {
    TDBGridTitleParamsKx* T = Host->Title();
    Grid->Font()->SetHeight(-15);
    T->RefreshParentFont();
    Host->Footer()->RefreshParentFont();
    EXPECT_EQ(T->Font()->Height(), -15);
    EXPECT_TRUE(T->ParentFont()) << "the grid's own refresh does not count as a change by hand";
    EXPECT_TRUE(Host->Footer()->ParentFont());

    const int Before = Grid->Relayouts;
    T->Font()->SetHeight(-25);
    EXPECT_FALSE(T->ParentFont());
    EXPECT_GT(Grid->Relayouts, Before);
    Grid->Font()->SetHeight(-12);
    T->RefreshParentFont();
    EXPECT_EQ(T->Font()->Height(), -25);
    T->SetParentFont(true);
    EXPECT_EQ(T->Font()->Height(), -12);

    TGridEmptyDataInfoKx* E = Host->EmptyData();
    EXPECT_EQ(E->Font()->Color(), clGray);
    Grid->Font()->SetName(u"Arial");
    E->RefreshDefaultFont();
    EXPECT_EQ(E->Font()->Name(), u"Arial");
    EXPECT_EQ(E->Font()->Color(), clGray) << "the info keeps its own colour";
    E->Font()->SetHeight(-30);
    EXPECT_FALSE(E->ParentFont());
}

// Leaving dessNonKx switches dghExtendVertLines and the base grid's extended lines on, returning
// switches them off; GridBoundaries draws the contra boundaries without the line options.
TEST_F(DBGridKxParamsTest, LineParametersCoupleWithTheGridOptions) {
    TDBGridLineParamsKx* L = Grid->Lines();
    L->PutVertEmptySpaceStyle(dessNonKx);
    EXPECT_FALSE(Grid->OptionsKx().Contains(dghExtendVertLines));
    EXPECT_FALSE(Grid->TCustomGridKx::Options().Contains(goExtendVertLinesKx));
    L->PutVertEmptySpaceStyle(dessSolidKx);
    EXPECT_TRUE(Grid->OptionsKx().Contains(dghExtendVertLines));
    EXPECT_TRUE(Grid->TCustomGridKx::Options().Contains(goExtendVertLinesKx));
    EXPECT_EQ(L->VertEmptySpaceStyle(), dessSolidKx);

    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowLines, dgColLines});
    EXPECT_FALSE(Grid->TCustomGridKx::Options().Contains(goContraHorzBoundaryLineKx));
    L->PutGridBoundaries(true);
    EXPECT_TRUE(Grid->TCustomGridKx::Options().Contains(goContraHorzBoundaryLineKx));
    EXPECT_TRUE(Grid->TCustomGridKx::Options().Contains(goContraVertBoundaryLineKx));
    L->PutGridBoundaries(false);
    EXPECT_FALSE(Grid->TCustomGridKx::Options().Contains(goContraVertBoundaryLineKx));
}

struct FillCase {
    bool Styles, Fixed3D, Flat, ClassicGradient;
    TGridCellFillStyleKx Set, Title, Indicator;
    const char* What;
};

constexpr FillCase FillCases[] = {
    {false, true, false, false, cfstDefaultKx, cfstSolidKx, cfstSolidKx, "classic look: solid"},
    {true, true, false, false, cfstDefaultKx, cfstThemedKx, cfstThemedKx, "styles and 3-D: themed"},
    {true, true, true, false, cfstDefaultKx, cfstGradientKx, cfstGradientKx, "styles, 3-D, flat: gradient"},
    {true, false, false, false, cfstDefaultKx, cfstSolidKx, cfstSolidKx, "styles without 3-D: solid"},
    {false, true, false, false, cfstThemedKx, cfstGradientKx, cfstThemedKx, "themed without styles"},
    {false, false, false, false, cfstThemedKx, cfstSolidKx, cfstThemedKx, "themed without styles or 3-D"},
    {false, true, false, false, cfstGradientKx, cfstSolidKx, cfstSolidKx, "gradient without styles"},
    {false, true, false, true, cfstGradientKx, cfstGradientKx, cfstGradientKx, "gradient the style allows"},
    {true, false, false, false, cfstGradientKx, cfstGradientKx, cfstGradientKx, "gradient with styles"},
};

TEST_F(DBGridKxParamsTest, FixedAreaFillStyleInForce) {
    TDBGridKxStyle* Style = New<TDBGridKxStyle>(nullptr);
    Grid->SetStyle(Style);
    for (const FillCase& Case : FillCases) {
        SCOPED_TRACE(Case.What);
        StyleServicesScope Styles(Case.Styles);
        Grid->SetOptionsKx(Case.Fixed3D ? Grid->OptionsKx() | TDBGridKxOptions{dghFixed3D}
                                        : Grid->OptionsKx() - TDBGridKxOptions{dghFixed3D});
        Grid->SetFlat(Case.Flat);
        Style->SetGradientEnabledInClassicTheme(Case.ClassicGradient);
        Host->Title()->SetFillStyle(Case.Set);
        Host->Indicator()->SetFillStyle(Case.Set);
        EXPECT_EQ(Host->Title()->GetActualFillStyle(), Case.Title);
        EXPECT_EQ(Host->Indicator()->GetActualFillStyle(), Case.Indicator);
    }
    Grid->SetStyle(nullptr);
    Style->Free();
}

// The footer's default fill follows dghFooter3D, not dghFixed3D.
TEST_F(DBGridKxParamsTest, FooterFillFollowsFooter3D) {
    StyleServicesScope Styles(true);
    TDBGridFooterParamsKx* F = Host->Footer();
    EXPECT_EQ(F->GetActualFillStyle(), cfstSolidKx);
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghFooter3D});
    EXPECT_EQ(F->GetActualFillStyle(), cfstThemedKx);
    Grid->SetFlat(true);
    EXPECT_EQ(F->GetActualFillStyle(), cfstGradientKx);
}

// The scheme in force: the set one; else themed under a themed title fill, flat with style services
// or a flat grid, else classic. The contra areas' vertical line is bright over a window-coloured
// footer without a 3-D frame, else dark.
TEST_F(DBGridKxParamsTest, ActualColorSchemeAndContraLine) {
    TDBGridLineParamsKx* L = Grid->Lines();
    EXPECT_EQ(L->GetActualColorScheme(), glcsClassicKx);
    Grid->SetFlat(true);
    EXPECT_EQ(L->GetActualColorScheme(), glcsFlatKx);
    L->SetColorScheme(glcsClassicKx);
    EXPECT_EQ(L->GetActualColorScheme(), glcsClassicKx);
    L->SetColorScheme(glcsDefaultKx);
    Grid->SetFlat(false);
    Grid->SetOptionsKx(Grid->OptionsKx() - TDBGridKxOptions{dghFixed3D}); // titles fill solid, not themed
    {
        StyleServicesScope Styles(true);
        EXPECT_EQ(L->GetActualColorScheme(), glcsFlatKx);
    }

    EXPECT_EQ(L->GetVertAreaContraVertColor(), L->GetBrightColor());
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghFooter3D});
    EXPECT_EQ(L->GetVertAreaContraVertColor(), L->GetDarkColor());
}

// The title image list's changes repaint the grid; a list freed first leaves nothing dangling once
// the grid forgets it.
TEST_F(DBGridKxParamsTest, TitleImagesRepaintTheGridOnChange) {
    TImageList* Images = New<TImageList>(nullptr);
    Host->Title()->SetImages(Images);
    const int Before = Grid->Repaints;
    Images->SetWidth(20);
    EXPECT_GT(Grid->Repaints, Before);
    Host->Title()->ImagesRemoved(Images);
    EXPECT_EQ(Host->Title()->Images(), nullptr);
    const int After = Grid->Repaints;
    Images->SetWidth(24);
    EXPECT_EQ(Grid->Repaints, After);
    Images->Free();

    // Freed while the titles still show it: they read no list and a later write reaches no freed
    // memory, whether or not the grid passed the removal on.
    TImageList* Gone = New<TImageList>(nullptr);
    Host->Title()->SetImages(Gone);
    Gone->Free();
    EXPECT_EQ(Host->Title()->Images(), nullptr);
    TImageList* Next = New<TImageList>(nullptr);
    Host->Title()->SetImages(Next);
    EXPECT_EQ(Host->Title()->Images(), Next);
    Next->Free();
}

} // namespace
} // namespace kx::test
