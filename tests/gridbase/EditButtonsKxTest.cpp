/*
 * Exercises the edit-button description, the collection that holds such descriptions and the
 * control a description creates. A button's change goes to the button's own handler if it has one
 * and otherwise to the collection, whose reports the fixture gathers in Changes; the fixture's
 * action notes in Targets the component it was run for. Many tests settle which source wins for a
 * value: the button itself, its action or its owner. Others check which values are copied by
 * Assign and which are written to a stream.
 */
#include "gridbase/EditButtonsKx.h"

#include "gridbase/DropDownFormParamsKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdEdit.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::test {
namespace {

// A column-like owner of an edit-button collection that decides the buttons' background mode.
class TFakeButtonsOwner : public TComponent, public IEditButtonsOwnerKx {
public:
    // Buttons that store no mode of their own ask for this one when it is needed, so changing Mode
    // between two reads changes what they answer.
    TEditButtonDrawBackTimeKx DefaultDrawBackTime() override { return Mode; }
    // The start value differs from edbtAlwaysKx, which buttons report without such an owner, so
    // the two sources can be told apart.
    TEditButtonDrawBackTimeKx Mode = edbtWhenHotKx;
};

// Exposes the action change so that the check-defaults rules can be driven directly.
class TOpenEditButtonKx : public TEditButtonKx {
public:
    static const TClassRef& StaticClass() {
        // Built on the first call and kept for the whole run. Passing this reference to a
        // collection makes Add create items of this class.
        static const TClassRef Ref =
            MakeClassRef<TOpenEditButtonKx>(u"TOpenEditButtonKx", &TEditButtonKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    using TEditButtonKx::ActionChange;
};

class EditButtonsKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Edit = New<TEdit>(Form);
        Edit->SetParent(Form);
        // Created without an owner, so TearDown frees it; the edit box and the action belong to
        // the form and go with it.
        Owner = New<TFakeButtonsOwner>(nullptr);
        Buttons = New<TEditButtonsKx>(static_cast<TPersistent*>(Owner), TEditButtonKx::StaticClass());
        Buttons->OnChanged = [this](TObject* Sender) { Changes.push_back(Sender); };
        Action = New<TAction>(Form);
        Action->OnExecute = [this](TObject* Sender) {
            // The component is read while the action is executing, as this is when it names the
            // one the action runs for.
            Targets.push_back(static_cast<TBasicAction*>(Sender)->ActionComponent());
        };
    }
    void TearDown() override {
        // The collection goes first: its items may still refer to the action, which the form owns,
        // and to Owner for their default mode.
        Buttons->Free();
        Owner->Free();
        Form->Free();
    }

    TForm* Form = nullptr;
    TEdit* Edit = nullptr;
    TFakeButtonsOwner* Owner = nullptr;
    TEditButtonsKx* Buttons = nullptr;
    TAction* Action = nullptr;
    std::vector<TObject*> Changes;
    std::vector<TComponent*> Targets;
};

TEST_F(EditButtonsKxTest, NumGlyphsIsLimitedAndAnEqualValueSignalsNothing) {
    TEditButtonKx* Button = Buttons->Add();
    // Drops whatever Add reported, so the counts below start at zero.
    Changes.clear();
    const struct {
        int Set, Get;
        size_t Signals;
    } Cases[] = {{0, 1, 0}, {9, 4, 1}, {4, 4, 1}, {2, 2, 2}, {-3, 1, 3}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Set);
        Button->SetNumGlyphs(Case.Set);
        EXPECT_EQ(Button->NumGlyphs(), Case.Get);
        EXPECT_EQ(Changes.size(), Case.Signals);
    }
    EXPECT_EQ(Changes.back(), Button) << "the collection hears of the changed item";
}

