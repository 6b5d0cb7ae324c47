#include "platform/mcp/input_reader.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <future>
#include <string>

namespace plv::mcp {

namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;

// Blocks until the channel has taken the item; false when the channel was closed or cancelled.
bool send_blocking(InputChannel& channel, const ReaderFlags& flags, InputItem item) {
  if (flags.stopped.load(std::memory_order_acquire)) return false;
  std::promise<asio::error_code> sent;
  auto done = sent.get_future();
  channel.async_send(asio::error_code{}, std::move(item),
                     [&sent](asio::error_code error) { sent.set_value(error); });
  try {
    return !done.get();
  } catch (const std::future_error&) {
    // The runtime went away with the send still queued.
    return false;
  }
}

void read_input(int fd, std::size_t max_line_bytes, std::shared_ptr<InputChannel> channel,
                std::shared_ptr<ReaderFlags> flags) {
  LineSplitter splitter(max_line_bytes);
  std::array<char, READ_CHUNK> buffer;
  bool open = true;
  while (open) {
    const auto count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Inherited in non-blocking mode: an empty pipe is not a failed one.
      pollfd watched{.fd = fd, .events = POLLIN, .revents = 0};
      if (::poll(&watched, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (count < 0) {
      const std::string reason = std::strerror(errno);
      (void)send_blocking(*channel, *flags, {.kind = InputItem::Kind::ReadFailed, .text = reason});
      break;
    }
    if (count == 0) {
      if (auto last = splitter.finish()) open = send_blocking(*channel, *flags, std::move(*last));
      if (open) (void)send_blocking(*channel, *flags, {.kind = InputItem::Kind::End, .text = {}});
      break;
    }
    splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)),
                  [&](InputItem&& item) {
                    if (open) open = send_blocking(*channel, *flags, std::move(item));
                  });
  }
  flags->finished.store(true, std::memory_order_release);
}

}  // namespace

InputReader::InputReader(int fd, std::size_t max_line_bytes, std::shared_ptr<InputChannel> channel)
    : channel_(std::move(channel)), flags_(std::make_shared<ReaderFlags>()) {
  thread_ = std::thread(read_input, fd, max_line_bytes, channel_, flags_);
}

InputReader::~InputReader() {
  flags_->stopped.store(true, std::memory_order_release);
  channel_->close();
  if (flags_->finished.load(std::memory_order_acquire)) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

}  // namespace plv::mcp
