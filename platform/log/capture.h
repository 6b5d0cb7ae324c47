#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/filter.h"

namespace plv::log {

// For tests: while it lives, every event that passes its filter is kept as a formatted line
// instead of being written, with the time stamp of a fixed clock so that lines can be compared
// whole ("1970-01-01T00:00:00.000000Z  INFO plovane: ...\n" by default). The writer that was in
// place before comes back when it ends. Captures do not nest across threads: make one at a time.
class ScopedCapture {
 public:
  explicit ScopedCapture(Filter filter, bool colour = false,
                         std::chrono::system_clock::time_point clock = {});
  ~ScopedCapture();
  ScopedCapture(const ScopedCapture&) = delete;
  ScopedCapture& operator=(const ScopedCapture&) = delete;

  // The lines captured so far, each ending in '\n'.
  [[nodiscard]] std::vector<std::string> lines() const;

  struct Buffer;

 private:
  std::shared_ptr<Buffer> buffer_;
  const void* previous_;
};

}  // namespace plv::log
