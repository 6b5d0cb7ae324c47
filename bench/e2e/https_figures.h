#pragma once

#include <expected>
#include <string>
#include <vector>

#include "bench/e2e/report.h"
#include "bench/e2e/workload.h"

namespace e2e_bench {

// The two HTTPS stand-ins and how to reach them: one keeps its connections, the other closes
// each after its answer. Both serve the bodies of the plain one, with a certificate of a test
// authority that only the run trusts (bench/e2e/run adds it to the system bundle in a private
// mount namespace), so plovane and the bare client take their roots from the system as usual.
struct HttpsTrackers {
  std::string plovane;                           // the binary under test
  std::vector<std::string> keeping_environment;  // plovane's, for the one that keeps them
  std::vector<std::string> closing_environment;  // plovane's, for the one that closes them
  std::string keeping_url;
  std::string closing_url;
  std::string token;
  std::string logs;
};

// Bursts of get_current_user calls all at once, each burst in fresh processes of both sides
// (median time), then calls on a new connection each with some in flight (calls per second).
[[nodiscard]] std::expected<std::vector<Figure>, std::string> measure_https(
    const HttpsTrackers& trackers, const Workload& work);

}  // namespace e2e_bench
