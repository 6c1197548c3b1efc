// The driver's fake clock, the recording audio and the in-memory clipboard and files.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/headless/recording_audio.h"

namespace tabrilo {
namespace {

TEST(FakeClock, StartsAtItsEpochAndMovesOnlyByFrames) {
  FakeClock clock;
  EXPECT_DOUBLE_EQ(clock.wall_seconds(), 1000000.0);
  EXPECT_EQ(clock.monotonic_ms(), 0);
  clock.advance_frame();
  EXPECT_EQ(clock.monotonic_ms(), 16);  // 16.67 ms, rounded down
  // Starts at 1 because one frame has already passed. Sixty frames must make exactly 1000 ms;
  // adding up the rounded 16 ms would give only 960.
  for (int i = 1; i < 60; ++i) clock.advance_frame();
  EXPECT_EQ(clock.monotonic_ms(), 1000);
  EXPECT_DOUBLE_EQ(clock.wall_seconds(), 1000001.0);
}

TEST(FakeClock, RedrawTimerFiresOnceWhenDueAndALaterRequestReplacesIt) {
  FakeClock clock;
  clock.schedule_redraw(0.5);  // 30 frames
  int fired_at = -1;
  // Runs ten frames past the due one, so a request that was not used up by being taken would show
  // as a second firing.
  for (int f = 1; f <= 40; ++f) {
    clock.advance_frame();
    if (clock.take_due_redraw()) {
      EXPECT_EQ(fired_at, -1) << "fired twice";
      fired_at = f;
    }
  }
  EXPECT_EQ(fired_at, 30);

  clock.schedule_redraw(1.0);
  clock.schedule_redraw(0.1);  // replaces the one-second request
  // 0.1 s is six frames at 60 a second.
  for (int f = 0; f < 6; ++f) clock.advance_frame();
  EXPECT_TRUE(clock.take_due_redraw());
  // Two seconds of frames reach well past the point where the replaced one-second request would
  // have come due.
  for (int f = 0; f < 120; ++f) clock.advance_frame();
  EXPECT_FALSE(clock.take_due_redraw());
}

TEST(RecordingAudio, ListsWhatEachPlayerWasAskedWithPitchAndVolumeInForce) {
  RecordingAudio audio;
  auto sound = audio.create_player("sound");
  auto music = audio.create_player("music");
  // Setting the volume or pitch logs no event of its own; the value is copied into the events that
  // follow.
  music->set_volume_db(-7);
  EXPECT_TRUE(music->play_clip("audio/calm-loop.ogg", true));
  EXPECT_TRUE(music->playing());
  sound->set_pitch(1.5);
  sound->play_clip("audio/join.ogg");
  EXPECT_FALSE(sound->playing());  // a single clip counts as played at once
  std::vector<std::int16_t> buffer(11245, 0);
  sound->play_samples(buffer);
  audio.vibrate(16);
  music->stop();
  EXPECT_FALSE(music->playing());

  // Taking the events also empties the log, which the last line of the test relies on. The five
  // are two clips, the samples, the vibration and the stop, in call order across both players.
  SoundLog events = audio.take_events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].player, "music");
  EXPECT_TRUE(events[0].loop);
  EXPECT_DOUBLE_EQ(events[0].volume_db, -7);
  EXPECT_EQ(events[1].clip, "audio/join.ogg");
  EXPECT_DOUBLE_EQ(events[1].pitch, 1.5);
  EXPECT_EQ(events[2].action, "samples");
  EXPECT_EQ(events[2].samples, 11245u);
  EXPECT_EQ(events[3].action, "vibrate");
  // A vibration has no samples; its argument is reported in this field.
  EXPECT_EQ(events[3].samples, 16u);
  EXPECT_EQ(events[4].action, "stop");
  EXPECT_TRUE(audio.take_events().empty());
}

TEST(RecordingAudio, APlayerMayOutliveItsAudio) {
  // Declared outside the block so that the audio is destroyed first and the player is used after
  // it.
  std::unique_ptr<Player> player;
  {
    RecordingAudio audio;
    player = audio.create_player("sound");
  }
  EXPECT_TRUE(player->play_clip("audio/join.ogg"));  // under ASan: no use after free
}

TEST(MemoryClipboard, AnswersAtOnceAndNotAtAllWhenEmpty) {
  MemoryClipboard clipboard;
  int calls = 0;
  // With nothing written yet the callback is not called at all, rather than called with an empty
  // string.
  clipboard.read([&](std::string) { ++calls; });
  EXPECT_EQ(calls, 0);
  clipboard.write("TABRILO1:abc");
  std::string got;
  // The callback runs before read returns, so `got` can be checked on the next line.
  clipboard.read([&](std::string text) { got = text; });
  EXPECT_EQ(got, "TABRILO1:abc");
}

TEST(MemoryStorage, SavesThroughATemporaryFileAndCanBeMadeToFail) {
  MemoryStorage s;
  ASSERT_TRUE(s.write("p.tmp", "bytes"));
  ASSERT_TRUE(s.flush("p.tmp"));
  ASSERT_EQ(s.rename("p.tmp", "p"), Renamed::durable);
  EXPECT_FALSE(s.exists("p.tmp"));
  EXPECT_EQ(s.read("p").value_or(""), "bytes");
  // Names that climb out of the storage are refused here too, as they are by the native storage.
  EXPECT_FALSE(s.write("../p", "x"));
  s.set_fail_writes(true);
  EXPECT_FALSE(s.write("p", "other"));
  // The failed write must leave the earlier contents whole, not emptied or cut short.
  EXPECT_EQ(s.read("p").value_or(""), "bytes");
}

}  // namespace
}  // namespace tabrilo
