#include "screen/frames.h"

#include <array>

#include "platform/core/pc_colours.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

struct BoxCharacters {
  char top_left, top_right, bottom_left, bottom_right, side, top_bottom;
};

// Indexed by style - 1, after the 4 that marks a shadow has been taken off.
constexpr std::array<BoxCharacters, 4> kBoxes = {{
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD'},  // double
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD'},  // double top and bottom, single sides
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4'},  // single top and bottom, double sides
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4'},  // single
}};

struct DividerCharacters {
  char first_end, line, last_end;
};

// Indexed by style - 1: four horizontal rules with left and right joints, then four vertical ones
// with top and bottom joints. The horizontal entries follow the order of kBoxes, but style 6 is a
// double rule for single borders and style 7 a single rule for double borders, so
// MatchingDividerStyle crosses them over.
constexpr std::array<DividerCharacters, 8> kDividers = {{
    {'\xCC', '\xCD', '\xB9'},
    {'\xC6', '\xCD', '\xB5'},
    {'\xC7', '\xC4', '\xB6'},
    {'\xC3', '\xC4', '\xB4'},
    {'\xCB', '\xBA', '\xCA'},
    {'\xD2', '\xBA', '\xD0'},
    {'\xD1', '\xB3', '\xCF'},
    {'\xC2', '\xB3', '\xC1'},
}};

// A box one column wide has an inner width of -1, which as a size_t would ask for a huge string;
// counts below 1 give an empty one.
std::string Repeat(char character, int count) {
  return count > 0 ? std::string(static_cast<size_t>(count), character) : std::string();
}

// FastWrite, or FastWriteOnScreen to drop what lies off the screen; the
// characters and the layout are the same over either.
using Writer = void (*)(const std::string& text, int16_t row, int16_t column, int16_t attribute);

void DrawBoxWith(Writer write, int16_t top, int16_t left, int16_t bottom, int16_t right,
                 int16_t style, int16_t foreground, int16_t background, const std::string& title) {
  const int16_t attribute = Attribute(foreground, background);
  // Styles outside 0-8 have no character set: nothing is drawn.
  if (style < 0 || style > 8) return;
  // Clears the border cells too and returns before the title is reached, so style 0 shows none.
  if (style == 0) {
    for (int16_t row = top; row <= bottom; ++row) {
      write(Repeat(' ', right - left + 1), row, left, attribute);
    }
    return;
  }
  const bool shadow = style > 4;
  // Style 7, for example, becomes style 3 with a shadow and takes entry 2.
  if (shadow) style = static_cast<int16_t>(style - 4);
  const BoxCharacters& box = kBoxes[static_cast<size_t>(style - 1)];
  const int inner = right - left - 1;

  if (shadow) {
    constexpr int16_t kShadow = Attribute(kBlack, kBlack);
    for (int16_t row = static_cast<int16_t>(top + 1); row <= bottom; ++row) {
      write(" ", row, static_cast<int16_t>(left - 1), kShadow);
    }
    // With left 10 and right 20 this covers columns 9 to 18: the shadow falls to the left and
    // below.
    write(Repeat(' ', right - left), static_cast<int16_t>(bottom + 1),
          static_cast<int16_t>(left - 1), kShadow);
  }
  write(box.top_left + Repeat(box.top_bottom, inner) + box.top_right, top, left, attribute);
  for (int16_t row = static_cast<int16_t>(top + 1); row < bottom; ++row) {
    write(box.side + Repeat(' ', inner) + box.side, row, left, attribute);
  }
  write(box.bottom_left + Repeat(box.top_bottom, inner) + box.bottom_right, bottom, left,
        attribute);
  // Must follow the top border, which would otherwise cover it. The title is not cut to the
  // frame's width.
  if (!title.empty()) write(title, top, static_cast<int16_t>(left + 3), attribute);
}

void DrawDividerWith(Writer write, int16_t row1, int16_t column1, int16_t row2, int16_t column2,
                     int16_t style, int16_t foreground, int16_t background) {
  if (style < 1 || style > 8) return;
  const int16_t attribute = Attribute(foreground, background);
  const DividerCharacters& divider = kDividers[static_cast<size_t>(style - 1)];
  if (style < 5) {
    // Stops one column short of column2, where the last joint goes.
    write(Repeat(divider.line, column2 - column1), row1, column1, attribute);
  } else {
    for (int16_t row = static_cast<int16_t>(row1 + 1); row < row2; ++row) {
      write(std::string(1, divider.line), row, column1, attribute);
    }
  }
  // The horizontal rule has already filled column1, so the joints are written after it.
  write(std::string(1, divider.first_end), row1, column1, attribute);
  write(std::string(1, divider.last_end), row2, column2, attribute);
}

}  // namespace

void DrawBox(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
             int16_t foreground, int16_t background, const std::string& title) {
  DrawBoxWith(FastWrite, top, left, bottom, right, style, foreground, background, title);
}

// Each string is clipped by itself: with left -1 and right 5 the top border loses its first two
// characters and starts at column 1.
void DrawBoxOnScreen(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                     int16_t foreground, int16_t background, const std::string& title) {
  DrawBoxWith(FastWriteOnScreen, top, left, bottom, right, style, foreground, background, title);
}

void DrawDivider(int16_t row1, int16_t column1, int16_t row2, int16_t column2, int16_t style,
                 int16_t foreground, int16_t background) {
  DrawDividerWith(FastWrite, row1, column1, row2, column2, style, foreground, background);
}

void DrawDividerOnScreen(int16_t row1, int16_t column1, int16_t row2, int16_t column2,
                         int16_t style, int16_t foreground, int16_t background) {
  DrawDividerWith(FastWriteOnScreen, row1, column1, row2, column2, style, foreground, background);
}

int16_t MatchingDividerStyle(int16_t box_style) {
  switch (box_style) {
    case 1:
    case 5:
      return 5;
    case 2:
    case 6:
      return 7;
    case 3:
    case 7:
      return 6;
    case 4:
    case 8:
      return 8;
    default:
      return 0;
  }
}

}  // namespace mopkit
