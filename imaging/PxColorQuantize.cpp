// PxColorQuantize.cpp: the two palette-making reductions.
// Histogram: the picture's colours counted in a hash table of at most 2049 entries, channel bits
// masked away (blue, red, green, blue ...) until they fit; the 256 most frequent become the
// palette and every other colour takes its nearest slot.
// Median cut: pixels counted in 4096 cells of 4 bits per channel; the box with the widest channel
// is split at its pixel median until there are 256 boxes or none can split; each box's colour is
// the mean of its cells.
#include "imaging/PxColorReductionInternal.h"

#include <algorithm>
#include <cstdint>

namespace kx {

namespace {

// ---- histogram

constexpr int MaxEntries = 2049;
constexpr int HashSlots = 5191;
constexpr std::uint16_t EmptySlot = 0xFFFF;

struct THistogramEntry {
    Byte B = 0, G = 0, R = 0;
    int Count = 0;
    int Slot = -1; // palette slot
};

class THistogram {
public:
    // False when more than MaxEntries colours come under the masks.
    bool Build(const TReduction& R) {
        FEntries.clear();
        std::fill(FSlots.begin(), FSlots.end(), EmptySlot);
        for (int Y = 0; Y < R.Height; ++Y) {
            for (int X = 0; X < R.Width; ++X) {
                const int Found = Find(R.Pixel(X, Y), true);
                if (Found < 0) {
                    return false;
                }
                ++FEntries[Found].Count;
            }
        }
        return true;
    }

    // Takes the lowest remaining bit of one channel mask away.
    void WidenMasks() {
        if (FMaskR < FMaskG) {
            FMaskG = static_cast<Byte>(FMaskG << 1);
        } else if (FMaskR > FMaskB) {
            FMaskR = static_cast<Byte>(FMaskR << 1);
        } else {
            FMaskB = static_cast<Byte>(FMaskB << 1);
        }
    }

    // The entry of a pixel's masked colour; with Add a new colour gets a new entry while there is
    // room (-1 when there is none).
    int Find(const Byte* Pixel, bool Add) {
        const Byte B = Pixel[0] & FMaskB, G = Pixel[1] & FMaskG, R = Pixel[2] & FMaskR;
        int Slot = ((R + G) * (B + G) * (R + B)) % HashSlots;
        while (FSlots[Slot] != EmptySlot) {
            const THistogramEntry& E = FEntries[FSlots[Slot]];
            if (E.B == B && E.G == G && E.R == R) {
                return FSlots[Slot];
            }
            Slot = Slot + 1 == HashSlots ? 0 : Slot + 1;
        }
        if (!Add || static_cast<int>(FEntries.size()) >= MaxEntries) {
            return -1;
        }
        FSlots[Slot] = static_cast<std::uint16_t>(FEntries.size());
        FEntries.push_back({B, G, R, 0, -1});
        return FSlots[Slot];
    }

