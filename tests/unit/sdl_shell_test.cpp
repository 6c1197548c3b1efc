/*
 * Runs the clipboard and the audio players against real SDL calls without needing any hardware.
 * The suite starts video and events once for all its tests, while audio is opened by the player
 * test itself. Clipboard reads wait until deliver() is called, and clips come from an in-memory
 * asset map holding a freshly encoded tone.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/sdl/audio.h"
#include "platform/sdl/clipboard.h"

namespace tabrilo::sdl {

// Must stay outside the unnamed namespace and match the definition's signature, or the linker will
// not find it.
std::string encode_tone(int rate, int channels, int frames, double hz);  // sdl_pcm_test.cpp

namespace {

// SDL with its dummy video and audio drivers: no display or sound card needed, but the
// clipboard and the mixer behave as they do in the window.
class SdlShell : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Set before SDL_Init, since SDL picks its video driver there; the final 1 replaces any value
    // already in the environment.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
};

// An unknown path gives nullopt, which lets the tests tell a missing clip from one that is present
// but cannot be decoded.
class FakeAssets : public Assets {
 public:
  std::optional<std::string> read(std::string_view path) const override {
    auto it = files.find(std::string(path));
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> files;
};

TEST_F(SdlShell, ClipboardAnswersReadsOnTheNextTurnOfTheLoop) {
  SdlClipboard clipboard;
  clipboard.write("TABRILO1:abc");
  std::vector<std::string> got;
  clipboard.read([&](std::string text) { got.push_back(text); });
  EXPECT_TRUE(got.empty()) << "a read is never answered inside the call";
  clipboard.deliver();
  EXPECT_EQ(got, std::vector<std::string>{"TABRILO1:abc"});
  clipboard.deliver();
  EXPECT_EQ(got.size(), 1u) << "each read is answered once";

  clipboard.read([&](std::string text) { got.push_back(text); });
  clipboard.cancel_reads();
  clipboard.deliver();
  EXPECT_EQ(got.size(), 1u) << "a cancelled read is never answered";

  // The earlier text is still on the clipboard until this write, so the empty string is what
  // leaves the next read unanswered.
  clipboard.write("");
  clipboard.read([&](std::string text) { got.push_back(text); });
  clipboard.deliver();
  EXPECT_EQ(got.size(), 1u) << "an empty clipboard answers nothing";
}

TEST_F(SdlShell, PlayersPlayClipsAndBuffersAndStop) {
  FakeAssets assets;
  // 22050 frames at 22050 Hz last one second, so the tone should still be sounding when the checks
  // right after each start ask playing().
  assets.files["audio/tone.ogg"] = encode_tone(22050, 1, 22050, 440.0);
  assets.files["audio/broken.ogg"] = "not a clip";
  SdlAudio audio(assets);
  ASSERT_TRUE(audio.open());
  auto sound = audio.create_player("sound");
  auto music = audio.create_player("music");

  EXPECT_FALSE(sound->load("audio/missing.ogg"));
  EXPECT_FALSE(sound->play_clip("audio/broken.ogg"));
  EXPECT_FALSE(sound->playing());

  EXPECT_TRUE(sound->load("audio/tone.ogg"));
  sound->set_pitch(1.5);
  EXPECT_TRUE(sound->play_clip("audio/tone.ogg"));
  EXPECT_TRUE(sound->playing());
  music->set_volume_db(-7);
  EXPECT_TRUE(music->play_clip("audio/tone.ogg", true));
  EXPECT_TRUE(music->playing());
  // Two players play at once, each on its own channel.
  EXPECT_TRUE(sound->playing());
  // Stopping one player must leave the other running, which would fail if both shared a channel.
  sound->stop();
  EXPECT_FALSE(sound->playing());
  EXPECT_TRUE(music->playing());

  std::vector<std::int16_t> bell(5000, 1000);
  sound->play_samples(bell);
  EXPECT_TRUE(sound->playing());
  sound->play_samples({});
  EXPECT_FALSE(sound->playing()) << "a new play stops the old one, even an empty one";
}

}  // namespace
}  // namespace tabrilo::sdl
