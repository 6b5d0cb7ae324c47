#pragma once

#include <asio/awaitable.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/toolkit/render.h"
#include "tessaly/src/client/tracker_client.h"

namespace plovane::tools {

// One writing tool whose change is its only request: its call with fixed arguments and the one
// request it sends.
struct Change {
  std::string_view tool;
  std::function<asio::awaitable<ToolText>(const tessaly::client::TrackerClient& client)> call;
  std::string method;
  std::string target;
};

// The writing tools that send nothing but their change, each once.
[[nodiscard]] std::vector<Change> changes();

}  // namespace plovane::tools
