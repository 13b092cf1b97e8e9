// Forward.h: the classes of the grid services library.
#pragma once

namespace kx {

class TCustomFileZipingProviderKx;
class TSystemZipFileProviderKx;
struct TFileZipingProviderClassKx;

} // namespace kx
