/*
 * Tests how one log event becomes a single line. The line holds a UTC timestamp with microseconds,
 * the level right-aligned in five columns, the target and a colon, the message, then each field as
 * key=value, and ends in one newline. With colour on, each part is wrapped in its own escape
 * sequence and reset. Display fields are written as given except for control characters and bytes
 * that are not UTF-8, which are escaped so that no input can start a new line. Debug fields are
 * quoted and escape whatever would not show.
 */
#include "platform/log/line_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace plv::log {
namespace {

using namespace std::chrono;

// 2024-05-01T12:34:56.123456Z
const system_clock::time_point WHEN =
    sys_days{year{2024} / May / 1} + hours{12} + minutes{34} + seconds{56} + microseconds{123456};

// The zero time point gives all zeros. 999999999 ns is cut to .999999 and does not roll over into
// the next year.
TEST(LineFormat, TimestampHasSixFractionalDigitsInUtc) {
  EXPECT_EQ(format_timestamp(WHEN), "2024-05-01T12:34:56.123456Z");
  EXPECT_EQ(format_timestamp(system_clock::time_point{}), "1970-01-01T00:00:00.000000Z");
  // Sub-microsecond parts are cut, not rounded.
  EXPECT_EQ(format_timestamp(sys_days{year{1999} / December / 31} + hours{23} + minutes{59} +
                             seconds{59} + nanoseconds{999999999}),
            "1999-12-31T23:59:59.999999Z");
}

// Two blanks come before INFO because the level is padded to five characters. A display field is
// written unquoted.
TEST(LineFormat, StartEventWithoutColour) {
  const Field fields[] = {Field::display("instance", "https://tracker.example/")};
  const Event event{.level = Level::Info,
                    .target = "plovane",
                    .message = "starting plovane on stdio",
                    .fields = fields};
  EXPECT_EQ(format_line(event, WHEN, false),
            "2024-05-01T12:34:56.123456Z  INFO plovane: starting plovane on stdio "
            "instance=https://tracker.example/\n");
}

// The timestamp, the level, the target, the colon, the field key and the '=' each get their own
// sequence followed by a reset; the message and the field value stay plain.
TEST(LineFormat, StartEventWithColour) {
  const Field fields[] = {Field::display("instance", "https://tracker.example/")};
  const Event event{.level = Level::Info,
                    .target = "plovane",
                    .message = "starting plovane on stdio",
                    .fields = fields};
  EXPECT_EQ(format_line(event, WHEN, true),
            "\x1b[2m2024-05-01T12:34:56.123456Z\x1b[0m \x1b[32m INFO\x1b[0m "
            "\x1b[2mplovane\x1b[0m\x1b[2m:\x1b[0m starting plovane on stdio "
            "\x1b[3minstance\x1b[0m\x1b[2m=\x1b[0mhttps://tracker.example/\n");
}

struct LevelCase {
  Level level;
  const char* plain;
  const char* coloured;
};
// Each level has its own colour. For INFO and WARN the padding blank sits inside the coloured
// span.
constexpr LevelCase LEVEL_CASES[] = {
    {Level::Trace, "TRACE", "\x1b[35mTRACE\x1b[0m"},
    {Level::Debug, "DEBUG", "\x1b[34mDEBUG\x1b[0m"},
    {Level::Info, " INFO", "\x1b[32m INFO\x1b[0m"},
    {Level::Warn, " WARN", "\x1b[33m WARN\x1b[0m"},
    {Level::Error, "ERROR", "\x1b[31mERROR\x1b[0m"},
};

// The plain and coloured forms are built from the same pieces, so only the level part changes
// between cases.
TEST(LineFormat, LevelsAreFiveWideInTheirColours) {
  for (const auto& c : LEVEL_CASES) {
    SCOPED_TRACE(c.plain);
    const Event event{.level = c.level, .target = "t", .message = "m", .fields = {}};
    EXPECT_EQ(format_line(event, WHEN, false),
              std::string("2024-05-01T12:34:56.123456Z ") + c.plain + " t: m\n");
    EXPECT_EQ(format_line(event, WHEN, true), std::string("\x1b[2m2024-05-01T12:34:56.123456Z") +
                                                  "\x1b[0m " + c.coloured +
                                                  " \x1b[2mt\x1b[0m\x1b[2m:\x1b[0m m\n");
  }
}

// A debug string is quoted, while debug numbers and booleans are bare. A display string keeps its
// inner quotes unescaped. Fields are written in the order given.
TEST(LineFormat, FieldsInOrderInTheirForms) {
  const Field fields[] = {
      Field::debug("url", "https://t.example/api/issues?query=a b"),
      Field::debug("attempt", 2),
      Field::debug("offset", -7),
      Field::debug("cached", false),
      Field::display("error", "HTTP 500 from x: \"boom\""),
  };
  const Event event{.level = Level::Debug,
                    .target = "tessaly::client",
                    .message = "retrying GET",
                    .fields = fields};
  EXPECT_EQ(format_line(event, WHEN, false),
            "2024-05-01T12:34:56.123456Z DEBUG tessaly::client: retrying GET "
            "url=\"https://t.example/api/issues?query=a b\" attempt=2 offset=-7 cached=false "
            "error=HTTP 500 from x: \"boom\"\n");
}

// An empty message still leaves ": " followed by " n=1", so two blanks follow the colon.
TEST(LineFormat, AnEmptyMessageKeepsTheSpaceBeforeEachField) {
  const Field fields[] = {Field::debug("n", 1u), Field::debug("m", 2u)};
  const Event event{.level = Level::Warn, .target = "t", .message = "", .fields = fields};
  EXPECT_EQ(format_line(event, WHEN, false), "2024-05-01T12:34:56.123456Z  WARN t:  n=1 m=2\n");
}

struct DisplayTextCase {
  std::string_view text;
  std::string_view written;
};
// Line ends, NUL and every other control character but the tab are escaped, and so is a byte
// that is not UTF-8 (on a terminal not in UTF-8 mode, 0x9B alone starts a control sequence);
// every other character, even a backslash before an "n", is written as given.
constexpr DisplayTextCase DISPLAY_TEXT_CASES[] = {
    {"", ""},
    {"tab\there \\n \"quoted\" \xC3\xA9 '\xE2\x80\xA8'",
     "tab\there \\n \"quoted\" \xC3\xA9 '\xE2\x80\xA8'"},
    {"a\nb", "a\\nb"},
    {"a\r\nb", "a\\r\\nb"},
    {"\n\n", "\\n\\n"},
    {"\rend\r", "\\rend\\r"},
    {std::string_view("nul\0\n", 5), "nul\\0\\n"},
    // ESC: clearing the screen, moving the cursor up, a title change ended by BEL.
    {"\x1b[2J\x1b[1A", "\\u{1b}[2J\\u{1b}[1A"},
    {"\x1b]0;owned\x07", "\\u{1b}]0;owned\\u{7}"},
    // The rest of C0, DEL and C1 (U+0080 to U+009F, CSI being U+009B).
    {"\x01\x08\x0b\x0c\x1f\x7f", "\\u{1}\\u{8}\\u{b}\\u{c}\\u{1f}\\u{7f}"},
    {"\xC2\x80\xC2\x9B"
     "2J\xC2\x9F\xC2\xA0",
     "\\u{80}\\u{9b}2J\\u{9f}\xC2\xA0"},
    // Bytes that are not UTF-8, one at a time.
    {"\xFF\x9B"
     "2J\xE2\x82",
     "\\xFF\\x9B"
     "2J\\xE2\\x82"},
};

// The same text used as the message and as a display field must come out escaped in the same way.
TEST(LineFormat, ControlCharactersInDisplayTextAreEscapedAndNothingElse) {
  for (const auto& c : DISPLAY_TEXT_CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    const Field fields[] = {Field::display("error", c.text)};
    const Event event{.level = Level::Warn, .target = "t", .message = c.text, .fields = fields};
    const std::string written(c.written);
    EXPECT_EQ(format_line(event, WHEN, false),
              "2024-05-01T12:34:56.123456Z  WARN t: " + written + " error=" + written + "\n");
  }
}

// Left unescaped, the \r\n would end the warning and begin text that reads as a separate INFO
// line. Escaped, the only newline is the final one, in both the plain and the coloured forms.
TEST(LineFormat, ATrackerBodyCannotForgeALogLine) {
  // A tracker's error body inside a warning, shaped to look like a second event.
  const std::string body =
      "HTTP 500 from tracker: oops\r\n2024-05-01T12:34:56.123456Z  INFO plovane: forged";
  const Field fields[] = {Field::display("issue", "P-1"), Field::display("error", body)};
  const Event event{.level = Level::Warn,
                    .target = "tessaly::api",
                    .message = "could not fetch sprints for issue; continuing",
                    .fields = fields};
  const std::string escaped_body =
      "HTTP 500 from tracker: oops\\r\\n2024-05-01T12:34:56.123456Z  INFO plovane: forged\n";
  EXPECT_EQ(format_line(event, WHEN, false),
            "2024-05-01T12:34:56.123456Z  WARN tessaly::api: could not fetch sprints for issue; "
            "continuing issue=P-1 error=" +
                escaped_body);
  const std::string coloured = format_line(event, WHEN, true);
  // The first newline sits at the last index, so the line has exactly one newline and it ends the
  // line.
  EXPECT_EQ(coloured.find('\n'), coloured.size() - 1) << coloured;
  EXPECT_TRUE(coloured.ends_with("\x1b[2m=\x1b[0m" + escaped_body)) << coloured;
}

struct DebugTextCase {
  const char* text;
  const char* written;
};
constexpr DebugTextCase DEBUG_TEXT_CASES[] = {
    {"", "\"\""},
    {"plain text", "\"plain text\""},
    {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
    {"tab\tline\nreturn\r", "\"tab\\tline\\nreturn\\r\""},
    {"bell\x07"
     "del\x7f",
     "\"bell\\u{7}del\\u{7f}\""},
    {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\""},
    {"nbsp\xC2\xA0zwsp\xE2\x80\x8B", "\"nbsp\\u{a0}zwsp\\u{200b}\""},
    {"bad\xFF\xC3", "\"bad\\xFF\\xC3\""},
    // Each byte of a broken sequence is shown; what follows it reads on.
    {"\xE2\x82"
     "A",
     "\"\\xE2\\x82A\""},
    // Combining marks, unassigned and private-use characters do not show on their own either.
    {"e\xCC\x81", "\"e\\u{301}\""},
    {"\xCD\xB8", "\"\\u{378}\""},
    {"\xF3\xB0\x80\x80", "\"\\u{f0000}\""},
    {"\xC2\x85\xE2\x80\xA8\xC2\xAD", "\"\\u{85}\\u{2028}\\u{ad}\""},
    // Letters, symbols and emoji of any script print; so does the apostrophe.
    {"\xD0\x96 \xE4\xB8\xAD \xF0\x9F\x98\x80 it's",
     "\"\xD0\x96 \xE4\xB8\xAD \xF0\x9F\x98\x80 it's\""},
};

TEST(LineFormat, DebugTextEscapesWhatWouldNotShow) {
  for (const auto& c : DEBUG_TEXT_CASES) {
    SCOPED_TRACE(c.written);
    std::string out;
    append_debug_text(out, c.text);
    EXPECT_EQ(out, c.written);
  }
  std::string nul;
  append_debug_text(nul, std::string_view("a\0b", 3));
  EXPECT_EQ(nul, "\"a\\0b\"");
}

}  // namespace
}  // namespace plv::log
