// surface.h: the play surface's front door for the shells: the caches that outlive a
// view, and `make_toy`, which reads the data files and builds the view and its session.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "surface/hints/search.h"
#include "surface/sound/bells.h"
#include "surface/view/toy.h"

namespace tabrilo {

// Owned by app/ and handed to every view it builds, so they survive a reopen.
struct ToyCaches {
  Bells bells;  // the melodies' bell notes by scale degree
  Ways ways;    // the hint search's memoized answers
};

// ---- start-up ----------------------------------------------------------------------

// The view, or the message that stopped the session's start-up (a broken data file).
struct ToyStart {
  std::unique_ptr<Toy> toy;
  std::string error;
  bool ok() const { return toy != nullptr; }
};

// Reads the data files through the platform's assets and builds the view and its
// session over the platform's storage and clock.
ToyStart make_toy(const Platform& platform, ToyCaches& caches);

}  // namespace tabrilo
