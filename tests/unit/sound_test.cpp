// Sound logic: the bells, a construction's score (step, degrees by hue, the remainder's
// octave and wait, accents), the mix and its clamp, playing on a recording player, the
// music switch and the sound steps of leaving.
#include "surface/sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "drawing_fixture.h"
#include "model/toy_model.h"
#include "platform/canvas.h"
#include "platform/headless/recording_audio.h"

namespace tabrilo {
namespace {

using namespace drawing_fixture;

constexpr double RATE = Audio::SAMPLE_RATE;
const Color RED{1, 0, 0, 1};
const Color BLUE{0, 0, 1, 1};

Value cell(Vec2 pos, Color color, bool remainder = false) {
  Value c = Value::map({{"pos", pos}, {"color", color}});
  return remainder ? c.with("remainder", true) : c;
}

Value cells_of(const Value& whole) {
  Model m;
  Layouts layouts;
  return layouts.construction_layout(whole, observe(m, whole)).get("cells");
}

// Upward zero crossings after the first 300 samples, where the bright partial has
// decayed enough to add none of its own: the fundamental's cycles.
int upward_crossings(const std::vector<double>& s) {
  int n = 0;
  for (std::size_t k = 301; k < s.size(); ++k) n += s[k - 1] < 0 && s[k] >= 0 ? 1 : 0;
  return n;
}

// Cycles of a frequency over those samples.
double cycles(double hz) { return hz * double(BELL_LENGTH - 300) / Audio::SAMPLE_RATE; }

class HostProbe final : public Host {
 public:
  bool capture(Relay) override { return true; }
  void release() override { ++releases; }
  double canvas_width() const override { return 0; }
  void publish_progress(std::string_view, std::string_view) override {}
  int releases = 0;
};

// ---- bells -------------------------------------------------------------------------

TEST(Bells, DegreesAreSemitonesAboveC5AndAreSynthesizedOnce) {
  Bells bells;
  const std::vector<double>& c5 = bells.rung(0);
  ASSERT_EQ(c5.size(), BELL_LENGTH);
  EXPECT_NEAR(upward_crossings(c5), cycles(523.25), 1);
  EXPECT_NEAR(upward_crossings(bells.rung(-12)), cycles(523.25 / 2), 1);
  EXPECT_NEAR(upward_crossings(bells.rung(12)), cycles(523.25 * 2), 1);
  EXPECT_NEAR(upward_crossings(bells.rung(7)), cycles(523.25 * std::pow(2, 7 / 12.0)), 1);
  // The attack starts from silence and ramps over 2 ms; then it decays.
  EXPECT_EQ(c5[0], 0);
  double peak = 0;
  for (double s : c5) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 10000);
  EXPECT_LT(peak, 14000 * 1.28);
  double tail = 0;
  for (std::size_t k = BELL_LENGTH - 200; k < BELL_LENGTH; ++k)
    tail = std::max(tail, std::abs(c5[k]));
  EXPECT_LT(tail, 0.05 * peak);

