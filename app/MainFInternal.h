// MainFInternal.h: helpers shared by the main window's source files, used by no other library.
#pragma once

#include "memtable/MemTableKx.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/ScopeExit.h"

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
        RunCleanup(FUncaught, [this] {
            for (TDataSet* Table : FTables) {
                Table->EnableControls();
            }
        });
    }
    TControlsHeld(const TControlsHeld&) = delete;
    TControlsHeld& operator=(const TControlsHeld&) = delete;

private:
    std::vector<TDataSet*> FTables;
    int FUncaught = std::uncaught_exceptions();
};

class TStringList;

// A part of a device file that its load names: the part's first line and its name.
struct TSmsIniNamedPart {
    int Line = 0;
    String Name;
};

// The texts of a field in the stored rows of a table, read without moving its cursor.
TOwnedPtr<TStringList> IdsInTable(TCustomMemTableKx* Table, const String& FieldName);

// Presents one stored row of a table as its current values for a scope, without moving the cursor
// (a move would fire the tables' scroll handlers), and leaves that mode however the scope ends; a
// leave that fails raises as any clean-up does (ScopeExit.h).
class TInstantRowScope {
public:
    TInstantRowScope(TCustomMemTableKx* Table, int Row) : FTable(Table) { FTable->InstantReadEnter(Row); }
    ~TInstantRowScope() noexcept(false) {
        RunCleanup(FUncaught, [this] { FTable->InstantReadLeave(); });
    }
    TInstantRowScope(const TInstantRowScope&) = delete;
    TInstantRowScope& operator=(const TInstantRowScope&) = delete;

private:
    TCustomMemTableKx* FTable;
    int FUncaught = std::uncaught_exceptions();
};

} // namespace kx
