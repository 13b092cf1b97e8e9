// Tests of items and item lists: IDs, paths, index paths, the notices of the management
// extension, and the component-stream form of lists and sub-lists.
#include "dataprovider/DataItems.h"

#include "StreamSupport.h"
#include "TestProvider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace kx::test {
namespace {

using ::testing::EndsWith;

// An item that refuses deletion.
class TKeptItem : public TPxBaseDataItem {
public:
    // Both DeleteAt and RemoveItem respect this answer and raise EPxDataItems.
    bool CanDelete() override { return false; }
};

// An item class that is not registered, so it cannot be streamed.
class TLocalItem : public TPxBaseDataItem {
public:
    // The reference is made on the first call and then kept, so each call returns the same object.
    // Its parent is the class of the base item.
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TLocalItem>(u"TLocalItem", &TPxBaseDataItem::StaticClass());
        return Ref;
    }
    // Without this override the item would report its base class, which can be streamed, and the
    // test of unstreamable items would lose its subject.
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// Notices hold their source as IInterface, so expected sources are converted the same way before
// the pointers are compared. A TPxBaseDataItem picks the second overload and gets there by way of
// IPxDataItem.
IInterface* AsSource(IPxDataItems* List) {
    return List;
}
IInterface* AsSource(IPxDataItem* Item) {
    return Item;
}

// The tree a(b, c(d)), e.
class DataItemsTest : public ::testing::Test {
protected:
    // The order of the additions fixes the indexes the tests rely on: a is 0 and e is 1 at the
    // top, b is 0 and c is 1 below a, and d is 0 below c.
    void SetUp() override {
        StartDataProvider();
        Provider.reset(New<TTestProvider>(nullptr));
        // The name path of an item starts with this name.
        Provider->SetName(u"Prov");
        A = Provider->Add(u"a", u"Alpha");
        B = Provider->Add(Provider->Sub(A), u"b", u"Beta");
        C = Provider->Add(Provider->Sub(A), u"c", u"Gamma");
        D = Provider->Add(Provider->Sub(C), u"d", u"Delta");
        E = Provider->Add(u"e", u"Epsilon");
        Top = Provider->TopLevelItems();
    }

