// Tests of the bars: settings that follow the grid until set, unstored bars writing through to
// their field, the bar type's precedence, Name, Assign and RestoreDefaults, and the objects a bar
// makes.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"

#include "gridbase/SpecRowKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WinApi.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

#include <memory>

namespace kx::test {
namespace {

// One setting that a bar takes from its grid while it holds no value of its own.
struct FollowCase {
    // Passed to SCOPED_TRACE, so that a failure inside the shared loop tells which setting broke.
    const char* Name;
    // The member of AssignedValues that marks the setting as the bar's own; while it is absent the
    // grid's value is read.
    TAxisBarKxValue Flag;
    std::function<void(TCustomDBAxisGridKx*, int)> SetGrid; // value 0 or 1
    std::function<void(TAxisBarKx*, int)> SetBar;
    // Brings the setting down to 0 or 1, the same scale the two setters take, so one loop can
    // check booleans, colours and layouts alike.
    std::function<int(TAxisBarKx*)> Read;
};

bool B(int V) {
    return V != 0;
}

// Built on the first call and shared afterwards; the lambdas capture nothing, so they stay valid
// from one test to the next. Color and BiDiMode are set on the grid itself, the others on its
// AxisBarDefValues. A setting that is not a boolean maps 0 and 1 to two distinct values, as Layout
// does with tlTop and tlBottom.
const std::vector<FollowCase>& FollowCases() {
    static const std::vector<FollowCase> Cases = {
        {"Color", cvColor, [](TCustomDBAxisGridKx* G, int V) { G->SetColor(V ? clYellow : clWindow); },
         [](TAxisBarKx* Bar, int V) { Bar->SetColor(V ? clYellow : clWindow); },
         [](TAxisBarKx* Bar) { return Bar->Color() == clYellow ? 1 : 0; }},
        {"EndEllipsis", cvEndEllipsis,
         [](TCustomDBAxisGridKx* G, int V) { G->AxisBarDefValues()->SetEndEllipsis(B(V)); },
         [](TAxisBarKx* Bar, int V) { Bar->SetEndEllipsis(B(V)); },
         [](TAxisBarKx* Bar) { return int(Bar->EndEllipsis()); }},
        {"AutoDropDown", cvAutoDropDown,
         [](TCustomDBAxisGridKx* G, int V) { G->AxisBarDefValues()->SetAutoDropDown(B(V)); },
         [](TAxisBarKx* Bar, int V) { Bar->SetAutoDropDown(B(V)); },
         [](TAxisBarKx* Bar) { return int(Bar->AutoDropDown()); }},
        {"ToolTips", cvToolTips, [](TCustomDBAxisGridKx* G, int V) { G->AxisBarDefValues()->SetToolTips(B(V)); },
         [](TAxisBarKx* Bar, int V) { Bar->SetToolTips(B(V)); }, [](TAxisBarKx* Bar) { return int(Bar->ToolTips()); }},
        {"Layout", cvLayout,
         [](TCustomDBAxisGridKx* G, int V) { G->AxisBarDefValues()->SetLayout(V ? tlBottom : tlTop); },
         [](TAxisBarKx* Bar, int V) { Bar->SetLayout(V ? tlBottom : tlTop); },
         [](TAxisBarKx* Bar) { return Bar->Layout() == tlBottom ? 1 : 0; }},
        {"AlwaysShowEditButton", cvAlwaysShowEditButton,
         [](TCustomDBAxisGridKx* G, int V) { G->AxisBarDefValues()->SetAlwaysShowEditButton(B(V)); },
         [](TAxisBarKx* Bar, int V) { Bar->SetAlwaysShowEditButton(B(V)); },
         [](TAxisBarKx* Bar) { return int(Bar->AlwaysShowEditButton()); }},
        {"HighlightRequired", cvHighlightRequired,
         [](TCustomDBAxisGridKx* G, int V) { G->AxisBarDefValues()->SetHighlightRequired(B(V)); },
         [](TAxisBarKx* Bar, int V) { Bar->SetHighlightRequired(B(V)); },
         [](TAxisBarKx* Bar) { return int(Bar->HighlightRequired()); }},
        {"DblClickNextVal", cvDblClickNextVal,
         [](TCustomDBAxisGridKx* G, int V) { G->AxisBarDefValues()->SetDblClickNextVal(B(V)); },
         [](TAxisBarKx* Bar, int V) { Bar->SetDblClickNextVal(B(V)); },
         [](TAxisBarKx* Bar) { return int(Bar->DblClickNextVal()); }},
        {"DropDownSizing", cvDropDownSizing,
         [](TCustomDBAxisGridKx* G, int V) { G->AxisBarDefValues()->SetDropDownSizing(B(V)); },
         [](TAxisBarKx* Bar, int V) { Bar->SetDropDownSizing(B(V)); },
         [](TAxisBarKx* Bar) { return int(Bar->DropDownSizing()); }},
        {"DropDownShowTitles", cvDropDownShowTitles,
         [](TCustomDBAxisGridKx* G, int V) { G->AxisBarDefValues()->SetDropDownShowTitles(B(V)); },
         [](TAxisBarKx* Bar, int V) { Bar->SetDropDownShowTitles(B(V)); },
         [](TAxisBarKx* Bar) { return int(Bar->DropDownShowTitles()); }},
        {"BiDiMode", cvBiDiMode,
         [](TCustomDBAxisGridKx* G, int V) { G->SetBiDiMode(V ? bdRightToLeft : bdLeftToRight); },
         [](TAxisBarKx* Bar, int V) { Bar->SetBiDiMode(V ? bdRightToLeft : bdLeftToRight); },
         [](TAxisBarKx* Bar) { return Bar->BiDiMode() == bdRightToLeft ? 1 : 0; }},
    };
    return Cases;
}

// Takes each setting through the same steps: grid 1 reads 1 with no flag, bar 1 sets the flag,
// grid 0 still reads 1, and RestoreDefaults makes it read 0. A new setting that follows the grid
// needs just a row in FollowCases.
TEST_F(AxisGridFixture, SettingsFollowTheGridUntilTheBarIsGivenItsOwn) {
    for (const FollowCase& C : FollowCases()) {
        SCOPED_TRACE(C.Name);
        // A new bar for each case, so no flag from the case before is left on it.
        Grid->AxisBars()->Clear();
        TAxisBarKx* Bar = Grid->AxisBars()->Add();
        C.SetGrid(Grid, 1);
        EXPECT_EQ(C.Read(Bar), 1) << "the grid's value";
        EXPECT_FALSE(Bar->AssignedValues().Contains(C.Flag));
        // The bar already reads 1 from the grid, so the value does not change here. The flag must
        // be set all the same, or the next change of the grid would alter a setting the user has
        // fixed.
        C.SetBar(Bar, 1);
        EXPECT_TRUE(Bar->AssignedValues().Contains(C.Flag)) << "the same value still flags";
        // Grid and bar now differ, which is what makes the next two reads tell whose value is
        // returned.
        C.SetGrid(Grid, 0);
        EXPECT_EQ(C.Read(Bar), 1) << "a flagged setting no longer follows the grid";
        Bar->RestoreDefaults();
        EXPECT_EQ(C.Read(Bar), 0) << "back to the grid's value";
    }
}

// Each getter must cope with a null Grid and fall back to a constant. The test uses no grid
// fixture, so it starts the platform itself.
TEST(AxisBarAlone, ABarWithoutAGridAnswersTheFixedDefaults) {
    InitPlatform();
    // The null first argument is the missing grid. The owned pointer holds the collection, since
    // there is no grid to do it.
    TOwnedPtr<TGridAxisBarsKx> Bars(New<TGridAxisBarsKx>(nullptr, TAxisBarKx::StaticClass()));
    TAxisBarKx* Bar = Bars->Add();
    EXPECT_EQ(Bar->Grid(), nullptr);
    EXPECT_EQ(Bar->Color(), clWindow);
    EXPECT_EQ(Bar->Layout(), tlTop);
    EXPECT_EQ(Bar->Alignment(), taLeftJustify);
    EXPECT_FALSE(Bar->EndEllipsis());
    EXPECT_FALSE(Bar->AutoDropDown());
    EXPECT_FALSE(Bar->ToolTips());
    EXPECT_FALSE(Bar->AlwaysShowEditButton());
    EXPECT_FALSE(Bar->ReadOnly());
    EXPECT_FALSE(Bar->WordWrap());
    EXPECT_EQ(Bar->CheckModifyColCellParams(), nullptr) << "made only inside a grid";
    EXPECT_EQ(Bar->EditButtonDrawBackTime(), edbtAlwaysKx);
    EXPECT_EQ(Bars->GetOwner(), nullptr);
}

// An unstored bar stands for its field, so Alignment and ReadOnly go to the field and leave no
// flag on the bar. Once the dataset is closed the two part ways: Alignment is dropped, while
// ReadOnly becomes a flagged value of the bar.
TEST_F(AxisGridFixture, AnUnstoredBarWritesAlignmentAndReadOnlyThroughToItsField) {
    OpenWithRows();
    Bind();
    // Bars made by Bind follow the field order: index 1 is Name, 2 is Code and 3 is Active.
    TAxisBarKx* Bar = Grid->AxisBars()->GetAxisBar(1);
    ASSERT_FALSE(Bar->Stored());
    Bar->SetAlignment(taCenter);
    EXPECT_EQ(Table->FieldByName(u"Name")->Alignment(), taCenter);
    EXPECT_FALSE(Bar->AssignedValues().Contains(cvAlignment));
    EXPECT_EQ(Bar->Alignment(), taCenter) << "read back through the field";
    Bar->SetReadOnly(true);
    EXPECT_TRUE(Table->FieldByName(u"Name")->ReadOnly());
    EXPECT_FALSE(Bar->AssignedValues().Contains(cvReadOnly));

    Table->Close();
    // Fetched again after Close, because the bars may not be the ones from before; the assertion
    // below makes sure this one is unstored too.
    TAxisBarKx* Loose = Grid->AxisBars()->GetAxisBar(0);
    ASSERT_FALSE(Loose->Stored());
    Loose->SetAlignment(taRightJustify);
    EXPECT_FALSE(Loose->AssignedValues().Contains(cvAlignment)) << "dropped while the link is inactive";
    EXPECT_EQ(Loose->Alignment(), taLeftJustify);
    Loose->SetReadOnly(true);
    EXPECT_TRUE(Loose->AssignedValues().Contains(cvReadOnly)) << "kept as the bar's own";
    EXPECT_TRUE(Loose->ReadOnly());
}

// The two setters differ in when they flag. WordWrap flags on any set, even to the value already
// in force, while ImeMode ignores a set that equals its current default.
TEST_F(AxisGridFixture, WordWrapAndImeModeFlagAsTheirOwnRulesSay) {
    OpenWithRows();
    Bind();
    TAxisBarKx* Bar = Grid->AxisBars()->GetAxisBar(1); // a string field wraps by default
    ASSERT_TRUE(Bar->WordWrap());
    EXPECT_FALSE(Grid->AxisBars()->GetAxisBar(0)->WordWrap()) << "an integer field does not";
    // Already true through the string field, so the flag is the only thing that changes.
    Bar->SetWordWrap(true);
    EXPECT_TRUE(Bar->AssignedValues().Contains(cvWordWrap));
    Bar->SetImeMode(Bar->ImeMode());
    EXPECT_FALSE(Bar->AssignedValues().Contains(cvImeMode)) << "the default value sets no flag";
    Bar->SetImeMode(imOpen);
    EXPECT_TRUE(Bar->AssignedValues().Contains(cvImeMode));
    EXPECT_EQ(Bar->ImeMode(), imOpen);
}

// Nothing is set on the bars here. Check boxes and text editing come from the field's type,
// alignment from the field's property, and read-only from the grid.
TEST_F(AxisGridFixture, ABoundBarDefaultsFromItsField) {
    OpenWithRows();
    Bind();
    TAxisBarKx* Active = Grid->AxisBars()->GetAxisBar(3);
    EXPECT_TRUE(Active->Checkboxes()) << "a Boolean field";
    EXPECT_FALSE(Active->TextEditing());
    // Changed after the bar was bound, so the bar has to reflect the field's present alignment and
    // not one taken at binding time.
    Table->FieldByName(u"Code")->SetAlignment(taRightJustify);
    EXPECT_EQ(Grid->AxisBars()->GetAxisBar(2)->Alignment(), taRightJustify);
    Grid->SetReadOnly(true);
    EXPECT_TRUE(Grid->AxisBars()->GetAxisBar(2)->ReadOnly());
}

// Most cases satisfy one rule; those that satisfy two fix the order. Check boxes win over a pick
// list and over a lookup, a lookup wins over a list source, and an image list with keys wins over
// pick and key lists.
TEST_F(AxisGridFixture, GetBarTypeTakesTheFirstMatchingRule) {
    OpenWithRows();
    Bind();
    TOwnedPtr<TImageList> Images(New<TImageList>(nullptr));
    // Arrange runs on a bar that already has its field name, so a case describes only what it adds
    // to a plain bound bar.
    struct Case {
        const char* Name;
        const char16_t* Field;
        std::function<void(TAxisBarKx*)> Arrange;
        TAxisBarKxType Expected;
    };
    // Local and not static, because some of the lambdas capture Images and the fixture by
    // reference.
    const Case Cases[] = {
        {"plain", u"Name", [](TAxisBarKx*) {}, ctCommon},
        {"Boolean with a pick list", u"Active", [](TAxisBarKx* Bar) { Bar->PickList()->Add(u"x"); }, ctCheckboxes},
        {"pick list", u"Name", [](TAxisBarKx* Bar) { Bar->PickList()->Add(u"x"); }, ctPickList},
        {"pick and key lists", u"Code",
         [](TAxisBarKx* Bar) {
             // A pick list alone gives ctPickList, as in the case above; the added key list is
             // what turns it into ctKeyPickList.
             Bar->PickList()->Add(u"x");
             Bar->KeyList()->Add(u"1");
         },
         ctKeyPickList},
        {"image list before key lists", u"Code",
         [&](TAxisBarKx* Bar) {
             Bar->SetImageList(Images.get());
             Bar->PickList()->Add(u"x");
             // Pick and key lists are both filled, as in the ctKeyPickList case, so only the image
             // list accounts for the different result.
             Bar->KeyList()->Add(u"1");
         },
         ctKeyImageList},
        {"image list with text", u"Code",
         [&](TAxisBarKx* Bar) {
             Bar->SetImageList(Images.get());
             Bar->SetShowImageAndText(true);
         },
         ctCommon},
        {"list source", u"Name", [&](TAxisBarKx* Bar) { Bar->DropDownBox()->SetListSource(Source); }, ctDataList},
        {"lookup before list source", u"Code",
         [&](TAxisBarKx* Bar) {
             // The list source alone would give ctDataList, as in the case before. The four lookup
             // settings below add a full lookup, which must take precedence.
             Bar->DropDownBox()->SetListSource(Source);
             Bar->LookupParams()->SetKeyFieldNames(u"Code");
             Bar->LookupParams()->SetLookupDataSet(Table);
             Bar->LookupParams()->SetLookupKeyFieldNames(u"Code");
             Bar->LookupParams()->SetLookupDisplayFieldName(u"Name");
         },
         ctLookupField},
        {"own check boxes first", u"Code",
         [&](TAxisBarKx* Bar) {
             Bar->LookupParams()->SetKeyFieldNames(u"Code");
             Bar->LookupParams()->SetLookupDataSet(Table);
             Bar->LookupParams()->SetLookupKeyFieldNames(u"Code");
             Bar->LookupParams()->SetLookupDisplayFieldName(u"Name");
             // Set after a full lookup is in place. Code is no Boolean field, so ctCheckboxes can
             // come only from this explicit setting.
             Bar->SetCheckboxes(true);
         },
         ctCheckboxes},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->BeginLayout();
        Grid->AxisBars()->Clear();
        TAxisBarKx* Bar = Grid->AxisBars()->Add();
        // Named inside the same layout block that adds the bar, and before Arrange, since the
        // expected type may depend on the field: Active gives check boxes with no setting of its
        // own.
        Bar->SetFieldName(C.Field);
        Grid->EndLayout();
        C.Arrange(Bar);
        EXPECT_EQ(Bar->GetBarType(), C.Expected);
    }
    Grid->AxisBars()->Clear();
    TAxisBarKx* Fresh = Grid->AxisBars()->Add();
    // The result is ignored; the call is made for its side effects, of which there must be none.
    // Painting or editing code can then ask the type freely without giving every bar two empty
    // lists.
    Fresh->GetBarType();
    EXPECT_FALSE(Fresh->PickListMade()) << "asking the type makes no lists";
    EXPECT_FALSE(Fresh->KeyListMade());
    // The accessors create their lists on first use. Code that only wants to know whether a list
    // exists must therefore ask PickListMade or KeyListMade.
    Fresh->PickList();
    Fresh->KeyList();
    EXPECT_TRUE(Fresh->PickListMade());
    EXPECT_TRUE(Fresh->KeyListMade());
}

// The name is "Column_", the index, an underscore and the field name. Index 2 bound to Code gives
// Column_2_Code, and a bar with no field keeps the trailing underscore. The index is part of it,
// so moving a bar changes its name.
TEST_F(AxisGridFixture, ABarIsNamedByItsIndexAndFieldName) {
    OpenWithRows();
    Bind();
    EXPECT_EQ(Grid->AxisBars()->GetAxisBar(2)->Name(), u"Column_2_Code");
    Grid->AxisBars()->Clear();
    EXPECT_EQ(Grid->AxisBars()->Add()->Name(), u"Column_0_");
}

// Assign first restores the target's defaults, then copies. Some settings the source merely
// follows from the grid, such as EndEllipsis, arrive as the target's own flagged values, so the
// copy stops following the grid for them.
TEST_F(AxisGridFixture, AssignCopiesFlaggedSettingsAndFlagsTheEffectiveOnes) {
    OpenWithRows();
    Bind();
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    TAxisBarKx* Src = Grid->AxisBars()->Add();
    TAxisBarKx* Dst = Grid->AxisBars()->Add();
    Grid->EndLayout();
    Src->SetFieldName(u"Name");
    Src->SetColor(clRed);
    Src->PickList()->Add(u"one");
    Src->KeyList()->Add(u"1");
    Src->SetIncrement(2.5);
    Src->SetTag(7);
    Src->SetVisible(false);
    Src->SetDisplayFormat(u"#0");
    // Flagged on the source on purpose, to show below that this setting stays behind.
    Src->SetHighlightRequired(true);
    Src->Title()->SetCaption(u"Имя");
    Src->OnNotInList = [](TObject*, const String&, bool&) {};
    // Set on the grid and not on Src, so Src reads true without a flag; the target must end up
    // with both the value and the flag.
    Grid->AxisBarDefValues()->SetEndEllipsis(true);
    // A value that Src does not have. If Assign only copied on top of the old state, this flag
    // would survive.
    Dst->SetAlignment(taCenter);

    Dst->Assign(Src);
    EXPECT_EQ(Dst->FieldName(), u"Name");
    // Copying the field name has to bind the target as well, not just store the text.
    EXPECT_EQ(Dst->BoundField(), Table->FieldByName(u"Name"));
    EXPECT_EQ(Dst->Color(), clRed);
    EXPECT_FALSE(Dst->AssignedValues().Contains(cvAlignment)) << "restored before copying";
    EXPECT_EQ(Dst->PickList()->Text(), Src->PickList()->Text());
    EXPECT_EQ(Dst->KeyList()->Count(), 1);
    EXPECT_DOUBLE_EQ(Dst->Increment(), 2.5);
    EXPECT_EQ(Dst->Tag(), 7);
    EXPECT_FALSE(Dst->Visible());
    EXPECT_EQ(Dst->DisplayFormat(), u"#0");
    EXPECT_EQ(Dst->Title()->Caption(), u"Имя");
    EXPECT_TRUE(static_cast<bool>(Dst->OnNotInList));
    EXPECT_TRUE(Dst->AssignedValues().Contains(cvEndEllipsis)) << "the effective value is now its own";
    EXPECT_TRUE(Dst->EndEllipsis());
    // Layout was set on neither the source nor the grid, yet the target holds it as its own: even
    // an untouched default is flagged.
    EXPECT_TRUE(Dst->AssignedValues().Contains(cvLayout));
    EXPECT_FALSE(Dst->AssignedValues().Contains(cvHighlightRequired)) << "not copied";
    EXPECT_FALSE(Dst->HighlightRequired());

    // A source of another class must be refused with an exception before the target is reset, or a
    // failed call would lose its settings.
    TOwnedPtr<TStringList> NotABar(New<TStringList>());
    EXPECT_THROW(Dst->Assign(NotABar.get()), Exception);
    EXPECT_EQ(Dst->FieldName(), u"Name") << "unchanged after a refused assign";
}

// Gives the bar a value of its own for colour, font, title, lists and button style, then checks
// that one call takes them all back. The field name is not such a setting and must remain, or the
// bar would lose its data.
TEST_F(AxisGridFixture, RestoreDefaultsClearsTheFlagsAndTheLists) {
    OpenWithRows();
    Bind();
    TAxisBarKx* Bar = Grid->AxisBars()->Add();
    Bar->SetFieldName(u"Name");
    Bar->SetColor(clRed);
    TOwnedPtr<TFont> Big(New<TFont>());
    Big->SetSize(20);
    Bar->SetFont(Big.get());
    Bar->Title()->SetCaption(u"X");
    Bar->PickList()->Add(u"a");
    Bar->KeyList()->Add(u"1");
    Bar->SetButtonStyle(cbsEllipsis);
    Bar->RestoreDefaults();
    EXPECT_TRUE(Bar->AssignedValues().Empty());
    EXPECT_EQ(Bar->Color(), Grid->Color());
    EXPECT_EQ(Bar->Font()->Size(), Grid->Font()->Size());
    // With no caption of its own the title shows the field name.
    EXPECT_EQ(Bar->Title()->Caption(), u"Name");
    // The lists are gone, not just empty. PickList() could not be used for this check, as it would
    // make the list again.
    EXPECT_FALSE(Bar->PickListMade());
    EXPECT_FALSE(Bar->KeyListMade());
    EXPECT_EQ(Bar->ButtonStyle(), cbsAuto);
    EXPECT_EQ(Bar->FieldName(), u"Name") << "the binding stays";
}

// While cvFont is absent, each change of the grid's font shows in the bar. The first change made
// through the bar's own font object sets the flag and cuts the link.
TEST_F(AxisGridFixture, AFontFollowsTheGridButNotAfterItIsSet) {
    TAxisBarKx* Bar = Grid->AxisBars()->Add();
    TFont* GridFont = Grid->Font();
    GridFont->SetSize(14);
    EXPECT_EQ(Bar->Font()->Size(), 14);
    EXPECT_FALSE(Bar->AssignedValues().Contains(cvFont));
    GridFont->SetColor(clRed);
    EXPECT_EQ(Bar->Font()->Color(), clRed) << "the grid's font change reaches every bar";
    // Only the style is changed, but the flag covers the whole font: size 14, last taken from the
    // grid, stays when the grid goes to 9.
    Bar->Font()->SetStyle(TFontStyles{fsBold});
    EXPECT_TRUE(Bar->AssignedValues().Contains(cvFont)) << "changing the bar's font makes it its own";
    GridFont->SetSize(9);
    EXPECT_EQ(Bar->Font()->Size(), 14);
}

// Checks the back references that the parts use to find their bar, then the values of a new bar. A
// bar made by Add is stored, unlike those Bind makes from the fields.
TEST_F(AxisGridFixture, ABarMakesItsPartsAndTheyReachBackToIt) {
    TAxisBarKx* Bar = Grid->AxisBars()->Add();
    EXPECT_EQ(Bar->Title()->Bar(), Bar);
    EXPECT_EQ(Bar->EditButton()->Bar(), Bar);
    EXPECT_EQ(Bar->EditButtons()->GetOwner(), Bar);
    EXPECT_EQ(Bar->CellButtons()->GetOwner(), Bar);
    EXPECT_EQ(Bar->DropDownBox()->Bar(), Bar);
    EXPECT_EQ(Bar->LookupParams()->Bar(), Bar);
    EXPECT_NE(Bar->CheckModifyColCellParams(), nullptr);
    EXPECT_NE(Bar->DropDownSpecRow(), nullptr);
    EXPECT_NE(Bar->DynProps(), nullptr);
    EXPECT_EQ(Bar->DropDownRows(), 7);
    EXPECT_EQ(Bar->NotInKeyListIndex(), -1);
    EXPECT_DOUBLE_EQ(Bar->Increment(), 1.0);
    EXPECT_TRUE(Bar->CaseInsensitiveTextSearch());
    EXPECT_TRUE(Bar->Visible());
    EXPECT_TRUE(Bar->Stored());
    // The main edit button is hidden until something calls for it, whereas each one added to
    // EditButtons shows at once.
    EXPECT_EQ(Bar->EditButtons()->Add()->Visible(), true) << "further buttons are visible by default";

    Grid->AxisBarDefValues()->SetEditButtonDrawBackTime(edbtWhenHotKx);
    EXPECT_EQ(Bar->DefaultDrawBackTime(), edbtWhenHotKx);

    // Set through the button and read through the bar: both work on the same state.
    Bar->EditButton()->SetAxisBarButtonStyle(cbsUpDown);
    EXPECT_EQ(Bar->ButtonStyle(), cbsUpDown);
}

// Fills the source with values that differ from the defaults, so an uncopied setting can be told
// from a copied one. Rows, width, alignment and the list source are taken over; field names, auto
// filter, row height, row lines and the special row keep the target's defaults.
TEST_F(AxisGridFixture, ADropDownBoxCopiesItsListSettingsButNotItsFieldAndRowSettings) {
    TAxisBarKx* Bar = Grid->AxisBars()->Add();
    TAxisBarKx* Other = Grid->AxisBars()->Add();
    TColumnDropDownBoxKx* Src = Other->DropDownBox();
    // True from the start, so the false set below is a real change and must reach the copy.
    EXPECT_TRUE(Src->AutoFitColWidths());
    ASSERT_NE(Src->SpecRow(), nullptr);
    Src->SetAlign(daRight);
    Src->SetAutoDrop(true);
    Src->SetAutoFitColWidths(false);
    Src->SetRows(9);
    Src->SetWidth(120);
    Src->SetSizable(true);
    Src->SetShowTitles(true);
    Src->SetUseMultiTitle(true);
    Src->SetListSource(Source);
    Src->SetListFieldNames(u"Name;City");
    Src->SetListSourceAutoFilter(true);
    Src->SetRowHeight(30);
    Src->SetRowLines(2);
    Src->SpecRow()->SetVisible(true);

    TColumnDropDownBoxKx* Box = Bar->DropDownBox();
    Box->Assign(Src);
    EXPECT_EQ(Box->Align(), daRight);
    EXPECT_TRUE(Box->AutoDrop());
    EXPECT_FALSE(Box->AutoFitColWidths());
    EXPECT_EQ(Box->Rows(), 9);
    EXPECT_EQ(Box->Width(), 120);
    EXPECT_TRUE(Box->Sizable());
    EXPECT_TRUE(Box->ShowTitles());
    EXPECT_TRUE(Box->UseMultiTitle());
    EXPECT_EQ(Box->ListSource(), Source);
    EXPECT_EQ(Box->ListFieldNames(), u"");
    EXPECT_FALSE(Box->ListSourceAutoFilter());
    EXPECT_EQ(Box->RowHeight(), 0);
    EXPECT_EQ(Box->RowLines(), 0);
    EXPECT_FALSE(Box->SpecRow()->Visible());
    // Of "Name;City" the first name is the one used.
    EXPECT_EQ(Src->GetActualListField(), u"Name");

    // The path hangs the box under its bar; a box with no bar answers with the bare name.
    EXPECT_EQ(Box->GetNamePath(), Bar->GetNamePath() + u".DropDownBox");
    const TOwnedPtr<TColumnDropDownBoxKx> Alone(New<TColumnDropDownBoxKx>(nullptr));
    EXPECT_EQ(Alone->GetNamePath(), u"DropDownBox");
}

// The box has no columns of its own: they belong to a pop-up grid made by the registered factory.
// Without a factory the getters return null and SetColumns does nothing, so callers must be ready
// for null.
TEST_F(AxisGridFixture, ADropDownBoxsColumnsAreThoseOfThePopUpGrid) {
    TAxisBarKx* Bar = Grid->AxisBars()->Add();
    // The first half depends on no factory being registered, for instance by a test that ran
    // earlier.
    ASSERT_FALSE(PopupDataGridFactoryKx());
    EXPECT_EQ(Bar->DropDownBox()->Columns(), nullptr) << "no pop-up grid";
    EXPECT_EQ(Bar->DropDownBox()->ColumnDefValues(), nullptr);
    EXPECT_NO_THROW(Bar->DropDownBox()->SetColumns(Grid->AxisBars()));

    // Kept in a local for the rest of the test, so that both boxes can get a pop-up grid.
    const TPopupDataGridFactoryScope Factory(
        [] { return static_cast<TCustomDBAxisGridKx*>(New<TTestAxisGrid>(nullptr)); });
    TAxisBarKx* Other = Grid->AxisBars()->Add();
    TGridAxisBarsKx* SrcColumns = Other->DropDownBox()->Columns();
    ASSERT_NE(SrcColumns, nullptr);
    SrcColumns->Add()->SetFieldName(u"Name");
    SrcColumns->Add()->SetFieldName(u"City");
    Other->DropDownBox()->ColumnDefValues()->SetAutoDropDown(true);
    Bar->DropDownBox()->Assign(Other->DropDownBox());
    // This bar's box was asked before the factory existed and answered null. It must try again now
    // and not hold on to that answer.
    ASSERT_NE(Bar->DropDownBox()->Columns(), nullptr);
    EXPECT_EQ(Bar->DropDownBox()->Columns()->Count(), 2);
    EXPECT_EQ(Bar->DropDownBox()->Columns()->GetAxisBar(1)->FieldName(), u"City");
    EXPECT_TRUE(Bar->DropDownBox()->ColumnDefValues()->AutoDropDown());

    // The source has no explicit columns left, so assigning takes the target from 2 to 0 and does
    // not add to what it had.
    SrcColumns->Clear();
    Bar->DropDownBox()->Assign(Other->DropDownBox());
    EXPECT_EQ(Bar->DropDownBox()->Columns()->Count(), 0) << "default columns are not copied";
}

// The title font is the data grid's; a grid that supplies it scales it with the bars' own fonts.
class TTitledGrid : public TTestAxisGrid {
public:
    using TTestAxisGrid::ChangeScale;
    // Hands out the font without giving up ownership; it lives as long as the grid.
    TFont* GetTitleFont() override { return Title.get(); }
    TOwnedPtr<TFont> Title{New<TFont>()};
};

// ChangeScale(3, 2) multiplies by 3/2: the grid's title font goes from 10 to 15, and the bar's own
// font and title font from 12 to 18. A bar that follows must neither be scaled a second time nor
// gain a flag.
TEST_F(AxisGridFixture, ScalingResizesTheTitleFontAndOnlyTheBarsOwnFonts) {
    auto* G = New<TTitledGrid>(nullptr);
    Grids.push_back(G);
    G->Title->SetSize(10);
    TAxisBarKx* Own = G->AxisBars()->Add();
    TAxisBarKx* Follows = G->AxisBars()->Add();
    TOwnedPtr<TFont> Big(New<TFont>());
    Big->SetSize(12);
    Own->SetFont(Big.get());
    Own->Title()->SetFont(Big.get());
    G->Font()->SetSize(8);
    G->SetParentFont(false);
    G->ChangeScale(3, 2);
    EXPECT_EQ(G->Title->Size(), 15);
    EXPECT_EQ(Own->Font()->Size(), 18);
    EXPECT_EQ(Own->Title()->Font()->Size(), 18);
    // Compared with the grid and not with a number, since following is the rule under test.
    EXPECT_EQ(Follows->Font()->Size(), G->Font()->Size()) << "a bar without its own font follows the grid";
    EXPECT_FALSE(Follows->AssignedValues().Contains(cvFont));
}

// The base class leaves its width members to derived classes, and calling them raises an
// exception. A new column class that is used for layout has to override them.
TEST(BaseColumn, WidthAccessorsRaiseTheAbstractError) {
    InitPlatform();
    TOwnedPtr<TBaseColumnsKx> Columns(New<TBaseColumnsKx>(nullptr, TBaseColumnKx::StaticClass()));
    // The cast holds because the collection was given TBaseColumnKx as its item class.
    auto* Column = static_cast<TBaseColumnKx*>(Columns->Add());
    EXPECT_EQ(Columns->GetColumn(0), Column);
    EXPECT_THROW(Column->Width(), Exception);
    EXPECT_THROW(Column->SetWidth(10), Exception);
    EXPECT_THROW(Column->AutoFitColWidth(), Exception);
    EXPECT_THROW(Column->SetMaxWidth(10), Exception);
}

} // namespace
} // namespace kx::test

