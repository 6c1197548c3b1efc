// The automation driver: its protocol (answers, errors for malformed commands), the fake
// clock, targets, the clipboard, screenshots, recorded sounds and reopening, run over the
// demonstration view with a fresh data directory.
#include "app/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "surface/demo.h"

namespace tabrilo {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The demonstration view, counting the frames drawn and the updates run.
class CountingView final : public View {
 public:
  // The inner demo gets the same platform, so apart from the two counters the driver meets the
  // behaviour that the other tests meet in a plain Demo.
  explicit CountingView(const Platform& p) : demo_(p) {}
  void ready() override { demo_.ready(); }
  void pointing(PointerPhase phase, int id, Vec2 point) override {
    demo_.pointing(phase, id, point);
  }
  bool key(const KeyPress& press) override { return demo_.key(press); }
  void resize(Vec2 size) override { demo_.resize(size); }
  // The count goes up before the call is passed on, so it tells how often the driver asked for an
  // update, whether or not the demo had anything to change.
  void update() override {
    ++updates;
    demo_.update();
  }
  void draw(Canvas& canvas) override {
    ++draws;
    demo_.draw(canvas);
  }
  // Both wishes come from the demo unchanged. If the wrapper answered for itself, the counts below
  // would no longer show how the driver treats a view that is at rest or animating.
  bool wants_redraw() const override { return demo_.wants_redraw(); }
  bool wants_frames() const override { return demo_.wants_frames(); }
  void leave() override { demo_.leave(); }
  Value state() const override { return demo_.state(); }
  Located locate(const Value& target) const override { return demo_.locate(target); }

  // Public so that a test can set them to zero just before a command and read what that one
  // command caused.
  int draws = 0, updates = 0;

 private:
  Demo demo_;
};

// The driver is made on first use rather than in SetUp, so a test can first prepare the data
// directory or choose the recording option.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tabrilo-driver-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, hence the writable buffer;
    // the finished path is then read back from the same string.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The driver goes before its directory, so whatever its destructor does still finds the files
    // in place. The error code overload keeps a failed removal from throwing out of the teardown.
    driver_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // `record` counts just on the call that makes the driver; later calls return the existing one
  // whatever they pass. A test that wants recorded sounds must therefore call driver(true) before
  // its first send() or state(), which ask for the default.
  Driver& driver(bool record = false) {
    if (!driver_) {
      DriverOptions o;
      o.data_dir = dir_ + "/data";
      o.assets_dir = TABRILO_ASSET_DIR;
      o.record_audio = record;
      driver_ =
          std::make_unique<Driver>(o, [](const Platform& p) { return std::make_unique<Demo>(p); });
    }
    return *driver_;
  }

  // Sends one command that must be answered, and checks the shape of the answer: a single line
  // holding a JSON object. Parsing runs without exceptions, so bad JSON becomes a discarded value
  // and fails the object check instead of ending the test with a throw.
  Json send(const std::string& line) {
    std::optional<std::string> answer = driver().handle(line);
    EXPECT_TRUE(answer.has_value()) << line;
    EXPECT_EQ(answer.value_or("").find('\n'), std::string::npos) << "one line per answer";
    Json j = Json::parse(answer.value_or("null"), nullptr, false);
    EXPECT_TRUE(j.is_object()) << *answer;
    return j;
  }
  // Asking for the state is a command with effects of its own: it draws a frame and empties the
  // list of recorded sounds. Tests that count draws or look at several sounds have to allow for
  // that.
  Json state() { return send(R"({"do":"state"})"); }

  // The driver over a view that counts its draws and updates; `view` is set to it.
  Driver& counting_driver(CountingView*& view) {
    DriverOptions o;
    o.data_dir = dir_ + "/data";
    o.assets_dir = TABRILO_ASSET_DIR;
    // The driver owns the view and the test gets a bare pointer to it, good while that view lives.
    // The factory holds a reference to the test's local pointer, so it must not run again once the
    // test body has ended.
    driver_ = std::make_unique<Driver>(o, [&view](const Platform& p) {
      auto v = std::make_unique<CountingView>(p);
      view = v.get();
      return v;
    });
    return *driver_;
  }

