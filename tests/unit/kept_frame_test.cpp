// Whole frames on a Cairo canvas that keeps parts of them from frame to frame: through a
// sandbox game of placing, carrying, joining, selecting, turning a tray page and undoing,
// a station with its bays, and the living world as it moves, every frame has exactly
// the pixels of the same frame drawn on a fresh canvas; frames that repeat are painted
// back in good part.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "platform/cairo/cairo_canvas.h"

namespace tabrilo {
namespace {

using namespace frame_fixture;

std::vector<std::uint8_t> pixels_of(CairoCanvas& c) {
  const std::uint8_t* p = c.pixels();
  std::vector<std::uint8_t> out;
  for (int y = 0; y < c.height(); ++y)
    out.insert(out.end(), p + y * c.stride(), p + y * c.stride() + c.width() * 4);
  return out;
}

long first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return long(i);
  return -1;
}

struct KeptFrames {
  Game g;
  CairoCanvas kept{g.assets, 1300, 800};
  std::size_t repeats = 0, painted_in_repeats = 0;

  // The frame drawn twice over what was kept, each time against a fresh canvas.
  void check(const std::string& what) {
    for (int again = 0; again < 2; ++again) {
      std::size_t before = kept.painted_back();
      kept.clear({0, 0, 0, 0});
      draw_frame(*g, kept);
      CairoCanvas fresh(g.assets, 1300, 800);
      draw_frame(*g, fresh);
      EXPECT_EQ(first_difference(pixels_of(kept), pixels_of(fresh)), -1) << what;
      if (again == 1) {
        ++repeats;
        painted_in_repeats += kept.painted_back() - before;
      }
    }
  }
  Vec2 slot(std::int64_t i) { return middle(g->slots.at(std::size_t(i))); }
  Vec2 table(Vec2 p) { return g->screen(p); }
};

TEST(KeptFrames, EveryFrameOfASandboxGameIsTheFrameDrawnAfresh) {
  KeptFrames k;
  Game& g = k.g;
  g.enter("sandbox");
  k.check("the empty sandbox");
  // A 3 carried from the tray to the table, frame by frame, and dropped.
  g->pointing(PointerPhase::down, MOUSE_ID, k.slot(3));
  for (double x : {-3.0, -2.0, -1.0}) {
    g->pointing(PointerPhase::move, MOUSE_ID, k.table({x, 0}));
    k.check("a 3 carried to " + std::to_string(x));
  }
  g->pointing(PointerPhase::up, MOUSE_ID, k.table({-1, 0}));
  k.check("the 3 dropped");
  // A 2 brought beside it: the join offered, then made.
  g->pointing(PointerPhase::down, MOUSE_ID, k.slot(2));
  g->pointing(PointerPhase::move, MOUSE_ID, k.table({1.1, 0}));
  k.check("a 2 offered beside the 3");
  g->pointing(PointerPhase::up, MOUSE_ID, k.table({1.1, 0}));
  k.check("3 + 2 joined");
  g.clock.advance_frames(30);
  g->update();
  k.check("the join's flash later");
  // Selected, carried whole across the table and over the dock, and put back.
  Vec2 at = g->screen(g->session->model.roots.at(0).get("pos").as_vec2());
  g->pointing(PointerPhase::down, MOUSE_ID, at);
  g->pointing(PointerPhase::up, MOUSE_ID, at);
  k.check("the sum selected");
  g->pointing(PointerPhase::down, MOUSE_ID, at);
  for (Vec2 p : {Vec2{at.x + 40, at.y + 30}, middle(g->dock), at}) {
    g->pointing(PointerPhase::move, MOUSE_ID, p);
    k.check("the sum carried");
  }
  g->pointing(PointerPhase::cancel, MOUSE_ID, at);
  k.check("the carry cancelled");
  g->pointing(PointerPhase::down, MOUSE_ID, middle(g->page_tabs.at(1)));
  g->pointing(PointerPhase::up, MOUSE_ID, middle(g->page_tabs.at(1)));
  k.check("the second tray page");
  g->history_step(true);
  k.check("undone");
  EXPECT_GT(k.painted_in_repeats, 2 * k.repeats);  // the ground, the tray and more
}

TEST(KeptFrames, StationsAndTheMovingWorldToo) {
  KeptFrames k;
  Game& g = k.g;
  g.enter("pairs");
  k.check("a station");
  g->pointing(PointerPhase::down, MOUSE_ID,
              g->screen(g->session->model.roots.at(0).get("pos").as_vec2()));
  g->pointing(PointerPhase::move, MOUSE_ID, g->screen({0, -1.4}));
  k.check("a piece over the bays");
  g->pointing(PointerPhase::cancel, MOUSE_ID, g->screen({0, -1.4}));
  g.enter("world");
  for (int frame = 0; frame < 4; ++frame) {
    g.clock.advance_frames(20);
    if (g->wants_frames()) g->update();
    k.check("the world, frame " + std::to_string(frame));
  }
}

}  // namespace
}  // namespace tabrilo
