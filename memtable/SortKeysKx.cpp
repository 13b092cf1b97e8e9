// SortKeysKx.cpp: typed key columns and the sort over them. See the header for the order.
#include "memtable/SortKeysKx.h"

#include "memtable/MemoryRecordKx.h"

#include "gridbase/OrderByListKx.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace kx {

namespace {

enum class TKeyKind : std::uint8_t { None, Int, Float, Text };

TKeyKind KindOfValue(TVarType Type) {
    if (VarTypeIsInteger(Type)) {
        return TKeyKind::Int;
    }
    switch (Type) {
    case varSingle:
    case varDouble:
    case varDate:
        return TKeyKind::Float;
    case varOleStr:
    case varUString:
    case varString:
        return TKeyKind::Text;
    default:
        return TKeyKind::None;
    }
}

// One term's keys, one per record; Null and Unassigned are marked and hold no value.
struct TKeyColumn {
    TKeyKind Kind = TKeyKind::None;
    bool Desc = false;
    std::vector<std::uint8_t> Missing;
    std::vector<std::int64_t> Ints;
    std::vector<double> Floats;
    std::vector<String> Texts;

    // False when a value does not fit the column. The value is read in place: a sort of a million
    // records would otherwise make a million Variants per term.
    bool Add(const TRecValueRefKx& Value, bool CaseIns) {
        if (Value.IsNull() || Value.IsEmpty()) {
            Missing.push_back(1);
            PushValue(0, 0, String());
            return true;
        }
        const TKeyKind ValueKind = KindOfValue(Value.Type);
        const bool IsDate = Value.Type == varDate;
        if (ValueKind == TKeyKind::None || (ValueKind == TKeyKind::Text && CaseIns)) {
            return false;
        }
        if (Kind == TKeyKind::None) {
            // Date-times order among date-times only; numbers of another kind go pairwise.
            Kind = ValueKind;
            Dates = IsDate;
            Ints.assign(Kind == TKeyKind::Int ? Missing.size() : 0, 0);
            Floats.assign(Kind == TKeyKind::Float ? Missing.size() : 0, 0);
            Texts.assign(Kind == TKeyKind::Text ? Missing.size() : 0, String());
        } else if (ValueKind != Kind || IsDate != Dates) {
            return false;
        }
        Missing.push_back(0);
        switch (Kind) {
        case TKeyKind::Int:
            Ints.push_back(Value.IntValue());
            return true;
        case TKeyKind::Float:
            Floats.push_back(Value.FloatValue());
            return !std::isnan(Floats.back());
        case TKeyKind::Text:
            Texts.push_back(Value.Boxed ? Value.Boxed->AsString() : Value.TextValue());
            return true;
        case TKeyKind::None:
            break;
        }
        return false;
    }

    int Compare(std::size_t A, std::size_t B) const {
        int Result = 0;
        if (Missing[A] || Missing[B]) {
            Result = static_cast<int>(!Missing[A]) - static_cast<int>(!Missing[B]);
        } else {
            switch (Kind) {
            case TKeyKind::Int:
                Result = (Ints[A] > Ints[B]) - (Ints[A] < Ints[B]);
                break;
            case TKeyKind::Float:
                Result = (Floats[A] > Floats[B]) - (Floats[A] < Floats[B]);
                break;
            case TKeyKind::Text: {
                const int Order = Texts[A].compare(Texts[B]);
                Result = (Order > 0) - (Order < 0);
                break;
            }
            case TKeyKind::None:
                break;
            }
        }
        return Desc ? -Result : Result;
    }

private:
    void PushValue(std::int64_t Int, double Float, const String& Text) {
        switch (Kind) {
        case TKeyKind::Int:
            Ints.push_back(Int);
            break;
        case TKeyKind::Float:
            Floats.push_back(Float);
            break;
        case TKeyKind::Text:
            Texts.push_back(Text);
            break;
        case TKeyKind::None:
            break; // the slots are made when the kind is known
        }
    }

    bool Dates = false;
};

} // namespace

bool SortOrderByKeys(const std::vector<TMemoryRecordKx*>& Recs, const TOrderByList& Terms, bool InListOrder,
                     std::vector<std::uint32_t>& Order) {
    std::vector<TKeyColumn> Columns(static_cast<std::size_t>(Terms.Count()));
    for (int T = 0; T < Terms.Count(); ++T) {
        const TOrderByItemKx* Term = Terms.GetItem(T);
        TKeyColumn& Column = Columns[static_cast<std::size_t>(T)];
        Column.Desc = Term->Desc;
        if (Term->MTFieldIndex < 0) {
            return false;
        }
        for (TMemoryRecordKx* Rec : Recs) {
            if (!Column.Add(Rec->ValueRef(Term->MTFieldIndex), Term->CaseIns)) {
                return false;
            }
        }
    }
    // List positions are found only for records whose keys tie, once each.
    std::vector<int> Positions(Recs.size(), -2);
    auto PositionOf = [&](std::uint32_t I) {
        if (Positions[I] == -2) {
            Positions[I] = Recs[I]->Index();
        }
        return Positions[I];
    };
    Order.resize(Recs.size());
    std::iota(Order.begin(), Order.end(), 0U);
    std::sort(Order.begin(), Order.end(), [&](std::uint32_t A, std::uint32_t B) {
        for (const TKeyColumn& Column : Columns) {
            const int Result = Column.Compare(A, B);
            if (Result != 0) {
                return Result < 0;
            }
        }
        return InListOrder ? A < B : PositionOf(A) < PositionOf(B);
    });
    return true;
}

} // namespace kx