  std::string dir_;
  std::unique_ptr<Driver> driver_;
};

// The lines go from text that is not JSON, through JSON that is not an object, to commands with
// missing, mistyped or out-of-range fields and targets that cannot be found. The last one carries
// bytes that are not valid UTF-8.
TEST_F(DriverTest, MalformedCommandsAnswerErrorsAndTheDriverGoesOn) {
  const char* bad[] = {
      "{",
      "nonsense",
      "[1,2]",
      "42",
      "\"do\"",
      "null",
      R"({"do":7})",
      R"({})",
      R"({"do":"dance"})",
      R"({"do":"size"})",
      R"({"do":"size","w":"9","h":9})",
      R"({"do":"size","w":0,"h":10})",
      R"({"do":"size","w":100000,"h":10})",
      R"({"do":"size","w":10.5,"h":10})",
      R"({"do":"pointer","phase":"press","at":[1,1]})",
      R"({"do":"pointer","phase":"down"})",
      R"({"do":"pointer","phase":"down","at":[1]})",
      R"({"do":"pointer","phase":"down","at":[1,"x"]})",
      R"({"do":"pointer","phase":"down","at":"here"})",
      R"({"do":"pointer","phase":"down","at":[1,1],"id":"mouse"})",
      R"({"do":"pointer","phase":"down","at":[1,1],"id":-1})",
      R"({"do":"tap"})",
      R"({"do":"tap","at":{"slot":3}})",
      R"({"do":"tap","at":{"body":1}})",
      R"({"do":"tap","at":{"root":1}})",
      R"({"do":"tap","at":{"result":1}})",
      R"({"do":"tap","at":{"table":[0,0]}})",
      R"({"do":"tap","at":{"button":"nowhere"}})",
      R"({"do":"tap","at":{"button":"home","slot":2}})",
      R"({"do":"tap","at":{}})",
      R"({"do":"drag","from":[1,1]})",
      R"({"do":"drag","from":[1,1],"to":[2,2],"steps":0})",
      R"({"do":"drag","from":[1,1],"to":[2,2],"steps":1e9})",
      R"({"do":"key"})",
      R"({"do":"key","key":""})",
      R"({"do":"key","key":"z","ctrl":1})",
      R"({"do":"wait"})",
      R"({"do":"wait","seconds":-1})",
      R"({"do":"wait","seconds":1e300})",
      R"({"do":"clipboard","text":5})",
      R"({"do":"screenshot"})",
      R"({"do":"screenshot","path":""})",
      "{\"do\":\"\xff\xfe\"}",
  };
  for (const char* line : bad) {
    Json a = send(line);
    // The fallback is the failing value, so an answer without an "ok" key fails too. The check
    // after the loop uses false for the same reason.
    EXPECT_EQ(a.value("ok", true), false) << line;
    EXPECT_FALSE(a.value("error", std::string()).empty()) << line;
  }
  EXPECT_EQ(send(R"({"do":"state"})").value("ok", false), true);
  // Goes to handle() directly because send() insists on an answer.
  EXPECT_FALSE(driver().handle("   ").has_value());  // a blank line gets no answer
  EXPECT_FALSE(driver().done());
}

