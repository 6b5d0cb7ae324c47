#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness/child_process.h"

namespace e2e {

// A generous bound for anything the server should do at once; only reached when it fails.
inline constexpr std::chrono::milliseconds PROMPTLY{10000};

// The sanitizers' options of the test's own environment (ASAN_OPTIONS and the like) that the
// server is started with, unless a launch sets them itself: a sanitizer build of the server then
// runs as the test run asked, and its reports reach the test.
inline constexpr const char* SANITIZER_OPTIONS[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS",
                                                    "LSAN_OPTIONS"};

// How to start the built server. The environment holds exactly `environment`, and the
// sanitizers' options of the test's own (SANITIZER_OPTIONS): by default a base URL where nothing
// listens (nothing is requested until a tool is called), a token and NO_COLOR, so that log lines
// compare as plain text.
struct Launch {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment = {
      {"YOUTRACK_BASE_URL", "http://127.0.0.1:1"},
      {"YOUTRACK_TOKEN", "e2e-token"},
      {"NO_COLOR", "1"},
  };

  ErrorStream error_stream = ErrorStream::OwnPipe;

  // Hold the server's own ends of its input and output pipes (ChildProcess, keep_standard_ends).
  bool keep_standard_ends = false;

  // Closed standard descriptors, sockets for standard input and output (StandardSetup).
  StandardSetup standard{};

  Launch& with(const std::string& name, std::string value) {
    environment[name] = std::move(value);
    return *this;
  }
  Launch& without(const std::string& name) {
    environment.erase(name);
    return *this;
  }
  Launch& errors_to(ErrorStream stream) {
    error_stream = stream;
    return *this;
  }
};

// The path of the server binary under test.
[[nodiscard]] std::string plovane_binary();

[[nodiscard]] std::unique_ptr<ChildProcess> start_plovane(const Launch& launch = {});

// The initialize request line with the given id and protocol version.
[[nodiscard]] std::string initialize_request(int id = 1,
                                             const std::string& protocol_version = "2025-11-25");

// The exact response line to initialize.
[[nodiscard]] std::string initialize_response(const std::string& id = "1");

// The tools/call request line (without its line end) of `tool` with the arguments' JSON text.
[[nodiscard]] std::string tool_call_request(int id, const std::string& tool,
                                            const std::string& arguments);

// Whether the server's standard input is non-blocking (read with keep_standard_ends), once it is
// or PROMPTLY passes: the event loop sets the flag when it starts reading.
[[nodiscard]] bool input_became_non_blocking(const ChildProcess& server);

// Sends initialize and reads its response; says whether the response was the expected one.
[[nodiscard]] bool complete_handshake(ChildProcess& server);

}  // namespace e2e
