// End to end against a stand-in tracker: plovane driven over its pipes as an MCP host drives
// it, beside a bare libcurl client making the same requests, in one run. bench/e2e/run starts
// the tracker (nginx) and calls this program; see README.md.
//
//   e2e_bench tracker-files DIR   writes the tracker's fixed bodies and nginx locations
//   e2e_bench free-port           prints a free TCP port on 127.0.0.1
//   e2e_bench ca-bundle           prints the CA bundle libcurl trusts by default
//   e2e_bench bare URL TOKEN      serves the bare client to the driver (over stdin/stdout)
//   e2e_bench run --plovane PATH --trivial PATH --url URL --https-url URL
//                 --https-closing-url URL --logs DIR [--tracker-pid PID] [--perf FILE]
//                                 measures both sides and prints the table (with the
//                                 tracker's pid, also how busy it was; with a file, plovane's
//                                 calls are recorded into it by `perf record -g`); the HTTPS
//                                 stand-ins keep their connections, or close each one
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/e2e/bare_client.h"
#include "bench/e2e/bare_side.h"
#include "bench/e2e/figures.h"
#include "bench/e2e/https_figures.h"
#include "bench/e2e/pipe_process.h"
#include "bench/e2e/plovane_side.h"
#include "bench/e2e/report.h"
#include "bench/e2e/startup.h"
#include "bench/e2e/tracker_data.h"
#include "bench/e2e/workload.h"

namespace e2e_bench {

namespace {

constexpr std::string_view TOKEN = "bench-token";

int usage() {
  std::fprintf(stderr,
               "usage: e2e_bench tracker-files DIR | free-port | ca-bundle | bare URL TOKEN |\n"
               "       run --plovane PATH --trivial PATH --url URL --https-url URL\n"
               "           --https-closing-url URL --logs DIR [--tracker-pid PID] [--perf FILE]\n");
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
  const bool bound = fd >= 0 &&
                     ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (fd >= 0) ::close(fd);
  if (!bound) return fail("no free port");
  std::printf("%d\n", ntohs(address.sin_port));
  return 0;
}

int print_ca_bundle() {
  CURL* easy = curl_easy_init();
  char* bundle = nullptr;
  if (easy) curl_easy_getinfo(easy, CURLINFO_CAINFO, &bundle);
  const std::string path = bundle ? bundle : "";
  if (easy) curl_easy_cleanup(easy);
  if (path.empty()) return fail("libcurl names no default CA bundle");
  std::printf("%s\n", path.c_str());
  return 0;
}

struct Options {
  std::string plovane;
  std::string trivial;
  std::string url;
  std::string https_url;
  std::string https_closing_url;
  std::string logs;
  pid_t tracker_pid = 0;  // 0: not known
  std::string perf_file;  // empty: no profile
};

// `perf record` of a running process, from its start until it is stopped (or dropped).
class Profile {
 public:
  Profile(const std::string& file, pid_t pid, const std::string& logs) {
    if (file.empty()) return;
    perf_.emplace("/usr/bin/perf",
                  std::vector<std::string>{"record", "-g", "-o", file, "-p", std::to_string(pid)},
                  std::vector<std::string>{"PATH=/usr/bin:/bin"}, logs + "/perf.stderr");
  }
  ~Profile() { stop(); }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  void stop() {
    if (!perf_) return;
    perf_->send_signal(SIGINT);
    (void)perf_->wait(std::chrono::seconds(60));
    perf_.reset();
  }

