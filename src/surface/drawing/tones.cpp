#include "surface/drawing/tones.h"

#include <algorithm>
#include <cmath>

namespace tabrilo {

namespace {

double to_linear(double c) {
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double to_encoded(double c) {
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

struct Linear {
  double r, g, b;
};

Linear linear_of(Lab lab) {
  double l = lab.L + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
  double m = lab.L - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
  double s = lab.L - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
  l = l * l * l, m = m * m * m, s = s * s * s;
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
          -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

bool displayable(const Linear& c) {
  const double slack = 1e-7;
  return c.r >= -slack && c.r <= 1 + slack && c.g >= -slack && c.g <= 1 + slack && c.b >= -slack &&
         c.b <= 1 + slack;
}

}  // namespace

// ---- perceptual colour -------------------------------------------------------------

Lab to_lab(Color c) {
  double r = to_linear(c.r), g = to_linear(c.g), b = to_linear(c.b);
  double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Color from_lab(Lab lab, double alpha) {
  lab.L = std::clamp(lab.L, 0.0, 1.0);
  Linear c = linear_of(lab);
  if (!displayable(c)) {
    // Halve the chroma step by step: the grey of the same lightness always fits.
    double lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
      double mid = (lo + hi) / 2;
      if (displayable(linear_of({lab.L, lab.a * mid, lab.b * mid})))
        lo = mid;
      else
        hi = mid;
    }
    c = linear_of({lab.L, lab.a * lo, lab.b * lo});
  }
  auto channel = [](double v) { return std::clamp(to_encoded(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
  return {channel(c.r), channel(c.g), channel(c.b), alpha};
}

void Blend::add(Color c, double weight) {
  if (!(weight > 0)) return;
  Lab lab = to_lab(c);
  lightness_ = empty() ? lab.L : std::max(lightness_, lab.L);
  weight_ += weight;
  a_ += weight * lab.a;
  b_ += weight * lab.b;
  chroma_ += weight * std::hypot(lab.a, lab.b);
  alpha_ += weight * c.a;
}

void Blend::add(const Blend& other) {
  if (other.empty()) return;
  lightness_ = empty() ? other.lightness_ : std::max(lightness_, other.lightness_);
  weight_ += other.weight_;
  a_ += other.a_;
  b_ += other.b_;
  chroma_ += other.chroma_;
  alpha_ += other.alpha_;
}

Blend Blend::scaled(double factor) const {
  Blend out = *this;
  out.weight_ *= factor, out.a_ *= factor, out.b_ *= factor;
  out.chroma_ *= factor, out.alpha_ *= factor;
  return out;
}

Color Blend::color() const {
  if (empty()) return Color{0, 0, 0, 0};
  double a = a_ / weight_, b = b_ / weight_, chroma = chroma_ / weight_;
  double along = std::hypot(a, b);
  // Opposite hues in equal shares leave no direction: the blend is then a grey.
  Lab lab{lightness_, 0, 0};
  if (along > 1e-6) lab = {lightness_, a / along * chroma, b / along * chroma};
  return from_lab(lab, alpha_ / weight_);
}

// ---- shown pigments ----------------------------------------------------------------

namespace {

bool painted_with_rgb(const Value& n) {
  return n.has("surface") && rgb_color(n.get("surface")).a > 0;
}

// The blend of what n shows before its own tint, following `untinted_pigment`: a
// painted node or a leaf is its one colour; a group blends its parts by quantity.
Blend untinted_blend(const Value& n);

Blend tinted_blend(const Value& n) {
  Blend inner = untinted_blend(n);
  if (!n.has("tint")) return inner;
  // A tint adds to the channels of the colour shown, so the blend is made a colour here.
  Blend out;
  if (!inner.empty()) out.add(tinted(inner.color(), n), 1);
  return out;
}

Blend untinted_blend(const Value& n) {
  Blend out;
  if (!is_group(n) || painted_with_rgb(n)) {
    Color c = untinted_pigment(n);
    if (c.a > 0) out.add(c, 1);
    return out;
  }
  for (const Value& p : n.get("parts").items()) {
    const Value& part = p.get("node");
    std::int64_t w = material_quantity(part);
    if (w <= 0) continue;
    Blend inner = tinted_blend(part);
    // A part weighs its quantity, however many parts of its own it blends.
    if (!inner.empty()) out.add(inner.scaled(double(w) / inner.weight()));
  }
  return out;
}

}  // namespace

Color shown_material_pigment(const Value& n) {
  if (!is_group(n) || painted_with_rgb(n)) return material_pigment(n);
  return tinted_blend(n).color();
}

Color shown_pigment(Model& model, const Value& n) {
  // As `pigment`: a paint shows itself, tinted; else the node's own value is shown.
  Value shown = surface(model, n);
  Color paint = rgb_color(shown);
  if (paint.a > 0) return tinted(paint, n);
  Value value = n.has("surface") ? observe(model, n) : shown;
  if (value.size() == 0 || n.has("tint")) return shown_material_pigment(n);
  return shown_material_pigment(value);
}

// ---- contrast ----------------------------------------------------------------------

namespace {

double relative_luminance(Color c) {
  return 0.2126 * to_linear(c.r) + 0.7152 * to_linear(c.g) + 0.0722 * to_linear(c.b);
}

}  // namespace

double contrast(Color a, Color b) {
  double ya = relative_luminance(a), yb = relative_luminance(b);
  return (std::max(ya, yb) + 0.05) / (std::min(ya, yb) + 0.05);
}

Color standing_out(Color c, Color ground, double ratio) {
  bool darker = contrast(BLACK, ground) >= contrast(WHITE, ground);
  Color shade = c;
  for (int step = 0; step <= 100; ++step) {
    double k = step / 100.0;
    shade = darker ? darken(c, k) : lighten(c, k);
    if (contrast(shade, ground) >= ratio) break;
  }
  return shade;
}

}  // namespace tabrilo
