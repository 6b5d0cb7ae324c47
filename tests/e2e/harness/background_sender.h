#pragma once

#include <string>
#include <thread>

#include "tests/e2e/harness/child_process.h"

namespace e2e {

// Writes requests to the server from a thread of its own, since the server takes them in only as
// calls end. Should the test stop early, the server is killed first, so that the write ends too.
class BackgroundSender {
 public:
  BackgroundSender(ChildProcess& server, std::string requests);
  ~BackgroundSender();
  BackgroundSender(const BackgroundSender&) = delete;
  BackgroundSender& operator=(const BackgroundSender&) = delete;

  // Once every reply has come, the writing has ended too; says whether it was whole.
  bool join();

 private:
  ChildProcess& server_;
  std::string requests_;
  bool written_ = false;
  bool joined_ = false;
  std::thread thread_;
};

}  // namespace e2e
