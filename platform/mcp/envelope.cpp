#include "platform/mcp/envelope.h"

#include <utility>

#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "platform/log/fatal.h"

namespace plv::mcp {

namespace {

using json::Writer;

void write_error(Writer& writer, const ProtocolError& error) {
  writer.begin_object();
  writer.key("code");
  writer.integer(error.code);
  writer.key("message");
  writer.string(error.message);
  writer.end_object();
}

// The call result of a tool's text; `after_text` runs once the text's closing quote is written.
template <class AfterText>
void write_tool_text(Writer& writer, const json::EscapedText& text, AfterText after_text) {
  writer.begin_object();
  writer.key("content");
  writer.begin_array();
  writer.begin_object();
  writer.key("type");
  writer.string("text");
  writer.key("text");
  writer.escaped_string(text);
  after_text();
  writer.end_object();
  writer.end_array();
  writer.key("isError");
  writer.boolean(false);
  writer.end_object();
}

// The whole line: the version, the id, and `member` ("result" or "error") written by `write`.
template <class Write>
void write_line(Writer& writer, const json::Value& id, std::string_view member, Write write) {
  writer.begin_object();
  writer.key("jsonrpc");
  writer.string("2.0");
  writer.key("id");
  writer.value(id);
  writer.key(member);
  write(writer);
  writer.end_object();
}

// The line of a tool's text with the text left out, and where the text goes: before the
// closing quote of the "text" member.
struct Frame {
  std::string bytes;
  std::size_t text_at = 0;
};

Frame tool_text_frame(const json::Value& id) {
  Frame frame;
  Writer writer(frame.bytes, Writer::Style::Compact);
  write_line(writer, id, "result", [&](Writer& w) {
    write_tool_text(w, json::EscapedText(), [&] { frame.text_at = frame.bytes.size() - 1; });
  });
  return frame;
}

// The bytes of the whole line, and the line end the output adds.
std::size_t line_bytes(const Frame& frame, std::string_view text) {
  return frame.bytes.size() + text.size() + 1;
}

// The line in a buffer of its own.
std::string assemble(const Frame& frame, std::string_view text) {
  std::string line;
  line.reserve(line_bytes(frame, text));
  line.append(frame.bytes, 0, frame.text_at).append(text).append(frame.bytes, frame.text_at);
  return line;
}

}  // namespace

json::Value Result::to_value() const {
  if (const auto* value = std::get_if<json::Value>(&form_)) return *value;
  std::string compact;
  Writer writer(compact, Writer::Style::Compact);
  write_tool_text(writer, std::get<json::EscapedText>(form_), [] {});
  auto read = json::parse(compact);
  if (!read) plv::fatal("tool text result: not readable back");
  return std::move(*read);
}

std::string response_line(const json::Value& id, const Outcome& outcome) {
  if (outcome) {
    if (const auto* text = std::get_if<json::EscapedText>(&outcome->form_)) {
      return assemble(tool_text_frame(id), text->escaped());
    }
  }
  std::string line;
  Writer writer(line, Writer::Style::Compact);
  if (!outcome) {
    write_line(writer, id, "error", [&](Writer& w) { write_error(w, outcome.error()); });
  } else {
    const auto& value = std::get<json::Value>(outcome->form_);
    write_line(writer, id, "result", [&](Writer& w) { w.value(value); });
  }
  return line;
}

std::string response_line(const json::Value& id, Outcome&& outcome) {
  if (!outcome || !std::holds_alternative<json::EscapedText>(outcome->form_)) {
    return response_line(id, std::as_const(outcome));
  }
  std::string text = std::get<json::EscapedText>(std::move(outcome->form_)).take();
  const Frame frame = tool_text_frame(id);
  // With too little room left in the text's buffer, one copy into a buffer of the right size.
  if (text.capacity() < line_bytes(frame, text)) return assemble(frame, text);
  text.insert(0, frame.bytes, 0, frame.text_at);
  text.append(frame.bytes, frame.text_at);
  return text;
}

std::string parse_error_line() {
  std::string line;
  Writer writer(line, Writer::Style::Compact);
  writer.begin_object();
  writer.key("jsonrpc");
  writer.string("2.0");
  writer.key("error");
  write_error(writer, ProtocolError{.code = ProtocolError::PARSE_ERROR, .message = "Parse error"});
  writer.end_object();
  return line;
}

}  // namespace plv::mcp
