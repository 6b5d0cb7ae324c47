#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/escaped_text.h"
#include "platform/json/value.h"
#include "platform/json/writer.h"
#include "platform/mcp/envelope.h"
#include "platform/mcp/protocol_error.h"
#include "tessaly/src/client/client_error.h"
#include "tessaly/src/model/record_io.h"

namespace plovane {

// What a tool body yields: its result text, or the error of the call. The text is held in the
// form it takes inside the response line (escaped as a JSON string's content), since it is
// written there once, straight from the records.
using ToolText = std::expected<plv::json::EscapedText, plv::mcp::ProtocolError>;

// The most a tool's text may hold, in the escaped form it takes in the response line. Records a
// tracker sends can render to far more than their body (every field of an empty entry is
// written): past this the call fails, while the text is written, rather than growing the process.
inline constexpr std::size_t MAX_TOOL_TEXT_BYTES = std::size_t{64} << 20;

// -32603 for a text that passed MAX_TOOL_TEXT_BYTES.
[[nodiscard]] plv::mcp::ProtocolError tool_text_too_large();

// The pretty text (two-space indent, no line end after the last character) that `write(writer)`
// writes: exactly one value.
template <class Write>
[[nodiscard]] ToolText to_pretty_json_with(Write&& write) {
  std::string escaped;
  plv::json::Writer writer(escaped, plv::json::Writer::Style::Pretty,
                           plv::json::Writer::Placement::InsideString);
  writer.limit_size(MAX_TOOL_TEXT_BYTES);
  std::forward<Write>(write)(writer);
  if (writer.overflowed()) return std::unexpected(tool_text_too_large());
  return plv::json::EscapedText::adopt(std::move(escaped));
}

// A value as pretty JSON text. Values made of JSON data always have a text form; the error side
// is the -32603 a value without one would give.
[[nodiscard]] ToolText to_pretty_json(const plv::json::Value& value);

// A tracker record, or a list of them ("[]" when empty), through the record's own writer.
template <tessaly::model::Record R>
[[nodiscard]] ToolText to_pretty_json(const R& record) {
  return to_pretty_json_with(
      [&](plv::json::Writer& writer) { tessaly::model::write_record(writer, record); });
}
template <tessaly::model::Record R>
[[nodiscard]] ToolText to_pretty_json(const std::vector<R>& records) {
  return to_pretty_json_with(
      [&](plv::json::Writer& writer) { tessaly::model::write_list(writer, records); });
}

// The tools/call result that carries a tool's text:
// {"content":[{"type":"text","text":text}],"isError":false}.
[[nodiscard]] plv::mcp::Result tool_call_result(plv::json::EscapedText text);

// -32603 with the given message: the error of every failure inside a tool body.
[[nodiscard]] plv::mcp::ProtocolError tool_failure(std::string message);
// The one conversion of a client library error: -32603 with its display text.
[[nodiscard]] plv::mcp::ProtocolError tool_failure(const tessaly::client::ClientError& error);

// What a fetch gave, as the tool's text: the pretty JSON of what it read, or its error as the
// call's error.
template <class Fetched>
[[nodiscard]] ToolText to_tool_text(
    const std::expected<Fetched, tessaly::client::ClientError>& fetched) {
  if (!fetched) return std::unexpected(tool_failure(fetched.error()));
  return to_pretty_json(*fetched);
}

// The text of a change the tracker accepted. The change is made by then, so a text that cannot
// be written fails saying so, lest the call be repeated and the change made twice.
[[nodiscard]] ToolText change_made_text(ToolText text);

// What a change gave, as the tool's text: as to_tool_text, a text that cannot be written saying
// that the change was probably made.
template <class Changed>
[[nodiscard]] ToolText to_change_text(
    const std::expected<Changed, tessaly::client::ClientError>& changed) {
  if (!changed) return std::unexpected(tool_failure(changed.error()));
  return change_made_text(to_pretty_json(*changed));
}

}  // namespace plovane
