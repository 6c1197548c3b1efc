/*
 * Forwards the game's requests to the host page and brings the page's pointer events back.
 * `capture` stores the relay, the exported function passes each event to `relayed`, and `release`
 * ends the exchange.
 */
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <cmath>

#include "platform/web/web_js.h"

namespace tabrilo {

bool WebHost::capture(Relay relay) {
  relay_ = std::move(relay);
  // The relay is stored before the page is asked, so an event sent during this call already finds
  // it; a refusal clears it again.
  if (tabrilo_web_host_capture(this) != 0) return true;
  relay_ = nullptr;
  return false;
}

void WebHost::release() {
  relay_ = nullptr;
  tabrilo_web_host_release();
}

double WebHost::canvas_width() const { return tabrilo_web_host_canvas_width(); }

void WebHost::publish_progress(std::string_view at, std::string_view finished) {
  tabrilo_web_host_progress(at.data(), static_cast<int>(at.size()), finished.data(),
                            static_cast<int>(finished.size()));
}

void WebHost::announce(std::string_view text) {
  tabrilo_web_host_announce(text.data(), static_cast<int>(text.size()));
}

bool WebHost::prefers_reduced_motion() const { return tabrilo_web_host_reduced_motion() != 0; }

void WebHost::relayed(std::string_view phase, int id, double fx, double fy) {
  // An event that comes after `release` finds no relay and is dropped, as is one with a NaN or
  // infinite coordinate.
  if (!relay_ || !std::isfinite(fx) || !std::isfinite(fy)) return;
  relay_(phase, id, fx, fy);
}

}  // namespace tabrilo

extern "C" EMSCRIPTEN_KEEPALIVE void tabrilo_web_host_relay(void* self, const char* phase, int id,
                                                            double fx, double fy) {
  static_cast<tabrilo::WebHost*>(self)->relayed(phase ? phase : "", id, fx, fy);
}