TEST_F(EditButtonsKxTest, ChangesGoToOnChangedBeforeTheCollection) {
    TEditButtonKx* Button = Buttons->Add();
    Changes.clear();
    int Own = 0;
    // With a handler of its own the button no longer reports to the collection. The hint and the
    // first width count as two changes; the second width is equal and counts as none.
    Button->OnChanged = [&](TObject*) { ++Own; };
    Button->SetHint(u"h");
    Button->SetWidth(20);
    Button->SetWidth(20);
    EXPECT_EQ(Own, 2);
    EXPECT_TRUE(Changes.empty());
}

TEST_F(EditButtonsKxTest, DrawBackTimeFollowsTheOwnerUntilStored) {
    TEditButtonKx* Button = Buttons->Add();
    EXPECT_EQ(Button->DrawBackTime(), edbtWhenHotKx) << "the owner's default";
    EXPECT_FALSE(Button->DrawBackTimeStored());

    // Storing without giving a value keeps the mode in force at this moment, so the owner's change
    // on the next line must not show through.
    Button->SetDrawBackTimeStored(true);
    Owner->Mode = edbtNeverKx;
    EXPECT_EQ(Button->DrawBackTime(), edbtWhenHotKx) << "stored: the default of the moment is frozen";
    // Clearing the flag drops the kept mode, and the owner's present one applies at once.
    Button->SetDrawBackTimeStored(false);
    EXPECT_EQ(Button->DrawBackTime(), edbtNeverKx) << "following the owner again";

    Changes.clear();
    // The button already answers this mode through its owner, but the write still has to set the
    // flag and be reported, since the button stops following the owner.
    Button->SetDrawBackTime(edbtNeverKx);
    EXPECT_TRUE(Button->DrawBackTimeStored()) << "writing stores even a value equal to the default";
    EXPECT_EQ(Changes.size(), 1u);
    Button->SetDrawBackTime(edbtNeverKx);
    EXPECT_EQ(Changes.size(), 1u) << "stored and equal: nothing";
}

TEST_F(EditButtonsKxTest, WithoutAnOwnerInterfaceTheBackgroundIsAlwaysPainted) {
    // A form as the owner supplies no default mode, so the button falls back to painting always.
    TEditButtonsKx* Plain = New<TEditButtonsKx>(static_cast<TPersistent*>(Form), TEditButtonKx::StaticClass());
    EXPECT_EQ(Plain->Add()->DrawBackTime(), edbtAlwaysKx);
    Plain->Free();
    // A button can also be made directly for an edit control, outside any collection. It has the
    // same fallback, and the test must free it itself.
    TEditButtonKx* Alone = New<TEditButtonKx>(static_cast<TWinControl*>(Edit));
    EXPECT_EQ(Alone->DrawBackTime(), edbtAlwaysKx);
    EXPECT_EQ(Alone->EditControl(), Edit);
    Alone->Free();
}

TEST_F(EditButtonsKxTest, OnClickDecidesAndTheActionIsNotRun) {
    TEditButtonKx* Button = New<TEditButtonKx>(static_cast<TWinControl*>(Edit));
    Button->SetAction(Action);
    // The handler leaves Handled false on purpose: even then the action must not run as a second
    // choice.
    Button->SetOnClick([](TObject*, bool& Handled) { Handled = false; });
    bool Handled = false;
    Button->Click(Button, Handled);
    EXPECT_FALSE(Handled) << "as the handler left it";
    EXPECT_TRUE(Targets.empty());
    Button->Free();
}

TEST_F(EditButtonsKxTest, WithoutOnClickTheActionRunsForTheEditControlOrTheCollectionOwner) {
    // A button made for an edit control passes that control to the action, while an item of a
    // collection passes the collection's owner. Targets must therefore hold Edit and then Owner,
    // in click order.
    TEditButtonKx* Alone = New<TEditButtonKx>(static_cast<TWinControl*>(Edit));
    Alone->SetAction(Action);
    bool Handled = false;
    Alone->Click(Alone, Handled);
    EXPECT_TRUE(Handled);

    TEditButtonKx* Item = Buttons->Add();
    Item->SetAction(Action);
    Handled = false;
    Item->Click(Item, Handled);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(Targets, (std::vector<TComponent*>{Edit, Owner}));

    TEditButtonKx* Bare = Buttons->Add();
    // Reset because the click before set it to true; with neither handler nor action the button
    // must leave it alone.
    Handled = false;
    Bare->Click(Bare, Handled);
    EXPECT_FALSE(Handled) << "neither event nor action";
    Alone->Free();
}

