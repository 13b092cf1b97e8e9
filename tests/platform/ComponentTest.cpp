/*
 * Checks component ownership, removal notices and naming with trees of TWatcher objects. A watcher
 * learns that its target goes either from the owner's broadcast, when both have the same owner, or
 * through a link made with FreeNotification; in both cases it then drops its pointer. Each notice
 * is also recorded in GEvents, and GLive counts the watchers alive. The fixture resets both
 * globals before a test and expects GLive to be 0 afterwards, so a test has to free every tree it
 * builds.
 */
#include "platform/classes/Component.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx {
namespace {

// The pointers serve only for comparison. An event may outlast the components it names, so they
// must not be dereferenced later.
struct TEvent2 {
    const TComponent* Receiver;
    const TComponent* Subject;
    TOperation Operation;
};

std::vector<TEvent2> GEvents;
int GLive = 0;

// Keeps a reference to another component and forgets it when that one goes.
class TWatcher : public TComponent {
public:
    TWatcher() { ++GLive; }
    ~TWatcher() override { --GLive; }
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void SetTarget(TComponent* Value) {
        if (FTarget) {
            // The link to the old target has to go before FTarget is overwritten, as nothing else
            // remembers it. A null Value just unlinks.
            FTarget->RemoveFreeNotification(this);
        }
        FTarget = Value;
        if (FTarget) {
            FTarget->FreeNotification(this);
        }
    }
    TComponent* Target() const { return FTarget; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        GEvents.push_back({this, AComponent, Operation});
        // Only the removal of the current target clears the pointer; news of other components is
        // merely recorded. If the pointer stayed, the next SetTarget would call
        // RemoveFreeNotification on a freed object.
        if (Operation == opRemove && AComponent == FTarget) {
            FTarget = nullptr;
        }
    }

private:
    TComponent* FTarget = nullptr;
};

const TClassRef& TWatcher::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TWatcher>(u"TWatcher", &TComponent::StaticClass());
    return Ref;
}

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        GEvents.clear();
        GLive = 0;
    }
    void TearDown() override { EXPECT_EQ(GLive, 0); }
};

TEST_F(ComponentTest, OwnerFreesItsComponentsAndEachHearsOfTheOthers) {
    auto* Owner = New<TWatcher>(nullptr);
    auto* A = New<TWatcher>(Owner);
    auto* B = New<TWatcher>(Owner);
    A->SetName(u"A");
    B->SetName(u"B");
    A->SetTarget(B); // same owner: the owner's broadcast is enough, no link is made
    EXPECT_FALSE(A->ComponentState().Contains(csFreeNotification));
    EXPECT_EQ(Owner->ComponentCount(), 2);
    EXPECT_EQ(B->ComponentIndex(), 1);

    GEvents.clear();
    // B is freed while it still has an owner, so it must take itself off the owner's list;
    // otherwise Owner->Free would free it a second time.
    B->Free();
    EXPECT_EQ(A->Target(), nullptr) << "A heard of B's removal through the owner";
    EXPECT_EQ(Owner->ComponentCount(), 1);
    Owner->Free();
    EXPECT_EQ(GLive, 0);
}

TEST_F(ComponentTest, FreeNotificationClearsAReferenceAcrossOwners) {
    auto* Form1 = New<TWatcher>(nullptr);
    auto* Form2 = New<TWatcher>(nullptr);
    auto* Watcher = New<TWatcher>(Form1);
    auto* Target = New<TWatcher>(Form2);
    Watcher->SetTarget(Target);
    // The two have different owners, so no common broadcast reaches Watcher and a real link is
    // needed, unlike in the test above.
    EXPECT_TRUE(Target->ComponentState().Contains(csFreeNotification));
    Form2->Free(); // frees Target with it
    EXPECT_EQ(Watcher->Target(), nullptr);
    EXPECT_FALSE(Watcher->ComponentState().Contains(csFreeNotification)) << "the link is gone on both sides";

    // A link that was removed notifies nobody.
    auto* Other = New<TWatcher>(nullptr);
    Watcher->SetTarget(Other);
    Watcher->SetTarget(nullptr);
    GEvents.clear();
    // Other has no owner and owns nothing, so an event here could come only from a link that was
    // left behind.
    Other->Free();
    EXPECT_TRUE(GEvents.empty());
    Form1->Free();
}

