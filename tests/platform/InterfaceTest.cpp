/*
 * Exercises interface pointers over three kinds of object: counted ones, a part that shares its
 * owner's count, and components that are not counted at all. TIntfPtr takes and releases
 * references, while Supports looks for another interface, either through the object's class or by
 * asking QueryInterface for an IID. Global counters record constructions and destructions, so the
 * tests can tell when an object was freed and that it happened once.
 */
#include "platform/classes/Interface.h"

#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace kx {
namespace {

// The virtual base lets a class implement several such interfaces and still have one IInterface
// between them, and so one AddRef and Release.
class IValues : public virtual IInterface {
public:
    virtual int Value() const = 0;
};

class INamed : public virtual IInterface {
public:
    virtual String Name() const = 0;
};

// Number of TValueList objects alive. Tests that read it set it to 0 first.
int GLiveInterfaces = 0;

class TValueList : public TInterfacedObject, public IValues, public INamed {
public:
    TValueList() { ++GLiveInterfaces; }
    ~TValueList() override { --GLiveInterfaces; }
    void Create() override {
        // A reference taken while constructing must not free the object.
        TIntfPtr<IValues> Self(this);
    }
    int Value() const override { return 7; }
    String Name() const override { return u"list"; }
};

TEST(InterfaceTest, LastReferenceFreesTheObjectOnce) {
    GLiveInterfaces = 0;
    auto* Obj = New<TValueList>();
    EXPECT_EQ(GLiveInterfaces, 1);
    // A new object starts with no references: the one taken and dropped in Create has left no
    // trace.
    EXPECT_EQ(Obj->RefCount(), 0);
    {
        TIntfPtr<IValues> Values(Obj);
        TIntfPtr<INamed> Named;
        ASSERT_TRUE(Supports(Obj, Named));
        EXPECT_EQ(Obj->RefCount(), 2) << "both interfaces share one count";
        TIntfPtr<IValues> Copy = Values;
        TIntfPtr<IValues> Moved = std::move(Copy);
        // Copying added a reference and moving only passed it on, so Values, Named and Moved make
        // 3. After Values.Reset() two remain, and the end of the scope drops those.
        EXPECT_EQ(Obj->RefCount(), 3);
        EXPECT_EQ(Moved->Value(), 7);
        Values.Reset();
        EXPECT_EQ(GLiveInterfaces, 1);
    }
    EXPECT_EQ(GLiveInterfaces, 0);
}

// Fault: the last reference dropped by a pointer going out of scope freed the object inside the
// pointer's destructor, which lets nothing pass: a Destroy chain that failed its own check ended the
// program. The failure goes to the clean-up hook, which the application sets to its error handler.
TEST(InterfaceTest, AFailingFreeOfTheLastReferenceGoesToTheCleanupHook) {
    class TFailingList : public TValueList {
    public:
        void Destroy() override {
            // The flag is cleared before the check fails, so the object can still be destroyed by
            // a second attempt.
            if (std::exchange(Fail, false)) {
                Assert(false, "list check");
            }
            TValueList::Destroy();
        }
        bool Fail = true;
    };
    std::vector<std::string> Heard;
    // The hook is shared by the whole program, so the previous one is kept and put back.
    const TCleanupExceptionHook Previous = CleanupExceptionHook();
    SetCleanupExceptionHook([&Heard](std::exception_ptr E) {
        try {
            // Rethrowing is the way to get at the type and text of an exception_ptr.
            std::rethrow_exception(E);
        } catch (const EAssertionFailed& Failed) {
            Heard.push_back(Failed.what());
        }
    });
    auto* Obj = New<TFailingList>();
    { const TIntfPtr<IValues> Values(Obj); }
    // Restored before the assertions, since a failing ASSERT_EQ leaves the test at once and would
    // leave a hook that refers to the dead local Heard.
    SetCleanupExceptionHook(Previous);
    ASSERT_EQ(Heard.size(), 1u);
    // rfind with position 0 tests for a prefix, because text in parentheses follows the message.
    EXPECT_EQ(Heard[0].rfind("list check (", 0), 0u) << Heard[0];
    // The failed Destroy left the object alive with no pointer holding it, so it has to be freed
    // by hand.
    Obj->Free(); // the check passes the second time
}

TEST(InterfaceTest, SupportsAnswersOnlyImplementedInterfaces) {
    class IOther : public virtual IInterface {};
    auto* Obj = New<TValueList>();
    TIntfPtr<IValues> Hold(Obj);
    EXPECT_EQ(Supports<IOther>(static_cast<TObject*>(Obj)), nullptr);
    // A raw pointer releases nothing by itself; Hold keeps the object alive while Named is used.
    INamed* Named = nullptr;
    EXPECT_TRUE(Supports(static_cast<TObject*>(Obj), Named));
    EXPECT_EQ(Named->Name(), u"list");
}

TEST(InterfaceTest, FreeingWhileReferencedIsRefused) {
    GLiveInterfaces = 0;
    auto* Obj = New<TValueList>();
    TIntfPtr<IValues> Hold(Obj);
    // The refused Free must leave the object intact, so that the last reference can still free it
    // below.
    EXPECT_THROW(Obj->Free(), EInvalidPointer);
    EXPECT_EQ(GLiveInterfaces, 1);
    Hold.Reset();
    EXPECT_EQ(GLiveInterfaces, 0);
}

// ---- identities and aggregated parts

class IText : public virtual IInterface {
public:
    static constexpr TGUID IID{0xBE797682, 0x9AA7, 0x48EA, {0x8D, 0x54, 0x97, 0x04, 0xDB, 0xC8, 0xD0, 0x75}};
    virtual String Text() const = 0;
};

class IUnanswered : public virtual IInterface {
public:
    static constexpr TGUID IID{0x1028D47B, 0xAC2F, 0x4897, {0xBE, 0x85, 0x09, 0x9F, 0x46, 0x98, 0x52, 0x48}};
};

// A part that lends its owner's count: its own AddRef and Release go to the owner.
class TTextPart : public IText {
public:
    explicit TTextPart(IInterface& Owner) : FOwner(Owner) {}
    int AddRef() override { return FOwner.AddRef(); }
    int Release() override { return FOwner.Release(); }
    // Queries go to the owner too, so a holder of the part can reach whatever the owner answers
    // for.
    HRESULT QueryInterface(const TGUID& IID, IInterface*& Obj) override { return FOwner.QueryInterface(IID, Obj); }
    String Text() const override { return u"from the part"; }

private:
    // A plain reference, not a counted one: the part is a member of its owner, and a counted
    // reference would keep the owner alive for ever.
    IInterface& FOwner;
};

int GFreed = 0;

class TExtensible : public TInterfacedObject, public IValues {
public:
    ~TExtensible() override { ++GFreed; }
    // Answers for IText with the member part and leaves other identities to the base class. The
    // count is not touched here; the receiving pointer's reference is added outside, as the count
    // of 2 in the test shows.
    HRESULT QueryInterface(const TGUID& IID, IInterface*& Obj) override {
        if (IID == IText::IID) {
            Obj = &FText;
            return S_OK;
        }
        return TInterfacedObject::QueryInterface(IID, Obj);
    }
    int Value() const override { return 3; }

private:
    // The owner is still under construction at this point, which is fine because the part only
    // stores the reference and calls nothing on it.
    TTextPart FText{*this};
};

TEST(InterfaceTest, SupportsFindsAnInterfaceAnsweredByAnAggregatedPart) {
    GFreed = 0;
    auto* Obj = New<TExtensible>();
    {
        TIntfPtr<IValues> Own(Obj);
        TIntfPtr<IText> Text;
        ASSERT_TRUE(Supports(Obj, Text)) << "found through the query, not the class";
        EXPECT_EQ(Text->Text(), u"from the part");
        EXPECT_EQ(Obj->RefCount(), 2) << "the part's reference counts on its owner";
        TIntfPtr<IText> Again;
        ASSERT_TRUE(Supports(Text.Get(), Again)) << "the part answers for its owner's interfaces";
        TIntfPtr<IText> Copy = Again;
        // Own, Text, Again and Copy hold one reference each, three of them taken through the part.
        EXPECT_EQ(Obj->RefCount(), 4);
        EXPECT_EQ(Supports<IUnanswered>(Obj), nullptr);
        // IValues declares no IID, so there is no identity to query for and only the class of the
        // part itself can answer.
        EXPECT_EQ(Supports<IValues>(static_cast<IInterface*>(Text.Get())), nullptr)
            << "a part is not its owner's class; only the query reaches the owner";
        // These three resets bring the count from 4 to 1. The remaining reference is Text, whose
        // release passes through the part to the owner.
        Own.Reset();
        Copy.Reset();
        Again.Reset();
        EXPECT_EQ(GFreed, 0) << "the part still holds its owner";
    }
    EXPECT_EQ(GFreed, 1) << "the last release, through the part, frees the owner exactly once";
}

TEST(InterfaceTest, SupportsOnNothingAnswersNothing) {
    // A null object gives a null result in this form and false in the one with an output pointer,
    // so callers need no check of their own.
    EXPECT_EQ(Supports<IText>(static_cast<TObject*>(nullptr)), nullptr);
    TIntfPtr<IText> Text;
    EXPECT_FALSE(Supports(static_cast<TObject*>(nullptr), Text));
}

// A component: not counted, yet reachable through its interfaces and back.
class TNamedComponent : public TComponent, public INamed, public IInterfaceComponentReference {
public:
    // The constant -1 stands for no counting: interface pointers may come and go, and only an
    // explicit Free ends the component.
    int AddRef() override { return -1; }
    int Release() override { return -1; }
    String Name() const override { return u"component"; }
    TComponent* GetComponent() override { return this; }
};

TEST(InterfaceTest, UncountedComponentsLiveOnUnderInterfacePointers) {
    auto* Comp = New<TNamedComponent>(nullptr);
    {
        TIntfPtr<INamed> Named(Comp);
        TIntfPtr<INamed> Copy = Named;
        TIntfPtr<IInterfaceComponentReference> Ref;
        // Crosses from one interface to an unrelated one of the same object, and GetComponent then
        // leads back to the component.
        ASSERT_TRUE(Supports(Named.Get(), Ref));
        EXPECT_EQ(Ref->GetComponent(), Comp);
    }
    // A counted object would be gone by now, as its last interface pointer went out of scope
    // above.
    EXPECT_EQ(Comp->Name(), u"component") << "releasing the references left the component alone";
    Comp->Free();
}

} // namespace
} // namespace kx