TEST_F(DriverTest, StateHasEveryKeyOfTheRecordWithDefaultsBeforeTheView) {
  Json s = state();
  for (const char* key : {"ok",
                          "mode",
                          "playable",
                          "page",
                          "size",
                          "scale_px",
                          "store",
                          "save_failed",
                          "progress_damaged",
                          "rescue_copy",
                          "music_on",
                          "solved",
                          "earned",
                          "goal_ready",
                          "history",
                          "collections",
                          "selected",
                          "selected_part",
                          "selected_seam",
                          "selected_key",
                          "material_armed",
                          "record_target",
                          "roots",
                          "keys",
                          "slots",
                          "buttons",
                          "goals",
                          "machine",
                          "discoveries",
                          "preview",
                          "hint",
                          "refused",
                          "outcome",
                          "sounds"})
    EXPECT_TRUE(s.contains(key)) << key;
  EXPECT_EQ(s["mode"], "home");
  EXPECT_EQ(s["size"], Json::array({1300, 800}));
  // With nothing selected the key is -1, not null or a missing entry, so readers can treat the
  // field as a number throughout.
  EXPECT_EQ(s["selected_key"], -1);
  EXPECT_TRUE(s["roots"].empty());
  EXPECT_TRUE(s["machine"].is_null());
  EXPECT_EQ(s["history"]["past"], 0);
  EXPECT_EQ(s["store"], dir_ + "/data/kalvenor-v2.save");
  EXPECT_TRUE(s["sounds"].empty());  // no sound without --audio record

  send(R"({"do":"size","w":900,"h":700})");
  EXPECT_EQ(state()["size"], Json::array({900, 700}));
  // The button's left edge follows the window's width: 900 - 12 - 62 = 826. A resize that changed
  // the reported size without laying out the view again would fail here.
  EXPECT_EQ(state()["buttons"]["redo"][0], 900 - 12 - 62);
}

TEST_F(DriverTest, DragMovesTheBlockAndOneFramePerMove) {
  Json before = state()["demo"]["block"];
  // The block is given as x, y, width and height, so this is its centre, a point where the press
  // is sure to land on it.
  double cx = before[0].get<double>() + before[2].get<double>() / 2;
  double cy = before[1].get<double>() + before[3].get<double>() / 2;
  std::ostringstream cmd;
  cmd << R"({"do":"drag","from":[)" << cx << "," << cy << R"(],"to":[)" << cx - 200 << ","
      << cy - 100 << R"(],"steps":5})";
  EXPECT_EQ(send(cmd.str())["ok"], true);
  // Five steps give five frames, so neither the press, the release nor the state command before
  // them adds to the count.
  EXPECT_EQ(driver().clock().frames(), 5);
  Json after = state()["demo"]["block"];
  EXPECT_NEAR(after[0].get<double>(), before[0].get<double>() - 200, 1e-6);
  EXPECT_NEAR(after[1].get<double>(), before[1].get<double>() - 100, 1e-6);
  // -1 means that no pointer holds the gesture; while one does, this is its id.
  EXPECT_EQ(state()["demo"]["finger"], -1);

  // A cancelled gesture puts the block back where it was.
  send(R"({"do":"pointer","phase":"down","at":[)" + std::to_string(cx - 200) + "," +
       std::to_string(cy - 100) + "]}");
  send(R"({"do":"pointer","phase":"move","at":[100,700]})");
  send(R"({"do":"pointer","phase":"cancel","at":[100,700]})");
  // The whole rectangle is compared with the one from before the press, so neither the position
  // nor the size may keep a trace of the cancelled move.
  EXPECT_EQ(state()["demo"]["block"], after);
}

TEST_F(DriverTest, OnlyThePointerThatOwnsTheGestureCounts) {
  // Pointer 0 goes down near the lower left corner and from then on owns the gesture, even though
  // it holds no button.
  send(R"({"do":"pointer","phase":"down","at":[5,790],"id":0})");
  send(R"({"do":"pointer","phase":"down","at":{"button":"undo"},"id":1})");  // ignored
  EXPECT_EQ(state()["demo"]["taps"], 0);
  EXPECT_EQ(state()["demo"]["finger"], 0);
  send(R"({"do":"pointer","phase":"up","at":[5,790],"id":1})");  // not the owner
  EXPECT_EQ(state()["demo"]["finger"], 0);
  send(R"({"do":"pointer","phase":"up","at":[5,790],"id":0})");
  EXPECT_EQ(state()["demo"]["finger"], -1);
  // The same button counts once the first gesture is over, which shows that the earlier press was
  // dropped because of its pointer and not because of its target.
  send(R"({"do":"tap","at":{"button":"undo"}})");
  EXPECT_EQ(state()["demo"]["taps"], 1);
}

