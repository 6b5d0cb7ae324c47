/*
 * Collects the bytes of the current line in pending_ and turns them into an InputItem at each line
 * end. The bytes of an oversized line are dropped as they arrive.
 */
#include "platform/mcp/line_splitter.h"

namespace plv::mcp {

namespace {
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
}

void LineSplitter::append(std::string_view piece) {
  if (overflowed_) return;
  // One byte of slack for the "\r" that may end the line and is dropped later.
  if (pending_.size() + piece.size() > max_line_bytes_ + 1) {
    overflowed_ = true;
    pending_.clear();
    pending_.shrink_to_fit();
    return;
  }
  pending_ += piece;
}

std::optional<InputItem> LineSplitter::take_line() {
  if (overflowed_) {
    // Reset so that the next line starts fresh.
    overflowed_ = false;
    at_stream_start_ = false;
    return InputItem{.kind = InputItem::Kind::TooLong, .text = {}};
  }
  std::string line = std::move(pending_);
  pending_.clear();
  if (at_stream_start_) {
    at_stream_start_ = false;
    if (std::string_view(line).starts_with(BYTE_ORDER_MARK)) line.erase(0, BYTE_ORDER_MARK.size());
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return std::nullopt;
  // This rejects a line like "abcde" that used the "\r" slack without ending in "\r".
  if (line.size() > max_line_bytes_) return InputItem{.kind = InputItem::Kind::TooLong, .text = {}};
  return InputItem{.kind = InputItem::Kind::Line, .text = std::move(line)};
}

}  // namespace plv::mcp
