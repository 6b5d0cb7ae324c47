// The output over a real pipe, its loop run step by step by the test: a write is seen byte by
// byte as the pipe takes it, and a stop ends it at the end of the line it has reached, whatever
// the write gathered behind that line.
#include "platform/mcp/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/log/capture.h"

namespace plv::mcp {
namespace {

// Rounds of the loop and of reading the pipe before a test gives up; each one takes a step.
constexpr int ROUNDS = 100000;

class OutputTest : public ::testing::Test {
 protected:
  OutputTest() : work_(io_.get_executor()) {
    ::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(::pipe2(pipe_, O_CLOEXEC), 0);
    // The test's own end is read without waiting: what the pipe holds, then the loop again.
    EXPECT_EQ(::fcntl(pipe_[0], F_SETFL, O_NONBLOCK), 0);
  }
  ~OutputTest() override {
    output_.reset();
    run_ready();
    for (int fd : pipe_) {
      if (fd >= 0) ::close(fd);
    }
  }

  Output& output() {
    if (!output_) output_ = std::make_unique<Output>(io_.get_executor(), pipe_[1]);
    return *output_;
  }

  // Queues the lines, and keeps track of what they come to on the descriptor.
  void write(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
      stream_ += line + "\n";
      output().write_line(line);
    }
  }

  // Runs the loop until it has nothing ready: the pipe is then full, or the lines are out.
  void run_ready() {
    for (int round = 0; round < ROUNDS && io_.poll() > 0; ++round) {
    }
  }

  // Takes what the pipe holds now.
  void read_pipe() {
    std::array<char, 65536> chunk;
    for (int round = 0; round < ROUNDS; ++round) {
      const auto count = ::read(pipe_[0], chunk.data(), chunk.size());
      if (count <= 0) return;
      received_.append(chunk.data(), static_cast<std::size_t>(count));
    }
  }

  // Reads the pipe and runs the loop in turn until the output has nothing left to write.
  void read_to_the_end() {
    for (int round = 0; round < ROUNDS && output().unwritten_bytes() > 0; ++round) {
      read_pipe();
      run_ready();
    }
    read_pipe();
  }

  // The stream up to the end of the line that holds byte `at`, or up to `at` at a line end.
  [[nodiscard]] std::string through_line_at(std::size_t at) const {
    if (at == 0 || stream_[at - 1] == '\n') return stream_.substr(0, at);
    return stream_.substr(0, stream_.find('\n', at) + 1);
  }

  asio::io_context io_{1};
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<Output> output_;
  std::string stream_;    // every byte queued, in order
  std::string received_;  // every byte read from the pipe
};

TEST_F(OutputTest, EachPartialWriteIsProgress) {
  int progress = 0;
  output().on_progress([&] { ++progress; });
  write({std::string(1 << 20, 'a')});
  run_ready();
  // The pipe has taken the start of the line: that much is counted, the rest is still owed.
  const std::uint64_t taken = output().written_bytes();
  EXPECT_GT(taken, 0U);
  EXPECT_LT(taken, stream_.size());
  EXPECT_EQ(output().unwritten_bytes(), stream_.size() - taken);
  EXPECT_GT(progress, 0);
  read_to_the_end();
  EXPECT_EQ(received_, stream_);
  EXPECT_EQ(output().written_bytes(), stream_.size());
  EXPECT_EQ(output().unwritten_bytes(), 0U);
}

struct StopCase {
  const char* name;
  std::size_t lines;
  std::size_t line_bytes;
};

// Each fills the pipe part-way through a line; a gathered write holds many lines behind it.
constexpr StopCase STOP_CASES[] = {
    {"one long line after another", 3, 300 * 1024},
    {"a gathered write of many lines", 200, 3000},
    {"lines of about a page", 40, 4095},
};

TEST_F(OutputTest, AStopEndsTheOutputAtTheEndOfTheLineItHasReached) {
  for (const auto& c : STOP_CASES) {
    SCOPED_TRACE(c.name);
    output_.reset();
    run_ready();
    stream_.clear();
    received_.clear();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < c.lines; ++i) {
      lines.push_back(std::string(c.line_bytes - 1, static_cast<char>('a' + i % 26)) + "|");
    }
    write(lines);
    run_ready();
    const std::uint64_t taken = output().written_bytes();
    ASSERT_GT(taken, 0U);
    ASSERT_LT(taken, stream_.size());
    output().stop_at_line_end();
    output().write_line("too late");
    read_to_the_end();
    EXPECT_EQ(received_, through_line_at(taken));
    EXPECT_LT(received_.size(), stream_.size());
    EXPECT_EQ(output().unwritten_bytes(), 0U);
  }
}

TEST_F(OutputTest, AStopAfterAWholeLineBeginsNothingMore) {
  // The pipe takes the first line at once; the others wait behind its write.
  write({"first", "second", "third"});
  output().stop_at_line_end();
  read_to_the_end();
  EXPECT_EQ(received_, "first\n");
  EXPECT_EQ(output().unwritten_bytes(), 0U);
}

TEST_F(OutputTest, ADroppedOutputWritesNoMore) {
  write({std::string(200 * 1024, 'x'), "later"});
  run_ready();
  const std::uint64_t taken = output().written_bytes();
  output_.reset();
  for (int round = 0; round < 10; ++round) {
    read_pipe();
    run_ready();
  }
  EXPECT_EQ(received_, stream_.substr(0, taken));
}

TEST_F(OutputTest, APeerThatClosesItsEndDropsEveryLine) {
  log::ScopedCapture capture(*log::Filter::parse("plv::mcp=error"));
  write({std::string(200 * 1024, 'x'), "later"});
  run_ready();
  ::close(pipe_[0]);
  pipe_[0] = -1;
  run_ready();
  EXPECT_EQ(output().unwritten_bytes(), 0U);
  output().write_line("after");
  EXPECT_EQ(output().unwritten_bytes(), 0U);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                 "1970-01-01T00:00:00.000000Z ERROR plv::mcp: writing to standard "
                                 "output failed; later responses are dropped\n"});
}

}  // namespace
}  // namespace plv::mcp