TEST_F(DriverTest, WaitRunsFramesOnTheFakeClockAndTheTimer) {
  send(R"({"do":"tap","at":{"button":"redo"}})");
  EXPECT_GT(state()["demo"]["flash"].get<double>(), 0.4);
  Json w = send(R"({"do":"wait","seconds":0.5})");
  // The clock runs 60 frames a second, so half a second is 30.
  EXPECT_EQ(w["frames"], 30);
  EXPECT_EQ(state()["demo"]["flash"], 0.0);  // the per-frame update ran it down
  // The fake wall clock starts at 1000000 s and the monotonic one at 0. Both have moved by exactly
  // the wait, so the tap before it took no time.
  EXPECT_DOUBLE_EQ(driver().clock().wall_seconds(), 1000000.5);
  EXPECT_EQ(driver().clock().monotonic_ms(), 500);
  // The demo's idle ring asks for a redraw 20.1 s after the last change.
  EXPECT_EQ(state()["demo"]["idle"], false);
  EXPECT_TRUE(driver().clock().redraw_pending());
  // This brings the clock to 20.5 s, past the timer's 20.1 s, so the pending redraw is used up and
  // the ring shows.
  send(R"({"do":"wait","seconds":20})");
  EXPECT_FALSE(driver().clock().redraw_pending());
  EXPECT_EQ(state()["demo"]["idle"], true);
}

TEST_F(DriverTest, AWaitRunsEveryUpdateButDrawsOnceAtTheEnd) {
  CountingView* view = nullptr;
  Driver& d = counting_driver(view);
  auto wait = [&](double seconds) {
    // Counts start afresh for each wait, while the clock keeps running, so the frames are taken as
    // a difference.
    view->draws = view->updates = 0;
    std::int64_t before = d.clock().frames();
    d.handle(R"({"do":"wait","seconds":)" + std::to_string(seconds) + "}");
    return d.clock().frames() - before;
  };
  d.handle(R"({"do":"tap","at":{"button":"redo"}})");  // the flash animates for 0.5 s
  // 10 s at 60 frames a second. The flash needs about 30 of these frames; the bounds below leave
  // room around that number but rule out an update for each of the 600.
  EXPECT_EQ(wait(10), 600);
  EXPECT_GT(view->updates, 0);  // until the flash is over, then time jumps
  EXPECT_LT(view->updates, 60);
  EXPECT_EQ(view->draws, 1);
  EXPECT_EQ(view->state().get("demo").get("flash"), Value(0.0));
  // Nothing animates: the timer's redraw at 20.1 s is the only one, drawn at the end.
  EXPECT_EQ(wait(3600), 216000);
  EXPECT_EQ(view->updates, 0);
  EXPECT_EQ(view->draws, 1);
  EXPECT_FALSE(d.clock().redraw_pending());
  // The timer's redraw was spent in the hour before, so the frames are counted and nothing is
  // drawn.
  EXPECT_EQ(wait(5), 300);
  EXPECT_EQ(view->draws, 0);
}

