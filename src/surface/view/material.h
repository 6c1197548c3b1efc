// material.h: `Materials`, the catalog of picture materials ("engine", "carriage",
// "coupler") and the one routine that draws such a picture into a rectangle.
//
// A picture is a stack of texture layers placed in fractions of the target rectangle.
// Wheels spin with the picture's horizontal table position (one table unit of travel
// rolls a wheel of radius r picture widths by 1 / r radians), and a carriage shows one
// cargo item per unit of its quantity.
//
// Sections: layers and entries · CATALOG and TEXTURES · Materials.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "value/value.h"

namespace tabrilo {

class Canvas;

// ---- layers and entries ------------------------------------------------------------

struct MaterialLayer {
  std::string_view texture;   // a name of TEXTURES
  Rect rect;                  // fractions of the target rectangle
  double turn_per_x = 0;      // radians of spin per table unit of horizontal position
  bool per_quantity = false;  // `count` "quantity": repeated once per unit of quantity
  double stride = 0;          // horizontal step between repeats, a fraction of the width
};

struct MaterialEntry {
  std::string_view id;                    // the asset name
  std::span<const MaterialLayer> layers;  // drawn in order, first at the back
};

// ---- CATALOG and TEXTURES ----------------------------------------------------------

inline constexpr MaterialLayer ENGINE_LAYERS[] = {
    {"engine", {0, 0, 1, 1}},
    {"wheel", {0.12, 0.72, 0.28, 0.28}, 7.142857},
    {"wheel", {0.64, 0.72, 0.28, 0.28}, 7.142857},
};
inline constexpr MaterialLayer CARRIAGE_LAYERS[] = {
    {"carriage", {0, 0, 1, 1}},
    {"cargo", {0.14, 0.41, 0.1, 0.21}, 0, true, 0.12},
    {"wheel", {0.1, 0.74, 0.25, 0.25}, 8},
    {"wheel", {0.66, 0.74, 0.25, 0.25}, 8},
};
inline constexpr MaterialLayer COUPLER_LAYERS[] = {
    {"coupler", {0, 0, 1, 1}},
};

inline constexpr MaterialEntry CATALOG[] = {
    {"engine", ENGINE_LAYERS},
    {"carriage", CARRIAGE_LAYERS},
    {"coupler", COUPLER_LAYERS},
};

struct TextureFile {
  std::string_view name;  // as layers name it
  std::string_view path;  // the image file, an asset path
};

inline constexpr TextureFile TEXTURES[] = {
    {"engine", "assets/materials/engine.svg"},   {"carriage", "assets/materials/carriage.svg"},
    {"coupler", "assets/materials/coupler.svg"}, {"wheel", "assets/materials/wheel.svg"},
    {"cargo", "assets/materials/cargo.svg"},
};

// The image file of a texture name, or "" for a name not in TEXTURES.
std::string_view texture_path(std::string_view name);

// The most cargo items a carriage shows.
inline constexpr int MAX_CARGO = 6;

// ---- Materials ---------------------------------------------------------------------

class Materials {
 public:
  // The catalog entries drawn from: CATALOG unless a test hands its own.
  std::span<const MaterialEntry> definitions = CATALOG;

  // The catalog's ids in order: "engine", "carriage", "coupler".
  std::vector<std::string_view> keys() const;
  // The first entry with that id, or null.
  const MaterialEntry* find(std::string_view id) const;

  // Draws the picture named by `value`'s `asset` into `r` on `host`: `x` is the picture's
  // horizontal table position (turns the wheels), `quantity` the cargo items wanted
  // (floor, 0 to MAX_CARGO), `turn` the orientation in quarter turns clockwise about r's
  // centre. The canvas's transform is as before afterwards. False, drawing nothing, when
  // the asset is not in the catalog.
  bool draw(Canvas& host, Rect r, const Value& value, double x = 0, double quantity = 3,
            int turn = 0) const;
};

}  // namespace tabrilo
