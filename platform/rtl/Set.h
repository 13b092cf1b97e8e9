// Set.h: TSet<E>, the platform's set of enumeration values (or small integers) as a bit set.
// Values are used by their underlying number, which must be below Size.
#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>

namespace kx {

template <class E, std::size_t Size = 64> class TSet {
public:
    constexpr TSet() = default;
    TSet(std::initializer_list<E> Values) {
        for (E V : Values) {
            Include(V);
        }
    }

    bool Contains(E V) const { return FBits.test(Index(V)); }
    TSet& Include(E V) {
        FBits.set(Index(V));
        return *this;
    }
    TSet& Exclude(E V) {
        FBits.reset(Index(V));
        return *this;
    }
    bool Empty() const { return FBits.none(); }
    std::size_t Count() const { return FBits.count(); }
    void Clear() { FBits.reset(); }

    // Whether every member of this set is in Other (the platform's <=).
    bool SubsetOf(const TSet& Other) const { return (FBits & ~Other.FBits).none(); }

    TSet operator|(const TSet& O) const { return TSet(FBits | O.FBits); }
    TSet operator&(const TSet& O) const { return TSet(FBits & O.FBits); }
    TSet operator-(const TSet& O) const { return TSet(FBits & ~O.FBits); }
    TSet operator|(E V) const { return TSet(*this).Include(V); }
    TSet operator-(E V) const { return TSet(*this).Exclude(V); }
    TSet& operator|=(const TSet& O) {
        FBits |= O.FBits;
        return *this;
    }
    TSet& operator&=(const TSet& O) {
        FBits &= O.FBits;
        return *this;
    }
    TSet& operator-=(const TSet& O) {
        FBits &= ~O.FBits;
        return *this;
    }
    bool operator==(const TSet& O) const { return FBits == O.FBits; }

    // The members' bits as a number, for streaming sets of at most 64 values.
    unsigned long long ToBits() const { return FBits.to_ullong(); }
    static TSet FromBits(unsigned long long Bits) { return TSet(std::bitset<Size>(Bits)); }

private:
    explicit TSet(const std::bitset<Size>& Bits) : FBits(Bits) {}
    static std::size_t Index(E V) { return static_cast<std::size_t>(V); }

    std::bitset<Size> FBits;
};

} // namespace kx