TEST_F(DriverTest, ARunOfPointerMovesIsDrawnWhenAnotherCommandComes) {
  CountingView* view = nullptr;
  Driver& d = counting_driver(view);
  // Read from the view itself, since a state command would draw and disturb the counts.
  Value block = view->state().get("demo").get("block");
  double x = block.at(0).as_number() + 5, y = block.at(1).as_number() + 5;
  auto pointer = [&](const char* phase, double px, double py) {
    return d.handle(std::string(R"({"do":"pointer","phase":")") + phase + R"(","at":[)" +
                    std::to_string(px) + "," + std::to_string(py) + "]}");
  };
  pointer("down", x, y);
  view->draws = 0;
  // The moves reach the view at once but their frame is put off, so the view still wants its
  // redraw afterwards.
  for (int i = 1; i <= 3; ++i) pointer("move", x + 10 * i, y);
  EXPECT_EQ(view->draws, 0);
  EXPECT_TRUE(view->wants_redraw());
  // The next command first draws what the moves left, then what it does itself.
  pointer("up", x + 30, y);
  EXPECT_EQ(view->draws, 2);
  EXPECT_FALSE(view->wants_redraw());
  pointer("down", x + 30, y);
  pointer("move", x + 40, y);
  view->draws = 0;
  d.handle(R"({"do":"state"})");
  EXPECT_EQ(view->draws, 2);  // and the frame of its own
  // A target is matched against a drawn screen.
  pointer("move", x + 50, y);
  view->draws = 0;
  d.handle(R"({"do":"pointer","phase":"move","at":{"button":"undo"}})");
  // One draw and not two: the frame owed by the earlier move comes first, so that the button can
  // be found, and this move's own frame is put off again.
  EXPECT_EQ(view->draws, 1);
}

TEST_F(DriverTest, ClipboardRoundTripsThroughTheView) {
  EXPECT_EQ(send(R"({"do":"clipboard"})")["text"], "");
  send(R"({"do":"clipboard","text":"TABRILO1:héllo"})");
  EXPECT_EQ(send(R"({"do":"clipboard"})")["text"], "TABRILO1:héllo");
  EXPECT_EQ(send(R"({"do":"key","key":"v","ctrl":true})")["consumed"], true);
  EXPECT_EQ(state()["demo"]["pasted"], "TABRILO1:héllo");
  send(R"({"do":"key","key":"c","ctrl":true})");
  // rfind with position 0 can match just at the start, so this tests the prefix and leaves the
  // rest of the copied text open.
  EXPECT_EQ(send(R"({"do":"clipboard"})")["text"].get<std::string>().rfind("Tabrilo demo", 0), 0u);
  // "consumed" passes on what the view answered. The key still reached the view, as last_key
  // shows.
  EXPECT_EQ(send(R"({"do":"key","key":"q"})")["consumed"], false);
  EXPECT_EQ(state()["demo"]["last_key"], "q");
}

TEST_F(DriverTest, ScreenshotWritesAPngOrAnswersAnError) {
  std::string path = dir_ + "/shot.png";
  Json a = send(R"({"do":"screenshot","path":")" + path + "\"}");
  EXPECT_EQ(a["ok"], true);
  std::ifstream in(path, std::ios::binary);
  // 24 bytes are enough: the 8-byte signature, the first chunk's length and type at 4 bytes each,
  // then width and height.
  std::string head(24, '\0');
  in.read(head.data(), 24);
  EXPECT_EQ(head.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // IHDR: width and height, big-endian, at bytes 16 to 23.
  auto be32 = [&](int at) {
    // Each char goes through an unsigned byte first, or one above 0x7f could be sign-extended and
    // spoil the sum. For the width, the bytes 0, 0, 5, 20 give 5 * 256 + 20 = 1300.
    return (std::uint8_t(head[at]) << 24) | (std::uint8_t(head[at + 1]) << 16) |
           (std::uint8_t(head[at + 2]) << 8) | std::uint8_t(head[at + 3]);
  };
  EXPECT_EQ(be32(16), 1300u);
  EXPECT_EQ(be32(20), 800u);
  Json bad = send(R"({"do":"screenshot","path":")" + dir_ + "/no/such/dir/shot.png\"}");
  EXPECT_EQ(bad["ok"], false);
  EXPECT_NE(bad["error"].get<std::string>().find("could not write"), std::string::npos);
}

