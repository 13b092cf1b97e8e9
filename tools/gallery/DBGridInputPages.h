// DBGridInputPages.h: the gallery pages of the data grid under input: the cell editor open in a text
// column and a check-box cell stepped by Space, the dotted sizing line, a moved column's drag box
// and drop marker, and the line of a record being moved by the indicator.
#pragma once

#include "platform/rtl/Types.h"

#include <string>

namespace kx {

class TForm;

// Writes dbgrid-celledit-, dbgrid-sizing-, dbgrid-colmove- and dbgrid-recmove-<Look>.png into
// Folder, in the look in force.
void DBGridInputPages(const String& Folder, const char* Look);

// Writes Form's image with the visible drag box and drop marker blended over it to Folder/Name.
void SaveScreenOf(TForm* Form, const String& Folder, const std::string& Name);

} // namespace kx
