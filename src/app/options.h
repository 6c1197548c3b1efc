// options.h: the command line of `tabrilo`. Every option is one row of a table, which both
// reads the arguments and prints `--help`, so a new option is one more row (and a field
// of `GameOptions`).
//
// Sections: the options · reading them · what is printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabrilo {

// ---- the options -------------------------------------------------------------------

struct GameOptions {
  bool headless = false;           // `--headless`: the automation driver, no window
  int width = 1300, height = 800;  // `--size`: the view's size, logical pixels
  std::string data_dir;            // `--data-dir`; empty for the default
  bool record_audio = false;       // `--audio record` (headless only)
  double pixel_ratio = 1;          // `--pixel-ratio`: device pixels per logical pixel of the
                                   // driver's screenshots (headless only)
};

// The largest side of a driver's screenshot, in pixels (the view's side times the ratio).
inline constexpr int MAX_IMAGE_SIDE = 8192;
// The screenshot's side for a view's side at that pixel ratio.
int image_side(int side, double pixel_ratio);

// What the command line asks for.
enum class Request { play, help, version };

struct CommandLine {
  Request request = Request::play;
  GameOptions options;
  std::string error;  // empty when the arguments were understood
};

// ---- reading them ------------------------------------------------------------------

// Reads the arguments after the program's name: `--name value` or `--name=value`.
// `--help` and `--version` win over everything after them; anything unknown, a missing or
// bad value, or an option of the driver given without `--headless` is an error.
CommandLine parse_command_line(const std::vector<std::string>& args);

// ---- what is printed ---------------------------------------------------------------

// The `--help` text: usage, one line per option, the environment variables.
std::string help_text();
// The `--version` line: "tabrilo VERSION".
std::string version_text();

}  // namespace tabrilo
