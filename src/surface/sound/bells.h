// bells.h: `Bells`, the bell notes the melodies are mixed from, one per scale degree,
// synthesized the first time a degree is rung and kept for the life of the program.
//
// app/ owns the one `Bells` and hands it to every view it builds, so the notes survive a
// reopen; nothing here is global.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace tabrilo {

inline constexpr std::size_t BELL_LENGTH = 5000;  // samples of one bell note at 22050 Hz
inline constexpr double BELL_BASE_HZ = 523.25;    // degree 0 is C5; degrees are semitones

class Bells {
 public:
  // One bell note `degree` semitones above C5 (negative below): a fundamental with a
  // fast-decaying bright partial two octaves up and a 2 ms attack, BELL_LENGTH samples
  // of amplitude up to about 14000. The reference stays valid while this cache lives.
  const std::vector<double>& rung(int degree);

  // How many degrees have been synthesized so far.
  std::size_t size() const { return notes_.size(); }

 private:
  std::unordered_map<int, std::vector<double>> notes_;
};

}  // namespace tabrilo
