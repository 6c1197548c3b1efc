/*
 * Plays clips and raw samples through SDL_mixer, with a mixer channel for each player. A clip is
 * read and decoded at its first use and then comes from a cache shared by the players. Each start
 * resamples the sound, pitch included, to the device's rate and channels, into a buffer the player
 * owns.
 */
#include "platform/sdl/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <vector>

namespace tabrilo::sdl {
namespace {

class SdlPlayer : public Player {
 public:
  SdlPlayer(SdlAudio& audio, int channel) : audio_(audio), channel_(channel) {}
  ~SdlPlayer() override { stop(); }

  bool load(std::string_view clip) override { return audio_.clip(clip) != nullptr; }

  bool play_clip(std::string_view clip, bool loop) override {
    const Pcm* pcm = audio_.clip(clip);
    if (!pcm) return false;
    start(resample(*pcm, pitch_, audio_.rate(), audio_.channels()), loop);
    return true;
  }

  void play_samples(std::span<const std::int16_t> samples) override {
    Pcm pcm;
    pcm.rate = Audio::SAMPLE_RATE;
    pcm.channels = 1;
    pcm.samples.assign(samples.begin(), samples.end());
    start(resample(pcm, pitch_, audio_.rate(), audio_.channels()), false);
  }

  // Halts the channel first, because the mixer reads the chunk and its buffer while they sound.
  void stop() override {
    if (!audio_.open()) return;
    Mix_HaltChannel(channel_);
    if (chunk_) Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
    buffer_.clear();
  }

  bool playing() const override { return chunk_ && Mix_Playing(channel_) != 0; }

  // Heard from the next start on, since pitch goes into the resampling.
  void set_pitch(double scale) override { pitch_ = scale > 0 ? scale : 1.0; }

  void set_volume_db(double db) override {
    // Every 20 dB is a factor of ten: 0 dB gives 128, -20 dB gives 13.
    volume_ = static_cast<int>(std::lround(MIX_MAX_VOLUME * std::pow(10.0, db / 20.0)));
    if (audio_.open()) Mix_Volume(channel_, volume_);
  }

 private:
  void start(std::vector<std::int16_t> frames, bool loop) {
    // Must come before `buffer_` is replaced, as the old chunk still points into it.
    stop();
    if (!audio_.open() || frames.empty()) return;
    buffer_ = std::move(frames);
    chunk_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buffer_.data()),
                               static_cast<Uint32>(buffer_.size() * sizeof(std::int16_t)));
    if (!chunk_) return;
    Mix_Volume(channel_, volume_);
    if (Mix_PlayChannel(channel_, chunk_, loop ? -1 : 0) < 0) {
      // Without a chunk `playing` answers false, even if another sound holds the channel.
      Mix_FreeChunk(chunk_);
      chunk_ = nullptr;
    }
  }

  SdlAudio& audio_;
  int channel_;
  double pitch_ = 1.0;
  int volume_ = MIX_MAX_VOLUME;
  // The chunk plays straight from this buffer, so both live until the next stop.
  std::vector<std::int16_t> buffer_;
  Mix_Chunk* chunk_ = nullptr;
};

}  // namespace

SdlAudio::SdlAudio(const Assets& assets) : assets_(assets) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Uint16 format = 0;
  Mix_QuerySpec(&rate_, &format, &channels_);
  // The device may differ from what was asked: resampling adapts to its rate and channels, but
  // samples stay 16-bit, so another format is refused.
  open_ = format == AUDIO_S16SYS && rate_ > 0 && channels_ > 0;
  if (!open_) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<Player> SdlAudio::create_player(std::string_view) {
  int channel = next_channel_++;
  // Asking with -1 only returns the count: with 8 channels, player 8 raises it to 16.
  if (open_ && channel >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(channel + 8);
  return std::make_unique<SdlPlayer>(*this, channel);
}

void SdlAudio::vibrate(int) {}  // a desktop has nothing to vibrate

const Pcm* SdlAudio::clip(std::string_view path) {
  auto it = clips_.find(path);
  if (it == clips_.end()) {
    std::optional<Pcm> pcm;
    if (std::optional<std::string> bytes = assets_.read(path)) pcm = decode_ogg(*bytes);
    // A failure is stored too, so a missing clip is not looked for again.
    it = clips_.emplace(std::string(path), std::move(pcm)).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace tabrilo::sdl
