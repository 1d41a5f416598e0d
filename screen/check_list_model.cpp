#include "screen/check_list_model.h"

#include <algorithm>
#include <cmath>

#include "platform/core/cp437.h"
#include "platform/core/pc_screen.h"

namespace mopkit {

namespace {

constexpr size_t kMostBarLines = 20;

int Length(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace

int16_t CheckListRuleStyle(int16_t box_style) {
  if (box_style < 1 || box_style > 8) return 0;
  return box_style % 2 == 1 ? int16_t{1} : int16_t{2};
}

CheckListLayout LayOutCheckList(int16_t top, int16_t left, int16_t mode, int16_t count,
                                const std::vector<std::string>& lines) {
  const bool letters = mode == 1;
  const size_t n =
      letters ? static_cast<size_t>(count) : std::min(static_cast<size_t>(count), kMostBarLines);
  const auto line = [&lines](size_t index) {
    return index < lines.size() ? lines[index] : std::string();
  };
  const std::string title = line(0);
  const bool titled = !title.empty();

  int width = Length(title) + 3;
  for (size_t i = 1; i <= n; ++i) width = std::max(width, Length(line(i)) + 3);
  // The label shares its row with " [ ]", four cells more, so a label of 6 characters asks for 13
  // where a plain line asks for 9.
  if (letters) width = std::max(width, Length(line(n)) + 7);

  const auto right = static_cast<int16_t>(left + width + 2);
  const auto centre = static_cast<int16_t>(std::nearbyint((left + right) / 2.0));
  // With top 5, a title and three lines in letter mode, bottom is 5 + 3 + 2 + 2 = 12: title on row
  // 6, rule on 7, lines on 8 and 9, rule on 10, box on 11.
  CheckListLayout layout{
      .letters = letters,
      .lines = static_cast<int>(n),
      .top = top,
      .left = left,
      .bottom =
          static_cast<int16_t>(top + static_cast<int>(n) + (letters ? 2 : 1) + (titled ? 2 : 0)),
      .right = right,
      .centre = centre,
      .first_row = static_cast<int16_t>(top + (titled ? 2 : 0) + 1),
      .title_column = std::nullopt,
      .box_column = std::nullopt,
  };
  if (titled) layout.title_column = CentredColumn(centre, Length(title));
  if (letters) layout.box_column = CentredColumn(centre, Length(line(n)) + 4);
  return layout;
}

BarStep Press(const CheckBar& bar, PcKey key) {
  CheckBar next = bar;
  switch (key.last_code()) {
    case kCharEsc:
      return {bar, bar.esc_allowed ? BarOutcome::kLeft : BarOutcome::kRefused};
    case kCharEnter:
      return {bar, BarOutcome::kChosen};
    case kScanDown:
      next.line = bar.line == bar.lines ? 1 : bar.line + 1;
      return {next, BarOutcome::kMoved};
    case kScanUp:
      next.line = bar.line == 1 ? bar.lines : bar.line - 1;
      return {next, BarOutcome::kMoved};
    default:
      return {bar, BarOutcome::kRefused};
  }
}

std::optional<int16_t> LetterResult(char mark, const std::string& valid_keys) {
  // Only the mark is upper-cased, so valid_keys must hold capitals for letters to match; a
  // character listed twice gives its first position.
  const size_t position = valid_keys.find(UpperAsciiChar(mark));
  if (position == std::string::npos) return std::nullopt;
  return static_cast<int16_t>(position + 1);
}

}  // namespace mopkit
