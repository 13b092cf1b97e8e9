/*
 * Checks how a drop-down form is found, shown, fed with values and closed for an edit control,
 * using a fake form in place of a real one. CheckShowDropDownForm leads to the fake's
 * ExecuteNomodal, which only stores the bag, the system parameters and the callback. A test then
 * inspects or fills the bag and calls CloseUp, which runs the callback and with it the writing
 * back, hiding and freeing. The counters and the class registrations outlive a single test, so the
 * fixture zeroes the counters in SetUp and removes its registrations in TearDown.
 */
#include "gridbase/DropDownFormParamsKx.h"

#include "gridbase/DynVarsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldWriteHook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdEdit.h"
#include "tests/platform/ArrayDataSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kx::test {
namespace {

// A drop-down form as the drop-down form base answers the protocol: it keeps the bag and the
// system parameters from ExecuteNomodal and hands them back to the callback when it closes.
class TFakeDropDownForm : public TForm, public IDropDownFormKx, public IDropDownFormKeepVisibleKx {
public:
    static const TClassRef& StaticClass() {
        // A local static is built once, on first use, so each call returns the same reference and
        // registering and unregistering name the same class.
        static const TClassRef Ref = MakeClassRef<TFakeDropDownForm>(u"TFakeDropDownForm", &TForm::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override {
        TForm::Create(AOwner);
        // The width of 200 set here is the "own width" that the form size test expects to see.
        SetBounds(0, 0, 200, 150);
        ++Made;
    }
    void Destroy() override {
        ++Freed;
        TForm::Destroy();
    }

    // The modal way in is not used by these tests: it shows nothing and reports false.
    bool Execute(TControl*, TControl*, TDropDownAlign, TDynVarsKx*) override { return false; }
    bool GetReadOnly() override { return FReadOnly; }
    void SetReadOnly(bool Value) override { FReadOnly = Value; }
    // Returns as soon as the form shows. The pointers are kept as given until CloseUp passes them
    // back, so a test can read and change the bag in between.
    void ExecuteNomodal(const TRect& RelativePosRect, TControl* DownStateControl, TDropDownAlign Align,
                        TDynVarsKx* DynParams, TDropDownFormSysParams* SysParams,
                        const TDropDownFormCallbackProcKx& CallbackProc) override {
        ShownAt = RelativePosRect;
        ShownAlign = Align;
        // The width is taken at the moment of the call, so it shows what size the caller gave the
        // form before asking it to appear, even if it is restored later.
        ShownWidth = Width();
        Bag = DynParams;
        Sys = SysParams;
        Callback = CallbackProc;
        Show();
    }
    // Closing without a decision counts as a cancel.
    void Close() override { CloseUp(false); }
    bool KeepFormVisible() const override { return FKeep; }
    void SetKeepFormVisible(bool Value) override { FKeep = Value; }

    // The user closes the drop-down.
    void CloseUp(bool Accept) {
        // Both members are emptied before the callback runs, because the callback may free what
        // they point to; the fake is then left with no stale pointers. The fake does not hide
        // itself, so a form that is invisible afterwards was hidden by the callback.
        TDynVarsKx* B = std::exchange(Bag, nullptr);
        TDropDownFormSysParams* S = std::exchange(Sys, nullptr);
        Callback(this, Accept, B, S);
    }

    // Reads the pointer on each call, so the getter can be registered before the shared form
    // exists and gives null once TearDown has cleared it.
    static TCustomForm* SharedInstance() { return Shared; }

    static inline TFakeDropDownForm* Shared = nullptr;
    // Classes derived from the fake inherit Create and Destroy, so their instances are counted
    // here too.
    static inline int Made = 0;
    static inline int Freed = 0;
    TRect ShownAt;
    TDropDownAlign ShownAlign = daLeft;
    int ShownWidth = 0;
    TDynVarsKx* Bag = nullptr;
    TDropDownFormSysParams* Sys = nullptr;
    TDropDownFormCallbackProcKx Callback;
    bool FReadOnly = false;
    bool FKeep = false;
};

// A drop-down form class that keeps no shared instance: each call makes one.
class TFakeOwnDropDownForm : public TFakeDropDownForm {
public:
    static const TClassRef& StaticClass() {
        // Naming the fake as parent is what lets a search by class move up from this class to the
        // fake's registration.
        static const TClassRef Ref =
            MakeClassRef<TFakeOwnDropDownForm>(u"TFakeOwnDropDownForm", &TFakeDropDownForm::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// A registered form class that is no drop-down form.
class TPlainRegisteredForm : public TForm {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TPlainRegisteredForm>(u"TPlainRegisteredForm", &TForm::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Destroy() override {
        ++Freed;
        TForm::Destroy();
    }
    // Has its own counter because this class does not descend from the fake, whose counters do not
    // see it.
    static inline int Freed = 0;
};

// Registered for TFakeOwnDropDownForm so that the class answers "none" by itself. With no
// registration of its own it would answer as its ancestor and hand out the fake's shared form.
TCustomForm* NoSharedInstance() {
    return nullptr;
}

// System parameters that tell when they are freed.
class TCountedSysParams : public TEditControlDropDownFormSysParams {
public:
    void Destroy() override {
        ++Freed;
        TEditControlDropDownFormSysParams::Destroy();
    }
    static inline int Freed = 0;
};

class TCountingCallParams : public TDropDownFormCallParamsKx {
public:
    // The parameters under test ask this method for their system parameters, so each call gets an
    // object whose freeing can be counted.
    TDropDownFormSysParams* CreateSysParams() override { return New<TCountedSysParams>(); }
};

class DropDownFormParamsKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        RegisterClass(TFakeDropDownForm::StaticClass());
        RegisterClass(TFakeOwnDropDownForm::StaticClass());
        RegisterClass(TPlainRegisteredForm::StaticClass());
        RegisterDropDownFormGlobalRef(TFakeDropDownForm::StaticClass(), &TFakeDropDownForm::SharedInstance);
        RegisterDropDownFormGlobalRef(TFakeOwnDropDownForm::StaticClass(), &NoSharedInstance);
        // Zeroed before the shared form is made, so each test begins with Made at 1 and the other
        // counters at 0.
        TFakeDropDownForm::Made = 0;
        TFakeDropDownForm::Freed = 0;
        TPlainRegisteredForm::Freed = 0;
        TCountedSysParams::Freed = 0;

        Host = New<TForm>(nullptr);
        Host->SetBounds(100, 100, 300, 200);
        // The host owns the edit control and frees it with itself, so TearDown does not free it
        // separately.
        Edit = New<TEdit>(Host);
        Edit->SetParent(Host);
        Edit->SetBounds(10, 20, 120, 21);
        Host->Show();
        Shared = New<TFakeDropDownForm>(nullptr);
        TFakeDropDownForm::Shared = Shared;

        Table = New<TArrayDataSet>(nullptr);
        Table->FieldDefs().Add(u"ID", ftInteger);
        Table->FieldDefs().Add(u"Name", ftString, 20);
        Table->AddRow({Variant(1), Variant(u"one")});
        Table->Open();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Link = New<TDataLink>();
        // The link reaches the record through the source. Tests that read from or write to named
        // fields hand this link to the parameters; the others leave it unset.
        Link->SetDataSource(Source);

        Params = New<TCountingCallParams>();
        Params->FEditControl = Edit;
        // The value is read when the form opens, not now, so a test could still change EditValue
        // first. Values that come back are collected in order.
        Params->FOnGetVarValueProc = [this](Variant& V) { V = EditValue; };
        Params->FOnSetVarValueProc = [this](const Variant& V) { SetValues.push_back(V); };
        // Stands in for the error box and notes, along with the text, whether the form was visible
        // and told to stay so at that very moment. This could not be found out after the close.
        SetErrorBoxHook([this](const String&, const String& Text) {
            Errors.push_back(Text);
            KeptVisible.push_back(Shared->KeepFormVisible());
            ShownDuringError.push_back(Shared->Visible());
        });
        // Handles the messages queued while setting up, so a test starts with its own.
        Application()->ProcessMessages();
    }
    void TearDown() override {
        // The hook refers to this fixture and to the shared form, so it is removed before either
        // goes.
        SetErrorBoxHook(nullptr);
        Params->Free();
        Link->Free();
        Source->Free();
        Table->Free();
        // Cleared before the form is freed, so the registered getter cannot return a dead form.
        TFakeDropDownForm::Shared = nullptr;
        Shared->Free();
        Host->Free();
        UnRegisterDropDownFormGlobalRef(TFakeDropDownForm::StaticClass());
        UnRegisterDropDownFormGlobalRef(TFakeOwnDropDownForm::StaticClass());
        UnRegisterClass(TFakeDropDownForm::StaticClass());
        UnRegisterClass(TFakeOwnDropDownForm::StaticClass());
        UnRegisterClass(TPlainRegisteredForm::StaticClass());
    }

    // Returns the handled flag: true when a drop-down form was opened, false when the form found
    // could not serve as one.
    bool Show() {
        bool Handled = false;
        Params->CheckShowDropDownForm(Handled);
        return Handled;
    }
    // The WM_USER the edit control finds after a drop-down closed; Msg 0 when none is queued.
    TMsg TakeClosedMessage() {
        TMsg Msg{};
        // The message is taken off the queue, so a later call cannot mistake it for that of its
        // own close.
        if (!PeekMessage(Msg, Edit->Handle(), WM_USER, WM_USER, PM_REMOVE)) {
            Msg.Message = 0;
        }
        return Msg;
    }

    TForm* Host = nullptr;
    TEdit* Edit = nullptr;
    TFakeDropDownForm* Shared = nullptr;
    TArrayDataSet* Table = nullptr;
    TDataSource* Source = nullptr;
    TDataLink* Link = nullptr;
    TCountingCallParams* Params = nullptr;
    Variant EditValue = Variant(u"typed");
    std::vector<Variant> SetValues;
    std::vector<String> Errors;
    std::vector<bool> KeptVisible;
    std::vector<bool> ShownDuringError;
};

TEST_F(DropDownFormParamsKxTest, NewParametersPassOneVariableNamedAfterTheField) {
    EXPECT_EQ(Params->Align(), daCenter);
    EXPECT_EQ(Params->PassParams(), pspFieldValueKx);
    EXPECT_EQ(Params->FormWidth(), -1);
    EXPECT_TRUE(Params->SaveFormSize());

    Params->SetDropDownForm(Shared);
    Params->FField = Table->FieldByName(u"Name");
    ASSERT_TRUE(Show());
    ASSERT_NE(Shared->Bag, nullptr);
    ASSERT_EQ(Shared->Bag->Count(), 1);
    EXPECT_EQ(Shared->Bag->GetItem(0)->Name(), u"Name");
    // The value comes from the get callback, "typed", although the field that gives the name holds
    // "one" in the record.
    EXPECT_EQ(Shared->Bag->GetItem(0)->Value(), Variant(u"typed"));
    EXPECT_EQ(Shared->ShownAt, ControlScreenRect(*Edit));
    EXPECT_EQ(Shared->ShownAlign, daCenter);
    auto* Sys = dynamic_cast<TEditControlDropDownFormSysParams*>(Shared->Sys);
    ASSERT_NE(Sys, nullptr);
    EXPECT_EQ(Sys->FEditControl, Edit);
    EXPECT_FALSE(Sys->FreeFormOnClose);

    Shared->CloseUp(true);
    EXPECT_EQ(SetValues, std::vector<Variant>{Variant(u"typed")}) << "the first variable goes back";
    EXPECT_FALSE(Shared->Visible());
    // The system parameters are freed within the close itself: no messages are processed before
    // this check.
    EXPECT_EQ(TCountedSysParams::Freed, 1);
}

TEST_F(DropDownFormParamsKxTest, TheUsersFormSizeIsReusedOnTheNextCall) {
    Params->SetDropDownForm(Shared);
    ASSERT_TRUE(Show());
    EXPECT_EQ(Shared->ShownWidth, 200) << "FormWidth -1: the form's own width";
    // Stands for the user resizing the open form. On close the 400 moves into FormWidth and the
    // form returns to 200; the next call shows it at 400, remembers 200 as the old width, and puts
    // that back even after a cancel.
    Shared->SetWidth(400);
    Shared->CloseUp(true);
    EXPECT_EQ(Params->FormWidth(), 400);
    EXPECT_EQ(Shared->Width(), 200) << "the shared form keeps its own size in between";

    ASSERT_TRUE(Show());
    EXPECT_EQ(Shared->ShownWidth, 400);
    EXPECT_EQ(Params->OldFormWidth(), 200);
    Shared->CloseUp(false);
    EXPECT_EQ(Shared->Width(), 200);
}

TEST_F(DropDownFormParamsKxTest, AssignBackEditsAndPostsABrowsingDatasetAndOnlySetsAnInsertingOne) {
    Params->FDataLink = Link;
    Params->SetDropDownForm(Shared);
    Params->SetAssignBackFieldNames(u"Name");
    ASSERT_TRUE(Show());
    // The variable is written "NAME" while the assign-back list says "Name": the two are matched
    // without regard to case.
    Shared->Bag->CreateDynVar(u"NAME", Variant(u"picked"));
    Shared->CloseUp(true);
    EXPECT_EQ(Table->State(), dsBrowse) << "edited and posted";
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"picked");

    // A record still being inserted must not be posted by the drop-down, since the user has yet to
    // finish it. The value is set and the state left alone, and the test can still cancel.
    Table->Insert();
    ASSERT_TRUE(Show());
    Shared->Bag->CreateDynVar(u"Name", Variant(u"new"));
    Shared->CloseUp(true);
    EXPECT_EQ(Table->State(), dsInsert) << "left inserting";
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"new");
    Table->Cancel();
}

// Stands for the application's one routine of a user's value: it holds texts of up to 4 characters.
struct ShortTextWriters {
    static inline std::vector<String> Written;
    static void Text(TField* Field, const String& Text) { Field->SetText(Text); }
    static void Value(TField* Field, const Variant& Value) {
        // Recorded before the write, so the list shows each attempt in order, and an empty list
        // means no field was touched.
        Written.push_back(VarToStr(Value));
        Field->SetValue(Value);
    }
    // With the limit of 4, "pick" passes with exactly 4 characters, "picked" is refused with 6,
    // and the ID's "7" passes in both cases.
    static bool Holds(const TField*, const Variant& Value) { return VarToStr(Value).size() <= 4; }
};

// Regression: the values a drop-down form hands back to named fields went in through the fields'
// own SetValue, around the check every other way passes: a value its field would cut was stored cut.
// They go through the application's routine, checked all before the record is touched: one refused
// beeps, and the record is as it was.
TEST_F(DropDownFormParamsKxTest, AssignBackWritesThroughTheApplicationsRoutineAndChecksFirst) {
    // The writers are set for the whole program, not for this fixture, so the former ones are kept
    // and put back at the end for the tests that follow.
    const TFieldWritersKx Previous =
        SetUserFieldWriters({&ShortTextWriters::Text, &ShortTextWriters::Value, &ShortTextWriters::Holds});
    ShortTextWriters::Written.clear();
    Params->FDataLink = Link;
    Params->SetDropDownForm(Shared);
    Params->SetAssignBackFieldNames(u"ID;Name");
    const struct {
        const char16_t* Name;
        bool Stored;
    } Cases[] = {{u"picked", false}, {u"pick", true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Name));
        ShortTextWriters::Written.clear();
        const String Before = Table->FieldByName(u"Name")->AsString();
        ASSERT_TRUE(Show());
        // The ID would be accepted in both cases and comes first in the assign-back list. In the
        // refused case it must still not be written, which shows that all values are checked
        // before the first is stored.
        Shared->Bag->CreateDynVar(u"ID", Variant(7));
        Shared->Bag->CreateDynVar(u"Name", Variant(String(C.Name)));
        // The headless platform keeps a running total of beeps, so the difference across the close
        // is compared.
        const int Beeps = HeadlessBackend().BeepCount();
        Shared->CloseUp(true);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stored ? 0 : 1);
        EXPECT_EQ(Table->State(), dsBrowse);
        const std::vector<String> Written =
            C.Stored ? std::vector<String>{u"7", String(C.Name)} : std::vector<String>{};
        EXPECT_EQ(ShortTextWriters::Written, Written);
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), C.Stored ? String(C.Name) : Before);
        EXPECT_TRUE(Errors.empty());
    }
    SetUserFieldWriters(Previous);
}

