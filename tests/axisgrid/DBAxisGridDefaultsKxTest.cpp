// Tests of the grid-wide defaults (titles, lines, border), the shared default object with a
// column's system menu and the unit's start-up with its cursors.
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "editors/DBCtrlsKx.h"
#include "editors/MemoEditFormsKx.h"
#include "editors/PictureEditProcKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Themes.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace kx::test {
namespace {

// Flattens the top level of a menu to UTF-8 captions in display order, so that a whole menu can be
// compared with one literal list. A separator shows up as "-", and sub-items are not visited.
std::vector<std::string> Captions(TPopupMenu* Menu) {
    std::vector<std::string> Result;
    for (int I = 0; I < Menu->Items()->Count(); ++I) {
        Result.push_back(Utf8(Menu->Items()->Items(I)->Caption()));
    }
    return Result;
}

// Leaves the grid with a single bar, bound to a graphic blob field, so that menu and picture tests
// start from a known column. Tests that need text or number columns add their own bars after it.
class DefaultsFixture : public AxisGridFixture {
protected:
    void SetUp() override {
        AxisGridFixture::SetUp();
        // Runs again for each test. That is harmless because a repeated start-up keeps the shared
        // object, as the last test checks.
        InitDBAxisGridUnitKx();
        // The field goes into the table's structure before OpenWithRows, so the opened table
        // already has it when the bar is bound by name.
        auto* Picture = Table->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
        Picture->SetFieldName(u"Picture");
        Picture->SetBlobType(ftGraphic);
        OpenWithRows();
        Bind();
        Grid->SetDrawGraphicData(true);
        // Clearing and adding sit in one BeginLayout/EndLayout pair, so the bars are replaced as
        // one layout change.
        Grid->BeginLayout();
        Grid->AxisBars()->Clear();
        Bar = Grid->AxisBars()->Add();
        Bar->SetFieldName(u"Picture");
        Grid->EndLayout();
    }
    // The bitmap is destroyed on return, so the tests rely on the clipboard holding its own data
    // and not a reference to this object.
    void PutBitmapOnClipboard() {
        const std::unique_ptr<TBitmap> Image(New<TBitmap>());
        Image->SetSize(4, 4);
        Clipboard()->Assign(Image.get());
    }
    // Writes straight to the dataset and posts, so a value can be set even while the bar is
    // read-only. The table must accept Edit; afterwards the record is stored and out of edit.
    void SetPicture() {
        const std::unique_ptr<TBitmap> Image(New<TBitmap>());
        Image->SetSize(4, 4);
        TMemoryStream Stream;
        Image->SaveToStream(Stream);
        // Saving leaves the stream position at its end, so it is set back to the first byte for
        // the load.
        Stream.Seek(0, soBeginning);
        Table->Edit();
        static_cast<TBlobField*>(Table->FieldByName(u"Picture"))->LoadFromStream(Stream);
        Table->Post();
    }

