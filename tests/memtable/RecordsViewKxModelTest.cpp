// RecordsViewKxModelTest.cpp: the records view against a brute-force model. Long random runs of
// appends, inserts, edits, deletes, moves (also under a sort), filter and sort changes on a record
// store, and changes the view's filter refuses; after each step the view's rows, its positions and
// its full list in sort order must equal what filtering and sorting the records from scratch gives,
// and a refused change must have left the records as they were, also in a provider that an apply
// handler keeps from the changes handed to it.
#include "memtable/RecordsViewKx.h"

#include "MemTableKxTestSupport.h"
#include "tests/support/PropertySeeds.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DBConsts.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kx {
namespace {

using test::Utf8;

enum { fiModelID, fiModelAmount, fiModelName, fiModelDay };

// Amounts 48 and 49 are stored as Unassigned and Null.
bool HasAmount(const TMemoryRecordKx* Rec) {
    const Variant& Amount = Rec->DataValueRef(fiModelAmount);
    return !Amount.IsNull() && !Amount.IsEmpty();
}

Variant AmountValue(int Amount) {
    return Amount == 48 ? Variant() : Amount == 49 ? Null() : Variant(Amount);
}

int AmountOf(const TMemoryRecordKx* Rec) {
    return Rec->GetDataValue(fiModelAmount, dvvValueKx).AsInteger();
}

int IdOf(const TMemoryRecordKx* Rec) {
    return Rec->GetDataValue(fiModelID, dvvValueKx).AsInteger();
}

// As a table compares: term by term with Null first, then by list position, so no two records tie.
int CompareByTerms(TMemoryRecordKx* Rec1, TMemoryRecordKx* Rec2, TObject* ParamSort) {
    const auto* Terms = static_cast<TOrderByList*>(ParamSort);
    for (int I = 0; I < Terms->Count(); ++I) {
        const TOrderByItemKx* Term = Terms->GetItem(I);
        const Variant& A = Rec1->DataValueRef(Term->MTFieldIndex);
        const Variant& B = Rec2->DataValueRef(Term->MTFieldIndex);
        int Result = 0;
        const bool AMissing = A.IsNull() || A.IsEmpty();
        const bool BMissing = B.IsNull() || B.IsEmpty();
        if (AMissing || BMissing) {
            Result = static_cast<int>(!AMissing) - static_cast<int>(!BMissing);
        } else {
            const TVariantRelationship Rel = CompareVariants(A, B);
            Result = Rel == TVariantRelationship::vrLessThan ? -1 : Rel == TVariantRelationship::vrGreaterThan ? 1 : 0;
        }
        if (Result != 0) {
            return Term->Desc ? -Result : Result;
        }
    }
    return Rec1->Index() - Rec2->Index();
}

// With and without sorting on copied-out keys: both must give the model's order.
class RecordsViewKxModelTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        for (const char16_t* Name : {u"ID", u"Amount"}) {
            auto* Field = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetNumericDataType(fdtIntegerKx);
        }
        Store->DataStruct()->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");
        auto* Day = Store->DataStruct()->CreateField<TMTDateTimeDataFieldKx>();
        Day->SetFieldName(u"Day");
        Day->SetDateTimeDataType(fdtDateTimeKx);
        List = Store->RecordsList();
        View = New<TRecordsViewKx>(static_cast<TDataSet*>(nullptr));
        View->OnCompareRecords = &CompareByTerms;
        View->SetKeyedSort(GetParam());
        View->OnFilterRecord = [this](TMemoryRecordKx* Rec, TMemRecViewKx*) {
            if (Refusing && HasAmount(Rec) && AmountOf(Rec) == RefusedAmount) {
                throw Exception(u"refused");
            }
            return PassesAmountFilter(Rec);
        };
        // The filter only bounds Amount, so a view sorted by it may bisect.
        View->OnGetFilterRangeField = [] { return static_cast<int>(fiModelAmount); };
        View->SetMemTableData(Store);
    }
    void TearDown() override {
        if (Applier) {
            Applier->Free();
        }
        View->Free();
        Store->Free();
    }

    // An apply handler on the store keeps Provider from the changes handed to it one by one, as a
    // data driver keeps its provider dataset.
    void ApplyToProvider() {
        Applier = New<TRecordsListNotificatorKx>(nullptr);
        Applier->OnApplyUpdates = [this](TMemTableDataKx* Shadow) {
            TRecordsListKx* Changes = Shadow->RecordsList();
            ASSERT_EQ(Changes->Count(), 1);
            const TMemoryRecordKx* Rec = Changes->GetRec(0);
            const TUpdateStatus Status = Rec->UpdateStatus();
            // Refused: a change to the refused amount, or the one taking it back.
            const Variant& Old = Rec->GetDataValue(fiModelAmount, dvvOldestValue);
            const bool ToRefused = Status != usDeleted && HasAmount(Rec) && AmountOf(Rec) == RefusedAmount;
            const bool FromRefused =
                Status != usInserted && !Old.IsNull() && !Old.IsEmpty() && Old.AsInteger() == RefusedAmount;
            if ((ToRefused && ProviderRefusal != 0) || (FromRefused && UndoRefusal != 0)) {
                RefuseInProvider(ToRefused ? ProviderRefusal : UndoRefusal);
            }
            if (Status != usInserted) {
                const int OldId = Rec->GetDataValue(fiModelID, dvvOldestValue).AsInteger();
                EXPECT_EQ(Provider.erase(OldId), 1u) << "a change to a row the provider does not have";
            }
            if (Status != usDeleted) {
                EXPECT_TRUE(Provider.emplace(IdOf(Rec), Utf8(VarToStr(Rec->DataValueRef(fiModelAmount)))).second);
            }
        };
        Applier->SetDataObject(Store);
    }
    static void RefuseInProvider(int Kind) {
        if (Kind == 1) {
            DatabaseError(u"refused by the provider");
        }
        if (Kind == 2) {
            Abort();
        }
        throw Exception(u"refused by the provider");
    }
    std::map<int, std::string> StoredAmounts() const {
        std::map<int, std::string> Result;
        for (int I = 0; I < List->Count(); ++I) {
            Result[IdOf(List->GetRec(I))] = Utf8(VarToStr(List->GetRec(I)->DataValueRef(fiModelAmount)));
        }
        return Result;
    }

    // Few distinct names and days, and some Nulls, so that terms tie and Nulls sort. The refused
    // amount is stored only by a change the filter refuses.
    TMemoryRecordKx* MakeRecord(int Amount) {
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->SetDataValue(fiModelID, dvvValueKx, Variant(NextId++));
        Rec->SetDataValue(fiModelAmount, dvvValueKx, AmountValue(Amount));
        static const char16_t* const Names[] = {u"b", u"a", u"B", u"ab"};
        Rec->SetDataValue(fiModelName, dvvValueKx, Amount % 5 == 0 ? Null() : Variant(Names[Amount % 4]));
        Rec->SetDataValue(fiModelDay, dvvValueKx, Amount % 7 == 0 ? Null() : VarFromDateTime(45000.5 + Amount % 3));
        return Rec;
    }

    std::vector<TMemoryRecordKx*> ModelAll() const {
        std::vector<TMemoryRecordKx*> All;
        for (int I = 0; I < List->Count(); ++I) {
            All.push_back(List->GetRec(I));
        }
        if (!View->SortOrder().empty()) {
            std::sort(All.begin(), All.end(), [this](TMemoryRecordKx* A, TMemoryRecordKx* B) {
                return CompareByTerms(A, B, View->OrderByList()) < 0;
            });
        }
        return All;
    }

    void ExpectViewMatchesModel() {
        ASSERT_NO_THROW(List->CheckInvariants());
        if (Applier) {
            // An undo the provider refused is owed to it until the next change hands it on.
            if (!Owed || Provider != *Owed) {
                Owed.reset();
                ASSERT_TRUE(Provider == StoredAmounts()) << "the provider differs from the records";
            }
        }
        const std::vector<TMemoryRecordKx*> All = ModelAll();
        std::vector<TMemoryRecordKx*> Shown;
        std::copy_if(All.begin(), All.end(), std::back_inserter(Shown), [this](TMemoryRecordKx* Rec) {
            return PassesAmountFilter(Rec) && Rec->UpdateStatus() != usDeleted;
        });
        ASSERT_EQ(View->Count(), static_cast<int>(Shown.size()));
        for (int I = 0; I < View->Count(); ++I) {
            ASSERT_EQ(IdOf(View->GetRec(I)), IdOf(Shown[static_cast<std::size_t>(I)])) << "row " << I;
            ASSERT_EQ(View->IndexOfRec(Shown[static_cast<std::size_t>(I)]), I);
        }
        // Right after a sort a shown row knows its full-list place (a bookmark's hint), also in
        // a filtered view, where that list is only derived when read.
        if (JustSorted) {
            for (int I = 0; I < View->Count(); ++I) {
                const auto Place = std::find(All.begin(), All.end(), View->GetRec(I)) - All.begin();
                ASSERT_EQ(View->GetRecordView(I)->InSortedListIndex(), Place) << "row " << I;
            }
        }
        ASSERT_EQ(View->SortedListItemCount(), static_cast<int>(All.size()));
        for (int I = 0; I < View->SortedListItemCount(); ++I) {
            ASSERT_EQ(View->GetSortedListItem(I)->Rec(), All[static_cast<std::size_t>(I)]) << "full-list place " << I;
        }
    }

    void RandomStep(std::mt19937& Random) {
        JustSorted = false;
        const int Count = List->Count();
        const int Amount = static_cast<int>(Random() % 50);
        switch (Random() % 10) {
        case 0:
        case 1:
            MakeRecord(Amount)->Post();
            return;
        case 2:
            List->InsertRecord(static_cast<int>(Random() % (Count + 1)), MakeRecord(Amount));
            return;
        case 3:
        case 4:
            if (Count > 0) {
                TMemoryRecordKx* Rec = List->GetRec(static_cast<int>(Random() % Count));
                Rec->Edit();
                Rec->SetDataValue(fiModelAmount, dvvValueKx, AmountValue(Amount));
                Rec->Post();
            }
            return;
        case 5:
            if (Count > 0) {
                const int At = static_cast<int>(Random() % Count);
                if (List->GetRec(At)->UpdateStatus() != usDeleted) {
                    List->DeleteRecord(At);
                }
            }
            return;
        case 6:
            // Under a sort a move reorders the moved record among the records it ties with.
            if (Count > 1) {
                List->Move(static_cast<int>(Random() % Count), static_cast<int>(Random() % Count));
            }
            return;
        case 8:
            RefusedStep(Random);
            return;
        case 7:
            // Now and then every record passes: a sort then orders the whole list at once.
            Unfiltered = Random() % 3 == 0;
            Threshold = static_cast<int>(Random() % 30);
            Below = Random() % 2 == 0;
            View->RefreshFilteredRecsList();
            return;
        default: {
            static const char16_t* const Orders[] = {u"", u"Amount", u"Amount DESC", u"Name; Amount DESC",
                                                     u"Day DESC; Name"};
            const String Order = Orders[Random() % 5];
            // The same text again does nothing, so it does not sort either.
            JustSorted = Order != View->SortOrder();
            View->SetSortOrder(Order);
            return;
        }
        }
    }

    // The records' IDs and amounts in list order, with their update states.
    std::vector<std::string> Records() const {
        std::vector<std::string> Result;
        for (int I = 0; I < List->Count(); ++I) {
            const TMemoryRecordKx* Rec = List->GetRec(I);
            Result.push_back(std::to_string(IdOf(Rec)) + ":" + Utf8(VarToStr(Rec->DataValueRef(fiModelAmount))) + ":" +
                             std::to_string(static_cast<int>(Rec->UpdateStatus())));
        }
        return Result;
    }

    // An append, an insert or an edit to the refused amount, which the view's filter refuses as it
    // hears of it, or a provider refuses by a database error, Abort or a plain exception: the change
    // is taken back, and the records are as they were. A provider that refuses to take back what
    // the filter refused keeps the change, owed its undo, and the error says so.
    void RefusedStep(std::mt19937& Random) {
        const std::vector<std::string> Before = Records();
        const int Count = List->Count();
        // While an undo is owed, the provider takes it: the next change hands it on first.
        const int By = Applier ? static_cast<int>(Random() % (Owed ? 4 : 7)) : 0;
        Refusing = By == 0 || By > 3;
        ProviderRefusal = By >= 1 && By <= 3 ? By : 0;
        UndoRefusal = By > 3 ? By - 3 : 0;
        const unsigned Kind = Random() % 3;
        TMemoryRecordKx* Rec = nullptr;
        String Message;
        const auto Refused = [&](const std::function<void()>& Change) {
            try {
                Change();
                ADD_FAILURE() << "not refused";
            } catch (const Exception& E) {
                Message = E.Message();
            }
        };
        if (Kind < 2) {
            Rec = MakeRecord(0);
            Rec->SetDataValue(fiModelAmount, dvvValueKx, Variant(RefusedAmount));
            Refused([&] {
                Kind == 0 ? static_cast<void>(List->AddRecord(Rec))
                          : List->InsertRecord(static_cast<int>(Random() % (Count + 1)), Rec);
            });
            // Taken back, the record is detached again and its maker's to free.
            EXPECT_FALSE(Rec->Attached());
        } else if (Count > 0) {
            Rec = List->GetRec(static_cast<int>(Random() % Count));
            if (Rec->UpdateStatus() != usDeleted) {
                Rec->Edit();
                Rec->SetDataValue(fiModelAmount, dvvValueKx, Variant(RefusedAmount));
                Refused([&] { Rec->Post(); });
                // The provider refusing it first, the record stays in edit, as an index leaves it.
                EXPECT_EQ(Rec->EditState(), ProviderRefusal != 0 ? resEditKx : resBrowseKx);
                if (ProviderRefusal != 0) {
                    Rec->Cancel();
                }
            } else {
                Rec = nullptr;
            }
        }
        if (Rec && UndoRefusal != 0) {
            EXPECT_NE(Message.find(u"\nThe change could not be taken back: "), String::npos) << Utf8(Message);
            // The provider holds the change, once.
            std::map<int, std::string> Held = StoredAmounts();
            Held[IdOf(Rec)] = std::to_string(RefusedAmount);
            EXPECT_TRUE(Provider == Held);
            Owed = Held;
        }
        if (Rec && Kind < 2) {
            Rec->Free();
        }
        Refusing = false;
        ProviderRefusal = 0;
        UndoRefusal = 0;
        EXPECT_EQ(Records(), Before);
    }

    TMemTableDataKx* Store = nullptr;
    TRecordsListKx* List = nullptr;
    TRecordsListNotificatorKx* Applier = nullptr;   // made by ApplyToProvider
    std::map<int, std::string> Provider;            // ID to Amount text
    std::optional<std::map<int, std::string>> Owed; // Provider while it holds a change taken back
    int ProviderRefusal = 0; // the provider refuses the change: 1 a database error, 2 Abort, 3 another
    int UndoRefusal = 0;     // the provider refuses to take the change back, by the same kinds
    TRecordsViewKx* View = nullptr;
    int NextId = 1;
    int Threshold = 0;
    bool Below = false; // "Amount < Threshold" instead of "Amount >= Threshold"
    bool Unfiltered = false;
    bool Refusing = false;
    static constexpr int RefusedAmount = 50;

    // As a table's filter compares: Null orders before every number, Unassigned with none.
    bool PassesAmountFilter(const TMemoryRecordKx* Rec) const {
        if (Unfiltered) {
            return true;
        }
        if (!HasAmount(Rec)) {
            return Below && Rec->DataValueRef(fiModelAmount).IsNull();
        }
        return Below ? AmountOf(Rec) < Threshold : AmountOf(Rec) >= Threshold;
    }
    bool JustSorted = false;
};

