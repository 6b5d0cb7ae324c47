/*
 * Prints the benchmark's results as a Markdown table with one row per Figure: both measures, their
 * ratio, the target and whether it is met. Numbers get fewer decimals the larger they are. A
 * figure whose bare measure is zero shows a ratio of 0.
 */
#include "bench/e2e/report.h"

#include <cstdio>

namespace e2e_bench {

namespace {

// Decimals shrink as the value grows: 1234.5 prints "1235", 12.34 prints "12.3", 1.234 prints
// "1.23" and 0.1234 prints "0.123".
std::string number(double value) {
  char text[32];
  if (value >= 1000) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else if (value >= 10) {
    std::snprintf(text, sizeof text, "%.1f", value);
  } else if (value >= 1) {
    std::snprintf(text, sizeof text, "%.2f", value);
  } else {
    std::snprintf(text, sizeof text, "%.3f", value);
  }
  return text;
}

std::string target_text(const Figure& figure) {
  switch (figure.kind) {
    case Figure::Target::RatioAtMost: return "<= " + number(figure.target) + "x";
    case Figure::Target::RatioAtLeast: return ">= " + number(figure.target) + "x";
    case Figure::Target::AtMost: return "<= " + number(figure.target) + " " + figure.unit;
  }
  return {};
}

bool met(const Figure& figure, double ratio) {
  switch (figure.kind) {
    case Figure::Target::RatioAtMost: return ratio <= figure.target;
    case Figure::Target::RatioAtLeast: return ratio >= figure.target;
    // An AtMost target ignores the ratio and checks plovane's own measure, so the bare measure
    // only fills its column.
    case Figure::Target::AtMost: return figure.plovane <= figure.target;
  }
  return false;
}

}  // namespace

void print_table(const std::vector<Figure>& figures) {
  // Each heading cell's width plus its two padding spaces equals the dash count in the separator
  // row (48+2=50, 14+2=16 and so on), so the columns line up.
  std::printf("| %-48s | %14s | %14s | %7s | %10s | %-4s |\n", "figure", "plovane", "bare", "ratio",
              "target", "met");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(50, '-').c_str(), std::string(16, '-').c_str(),
              std::string(16, '-').c_str(), std::string(9, '-').c_str(),
              std::string(12, '-').c_str(), std::string(6, '-').c_str());
  for (const auto& figure : figures) {
    // A zero bare measure would divide by zero, so its ratio is shown as 0 instead. Against a
    // non-negative RatioAtMost target, that 0 compares as met.
    const double ratio = figure.bare > 0 ? figure.plovane / figure.bare : 0;
    const std::string name = figure.name + " (" + figure.unit + ")";
    // The ratio cell is one narrower than its heading, which leaves room for the "x" printed after
    // the number.
    std::printf("| %-48s | %14s | %14s | %6sx | %10s | %-4s |\n", name.c_str(),
                number(figure.plovane).c_str(), number(figure.bare).c_str(), number(ratio).c_str(),
                target_text(figure).c_str(), met(figure, ratio) ? "yes" : "no");
  }
  // Flushing puts the table out at once, even when stdout is a pipe and so fully buffered.
  std::fflush(stdout);
}

}  // namespace e2e_bench
