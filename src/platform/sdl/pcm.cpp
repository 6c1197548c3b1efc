/*
 * Turns an Ogg Vorbis clip in memory into interleaved 16-bit samples, and such samples into the
 * rate, pitch and channel count wanted for output. `decode_ogg` gives libvorbisfile callbacks that
 * share one MemoryReader cursor, then appends block after block until the stream ends. `resample`
 * walks a Pcm in fractional steps and blends neighbouring frames, with `sample_at` matching the
 * channels.
 */
#include "platform/sdl/pcm.h"

#include <SDL_endian.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tabrilo::sdl {
namespace {

struct MemoryReader {
  std::string_view bytes;
  std::size_t at = 0;
};

// Works like fread: it counts whole items and answers 0 at the end. The cursor never passes the
// end, here or in `seek_memory`, so the subtraction cannot wrap.
size_t read_memory(void* out, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  size_t n = std::min(count, (r->bytes.size() - r->at) / size);
  std::memcpy(out, r->bytes.data() + r->at, n * size);
  r->at += n * size;
  return n;
}

int seek_memory(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->at)
                                          : static_cast<ogg_int64_t>(r->bytes.size());
  ogg_int64_t to = base + offset;
  // The end itself is a valid target, since libvorbisfile seeks there to learn the length. A
  // refused seek leaves the cursor where it was.
  if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes.size())) return -1;
  r->at = static_cast<std::size_t>(to);
  return 0;
}

long tell_memory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

// Reads sample `c` of frame `f`, mapping the output channel onto the input's channels.
double sample_at(const Pcm& in, std::size_t f, int c, int out_channels) {
  if (in.channels == out_channels) return in.samples[f * in.channels + c];
  if (in.channels == 1) return in.samples[f];
  if (out_channels == 1) {
    double sum = 0;
    for (int k = 0; k < in.channels; ++k) sum += in.samples[f * in.channels + k];
    return sum / in.channels;
  }
  // Neither side is mono, so the input channels are dealt out in turn: four outputs from a stereo
  // clip read 0, 1, 0, 1.
  return in.samples[f * in.channels + (c % in.channels)];
}

}  // namespace

std::optional<Pcm> decode_ogg(std::string_view bytes) {
  MemoryReader reader{bytes};
  // There is no close callback, because the reader and the bytes outlive `file` and belong to this
  // call and its caller.
  ov_callbacks callbacks{read_memory, seek_memory, nullptr, tell_memory};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
  vorbis_info* info = ov_info(&file, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) {
    ov_clear(&file);
    return std::nullopt;
  }
  Pcm pcm;
  pcm.rate = static_cast<int>(info->rate);
  pcm.channels = info->channels;
  char buffer[16384];
  int section = 0;
  for (;;) {
    const int big_endian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    // Asks for signed 2-byte samples in the machine's own byte order, so they can be copied as
    // they are. The answer counts bytes: 4096 of them make 2048 samples.
    long got = ov_read(&file, buffer, sizeof buffer, big_endian, 2, 1, &section);
    // A hole is a gap in the data, and decoding goes on after it; other negative answers give up
    // the whole clip.
    if (got == OV_HOLE) continue;
    if (got < 0) {
      ov_clear(&file);
      return std::nullopt;
    }
    if (got == 0) break;
    std::size_t old = pcm.samples.size();
    pcm.samples.resize(old + static_cast<std::size_t>(got) / 2);
    std::memcpy(pcm.samples.data() + old, buffer, static_cast<std::size_t>(got / 2) * 2);
  }
  ov_clear(&file);
  // Cuts off an incomplete last frame, if there is one.
  pcm.samples.resize(pcm.frames() * static_cast<std::size_t>(pcm.channels));
  return pcm;
}

std::vector<std::int16_t> resample(const Pcm& in, double pitch, int out_rate, int out_channels) {
  std::size_t frames = in.frames();
  // Written as `!(pitch > 0)` so that NaN is turned away too.
  if (frames == 0 || !(pitch > 0) || out_rate <= 0 || out_channels <= 0) return {};
  // Input frames advanced per output frame.
  double step = pitch * in.rate / out_rate;
  // Counts the steps that fit between the first and last input frames, plus the start: 5 frames at
  // step 2 are read at 0, 2 and 4, so floor(4 / 2) + 1 = 3.
  auto out_frames = static_cast<std::size_t>(std::floor((frames - 1) / step)) + 1;
  std::vector<std::int16_t> out(out_frames * static_cast<std::size_t>(out_channels));
  for (std::size_t o = 0; o < out_frames; ++o) {
    double pos = o * step;
    auto f = static_cast<std::size_t>(pos);
    double t = pos - f;
    // The last frame has no successor and is blended with itself.
    std::size_t g = std::min(f + 1, frames - 1);
    for (int c = 0; c < out_channels; ++c) {
      double v =
          sample_at(in, f, c, out_channels) * (1 - t) + sample_at(in, g, c, out_channels) * t;
      out[o * out_channels + c] =
          static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
  }
  return out;
}

}  // namespace tabrilo::sdl
