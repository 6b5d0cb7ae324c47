// Reading the tracker's answers straight into records against building a tree first, with our
// own tree and with nlohmann::json; and writing records against writing the tree.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/records/generated_answers.h"
#include "platform/json/read_as.h"
#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "tessaly/src/model/issue.h"
#include "tessaly/src/model/user.h"

namespace {

constexpr std::size_t ISSUES = 4000;  // about 6 MB
constexpr std::size_t USERS = 30000;  // about 8 MB

// Built once on first use; every caller passes it in before a timing loop starts, so generating
// the text is never timed.
const std::string& issue_body() {
  static const std::string body = tessaly::bench::issue_list_answer(ISSUES);
  return body;
}

const std::string& user_body() {
  static const std::string body = tessaly::bench::user_list_answer(USERS);
  return body;
}

template <class T>
void read_records(benchmark::State& state, const std::string& body) {
  for (auto _ : state) {
    // The text is read straight into T with no intermediate tree. A failure skips the benchmark
    // with the reader's message and returns before any bytes are set.
    auto records = plv::json::read_text<T>(body);
    if (!records) {
      state.SkipWithError(records.error().to_string().c_str());
      return;
    }
    // The data pointer goes to DoNotOptimize so that the result counts as used.
    benchmark::DoNotOptimize(records->data());
  }
  // Bytes per second are measured on the input: iterations times the body size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void read_tree(benchmark::State& state, const std::string& body) {
  for (auto _ : state) {
    auto tree = plv::json::parse(body);
    if (!tree) {
      state.SkipWithError(tree.error().to_string().c_str());
      return;
    }
    benchmark::DoNotOptimize(&*tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void read_nlohmann(benchmark::State& state, const std::string& body) {
  for (auto _ : state) {
    // With exceptions off, a malformed body yields a discarded value instead of throwing, and that
    // is checked next. Plain nlohmann::json sorts object members by key.
    auto tree = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (tree.is_discarded()) {
      state.SkipWithError("nlohmann::json could not parse the body");
      return;
    }
    benchmark::DoNotOptimize(&tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_IssueList_Records(benchmark::State& state) {
  read_records<std::vector<tessaly::model::Issue>>(state, issue_body());
}
void BM_IssueList_JsonValue(benchmark::State& state) { read_tree(state, issue_body()); }
void BM_IssueList_Nlohmann(benchmark::State& state) { read_nlohmann(state, issue_body()); }
void BM_UserList_Records(benchmark::State& state) {
  read_records<std::vector<tessaly::model::User>>(state, user_body());
}
void BM_UserList_JsonValue(benchmark::State& state) { read_tree(state, user_body()); }
void BM_UserList_Nlohmann(benchmark::State& state) { read_nlohmann(state, user_body()); }

// Writing what the tools print: the records' pretty text, bytes counted on the output.
void BM_IssueList_WriteRecords(benchmark::State& state) {
  // Records are read once before the loop, so only the writing is timed.
  const auto issues = plv::json::read_text<std::vector<tessaly::model::Issue>>(issue_body());
  if (!issues) {
    state.SkipWithError(issues.error().to_string().c_str());
    return;
  }
  std::size_t written = 0;
  for (auto _ : state) {
    std::string text = tessaly::model::to_pretty_text(*issues);
    // Bytes are summed from the output text on each pass, because the rate here is measured on
    // what is written.
    written += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(written));
}

void BM_IssueList_WriteNlohmann(benchmark::State& state) {
  // The same records as nlohmann trees, so that both sides write the same pretty text.
  const auto issues = plv::json::read_text<std::vector<tessaly::model::Issue>>(issue_body());
  if (!issues) {
    state.SkipWithError(issues.error().to_string().c_str());
    return;
  }
  // Parsed once outside the loop. ordered_json keeps the members in the order the records' text
  // has them, and dump(2) indents by two spaces.
  const auto tree = nlohmann::ordered_json::parse(tessaly::model::to_pretty_text(*issues));
  std::size_t written = 0;
  for (auto _ : state) {
    std::string text = tree.dump(2);
    written += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(written));
}

BENCHMARK(BM_IssueList_Records)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IssueList_JsonValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IssueList_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserList_Records)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserList_JsonValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserList_Nlohmann)->Unit(benchmark::kMillisecond);
// The write benchmarks report the bytes written, and the read benchmarks report the bytes of the
// body read.
BENCHMARK(BM_IssueList_WriteRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IssueList_WriteNlohmann)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
