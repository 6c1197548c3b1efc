/*
 * Turns the program's arguments into a CommandLine and prints the help from the same OPTIONS
 * table. parse_command_line walks the arguments once, looks each one up with find_option and lets
 * the row's reader write into GameOptions. A reader answers an empty string on success, and the
 * first error ends the parse. Rules that depend on several options wait until the loop is over, so
 * the order in which options are written does not matter to them.
 */
#include "app/options.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace tabrilo {

namespace {

// The largest view the driver draws (its screenshots are images of that size); a window
// smaller than the smallest side is not playable.
constexpr int MAX_HEADLESS_SIDE = 4096;
constexpr int MIN_WINDOW_SIDE = 200;
constexpr int MAX_WINDOW_SIDE = 16384;

// Reads an option's value into the options; answers the error, "" when it was good.
using Reader = std::string (*)(std::string_view value, GameOptions& o);

// An empty `value` is what makes a row a flag: the parser then takes no following argument for it
// and refuses `--name=value`.
struct OptionRow {
  std::string_view name;   // "--size"
  std::string_view value;  // how the value is written in the help; "" for a flag
  std::string_view help;   // one line
  bool headless_only;      // an option of the driver alone
  Reader read;             // null for --help and --version
};

// Five digits at most keep the sum within an int (99999 at the largest). Signs and spaces are
// refused, while 0 passes and is left to read_size. `out` is written only on success.
bool read_side(std::string_view s, int& out) {
  if (s.empty() || s.size() > 5) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// Splits at the first 'x', so "1300x800x2" fails on the second half, "800x2". The width may
// already be stored when the height proves bad, so the options mean nothing once an error is
// returned.
std::string read_size(std::string_view value, GameOptions& o) {
  std::size_t x = value.find('x');
  if (x == std::string_view::npos || !read_side(value.substr(0, x), o.width) ||
      !read_side(value.substr(x + 1), o.height) || o.width < 1 || o.height < 1)
    return "--size wants WIDTHxHEIGHT, such as 1300x800";
  return "";
}

std::string read_data_dir(std::string_view value, GameOptions& o) {
  if (value.empty()) return "--data-dir wants a directory";
  o.data_dir = std::string(value);
  return "";
}

std::string read_audio(std::string_view value, GameOptions& o) {
  if (value != "record") return "--audio knows only \"record\"";
  o.record_audio = true;
  return "";
}

// strtod needs a terminated string, hence the copy. It also stops quietly at the first odd
// character, so `end` must reach the end of the text: "2x" is refused. The isfinite test catches
// "nan", which would pass both range comparisons.
std::string read_pixel_ratio(std::string_view value, GameOptions& o) {
  std::string text(value);
  char* end = nullptr;
  double r = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(r) || r < 0.25 || r > 4)
    return "--pixel-ratio wants a number from 0.25 to 4, such as 2";
  o.pixel_ratio = r;
  return "";
}

std::string read_headless(std::string_view, GameOptions& o) {
  o.headless = true;
  return "";
}

constexpr OptionRow OPTIONS[] = {
    {"--headless", "", "no window: the automation driver, JSON lines on stdin, stdout", false,
     read_headless},
    {"--size", "WxH", "the view's size in logical pixels (default 1300x800)", false, read_size},
    {"--data-dir", "DIR", "where progress is kept (default: see TABRILO_DATA_DIR below)", false,
     read_data_dir},
    {"--audio", "record", "list the sound calls in the state record", true, read_audio},
    {"--pixel-ratio", "R", "screenshots at R times the size (default 1)", true, read_pixel_ratio},
    {"--help", "", "print this help and exit", false, nullptr},
    {"--version", "", "print the version and exit", false, nullptr},
};

// Names must match in full, with no abbreviations. The pointer is into the constant table, so it
// stays valid.
const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& row : OPTIONS)
    if (row.name == name) return &row;
  return nullptr;
}