TEST_F(DriverTest, RecordedSoundsAreListedOncePerState) {
  // Has to come before the first state(), which would otherwise make a driver that does not
  // record.
  driver(true);
  Json first = state()["sounds"];
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], Json({{"kind", "music"}, {"playing", true}}));
  send(R"({"do":"tap","at":{"button":"undo"}})");
  send(R"({"do":"tap","at":{"button":"music"}})");
  Json s = state()["sounds"];
  ASSERT_EQ(s.size(), 3u);
  // The order is part of the check: the undo tap's tone, then the music stopping, then the tone of
  // the tap that stopped it.
  EXPECT_EQ(s[0], Json({{"kind", "feedback"}, {"tone", 0}, {"pitch", 1.0}}));
  EXPECT_EQ(s[1], Json({{"kind", "music"}, {"playing", false}}));
  EXPECT_EQ(s[2], Json({{"kind", "feedback"}, {"tone", 1}, {"pitch", 1.0}}));
  EXPECT_TRUE(state()["sounds"].empty());
}

TEST_F(DriverTest, ReopenStartsAgainFromTheSameDataDirectory) {
  send(R"({"do":"tap","at":{"button":"music"}})");
  EXPECT_EQ(state()["music_on"], false);
  Json block = state()["demo"]["block"];
  EXPECT_EQ(send(R"({"do":"reopen"})")["ok"], true);
  EXPECT_EQ(state()["music_on"], false);
  EXPECT_EQ(state()["demo"]["block"], block);
  // The tap on the music button had been counted, so 0 shows that the view was made anew, while
  // music_on came back from the save file.
  EXPECT_EQ(state()["demo"]["taps"], 0);  // a fresh view
  EXPECT_TRUE(fs::exists(dir_ + "/data/tabrilo-demo.save"));
  // No temporary file may stay behind beside the finished save.
  EXPECT_FALSE(fs::exists(dir_ + "/data/tabrilo-demo.save.tmp"));
  EXPECT_EQ(send(R"({"do":"quit"})")["ok"], true);
  EXPECT_TRUE(driver().done());
}

TEST_F(DriverTest, AFailedSaveShowsInStateAndWarnsOnStandardError) {
  // A plain file at the directory's path makes it impossible to save anything beneath it. It must
  // be there before the first command, because that is what makes the driver.
  std::ofstream(dir_ + "/data") << "a file where the data directory should be";
  testing::internal::CaptureStderr();
  send(R"({"do":"tap","at":{"button":"music"}})");
  std::string warned = testing::internal::GetCapturedStderr();
  EXPECT_NE(warned.find("Could not save"), std::string::npos);
  EXPECT_EQ(state()["save_failed"], true);
  // A broken file in the data directory is ignored, not fatal.
  fs::remove(dir_ + "/data");
  fs::create_directories(dir_ + "/data");
  std::ofstream(dir_ + "/data/tabrilo-demo.save") << "\x0bgarbage";
  send(R"({"do":"reopen"})");
  // The switch to "off" was never stored and the file now there cannot be read, so the view starts
  // with its default, music on.
  EXPECT_EQ(state()["music_on"], true);
}

TEST_F(DriverTest, RunDriverAnswersLineByLineUntilQuit) {
  DriverOptions o;
  o.data_dir = dir_ + "/data";
  o.assets_dir = TABRILO_ASSET_DIR;
  // Five lines: a state, a blank one that gets no answer, a broken one that gets an error, quit,
  // and a state that must not be reached.
  std::istringstream in("{\"do\":\"state\"}\n\nbroken\n{\"do\":\"quit\"}\n{\"do\":\"state\"}\n");
  std::ostringstream out;
  EXPECT_EQ(run_driver(in, out, o, [](const Platform& p) { return std::make_unique<Demo>(p); }), 0);
  std::istringstream lines(out.str());
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) ++n;
  EXPECT_EQ(n, 3);  // state, the error, quit; nothing after quit
}

}  // namespace
}  // namespace tabrilo
