#pragma once

#include <cstdint>

namespace mopkit {

// The PC's text screen: 80 columns by 25 rows, 1-based. Routines given column
// 0 centre what they write on the middle column.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kCentreColumn = kScreenColumns / 2;

// The first column of `length` cells centred on `centre`: centre - length / 2,
// a half going to the even neighbour (36.5 gives 36, 37.5 gives 38).
int16_t CentredColumn(int centre, int length);

}  // namespace mopkit
