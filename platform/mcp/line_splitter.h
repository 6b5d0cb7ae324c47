#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plv::mcp {

// One unit of input as the reader hands it on.
struct InputItem {
  enum class Kind : std::uint8_t {
    Line,        // one line, without its "\r\n" or "\n"
    TooLong,     // a line longer than the limit, discarded up to its end
    End,         // the input ended
    ReadFailed,  // reading failed; text says why
  };
  Kind kind = Kind::Line;
  std::string text;
};

// Cuts a byte stream into lines: "\n" ends a line, one "\r" before it is dropped, empty lines are
// skipped and a UTF-8 byte-order mark at the very start of the stream is dropped. A line longer
// than the limit is not kept: its bytes are dropped as they come and it is reported once, when
// its end is reached, so a runaway peer cannot exhaust memory.
class LineSplitter {
 public:
  explicit LineSplitter(std::size_t max_line_bytes) : max_line_bytes_(max_line_bytes) {}

  // Calls sink(InputItem&&) for every line the chunk completes, in order.
  template <class Sink>
  void feed(std::string_view chunk, Sink&& sink) {
    while (!chunk.empty()) {
      const auto newline = chunk.find('\n');
      const auto piece = chunk.substr(0, newline);
      append(piece);
      if (newline == std::string_view::npos) return;
      chunk.remove_prefix(newline + 1);
      if (auto item = take_line()) sink(std::move(*item));
    }
  }

  // At the end of the stream: the last line when it had no "\n" after it.
  [[nodiscard]] std::optional<InputItem> finish() { return take_line(); }

 private:
  void append(std::string_view piece);
  [[nodiscard]] std::optional<InputItem> take_line();

  std::size_t max_line_bytes_;
  std::string pending_;
  bool overflowed_ = false;
  bool at_stream_start_ = true;
};

}  // namespace plv::mcp
