#include "fuzz/mcp/echo_service.h"

#include <sys/mman.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "fuzz/support/check.h"
#include "platform/mcp/service.h"

namespace plv::fuzz {

namespace {

// A file in memory standing in for a pipe end; closed when dropped.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
    require(fd_ >= 0, "memfd_create failed");
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  [[nodiscard]] int fd() const { return fd_; }

  void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto written = ::write(fd_, bytes.data(), bytes.size());
      require(written > 0, "writing the input file failed");
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    require(::lseek(fd_, 0, SEEK_SET) == 0, "rewinding the input file failed");
  }

  [[nodiscard]] std::string read_all() {
    require(::lseek(fd_, 0, SEEK_SET) == 0, "rewinding the output file failed");
    std::string bytes;
    char buffer[4096];
    while (true) {
      const auto count = ::read(fd_, buffer, sizeof buffer);
      require(count >= 0, "reading the output file failed");
      if (count == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

 private:
  int fd_;
};

asio::awaitable<mcp::Outcome> echo(mcp::Request request, mcp::RequestContext) {
  co_return echo_outcome(request.method, request.params);
}

asio::awaitable<void> run(std::shared_ptr<mcp::Service> service) {
  // When the input ends before initialize, serving only drains and flushes what was answered:
  // dropped unserved, the service would drop the replies still waiting for the output with it.
  (void)co_await service->handshake();
  co_await service->serve();
}

}  // namespace

mcp::Outcome echo_outcome(const std::string& method, const std::optional<json::Value>& params) {
  if (!params) {
    return std::unexpected(
        mcp::ProtocolError{.code = mcp::ProtocolError::INVALID_PARAMS, .message = method});
  }
  json::Object result;
  result.append("method", json::Value(method));
  result.append("params", *params);
  return json::Value(std::move(result));
}

std::string serve_input(std::string_view input) {
  MemoryFile in("fuzz-stdin");
  MemoryFile out("fuzz-stdout");
  in.write_all(input);
  {
    // A context of its own per run, gone at the end of it: nothing of the service may outlive
    // its event loop.
    asio::io_context context(1);
    // Generous drains: the echo handler answers at once, so they never run out in practice.
    auto service = std::make_shared<mcp::Service>(
        context.get_executor(), mcp::Handler(echo),
        mcp::ServiceOptions{.input_fd = in.fd(),
                            .output_fd = out.fd(),
                            .drain_time = std::chrono::seconds(30),
                            .cancelled_drain_time = std::chrono::seconds(30)});
    asio::co_spawn(context, run(service), [](std::exception_ptr error) {
      require(error == nullptr, "the service ended by an exception");
    });
    service.reset();
    context.run();
  }
  return out.read_all();
}

}  // namespace plv::fuzz
