#include "src/startup/memory_tuning.h"

#include <malloc.h>

namespace plovane {

namespace {

// Blocks up to this size come from the heap rather than a mapping of their own: the answers of
// ordinary lists (20,000 users: a 2.5 MB body, 3.4 MB of text, 5 MB of records) stay in the heap,
// where their pages are ready for the next call. Larger ones (the bodies and answers of big lists)
// are mappings, given back to the system the moment they are freed: in the heaps, one per thread,
// each would stay behind as free memory of that heap, and a few loops building large answers at
// once would hold several times the memory budget.
constexpr int HEAP_BLOCKS_UP_TO = 8 * 1024 * 1024;
// Free memory at the top of a heap is given back only past this much.
constexpr int KEEP_FREED_UP_TO = 16 * 1024 * 1024;

}  // namespace

void tune_memory_allocator() {
  // Fixed values also turn off the allocator's own adjustment of these thresholds.
  mallopt(M_MMAP_THRESHOLD, HEAP_BLOCKS_UP_TO);
  mallopt(M_TRIM_THRESHOLD, KEEP_FREED_UP_TO);
  // The heaps stay one per thread: the task loops that take overlapping calls would otherwise
  // all queue on one heap's lock, which halved the calls served per second with 32 in flight.
}

}  // namespace plovane
