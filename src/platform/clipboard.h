// clipboard.h: `Clipboard`, plain text in and out of the system clipboard.
//
// Reading may be asynchronous (the browser asks the user): `read` hands the text to the
// callback when it arrives, on the main thread, possibly during a later frame, and never
// calls it when the read is refused or the clipboard holds no text. A view that goes away
// calls `cancel_reads` so that no pending callback outlives it.
//
// Backends: sdl/ (SDL's clipboard), web/ (navigator.clipboard), headless/ (in memory).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tabrilo {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  virtual void write(std::string_view text) = 0;
  virtual void read(std::function<void(std::string text)> done) = 0;
  virtual void cancel_reads() = 0;
};

}  // namespace tabrilo
