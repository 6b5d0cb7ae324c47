#pragma once

#include <string>
#include <vector>

namespace plovane {

// Why start-up failed: a message and the chain of its causes, outermost first. The process
// entry prints it once, after "Error: ".
struct StartupError {
  std::string message;
  std::vector<std::string> causes;

  friend bool operator==(const StartupError&, const StartupError&) = default;
};

// The report that follows "Error: ", ending in a line end: the message, then, when there are
// causes, a blank line, "Caused by:" and the causes, indented by four spaces when there is one
// and numbered from 0 in a five-wide column when there are several. Further lines of a cause
// keep its indentation.
[[nodiscard]] std::string error_report(const StartupError& error);

}  // namespace plovane