  EXPECT_EQ(bells.size(), 4u);
  EXPECT_EQ(&bells.rung(0), &c5);
  EXPECT_EQ(bells.size(), 4u);
}

// ---- scores ------------------------------------------------------------------------

TEST(Score, StepFitsLongConstructionsInAboutTwoSecondsWithinItsClamp) {
  struct Case {
    std::size_t cells;
    double step;
  } cases[] = {{1, 0.16},      {13, 0.16}, {14, 2.2 / 14}, {20, 0.11},
               {31, 2.2 / 31}, {32, 0.07}, {40, 0.07},     {144, 0.07}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(note_step(c.cells), c.step) << c.cells;
}

TEST(Score, DegreeIsThePentatonicEntryOfTheRoundedHue) {
  struct Case {
    Color color;
    int degree;
  } cases[] = {
      {RED, 0},                 // hue 0
      {{1, 1, 0, 1}, 2},        // yellow, 1/6: 0.83 rounds to 1
      {{0, 1, 0, 1}, 4},        // green, 1/3: 1.67 rounds to 2
      {{0, 1, 1, 1}, 7},        // cyan, 1/2: 2.5 rounds up to 3
      {BLUE, 7},                // 2/3: 3.33 rounds to 3
      {{1, 0, 1, 1}, 9},        // magenta, 5/6: 4.17 rounds to 4
      {{1, 0, 0.3, 1}, 0},      // hue 0.95: 4.75 rounds to 5, wraps to 0
      {{0.5, 0.5, 0.5, 1}, 0},  // grey has hue 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(degree_of(c.color, false), c.degree) << hue_of(c.color);
    EXPECT_EQ(degree_of(c.color, true), c.degree - 12) << hue_of(c.color);
  }
  EXPECT_NE(degree_of(BLUE, false), degree_of(RED, false));
}

TEST(Score, NewRowsAndTheRemainderAreAccentedAndTheRemainderWaitsHalfAStep) {
  // Row 0: two cells, then a remainder beside them; row 1: two cells.
  Value cells = Value::list({cell({0, 0}, BLUE), cell({1, 0}, BLUE), cell({2.5, 0}, RED, true),
                             cell({0, 1}, BLUE), cell({1, 1}, BLUE)});
  Score s = score_of(cells);
  ASSERT_EQ(s.notes.size(), 5u);
  EXPECT_DOUBLE_EQ(s.step, 0.16);
  double starts[] = {0, 0.16, 0.40, 0.56, 0.72};
  double loudness[] = {ACCENTED, UNACCENTED, ACCENTED, ACCENTED, UNACCENTED};
  int degrees[] = {7, 7, -12, 7, 7};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(s.notes[i].start, starts[i], 1e-12) << i;
    EXPECT_EQ(s.notes[i].loudness, loudness[i]) << i;
    EXPECT_EQ(s.notes[i].degree, degrees[i]) << i;
  }
  EXPECT_NEAR(s.end, 0.88, 1e-12);
}

TEST(Score, ARemainderColumnWaitsOnceAndAccentsOnlyItsFirstCell) {
  Value cells = Value::list({cell({0, 0}, BLUE), cell({1.5, 0}, RED, true),
                             cell({1.5, 1}, RED, true), cell({1.5, 2}, RED, true)});
  Score s = score_of(cells);
  ASSERT_EQ(s.notes.size(), 4u);
  EXPECT_NEAR(s.notes[1].start, 0.24, 1e-12);
  EXPECT_NEAR(s.notes[2].start, 0.40, 1e-12);
  EXPECT_NEAR(s.notes[3].start, 0.56, 1e-12);
  EXPECT_EQ(s.notes[1].loudness, ACCENTED);
  EXPECT_EQ(s.notes[2].loudness, UNACCENTED);  // new row, but a remainder still
  EXPECT_EQ(s.notes[3].loudness, UNACCENTED);
}

TEST(Score, AQuotientPlaysItsRemainderAnOctaveLowerAndHalfAStepLate) {
  Counter c;
  Value cells = cells_of(beside(number(7, c), DIVIDE, number(2, c), c));
  ASSERT_EQ(cells.size(), 7u);
  Score s = score_of(cells);
  ASSERT_EQ(s.notes.size(), 7u);
  // Layout order: the first share's three cells, the remainder beside them, the second share.
  ASSERT_TRUE(cells.at(3).get("remainder").as_bool());
  const Color share = cells.at(0).get("color").as_color();
  const Color left = cells.at(3).get("color").as_color();
  EXPECT_EQ(s.notes[3].degree, degree_of(left, false) - 12);
  EXPECT_LT(s.notes[3].degree, s.notes[0].degree);
  EXPECT_EQ(s.notes[0].degree, degree_of(share, false));
  EXPECT_NEAR(s.notes[3].start - s.notes[2].start, 1.5 * s.step, 1e-12);
  EXPECT_NEAR(s.notes[4].start - s.notes[3].start, s.step, 1e-12);
  EXPECT_EQ(s.notes[3].loudness, ACCENTED);
  EXPECT_EQ(s.notes[4].loudness, ACCENTED);  // back out of the remainder
  EXPECT_EQ(s.notes[5].loudness, UNACCENTED);
}

// ---- the mix -----------------------------------------------------------------------

TEST(Mix, NotesAreAddedAtTheirStartSampleTimesTheirLoudness) {
  Bells bells;
  Score s;
  s.step = 0.16;
  s.notes = {{0, 0, ACCENTED}, {0.5, 4, UNACCENTED}};
  s.end = 0.66;
  std::vector<std::int16_t> out = mix_score(s, bells);
  ASSERT_EQ(out.size(), std::size_t((0.66 + 0.35) * RATE));
  const std::vector<double>& first = bells.rung(0);
  const std::vector<double>& second = bells.rung(4);
  std::size_t at = std::size_t(0.5 * RATE);
  for (std::size_t k = 0; k < BELL_LENGTH; k += 37) {
    EXPECT_EQ(out[k], std::int16_t(first[k])) << k;
    EXPECT_EQ(out[at + k], std::int16_t(second[k] * UNACCENTED)) << k;
  }
  EXPECT_EQ(out[at - 1], 0);  // the first bell has rung out; the second not begun
  EXPECT_EQ(out.back(), 0);
}

TEST(Mix, LoudOverlapsAreClampedNeverWrapped) {
  Bells bells;
  // Forty cells in one column: every note starts a row, so all are accented, and at the
  // fastest step about three bells ring at once.
  Value column = Value::list();
  for (int i = 0; i < 40; ++i) column.push(cell({0, double(i)}, RED));
  Score s = score_of(column);
  // And five accented bells struck together.
  for (int i = 0; i < 5; ++i) s.notes.push_back({0.1, 0, ACCENTED});
  std::vector<std::int16_t> out = mix_score(s, bells);
  auto [lo, hi] = std::minmax_element(out.begin(), out.end());
  EXPECT_EQ(*hi, 32000);
  EXPECT_EQ(*lo, -32000);
  // Around the struck chord the samples sit at the clamp with the bell's sign, unwrapped.
  std::size_t at = std::size_t(0.1 * RATE);
  const std::vector<double>& bell = bells.rung(0);
  for (std::size_t k = 30; k < 400; ++k) {
    if (std::abs(bell[k]) > 8000) {
      EXPECT_EQ(out[at + k], bell[k] > 0 ? 32000 : -32000) << k;
    }
  }
}

// ---- playing -----------------------------------------------------------------------

TEST(Play, OneCellPlaysOneAccentedNoteAtTheSlowestStep) {
  Counter c;
  Value whole = block(c);
  Model m;
  Value value = observe(m, whole);
  Layouts layouts;
  ASSERT_EQ(layouts.construction_layout(whole, value).get("cells").size(), 1u);
  Score s = score_of(layouts.construction_layout(whole, value).get("cells"));
  ASSERT_EQ(s.notes.size(), 1u);
  EXPECT_EQ(s.notes[0].loudness, ACCENTED);
  EXPECT_DOUBLE_EQ(s.step, 0.16);

  RecordingAudio audio;
  std::unique_ptr<Player> sound = audio.create_player("sound");
  sound->set_pitch(1.4);  // a feedback tone left its pitch
  Bells bells;
  Played played = play_construction(sound.get(), bells, layouts, whole, value);
  EXPECT_EQ(played.notes, 1u);
  EXPECT_EQ(played.samples, std::size_t((0.16 + 0.35) * RATE));
  EXPECT_EQ(played.samples, 11245u);

  SoundLog events = audio.take_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].action, "stop");
  EXPECT_EQ(events[1].action, "samples");
  EXPECT_EQ(events[1].player, "sound");
  EXPECT_EQ(events[1].samples, played.samples);
  EXPECT_EQ(events[1].pitch, 1);

  Value record = melody_sound(played);
  EXPECT_EQ(record.get("kind").as_string(), "melody");
  EXPECT_EQ(record.get("notes").as_int(), 1);
  EXPECT_EQ(record.get("samples").as_int(), 11245);
}

