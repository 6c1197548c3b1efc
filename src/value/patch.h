// patch.h: a byte string told as its difference from another.
//
// A patch rebuilds `target` from `base` with two kinds of operation: copy a run of the
// base, or add bytes of its own. Runs are found by cutting both strings into pieces where
// their content says (a rolling hash over the last bytes read), so an edit anywhere in a
// long string changes only the pieces around it: the patch of a small change is small
// wherever the change falls, and a run that moved is still found.
//
// Encoding: operations one after the other, each a LEB128 header (length × 2, plus 1 for
// a copy) followed by the base offset of a copy, or by the added bytes. Patches may come
// from the disk: applying one checks every run against the base and the size it is told.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tabrilo {

// The patch that turns `base` into `target`.
std::string make_patch(std::string_view base, std::string_view target);

// `base` with `patch` applied, or nothing when the patch does not fit the base or does not
// make exactly `size` bytes.
std::optional<std::string> apply_patch(std::string_view base, std::string_view patch,
                                       std::size_t size);

}  // namespace tabrilo
