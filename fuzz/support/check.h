#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string_view>

namespace plv::fuzz {

// A property of the code under test that must hold for every input. A violated one is a finding:
// it is reported on standard error with the place and what broke, then the process aborts, which
// both the fuzzer and the replay program count as a crash.
void require(bool holds, std::string_view what,
             std::source_location where = std::source_location::current());

// The same report for a property found broken, for callers that build the text only then: the
// fuzzer runs every check millions of times.
[[noreturn]] void fail(std::string_view what,
                       std::source_location where = std::source_location::current());

// The fuzzer's input as text; the bytes are not copied.
[[nodiscard]] inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace plv::fuzz