TEST(Play, FortyCellsUseTheFastestStep) {
  Counter c;
  Value whole = number(40, c);
  Model m;
  Value value = observe(m, whole);
  Layouts layouts;
  Value cells = layouts.construction_layout(whole, value).get("cells");
  ASSERT_EQ(cells.size(), 40u);
  Score s = score_of(cells);
  EXPECT_DOUBLE_EQ(s.step, 0.07);
  EXPECT_NEAR(s.notes.back().start, 39 * 0.07, 1e-9);

  RecordingAudio audio;
  std::unique_ptr<Player> sound = audio.create_player("sound");
  Bells bells;
  Played played = play_construction(sound.get(), bells, layouts, whole, value);
  EXPECT_EQ(played.notes, 40u);
  EXPECT_EQ(played.samples, std::size_t((40 * 0.07 + 0.35) * RATE));
  EXPECT_EQ(bells.size(), 1u);  // one colour, one degree, one bell
}

TEST(Play, NothingWithoutAPlayerOrWithoutAPicture) {
  Counter c;
  Bells bells;
  Layouts layouts;
  Model m;
  Value unit = block(c);
  Played none = play_construction(nullptr, bells, layouts, unit, observe(m, unit));
  EXPECT_EQ(none.notes, 0u);
  EXPECT_EQ(none.samples, 0u);
  EXPECT_EQ(bells.size(), 0u);

  // A value node has no picture, so no melody.
  RecordingAudio audio;
  std::unique_ptr<Player> sound = audio.create_player("sound");
  Value hundred = number(100, c);
  Played silent = play_construction(sound.get(), bells, layouts, hundred, observe(m, hundred));
  EXPECT_EQ(silent.notes, 0u);
  EXPECT_TRUE(audio.events().empty());
}

