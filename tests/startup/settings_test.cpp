#include <gtest/gtest.h>

#include <map>
#include <string>

#include "src/startup/tracker_settings.h"
#include "tests/startup/environment_of.h"

namespace plovane {
namespace {

struct SettingsCase {
  const char* name;
  std::map<std::string, std::string> environment;
  const char* outcome;  // "URL | TOKEN", or "error: MESSAGE | CAUSE"
};

const SettingsCase SETTINGS_CASES[] = {
    {"both given",
     {{"YOUTRACK_BASE_URL", "https://tracker.example/youtrack/"}, {"YOUTRACK_TOKEN", "perm:x"}},
     "https://tracker.example/youtrack/ | perm:x"},
    {"the texts are kept as given",
     {{"YOUTRACK_BASE_URL", "HTTP://Tracker.Example:8080///"}, {"YOUTRACK_TOKEN", " t "}},
     "HTTP://Tracker.Example:8080/// |  t "},
    {"an empty token",
     {{"YOUTRACK_BASE_URL", "https://tracker.example"}, {"YOUTRACK_TOKEN", ""}},
     "https://tracker.example | "},
    {"no base URL",
     {{"YOUTRACK_TOKEN", "t"}},
     "error: YOUTRACK_BASE_URL environment variable is required | environment variable not found"},
    {"a base URL that is not UTF-8",
     {{"YOUTRACK_BASE_URL", "https://\xE9t\xE9.example"}},
     "error: YOUTRACK_BASE_URL environment variable is required | environment variable was not "
     "valid unicode: \"https://\\xE9t\\xE9.example\""},
    {"an empty base URL",
     {{"YOUTRACK_BASE_URL", ""}, {"YOUTRACK_TOKEN", "t"}},
     "error: YOUTRACK_BASE_URL is not a valid URL:  | relative URL without a base"},
    {"a relative base URL is reported before a missing token",
     {{"YOUTRACK_BASE_URL", "/youtrack"}},
     "error: YOUTRACK_BASE_URL is not a valid URL: /youtrack | relative URL without a base"},
    {"an empty host",
     {{"YOUTRACK_BASE_URL", "http://"}, {"YOUTRACK_TOKEN", "t"}},
     "error: YOUTRACK_BASE_URL is not a valid URL: http:// | empty host"},
    {"no token",
     {{"YOUTRACK_BASE_URL", "http://127.0.0.1:1"}},
     "error: YOUTRACK_TOKEN environment variable is required | environment variable not found"},
    {"a base URL that is not UTF-8, with a password",
     {{"YOUTRACK_BASE_URL", "https://u:S3cr3t\x1b@\xE9t\xE9.example"}},
     "error: YOUTRACK_BASE_URL environment variable is required | environment variable was not "
     "valid unicode: \"https://u:***@\\xE9t\\xE9.example\""},
    // Not even the bytes of a token are shown.
    {"a token that is not UTF-8",
     {{"YOUTRACK_BASE_URL", "http://127.0.0.1:1"}, {"YOUTRACK_TOKEN", "perm:S3cr3t\x80"}},
     "error: YOUTRACK_TOKEN environment variable is required | environment variable was not valid "
     "unicode"},
};

TEST(TrackerSettings, ReadsAndChecksTheVariables) {
  for (const auto& c : SETTINGS_CASES) {
    SCOPED_TRACE(c.name);
    const auto settings = read_tracker_settings(environment_of(c.environment));
    std::string text;
    if (settings) {
      text = settings->base_url + " | " + settings->token;
    } else {
      text = "error: " + settings.error().message;
      for (const auto& cause : settings.error().causes) text += " | " + cause;
    }
    EXPECT_EQ(text, c.outcome);
  }
}

struct BaseUrlCase {
  const char* base_url;
  const char* outcome;  // the base URL kept, or "error: SHOWN URL | CAUSE"
};

// Only a URL that request paths can follow passes; every text of the error shows the URL with
// its password hidden and its control characters escaped, whatever made it fail.
const BaseUrlCase BASE_URL_CASES[] = {
    {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
    {"HTTPS://u:pw@tracker.example/youtrack/", "HTTPS://u:pw@tracker.example/youtrack/"},
    // What libcurl cannot read, or reads with another host, would send no request, or send the
    // token elsewhere.
    {"http:tracker.example",
     "error: http:tracker.example | the HTTP client cannot read it: Unsupported number of slashes "
     "following scheme"},
    {"http://tracker.example:8080\\@other.example/",
     "error: http://tracker.example:***@other.example/ | the HTTP client reads another host in it, "
     "so requests would not go where it points; percent-encode any `@`, `:`, `/` or `\\` in its "
     "user name or password"},
    {"http://tracker.example/\x01",
     "error: http://tracker.example/\\u{1} | the HTTP client cannot "
     "read it: Bad path"},
    {"http://Tracker.EXAMPLE:80/", "http://Tracker.EXAMPLE:80/"},
    {"https://[0::1]:443", "https://[0::1]:443"},
    {"http://0x7f.1:8080", "http://0x7f.1:8080"},
    {"http://tr%61cker.example", "http://tr%61cker.example"},
    {"https://tracker.example/a%3Fb%23c", "https://tracker.example/a%3Fb%23c"},
    {"ftp://files.example",
     "error: ftp://files.example | unsupported scheme ftp; expected `http` or `https`"},
    {"u:pw@host", "error: u:***@host | unsupported scheme u; expected `http` or `https`"},
    {"mailto:x@example.com",
     "error: mailto:***@example.com | unsupported scheme mailto; expected `http` or `https`"},
    {"file:///srv/tracker",
     "error: file:///srv/tracker | unsupported scheme file; expected `http` or `https`"},
    {"http://host/?x=1", "error: http://host/?x=1 | a base URL cannot have a query"},
    {"http://host?", "error: http://host? | a base URL cannot have a query"},
    {"https://u:pw@host/#frag",
     "error: https://u:***@host/#frag | a base URL cannot have a fragment"},
    {"http://host#", "error: http://host# | a base URL cannot have a fragment"},
    {"http://host/?x#y", "error: http://host/?x#y | a base URL cannot have a query"},
    {"http://u:S3cr3tPw@127.0.0.1:99999",
     "error: http://u:***@127.0.0.1:99999 | invalid port number"},
    {"http://u:pw@", "error: http://u:***@ | empty host"},
    {"ftp://h/\x1b[31m\x07",
     "error: ftp://h/\\u{1b}[31m\\u{7} | unsupported scheme ftp; expected `http` or `https`"},
    {"http://u:p\x1b]0;x\x07@h:99999/\n", "error: http://u:***@h:99999/\\n | invalid port number"},
    {"\x1bhttp://u:pw@h:99999", "error: \\u{1b}http://u:***@h:99999 | invalid port number"},
    {"\x1b[2Jhttp://h", "error: \\u{1b}[2Jhttp://h | relative URL without a base"},
    {" ht\ttp://u:pw@h/?", "error:  ht\ttp://u:***@h/? | a base URL cannot have a query"},
    {" ht\ttp://u:pw@h/", "error:  ht\ttp://u:***@h/ | the HTTP client cannot read it: Bad scheme"},
};

TEST(TrackerSettings, TakesOnlyABaseUrlThatRequestPathsCanFollow) {
  for (const auto& c : BASE_URL_CASES) {
    SCOPED_TRACE(c.base_url);
    const auto settings = read_tracker_settings(
        environment_of({{"YOUTRACK_BASE_URL", c.base_url}, {"YOUTRACK_TOKEN", "t"}}));
    std::string text;
    if (settings) {
      text = settings->base_url;
    } else {
      constexpr std::string_view PREFIX = "YOUTRACK_BASE_URL is not a valid URL: ";
      const auto& error = settings.error();
      ASSERT_TRUE(error.message.starts_with(PREFIX)) << error.message;
      ASSERT_EQ(error.causes.size(), 1u);
      text = "error: " + error.message.substr(PREFIX.size()) + " | " + error.causes[0];
    }
    EXPECT_EQ(text, c.outcome);
  }
}

struct DebugFormCase {
  const char* bytes;
  const char* form;
};

const DebugFormCase DEBUG_FORM_CASES[] = {
    {"", "\"\""},
    {"\xFF", "\"\\xFF\""},
    {"a\xFF"
     "b",
     "\"a\\xFFb\""},
    // A broken sequence shows each of its bytes; what follows it reads on.
    {"\xE2\x82"
     "A",
     "\"\\xE2\\x82A\""},
    {"\xF0\x9F\x98", "\"\\xF0\\x9F\\x98\""},
    {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},
    // Around the bad bytes, text is written in its quoted form, the apostrophe escaped too.
    {"it's \"q\"\t\\\xC3\xA9\xFE", "\"it\\'s \\\"q\\\"\\t\\\\\xC3\xA9\\xFE\""},
    {"\xC2\xA0\xFF", "\"\\u{a0}\\xFF\""},
};

TEST(OsTextDebugForm, EscapesBytesThatAreNotUtf8) {
  for (const auto& c : DEBUG_FORM_CASES) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(os_text_debug_form(c.bytes), c.form);
  }
}

}  // namespace
}  // namespace plovane
