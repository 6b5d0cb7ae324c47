// The writer thread on a pipe whose reader the test controls: lines are pushed while nothing is
// read, as when standard error is a pipe nobody reads, with the write end blocking (a pipe of
// its own) or not (a description an event loop shares).
#include "platform/log/line_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/level.h"

namespace plv::log {
namespace {

using namespace std::chrono_literals;

// A generous bound for anything that should happen at once; only reached when it fails.
constexpr std::chrono::milliseconds PROMPTLY{10000};
// The least a pipe holds: a page.
constexpr int PIPE_BYTES = 4096;
constexpr std::size_t TIME_STAMP = sizeof "1970-01-01T00:00:00.000000Z" - 1;

class Pipe {
 public:
  explicit Pipe(bool blocking) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    read_end_ = ends[0];
    write_end_ = ends[1];
    (void)::fcntl(write_end_, F_SETPIPE_SZ, PIPE_BYTES);
    if (!blocking) (void)::fcntl(write_end_, F_SETFL, ::fcntl(write_end_, F_GETFL) | O_NONBLOCK);
  }
  ~Pipe() {
    close_read_end();
    if (write_end_ >= 0) ::close(write_end_);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  [[nodiscard]] bool open() const { return read_end_ >= 0; }
  [[nodiscard]] int write_end() const { return write_end_; }
  void close_read_end() {
    if (read_end_ >= 0) ::close(read_end_);
    read_end_ = -1;
  }

  // The next line without its '\n'; nothing when none comes within the bound.
  [[nodiscard]] std::optional<std::string> read_line() {
    const auto deadline = std::chrono::steady_clock::now() + PROMPTLY;
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd watched{.fd = read_end_, .events = POLLIN, .revents = 0};
      const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      std::array<char, 4096> chunk;
      const auto count = ::read(read_end_, chunk.data(), chunk.size());
      if (count <= 0) return std::nullopt;
      buffer_.append(chunk.data(), static_cast<std::size_t>(count));
    }
  }

