// host.h: `Host`, the web page around the game (browser only; absent elsewhere).
//
// The page relays pointer events on its canvas to the callback handed to its function
// `tabriloCapture`, as a phase ("down", "move", "up", "cancel"), a pointer id and the
// point as fractions (0..1) of the canvas; `tabriloRelease` takes the callback back;
// `tabriloCanvasWidth` tells the canvas width in CSS pixels; and the page reads the
// progress record `experienceProgress` {at, finished} that the game sets.
#pragma once

#include <functional>
#include <string_view>

namespace tabrilo {

class Host {
 public:
  using Relay = std::function<void(std::string_view phase, int id, double fx, double fy)>;

  virtual ~Host() = default;

  // Hands the relay to the page (tabriloCapture); false when the page has no relay.
  virtual bool capture(Relay relay) = 0;
  // Takes the relay back (tabriloRelease).
  virtual void release() = 0;
  // The canvas width in CSS pixels (tabriloCanvasWidth), 0 or less when unknown.
  virtual double canvas_width() const = 0;
  // Sets the page's `experienceProgress` to {at, finished}.
  virtual void publish_progress(std::string_view at, std::string_view finished) = 0;
  // Says the text through the page's live region, for a screen reader.
  virtual void announce(std::string_view text) { (void)text; }
  // Whether the page's reader asked for reduced motion (prefers-reduced-motion).
  virtual bool prefers_reduced_motion() const { return false; }
};

}  // namespace tabrilo
