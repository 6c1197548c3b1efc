/*
 * Turns the focused item or a commit's outcome into a sentence by picking a phrase key and filling
 * the gaps of its text from one constant table. `focus_words` chooses the key by the prefix of the
 * focus id, `outcome_words` by testing the outcome's fields in order of priority; both name blocks
 * by their model label and operators through `law_words`. The view is only read, so a sentence
 * describes the board, tray and selection as they stand at the call.
 */
#include "surface/view/words.h"

#include <algorithm>
#include <array>
#include <utility>

#include "admission/bays.h"
#include "model/evaluation.h"
#include "model/nodes.h"

namespace tabrilo {

namespace {

// The table: a key, and its text with "{}" for each argument.
constexpr std::array<std::pair<std::string_view, std::string_view>, 37> PHRASES = {{
    {"block", "a block of {}"},
    {"seam", "a {} seam"},
    {"key", "the {} key"},
    {"key.block", "a key of {}"},
    {"key.empty", "an empty tray slot"},
    {"key.motion", "a motion key"},
    {"key.variable", "the question key"},
    {"key.other", "a key"},
    {"bay", "carriage wanting {}, {}"},
    {"bay.empty", "empty"},
    {"bay.full", "filled"},
    {"panel:value", "the value panel"},
    {"panel:operator", "the operator panel"},
    {"panel:result", "the result panel"},
    {"equality", "the equals seam"},
    {"button", "{} button"},
    {"button.page", "tray page {}"},
    {"plus", "plus"},
    {"minus", "minus"},
    {"times", "times"},
    {"divided", "divided by"},
    {"power", "to the power of"},
    {"equals", "equals"},
    {"makes", "{} makes {}"},
    {"refused", "that does not fit"},
    {"kept", "kept {} in the tray"},
    {"found", "you found {}"},
    {"apart", "pulled apart"},
    {"solved.train", "station solved: the train leaves"},
    {"solved", "station solved"},
    {"playground.solved", "you found every number"},
    {"machine.passed", "the machine is happy"},
    {"machine.failed", "the machine says not yet"},
    {"notice.unread", "Your child's saved progress could not be read."},
    {"notice.kept", "A copy of it was kept, and the game started afresh."},
    {"notice.afresh", "The game started afresh."},
    {"notice.close", "{} {} Press to close this note."},
}};

std::string label_of(const Toy& view, const Value& n) {
  // `view` is const and so yields a const model; `label` is handed a local copy instead.
  Model copy = view.model();
  return label(copy, n);
}

// The parts of a group left to right, each as its label or its law's words.
std::string terms_of(const Toy& view, const Value& group) {
  // Each text is paired with its part's x, because the order of `parts` need not be the order on
  // the table. Parts at x = 1, -1 and 0 reading "4", "3" and "+" come out as "3 plus 4".
  std::vector<std::pair<double, std::string>> parts;
  for (const Value& p : group.get("parts").items()) {
    const Value& n = p.get("node");
    std::string said = is_operator(n) ? law_words(symbol(n)) : label_of(view, n);
    // A part without a label is dropped, so it leaves no double space in the sentence.
    if (!said.empty()) parts.push_back({p.get("pos").as_vec2().x, said});
  }
  // Compares x alone; the stable sort keeps parts with equal x in list order instead of ordering
  // them by their text.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [x, said] : parts) out += (out.empty() ? "" : " ") + said;
  return out;
}

}  // namespace

// The first entry with the key wins. Arguments are views, often of temporaries that live only
// until the calling expression ends, so the result is built as a string of its own.
std::string words(std::string_view key, std::initializer_list<std::string_view> args) {
  for (const auto& [k, text] : PHRASES) {
    if (k != key) continue;
    std::string out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Once the arguments run out, a further "{}" is copied as it stands; surplus arguments are
      // ignored. Inserted text is not scanned again, so braces inside an argument stay literal.
      if (text.substr(i, 2) == "{}" && arg != args.end()) {
        out += *arg++;
        // Steps over the "{"; the loop's own increment then passes the "}".
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  }
  return std::string(key);
}

std::string notice_second_line(const Toy& view) {
  return words(view.session->rescue_copy.empty() ? "notice.afresh" : "notice.kept");
}

// Minus, times and divide are matched as the Unicode signs, so an ASCII "-" comes back unchanged.
std::string law_words(std::string_view symbol) {
  if (symbol == "+") return words("plus");
  if (symbol == "\u2212") return words("minus");
  if (symbol == "\u00d7") return words("times");
  if (symbol == "\u00f7") return words("divided");
  if (symbol == "^") return words("power");
  if (symbol == "=") return words("equals");
  return std::string(symbol);
}

std::string focus_words(const Toy& view, const Focusable& thing) {
  const std::string& id = thing.id;
  if (id.rfind("body:", 0) == 0) {
    // The rest of the id must be a decimal number, since `std::stoll` throws otherwise.
    std::int64_t node = std::stoll(id.substr(5));
    for (const Value& g : view.geometry.items()) {
      const Value& n = g.get("node");
      if (n.get("id").as_int() != node) continue;
      // A seam is named by its operator, before the label of a block is considered.
      if (g.get("seam").as_bool()) return words("seam", {law_words(symbol(n))});
      return words("block", {label_of(view, n)});
    }
  }
  if (id.rfind("slot:", 0) == 0) {
    const Value& k = view.keys().get(std::int64_t(std::stoll(id.substr(5))));
    if (k.size() == 0) return words("key.empty");
    if (is_operator(k)) return words("key", {law_words(symbol(k))});
    if (is_variable(k)) return words("key.variable");
    if (k.has("motion")) return words("key.motion");
    std::string said = label_of(view, k);
    return said.empty() ? words("key.other") : words("key.block", {said});
  }
  // Must precede the general "button:" case, which would otherwise announce the bare name
  // "notice".
  if (id == "button:notice")
    return words("notice.close", {words("notice.unread"), notice_second_line(view)});
  // Page ids count from 0 but are spoken from 1: "button:page:2" gives "tray page 3".
  if (id.rfind("button:page:", 0) == 0)
    return words("button.page", {std::to_string(std::stoll(id.substr(12)) + 1)});
  if (id.rfind("button:", 0) == 0) return words("button", {id.substr(7)});
  // Ids such as "panel:value" and "equality" are themselves keys of the table.
  return words(id);
}

// Besides `outcome` this reads the view's station, selection and machine result, so they must
// already reflect the same commit. The first matching case wins, and one outcome gives at most one
// sentence.
std::string outcome_words(const Toy& view, const Value& outcome, bool carried) {
  // An unchanged table is worth a remark only when something was carried; otherwise nothing is
  // said.
  if (!outcome.get("changed").as_bool()) return carried ? words("refused") : "";
  if (outcome.get("completed").as_bool()) {
    if (view.screen_mode() == "addition") return words("playground.solved");
    return words(view.station().get("cars").size() != 0 ? "solved.train" : "solved");
  }
  const std::string found(outcome.get("discovered").as_string());
  // A first discovery outranks the kind of operation; one that is not fresh falls through and may
  // still be named as kept in the tray.
  if (!found.empty() && outcome.get("fresh").as_bool()) return words("found", {found});
  std::string_view op = outcome.get("plan").get("op").as_string();
  if (op == "machine") return words(view.tool_ok() ? "machine.passed" : "machine.failed");
  if (op == "separation") return words("apart");
  if (view.selected != 0) {
    const Value& root = view.model().root(view.selected);
    const Value& n = root.get("node");
    // Tested before the group, so a construction put in the tray is reported as kept rather than
    // as a sum.
    if (op == "keys" && !found.empty()) return words("kept", {found});
    if (is_group(n)) return words("makes", {terms_of(view, n), label_of(view, n)});
  }
  return "";
}

}  // namespace tabrilo
