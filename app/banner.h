#pragma once

namespace mopkit {

// The start of every screen of the run: grey on black, cleared, the title bar.
void BeginScreen();

// The framed banner, shown for 3 seconds.
void ShowBanner();

// The farewell for 3 seconds, then a cleared screen and the normal end.
[[noreturn]] void SayFarewell();

}  // namespace mopkit
