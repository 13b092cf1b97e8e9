/*
 * Drives the pointer list and its object-owning variant through their calls and compares contents,
 * messages and lifetimes afterwards. A logging subclass turns notifications into text, so one
 * string comparison checks both which items were reported and in what order. A counted class
 * raises and lowers a global counter as its objects are built and destroyed, which shows when a
 * list frees what it holds. The lists hold bare pointers, so the ints behind them are locals that
 * must outlive the calls that read them.
 */
#include "platform/classes/List.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kx {
namespace {

// Logs notifications as "+v", "-v" (deleted) and "~v" (extracted), v being the int pointed to.
class TLoggingList : public TList {
public:
    std::string Log;

protected:
    void Notify(void* Ptr, TListNotification Action) override {
        Log += Action == lnAdded ? '+' : Action == lnDeleted ? '-' : '~';
        Log += std::to_string(*static_cast<int*>(Ptr));
    }
};

// Number of TCounted objects alive; the ownership test sets it to 0 first so that its counts start
// from a known value.
int GLiveItems = 0;

class TCounted : public TObject {
public:
    TCounted() { ++GLiveItems; }
    ~TCounted() override { --GLiveItems; }
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TCounted>(u"TCounted", &TObject::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
};

TEST(ListTest, ErrorsCarryThePlatformsMessages) {
    TList List;
    int A = 1;
    List.Add(&A);
    struct Case {
        const char* What;
        std::function<void()> Call;
        const char16_t* Message;
    };
    // All cases share the same one-item list by reference, so a call that altered it before
    // raising would show in the count check of its own round.
    const Case Cases[] = {
        {"get past the end", [&] { List.Items(1); }, u"List index out of bounds (1)"},
        {"negative delete", [&] { List.Delete(-1); }, u"List index out of bounds (-1)"},
        {"insert past the end", [&] { List.Insert(2, &A); }, u"List index out of bounds (2)"},
        {"move", [&] { List.Move(0, 5); }, u"List index out of bounds (5)"},
        {"capacity below count", [&] { List.SetCapacity(0); }, u"List capacity out of bounds (0)"},
        {"negative count", [&] { List.SetCount(-2); }, u"List count out of bounds (-2)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        try {
            C.Call();
            ADD_FAILURE() << "no error";
        } catch (const EListError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        EXPECT_EQ(List.Count(), 1) << "a refused call changes nothing";
    }
    TList Empty;
    EXPECT_THROW(Empty.Last(), EListError);
}

TEST(ListTest, NotificationsFollowEachChange) {
    int V[5] = {0, 1, 2, 3, 4};
    TLoggingList List;
    List.Add(&V[1]);
    List.Add(&V[2]);
    List.Insert(0, &V[0]);
    List.Add(nullptr);
    EXPECT_EQ(List.Log, "+1+2+0") << "nullptr is not reported";
    List.Log.clear();
    EXPECT_EQ(List.Extract(&V[1]), &V[1]);
    EXPECT_EQ(List.Extract(&V[4]), nullptr);
    EXPECT_EQ(List.Remove(&V[2]), 1);
    List.SetItem(0, &V[3]);
    List.Pack();
    // From 0, 1, 2, nullptr: Extract logs ~1, Remove logs -2, and SetItem reports the old item
    // before the new one, -0 then +3. Pack drops the nullptr without a log entry.
    EXPECT_EQ(List.Log, "~1-2-0+3");
    EXPECT_EQ(List.Count(), 1);
    List.Add(&V[4]);
    List.Log.clear();
    List.Clear();
    EXPECT_EQ(List.Log, "-4-3") << "Clear deletes from the last";
    EXPECT_EQ(List.Capacity(), 0);
}

TEST(ListTest, SortMoveAndExchangeReorder) {
    int V[] = {5, 3, 9, 1, 3, 7};
    TList List;
    for (int& X : V) {
        List.Add(&X);
    }
    List.Sort([](void* A, void* B) { return *static_cast<int*>(A) - *static_cast<int*>(B); });
    std::string Order;
    for (int I = 0; I < List.Count(); ++I) {
        Order += std::to_string(*static_cast<int*>(List.Items(I)));
    }
    EXPECT_EQ(Order, "133579");
    // Sorted 1 3 3 5 7 9 becomes 3 3 5 7 9 1; exchanging the ends then gives 1 3 5 7 9 3, which
    // puts the 9 at index 4.
    List.Move(0, 5);
    EXPECT_EQ(*static_cast<int*>(List.Last()), 1);
    List.Exchange(0, 5);
    EXPECT_EQ(*static_cast<int*>(List.First()), 1);
    EXPECT_EQ(List.IndexOf(&V[2]), 4);
    List.SetCount(8);
    EXPECT_EQ(List.Items(7), nullptr);
}

TEST(ListTest, ObjectListFreesWhatItOwnsOnly) {
    GLiveItems = 0;
    {
        TObjectList Owning;
        auto* A = New<TCounted>();
        auto* B = New<TCounted>();
        Owning.Add(A);
        Owning.Add(B);
        Owning.Add(New<TCounted>());
        Owning.Delete(0);
        EXPECT_EQ(GLiveItems, 2);
        TObject* Kept = Owning.Extract(B);
        EXPECT_EQ(GLiveItems, 2) << "an extracted object is handed over alive";
        // The extracted object now belongs to the test, which must free it; one object is left in
        // the list, at index 0.
        Kept->Free();
        EXPECT_EQ(Owning.FindInstanceOf(TObject::StaticClass(), false), 0);
        EXPECT_EQ(Owning.FindInstanceOf(TObject::StaticClass(), true), -1);
        EXPECT_EQ(Owning.FindInstanceOf(TCounted::StaticClass(), true), 0);
        EXPECT_EQ(Owning.FindInstanceOf(TCounted::StaticClass(), true, 1), -1);
    }
    EXPECT_EQ(GLiveItems, 0) << "the last one went with the list";

    auto* A = New<TCounted>();
    // With false the list leaves its items alone when it is freed, so A is still counted and must
    // be freed by hand.
    TObjectList* NotOwning = New<TObjectList>(false);
    NotOwning->Add(A);
    NotOwning->Free();
    EXPECT_EQ(GLiveItems, 1);
    A->Free();
}

} // namespace
} // namespace kx