    std::vector<THistogramEntry>& Entries() { return FEntries; }

private:
    Byte FMaskR = 0xFF, FMaskG = 0xFF, FMaskB = 0xFF;
    std::vector<THistogramEntry> FEntries;
    std::vector<std::uint16_t> FSlots = std::vector<std::uint16_t>(HashSlots, EmptySlot);
};

void ChoosePaletteSlots(std::vector<THistogramEntry>& Entries, TReduction& R) {
    const int Chosen = std::min<int>(PaletteSize, static_cast<int>(Entries.size()));
    for (int Slot = 0; Slot < Chosen; ++Slot) {
        int Best = -1;
        for (int I = 0; I < static_cast<int>(Entries.size()); ++I) {
            if (Entries[I].Slot < 0 && (Best < 0 || Entries[I].Count > Entries[Best].Count)) {
                Best = I;
            }
        }
        Entries[Best].Slot = Slot;
        Entries[Best].Count = 0;
        R.SetEntry(Slot, Entries[Best].R, Entries[Best].G, Entries[Best].B);
    }
    for (int Slot = Chosen; Slot < PaletteSize; ++Slot) {
        R.SetEntry(Slot, 128, 128, 128);
    }
}

void MapToNearestSlots(std::vector<THistogramEntry>& Entries, const TReduction& R) {
    for (THistogramEntry& E : Entries) {
        if (E.Slot >= 0) {
            continue;
        }
        int BestDistance = 0x30000;
        for (int Slot = 0; Slot < PaletteSize; ++Slot) {
            const int DB = E.B - R.Palette[Slot * 4], DG = E.G - R.Palette[Slot * 4 + 1],
                      DR = E.R - R.Palette[Slot * 4 + 2];
            const int Distance = DB * DB + DG * DG + DR * DR;
            if (Distance < BestDistance) {
                BestDistance = Distance;
                E.Slot = Slot;
            }
        }
    }
}

// ---- median cut

constexpr int CellCount = 4096;
constexpr int NoCell = -1;

struct TCell {
    Byte Value[3] = {}; // 4-bit red, green, blue
    int Count = 0;
    int Next = NoCell;
    int Slot = 0;
};

struct TBox {
    Byte Lower[3] = {0, 0, 0};
    Byte Extent[3] = {255, 255, 255};
    int First = NoCell;
    int Cells = 0;
    int Total = 0;
};

// Orders cell numbers by one channel's value: insertion below 8 elements, else a Hoare partition
// around the middle element's key.
void SortCellsByChannel(int* A, int N, const std::vector<TCell>& Cells, int Channel) {
    auto Key = [&](int I) { return Cells[A[I]].Value[Channel]; };
    if (N < 8) {
        for (int I = 1; I < N; ++I) {
            const int Moving = A[I];
            const Byte K = Cells[Moving].Value[Channel];
            int J = I - 1;
            for (; J >= 0 && Key(J) >= K; --J) {
                A[J + 1] = A[J];
            }
            A[J + 1] = Moving;
        }
        return;
    }
    const Byte Pivot = Key(N / 2);
    int I = -1, J = N;
    for (;;) {
        do {
            ++I;
        } while (Key(I) < Pivot);
        do {
            --J;
        } while (Key(J) > Pivot);
        if (J <= I) {
            break;
        }
        std::swap(A[I], A[J]);
    }
    SortCellsByChannel(A, I, Cells, Channel);
    SortCellsByChannel(A + I, N - I, Cells, Channel);
}

// The box and channel with the widest extent among boxes of more than one cell; false if none.
bool WidestBox(const std::vector<TBox>& Boxes, int BoxCount, int& Box, int& Channel) {
    int Widest = -1;
    for (int B = 0; B < BoxCount; ++B) {
        if (Boxes[B].Cells <= 1) {
            continue;
        }
        for (int C = 0; C < 3; ++C) {
            if (Boxes[B].Extent[C] > Widest) {
                Widest = Boxes[B].Extent[C];
                Box = B;
                Channel = C;
            }
        }
    }
    return Widest >= 0;
}

void SplitBox(std::vector<TBox>& Boxes, int& BoxCount, int B, int Channel, std::vector<TCell>& Cells,
              std::vector<int>& Refs) {
    TBox& Box = Boxes[B];
    int N = 0;
    for (int C = Box.First; C != NoCell; C = Cells[C].Next) {
        Refs[N++] = C;
    }
    SortCellsByChannel(Refs.data(), N, Cells, Channel);
    for (int I = 0; I < N; ++I) {
        Cells[Refs[I]].Next = I + 1 < N ? Refs[I + 1] : NoCell;
    }
    Box.First = Refs[0];
    int Last = 0, Accumulated = Cells[Refs[0]].Count;
    int Margin = Box.Total / 2 - Accumulated - Cells[Refs[1]].Count;
    while (Margin >= 0 && Last + 2 < N) {
        ++Last;
        Accumulated += Cells[Refs[Last]].Count;
        Margin -= Cells[Refs[Last + 1]].Count;
    }
    TBox& Upper = Boxes[BoxCount];
    Upper = Box;
    Upper.First = Refs[Last + 1];
    Upper.Cells = N - Last - 1;
    Upper.Total = Box.Total - Accumulated;
    Cells[Refs[Last]].Next = NoCell;
    Box.Cells = Last + 1;
    Box.Total = Accumulated;
    Upper.Lower[Channel] = static_cast<Byte>(16 * Cells[Upper.First].Value[Channel]);
    Upper.Extent[Channel] = static_cast<Byte>(Box.Lower[Channel] + Box.Extent[Channel] - Upper.Lower[Channel]);
    Box.Extent[Channel] = static_cast<Byte>(16 * Cells[Refs[Last]].Value[Channel] - Box.Lower[Channel]);
    ++BoxCount;
}

void BoxColours(const std::vector<TBox>& Boxes, int BoxCount, std::vector<TCell>& Cells, TReduction& R) {
    R.Palette.fill(0);
    for (int B = 0; B < BoxCount; ++B) {
        if (Boxes[B].Cells == 0) {
            continue;
        }
        int Sum[3] = {};
        for (int C = Boxes[B].First; C != NoCell; C = Cells[C].Next) {
            Cells[C].Slot = B;
            for (int Channel = 0; Channel < 3; ++Channel) {
                Sum[Channel] += Cells[C].Value[Channel];
            }
        }
        int Mean[3];
        for (int Channel = 0; Channel < 3; ++Channel) {
            Mean[Channel] = (16 * Sum[Channel] + 15) / Boxes[B].Cells;
        }
        if (Mean[0] <= 16 && Mean[1] <= 16 && Mean[2] <= 16) {
            continue;
        }
        R.SetEntry(B, Mean[0], Mean[1], Mean[2]);
    }
}

} // namespace

void HistogramReduce(TReduction& R) {
    THistogram Histogram;
    while (!Histogram.Build(R)) {
        Histogram.WidenMasks();
    }
    std::vector<THistogramEntry>& Entries = Histogram.Entries();
    ChoosePaletteSlots(Entries, R);
    MapToNearestSlots(Entries, R);
    for (int Y = 0; Y < R.Height; ++Y) {
        for (int X = 0; X < R.Width; ++X) {
            R.Index(X, Y) = static_cast<Byte>(Entries[Histogram.Find(R.Pixel(X, Y), false)].Slot);
        }
    }
    R.ColorsUsed = 0;
}

void MedianCutQuantize(TReduction& R) {
    std::vector<TCell> Cells(CellCount);
    for (int I = 0; I < CellCount; ++I) {
        Cells[I].Value[0] = static_cast<Byte>(I >> 8);
        Cells[I].Value[1] = static_cast<Byte>((I >> 4) & 15);
        Cells[I].Value[2] = static_cast<Byte>(I & 15);
    }
    // Cell of each pixel, the picture's top row first (the last stored row).
    std::vector<std::uint16_t> PixelCells(std::size_t(R.Width) * R.Height);
    std::size_t Visited = 0;
    for (int Y = R.Height - 1; Y >= 0; --Y) {
        for (int X = 0; X < R.Width; ++X) {
            const Byte* P = R.Pixel(X, Y);
            const int Cell = (P[2] >> 4) << 8 | (P[1] >> 4) << 4 | P[0] >> 4;
            ++Cells[Cell].Count;
            PixelCells[Visited++] = static_cast<std::uint16_t>(Cell);
        }
    }
    if (PixelCells.empty()) {
        // A picture without pixels: an empty palette and no rows.
        R.Palette.fill(0);
        R.ColorsUsed = 0;
        return;
    }
    std::vector<TBox> Boxes(PaletteSize);
    int* Link = &Boxes[0].First;
    for (int C = 0; C < CellCount; ++C) {
        if (Cells[C].Count > 0) {
            *Link = C;
            Link = &Cells[C].Next;
            ++Boxes[0].Cells;
        }
    }
    Boxes[0].Total = static_cast<int>(PixelCells.size());
    int BoxCount = 1, Box = 0, Channel = 0;
    std::vector<int> Refs(CellCount);
    while (BoxCount < PaletteSize && WidestBox(Boxes, BoxCount, Box, Channel)) {
        SplitBox(Boxes, BoxCount, Box, Channel, Cells, Refs);
    }
    BoxColours(Boxes, BoxCount, Cells, R);
    Visited = 0;
    for (int Y = R.Height - 1; Y >= 0; --Y) {
        for (int X = 0; X < R.Width; ++X) {
            R.Index(X, Y) = static_cast<Byte>(Cells[PixelCells[Visited++]].Slot);
        }
    }
    R.ColorsUsed = BoxCount;
}

} // namespace kx
