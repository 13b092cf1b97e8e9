// CustomGridKxSizing.cpp: sizing rows and columns by their boundaries and moving them by their
// title and indicator cells.
#include "gridbase/CustomGridKx.h"

namespace kx {

void TCustomGridKx::CalcSizingStateAtPos(int, int, int&, int&, int& Index, TGridStateKx& State) {
    Index = -1;
    State = gsNormalKx;
}

TGridStateKx TCustomGridKx::SizingStateAt(int X, int Y) {
    return FGridState;
}

void TCustomGridKx::CalcSizingLinePositions() {}
void TCustomGridKx::RedrawSizingLine() {}
void TCustomGridKx::DrawSizingLines() {}
void TCustomGridKx::GetSizingLineExtent(int&, int&) {}
int TCustomGridKx::SizingNewLength(TGridAxisDataKx&) {
    return 0;
}
void TCustomGridKx::StartColumnMove(int, int, int) {}
void TCustomGridKx::StartRowMove(int) {}
void TCustomGridKx::UpdateMovePosition(int, int, const TPoint&, bool, TGridAxisDataKx&) {}
bool TCustomGridKx::AdjustMoveTarget(int&, int&, const TPoint&) {
    return true;
}
void TCustomGridKx::DrawMoveMarker() {}
void TCustomGridKx::HideMoveMarker() {}
Cardinal TCustomGridKx::ColMoveAutoScrollInterval(int, Int64) {
    return 60;
}
bool TCustomGridKx::StartSizingAt(int, int) {
    return false;
}
void TCustomGridKx::MoveSizingLine(int, int) {}
void TCustomGridKx::FinishSizing(int, int) {}
void TCustomGridKx::EraseSizingLine() {}
bool TCustomGridKx::StartMoveAt(const TGridCoord&, int, int) {
    return false;
}
void TCustomGridKx::FinishMove(int, int) {}
void TCustomGridKx::AutoScrollWhileMoving() {}
bool TCustomGridKx::MoveRightSide(int, int, TGridAxisDataKx&) {
    return false;
}

} // namespace kx
