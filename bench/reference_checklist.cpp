// The benchmark's yardstick: a plain ncurses checklist of the packets in the
// current directory, in the same box, rows and bar as the program's list,
// that moves, pages and tags as it does. What a key costs here is what a
// careful terminal program pays for the same screen change.
#include <curses.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kTop = 7;        // the box's top row, counted from 0
constexpr int kLeft = 14;      // its left column
constexpr int kShown = 10;     // rows of the list in view
constexpr int kRowWidth = 45;  // a row's text, between the box's sides

std::vector<std::string> PacketRows() {
  std::vector<std::string> names;
  if (DIR* directory = opendir(".")) {
    while (const dirent* entry = readdir(directory)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.ends_with(".QWK")) names.push_back(name);
    }
    closedir(directory);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> rows;
  for (const std::string& name : names) {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) continue;
    std::tm local{};
    localtime_r(&status.st_mtime, &local);
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char row[128];
    std::snprintf(row, sizeof row, " %-12s %10lld  %2d-%02d-%04d  %2d:%02d:%02d%s ", name.c_str(),
                  static_cast<long long>(status.st_size), local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, hour, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "am" : "pm");
    std::string text(row);
    text.resize(kRowWidth, ' ');
    rows.push_back(std::move(text));
  }
  return rows;
}

}  // namespace

int main() {
  const std::vector<std::string> rows = PacketRows();
  if (rows.empty()) return 1;
  std::vector<bool> tagged(rows.size());
  initscr();
  cbreak();
  noecho();
  curs_set(0);
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_BLACK, COLOR_WHITE);
  WINDOW* box_window = newwin(kShown + 2, kRowWidth + 2, kTop, kLeft);
  keypad(box_window, TRUE);
  wbkgd(box_window, COLOR_PAIR(1));
  box(box_window, 0, 0);
  mvwaddstr(box_window, 0, 3, "[FileName  -   Size   -   Date   -   Time]");
  size_t first = 0;
  size_t bar = 0;
  for (;;) {
    for (int line = 0; line < kShown && first + static_cast<size_t>(line) < rows.size(); ++line) {
      const size_t item = first + static_cast<size_t>(line);
      wattrset(box_window, COLOR_PAIR(item == bar ? 2 : 1));
      mvwaddstr(box_window, line + 1, 1, rows[item].c_str());
      mvwaddch(box_window, line + 1, 1, tagged[item] ? '>' : ' ');
    }
    wattrset(box_window, COLOR_PAIR(1));
    wrefresh(box_window);
    const int key = wgetch(box_window);
    const size_t last = rows.size() - 1;
    switch (key) {
      case KEY_DOWN:
        bar = std::min(bar + 1, last);
        break;
      case KEY_UP:
        bar = bar == 0 ? 0 : bar - 1;
        break;
      case KEY_NPAGE:
        bar = std::min(bar + kShown, last);
        first = std::min(first + kShown, rows.size() > kShown ? rows.size() - kShown : 0);
        break;
      case KEY_PPAGE:
        bar = bar < kShown ? 0 : bar - kShown;
        first = first < kShown ? 0 : first - kShown;
        break;
      case ' ':
        tagged[bar] = !tagged[bar];
        break;
      case '\n':
      case 'q':
        endwin();
        return 0;
      default:
        break;
    }
    if (bar < first) first = bar;
    if (bar >= first + kShown) first = bar - kShown + 1;
  }
}
