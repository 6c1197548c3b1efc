/*
 * Answers each gesture with an empty plan and hands the tray's keys back as they came in.
 */
#include "living/living.h"

#include "model/toy_model.h"

namespace tabrilo {

Value Living::propose(const Model&, const Value&, Value&, const Value&, std::int64_t, const Value&,
                      Vec2, bool, bool) {
  return Value::map();
}

Value Living::kept(const Model&, const Value& keys, Counter&) { return keys; }

}  // namespace tabrilo
