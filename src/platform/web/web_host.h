// WebHost: the host page's functions (tabriloCapture, tabriloRelease,
// tabriloCanvasWidth) and its progress record experienceProgress.
#pragma once

#include "platform/host.h"

namespace tabrilo {

class WebHost final : public Host {
 public:
  bool capture(Relay relay) override;
  void release() override;
  double canvas_width() const override;
  void publish_progress(std::string_view at, std::string_view finished) override;
  void announce(std::string_view text) override;
  bool prefers_reduced_motion() const override;

  // One relayed pointer event (called from the page).
  void relayed(std::string_view phase, int id, double fx, double fy);

 private:
  Relay relay_;
};

}  // namespace tabrilo
