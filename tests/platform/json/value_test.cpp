/*
 * Checks the JSON tree types. Object keeps its members in insertion order: set replaces a value in
 * place, append adds duplicates, and equality depends on order. Value takes its Kind from the
 * constructor argument. A non-negative signed integer is stored as Unsigned, and an integer never
 * equals a float of the same amount.
 */
#include "platform/json/value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace plv::json {
namespace {

// Setting "a" again keeps it in first place and gives it the value "again", so the size stays 2.
// find matches keys exactly, so "A" and the missing "c" both give null.
TEST(Object, SetKeepsTheFirstPlaceAndReplacesTheValue) {
  Object object;
  object.set("a", 1);
  object.set("b", 2);
  object.set("a", "again");
  ASSERT_EQ(object.size(), 2u);
  EXPECT_EQ(object.begin()->first, "a");
  EXPECT_EQ(object.begin()->second, Value("again"));
  ASSERT_NE(object.find("b"), nullptr);
  EXPECT_EQ(*object.find("b"), Value(2));
  EXPECT_EQ(object.find("c"), nullptr);
  EXPECT_EQ(object.find("A"), nullptr);
}

// With two "ok" members, find returns the first one appended, which holds true.
TEST(Object, AppendDoesNotLookForEarlierKeys) {
  Object object;
  object.append("ok", true);
  object.append("ok", false);
  EXPECT_EQ(object.size(), 2u);
  EXPECT_EQ(*object.find("ok"), Value(true));
}

// ab and ba hold the same pairs in a different order and compare unequal. Building with set, when
// every key is new, gives the same sequence as append, so ab equals ab_again.
TEST(Object, EqualityFollowsOrder) {
  Object ab;
  ab.append("a", 1);
  ab.append("b", 2);
  Object ba;
  ba.append("b", 2);
  ba.append("a", 1);
  EXPECT_NE(ab, ba);
  Object ab_again;
  ab_again.set("a", 1);
  ab_again.set("b", 2);
  EXPECT_EQ(ab, ab_again);
}

TEST(Value, NonNegativeSignedIntegersAreUnsigned) {
  EXPECT_EQ(Value(5).kind(), Kind::Unsigned);
  EXPECT_EQ(Value(std::int64_t{0}).kind(), Kind::Unsigned);
  // Because int64 5 is stored as Unsigned, it compares equal to uint64 5.
  EXPECT_EQ(Value(std::int64_t{5}), Value(std::uint64_t{5}));
  EXPECT_EQ(Value(-5).kind(), Kind::Negative);
  EXPECT_EQ(Value(-5).as_negative(), -5);
  EXPECT_EQ(Value(std::numeric_limits<std::int64_t>::min()).as_negative(),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Value(5u).as_unsigned(), 5u);
}

TEST(Value, KindsOfEachConstructor) {
  EXPECT_EQ(Value().kind(), Kind::Null);
  EXPECT_EQ(Value(nullptr).kind(), Kind::Null);
  EXPECT_EQ(Value(true).kind(), Kind::Bool);
  EXPECT_EQ(Value(1.0).kind(), Kind::Float);
  EXPECT_EQ(Value("text").kind(), Kind::String);
  EXPECT_EQ(Value(std::string_view("text")).kind(), Kind::String);
  EXPECT_EQ(Value(std::string("text")).kind(), Kind::String);
  EXPECT_EQ(Value(Array{}).kind(), Kind::Array);
  EXPECT_EQ(Value(Object{}).kind(), Kind::Object);
  // An integer and a float of the same amount are different values.
  EXPECT_NE(Value(1), Value(1.0));
}

}  // namespace
}  // namespace plv::json