// ---- music -------------------------------------------------------------------------

TEST(Music, FollowsTheFlagAndStartsTheLoopOnce) {
  const std::string_view loop = "audio/calm-loop.ogg";
  RecordingAudio audio;
  std::unique_ptr<Player> music = audio.create_player("music");
  bool loaded = false;

  auto clips = [&] {
    int n = 0;
    for (const SoundEvent& e : audio.events()) n += e.action == "clip" ? 1 : 0;
    return n;
  };

  // Entering with the flag off plays nothing.
  EXPECT_EQ(apply_music(music.get(), loop, false, loaded), MusicChange::none);
  EXPECT_EQ(clips(), 0);
  EXPECT_FALSE(music->playing());

  // Switching it on starts the loop; following the flag again does not restart it.
  EXPECT_EQ(apply_music(music.get(), loop, true, loaded), MusicChange::started);
  EXPECT_TRUE(loaded);
  ASSERT_EQ(clips(), 1);
  const SoundEvent& started = audio.events().back();
  EXPECT_EQ(started.clip, loop);
  EXPECT_TRUE(started.loop);
  EXPECT_EQ(apply_music(music.get(), loop, true, loaded), MusicChange::none);
  EXPECT_EQ(clips(), 1);

  EXPECT_EQ(apply_music(music.get(), loop, false, loaded), MusicChange::stopped);
  EXPECT_EQ(audio.events().back().action, "stop");
  EXPECT_FALSE(music->playing());
  EXPECT_EQ(apply_music(music.get(), loop, true, loaded), MusicChange::started);
  EXPECT_EQ(clips(), 2);

  EXPECT_EQ(apply_music(nullptr, loop, true, loaded), MusicChange::none);
}

// ---- leaving -----------------------------------------------------------------------

TEST(Leaving, ReleasesTheRelayStopsAndDropsTheSoundAndForgetsTheTones) {
  RecordingAudio audio;
  HostProbe host;
  std::unique_ptr<Player> sound = audio.create_player("sound");
  std::array<bool, 5> tones = {true, true, true, true, true};
  bool relay = true;
  leave_screen(&host, relay, sound, tones);
  EXPECT_EQ(host.releases, 1);
  EXPECT_FALSE(relay);
  EXPECT_EQ(sound, nullptr);
  ASSERT_EQ(audio.events().size(), 1u);
  EXPECT_EQ(audio.events()[0].action, "stop");
  EXPECT_EQ(audio.events()[0].player, "sound");
  for (bool t : tones) EXPECT_FALSE(t);

  // Leaving again, or without a relay, or without a page, asks the page nothing.
  leave_screen(&host, relay, sound, tones);
  EXPECT_EQ(host.releases, 1);
  relay = true;
  leave_screen(nullptr, relay, sound, tones);
  EXPECT_FALSE(relay);
}

}  // namespace
}  // namespace tabrilo
