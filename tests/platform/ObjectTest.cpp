/*
 * Checks how objects are built and described: two-step construction, the class registry, published
 * properties and the default Assign. Create runs once the whole object has been constructed, so a
 * virtual call made in it reaches the most derived override. The small classes here exist to make
 * that visible: one fills a property from a virtual factory, one overrides the factory, and one
 * fails in Create. Registration is shared by the whole program, so the test that registers a class
 * also removes it.
 */
#include "platform/classes/Object.h"

#include "platform/classes/Persistent.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kx {
namespace {

// A base whose Create asks a virtual factory for a part, as the system's grids do.
class TMaker : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Calls the factory virtually; this must stay in Create, because in a C++ constructor the call
    // would stop at the version of the class under construction.
    void Create() override { Part = MakePart(); }
    virtual String MakePart() const { return u"base"; }
    String Part;
};

class TSpecialMaker : public TMaker {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    String MakePart() const override { return u"special:" + Suffix; }
    String Suffix = u"ready"; // member initialisation runs before Create
};

class TFailingMaker : public TMaker {
public:
    void Create() override {
        TMaker::Create();
        throw EConvertError(u"no");
    }
    // Only counts the call, which is enough to show that a failed Create is followed by exactly
    // one Destroy.
    void Destroy() override { ++Destroyed; }
    static inline int Destroyed = 0;
};

const TClassRef& TMaker::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TMaker>(u"TMaker", &TObject::StaticClass()).StrProp(u"Part", &TMaker::Part, nullptr).Build();
    return Ref;
}

const TClassRef& TSpecialMaker::StaticClass() {
    // The second property differs from the inherited one only in case, so it redeclares Part; the
    // default applies to the property named just before it.
    static const TClassRef Ref = TClassBuilder<TSpecialMaker>(u"TSpecialMaker", &TMaker::StaticClass())
                                     .StrProp(u"Suffix", &TSpecialMaker::Suffix, nullptr)
                                     .StrProp(u"part", &TSpecialMaker::Part, nullptr)
                                     .Default(u"x")
                                     .Build();
    return Ref;
}

TEST(ObjectTest, VirtualFactoryCalledFromCreateReachesTheMostDerivedOverride) {
    TMaker* Special = New<TSpecialMaker>();
    EXPECT_EQ(Special->Part, u"special:ready");
    Special->Free();

    // The same through a class reference, as the stream reader makes objects.
    TObject* Obj = TSpecialMaker::StaticClass().NewInstance();
    // NewInstance gives the object without running Create; Construct does that, and works through
    // the base type because Create is virtual.
    auto* Made = detail::Construct(static_cast<TMaker*>(Obj));
    EXPECT_EQ(Made->Part, u"special:ready");
    EXPECT_EQ(Made->ClassName(), u"TSpecialMaker");
    EXPECT_TRUE(Made->InheritsFrom(TMaker::StaticClass()));
    EXPECT_FALSE(TMaker::StaticClass().InheritsFrom(TSpecialMaker::StaticClass()));
    Made->Free();
}

TEST(ObjectTest, FailingCreateRunsDestroyAndPassesTheError) {
    TFailingMaker::Destroyed = 0;
    EXPECT_THROW(New<TFailingMaker>(), EConvertError);
    EXPECT_EQ(TFailingMaker::Destroyed, 1);
}

TEST(ObjectTest, RegistryFindsClassesIgnoringCaseAndNamesMissingOnes) {
    const auto Listed = [] {
        const std::vector<const TClassRef*> Classes = RegisteredClassRefs();
        // Counts by address, so 1 also shows that the class is not listed twice.
        return std::count(Classes.begin(), Classes.end(), &TSpecialMaker::StaticClass());
    };
    RegisterClass(TSpecialMaker::StaticClass());
    EXPECT_EQ(GetClass(u"tspecialmaker"), &TSpecialMaker::StaticClass());
    EXPECT_EQ(&FindClass(u"TSPECIALMAKER"), &TSpecialMaker::StaticClass());
    EXPECT_EQ(Listed(), 1);
    UnRegisterClass(TSpecialMaker::StaticClass());
    EXPECT_EQ(GetClass(u"TSpecialMaker"), nullptr);
    EXPECT_EQ(Listed(), 0);
    try {
        FindClass(u"TSpecialMaker");
        FAIL() << "no error";
    } catch (const EClassNotFound& E) {
        EXPECT_EQ(E.Message(), u"Class TSpecialMaker not found");
    }
}

TEST(ObjectTest, PropertiesComeAncestorsFirstAndARedeclarationKeepsItsPlace) {
    std::vector<String> Names;
    for (const TPropInfo* P : TSpecialMaker::StaticClass().Properties()) {
        Names.push_back(P->Name);
    }
    // Part belongs to the ancestor and so comes first, now under the spelling of the
    // redeclaration; Suffix follows as the new one.
    EXPECT_EQ(Names, (std::vector<String>{u"part", u"Suffix"}));
    const TPropInfo* Part = TSpecialMaker::StaticClass().FindProperty(u"PART");
    ASSERT_NE(Part, nullptr);
    EXPECT_EQ(Part->StrDefault, u"x");
    EXPECT_EQ(TMaker::StaticClass().FindProperty(u"Suffix"), nullptr);
}

TEST(ObjectTest, AssignBetweenUnrelatedClassesNamesBoth) {
    TPersistent* A = New<TPersistent>();
    try {
        // TPersistent has no copying of its own, so even assigning an object to itself ends in the
        // error.
        A->Assign(A);
        FAIL() << "no error";
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), u"Cannot assign a TPersistent to a TPersistent");
    }
    EXPECT_THROW(A->Assign(nullptr), EConvertError);
    A->Free();
}

} // namespace
} // namespace kx
