// Sequential and concurrent GETs through the HTTP client and through get_with_retry, each beside
// the same requests made with bare libcurl (one easy handle reused, or one multi handle driving
// reused easy handles), which is as fast as libcurl itself can go against the same server.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <atomic>
#include <exception>
#include <future>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/client.h"
#include "tessaly/src/client/requests.h"
#include "tessaly/src/client/tracker_client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/run.h"

namespace {

// Every benchmark requests this one target, and each response body is compared byte for byte with
// BODY.
constexpr const char* TARGET = "/api/issues/PROJ-1?fields=id,idReadable,summary";
const std::string BODY = R"({"id":"2-1","idReadable":"PROJ-1","summary":"A typical small issue"})";

// The fake tracker is created on first use and never deleted, so it stays up across every
// benchmark and is not torn down at exit.
fixtures::FakeTracker& tracker() {
  static fixtures::FakeTracker* server = [] {
    auto* made = new fixtures::FakeTracker();
    // Every request gets a 200 with BODY, whatever its target.
    made->answer_always(fixtures::reply(200, BODY));
    return made;
  }();
  return *server;
}

std::shared_ptr<plv::http::Client> http_client() {
  // The client is created on the first call and then shared by every benchmark and coroutine that
  // asks for it.
  static std::shared_ptr<plv::http::Client> client =
      std::move(*plv::http::Client::create(plv::http::Options{}));
  return client;
}

plv::http::Request get_request() {
  return plv::http::Request{.method = plv::http::Method::Get,
                            .url = tracker().url(TARGET),
                            .token = "perm:bench",
                            .body = {}};
}

// These deleters let unique_ptr release libcurl handles and header lists through libcurl's own
// cleanup functions.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// This is the libcurl write callback: it appends each piece of the body to the std::string given
// as WRITEDATA. Returning the full size tells libcurl the data was taken; any other value would
// abort the transfer.
std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// A bare easy handle with the same headers as the client's GET.
struct BareEasy {
  std::unique_ptr<CURL, EasyDeleter> easy{curl_easy_init()};
  std::unique_ptr<curl_slist, ListDeleter> headers;
  std::string url = tracker().url(TARGET);
  std::string body;

  BareEasy() {
    // CURLOPT_HTTPHEADER keeps only the pointer, so the list is held in `headers` for as long as
    // the struct lives.
    curl_slist* list = curl_slist_append(nullptr, "Authorization: Bearer perm:bench");
    list = curl_slist_append(list, "Accept: application/json");
    headers.reset(list);
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    // CURLOPT_NOSIGNAL stops libcurl from using signals, for example around name-resolution
    // timeouts.
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &keep_body);
    // Every transfer appends to `body`, so callers must clear it before each transfer.
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, static_cast<void*>(&body));
  }
};