// Custom values leave the bag to the callbacks, and with no assign-back names nothing says where a
// variable belongs. Even an accepted close therefore does not call the set callback.
TEST_F(DropDownFormParamsKxTest, CustomValuesWithoutAssignBackNamesWriteNothingBack) {
    Params->SetDropDownForm(Shared);
    Params->SetPassParams(pspCustomValuesKx);
    ASSERT_TRUE(Show());
    EXPECT_EQ(Shared->Bag->Count(), 0) << "the open callback would fill it";
    Shared->Bag->CreateDynVar(u"X", Variant(5));
    Shared->CloseUp(true);
    EXPECT_TRUE(SetValues.empty());
}

TEST_F(DropDownFormParamsKxTest, PassFieldNamesAndRecordValuesFillTheBagFromTheDataset) {
    Params->FDataLink = Link;
    Params->SetDropDownForm(Shared);
    Params->SetPassFieldNames(u"Name");
    ASSERT_TRUE(Show());
    ASSERT_EQ(Shared->Bag->Count(), 1);
    // The named field is read from the current record, "one", and not from the edit control, which
    // would give "typed".
    EXPECT_EQ(Shared->Bag->GetItem(0)->Value(), Variant(u"one"));
    Shared->CloseUp(false);

    // With the names emptied, record values pass one variable for each field, in the order of the
    // dataset's fields.
    Params->SetPassFieldNames(u"");
    Params->SetPassParams(pspRecordValuesKx);
    ASSERT_TRUE(Show());
    ASSERT_EQ(Shared->Bag->Count(), 2);
    EXPECT_EQ(Shared->Bag->GetItem(0)->Name(), u"ID");
    EXPECT_EQ(Shared->Bag->GetItem(1)->Name(), u"Name");
    Shared->CloseUp(false);
}

