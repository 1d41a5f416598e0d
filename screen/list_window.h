#pragma once

namespace mopkit {

// What a window move asks of the rows on the screen.
enum class Repaint {
  kNone,        // the move was refused: nothing changes
  kBar,         // the bar leaves its row for another row of the same window
  kScrollUp,    // the rows move up one line; a new entry comes in on the bottom row
  kScrollDown,  // the rows move down one line; a new entry comes in on the top row
  kAll,         // every row is rewritten
};

// A page move of the first shown entry by step rows (negative: up). It stops
// at 1 or at last_first, and says so, as the user hears an alert there.
struct PageStop {
  int first;
  bool stopped;
  friend bool operator==(const PageStop&, const PageStop&) = default;
};
PageStop PageFirst(int first, int step, int last_first);

// The position marker's glyph for a position that runs from 1 to last over
// count entries: a lone entry, the first position, the last one, or between.
char MarkerGlyph(int count, int position, int last);

// The tag list's window onto items 1 to count, visible rows at a time
// (1 <= visible <= count): the cursor item, the bar's row in the window and
// the first item shown, with item == first + row - 1 and
// 1 <= first <= last_first() at all times.
struct ListWindow {
  int count;
  int visible;
  int item = 1;
  int row = 1;
  int first = 1;

  int last_first() const { return count - visible + 1; }
  friend bool operator==(const ListWindow&, const ListWindow&) = default;
};

enum class ListKey { kUp, kDown, kHome, kEnd, kPageUp, kPageDown };

struct ListMove {
  ListWindow window;
  Repaint repaint;
  bool alert;
  friend bool operator==(const ListMove&, const ListMove&) = default;
};

// The window after a key. Up and Down step the bar, scrolling by one line at
// the window's edge; Home and End jump to the ends; PgUp and PgDn move the
// window a page and keep the bar's row. A move that cannot go (Up on the
// first item, Down or End on the last, Home on the first) is refused with the
// alert; a page move that hits an end stops there with the alert and still
// redraws.
ListMove Move(const ListWindow& window, ListKey key);

// The window row (1 to visible) that stands roughly where the cursor item
// lies in the whole list: item / (count / visible) + 0.5 in single precision.
int MarkerRow(const ListWindow& window);

// The window row (1 to visible) for a position out of span:
// position / (span / visible) + 0.5 in single precision (span > 0).
int ProportionalRow(int position, int span, int visible);

}  // namespace mopkit
