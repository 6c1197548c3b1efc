// Decoded sound as plain samples: decoding an Ogg Vorbis clip held in memory, and
// resampling to the output device's rate and channel count, which also sets the pitch.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tabrilo::sdl {

struct Pcm {
  int rate = 0;                       // frames per second
  int channels = 0;                   // interleaved channels
  std::vector<std::int16_t> samples;  // frames × channels
  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// The whole clip, or nothing when the bytes are not Ogg Vorbis.
std::optional<Pcm> decode_ogg(std::string_view bytes);

// The sound played `pitch` times faster (and higher), as `out_rate` frames per second in
// `out_channels` channels (mono is spread to every channel, more channels are averaged
// down to mono). Linear interpolation; an empty clip or a pitch of 0 or less gives nothing.
std::vector<std::int16_t> resample(const Pcm& in, double pitch, int out_rate, int out_channels);

}  // namespace tabrilo::sdl