TEST_F(DropDownFormParamsKxTest, ClosingPostsWmUserWithTheControlsHandleAndTheButton) {
    TEditButtonKx* Button = New<TEditButtonKx>(static_cast<TWinControl*>(Edit));
    Params->SetDropDownForm(Shared);
    Params->FEditButton = Button;
    ASSERT_TRUE(Show());
    Shared->CloseUp(false);
    TMsg Msg = TakeClosedMessage();
    EXPECT_EQ(Msg.Message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(Msg.WParam, static_cast<WPARAM>(Edit->Handle()));
    // The pointer goes through TObject before becoming a number. A base part may lie at another
    // address than the whole object, so sender and receiver must agree on the type they convert.
    EXPECT_EQ(Msg.LParam, reinterpret_cast<LPARAM>(static_cast<TObject*>(Button)));

    // Without a button the same message carries the edit control instead, so the receiver still
    // gets an object.
    Params->FEditButton = nullptr;
    ASSERT_TRUE(Show());
    Shared->CloseUp(false);
    Msg = TakeClosedMessage();
    EXPECT_EQ(Msg.LParam, reinterpret_cast<LPARAM>(static_cast<TObject*>(Edit))) << "no button: the edit control";
    Button->Free();
}

TEST_F(DropDownFormParamsKxTest, BeforeShowHoldsTheButtonDownAndPassesReadOnly) {
    // Owned by the edit control, so it goes when the host is freed.
    auto* ButtonControl = New<TEditButtonControlKx>(Edit);
    ButtonControl->SetParent(Edit);
    Params->FEditButtonControl = ButtonControl;
    Params->FField = Table->FieldByName(u"Name");
    Params->FField->SetReadOnly(true);
    Params->SetDropDownForm(Shared);
    ASSERT_TRUE(Show());
    EXPECT_TRUE(ButtonControl->AlwaysDown());
    EXPECT_TRUE(Shared->GetReadOnly());
    Shared->CloseUp(false);

    // The field is still read-only, so the flag is true when the event receives it; the event
    // turns it to false and that is what the form gets.
    Params->OnCheckDataIsReadOnly = [](TObject*, bool& ReadOnly) { ReadOnly = false; };
    ASSERT_TRUE(Show());
    EXPECT_FALSE(Shared->GetReadOnly()) << "the event has the last word";
    Shared->CloseUp(false);
}

TEST_F(DropDownFormParamsKxTest, AnUnregisteredClassRaisesBeforeAnythingIsCreated) {
    Params->SetDropDownFormClassName(u"TNoSuchFormKx");
    bool Opened = false;
    Params->FOnOpenDropDownFormProc = [&](TWinControl*, TEditButtonKx*, TCustomForm*&, TDynVarsKx*) { Opened = true; };
    // Counted before the call, so the check below also notices a form that was created and left
    // behind.
    const int Forms = Screen()->FormCount();
    try {
        Show();
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"Class 'TNoSuchFormKx' is not registered");
    }
    EXPECT_FALSE(Opened);
    EXPECT_EQ(Screen()->FormCount(), Forms);
    EXPECT_EQ(TFakeDropDownForm::Made, 1) << "only the fixture's shared form";
}

