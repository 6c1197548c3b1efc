// Fuzzes base64 both ways: accepted text re-encodes to itself, and any bytes round-trip.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "value/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (auto bytes = tabrilo::base64_decode(in)) {
    if (tabrilo::base64_encode(*bytes) != in) std::abort();
  }
  auto back = tabrilo::base64_decode(tabrilo::base64_encode(in));
  if (!back || *back != in) std::abort();
  return 0;
}
