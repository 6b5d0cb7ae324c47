// The installed writer on a real standard error: lines written from many threads at once reach
// the descriptor whole and in each thread's order, even when each is far longer than a pipe
// takes in one piece. Lines past the writer's bound may be dropped, but never silently: their
// number is written in their place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/line_writer.h"
#include "platform/log/logger.h"

namespace plv::log {
namespace {

constexpr std::size_t TIME_STAMP = sizeof "1970-01-01T00:00:00.000000Z" - 1;

TEST(StderrWriter, LongLinesFromManyThreadsStayWholeAndInOrder) {
  int pipe_ends[2] = {-1, -1};
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  const int saved_stderr = ::dup(2);
  ASSERT_GE(saved_stderr, 0);
  ASSERT_EQ(::dup2(pipe_ends[1], 2), 2);
  ::close(pipe_ends[1]);

  // The pipe takes far less than a line at once, so that a line that is not written as one
  // piece by one writer would be cut by another thread's.
  std::string received;
  std::thread reader([&] {
    std::array<char, 4096> chunk;
    for (;;) {
      const auto count = ::read(pipe_ends[0], chunk.data(), chunk.size());
      if (count <= 0) return;
      received.append(chunk.data(), static_cast<std::size_t>(count));
    }
  });

  ASSERT_TRUE(install(*Filter::parse("trace"), false));
  constexpr int THREADS = 6;
  constexpr int EVENTS = 10;
  constexpr std::size_t TEXT_BYTES = 200 * 1024;
  std::vector<std::thread> writers;
  for (int t = 0; t < THREADS; ++t) {
    writers.emplace_back([t] {
      const std::string text(TEXT_BYTES, static_cast<char>('a' + t));
      for (int i = 0; i < EVENTS; ++i) {
        trace("stress", "event",
              {Field::debug("thread", t), Field::debug("index", i), Field::display("text", text)});
      }
    });
  }
  for (auto& writer : writers) writer.join();
  // What is still queued goes out while the reader reads; the end of the test shows that it did.
  EXPECT_TRUE(finish("end of test\n"));
  // Restoring standard error closes the pipe's last write end: the reader sees the end.
  ::dup2(saved_stderr, 2);
  ::close(saved_stderr);
  reader.join();
  ::close(pipe_ends[0]);

  const std::string dropped_prefix = "  WARN " + std::string(DROPPED_LINES_TARGET) + ": " +
                                     std::string(DROPPED_LINES_MESSAGE) + " count=";
  std::array<int, THREADS> next_index{};
  std::size_t lines = 0;
  std::size_t dropped = 0;
  std::size_t start = 0;
  bool ended = false;
  while (start < received.size()) {
    const auto end = received.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string_view line(received.data() + start, end - start);
    start = end + 1;
    ASSERT_FALSE(ended) << "after the last words: " << line.substr(0, 80);
    if (line == "end of test") {
      ended = true;
      continue;
    }
    ASSERT_GT(line.size(), TIME_STAMP) << line;
    const auto rest = line.substr(TIME_STAMP);
    if (rest.starts_with(dropped_prefix)) {
      dropped += std::stoul(std::string(rest.substr(dropped_prefix.size())));
      continue;
    }
    ASSERT_TRUE(rest.starts_with(" TRACE stress: event thread=")) << rest.substr(0, 80);
    const int thread = rest[28] - '0';
    ASSERT_TRUE(thread >= 0 && thread < THREADS) << rest.substr(0, 80);
    const auto index_at = rest.find(" index=");
    const auto text_at = rest.find(" text=");
    ASSERT_NE(index_at, std::string_view::npos);
    ASSERT_NE(text_at, std::string_view::npos);
    const int index = std::stoi(std::string(rest.substr(index_at + 7, text_at - index_at - 7)));
    EXPECT_GE(index, next_index[static_cast<std::size_t>(thread)]) << "out of order";
    next_index[static_cast<std::size_t>(thread)] = index + 1;
    const auto text = rest.substr(text_at + 6);
    ASSERT_EQ(text.size(), TEXT_BYTES);
    ASSERT_EQ(text.find_first_not_of(static_cast<char>('a' + thread)), std::string_view::npos);
    ++lines;
  }
  EXPECT_TRUE(ended);
  EXPECT_GT(lines, 0u);
  EXPECT_EQ(lines + dropped, static_cast<std::size_t>(THREADS * EVENTS));
}

}  // namespace
}  // namespace plv::log
