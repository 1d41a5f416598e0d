#include "app/cleanup_pass.h"

#include <cstdint>
#include <vector>

#include "app/banner.h"
#include "app/packet_kind.h"
#include "biosutil/directory_scan.h"
#include "biosutil/dos_paths.h"
#include "biosutil/file_picker.h"
#include "platform/console.h"
#include "screen/frames.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

constexpr size_t kWidestCentred = 79;
constexpr size_t kTableRows = 256;
constexpr int16_t kGrey = 7;
constexpr int16_t kBrightWhite = 15;
constexpr int16_t kBlack = 0;
constexpr int16_t kDoubleFrame = 1;

void DrawFrame(int16_t top, int16_t left, int16_t bottom, int16_t right,
               const std::string& title = "") {
  DrawBox(top, left, bottom, right, kDoubleFrame, kGrey, kBlack, title);
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const size_t slash = path.find('\\');
    if (slash != 0) parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// The directory in at most budget characters, as drive, the first head and
// the last tail components with "\...\" between them; the last directory is
// kept even when it alone is too wide.
std::string ShortenedDirectory(const std::string& dir, size_t budget) {
  const size_t root = dir.find('\\');
  if (root == std::string::npos) return dir;
  const std::string_view drive = std::string_view(dir).substr(0, root);
  const std::vector<std::string_view> parts = Components(std::string_view(dir).substr(root + 1));
  if (parts.size() < 2) return dir;

  const auto shown = [&](size_t head, size_t tail) {
    std::string text(drive);
    text += '\\';
    for (size_t index = 0; index < head; ++index) text.append(parts[index]).append("\\");
    text += "...";
    for (size_t index = parts.size() - tail; index < parts.size(); ++index) {
      text.append("\\").append(parts[index]);
    }
    return text;
  };

  size_t head = 0;
  size_t tail = 1;
  for (bool grow_head = true; head + tail + 1 < parts.size(); grow_head = !grow_head) {
    const size_t next_head = grow_head ? head + 1 : head;
    const size_t next_tail = grow_head ? tail : tail + 1;
    if (shown(next_head, next_tail).size() > budget) break;
    head = next_head;
    tail = next_tail;
  }
  return shown(head, tail);
}

void DeleteTagged(const std::string& search_dir, const FileTable& table, const std::string& tags) {
  BeginScreen();
  for (size_t index = 1; index <= tags.size() && index < table.size(); ++index) {
    if (tags[index - 1] != '1') continue;
    // The name cell keeps its trailing blanks; DOS pays no heed to them.
    const std::string& name = table[index][kFileTableName];
    DrawFrame(11, 16, 13, 65);
    ShowMessage(12, PathMessage("Deleting:  ", search_dir, name, ""));
    int16_t deleted = 0;
    DeleteFile(JoinPath(search_dir, name), deleted);
    if (deleted == 1) {
      Pause(1);
    } else {
      DrawFrame(11, 16, 13, 65);
      ShowMessage(12, PathMessage("CAN'T FIND:  ", search_dir, name, ""));
      Alert();
      Pause(2);
    }
  }
}

}  // namespace

std::string PathMessage(std::string_view prefix, const std::string& dir, const std::string& name,
                        std::string_view suffix) {
  const auto line = [&](const std::string& shown_dir) {
    return std::string(prefix) + JoinPath(shown_dir, name) + std::string(suffix);
  };
  std::string whole = line(dir);
  if (whole.size() <= kWidestCentred) return whole;
  const size_t rest = whole.size() - dir.size();
  return line(ShortenedDirectory(dir, rest < kWidestCentred ? kWidestCentred - rest : 0));
}

void RunCleanupPass(const std::string& packet_kind, const std::string& search_dir,
                    const std::string& search_spec) {
  BeginScreen();
  DrawFrame(10, 15, 12, 66);
  ShowMessage(11,
              PathMessage("Searching for ", search_dir, "*." + packet_kind, ".  Please wait..."));
  Pause(1);

  FileTable table(kTableRows);
  std::string spec = search_spec;
  int16_t found = 0;
  ScanDirectory(spec, table, "AN", found);

  if (found == 0) {
    BeginScreen();
    DrawFrame(9, 15, 11, 65, "[ Notice ]");
    ShowMessage(10, "No ." + packet_kind + " files were found.");
    Alert();
    Pause(3);
    EndProgram();
  }

  BeginScreen();
  std::string tags = "Y";
  ShowMessage(4, "Use:  Up, Dn, Home, End, PgUp, PgDn to locate.");
  ShowMessage(5, "Use SPACEBAR to tag items to DELETE.");
  ShowMessage(6, "Press ENTER when all items are tagged.");
  int16_t visible = 10;
  int16_t cursor = 0;
  PickFiles(8, 15, kBrightWhite, kGrey, kBlack, kDoubleFrame, kLayoutNameSizeDateTime, visible,
            table, cursor, tags);

  DeleteTagged(search_dir, table, tags);
}

}  // namespace mopkit
