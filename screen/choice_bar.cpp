#include "screen/choice_bar.h"

#include <string_view>
#include <vector>

#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/program/console.h"
#include "screen/frames.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

constexpr size_t kMostWords = 10;
constexpr int16_t kHighlightForeground = kBlack;
constexpr int16_t kHighlightBackground = kGrey;

// Each word padded with a blank on both sides. A last remainder shorter than
// two characters is dropped; a leading blank or two blanks in a row make an
// empty word, which shows as two blanks.
std::vector<std::string> SplitWords(std::string_view list) {
  std::vector<std::string> words;
  while (list.size() >= 2 && words.size() < kMostWords) {
    const size_t blank = list.find(' ');
    if (blank == std::string_view::npos) {
      words.push_back(" " + std::string(list) + " ");
      break;
    }
    words.push_back(" " + std::string(list.substr(0, blank + 1)));
    list.remove_prefix(blank + 1);
  }
  return words;
}

void DrawWords(int16_t row, int16_t column, int16_t word_colour, int16_t background,
               const std::vector<std::string>& words, int16_t highlighted) {
  PlaceCursor(row + 1, column + 2);
  const size_t last = words.size() - 1;
  for (size_t index = 0; index < last; ++index) {
    if (static_cast<int16_t>(index + 1) == highlighted) {
      SetColours(kHighlightForeground, kHighlightBackground);
    } else {
      SetColours(word_colour, background);
    }
    WriteText(words[index]);
    SetColours(word_colour, background);
    WriteText("  ");
  }
  // The last word keeps the colours the gap before it left, unless it is the
  // highlighted one (or the only one, which always is).
  if (static_cast<int16_t>(last + 1) == highlighted) {
    SetColours(kHighlightForeground, kHighlightBackground);
  }
  WriteLine(words[last]);
}

}  // namespace

void ChoiceBar(int16_t row, int16_t column, int16_t box_style, int16_t word_colour,
               int16_t frame_colour, int16_t background, const std::string& words,
               const std::string& title, int16_t& choice) {
  const std::vector<std::string> table = SplitWords(words);
  if (table.empty()) {
    choice = 0;
    return;
  }
  const auto count = static_cast<int16_t>(table.size());

  int width = 2 * (count - 1);
  for (const std::string& word : table) width += static_cast<int>(word.size());
  DrawBox(row, column, static_cast<int16_t>(row + 2), static_cast<int16_t>(column + width + 3),
          box_style, frame_colour, background, "");
  if (!title.empty()) {
    int16_t title_column = static_cast<int16_t>(column + 2);
    ShowText(row, title_column, frame_colour, background, title);
  }

  choice = 1;
  DrawWords(row, column, word_colour, background, table, choice);
  for (;;) {
    // Only the last character counts: a capital M is Right, a capital K Left.
    switch (WaitKey().last_code()) {
      case kCharEnter:
        return;
      case kScanRight:
        choice = choice == count ? int16_t{1} : static_cast<int16_t>(choice + 1);
        DrawWords(row, column, word_colour, background, table, choice);
        break;
      case kScanLeft:
        choice = choice == 1 ? count : static_cast<int16_t>(choice - 1);
        DrawWords(row, column, word_colour, background, table, choice);
        break;
      default:
        Alert();
    }
  }
}

}  // namespace mopkit
