#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "platform/log/field.h"
#include "platform/log/level.h"

namespace plv::log {

struct Event {
  Level level = Level::Info;
  std::string_view target;
  std::string_view message;
  std::span<const Field> fields;
};

// One log line, ending in '\n': the UTC time stamp with microseconds, the five-wide level, the
// target and ": ", the message, then " name=value" per field. The message and display values are
// written as given, except that CR and LF in them become \r and \n, so that an event is always
// one line. With colour, the time stamp, target and '=' are dim, the level in its colour and
// field names italic; the message and the spaces are never coloured.
[[nodiscard]] std::string format_line(const Event& event,
                                      std::chrono::system_clock::time_point when, bool colour);
// The same line appended to `out`, so that a buffer kept from line to line costs no allocation.
void append_line(std::string& out, const Event& event, std::chrono::system_clock::time_point when,
                 bool colour);

// "2024-05-01T12:34:56.123456Z": RFC 3339 in UTC with six fractional digits.
[[nodiscard]] std::string format_timestamp(std::chrono::system_clock::time_point when);

// The debugging form of a text: double quotes around it, \" \\ \t \n \r \0 escaped, the
// characters that do not print on their own (controls, format and private-use characters,
// unassigned code points, separators other than the space, combining marks) as \u{hex}, and
// each byte that is not part of a UTF-8 sequence as \xHH.
void append_debug_text(std::string& out, std::string_view text);

}  // namespace plv::log