    // Belongs to the grid's bar collection; the fixture only borrows it. Clearing the bars would
    // leave it dangling.
    TAxisBarKx* Bar = nullptr;
};

// Copy is listed in every row. Cut, Delete and Load... need a modifiable bar, Paste needs that and
// a bitmap on the clipboard, and Save... needs a value. The first row shows that a bitmap alone
// does not bring Paste: the bar is read-only, so just "Copy" and the separator remain.
TEST_F(DefaultsFixture, TheSystemMenuOfAPictureColumnFollowsRightsClipboardAndValue) {
    ASSERT_EQ(Bar->GetBarType(), ctGraphicData);
    struct Case {
        const char* Name;
        bool ReadOnly;
        bool Bitmap;
        bool Value;
        std::vector<std::string> Expected;
    };
    const Case Cases[] = {
        {"read-only, null", true, true, false, {"Copy", "-"}},
        {"read-only, set", true, false, true, {"Copy", "-", "Save..."}},
        {"modifiable, no bitmap, null", false, false, false, {"Cut", "Copy", "Delete", "-", "Load..."}},
        {"modifiable, bitmap, set", false, true, true, {"Cut", "Copy", "Paste", "Delete", "-", "Load...", "Save..."}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Rights, clipboard and value are all set anew in each row, because the previous row's
        // state is still there. Row three, for instance, has to get rid of the picture that row
        // two stored.
        Bar->SetReadOnly(C.ReadOnly);
        if (C.Bitmap) {
            PutBitmapOnClipboard();
        } else {
            // Replaces whatever bitmap an earlier step left, so the clipboard offers text and no
            // picture.
            Clipboard()->SetAsText(u"text only");
        }
        if (C.Value) {
            SetPicture();
        } else {
            Table->Edit();
            Table->FieldByName(u"Picture")->Clear();
            Table->Post();
        }
        EXPECT_EQ(Captions(Bar->GetPopupMenu()), C.Expected);
        // The first item is Copy or Cut depending on the rights, and both must link back to this
        // bar, since the link tells an item which column it works on. A wrong item class gives
        // null here and stops the test.
        auto* Item = dynamic_cast<TAxisBarKxMenuItem*>(Bar->GetSystemPopupMenu()->Items()->Items(0));
        ASSERT_NE(Item, nullptr);
        EXPECT_EQ(Item->AxisBar, Bar);
    }
}

// Fetches the menu again before each further click, because its items depend on the clipboard and
// the field at the time of the call. Paste, for example, is there only once the bitmap has been
// put on the clipboard.
TEST_F(DefaultsFixture, MenuItemsActOnTheBar) {
    Bar->SetReadOnly(false);
    SetPicture();
    TPopupMenu* Menu = Bar->GetPopupMenu();
    // Overwrites the clipboard first, so a bitmap found there afterwards can only come from the
    // Copy click.
    Clipboard()->SetAsText(u"");
    Menu->Items()->Find(u"Copy")->Click();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP)) << "a picture column copies its picture";
    Menu = Bar->GetPopupMenu();
    Menu->Items()->Find(u"Delete")->Click();
    EXPECT_TRUE(Table->FieldByName(u"Picture")->IsNull());
    // Delete changed the record without storing it. Posting makes the null value permanent, so the
    // later check for a value proves the paste.
    Table->Post();
    PutBitmapOnClipboard();
    Menu = Bar->GetPopupMenu();
    Menu->Items()->Find(u"Paste")->Click();
    EXPECT_FALSE(Table->FieldByName(u"Picture")->IsNull()) << "the clipboard's bitmap was pasted";
    // The pasted picture is still an unposted edit; cancelling takes the record out of edit before
    // the tear-down.
    Table->Cancel();
}

