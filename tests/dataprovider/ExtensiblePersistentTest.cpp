// Tests of extensible objects and their extensions: lifetime through interface references, the
// delegated interface query and the refusal of a second extension of a class.
#include "dataprovider/ExtensiblePersistent.h"

#include "TestProvider.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

// A counted object that takes and drops a reference to itself while it is made, as extensions
// made in CreateExtensions do; it notes its end.
class TProbe : public TExtensibleInterfacedPersistent {
public:
    void CreateExtensions() override {
        TIntfPtr<IInterface> Self(static_cast<IInterface*>(this));
        // Self holds one count here, so a count above 1 means the construction holds another.
        // Without that one, dropping Self would bring the count to 0 and free the object before it
        // is finished.
        AliveDuringConstruction = RefCount() > 1;
    }
    void Destroy() override {
        // The flag lies outside the object, so a test can still read it when the probe is gone. It
        // stays null for a probe whose end nobody watches.
        if (Destroyed) {
            *Destroyed = true;
        }
        TExtensibleInterfacedPersistent::Destroy();
    }
    bool* Destroyed = nullptr;
    bool AliveDuringConstruction = false;
};

// An extension that offers a text of its own.
class TProbeText : public TAggregatedPersistentEx, public IPxDataItemText {
public:
    String ReadText() const override { return u"probe"; }
    void WriteText(const String&) override {}
    bool CanEditText() const override { return false; }
};

// The same, hidden from queries.
class THiddenText : public TPxDataItemTextImpl {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<THiddenText>(u"THiddenText", &TPxDataItemTextImpl::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    bool HiddenFromQuery() const override { return true; }
};

class ExtensiblePersistentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the provider is made, because it starts the platform and registers the
        // provider's class. Once it has run in a test binary, further calls do nothing.
        StartDataProvider();
        Provider.reset(New<TTestProvider>(nullptr));
        Item = Provider->Add(u"a", u"");
        // A bare item: the provider's helper gave it a text already.
        Bare = New<TPxBaseDataItem>(Provider->TopLevelItems());
        TTestProvider::Management(Provider->TopLevelItems())->AddItem(Bare);
    }

    TOwnedPtr<TTestProvider> Provider;
    // Item and Bare are plain pointers that the fixture never frees; use them while Provider
    // lives. Item starts with one extension, its text, and Bare with none.
    TPxBaseDataItem* Item = nullptr;
    TPxBaseDataItem* Bare = nullptr;
};

TEST_F(ExtensiblePersistentTest, ObjectReleasedThroughOneReferenceDiesAtTheLastReleaseNotWhileMade) {
    bool Destroyed = false;
    // Made in two steps, because New would run CreateExtensions before the flag could be set. This
    // way the flag is already watched when the probe drops its reference to itself.
    auto* Probe = new TProbe();
    Probe->Destroyed = &Destroyed;
    detail::Construct(Probe);
    EXPECT_FALSE(Destroyed);
    EXPECT_TRUE(Probe->AliveDuringConstruction);
    // Construction ends with the count at 0 and the object alive: it has no owner until the first
    // reference from outside is taken.
    EXPECT_EQ(Probe->RefCount(), 0);

    TIntfPtr<IInterface> First(static_cast<IInterface*>(Probe));
    // The copy raises the count from 1 to 2. The first Reset brings it to 1 and the second to 0,
    // which destroys the probe.
    TIntfPtr<IInterface> Second = First;
    First.Reset();
    EXPECT_FALSE(Destroyed);
    Second.Reset();
    EXPECT_TRUE(Destroyed);
}

TEST_F(ExtensiblePersistentTest, AReferenceToAnExtensionKeepsItsOwnerAlive) {
    bool Destroyed = false;
    auto* Probe = New<TProbe>();
    Probe->Destroyed = &Destroyed;
    TIntfPtr<IInterface> Owner(static_cast<IInterface*>(Probe));
    // The pointer is not kept: the new extension attaches itself to Probe, and the query below
    // finds it there.
    New<TProbeText>(Probe);

    // This reference counts on Probe, the owner. With Owner reset the count is 1, and resetting
    // Text takes it to 0 and ends the probe.
    TIntfPtr<IPxDataItemText> Text(Supports<IPxDataItemText>(Probe));
    ASSERT_TRUE(Text);
    EXPECT_EQ(Text->ReadText(), u"probe");
    Owner.Reset();
    EXPECT_FALSE(Destroyed);
    EXPECT_EQ(Probe->RefCount(), 1);
    Text.Reset();
    EXPECT_TRUE(Destroyed);
}

TEST_F(ExtensiblePersistentTest, FreeingAnObjectThatIsStillReferencedRaises) {
    TIntfPtr<IInterface> Held(static_cast<IInterface*>(New<TProbe>()));
    auto* Probe = dynamic_cast<TProbe*>(Held.Get());
    // Held keeps the count at 1, so Free refuses and leaves the probe as it was. Held releases it
    // at the end of the test.
    EXPECT_THROW(Probe->Free(), EInvalidPointer);
    EXPECT_EQ(Probe->RefCount(), 1);
}

TEST_F(ExtensiblePersistentTest, HiddenExtensionIsNotFoundThoughItImplementsTheInterface) {
    // Bare is used because the text that Item already has would answer the query.
    auto* Hidden = New<THiddenText>(Bare);
    Hidden->SetText(u"hidden");
    EXPECT_EQ(Supports<IPxDataItemText>(Bare), nullptr);
    // The cast shows that the interface is there, so the null result above comes from
    // HiddenFromQuery.
    EXPECT_NE(dynamic_cast<IPxDataItemText*>(Hidden), nullptr);

    // A visible extension beside the hidden one is found as usual, and its presence does not bring
    // the hidden text into view.
    New<TPxDataItemImageImpl>(Bare);
    EXPECT_NE(Supports<IPxDataItemImage>(Bare), nullptr);
    EXPECT_EQ(Supports<IPxDataItemText>(Bare), nullptr);
}

