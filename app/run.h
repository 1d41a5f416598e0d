#pragma once

namespace mopkit {

// The program's whole run, from the banner to its end; does not return.
[[noreturn]] void RunMopkit();

}  // namespace mopkit
