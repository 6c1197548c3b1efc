// Materials: colour laws, tints, pigments, painting and twins.
#include "model/materials.h"

#include <gtest/gtest.h>

#include "model/toy_model.h"

namespace tabrilo {
namespace {
}  // namespace
}  // namespace tabrilo
