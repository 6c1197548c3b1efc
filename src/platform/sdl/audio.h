// SdlAudio: the desktop's sound through SDL2_mixer. Each player owns one mixer channel;
// clips are decoded once (libvorbisfile) and resampled for the device on each play, which
// is how a player's pitch scale is applied.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/sdl/pcm.h"

namespace tabrilo::sdl {

class SdlAudio : public Audio {
 public:
  // Opens the audio device; `open()` tells whether that worked (no sound card, say).
  explicit SdlAudio(const Assets& assets);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const { return open_; }

  std::unique_ptr<Player> create_player(std::string_view name) override;
  void vibrate(int ms) override;

  // The decoded clip, decoded on first use; null when it cannot be read or decoded.
  const Pcm* clip(std::string_view path);
  int rate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  const Assets& assets_;
  bool open_ = false;
  int rate_ = 0;
  int channels_ = 0;
  int next_channel_ = 0;
  std::map<std::string, std::optional<Pcm>, std::less<>> clips_;
};

}  // namespace tabrilo::sdl
