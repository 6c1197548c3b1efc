// materials.cpp: pigments, painting, the colour laws and twins.
#include "model/materials.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "model/evaluation.h"
#include "model/relation.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

using Channels = std::array<Rational, 3>;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double real(Rational q) { return static_cast<double>(q.n) / static_cast<double>(q.d); }

// Three in-range rationals, or nothing.
std::optional<Channels> read_channels(const Value& list) {
  if (!list.is_list() || list.size() != 3) return std::nullopt;
  Channels out;
  for (std::size_t i = 0; i < 3; ++i) {
    out[i] = Relation::read_rational(list.at(i));
    // One unreadable channel rejects the whole list, so callers get three usable channels or
    // nothing.
    if (out[i].empty()) return std::nullopt;
  }
  return out;
}

Value channels_value(const Channels& c) {
  return Value::list(
      {Relation::to_value(c[0]), Relation::to_value(c[1]), Relation::to_value(c[2])});
}

// A share of 0 gives `from` and 1 gives `to`; alpha is blended like the colour channels.
Color mix(Color from, Color to, double share) {
  return Color{from.r + (to.r - from.r) * share, from.g + (to.g - from.g) * share,
               from.b + (to.b - from.b) * share, from.a + (to.a - from.a) * share};
}

bool has_rgb(const Value& n) { return n.has("rgb"); }

// The node of this id inside n, or empty.
Value find_node(const Value& n, std::int64_t id) {
  // The node is tested before its parts, depth first, so an enclosing node wins over anything
  // inside it.
  if (node_id(n) == id) return n;
  for (const Value& p : n.get("parts").items()) {
    Value found = find_node(p.get("node"), id);
    if (found.present()) return found;
  }
  return Value();
}

}  // namespace

// ---- colours -----------------------------------------------------------------------

Color default_color(const Value& n) { return is_variable(n) ? VARIABLE_COLOR : VALUE_COLOR; }

Color rgb_color(const Value& v) {
  std::optional<Channels> c = read_channels(v.get("rgb"));
  // Alpha 0 is how callers tell "no readable colour" from black, which comes back with alpha 1.
  if (!c) return Color{0, 0, 0, 0};
  return Color{clamp01(real((*c)[0])), clamp01(real((*c)[1])), clamp01(real((*c)[2])), 1};
}

Color tinted(Color c, const Value& n) {
  std::optional<Channels> tint = read_channels(n.get("tint"));
  if (tint) {
    // Offsets are added before the clamp: a channel of 0.9 with an offset of 1/2 displays as 1.
    c.r += real((*tint)[0]);
    c.g += real((*tint)[1]);
    c.b += real((*tint)[2]);
  }
  return Color{clamp01(c.r), clamp01(c.g), clamp01(c.b), c.a};
}

// ---- pigments ----------------------------------------------------------------------

Color untinted_pigment(const Value& n) {
  if (n.has("surface")) {
    Color painted_with = rgb_color(n.get("surface"));
    // Paint without readable rgb, such as an image, gives alpha 0 here, and the node's own colour
    // or its blend is used instead.
    if (painted_with.a > 0) return painted_with;
  }
  if (!is_group(n)) {
    const Value& color = n.get("color");
    return color.is_color() ? color.as_color() : default_color(n);
  }
  // Only parts that show units take part; a negative part neither shows nor weighs,
  // so each share w / (q + w) stays within (0, 1].
  Color blend{0, 0, 0, 0};
  std::int64_t q = 0;
  for (const Value& p : n.get("parts").items()) {
    const Value& part = p.get("node");
    std::int64_t w = material_quantity(part);
    if (w <= 0) continue;
    Color c = material_pigment(part);
    // A running weighted mean. Weights 1, 1, 2 mix in the second colour with share 1/2 and the
    // third with 2/4, which leaves shares of 1/4, 1/4 and 1/2. The first colour replaces the
    // transparent start, which would otherwise thin the blend.
    blend = q == 0 ? c : mix(blend, c, static_cast<double>(w) / static_cast<double>(q + w));
    q += w;
  }
  return blend;
}

