/*
 * Builds the server's launch environment and the JSON-RPC lines the tests send and expect, and
 * starts the binary through ChildProcess.
 */
#include "tests/e2e/harness/plovane_process.h"

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace e2e {

std::string plovane_binary() { return PLOVANE_BINARY; }

std::unique_ptr<ChildProcess> start_plovane(const Launch& launch) {
  auto variables = launch.environment;
  for (const char* name : SANITIZER_OPTIONS) {
    const char* value = std::getenv(name);
    // try_emplace leaves any value the launch set itself; variables unset in the test's
    // environment are skipped.
    if (value != nullptr) variables.try_emplace(name, value);
  }
  std::vector<std::string> environment;
  // The map is ordered by name, so the environment list comes out sorted and the same from run to
  // run.
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  return std::make_unique<ChildProcess>(plovane_binary(), launch.arguments, environment,
                                        launch.error_stream, launch.keep_standard_ends,
                                        launch.standard);
}

std::string initialize_request(int id, const std::string& protocol_version) {
  // protocol_version goes in unescaped, so it must be plain JSON string content.
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"initialize","params":{"protocolVersion":")" + protocol_version +
         R"(","capabilities":{},"clientInfo":{"name":"e2e","version":"1.0"}}})";
}

std::string initialize_response(const std::string& id) {
  // id is inserted as raw JSON, so a string id must bring its own quotes.
  return R"({"jsonrpc":"2.0","id":)" + id +
         R"(,"result":{"protocolVersion":"2025-11-25","capabilities":{"tools":{}},)"
         R"("serverInfo":{"name":"plovane","version":"0.1.0"},"instructions":"plovane server. )"
         R"(Tools to search and manage issues (get/create/update/delete, apply commands to )"
         R"(change state/assignee/priority/tags, activity history, custom fields, attachments, )"
         R"(link types), comments, time-tracking work items, projects (states, VCS), knowledge )"
         R"(base articles, agile boards and sprints, and users. Configured via )"
         R"(YOUTRACK_BASE_URL and YOUTRACK_TOKEN."}})";
}

std::string tool_call_request(int id, const std::string& tool, const std::string& arguments) {
  // `arguments` goes in as raw JSON text: with "{}" the line ends in "arguments":{}}}.
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" + arguments +
         "}}";
}

bool input_became_non_blocking(const ChildProcess& server) {
  const auto deadline = std::chrono::steady_clock::now() + PROMPTLY;
  for (;;) {
    // The flags are read anew every 2 ms until the bit appears or PROMPTLY passes.
    if ((server.standard_flags().input & O_NONBLOCK) != 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool complete_handshake(ChildProcess& server) {
  // A failed write, no line within PROMPTLY, or any other line gives false.
  if (!server.send_line(initialize_request())) return false;
  const auto response = server.out().read_line(PROMPTLY);
  return response && *response == initialize_response();
}

}  // namespace e2e
