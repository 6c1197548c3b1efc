// Fuzzes patches: the patch between any two strings rebuilds the second from the first,
// and any bytes applied as a patch to any base are refused or rebuild something, never
// read outside either.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "value/patch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t split = (std::size_t(data[0]) << 8 | data[1]) % (in.size() + 1);
  const std::string_view base = in.substr(0, split), target = in.substr(split);
  const auto rebuilt = tabrilo::apply_patch(base, tabrilo::make_patch(base, target), target.size());
  if (!rebuilt || *rebuilt != target) std::abort();
  tabrilo::apply_patch(base, target, data[0] * 16u);
  return 0;
}