// Recursive through `untinted_pigment`: a part brings its own tint into the blend, and the group's
// tint is added once on top.
Color material_pigment(const Value& n) { return tinted(untinted_pigment(n), n); }

Value surface(Model& model, const Value& n) {
  if (n.has("surface")) return observe(model, n.get("surface"));
  // An unpainted seam has nothing to show, so the empty value is returned without a call to
  // `observe`.
  if (!is_operator(n)) return observe(model, n);
  return Value();
}

Color pigment(Model& model, const Value& n) {
  Value shown = surface(model, n);
  Color paint = rgb_color(shown);
  if (paint.a > 0) return tinted(paint, n);
  // Without a surface, what the node shows is its own value.
  Value value = n.has("surface") ? observe(model, n) : shown;
  // `material_pigment(value)` would read the tint of the value, not of n, so a tinted node is
  // drawn from its own record. A node without a value is drawn that way too.
  if (value.size() == 0 || n.has("tint")) return material_pigment(n);
  return material_pigment(value);
}

// ---- painting ----------------------------------------------------------------------

Value painted(const Value& n, const Value& definition) {
  Value paint = n.get("surface");
  if (!paint.is_map()) paint = Value::map({{"id", 0}});
  // Colour and image exclude each other: painting an image over a colour must not leave the old
  // rgb behind. A definition with neither keeps the present material and only changes its other
  // entries.
  if (definition.has("rgb") || definition.has("asset")) {
    paint.erase("rgb");
    paint.erase("asset");
  }
  for (const MapEntry& e : definition.entries())
    if (!e.key.matches("id")) paint.set(e.key, e.value);
  // The definition's id wins, then the id already in the paint, then 0.
  if (definition.has("id"))
    paint.set("id", definition.get("id"));
  else if (!paint.has("id"))
    paint.set("id", 0);
  return n.with("surface", std::move(paint));
}

// ---- colour laws -------------------------------------------------------------------

Value material_apply(const Value& law, const Value& a, const Value& b, Counter& counter) {
  // Tested before the laws, so an image combined with anything gives no result.
  if (a.has("asset") || b.has("asset")) return Value();
  std::int64_t k = order(law);
  bool reversed = reversed_law(law);
  std::optional<Channels> channels;

  if (k == 1 && has_rgb(a) && has_rgb(b)) {
    std::optional<Channels> x = read_channels(a.get("rgb"));
    std::optional<Channels> y = read_channels(b.get("rgb"));
    if (!x || !y) return Value();
    Channels out;
    for (std::size_t i = 0; i < 3; ++i) {
      // Subtraction adds -1 times the other channel. Nothing is clamped: 1/4 - 1/2 stays -1/4, so
      // adding 1/2 again restores 1/4 exactly.
      Rational other = reversed ? Relation::multiply((*y)[i], Rational{-1, 1}) : (*y)[i];
      out[i] = Relation::add((*x)[i], other);
      if (out[i].empty()) return Value();
    }
    channels = out;
  } else if (k == 2) {
    // With two colours, b lands in `scalar` and the material test below refuses it; with none,
    // `colour` has no rgb and is refused as well.
    bool a_colour = has_rgb(a);
    const Value& colour = a_colour ? a : b;
    const Value& scalar = a_colour ? b : a;
    if (!has_rgb(colour) || is_material(scalar)) return Value();
    // Division needs the colour as first argument and port 0; a missing port reads as -1 and is
    // refused.
    if (reversed && (!a_colour || law.get("port").as_int(-1) != 0)) return Value();
    Form f = form(scalar);
    if (!f.is_constant()) return Value();
    // Dividing by 2 multiplies the channels by 1/2. An empty factor is refused below, before it is
    // used.
    Rational factor = reversed ? Relation::inverse(f.terms[0].coef) : f.terms[0].coef;
    std::optional<Channels> x = read_channels(colour.get("rgb"));
    if (factor.empty() || !x) return Value();
    Channels out;
    for (std::size_t i = 0; i < 3; ++i) {
      out[i] = Relation::multiply((*x)[i], factor);
      if (out[i].empty()) return Value();
    }
    channels = out;
  } else if (k == 1 && !reversed && has_rgb(a) != has_rgb(b)) {
    const Value& colour = has_rgb(a) ? a : b;
    const Value& other = has_rgb(a) ? b : a;
    if (is_material(other)) return Value();
    std::optional<Channels> x = read_channels(colour.get("rgb"));
    if (!x) return Value();
    Channels tint{Rational{0, 1}, Rational{0, 1}, Rational{0, 1}};
    // Offsets add up: a tint of [1/4, 0, 0] plus the colour [1/2, 0, 0] gives [3/4, 0, 0].
    if (other.has("tint")) {
      std::optional<Channels> old = read_channels(other.get("tint"));
      if (!old) return Value();
      tint = *old;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      tint[i] = Relation::add(tint[i], (*x)[i]);
      if (tint[i].empty()) return Value();
    }
    // The result is a copy under fresh ids, so the argument keeps its own tint.
    Value copy = instantiate(other, counter);
    copy.set("tint", channels_value(tint));
    return copy;
  }

  if (!channels) return Value();
  // An id is drawn only here, once the channels are known, so a refused colour law leaves the
  // counter alone.
  return Value::map({{"id", _next(counter)}, {"rgb", channels_value(*channels)}});
}

