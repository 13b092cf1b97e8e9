// Forward.h: forward declarations of the axis grid library's classes, for headers that only need
// a pointer or a reference.
#pragma once

namespace kx {

// Running totals over a dataset.
class TDBSum;
class TDBSumCollection;
class TSLBookmarkListKx;
class TDBSumListProducer;

// Property interceptors of stored objects.
class TStoragePropertyInterceptor;
class TFormStoragePropertyInterceptor;

} // namespace kx
