// Fuzzes the value decoder: it must never crash, and whatever it accepts must be the one
// canonical encoding of the value it decoded.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "value/hash.h"
#include "value/serialize.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  tabrilo::Decoded d = tabrilo::deserialize(in, {.max_depth = 64, .max_elements = 1u << 16});
  if (!d.ok()) {
    if (!d.value.is_empty()) std::abort();
    return 0;
  }
  if (tabrilo::serialize(d.value) != in) std::abort();
  tabrilo::Value copy = d.value;
  if (!(copy == d.value) || tabrilo::content_hash(copy) != tabrilo::content_hash(d.value)) std::abort();
  return 0;
}
