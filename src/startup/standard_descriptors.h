#pragma once

namespace plovane {

// Descriptors 0, 1 and 2 that the process was started without (a shell's "<&-", ">&-", "2>&-")
// would be the numbers the next opened descriptors take: an eventfd of the event loop read as
// the protocol's input, a socket or the tracker connection taking replies or log lines. Each
// closed one is opened on /dev/null instead: input that ends at once, output that swallows what
// is written. Call first thing in main, before anything opens a descriptor.
void open_closed_standard_descriptors();

// The event loop makes standard input and output non-blocking, and the open file descriptions
// they came with are shared with whoever started the process: a mode changed there reaches the
// shell and the next program, and outlives this process however it ends (SIGKILL and crashes
// included). So descriptors 0 and 1 that are pipes or terminals are opened again, through
// /proc/self/fd, as descriptions of this process's own on the same pipe or terminal, and only
// those are made non-blocking. Where that cannot be done (a socket, a regular file, no /proc),
// the descriptor stays as it was and its mode is handed back on the way out instead
// (descriptor_modes.h). Call after open_closed_standard_descriptors(), before any thread starts
// and before anything reads or writes them.
void own_standard_descriptions();

}  // namespace plovane
