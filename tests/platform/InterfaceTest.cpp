#include "platform/classes/Interface.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

class IValues : public virtual IInterface {
public:
    virtual int Value() const = 0;
};

class INamed : public virtual IInterface {
public:
    virtual String Name() const = 0;
};

int GLive = 0;

class TValueList : public TInterfacedObject, public IValues, public INamed {
public:
    TValueList() { ++GLive; }
    ~TValueList() override { --GLive; }
    void Create() override {
        // A reference taken while constructing must not free the object.
        TIntfPtr<IValues> Self(this);
    }
    int Value() const override { return 7; }
    String Name() const override { return u"list"; }
};

TEST(InterfaceTest, LastReferenceFreesTheObjectOnce) {
    GLive = 0;
    auto* Obj = New<TValueList>();
    EXPECT_EQ(GLive, 1);
    EXPECT_EQ(Obj->RefCount(), 0);
    {
        TIntfPtr<IValues> Values(Obj);
        TIntfPtr<INamed> Named;
        ASSERT_TRUE(Supports(Obj, Named));
        EXPECT_EQ(Obj->RefCount(), 2) << "both interfaces share one count";
        TIntfPtr<IValues> Copy = Values;
        TIntfPtr<IValues> Moved = std::move(Copy);
        EXPECT_EQ(Obj->RefCount(), 3);
        EXPECT_EQ(Moved->Value(), 7);
        Values.Reset();
        EXPECT_EQ(GLive, 1);
    }
    EXPECT_EQ(GLive, 0);
}

TEST(InterfaceTest, SupportsAnswersOnlyImplementedInterfaces) {
    class IOther : public virtual IInterface {};
    auto* Obj = New<TValueList>();
    TIntfPtr<IValues> Hold(Obj);
    EXPECT_EQ(Supports<IOther>(static_cast<TObject*>(Obj)), nullptr);
    INamed* Named = nullptr;
    EXPECT_TRUE(Supports(static_cast<TObject*>(Obj), Named));
    EXPECT_EQ(Named->Name(), u"list");
}

TEST(InterfaceTest, FreeingWhileReferencedIsRefused) {
    GLive = 0;
    auto* Obj = New<TValueList>();
    TIntfPtr<IValues> Hold(Obj);
    EXPECT_THROW(Obj->Free(), EInvalidPointer);
    EXPECT_EQ(GLive, 1);
    Hold.Reset();
    EXPECT_EQ(GLive, 0);
}

} // namespace
} // namespace kx
