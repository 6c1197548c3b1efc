/*
 * Turns the cells of a construction's picture into timed bell notes, adds the bells' samples into
 * one buffer and hands it to a player; `play_construction` runs that chain from layout to
 * playback. Separate routines switch the background music to match its flag and quiet the view
 * when it leaves the screen. The loaded and relay flags belong to the caller and are updated
 * through references.
 */
#include "surface/sound/sound.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

namespace tabrilo {

// ---- scores ------------------------------------------------------------------------

double note_step(std::size_t cells) {
  // Avoids dividing by zero. Otherwise 10 cells give 0.22, held to 0.16; 20 give 0.11; 40 give
  // 0.055, raised to 0.07, so a long melody outlasts MELODY_SPAN.
  if (cells == 0) return SLOWEST_STEP;
  return std::clamp(MELODY_SPAN / double(cells), FASTEST_STEP, SLOWEST_STEP);
}

int degree_of(Color color, bool remainder) {
  // The modulo folds the top of the hue range onto the first entry: hue 0.95 gives 4.75, rounded
  // to 5, index 0.
  std::size_t index = std::size_t(std::lround(hue_of(color) * 5)) % PENTATONIC.size();
  return PENTATONIC[index] - (remainder ? 12 : 0);
}

Score score_of(const Value& cells) {
  Score score;
  score.step = note_step(cells.size());
  double t = 0;
  bool was_remainder = false;
  bool first = true;
  double last_row = 0;
  for (const Value& cell : cells.items()) {
    bool remainder = cell.get("remainder").as_bool();
    double row = cell.get("pos").as_vec2().y;
    // With a step of 0.16, two ordinary cells and a remainder start at 0, 0.16 and 0.40, and the
    // score ends at 0.56.
    if (remainder && !was_remainder) t += score.step / 2;
    bool new_row = first || row != last_row;
    bool accented = remainder != was_remainder || (!remainder && new_row);
    score.notes.push_back(
        {t, degree_of(cell.get("color").as_color(), remainder), accented ? ACCENTED : UNACCENTED});
    t += score.step;
    first = false;
    last_row = row;
    was_remainder = remainder;
  }
  score.end = t;
  return score;
}

// ---- the mix -----------------------------------------------------------------------

std::vector<std::int16_t> mix_score(const Score& score, Bells& bells) {
  const double rate = Audio::SAMPLE_RATE;
  std::vector<double> sum(std::size_t((score.end + MELODY_TAIL) * rate), 0.0);
  for (const BellNote& note : score.notes) {
    const std::vector<double>& bell = bells.rung(note.degree);
    std::size_t at = std::size_t(note.start * rate);
    for (std::size_t k = 0; k < bell.size() && at + k < sum.size(); ++k)
      sum[at + k] += bell[k] * note.loudness;
  }
  std::vector<std::int16_t> out(sum.size());
  // Overlapping bells are summed as doubles because their total can leave the 16-bit range;
  // clamping has to come before the narrowing cast.
  for (std::size_t k = 0; k < sum.size(); ++k)
    out[k] = std::int16_t(std::clamp(sum[k], -SAMPLE_LIMIT, SAMPLE_LIMIT));
  return out;
}

// ---- playing -----------------------------------------------------------------------

Played play_construction(Player* player, Bells& bells, Layouts& layouts, const Value& whole,
                         const Value& value) {
  if (!player) return {};
  const Value& cells = layouts.construction_layout(whole, value).get("cells");
  // Returning before `stop` lets an earlier melody ring on when there is nothing new to play.
  if (cells.size() == 0) return {};
  Score score = score_of(cells);
  std::vector<std::int16_t> samples = mix_score(score, bells);
  player->stop();
  player->set_pitch(1);
  player->play_samples(samples);
  return {score.notes.size(), samples.size()};
}

Value melody_sound(const Played& played) {
  return Value::map({{"kind", Value("melody")},
                     {"notes", Value(std::int64_t(played.notes))},
                     {"samples", Value(std::int64_t(played.samples))}});
}

// ---- music -------------------------------------------------------------------------

MusicChange apply_music(Player* music, std::string_view loop, bool music_on, bool& loaded) {
  if (!music) return MusicChange::none;
  if (!music_on) {
    // Has to be read before `stop`, or the change could not be told from music that was already
    // silent.
    bool was_playing = music->playing();
    music->stop();
    return was_playing ? MusicChange::stopped : MusicChange::none;
  }
  if (!loaded) loaded = music->load(loop);
  if (music->playing()) return MusicChange::none;
  return music->play_clip(loop, true) ? MusicChange::started : MusicChange::none;
}

// ---- leaving -----------------------------------------------------------------------

void leave_screen(Host* host, bool& relay, std::unique_ptr<Player>& sound,
                  std::array<bool, 5>& tones) {
  if (relay && host) host->release();
  relay = false;
  if (sound) sound->stop();
  sound.reset();
  tones.fill(false);
}

}  // namespace tabrilo
