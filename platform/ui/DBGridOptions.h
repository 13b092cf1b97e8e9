// DBGridOptions.h: the option set of the data grids, shared by the library's data grid and the
// form files that store it under these names.
#pragma once

#include "platform/rtl/Set.h"

namespace kx {

enum class TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect
};
using enum TDBGridOption;
using TDBGridOptions = TSet<TDBGridOption, 16>;

} // namespace kx
