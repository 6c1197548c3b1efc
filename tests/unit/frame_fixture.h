// frame_fixture.h: a real view over the shipped data files with a fake clock, drawn on a
// recording canvas, for the tests of the frame, the tray and the menus.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/headless/recording_canvas.h"
#include "platform/native/native_assets.h"
#include "surface/drawing/frame.h"
#include "surface/surface.h"

namespace tabrilo::frame_fixture {

struct Game {
  FakeClock clock;
  MemoryStorage storage;
  NativeAssets assets{TABRILO_ASSET_DIR};
  MemoryClipboard clipboard;
  Platform platform;
  ToyCaches caches;
  std::unique_ptr<Toy> toy;
  RecordingCanvas canvas{{1300, 800}};

  // `progress`: the bytes the progress file holds when the game starts, if any.
  explicit Game(Vec2 size = {1300, 800}, std::optional<std::string_view> progress = {}) {
    if (progress) storage.write(SAVE_FILE, *progress);
    platform.storage = &storage;
    platform.clock = &clock;
    platform.assets = &assets;
    platform.clipboard = &clipboard;
    platform.headless = true;
    platform.log = [](std::string_view) {};
    ToyStart start = make_toy(platform, caches);
    EXPECT_TRUE(start.ok()) << start.error;
    toy = std::move(start.toy);
    toy->resize(size);
    toy->ready();
  }
  Toy& operator*() { return *toy; }
  Toy* operator->() { return toy.get(); }

  void enter(std::string_view mode) {
    toy->session->enter(mode);
    toy->world_half = {0, 0};
    toy->layout();
  }
  // One frame from scratch; its calls.
  const std::vector<DrawCall>& draw() {
    canvas.clear();
    toy->draw(canvas);
    return canvas.calls();
  }
};

inline Vec2 middle(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Where a call stands: its rectangle's middle, else its first point.
inline Vec2 spot(const DrawCall& c) {
  if (c.rect.w > 0 || c.rect.h > 0) return middle(c.rect);
  return c.points.empty() ? Vec2{-1, -1} : c.points.front();
}
inline bool within(Rect r, Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}
// The calls standing inside r.
inline std::vector<DrawCall> inside(const std::vector<DrawCall>& calls, Rect r) {
  std::vector<DrawCall> out;
  for (const DrawCall& c : calls)
    if (within(r, spot(c))) out.push_back(c);
  return out;
}
// The index of the first call that passes, or -1.
inline long first(const std::vector<DrawCall>& calls,
                  const std::function<bool(const DrawCall&)>& f) {
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (f(calls[i])) return long(i);
  return -1;
}
inline long count(const std::vector<DrawCall>& calls,
                  const std::function<bool(const DrawCall&)>& f) {
  return long(std::count_if(calls.begin(), calls.end(), f));
}
inline auto text_is(std::string_view t) {
  return [t](const DrawCall& c) { return c.op == "draw_text" && c.text == t; };
}
inline auto texture_is(std::string_view t) {
  return [t](const DrawCall& c) {
    return c.op == "draw_texture" && std::string_view(c.text).find(t) != std::string_view::npos;
  };
}
inline bool same_color(Color a, Color b) {
  return std::abs(a.r - b.r) < 1e-6 && std::abs(a.g - b.g) < 1e-6 && std::abs(a.b - b.b) < 1e-6;
}

}  // namespace tabrilo::frame_fixture
