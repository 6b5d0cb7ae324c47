#pragma once

#include <memory>

#include "src/server/tool_catalogue.h"
#include "tessaly/src/client/tracker_client.h"

namespace plovane {

// The server's state: built once at start-up, shared read-only by every request task.
struct TrackerServer {
  std::shared_ptr<const tessaly::client::TrackerClient> client;
  ToolCatalogue catalogue;
};

}  // namespace plovane
