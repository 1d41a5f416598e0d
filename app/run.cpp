#include "app/run.h"

#include "app/banner.h"

namespace mopkit {

void RunMopkit() {
  ShowBanner();
  SayFarewell();
}

}  // namespace mopkit
