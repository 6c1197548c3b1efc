/*
 * Looks up picture materials by id and draws them as stacks of textures. Materials::draw finds the
 * entry, scales each layer's fractions to the target rectangle, and applies the picture's turn and
 * the layer's own spin around each texture.
 */
#include "surface/view/material.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/canvas.h"

namespace tabrilo {

std::string_view texture_path(std::string_view name) {
  for (const TextureFile& t : TEXTURES)
    if (t.name == name) return t.path;
  return {};
}

std::vector<std::string_view> Materials::keys() const {
  std::vector<std::string_view> ids;
  for (const MaterialEntry& e : definitions) ids.push_back(e.id);
  return ids;
}

const MaterialEntry* Materials::find(std::string_view id) const {
  for (const MaterialEntry& e : definitions)
    if (e.id == id) return &e;
  return nullptr;
}

namespace {

// Turns the canvas by `radians` about `center`.
void turn_about(Canvas& host, Vec2 center, double radians) {
  if (radians == 0) return;
  host.translate(center.x, center.y);
  host.rotate(radians);
  host.translate(-center.x, -center.y);
}

// Clamping comes before the cast, so huge values cannot overflow the int: 2.9 gives 2, 9 gives 6,
// and negative or non-finite quantities give 0.
int cargo_count(double quantity) {
  if (!std::isfinite(quantity)) return 0;
  return static_cast<int>(std::clamp(std::floor(quantity), 0.0, double(MAX_CARGO)));
}

}  // namespace

bool Materials::draw(Canvas& host, Rect r, const Value& value, double x, double quantity,
                     int turn) const {
  const MaterialEntry* entry = find(value.get("asset").as_string());
  if (!entry) return false;
  if (!std::isfinite(x)) x = 0;
  Vec2 center{r.x + r.w / 2, r.y + r.h / 2};
  double frame_turn = (turn % 4) * std::numbers::pi / 2;
  for (const MaterialLayer& layer : entry->layers) {
    int repeats = layer.per_quantity ? cargo_count(quantity) : 1;
    for (int i = 0; i < repeats; ++i) {
      // With a stride of 0.12 and a start of 0.14, the third repeat (i = 2) begins at 0.38 of the
      // width.
      Rect target{r.x + (layer.rect.x + i * layer.stride) * r.w, r.y + layer.rect.y * r.h,
                  layer.rect.w * r.w, layer.rect.h * r.h};
      Vec2 own_center{target.x + target.w / 2, target.y + target.h / 2};
      // Each texture starts from the caller's transform, so one layer's spin never
      // leaks into the next.
      host.save();
      // The picture's turn must come first: own_center is measured in the unturned picture, so the
      // spin has to happen inside the turned frame.
      turn_about(host, center, frame_turn);
      turn_about(host, own_center, x * layer.turn_per_x);
      host.draw_texture(texture_path(layer.texture), target, WHITE);
      host.restore();
    }
  }
  return true;
}

}  // namespace tabrilo
