#include "platform/core/pc_screen.h"

#include <gtest/gtest.h>

namespace mopkit {
namespace {

TEST(CentredColumn, RoundsHalvesToTheEvenNeighbour) {
  struct Case {
    int centre;
    int length;
    int column;
  };
  const Case cases[] = {
      {40, 4, 38},  // an empty check box
      {40, 7, 36},  // 36.5
      {40, 9, 36},  // 35.5
      {40, 5, 38},  // 37.5
      {17, 9, 12},  // 12.5
      {16, 3, 14},  // 14.5: an odd length over an even centre
      {17, 3, 16},  // 15.5
      {15, 0, 15}, {3, 20, -7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentredColumn(c.centre, c.length), c.column)
        << "centre " << c.centre << ", length " << c.length;
  }
}

}  // namespace
}  // namespace mopkit
