// Reads the input as one of the tracker's records or a list of them, as a response body is
// read. The first byte picks the type: 'a' to 'x' one record of the table below, 'A' to 'X' a
// list of that record (any other byte picks by the same five low bits). The rest is the body.
//
// A body that reads must write, and what is written must read back as the same record and be
// laid out as the generic pretty writer lays out its tree. A body that fails must fail with a
// reader message at a position inside the body. The reader of parsed values must agree with the
// text reader: same record, or the same message where the text names no key twice.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/check.h"
#include "fuzz/support/duplicate_keys.h"
#include "fuzz/support/entry_point.h"
#include "fuzz/support/identical.h"
#include "platform/json/read_as.h"
#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "tessaly/src/model/all_records.h"

namespace {

using plv::fuzz::fail;
using plv::fuzz::require;
namespace json = plv::json;
namespace model = tessaly::model;

constexpr std::string_view TOO_LONG_FROM_TEXT = "trailing characters";
constexpr std::string_view TOO_LONG_FROM_VALUE_END = ", expected fewer elements in array";

// The messages a record reader may give besides the syntax messages.
constexpr std::array<std::string_view, 5> RECORD_MESSAGE_STARTS = {
    "invalid type: ", "invalid value: ", "missing field `", "duplicate field `", "invalid length ",
};

constexpr std::array<std::string_view, 20> SYNTAX_MESSAGES = {
    "EOF while parsing a value",
    "EOF while parsing a list",
    "EOF while parsing an object",
    "EOF while parsing a string",
    "expected value",
    "expected ident",
    "expected `:`",
    "expected `,` or `]`",
    "expected `,` or `}`",
    "key must be a string",
    "trailing comma",
    "trailing characters",
    "invalid number",
    "number out of range",
    "invalid escape",
    "unexpected end of hex escape",
    "invalid unicode code point",
    "lone leading surrogate in hex escape",
    "control character (\\u0000-\\u001F) found while parsing a string",
    "recursion limit exceeded",
};

bool is_reader_message(std::string_view message) {
  for (auto known : SYNTAX_MESSAGES) {
    if (message == known) return true;
  }
  for (auto start : RECORD_MESSAGE_STARTS) {
    if (message.starts_with(start)) return true;
  }
  return false;
}

bool is_too_long_from_value(std::string_view message) {
  return message.starts_with("invalid length ") && message.ends_with(TOO_LONG_FROM_VALUE_END);
}

template <class R>
json::Result<R> read_from_value(const json::Value& value) {
  return model::read_record<R>(value);
}

template <class R>
json::Result<std::vector<R>> read_list_from_value(const json::Value& value) {
  return model::read_list<R>(value);
}

// T is a record R or std::vector<R>; `from_value` reads T from a parsed value.
template <class T, class FromValue>
void check_body(std::string_view body, FromValue from_value) {
  auto read = json::read_text<T>(body);
  if (read) {
    const std::string written = model::to_pretty_text(*read);
    auto tree = json::parse(written);
    if (!tree.has_value()) fail("written record is not JSON: " + written);
    if (json::to_pretty(*tree) != written)
      fail("record writer's layout differs from the pretty writer's: " + written);
    auto again = json::read_text<T>(written);
    if (!again.has_value())
      fail("written record does not read back: " +
           (again ? std::string() : again.error().to_string()) + "\n" + written);
    if (!(*again == *read)) fail("written record reads back changed: " + written);
  } else {
    const auto& error = read.error();
    if (!is_reader_message(error.message)) fail("unknown message: " + error.message);
    require(error.position.has_value(), "an error read from text has no position");
    if (!plv::fuzz::lies_within(body, *error.position))
      fail("error position outside the body: " + error.to_string());
  }

  auto tree = json::parse(body);
  if (!tree) {
    // A syntax error anywhere fails the record too. Skipped members are passed over without the
    // nesting limit and without converting their numbers, so those two may be the tree's alone.
    const auto& why = tree.error().message;
    if (why != "recursion limit exceeded" && why != "number out of range") {
      require(!read.has_value(), "a record reads from a text that is not JSON");
    }
    return;
  }
  auto from_tree = from_value(*tree);
  if (read) {
    if (!from_tree.has_value())
      fail("the text reads but its parsed value does not: " +
           (from_tree ? std::string() : from_tree.error().to_string()));
    require(*from_tree == *read, "text and parsed value read to different records");
    return;
  }
  const auto& message = read.error().message;
  if (plv::fuzz::has_duplicate_keys(body)) return;  // the parsed value has merged them
  if (!!from_tree.has_value()) fail("the parsed value reads but the text does not: " + message);
  const auto& tree_message = from_tree.error().message;
  require(!from_tree.error().position.has_value(), "an error read from a value has a position");
  // An array longer than the record is told apart differently, and either way may be the first
  // thing a reader notices.
  if (is_too_long_from_value(tree_message)) return;
  if (message == TOO_LONG_FROM_TEXT && is_too_long_from_value(tree_message)) return;
  if (tree_message != message)
    fail("text says \"" + message + "\", parsed value says \"" + tree_message + "\"");
}

template <class R>
void check_record(std::string_view body) {
  check_body<R>(body, read_from_value<R>);
}

template <class R>
void check_list(std::string_view body) {
  check_body<std::vector<R>>(body, read_list_from_value<R>);
}

struct Entry {
  void (*one)(std::string_view);
  void (*list)(std::string_view);
};

template <class R>
constexpr Entry entry() {
  return {check_record<R>, check_list<R>};
}

// Selected by letter: the order is part of the corpus files' meaning, so new records go last.
constexpr std::array<Entry, 24> RECORDS = {
    entry<model::Activity>(),                // a
    entry<model::ActivityCategory>(),        // b
    entry<model::ActivityCustomFieldRef>(),  // c
    entry<model::ActivityField>(),           // d
    entry<model::AgileBoard>(),              // e
    entry<model::Article>(),                 // f
    entry<model::ArticleProjectRef>(),       // g
    entry<model::ArticleRef>(),              // h
    entry<model::ArticleTag>(),              // i
    entry<model::Attachment>(),              // j
    entry<model::Author>(),                  // k
    entry<model::BundleValue>(),             // l
    entry<model::CustomField>(),             // m
    entry<model::CustomFieldsOnly>(),        // n
    entry<model::Issue>(),                   // o
    entry<model::IssueComment>(),            // p
    entry<model::IssueLink>(),               // q
    entry<model::IssueLinkType>(),           // r
    entry<model::Project>(),                 // s
    entry<model::Sprint>(),                  // t
    entry<model::User>(),                    // u
    entry<model::WorkDuration>(),            // v
    entry<model::WorkItem>(),                // w
    entry<model::WorkItemFull>(),            // x
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  // 'a' & 0x1F is 1, 'x' & 0x1F is 24.
  const std::size_t index = ((selector & 0x1Fu) + RECORDS.size() - 1) % RECORDS.size();
  const bool list = (selector & 0x20u) == 0;
  const std::string_view body = plv::fuzz::as_text(data + 1, size - 1);
  const Entry& chosen = RECORDS[index];
  (list ? chosen.list : chosen.one)(body);
  return 0;
}
