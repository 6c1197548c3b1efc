// The command line of `tabrilo`: the window's and the driver's options read or refused
// clearly, --help and --version, and a help text that fits one screen.
#include "app/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tabrilo {
namespace {

// Feeds argument lists to parse_command_line and compares the CommandLine that comes back: its
// request, its error text and its options. The table here covers play runs, accepted and refused;
// the later tests take the pixel ratio with image_side, the rank of --help and --version among
// other arguments, and the size of help_text. Each list is parsed afresh, so no case depends on
// another.
TEST(CommandLine, OptionsReadOrRefusedClearly) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // a part of the error; "" when understood
    bool headless = false;
    // Refused rows leave these zeros in place; they are not compared, because the loop moves on
    // once the error has matched. Accepted rows must spell out the size, 1300 by 800 when no
    // --size is given.
    int w = 0, h = 0;
    const char* dir = "";
    bool record = false;
  } cases[] = {
      {{}, "", false, 1300, 800, "", false},
      {{"--headless"}, "", true, 1300, 800, "", false},
      {{"--size", "640x480", "--data-dir", "/d", "--audio", "record", "--headless"},
       "",
       true,
       640,
       480,
       "/d",
       true},
      {{"--size=700x500", "--data-dir=/e"}, "", false, 700, 500, "/e", false},
      {{"--headless", "--size", "1x1"}, "", true, 1, 1, "", false},
      {{"--headless", "--pixel-ratio", "0"}, "--pixel-ratio wants a number"},
      {{"--headless", "--pixel-ratio", "2x"}, "--pixel-ratio wants a number"},
      {{"--pixel-ratio", "2"}, "--pixel-ratio works only with --headless"},
      {{"--headless", "--size", "4096x100", "--pixel-ratio", "3"}, "over 8192 pixels"},
      {{"--size", "640"}, "--size wants WIDTHxHEIGHT"},
      {{"--size", "0x10", "--headless"}, "--size wants"},
      {{"--size", "-5x10"}, "--size wants"},
      {{"--size", "99999x10"}, "--size for the window"},
      {{"--headless", "--size", "5000x10"}, "--size with --headless"},
      {{"--size", "100x800"}, "--size for the window"},
      {{"--size"}, "--size wants a value"},
      {{"--data-dir"}, "--data-dir wants a value"},
      {{"--data-dir="}, "--data-dir wants a directory"},
      {{"--headless", "--audio", "loud"}, "--audio knows only"},
      {{"--audio", "record"}, "--audio works only with --headless"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"-h"}, "unknown option"},
      {{"play"}, "unknown option \"play\""},
  };
  for (const Case& c : cases) {
    std::ostringstream name;
    for (const std::string& a : c.args) name << a << ' ';
    // Names the arguments in any failure below, since the rows share the same assertions.
    SCOPED_TRACE(name.str());
    CommandLine line = parse_command_line(c.args);
    // Holds for refused rows too: a bad option leaves the request at play, so a caller has to look
    // at error before acting on it.
    EXPECT_EQ(line.request, Request::play);
    if (*c.error) {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
      continue;
    }
    // Being an ASSERT, a mismatch here ends the whole test, and the rows after it go unchecked.
    ASSERT_EQ(line.error, "");
    EXPECT_EQ(line.options.headless, c.headless);
    EXPECT_EQ(line.options.width, c.w);
    EXPECT_EQ(line.options.height, c.h);
    EXPECT_EQ(line.options.data_dir, c.dir);
    EXPECT_EQ(line.options.record_audio, c.record);
  }
}

TEST(CommandLine, ThePixelRatioOfTheDriversScreenshots) {
  EXPECT_EQ(parse_command_line({"--headless"}).options.pixel_ratio, 1);
  EXPECT_EQ(parse_command_line({"--headless", "--pixel-ratio", "2"}).options.pixel_ratio, 2);
  EXPECT_EQ(parse_command_line({"--headless", "--pixel-ratio=1.5"}).options.pixel_ratio, 1.5);
  EXPECT_EQ(image_side(1300, 1.5), 1950);
  // A quarter of a pixel still gives a side of 1, not 0.
  EXPECT_EQ(image_side(1, 0.25), 1);
}

TEST(CommandLine, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(parse_command_line({"--help"}).request, Request::help);
  EXPECT_EQ(parse_command_line({"--headless", "--version", "--frobnicate"}).request,
            Request::version);
  // Order decides: the unknown option comes before --help here, so it is refused, while above it
  // follows --version and the request stands.
  CommandLine refused = parse_command_line({"--frobnicate", "--help"});
  EXPECT_NE(refused.error, "");
}

TEST(CommandLine, HelpListsEveryOptionOnOneScreen) {
  std::string help = help_text();
  // This list is kept by hand, so a new option is checked only once it is added here.
  for (const char* option :
       {"--headless", "--size WxH", "--data-dir DIR", "--audio record", "--pixel-ratio R", "--help",
        "--version", "TABRILO_DATA_DIR", "TABRILO_ASSETS"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  std::istringstream lines(help);
  std::string row;
  int count = 0;
  while (std::getline(lines, row)) {
    ++count;
    // Counts bytes without the newline, so a character outside ASCII takes more than one of the
    // 80.
    EXPECT_LE(row.size(), 80u) << row;
  }
  // Blank rows count towards the 24; a newline at the very end adds none.
  EXPECT_LE(count, 24);
}

}  // namespace
}  // namespace tabrilo
