// Forward.h: forward declarations of the data-aware editors' classes and interfaces, for headers
// that only need a pointer or a reference.
#pragma once

namespace kx {

// Field data link.
class TFieldDataLinkKx;

// Edit box and its owned parts.
class TCustomDBEditKx;
class TDBEditKx;
class TEditButtonsBoxKx;
class TControlLabelKx;
class TControlLabelLocationKx;
class TControlEmptyDataInfoKx;
class TEditImageKx;
class TMRUListboxKx;

// In-place hosting.
class IInplaceEditKx;
class IInplaceEditHolderKx;

} // namespace kx