TEST_F(EditButtonsKxTest, ActionChangeWithCheckDefaultsKeepsWhatTheButtonSet) {
    // The action's values all differ from what the first case sets, so each value taken over is
    // visible.
    Action->SetHint(u"action hint");
    Action->SetEnabled(false);
    Action->SetVisible(false);
    Action->SetShortCut(0x4041);
    // With CheckDefaults true the action fills in only what the button has not set: an empty hint
    // becomes "action hint", while "mine" and the shortcut 0x2041 stay. With false the action's
    // values replace the button's in any case.
    struct {
        bool CheckDefaults;
        const char16_t* Hint;
        bool Enabled;
        bool Visible;
        Word ShortCut;
        const char16_t* WantHint;
        bool WantEnabled;
        bool WantVisible;
        Word WantShortCut;
        const char* What;
    } Cases[] = {
        {true, u"", true, true, 0, u"action hint", false, false, 0x4041, "fresh button takes everything"},
        {true, u"mine", false, false, 0x2041, u"mine", false, false, 0x2041, "set values stay"},
        {false, u"mine", true, true, 0x2041, u"action hint", false, false, 0x4041, "a later change overwrites"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Each case has its own collection, built for the class that exposes ActionChange, which
        // makes the cast valid. Only the item is kept; the collection is reached through it when
        // it is freed.
        auto* Button = static_cast<TOpenEditButtonKx*>(
            New<TEditButtonsKx>(static_cast<TPersistent*>(Owner), TOpenEditButtonKx::StaticClass())->Add());
        Button->SetHint(Case.Hint);
        Button->SetEnabled(Case.Enabled);
        Button->SetVisible(Case.Visible);
        Button->SetShortCut(Case.ShortCut);
        // Called directly and not through SetAction, because assigning an action would already
        // apply its values before the check.
        Button->ActionChange(Action, Case.CheckDefaults);
        EXPECT_EQ(Button->Hint(), Case.WantHint);
        EXPECT_EQ(Button->Enabled(), Case.WantEnabled);
        EXPECT_EQ(Button->Visible(), Case.WantVisible);
        EXPECT_EQ(Button->ShortCut(), Case.WantShortCut);
        Button->Collection()->Free();
    }
}

TEST_F(EditButtonsKxTest, ActionChangedLaterOverwritesTheButton) {
    TEditButtonKx* Button = Buttons->Add();
    Button->SetHint(u"mine");
    // The action has no hint at this point, and assigning it wipes out "mine" with that empty
    // text.
    Button->SetAction(Action);
    EXPECT_EQ(Button->Hint(), u"") << "assigned outside loading: the action's values";
    // Sets a hint of the button's own again, so the next line shows that a later change of the
    // action overwrites it as well.
    Button->SetHint(u"mine");
    Action->SetHint(u"changed");
    EXPECT_EQ(Button->Hint(), u"changed");
    EXPECT_TRUE(Button->IsEnabledStored() == false) << "supplied by the action";
    Button->SetAction(nullptr);
    EXPECT_EQ(Button->Action(), nullptr);
    // Once the action is gone nothing else supplies the hint, so the button has to store it
    // itself.
    EXPECT_TRUE(Button->IsHintStored());
}

TEST_F(EditButtonsKxTest, AssignCopiesTheDescriptionButNotDefaultActionDrawBackTimeOrFormParams) {
    TEditButtonKx* Source = Buttons->Add();
    TPopupMenu* Menu = New<TPopupMenu>(Form);
    TImageList* Images = New<TImageList>(Form);
    // Kept in a variable so that the copied handler can be compared with it; a second lambda with
    // the same body would have a different type.
    const TButtonClickEventKx Clicked = [](TObject*, bool&) {};
    // The action comes first because assigning it overwrites values such as the hint; set after
    // the others, it would undo them.
    Source->SetAction(Action);
    Source->SetDropdownMenu(Menu);
    Source->SetEnabled(false);
    Source->SetHint(u"hint");
    Source->SetNumGlyphs(3);
    Source->SetShortCut(0x2041);
    Source->SetStyle(ebsPlusKx);
    Source->SetVisible(true);
    Source->SetWidth(25);
    Source->SetOnClick(Clicked);
    Source->Images()->SetNormalImages(Images);
    Source->Images()->SetHotIndex(3);
    Source->Glyph()->SetSize(6, 4);
    // The last three values are the ones Assign must leave out. Each is set away from its default,
    // as otherwise a wrongly copied value could not be noticed.
    Source->SetDefaultAction(true);
    Source->SetDrawBackTime(edbtNeverKx);
    Source->DropDownFormParams()->SetDropDownFormClassName(u"TSomeForm");

    TEditButtonKx* Copy = Buttons->Add();
    Copy->Assign(Source);
    EXPECT_EQ(Copy->Action(), Action);
    EXPECT_EQ(Copy->DropdownMenu(), Menu);
    EXPECT_FALSE(Copy->Enabled());
    EXPECT_EQ(Copy->Hint(), u"hint");
    EXPECT_EQ(Copy->NumGlyphs(), 3);
    EXPECT_EQ(Copy->ShortCut(), 0x2041);
    EXPECT_EQ(Copy->Style(), ebsPlusKx);
    EXPECT_TRUE(Copy->Visible());
    EXPECT_EQ(Copy->Width(), 25);
    EXPECT_TRUE(Copy->OnClick() == Clicked);
    EXPECT_EQ(Copy->Images()->NormalImages(), Images);
    EXPECT_EQ(Copy->Images()->HotIndex(), 3);
    EXPECT_EQ(Copy->Glyph()->Width(), 6);

    // The copy keeps its own state: no default action, a mode that follows the owner, and an empty
    // form class name.
    EXPECT_FALSE(Copy->DefaultAction());
    EXPECT_FALSE(Copy->DrawBackTimeStored());
    EXPECT_EQ(Copy->DropDownFormParams()->DropDownFormClassName(), u"");
}

TEST_F(EditButtonsKxTest, DefaultActionIsTheOwnersUntilSet) {
    TEditButtonKx* Button = Buttons->Add();
    // The value from the parent applies while the button has none of its own, and it is not stored
    // with the button.
    Button->SetParentDefinedDefaultAction(true);
    EXPECT_TRUE(Button->DefaultAction());
    EXPECT_FALSE(Button->IsDefaultActionStored());
    // An explicit false must win over the parent's true and be stored, so "not set" and "set to
    // false" are different states.
    Button->SetDefaultAction(false);
    EXPECT_FALSE(Button->DefaultAction());
    EXPECT_TRUE(Button->IsDefaultActionStored());
}

TEST_F(EditButtonsKxTest, DescendantsHaveTheDropDownShortCutAndOnlyOneIsVisible) {
    const struct {
        const TClassRef* Class;
        bool Visible;
    } Cases[] = {{&TDropDownEditButtonKx::StaticClass(), false}, {&TVisibleEditButtonKx::StaticClass(), true}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Class->ClassName()));
        // The collection creates items of the class it is given, so this covers the way of
        // construction that goes through a collection.
        TEditButtonsKx* List = New<TEditButtonsKx>(static_cast<TPersistent*>(Owner), *Case.Class);
        TEditButtonKx* Item = List->Add();
        EXPECT_EQ(Item->ShortCut(), EditButtonDropDownShortCutKx);
        EXPECT_EQ(Item->Visible(), Case.Visible);
        List->Free();
    }
    // Construction for a single edit control is a separate way in and must set the same shortcut
    // and visibility.
    TEditButtonKx* Alone = New<TVisibleEditButtonKx>(static_cast<TWinControl*>(Edit));
    EXPECT_TRUE(Alone->Visible());
    EXPECT_EQ(Alone->ShortCut(), EditButtonDropDownShortCutKx);
    Alone->Free();
    // The base class for comparison: no shortcut and hidden until shown.
    TEditButtonKx* Plain = Buttons->Add();
    EXPECT_EQ(Plain->ShortCut(), 0);
    EXPECT_FALSE(Plain->Visible());
    EXPECT_EQ(Plain->Style(), ebsDropDownKx);
}

