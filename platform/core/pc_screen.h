#pragma once

namespace mopkit {

// The PC's text screen: 80 columns by 25 rows, 1-based. Routines given column
// 0 centre what they write on the middle column.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kCentreColumn = kScreenColumns / 2;

}  // namespace mopkit
