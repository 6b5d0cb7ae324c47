// One large tools/call answer from the tracker's body to the finished protocol line: the user
// list of 20,000 users, read into records, rendered as the tool's pretty text and wrapped in the
// JSON-RPC response line that goes to standard output.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/json/read_as.h"
#include "platform/mcp/envelope.h"
#include "src/toolkit/render.h"
#include "tessaly/src/model/user.h"

namespace {

constexpr std::size_t USERS = 20000;  // about 2.8 MB of body, 3.7 MB of line

// The body the tracker sends for /api/users: members in the tracker's order, one it drops.
std::string user_list_body() {
  std::string out = "[";
  char user[256];
  for (std::size_t n = 1; n <= USERS; ++n) {
    if (n > 1) out += ',';
    std::snprintf(
        user, sizeof user,
        R"({"login":"user%05zu","fullName":"Benchmark User %05zu",)"
        R"("email":"user%05zu@bench.example.com","banned":%s,"id":"1-%zu","$type":"User"})",
        n, n, n, n % 7 == 0 ? "true" : "false", n);
    out += user;
  }
  return out + "]";
}

const std::string& body() {
  static const std::string text = user_list_body();
  return text;
}

using Users = std::vector<tessaly::model::User>;

Users read_users() {
  auto users = plv::json::read_text<Users>(body());
  if (!users) std::abort();
  return std::move(*users);
}

// The records to the line, as a tool call does it after its body is read.
std::string line_of(const Users& users) {
  auto text = plovane::to_pretty_json(users);
  if (!text) std::abort();
  plv::mcp::Outcome outcome = plovane::tool_call_result(std::move(*text));
  std::string line = plv::mcp::response_line(plv::json::Value(std::uint64_t{7}), outcome);
  line += '\n';  // what the output queue adds
  return line;
}

void BM_BodyToLine(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Users users = read_users();
    const std::string line = line_of(users);
    bytes += line.size();
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ReadRecords(benchmark::State& state) {
  for (auto _ : state) {
    const Users users = read_users();
    benchmark::DoNotOptimize(users.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body().size()));
}

void BM_RecordsToLine(benchmark::State& state) {
  const Users users = read_users();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string line = line_of(users);
    bytes += line.size();
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_BodyToLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsToLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
