/*
 * Passes text to the page's clipboard and pairs each later answer with the callback that asked.
 * `read` files the callback under a fresh number, and the page hands that number back through the
 * exported function to `arrived`.
 */
#include "platform/web/web_clipboard.h"

#include <emscripten.h>

#include "platform/web/web_js.h"

namespace tabrilo {

void WebClipboard::write(std::string_view text) {
  tabrilo_web_clipboard_write(text.data(), static_cast<int>(text.size()));
}

void WebClipboard::read(std::function<void(std::string text)> done) {
  if (!done) return;
  int request = ++next_request_;
  pending_.emplace(request, std::move(done));
  tabrilo_web_clipboard_read(this, request);
}

void WebClipboard::cancel_reads() { pending_.clear(); }

void WebClipboard::arrived(int request, std::string text) {
  auto it = pending_.find(request);
  if (it == pending_.end()) return;
  // Taken out of the map before it runs, so a callback may itself call `read` or `cancel_reads`.
  // An empty answer drops the request without calling it.
  auto done = std::move(it->second);
  pending_.erase(it);
  if (!text.empty()) done(std::move(text));
}

}  // namespace tabrilo

extern "C" EMSCRIPTEN_KEEPALIVE void tabrilo_web_clipboard_arrived(void* self, int request,
                                                                   const char* text) {
  static_cast<tabrilo::WebClipboard*>(self)->arrived(request, text ? text : "");
}