 private:
  std::optional<PipeProcess> perf_;
};

std::vector<std::string> server_environment(const std::string& url) {
  return {"YOUTRACK_BASE_URL=" + url, "YOUTRACK_TOKEN=" + std::string(TOKEN), "NO_COLOR=1"};
}

int run(const Options& options) {
  const Workload& work = WORKLOAD;
  std::printf("plovane: %s\ntracker: %s (bodies: %zu and %zu bytes); HTTPS: %s, %s (closes)\n",
              options.plovane.c_str(), options.url.c_str(), current_user_body().size(),
              listed_users_body().size(), options.https_url.c_str(),
              options.https_closing_url.c_str());
  std::fflush(stdout);
  const auto environment = server_environment(options.url);
  const std::string server_log = options.logs + "/plovane.stderr";

  auto startup =
      measure_startup(options.plovane, options.trivial, environment, options.logs, work.spawns);
  if (!startup) return fail(startup.error());
  std::vector<Figure> figures = {*startup};

  BareSide bare(options.url, std::string(TOKEN), options.logs + "/bare.stderr");
  PipeProcess server(options.plovane, {}, environment, server_log);
  if (!server.started()) return fail("cannot start " + options.plovane);
  PlovaneSide plovane(server);
  if (auto shaken = plovane.handshake(); !shaken) return fail(shaken.error());
  std::string notes;
  Profile profile(options.perf_file, server.pid(), options.logs);
  auto calls = measure_calls(plovane, bare, work, options.tracker_pid, notes);
  profile.stop();
  if (!calls) return fail(calls.error());
  figures.insert(figures.end(), calls->begin(), calls->end());
  server.close_input();
  const auto ended = server.wait(std::chrono::seconds(10));
  if (!ended || *ended != 0) return fail("plovane did not end cleanly at the end of its input");

  const HttpsTrackers https{options.plovane,
                            server_environment(options.https_url),
                            server_environment(options.https_closing_url),
                            options.https_url,
                            options.https_closing_url,
                            std::string(TOKEN),
                            options.logs};
  auto https_figures = measure_https(https, work);
  if (!https_figures) return fail(https_figures.error());
  figures.insert(figures.end(), https_figures->begin(), https_figures->end());

  std::printf(
      "spawns: %zu each (bare: a C server that does no work); sequential: %zu in %zu rounds "
      "after %zu warm-up; in flight: %zu calls, %zu at once, in %zu rounds (bare: %zu threads); "
      "list_users: %zu calls of each framing (a Content-Length, chunked) in %zu rounds;\nHTTPS: "
      "%zu calls at once in %zu fresh processes of "
      "each side; %zu calls, %zu in flight, in %zu rounds, each on a new connection\n\n",
      work.spawns, work.sequential, work.sequential_rounds, work.warm_up, work.in_flight_calls,
      work.in_flight, work.in_flight_rounds, work.bare_threads, work.large_calls, work.large_rounds,
      work.https_burst_calls, work.https_bursts, work.https_closing_calls,
      work.https_closing_in_flight, work.https_closing_rounds);
  print_table(figures);
  std::printf("\nanswers: get_current_user %zu bytes, list_users %zu bytes\n%s\n",
              current_user_text_in_line().size(), listed_users_text_in_line().size(),
              notes.c_str());
  return 0;
}

int run_command(int argc, char** argv) {
  std::map<std::string, std::string> values;
  for (int i = 2; i + 1 < argc; i += 2) values[argv[i]] = argv[i + 1];
  const Options options{values["--plovane"],
                        values["--trivial"],
                        values["--url"],
                        values["--https-url"],
                        values["--https-closing-url"],
                        values["--logs"],
                        std::atoi(values["--tracker-pid"].c_str()),
                        values["--perf"]};
  if (options.plovane.empty() || options.trivial.empty() || options.url.empty() ||
      options.https_url.empty() || options.https_closing_url.empty() || options.logs.empty()) {
    return usage();
  }
  return run(options);
}

}  // namespace

}  // namespace e2e_bench

int main(int argc, char** argv) {
  using namespace e2e_bench;
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "tracker-files" && argc == 3) {
    return write_tracker_files(argv[2]) ? 0 : fail("cannot write the tracker's files");
  }
  if (command == "free-port" && argc == 2) return print_free_port();
  if (command == "ca-bundle" && argc == 2) return print_ca_bundle();
  if (command == "bare" && argc == 4) return serve_bare_client(argv[2], argv[3]);
  if (command == "run") return run_command(argc, argv);
  return usage();
}
