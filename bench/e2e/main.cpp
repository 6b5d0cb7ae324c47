// End to end against a stand-in tracker: plovane driven over its pipes as an MCP host drives
// it, beside a bare libcurl client making the same requests, in one run. bench/e2e/run starts
// the tracker (nginx) and calls this program; see README.md.
//
//   e2e_bench tracker-files DIR   writes the tracker's fixed bodies and nginx locations
//   e2e_bench free-port           prints a free TCP port on 127.0.0.1
//   e2e_bench bare URL TOKEN      serves the bare client to the driver (over stdin/stdout)
//   e2e_bench run --plovane PATH --trivial PATH --url URL --logs DIR [--tracker-pid PID]
//                                 measures both sides and prints the table (with the
//                                 tracker's pid, also how busy it was)
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/e2e/pipe_process.h"
#include "bench/e2e/plovane_driver.h"
#include "bench/e2e/proc_stats.h"
#include "bench/e2e/report.h"
#include "bench/e2e/samples.h"
#include "bench/e2e/startup.h"
#include "bench/e2e/tracker_data.h"
#include "bench/e2e/workload.h"

namespace plv::e2e_bench {

namespace {

constexpr std::string_view TOKEN = "bench-token";

int usage() {
  std::fprintf(
      stderr,
      "usage: e2e_bench tracker-files DIR | free-port | bare URL TOKEN |\n"
      "       run --plovane PATH --trivial PATH --url URL --logs DIR [--tracker-pid PID]\n");
  return 2;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "e2e_bench: %s\n", what.c_str());
  return 1;
}

int print_free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return fail("no free port");
  }
  std::printf("%d\n", ntohs(address.sin_port));
  ::close(fd);
  return 0;
}

// The bare client in its own process, so that its memory and CPU are its own.
class BareProcess {
 public:
  BareProcess(const std::string& url, const std::string& error_file)
      : process_("/proc/self/exe", {"bare", url, std::string(TOKEN)}, {}, error_file) {}

  // The numbers of the "ok" answer to one command.
  std::expected<std::vector<double>, std::string> ask(const std::string& command) {
    std::string answer;
    if (!process_.write(command + "\n") ||
        !process_.read_line(answer, Clock::now() + std::chrono::seconds(300))) {
      return std::unexpected("the bare client gave no answer to " + command);
    }
    std::istringstream words(answer);
    std::string status;
    words >> status;
    if (status != "ok") return std::unexpected("bare client, " + command + ": " + answer);
    std::vector<double> numbers;
    for (double value = 0; words >> value;) numbers.push_back(value);
    return numbers;
  }

 private:
  PipeProcess process_;
};

struct Options {
  std::string plovane;
  std::string trivial;
  std::string url;
  std::string logs;
  pid_t tracker_pid = 0;  // 0: not known
};

// How busy the stand-in tracker was over a stretch, in % of one core; it must stay well below
// its workers' cores for the figures to measure the clients, not the tracker.
class TrackerLoad {
 public:
  explicit TrackerLoad(pid_t pid)
      : pid_(pid), cpu_(pid > 0 ? process_and_children_cpu_seconds(pid) : std::nullopt) {}

  [[nodiscard]] std::string percent_of_a_core() const {
    const auto cpu = pid_ > 0 ? process_and_children_cpu_seconds(pid_) : std::nullopt;
    if (!cpu || !cpu_) return "unknown";
    const double wall = std::chrono::duration<double>(Clock::now() - start_).count();
    return std::to_string(static_cast<int>((*cpu - *cpu_) / wall * 100)) + "%";
  }

 private:
  pid_t pid_;
  std::optional<double> cpu_;
  Clock::time_point start_ = Clock::now();
};

std::vector<std::string> server_environment(const Options& options) {
  return {"YOUTRACK_BASE_URL=" + options.url, "YOUTRACK_TOKEN=" + std::string(TOKEN), "NO_COLOR=1"};
}