 private:
  int read_end_ = -1;
  int write_end_ = -1;
  std::string buffer_;
};

// "line 0042 xxxx…" of LINE_BYTES with its '\n'.
constexpr std::size_t LINE_BYTES = 100;
std::string numbered_line(int number) {
  std::string line = "line " + std::to_string(number) + " ";
  line.resize(LINE_BYTES - 1, 'x');
  return line + "\n";
}

// The number of a line made by numbered_line; nothing for any other line.
std::optional<int> number_of(const std::string& line) {
  if (!line.starts_with("line ")) return std::nullopt;
  return std::stoi(line.substr(5));
}

// The dropped-lines event as the writer writes it, without its time stamp, and the count of one.
std::string dropped_lines_text(bool colour, std::uint64_t count) {
  if (!colour) {
    return "  WARN " + std::string(DROPPED_LINES_TARGET) + ": " +
           std::string(DROPPED_LINES_MESSAGE) + " count=" + std::to_string(count);
  }
  return "\x1b[0m \x1b[33m WARN\x1b[0m \x1b[2m" + std::string(DROPPED_LINES_TARGET) +
         "\x1b[0m\x1b[2m:\x1b[0m " + std::string(DROPPED_LINES_MESSAGE) +
         " \x1b[3mcount\x1b[0m\x1b[2m=\x1b[0m" + std::to_string(count);
}

std::optional<std::uint64_t> dropped_count(const std::string& line, bool colour) {
  const std::size_t stamp = (colour ? sizeof "\x1b[2m" - 1 : 0) + TIME_STAMP;
  if (line.size() <= stamp) return std::nullopt;
  const std::string rest = line.substr(stamp);
  const auto count_at = rest.find_last_not_of("0123456789") + 1;
  if (count_at == 0 || count_at == rest.size()) return std::nullopt;
  const std::uint64_t count = std::stoull(rest.substr(count_at));
  if (rest != dropped_lines_text(colour, count)) return std::nullopt;
  return count;
}

struct DescriptorCase {
  const char* name;
  bool blocking;
  bool colour;
};
constexpr DescriptorCase DESCRIPTOR_CASES[] = {
    {"blocking", true, false},
    {"non-blocking", false, false},
    {"blocking, coloured", true, true},
};

TEST(LineWriter, DropsPastItsBoundAndWritesTheirNumberInTheirPlace) {
  for (const auto& c : DESCRIPTOR_CASES) {
    SCOPED_TRACE(c.name);
    Pipe pipe(c.blocking);
    ASSERT_TRUE(pipe.open());
    auto writer = LineWriter::start(pipe.write_end(), c.colour, {.queued_bytes = 4096});
    ASSERT_NE(writer, nullptr);
    // Far more than the pipe and the queue hold together, pushed while nothing is read: each
    // push returns at once, and some lines have to go.
    constexpr int LINES = 200;
    for (int i = 0; i < LINES; ++i) writer->push(numbered_line(i));

    // Once read, every line pushed is either there, whole and in order, or counted just where it
    // was lost; the count after the last line comes once the queue is empty.
    int expected = 0;
    std::uint64_t dropped = 0;
    std::uint64_t counted_now = 0;
    for (int round = 0; round < 2 * LINES && expected < LINES; ++round) {
      const auto line = pipe.read_line();
      ASSERT_TRUE(line.has_value()) << "lines accounted for: " << expected;
      if (const auto count = dropped_count(*line, c.colour)) {
        EXPECT_EQ(counted_now, 0u) << "two counts in a row";
        counted_now = *count;
        dropped += *count;
        expected += static_cast<int>(*count);
        continue;
      }
      const auto number = number_of(*line);
      ASSERT_TRUE(number.has_value()) << *line;
      EXPECT_EQ(*line + "\n", numbered_line(*number));
      EXPECT_EQ(*number, expected) << "a line was lost without being counted";
      expected = *number + 1;
      counted_now = 0;
    }
    EXPECT_EQ(expected, LINES);
    EXPECT_GT(dropped, 0u);
  }
}

TEST(LineWriter, FinishStopsWaitingForADescriptorThatTakesNothing) {
  for (const auto& c : DESCRIPTOR_CASES) {
    SCOPED_TRACE(c.name);
    Pipe pipe(c.blocking);
    ASSERT_TRUE(pipe.open());
    auto writer = LineWriter::start(pipe.write_end(), c.colour);
    ASSERT_NE(writer, nullptr);
    constexpr int LINES = 100;  // more than the pipe holds; far less than the queue does
    for (int i = 0; i < LINES; ++i) writer->push(numbered_line(i));
    // Nothing reads: the writer is stuck on the full pipe (in write(2), when it blocks), and the
    // wait ends all the same.
    EXPECT_FALSE(writer->finish("last words\n", {.stall = 100ms, .total = 1s}));

    // The lines were kept: once read, they come whole and in order, the last words after them.
    for (int i = 0; i < LINES; ++i) {
      const auto line = pipe.read_line();
      ASSERT_TRUE(line.has_value()) << i;
      EXPECT_EQ(*line + "\n", numbered_line(i));
    }
    EXPECT_EQ(pipe.read_line(), "last words");
  }
}

TEST(LineWriter, AClosedDescriptorLosesTheLinesAndHoldsNoOne) {
  Pipe pipe(true);
  ASSERT_TRUE(pipe.open());
  pipe.close_read_end();
  auto writer = LineWriter::start(pipe.write_end(), false);
  ASSERT_NE(writer, nullptr);
  for (int i = 0; i < 100; ++i) writer->push(numbered_line(i));
  // Each write fails at once (the writer takes no signal, so SIGPIPE cannot end the process):
  // nothing is left to wait for.
  EXPECT_TRUE(writer->finish("last words\n", {.stall = PROMPTLY, .total = PROMPTLY}));
}

}  // namespace
}  // namespace plv::log