TEST_F(DropDownFormParamsKxTest, ClassNameGivesTheSharedInstanceWhenTheClassKeepsOne) {
    Params->SetDropDownFormClassName(u"TFakeDropDownForm");
    ASSERT_TRUE(Show());
    EXPECT_NE(Shared->Bag, nullptr);
    // A shared form is only borrowed for the call, so it must not be marked for freeing on close.
    EXPECT_FALSE(Shared->Sys->FreeFormOnClose);
    Shared->CloseUp(true);
    // Freeing a form on close waits for the message loop. Running it here makes the zero below
    // mean that nothing was freed, not that it was still pending.
    Application()->ProcessMessages();
    EXPECT_EQ(TFakeDropDownForm::Freed, 0);
}

TEST_F(DropDownFormParamsKxTest, AFormMadeFromAClassWithoutSharedInstanceIsFreedOnClose) {
    // Written in lower case on purpose: the registered class is found without regard to case.
    Params->SetDropDownFormClassName(u"tfakeowndropdownform");
    TCustomForm* Opened = nullptr;
    // The open callback is handed the form just made, and the test uses it to get hold of the
    // instance.
    Params->FOnOpenDropDownFormProc = [&](TWinControl*, TEditButtonKx*, TCustomForm*& Form, TDynVarsKx*) {
        Opened = Form;
    };
    ASSERT_TRUE(Show());
    auto* Made = dynamic_cast<TFakeOwnDropDownForm*>(Opened);
    ASSERT_NE(Made, nullptr);
    // The edit control owns the made form, so it would still be freed with its owner if it were
    // never closed.
    EXPECT_EQ(Made->Owner(), Edit);
    EXPECT_TRUE(Made->Sys->FreeFormOnClose);
    Made->CloseUp(true);
    EXPECT_EQ(TFakeDropDownForm::Freed, 0) << "not while its own close is running";
    // The form is gone after this, so Made must not be used any more.
    Application()->ProcessMessages();
    EXPECT_EQ(TFakeDropDownForm::Freed, 1);
}

