#include "platform/machine.h"
#include "platform/services.h"

namespace mopkit {

void InstallBiosServices(Machine& /*machine*/) {}

}  // namespace mopkit
