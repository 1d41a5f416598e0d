/*
 * Runs the program's stages in order: the kind chosen first shapes the search pattern, and both go
 * to the cleanup pass.
 */
#include "app/run.h"

#include <string>

#include "app/banner.h"
#include "app/cleanup_pass.h"
#include "app/packet_kind.h"

namespace mopkit {

void RunMopkit() {
  ShowBanner();
  std::string packet_kind;
  ChoosePacketKind(packet_kind);
  std::string search_dir;
  std::string search_spec;
  BuildSearchPath(packet_kind, search_dir, search_spec);
  RunCleanupPass(packet_kind, search_dir, search_spec);
  SayFarewell();
}

}  // namespace mopkit
