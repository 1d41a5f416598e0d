#include "platform/machine.h"
#include "platform/services.h"

namespace mopkit {

void InstallDosFileServices(Machine& /*machine*/) {}

}  // namespace mopkit
