/*
 * Forwards sound requests to the page through the `tabrilo_web_*` functions. A WebPlayer holds the
 * id the page gave it, passes it with its playback calls and gives it up in its destructor. Pitch
 * and gain are remembered here because the page takes both in one call, so changing one must send
 * the other again.
 */
#include "platform/web/web_audio.h"

#include <cmath>
#include <string>

#include "platform/assets.h"
#include "platform/web/web_js.h"

namespace tabrilo {
namespace {

class WebPlayer final : public Player {
 public:
  WebPlayer() : id_(tabrilo_web_audio_create()) {}
  ~WebPlayer() override { tabrilo_web_audio_destroy(id_); }

  bool load(std::string_view clip) override {
    std::string path = asset_relative_path(clip);
    return !path.empty() && tabrilo_web_audio_load(path.data(), int(path.size())) != 0;
  }
  bool play_clip(std::string_view clip, bool loop) override {
    std::string path = asset_relative_path(clip);
    // An empty path means the clip has no usable asset path, and the page is not asked.
    if (path.empty()) return false;
    return tabrilo_web_audio_play_clip(id_, path.data(), int(path.size()), loop ? 1 : 0) != 0;
  }
  void play_samples(std::span<const std::int16_t> samples) override {
    tabrilo_web_audio_play_samples(id_, samples.data(), int(samples.size()), Audio::SAMPLE_RATE);
  }
  void stop() override { tabrilo_web_audio_stop(id_); }
  bool playing() const override { return tabrilo_web_audio_playing(id_) != 0; }
  void set_pitch(double scale) override {
    // Zero, negative and non-finite scales fall back to normal speed.
    pitch_ = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    tabrilo_web_audio_set(id_, pitch_, gain_);
  }
  void set_volume_db(double db) override {
    // Turns decibels into a linear factor: 0 dB gives 1, 20 dB gives 10 and -20 dB gives 0.1.
    gain_ = std::isfinite(db) ? std::pow(10.0, db / 20.0) : 1.0;
    tabrilo_web_audio_set(id_, pitch_, gain_);
  }

 private:
  int id_;
  double pitch_ = 1.0;
  double gain_ = 1.0;
};

}  // namespace

std::unique_ptr<Player> WebAudio::create_player(std::string_view) {
  return std::make_unique<WebPlayer>();
}

void WebAudio::vibrate(int ms) {
  if (ms > 0) tabrilo_web_vibrate(ms);
}

}  // namespace tabrilo
