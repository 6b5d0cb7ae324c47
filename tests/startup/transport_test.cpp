#include "src/startup/transport.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <map>
#include <string>
#include <vector>

#include "tests/startup/environment_of.h"

namespace plovane {
namespace {

// The outcome as text: the transport's name, or the error's message and causes.
std::string text_of(const std::expected<Transport, StartupError>& outcome) {
  if (outcome) return *outcome == Transport::Stdio ? "stdio" : "http";
  std::string text = "error: " + outcome.error().message;
  for (const auto& cause : outcome.error().causes) text += " | " + cause;
  return text;
}

struct ParseCase {
  const char* value;
  const char* outcome;
};

const ParseCase PARSE_CASES[] = {
    {"stdio", "stdio"},
    {"STDIO", "stdio"},
    {"  Stdio\t", "stdio"},
    {"\xE3\x80\x80stdio\xC2\xA0", "stdio"},  // ideographic and no-break spaces are white space
    {"\r\nhttp\n", "http"},
    {"HtTp", "http"},
    {"", "error: unknown transport ; expected `stdio` or `http`"},
    {"   ", "error: unknown transport ; expected `stdio` or `http`"},
    {" FTP ", "error: unknown transport ftp; expected `stdio` or `http`"},
    {"std io", "error: unknown transport std io; expected `stdio` or `http`"},
    // Only ASCII letters are lower-cased.
    {"\xC3\x89tdio", "error: unknown transport \xC3\x89tdio; expected `stdio` or `http`"},
    {"stdio\xE2\x80\x8B", "error: unknown transport stdio\xE2\x80\x8B; expected `stdio` or `http`"},
};

TEST(ParseTransport, TrimsLowerCasesAndNamesTheTransport) {
  for (const auto& c : PARSE_CASES) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(text_of(parse_transport(c.value)), c.outcome);
  }
}

struct SelectCase {
  const char* name;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
  const char* outcome;
};

const SelectCase SELECT_CASES[] = {
    {"nothing given", {}, {}, "stdio"},
    {"the variable", {}, {{"PLV_TRANSPORT", " Http "}}, "http"},
    {"an empty variable",
     {},
     {{"PLV_TRANSPORT", ""}},
     "error: unknown transport ; expected `stdio` or `http`"},
    {"a variable that is not UTF-8",
     {},
     {{"PLV_TRANSPORT", "\xFF"}},
     "error: reading PLV_TRANSPORT | environment variable was not valid unicode: \"\\xFF\""},
    {"option and value", {"--transport", "http"}, {}, "http"},
    {"option joined to its value", {"--transport=stdio"}, {}, "stdio"},
    {"the joined value may hold '='",
     {"--transport==stdio"},
     {},
     "error: unknown transport =stdio; expected `stdio` or `http`"},
    {"the option wins over the variable",
     {"--transport", "stdio"},
     {{"PLV_TRANSPORT", "\xFF"}},
     "stdio"},
    {"the option as the last argument",
     {"serve", "--transport"},
     {{"PLV_TRANSPORT", "stdio"}},
     "error: `--transport` requires a value (`stdio` or `http`)"},
    {"the value is taken whatever it looks like",
     {"--transport", "--transport=http"},
     {},
     "error: unknown transport --transport=http; expected `stdio` or `http`"},
    {"the first option ends the scan",
     {"--transport=ftp", "--transport", "stdio"},
     {},
     "error: unknown transport ftp; expected `stdio` or `http`"},
    {"arguments after the option are not looked at", {"--transport=stdio", "\xFF"}, {}, "stdio"},
    {"other arguments are ignored",
     {"-t", "http", "--transport-mode=http", "--TRANSPORT=http", "-transport", "http"},
     {{"PLV_TRANSPORT", "http"}},
     "http"},
};

TEST(SelectTransport, TheFirstOptionDecidesThenTheVariable) {
  for (const auto& c : SELECT_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_of(select_transport(c.arguments, environment_of(c.environment))), c.outcome);
  }
}

TEST(SelectTransportDeathTest, AnArgumentThatIsNotUtf8IsAFatalStop) {
  const std::vector<std::string> before{"ok", "\xC0\xAF", "--transport=stdio"};
  EXPECT_DEATH((void)select_transport(before, environment_of({})),
               "command-line argument is not valid unicode: \"\\\\xC0\\\\xAF\"");
  const std::vector<std::string> value{"--transport", "std\xFF"};
  EXPECT_DEATH((void)select_transport(value, environment_of({})), "not valid unicode");
}

TEST(TransportErrors, HaveTheirFixedTexts) {
  EXPECT_EQ(missing_transport_value_error(),
            (StartupError{.message = "`--transport` requires a value (`stdio` or `http`)",
                          .causes = {}}));
  asio::io_context io;
  auto refusal = asio::co_spawn(io, http_transport_error(), asio::use_future);
  io.run();
  EXPECT_EQ(refusal.get(),
            (StartupError{.message = "the `http` transport is not yet implemented (tracked in "
                                     "PLV-6); run with `--transport stdio` (the default)",
                          .causes = {}}));
}

}  // namespace
}  // namespace plovane
