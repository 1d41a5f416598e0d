#pragma once

namespace mopkit {

// The toolkit's routines one by one, chosen from a menu; Esc in the menu
// ends with the farewell. Does not return.
[[noreturn]] void RunTour();

}  // namespace mopkit
