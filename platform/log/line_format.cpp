#include "platform/log/line_format.h"

#include <algorithm>

#include "platform/text/display_text.h"
#include "platform/text/quoted.h"

namespace plv::log {

namespace {

constexpr std::string_view RESET = "\x1b[0m";
constexpr std::string_view DIM = "\x1b[2m";
constexpr std::string_view ITALIC = "\x1b[3m";

std::string_view level_colour(Level level) {
  switch (level) {
    case Level::Trace: return "\x1b[35m";
    case Level::Debug: return "\x1b[34m";
    case Level::Info: return "\x1b[32m";
    case Level::Warn: return "\x1b[33m";
    case Level::Error: return "\x1b[31m";
  }
  return "";
}

void append_painted(std::string& out, std::string_view style, std::string_view text, bool colour) {
  if (!colour) {
    out += text;
    return;
  }
  out += style;
  out += text;
  out += RESET;
}

// Writes `value` as `width` decimal digits, zero-padded, ending just before `end`.
char* put_digits(char* end, unsigned long long value, int width) {
  for (int i = 0; i < width; ++i) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

// The time stamp goes straight into the line, digit by digit: a text of its own would cost an
// allocation per line (it is longer than a short string keeps inline), and a formatted print
// costs more than the rest of the line.
void append_timestamp(std::string& out, std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto micros = floor<microseconds>(when);
  const auto day = floor<days>(micros);
  const year_month_day date{day};
  const hh_mm_ss time{micros - day};
  char text[] = "0000-00-00T00:00:00.000000Z";
  const auto put = [&](std::size_t at, long long value, int width) {
    put_digits(text + at + width, static_cast<unsigned long long>(value), width);
  };
  put(0, static_cast<int>(date.year()), 4);
  put(5, static_cast<unsigned>(date.month()), 2);
  put(8, static_cast<unsigned>(date.day()), 2);
  put(11, time.hours().count(), 2);
  put(14, time.minutes().count(), 2);
  put(17, time.seconds().count(), 2);
  put(20, time.subseconds().count(), 6);
  out.append(text, sizeof text - 1);
}

// Room for the whole line in one allocation, unless escapes lengthen it.
std::size_t expected_size(const Event& event) {
  std::size_t size = 64 + event.target.size() + event.message.size();
  for (const auto& field : event.fields) size += 24 + field.name().size() + field.text().size();
  return size;
}

void append_field_value(std::string& out, const Field& field) {
  switch (field.form()) {
    // A message or value may carry text from outside (a tracker's id or error body, a configured
    // URL): a line end in it must not pass for log lines of its own, nor ESC act on a terminal.
    case Field::Form::Display: text::append_display_text(out, field.text()); return;
    case Field::Form::DebugText: append_debug_text(out, field.text()); return;
    case Field::Form::Signed:
      out += std::to_string(static_cast<std::int64_t>(field.bits()));
      return;
    case Field::Form::Unsigned: out += std::to_string(field.bits()); return;
    case Field::Form::Boolean: out += field.bits() != 0 ? "true" : "false"; return;
  }
}

}  // namespace

void append_debug_text(std::string& out, std::string_view text) {
  text::append_quoted(out, text, {.invalid = text::InvalidUtf8::HexBytes});
}

std::string format_timestamp(std::chrono::system_clock::time_point when) {
  std::string text;
  append_timestamp(text, when);
  return text;
}

void append_line(std::string& out, const Event& event, std::chrono::system_clock::time_point when,
                 bool colour) {
  out.reserve(out.size() + expected_size(event) + (colour ? 64 + event.fields.size() * 16 : 0));
  if (colour) out += DIM;
  append_timestamp(out, when);
  if (colour) out += RESET;
  out += ' ';
  append_painted(out, level_colour(event.level), padded_name(event.level), colour);
  out += ' ';
  append_painted(out, DIM, event.target, colour);
  append_painted(out, DIM, ":", colour);
  out += ' ';
  text::append_display_text(out, event.message);
  for (const auto& field : event.fields) {
    out += ' ';
    append_painted(out, ITALIC, field.name(), colour);
    append_painted(out, DIM, "=", colour);
    append_field_value(out, field);
  }
  out += '\n';
}

std::string format_line(const Event& event, std::chrono::system_clock::time_point when,
                        bool colour) {
  std::string line;
  append_line(line, event, when, colour);
  return line;
}

}  // namespace plv::log
