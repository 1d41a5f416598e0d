#include "platform/machine.h"
#include "platform/services.h"

namespace mopkit {

void InstallDosMachineServices(Machine& /*machine*/) {}

}  // namespace mopkit