    TOwnedPtr<TTestProvider> Provider;
    IPxDataItems* Top = nullptr;
    TPxBaseDataItem *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr, *E = nullptr;
};

TEST(DataItemIDTest, NewItemsGetDistinctIDsOf32HexadecimalDigits) {
    StartDataProvider();
    TOwnedPtr<TTestProvider> Provider(New<TTestProvider>(nullptr));
    std::set<String> IDs;
    for (int I = 0; I < 200; ++I) {
        auto* Item = New<TPxBaseDataItem>(Provider->TopLevelItems());
        TTestProvider::Management(Provider->TopLevelItems())->AddItem(Item);
        const String ID = Item->ItemID();
        ASSERT_EQ(ID.size(), 32u);
        EXPECT_EQ(ID.find_first_not_of(u"0123456789ABCDEF"), String::npos) << Utf16ToUtf8(ID);
        IDs.insert(ID);
    }
    // A set drops duplicates, so 200 entries mean that no ID was given twice.
    EXPECT_EQ(IDs.size(), 200u);
}

struct PathCase {
    const char* From; // "top" or "a" (the sub-list of a)
    const char16_t* Path;
    const char16_t* Found; // ID, or nullptr
    const char* What;
};

// An unmatched part in the middle is passed over and the search goes on in the same list: in x/a/b
// nothing matches x, then a is found at the top and b below it. An unmatched last part gives null,
// as in a/zz, and so does an empty path.
const PathCase PathCases[] = {
    {"top", u"a/b", u"b", "slash"},
    {"top", u"a\\b", u"b", "backslash"},
    {"top", u"a/c/d", u"d", "two levels"},
    {"a", u"../e", u"e", "parent's list from a sub-list"},
    {"a", u"/e", u"e", "leading separator goes to the top level"},
    {"a", u"b", u"b", "an ID of the sub-list itself"},
    {"top", u"x/a/b", u"b", "an unmatched part is skipped"},
    {"top", u"A/C/D", u"d", "case is ignored"},
    {"top", u"a/zz", nullptr, "unmatched last part"},
    {"top", u"..", nullptr, "no parent above the top level"},
    {"top", u"b", nullptr, "a child is not found from the top level"},
    {"top", u"", nullptr, "empty path"},
};

TEST_F(DataItemsTest, ItemByPathFollowsIDsSeparatorsAndParents) {
    for (const PathCase& Case : PathCases) {
        SCOPED_TRACE(Case.What);
        // Asking item a for IPxDataItems gives its sub-list, the starting point for the relative
        // paths.
        IPxDataItems* From = std::string(Case.From) == "top" ? Top : Supports<IPxDataItems>(A);
        IPxDataItem* Found = From->ItemByPath(Case.Path);
        if (!Case.Found) {
            EXPECT_EQ(Found, nullptr);
            continue;
        }
        ASSERT_NE(Found, nullptr);
        EXPECT_EQ(Found->ItemID(), Case.Found);
    }
}

TEST_F(DataItemsTest, IndexPathsRecursiveSearchAndAncestry) {
    // Each index selects within the list reached so far: 0 is a, 1 is c below it, and 0 is d below
    // that.
    EXPECT_EQ(Top->ItemByIndexPath({0, 1, 0}), static_cast<IPxDataItem*>(D));
    EXPECT_EQ(Top->ItemByIndexPath({1}), static_cast<IPxDataItem*>(E));
    EXPECT_EQ(Top->ItemByIndexPath({1, 0}), nullptr); // e has no sub-list
    // Item a has only two children, so index 5 ends the search with null and no error.
    EXPECT_EQ(Top->ItemByIndexPath({0, 5}), nullptr);

    auto* Search = Supports<IPxDataIDSearch>(Top);
    // The flag decides whether sub-lists are searched; d lies two levels down, so it is found only
    // with true.
    EXPECT_EQ(Search->FindItem(u"d", true), static_cast<IPxDataItem*>(D));
    EXPECT_EQ(Search->FindItem(u"d", false), nullptr);

    EXPECT_TRUE(A->IsAncestorOf(D, false));
    // With true only the direct parent counts. a is the grandparent of d, so it passes the check
    // above but not this one.
    EXPECT_FALSE(A->IsAncestorOf(D, true));
    EXPECT_TRUE(C->IsAncestorOf(D, true));
    EXPECT_FALSE(E->IsAncestorOf(D, false));
    EXPECT_EQ(D->IndexInOwner(), 0);
    EXPECT_EQ(C->IndexInOwner(), 1);
}

TEST_F(DataItemsTest, NamePathNamesTheProviderComponentOrUnknown) {
    EXPECT_EQ(A->GetNamePath(), u"Prov: Item[a]");
    // This list belongs to no provider, so there is no component name to put in the path and
    // "Unknown" takes its place.
    TIntfPtr<TPxDataItemsList> Loose(New<TPxDataItemsList>());
    auto* Item = New<TPxBaseDataItem>(static_cast<IPxDataItems*>(Loose.Get()));
    Loose->StoreItem(Item);
    Item->SetID(u"x");
    EXPECT_EQ(Item->GetNamePath(), u"Unknown: Item[x]");
}

TEST_F(DataItemsTest, ListenerSeesEachChangeOnceWithItsSubjects) {
    TRecordingListener Listener;
    Provider->AddChangeListener(&Listener);
    IPxDataItemsManagement* Manage = TTestProvider::Management(Top);

    auto* F = New<TPxBaseDataItem>(Top);
    // Taken before the items are freed: reaching the shared base needs a live object.
    IInterface* const FSource = AsSource(F);
    IInterface* const ESource = AsSource(E);
    Manage->AddItem(F);
    auto* Text = New<TPxDataItemTextImpl>(F);
    Text->SetText(u"x");
    // Setting the value that is already there must announce nothing; the repeated image index
    // below checks the same.
    Text->SetText(u"x");
    auto* Image = New<TPxDataItemImageImpl>(F);
    Image->SetImageIndex(3);
    Image->SetImageIndex(3);
    Image->SetAlignment(taCenter);
    // The index is looked up at the moment of the call, since F stands behind a and e.
    Manage->DeleteAt(F->IndexInOwner());
    // RemoveItem clears the reference it is given once the item is gone, so it gets a variable of
    // its own and E stays untouched.
    IPxDataItem* Removed = E;
    Manage->RemoveItem(Removed);
    EXPECT_EQ(Removed, nullptr);
    Manage->ClearItems();

    using N = TRecordingListener::TNotice;
    // Each change gives a pair, true before it and false after it. An addition names the list
    // first and the new item afterwards. A deletion has null as its second source, because the
    // item no longer exists. The three update pairs belong to the text, the image index and the
    // alignment; creating the extensions adds none. Clearing gives one pair for the whole list,
    // however many items it held.
    const std::vector<N> Expected = {
        {true, pcrAdd, AsSource(Top)},
        {false, pcrAdd, FSource},
        {true, pcrUpdateItem, FSource},
        {false, pcrUpdateItem, FSource},
        {true, pcrUpdateItem, FSource},
        {false, pcrUpdateItem, FSource},
        {true, pcrUpdateItem, FSource},
        {false, pcrUpdateItem, FSource},
        {true, pcrDelete, FSource},
        {false, pcrDelete, nullptr},
        {true, pcrDelete, ESource},
        {false, pcrDelete, nullptr},
        {true, pcrUpdateItems, AsSource(Top)},
        {false, pcrUpdateItems, AsSource(Top)},
    };
    EXPECT_EQ(Listener.Notices, Expected);
    EXPECT_EQ(Top->ItemCount(), 0);
    Provider->RemoveChangeListener(&Listener);
}

TEST_F(DataItemsTest, ItemThatRefusesDeletionStays) {
    auto* Kept = New<TKeptItem>(Top);
    TTestProvider::Management(Top)->AddItem(Kept);
    IPxDataItemsManagement* Manage = TTestProvider::Management(Top);
    try {
        Manage->DeleteAt(Kept->IndexInOwner());
        ADD_FAILURE() << "deleted";
    } catch (const EPxDataItems& Error) {
        EXPECT_EQ(Error.Message(), u"Item cannot be deleted");
    }
    IPxDataItem* Ref = Kept;
    EXPECT_THROW(Manage->RemoveItem(Ref), EPxDataItems);
    // A refused removal leaves the caller's reference as it was, because the item is still there.
    EXPECT_EQ(Ref, static_cast<IPxDataItem*>(Kept));
    EXPECT_EQ(Top->ItemCount(), 3);
    Manage->DeleteAt(99); // no item there: nothing happens
    EXPECT_EQ(Top->ItemCount(), 3);
}

// Decision: removing an item whose count is not 0 is refused. The count is locked while the delete
// is announced, so a listener that removes the same item again during the notice is refused
// instead of freeing it a second time.
TEST_F(DataItemsTest, RemovingAnItemAgainWhileItsRemovalIsAnnouncedIsRefused) {
    TRecordingListener Listener;
    IPxDataItemsManagement* Manage = TTestProvider::Management(Top);
    String Refusal;
    Listener.OnBefore = [&](TDataProviderChangeReason Reason, IInterface* Source) {
        // Only deletions are of interest; any other notice must not start a removal.
        if (Reason != pcrDelete) {
            return;
        }
        // The item is still alive in the notice before the deletion, so it can be reached from the
        // source.
        IPxDataItem* Again = Supports<IPxDataItem>(Source);
        try {
            Manage->RemoveItem(Again);
        } catch (const EPxDataItems& Error) {
            Refusal = Error.Message();
        }
        EXPECT_NE(Again, nullptr); // the refused caller keeps its reference
    };
    Provider->AddChangeListener(&Listener);
    IPxDataItem* Ref = E;
    Manage->RemoveItem(Ref);
    // The inner attempt was refused, yet the outer removal went through: only a is left.
    EXPECT_EQ(Refusal, u"Item cannot be deleted");
    EXPECT_EQ(Top->ItemCount(), 1);
    // Cleared so that the check after DeleteAt cannot pass on the message left by the first
    // removal.
    Refusal.clear();
    Manage->DeleteAt(0);
    EXPECT_EQ(Refusal, u"Item cannot be deleted");
    EXPECT_EQ(Top->ItemCount(), 0);
    // The listener is a local object and must be taken off the provider before it goes out of
    // scope.
    Provider->RemoveChangeListener(&Listener);
}

TEST_F(DataItemsTest, ItemsSubItemsAndExtensionsSurviveAStreamRoundTrip) {
    auto* Image = New<TPxDataItemImageImpl>(A);
    Image->SetImageIndex(2);
    Image->SetAlignment(taRightJustify);
    auto* Blockable = New<TPxDataItemBlockableTextImpl>(B);
    // Text outside ASCII shows that strings keep their characters in the stream.
    Blockable->SetText(u"Бета");
    Blockable->SetReadOnly(true);
    const TBytes Saved = SaveToBytes(*Provider);

    TOwnedPtr<TTestProvider> Copy(New<TTestProvider>(nullptr));
    // The target already has its own list extensions, so reading has to fill those instead of
    // creating more.
    LoadFromBytes(Saved, *Copy);
    IPxDataItems* Items = Copy->TopLevelItems();
    ASSERT_EQ(Items->ItemCount(), 2);
    IPxDataItem* CopyA = Items->ItemByPath(u"a");
    ASSERT_NE(CopyA, nullptr);
    EXPECT_EQ(Supports<IPxDataItemText>(CopyA)->ReadText(), u"Alpha");
    EXPECT_EQ(Supports<IPxDataItemImage>(CopyA)->ImageIndex(), 2);
    EXPECT_EQ(Supports<IPxDataItemImage>(CopyA)->Alignment(), taRightJustify);
    IPxDataItem* CopyB = Items->ItemByPath(u"a/b");
    ASSERT_NE(CopyB, nullptr);
    EXPECT_EQ(Supports<IPxDataItemText>(CopyB)->ReadText(), u"Бета");
    EXPECT_FALSE(Supports<IPxDataItemText>(CopyB)->CanEditText());
    EXPECT_EQ(Supports<IPxDataItemText>(Items->ItemByPath(u"a/c/d"))->ReadText(), u"Delta");
    // The sub-list must point to the item of the copy, not to the one it was saved from.
    EXPECT_EQ(Supports<IPxDataItems>(CopyA)->ParentItem(), CopyA);
    // The list's own extensions were filled, not doubled.
    EXPECT_EQ(Copy->ItemsList()->ExtensionCount(), 2);
    // Saving the copy again must give the same bytes, which also covers properties not checked one
    // by one above.
    EXPECT_EQ(SaveToBytes(*Copy), Saved);
}

TEST_F(DataItemsTest, ItemsThatCannotBeStreamedGiveAnEmptyCollection) {
    TOwnedPtr<TTestProvider> Local(New<TTestProvider>(nullptr));
    auto* Item = New<TLocalItem>(Local->TopLevelItems());
    TTestProvider::Management(Local->TopLevelItems())->AddItem(Item);
    // Saving does not raise for the unregistered class; the item is left out and the collection is
    // written without it.
    const TBytes Saved = SaveToBytes(*Local);
    TOwnedPtr<TTestProvider> Copy(New<TTestProvider>(nullptr));
    LoadFromBytes(Saved, *Copy);
    EXPECT_EQ(Copy->TopLevelItems()->ItemCount(), 0);
}

struct BrokenCase {
    const char16_t* Property;
    // Writes only the value; the loop below writes the property name in front of it.
    std::function<void(TWriter&)> Value;
    // The expected end of the error message, not the whole of it.
    const char16_t* Message;
    const char* What;
};

// Writes one collection element with a single string property. Passing a FirstName other than
// ClassName gives an element that does not start with its class, which the reader must reject.
void Element(TWriter& W, const String& FirstName, const String& ClassName) {
    W.WriteListBegin();
    W.WritePropName(FirstName);
    W.WriteString(ClassName);
    W.WriteListEnd();
}

TEST(DataItemsStreamTest, BrokenStreamsRaiseTheirReadErrors) {
    StartDataProvider();
    const BrokenCase Cases[] = {
        {u"Items.Items", [](TWriter& W) { W.WriteListBegin(), W.WriteListEnd(); }, u"Expected collection",
         "items as a list"},
        {u"Items.Items",
         [](TWriter& W) {
             // A collection opens with this marker, holds one list per element and is closed by a
             // list end of its own.
             W.WriteValue(vaCollection);
             Element(W, u"ID", u"TPxBaseDataItem");
             W.WriteListEnd();
         },
         u"Missing ClassName property", "an item without its class name first"},
        {u"Items.Items",
         [](TWriter& W) {
             W.WriteValue(vaCollection);
             Element(W, u"ClassName", u"TPxDataItemTextImpl");
             W.WriteListEnd();
         },
         u"Invalid class type", "an extension class as an item"},
        {u"Items.Extensions", [](TWriter& W) { W.WriteString(u"x"); }, u"Expected collection",
         "extensions as a string"},
        {u"Items.Extensions",
         [](TWriter& W) {
             W.WriteValue(vaCollection);
             Element(W, u"Images", u"TPxCustomDataItemsImages");
             W.WriteListEnd();
         },
         u"Missing ClassName property", "an extension without its class name first"},
        {u"Items.Extensions",
         [](TWriter& W) {
             W.WriteValue(vaCollection);
             // The class is known to the reader but is of the wrong kind: an item where a list
             // extension is expected.
             Element(W, u"ClassName", u"TPxBaseDataItem");
             W.WriteListEnd();
         },
         u"Invalid class type", "an item class as an extension"},
        {u"Items.Extensions",
         [](TWriter& W) {
             W.WriteValue(vaCollection);
             Element(W, u"ClassName", u"TPxDataItemTextImpl");
             W.WriteListEnd();
         },
         u"Invalid class type", "an item's extension on a list"},
        {u"Items.Items",
         [](TWriter& W) {
             W.WriteValue(vaCollection);
             W.WriteListBegin();
             W.WritePropName(u"ClassName");
             W.WriteString(u"TPxBaseDataItem");
             W.WritePropName(u"SubItems");
             W.WriteValue(vaCollection);
             Element(W, u"ClassName", u"TPxBaseDataItem");
             // The three ends close, in this order, the sub-item collection, the item and the
             // outer collection. One too few would break the stream for another reason than the
             // one tested.
             W.WriteListEnd();
             W.WriteListEnd();
             W.WriteListEnd();
         },
         u"Invalid class type", "an item class as a sub-list"},
    };
    for (const BrokenCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Builds a provider stream by hand with this single property, so the broken value is all
        // there is to fail on.
        const TBytes Bytes = HandStream(u"TTestProvider", u"P", [&](TWriter& W) {
            W.WritePropName(Case.Property);
            Case.Value(W);
        });
        // A new target for each case, so that a failed read leaves nothing behind for the next
        // one.
        TOwnedPtr<TTestProvider> Target(New<TTestProvider>(nullptr));
        try {
            LoadFromBytes(Bytes, *Target);
            ADD_FAILURE() << "read";
        } catch (const EReadError& Error) {
            // Only the end is compared, so that the error may carry text in front of the message.
            EXPECT_THAT(Utf16ToUtf8(Error.Message()), EndsWith(Utf16ToUtf8(Case.Message)));
        }
        // A failed read must neither lose the list's own two extensions nor leave a half-read one
        // behind.
        EXPECT_EQ(Target->ItemsList()->ExtensionCount(), 2);
    }
}

} // namespace
} // namespace kx::test
