// audio.h: `Audio`, sound output: players of compressed clips, a looping music track and
// generated sample buffers.
//
// The view asks `Audio` for a few named `Player`s (one per kind of sound, so that one sound
// does not cut off another) and plays on them. A player plays one thing at a time: a new
// play stops what it played. Clips are asset paths such as "audio/join.ogg"; a clip that
// cannot be read or decoded plays nothing. Generated buffers are mono signed 16-bit
// samples at SAMPLE_RATE.
//
// Backends: sdl/ (SDL2_mixer), web/ (Web Audio), headless/ (a recording backend for
// tests). A headless display has no Audio at all (Platform::audio is null).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tabrilo {

class Player {
 public:
  virtual ~Player() = default;

  // Loads a clip ahead of its first play (decoded once, kept); false when it cannot be.
  virtual bool load(std::string_view clip) = 0;
  // Plays a clip from its start, once or looping; false when it cannot be loaded.
  virtual bool play_clip(std::string_view clip, bool loop = false) = 0;
  // Plays a generated buffer (copied) once: mono, 16-bit, SAMPLE_RATE.
  virtual void play_samples(std::span<const std::int16_t> samples) = 0;
  virtual void stop() = 0;
  // Whether something is playing now (a looping clip plays until stopped).
  virtual bool playing() const = 0;

  // Playback speed and pitch together: 1 as recorded, 2 an octave higher; applies to the
  // next play.
  virtual void set_pitch(double scale) = 0;
  // Loudness in decibels relative to full volume (0 full, -7 quieter); applies at once.
  virtual void set_volume_db(double db) = 0;
};

class Audio {
 public:
  static constexpr int SAMPLE_RATE = 22050;

  virtual ~Audio() = default;

  // A new player; `name` ("sound", "music", "celebration", "melody") labels it in logs and
  // records.
  virtual std::unique_ptr<Player> create_player(std::string_view name) = 0;
  // Vibrates a handheld device for `ms` milliseconds; nothing where there is none.
  virtual void vibrate(int ms) = 0;
};

}  // namespace tabrilo
