// feedback.cpp: the feedback tones and flash, the background music switch, and a
// construction played as a bell melody, on the view's players.
#include "surface/sound/feedback.h"

#include "surface/sound/sound.h"
#include "surface/view/toy.h"

namespace tabrilo {

// ---- on the view's players ---------------------------------------------------------

void Toy::feedback(int kind, double pitch) {
  // The flash restarts at full length for every kind, even one outside the clip table or without a
  // player. `update` counts it down frame by frame, so the frames have to be started whether or
  // not a tone played.
  flash = FLASH;
  if (kind >= 0 && kind < int(TONE_CLIPS.size())) {
    Player* player = kind == DISCOVERY_TONE ? celebration.get() : sound.get();
    if (player) {
      player->stop();
      // `ready` loads the clips beforehand, so this normally finds the flag set; `leave_screen`
      // clears it. A load that answers false leaves the flag false and is tried again at the next
      // feedback of this kind.
      if (!tones[std::size_t(kind)])
        tones[std::size_t(kind)] = player->load(TONE_CLIPS[std::size_t(kind)]);
      player->set_pitch(pitch);
      player->play_clip(TONE_CLIPS[std::size_t(kind)]);
      if (platform.audio) platform.audio->vibrate(vibration_ms(kind));
      sound_log.push(Value::map(
          {{"kind", Value("feedback")}, {"tone", Value(kind)}, {"pitch", Value(pitch)}}));
    }
  }
  start_frames();
}

void Toy::apply_music() {
  MusicChange change = ::tabrilo::apply_music(music.get(), MUSIC_CLIP, music_on(), music_loaded);
  if (change != MusicChange::none)
    sound_log.push(
        Value::map({{"kind", Value("music")}, {"playing", Value(change == MusicChange::started)}}));
}

const std::vector<double>& Toy::rung(int degree) { return bells.rung(degree); }

void Toy::play_construction(const Value& whole, const Value& value) {
  Played played = ::tabrilo::play_construction(melody.get(), bells, layouts, whole, value);
  if (played.notes > 0) sound_log.push(melody_sound(played));
}

}  // namespace tabrilo