// Fault: the menu of a bar that takes text offered Paste whenever a picture was on the clipboard,
// and its paste read a clipboard holding the picture alone as an empty text: Name "Ann" became
// empty, Code 10 Null, a pick-list City "Oslo" empty, a key-list Code Null. Paste is offered only
// where the cell takes what the clipboard holds (a picture bar a picture, any other cell a text),
// and a paste of nothing the cell takes beeps and changes nothing.
TEST_F(DefaultsFixture, PasteIsOfferedAndRunsOnlyWhereTheCellTakesWhatTheClipboardHolds) {
    Grid->BeginLayout();
    TAxisBarKx* Name = Grid->AxisBars()->Add();
    Name->SetFieldName(u"Name");
    TAxisBarKx* Code = Grid->AxisBars()->Add();
    Code->SetFieldName(u"Code");
    TAxisBarKx* City = Grid->AxisBars()->Add();
    City->SetFieldName(u"City");
    City->PickList()->SetCommaText(u"Oslo,Rome");
    // A second bar on the Code field, this time with keys and texts paired by position: 10 is
    // shown as "ten" and 20 as "twenty". Having both lists is what makes it a ctKeyPickList, as
    // asserted below.
    TAxisBarKx* KeyCode = Grid->AxisBars()->Add();
    KeyCode->SetFieldName(u"Code");
    KeyCode->KeyList()->SetCommaText(u"10,20");
    KeyCode->PickList()->SetCommaText(u"ten,twenty");
    Grid->EndLayout();
    ASSERT_EQ(KeyCode->GetBarType(), ctKeyPickList);
    enum TClip { PictureAlone, TextAlone, TextAndPicture, Nothing };
    struct TCase {
        const char* What;
        TAxisBarKx* Bar;
        TClip Clip;
        bool Offered;
    };
    const TCase Cases[] = {
        {"a text cell, a picture alone", Name, PictureAlone, false},
        {"a number cell, a picture alone", Code, PictureAlone, false},
        {"a pick-list cell, a picture alone", City, PictureAlone, false},
        {"a key-list cell, a picture alone", KeyCode, PictureAlone, false},
        {"a text cell, nothing", Name, Nothing, false},
        {"a text cell, a text and a picture", Name, TextAndPicture, true},
        {"a key-list cell, a text alone", KeyCode, TextAlone, true},
        {"a picture cell, a text alone", Bar, TextAlone, false},
        {"a picture cell, a text and a picture", Bar, TextAndPicture, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // Goes back to the record holding Ann, 10 and Oslo, which the unchanged-value checks below
        // compare with.
        Table->First();
        Clipboard()->Clear();
        // Keeps the clipboard open over both writes so that text and picture are held together.
        // With separate openings the second write would empty the clipboard and replace the first.
        // The Clear before it gives the "nothing" row an empty clipboard.
        Clipboard()->Open();
        if (C.Clip == TextAlone || C.Clip == TextAndPicture) {
            // This is one of the key-list bar's pick texts, so that cell can take it as well as a
            // plain text cell can.
            Clipboard()->SetAsText(u"twenty");
        }
        if (C.Clip == PictureAlone || C.Clip == TextAndPicture) {
            PutBitmapOnClipboard();
        }
        Clipboard()->Close();
        const std::vector<std::string> Items = Captions(C.Bar->GetPopupMenu());
        EXPECT_EQ(std::count(Items.begin(), Items.end(), "Paste"), C.Offered ? 1 : 0);
        // Rows that offer Paste are checked for the menu item alone; the paste itself runs below
        // just for the refused rows.
        if (C.Offered) {
            continue;
        }
        // The beep counter runs on across calls, so the check is on the increase by one and not on
        // an absolute number.
        const int Beeps = HeadlessBackend().BeepCount();
        // Called directly because the menu has no Paste item in these rows. The refusal must
        // therefore sit in the paste itself and not just in the menu. Browse state afterwards
        // shows that the record was not left in edit.
        C.Bar->PasteValueFromClipboard();
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Ann");
        EXPECT_EQ(Table->FieldByName(u"Code")->AsString(), u"10");
        EXPECT_EQ(Table->FieldByName(u"City")->AsString(), u"Oslo");
        EXPECT_TRUE(Table->FieldByName(u"Picture")->IsNull());
    }
}

// Writes a real 5 by 3 bitmap to the temporary directory and lets a hook answer the open dialog,
// so the whole path from dialog to field runs without a user.
TEST_F(DefaultsFixture, LoadPictureReadsTheChosenFileIntoTheField) {
    const String Path = Utf8ToUtf16(::testing::TempDir() + "kx_axisgrid_load_picture.bmp");
    {
        const std::unique_ptr<TBitmap> Image(New<TBitmap>());
        Image->SetSize(5, 3);
        Image->SaveToFile(Path);
    }
    String Title;
    // Returning true stands for the user's confirmation. The hook captures Title and Path by
    // reference, so it has to be taken out again while both still exist.
    TOpenDialogHook Old = SetOpenDialogHook([&](TOpenDialog& Dialog) {
        Title = Dialog.Title();
        Dialog.SetFileName(Path);
        return true;
    });
    Bar->LoadFromFileDialog();
    SetOpenDialogHook(Old);
    EXPECT_EQ(Title, u"Load Picture");
    EXPECT_FALSE(Table->FieldByName(u"Picture")->IsNull());
    Table->Cancel();
}

// Each title default has an "assigned" mark beside its value. Assign carries over just the marked
// ones: the source marks colour and button, so red and true arrive, while the target's right
// alignment survives.
TEST_F(DefaultsFixture, TitleDefaultsCopyOnlyAssignedValues) {
    TAxisBarCaptionDefValuesKx* Dest = Grid->AxisBarDefValues()->Title();
    EXPECT_EQ(Dest->Alignment(), Grid->DefaultTitleAlignment()) << "an unset alignment follows the grid";
    Dest->SetAlignment(taRightJustify);
    const std::unique_ptr<TAxisBarCaptionDefValuesKx> Src(New<TAxisBarCaptionDefValuesKx>(nullptr));
    Src->SetColor(clRed);
    Src->SetTitleButton(true);
    Dest->Assign(Src.get());
    EXPECT_EQ(Dest->Color(), clRed);
    EXPECT_EQ(Dest->Alignment(), taRightJustify) << "the source had no alignment assigned";
    EXPECT_TRUE(Dest->TitleButton());
    EXPECT_TRUE(Dest->AssignedValues().Contains(cvdpTitleColorKx));
}

// Data lines off by default, the classic scheme.
class TTestLineParams : public TDBAxisGridLineParamsKx {
public:
    bool DefaultDataHorzLines() const override { return false; }
    bool DefaultDataVertLines() const override { return false; }
};

// Row height depends on the horizontal lines, so both setting and unsetting them must raise the
// Rebuilds counter, while the same steps on vertical lines must leave it alone. The base class
// raises an error for its horizontal default, so a usable class has to override it.
TEST_F(DefaultsFixture, HorizontalLinesRebuildTheLayoutVerticalOnesOnlyRepaint) {
    const std::unique_ptr<TDBAxisGridLineParamsKx> Base(New<TDBAxisGridLineParamsKx>(Grid));
    EXPECT_EQ(MessageOf([&] { Base->DataHorzLines(); }), u"Realize DefaultDataHorzLines in an inherited class");

    const std::unique_ptr<TTestLineParams> Lines(New<TTestLineParams>(Grid));
    const int Before = Grid->Rebuilds;
    Lines->SetDataVertLines(true);
    EXPECT_TRUE(Lines->DataVertLinesStored());
    // Dropping the stored mark makes the getter ignore the true set just before and answer with
    // the class default, false.
    Lines->SetDataVertLinesStored(false);
    EXPECT_FALSE(Lines->DataVertLines()) << "back to the default";
    EXPECT_EQ(Grid->Rebuilds, Before);
    Lines->SetDataHorzLines(true);
    EXPECT_TRUE(Lines->DataHorzLines());
    EXPECT_GT(Grid->Rebuilds, Before);
    // Takes a new baseline, so the rebuild from setting the value cannot pass for the one expected
    // from unsetting it.
    const int AfterSet = Grid->Rebuilds;
    Lines->SetDataHorzLinesStored(false);
    EXPECT_FALSE(Lines->DataHorzLines());
    EXPECT_GT(Grid->Rebuilds, AfterSet);
}

// The actual colour scheme as the test sets it.
class TSchemeLineParams : public TTestLineParams {
public:
    TDBGridLinesColorSchemeKx GetActualColorScheme() const override { return Scheme; }
    TDBGridLinesColorSchemeKx Scheme = glcsDefaultKx;
};

// The dark colour depends on the scheme and, for classic and themed, on the look as well: classic
// gives black in the classic look and cl3DDkShadow in the themed one, while flat stays grey in
// both. The bright colour leaves the base rule in one row, the themed scheme with the themed look.
TEST_F(DefaultsFixture, UnsetLineColoursFollowTheSchemeAndTheLook) {
    const std::unique_ptr<TSchemeLineParams> Lines(New<TSchemeLineParams>(Grid));
    // Built on the same grid and asked for its bright colour under the same look as the object
    // tested, so it supplies the base rule's answer without a fixed colour in the table.
    const std::unique_ptr<TGridLineColorsKx> Plain(New<TGridLineColorsKx>(static_cast<IGridAppearanceOwnerKx*>(Grid)));
    TColor HeaderEdge = clNone;
    {
        // The themed header's line stands for the visual style's edge colour.
        const TStyleServicesScope Themed(true);
        StyleServices()->GetElementColor(StyleServices()->GetElementDetails(thHeaderItemNormal), ecBorderColor,
                                         HeaderEdge);
    }
    struct Case {
        const char* Name;
        TDBGridLinesColorSchemeKx Scheme;
        bool Themed;
        TColor Dark;
        TColor Bright; // clNone: the base grid's rule
    };
    const Case Cases[] = {
        {"default, classic look", glcsDefaultKx, false, clBlack, clNone},
        {"classic, classic look", glcsClassicKx, false, clBlack, clNone},
        {"flat, classic look", glcsFlatKx, false, clGray, clNone},
        {"themed, classic look", glcsThemedKx, false, TColor(RGB(203, 199, 184)), clNone},
        {"classic, themed look", glcsClassicKx, true, cl3DDkShadow, clNone},
        {"flat, themed look", glcsFlatKx, true, clGray, clNone},
        {"themed, themed look", glcsThemedKx, true, HeaderEdge, clBtnFace},
    };
    // Confirms that the theme lookup filled the colour in; otherwise the last row would compare
    // with a meaningless value.
    ASSERT_NE(HeaderEdge, clNone);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Lasts for one pass of the loop, so a row's look does not leak into the next one.
        const TStyleServicesScope Look(C.Themed);
        Lines->Scheme = C.Scheme;
        EXPECT_EQ(Lines->GetDarkColor(), C.Dark);
        EXPECT_EQ(Lines->GetBrightColor(), C.Bright == clNone ? Plain->GetBrightColor() : C.Bright);
    }
    // Uses the same scheme and look as the last row, where both colours come from the theme, so
    // red and blue can only be the explicit values.
    const TStyleServicesScope Themed(true);
    Lines->Scheme = glcsThemedKx;
    Lines->SetDarkColor(clRed);
    Lines->SetBrightColor(clBlue);
    EXPECT_EQ(Lines->GetDarkColor(), clRed) << "a colour set explicitly holds";
    EXPECT_EQ(Lines->GetBrightColor(), clBlue);
}

