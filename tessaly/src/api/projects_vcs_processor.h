#pragma once

#include <string>
#include <vector>

#include "platform/json/value.h"
#include "platform/json/writer.h"

namespace tessaly::api {

// One VCS integration processor of a project, as taken from its plugin settings. Only ever
// built from the tracker's answer and written out, never read back from JSON text.
struct VcsProcessor {
  std::string type{};  // empty when the tracker gave none
  bool enabled = false;
  std::string path{};
  std::string server_url{};

  friend bool operator==(const VcsProcessor&, const VcsProcessor&) = default;
};

// The processor of one element of the settings' "processors" array. Never fails: whatever is
// missing or of another kind takes its empty value (an element that is not an object gives an
// all-empty, disabled processor).
[[nodiscard]] VcsProcessor vcs_processor_from(const plv::json::Value& element);

// The processors of a project's plugin settings answer, in order; empty when the path
// plugins.vcsIntegrationSettings.processors does not lead to an array.
[[nodiscard]] std::vector<VcsProcessor> vcs_processors_from(const plv::json::Value& project);

// One object: "$type" (left out when the type is empty), "enabled", "path", "serverUrl".
void write_vcs_processor(plv::json::Writer& writer, const VcsProcessor& processor);
// An array of processors, "[]" when empty.
void write_vcs_processor_list(plv::json::Writer& writer,
                              const std::vector<VcsProcessor>& processors);

}  // namespace tessaly::api
