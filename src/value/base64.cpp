// base64.cpp: encoding and strict decoding.
#include "value/base64.h"

#include <array>
#include <cstdint>

namespace tabrilo {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts `ALPHABET` at compile time. Bytes outside it stay -1, '=' included, which is how the
// decoder refuses stray padding.
constexpr std::array<std::int8_t, 256> decode_table() {
  std::array<std::int8_t, 256> t{};
  for (auto& x : t) x = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
  return t;
}

constexpr auto DECODE = decode_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Each started group of three bytes takes four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 |
                      static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                      static_cast<std::uint8_t>(bytes[i + 2]);
    out.push_back(ALPHABET[n >> 18]);
    out.push_back(ALPHABET[(n >> 12) & 63]);
    out.push_back(ALPHABET[(n >> 6) & 63]);
    out.push_back(ALPHABET[n & 63]);
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes stay zero, so the spare bits come out zero as the decoder demands. The
    // single byte "M" (0x4d) gives "TQ==".
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out.push_back(ALPHABET[n >> 18]);
    out.push_back(ALPHABET[(n >> 12) & 63]);
    out.push_back(rest == 2 ? ALPHABET[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    // Only the final group may be padded. In "A===" just two signs count as padding; the other one
    // reaches `DECODE` and is refused.
    if (last) pad = (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=');
    std::uint32_t n = 0;
    for (int j = 0; j < 4 - pad; ++j) {
      std::int8_t d = DECODE[static_cast<unsigned char>(text[i + j])];
      if (d < 0) return std::nullopt;
      n |= static_cast<std::uint32_t>(d) << (18 - 6 * j);
    }
    // Bits that reach no output byte must be zero, or several texts would decode to the same
    // bytes: "TR==" leaves 0x1000 here and is refused.
    if (pad == 2 && (n & 0xffff) != 0) return std::nullopt;
    if (pad == 1 && (n & 0xff) != 0) return std::nullopt;
    out.push_back(static_cast<char>(n >> 16));
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xff));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xff));
  }
  return out;
}

}  // namespace tabrilo