// The drop-down used to leave a form made from its class name alive when that form turned out
// not to be a drop-down form: nobody else knew of it.
TEST_F(DropDownFormParamsKxTest, AFormMadeFromItsClassNameThatIsNoDropDownFormIsFreed) {
    Params->SetDropDownFormClassName(u"TPlainRegisteredForm");
    EXPECT_FALSE(Show());
    // Checked without processing messages: the form was not shown, so no close is running and it
    // can be freed at once.
    EXPECT_EQ(TPlainRegisteredForm::Freed, 1);
    EXPECT_EQ(TCountedSysParams::Freed, 1) << "with the bag and the system parameters";

    // A form set directly stays: it is the caller's.
    TForm* Given = New<TForm>(nullptr);
    // The bag and system parameters of this second attempt are freed as well, which takes the
    // count from 1 to 2. Only the form is left for the test to free.
    Params->SetDropDownForm(Given);
    EXPECT_FALSE(Show());
    EXPECT_EQ(TCountedSysParams::Freed, 2);
    Given->Free();
}

struct CloseFailureCase {
    bool FailAssignBack;
    const char* What;
};

// The close step's failure went to the error box while the form still showed, but a failure of
// the assign-back skipped hiding the form, which then stayed on screen with no drop-down behind it.
TEST_F(DropDownFormParamsKxTest, AFailureInTheCloseStepIsReportedAndTheFormStillHides) {
    const CloseFailureCase Cases[] = {{false, "the close callback fails"}, {true, "the assign-back fails"}};
    for (const CloseFailureCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Both cases share one fixture, so what the first recorded is cleared, and the freed count
        // is compared with its value at the start of the case.
        Errors.clear();
        KeptVisible.clear();
        ShownDuringError.clear();
        const int SysFreed = TCountedSysParams::Freed;
        Params->SetDropDownForm(Shared);
        if (Case.FailAssignBack) {
            // The close callback of the first case is still set and would throw before the
            // assign-back was reached, so it is removed for this case.
            Params->FOnCloseDropDownFormProc = nullptr;
            Params->FOnSetVarValueProc = [](const Variant&) { throw Exception(u"cannot take it"); };
        } else {
            Params->FOnCloseDropDownFormProc = [](TWinControl*, TEditButtonKx*, bool, TCustomForm*, TDynVarsKx*) {
                throw Exception(u"cannot take it");
            };
        }
        ASSERT_TRUE(Show());
        Shared->CloseUp(true);
        // The box shows the message with a full stop added, so the text differs from the one
        // thrown.
        EXPECT_EQ(Errors, std::vector<String>{u"cannot take it."});
        // The form is told to stay visible while the error shows, and the mark is taken back
        // afterwards, as the next check proves.
        EXPECT_EQ(KeptVisible, std::vector<bool>{true});
        EXPECT_FALSE(Shared->KeepFormVisible());
        EXPECT_FALSE(Shared->Visible()) << "hidden afterwards";
        EXPECT_EQ(TCountedSysParams::Freed, SysFreed + 1);
    }
}

