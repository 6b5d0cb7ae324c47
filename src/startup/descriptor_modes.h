#pragma once

namespace plovane {

// The event loop puts standard input and output in non-blocking mode. Where their open file
// descriptions are still shared with whoever started the process (a socket, a regular file: the
// ones that cannot be opened again as descriptions of its own, standard_descriptors.h), left
// that way, the next program gets EAGAIN. So the modes they came with are recorded first thing
// and handed back on every way out that can run code.

// Records the file status flags of descriptors 0 and 1. Call once, before any thread starts and
// before anything reads or writes them.
void record_descriptor_modes();

// Sets descriptors 0 and 1 back to the recorded flags where they differ; one that was closed at
// the start is left alone. Async-signal-safe, so that a handler ending the process can call it.
void restore_descriptor_modes() noexcept;

}  // namespace plovane
