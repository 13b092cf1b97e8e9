// KestrixUnits.h: the one start-up routine of the editor's units (the platform, the grid
// foundation, the table engine, the grid data services, the support probes, the settings stores),
// run in link order, and the shut-down that runs their done functions in reverse. The program calls
// both once; a test binary calls InitKestrixUnits() once (a second call does nothing until
// DoneKestrixUnits()).
#pragma once

namespace kx {

void InitKestrixUnits();
void DoneKestrixUnits();

} // namespace kx
