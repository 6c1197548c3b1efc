// The tray over a real view: what a slot shows while a preview keeps, paints or swaps,
// which slot is lit, the icon of every kind of key, the refusal mark's fade, and the
// first-move arrows of "1 + 1".
#include "surface/drawing/tray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "admission/slots.h"
#include "frame_fixture.h"
#include "surface/drawing/goals.h"
#include "surface/drawing/render.h"
#include "surface/drawing/shapes.h"
#include "surface/view/palette.h"

namespace tabrilo {
namespace {

using namespace frame_fixture;

// Each case passes a preview and one slot straight to slot_shows, so no view or drawing is needed.
// The preview only overlays the stored keys: a slot it doesn't name keeps showing what the map
// holds for it.
TEST(TraySlots, APendingPreviewShowsWhatItWouldPutInEachSlot) {
  const Value kept = Value::map({{"id", 90}, {"color", Color{1, 0, 0, 1}}});
  const Value prior = Value::map({{"id", 91}, {"law", "+"}});
  const Value own = Value::map({{"id", 92}});
  // Slot 3 holds own and slot 22 holds prior. Slot 21 has no entry, which makes it the free slot
  // of the first case.
  const Value keys = Value::map({{std::int64_t(3), own}, {std::int64_t(22), prior}});
  struct Case {
    const char* what;
    Value preview;
    std::int64_t slot;
    Value shows;
  };
  // In the swap cases slot 22 takes the definition, own, while slot 3 takes prior, the key that 22
  // held. Each end therefore shows the other's key, though the map itself still has 3 holding own
  // and 22 holding prior.
  for (const Case& c : std::vector<Case>{
           {"kept into a free slot", Value::map({{"retain", 21}, {"definition", kept}}), 21, kept},
           {"painting a key", Value::map({{"paint_key", 3}, {"definition", kept}}), 3, kept},
           {"the source of a swap",
            Value::map({{"retain", 22}, {"swap", 3}, {"prior", prior}, {"definition", own}}), 3,
            prior},
           {"the target of a swap",
            Value::map({{"retain", 22}, {"swap", 3}, {"prior", prior}, {"definition", own}}), 22,
            own},
           {"another slot", Value::map({{"retain", 21}, {"definition", kept}}), 3, own},
           {"no preview", Value::map(), 22, prior},
       })
    EXPECT_EQ(slot_shows(c.preview, keys, c.slot), c.shows) << c.what;
}

TEST(TraySlots, TheSlotAPreviewKeepsIntoIsLitAndShowsTheKeptKey) {
  Game g;
  g.enter("sandbox");
  g->session->turn_page(2);
  g->layout();
  const std::int64_t slot = FIRST_RETAINED;
  // The slot has to start empty, or the dot counted later could come from a stored key instead of
  // the preview.
  ASSERT_TRUE(g->keys().get(slot).size() == 0);
  const Value kept = Value::map({{"id", 900}, {"record", true}});
  // Every call draws a new frame, so the count follows whatever preview is set at that moment.
  // Only discs inside this slot's rectangle count, which keeps record icons elsewhere on screen
  // out of it.
  auto red_dots = [&] {
    return count(inside(g.draw(), g->slots[slot]), [](const DrawCall& c) {
      return c.op == "fill_disc" && c.color.r > 0.8 && c.color.g < 0.4;
    });
  };
  EXPECT_FALSE(slot_active(*g, slot));
  EXPECT_EQ(red_dots(), 0);
  g->preview = Value::map({{"op", "keys"}, {"retain", slot}, {"definition", kept}});
  EXPECT_TRUE(slot_active(*g, slot));
  EXPECT_EQ(red_dots(), 1);  // the record key's icon, in the free slot
  g->preview = Value::map();
  EXPECT_EQ(red_dots(), 0);  // dropped elsewhere: the slot is empty again
}

// Each kind is recognised by one telling draw call, and a single match is enough, so an icon may
// gain further strokes without breaking its case. Path shapes and motions share the polyline mark;
// stop and flag are told apart from other fills by colour.
TEST(TrayIcons, EachKindOfKeyHasItsIcon) {
  Game g;
  g.enter("sandbox");
  const Value block = Value::map({{"id", 1}});
  const Value turn = Value::map({{"id", 2}, {"rotate", 1}});
  struct Case {
    const char* what;
    Value key;
    std::function<bool(const DrawCall&)> mark;
  };
  // The returned lambda holds a view, not a copy of the text. That works because the callers pass
  // string literals, which live for the whole program; a temporary string would leave it dangling.
  auto op_is = [](std::string_view op) { return [op](const DrawCall& c) { return c.op == op; }; };
  std::vector<Case> cases = {
      {"record", Value::map({{"id", 3}, {"record", true}}), op_is("fill_disc")},
      {"stop", Value::map({{"id", 4}, {"stop", true}}),
       [](const DrawCall& c) { return c.op == "fill_rect" && same_color(c.color, INK); }},
      {"path shape", Value::map({{"id", 5}, {"shape", "path"}}), op_is("draw_polyline")},
      {"polygon shape", Value::map({{"id", 6}, {"shape", "polygon"}}),
       [](const DrawCall& c) { return c.op == "fill_polygon" && c.points.size() == 5; }},
      {"share", Value::map({{"id", 7}, {"share", true}}), op_is("draw_line")},
      {"flag", Value::map({{"id", 8}, {"flag", true}}),
       [](const DrawCall& c) { return c.op == "fill_polygon" && same_color(c.color, PENNANT); }},
      {"challenge", Value::map({{"id", 9}, {"challenge", Value::map()}}), texture_is("engine.svg")},
      {"motion",
       Value::map({{"id", 10},
                   {"motion", Value::map({{"path", Value::list({Value::list({0.0, 0.0}),
                                                                Value::list({2.0, 1.0})})}})}}),
       op_is("draw_polyline")},
      {"operator", Value::map({{"id", 11}, {"law", "+"}}), texture_is("seam.png")},
      {"a block", block, texture_is("block.png")},
      {"a turn", turn,
       [](const DrawCall& c) { return c.op == "draw_arc" || c.op == "draw_texture"; }},
  };
  for (const Case& c : cases) {
    // Without clearing, calls left by an earlier icon could satisfy this one's mark.
    g.canvas.clear();
    Drawing d{g.canvas, g->model(), g->materials, *g->styles, g->layouts};
    d.clock = &g.clock;
    icon_at(*g, d, {10, 10, 80, 80}, c.key);
    EXPECT_GT(count(g.canvas.calls(), c.mark), 0) << c.what;
  }
}

// The folder holds five operator keys, inserted out of slot order. As all five have the same seam
// texture, a count of 4 shows that one was left out.
TEST(TrayIcons, AFolderShowsUpToFourOfItsKeysInSlotOrder) {
  Game g;
  g.enter("sandbox");
  Value inside_keys = Value::map();
  for (std::int64_t slot : {26, 21, 24, 22, 23})
    inside_keys.set(slot, Value::map({{"id", 100 + slot}, {"law", "+"}}));
  const Value folder = Value::map({{"id", 1}, {"collection", inside_keys}});
  Drawing d{g.canvas, g->model(), g->materials, *g->styles, g->layouts};
  g.canvas.clear();
  icon_at(*g, d, {0, 0, 100, 100}, folder);
  EXPECT_EQ(count(g.canvas.calls(), texture_is("seam.png")), 4);
}

TEST(TrayIcons, StepsStandSideBySideAndAWaitingRepeatShowsAQuestionMark) {
  Game g;
  g.enter("sandbox");
  const Value turn = Value::map({{"id", 2}, {"rotate", 1}});
  // A count of -1 stands for a repeat still waiting for its number, hence the question mark after
  // the multiplication sign. The next key has a real count of 2 and must show that number.
  const Value repeat = Value::map({{"id", 3}, {"times", -1}, {"acts", Value::list({turn})}});
  const Value twice = Value::map({{"id", 4}, {"times", 2}, {"acts", Value::list({turn, turn})}});
  const Value fn =
      Value::map({{"id", 5}, {"variable", 1}, {"acts", Value::list({turn, repeat, twice})}});
  Drawing d{g.canvas, g->model(), g->materials, *g->styles, g->layouts};
  d.clock = &g.clock;
  g.canvas.clear();
  icon_at(*g, d, {0, 0, 300, 100}, fn);
  const auto& calls = g.canvas.calls();
  EXPECT_EQ(count(calls, text_is("\u00d7?")), 1);
  EXPECT_EQ(count(calls, text_is("\u00d72")), 1);
  // Three steps in three columns of the icon square (75 px, centred), left to right.
  long left = 0, mid = 0, right = 0;
  // The 75 px square is centred in a 300 px wide box, so it runs from 112.5 to 187.5. Three
  // columns of 25 px put the borders at 137.5 and 162.5.
  for (const DrawCall& c : calls) {
    Vec2 p = spot(c);
    if (p.x < 137.5)
      ++left;
    else if (p.x < 162.5)
      ++mid;
    else
      ++right;
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(mid, 0);
  EXPECT_GT(right, 0);
}

TEST(TrayOverlays, TheRefusalMarkFadesToARestingFortyFivePercent) {
  // The first two values are in proportion to the time left: 0.21 of 0.42 gives 0.5. At 0.1 the
  // proportion would be about 0.24, below the floor, so 0.45 holds from there down to zero.
  EXPECT_DOUBLE_EQ(refusal_opacity(0.42), 1.0);
  EXPECT_DOUBLE_EQ(refusal_opacity(0.21), 0.5);
  EXPECT_DOUBLE_EQ(refusal_opacity(0.1), 0.45);
  EXPECT_DOUBLE_EQ(refusal_opacity(0), 0.45);
  Game g;
  g.enter("addition");
  // The refusal is set by hand, in screen coordinates, and with flash at 0 the mark is drawn at
  // its resting opacity.
  g->refused = g->screen({0, 2});
  g->flash = 0;
  const auto& calls = g.draw();
  long ring = first(calls, [&](const DrawCall& c) {
    return c.op == "draw_arc" && std::abs(spot(c).x - g->refused.x) < 1 &&
           std::abs(spot(c).y - g->refused.y) < 1;
  });
  // This must stop the test when no ring is found, since a negative index cast to size_t would
  // read far outside the calls.
  ASSERT_GE(ring, 0);
  const DrawCall& c = calls[std::size_t(ring)];
  EXPECT_NEAR(c.color.a, 0.45, 1e-9);
  // The radius depends on the opacity: at 0.45 it is 0.55 - 0.0675 = 0.4825 times scale_px. By the
  // same formula full opacity would give 0.40, so the ring widens as it fades.
  EXPECT_NEAR(c.radius, (0.55 - 0.15 * 0.45) * g->scale_px, 1e-9);
}

TEST(TrayOverlays, TheFirstMoveOfOnePlusOneJoinsTheTwoBlocksAndIsTheHint) {
  Game g;
  g.enter("addition");
  const auto& calls = g.draw();
  long dash = first(calls, [](const DrawCall& c) { return c.op == "draw_dashed_line"; });
  ASSERT_GE(dash, 0);
  // From the second block toward the first, as the hint the driver reports.
  ASSERT_EQ(g->hinted.size(), 2u);
  EXPECT_NEAR(g->hinted[0].x, g->screen({1.5, 0}).x, 1);
  EXPECT_NEAR(g->hinted[1].x, g->screen({-1.5, 0}).x, 1);
}

// The rectangle the hint's hand covers in a frame: every stroke of its warm white fill.
std::optional<Rect> hand_drawn(const std::vector<DrawCall>& calls) {
  // Stays empty until a matching stroke turns up, so a frame without a hand gives nullopt instead
  // of a rectangle of zero size.
  std::optional<Rect> box;
  for (const DrawCall& c : calls) {
    // Alpha is left out of the comparison, so a half faded hand is still found.
    if (c.op != "draw_line" ||
        !(c.color.r == HAND_FILL.r && c.color.g == HAND_FILL.g && c.color.b == HAND_FILL.b))
      continue;
    for (Vec2 p : c.points) {
      // A stroke reaches half its width to either side of its points. A point at x = 10 with width
      // 4 covers 8 to 12.
      Rect r = {p.x - c.width / 2, p.y - c.width / 2, c.width, c.width};
      if (!box) {
        box = r;
        continue;
      }
      // The far edges are taken before the origin moves, because they depend on the old x and y.
      // Joining 8..12 with 2..6 gives x1 = 12, then x = 2 and w = 10.
      double x1 = std::max(box->x + box->w, r.x + r.w), y1 = std::max(box->y + box->h, r.y + r.h);
      box->x = std::min(box->x, r.x), box->y = std::min(box->y, r.y);
      box->w = x1 - box->x, box->h = y1 - box->y;
    }
  }
  return box;
}

bool meet(Rect a, Rect b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The hint's hand points at a key, or at the machine, without covering the keys beside it or
// the machine's cells.
TEST(TrayOverlays, TheHintsHandHidesNothingBesideWhatItPointsAt) {
  Game g;
  g.enter("sandbox");
  std::optional<Rect> hand = hand_drawn(g.draw());
  ASSERT_EQ(g->hinted.size(), 2u) << "the first drag, from a key";
  ASSERT_TRUE(hand);
  // The hint starts on a key, and that key's slot is the one the hand may cover, so the loop below
  // leaves it out along with slots of no width.
  std::int64_t from = g->key_at(g->hinted[0]);
  ASSERT_GE(from, 0);
  for (std::size_t i = 0; i < g->slots.size(); ++i)
    if (std::int64_t(i) != from && g->slots[i].w > 0) {
      EXPECT_FALSE(meet(*hand, g->slots[i])) << "slot " << i << " beside slot " << from;
    }
  for (const Rect& tab : g->page_tabs) EXPECT_FALSE(meet(*hand, tab));

  // Pointing at the machine's middle, the hand finds room between its cells.
  g.enter("double");
  Rect area = g->machine_area();
  Vec2 centre = g->screen({area.x + area.w / 2, area.y + area.h / 2});
  HandPlace place = place_hand(*g, centre);
  Rect box = hand_box(place.tip, place.unit);
  for (const Rect& cell : machine_cells(*g)) EXPECT_FALSE(meet(box, cell));
  Vec2 corner = g->screen({area.x, area.y});
  // The tip must also stay inside the machine; otherwise the hand could clear the cells simply by
  // standing somewhere else. The area's size is multiplied by scale_px to compare it in screen
  // pixels.
  EXPECT_TRUE(within({corner.x, corner.y, area.w * g->scale_px, area.h * g->scale_px}, place.tip));
}

TEST(GroupResult, ANewResultBurstsOutOfTheValuePanelThenSettles) {
  Game g;
  g.enter("addition");
  Vec2 from = g->screen({-1.5, 0}), to = g->screen({0.5, 0});
  g->pointing(PointerPhase::down, MOUSE_ID, from);
  // The drag goes two units to the right in eight equal moves, ending exactly on the release
  // point.
  for (int i = 1; i <= 8; ++i)
    g->pointing(PointerPhase::move, MOUSE_ID,
                {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
  g->pointing(PointerPhase::up, MOUSE_ID, to);
  Value results = g->group_results();
  ASSERT_EQ(results.size(), 1u);
  const std::int64_t root = results.at(0).get("root").as_int();
  // Flying squares are recognised as plain filled rectangles narrower than 40 px.
  auto sparks = [&] {
    return count(g.draw(), [](const DrawCall& c) { return c.op == "fill_rect" && c.rect.w < 40; });
  };
  // Arrivals and the timer are set by hand, so the burst is caught at a known moment. The timer
  // counts down: ARRIVAL is the start, half of it the middle, and 0 means settled, with no squares
  // left.
  g->arrivals = {root};
  g->arrival = 0.5 * ARRIVAL;
  EXPECT_EQ(sparks(), 10);
  g->arrival = 0;
  EXPECT_EQ(sparks(), 0);
  // Over the whole burst nothing of it leaves the value panel: not the swelling face, its
  // glow, the ring, nor the flying squares; and the feedback flash's glow, which spreads
  // past the panel, stops short of the panels, tabs and slots beside it.
  Rect panel = results.at(0).get("bounds").as_rect();
  std::vector<Rect> beside = {g->context[1], g->context[2]};
  for (Rect r : g->page_tabs) beside.push_back(r);
  for (Rect r : g->slots)
    if (r.w > 0) beside.push_back(r);
  auto overlaps = [](Rect a, Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  const Color GLOW = hex_color("#7fd99a");
  // Here t is the part of the burst already gone, so t = 0.02 leaves 0.98 of ARRIVAL. The second
  // round runs the flash down in step, to check both effects together.
  for (bool flashing : {false, true})
    for (double t : {0.02, 0.2, 0.35, 0.5, 0.7, 0.9, 0.99}) {
      g->arrival = (1 - t) * ARRIVAL;
      g->flash = flashing ? (1 - t) * FLASH : 0;
      long parts = 0;
      for (const DrawCall& c : g.draw()) {
        bool glow = same_color(c.color, GLOW) && c.op != "fill_disc";
        // Block textures count only inside the panel, since the blocks on the field use the same
        // picture.
        bool burst = (c.op == "fill_rect" && c.rect.w < 40) || glow ||
                     (texture_is("block.png")(c) && within(panel, spot(c)));
        if (!burst) continue;
        ++parts;
        Rect r = c.rect;
        // An outline is painted half inside and half outside its rectangle, so the painted area is
        // larger by half the stroke width on each side.
        if (c.op == "stroke_rounded") r = grown(r, c.width / 2);
        for (Rect o : beside) EXPECT_FALSE(overlaps(r, o)) << c.op << " at t = " << t;
        // Only the flash's glow may pass the panel's edge. It skips the containment check below,
        // but has already been held against the neighbours above.
        bool flash_glow = flashing && glow && c.op == "fill_rounded" && r.w > panel.w;
        if (flash_glow) continue;
        EXPECT_TRUE(within(panel, {r.x, r.y}) && within(panel, {r.x + r.w, r.y + r.h}))
            << c.op << " at t = " << t;
      }
      // Guards against a filter that matches nothing, which would let the checks in the loop pass
      // without testing anything.
      EXPECT_GE(parts, 3) << t;
    }
  // A previewed outcome takes the panels: no burst under it.
  g->arrival = 0.5 * ARRIVAL;
  // The timer is back at the midpoint that gave ten squares earlier, so their absence is down to
  // the preview and not to a finished burst.
  g->preview_model = g->model();
  EXPECT_EQ(sparks(), 0);
}

}  // namespace
}  // namespace tabrilo
