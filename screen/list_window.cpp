#include "screen/list_window.h"

#include <algorithm>

namespace mopkit {

namespace {

constexpr char kSingleEntry = 8;  // inverse bullet
constexpr char kUpDown = 18;
constexpr char kUpArrow = 24;
constexpr char kDownArrow = 25;

ListMove Refused(const ListWindow& window) { return {window, Repaint::kNone, true}; }

ListMove Down(ListWindow window) {
  if (window.item == window.count) return Refused(window);
  ++window.item;
  // With 10 items, 4 visible and the bar on item 4 in row 4, row would become 5; it goes back to 4
  // and first moves from 1 to 2, so item 5 is on the bottom row.
  if (++window.row <= window.visible) return {window, Repaint::kBar, false};
  window.row = window.visible;
  ++window.first;
  return {window, Repaint::kScrollUp, false};
}

ListMove Up(ListWindow window) {
  if (window.item == 1) return Refused(window);
  --window.item;
  if (--window.row >= 1) return {window, Repaint::kBar, false};
  window.row = 1;
  --window.first;
  return {window, Repaint::kScrollDown, false};
}

ListMove Home(ListWindow window) {
  if (window.item == 1) return Refused(window);
  window.item = window.row = window.first = 1;
  return {window, Repaint::kAll, false};
}

ListMove End(ListWindow window) {
  if (window.item == window.count) return Refused(window);
  window.item = window.count;
  if (window.count > window.visible) {
    window.row = window.visible;
    // For 10 items and 4 visible rows first becomes 7, so the last page is full.
    window.first = window.last_first();
  } else {
    window.row = window.count;
    window.first = 1;
  }
  return {window, Repaint::kAll, false};
}

// The bar keeps its row in the window.
ListMove Page(ListWindow window, int step) {
  const PageStop page = PageFirst(window.first, step, window.last_first());
  window.first = page.first;
  // Item follows from the new first row: with 10 items, 4 visible, first 5 and row 2, a page down
  // aims at 9, stops at 7 and puts the bar on item 8.
  window.item = window.first + window.row - 1;
  return {window, Repaint::kAll, page.stopped};
}

}  // namespace

PageStop PageFirst(int first, int step, int last_first) {
  first += step;
  if (first < 1) return {1, true};
  if (first > last_first) return {last_first, true};
  return {first, false};
}

char MarkerGlyph(int count, int position, int last) {
  // Tested first, since a lone entry is also at position 1 and would get the down arrow.
  if (count == 1) return kSingleEntry;
  if (position == 1) return kDownArrow;
  if (position == last) return kUpArrow;
  return kUpDown;
}

ListMove Move(const ListWindow& window, ListKey key) {
  switch (key) {
    case ListKey::kUp:
      return Up(window);
    case ListKey::kDown:
      return Down(window);
    case ListKey::kHome:
      return Home(window);
    case ListKey::kEnd:
      return End(window);
    case ListKey::kPageUp:
      return Page(window, -window.visible);
    case ListKey::kPageDown:
      return Page(window, window.visible);
  }
  return Refused(window);
}

int MarkerRow(const ListWindow& window) {
  if (window.count == 1 || window.item == 1) return 1;
  return ProportionalRow(window.item, window.count, window.visible);
}

int ProportionalRow(int position, int span, int visible) {
  const float per_row = static_cast<float>(span) / static_cast<float>(visible);
  // Position 5 of 10 over 4 rows gives 5 / 2.5 + 0.5 = 2.5, cut to row 2. Position 1 gives 0.9,
  // cut to 0, which the clamp lifts to row 1. The clamp needs visible to be at least 1.
  return std::clamp(static_cast<int>(static_cast<float>(position) / per_row + 0.5F), 1, visible);
}

}  // namespace mopkit
