#include "app/cleanup_pass.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/banner.h"
#include "app/message_line.h"
#include "biosutil/directory_scan.h"
#include "biosutil/dos_paths.h"
#include "biosutil/picker/file_picker.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_screen.h"
#include "platform/program/console.h"
#include "screen/frames.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

// A message this wide still fits inside a frame as wide as the screen.
constexpr size_t kWidestMessage = 76;
constexpr size_t kTableRows = 256;
constexpr int16_t kDoubleFrame = 1;

void DrawFrame(int16_t top, int16_t left, int16_t bottom, int16_t right,
               const std::string& title = "") {
  DrawBox(top, left, bottom, right, kDoubleFrame, kGrey, kBlack, title);
}

// A frame of one message row, from top to top + 2, centred on the screen,
// with the message centred on its middle row. It keeps the given left side
// (and the right one that mirrors it) unless the message needs more: then it
// grows alike on both sides, up to the screen's edges, so that a blank column
// stays between the message and each side where the screen allows.
class MessageFrame {
 public:
  MessageFrame(int16_t top, int16_t left, size_t widest_message) : top_(top) {
    // ShowText starts a centred message here.
    const int start = kCentreColumn - static_cast<int>(widest_message / 2);
    left_ = static_cast<int16_t>(std::clamp(start - 2, 1, static_cast<int>(left)));
  }

  // The frame, empty inside, and the message in it.
  void show(const std::string& message) const {
    DrawFrame(top_, left_, static_cast<int16_t>(top_ + 2), static_cast<int16_t>(right()));
    ShowMessage(static_cast<int16_t>(top_ + 1), message);
  }

 private:
  int16_t right() const { return static_cast<int16_t>(kScreenColumns + 1 - left_); }

  int16_t top_;
  int16_t left_;
};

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

// The path of each listed packet, as the deletes will name it.
std::vector<std::string> ListedPaths(const std::string& search_dir, const FileTable& table,
                                     int16_t found) {
  std::vector<std::string> paths;
  for (int16_t row = 1; row <= found; ++row) {
    paths.push_back(JoinPath(search_dir, table[static_cast<size_t>(row)][kFileTableName]));
  }
  return paths;
}

void DeleteTagged(const std::string& search_dir, const FileTable& table, const std::string& tags) {
  const auto tagged = [&](size_t index) { return index < table.size() && tags[index - 1] == '1'; };
  const auto deleting = [&](size_t index) {
    return PathMessage("Deleting:  ", search_dir, table[index][kFileTableName], "");
  };
  const auto cant_find = [&](size_t index) {
    return PathMessage("CAN'T FIND:  ", search_dir, table[index][kFileTableName], "");
  };
  // One frame for every message of the loop, so that it stands still.
  size_t widest = 0;
  for (size_t index = 1; index <= tags.size(); ++index) {
    if (tagged(index)) widest = std::max({widest, deleting(index).size(), cant_find(index).size()});
  }
  const MessageFrame frame(11, 16, widest);

  BeginScreen();
  for (size_t index = 1; index <= tags.size(); ++index) {
    if (!tagged(index)) continue;
    frame.show(deleting(index));
    int16_t deleted = 0;
    // The name cell keeps its trailing blanks; DOS pays no heed to them.
    DeleteFile(JoinPath(search_dir, table[index][kFileTableName]), deleted);
    if (deleted == 1) {
      Pause(1);
    } else {
      frame.show(cant_find(index));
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
  if (whole.size() <= kWidestMessage) return whole;
  const size_t rest = whole.size() - dir.size();
  return line(ShortenedDirectory(dir, rest < kWidestMessage ? kWidestMessage - rest : 0));
}

void RunCleanupPass(const std::string& packet_kind, const std::string& search_dir,
                    const std::string& search_spec) {
  BeginScreen();
  const std::string searching =
      PathMessage("Searching for ", search_dir, "*." + packet_kind, ".  Please wait...");
  MessageFrame(10, 15, searching.size()).show(searching);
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
  ObservePacketList(ListedPaths(search_dir, table, found),
                    static_cast<size_t>(found) == kTableRows - 1);
  PickFiles(8, 15, kBrightWhite, kGrey, kBlack, kDoubleFrame, kLayoutNameSizeDateTime, visible,
            table, cursor, tags);
  ObservePacketList({}, false);

  DeleteTagged(search_dir, table, tags);
}

}  // namespace mopkit
