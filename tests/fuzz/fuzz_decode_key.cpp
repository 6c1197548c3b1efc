// Fuzzes share-code import: any text is either refused or gives a sound key, never a
// crash, a hang or an unbounded allocation. Each input is tried as pasted text and, so
// that the checks behind the base64 layer are reached, as the bytes inside a code. An
// accepted key then meets what the tray does with it: its label and its tool kind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "admission/sharing.h"
#include "admission/tools.h"
#include "model/evaluation.h"
#include "model/toy_model.h"
#include "value/base64.h"

namespace {

void import(std::string_view text) {
  tabrilo::Value decoded = tabrilo::decode_key(text, 1);
  if (decoded.is_empty()) return;
  const tabrilo::Value& key = decoded.get("definition");
  std::int64_t next_id = decoded.get("next_id").as_int();
  if (!key.is_map() || next_id < 1) std::abort();
  // A key the game accepted is shared again as it stands.
  if (!tabrilo::decode_key(tabrilo::encode_key(key), next_id).is_map()) std::abort();
  tabrilo::Model model;
  model.next_id = next_id;
  (void)tabrilo::label(model, key);
  (void)tabrilo::tool_kind(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  import(in);
  import(std::string(tabrilo::CODE_PREFIX) + tabrilo::base64_encode(in));
  return 0;
}
