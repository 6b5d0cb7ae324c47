#include "platform/log/line_format.h"

#include <cstdio>

#include "platform/text/char_class.h"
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

void append_hex_escape(std::string& out, char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
  out += buffer;
}

// Display text is written as is, except that a line end inside it becomes its escape: a
// message or value may carry text from outside (a tracker's error body, a configured URL),
// and a raw line end would split the event and let that text pass for log lines of its own.
void append_display_text(std::string& out, std::string_view text) {
  for (auto end = text.find_first_of("\r\n"); end != std::string_view::npos;
       end = text.find_first_of("\r\n")) {
    out += text.substr(0, end);
    out += text[end] == '\n' ? "\\n" : "\\r";
    text.remove_prefix(end + 1);
  }
  out += text;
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
  out += '"';
  while (!text.empty()) {
    const text::Utf8Sequence sequence = text::decode_utf8(text);
    if (sequence.status != text::Utf8Status::Valid) {
      // One byte at a time: the bytes after a broken lead may start a good sequence.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned char>(text[0]));
      out += buffer;
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = sequence.code_point;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default:
        // Printable ASCII is most of any log text: spare it the property lookup.
        if ((c >= 0x20 && c < 0x7F) || !text::is_unprintable(c)) {
          out += text.substr(0, sequence.length);
        } else {
          append_hex_escape(out, c);
        }
    }
    text.remove_prefix(sequence.length);
  }
  out += '"';
}

std::string format_timestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto micros = floor<microseconds>(when);
  const auto day = floor<days>(micros);
  const year_month_day date{day};
  const hh_mm_ss time{micros - day};
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%06lldZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<long long>(time.subseconds().count()));
  return buffer;
}

std::string format_line(const Event& event, std::chrono::system_clock::time_point when,
                        bool colour) {
  std::string line;
  line.reserve(96 + event.message.size() + event.fields.size() * 32);
  append_painted(line, DIM, format_timestamp(when), colour);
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
