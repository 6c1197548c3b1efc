/*
 * Synthesizes decaying bell notes and caches them by degree, so each is computed once.
 */
#include "surface/sound/bells.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio.h"

namespace tabrilo {
namespace {

std::vector<double> synthesized(int degree) {
  const double rate = Audio::SAMPLE_RATE;
  const double omega = 2 * std::numbers::pi * BELL_BASE_HZ * std::pow(2.0, degree / 12.0);
  std::vector<double> out(BELL_LENGTH);
  for (std::size_t k = 0; k < BELL_LENGTH; ++k) {
    double u = double(k) / rate;
    double tone = std::sin(omega * u) * std::exp(-16 * u) +
                  0.28 * std::sin(4 * omega * u) * std::exp(-38 * u);
    // The ramp reaches 1 at u = 0.002, so the note does not start with a click.
    out[k] = 14000 * tone * std::min(1.0, 500 * u);
  }
  return out;
}

}  // namespace

const std::vector<double>& Bells::rung(int degree) {
  auto found = notes_.find(degree);
  if (found != notes_.end()) return found->second;
  // Inserting into an unordered_map leaves references to its elements valid, even on a rehash.
  return notes_.emplace(degree, synthesized(degree)).first->second;
}

}  // namespace tabrilo
