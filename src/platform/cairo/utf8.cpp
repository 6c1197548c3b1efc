/*
 * Decodes the text one sequence at a time, copying valid ones byte for byte and substituting
 * U+FFFD for the rest.
 */
#include "platform/cairo/utf8.h"

#include <cstdint>

namespace tabrilo {

std::string valid_utf8(std::string_view text) {
  static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // The bounds test keeps the continuation loop from reading past the end.
    bool ok = length > 0 && i + length <= text.size() && lead != 0;
    std::uint32_t cp = 0;
    if (ok) {
      cp = length == 1 ? lead : lead & (0x7F >> length);
      for (std::size_t k = 1; k < length && ok; ++k) {
        unsigned char c = byte(i + k);
        ok = (c & 0xC0) == 0x80;
        cp = (cp << 6) | (c & 0x3F);
      }
    }
    // Rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum 0x80.
    static constexpr std::uint32_t MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < MIN_FOR_LENGTH[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (ok) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out.append(REPLACEMENT);
      // Skips one byte only, so a good character after a broken sequence survives: E2 82 41 gives
      // two replacements, then "A".
      ++i;
    }
  }
  return out;
}

}  // namespace tabrilo
