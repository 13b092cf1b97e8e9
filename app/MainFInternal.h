// MainFInternal.h: helpers shared by the main window's source files, used by no other library.
#pragma once

#include "platform/db/DataSet.h"

#include <initializer_list>
#include <vector>

namespace kx {

// Holds the screen updates of some tables for a scope: their grids, counters and memo follow the
// rows once, at the end (also when an exception passes), rather than at every field of every row.
class TControlsHeld {
public:
    explicit TControlsHeld(std::initializer_list<TDataSet*> Tables) : FTables(Tables) {
        for (TDataSet* Table : FTables) {
            Table->DisableControls();
        }
    }
    ~TControlsHeld() noexcept(false) {
        for (TDataSet* Table : FTables) {
            Table->EnableControls();
        }
    }
    TControlsHeld(const TControlsHeld&) = delete;
    TControlsHeld& operator=(const TControlsHeld&) = delete;

private:
    std::vector<TDataSet*> FTables;
};

} // namespace kx
