// What a C++ program linked as the program is costs in memory when it does
// nothing: the same shared libraries loaded (the C++ library and terminfo),
// for the benchmark to set the program's peak memory against.
#include <term.h>

#include <string>

int main(int argc, char** /*argv*/) {
  // Never true: the libraries are linked, not used.
  if (argc > 1000) return tigetnum(std::string("cols").data());
  return 0;
}
