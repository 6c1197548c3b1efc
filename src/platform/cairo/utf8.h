// utf8.h: text made safe for drawing libraries that refuse malformed UTF-8 (Cairo stops
// drawing altogether after one bad string).
#pragma once

#include <string>
#include <string_view>

namespace tabrilo {

// The text with every malformed sequence (bad lead or continuation bytes, overlong
// forms, surrogates, code points past U+10FFFF) and every NUL replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

}  // namespace tabrilo
