/*
 * Checks is_unprintable against a table of code points, one per row, grouped by the Unicode class
 * that makes them unprintable. Printable letters, symbols and emoji sit beside controls, format
 * characters, private use, unassigned points, separators and grapheme extenders.
 */
#include "platform/text/char_class.h"

#include <gtest/gtest.h>

namespace plv::text {
namespace {

struct ClassCase {
  char32_t c;
  bool unprintable;
};

// The row for U+0903 shows that the rule is the Grapheme_Extend property, not every combining
// mark.
constexpr ClassCase CLASS_CASES[] = {
    {U' ', false},      {U'a', false},         {U'\'', false},         {U'~', false},
    {U'\u00E9', false}, {U'\u65E5', false},    {U'\U0001F600', false}, {U'\0', true},
    {U'\t', true},      {U'\x7F', true},       {U'\u0085', true},                              // Cc
    {U'\u00AD', true},  {U'\u200D', true},     {U'\uFEFF', true},      {U'\U000E0001', true},  // Cf
    {U'\uE000', true},  {U'\U000F0000', true},                                                 // Co
    {U'\u0378', true},  {U'\uFFFF', true},     {U'\U0010FFFF', true},                          // Cn
    {U'\u2028', true},  {U'\u2029', true},                         // Zl Zp
    {U'\u00A0', true},  {U'\u3000', true},     {U'\u2003', true},  // Zs
    {U'\u0301', true},  {U'\u200C', true},     {U'\uFE0F', true},  // Grapheme_Extend
    {U'\u0903', false},  // a spacing mark (Mc) is not Grapheme_Extend and prints
};

TEST(IsUnprintable, FollowsTheCharacterClasses) {
  for (const auto& c : CLASS_CASES) {
    // The trace prints the code point as a decimal number, so a failure names the row.
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(is_unprintable(c.c), c.unprintable);
  }
}

}  // namespace
}  // namespace plv::text
