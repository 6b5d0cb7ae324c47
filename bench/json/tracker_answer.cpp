/*
 * Builds a reproducible tracker-shaped JSON tree from one Mersenne Twister seeded with 42.
 * tracker_answer drives a Generator whose issue, custom_field and user methods all draw from that
 * same random stream to pick lengths, words and value kinds. Every draw advances the shared state,
 * so the result depends on the order of calls as well as on the seed. Issues are generated before
 * users, so changing the issue count changes every user as well.
 */
#include "bench/json/tracker_answer.h"

#include <random>
#include <string>
#include <string_view>

namespace plv::json::bench {

namespace {

// Some entries hold quotes, a backslash or bytes above 0x7F, so the generated texts exercise the
// writers' escaping and their handling of non-ASCII bytes.
constexpr std::string_view WORDS[] = {
    "login",
    "fails",
    "after",
    "update",
    "caf\xC3\xA9",
    "timeout",
    "\"quoted\"",
    "server",
    "502",
    "r\xC3\xA9sum\xC3\xA9",
    "cache",
    "path/to/file",
    "\xE6\x97\xA5\xE6\x9C\xAC",
    "retry",
    "token",
    "slow",
    "query",
    "board",
    "sprint",
    "\\backslash",
};

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // Uniform over 0 to n - 1 inclusive, so n must be at least 1.
  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  std::string sentence(std::size_t words) {
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
      // Words are joined by a space, or by a newline on one draw in twelve; no separator comes
      // before the first word, and zero words give an empty string.
      if (i) text += below(12) == 0 ? "\n" : " ";
      text += WORDS[below(std::size(WORDS))];
    }
    return text;
  }

  Object typed(std::string_view type) {
    Object object;
    object.append("$type", std::string(type));
    return object;
  }

  Value user(std::size_t n) {
    Object u = typed("User");
    u.append("login", "user" + std::to_string(n));
    u.append("fullName", "User " + sentence(2));
    u.append("email", "user" + std::to_string(n) + "@example.com");
    u.append("id", "1-" + std::to_string(n));
    u.append("banned", below(20) == 0);
    return u;
  }

  Value custom_field(std::string_view name) {
    Object field = typed("SingleEnumIssueCustomField");
    field.append("name", std::string(name));
    Value value;
    // Six equally likely kinds: enum element, user, an array of 0 to 3 tags, null, period and
    // plain text (draw 5 falls to default), so readers meet a different value kind from field to
    // field.
    switch (below(6)) {
      case 0: {
        Object v = typed("EnumBundleElement");
        v.append("name", sentence(1));
        v.append("id", "67-" + std::to_string(below(1000)));
        value = std::move(v);
        break;
      }
      case 1: value = user(below(500)); break;
      case 2: {
        Array tags;
        for (std::size_t i = below(4); i > 0; --i) {
          Object tag = typed("Tag");
          tag.append("name", sentence(1));
          tags.push_back(std::move(tag));
        }
        value = std::move(tags);
        break;
      }
      case 3: value = nullptr; break;
      case 4: {
        Object period = typed("PeriodValue");
        period.append("minutes", below(10000));
        period.append("presentation", std::to_string(below(40)) + "h");
        value = std::move(period);
        break;
      }
      default: value = sentence(3); break;
    }
    field.append("value", std::move(value));
    return field;
  }

  Value issue(std::size_t n) {
    static constexpr std::string_view FIELDS[] = {"Priority",  "State",       "Assignee",
                                                  "Tags",      "Due Date",    "Estimate",
                                                  "Subsystem", "Fix versions"};
    Object issue = typed("Issue");
    issue.append("idReadable", "PRJ-" + std::to_string(n));
    issue.append("summary", sentence(6 + below(6)));
    issue.append("description", below(5) == 0 ? Value(nullptr) : Value(sentence(40 + below(80))));
    // When present, the number exceeds 32 bits, so the integer path must hold 64-bit values.
    issue.append("resolved",
                 below(3) == 0 ? Value(1700000000000 + below(1000000)) : Value(nullptr));
    Array fields;
    for (const auto name : FIELDS) fields.push_back(custom_field(name));
    issue.append("customFields", std::move(fields));
    issue.append("votes", below(50));
    // Dividing by 7 gives non-integral doubles, for example 10 / 7 = 1.4285714..., which exercises
    // the precision of number writing.
    issue.append("score", static_cast<double>(below(1000)) / 7.0);
    return issue;
  }

 private:
  std::mt19937 random_;
};

}  // namespace

Value tracker_answer(std::size_t issues, std::size_t users) {
  Generator generator(42);
  Array issue_list;
  // Issues are numbered from 1 and users from 0.
  for (std::size_t i = 0; i < issues; ++i) issue_list.push_back(generator.issue(i + 1));
  Array user_list;
  for (std::size_t i = 0; i < users; ++i) user_list.push_back(generator.user(i));
  Object answer;
  answer.append("issues", std::move(issue_list));
  answer.append("users", std::move(user_list));
  return answer;
}

}  // namespace plv::json::bench
