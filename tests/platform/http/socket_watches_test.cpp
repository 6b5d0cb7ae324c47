// The order of socket events libcurl may produce: a socket closed before its removal arrives, its
// number reused by the next socket, the removal arriving late. The new socket must still be
// watched.
#include "platform/http/socket_watches.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <chrono>
#include <utility>
#include <vector>

namespace plv::http::detail {
namespace {

// Two connected sockets: `ours` is watched, `peer` makes it readable.
struct SocketPair {
  int ours = -1;
  int peer = -1;

  SocketPair() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0) {
      ours = ends[0];
      peer = ends[1];
    }
  }
  ~SocketPair() {
    if (ours >= 0) ::close(ours);
    if (peer >= 0) ::close(peer);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;

  void close_ours() {
    ::close(ours);
    ours = -1;
  }
  [[nodiscard]] bool make_readable() const { return ::write(peer, "x", 1) == 1; }
};

// Stand-ins for the transfers on whose behalf libcurl asks; only their addresses matter.
int old_transfer_tag = 0;
int new_transfer_tag = 0;
CURL* const OLD_TRANSFER = &old_transfer_tag;
CURL* const NEW_TRANSFER = &new_transfer_tag;

class SocketWatchesTest : public ::testing::Test {
 protected:
  SocketWatchesTest()
      : watches_(SocketWatches::make(
            asio::make_strand(asio::any_io_executor(io_.get_executor())),
            [this](curl_socket_t socket, int events) { ready_.emplace_back(socket, events); })) {
    watches_->set_active(true);
  }
  ~SocketWatchesTest() override { watches_->clear(); }

  // Runs the loop until a readiness is reported, for a bounded number of turns.
  void run_until_ready() {
    for (int turn = 0; turn < 100 && ready_.empty(); ++turn) {
      io_.run_one_for(std::chrono::milliseconds(100));
    }
  }

  asio::io_context io_;
  std::vector<std::pair<curl_socket_t, int>> ready_;
  std::shared_ptr<SocketWatches> watches_;
};

struct LateRemovalCase {
  const char* name;
  // Whether libcurl's late removal of the closed socket comes after the number was reused.
  bool removal_after_reuse;
};

constexpr LateRemovalCase LATE_REMOVAL_CASES[] = {
    {"removal before the reuse", false},
    {"removal after the reuse", true},
};

TEST_F(SocketWatchesTest, ASocketThatReusesTheNumberOfOneClosedBeforeItsRemovalIsWatched) {
  for (const auto& c : LATE_REMOVAL_CASES) {
    SCOPED_TRACE(c.name);
    ready_.clear();
    SocketPair first;
    ASSERT_GE(first.ours, 0);
    ASSERT_TRUE(watches_->opened(first.ours));
    watches_->request(first.ours, CURL_POLL_IN, OLD_TRANSFER);
    const curl_socket_t number = first.ours;
    watches_->closing(first.ours);
    first.close_ours();
    if (!c.removal_after_reuse) watches_->request(number, CURL_POLL_REMOVE, OLD_TRANSFER);

    SocketPair second;
    ASSERT_EQ(second.ours, number) << "the number was not reused";
    ASSERT_TRUE(watches_->opened(second.ours));
    watches_->request(second.ours, CURL_POLL_IN, NEW_TRANSFER);
    if (c.removal_after_reuse) watches_->request(number, CURL_POLL_REMOVE, OLD_TRANSFER);

    ASSERT_TRUE(second.make_readable());
    run_until_ready();
    ASSERT_EQ(ready_.size(), 1U);
    EXPECT_EQ(ready_[0], std::make_pair(number, CURL_CSELECT_IN));
    watches_->closing(second.ours);
  }
}

// A socket removed and asked for again (a transfer paused and resumed, a connection reused) is
// told of what arrived while nobody waited on it.
TEST_F(SocketWatchesTest, ReadinessThatCameWhileRemovedIsReportedOnTheNextRequest) {
  SocketPair pair;
  ASSERT_GE(pair.ours, 0);
  ASSERT_TRUE(watches_->opened(pair.ours));
  watches_->request(pair.ours, CURL_POLL_IN, OLD_TRANSFER);
  watches_->request(pair.ours, CURL_POLL_REMOVE, OLD_TRANSFER);
  ASSERT_TRUE(pair.make_readable());
  // A few turns with nothing asked for: nothing may be reported.
  for (int turn = 0; turn < 3; ++turn) io_.poll();
  io_.restart();
  EXPECT_TRUE(ready_.empty());
  watches_->request(pair.ours, CURL_POLL_IN, NEW_TRANSFER);
  run_until_ready();
  ASSERT_EQ(ready_.size(), 1U);
  EXPECT_EQ(ready_[0], std::make_pair(curl_socket_t{pair.ours}, CURL_CSELECT_IN));
  EXPECT_EQ(watches_->unwatched_own(), std::vector<curl_socket_t>{});
  watches_->closing(pair.ours);
}

}  // namespace
}  // namespace plv::http::detail
