// The built server against trackers whose lists cannot be taken as they come: a body of millions
// of tiny entries, pages that ignore $top, and an empty id that would aim a change at the
// collection. Each call is answered once with its error, memory stays bounded, and nothing is
// sent where it does not belong.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/harness/plovane_process.h"
#include "tests/e2e/harness/process_status.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

// A bound far above what the server needs for these lists and far below the several GB that
// reading them whole took. A sanitizer build keeps freed memory aside: its figure is not read.
// It is also several times slower, and a body of tens of megabytes would outlast the request's
// deadline there: it gets bodies cut to what still passes every bound.
constexpr std::size_t MEMORY_BOUND_KIB = 512 * 1024;

constexpr const char* USERS = "/api/users?fields=id,login,fullName,email,banned&$top=";
constexpr const char* PROJECTS =
    "/api/admin/projects?fields=id,shortName,name,description,archived,"
    "leader(id,login,fullName,email,banned)&$top=100&$skip=";

std::string call(int id, const std::string& tool, const std::string& arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" + arguments +
         "}}";
}

std::string tool_error(int id, const std::string& message) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"error":{"code":-32603,"message":")" + message + R"("}})";
}

class ListBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker_.base_url()));
    ASSERT_TRUE(complete_handshake(*server_));
  }
  void TearDown() override {
    if (!server_) return;
    server_->close_input();
    EXPECT_EQ(server_->wait(PROMPTLY), exited_with(0));
  }

  fixtures::FakeTracker tracker_;
  std::unique_ptr<ChildProcess> server_;
};

TEST_F(ListBounds, MillionsOfEmptyEntriesAreNeverBuilt) {
  // 63 MB of "[{},{},...]": 21 million users if read whole.
  constexpr std::size_t ENTRIES = MEMORY_MEASURED ? 21'000'000 : 300'000;
  std::string body = "[";
  body.reserve(3 * ENTRIES + 1);
  for (std::size_t i = 0; i < ENTRIES; ++i) body += i == 0 ? "{}" : ",{}";
  body += "]";
  tracker_.script("GET", std::string(USERS) + "100", {fixtures::reply(200, body)});
  tracker_.script("GET", std::string(USERS) + "4294967295", {fixtures::reply(200, body)});

  server_->send_line(call(1, "list_users", "{}"));
  EXPECT_EQ(server_->out().read_line(PROMPTLY),
            tool_error(1, "decode response from " + tracker_.url(std::string(USERS) + "100") +
                              ": more than the 100 entries asked for at line 1 column 301"));
  // Asked for all, the read stops at what it may keep (the body and the users built so far),
  // or, for a smaller body, at the ceiling on entries.
  const std::size_t admitted = ((std::size_t{64} << 20) - body.size()) / 136;
  const std::string bound =
      admitted < 250'000
          ? "more than 64 MiB of records at line 1 column " + std::to_string(3 * admitted + 1)
          : "more than 250000 list entries at line 1 column 750001";
  server_->send_line(call(2, "list_users", R"({"top": 4294967295})"));
  EXPECT_EQ(server_->out().read_line(PROMPTLY),
            tool_error(2, "decode response from " +
                              tracker_.url(std::string(USERS) + "4294967295") + ": " + bound));
  const auto peak = status_kib(server_->pid(), "VmHWM");
  ASSERT_TRUE(peak);
  RecordProperty("server_peak_kib", std::to_string(*peak));
  if (MEMORY_MEASURED) {
    EXPECT_LT(*peak, MEMORY_BOUND_KIB);
  }
}

TEST_F(ListBounds, PagesThatIgnoreTopFailAtTheFirstOne) {
  // Every page "full" with 20,000 new projects.
  for (std::size_t page = 0; page < 3; ++page) {
    std::string body = "[";
    for (std::size_t i = 0; i < 20'000; ++i) {
      const std::string n = std::to_string(page * 20'000 + i);
      if (i != 0) body += ',';
      body += R"({"id":"0-)" + n + R"(","shortName":"P)" + n + R"("})";
    }
    tracker_.script("GET", std::string(PROJECTS) + std::to_string(page * 100),
                    {fixtures::reply(200, body + "]")});
  }
  server_->send_line(call(3, "list_projects", "{}"));
  // "[" and 100 entries with their commas: 10 of 29 bytes, 90 of 31.
  EXPECT_EQ(server_->out().read_line(PROMPTLY),
            tool_error(3, "decode response from " + tracker_.url(std::string(PROJECTS) + "0") +
                              ": more than the 100 entries asked for at line 1 column 3181"));
  EXPECT_EQ(tracker_.take_requests().size(), 1u);
}

TEST_F(ListBounds, AnEmptyIdSendsNothing) {
  tracker_.answer_always(fixtures::reply(200, "{}"));
  server_->send_line(call(4, "delete_issue", R"({"issue_id": ""})"));
  EXPECT_EQ(server_->out().read_line(PROMPTLY), tool_error(4, "issue id is required"));
  server_->send_line(call(5, "delete_work_item", R"({"issue_id": "P-1", "work_item_id": ""})"));
  EXPECT_EQ(server_->out().read_line(PROMPTLY), tool_error(5, "work item id is required"));
  server_->send_line(call(6, "get_user", R"({"login": ""})"));
  EXPECT_EQ(server_->out().read_line(PROMPTLY), tool_error(6, "login is required"));
  EXPECT_TRUE(tracker_.take_requests().empty());
}

}  // namespace
}  // namespace e2e
