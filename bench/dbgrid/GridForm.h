// GridForm.h: the window the data grid benchmarks bind their tables to.
#pragma once

#include "dbgrid/DBGridKx.h"
#include "platform/db/DataLink.h"
#include "platform/ui/Forms.h"

namespace kx {

// A data source for Table, and a data grid filling a new borderless form of 640 x 480 whose left
// edge is at Left; the grid is not bound yet and the form not shown. The caller frees the form and
// the source.
inline void MakeGridForm(TDataSet* Table, TDataSource*& Source, TForm*& Form, TDBGridKx*& Grid, int Left = 0) {
    Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Table);
    Form = New<TForm>(nullptr);
    Form->SetFormBorderStyle(bsNone);
    Form->SetBounds(Left, 0, 640, 480);
    Grid = New<TDBGridKx>(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(alClient);
}

} // namespace kx
