#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace plv::json {

// Where the reader stopped: line from 1, column in bytes from the start of that line (0 before
// the line's first byte has been consumed).
struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// A failed read: the message ("expected value", "missing field `id`", ...) and, for errors read
// from text, the position. Errors of readers that work on parsed values have no position.
struct ReadError {
  std::string message;
  std::optional<Position> position;

  // The message, followed by " at line {} column {}" when there is a position.
  [[nodiscard]] std::string to_string() const;
};

}  // namespace plv::json