TEST_F(ExtensiblePersistentTest, TheExtensionAddedLastWinsAnInterfaceTwoOffer) {
    // The item has a plain text; a read-only switchable text is a descendant, so it is accepted.
    Supports<IPxDataItemText>(Item)->WriteText(u"plain");
    auto* Blockable = New<TPxDataItemBlockableTextImpl>(Item);
    Blockable->SetText(u"blockable");
    Blockable->SetReadOnly(true);

    IPxDataItemText* Text = Supports<IPxDataItemText>(Item);
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(Text->ReadText(), u"blockable");
    EXPECT_FALSE(Text->CanEditText());

    // Each extension stores its own text, so removing the later one uncovers "plain" unchanged.
    Item->RemoveExtension(Blockable);
    EXPECT_EQ(Supports<IPxDataItemText>(Item)->ReadText(), u"plain");
}

TEST_F(ExtensiblePersistentTest, ItemAnswersItsOwnInterfacesThroughAnExtension) {
    auto* Text = dynamic_cast<TPxDataItemTextImpl*>(Supports<IPxDataItemText>(Item));
    ASSERT_NE(Text, nullptr);
    // A query on the extension for an interface of the item leads back to the item itself, hence
    // the same pointer.
    EXPECT_EQ(Supports<IPxDataItem>(Text), static_cast<IPxDataItem*>(Item));
    // The item's context-sensitive interface is not handed out through another extension.
    New<TPxDataItemContextTextImpl>(Bare);
    auto* PlainOfBare = New<TPxDataItemImageImpl>(Bare);
    // The same query has two results on one item: asked of Bare it finds the context text, asked
    // of the image extension it finds nothing.
    EXPECT_NE(Supports<IPxDataContextSensitive>(Bare), nullptr);
    EXPECT_EQ(Supports<IPxDataContextSensitive>(PlainOfBare), nullptr);
}

struct DuplicateCase {
    // Getters instead of class references keep the table to constant addresses; the class records
    // are fetched when the test calls them, not while statics are initialised.
    const TClassRef& (*First)();
    const TClassRef& (*Second)();
    bool Refused;
    const char* What;
};

// A new extension is refused when one already present is of its class or descends from it. Order
// matters: blockable text and then plain text is refused, while plain text and then blockable text
// leaves both attached, with a count of 2.
const DuplicateCase DuplicateCases[] = {
    {&TPxDataItemTextImpl::StaticClass, &TPxDataItemTextImpl::StaticClass, true, "the same class twice"},
    {&TPxDataItemBlockableTextImpl::StaticClass, &TPxDataItemTextImpl::StaticClass, true,
     "a descendant of the new class is present"},
    {&TPxDataItemContextTextImpl::StaticClass, &TPxDataItemTextImpl::StaticClass, true,
     "another descendant of the new class is present"},
    {&TPxDataItemTextImpl::StaticClass, &TPxDataItemBlockableTextImpl::StaticClass, false,
     "the present one is an ancestor of the new class"},
    {&TPxDataItemTextImpl::StaticClass, &TPxDataItemImageImpl::StaticClass, false, "an unrelated class"},
};

TEST_F(ExtensiblePersistentTest, ASecondExtensionOfAClassOrOfAnAncestorIsRefusedAndFreed) {
    for (const DuplicateCase& Case : DuplicateCases) {
        SCOPED_TRACE(Case.What);
        // A fresh item for each case starts without extensions, so the count of 1 after the first
        // class is exact.
        auto* Owner = New<TPxBaseDataItem>(Provider->TopLevelItems());
        TTestProvider::Management(Provider->TopLevelItems())->AddItem(Owner);
        NewExtension(Case.First(), Owner);
        ASSERT_EQ(Owner->ExtensionCount(), 1);
        if (!Case.Refused) {
            NewExtension(Case.Second(), Owner);
            EXPECT_EQ(Owner->ExtensionCount(), 2);
            continue;
        }
        try {
            NewExtension(Case.Second(), Owner);
            // ADD_FAILURE records the failure and goes on, so the checks on the owner below still
            // run.
            ADD_FAILURE() << "no refusal";
        } catch (const EPxException& E) {
            EXPECT_EQ(E.Message(), u"Implementation of that class already exists");
        }
        // The refused extension is not attached; the address sanitizer sees that it was freed.
        EXPECT_EQ(Owner->ExtensionCount(), 1);
        // The count alone would not show which of the two survived; the class check shows that the
        // first one kept its place.
        EXPECT_TRUE(Owner->Extensions(0)->InheritsFrom(Case.First()));
    }
}

TEST_F(ExtensiblePersistentTest, RemovingAnExtensionFreesItAndForgetsIt) {
    auto* Image = New<TPxDataItemImageImpl>(Item);
    // The text from the provider's Add and the new image make 2.
    ASSERT_EQ(Item->ExtensionCount(), 2);
    Item->RemoveExtension(Image);
    EXPECT_EQ(Item->ExtensionCount(), 1);
    EXPECT_EQ(Supports<IPxDataItemImage>(Item), nullptr);
    EXPECT_EQ(Item->IndexOfExtensionClass(TPxDataItemImageImpl::StaticClass()), -1);
}

} // namespace
} // namespace kx::test