// Three levels are tried in turn. With equal data lines the flat scheme's dark grey is used. With
// silver vertical and navy horizontal lines the darker navy wins. A boundary colour set explicitly
// then overrides both.
TEST_F(DefaultsFixture, TheDataBoundaryIsDarkOrTheDarkerOfTwoDifferentLines) {
    const std::unique_ptr<TSchemeLineParams> Lines(New<TSchemeLineParams>(Grid));
    Lines->Scheme = glcsFlatKx;
    EXPECT_EQ(Lines->GetDataBoundaryColor(), clGray) << "equal data lines: the dark colour";
    Lines->SetDataVertColor(clSilver);
    Lines->SetDataHorzColor(clNavy);
    EXPECT_EQ(Lines->GetDataBoundaryColor(), clNavy);
    Lines->SetDataBoundaryColor(clLime);
    EXPECT_EQ(Lines->GetDataBoundaryColor(), clLime);
}

TEST_F(DefaultsFixture, TheGridOwnsItsLineParametersAndBorder) {
    ASSERT_NE(Grid->GridLineParams(), nullptr);
    EXPECT_TRUE(Grid->GridLineParams()->DataHorzLines()) << "the test grid's default";
    EXPECT_EQ(Grid->GridLineParams()->AxisGrid(), Grid);
    ASSERT_NE(Grid->Border(), nullptr);
    // Stays owned by the unique_ptr, so SetBorder has to copy its values into the grid's own
    // border and must not adopt the object.
    const std::unique_ptr<TControlBorderKx> Other(New<TControlBorderKx>(nullptr));
    Other->SetColor(clRed);
    Other->SetEdgeBorders(TEdgeBorders{ebTop});
    // An explicit false differs from no value at all: the stored mark must be copied too, or the
    // grid would go back to computing the answer.
    Other->SetExtendedDraw(false);
    Grid->SetBorder(Other.get());
    EXPECT_EQ(Grid->Border()->Color(), clRed);
    EXPECT_EQ(Grid->Border()->EdgeBorders(), TEdgeBorders{ebTop});
    EXPECT_TRUE(Grid->Border()->ExtendedDrawStored());
    EXPECT_FALSE(Grid->Border()->ExtendedDraw());

    // A flat grid with the plain border starts drawing its own when one side goes: the window is
    // made again so that the frame changes.
    Grid->Border()->SetExtendedDrawStored(false);
    Grid->Border()->SetColor(clDefault);
    Grid->Border()->SetEdgeBorders(TEdgeBorders{ebLeft, ebTop, ebRight, ebBottom});
    Grid->SetFlat(true);
    Grid->SetCtl3D(false);
    // Reading the handle makes sure a window exists after the settings above. It stays the same
    // when an equal colour is set and changes when removing the bottom side turns the grid's own
    // drawing on.
    const HWND Before = Grid->Handle();
    Grid->Border()->SetColor(clDefault);
    EXPECT_EQ(Grid->Handle(), Before) << "nothing changed";
    Grid->Border()->SetEdgeBorders(TEdgeBorders{ebLeft, ebTop, ebRight});
    EXPECT_TRUE(Grid->Border()->ExtendedDraw());
    EXPECT_NE(Grid->Handle(), Before);
}

