// ProductName.h: the product name of the running program, taken from its version block, and the
// file-name routine it ends with. The settings stores are named after this product name.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// The product name of the running program (ProductNameOfFile on its own file).
String ProductNameOfExe();
// ProductName of the file's version block, else its OriginalFilename, else the file's name; then
// without its extension. A file without a version block counts as one without those entries.
String ProductNameOfFile(const String& FileName);
// The file name of Path without folder and without the extension after its last dot (a dot only
// counts when no ":" or "\" follows it); a name without a dot is returned whole.
String FileNameWithoutPathAndExt(const String& Path);

} // namespace kx
