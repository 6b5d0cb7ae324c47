#include "platform/log/line_format.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/quoted.h"
#include "platform/text/utf8.h"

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

// Display text is written as is, except for the characters that could act on a terminal or
// split the line: a message or value may carry text from outside (a tracker's id or error body,
// a configured URL). A line end becomes \n or \r, so that text cannot pass for log lines of its
// own; NUL becomes \0 and every other control character (C0 but the tab, DEL, C1: ESC starts
// the sequences that clear the screen or move the cursor) \u{hex}, as in the debugging form;
// a byte that is not UTF-8 becomes \xHH.
void append_display_text(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const auto plain = std::find_if(text.begin(), text.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return (byte < 0x20 && byte != '\t') || byte >= 0x7F;
    });
    out.append(text.begin(), plain);
    text.remove_prefix(static_cast<std::size_t>(plain - text.begin()));
    if (text.empty()) return;
    const text::Utf8Sequence sequence = text::decode_utf8(text);
    if (sequence.status != text::Utf8Status::Valid) {
      text::append_byte_escape(out, static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = sequence.code_point;
    if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c == U'\0') {
      out += "\\0";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      text::append_code_point_escape(out, c);
    } else {
      out += text.substr(0, sequence.length);
    }
    text.remove_prefix(sequence.length);
  }
}

// The time stamp goes straight into the line: a text of its own would cost an allocation per
// line, since it is longer than a short string keeps inline.
void append_timestamp(std::string& out, std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto micros = floor<microseconds>(when);
  const auto day = floor<days>(micros);
  const year_month_day date{day};
  const hh_mm_ss time{micros - day};
  char buffer[40];
  const int length = std::snprintf(
      buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%06lldZ", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
      static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
  if (length > 0) out.append(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

// Room for the whole line in one allocation, unless escapes lengthen it.
std::size_t expected_size(const Event& event) {
  std::size_t size = 64 + event.target.size() + event.message.size();
  for (const auto& field : event.fields) size += 24 + field.name().size() + field.text().size();
  return size;
}

void append_field_value(std::string& out, const Field& field) {
  switch (field.form()) {
    case Field::Form::Display: append_display_text(out, field.text()); return;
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

std::string format_line(const Event& event, std::chrono::system_clock::time_point when,
                        bool colour) {
  std::string line;
  line.reserve(expected_size(event) + (colour ? 64 + event.fields.size() * 16 : 0));
  if (colour) line += DIM;
  append_timestamp(line, when);
  if (colour) line += RESET;
  line += ' ';
  append_painted(line, level_colour(event.level), padded_name(event.level), colour);
  line += ' ';
  append_painted(line, DIM, event.target, colour);
  append_painted(line, DIM, ":", colour);
  line += ' ';
  append_display_text(line, event.message);
  for (const auto& field : event.fields) {
    line += ' ';
    append_painted(line, ITALIC, field.name(), colour);
    append_painted(line, DIM, "=", colour);
    append_field_value(line, field);
  }
  line += '\n';
  return line;
}

}  // namespace plv::log
