// Start-up and shutdown of the built server: configuration errors, the start event, the log
// filter and colours, signals and the end of input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/plovane_process.h"

namespace e2e {
namespace {

constexpr const char* TIMESTAMP = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)";

// The start event without colours, for a base URL given as a regular expression.
std::string start_line_pattern(const std::string& instance = R"(http://127\.0\.0\.1:1)") {
  return std::string(TIMESTAMP) + "  INFO plovane: starting plovane on stdio instance=" + instance +
         "\n";
}

struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, const char*>> environment;  // null value: unset
  const char* report;                                            // all of standard error
};

const FailureCase FAILURE_CASES[] = {
    {"transport option without value",
     {"--transport"},
     {{"PLV_TRANSPORT", "stdio"}},
     "Error: `--transport` requires a value (`stdio` or `http`)\n"},
    {"only the first option counts",
     {"--transport=ftp", "--transport", "stdio"},
     {},
     "Error: unknown transport ftp; expected `stdio` or `http`\n"},
    {"empty option value",
     {"--transport="},
     {},
     "Error: unknown transport ; expected `stdio` or `http`\n"},
    {"http on the command line before any tracker setting",
     {"--transport", "http"},
     {{"YOUTRACK_BASE_URL", nullptr}, {"YOUTRACK_TOKEN", nullptr}},
     "Error: the `http` transport is not yet implemented (tracked in PLV-6); run with "
     "`--transport stdio` (the default)\n"},
    {"http from the environment, trimmed and lower-cased",
     {},
     {{"PLV_TRANSPORT", " HTTP "}, {"YOUTRACK_BASE_URL", nullptr}, {"YOUTRACK_TOKEN", nullptr}},
     "Error: the `http` transport is not yet implemented (tracked in PLV-6); run with "
     "`--transport stdio` (the default)\n"},
    {"transport variable not UTF-8",
     {},
     {{"PLV_TRANSPORT", "std\xFFio"}},
     "Error: reading PLV_TRANSPORT\n\nCaused by:\n    environment variable was not valid "
     "unicode: \"std\\xFFio\"\n"},
    {"base URL unset",
     {},
     {{"YOUTRACK_BASE_URL", nullptr}},
     "Error: YOUTRACK_BASE_URL environment variable is required\n\nCaused by:\n    environment "
     "variable not found\n"},
    {"base URL not UTF-8",
     {},
     {{"YOUTRACK_BASE_URL", "http://\xC3(x'"}},
     "Error: YOUTRACK_BASE_URL environment variable is required\n\nCaused by:\n    environment "
     "variable was not valid unicode: \"http://\\xC3(x\\'\"\n"},
    {"base URL empty",
     {},
     {{"YOUTRACK_BASE_URL", ""}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: \n\nCaused by:\n    relative URL without a "
     "base\n"},
    {"base URL without a scheme, token missing too",
     {},
     {{"YOUTRACK_BASE_URL", "tracker.example/youtrack"}, {"YOUTRACK_TOKEN", nullptr}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: tracker.example/youtrack\n\nCaused by:\n    "
     "relative URL without a base\n"},
    {"base URL with a bad port",
     {},
     {{"YOUTRACK_BASE_URL", "http://tracker.example:99999/"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: http://tracker.example:99999/\n\nCaused "
     "by:\n    invalid port number\n"},
    {"base URL with another scheme",
     {},
     {{"YOUTRACK_BASE_URL", "ftp://files.example/"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: ftp://files.example/\n\nCaused by:\n    "
     "unsupported scheme ftp; expected `http` or `https`\n"},
    {"base URL that is a user and password without a scheme",
     {},
     {{"YOUTRACK_BASE_URL", "u:pw@host"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: u:***@host\n\nCaused by:\n    "
     "unsupported scheme u; expected `http` or `https`\n"},
    {"base URL with a query",
     {},
     {{"YOUTRACK_BASE_URL", "http://127.0.0.1:1/?x=1"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: http://127.0.0.1:1/?x=1\n\nCaused by:\n    "
     "a base URL cannot have a query\n"},
    {"base URL with an empty fragment",
     {},
     {{"YOUTRACK_BASE_URL", "http://127.0.0.1:1/#"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: http://127.0.0.1:1/#\n\nCaused by:\n    "
     "a base URL cannot have a fragment\n"},
    {"invalid base URL with a password",
     {},
     {{"YOUTRACK_BASE_URL", "http://u:S3cr3tPw@127.0.0.1:99999"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: http://u:***@127.0.0.1:99999\n\nCaused "
     "by:\n    invalid port number\n"},
    {"base URL with terminal controls",
     {},
     {{"YOUTRACK_BASE_URL", "ftp://h/\x1b[2J\x1b]0;title\x07"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: ftp://h/\\u{1b}[2J\\u{1b}]0;title\\u{7}"
     "\n\nCaused by:\n    unsupported scheme ftp; expected `http` or `https`\n"},
    // Texts that do not parse, or that libcurl reads otherwise, hide all that may be a password.
    {"a password with a slash",
     {},
     {{"YOUTRACK_BASE_URL", "http://admin:pa/ss@host"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: http://admin:***@host\n\nCaused by:\n    "
     "invalid port number\n"},
    {"a password with a number sign",
     {},
     {{"YOUTRACK_BASE_URL", "http://admin:pa#ss@host"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: http://admin:***@host\n\nCaused by:\n    "
     "invalid port number\n"},
    {"a password with a question mark",
     {},
     {{"YOUTRACK_BASE_URL", "http://admin:pa?ss@host"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: http://admin:***@host\n\nCaused by:\n    "
     "invalid port number\n"},
    {"a numeric password before a backslash",
     {},
     {{"YOUTRACK_BASE_URL", "http://admin:1234\\@host/"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: http://admin:***@host/\n\nCaused by:\n    "
     "the HTTP client reads another host in it, so requests would not go where it points; "
     "percent-encode any `@`, `:`, `/` or `\\` in its user name or password\n"},
    {"the URL in quotes",
     {},
     {{"YOUTRACK_BASE_URL", "\"https://admin:s3cr3t@host\""}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: \"https://admin:***@host\"\n\nCaused by:\n    "
     "relative URL without a base\n"},
    {"the URL in angle brackets",
     {},
     {{"YOUTRACK_BASE_URL", "<https://admin:s3cr3t@host>"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: <https://admin:***@host>\n\nCaused by:\n    "
     "relative URL without a base\n"},
    {"the variable's name pasted with it",
     {},
     {{"YOUTRACK_BASE_URL", "YOUTRACK_BASE_URL=https://admin:s3cr3t@host"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: YOUTRACK_BASE_URL=https://admin:***@host\n\n"
     "Caused by:\n    relative URL without a base\n"},
    {"no colon after the scheme",
     {},
     {{"YOUTRACK_BASE_URL", "https//admin:s3cr3t@host"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: https//admin:***@host\n\nCaused by:\n    "
     "relative URL without a base\n"},
    {"a misspelt scheme without its colon",
     {},
     {{"YOUTRACK_BASE_URL", "htps//admin:s3cr3t@host"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: htps//admin:***@host\n\nCaused by:\n    "
     "relative URL without a base\n"},
    {"a password that begins with a slash, no scheme",
     {},
     {{"YOUTRACK_BASE_URL", "admin:/s3cr3t@host"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: admin:***@host\n\nCaused by:\n    "
     "unsupported scheme admin; expected `http` or `https`\n"},
    {"a space before the scheme, which libcurl refuses",
     {},
     {{"YOUTRACK_BASE_URL", " http://u:S3cr3tPw@127.0.0.1:1"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL:  http://u:***@127.0.0.1:1\n\nCaused by:\n    "
     "the HTTP client cannot read it: Bad scheme\n"},
    {"a tab in the scheme, which libcurl refuses",
     {},
     {{"YOUTRACK_BASE_URL", "ht\ttp://u:S3cr3tPw@127.0.0.1:1"}},
     "Error: YOUTRACK_BASE_URL is not a valid URL: ht\ttp://u:***@127.0.0.1:1\n\nCaused by:\n    "
     "the HTTP client cannot read it: Bad scheme\n"},
    {"token unset",
     {},
     {{"YOUTRACK_TOKEN", nullptr}},
     "Error: YOUTRACK_TOKEN environment variable is required\n\nCaused by:\n    environment "
     "variable not found\n"},
    {"token not UTF-8",
     {},
     {{"YOUTRACK_TOKEN", "perm:\xFE"}},
     "Error: YOUTRACK_TOKEN environment variable is required\n\nCaused by:\n    environment "
     "variable was not valid unicode\n"},
    {"base URL not UTF-8, with a password",
     {},
     {{"YOUTRACK_BASE_URL", "http://u:S3cr3tPw@127.0.0.1:1/\xFF"}},
     "Error: YOUTRACK_BASE_URL environment variable is required\n\nCaused by:\n    environment "
     "variable was not valid unicode: \"http://u:***@127.0.0.1:1/\\xFF\"\n"},
};

TEST(Startup, ConfigurationErrorsAreReportedWithStatusOne) {
  for (const auto& c : FAILURE_CASES) {
    SCOPED_TRACE(c.name);
    Launch launch{.arguments = c.arguments};
    for (const auto& [name, value] : c.environment) {
      if (value == nullptr) {
        launch.without(name);
      } else {
        launch.with(name, value);
      }
    }
    auto server = start_plovane(launch);
    ASSERT_TRUE(server->started());
    EXPECT_EQ(server->err().read_to_end(PROMPTLY), c.report);
    EXPECT_EQ(server->wait(PROMPTLY), exited_with(1));
    // Start-up errors come before standard input is read or anything is answered.
    EXPECT_EQ(server->out().read_to_end(PROMPTLY), "");
  }
}

TEST(Startup, InputClosedBeforeInitializeFailsTheHandshake) {
  auto server = start_plovane(Launch{}.with("PLV_LOG", ""));
  server->close_input();
  EXPECT_EQ(server->err().read_to_end(PROMPTLY), "Error: connection closed: initialize request\n");
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(1));
}

struct AcceptedCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;
};

const AcceptedCase ACCEPTED_CASES[] = {
    {"option and value", {"--transport", "stdio"}, {}},
    {"option joined to its value", {"--transport=stdio"}, {}},
    {"blanks and capitals", {"--transport=  STDIO "}, {}},
    {"capitalised value", {"--transport", "Stdio"}, {}},
    {"other arguments are ignored", {"-t", "http", "--transport-mode=x", "serve"}, {}},
    {"the option wins over the variable, which is not read",
     {"--transport", "stdio"},
     {{"PLV_TRANSPORT", "\xFF"}}},
    {"variable with a tab", {}, {{"PLV_TRANSPORT", "\tstdio\n"}}},
    {"an https base URL", {}, {{"YOUTRACK_BASE_URL", "https://127.0.0.1:1/youtrack/"}}},
    {"an empty token", {}, {{"YOUTRACK_TOKEN", ""}}},
};

TEST(Startup, AcceptedConfigurationsServe) {
  for (const auto& c : ACCEPTED_CASES) {
    SCOPED_TRACE(c.name);
    Launch launch{.arguments = c.arguments};
    for (const auto& [name, value] : c.environment) launch.with(name, value);
    launch.with("PLV_LOG", "");
    auto server = start_plovane(launch);
    EXPECT_TRUE(complete_handshake(*server));
    server->close_input();
    EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
    EXPECT_EQ(server->err().read_to_end(PROMPTLY), "");
  }
}

TEST(Startup, LogsTheStartEventWithTheBaseUrlAsGiven) {
  auto server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", "http://127.0.0.1:1///"));
  ASSERT_TRUE(complete_handshake(*server));
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
  const std::string log = server->err().read_to_end(PROMPTLY);
  EXPECT_TRUE(std::regex_match(log, std::regex(start_line_pattern(R"(http://127\.0\.0\.1:1///)"))))
      << log;
}

// The start event never shows the password, however the URL is written.
TEST(Startup, TheStartEventHidesThePassword) {
  struct StartCase {
    const char* base_url;
    const char* instance;  // as a regular expression
  };
  const StartCase cases[] = {
      {"http://u:S3cr3tPw@127.0.0.1:1/", R"(http://u:\*\*\*@127\.0\.0\.1:1/)"},
      // Both readers take "admin" for the host and 12 for its port: what follows may still be
      // the password it was meant to be.
      {"http://admin:12/S3cr3tPw@127.0.0.1:1", R"(http://admin:\*\*\*@127\.0\.0\.1:1)"},
      {"http://127.0.0.1:1/\xc2\x9b"
       "2J",
       R"(http://127\.0\.0\.1:1/\\u\{9b\}2J)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base_url);
    auto server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", c.base_url));
    ASSERT_TRUE(complete_handshake(*server));
    server->close_input();
    EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
    const std::string log = server->err().read_to_end(PROMPTLY);
    EXPECT_TRUE(std::regex_match(log, std::regex(start_line_pattern(c.instance)))) << log;
    EXPECT_EQ(log.find("S3cr3tPw"), std::string::npos);
  }
}

struct FilterCase {
  const char* name;
  const char* value;  // null: unset
  bool start_line;
};

const FilterCase FILTER_CASES[] = {
    {"unset: the default", nullptr, true},
    {"empty: no event at all", "", false},
    {"an invalid directive: the default", "tessaly=debug,loud", true},
    {"a valid filter that leaves the server out", "tessaly=debug", false},
    {"a bare level", "warn", false},
    {"the server's target", "plovane=debug", true},
    {"not UTF-8: the default", "\xFF", true},
};

TEST(Startup, TheLogFilterDecidesOnTheStartEvent) {
  for (const auto& c : FILTER_CASES) {
    SCOPED_TRACE(c.name);
    Launch launch;
    if (c.value != nullptr) launch.with("PLV_LOG", c.value);
    auto server = start_plovane(launch);
    ASSERT_TRUE(complete_handshake(*server));
    server->close_input();
    EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
    const std::string log = server->err().read_to_end(PROMPTLY);
    if (c.start_line) {
      EXPECT_TRUE(std::regex_match(log, std::regex(start_line_pattern()))) << log;
    } else {
      EXPECT_EQ(log, "");
    }
  }
}

TEST(Startup, ColoursUnlessNoColorHoldsText) {
  const std::regex coloured(
      "\x1b\\[2m\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}Z\x1b\\[0m \x1b\\[32m "
      "INFO\x1b\\[0m \x1b\\[2mplovane\x1b\\[0m\x1b\\[2m:\x1b\\[0m starting plovane on stdio "
      "\x1b\\[3minstance\x1b\\[0m\x1b\\[2m=\x1b\\[0mhttp://127\\.0\\.0\\.1:1\n");
  struct ColourCase {
    const char* name;
    const char* no_color;  // null: unset
    bool colours;
  };
  const ColourCase cases[] = {{"unset", nullptr, true},
                              {"empty", "", true},
                              {"one", "1", false},
                              {"any text", "no", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.without("NO_COLOR");
    if (c.no_color != nullptr) launch.with("NO_COLOR", c.no_color);
    auto server = start_plovane(launch);
    ASSERT_TRUE(complete_handshake(*server));
    server->close_input();
    EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
    const std::string log = server->err().read_to_end(PROMPTLY);
    if (c.colours) {
      EXPECT_TRUE(std::regex_match(log, coloured)) << log;
    } else {
      EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
      EXPECT_TRUE(std::regex_match(log, std::regex(start_line_pattern()))) << log;
    }
  }
}

TEST(Startup, ASignalWhileServingLogsTheShutdownAndExitsWithZero) {
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    auto server = start_plovane();
    ASSERT_TRUE(complete_handshake(*server));
    // A ping answered proves the service is past the handshake and listening for signals.
    server->send_line(R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
    ASSERT_EQ(server->out().read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":2,"result":{}})");
    server->send_signal(number);
    EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
    const std::string log = server->err().read_to_end(PROMPTLY);
    const std::regex shutdown(start_line_pattern() + TIMESTAMP +
                              "  INFO plovane: received shutdown signal, exiting\n");
    EXPECT_TRUE(std::regex_match(log, shutdown)) << log;
    EXPECT_EQ(server->out().read_to_end(PROMPTLY), "");
  }
}

TEST(Startup, ASignalBeforeTheHandshakeKeepsItsDefaultAction) {
  auto server = start_plovane(Launch{}.with("PLV_LOG", ""));
  server->send_signal(SIGTERM);
  EXPECT_EQ(server->wait(PROMPTLY), killed_by(SIGTERM));
}

// Standard input and output are shared with whoever started the server, and the event loop
// makes them non-blocking. Sockets, which cannot be opened again as descriptions of the
// server's own (as pipes are), must come back with the flags they came with however the process
// ends.
struct WayOutCase {
  const char* name;
  bool handshake;  // false: the signal comes while the server waits for initialize
  int signal;      // 0: the input ends instead
  ExitStatus status;
};

const WayOutCase WAY_OUT_CASES[] = {
    {"SIGINT before initialize", false, SIGINT, killed_by(SIGINT)},
    {"SIGTERM before initialize", false, SIGTERM, killed_by(SIGTERM)},
    {"SIGHUP before initialize", false, SIGHUP, killed_by(SIGHUP)},
    {"SIGQUIT before initialize", false, SIGQUIT, killed_by(SIGQUIT)},
    // SIGABRT is how a fatal stop ends.
    {"SIGABRT before initialize", false, SIGABRT, killed_by(SIGABRT)},
    {"SIGINT while serving", true, SIGINT, exited_with(0)},
    {"SIGTERM while serving", true, SIGTERM, exited_with(0)},
    {"SIGABRT while serving", true, SIGABRT, killed_by(SIGABRT)},
    {"end of input", true, 0, exited_with(0)},
};

TEST(Startup, EveryWayOutHandsBackTheDescriptorModes) {
  for (const auto& c : WAY_OUT_CASES) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.keep_standard_ends = true;
    launch.standard.sockets = true;
    auto server = start_plovane(launch.with("PLV_LOG", ""));
    const StandardFlags at_start = server->standard_flags_at_start();
    ASSERT_EQ(at_start.input & O_NONBLOCK, 0);
    ASSERT_EQ(at_start.output & O_NONBLOCK, 0);
    if (c.handshake) {
      ASSERT_TRUE(complete_handshake(*server));
      // A ping answered proves the service is past the handshake and listening for signals.
      server->send_line(R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
      ASSERT_EQ(server->out().read_line(PROMPTLY), R"({"jsonrpc":"2.0","id":2,"result":{}})");
      // Writing has made standard output non-blocking too.
      EXPECT_NE(server->standard_flags().output & O_NONBLOCK, 0);
    }
    // Only a way out taken while the flags are changed shows that they are handed back.
    ASSERT_TRUE(input_became_non_blocking(*server));
    if (c.signal != 0) {
      server->send_signal(c.signal);
    } else {
      server->close_input();
    }
    EXPECT_EQ(server->wait(PROMPTLY), c.status);
    EXPECT_EQ(server->standard_flags(), at_start);
  }
}

TEST(Startup, EndOfInputExitsWithZero) {
  auto server = start_plovane();
  ASSERT_TRUE(complete_handshake(*server));
  server->send_line(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
  EXPECT_EQ(server->out().read_to_end(PROMPTLY), "");
  EXPECT_TRUE(
      std::regex_match(server->err().read_to_end(PROMPTLY), std::regex(start_line_pattern())));
}

}  // namespace
}  // namespace e2e
