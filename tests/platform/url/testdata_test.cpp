// The web-platform URL suites of tests/data/url, read at run time: every absolute case of
// urltestdata.json and every domain of toascii.json, put as the host of an https URL.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json/reader.h"
#include "platform/url/parser.h"
#include "platform/url/url_check.h"

namespace {

using plv::json::Value;

std::optional<Value> load_suite(const std::string& name) {
  const char* dir = std::getenv("PLV_TESTDATA_DIR");
  if (dir == nullptr) {
    ADD_FAILURE() << "PLV_TESTDATA_DIR is not set";
    return std::nullopt;
  }
  const std::string path = std::string(dir) + "/url/" + name;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "cannot open " << path;
    return std::nullopt;
  }
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  auto value = plv::json::parse(text);
  if (!value) {
    ADD_FAILURE() << path << ": " << value.error().to_string();
    return std::nullopt;
  }
  if (!value->is_array()) {
    ADD_FAILURE() << path << " does not hold an array";
    return std::nullopt;
  }
  return std::move(*value);
}

// A member that the suite gives as a string; the empty text when it is absent or not a string.
std::string string_member(const plv::json::Object& entry, std::string_view key) {
  const Value* value = entry.find(key);
  return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

std::string port_text(const std::optional<std::uint16_t>& port) {
  return port ? std::to_string(*port) : std::string();
}

TEST(UrlTestData, AbsoluteCasesAreAcceptedOrRefusedAsListed) {
  const auto suite = load_suite("urltestdata.json");
  ASSERT_TRUE(suite.has_value());
  std::size_t accepted = 0;
  std::size_t refused = 0;
  for (const Value& item : suite->as_array()) {
    if (!item.is_object()) continue;  // a comment line
    const auto& entry = item.as_object();
    const Value* base = entry.find("base");
    if (base == nullptr || !base->is_null()) continue;

    const std::string input = string_member(entry, "input");
    SCOPED_TRACE("input: " + input);
    const Value* failure = entry.find("failure");
    const bool must_fail =
        failure != nullptr && failure->kind() == plv::json::Kind::Bool && failure->as_bool();
    const auto checked = plv::url::check(input);
    if (must_fail) {
      ++refused;
      EXPECT_FALSE(checked.has_value());
      continue;
    }
    ++accepted;
    EXPECT_TRUE(checked.has_value()) << checked.error();
    const auto parts = plv::url::parse_absolute(input);
    if (!parts) continue;
    EXPECT_EQ(parts->scheme + ":", string_member(entry, "protocol"));
    EXPECT_EQ(parts->host.value_or(""), string_member(entry, "hostname"));
    EXPECT_EQ(port_text(parts->port), string_member(entry, "port"));
    // The serialized form keeps a '?' or '#' that starts an empty query or fragment, which the
    // "search" and "hash" members leave out; a '?' or '#' anywhere else is percent-encoded.
    const std::string href = string_member(entry, "href");
    const std::size_t hash = href.find('#');
    EXPECT_EQ(parts->has_fragment, hash != std::string::npos);
    EXPECT_EQ(parts->has_query, href.substr(0, hash).find('?') != std::string::npos);
  }
  EXPECT_GT(accepted, 0u);
  EXPECT_GT(refused, 0u);
}

TEST(UrlTestData, DomainsConvertToAsciiAsListed) {
  const auto suite = load_suite("toascii.json");
  ASSERT_TRUE(suite.has_value());
  std::size_t cases = 0;
  for (const Value& item : suite->as_array()) {
    if (!item.is_object()) continue;
    const auto& entry = item.as_object();
    const std::string input = string_member(entry, "input");
    const Value* output = entry.find("output");
    ASSERT_NE(output, nullptr);
    SCOPED_TRACE("domain: " + input);
    ++cases;

    const auto parts = plv::url::parse_absolute("https://" + input + "/");
    if (output->is_null()) {
      EXPECT_FALSE(parts.has_value()) << parts->host.value_or("");
      continue;
    }
    EXPECT_TRUE(parts.has_value()) << static_cast<int>(parts.error());
    if (parts) {
      EXPECT_EQ(parts->host, output->as_string());
    }
  }
  EXPECT_GT(cases, 0u);
}

}  // namespace
