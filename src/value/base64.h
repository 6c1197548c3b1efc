// base64.h: base64 text of byte strings, standard alphabet with padding.
//
// Decoding is strict, since the text comes from outside (the clipboard): the length is a
// multiple of four, only the alphabet and final padding appear, and unused bits are zero,
// so every accepted text is the one encoding of its bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabrilo {

std::string base64_encode(std::string_view bytes);
// The bytes, or nothing when the text is not canonical base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tabrilo
