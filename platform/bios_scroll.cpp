#include "platform/machine.h"
#include "platform/services.h"

namespace mopkit {

void InstallBiosScroll(Machine& /*machine*/) {}

}  // namespace mopkit
