/*
 * Passes text to and from SDL's clipboard, holding each read's callback in `pending_` until
 * `deliver` runs.
 */
#include "platform/sdl/clipboard.h"

#include <SDL.h>

namespace tabrilo::sdl {

void SdlClipboard::write(std::string_view text) { SDL_SetClipboardText(std::string(text).c_str()); }

void SdlClipboard::read(std::function<void(std::string text)> done) {
  if (done) pending_.push_back(std::move(done));
}

void SdlClipboard::cancel_reads() { pending_.clear(); }

void SdlClipboard::deliver() {
  if (pending_.empty()) return;
  std::vector<std::function<void(std::string)>> now;
  // Emptying `pending_` first lets a callback ask for another read: it waits for the next
  // `deliver` instead of growing the vector being walked.
  now.swap(pending_);
  if (!SDL_HasClipboardText()) return;
  char* raw = SDL_GetClipboardText();
  std::string text = raw ? raw : "";
  SDL_free(raw);
  if (text.empty()) return;
  for (auto& done : now) done(text);
}

}  // namespace tabrilo::sdl