void BM_ClientSequential(benchmark::State& state) {
  auto client = http_client();
  asio::io_context io;
  for (auto _ : state) {
    // fixtures::run drives the exchange to completion on `io`. The result is checked at both of
    // its levels and then its body, and any failure marks the benchmark as errored.
    auto outcome = fixtures::run(io, client->exchange(get_request()));
    if (!outcome || !*outcome || (*outcome)->body != BODY) state.SkipWithError("bad exchange");
  }
  // Items equal iterations here, so the reported rate is requests per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientSequential)->UseRealTime();

void BM_GetWithRetrySequential(benchmark::State& state) {
  // The client and URL are built outside the loop, so only get_with_retry itself is timed.
  const tessaly::client::TrackerClient client(tracker().base_url(), "perm:bench", http_client());
  const std::string url = client.url_for(TARGET);
  asio::io_context io;
  for (auto _ : state) {
    auto body = fixtures::run(io, tessaly::client::get_with_retry(client, url));
    if (!body || !*body || **body != BODY) state.SkipWithError("bad GET");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetWithRetrySequential)->UseRealTime();

void BM_BareCurlSequential(benchmark::State& state) {
  // One easy handle serves every iteration, which lets libcurl keep its connection between
  // transfers.
  BareEasy bare;
  for (auto _ : state) {
    // The body is cleared first because keep_body appends.
    bare.body.clear();
    if (curl_easy_perform(bare.easy.get()) != CURLE_OK || bare.body != BODY) {
      state.SkipWithError("bad transfer");
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCurlSequential)->UseRealTime();

asio::awaitable<bool> one_get(std::shared_ptr<plv::http::Client> client) {
  auto outcome = co_await client->exchange(get_request());
  // The call counts as good only if the exchange succeeded and returned exactly BODY.
  co_return outcome && outcome->body == BODY;
}

// `in_flight` exchanges at once from coroutines, all awaited. With one thread the coroutines run
// on this thread's io_context; with more, on a pool of worker threads like the server's runtime,
// where every completion also wakes a worker.
void BM_ClientConcurrent(benchmark::State& state) {
  const auto in_flight = static_cast<int>(state.range(0));
  const auto threads = static_cast<int>(state.range(1));
  auto client = http_client();
  bool all_good = true;
  // Each iteration spawns all the coroutines on this thread's io_context. restart() clears the
  // stopped state left by the previous run(), and run() returns once every coroutine has
  // completed.
  if (threads == 1) {
    asio::io_context io;
    for (auto _ : state) {
      for (int i = 0; i < in_flight; ++i) {
        asio::co_spawn(io, one_get(client), [&all_good](std::exception_ptr error, bool good) {
          // The completion handlers run on this thread inside run(), so a plain bool is enough.
          all_good = all_good && !error && good;
        });
      }
      io.restart();
      io.run();
    }
  } else {
    // The pool's threads run the coroutines, and each future's get() blocks until its coroutine
    // has finished.
    asio::thread_pool pool(threads);
    for (auto _ : state) {
      std::vector<std::future<bool>> done;
      done.reserve(in_flight);
      for (int i = 0; i < in_flight; ++i) {
        done.push_back(asio::co_spawn(pool, one_get(client), asio::use_future));
      }
      for (auto& each : done) all_good = each.get() && all_good;
    }
    // join waits for the pool's threads to finish before the pool is destroyed.
    pool.join();
  }
  if (!all_good) state.SkipWithError("bad exchange");
  // Each iteration completes in_flight exchanges, so the rate comes out as exchanges per second.
  state.SetItemsProcessed(state.iterations() * in_flight);
}
BENCHMARK(BM_ClientConcurrent)
    ->ArgNames({"in_flight", "threads"})
    ->Args({8, 1})
    ->Args({32, 1})
    ->Args({8, 4})
    ->Args({32, 4})
    ->UseRealTime();

// Several event loops, each an io_context run by a thread of its own, sharing one client; the
// exchanges in flight are spread evenly over them. This is how a server would use more than one
// core for many calls at once.
struct Loops {
  struct Loop {
    // A concurrency hint of 1 tells asio that only one thread runs this context.
    asio::io_context io{1};
    // The work guard stops run() from returning while the loop is idle between iterations. It is
    // optional so that the destructor can reset it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{
        io.get_executor()};
    std::thread thread;
  };
  std::vector<std::unique_ptr<Loop>> loops;

  explicit Loops(int count) {
    for (int i = 0; i < count; ++i) {
      auto loop = std::make_unique<Loop>();
      // The thread captures the raw pointer rather than the unique_ptr, which moves into the
      // vector; the Loop keeps the same address either way.
      loop->thread = std::thread([raw = loop.get()] { raw->io.run(); });
      loops.push_back(std::move(loop));
    }
  }
  ~Loops() {
    // All guards are released before any join, so each thread's run() can return. Joining while a
    // guard is still held would block forever.
    for (auto& loop : loops) loop->work.reset();
    for (auto& loop : loops) loop->thread.join();
  }
};

void BM_ClientConcurrentLoops(benchmark::State& state) {
  const auto in_flight = static_cast<int>(state.range(0));
  const auto count = static_cast<int>(state.range(1));
  auto client = http_client();
  Loops loops(count);
  // The flag is atomic because handlers run on several loop threads at once.
  std::atomic<bool> all_good{true};
  for (auto _ : state) {
    // A new latch is made each iteration and counted down by every completion handler, whichever
    // loop thread ran it. wait() returns once all in_flight exchanges have finished.
    std::latch done(in_flight);
    for (int i = 0; i < in_flight; ++i) {
      // i % count spreads the exchanges evenly, so 32 exchanges over 4 loops puts 8 on each.
      asio::co_spawn(loops.loops[static_cast<std::size_t>(i % count)]->io, one_get(client),
                     [&](std::exception_ptr error, bool good) {
                       if (error || !good) all_good = false;
                       done.count_down();
                     });
    }
    done.wait();
  }
  if (!all_good) state.SkipWithError("bad exchange");
  state.SetItemsProcessed(state.iterations() * in_flight);
}
BENCHMARK(BM_ClientConcurrentLoops)
    ->ArgNames({"in_flight", "loops"})
    ->Args({8, 2})
    ->Args({32, 2})
    ->Args({32, 4})
    ->UseRealTime();

// The same number of transfers at once on one bare multi handle with reused easy handles.
void BM_BareCurlConcurrent(benchmark::State& state) {
  const auto in_flight = static_cast<int>(state.range(0));
  // One multi handle serves the whole benchmark. The easy handles are added and removed each
  // iteration but kept between iterations.
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  std::vector<std::unique_ptr<BareEasy>> handles;
  for (int i = 0; i < in_flight; ++i) handles.push_back(std::make_unique<BareEasy>());
  for (auto _ : state) {
    for (auto& handle : handles) {
      handle->body.clear();
      curl_multi_add_handle(multi.get(), handle->easy.get());
    }
    // Starting at in_flight makes the loop run at least once. curl_multi_perform then sets
    // `running` to the number of transfers still going.
    int running = in_flight;
    while (running > 0) {
      curl_multi_perform(multi.get(), &running);
      // Poll waits up to 1000 ms for activity on the transfers instead of spinning.
      if (running > 0) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    int queued = 0;
    // Drains every queued message; only a finished transfer with a non-OK result marks the run as
    // failed.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
      if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK) {
        state.SkipWithError("bad transfer");
      }
    }
    for (auto& handle : handles) {
      // Removing each handle lets it be added again next iteration, and the easy handle keeps its
      // options for that reuse.
      curl_multi_remove_handle(multi.get(), handle->easy.get());
      if (handle->body != BODY) state.SkipWithError("bad body");
    }
  }
  state.SetItemsProcessed(state.iterations() * in_flight);
}
BENCHMARK(BM_BareCurlConcurrent)->ArgName("in_flight")->Arg(8)->Arg(32)->UseRealTime();

}  // namespace
