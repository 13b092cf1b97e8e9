// DBGridKxToolImages.cpp: the record buttons' 10 x 10 pictures, drawn pixel by pixel from the
// patterns below ('#' ink, '.' transparent) in one dark ink that reads on light and themed faces.
#include "dbgrid/DBGridKxToolImages.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"

#include <array>

namespace kx {

namespace {

using TToolImagePatternKx = std::array<const char*, DBGridKxToolImageSize>;

// In button order (TDBGridKxToolImageKx).
constexpr std::array<TToolImagePatternKx, DBGridKxToolImageCount> ToolImagePatternsKx{{
    {"..........", ".##....#..", ".##...##..", ".##..###..", ".##.####..", ".##.####..", ".##..###..", ".##...##..",
     ".##....#..", ".........."},
    {"..........", "......#...", ".....##...", "....###...", "...####...", "...####...", "....###...", ".....##...",
     "......#...", ".........."},
    {"..........", "...#......", "...##.....", "...###....", "...####...", "...####...", "...###....", "...##.....",
     "...#......", ".........."},
    {"..........", "..#....##.", "..##...##.", "..###..##.", "..####.##.", "..####.##.", "..###..##.", "..##...##.",
     "..#....##.", ".........."},
    {"..........", "....##....", "....##....", "....##....", ".########.", ".########.", "....##....", "....##....",
     "....##....", ".........."},
    {"..........", "..........", "..........", "..........", ".########.", ".########.", "..........", "..........",
     "..........", ".........."},
    {"........#.", ".......###", "......###.", ".....###..", "....###...", "...###....", "..###.....", "..##......",
     ".#........", ".........."},
    {"..........", "........#.", ".......##.", "......##..", ".#...##...", ".##.##....", "..###.....", "...#......",
     "..........", ".........."},
    {"..........", ".##....##.", "..##..##..", "...####...", "....##....", "...####...", "..##..##..", ".##....##.",
     "..........", ".........."},
    {"..........", "...####...", "..#....#.#", ".#......##", ".#.....###", ".#........", ".#......#.", "..#....#..",
     "...####...", ".........."},
}};

// The strip is filled with this colour and the list masks it out, so both steps must use the same
// value and the ink must differ from it.
constexpr TColor ToolImageMaskKx = clFuchsia;
constexpr TColor ToolImageInkKx = static_cast<TColor>(0x00404040);

// Holds the shared list for the getter. Storing a pointer here never frees the one it replaces.
TImageList* GToolImages10 = nullptr;

} // namespace

TImageList* NewDBGridKxToolImages10() {
    TOwnedPtr<TImageList> List(New<TImageList>(nullptr));
    // The list's image size has to be set before AddMasked, which divides the strip by it.
    List->SetWidth(DBGridKxToolImageSize);
    List->SetHeight(DBGridKxToolImageSize);
    TOwnedPtr<TBitmap> Strip(New<TBitmap>());
    Strip->SetSize(DBGridKxToolImageSize * DBGridKxToolImageCount, DBGridKxToolImageSize);
    TCanvas& C = *Strip->Canvas();
    // The loop writes only '#' pixels, so every other pixel keeps this fill and turns transparent.
    C.Brush()->SetColor(ToolImageMaskKx);
    C.FillRect(TRect{0, 0, Strip->Width(), Strip->Height()});
    for (int I = 0; I < DBGridKxToolImageCount; ++I) {
        for (int Y = 0; Y < DBGridKxToolImageSize; ++Y) {
            for (int X = 0; X < DBGridKxToolImageSize; ++X) {
                // Indexed picture, row, column; the rows are plain strings, so each must hold at
                // least DBGridKxToolImageSize characters.
                if (ToolImagePatternsKx[I][Y][X] == '#') {
                    C.SetPixel(I * DBGridKxToolImageSize + X, Y, ToolImageInkKx);
                }
            }
        }
    }
    List->AddMasked(Strip.get(), ToolImageMaskKx);
    // Until this release an exception frees the list; from here the caller must.
    return List.release();
}

TImageList* DBGridKxToolImages10() {
    return GToolImages10;
}

// Fetch the old list before passing nullptr, as DoneDBGridsKxUnit does, or nothing is left to free
// it by.
void SetDBGridKxToolImages10(TImageList* Value) {
    GToolImages10 = Value;
}

} // namespace kx
