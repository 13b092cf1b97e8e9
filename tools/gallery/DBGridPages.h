// DBGridPages.h: the gallery pages of the data grid: a grid over a small table with titles, the
// indicator, a frozen and a contra column, two footer rows and the vertical lines extended; a
// tree-view table with its connectors; the text over an empty dataset; each sort-marker style.
#pragma once

#include "platform/rtl/Types.h"

#include <initializer_list>

namespace kx {

class TDataSet;
class TDBGridKx;
class TForm;
class TMemTableKx;

// Writes dbgrid-<Look>.png, dbgrid-tree-<Look>.png, dbgrid-empty-<Look>.png and
// dbgrid-sortmarkers-<Look>.png through SaveWindow, in the look in force.
void DBGridPages(const char* Look);

// An unopened table of the data-grid pages with its first fields: Id (integer), Name and City (20
// characters each); a page adds its own and opens it.
TMemTableKx* NewGalleryPeopleTable();

// The table of the main data-grid page, opened and filled: six people with Id, Name, City, Calls
// and Minutes, the first current.
TMemTableKx* NewGallerySampleTable();

// An open table of people whose names and cities hold "ro" in several places, for the search pages.
TMemTableKx* NewGallerySearchTable();

// A data grid on Form at the given bounds, over DataSet through a source Form owns, its first
// columns as wide as Widths; the other data-grid pages put theirs with it.
TDBGridKx* PutGalleryDataGrid(TForm* Form, TDataSet* DataSet, int Left, int Top, int Width, int Height,
                              std::initializer_list<int> Widths);

} // namespace kx
