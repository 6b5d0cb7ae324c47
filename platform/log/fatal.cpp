#include "platform/log/fatal.h"

#include <cstdlib>
#include <string>

#include "platform/log/logger.h"

namespace plv {

void fatal(std::string_view what, std::source_location where) {
  std::string report = "plovane: fatal error at ";
  report += where.file_name();
  report += ':';
  report += std::to_string(where.line());
  report += ":\n";
  report += what;
  report += '\n';
  (void)log::finish(report);  // bounded; nothing is left to report a failure to
  std::abort();
}

}  // namespace plv