// The computed answer is true when the grid is flat and at least one thing differs: 3D on, a
// colour set, or a side missing. The last row differs in all three and is still false because the
// grid is not flat.
TEST_F(DefaultsFixture, TheBorderIsDrawnByTheGridOnlyWhenItDiffersFromThePlainOne) {
    struct Case {
        const char* Name;
        bool Flat;
        bool Ctl3D;
        TColor Color;
        TEdgeBorders Sides;
        bool Expected;
    };
    const TEdgeBorders All{ebLeft, ebTop, ebRight, ebBottom};
    const Case Cases[] = {
        {"flat, plain", true, false, clDefault, All, false},
        {"flat, 3D", true, true, clDefault, All, true},
        {"flat, coloured", true, false, clRed, All, true},
        {"flat, three sides", true, false, clDefault, TEdgeBorders{ebLeft, ebTop, ebRight}, true},
        {"not flat, coloured", false, true, clRed, TEdgeBorders{ebTop}, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new border per row has no stored value, so ExtendedDraw and DefaultExtendedDraw must
        // agree.
        const std::unique_ptr<TControlBorderKx> Border(New<TControlBorderKx>(Grid));
        Grid->SetFlat(C.Flat);
        Grid->SetCtl3D(C.Ctl3D);
        Border->SetColor(C.Color);
        Border->SetEdgeBorders(C.Sides);
        EXPECT_EQ(Border->DefaultExtendedDraw(), C.Expected);
        EXPECT_EQ(Border->ExtendedDraw(), C.Expected);
    }
    const std::unique_ptr<TControlBorderKx> Border(New<TControlBorderKx>(Grid));
    Grid->SetFlat(true);
    Grid->SetCtl3D(false);
    // Set before the colour: red would make the computed answer true, yet the explicit false holds
    // until its stored mark is removed.
    Border->SetExtendedDraw(false);
    Border->SetColor(clRed);
    EXPECT_FALSE(Border->ExtendedDraw()) << "an explicit value holds";
    Border->SetExtendedDrawStored(false);
    EXPECT_TRUE(Border->ExtendedDraw());
}

// Records which of the two default actions the dispatcher chose.
class TRecordingCenter : public TDBAxisGridKxCenter {
public:
    // Both overrides leave the handled flag as it came, so a run through this class reports false
    // whichever action was chosen.
    void EditButtonDefaultActionForImage(TCustomDBAxisGridKx*, TAxisBarKx*, TWinControl*, TEditButtonKx*,
                                         TEditButtonControlKx*, bool, bool&) override {
        Chosen = "image";
    }
    void EditButtonDefaultActionText(TCustomDBAxisGridKx*, TAxisBarKx*, TWinControl*, TInCellPlaceBoxKx*,
                                     TEditButtonKx*, TEditButtonControlKx*, const TRect&, bool, bool&) override {
        Chosen = "text";
    }
    // Empty means that neither action was reached; use a new object for each run, since nothing
    // resets it.
    std::string Chosen;
};

// Remembers where it was asked to pop up instead of tracking.
class TRecordingMenu : public TPopupMenu {
public:
    void Popup(int X, int Y) override { At = TPoint{X, Y}; }
    // A start value that no expected position equals, so it tells "not opened" from "opened".
    TPoint At{-1, -1};
};

struct TextEditorCall {
    static inline String Seen;
    static inline bool ReadOnly = false;
    static inline bool Accept = true;
    static inline String Result = u"edited";
    static bool Proc(String& Text, const TRect&, bool AReadOnly) {
        Seen = Text;
        ReadOnly = AReadOnly;
        // The text is replaced even when the answer is false, so a caller that ignored the result
        // would store "edited" and be noticed.
        Text = Result;
        return Accept;
    }
};

// Gives the picture a width of 7, a size no other bitmap here has, so a test can tell that the
// stored picture went through this procedure.
bool GrowPicture(TPicture* Picture) {
    const std::unique_ptr<TBitmap> Image(New<TBitmap>());
    Image->SetSize(7, 2);
    Picture->Assign(Image.get());
    return true;
}

// Swaps three process-wide defaults, the text editor, the picture editor and the drop-down form,
// and puts them back in TearDown so that other tests are not affected. It also adds a string bar
// and an integer bar beside the picture bar.
class DefaultActionFixture : public DefaultsFixture {
protected:
    void SetUp() override {
        DefaultsFixture::SetUp();
        Grid->BeginLayout();
        NameBar = Grid->AxisBars()->Add();
        NameBar->SetFieldName(u"Name");
        CodeBar = Grid->AxisBars()->Add();
        CodeBar->SetFieldName(u"Code");
        Grid->EndLayout();
        Control = New<TEditButtonControlKx>(Form);
        Control->SetParent(Form);
        Control->SetBounds(30, 40, 16, 18);
        OldText = DefaultEditTextProcKx;
        OldPicture = DefaultEditPictureProcKx;
        DefaultEditTextProcKx = &TextEditorCall::Proc;
        TextEditorCall::Seen.clear();
        TextEditorCall::ReadOnly = false;
        TextEditorCall::Accept = true;
        TextEditorCall::Result = u"edited";
        DefaultEditPictureProcKx = &GrowPicture;
        // No default drop-down form, whatever an earlier test's unit start-up installed.
        OldFormClass = std::exchange(DefaultDropDownEditorFormClassKx, nullptr);
    }
    void TearDown() override {
        DefaultEditTextProcKx = OldText;
        DefaultEditPictureProcKx = OldPicture;
        DefaultDropDownEditorFormClassKx = OldFormClass;
        DefaultsFixture::TearDown();
    }
    // Calls the default action without a cell editor or in-cell box, so text is read from and
    // written to the field directly. The style stays on the bar's button afterwards. The result is
    // the handled flag, which starts as false.
    bool Run(TDBAxisGridKxCenter& Center, TAxisBarKx* B, TEditButtonStyleKx Style, bool IsMouseDown) {
        B->EditButton()->SetStyle(Style);
        bool Handled = false;
        Center.EditButtonDefaultAction(Grid, B, nullptr, nullptr, B->EditButton(), Control, TRect{0, 0, 50, 20},
                                       IsMouseDown, Handled);
        return Handled;
    }

    TAxisBarKx* NameBar = nullptr;
    TAxisBarKx* CodeBar = nullptr;
    TEditButtonControlKx* Control = nullptr;
    TEditTextProcKx OldText = nullptr;
    TEditPictureProcKx OldPicture = nullptr;
    const TClassRef* OldFormClass = nullptr;
};

// The image action needs a picture bar with text editing off, the text action a string field with
// text editing on. The other two combinations, a picture edited as text and an integer, reach
// neither.
TEST_F(DefaultActionFixture, TheDefaultActionGoesByTheKindOfBarAndField) {
    struct Case {
        const char* Name;
        TAxisBarKx* Bar;
        bool TextEditing;
        const char* Expected;
    };
    const Case Cases[] = {
        {"picture", Bar, false, "image"},
        {"picture edited as text", Bar, true, ""},
        {"string", NameBar, true, "text"},
        {"integer", CodeBar, true, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRecordingCenter Center;
        C.Bar->SetTextEditing(C.TextEditing);
        EXPECT_FALSE(Run(Center, C.Bar, ebsEllipsisKx, false));
        EXPECT_EQ(Center.Chosen, C.Expected);
    }
}

// A press must not even call the editor; the later event passes "Ann" in and gets "edited" back.
// On a read-only bar the editor still opens, but is told so, and a declined result leaves the
// record in browse with "Ann".
TEST_F(DefaultActionFixture, TheEllipsisEditsTextReadOnlyWhenTheCellMayNotChange) {
    TDBAxisGridKxCenter& Center = *GlobalAxisGridCenter();
    EXPECT_FALSE(Run(Center, NameBar, ebsEllipsisKx, true)) << "the press is not the ellipsis's event";
    EXPECT_EQ(TextEditorCall::Seen, u"");
    EXPECT_TRUE(Run(Center, NameBar, ebsEllipsisKx, false));
    EXPECT_EQ(TextEditorCall::Seen, u"Ann");
    EXPECT_FALSE(TextEditorCall::ReadOnly);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"edited");
    Table->Cancel();

    NameBar->SetReadOnly(true);
    TextEditorCall::Accept = false;
    EXPECT_FALSE(Run(Center, NameBar, ebsEllipsisKx, false));
    TextEditorCall::Accept = true;
    EXPECT_TRUE(TextEditorCall::ReadOnly);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Ann");
}

// Regression: without a cell editor the dialog's text went into the field through its own SetText,
// which cuts a string to its size: 26 characters handed back, 20 stored, and the record left in
// edit. A text the field would cut is refused with a beep before the record enters its edit.
TEST_F(DefaultActionFixture, ATextHandedBackWithoutAnEditorThatTheFieldWouldCutIsRefused) {
    const struct {
        const char16_t* Handed;
        bool Stored;
    } Cases[] = {
        {u"abcdefghijklmnopqrstuvwxyz", false},
        {u"abcdefghijklmnopqrstu", false},
        {u"abcdefghijklmnopqrst", true},
        {u"", true},
    };
    TDBAxisGridKxCenter& Center = *GlobalAxisGridCenter();
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Handed));
        TextEditorCall::Result = C.Handed;
        const int Beeps = HeadlessBackend().BeepCount();
        // A refusal arrives as a raised abort, which is caught here so that the beep count, table
        // state and field can be checked after it.
        const String Raised = MessageOf([&] { Run(Center, NameBar, ebsEllipsisKx, false); });
        EXPECT_EQ(Utf16ToUtf8(Raised), C.Stored ? "(nothing raised)" : "Operation aborted");
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stored ? 0 : 1);
        EXPECT_EQ(Table->State(), C.Stored ? dsEdit : dsBrowse);
        EXPECT_EQ(Utf16ToUtf8(Table->FieldByName(u"Name")->AsString()), Utf16ToUtf8(C.Stored ? C.Handed : u"Ann"));
        // Takes an accepted row's record back to "Ann" in browse, so the next row starts from the
        // same state.
        Table->Cancel();
    }
}

