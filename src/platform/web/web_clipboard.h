// WebClipboard: the page's navigator.clipboard. Writing is fire-and-forget; a read asks
// the browser, which may refuse, and answers during a later frame.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/clipboard.h"

namespace tabrilo {

class WebClipboard final : public Clipboard {
 public:
  void write(std::string_view text) override;
  void read(std::function<void(std::string text)> done) override;
  void cancel_reads() override;

  // The browser's answer to read `request` (called from the page).
  void arrived(int request, std::string text);

 private:
  int next_request_ = 0;
  std::map<int, std::function<void(std::string)>> pending_;
};

}  // namespace tabrilo
