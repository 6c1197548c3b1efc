// navigation.cpp: the gestures that leave the board as it is played: undo and redo,
// entering another mode, restarting the current one.
#include "surface/hints/hint.h"
#include "surface/sound/feedback.h"
#include "surface/view/toy.h"

namespace tabrilo {

void Toy::history_step(bool back) {
  if (!session->step(back)) return;
  record_target = 0;
  rec_path = Value::list();
  unselect();
  cancel();
  layout();
  feedback(JOIN_TONE);
}

void Toy::enter_mode(std::string_view mode) {
  session->enter(mode);
  ended.clear();
  moved();
  unselect();
  cancel();
  departure = 0;
  arrivals.clear();
  // A zero half extent lets the layout fit the new board exactly.
  world_half = {0, 0};
  layout();
  guided = past().size() != 0 || !way_on(*this).empty();
  if (playable() && anything_moving()) start_frames();
}

void Toy::restart_challenge() {
  session->restart();
  world_half = {0, 0};
  unselect();
  departure = 0;
  layout();
}

}  // namespace tabrilo