// The base grid's editor with the texts the axis grid's own editor would take.
class TEditingGrid : public TTestAxisGrid {
public:
    String CellEditMask(int, int) override { return String(); }
    String CellEditText(int, int) override { return EditText(); }
};

// The fixture's own grid lacks the two editor overrides, so a second grid is bound to the same
// table. Unlike in Run, the cell editor is passed to the action, which must then use its text and
// not the field's.
TEST_F(DefaultActionFixture, WithTheCellEditorTheTextGoesThroughTheGridsWriteBack) {
    auto* G = New<TEditingGrid>(nullptr);
    G->SetParent(Form);
    G->HandleNeeded();
    Grids.push_back(G);
    Bind(G);
    G->BeginLayout();
    G->AxisBars()->Clear();
    TAxisBarKx* B = G->AxisBars()->Add();
    B->SetFieldName(u"Name");
    G->EndLayout();
    G->SetOptions(G->Options() | goEditingKx);
    G->Selected = 0;
    G->SetFocus();
    G->SetEditorMode(true);
    ASSERT_NE(G->InplaceEditor(), nullptr);
    // Not yet written to the field, which still differs, so what the dialog sees shows where the
    // text was taken from.
    G->InplaceEditor()->SetText(u"typed");
    // Counted after the editor has been set up, so the increase of one belongs to the action's
    // write-back alone.
    const int Updates = G->Updates;
    B->EditButton()->SetStyle(ebsEllipsisKx);
    bool Handled = false;
    GlobalAxisGridCenter()->EditButtonDefaultAction(G, B, G->InplaceEditor(), nullptr, B->EditButton(), Control,
                                                    TRect(), false, Handled);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(TextEditorCall::Seen, u"typed") << "the editor's text is edited";
    EXPECT_EQ(G->InplaceEditor()->Text(), u"edited");
    EXPECT_EQ(G->Updates, Updates + 1);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"edited");
    Table->Cancel();
}

