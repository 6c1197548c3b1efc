// SdlClipboard: the system clipboard through SDL. A read is answered on the shell's next
// turn of its loop (`deliver`), never inside the call that asked, like the browser's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace tabrilo::sdl {

class SdlClipboard : public Clipboard {
 public:
  void write(std::string_view text) override;
  void read(std::function<void(std::string text)> done) override;
  void cancel_reads() override;

  // Answers the reads asked so far; the shell calls it once per turn of its loop.
  void deliver();

 private:
  std::vector<std::function<void(std::string)>> pending_;
};

}  // namespace tabrilo::sdl
