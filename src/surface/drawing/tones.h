// tones.h: the drawing's own colour rules. A construction of several pigments is shown
// in a perceptual blend that keeps the brightness and saturation of its parts, where the
// model's pigment is a plain average of channels that turns muddy; and a mark laid on a
// face is given a shade that stands out from it by a set contrast.
//
// Only what is shown changes: the model's pigments and the colours it stores stay as
// they are (a value's `color`, the rules that read pigments).
//
// Sections: perceptual colour · shown pigments · contrast.
#pragma once

#include "model/toy_model.h"
#include "platform/canvas.h"

namespace tabrilo {

// ---- perceptual colour -------------------------------------------------------------

// A colour in OKLab: L the lightness (0 black, 1 white), a and b the opponent axes.
struct Lab {
  double L = 0, a = 0, b = 0;
};
Lab to_lab(Color c);
// The nearest displayable colour: the lightness and hue kept, the chroma reduced until
// every channel lies in 0..1.
Color from_lab(Lab lab, double alpha = 1);

// Pigments blended as the eye sees them: weights add up, the lightness is the highest of
// the parts, the hue the weighted mean of their directions, and the chroma the weighted
// mean of their chromas. Adding pigments in any grouping gives the same blend.
class Blend {
 public:
  void add(Color c, double weight);
  void add(const Blend& other);
  bool empty() const { return weight_ <= 0; }
  double weight() const { return weight_; }
  // The same blend weighing `factor` times as much.
  Blend scaled(double factor) const;
  // The blend; fully transparent when nothing with a weight was added.
  Color color() const;

 private:
  double weight_ = 0, a_ = 0, b_ = 0, chroma_ = 0, alpha_ = 0;
  double lightness_ = 0;
};

// ---- shown pigments ----------------------------------------------------------------

// The colour a node is drawn in: the model's `pigment`, except that wherever the model
// averages the parts of a group, their `Blend` is shown instead.
Color shown_pigment(Model& model, const Value& n);
// `material_pigment` with the same exception.
Color shown_material_pigment(const Value& n);

// ---- contrast ----------------------------------------------------------------------

// The contrast ratio of two colours (1 for equal ones, 21 for black on white), from their
// relative luminance in linear light.
double contrast(Color a, Color b);
// `c` darkened, or lightened when that has more room, just enough to stand `ratio` apart
// from `ground` (never beyond black or white).
Color standing_out(Color c, Color ground, double ratio);

}  // namespace tabrilo
