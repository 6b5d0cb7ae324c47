/*
 * Feeds byte chunks to the line splitter and checks the items it hands out. Lines come without
 * their line end, empty lines are skipped, a leading byte-order mark is removed, and a line over
 * the limit is reported once as its own kind.
 */
#include "platform/mcp/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plv::mcp {
namespace {

// Items written as text: a line as itself, the others by their kind.
std::vector<std::string> split(const std::vector<std::string>& chunks, std::size_t limit = 64) {
  LineSplitter splitter(limit);
  std::vector<std::string> items;
  const auto keep = [&](InputItem&& item) {
    items.push_back(item.kind == InputItem::Kind::Line ? item.text : "<too long>");
  };
  for (const auto& chunk : chunks) splitter.feed(chunk, keep);
  // feed() hands out items through the callback as it finds them; finish() then yields a last line
  // that had no line end, if there is one.
  if (auto last = splitter.finish()) keep(std::move(*last));
  return items;
}

struct SplitCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> items;
};

// A byte-order mark is removed only at the very first byte of the stream, even when it arrives
// split over chunks. A second mark, or one after any line end, stays in the line. Only one
// carriage return before a line feed is dropped.
const SplitCase SPLIT_CASES[] = {
    {"plain lines", {"a\nb\n"}, {"a", "b"}},
    {"one carriage return dropped", {"a\r\nb\r\r\n"}, {"a", "b\r"}},
    {"empty lines skipped", {"\n\r\n\na\n\n"}, {"a"}},
    {"a line across chunks", {"ab", "c", "d\nef", "\n"}, {"abcd", "ef"}},
    {"a carriage return split from its line feed", {"a\r", "\nb\n"}, {"a", "b"}},
    {"the last line needs no line end", {"a\nb"}, {"a", "b"}},
    {"the last line without line end loses its carriage return", {"a\r"}, {"a"}},
    {"a byte-order mark at the start", {"\xEF\xBB\xBF{}\n"}, {"{}"}},
    {"a byte-order mark across chunks", {"\xEF", "\xBB", "\xBF{}\n"}, {"{}"}},
    {"a byte-order mark alone on the first line", {"\xEF\xBB\xBF\n{}\n"}, {"{}"}},
    {"only the first mark", {"\xEF\xBB\xBF\xEF\xBB\xBFx\n"}, {"\xEF\xBB\xBFx"}},
    {"a mark after the start stays",
     {"a\n\xEF\xBB\xBF"
      "b\n"},
     {"a",
      "\xEF\xBB\xBF"
      "b"}},
    {"a mark after an empty first line stays", {"\n\xEF\xBB\xBFx\n"}, {"\xEF\xBB\xBFx"}},
    {"nothing at all", {}, {}},
    {"NUL bytes are kept", {std::string("a\0b\n", 4)}, {std::string("a\0b", 3)}},
};

TEST(LineSplitter, CutsTheStreamIntoLines) {
  for (const auto& c : SPLIT_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split(c.chunks), c.items);
  }
}

TEST(LineSplitter, ReportsALineOverTheLimitOnceAndGoesOn) {
  const std::string at_limit(8, 'x');
  const std::string over_limit(9, 'y');
  // Eight x's followed by CR LF still fit a limit of 8, so the dropped carriage return does not
  // count toward the limit.
  EXPECT_EQ(split({at_limit + "\r\n" + over_limit + "\nok\n"}, 8),
            (std::vector<std::string>{at_limit, "<too long>", "ok"}));
  // Arriving in pieces, far over the limit, and without a line end at the close.
  std::vector<std::string> pieces(100, std::string(1000, 'z'));
  pieces.push_back("\nafter\n");
  pieces.push_back(std::string(5000, 'w'));
  // The 100,000 z's spread over 100 chunks give one report, not one per chunk. The 5000 w's left
  // open at the close are reported by finish().
  EXPECT_EQ(split(pieces, 8), (std::vector<std::string>{"<too long>", "after", "<too long>"}));
}

}  // namespace
}  // namespace plv::mcp
