// Sort.h: QuickSortRange, the one sort routine of the platform's lists and of the table engine.
// It is Hoare's partition with the middle item as pivot, kept exactly: it is not stable, and the
// order it leaves items the comparison calls equal in is what lists, views and stored settings
// have always shown. Where the input order of equal items must survive, use std::stable_sort.
// The routine sees the items only through two callbacks, so the caller keeps its own storage and
// bookkeeping (a tree node renumbers its children as they are exchanged).
#pragma once

namespace kx {

// Sorts positions L..R. CompareAt(I, J) compares the items at positions I and J (<0, 0, >0);
// Exchange(I, J) swaps them (I != J). The pivot is followed by position through the exchanges.
template <class TCompareAt, class TExchange>
void QuickSortRange(int L, int R, const TCompareAt& CompareAt, const TExchange& Exchange) {
    while (L < R) {
        int I = L;
        int J = R;
        int P = (L + R) / 2;
        do {
            while (CompareAt(I, P) < 0) {
                ++I;
            }
            while (CompareAt(J, P) > 0) {
                --J;
            }
            if (I <= J) {
                if (I != J) {
                    Exchange(I, J);
                }
                if (P == I) {
                    P = J;
                } else if (P == J) {
                    P = I;
                }
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) {
            QuickSortRange(L, J, CompareAt, Exchange);
        }
        L = I;
    }
}

} // namespace kx