TEST_F(DefaultActionFixture, ATextBarsDropDownFillsTheButtonsFormParameters) {
    // No form is set, so nothing drops down; the links are what the form would get.
    EXPECT_FALSE(Run(*GlobalAxisGridCenter(), NameBar, ebsDropDownKx, true));
    const TDropDownFormCallParamsKx* Params = NameBar->EditButton()->DropDownFormParams();
    EXPECT_EQ(Params->FField, Table->FieldByName(u"Name"));
    EXPECT_EQ(Params->FDataLink, Grid->DataLink());
    EXPECT_EQ(Params->FEditButtonControl, Control);
    // Null because Run passes no editor; the rectangle below is the one Run hands over, 50 by 20.
    EXPECT_EQ(Params->FEditControl, nullptr);
    EXPECT_EQ(Params->FEditControlScreenRect, Rect(0, 0, 50, 20));
}

TEST_F(DefaultActionFixture, APictureBarsDropDownPopsItsMenuUnderTheButton) {
    TRecordingMenu* Menu = New<TRecordingMenu>(Form);
    Bar->SetPopupMenu(Menu);
    TDBAxisGridKxCenter& Center = *GlobalAxisGridCenter();
    EXPECT_FALSE(Run(Center, Bar, ebsDropDownKx, false)) << "only the press opens it";
    EXPECT_EQ(Menu->At, Point(-1, -1));
    // The alternative drop-down style must open the menu just as the plain one does, this time on
    // the press.
    EXPECT_TRUE(Run(Center, Bar, ebsAltDropDownKx, true));
    // The expected point is the button's lower left corner: client position 0, 18 for its height
    // of 18, turned into screen coordinates.
    EXPECT_EQ(Menu->At, Control->ClientToScreen(TPoint{0, Control->Height()}));
}