// The open callback may put its own form in place of one made from the class name; the made one
// used to stay behind, and the caller's form was the one freed on close.
TEST_F(DropDownFormParamsKxTest, AFormMadeFromTheClassNameAndReplacedByTheOpenCallbackIsFreedAtOnce) {
    Params->SetDropDownFormClassName(u"TFakeOwnDropDownForm");
    Params->FOnOpenDropDownFormProc = [this](TWinControl*, TEditButtonKx*, TCustomForm*& Form, TDynVarsKx*) {
        Form = Shared;
    };
    ASSERT_TRUE(Show());
    // Two were made: the fixture's shared form and the one from the class name. The second is
    // freed during Show, before any message is processed.
    EXPECT_EQ(TFakeDropDownForm::Made, 2);
    EXPECT_EQ(TFakeDropDownForm::Freed, 1) << "the made form";
    // The mark to free on close belonged to the made form and must not pass to its replacement,
    // which would otherwise be destroyed under its owner.
    EXPECT_FALSE(Shared->Sys->FreeFormOnClose);
    Shared->CloseUp(false);
    Application()->ProcessMessages();
    EXPECT_EQ(TFakeDropDownForm::Freed, 1) << "the caller's form stays";
}

TEST_F(DropDownFormParamsKxTest, GetFormCallbackAndOpenCallbackReplaceTheForm) {
    TFakeDropDownForm* Other = New<TFakeDropDownForm>(nullptr);
    Params->SetDropDownForm(Shared);
    Params->FOnGetActualDropDownFormProc = [&](TCustomForm*& Form, bool& FreeOnClose) {
        Form = Other;
        // The callback also decides who frees its form. With false it stays with the test, which
        // frees it after the close.
        FreeOnClose = false;
    };
    ASSERT_TRUE(Show());
    EXPECT_NE(Other->Bag, nullptr);
    EXPECT_EQ(Shared->Bag, nullptr);
    Other->CloseUp(false);
    Other->Free();
}

