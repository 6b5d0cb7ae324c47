/*
 * Checks BodyBuffer against a plain string. Each case builds a body, sometimes reserves its length
 * first, and appends it in PIECE-sized chunks. It then expects the same size, the same bytes from
 * take(), and a size of zero afterwards.
 */
#include "platform/http/body_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace plv::http::detail {
namespace {

// Bodies of several shapes, appended in pieces of libcurl's size, come out whole and in order.
struct BodyCase {
  std::size_t bytes;
  std::size_t reserved;  // a known length, or 0
};

constexpr std::size_t PIECE = 16 * 1024;
// The cases cover an empty body, a short one, exactly one BLOCK_BYTES and one byte past it,
// exactly FIRST_BLOCK_BYTES, several blocks past the first, and a body whose length was reserved
// in advance.
constexpr BodyCase BODY_CASES[] = {
    {0, 0},
    {10, 0},
    {BodyBuffer::BLOCK_BYTES, 0},
    {BodyBuffer::BLOCK_BYTES + 1, 0},
    {BodyBuffer::FIRST_BLOCK_BYTES, 0},
    {BodyBuffer::FIRST_BLOCK_BYTES + 3 * BodyBuffer::BLOCK_BYTES + 12345, 0},
    {3 * BodyBuffer::BLOCK_BYTES + 12345, 3 * BodyBuffer::BLOCK_BYTES + 12345},
};

TEST(BodyBuffer, PiecesComeOutWholeAndInOrder) {
  for (const BodyCase& c : BODY_CASES) {
    SCOPED_TRACE(c.bytes);
    std::string expected;
    // The letters cycle in steps of 7, so neighbouring bytes differ: i=0 gives 'a', i=1 gives 'h',
    // and i=4 gives 'c', because 28 % 26 = 2.
    for (std::size_t i = 0; i < c.bytes; ++i) expected += static_cast<char>('a' + (i * 7) % 26);
    BodyBuffer body;
    if (c.reserved > 0) body.reserve(c.reserved);
    for (std::size_t at = 0; at < expected.size(); at += PIECE) {
      // The last piece is whatever remains, so a 10-byte body goes in as one append of 10.
      body.append(expected.data() + at, std::min(PIECE, expected.size() - at));
    }
    EXPECT_EQ(body.size(), expected.size());
    EXPECT_EQ(body.take(), expected);
    EXPECT_EQ(body.size(), 0U);
  }
}

}  // namespace
}  // namespace plv::http::detail
