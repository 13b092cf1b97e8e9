// DBGridKxLayoutAutoFit.cpp: a stand-in for the auto-fit distribution of the column widths, which
// the layout rebuild calls; it leaves the widths as ApplyColumnWidths set them. The column widths'
// own file defines the distribution, and this file goes when it does.
#include "dbgrid/DBGridKx.h"

namespace kx {

void TCustomDBGridKx::DistributeAutoFitWidths() {}

} // namespace kx
