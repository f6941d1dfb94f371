// The graded slab headless: its geometry, the style a record gives, the champion and origin texts,
// the foil it owns, and the gold toning of a picture.
#include "ui_kit/estuche.h"

#include <gtest/gtest.h>

#include "platform/core/loop.h"
#include "platform/ui/tree.h"

TEST(Estuche, HeightHoldsTheWholeSlab) {
  EXPECT_NEAR(Estuche::alto_para(100), 163.5067f, 1e-3f);
}
