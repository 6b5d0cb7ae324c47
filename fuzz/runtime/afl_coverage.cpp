// Coverage feedback for AFL++ from g++'s own instrumentation.
//
// AFL++'s GCC plugin does not load into this g++ (it was built against another revision), and
// its assembler mode brings a fork server of its own that fights the one in afl-compiler-rt.
// So the targets are compiled with plain g++ and -fsanitize-coverage=trace-pc,trace-cmp, and this
// file turns those callbacks into AFL's shared edge map; afl-compiler-rt.o supplies the fork
// server, the shared memory and persistent mode, libAFLDriver.a the main that calls
// LLVMFuzzerTestOneInput.
//
// It must itself be compiled without coverage and without sanitizers: it runs on every basic
// block of the code under test.

#include <cstddef>
#include <cstdint>

extern "C" {
// Set by afl-compiler-rt to the map that afl-fuzz shares with the target; before that it points
// at a private buffer of more than MAP_BYTES.
extern std::uint8_t* __afl_area_ptr;
// How many map bytes the target asks afl-fuzz for; afl-compiler-rt reads it when it maps the
// shared memory.
extern std::uint32_t __afl_final_loc;
// The first byte of the executable's image, so that block addresses do not depend on where the
// loader put a position-independent executable (afl-showmap and afl-cmin start it afresh).
extern const char __executable_start;
}

namespace {

// Four times AFL's default: the comparison feedback below takes slots of its own, and the record
// readers alone fill half of a 64 KiB map, where collisions start to hide new edges.
constexpr std::uintptr_t MAP_BYTES = 1u << 18;
constexpr std::uintptr_t MAP_MASK = MAP_BYTES - 1;

thread_local std::uintptr_t previous_block = 0;

inline std::uintptr_t site_of(const void* return_address) {
  const auto offset = reinterpret_cast<std::uintptr_t>(return_address) -
                      reinterpret_cast<std::uintptr_t>(&__executable_start);
  // Fibonacci hashing spreads nearby addresses over the whole map.
  return (offset * 0x9E3779B97F4A7C15ull) >> 40;
}

// A comparison with a constant that is `distance` bits away from equal counts as a place of its
// own in the map, so that the fuzzer keeps an input that comes closer to a magic value. Only
// comparisons with constants count: loop bounds and lengths compared with each other would fill
// the map with noise.
inline void mark_distance(const void* return_address, unsigned distance) {
  const std::uintptr_t slot = site_of(return_address) + distance * 0x9E37u;
  __afl_area_ptr[slot & MAP_MASK] |= 1;
}

template <class T>
inline void compare_with_constant(T constant, T value, const void* return_address) {
  const auto distance = static_cast<unsigned>(
      __builtin_popcountll(static_cast<unsigned long long>(constant ^ value)));
  // Equal or not at all alike: the edge map already tells those apart.
  if (distance == 0 || distance == 8 * sizeof(T)) return;
  mark_distance(return_address, distance);
}

void ask_for_map() { __afl_final_loc = MAP_BYTES; }
// Before every constructor: afl-compiler-rt's own map the shared memory from one of theirs.
__attribute__((section(".preinit_array"), used)) void (*const ask_for_map_first)() = ask_for_map;

}  // namespace

// The callbacks g++ and AddressSanitizer look for, declared before they are defined.
extern "C" {
void __sanitizer_cov_trace_pc();
void __sanitizer_cov_trace_cmp1(std::uint8_t, std::uint8_t);
void __sanitizer_cov_trace_const_cmp1(std::uint8_t, std::uint8_t);
void __sanitizer_cov_trace_cmp2(std::uint16_t, std::uint16_t);
void __sanitizer_cov_trace_cmp4(std::uint32_t, std::uint32_t);
void __sanitizer_cov_trace_cmp8(std::uint64_t, std::uint64_t);
void __sanitizer_cov_trace_const_cmp2(std::uint16_t, std::uint16_t);
void __sanitizer_cov_trace_const_cmp4(std::uint32_t, std::uint32_t);
void __sanitizer_cov_trace_const_cmp8(std::uint64_t, std::uint64_t);
void __sanitizer_cov_trace_cmpf(float, float);
void __sanitizer_cov_trace_cmpd(double, double);
void __sanitizer_cov_trace_switch(std::uint64_t, std::uint64_t*);
void __sanitizer_weak_hook_memcmp(void*, const void*, const void*, std::size_t, int);
}

extern "C" {

void __sanitizer_cov_trace_pc() {
  const std::uintptr_t block = site_of(__builtin_return_address(0));
  ++__afl_area_ptr[(block ^ previous_block) & MAP_MASK];
  previous_block = block >> 1;
}

// One-byte comparisons need no help: the fuzzer tries every byte value anyway.
void __sanitizer_cov_trace_cmp1(std::uint8_t, std::uint8_t) {}
void __sanitizer_cov_trace_const_cmp1(std::uint8_t, std::uint8_t) {}
void __sanitizer_cov_trace_cmp2(std::uint16_t, std::uint16_t) {}
void __sanitizer_cov_trace_cmp4(std::uint32_t, std::uint32_t) {}
void __sanitizer_cov_trace_cmp8(std::uint64_t, std::uint64_t) {}

void __sanitizer_cov_trace_const_cmp2(std::uint16_t constant, std::uint16_t value) {
  compare_with_constant(constant, value, __builtin_return_address(0));
}
void __sanitizer_cov_trace_const_cmp4(std::uint32_t constant, std::uint32_t value) {
  compare_with_constant(constant, value, __builtin_return_address(0));
}
void __sanitizer_cov_trace_const_cmp8(std::uint64_t constant, std::uint64_t value) {
  compare_with_constant(constant, value, __builtin_return_address(0));
}
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
void __sanitizer_cov_trace_switch(std::uint64_t, std::uint64_t*) {}

// AddressSanitizer's memcmp interceptor calls this after every comparison: the length of the
// common prefix leads the fuzzer to keys and keywords compared as whole strings.
void __sanitizer_weak_hook_memcmp(void* caller, const void* s1, const void* s2, std::size_t n,
                                  int result) {
  if (result == 0 || n < 2) return;
  const auto* a = static_cast<const unsigned char*>(s1);
  const auto* b = static_cast<const unsigned char*>(s2);
  std::size_t same = 0;
  while (same < n && a[same] == b[same]) ++same;
  if (same == 0) return;
  mark_distance(caller, static_cast<unsigned>(same < 64 ? same : 64));
}

}  // extern "C"