namespace kx::test {

// Each title setting follows the grid's title defaults until the title is given its own, which
// then survives a change of the default; RestoreDefaults brings the defaults back.
TEST_F(AxisGridFixture, TitleSettingsFollowTheGridDefaultsUntilSet) {
    TAxisBarKx* Bar = Grid->AxisBars()->Add();
    TAxisBarTitleKx* Title = Bar->Title();
    TAxisBarCaptionDefValuesKx* Defaults = Grid->AxisBarDefValues()->Title();
    // Set after the title exists, so the title must look the defaults up when read and not copy
    // them when made.
    Defaults->SetColor(clSkyBlue);
    Defaults->SetAlignment(taCenter);
    Defaults->SetEndEllipsis(true);
    Defaults->SetOrientation(tohVertical);
    Defaults->SetTitleButton(true);
    EXPECT_EQ(Title->Color(), clSkyBlue);
    EXPECT_EQ(Title->Alignment(), taCenter);
    EXPECT_TRUE(Title->EndEllipsis());
    EXPECT_EQ(Title->Orientation(), tohVertical);
    EXPECT_TRUE(Title->TitleButton());
    // The colour differs from a plain title's, but it is the grid's, so it is not to be stored
    // with the bar.
    EXPECT_FALSE(Title->IsColorStored());
    Title->SetColor(clRed);
    Title->SetAlignment(taRightJustify);
    // False against a default of true: an own value of false must still count as set, so the flag
    // decides and not the value.
    Title->SetTitleButton(false);
    Defaults->SetColor(clYellow);
    EXPECT_EQ(Title->Color(), clRed);
    EXPECT_EQ(Title->Alignment(), taRightJustify);
    EXPECT_FALSE(Title->TitleButton());
    EXPECT_TRUE(Bar->AssignedValues().Contains(cvTitleColor));
    EXPECT_TRUE(Title->IsColorStored());
    Title->RestoreDefaults();
    // Yellow is the default in force now, not the sky blue the title showed before it had its own
    // colour.
    EXPECT_EQ(Title->Color(), clYellow);
    EXPECT_EQ(Title->Alignment(), taCenter);
    EXPECT_TRUE(Title->TitleButton());
}

// A title whose bar has no grid has no defaults object to ask and falls back to constants. Its
// colour is clBtnFace, whereas the bar itself answers clWindow.
TEST(AxisBarTitleWithoutGrid, AnswersFixedDefaults) {
    TOwnedPtr<TGridAxisBarsKx> Bars(New<TGridAxisBarsKx>(nullptr, TAxisBarKx::StaticClass()));
    TAxisBarTitleKx* Title = Bars->Add()->Title();
    EXPECT_EQ(Title->Color(), clBtnFace);
    EXPECT_EQ(Title->Alignment(), taLeftJustify);
    EXPECT_EQ(Title->Orientation(), tohHorizontal);
    EXPECT_FALSE(Title->TitleButton());
    EXPECT_EQ(Title->ImageIndex(), -1);
}

// ToolTips is flagged but asks for no repaint; a freed pop-up menu leaves the title.
TEST_F(AxisGridFixture, TitleToolTipsAndPopupMenu) {
    TAxisBarKx* Bar = Grid->AxisBars()->Add();
    // Works off the repaint that adding the bar may have asked for; otherwise the update check
    // below could see that one.
    Application()->ProcessMessages();
    Bar->Title()->SetToolTips(true);
    EXPECT_TRUE(Bar->AssignedValues().Contains(cvTitleToolTips));
    // With a null rectangle the call only reports whether the window has an area waiting to be
    // painted.
    EXPECT_FALSE(GetUpdateRect(Grid->Handle(), nullptr, false));
    TPopupMenu* Menu = New<TPopupMenu>(nullptr);
    Bar->Title()->SetPopupMenu(Menu);
    // The menu has no owner and is freed while the title still refers to it. The title must then
    // answer null, or it would hand out a dangling pointer.
    Menu->Free();
    EXPECT_EQ(Bar->Title()->PopupMenu(), nullptr);
}

} // namespace kx::test
