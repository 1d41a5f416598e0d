/*
 * Queues the keys, starts the dialogue on the test machine, and turns the finished screen into
 * short text that a test can compare. Screen and tone readings come from `pc`, so they mean
 * something only after the run. WindowState checks the row numbers first and reports the bar and
 * marker only when those follow on.
 */
#include "tests/support/dialogue_run.h"

namespace mopkit::test_support {

namespace {

constexpr uint8_t kBarAttribute = 0x70;  // black on grey

// The end column is inclusive, so three digits are read; std::stoi throws when the cell text holds
// no number.
int NumberOnRow(const TestPc& pc, const WindowRows& window, int row) {
  return std::stoi(pc.row_text(window.top + row, window.number_column, window.number_column + 2));
}

}  // namespace

void DialogueRun::start(const std::vector<std::string_view>& keys) {
  for (const std::string_view key : keys) pc.host.queue_key(std::string(key));
  pc.host.start(dialogue);
}

bool DialogueRun::run(const std::vector<std::string_view>& keys) {
  start(keys);
  return pc.host.wait_for_end();
}

// Integer division drops an unfinished alert: 7 tones count as 2.
int DialogueRun::alerts() const { return static_cast<int>(pc.host.tones.size()) / 3; }

std::vector<std::string> NumberedRows(std::string_view word, int count) {
  std::vector<std::string> rows(1);
  for (int row = 1; row <= count; ++row) {
    const std::string number = std::to_string(row);
    // Zero-pads to three digits, so 7 becomes "007"; `count` must stay within 999, as the unsigned
    // subtraction wraps beyond that.
    rows.push_back(std::string(word) + " " + std::string(3 - number.size(), '0') + number);
  }
  return rows;
}

std::string WindowState(const TestPc& pc, const WindowRows& window) {
  const int first = NumberOnRow(pc, window, 1);
  for (int row = 2; row <= window.visible; ++row) {
    if (NumberOnRow(pc, window, row) != first + row - 1) {
      return "rows out of order at row " + std::to_string(row);
    }
  }
  std::string text = std::string(window.what) + " " + std::to_string(first) + "-" +
                     std::to_string(first + window.visible - 1);
  if (window.bar_column > 0) {
    int bars = 0;
    for (int row = 1; row <= window.visible; ++row) {
      if (pc.attr_at(window.top + row, window.bar_column) != kBarAttribute) continue;
      ++bars;
      text += ", bar on row " + std::to_string(row) + " at " +
              pc.row_text(window.top + row, window.number_column, window.number_column + 2);
    }
    // Exactly one bar is normal and goes unremarked; none adds ", 0 bars".
    if (bars != 1) text += ", " + std::to_string(bars) + " bars";
  }
  for (int row = 1; row <= window.visible; ++row) {
    const uint8_t glyph = pc.char_at(window.top + row, window.marker_column);
    if (glyph == ' ') continue;
    text += ", marker " + std::to_string(glyph) + " on row " + std::to_string(row);
  }
  return text;
}

}  // namespace mopkit::test_support
