// The installed writer on a real standard error: lines written from many threads at once must
// reach the descriptor whole, even when each is far longer than a pipe takes in one piece.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/logger.h"

namespace plv::log {
namespace {

TEST(StderrWriter, LongLinesFromManyThreadsStayWhole) {
  int pipe_ends[2] = {-1, -1};
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  const int saved_stderr = ::dup(2);
  ASSERT_GE(saved_stderr, 0);
  ASSERT_EQ(::dup2(pipe_ends[1], 2), 2);
  ::close(pipe_ends[1]);

  // A slow reader keeps the pipe full, so that a line that is not written under one lock
  // would be cut by another thread's.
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
      for (int i = 0; i < EVENTS; ++i) trace("stress", "event", {Field::display("text", text)});
    });
  }
  for (auto& writer : writers) writer.join();
  // Restoring standard error closes the pipe's last write end: the reader sees the end.
  ::dup2(saved_stderr, 2);
  ::close(saved_stderr);
  reader.join();
  ::close(pipe_ends[0]);

  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < received.size()) {
    const auto end = received.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string_view line(received.data() + start, end - start);
    const auto value = line.find(" TRACE stress: event text=");
    ASSERT_NE(value, std::string::npos) << line.substr(0, 80);
    const auto text = line.substr(value + 26);
    ASSERT_EQ(text.size(), TEXT_BYTES);
    ASSERT_EQ(text.find_first_not_of(text[0]), std::string_view::npos);
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(THREADS * EVENTS));
}

}  // namespace
}  // namespace plv::log
