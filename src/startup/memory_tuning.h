#pragma once

namespace plovane {

// Sets the C library's allocator up for this process's shape: one thread does almost all the
// work and a few calls build buffers of several megabytes (a large body, its records, the
// answer's line). By default each such buffer is a fresh mapping, or memory given back to the
// system when it is freed, so every large call faults its pages in again. Here large blocks come
// from the heap instead and freed memory stays there for the next call, up to a bound. Call once,
// first thing in main.
void tune_memory_allocator();

}  // namespace plovane
