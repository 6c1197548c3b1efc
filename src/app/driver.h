// driver.h: the automation driver behind `tabrilo --headless`: one JSON command per line
// in, one JSON answer per line out, over the real view with a fake clock, an in-memory
// clipboard, the data directory on disk and (with `--audio record`) a recording audio.
//
// A command that is malformed, unknown or names something not on screen answers
// {"ok": false, "error": "..."} and the driver goes on; nothing on the input can crash
// it. Blank lines are skipped without an answer. The protocol is the driver's manual
// (automation.md).
//
// `state` is the view's own record (View::state) with `ok` and `size` added. Its `sounds`
// come from the recording audio, translated into the manual's forms (a clip of the five
// feedback tones is {"kind": "feedback", ...}, a sample buffer a melody whose `notes` only
// the view knows, the music player's loop and stop {"kind": "music", ...}), unless the
// view lists its sound calls itself.
//
// The view is drawn after each command that asks for it, except a pointer move: the
// frame of a run of moves is drawn when the next other command comes, before it acts.
#pragma once

#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/recording_audio.h"
#include "platform/native/native_assets.h"
#include "platform/native/native_storage.h"

namespace tabrilo {

struct DriverOptions {
  int width = 1300, height = 800;  // the view's size, logical pixels
  double pixel_ratio = 1;          // device pixels per logical pixel of the screenshots
  std::string data_dir;            // the user data directory
  std::string assets_dir;          // the assets folder
  bool record_audio = false;       // `--audio record`
};

class Driver {
 public:
  Driver(DriverOptions options, ViewFactory make_view);
  ~Driver();

  // Answers one command line (without its newline); nothing for a blank line.
  std::optional<std::string> handle(std::string_view line);
  // Whether `quit` was answered.
  bool done() const { return done_; }
  // Whether the view started; false when its data files are broken.
  bool started() const { return view_ != nullptr; }

  // For tests: the pieces the driver runs on.
  FakeClock& clock() { return clock_; }
  View& view() { return *view_; }

 private:
  using Json = nlohmann::ordered_json;

  Json run(const Json& command);
  Json pointer(const Json& c);
  Json tap(const Json& c);
  Json drag(const Json& c);
  Json key(const Json& c);
  Json wait(const Json& c);
  Json resize(const Json& c);
  Json clipboard(const Json& c);
  Json state();
  Json screenshot(const Json& c);
  Json reopen();

  // A point of a command: [x, y] or a target; the error otherwise.
  Located point_of(const Json& at) const;
  void open_view();
  void event(PointerPhase phase, int id, Vec2 p);
  void frame();   // one frame of 1/60 s, as the platform would run it
  void settle();  // a redraw when the view asks for one
  void redraw();
  Json sounds();

  DriverOptions options_;
  ViewFactory make_view_;
  NativeStorage storage_;
  NativeAssets assets_;
  FakeClock clock_;
  MemoryClipboard clipboard_;
  RecordingAudio audio_;
  Platform platform_;
  CairoCanvas canvas_;
  std::unique_ptr<View> view_;
  bool done_ = false;
  bool music_playing_ = false;  // as the recorded calls left the music player
  // Sounds the view listed in a state record read to match a described target; the next
  // `state` answer reports them.
  mutable Json held_sounds_ = Json::array();
};

// Runs the driver over a stream of commands until `quit` or the end of input; answers
// the process's exit status.
int run_driver(std::istream& in, std::ostream& out, DriverOptions options,
               const ViewFactory& make_view);

}  // namespace tabrilo
