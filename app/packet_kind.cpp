/*
 * Settles which packet extension the run uses, from the command tail or else from a choice bar,
 * then joins it to the current directory as a search pattern.
 */
#include "app/packet_kind.h"

#include <cstdint>

#include "app/banner.h"
#include "app/message_line.h"
#include "biosutil/dos_paths.h"
#include "platform/core/pc_colours.h"
#include "platform/program/console.h"
#include "screen/choice_bar.h"

namespace mopkit {

void ChoosePacketKind(std::string& packet_kind) {
  std::string tail = CommandTail();
  // On an all-blank tail npos + 1 wraps to 0, so everything is erased and the prompt follows.
  tail.erase(tail.find_last_not_of(' ') + 1);
  if (tail == "QWK" || tail == "REP") {
    packet_kind = tail;
    return;
  }

  BeginScreen();
  ShowMessage(10, "What file extension?");
  int16_t choice = 0;
  ChoiceBar(12, 32, 1, kBrightWhite, kGrey, kBlack, "QWK REP", " .EXT ", choice);
  packet_kind = choice == 1 ? "QWK" : "REP";
}

void BuildSearchPath(const std::string& packet_kind, std::string& search_dir,
                     std::string& search_spec) {
  search_dir.clear();  // the current drive
  GetCurrentDir(search_dir);
  search_spec = JoinPath(search_dir, "*." + packet_kind);
}

}  // namespace mopkit
