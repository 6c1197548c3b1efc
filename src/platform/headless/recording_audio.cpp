/*
 * Players and the vibrate call append events to one shared log, which RecordingAudio shows and
 * drains. A player stamps its clip, sample and stop events with its name and with the pitch and
 * volume set on it at that moment; changing those settings logs nothing by itself.
 */
#include "platform/headless/recording_audio.h"

#include <utility>

namespace tabrilo {
namespace {

class RecordingPlayer final : public Player {
 public:
  RecordingPlayer(std::string name, std::shared_ptr<SoundLog> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  bool load(std::string_view) override { return true; }
  bool play_clip(std::string_view clip, bool loop) override {
    SoundEvent e = event("clip");
    e.clip = std::string(clip);
    e.loop = loop;
    log_->push_back(std::move(e));
    looping_ = loop;
    return true;
  }
  void play_samples(std::span<const std::int16_t> samples) override {
    SoundEvent e = event("samples");
    e.samples = samples.size();
    log_->push_back(std::move(e));
    looping_ = false;
  }
  void stop() override {
    log_->push_back(event("stop"));
    looping_ = false;
  }
  bool playing() const override { return looping_; }
  void set_pitch(double scale) override { pitch_ = scale; }
  void set_volume_db(double db) override { volume_db_ = db; }

 private:
  SoundEvent event(const char* action) const {
    SoundEvent e;
    e.player = name_;
    e.action = action;
    e.pitch = pitch_;
    e.volume_db = volume_db_;
    return e;
  }

  std::string name_;
  std::shared_ptr<SoundLog> log_;
  double pitch_ = 1;
  double volume_db_ = 0;
  bool looping_ = false;
};

}  // namespace

std::unique_ptr<Player> RecordingAudio::create_player(std::string_view name) {
  return std::make_unique<RecordingPlayer>(std::string(name), log_);
}

void RecordingAudio::vibrate(int ms) {
  SoundEvent e;
  e.action = "vibrate";
  // A negative duration would wrap to a huge unsigned count, so it is logged as 0; 40 stays 40.
  e.samples = ms > 0 ? static_cast<std::size_t>(ms) : 0;
  log_->push_back(std::move(e));
}

SoundLog RecordingAudio::take_events() {
  SoundLog out;
  // The swap empties the list in place, so players holding the same pointer go on appending to the
  // log that events() shows.
  out.swap(*log_);
  return out;
}

}  // namespace tabrilo
