// memory_clipboard.h: `MemoryClipboard`, the driver's clipboard: one text in memory, read
// at once.
#pragma once

#include <string>

#include "platform/clipboard.h"

namespace tabrilo {

class MemoryClipboard final : public Clipboard {
 public:
  void write(std::string_view text) override { text_ = std::string(text); }
  // Answers at once; an empty clipboard holds no text, so the callback is not called.
  void read(std::function<void(std::string)> done) override {
    if (!text_.empty() && done) done(text_);
  }
  void cancel_reads() override {}

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace tabrilo
