// The README's command for an MCP host, run as a newcomer types it: `scripts/run --transport stdio`
// from the clone, with the two tracker variables set. The tree is this build's own
// (PLV_BUILD_DIR), which the build already made, so the set-up's build is Ninja's no-op check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness/plovane_process.h"

extern char** environ;

namespace e2e {
namespace {

// The set-up checks the packages and the build before the server starts; generous, as the
// machine may be busy.
constexpr std::chrono::milliseconds SET_UP_AND_START{180000};

// This process's environment without any tracker or plovane setting, then the README's two
// variables and this build tree. The rest (PATH above all) is what the set-up needs.
std::vector<std::string> readme_environment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("YOUTRACK_") || text.starts_with("PLV_") || text.starts_with("NO_COLOR="))
      continue;
    environment.emplace_back(text);
  }
  environment.emplace_back("YOUTRACK_BASE_URL=http://127.0.0.1:1");
  environment.emplace_back("YOUTRACK_TOKEN=e2e-token");
  environment.emplace_back("NO_COLOR=1");
  environment.emplace_back(std::string("PLV_BUILD_DIR=") + PLV_BUILD_TREE);
  return environment;
}

TEST(ReadmeCommand, TheServerIsWhereTheReadmeSaysItIs) {
  EXPECT_EQ(plovane_binary(), std::string(PLV_BUILD_TREE) + "/plovane");
}

TEST(ReadmeCommand, ScriptsRunFromTheCloneAnswersInitializeOnAPlainStandardOutput) {
  ChildProcess run("/bin/sh",
                   {"-c", "cd \"$1\" && exec scripts/run --transport stdio", "sh", PLV_SOURCE_TREE},
                   readme_environment());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.send_line(initialize_request()));
  // The first line on standard output is the answer: the set-up's and the build's output went
  // to standard error.
  const auto response = run.out().read_line(SET_UP_AND_START);
  ASSERT_TRUE(response.has_value()) << run.err().read_to_end(PROMPTLY);
  EXPECT_EQ(*response, initialize_response());
  run.close_input();
  EXPECT_EQ(run.out().read_to_end(PROMPTLY), "");
  EXPECT_EQ(run.wait(PROMPTLY), exited_with(0));
}

}  // namespace
}  // namespace e2e