int run(const Options& options) {
  const Workload& work = WORKLOAD;
  std::printf("plovane: %s\ntracker: %s (bodies: %zu and %zu bytes)\n", options.plovane.c_str(),
              options.url.c_str(), current_user_body().size(), listed_users_body().size());
  std::fflush(stdout);
  const auto environment = server_environment(options);
  const std::string server_log = options.logs + "/plovane.stderr";

  std::vector<double> plovane_starts;
  std::vector<double> trivial_starts;
  for (std::size_t spawn = 0; spawn < work.spawns; ++spawn) {
    auto trivial =
        spawn_to_initialize_ms(options.trivial, environment, options.logs + "/trivial.stderr");
    if (!trivial) return fail(trivial.error());
    trivial_starts.push_back(*trivial);
    auto plovane = spawn_to_initialize_ms(options.plovane, environment, server_log);
    if (!plovane) return fail(plovane.error());
    plovane_starts.push_back(*plovane);
  }

  BareProcess bare(options.url, options.logs + "/bare.stderr");
  PipeProcess server(options.plovane, {}, environment, server_log);
  if (!server.started()) return fail("cannot start " + options.plovane);
  PlovaneDriver driver(server);
  if (auto shaken = driver.handshake(); !shaken) return fail(shaken.error());

  auto sequential = driver.sequential(work);
  if (!sequential) return fail("plovane, sequential: " + sequential.error());
  auto bare_sequential = bare.ask("sequential");
  if (!bare_sequential) return fail(bare_sequential.error());

  const TrackerLoad plovane_load(options.tracker_pid);
  auto in_flight = driver.in_flight_calls_per_second(work);
  if (!in_flight) return fail("plovane, in flight: " + in_flight.error());
  const std::string plovane_tracker_load = plovane_load.percent_of_a_core();
  const TrackerLoad bare_load(options.tracker_pid);
  auto bare_in_flight = bare.ask("in-flight");
  if (!bare_in_flight) return fail(bare_in_flight.error());
  const std::string bare_tracker_load = bare_load.percent_of_a_core();

  auto large = driver.large_median_ms(work);
  if (!large) return fail("plovane, list_users: " + large.error());
  auto bare_large = bare.ask("large");
  if (!bare_large) return fail(bare_large.error());

  const auto peak = peak_resident_kb(server.pid());
  auto bare_peak = bare.ask("peak");
  if (!peak || !bare_peak) return fail("cannot read the peak resident memory");
  server.close_input();
  const auto ended = server.wait(std::chrono::seconds(10));
  if (!ended || *ended != 0) return fail("plovane did not end cleanly at the end of its input");

  using Target = Figure::Target;
  const std::vector<Figure> figures = {
      {"spawn to initialize response, median", "ms", median(plovane_starts), median(trivial_starts),
       Target::RatioAtMost, 2},
      {"sequential get_current_user, p50", "us", sequential->p50_us, (*bare_sequential)[0],
       Target::RatioAtMost, 2},
      {"sequential get_current_user, p99", "us", sequential->p99_us, (*bare_sequential)[1],
       Target::RatioAtMost, 3},
      {"CPU per sequential call", "us", sequential->cpu_us_per_call, (*bare_sequential)[2],
       Target::RatioAtMost, 2},
      {"32 calls in flight", "calls/s", *in_flight, (*bare_in_flight)[0], Target::RatioAtLeast,
       0.5},
      {"list_users {\"top\":20000}, median", "ms", *large, (*bare_large)[0], Target::RatioAtMost,
       8},
      {"peak resident memory of the session", "MB", static_cast<double>(*peak) / 1024,
       (*bare_peak)[0] / 1024, Target::AtMost, 30},
  };
  std::printf(
      "spawns: %zu each (bare: a C server that does no work); sequential: %zu after %zu "
      "warm-up; in flight: %zu calls, %zu at once (bare: %zu threads); list_users: %zu calls\n\n",
      work.spawns, work.sequential, work.warm_up, work.in_flight_calls, work.in_flight,
      work.bare_threads, work.large_calls);
  print_table(figures);
  std::printf(
      "\nanswers: get_current_user %zu bytes, list_users %zu bytes; the tracker's CPU during "
      "the in-flight calls: %s of a core with plovane, %s with the bare client\n",
      current_user_text_in_line().size(), listed_users_text_in_line().size(),
      plovane_tracker_load.c_str(), bare_tracker_load.c_str());
  return 0;
}

int run_command(int argc, char** argv) {
  std::map<std::string, std::string> values;
  for (int i = 2; i + 1 < argc; i += 2) values[argv[i]] = argv[i + 1];
  const Options options{values["--plovane"], values["--trivial"], values["--url"], values["--logs"],
                        std::atoi(values["--tracker-pid"].c_str())};
  if (options.plovane.empty() || options.trivial.empty() || options.url.empty() ||
      options.logs.empty()) {
    return usage();
  }
  return run(options);
}

}  // namespace

}  // namespace plv::e2e_bench

int main(int argc, char** argv) {
  using namespace plv::e2e_bench;
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "tracker-files" && argc == 3) {
    return write_tracker_files(argv[2]) ? 0 : fail("cannot write the tracker's files");
  }
  if (command == "free-port" && argc == 2) return print_free_port();
  if (command == "bare" && argc == 4) return serve_bare_client(argv[2], argv[3]);
  if (command == "run") return run_command(argc, argv);
  return usage();
}
