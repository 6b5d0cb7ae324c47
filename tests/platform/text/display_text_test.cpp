/*
 * Tests display_text, which escapes text for showing on one line. The second test checks that the
 * log line formatter escapes a message and a display field the same way, so text shown outside the
 * log reads as the log writes it.
 */
#include "platform/text/display_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/log/line_format.h"

namespace plv::text {
namespace {

struct DisplayCase {
  std::string_view text;
  std::string_view shown;
};

constexpr DisplayCase DISPLAY_CASES[] = {
    {"", ""},
    {"http://h/a b\t\"q\"\\", "http://h/a b\t\"q\"\\"},
    {"a\nb\rc", "a\\nb\\rc"},
    {std::string_view("a\0b", 3), "a\\0b"},
    {"\x1b[2J\x07\x7F", "\\u{1b}[2J\\u{7}\\u{7f}"},
    {"\xC2\x85\xC2\x9F\xC2\xA0", "\\u{85}\\u{9f}\xC2\xA0"},
    {"\xC3\xA9\xE2\x80\xAE", "\xC3\xA9\xE2\x80\xAE"},
    {"a\xFF\xC3(b", "a\\xFF\\xC3(b"},
};

TEST(DisplayText, EscapesWhatCouldActOnATerminalOrSplitTheLine) {
  for (const auto& c : DISPLAY_CASES) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(display_text(c.text), c.shown);
  }
}

// Texts shown outside the log (start-up errors) read the same as the log writes them.
TEST(DisplayText, MatchesTheLogLine) {
  // A fixed epoch timestamp lets the expected prefix be built with format_timestamp.
  const auto when = std::chrono::system_clock::time_point{};
  for (const auto& c : DISPLAY_CASES) {
    SCOPED_TRACE(c.shown);
    const log::Field fields[] = {log::Field::display("f", c.text)};
    const std::string line = log::format_line(
        {.level = log::Level::Info, .target = "t", .message = c.text, .fields = fields}, when,
        false);
    const std::string prefix = log::format_timestamp(when) + "  INFO t: ";
    // The message and the field value are each escaped the same way as display_text. The field
    // follows the message after " f=", and the line ends in a newline.
    EXPECT_EQ(line, prefix + display_text(c.text) + " f=" + display_text(c.text) + "\n");
  }
}

}  // namespace
}  // namespace plv::text
