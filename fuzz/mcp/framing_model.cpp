/*
 * Checks the splitter's items against the framing rules without using the splitter.
 * compare_framing cuts the input at each "\n", outcomes_of lists the items the rules allow for
 * each raw line, and matches tests the next item against that list. Items are consumed in order,
 * and a line that may vanish consumes none when it does not match. The first line that neither
 * matches nor may vanish ends the walk; items left after the last line are reported as extra.
 */
#include "fuzz/mcp/framing_model.h"

#include <optional>

namespace plv::fuzz {

namespace {

using Kind = mcp::InputItem::Kind;

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// What one raw line may become: nothing (an empty line), the line, or the too-long report.
struct Outcomes {
  bool may_skip = false;
  std::vector<std::string> lines;
  bool may_be_too_long = false;
};

void add_content(Outcomes& outcomes, std::string_view content, std::size_t raw_size,
                 std::size_t max_line_bytes) {
  // Content over the limit can only be reported too long. raw_size also counts the byte-order mark
  // and the "\r", so when the raw size is over the limit but the content is within it, either
  // outcome is allowed.
  if (content.size() > max_line_bytes) {
    outcomes.may_be_too_long = true;
    return;
  }
  if (raw_size > max_line_bytes) outcomes.may_be_too_long = true;
  if (content.empty()) {
    outcomes.may_skip = true;
  } else {
    outcomes.lines.emplace_back(content);
  }
}

Outcomes outcomes_of(std::string_view raw, bool first, bool terminated,
                     std::size_t max_line_bytes) {
  std::string_view content = raw;
  if (first && content.starts_with(BYTE_ORDER_MARK)) content.remove_prefix(BYTE_ORDER_MARK.size());
  Outcomes outcomes;
  if (content.ends_with('\r')) {
    add_content(outcomes, content.substr(0, content.size() - 1), raw.size(), max_line_bytes);
    // Only an unterminated last line may keep its "\r": with limit 40, a final raw "abc\r" allows
    // either "abc" or "abc\r".
    if (!terminated) add_content(outcomes, content, raw.size(), max_line_bytes);
  } else {
    add_content(outcomes, content, raw.size(), max_line_bytes);
  }
  return outcomes;
}

bool matches(const Outcomes& outcomes, const mcp::InputItem& item) {
  // End and ReadFailed items never match any line.
  if (item.kind == Kind::TooLong) return outcomes.may_be_too_long;
  if (item.kind != Kind::Line) return false;
  for (const auto& line : outcomes.lines) {
    if (item.text == line) return true;
  }
  return false;
}

std::string describe(const mcp::InputItem& item) {
  switch (item.kind) {
    case Kind::Line: return "line \"" + item.text + "\"";
    case Kind::TooLong: return "too long";
    case Kind::End: return "end";
    case Kind::ReadFailed: return "read failed";
  }
  return "?";
}

}  // namespace

std::string compare_framing(std::string_view input, std::size_t max_line_bytes,
                            const std::vector<mcp::InputItem>& items) {
  std::size_t next_item = 0;
  std::size_t start = 0;
  bool first = true;
  // An input ending in "\n" yields no empty segment after it.
  while (start < input.size()) {
    const auto newline = input.find('\n', start);
    const bool terminated = newline != std::string_view::npos;
    const std::size_t end = terminated ? newline : input.size();
    const auto outcomes =
        outcomes_of(input.substr(start, end - start), first, terminated, max_line_bytes);
    first = false;
    start = terminated ? newline + 1 : input.size();

    const bool can_match = !outcomes.lines.empty() || outcomes.may_be_too_long;
    if (next_item < items.size() && can_match && matches(outcomes, items[next_item])) {
      ++next_item;
      continue;
    }
    if (outcomes.may_skip) continue;
    const std::string got = next_item < items.size() ? describe(items[next_item]) : "nothing";
    // end is the offset of the "\n", or the input size for an unterminated last line.
    return "line ending at byte " + std::to_string(end) + ": got " + got;
  }
  if (next_item != items.size()) return "extra item: " + describe(items[next_item]);
  return {};
}

}  // namespace plv::fuzz
