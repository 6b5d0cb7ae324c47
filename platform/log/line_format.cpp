#include "platform/log/line_format.h"

#include <array>
#include <cstdio>

#include "platform/log/utf8.h"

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

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Characters outside ASCII that do not print on their own and would hide in a log line: the C1
// controls, the common format characters and the separators other than the plain space.
constexpr std::array<CodePointRange, 13> UNPRINTABLE{{
    {0x0080, 0x00A0},
    {0x00AD, 0x00AD},
    {0x061C, 0x061C},
    {0x1680, 0x1680},
    {0x180E, 0x180E},
    {0x2000, 0x200F},
    {0x2028, 0x202F},
    {0x205F, 0x2064},
    {0x2066, 0x206F},
    {0x3000, 0x3000},
    {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},
    {0xE000, 0xF8FF},
}};

bool is_unprintable(char32_t c) {
  if (c < 0x20 || c == 0x7F) return true;
  for (const auto& range : UNPRINTABLE) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

void append_hex_escape(std::string& out, char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
  out += buffer;
}

void append_field_value(std::string& out, const Field& field) {
  switch (field.form()) {
    case Field::Form::Display: out += field.text(); return;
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
    char32_t c = 0;
    const auto length = utf8_sequence_length(text, c);
    if (length == 0) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned char>(text[0]));
      out += buffer;
      text.remove_prefix(1);
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default:
        if (is_unprintable(c)) {
          append_hex_escape(out, c);
        } else {
          out += text.substr(0, length);
        }
    }
    text.remove_prefix(length);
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
  line += event.message;
  bool written = !event.message.empty();
  for (const auto& field : event.fields) {
    if (written) line += ' ';
    written = true;
    append_painted(line, ITALIC, field.name(), colour);
    append_painted(line, DIM, "=", colour);
    append_field_value(line, field);
  }
  line += '\n';
  return line;
}

}  // namespace plv::log
