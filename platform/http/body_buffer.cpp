/*
 * Collects a body in a growing std::string, then in fixed-size blocks each mapped on its own, and
 * joins them only in take(). Once a block exists the string is no longer written, which keeps the
 * bytes in order; take() and clear() both leave the buffer empty with size zero.
 */
#include "platform/http/body_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace plv::http::detail {

BodyBuffer::Block::Block() {
  void* mapped =
      ::mmap(nullptr, BLOCK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mapped_ records where the bytes came from, so free() releases them the matching way.
  mapped_ = mapped != MAP_FAILED;
  bytes_ = mapped_ ? static_cast<char*>(mapped) : static_cast<char*>(::operator new(BLOCK_BYTES));
}

BodyBuffer::Block::~Block() { free(); }

void BodyBuffer::Block::free() {
  // Null once moved from by construction or already freed, so freeing twice does nothing.
  if (bytes_ == nullptr) return;
  if (mapped_) {
    ::munmap(bytes_, BLOCK_BYTES);
  } else {
    ::operator delete(bytes_);
  }
  bytes_ = nullptr;
  used = 0;
}

void BodyBuffer::append(const char* data, std::size_t bytes) {
  size_ += bytes;
  if (blocks_.empty() && first_.capacity() - first_.size() < bytes &&
      first_.capacity() < FIRST_BLOCK_BYTES) {
    const std::size_t wanted = first_.size() + bytes;
    // Example: 3000 bytes into an empty buffer reserve bit_ceil(3000) = 4096; wanting 1.5 MiB,
    // above BLOCK_BYTES, reserves FIRST_BLOCK_BYTES at once.
    first_.reserve(wanted <= BLOCK_BYTES ? std::bit_ceil(wanted) : FIRST_BLOCK_BYTES);
  }
  if (blocks_.empty()) {
    const std::size_t taken = std::min(bytes, first_.capacity() - first_.size());
    first_.append(data, taken);
    data += taken;
    bytes -= taken;
  }
  while (bytes > 0) {
    if (blocks_.empty() || blocks_.back().used == BLOCK_BYTES) blocks_.emplace_back();
    Block& block = blocks_.back();
    const std::size_t taken = std::min(bytes, BLOCK_BYTES - block.used);
    std::memcpy(block.bytes() + block.used, data, taken);
    block.used += taken;
    data += taken;
    bytes -= taken;
  }
}

std::string BodyBuffer::take() {
  if (blocks_.empty()) {
    size_ = 0;
    return std::move(first_);
  }
  std::string whole;
  whole.reserve(size_);
  whole += first_;
  first_ = std::string();
  // Each block is unmapped once copied, so that the copy and the blocks together hold little
  // more than the body.
  for (Block& block : blocks_) {
    whole.append(block.bytes(), block.used);
    block.free();
  }
  clear();
  return whole;
}

void BodyBuffer::clear() {
  first_ = std::string();
  blocks_.clear();
  blocks_.shrink_to_fit();
  size_ = 0;
}

}  // namespace plv::http::detail
