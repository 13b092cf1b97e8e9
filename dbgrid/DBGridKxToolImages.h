// DBGridKxToolImages.h: the 10 x 10 pictures of the grid tool controls' record buttons, shared
// by the record navigator and the indicator's edit and insert glyphs. Made by the unit start-up
// (InitDBGridsKxUnit), nullptr before and after.
#pragma once

namespace kx {

class TImageList;

// Image i of the list is the picture of record button i.
enum TDBGridKxToolImageKx : int {
    tiFirstKx,
    tiPriorKx,
    tiNextKx,
    tiLastKx,
    tiInsertKx,
    tiDeleteKx,
    tiEditKx,
    tiPostKx,
    tiCancelKx,
    tiRefreshKx,
    DBGridKxToolImageCount
};
constexpr int DBGridKxToolImageSize = 10;

TImageList* DBGridKxToolImages10();
// The list the unit start-up keeps; the caller owns it.
TImageList* NewDBGridKxToolImages10();
void SetDBGridKxToolImages10(TImageList* Value);

} // namespace kx