// ---- twins -------------------------------------------------------------------------

Value alike(const Value& x, const Value& n, Counter& counter) {
  if (node_id(x) == node_id(n)) return x;
  // Family 0 stands for no twins, so two nodes without `twin` do not match each other.
  std::int64_t family = x.get("twin").as_int();
  if (family != 0 && family == n.get("twin").as_int()) {
    // n may lie in another orientation than x; the copy is posed to match x, so x keeps its turn
    // and flip.
    Pose pose = between(n, x);
    Value copy = turned(instantiate(n, counter), pose.turns, pose.flip);
    // x keeps its own id, because the links and inputs of the enclosing group refer to it; the
    // parts inside the copy have fresh ids. The tint also stays that of x.
    copy.set("id", node_id(x));
    copy.erase("tint");
    if (x.has("tint")) copy.set("tint", x.get("tint"));
    return copy;
  }
  if (!is_group(x)) return x;
  const Value& parts = x.get("parts");
  std::vector<Value> out;
  out.reserve(parts.size());
  bool changed = false;
  for (const Value& p : parts.items()) {
    const Value& node = p.get("node");
    Value made = alike(node, n, counter);
    // Shared storage means nothing changed below this part. This relies on returning x itself, not
    // a rebuilt equal, when there is no twin inside.
    if (made.same_storage(node)) {
      out.push_back(p);
      continue;
    }
    changed = true;
    Value placed = p;
    placed.set("node", std::move(made));
    out.push_back(std::move(placed));
  }
  return changed ? x.with("parts", Value::list(std::move(out))) : x;
}

Value spread(const Value& things, std::int64_t id, Counter& counter) {
  Value path;
  for (const Value& t : things.items()) {
    path = way_in(t.get("node"), t.get("pos").as_vec2(), id);
    if (path.size() != 0) break;
  }
  Value items = things;
  // From the changed node outwards: an enclosing group is copied to its twins only after the twins
  // inside it are up to date. When no thing holds the id, the path is empty and `things` comes
  // back as it was.
  for (std::size_t i = path.size(); i-- > 0;) {
    std::int64_t member = node_id(path.at(i).get("node"));
    Value current;
    // The member is read again from `items`, since earlier rounds may have replaced nodes inside
    // it; the copy held in `path` is stale by then.
    for (const Value& t : items.items()) {
      Value found = find_node(t.get("node"), member);
      if (found.present()) current = std::move(found);
    }
    if (!current.has("twin")) continue;
    std::vector<Value> next;
    next.reserve(items.size());
    for (const Value& t : items.items()) {
      const Value& node = t.get("node");
      Value made = alike(node, current, counter);
      next.push_back(made.same_storage(node) ? t : t.with("node", std::move(made)));
    }
    items = Value::list(std::move(next));
  }
  return items;
}

}  // namespace tabrilo
