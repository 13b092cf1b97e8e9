// HeapAdvice.h: how the C library grows its heaps, and asking the kernel to back a thread's heap
// with huge pages.
#pragma once

namespace kx {

// Grows the C library's heaps in steps of 16 MiB instead of a page at a time, for a program whose
// start runs on several threads at once. Call it first thing in main, before any thread starts.
void GrowHeapsInLargeSteps();

// Advises the mapping that holds the calling thread's heap for transparent huge pages, so the
// memory the thread goes on to fill there costs a page fault per huge page instead of one per
// page. What the heap later adds in a mapping of its own is not advised. Where the kernel has no
// transparent huge pages, or backs every mapping with them anyway, this changes nothing.
void AdviseHugePagesForThreadHeap();

} // namespace kx
