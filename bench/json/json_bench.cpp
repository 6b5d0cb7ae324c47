// Reading and writing tracker-shaped JSON: the tree reader, a record-style cursor walk and the
// two writers, beside nlohmann::json doing the same work on the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bench/json/tracker_answer.h"
#include "platform/json/reader.h"
#include "platform/json/writer.h"

namespace {

namespace json = plv::json;

// Generated once per process on first use (a function-local static) with 2,500 issues and 2,000
// users; the first caller pays for building it.
const json::Value& answer() {
  static const json::Value value = json::bench::tracker_answer(2500, 2000);
  return value;
}

// Both texts are written once from the same tree, so they carry the same values and differ only in
// layout.
const std::string& compact_text() {
  static const std::string text = json::to_compact(answer());
  return text;
}

const std::string& pretty_text() {
  static const std::string text = json::to_pretty(answer());
  return text;
}

// A failed step aborts the whole process instead of returning, so no time is reported for a run
// that stopped partway through the input.
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "json_bench: %s\n", what);
    std::abort();
  }
}

// What a record reader does with one issue: the texts it names, the custom fields' values as
// any-JSON trees, everything else skipped.
std::size_t walk_issue(json::Reader& reader) {
  // The count sums the byte length of each text read plus one per custom-field value, so it
  // depends on the whole walk. An issue with a 5-byte id, a 30-byte summary, a null description
  // and eight fields whose names total 60 bytes gives 5 + 30 + 60 + 8 = 103.
  std::size_t seen = 0;
  check(reader.begin_object().has_value(), "issue");
  for (;;) {
    // next_key fails on malformed input and otherwise gives an empty result at the closing brace,
    // which ends the loop; the key's text is read only after both checks.
    auto key = reader.next_key();
    check(key.has_value(), "issue key");
    if (!*key) break;
    const std::string& name = **key;
    if (name == "idReadable" || name == "summary") {
      auto text = reader.read_string();
      check(text.has_value(), "issue text");
      seen += text->size();
    } else if (name == "description") {
      // The description may be null or a string, so its kind is peeked first and the matching read
      // is chosen.
      auto kind = reader.peek();
      check(kind.has_value(), "description");
      if (*kind == json::Kind::Null) {
        check(reader.read_null().has_value(), "null");
      } else {
        auto text = reader.read_string();
        check(text.has_value(), "description text");
        seen += text->size();
      }
    } else if (name == "customFields") {
      check(reader.begin_array().has_value(), "fields");
      for (;;) {
        auto more = reader.next_element();
        check(more.has_value(), "field");
        if (!*more) break;
        check(reader.begin_object().has_value(), "field object");
        for (;;) {
          auto field_key = reader.next_key();
          check(field_key.has_value(), "field key");
          if (!*field_key) break;
          if (**field_key == "name") {
            auto text = reader.read_string();
            check(text.has_value(), "field name");
            seen += text->size();
          } else if (**field_key == "value") {
            // The value is built as a full tree because its kind differs between fields; only its
            // presence is counted.
            auto value = reader.read_value();
            check(value.has_value(), "field value");
            ++seen;
          } else {
            check(reader.skip_value().has_value(), "field member");
          }
        }
        check(reader.end_object().has_value(), "field end");
      }
      check(reader.end_array().has_value(), "fields end");
    } else {
      // Members the walk does not name are skipped whole, whatever their kind.
      check(reader.skip_value().has_value(), "issue member");
    }
  }
  check(reader.end_object().has_value(), "issue end");
  return seen;
}

std::size_t walk_answer(std::string_view text) {
  json::Reader reader(text);
  std::size_t seen = 0;
  check(reader.begin_object().has_value(), "answer");
  for (;;) {
    auto key = reader.next_key();
    check(key.has_value(), "answer key");
    if (!*key) break;
    // Each top-level member except "issues" is skipped; in the generated answer that is the users
    // array.
    if (**key != "issues") {
      check(reader.skip_value().has_value(), "users");
      continue;
    }
    check(reader.begin_array().has_value(), "issues");
    for (;;) {
      auto more = reader.next_element();
      check(more.has_value(), "issues element");
      if (!*more) break;
      seen += walk_issue(reader);
    }
    check(reader.end_array().has_value(), "issues end");
  }
  check(reader.end_object().has_value(), "answer end");
  check(reader.finish().has_value(), "finish");
  return seen;
}

const std::string& input(const benchmark::State& state) {
  // Argument 0 selects the compact text, and any other value selects the pretty one.
  return state.range(0) == 0 ? compact_text() : pretty_text();
}

void label(benchmark::State& state, std::size_t bytes) {
  // Bytes per second are iterations times the size. The label shows the size in whole KiB, so a
  // 3,500,000-byte text reads "3417 KiB".
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel(std::string(state.range(0) == 0 ? "compact " : "pretty ") +
                 std::to_string(bytes / 1024) + " KiB");
}

void BM_PlvParse(benchmark::State& state) {
  const std::string& text = input(state);
  for (auto _ : state) {
    auto value = json::parse(text);
    check(value.has_value(), "parse");
    benchmark::DoNotOptimize(value);
  }
  label(state, text.size());
}

void BM_PlvCursorWalk(benchmark::State& state) {
  const std::string& text = input(state);
  for (auto _ : state) benchmark::DoNotOptimize(walk_answer(text));
  label(state, text.size());
}

void BM_PlvSkip(benchmark::State& state) {
  const std::string& text = input(state);
  for (auto _ : state) {
    // A fresh reader on each pass, since the skip consumes the whole document as one value.
    json::Reader reader(text);
    check(reader.skip_value().has_value(), "skip");
    check(reader.finish().has_value(), "skip finish");
  }
  label(state, text.size());
}

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = input(state);
  for (auto _ : state) {
    auto value = nlohmann::ordered_json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  label(state, text.size());
}

void BM_PlvWrite(benchmark::State& state) {
  const auto style =
      state.range(0) == 0 ? json::Writer::Style::Compact : json::Writer::Style::Pretty;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    json::Writer writer(out, style);
    // A new output string on each pass makes every iteration fill it from empty, and the size from
    // the last pass is what label reports.
    writer.value(answer());
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  label(state, bytes);
}

void BM_NlohmannDump(benchmark::State& state) {
  // Parsed once outside the loop as ordered_json, which keeps members in document order, so the
  // dump writes them in the input's order.
  const auto value = nlohmann::ordered_json::parse(compact_text());
  // -1 makes dump write compact text; 2 indents by two spaces for the pretty argument.
  const int indent = state.range(0) == 0 ? -1 : 2;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = value.dump(indent);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  label(state, bytes);
}

// Argument 0: the compact text (as the tracker sends it); 1: the pretty text.
BENCHMARK(BM_PlvParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlvCursorWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlvSkip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlvWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDump)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
