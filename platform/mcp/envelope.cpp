#include "platform/mcp/envelope.h"

#include "platform/json/writer.h"

namespace plv::mcp {

namespace {

void write_error(json::Writer& writer, const ProtocolError& error) {
  writer.begin_object();
  writer.key("code");
  writer.integer(error.code);
  writer.key("message");
  writer.string(error.message);
  writer.end_object();
}

}  // namespace

std::string response_line(const json::Value& id, const Outcome& outcome) {
  std::string line;
  json::Writer writer(line, json::Writer::Style::Compact);
  writer.begin_object();
  writer.key("jsonrpc");
  writer.string("2.0");
  writer.key("id");
  writer.value(id);
  if (outcome) {
    writer.key("result");
    writer.value(*outcome);
  } else {
    writer.key("error");
    write_error(writer, outcome.error());
  }
  writer.end_object();
  return line;
}

std::string parse_error_line() {
  std::string line;
  json::Writer writer(line, json::Writer::Style::Compact);
  writer.begin_object();
  writer.key("jsonrpc");
  writer.string("2.0");
  writer.key("error");
  write_error(writer, ProtocolError{.code = ProtocolError::PARSE_ERROR, .message = "Parse error"});
  writer.end_object();
  return line;
}

}  // namespace plv::mcp
