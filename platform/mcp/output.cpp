#include "platform/mcp/output.h"

#include "platform/log/logger.h"
#include "platform/log/write_all.h"

namespace plv::mcp {

void Output::write_line(std::string line) {
  line += '\n';
  std::lock_guard lock(mutex_);
  if (!open_) return;
  if (!log::write_all(fd_, line)) {
    open_ = false;
    log::error("plv::mcp", "writing to standard output failed; later responses are dropped");
  }
}

void Output::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

}  // namespace plv::mcp
