// feedback.h: the feedback tones every action of the player is answered with: their
// kinds, clips and vibrations, and the flash they start. `Toy::feedback` (feedback.cpp)
// plays them on the view's players; the melodies and the music are sound.h's.
//
// Sections: kinds · clips.
#pragma once

#include <array>
#include <string_view>

namespace tabrilo {

// ---- kinds -------------------------------------------------------------------------

// Feedback kinds, the index of their tone.
inline constexpr int JOIN_TONE = 0, RETAIN_TONE = 1, REMOVE_TONE = 2, REFUSE_TONE = 3,
                     DISCOVERY_TONE = 4;
// Milliseconds a handheld device vibrates for a kind.
inline constexpr int vibration_ms(int kind) { return kind == JOIN_TONE ? 16 : 28; }

// ---- clips -------------------------------------------------------------------------

// The five feedback clips by kind, and the music loop (asset paths).
inline constexpr std::array<std::string_view, 5> TONE_CLIPS = {
    "audio/join.ogg", "audio/retain.ogg", "audio/remove.ogg", "audio/refuse.ogg",
    "audio/discovery.ogg"};
inline constexpr std::string_view MUSIC_CLIP = "audio/calm-loop.ogg";

}  // namespace tabrilo