TEST_P(RecordsViewKxModelTest, RandomEditsKeepTheViewEqualToFilteringAndSortingFromScratch) {
    const int Steps = test::PropertyStepsOr(600);
    for (unsigned Seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed);
        std::mt19937 Random(Seed);
        for (int Step = 0; Step < Steps; ++Step) {
            RandomStep(Random);
            ASSERT_NO_FATAL_FAILURE(ExpectViewMatchesModel()) << "after step " << Step;
        }
    }
}

// Without cached updates each change is handed on at once; a change the view refuses is taken back
// in the provider too, and one the provider refuses, whatever it raises, is stored nowhere.
TEST_P(RecordsViewKxModelTest, AnApplyHandlersProviderKeepsExactlyTheChangesTheRecordsTook) {
    ApplyToProvider();
    const int Steps = test::PropertyStepsOr(600);
    for (unsigned Seed : {4u, 5u, 6u}) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed);
        std::mt19937 Random(Seed);
        for (int Step = 0; Step < Steps; ++Step) {
            RandomStep(Random);
            ASSERT_NO_FATAL_FAILURE(ExpectViewMatchesModel()) << "after step " << Step;
        }
    }
}

TEST_P(RecordsViewKxModelTest, CachedUpdatesAndTheirCancelKeepTheViewEqualToTheModel) {
    std::mt19937 Random(7);
    for (int I = 0; I < 200; ++I) {
        MakeRecord(static_cast<int>(Random() % 50))->Post();
    }
    View->SetSortOrder(u"Amount");
    List->SetCachedUpdates(true);
    for (int Step = 0; Step < 300; ++Step) {
        RandomStep(Random);
        ASSERT_NO_FATAL_FAILURE(ExpectViewMatchesModel()) << "after step " << Step;
    }
    List->CancelUpdates();
    ExpectViewMatchesModel();
    for (int Step = 0; Step < 100; ++Step) {
        RandomStep(Random);
    }
    List->MergeChangeLog();
    ExpectViewMatchesModel();
}

INSTANTIATE_TEST_SUITE_P(PairwiseAndKeyed, RecordsViewKxModelTest, ::testing::Bool());

} // namespace
} // namespace kx