TEST_F(ComponentTest, FreeingAnOwnerNotifiesLinksOfWhatItOwns) {
    auto* Owner = New<TWatcher>(nullptr);
    auto* Child = New<TWatcher>(Owner);
    auto* Outside = New<TWatcher>(nullptr);
    Outside->SetTarget(Child);
    bool OutsideHeard = false;
    GEvents.clear();
    Owner->Free();
    // Looks for the one event that matters, since Owner and Child may log events of their own.
    // Child is already gone, and only its address is compared.
    for (const TEvent2& E : GEvents) {
        if (E.Receiver == Outside && E.Subject == Child) {
            OutsideHeard = true;
        }
    }
    EXPECT_TRUE(OutsideHeard);
    EXPECT_EQ(Outside->Target(), nullptr);
    Outside->Free();
}

TEST_F(ComponentTest, NamesAreValidatedAndFoundIgnoringCase) {
    auto* Owner = New<TWatcher>(nullptr);
    auto* A = New<TWatcher>(Owner);
    auto* B = New<TWatcher>(Owner);
    A->SetName(u"Table1");
    EXPECT_EQ(Owner->FindComponent(u"TABLE1"), A);
    // B has no name yet, so a plain comparison would match it; an empty name must find nothing.
    EXPECT_EQ(Owner->FindComponent(u""), nullptr);

    struct Case {
        const char16_t* Name;
        const char16_t* Message;
    };
    // The cases are a leading digit, a blank inside, and a clash with "Table1" that differs only
    // in case. The messages quote the name as it was asked for, not the existing one.
    const Case Cases[] = {
        {u"1st", u"'1st' is not a valid component name"},
        {u"a b", u"'a b' is not a valid component name"},
        {u"table1", u"A component named table1 already exists"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Name));
        try {
            B->SetName(C.Name);
            ADD_FAILURE() << "no error";
        } catch (const EComponentError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        EXPECT_EQ(B->Name(), u"") << "a refused name changes nothing";
    }
    // The search for duplicates has to leave out the component being renamed, or it would clash
    // with itself.
    A->SetName(u"TABLE1"); // its own name in another case is fine
    B->SetName(u"_Table_2");
    EXPECT_EQ(B->GetNamePath(), u"_Table_2");
    Owner->Free();
}

TEST_F(ComponentTest, InsertAndRemoveNotifyTheOwnersComponents) {
    auto* Owner = New<TWatcher>(nullptr);
    auto* A = New<TWatcher>(Owner);
    GEvents.clear();
    // The three events expected are those of Owner, A and B. B can record its own only if it is
    // inserted after its constructor has finished: during the base constructor the call would not
    // reach the override in TWatcher.
    auto* B = New<TWatcher>(Owner);
    // The owner passes the news to all it owns, B included, which is already in the list.
    ASSERT_EQ(GEvents.size(), 3u);
    for (const TEvent2& E : GEvents) {
        EXPECT_EQ(E.Subject, B);
        EXPECT_EQ(E.Operation, opInsert);
    }
    // Removing only ends the ownership. B stays alive and can be given to A, which makes a chain
    // of Owner, A and B.
    Owner->RemoveComponent(B);
    EXPECT_EQ(B->Owner(), nullptr);
    EXPECT_EQ(Owner->ComponentCount(), 1);
    A->InsertComponent(B);
    EXPECT_EQ(B->Owner(), A);
    // Destroying Owner's components frees A, and A frees B, so only Owner itself is still counted
    // in GLive.
    Owner->DestroyComponents();
    EXPECT_EQ(Owner->ComponentCount(), 0);
    EXPECT_EQ(GLive, 1);
    Owner->Free();
}

TEST_F(ComponentTest, ComponentsOutOfRangeRaiseListError) {
    auto* Owner = New<TWatcher>(nullptr);
    try {
        // With no components at all, even index 0 is out of range.
        Owner->Components(0);
        FAIL() << "no error";
    } catch (const EListError& E) {
        EXPECT_EQ(E.Message(), u"List index out of bounds (0)");
    }
    Owner->Free();
}

} // namespace
} // namespace kx