TEST_F(DefaultActionFixture, APictureBarsEllipsisStoresTheEditedPicture) {
    TDBAxisGridKxCenter& Center = *GlobalAxisGridCenter();
    // The handled flag stays false although the picture is stored, unlike the text action, which
    // reports true.
    EXPECT_FALSE(Run(Center, Bar, ebsEllipsisKx, false));
    ASSERT_FALSE(Table->FieldByName(u"Picture")->IsNull());
    // The picture is made for the caller, who has to free it, hence the unique_ptr.
    const std::unique_ptr<TPicture> Stored(Grid->PictureFromBlob(Bar));
    ASSERT_NE(Stored->Graphic(), nullptr);
    EXPECT_EQ(Stored->Width(), 7);
    Table->Cancel();
}

// Hot spots and slots are paired by index: cursor 0 is the down one at 15, 19, cursor 1 the right
// one at 19, 16 and cursor 2 the left one at 0, 4. A new order in one list needs the same in the
// other.
TEST_F(DefaultsFixture, StartUpMakesTheSharedObjectAndTheThreeCursors) {
    ASSERT_NE(GlobalAxisGridCenter(), nullptr);
    const TPoint HotSpots[3] = {{15, 19}, {19, 16}, {0, 4}};
    const TCursor Slots[3] = {crDownCursorKx, crRightCursorKx, crLeftCursorKx};
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        const HCURSOR Handle = DBAxisGridCursorKx(I);
        ASSERT_NE(Handle, 0);
        TBitmap Image;
        TPoint HotSpot;
        ASSERT_TRUE(GetCursorImage(Handle, Image, HotSpot));
        EXPECT_EQ(Image.Width(), 32);
        EXPECT_EQ(Image.Height(), 32);
        EXPECT_EQ(HotSpot, HotSpots[I]);
        // The screen's cursor list must hold the very handle the unit returns, so that a control
        // naming the slot shows this image.
        EXPECT_EQ(Screen()->Cursors(Slots[I]), Handle);
    }
    TDBAxisGridKxCenter* Center = GlobalAxisGridCenter();
    InitDBAxisGridUnitKx();
    EXPECT_EQ(GlobalAxisGridCenter(), Center) << "a second start-up makes nothing new";
}

} // namespace
} // namespace kx::test
