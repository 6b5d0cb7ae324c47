#pragma once

#include <cstddef>
#include <cstdint>

// The entry point every fuzz target defines, in libFuzzer's form: AFL++'s driver and the replay
// program both call it once per input. It returns 0; a finding aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
