// One libFuzzer executable per target: FUZZ_TARGET names the function.
#include "Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return FUZZ_TARGET(data, size); }