TEST_F(DropDownFormParamsKxTest, ChangingTheFormOrClassNameSignals) {
    int Changes = 0;
    Params->OnChanged = [&](TObject*) { ++Changes; };
    Params->SetDropDownForm(Shared);
    Params->SetDropDownForm(Shared);
    Params->SetDropDownFormClassName(u"A");
    Params->SetDropDownFormClassName(u"A");
    // Four calls give two changes: setting the same form or the same name again is silent.
    EXPECT_EQ(Changes, 2);
}

TEST(DropDownFormGlobalRefTest, AClassAnswersAsItsNearestRegisteredAncestor) {
    // Uses no fixture and expects an empty registry, so it depends on other tests removing what
    // they registered.
    EXPECT_EQ(DropDownFormGlobalRef(TFakeOwnDropDownForm::StaticClass()), nullptr) << "nothing registered";
    // An address that is only compared and must never be followed. It is static so that the lambda
    // can name it without a capture, which keeps the lambda convertible to a plain function
    // pointer.
    static TCustomForm* const Marker = reinterpret_cast<TCustomForm*>(0x1000);
    RegisterDropDownFormGlobalRef(TFakeDropDownForm::StaticClass(), [] { return Marker; });
    EXPECT_EQ(DropDownFormGlobalRef(TFakeOwnDropDownForm::StaticClass()), Marker);
    // The class's own registration decides, even when its getter gives null: the search stops
    // there and does not go on to the ancestor, which would answer Marker.
    RegisterDropDownFormGlobalRef(TFakeOwnDropDownForm::StaticClass(), &NoSharedInstance);
    EXPECT_EQ(DropDownFormGlobalRef(TFakeOwnDropDownForm::StaticClass()), nullptr);
    UnRegisterDropDownFormGlobalRef(TFakeOwnDropDownForm::StaticClass());
    UnRegisterDropDownFormGlobalRef(TFakeDropDownForm::StaticClass());
}

} // namespace
} // namespace kx::test
