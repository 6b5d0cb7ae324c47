// A target with two planted bugs, for checking that the fuzzing route works on a machine: an
// abort behind the four bytes "FUZZ", and a heap read out of bounds behind an eight-byte magic
// number that only the comparison feedback leads to. scripts/fuzz --check expects both found.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/entry_point.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 4 && data[0] == 'F' && data[1] == 'U' && data[2] == 'Z' && data[3] == 'Z') {
    std::abort();
  }
  if (size >= 12) {
    std::uint64_t magic = 0;
    std::memcpy(&magic, data + 4, sizeof magic);
    if (magic == 0x0DD0FECAEFBE3713ull) {
      const std::vector<std::uint8_t> small(3);
      volatile std::uint8_t past_end = small.data()[size];
      (void)past_end;
    }
  }
  return 0;
}
