#include "src/startup/ending_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <exception>

#include "platform/log/fatal.h"
#include "src/startup/descriptor_modes.h"

namespace plovane {
namespace {

struct WayOutCase {
  const char* name;
  bool handlers;  // false: a control, showing that the child really changed the flags
  void (*end)();
  int signal;
  const char* report;  // a pattern of standard error
};

const WayOutCase WAY_OUT_CASES[] = {
    {"a fatal stop", true, [] { plv::fatal("an invariant broke"); }, SIGABRT,
     "plovane: fatal error at .*\nan invariant broke\n"},
    {"std::terminate", true, [] { std::terminate(); }, SIGABRT, ""},
    {"SIGTERM", true, [] { (void)std::raise(SIGTERM); }, SIGTERM, ""},
    {"SIGINT", true, [] { (void)std::raise(SIGINT); }, SIGINT, ""},
    {"a fatal stop without the handlers", false, [] { plv::fatal("x"); }, SIGABRT, ""},
};

int pipe_flags(int fd) { return ::fcntl(fd, F_GETFL); }

void set_non_blocking(int fd) { (void)::fcntl(fd, F_SETFL, pipe_flags(fd) | O_NONBLOCK); }

// In a child of this test, standard input and output become the ends of pipes this test holds,
// which the child makes non-blocking as the event loop does before it ends. Forked without a
// new program ("fast"), the child shares those open file descriptions with this test, which
// reads their flags once it has ended.
TEST(EndingSignals, HandBackTheDescriptorModesOnEveryWayOut) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const auto& c : WAY_OUT_CASES) {
    SCOPED_TRACE(c.name);
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    const int input_flags = pipe_flags(input[0]);
    const int output_flags = pipe_flags(output[1]);
    EXPECT_EXIT(
        {
          ::dup2(input[0], 0);
          ::dup2(output[1], 1);
          record_descriptor_modes();
          if (c.handlers) restore_modes_on_ending_signals();
          set_non_blocking(0);
          set_non_blocking(1);
          c.end();
        },
        testing::KilledBySignal(c.signal), c.report);
    if (c.handlers) {
      EXPECT_EQ(pipe_flags(input[0]), input_flags);
      EXPECT_EQ(pipe_flags(output[1]), output_flags);
    } else {
      EXPECT_EQ(pipe_flags(input[0]), input_flags | O_NONBLOCK);
      EXPECT_EQ(pipe_flags(output[1]), output_flags | O_NONBLOCK);
    }
    for (const int fd : {input[0], input[1], output[0], output[1]}) ::close(fd);
  }
}

// A signal that whoever started the process ignores (a background job's SIGINT) stays ignored.
TEST(EndingSignals, KeepAnIgnoredSignalIgnored) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        (void)std::signal(SIGINT, SIG_IGN);
        restore_modes_on_ending_signals();
        (void)std::raise(SIGINT);
        std::_Exit(7);
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace plovane
