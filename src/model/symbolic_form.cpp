// symbolic_form.cpp: the form of a node's symbolic value, without laying out blocks.
//
// Equations only need the linear form of each side. Under sums, products and their
// reversed laws, every block result has the form that the arithmetic on the operands'
// forms gives (the builders' limits only decide between blocks and a value node), so the
// forms can be combined directly. Materials and laws of order 3 or more depend on the
// blocks themselves; a node holding any of them is evaluated in full.
#include <algorithm>
#include <utility>
#include <vector>

#include "model/evaluation.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// Evaluation of forms over one group's wiring; `full` is set when a part needs the
// blocks, and then the result is meaningless.
struct FormWalk {
  bool full = false;

  Form of_node(const Value& n) {
    if (full || !n.is_map() || n.size() == 0 || is_operator(n)) return {};
    if (is_material(n)) {
      full = true;
      return {};
    }
    if (is_variable(n)) {
      std::int64_t number = n.get("variable").as_int();
      // Number 0 would be the constant: read it back as the record of the form node reads.
      if (number == 0) return Form{{Term{0, Rational{1, 1}}}};
      return Form{{Term{0, Rational{0, 1}}, Term{number, Rational{1, 1}}}};
    }
    if (!is_group(n) || set_out(n)) return form(n);
    const Value& parts = n.get("parts");
    const Value& inputs = n.get("inputs");
    std::int64_t out = evaluable_output(n);
    if (out == 0) return {};
    Memo memo;
    Value uses = consumers(inputs);
    std::vector<std::pair<std::int64_t, Form>> done;
    Form f;
    for (std::int64_t id : evaluation_order(out, parts, inputs, uses, memo)) {
      f = at(id, parts, inputs, uses, memo, done);
      if (f.empty()) return {};
    }
    return f;
  }

  // One part, its operands already in `done` (the order of `evaluation_order`).
  Form at(std::int64_t id, const Value& parts, const Value& inputs, const Value& uses, Memo& memo,
          std::vector<std::pair<std::int64_t, Form>>& done) {
    const Value* node = memo.part(parts, id);
    if (!node || full) return {};
    Form result;
    if (!is_operator(*node)) {
      result = of_node(*node);
    } else {
      const Value& law = node->get("law");
      std::int64_t k = order(law);
      if (k > 2) {
        full = true;
        return {};
      }
      std::vector<std::int64_t> terms = operands(id, parts, inputs, uses, memo);
      if (terms.empty()) return {};
      bool reversed = reversed_law(law);
      int port = static_cast<int>(law.get("port").as_int());
      for (std::size_t i = 0; i < terms.size(); ++i) {
        const Form* f = nullptr;
        for (const auto& [known, value] : done)
          if (known == terms[i]) f = &value;
        if (!f) return {};
        if (i == 0)
          result = *f;
        else
          result =
              reversed ? Relation::determine(k, port, result, *f) : Relation::apply(k, result, *f);
        if (result.empty()) return {};
      }
    }
    if (!result.empty()) done.emplace_back(id, result);
    return result;
  }
};

}  // namespace

Form symbolic_form(const Model& model, const Value& n) {
  FormWalk walk;
  Form f = walk.of_node(n);
  if (!walk.full) return f;
  Counter scratch;
  return form(normal(model, n, scratch, true));
}

}  // namespace tabrilo
