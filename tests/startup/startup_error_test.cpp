#include "src/startup/startup_error.h"

#include <gtest/gtest.h>

namespace plovane {
namespace {

struct ReportCase {
  const char* name;
  StartupError error;
  const char* report;
};

const ReportCase REPORT_CASES[] = {
    {"no cause",
     {.message = "connection closed: initialize request", .causes = {}},
     "connection closed: initialize request\n"},
    {"one cause",
     {.message = "YOUTRACK_BASE_URL environment variable is required",
      .causes = {"environment variable not found"}},
     "YOUTRACK_BASE_URL environment variable is required\n\nCaused by:\n    environment variable "
     "not found\n"},
    {"one cause of several lines",
     {.message = "outer", .causes = {"first line\nsecond line\n\nlast"}},
     "outer\n\nCaused by:\n    first line\n    second line\n    \n    last\n"},
    {"several causes, numbered in a five-wide column",
     {.message = "outer", .causes = {"middle", "inner\nmore"}},
     "outer\n\nCaused by:\n    0: middle\n    1: inner\n       more\n"},
    {"more than ten causes",
     {.message = "m",
      .causes = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10"}},
     "m\n\nCaused by:\n    0: c0\n    1: c1\n    2: c2\n    3: c3\n    4: c4\n    5: c5\n    6: "
     "c6\n    7: c7\n    8: c8\n    9: c9\n   10: c10\n"},
};

TEST(ErrorReport, LaysOutTheMessageAndItsCauses) {
  for (const auto& c : REPORT_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_report(c.error), c.report);
  }
}

}  // namespace
}  // namespace plovane
