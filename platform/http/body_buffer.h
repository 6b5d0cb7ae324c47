#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace plv::http::detail {

// A response body as it arrives. Its first block is sized at once from a known length, or grows
// in powers of two up to BLOCK_BYTES and then once more, to FIRST_BLOCK_BYTES: an ordinary body
// (20,000 users are 2.5 MB) stays in one block of the heap, whose pages are ready for the next
// call, and is handed on as it is, as a body of a known length is. Past the first block it is
// kept in blocks of one size, each a mapping of its own, so that a large body that grows never
// copies itself into a block twice as large, and the memory of a body that is dropped goes back
// to the system at once. Kept in one heap block, many bodies at once held about twice their
// bytes: the copies, and the blocks they left behind in the heaps of the several loops.
class BodyBuffer {
 public:
  static constexpr std::size_t BLOCK_BYTES = std::size_t{1} << 20;
  static constexpr std::size_t FIRST_BLOCK_BYTES = 4 * BLOCK_BYTES;

  // For a body whose length is known: the first block takes all of it.
  void reserve(std::size_t bytes) { first_.reserve(bytes); }
  [[nodiscard]] std::size_t size() const { return size_; }
  void append(const char* data, std::size_t bytes);
  // The whole body as one text; the blocks are freed as they are copied into it.
  [[nodiscard]] std::string take();
  void clear();

 private:
  // BLOCK_BYTES of a mapping of its own; from the heap only when no mapping can be had.
  class Block {
   public:
    Block();
    ~Block();
    Block(Block&& other) noexcept
        : bytes_(std::exchange(other.bytes_, nullptr)), mapped_(other.mapped_), used(other.used) {}
    Block& operator=(Block&& other) noexcept {
      std::swap(bytes_, other.bytes_);
      std::swap(mapped_, other.mapped_);
      std::swap(used, other.used);
      return *this;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    [[nodiscard]] char* bytes() const { return bytes_; }
    // Gives the memory back now.
    void free();

   private:
    char* bytes_;
    bool mapped_;

   public:
    std::size_t used = 0;
  };

  std::string first_;
  std::vector<Block> blocks_;
  std::size_t size_ = 0;
};

}  // namespace plv::http::detail