TEST_F(EditButtonsKxTest, ImageChangesAreTheButtonsChanges) {
    TEditButtonKx* Button = Buttons->Add();
    std::vector<TComponent*> Refs;
    // Changes of a referenced component have an event of their own, which passes the component
    // along; Refs must get the image list itself.
    Buttons->OnRefComponentChanged = [&](TObject*, TComponent* Ref) { Refs.push_back(Ref); };
    TImageList* Images = New<TImageList>(Form);
    Changes.clear();
    // The images object passes its change on to the button, so the collection reports the button
    // as the sender and not the images object.
    Button->Images()->SetNormalIndex(2);
    EXPECT_EQ(Changes, std::vector<TObject*>{Button});
    Button->Images()->SetNormalImages(Images);
    EXPECT_EQ(Refs, std::vector<TComponent*>{Images});
    EXPECT_EQ(Button->Images()->GetOwner(), Button);
}

TEST_F(EditButtonsKxTest, CreateEditButtonControlMakesAVisibleButtonOfTheEditControl) {
    TEditButtonKx* Button = New<TEditButtonKx>(static_cast<TWinControl*>(Edit));
    // The new control has the edit box as both owner and parent, so freeing the description below
    // does not have to dispose of it.
    TEditButtonControlKx* Control = Button->CreateEditButtonControl();
    EXPECT_EQ(Control->Owner(), Edit);
    EXPECT_EQ(Control->Parent(), Edit);
    // This is only a starting size; whoever creates the control places it in the edit box.
    EXPECT_EQ(Control->Width(), 10);
    EXPECT_EQ(Control->Height(), 17);
    EXPECT_TRUE(Control->Visible());
    EXPECT_FALSE(Control->Transparent());
    EXPECT_TRUE(Control->ControlStyle().Contains(csReplicatable));
    Button->Free();
}

