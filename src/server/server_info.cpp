/*
 * Builds the fixed initialize reply and the instruction text it carries.
 */
#include "src/server/server_info.h"

namespace plovane {

std::string_view instructions() {
  return "plovane server. Tools to search and manage issues (get/create/update/delete, apply "
         "commands to change state/assignee/priority/tags, activity history, custom fields, "
         "attachments, link types), comments, time-tracking work items, projects (states, VCS), "
         "knowledge base articles, agile boards and sprints, and users. Configured via "
         "YOUTRACK_BASE_URL and YOUTRACK_TOKEN.";
}

// Members are appended in reply order. The capabilities object lists only tools, with an empty
// object, so the peer is offered no prompts, resources or completions capability.
plv::json::Object server_info() {
  using plv::json::Object;
  using plv::json::Value;
  Object capabilities;
  capabilities.append("tools", Value(Object{}));
  Object implementation;
  implementation.append("name", Value(SERVER_NAME));
  implementation.append("version", Value(SERVER_VERSION));
  Object info;
  info.append("protocolVersion", Value(PROTOCOL_VERSION));
  info.append("capabilities", Value(std::move(capabilities)));
  info.append("serverInfo", Value(std::move(implementation)));
  info.append("instructions", Value(instructions()));
  return info;
}

}  // namespace plovane
