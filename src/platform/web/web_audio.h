// WebAudio: sound through the page's Web Audio context. Browsers start sound only after a
// user gesture, so the context is made at the first one; until then a looping clip waits
// and other sounds are dropped. Pitch is the source's playbackRate.
#pragma once

#include "platform/audio.h"

namespace tabrilo {

class WebAudio final : public Audio {
 public:
  std::unique_ptr<Player> create_player(std::string_view name) override;
  void vibrate(int ms) override;
};

}  // namespace tabrilo