// A component that streams an edit-button collection, as an edit box or a column does.
class TButtonsHolder : public TComponent {
public:
    static const TClassRef& StaticClass() {
        // The property is declared with a getter alone: the reader fills the collection the holder
        // already has and does not replace it.
        static const TClassRef Ref = TClassBuilder<TButtonsHolder>(u"TButtonsHolder", &TComponent::StaticClass())
                                         .ClassProp<TEditButtonsKx>(u"Buttons", &TButtonsHolder::Buttons)
                                         .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override {
        TComponent::Create(AOwner);
        // The collection has to exist before any stream is read into the holder, and it names the
        // holder as its owner.
        FButtons.reset(New<TEditButtonsKx>(static_cast<TPersistent*>(this), TEditButtonKx::StaticClass()));
    }
    void Destroy() override {
        // Released before the base class is torn down, so the collection goes while its owner is
        // still whole.
        FButtons.reset();
        TComponent::Destroy();
    }
    TEditButtonsKx* Buttons() const { return FButtons.get(); }

private:
    TOwnedPtr<TEditButtonsKx> FButtons;
};

TEST_F(EditButtonsKxTest, ButtonsStreamWithTheirOwnValuesOnly) {
    TButtonsHolder* Source = New<TButtonsHolder>(nullptr);
    // This button gets values that differ from those of an untouched one, so each can only come
    // back by way of the stream.
    TEditButtonKx* Set = Source->Buttons()->Add();
    Set->SetStyle(ebsGlyphKx);
    Set->SetWidth(20);
    Set->SetHint(u"Открыть");
    Set->SetVisible(true);
    Set->SetNumGlyphs(2);
    Set->SetDrawBackTime(edbtNeverKx);
    Set->SetDefaultAction(true);
    Set->DropDownFormParams()->SetDropDownFormClassName(u"TSomeForm");
    Set->DropDownFormParams()->SetFormWidth(300);
    // A second, untouched button shows that unset values are not written and come back as
    // defaults.
    Source->Buttons()->Add();
    TMemoryStream* Stream = New<TMemoryStream>();
    WriteComponentToStream(*Stream, Source);

    TButtonsHolder* Copy = New<TButtonsHolder>(nullptr);
    // Writing leaves the position at the end of the stream, so it must go back to the start before
    // reading.
    Stream->SetPosition(0);
    ReadComponentFromStream(*Stream, Copy);
    // Stops the test if an item is missing, because items 0 and 1 are read below.
    ASSERT_EQ(Copy->Buttons()->Count(), 2);
    const TEditButtonKx* Read = Copy->Buttons()->Items(0);
    EXPECT_EQ(Read->Style(), ebsGlyphKx);
    EXPECT_EQ(Read->Width(), 20);
    EXPECT_EQ(Read->Hint(), u"Открыть");
    EXPECT_TRUE(Read->Visible());
    EXPECT_EQ(Read->NumGlyphs(), 2);
    EXPECT_TRUE(Read->DrawBackTimeStored()) << "reading DrawBackTime back stores it";
    EXPECT_EQ(Read->DrawBackTime(), edbtNeverKx);
    EXPECT_TRUE(Read->DefaultAction());
    EXPECT_EQ(Read->DropDownFormParams()->DropDownFormClassName(), u"TSomeForm");
    EXPECT_EQ(Read->DropDownFormParams()->FormWidth(), 300);
    const TEditButtonKx* Plain = Copy->Buttons()->Items(1);
    EXPECT_FALSE(Plain->DrawBackTimeStored()) << "an unstored mode is not written";
    EXPECT_FALSE(Plain->IsDefaultActionStored());
    EXPECT_FALSE(Plain->Visible());
    // With no form width set the button reports -1 and not 0.
    EXPECT_EQ(Plain->DropDownFormParams()->FormWidth(), -1);

    Copy->Free();
    Stream->Free();
    Source->Free();
}

TEST_F(EditButtonsKxTest, PropertiesSuppliedByTheActionAreNotStored) {
    TEditButtonKx* Button = Buttons->Add();
    const TPropInfo* Enabled = GetPropInfo(Button, u"Enabled");
    const TPropInfo* Hint = GetPropInfo(Button, u"Hint");
    // The property descriptions are used through pointers below, so a missing property must end
    // the test here.
    ASSERT_NE(Enabled, nullptr);
    ASSERT_NE(Hint, nullptr);
    // Without an action even an empty hint is the button's own and counts as stored.
    EXPECT_TRUE(Hint->IsStored(Button));
    Action->SetHint(u"from the action");
    // The button now has the action's values, and writing them out would only repeat what the
    // action supplies again.
    Button->SetAction(Action);
    EXPECT_FALSE(Enabled->IsStored(Button));
    EXPECT_FALSE(Hint->IsStored(Button));
    // A hint that differs from the action's belongs to the button again and must be stored, or it
    // would be lost on reading.
    Button->SetHint(u"own");
    EXPECT_TRUE(Hint->IsStored(Button));
    // The flag itself is not written here. Reading DrawBackTime back sets it, as the streaming
    // test shows.
    EXPECT_FALSE(GetPropInfo(Button, u"DrawBackTimeStored")->IsStored(Button));
}

} // namespace
} // namespace kx::test
