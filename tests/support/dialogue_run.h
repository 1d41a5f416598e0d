#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/test_host/test_host.h"

namespace mopkit::test_support {

// A dialogue run on the program's thread of a test machine of its own, with
// the keys typed ahead. A run type takes it as its last base, after the one
// that holds the dialogue's arguments, so that the machine, which stops the
// thread when it goes, goes first.
struct DialogueRun {
  explicit DialogueRun(std::function<void()> shown) : dialogue(std::move(shown)) {}

  void start(const std::vector<std::string_view>& keys = {});
  // Starts the dialogue and waits for its end; false when it did not end.
  bool run(const std::vector<std::string_view>& keys);
  // The alerts it sounded, three tones each.
  int alerts() const;

  std::function<void()> dialogue;
  TestPc pc;
};

// A dialogue's numbered rows from 1 ("Item 001", "Item 002", ... for
// "Item"), with entry 0, which the dialogues never show, left empty.
std::vector<std::string> NumberedRows(std::string_view word, int count);

// Where a scrolling window's rows stand on the screen.
struct WindowRows {
  std::string_view what;  // what the rows hold, "items" or "lines"
  int top;                // the frame's top row; window row 1 is below it
  int visible;            // how many rows the window shows
  int number_column;      // each row's three-digit number
  int marker_column;      // the position marker
  int bar_column = 0;     // where the bar's black on grey shows; 0: no bar
};

// What the window shows, for example "items 2-11, bar on row 10 at 011,
// marker 18 on row 4": the numbers of its rows, which must follow on, the
// bar's row and number, and the marker's glyph and row.
std::string WindowState(const TestPc& pc, const WindowRows& window);

}  // namespace mopkit::test_support
