#pragma once

#include <string>

namespace mopkit {

// The kind from the command line ("QWK" or "REP", in any case, blanks around
// it ignored); any other tail asks for it on the prompt screen.
void ChoosePacketKind(std::string& packet_kind);

// The current directory, read once for the run, and the search pattern of the
// packets in it: C:\MAIL and C:\MAIL\*.QWK, or C:\ and C:\*.QWK at the root.
void BuildSearchPath(const std::string& packet_kind, std::string& search_dir,
                     std::string& search_spec);

}  // namespace mopkit
