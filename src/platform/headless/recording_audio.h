// recording_audio.h: `RecordingAudio`, an Audio that plays nothing and lists every call
// its players receive, for the driver's `--audio record` and for tests.
//
// Nothing here knows how long a sound lasts: a clip played once or a sample buffer counts
// as played at once (not `playing` afterwards); a looping clip plays until stopped.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace tabrilo {

struct SoundEvent {
  std::string player;       // the player's name ("sound", "music", "celebration", "melody")
  std::string action;       // "clip", "samples", "stop", "vibrate"
  std::string clip;         // "clip": its asset path
  bool loop = false;        // "clip": looping
  double pitch = 1;         // "clip" and "samples": the pitch scale in force
  double volume_db = 0;     // the player's volume in force
  std::size_t samples = 0;  // "samples": the buffer's length; "vibrate": milliseconds
};

// The list the players append to; shared so that it outlives a player.
using SoundLog = std::vector<SoundEvent>;

class RecordingAudio final : public Audio {
 public:
  RecordingAudio() : log_(std::make_shared<SoundLog>()) {}

  std::unique_ptr<Player> create_player(std::string_view name) override;
  void vibrate(int ms) override;

  const SoundLog& events() const { return *log_; }
  // The events since the last call, which are then forgotten.
  SoundLog take_events();

 private:
  std::shared_ptr<SoundLog> log_;
};

}  // namespace tabrilo
