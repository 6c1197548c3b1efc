// feedback.cpp: the feedback tones and flash, the background music switch, and a
// construction played as a bell melody, on the view's players.
#include "surface/feedback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/canvas.h"
#include "surface/toy.h"

namespace tabrilo {

// ---- bells and melodies ------------------------------------------------------------

std::vector<double> bell(int degree) {
  const double rate = Audio::SAMPLE_RATE;
  // Equal temperament: each semitone multiplies the frequency by the twelfth root of 2, so degree
  // 12 gives 1046.5 Hz and degree -12 about 261.6 Hz.
  double frequency = 523.25 * std::pow(2.0, degree / 12.0);
  double omega = 2 * std::numbers::pi * frequency;
  std::vector<double> out(BELL_SAMPLES);
  for (int k = 0; k < BELL_SAMPLES; ++k) {
    double u = k / rate;
    // The last factor rises from 0 to 1 over the first 0.002 s, about 44 samples, so the note
    // doesn't start with a click. The partial is weaker and decays faster, leaving the fundamental
    // to ring. The sum stays below 14000 * 1.28 = 17920, within 16 bits.
    out[std::size_t(k)] = 14000 *
                          (std::sin(omega * u) * std::exp(-16 * u) +
                           0.28 * std::sin(4 * omega * u) * std::exp(-38 * u)) *
                          std::min(1.0, 500 * u);
  }
  return out;
}

Melody melody_of(const Value& cells) {
  static constexpr int SCALE[5] = {0, 2, 4, 7, 9};
  Melody m;
  std::size_t count = cells.size();
  if (count == 0) return m;
  // Aims at 2.2 seconds in all, within limits: 20 cells are 0.11 s apart, 5 cells are held to 0.16
  // and 100 cells to 0.07. The return above keeps the count from being zero.
  double step = std::clamp(2.2 / double(count), 0.07, 0.16);
  double t = 0;
  bool first = true, was_remainder = false;
  double last_row = 0;
  for (const Value& cell : cells.items()) {
    bool remainder = cell.get("remainder").as_bool();
    if (remainder && !was_remainder) t += step / 2;
    double row = cell.get("pos").as_vec2().y;
    if (cell.get("pos").is_list()) row = cell.get("pos").at(1).as_number();
    // A row change accents only whole cells; within the remainder just its first cell is accented.
    bool accented = remainder != was_remainder || (!remainder && (first || row != last_row));
    // The remainder by 5 closes the hue circle: a hue of 0.95 gives 4.75, rounds to 5 and wraps to
    // 0, the degree of a hue near 0.
    int index = int(std::lround(hue_of(cell.get("color").as_color()) * 5)) % 5;
    int degree = SCALE[index] - (remainder ? 12 : 0);
    m.notes.push_back({t, degree, accented ? 1.0 : 0.55});
    t += step;
    first = false;
    last_row = row;
    was_remainder = remainder;
  }
  m.end = t;
  return m;
}

std::vector<std::int16_t> mix(const Melody& melody,
                              const std::function<const std::vector<double>&(int)>& bell_of) {
  const double rate = Audio::SAMPLE_RATE;
  // The extra 0.35 s outlasts one bell (5000 samples, about 0.23 s), so the last note rings out.
  std::vector<double> buffer(std::size_t((melody.end + 0.35) * rate), 0.0);
  for (const Note& n : melody.notes) {
    const std::vector<double>& b = bell_of(n.degree);
    std::size_t at = std::size_t(n.start * rate);
    for (std::size_t k = 0; k < b.size() && at + k < buffer.size(); ++k)
      buffer[at + k] += b[k] * n.loudness;
  }
  std::vector<std::int16_t> out(buffer.size());
  for (std::size_t k = 0; k < buffer.size(); ++k)
    out[k] = std::int16_t(std::clamp(buffer[k], -32000.0, 32000.0));
  return out;
}

// ---- on the view's players ---------------------------------------------------------

void Toy::feedback(int kind, double pitch) {
  // The flash starts and frames are requested even when the kind has no clip or there is no
  // player.
  flash = FLASH;
  if (kind >= 0 && kind < int(TONE_CLIPS.size())) {
    Player* player = kind == DISCOVERY_TONE ? celebration.get() : sound.get();
    if (player) {
      player->stop();
      if (!tones[std::size_t(kind)]) tones[std::size_t(kind)] = player->load(TONE_CLIPS[std::size_t(kind)]);
      player->set_pitch(pitch);
      player->play_clip(TONE_CLIPS[std::size_t(kind)]);
      if (platform.audio) platform.audio->vibrate(kind == JOIN_TONE ? 16 : 28);
      sound_log.push(Value::map(
          {{"kind", Value("feedback")}, {"tone", Value(kind)}, {"pitch", Value(pitch)}}));
    }
  }
  start_frames();
}

void Toy::apply_music() {
  if (!music) return;
  if (music_on()) {
    if (!music_loaded) music_loaded = music->load(MUSIC_CLIP);
    // Music that is already playing is left alone, so repeated calls don't restart it.
    if (!music->playing()) {
      music->play_clip(MUSIC_CLIP, true);
      sound_log.push(Value::map({{"kind", Value("music")}, {"playing", Value(true)}}));
    }
  } else {
    // Read before stopping, so that only a real change is logged.
    bool was_playing = music->playing();
    music->stop();
    if (was_playing)
      sound_log.push(Value::map({{"kind", Value("music")}, {"playing", Value(false)}}));
  }
}

const std::vector<double>& Toy::rung(int degree) {
  auto found = caches.bells.find(degree);
  if (found != caches.bells.end()) return found->second;
  return caches.bells.emplace(degree, bell(degree)).first->second;
}

void Toy::play_construction(const Value& whole, const Value& value) {
  if (!sound) return;
  const Value& cells = layouts.construction_layout(whole, value).get("cells");
  Melody melody = melody_of(cells);
  if (melody.notes.empty()) return;
  std::vector<std::int16_t> samples = mix(melody, [this](int d) -> const std::vector<double>& {
    return rung(d);
  });
  sound->stop();
  // `feedback` may have left another pitch on this player.
  sound->set_pitch(1);
  sound->play_samples(samples);
  sound_log.push(Value::map({{"kind", Value("melody")},
                             {"notes", Value(std::int64_t(melody.notes.size()))},
                             {"samples", Value(std::int64_t(samples.size()))}}));
}

}  // namespace tabrilo
