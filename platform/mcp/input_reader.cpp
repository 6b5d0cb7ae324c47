/*
 * Turns a descriptor it does not own into a stream of InputItems. next() reads one chunk only when
 * ready_ is empty, runs it through the LineSplitter and hands the completed lines out one at a
 * time. At end of file or on a read error it queues a final item and sets ended_, and every later
 * call yields End.
 */
#include "platform/mcp/input_reader.h"

#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/use_awaitable.hpp>
#include <utility>

namespace plv::mcp {

namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;

}  // namespace

InputReader::InputReader(const asio::any_io_executor& executor, int fd, std::size_t max_line_bytes)
    : stream_(executor), splitter_(max_line_bytes), buffer_(READ_CHUNK) {
  // A descriptor that cannot be taken on (not open, say) fails the first read, as reading it
  // would have.
  stream_.assign(fd, unusable_);
}

InputReader::~InputReader() {
  // Released rather than closed, so the descriptor stays open for its owner.
  if (stream_.is_open()) (void)stream_.release();
}

void InputReader::cancel() {
  asio::error_code ignored;
  stream_.cancel(ignored);
}

void InputReader::end_with(InputItem last) {
  ended_ = true;
  ready_.push_back(std::move(last));
}

asio::awaitable<std::optional<InputItem>> InputReader::next() {
  while (ready_.empty()) {
    if (ended_) co_return InputItem{.kind = InputItem::Kind::End, .text = {}};
    if (unusable_) {
      // A descriptor that failed assign in the constructor is reported once as ReadFailed here.
      end_with({.kind = InputItem::Kind::ReadFailed, .text = unusable_.message()});
      break;
    }
    auto [error, count] = co_await stream_.async_read_some(
        asio::buffer(buffer_), asio::experimental::as_tuple(asio::use_awaitable));
    // Bytes that arrive together with an error are still split, so lines completed before end of
    // file are not lost.
    if (count > 0) {
      splitter_.feed(std::string_view(buffer_.data(), count),
                     [this](InputItem&& item) { ready_.push_back(std::move(item)); });
    }
    if (!error) continue;
    if (error == asio::error::operation_aborted) {
      // nullopt only when nothing is waiting; lines already split are still handed out.
      if (ready_.empty()) co_return std::nullopt;
      break;
    }
    if (error == asio::error::eof) {
      // A last line with no "\n" is queued before End, so it comes out first.
      if (auto last = splitter_.finish()) ready_.push_back(std::move(*last));
      end_with({.kind = InputItem::Kind::End, .text = {}});
    } else {
      end_with({.kind = InputItem::Kind::ReadFailed, .text = error.message()});
    }
  }
  InputItem item = std::move(ready_.front());
  ready_.pop_front();
  co_return item;
}

}  // namespace plv::mcp
