/*
 * Formats a StartupError as the text printed after the error prefix, using append_indented so that
 * each line of a multi-line cause lines up under its first.
 */
#include "src/startup/startup_error.h"

#include <cstdio>
#include <string_view>

namespace plovane {

namespace {

void append_indented(std::string& out, std::string_view text, std::string_view first_prefix,
                     std::string_view next_prefix) {
  out += first_prefix;
  std::size_t start = 0;
  for (;;) {
    const auto newline = text.find('\n', start);
    // On the last line, newline is npos, so npos minus start is a huge count, which substr clamps
    // to the rest of the text.
    out += text.substr(start, newline - start);
    if (newline == std::string_view::npos) return;
    out += '\n';
    out += next_prefix;
    start = newline + 1;
  }
}

}  // namespace

std::string error_report(const StartupError& error) {
  std::string report = error.message;
  if (!error.causes.empty()) {
    report += "\n\nCaused by:";
    const bool numbered = error.causes.size() > 1;
    for (std::size_t i = 0; i < error.causes.size(); ++i) {
      report += '\n';
      if (!numbered) {
        append_indented(report, error.causes[i], "    ", "    ");
        continue;
      }
      char number[32];
      // "%5zu: " is seven characters, matching the seven-space prefix of continuation lines; for
      // example, cause 3 starts with "    3: ".
      std::snprintf(number, sizeof number, "%5zu: ", i);
      append_indented(report, error.causes[i], number, "       ");
    }
  }
  report += '\n';
  return report;
}

}  // namespace plovane