// The side limits of the mode chosen, checked once every option is read.
std::string check_size(const GameOptions& o) {
  // The lower limit of 1 needs no test here, since read_size has already enforced it.
  if (o.headless && (o.width > MAX_HEADLESS_SIDE || o.height > MAX_HEADLESS_SIDE))
    return "--size with --headless wants each side 1 to " + std::to_string(MAX_HEADLESS_SIDE);
  if (!o.headless && (std::min(o.width, o.height) < MIN_WINDOW_SIDE ||
                      std::max(o.width, o.height) > MAX_WINDOW_SIDE))
    return "--size for the window wants each side " + std::to_string(MIN_WINDOW_SIDE) + " to " +
           std::to_string(MAX_WINDOW_SIDE);
  if (image_side(o.width, o.pixel_ratio) > MAX_IMAGE_SIDE ||
      image_side(o.height, o.pixel_ratio) > MAX_IMAGE_SIDE) {
    char text[128];
    std::snprintf(text, sizeof text, "--size at --pixel-ratio %g makes screenshots over %d pixels",
                  o.pixel_ratio, MAX_IMAGE_SIDE);
    return text;
  }
  return "";
}

}  // namespace

// Rounds to the nearest pixel but never below one: 1300 at 1.5 gives 1950, while 1 at 0.25 rounds
// to 0 and is raised to 1.
int image_side(int side, double pixel_ratio) {
  return std::max(1, static_cast<int>(std::lround(side * pixel_ratio)));
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  // Names are collected, not refused on the spot, because --headless may still follow: `--audio
  // record --headless` is good.
  std::vector<std::string_view> headless_only;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i], value;
    std::size_t equals = arg.find('=');
    // The cut is at the first '=', so `--data-dir=a=b` keeps "a=b" as its value.
    bool inline_value = arg.starts_with("--") && equals != std::string_view::npos;
    if (inline_value) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    const OptionRow* row = find_option(arg);
    if (!row) {
      line.error = "unknown option \"" + args[i] + "\"";
      return line;
    }
    // Must stay ahead of the call to `read`, which is null in these two rows. Returning here also
    // skips the later checks.
    if (row->name == "--help" || row->name == "--version") {
      line.request = row->name == "--help" ? Request::help : Request::version;
      return line;
    }
    // The next argument is taken whatever it looks like: in `--size --headless` the value is
    // "--headless", which read_size then refuses.
    if (!row->value.empty() && !inline_value) {
      if (i + 1 >= args.size()) {
        line.error = std::string(row->name) + " wants a value (" + std::string(row->value) + ")";
        return line;
      }
      value = args[++i];
    } else if (row->value.empty() && inline_value) {
      line.error = std::string(row->name) + " takes no value";
      return line;
    }
    line.error = row->read(value, line.options);
    if (!line.error.empty()) return line;
    if (row->headless_only) headless_only.push_back(row->name);
  }
  if (!line.options.headless && !headless_only.empty()) {
    line.error = std::string(headless_only.front()) + " works only with --headless";
    return line;
  }
  line.error = check_size(line.options);
  return line;
}

std::string help_text() {
  std::string text =
      "usage: tabrilo [OPTION]...\n"
      "Build numbers out of blocks. Opens the game's window; with --headless, the\n"
      "automation driver plays it from standard input.\n\n";
  std::size_t column = 0;
  // Finds the widest "name value" so that the help texts line up. `--pixel-ratio R` is 15 long, so
  // each left part is padded to 19: two spaces of indent, the text and at least two spaces after
  // it.
  for (const OptionRow& row : OPTIONS)
    column = std::max(column, row.name.size() + (row.value.empty() ? 0 : row.value.size() + 1));
  for (const OptionRow& row : OPTIONS) {
    std::string left = "  " + std::string(row.name);
    if (!row.value.empty()) left += " " + std::string(row.value);
    left.resize(column + 4, ' ');
    text += left + std::string(row.help) + (row.headless_only ? " (with --headless)" : "") + "\n";
  }
  text +=
      "\nEnvironment:\n"
      "  TABRILO_DATA_DIR  the data directory (else $XDG_DATA_HOME/tabrilo, else\n"
      "                    ~/.local/share/tabrilo)\n"
      "  TABRILO_ASSETS    the game's assets, when none lie beside the executable\n";
  return text;
}

// The literals are joined by the compiler, so TABRILO_VERSION must be defined as a quoted string.
std::string version_text() { return "tabrilo " TABRILO_VERSION "\n"; }

}  // namespace tabrilo
